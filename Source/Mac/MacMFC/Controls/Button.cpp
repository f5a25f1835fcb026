/*
 * Makes the Qt widget of a BUTTON window from its style, and reads and sets the check state.
 * CreateWidget sets m_nKindTag together with the widget, so the two agree. The check methods cast
 * m_hWnd on each call; without a fitting widget, reading gives 0 and SetCheck does nothing. Group
 * radio buttons go through their group's functions instead.
 */
#include "Mac/MacMFC/Controls/Button.h"

#include "Mac/MacMFC/Controls/RadioButtonG.h"
#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <vector>

namespace tv {

IMPLEMENT_DYNAMIC(CButton, CWnd)

CButton::CButton()
{
    m_nKindTag = CONTROL_KIND_BUTTON;
}

CButton::~CButton()
{
    // Must run in this destructor: once the base destructor begins, virtual calls no longer reach
    // the overrides of CButton.
    DestroyWindow();
}

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

void CButton::DrawItem(void*)
{
}

bool CButton::CreateWidget(QWidget* pParent, const RECT& rect, DWORD dwStyle, LPCSTR lpszWindowName, UINT)
{
    const QString caption = QString::fromUtf8(lpszWindowName != nullptr ? lpszWindowName : "");
    QWidget* pWidget = nullptr;
    // The higher window style bits are ignored: 0x50000003 gives 3, a check box. BS_PUSHBUTTON is
    // 0, so a style without type bits makes a push button.
    switch (dwStyle & 0xF) {
    case BS_PUSHBUTTON:
        pWidget = new QPushButton(caption, pParent);
        m_nKindTag = CONTROL_KIND_BUTTON;
        break;
    case BS_AUTOCHECKBOX:
        pWidget = new QCheckBox(caption, pParent);
        m_nKindTag = CONTROL_KIND_CHECK_BOX;
        break;
    case BS_GROUPBOX:
        pWidget = new QGroupBox(caption, pParent);
        m_nKindTag = CONTROL_KIND_STATIC;
        break;
    case BS_AUTORADIOBUTTON:
        pWidget = new QRadioButton(caption, pParent);
        m_nKindTag = CONTROL_KIND_RADIO;
        break;
    case BS_GROUPRADIOBUTTON:
        // Stands for its button group, which shows the captions.
        pWidget = new TVQtRadioButtonG(pParent);
        m_nKindTag = CONTROL_KIND_GROUP_BUTTON;
        break;
    default:
        // Answered as made: CreateEx then fails for want of a widget.
        return true;
    }
    pWidget->setGeometry(CRect(rect));
    m_pOwnWidget = pWidget;
    return true;
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<void*>(lParam));
    return TRUE;
}

BOOL CButton::SetWidgetCursor(CCursor*)
{
    return FALSE;
}

void CButton::InitOnce()
{
}

UINT CButton::GetButtonStyle() const
{
    // This mask is wider than the 0xF of CreateWidget, so bits 4 to 7 of the style come back too.
    return GetStyle() & 0xFF;
}

UINT CButton::SetButtonStyle(UINT nStyle, BOOL)
{
    // Replaces the whole style, not just the button bits: what nStyle leaves out is lost.
    return static_cast<UINT>(SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(nStyle)));
}

int CButton::IsChecked() const
{
    auto* pButton = qobject_cast<QAbstractButton*>(m_hWnd);
    return pButton != nullptr && pButton->isChecked() ? 1 : 0;
}

int CButton::GetCheck() const
{
    if (const auto* pGroupButton = qobject_cast<const TVQtRadioButtonG*>(m_hWnd))
        return GetCheckedInGroup(pGroupButton);
    return IsChecked();
}

void CButton::SetCheck(int nCheck)
{
    auto* pButton = qobject_cast<QAbstractButton*>(m_hWnd);
    if (pButton == nullptr)
        return;
    // setChecked emits toggled on a change; the blocker keeps handlers from taking that for a
    // user's click.
    const TVQtSignalBlocker blocker({pButton});
    if (!pButton->isCheckable())
        pButton->setCheckable(true);
    pButton->setChecked(nCheck > 0);
}

void CButton::SetGroupCheck(int nCheck)
{
    auto* pGroupButton = qobject_cast<TVQtRadioButtonG*>(m_hWnd);
    if (pGroupButton == nullptr) {
        SetCheck(nCheck);
        return;
    }
    // Checking one button unchecks another: the whole group stays silent.
    std::vector<QSignalBlocker> blockers;
    if (QButtonGroup* pGroup = pGroupButton->group()) {
        blockers.emplace_back(pGroup);
        for (QAbstractButton* pButton : pGroup->buttons())
            blockers.emplace_back(pButton);
    }
    // The blockers live until the function returns, so they cover this call.
    CheckInGroup(pGroupButton, nCheck);
}

} // namespace tv
