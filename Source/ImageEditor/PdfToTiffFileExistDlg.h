#pragma once
// "PDF to Tiff conversion": asks whether a TIFF left by an earlier
// conversion of the same PDF is to be used or made again.

#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"

namespace tv {

class CPdfToTiffFileExistDlg : public CDialog {
public:
    static constexpr UINT IDD = 302;
    static constexpr int IDC_FILE_PATH = 1185;
    static constexpr int IDC_CONVERT_AGAIN = 1179;   // the first button of the choice
    static constexpr int IDC_USE_EXISTING = 1180;
    // The choices, by the position of the checked button.
    static constexpr int CHOICE_CONVERT_AGAIN = 0;
    static constexpr int CHOICE_USE_EXISTING = 1;

    explicit CPdfToTiffFileExistDlg(CWnd* pParent = nullptr);
    ~CPdfToTiffFileExistDlg() override;

    CString m_strFilePath;   // the existing TIFF
    int m_nChoice = CHOICE_CONVERT_AGAIN;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace tv
