/*
 * Puts up a small frameless notice with a centred "Ready" label that closes by itself.
 * ShowReadyNotice runs it modally; OnInitDialog starts a window timer, and the first tick, handled
 * in OnTimer, ends the modal loop.
 */
#include "UI/GuchPopupDlg.h"

#include "Mac/MacMFC/QtDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tv {

namespace {

TVQtDialog* BuildGuchPopupForm(CGuchPopupDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    pDialog->setObjectName("CGuchPopupDlg");
    pDialog->setWindowTitle(QCoreApplication::translate("CGuchPopupDlg", "Dialog"));
    pDialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    pDialog->setSizeGripEnabled(false);
    pDialog->resize(125, 35);
    auto* pLayout = new QVBoxLayout(pDialog.get());
    pLayout->setObjectName("verticalLayout");
    auto* pLabel = new QLabel(QCoreApplication::translate("CGuchPopupDlg", "Ready"), pDialog.get());
    pLabel->setObjectName("label");
    pLabel->setAlignment(Qt::AlignCenter);
    pLayout->addWidget(pLabel);
    return pDialog.release();
}

} // namespace

// The time is clamped before the timer sees it: 20 becomes 100 and 9000 becomes 5000.
CGuchPopupDlg::CGuchPopupDlg(int nMilliseconds, CWnd* pParent)
    : CDialog(IDD, pParent), m_nTime(std::clamp(nMilliseconds, MIN_TIME, MAX_TIME))
{
    RegisterDialogFactory(this, [this] { return BuildGuchPopupForm(this); });
}

CGuchPopupDlg::~CGuchPopupDlg() = default;

BOOL CGuchPopupDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // The form has no button, so without a timer nothing on it would end the modal loop.
    if (SetTimer(TIMER_ID, static_cast<UINT>(m_nTime), nullptr) == 0)
        EndDialog(IDCANCEL);
    return TRUE;
}

void CGuchPopupDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != TIMER_ID)
        return;
    // A window timer repeats until it is killed, so it stops here before a second tick can end the
    // dialog again.
    KillTimer(TIMER_ID);
    EndDialog(IDOK);
}

int ShowReadyNotice(int nMilliseconds, CWnd* pParent)
{
    CGuchPopupDlg notice(nMilliseconds, pParent);
    return notice.DoModal();
}

} // namespace tv
