/*
 * Lets the user assemble the pages to be recognized, set the recognition options and start. Files
 * enter through AddFile, which turns a PDF into a TIFF first and adds one row per page; rows can
 * be moved, removed, grouped into named parts or saved as one TIFF. Each list row holds a pointer
 * to a heap CRecogItem that the dialog owns until OnOK hands it to m_pRecogList or the row is
 * freed. Code that deletes or passes on an item therefore also clears the row's data.
 * ExchangeOptions loads the options at the start and stores them on both OK and Cancel, and
 * UpdateControls must follow changes to the rows or the selection.
 */
#include "ImageEditor/RecognitionDlg.h"

#include "ImageEditor/PartNameDlg.h"
#include "ImageEditor/PdfToTiff.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/WinApp.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/RecogList.h"
#include "Recognition/ocr/TextOcr.h"
#include "Resources/ResourceIds.h"
#include "Score/SystemManager.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <string>

namespace tv {

// A path left here is listed at the next opening of the dialog, which empties the variable.
CString PendingRecognitionImage;
CString LastScannedFile;

namespace {

// Paths the converter is given are built in buffers of this size.
constexpr int MAX_TIFF_PATH = 260;
// Save As's compression code for uncompressed pages; any other is Group 4.
constexpr int CODE_UNCOMPRESSED = 40;
constexpr int CODE_GROUP4 = 4;

QString RecognitionText(const char* pszText)
{
    return QCoreApplication::translate("CRecognitionDlg", pszText);
}

CString RecognitionString(UINT nID)
{
    CString strText;
    strText.LoadString(nID);
    return strText;
}

// What the user is told about a page file that did not read: the program's
// own texts for image kinds it does not take, else, naming the file, what
// is wrong with it.
CString PageFileMessage(const CString& strPath, ImageFileFault fault)
{
    // Two cases answer at once with a resource text that names no file. The others only choose a
    // pattern, whose %1 is filled in at the end with the file name without its folder.
    const char* pszText = nullptr;
    switch (fault) {
    case faultCompressedBmp:
        return RecognitionString(IDS_COMPRESSED_BMP_UNSUPPORTED);
    case faultUnopened:
        pszText = "The file \"%1\" cannot be opened: it is missing or may not be read.";
        break;
    case faultNotImage:
        pszText = "\"%1\" is not an image file: it holds neither a TIFF nor a BMP image.";
        break;
    case faultCut:
        pszText = "The image file \"%1\" is cut short: it ends before the image data its header announces.";
        break;
    case faultDamaged:
        pszText = "The image file \"%1\" is damaged: its image data do not match its header.";
        break;
    case faultTooLarge:
        pszText = "The image in \"%1\" is larger than the program can read: a page may take at most 2 GB of memory, "
                  "the pages of one file at most 4 GB.";
        break;
    default:
        return RecognitionString(IDS_IMAGE_FORMAT_UNSUPPORTED);
    }
    return CString(RecognitionText(pszText).arg(QFileInfo(strPath.ToQString()).fileName()));
}

// A check box option, its setting and the box it depends on (0: none).
struct CheckOption {
    int nID;
    UINT nSetting;
    int nMasterID;
};
// This table drives loading, storing and enabling alike: an option listed here needs no further
// code in ExchangeOptions or UpdateControls. A new master box must also be added to the handlers
// in BuildRecognitionForm, or a click on it would not update its dependents.
constexpr CheckOption CHECK_OPTIONS[] = {
    {CRecognitionDlg::IDC_TEXT, SETTING_RECOGNIZE_TEXT, 0},
    {CRecognitionDlg::IDC_LYRICS, SETTING_LYRICS_OUTSIDE_SYSTEMS, CRecognitionDlg::IDC_TEXT},
    {CRecognitionDlg::IDC_SUPPRESS_CHORDS, SETTING_SUPPRESS_CHORD_SYMBOLS, CRecognitionDlg::IDC_TEXT},
    {CRecognitionDlg::IDC_SUPPRESS_LYRICS, SETTING_SUPPRESS_LYRICS, CRecognitionDlg::IDC_TEXT},
    {CRecognitionDlg::IDC_SUPPRESS_FINGERINGS, SETTING_SUPPRESS_FINGERINGS, CRecognitionDlg::IDC_TEXT},
    {CRecognitionDlg::IDC_TUPLETS, SETTING_RECOGNIZE_TUPLETS, 0},
    {CRecognitionDlg::IDC_TRIPLETS, SETTING_LIMIT_TO_TRIPLETS, CRecognitionDlg::IDC_TUPLETS},
    {CRecognitionDlg::IDC_PEDALS, SETTING_RECOGNIZE_PEDALS, 0},
    {CRecognitionDlg::IDC_BOWINGS, SETTING_RECOGNIZE_BOWINGS, 0},
    {CRecognitionDlg::IDC_HYMNAL_FONTS, SETTING_HYMNAL_FONTS, 0},
    {CRecognitionDlg::IDC_OSSIAS, SETTING_RECOGNIZE_OSSIAS, 0},
    {CRecognitionDlg::IDC_NONSTANDARD_STAVES, SETTING_NONSTANDARD_STAVES, 0},
    {CRecognitionDlg::IDC_FOUR_LINE_PERCUSSION, PROPERTY_FEW_LINES_AS_PERCUSSION, CRecognitionDlg::IDC_NONSTANDARD_STAVES},
};

// A combo box option that stores its selected index.
struct ComboOption {
    int nID;
    UINT nSetting;
    int nMasterID;
};
// The setting is the position of the item, so reordering the texts of one of these combo boxes
// changes what stored settings mean. The fretboard box is not listed because it stores the number
// shown, not its index.
constexpr ComboOption COMBO_OPTIONS[] = {
    {CRecognitionDlg::IDC_DICTIONARY, SETTING_OCR_DICTIONARY, CRecognitionDlg::IDC_TEXT},
    {CRecognitionDlg::IDC_VOICES, SETTING_JOIN_OFFSET_VOICES, 0},
    {CRecognitionDlg::IDC_LINKING, SETTING_PART_LINKING, 0},
    {CRecognitionDlg::IDC_OCR_ENGINE, PROPERTY_OCR_ENGINE, 0},
};

QCheckBox* MakeOptionCheck(QWidget* pParent, const char* pszName, const char* pszText, int nID, bool bDependent)
{
    auto* pCheck = new QCheckBox(RecognitionText(pszText), pParent);
    pCheck->setObjectName(pszName);
    RegisterDialogItem(pCheck, nID);
    // Dependent options are set in a font of 0.9 times the size, so 10 points become 9, to show
    // that they belong to the box above.
    if (bDependent) {
        QFont font = pCheck->font();
        font.setPointSizeF(font.pointSizeF() * 0.9);
        pCheck->setFont(font);
    }
    return pCheck;
}

QComboBox* MakeOptionCombo(QWidget* pParent, const char* pszName, std::initializer_list<const char*> items, int nID)
{
    auto* pCombo = new QComboBox(pParent);
    pCombo->setObjectName(pszName);
    for (const char* pszItem : items)
        pCombo->addItem(RecognitionText(pszItem));
    RegisterDialogItem(pCombo, nID);
    return pCombo;
}

// A layout for the options that depend on the box above them.
QVBoxLayout* IndentedRecognitionGroup(QVBoxLayout* pParent)
{
    auto* pGroup = new QVBoxLayout;
    pGroup->setContentsMargins(30, 0, 0, 0);
    pParent->addLayout(pGroup);
    return pGroup;
}

QWidget* BuildRecognitionOptionsTab(QWidget* pTabs)
{
    auto* pPage = new QWidget(pTabs);
    pPage->setObjectName("optionsTab");
    auto* pLayout = new QVBoxLayout(pPage);
    pLayout->addWidget(MakeOptionCheck(pPage, "textCheckBox", "Text", CRecognitionDlg::IDC_TEXT, false));
    QVBoxLayout* pText = IndentedRecognitionGroup(pLayout);
    pText->addWidget(MakeOptionCombo(pPage, "dictionaryComboBox",
                                     {"English Dictionary", "German Dictionary", "No Dictionary"},
                                     CRecognitionDlg::IDC_DICTIONARY));
    pText->addWidget(MakeOptionCheck(pPage, "lyricsCheckBox", "Recognize lyrics outside systems", CRecognitionDlg::IDC_LYRICS, true));
    pText->addWidget(MakeOptionCheck(pPage, "suppressChordCheckBox", "Suppress Chord Symbols", CRecognitionDlg::IDC_SUPPRESS_CHORDS, true));
    pText->addWidget(MakeOptionCheck(pPage, "suppressLyricsCheckBox", "Suppress Lyrics", CRecognitionDlg::IDC_SUPPRESS_LYRICS, true));
    pText->addWidget(MakeOptionCheck(pPage, "checkSupressFingerings", "Supress Fingerings", CRecognitionDlg::IDC_SUPPRESS_FINGERINGS, true));
    pLayout->addWidget(MakeOptionCheck(pPage, "tupletsCheckBox", "Tuplets", CRecognitionDlg::IDC_TUPLETS, false));
    IndentedRecognitionGroup(pLayout)->addWidget(
        MakeOptionCheck(pPage, "tripletsCheckBox", "Limit to Triplets", CRecognitionDlg::IDC_TRIPLETS, true));
    pLayout->addWidget(MakeOptionCheck(pPage, "pedalsCheckBox", "Pedals", CRecognitionDlg::IDC_PEDALS, false));
    pLayout->addWidget(MakeOptionCheck(pPage, "bowingsCheckBox", "Bowings", CRecognitionDlg::IDC_BOWINGS, false));
    pLayout->addWidget(MakeOptionCheck(pPage, "hymnalFontsCheckBox", "Hymnal Fonts", CRecognitionDlg::IDC_HYMNAL_FONTS, false));
    pLayout->addWidget(MakeOptionCheck(pPage, "ossiasCheckBox", "Ossias", CRecognitionDlg::IDC_OSSIAS, false));
    pLayout->addWidget(MakeOptionCheck(pPage, "nonstandardStaffCheckBox",
                                       "Recognize tablature, percussion\nand/or split systems (coda fragments)",
                                       CRecognitionDlg::IDC_NONSTANDARD_STAVES, false));
    IndentedRecognitionGroup(pLayout)->addWidget(MakeOptionCheck(
        pPage, "convert4StaffToPercCheckBox", "Convert 4-line staff to percussion", CRecognitionDlg::IDC_FOUR_LINE_PERCUSSION, true));

    auto* pGrid = new QGridLayout;
    auto* pVoicesLabel = new QLabel(RecognitionText("Join Offset Voices"), pPage);
    pVoicesLabel->setObjectName("label");
    pGrid->addWidget(pVoicesLabel, 0, 0);
    QComboBox* pVoices = MakeOptionCombo(pPage, "voicesComboBox",
                                         {"Exactly aligned", "Within 1/8 of a notehead", "Within 1/4 of a notehead",
                                          "Within 1/2 of a notehead", "Within 3/4 of a notehead"},
                                         CRecognitionDlg::IDC_VOICES);
    // This selection remains when ExchangeOptions finds a stored index that is out of range.
    pVoices->setCurrentIndex(1);
    pGrid->addWidget(pVoices, 0, 1);
    auto* pLinkingLabel = new QLabel(RecognitionText("Part Linking"), pPage);
    pLinkingLabel->setObjectName("label_2");
    pGrid->addWidget(pLinkingLabel, 1, 0);
    pGrid->addWidget(MakeOptionCombo(pPage, "linkingComboBox", {"Add new parts to top", "Add new parts to bottom"},
                                     CRecognitionDlg::IDC_LINKING),
                     1, 1);
    auto* pFretboardLabel = new QLabel(RecognitionText("Fretboard Strings"), pPage);
    pFretboardLabel->setObjectName("fretboardLabel");
    RegisterDialogItem(pFretboardLabel, CRecognitionDlg::IDC_FRETBOARD_LABEL);
    pGrid->addWidget(pFretboardLabel, 2, 0);
    QComboBox* pFretboard =
        MakeOptionCombo(pPage, "fretboardComboBox", {"10", "8", "6", "5", "4"}, CRecognitionDlg::IDC_FRETBOARD);
    // Selects "6", which stays when the stored number of strings is not among the items.
    pFretboard->setCurrentIndex(2);
    pGrid->addWidget(pFretboard, 2, 1);
    auto* pOcrLabel = new QLabel(RecognitionText("OCR Engine"), pPage);
    pOcrLabel->setObjectName("ocrLabel");
    // The engine choice is hidden together with its label, but it is still registered and listed
    // in COMBO_OPTIONS, so its index is loaded and stored like the others.
    pOcrLabel->hide();
    pGrid->addWidget(pOcrLabel, 3, 0);
    QComboBox* pOcr = MakeOptionCombo(pPage, "ocrComboBox", {"Simple OCR"}, CRecognitionDlg::IDC_OCR_ENGINE);
    pOcr->hide();
    pGrid->addWidget(pOcr, 3, 1);
    pLayout->addLayout(pGrid);
    pLayout->addStretch();
    return pPage;
}

QPushButton* MakeRecognitionButton(QWidget* pParent, const char* pszName, const char* pszText, int nID)
{
    auto* pButton = new QPushButton(RecognitionText(pszText), pParent);
    pButton->setObjectName(pszName);
    RegisterDialogItem(pButton, nID);
    return pButton;
}

// Builds the whole form and wires it to the dialog object. Widgets are registered under their item
// numbers, and everything later on finds them by number, not by pointer. The unique_ptr frees a
// half-built form if something throws; on success release() passes it to the caller.
TVQtDialog* BuildRecognitionForm(CRecognitionDlg* pDlg)
{
    QWidget* pParentWidget = GetDialogParentWidget(pDlg->m_pParentWnd);
    auto pDialog = std::make_unique<TVQtDialog>(pParentWidget, pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CRecognitionDlg");
    pDialog->setWindowTitle(RecognitionText("Begin Recognition"));
    pDialog->resize(942, 611);
    auto* pLayout = new QHBoxLayout(pForm);

    auto* pTabs = new QTabWidget(pForm);
    pTabs->setObjectName("tabWidget");
    RegisterDialogItem(pTabs, CRecognitionDlg::IDC_TABS);
    auto* pPreviewTab = new QWidget(pTabs);
    pPreviewTab->setObjectName("previewTab");
    auto* pPreviewLayout = new QVBoxLayout(pPreviewTab);
    auto* pPreview = new QLabel(pPreviewTab);
    pPreview->setObjectName("previewLabel");
    pPreview->setAlignment(Qt::AlignCenter);
    pPreview->setMinimumSize(360, 460);
    pPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    RegisterDialogItem(pPreview, CRecognitionDlg::IDC_PREVIEW);
    pPreviewLayout->addWidget(pPreview);
    pTabs->addTab(pPreviewTab, RecognitionText("Preview"));
    pTabs->addTab(BuildRecognitionOptionsTab(pTabs), RecognitionText("Options"));
    pLayout->addWidget(pTabs, 1);

    auto* pRight = new QVBoxLayout;
    auto* pList = new QListWidget(pForm);
    pList->setObjectName("listWidget");
    pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    RegisterDialogItem(pList, CRecognitionDlg::IDC_PAGE_LIST);
    pRight->addWidget(pList, 1);
    auto* pButtons = new QGridLayout;
    pButtons->addWidget(MakeRecognitionButton(pForm, "addFilesButton", "Add Files to List...", CRecognitionDlg::IDC_ADD_FILES), 0, 0);
    pButtons->addWidget(MakeRecognitionButton(pForm, "removeFilesButton", "Remove Files from List", CRecognitionDlg::IDC_REMOVE_FILES), 0, 1);
    pButtons->addWidget(MakeRecognitionButton(pForm, "moveUpButton", "Move Up", CRecognitionDlg::IDC_MOVE_UP), 1, 0);
    pButtons->addWidget(MakeRecognitionButton(pForm, "moveDownButton", "Move Down", CRecognitionDlg::IDC_MOVE_DOWN), 1, 1);
    pButtons->addWidget(MakeRecognitionButton(pForm, "saveAsButton", "Save As...", CRecognitionDlg::IDC_SAVE_AS), 2, 0);
    pButtons->addWidget(MakeRecognitionButton(pForm, "groupToScorePartButton", "Group to Score-Part...", CRecognitionDlg::IDC_GROUP_TO_PART), 2, 1);
    pRight->addLayout(pButtons);
    pLayout->addLayout(pRight, 1);

    auto* pButtonBox = new QDialogButtonBox(QDialogButtonBox::Cancel, Qt::Vertical, pForm);
    pButtonBox->setObjectName("buttonBox");
    auto* pBegin = pButtonBox->addButton(RecognitionText("Begin Recognition"), QDialogButtonBox::AcceptRole);
    pBegin->setDefault(true);
    // The button takes the number IDOK, under which UpdateControls enables or disables it.
    RegisterDialogItem(pBegin, IDOK);
    pDialog->setButtonBox(pButtonBox);
    pLayout->addWidget(pButtonBox);

    // The form is the context object of these connections, so they end with it and cannot call
    // pDlg through a destroyed form.
    QObject::connect(pList, &QListWidget::itemSelectionChanged, pForm, [pDlg] { pDlg->OnSelChangeList(); });
    QObject::connect(pList, &QListWidget::itemDoubleClicked, pForm, [pDlg] { pDlg->OnDblClkList(); });
    QObject::connect(pTabs, &QTabWidget::currentChanged, pForm, [pDlg] { pDlg->OnTabChange(); });
    // The last three entries are the check boxes that other options depend on; clicking one
    // refreshes the enabled state of its dependents.
    const std::pair<int, void (CRecognitionDlg::*)()> handlers[] = {
        {CRecognitionDlg::IDC_ADD_FILES, &CRecognitionDlg::OnAddFiles},
        {CRecognitionDlg::IDC_REMOVE_FILES, &CRecognitionDlg::OnRemoveFiles},
        {CRecognitionDlg::IDC_MOVE_UP, &CRecognitionDlg::OnMoveUp},
        {CRecognitionDlg::IDC_MOVE_DOWN, &CRecognitionDlg::OnMoveDown},
        {CRecognitionDlg::IDC_SAVE_AS, &CRecognitionDlg::OnSaveAs},
        {CRecognitionDlg::IDC_GROUP_TO_PART, &CRecognitionDlg::OnGroupToScorePart},
        {CRecognitionDlg::IDC_TEXT, &CRecognitionDlg::UpdateControls},
        {CRecognitionDlg::IDC_TUPLETS, &CRecognitionDlg::UpdateControls},
        {CRecognitionDlg::IDC_NONSTANDARD_STAVES, &CRecognitionDlg::UpdateControls},
    };
    for (const auto& [nID, pfnHandler] : handlers) {
        // QAbstractButton covers push buttons and check boxes alike. Its clicked signal is not
        // sent when code sets a check mark, which is why OnInitDialog calls UpdateControls itself
        // after loading the options.
        if (auto* pButton = qobject_cast<QAbstractButton*>(GetDlgItem(pForm, nID)))
            QObject::connect(pButton, &QAbstractButton::clicked, pForm, [pDlg, pfn = pfnHandler] { (pDlg->*pfn)(); });
    }
    return pDialog.release();
}

// The file name of a path: what follows its last '/'.
CString RecognitionFileName(const CString& strPath)
{
    const std::string path = strPath.GetString();
    const size_t nSlash = path.rfind('/');
    return CString(nSlash == std::string::npos ? path.c_str() : path.substr(nSlash + 1).c_str());
}

// The text cut at its last '.', when that lies after its last '/'.
std::string CutAtLastDotOfName(const std::string& text)
{
    // The slash test keeps folder names whole: "Scans.old/page" is returned as it is, while
    // "Scans/page.1.tif" becomes "Scans/page.1".
    const size_t nDot = text.rfind('.');
    const size_t nSlash = text.rfind('/');
    if (nDot == std::string::npos || (nSlash != std::string::npos && nDot < nSlash))
        return text;
    return text.substr(0, nDot);
}

} // namespace

CRecognitionDlg::CRecognitionDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    // The form is built when the factory is called, not here, so the members are already
    // constructed by then.
    RegisterDialogFactory(this, [this] { return BuildRecognitionForm(this); });
}

CRecognitionDlg::~CRecognitionDlg() = default;

void CRecognitionDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PAGE_LIST, m_list);
    DDX_Control(pDX, IDC_PREVIEW, m_preview);
    DDX_Control(pDX, IDC_FRETBOARD_LABEL, m_fretboardLabel);
    DDX_Text(pDX, IDC_PREVIEW, m_strPreviewText);
}

// The options are loaded before UpdateControls, because the dependent controls are enabled from
// the state of their master boxes. A pending image comes last, when the list is ready to take
// rows.
BOOL CRecognitionDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    m_list.ModifyStyle(0, LBS_SORT | LBS_HASSTRINGS);
    ExchangeOptions(0);
    UpdateControls();
    if (auto* pTabs = qobject_cast<QTabWidget*>(tv::GetDlgItem(m_hWnd, IDC_TABS))) {
        // The blocker keeps currentChanged from calling OnTabChange during the setup; the preview
        // is hidden by hand below instead.
        const QSignalBlocker blocker(pTabs);
        pTabs->setCurrentIndex(TAB_OPTIONS);
    }
    m_preview.ShowWindow(SW_HIDE);
    if (!PendingRecognitionImage.IsEmpty()) {
        // The path is copied and the global emptied before AddFile, so the same image is not
        // listed again at the next opening, even if reading it fails.
        const CString strPath = PendingRecognitionImage;
        PendingRecognitionImage.Empty();
        AddFile(strPath);
        UpdateControls();
    }
    return TRUE;
}

// The list answers LB_ERR cast to a pointer for a row it does not have; that becomes null here.
// Null also stands for a row whose data was cleared, so callers check for it or rely on rows that
// hold items.
CRecogItem* CRecognitionDlg::RowItem(int nRow) const
{
    void* pData = m_list.GetItemDataPtr(nRow);
    return pData == reinterpret_cast<void*>(static_cast<intptr_t>(LB_ERR)) ? nullptr : static_cast<CRecogItem*>(pData);
}

// The callers count on ascending row numbers: front() is taken as the topmost selected row and
// back() as the lowest. An error answer, which is negative, becomes an empty vector, and at most
// MAX_SELECTED_ROWS rows are returned.
std::vector<int> CRecognitionDlg::SelectedRows() const
{
    std::vector<int> rows(MAX_SELECTED_ROWS);
    rows.resize(static_cast<size_t>(std::max(0, m_list.GetSelItems(MAX_SELECTED_ROWS, rows.data()))));
    return rows;
}

// Deletes the items and then empties the list. Each row's data is set to 0 right after its item is
// deleted, so no row points at freed memory while the list is being cleared.
void CRecognitionDlg::FreeRows()
{
    for (int nRow = 0; nRow < m_list.GetCount(); ++nRow) {
        delete RowItem(nRow);
        m_list.SetItemData(nRow, 0);
    }
    m_list.ResetContent();
}

// Gathers the kinds as bits: an empty list gives rowsNone, and a list with both pages and parts
// gives both bits, which equals neither single kind and so blocks recognition. A row without an
// item counts as a page.
int CRecognitionDlg::GetRowKinds() const
{
    int nKinds = rowsNone;
    for (int nRow = 0; nRow < m_list.GetCount(); ++nRow) {
        const CRecogItem* pItem = RowItem(nRow);
        nKinds |= pItem != nullptr && pItem->m_pSubList ? rowsParts : rowsPages;
    }
    return nKinds;
}

// A file of three pages gives rows such as "Etude.tif p   1", with the number padded to three
// places; a single page shows just the file name. The full path and the page number, counted from
// 1, are kept in the item.
void CRecognitionDlg::AddPageRows(const CString& strPath, int nPageCount)
{
    const CString strName = RecognitionFileName(strPath);
    for (int nPage = 1; nPage <= nPageCount; ++nPage) {
        CString strRow = strName;
        if (nPageCount > 1) {
            CString strNumber;
            strNumber.Format(" p %3d", nPage);
            strRow += strNumber;
        }
        const int nRow = m_list.AddString(strRow);
        // The item is created only once the row exists, so a failed AddString leaves nothing to
        // free.
        if (nRow >= 0)
            m_list.SetItemData(nRow, reinterpret_cast<DWORD_PTR>(new CRecogItem(strPath, nPage, nullptr)));
    }
}

// Returns the TIFF path to list, or an empty string when there is nothing to list because the path
// is too long, the conversion failed or the user cancelled. The question about the image editor
// affects the settings, not the returned path.
CString CRecognitionDlg::ConvertPdf(const char* pszPath, const CString& strTiffPath)
{
    // The converter's paths live in fixed buffers: a longer one is refused
    // rather than cut to another file's name.
    if (strTiffPath.GetLength() >= MAX_TIFF_PATH) {
        MessageBoxA(m_hWnd, "The path of the converted file is too long. Move the PDF to a folder with a shorter path.",
                    pszPath, MB_ICONWARNING);
        return CString();
    }
    if (!ConvertPdfToTiff(pszPath, strTiffPath))
        return CString();
    IPropertiesOwner* pSettings = GetSettings();
    if (pSettings == nullptr || pSettings->GetBool(SETTING_OPEN_CONVERTED_PDF))
        return strTiffPath;   // the image editor would open it; until it exists the pages are listed
    if (!pSettings->GetBool(SETTING_ASK_OPEN_CONVERTED_PDF))
        return strTiffPath;
    CCheckedMessageBox box(this);
    const int nAnswer = box.ShowMessageById(IDS_OPEN_IN_IMAGE_EDITOR, IDS_OPEN_CONVERTED_PAGES, IDS_DO_NOT_SHOW_OPTION_AGAIN,
                                            MB_YESNO | MB_ICONQUESTION, 0);
    // The answer is remembered only with the box ticked. Then the question is switched off for
    // later conversions, and a user who did not say yes is shown a reminder.
    if (box.m_nCheckState != 0) {
        pSettings->SetBool(SETTING_OPEN_CONVERTED_PDF, nAnswer == IDYES);
        pSettings->SetBool(SETTING_ASK_OPEN_CONVERTED_PDF, false);
        if (nAnswer != IDYES)
            MessageBoxA(m_hWnd, RecognitionString(IDS_IMAGE_EDITOR_REMINDER), RecognitionString(IDS_OPEN_IN_IMAGE_EDITOR),
                        MB_ICONINFORMATION);
    }
    return strTiffPath;
}

// Turns one chosen file into rows and returns how many pages it added, 0 when none. A PDF is
// replaced by its converted TIFF first, so from there on the list, the preview and the recognition
// work with the TIFF path. Failures of reading are reported here, those of the conversion before
// this point.
int CRecognitionDlg::AddFile(const char* pszPath)
{
    if (pszPath == nullptr || *pszPath == '\0')
        return 0;
    CString strPath(pszPath);
    CString strTiffPath;
    if (GetTiffPathForPdf(pszPath, &strTiffPath)) {
        strPath = ConvertPdf(pszPath, strTiffPath);
        if (strPath.IsEmpty())
            return 0;
    }
    int nCount = 0;
    ImageFileFault fault = faultNone;
    const int nResult = GetImageFilePageCount(strPath, &nCount, &fault);
    // A file that reads without error but holds no pages is refused as well.
    if (nResult != 0 || nCount <= 0) {
        // This result has its own code, which takes precedence over the reported fault and selects
        // the program's text for compressed BMP files.
        if (nResult == IMAGE_FILE_COMPRESSED_BMP)
            fault = faultCompressedBmp;
        const CString strMessage = PageFileMessage(strPath, fault);
        LOG(WARNING) << "Not listed: " << strPath.GetString() << ": " << strMessage.GetString();
        MessageBoxA(m_hWnd, strMessage, strPath, MB_ICONWARNING);
        return 0;
    }
    AddPageRows(strPath, nCount);
    return nCount;
}

void CRecognitionDlg::OnAddFiles()
{
    IPropertiesOwner* pSettings = GetSettings();
    QString strStart = pSettings != nullptr ? pSettings->GetString(SETTING_RECOGNITION_FOLDER).ToQString() : QString();
    // A negative key state means that the key is down. With Shift and Ctrl held, the stored folder
    // is ignored for this opening.
    if (GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) < 0) {
        MessageBeep(0);
        strStart.clear();
    }
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::OpenMany;
    request.strCaption = RecognitionText("Select one or more files to open");
    request.strStartPath = strStart;
    request.strSelectedFilter = RecognitionText("Image Files (*.tif *.tiff *.pdf *.bmp)");
    request.strFilter = request.strSelectedFilter + ";;" + RecognitionText("All Files (*.*, *)");
    const QStringList files = RunFileDialog(request).files;
    if (files.isEmpty())
        return;
    for (const QString& file : files) {
        // The byte array must outlive both calls below, since they receive a pointer into it. The
        // recent file list gets the path the user chose, so a PDF is entered as the PDF and not as
        // its TIFF.
        const QByteArray path = file.toUtf8();
        AddFile(path.constData());
        if (CWinApp* pApp = AfxGetApp())
            pApp->AddToRecentFileList(path.constData());
    }
    UpdateControls();
    // The folder of the first chosen file is where the next file dialog starts. A cancelled dialog
    // returned earlier and leaves the setting alone.
    if (pSettings != nullptr)
        pSettings->SetString(SETTING_RECOGNITION_FOLDER, CString(QFileInfo(files.first()).absolutePath()));
}

void CRecognitionDlg::OnRemoveFiles()
{
    if (GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) < 0) {
        // Each click names the next instrument in the preview.
        MessageBeep(0);
        m_strPreviewText = RecognitionString(IDS_GM_PROGRAM_BASE + m_nInstrumentCounter);
        ++m_nInstrumentCounter;
        UpdateData(FALSE);
        return;
    }
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // Goes from the last row to the first, because deleting a row shifts those below it and would
    // make the remaining numbers wrong.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        // The unique_ptr deletes the item at the end of the pass, after the row has lost its
        // pointer and is gone.
        std::unique_ptr<CRecogItem> pItem(RowItem(*it));
        m_list.SetItemData(*it, 0);
        m_list.DeleteString(static_cast<UINT>(*it));
    }
    const int nCount = m_list.GetCount();
    // Selects the row that moved into the place of the first removed one, or the last row if there
    // is none: removing rows 3 and 4 of five leaves three rows, and min(3, 2) selects row 2.
    if (nCount > 0)
        m_list.SetSel(std::min(rows.front(), nCount - 1), TRUE);
    OnSelChangeList();
}

// Exchanges text and item of two rows by deleting and inserting each of them. Texts and pointers
// are read first, because they are gone once a row is deleted. The items themselves are not
// touched, but the selection of the rows is not restored, so the callers set it again.
void CRecognitionDlg::SwapRows(int nFirst, int nSecond)
{
    CString strFirst;
    CString strSecond;
    m_list.GetText(nFirst, strFirst);
    m_list.GetText(nSecond, strSecond);
    CRecogItem* pFirst = RowItem(nFirst);
    CRecogItem* pSecond = RowItem(nSecond);
    const int nLow = std::min(nFirst, nSecond);
    const int nHigh = std::max(nFirst, nSecond);
    // Replaced from the higher row down, so that the lower index holds.
    m_list.DeleteString(static_cast<UINT>(nHigh));
    m_list.InsertString(nHigh, nHigh == nFirst ? strSecond : strFirst);
    m_list.SetItemData(nHigh, reinterpret_cast<DWORD_PTR>(nHigh == nFirst ? pSecond : pFirst));
    m_list.DeleteString(static_cast<UINT>(nLow));
    m_list.InsertString(nLow, nLow == nFirst ? strSecond : strFirst);
    m_list.SetItemData(nLow, reinterpret_cast<DWORD_PTR>(nLow == nFirst ? pSecond : pFirst));
}

void CRecognitionDlg::OnMoveUp()
{
    const std::vector<int> rows = SelectedRows();
    // Works from the top down so that a block moves as a whole: with rows 2 and 3 selected, 2 goes
    // to 1, and then 3 goes to the freed place 2. If row 0 is selected, the loop stops at once and
    // nothing moves.
    for (int nRow : rows) {
        if (nRow <= 0)
            break;
        SwapRows(nRow, nRow - 1);
        m_list.SetSel(nRow, FALSE);
        m_list.SetSel(nRow - 1, TRUE);
    }
    UpdateControls();
}

void CRecognitionDlg::OnMoveDown()
{
    const std::vector<int> rows = SelectedRows();
    const int nLast = m_list.GetCount() - 1;
    // The mirror image of OnMoveUp: from the lowest row up, so that rows 2 and 3 become 3 and 4
    // without passing each other.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it >= nLast)
            break;
        SwapRows(*it, *it + 1);
        m_list.SetSel(*it, FALSE);
        m_list.SetSel(*it + 1, TRUE);
    }
    UpdateControls();
}

// Cutting at the last '.' also removes the page number after the extension: "Etude.tif p   2"
// gives "Etude". The result serves as the suggested name of a part.
CString CRecognitionDlg::RowTextStem(int nRow) const
{
    CString strText;
    m_list.GetText(nRow, strText);
    const std::string text = strText.GetString();
    const size_t nDot = text.rfind('.');
    return CString(nDot == std::string::npos ? text.c_str() : text.substr(0, nDot).c_str());
}

void CRecognitionDlg::OnGroupToScorePart()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // Parts cannot be nested: a single selected part, or a row without an item, ends the command
    // before anything is changed.
    for (int nRow : rows) {
        const CRecogItem* pItem = RowItem(nRow);
        if (pItem == nullptr || pItem->m_pSubList)
            return;
    }
    CPartNameDlg dialog(this);
    dialog.m_strName = RowTextStem(rows.front());
    if (dialog.DoModal() != IDOK)
        return;
    // A part is an item with page number 0 and a sub-list, and that sub-list is what marks it as a
    // part throughout this dialog.
    auto pHeader = std::make_unique<CRecogItem>(dialog.m_strName, 0, new CRecogList);
    for (int nRow : rows)
        pHeader->m_pSubList->AddTail(RowItem(nRow));
    // The page items now hang in the sub-list, so the rows are cleared before they are deleted and
    // the items must not be freed here. Going backwards keeps the row numbers valid.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        m_list.SetItemData(*it, 0);
        m_list.DeleteString(static_cast<UINT>(*it));
    }
    char szPrefix[16] = {};
    LoadStringA(nullptr, IDS_PART_ROW_PREFIX, szPrefix, sizeof(szPrefix));
    // The number of the first selected row still holds, since only this row and rows below it were
    // removed; the part takes its place.
    const int nRow = m_list.InsertString(rows.front(), CString(szPrefix) + dialog.m_strName);
    if (nRow >= 0) {
        // The row takes over the header here, after the insertion has succeeded.
        m_list.SetItemData(nRow, reinterpret_cast<DWORD_PTR>(pHeader.release()));
        // Row -1 addresses the whole list, so this clears every selection before the new part
        // alone is selected.
        m_list.SetSel(-1, FALSE);
        m_list.SetSel(nRow, TRUE);
    }
    UpdateControls();
}

void CRecognitionDlg::OnSaveAs()
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.strCaption = RecognitionText("Save As");
    const QString strUncompressed = RecognitionText("Tiff Uncompressed (*.tif *.tiff)");
    request.strSelectedFilter = RecognitionText("Tiff CCITT G4 (*.tif *.tiff)");
    request.strFilter = strUncompressed + ";;" + request.strSelectedFilter;
    const FileDialogAnswer answer = RunFileDialog(request);
    if (answer.files.isEmpty() || answer.files.first().isEmpty())
        return;
    // The chosen filter text decides the compression, so it must be compared with the same
    // translated string that was put into the filter.
    const int nCode = answer.strChosenFilter == strUncompressed ? CODE_UNCOMPRESSED : CODE_GROUP4;
    // Only a '.' of the file name starts its extension, not one of a folder.
    const std::string strTarget = CutAtLastDotOfName(answer.files.first().toStdString()) + ".tif";
    const QString target = QString::fromStdString(strTarget);

    // The pages go to a new file beside the target, which then replaces it
    // in one step: the file being saved may be one of the listed pages, and
    // a failed write must leave it as it was.
    QTemporaryFile temporary(QFileInfo(target).absolutePath() + "/.tifXXXXXX");
    // The file must outlive this object to be renamed to the target, so the failure path below
    // removes it by hand.
    temporary.setAutoRemove(false);
    if (!temporary.open()) {
        MessageBoxA(m_hWnd, "The pages could not be saved: no file can be made in that folder.", strTarget.c_str(),
                    MB_ICONWARNING);
        return;
    }
    const QString strTemporary = temporary.fileName();
    // Opening the file only reserved a unique name; it is closed because WritePage opens it by
    // path.
    temporary.close();
    const QByteArray temporaryPath = strTemporary.toUtf8();

    // Collects the pages in list order, with the pages of each part in the place of the part. The
    // pointers are borrowed from the rows and sub-lists and must not be used after FreeRows.
    std::vector<CRecogItem*> pages;
    for (int nRow = 0; nRow < m_list.GetCount(); ++nRow) {
        CRecogItem* pItem = RowItem(nRow);
        if (pItem == nullptr)
            continue;
        if (!pItem->m_pSubList) {
            pages.push_back(pItem);
            continue;
        }
        // The list's own GetNext walks its cursor: the base one walks a position.
        CTypedPtrList<CPtrList, CRecogItem*>& subList = *pItem->m_pSubList;
        for (POSITION pos = subList.GetHeadPosition(); pos != nullptr;)
            pages.push_back(subList.GetNext(pos));
    }
    int nWritten = 0;
    bool bFailed = false;
    // A page whose image does not load is skipped, and nWritten, the index of the next page in the
    // file, advances only after a successful write, so the saved pages stay consecutive. The first
    // write error ends the loop.
    for (CRecogItem* pPage : pages) {
        if (!pPage->LoadImages(false))
            continue;
        bFailed = pPage->m_fileImage.WritePage(temporaryPath.constData(), nCode, nWritten) != 0;
        // Freed after each page, so that a long list does not hold all its images in memory at
        // once.
        pPage->m_fileImage.FreeImage();
        if (bFailed)
            break;
        ++nWritten;
    }
    // The rename comes last in the condition and runs only when at least one page was written and
    // no write failed; otherwise the target has not been touched.
    if (bFailed || nWritten == 0 || std::rename(temporaryPath.constData(), strTarget.c_str()) != 0) {
        QFile::remove(strTemporary);
        MessageBoxA(m_hWnd, "The pages could not be saved. The file was left as it was.", strTarget.c_str(), MB_ICONWARNING);
        return;
    }
    // The list now shows the saved file in place of its sources, so earlier groupings into parts
    // are gone and have to be made again.
    FreeRows();
    AddFile(strTarget.c_str());
    if (CWinApp* pApp = AfxGetApp())
        pApp->AddToRecentFileList(strTarget.c_str());
    UpdateControls();
}

// Shows a page row; a negative number, a part or a row without an item clears the preview through
// the null path.
void CRecognitionDlg::PreviewRow(int nRow)
{
    const CRecogItem* pItem = nRow >= 0 ? RowItem(nRow) : nullptr;
    if (pItem != nullptr && !pItem->m_pSubList)
        m_preview.ShowFilePage(pItem->m_strFileName, pItem->m_nPage);
    else
        m_preview.ShowFilePage(nullptr, 0);
}

void CRecognitionDlg::OnSelChangeList()
{
    auto* pTabs = qobject_cast<QTabWidget*>(tv::GetDlgItem(m_hWnd, IDC_TABS));
    const std::vector<int> rows = SelectedRows();
    // The page is read from its file only when the preview tab is in front and exactly one row is
    // selected. This spares loading images nobody sees while rows are being selected on the
    // options tab.
    if (pTabs != nullptr && pTabs->currentIndex() == TAB_PREVIEW && rows.size() == 1)
        PreviewRow(rows.front());
    else
        m_preview.ShowFilePage(nullptr, 0);
    UpdateControls();
}

void CRecognitionDlg::OnDblClkList()
{
    // Uses the row with the focus, so a double click shows a page even if several rows are
    // selected.
    PreviewRow(m_list.GetCaretIndex());
}

void CRecognitionDlg::OnTabChange()
{
    auto* pTabs = qobject_cast<QTabWidget*>(tv::GetDlgItem(m_hWnd, IDC_TABS));
    if (pTabs == nullptr || pTabs->currentIndex() != TAB_PREVIEW) {
        m_preview.ShowWindow(SW_HIDE);
        return;
    }
    m_preview.ShowWindow(SW_SHOW);
    const std::vector<int> rows = SelectedRows();
    // Selection changes made on the other tab have cleared the preview, so the page is loaded
    // again here; -1 stands for no row or several rows.
    PreviewRow(rows.size() == 1 ? rows.front() : -1);
}

// Recomputes which controls are usable from the rows, the selection and the master boxes, without
// keeping state of its own, so it may be called at any time. Before the window exists it does
// nothing.
void CRecognitionDlg::UpdateControls()
{
    if (m_hWnd == nullptr)
        return;
    const std::vector<int> rows = SelectedRows();
    const int nCount = m_list.GetCount();
    bool bAllPages = !rows.empty();
    for (int nRow : rows) {
        const CRecogItem* pItem = RowItem(nRow);
        bAllPages = bAllPages && (pItem == nullptr || !pItem->m_pSubList);
    }
    const int nKinds = GetRowKinds();
    // Moving looks at the outermost selected row only: with row 0 selected Move Up is off, and
    // with the last row selected Move Down is off. Recognition needs a list of pages alone or of
    // parts alone.
    const std::pair<int, bool> states[] = {
        {IDC_REMOVE_FILES, !rows.empty()},
        {IDC_MOVE_UP, !rows.empty() && rows.front() > 0},
        {IDC_MOVE_DOWN, !rows.empty() && rows.back() < nCount - 1},
        {IDC_SAVE_AS, nCount > 0},
        {IDC_GROUP_TO_PART, bAllPages},
        {IDOK, nKinds == rowsPages || nKinds == rowsParts},
    };
    for (const auto& [nID, bEnable] : states) {
        if (CWnd* pControl = GetDlgItem(nID))
            pControl->EnableWindow(bEnable);
    }
    // A dependent box is disabled but keeps its check mark, so its setting survives while the
    // master is off and is still stored on closing.
    for (const CheckOption& option : CHECK_OPTIONS) {
        if (option.nMasterID == 0)
            continue;
        if (CWnd* pControl = GetDlgItem(option.nID))
            pControl->EnableWindow(IsDlgButtonChecked(option.nMasterID) != 0);
    }
    for (const ComboOption& option : COMBO_OPTIONS) {
        if (option.nMasterID == 0)
            continue;
        if (CWnd* pControl = GetDlgItem(option.nID))
            pControl->EnableWindow(IsDlgButtonChecked(option.nMasterID) != 0);
    }
}

// Hands the rows over as one flat list in which each part starts with an item that has a sub-list,
// followed by its pages. After that the dialog gives up the items, stores the options and closes.
void CRecognitionDlg::OnOK()
{
    const int nKinds = GetRowKinds();
    // The conditions of the button are checked again, so a call that arrives while it should be
    // disabled leaves the dialog open and the items with the rows.
    if (m_pRecogList == nullptr || (nKinds != rowsPages && nKinds != rowsParts)) {
        UpdateControls();
        return;
    }
    const int nCount = m_list.GetCount();
    if (nKinds == rowsParts) {
        // A part of two pages followed by one of a single page gives five items: header, page,
        // page, header, page. RemoveHead takes each page out of the sub-list, so it is not held in
        // two lists.
        for (int nRow = 0; nRow < nCount; ++nRow) {
            CRecogItem* pHeader = RowItem(nRow);
            m_pRecogList->AddTail(pHeader);
            // The emptied sub-list stays as the mark of the part's start.
            while (!pHeader->m_pSubList->IsEmpty())
                m_pRecogList->AddTail(pHeader->m_pSubList->RemoveHead());
        }
    } else {
        // Pages without parts become one part, named after the first row, so both branches deliver
        // the same form: a header first, then its pages.
        m_pRecogList->AddTail(new CRecogItem(RowTextStem(0), 0, new CRecogList));
        for (int nRow = 0; nRow < nCount; ++nRow)
            m_pRecogList->AddTail(RowItem(nRow));
    }
    // The items belong to the caller's list now.
    for (int nRow = 0; nRow < nCount; ++nRow)
        m_list.SetItemData(nRow, 0);
    UpdateControls();
    ExchangeOptions(1);
    EndDialog(IDOK);
}

void CRecognitionDlg::OnCancel()
{
    // The caller gets nothing on Cancel, so the items are deleted here; the options are stored all
    // the same.
    FreeRows();
    ExchangeOptions(1);
    EndDialog(IDCANCEL);
}

// Direction 1 stores the controls in the settings, any other value loads them. Without settings or
// a window nothing happens in either direction.
void CRecognitionDlg::ExchangeOptions(int nDirection)
{
    IPropertiesOwner* pSettings = GetSettings();
    if (pSettings == nullptr || m_hWnd == nullptr)
        return;
    auto* pFretboard = qobject_cast<QComboBox*>(tv::GetDlgItem(m_hWnd, IDC_FRETBOARD));
    if (nDirection == 1) {
        for (const CheckOption& option : CHECK_OPTIONS)
            pSettings->SetBool(option.nSetting, IsDlgButtonChecked(option.nID) != 0);
        for (const ComboOption& option : COMBO_OPTIONS) {
            if (auto* pCombo = qobject_cast<QComboBox*>(tv::GetDlgItem(m_hWnd, option.nID)))
                pSettings->SetInt(option.nSetting, pCombo->currentIndex());
        }
        // A stored number below 1 means that the box was disabled at loading; it is left as it is
        // and not replaced by the number shown. Otherwise the text itself is stored, so "6"
        // becomes 6.
        if (pFretboard != nullptr && pSettings->GetInt(SETTING_FRETBOARD_STRINGS) >= 1)
            pSettings->SetInt(SETTING_FRETBOARD_STRINGS, pFretboard->currentText().toInt());
        return;
    }
    // The staff option starts from its visible default at every opening.
    pSettings->SetBool(SETTING_NONSTANDARD_STAVES, pSettings->GetVisibleBool(SETTING_NONSTANDARD_STAVES_DEFAULT));
    // Runs after the staff option has been reset above, so its box shows the default and not the
    // last stored value.
    for (const CheckOption& option : CHECK_OPTIONS)
        CheckDlgButton(option.nID, pSettings->GetBool(option.nSetting) ? 1 : 0);
    for (const ComboOption& option : COMBO_OPTIONS) {
        auto* pCombo = qobject_cast<QComboBox*>(tv::GetDlgItem(m_hWnd, option.nID));
        const int nIndex = pSettings->GetInt(option.nSetting);
        // A stored index the combo does not have keeps its selection.
        if (pCombo != nullptr && nIndex >= 0 && nIndex < pCombo->count())
            pCombo->setCurrentIndex(nIndex);
    }
    const int nStrings = pSettings->GetInt(SETTING_FRETBOARD_STRINGS);
    if (nStrings < 1) {
        m_fretboardLabel.EnableWindow(FALSE);
        if (pFretboard != nullptr)
            pFretboard->setEnabled(false);
    } else if (pFretboard != nullptr) {
        // The number is looked up as text, because the items are numbers of strings and not
        // indices: 5 selects the fourth item. A number that is not offered keeps the selection
        // made when the form was built.
        const int nIndex = pFretboard->findText(QString::number(nStrings));
        if (nIndex >= 0)
            pFretboard->setCurrentIndex(nIndex);
    }
}

} // namespace tv
