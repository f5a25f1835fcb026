#pragma once
// The notice that stays on screen while a PDF is converted to a TIFF: which
// file, and where the pages go. It has no buttons.

#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"

namespace tv {

class CPDFtoTIFFDlg : public CDialog {
public:
    static constexpr UINT IDD = 301;
    static constexpr int IDC_PDF_PATH = 1185;
    static constexpr int IDC_TIFF_PATH = 1186;

    explicit CPDFtoTIFFDlg(CWnd* pParent = nullptr);
    ~CPDFtoTIFFDlg() override;

    CString m_strPdfPath;
    CString m_strTiffPath;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace tv
