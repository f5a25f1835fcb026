#pragma once
// The print and print set-up dialog object. It keeps the PRINTDLG record
// that callers read, but never runs: printing uses Qt's print dialog.

#include "Mac/MacMFC/CommonDialog.h"
#include "Mac/MacMFC/WinApi/CommDlg.h"

#include <memory>

namespace tv {

// The help ids of the print and print set-up dialogs.
constexpr UINT AFX_IDD_PRINT = 28680;
constexpr UINT AFX_IDD_PRINTSETUP = 28681;

class CPrintDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CPrintDialog)
public:
    // The record holds the flags with both hooks enabled and, for set-up
    // only, PD_PRINTSETUP, else PD_RETURNDC; never PD_RETURNIC.
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_NOPAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE,
                          CWnd* pParentWnd = nullptr);

    // Shows nothing: 0.
    int DoModal() override;
    // A set-up dialog on the same record, with this dialog's parent.
    virtual std::unique_ptr<CPrintDialog> AttachOnSetup();
    // Default processing with a set-up dialog made for the time of it.
    virtual void OnPrintSetup();

    PRINTDLG& m_pd;   // the record in use: the own one, or a print dialog's

private:
    // A set-up dialog sharing another dialog's record.
    explicit CPrintDialog(PRINTDLG& pdShared);

    PRINTDLG m_pdActual{};
};

} // namespace tv
