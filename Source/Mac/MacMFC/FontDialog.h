#pragma once
// The font choice: Qt's font dialog with the Win32 calling pattern
// (construct with a LOGFONT, DoModal, find the chosen font in the LOGFONT).
// One font dialog runs at a time; the application can close it.

#include "Mac/MacMFC/WinApi/CommDlg.h"

#include <QFontDialog>

namespace tv {

class CDC;
class CWnd;

class CFontDialog : public QFontDialog {
public:
    // A dialog without parent. With an initial font it opens at that font
    // and writes the choice back into it; else into its own m_lf. With a
    // printer device context the printer's painter is recorded. The parent
    // window is kept, not used.
    explicit CFontDialog(LOGFONT* lplfInitial = nullptr, DWORD dwFlags = 0, CDC* pdcPrinter = nullptr,
                         CWnd* pParentWnd = nullptr);

    // Runs the dialog as the running font dialog. IDOK with the chosen font
    // written to m_cf.lpLogFont, or IDCANCEL with it untouched.
    int DoModal();

    CHOOSEFONT m_cf{};
    LOGFONT m_lf{};             // the result when the caller gave no font
    char m_szStyleName[64]{};   // the style name buffer of m_cf
    CWnd* m_pParentWnd;
};

// Closes the running font dialog, if any, as a cancel. TRUE.
BOOL CloseRunningFontDialog();

} // namespace tv
