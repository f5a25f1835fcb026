#pragma once
// "Begin Recognition": the user lists the page images (PDFs are converted
// on the way), orders them, groups them into score parts and sets the
// recognition options; OK hands the pages to the caller's recognition list.

#include "ImageEditor/PreviewWnd.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"
#include "Recognition/RecogList.h"

#include <vector>

namespace tv {

class CRecogItem;
class CRecogList;

// A file the application asks the next recognition dialog to list first
// (UTF-8 path); the dialog empties it once it has used it.
extern CString PendingRecognitionImage;
// The multi-page TIFF file the scanned pages were last saved to (UTF-8
// path); empty when the last scan ended without pages.
extern CString LastScannedFile;

// Settings of the dialog's options (recognition reads them), and of the
// questions it asks.
constexpr UINT SETTING_JOIN_OFFSET_VOICES = 525;
constexpr UINT SETTING_OPEN_CONVERTED_PDF = 544;    // open converted PDFs in the image editor
constexpr UINT SETTING_ASK_OPEN_CONVERTED_PDF = 545;
constexpr UINT SETTING_NONSTANDARD_STAVES_DEFAULT = 8393;   // visible: where 531 starts each time
constexpr UINT SETTING_RECOGNITION_FOLDER = 269;            // the folder files were last added from

class CRecognitionDlg : public CDialog {
public:
    static constexpr UINT IDD = 11007;
    static constexpr int IDC_TABS = 1167;
    static constexpr int IDC_PREVIEW = 1088;
    static constexpr int IDC_PAGE_LIST = 1120;
    static constexpr int IDC_ADD_FILES = 1024;
    static constexpr int IDC_REMOVE_FILES = 1025;
    static constexpr int IDC_MOVE_UP = 1026;
    static constexpr int IDC_MOVE_DOWN = 1027;
    static constexpr int IDC_SAVE_AS = 1028;
    static constexpr int IDC_GROUP_TO_PART = 1029;
    static constexpr int IDC_TEXT = 1041;
    static constexpr int IDC_DICTIONARY = 2123;
    static constexpr int IDC_LYRICS = 1051;
    static constexpr int IDC_SUPPRESS_CHORDS = 2145;
    static constexpr int IDC_SUPPRESS_LYRICS = 2144;
    static constexpr int IDC_SUPPRESS_FINGERINGS = 1042;
    static constexpr int IDC_TUPLETS = 1043;
    static constexpr int IDC_TRIPLETS = 2127;
    static constexpr int IDC_PEDALS = 1048;
    static constexpr int IDC_BOWINGS = 1049;
    static constexpr int IDC_HYMNAL_FONTS = 1046;
    static constexpr int IDC_OSSIAS = 1055;
    static constexpr int IDC_NONSTANDARD_STAVES = 1158;
    static constexpr int IDC_FOUR_LINE_PERCUSSION = 2192;
    static constexpr int IDC_VOICES = 1138;
    static constexpr int IDC_LINKING = 1139;
    static constexpr int IDC_FRETBOARD_LABEL = 1173;
    static constexpr int IDC_FRETBOARD = 1140;
    static constexpr int IDC_OCR_ENGINE = 1141;
    static constexpr int TAB_PREVIEW = 0;
    static constexpr int TAB_OPTIONS = 1;
    // Operations on the selection read at most this many rows.
    static constexpr int MAX_SELECTED_ROWS = 128;

    // What the rows of the list are (GetRowKinds).
    enum RowKinds { rowsNone = 0, rowsPages = 1, rowsParts = 2, rowsMixed = 3 };

    explicit CRecognitionDlg(CWnd* pParent = nullptr);
    ~CRecognitionDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // Lists every page of the file (a PDF is converted to TIFF first); the
    // number of pages added.
    int AddFile(const char* pszPath);
    void OnAddFiles();
    void OnRemoveFiles();
    void OnMoveUp();
    void OnMoveDown();
    void OnSaveAs();
    void OnGroupToScorePart();
    void OnSelChangeList();
    void OnDblClkList();
    void OnTabChange();
    void UpdateControls();
    // 0 loads the option controls from the settings, 1 stores them.
    void ExchangeOptions(int nDirection);
    int GetRowKinds() const;
    // The two rows exchange their texts and items.
    void SwapRows(int nFirst, int nSecond);

    CListBox m_list;
    CPreviewWnd m_preview;
    CStatic m_fretboardLabel;
    CRecogList* m_pRecogList = nullptr;   // the caller's; filled on OK

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CRecogItem* RowItem(int nRow) const;
    // The selected rows, ascending, at most MAX_SELECTED_ROWS.
    std::vector<int> SelectedRows() const;
    // Frees every row's item and empties the list.
    void FreeRows();
    // The preview of the row: its page, or nothing for a part row.
    void PreviewRow(int nRow);
    // The row text cut at its last '.'.
    CString RowTextStem(int nRow) const;
    void AddPageRows(const CString& strPath, int nPageCount);
    // The PDF converted; the TIFF path to list, empty when nothing is.
    CString ConvertPdf(const char* pszPath, const CString& strTiffPath);

    int m_nInstrumentCounter = 0;
    CString m_strPreviewText;
};

} // namespace tv
