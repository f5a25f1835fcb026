#pragma once
// "Advanced Library Management": the chord library exported to a file,
// imported from one, reset to the built-in library or cleared. Each closes
// the dialog at once and tells the opener by the result what was done; the
// opener saves the library.

#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CGuchLibrary;

class CGuchAdvancedDlg : public CDialog {
public:
    static constexpr UINT IDD = 213;
    static constexpr int IDC_EXPORT = 1024;
    static constexpr int IDC_IMPORT = 1025;
    static constexpr int IDC_DEFAULT = 1026;
    static constexpr int IDC_CLEAR = 1027;
    // The dialog's results.
    static constexpr int RESULT_NONE = 0;
    static constexpr int RESULT_EXPORTED = 1;
    static constexpr int RESULT_IMPORTED = 2;
    static constexpr int RESULT_RESET = 3;
    static constexpr int RESULT_CLEARED = 4;
    // The file type of chord libraries in the file dialogs.
    static constexpr int FILE_TYPE_CHORD_LIBRARY = 0x40;

    // The library is not owned.
    CGuchAdvancedDlg(CGuchLibrary* pLibrary, CWnd* pParent = nullptr);
    ~CGuchAdvancedDlg() override;

    int GetResult() const { return m_nResult; }

    BOOL OnInitDialog() override;
    // Close, Escape and the close box end with the result so far.
    void OnCancel() override;

    // A cancelled file dialog leaves this one open with nothing done; so
    // does a failed write, which is reported.
    void OnExport();
    // A file that is no chord library is refused with message 161 and
    // still counts as imported.
    void OnImport();
    void OnDefault();
    void OnClear();

private:
    void Finish(int nResult);

    CGuchLibrary* m_pLibrary;
    int m_nResult = RESULT_NONE;
};

// Tells the user that the chord library could not be written to the path.
void ShowChordLibraryNotSaved(const char* lpszPath);

} // namespace tv
