#include "Mac/MacMFC/DataExchange.h"

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/Wnd.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace tv {

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate)
    , m_pDlgWnd(pDlgWnd)
{
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    pDX->m_idLastControl = nIDC;
    HWND hForm = pDX->m_pDlgWnd != nullptr ? pDX->m_pDlgWnd->m_hWnd : nullptr;
    if (hForm == nullptr)
        return;
    QWidget* pWidget = nullptr;
    for (uint32_t nKind : {CONTROL_KIND_EDIT, CONTROL_KIND_STATIC, CONTROL_KIND_GROUP_BOX, CONTROL_KIND_BUTTON}) {
        pWidget = FindChildControl(hForm, ControlID{nIDC, nKind});
        if (pWidget != nullptr)
            break;
    }
    if (pWidget == nullptr)
        return;

    auto* pEdit = qobject_cast<QLineEdit*>(pWidget);
    auto* pLabel = qobject_cast<QLabel*>(pWidget);
    if (pDX->m_bSaveAndValidate) {
        if (pEdit != nullptr)
            value = CString(pEdit->text());
        else if (pLabel != nullptr)
            value = CString(pLabel->text());
        return;
    }
    const QSignalBlocker blocker(pWidget);
    const QString text = value.ToQString();
    if (pEdit != nullptr)
        pEdit->setText(text);
    else if (pLabel != nullptr)
        pLabel->setText(text);
    else if (auto* pButton = qobject_cast<QPushButton*>(pWidget))
        pButton->setText(text);
    else if (auto* pGroup = qobject_cast<QGroupBox*>(pWidget))
        pGroup->setTitle(text);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    pDX->m_idLastControl = nIDC;
    rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd);
}

} // namespace tv
