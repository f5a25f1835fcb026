/*
 * Fills in and shares a PRINTDLG record without showing a dialog. Code reaches the record through
 * the reference m_pd, bound either to the object's own m_pdActual or, for a dialog made by
 * AttachOnSetup, to its maker's record; such a dialog changes that record directly and must not
 * outlive it.
 */
#include "Mac/MacMFC/PrintDialog.h"

namespace tv {

IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd)
    , m_pd(m_pdActual)
{
    // The member initialisers have run by now, so fields not set here are zero.
    m_pd.lStructSize = sizeof(PRINTDLG);
    m_pd.Flags = dwFlags | PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK;
    m_pd.lpfnPrintHook = NoCommonDialogHook;
    m_pd.lpfnSetupHook = NoCommonDialogHook;
    if (bPrintSetupOnly) {
        m_nIDHelp = AFX_IDD_PRINTSETUP;
        m_pd.Flags |= PD_PRINTSETUP;
    } else {
        m_nIDHelp = AFX_IDD_PRINT;
        m_pd.Flags |= PD_RETURNDC;
    }
    // Comes last so that the flag is dropped even when the caller passed it in dwFlags.
    m_pd.Flags &= ~PD_RETURNIC;
}

CPrintDialog::CPrintDialog(PRINTDLG& pdShared)
    : CCommonDialog(nullptr)
    , m_pd(pdShared)
{
}

int CPrintDialog::DoModal()
{
    return 0;
}

std::unique_ptr<CPrintDialog> CPrintDialog::AttachOnSetup()
{
    std::unique_ptr<CPrintDialog> pSetup(new CPrintDialog(m_pd));
    pSetup->m_pParentWnd = m_pParentWnd;
    pSetup->m_nIDHelp = AFX_IDD_PRINTSETUP;
    return pSetup;
}

void CPrintDialog::OnPrintSetup()
{
    const std::unique_ptr<CPrintDialog> pSetup = AttachOnSetup();
    Default();
}

} // namespace tv
