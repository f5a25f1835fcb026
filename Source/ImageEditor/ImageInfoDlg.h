#pragma once
// "Image Info": a page image's thumbnail, its file's title, page, type and
// folder, and its bit depth, size and resolution in pixels, inches or
// millimetres, the unit kept between runs.

#include "ImageEditor/PreviewWnd.h"
#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"

namespace tv {

struct DibImage;

class CImageInfoDlg : public CDialog {
public:
    static constexpr UINT IDD = 136;
    static constexpr int IDC_PREVIEW = 1119;
    static constexpr int IDC_TITLE = 1088;
    static constexpr int IDC_PAGE = 1089;
    static constexpr int IDC_TYPE = 1090;
    static constexpr int IDC_FOLDER = 1091;
    static constexpr int IDC_BITS_PER_PIXEL = 1093;
    static constexpr int IDC_WIDTH = 1094;
    static constexpr int IDC_WIDTH_UNIT = 1095;
    static constexpr int IDC_HEIGHT = 1096;
    static constexpr int IDC_HEIGHT_UNIT = 1097;
    static constexpr int IDC_HORIZONTAL_RESOLUTION = 1098;
    static constexpr int IDC_HORIZONTAL_RESOLUTION_UNIT = 1099;
    static constexpr int IDC_VERTICAL_RESOLUTION = 1100;
    static constexpr int IDC_VERTICAL_RESOLUTION_UNIT = 1101;
    static constexpr int IDC_UNIT = 1056;   // the first button of the unit group
    // The application's int property that keeps the unit.
    static constexpr UINT PROPERTY_UNIT = 193;
    enum Unit { unitPixels = 0, unitInches = 1, unitMillimetres = 2 };

    explicit CImageInfoDlg(CWnd* pParent = nullptr);
    ~CImageInfoDlg() override;

    // The 1-bit page to show; not owned.
    void SetImage(const DibImage* pImage) { m_pImage = pImage; }
    // Title, type and folder from the path (UTF-8), and the page number.
    void SetFile(const char* pszPath, int nPage);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void AttachControls() override;
    // A button of the unit group was clicked.
    void OnUnitChanged();

    CPreviewWnd m_preview;
    CString m_strTitle;
    int m_nPage = 0;
    CString m_strType;
    CString m_strFolder;
    int m_nUnit = unitPixels;
    const DibImage* m_pImage = nullptr;
    int m_nBitDepth = 0;   // shown in place of the page's own when not 0

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The page's values in the chosen unit into the value and unit labels.
    void FillValues();
};

// The dialog for page nPageIndex (from 0) of an image file (UTF-8 path); a
// file or page that does not read shows nothing.
void ShowImageInfoForFile(const char* pszPath, int nPageIndex);

} // namespace tv
