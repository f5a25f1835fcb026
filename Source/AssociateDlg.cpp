/*
 * Pairs the pages of a score with pages of image files and writes the pairs back when the user
 * confirms. RunImageAssociation fills m_imageList with a record per score page, and the table rows
 * hold raw pointers to those records. The rows of the image list point at other records, owned by
 * m_imagePages. Associating copies the image data from one kind of record to the other, so the
 * score stays untouched until the dialog has returned IDOK. A page count of 0 marks a score page
 * that has no image and needs no writing back.
 */
#include "AssociateDlg.h"

#include "ImageEditor/PdfToTiff.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/PageImage.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Settings/PropertiesOwner.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>

#include <algorithm>
#include <string>

namespace tv {
namespace {

QString AssociateText(const char* pszText)
{
    return QCoreApplication::translate("CAssociateDlg", pszText);
}

// Registers the button under its control ID and routes its click to a member function of the
// dialog. The form is the connection's context object, so the connection ends when the form is
// destroyed.
QPushButton* AddAssociateButton(QWidget* pForm, const char* pszName, const char* pszText, int nID,
                                void (CAssociateDlg::*pfnClicked)(), CAssociateDlg* pDlg)
{
    auto* pButton = new QPushButton(AssociateText(pszText), pForm);
    pButton->setObjectName(pszName);
    RegisterDialogItem(pButton, nID);
    QObject::connect(pButton, &QPushButton::clicked, pForm, [pDlg, pfnClicked] { (pDlg->*pfnClicked)(); });
    return pButton;
}

// Lays the form out on a grid of four columns: the table and the image list with its buttons stand
// in columns 0 to 2, the preview in column 3 beside them. The unique_ptr keeps the half-built form
// from leaking until release() passes it to the caller.
TVQtDialog* BuildAssociateForm(CAssociateDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CAssociateDlg");
    pDialog->setWindowTitle(AssociateText("Associate Image Files"));
    pDialog->resize(932, 518);
    // The dialogs take their natural size when they open: this form keeps
    // its own as the least.
    pDialog->setMinimumSize(932, 518);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");

    auto* pScoreLabel = new QLabel(AssociateText("Select ZUZ page to associate:"), pForm);
    pScoreLabel->setObjectName("static0");
    pGrid->addWidget(pScoreLabel, 0, 0, 1, 2);
    auto* pPreviewBox = new QCheckBox(AssociateText("Preview"), pForm);
    pPreviewBox->setObjectName("checkBox1");
    RegisterDialogItem(pPreviewBox, CAssociateDlg::IDC_SHOW_PREVIEW);
    QObject::connect(pPreviewBox, &QCheckBox::toggled, pForm, [pDlg](bool) { pDlg->OnPreviewToggled(); });
    pGrid->addWidget(pPreviewBox, 0, 3, 1, 1);

    auto* pTable = new QTableWidget(0, 2, pForm);
    pTable->setObjectName("tableWidget1");
    pTable->setHorizontalHeaderLabels({AssociateText("ZUZ"), AssociateText("Associated Image")});
    pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pTable->verticalHeader()->hide();
    pTable->horizontalHeader()->setStretchLastSection(true);
    RegisterDialogItem(pTable, CAssociateDlg::IDC_SCORE_PAGES);
    pGrid->addWidget(pTable, 1, 0, 1, 3);

    auto* pPreview = new TVQtPaintFrame(pForm);
    pPreview->setObjectName("previewFrame");
    pPreview->setFrameShape(QFrame::StyledPanel);
    QSizePolicy previewPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    previewPolicy.setHorizontalStretch(10);
    pPreview->setSizePolicy(previewPolicy);
    RegisterDialogItem(pPreview, CAssociateDlg::IDC_PREVIEW);
    pGrid->addWidget(pPreview, 1, 3, 5, 1);

    auto* pImageLabel = new QLabel(AssociateText("Select image page to associate:"), pForm);
    pImageLabel->setObjectName("static1");
    pImageLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    pGrid->addWidget(pImageLabel, 2, 1, 1, 1);

    pGrid->addWidget(AddAssociateButton(pForm, "pushButton2", "Associate", CAssociateDlg::IDC_ASSOCIATE,
                                        &CAssociateDlg::OnAssociate, pDlg),
                     3, 0, 1, 1);
    auto* pList = new QListWidget(pForm);
    pList->setObjectName("listWidget1");
    QSizePolicy listPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    listPolicy.setHorizontalStretch(1);
    listPolicy.setVerticalStretch(1);
    pList->setSizePolicy(listPolicy);
    RegisterDialogItem(pList, CAssociateDlg::IDC_IMAGE_PAGES);
    QObject::connect(pList, &QListWidget::itemSelectionChanged, pForm, [pDlg] { pDlg->UpdatePreview(); });
    pGrid->addWidget(pList, 3, 1, 3, 2);
    pGrid->addWidget(AddAssociateButton(pForm, "pushButton1", "Load Image ->", CAssociateDlg::IDC_LOAD_IMAGES,
                                        &CAssociateDlg::OnLoadImages, pDlg),
                     4, 0, 1, 1);
    pGrid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0, 1, 1);
    pGrid->addWidget(AddAssociateButton(pForm, "pushButton3", "Disassociate image to ZUZ",
                                        CAssociateDlg::IDC_DISASSOCIATE, &CAssociateDlg::OnDisassociate, pDlg),
                     6, 0, 1, 2);
    pGrid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 6, 2, 1, 1);
    auto* pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtonBox->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtonBox);
    pGrid->addWidget(pButtonBox, 6, 3, 1, 1);
    return pDialog.release();
}

// The part of the path after its last "/", or the whole path.
CString AssociateFileName(const CString& strPath)
{
    // "/scans/a.tif" gives "a.tif", and a name without a slash comes back whole. A path that ends
    // in a slash gives an empty name.
    const std::string strFull = strPath.ToStdString();
    const size_t nSlash = strFull.rfind('/');
    return CString(nSlash == std::string::npos ? strFull : strFull.substr(nSlash + 1));
}

} // namespace

CImgList::~CImgList()
{
    DeleteAll();
}

// The list owns the new record; DeleteAll frees it.
void CImgList::Add(const CString& strPath, int nImagePage, int nPageCount, int nPartIndex, int nPageIndex)
{
    AddTail(new CImgListItem{strPath, nImagePage, nPageCount, nPartIndex, nPageIndex});
}

void CImgList::DeleteAll()
{
    while (!IsEmpty())
        delete RemoveHead();
}

void CImgList::FillFromScore(const CScore& score)
{
    for (int nPart = 0; nPart < score.GetPartCount(); ++nPart) {
        const CPart* pPart = score.GetPart(nPart);
        // The larger count wins, so that images beyond the last layout page get a row too: 3
        // layout pages and 5 images give 5 records.
        const int nPages = std::max(pPart->GetLayoutPageCount(), pPart->GetPageImageCount());
        for (int nPage = 0; nPage < nPages; ++nPage) {
            // The score counts image pages from 0, the record from 1. A stored page 2 whose page
            // count is 0 becomes image page 3 with a count of 3.
            const tagPageImage* pImage = pPart->GetPageImage(nPage);
            if (pImage == nullptr) {
                Add(CString(), 0, 0, nPart, nPage);
                continue;
            }
            // An image that did not load has no count: the page still
            // counts as associated, so that clearing it reaches the score.
            Add(CString(pImage->path), pImage->page + 1, std::max(pImage->pageCount, pImage->page + 1), nPart, nPage);
        }
    }
}

CAssociateDlg::CAssociateDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildAssociateForm(this); });
}

CAssociateDlg::~CAssociateDlg() = default;

void CAssociateDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SCORE_PAGES, m_table);
    DDX_Control(pDX, IDC_PREVIEW, m_preview);
    DDX_Control(pDX, IDC_IMAGE_PAGES, m_list);
}

void CAssociateDlg::AttachControls()
{
    CDialog::AttachControls();
    if (auto* pFrame = dynamic_cast<TVQtPaintFrame*>(tv::GetDlgItem(m_hWnd, IDC_PREVIEW)))
        pFrame->SetOwner(&m_preview);
}

// Needs m_imageList and m_nPartCount filled in before the dialog opens, since the rows are made
// from them here. Each row keeps a pointer to its record, so the records must outlive the table's
// use of them.
BOOL CAssociateDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    const IPropertiesOwner* pSettings = GetSettings();
    // The preview is on when there are no settings to ask.
    CheckDlgButton(IDC_SHOW_PREVIEW, pSettings == nullptr || pSettings->GetBool(PROPERTY_ASSOCIATE_PREVIEW) ? 1 : 0);
    int nRow = 0;
    // The loop stops at the first row that cannot be inserted or cannot take its pointer, so that
    // row numbers and records stay in step.
    for (POSITION pos = m_imageList.GetHeadPosition(); pos != nullptr; ++nRow) {
        CImgListItem* pRecord = m_imageList.GetNext(pos);
        if (m_table.InsertItem(nRow, GetPageRowText(*pRecord)) != nRow
            || !m_table.SetItemData(nRow, reinterpret_cast<UINT_PTR>(pRecord)))
            break;
        SetRowText(nRow, *pRecord);
    }
    SelectTableRow(0);
    return TRUE;
}

// Only OK stores the state of the preview box; Cancel leaves the setting alone. The box is read
// before the base class ends the dialog.
void CAssociateDlg::OnOK()
{
    FreeImagePages();
    if (IPropertiesOwner* pSettings = GetSettings())
        pSettings->SetBool(PROPERTY_ASSOCIATE_PREVIEW, IsDlgButtonChecked(IDC_SHOW_PREVIEW) != 0);
    CDialog::OnOK();
}

void CAssociateDlg::OnCancel()
{
    FreeImagePages();
    CDialog::OnCancel();
}

CString CAssociateDlg::GetPageRowText(const CImgListItem& record) const
{
    // The part number appears only when the score has two or more parts. Indices count from 0 and
    // the text from 1, so part index 1, page index 0 is shown as part 2, page 1.
    CString strText;
    if (m_nPartCount < 2)
        strText.Format(LoadFormatStringResource(IDS_ASSOCIATE_PAGE_ROW).GetString(), record.nPageIndex + 1);
    else
        strText.Format(LoadFormatStringResource(IDS_ASSOCIATE_PART_PAGE_ROW).GetString(), record.nPartIndex + 1,
                       record.nPageIndex + 1);
    return strText;
}

// A file with one page is shown by its name alone. Page 2 of a three-page "scan.tif" reads
// "scan.tif, p. 2". The cast to short matches the %hd in the format.
CString CAssociateDlg::GetAssociationText(const CImgListItem& record)
{
    const CString strName = AssociateFileName(record.strPath);
    if (record.nPageCount <= 1)
        return strName;
    CString strText;
    strText.Format("%s, p. %hd", strName.GetString(), static_cast<short>(record.nImagePage));
    return strText;
}

void CAssociateDlg::SetRowText(int nRow, const CImgListItem& record)
{
    // A page that never had an image has the count 0, and its second column is left as it is.
    if (record.nPageCount > 0)
        m_table.SetItemText(nRow, 1, GetAssociationText(record));
}

// Appends a row for each page of an image file and returns the number of pages in the file, or 0
// on failure. A PDF is converted to a TIFF first, and the rows then name the TIFF instead of the
// PDF.
int CAssociateDlg::AddImageFile(const CString& strPath)
{
    CString strImage = strPath;
    CString strTiff;
    if (GetTiffPathForPdf(strPath, &strTiff)) {
        if (!ConvertPdfToTiff(strPath, strTiff))
            return 0;
        strImage = strTiff;
    }
    int nCount = 0;
    // A result other than 0 means the file could not be counted, so the loop below adds nothing.
    if (GetImageFilePageCount(strImage, &nCount) != 0)
        nCount = 0;
    for (int nPage = 1; nPage <= nCount; ++nPage) {
        auto pRecord = std::make_unique<CImgListItem>(CImgListItem{strImage, nPage, nCount, 0, 0});
        const int nRow = m_list.AddString(GetAssociationText(*pRecord));
        // The record is kept only if its row took the pointer; otherwise it is freed at the end of
        // this pass. When m_imagePages grows, it moves the owning pointers and not the records, so
        // the pointers held by earlier rows stay valid.
        if (nRow >= 0 && m_list.SetItemData(nRow, reinterpret_cast<DWORD_PTR>(pRecord.get())) >= 0)
            m_imagePages.push_back(std::move(pRecord));
    }
    return nCount;
}

void CAssociateDlg::OnLoadImages()
{
    const QStringList files =
        TVQtFileDialog::GetOpenFileNames(FILE_TYPE_IMAGE | FILE_TYPE_ALL, FILE_TYPE_IMAGE, QString());
    if (files.isEmpty())
        return;
    // The old row count is the index of the first row to be added: with rows 0 to 3 present, the
    // first new page lands in row 4 and is selected below.
    const int nFirstNew = m_list.GetCount();
    for (const QString& strFile : files)
        AddImageFile(CString(strFile));
    m_list.SetCurSel(nFirstNew);
    UpdatePreview();
}

// Returns null for a row outside the list, which covers the -1 of an empty selection. It also
// returns null for rows whose pointer FreeImagePages has reset.
CImgListItem* CAssociateDlg::GetImagePageRecord(int nRow) const
{
    return nRow >= 0 && nRow < m_list.GetCount() ? static_cast<CImgListItem*>(m_list.GetItemDataPtr(nRow)) : nullptr;
}

// Shows the selected image page if there is one and the preview box is checked; otherwise the
// preview gets a null path. It reads the current state afresh, so it can be called after any
// change to the selection or the box.
void CAssociateDlg::UpdatePreview()
{
    const CImgListItem* pRecord = GetImagePageRecord(m_list.GetCurSel());
    if (pRecord != nullptr && pRecord->nPageCount != 0 && IsDlgButtonChecked(IDC_SHOW_PREVIEW) != 0)
        m_preview.ShowFilePage(pRecord->strPath, pRecord->nImagePage);
    else
        m_preview.ShowFilePage(nullptr, 0);
}

void CAssociateDlg::OnPreviewToggled()
{
    UpdatePreview();
}

void CAssociateDlg::OnAssociate()
{
    // Both an image page and a table row must be selected, or nothing happens.
    const int nImageRow = m_list.GetCurSel();
    const CImgListItem* pImage = GetImagePageRecord(nImageRow);
    if (pImage == nullptr)
        return;
    POSITION pos = m_table.GetFirstSelectedItemPosition();
    const int nTableRow = pos != nullptr ? m_table.GetNextSelectedItem(pos) : -1;
    auto* pRecord = nTableRow >= 0 ? reinterpret_cast<CImgListItem*>(m_table.GetItemData(nTableRow)) : nullptr;
    if (pRecord == nullptr)
        return;
    // The values are copied because DeleteImagePage frees the image record a few lines below; the
    // table row keeps its own record. pImage must not be used after that call.
    pRecord->strPath = pImage->strPath;
    pRecord->nImagePage = pImage->nImagePage;
    pRecord->nPageCount = pImage->nPageCount;
    SetRowText(nTableRow, *pRecord);
    DeleteImagePage(nImageRow);
    // The page after the removed one moves up into the same row, so the selection advances by
    // itself. If row 4 of 5 rows is removed, the last row, 3, is selected; if the list is now
    // empty, the index is -1.
    m_list.SetCurSel(std::min(nImageRow, m_list.GetCount() - 1));
    // The old row is deselected first because SelectTableRow only adds a selection. Moving both
    // selections on lets repeated clicks pair pages in order. After the last table row nothing is
    // selected, and a further click has no effect until the user picks a row.
    m_table.SetItemState(nTableRow, 0, LVIS_SELECTED);
    SelectTableRow(nTableRow + 1);
    UpdatePreview();
}

// Works on every row of the table, whichever is selected. Image pages that were taken out of the
// list by associating them do not return to it.
void CAssociateDlg::OnDisassociate()
{
    for (int nRow = 0; nRow < m_table.GetItemCount(); ++nRow) {
        auto* pRecord = reinterpret_cast<CImgListItem*>(m_table.GetItemData(nRow));
        if (pRecord == nullptr)
            continue;
        pRecord->nImagePage = 0;
        pRecord->strPath.Empty();
        // The count stays, so that the caller clears the page.
        SetRowText(nRow, *pRecord);
        UpdatePreview();
    }
}

// The row pointers are reset before the records are freed, so that a late selection change finds
// null instead of a dangling pointer. Returns the number of rows, which themselves stay in the
// list.
int CAssociateDlg::FreeImagePages()
{
    const int nRows = m_list.GetCount();
    for (int nRow = 0; nRow < nRows; ++nRow)
        m_list.SetItemData(nRow, 0);
    m_imagePages.clear();
    return nRows;
}

void CAssociateDlg::DeleteImagePage(int nRow)
{
    // The record is looked up while its row still exists and freed only after the row has gone,
    // since deleting a row can change the selection and so run UpdatePreview. A row out of range
    // gives null, which matches no owned record.
    const CImgListItem* pRecord = GetImagePageRecord(nRow);
    m_list.DeleteString(static_cast<UINT>(nRow));
    std::erase_if(m_imagePages, [pRecord](const auto& pOwned) { return pOwned.get() == pRecord; });
}

// A row outside the table is ignored, so callers may pass row 0 of an empty table or the row after
// the last.
void CAssociateDlg::SelectTableRow(int nRow)
{
    auto* pTable = qobject_cast<QTableWidget*>(m_table.m_hWnd);
    if (pTable == nullptr || nRow < 0 || nRow >= pTable->rowCount())
        return;
    m_table.SetItemState(nRow, LVIS_SELECTED, LVIS_SELECTED);
    // NoUpdate moves the current cell without touching the selection that was set just above.
    pTable->setCurrentCell(nRow, 0, QItemSelectionModel::NoUpdate);
    pTable->scrollToItem(pTable->item(nRow, 0));
    pTable->setFocus();
}

// Returns true when the user confirmed, even if no pair changed, and false on Cancel, with the
// score left as it was.
bool RunImageAssociation(CScore& score)
{
    CAssociateDlg dialog(AfxGetMainWnd());
    dialog.m_imageList.FillFromScore(score);
    dialog.m_nPartCount = score.GetPartCount();
    if (dialog.DoModal() != IDOK)
        return false;
    // The dialog object still exists here, and with it the records. Pages with a count of 0 are
    // skipped. A disassociated page kept its count, so it is passed on with an empty path and page
    // 0.
    for (POSITION pos = dialog.m_imageList.GetHeadPosition(); pos != nullptr;) {
        const CImgListItem* pRecord = dialog.m_imageList.GetNext(pos);
        if (pRecord->nPageCount > 0)
            score.SetPageImage(pRecord->nPartIndex, pRecord->nPageIndex, pRecord->strPath, pRecord->nImagePage);
    }
    return true;
}

} // namespace tv
