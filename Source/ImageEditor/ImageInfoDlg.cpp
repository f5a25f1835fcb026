/*
 * Shows a page's preview, file name parts, size, resolution and bit depth in a modal dialog.
 * Callers hand over the image and path before DoModal; OnInitDialog then restores the stored unit
 * and FillValues works out the figures from the bitmap header. Choosing another unit runs
 * FillValues again, and OK stores the unit for the next time. A helper at the end loads one page
 * of a file, brings it to 1-bit and runs the dialog on that private copy.
 */
#include "ImageEditor/ImageInfoDlg.h"

#include "Mac/MacMFC/Controls/RadioButtonG.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/IO/File.h"
#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Recognition/ImageToolkit/DibImage.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/ImageToolkit/ImageCrops.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "Resources/ResourceIds.h"
#include "Settings/PropertiesOwner.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QSpacerItem>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace tv {

namespace {

constexpr double MILLIMETRES_PER_INCH = 25.4;

// The context string has to match the one in the translation files; a text with no translation
// there comes back unchanged.
QString ImageInfoText(const char* pszText)
{
    return QCoreApplication::translate("CImageInfoDlg", pszText);
}

CString ImageInfoCaption(UINT nID)
{
    CString strText;
    strText.LoadString(nID);
    return strText;
}

// Returns the frame it was given, so that a panel can be created and styled in one expression.
QFrame* MakeImageInfoPanel(QFrame* pFrame, const char* pszName)
{
    pFrame->setObjectName(pszName);
    pFrame->setFrameShape(QFrame::Panel);
    pFrame->setFrameShadow(QFrame::Sunken);
    return pFrame;
}

// Registering the label under its ID is what lets the data exchange and the SetDlgItem calls find
// it; it stays empty until one of them writes to it.
QLabel* MakeImageInfoValue(QWidget* pParent, const char* pszName, int nID)
{
    auto* pLabel = new QLabel(pParent);
    pLabel->setObjectName(pszName);
    RegisterDialogItem(pLabel, nID);
    return pLabel;
}

// Builds the Qt form in code. The unique_ptr frees a half-built form if a step throws, and release
// hands the finished one to the caller. Child widgets belong to their Qt parents and need no
// deletion here.
TVQtDialog* BuildImageInfoForm(CImageInfoDlg* pDlg)
{
    QWidget* pParentWidget = GetDialogParentWidget(pDlg->m_pParentWnd);
    auto pDialog = std::make_unique<TVQtDialog>(pParentWidget, pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CImageInfoDlg");
    pDialog->setWindowTitle(ImageInfoText("Image Info"));
    pDialog->resize(582, 418);
    // The preview fills column 0 over rows 0 to 5. Column 1 holds the file panel, page panel, unit
    // box, a spacer and the button box, so a new row there means changing the preview's row span
    // too.
    auto* pGrid = new QGridLayout(pForm);

    auto* pPreview = MakeImageInfoPanel(new TVQtPaintFrame(pForm), "framePreview");
    pPreview->setMinimumSize(300, 400);
    RegisterDialogItem(pPreview, CImageInfoDlg::IDC_PREVIEW);
    pGrid->addWidget(pPreview, 0, 0, 6, 1);

    auto* pFileFrame = MakeImageInfoPanel(new QFrame(pForm), "frame");
    auto* pFileLayout = new QFormLayout(pFileFrame);
    pFileLayout->addRow(ImageInfoText("Title:"), MakeImageInfoValue(pFileFrame, "labelTitle", CImageInfoDlg::IDC_TITLE));
    pFileLayout->addRow(ImageInfoText("Page:"), MakeImageInfoValue(pFileFrame, "labelPage", CImageInfoDlg::IDC_PAGE));
    pFileLayout->addRow(ImageInfoText("Type:"), MakeImageInfoValue(pFileFrame, "labelType", CImageInfoDlg::IDC_TYPE));
    pFileLayout->addRow(ImageInfoText("Folder:"), MakeImageInfoValue(pFileFrame, "labelFolder", CImageInfoDlg::IDC_FOLDER));
    pGrid->addWidget(pFileFrame, 0, 1);

    auto* pPageFrame = MakeImageInfoPanel(new QFrame(pForm), "frame_2");
    auto* pPageGrid = new QGridLayout(pPageFrame);
    struct ValueRow {
        const char* pszCaption;
        const char* pszValue;
        int nValueID;
        const char* pszUnit;   // null: no unit label
        int nUnitID;
    };
    const ValueRow rows[] = {
        {"Bits Per Pixel:", "labelBitsPerPixel", CImageInfoDlg::IDC_BITS_PER_PIXEL, nullptr, 0},
        {"Width:", "labelWidth", CImageInfoDlg::IDC_WIDTH, "labelWidthUnit", CImageInfoDlg::IDC_WIDTH_UNIT},
        {"Height:", "labelHeight", CImageInfoDlg::IDC_HEIGHT, "labelHeightUnit", CImageInfoDlg::IDC_HEIGHT_UNIT},
        {"Horizontal Resolution:", "labelHorizontalResolution", CImageInfoDlg::IDC_HORIZONTAL_RESOLUTION,
         "labelHorizontalResolutionUnit", CImageInfoDlg::IDC_HORIZONTAL_RESOLUTION_UNIT},
        {"Vertical Resolution:", "labelVerticalResolution", CImageInfoDlg::IDC_VERTICAL_RESOLUTION,
         "labelVerticalResolutionUnit", CImageInfoDlg::IDC_VERTICAL_RESOLUTION_UNIT},
    };
    int nRow = 0;
    for (const ValueRow& row : rows) {
        pPageGrid->addWidget(new QLabel(ImageInfoText(row.pszCaption), pPageFrame), nRow, 0);
        pPageGrid->addWidget(MakeImageInfoValue(pPageFrame, row.pszValue, row.nValueID), nRow, 1);
        if (row.pszUnit != nullptr) {
            QLabel* pUnit = MakeImageInfoValue(pPageFrame, row.pszUnit, row.nUnitID);
            // Wide enough for every unit, so that changing it keeps the form.
            int nWidest = 0;
            // The width is measured over all five captions, whichever of them this row can show,
            // so the unit labels of all rows get the same minimum width.
            for (UINT nID : {IDS_UNIT_PIXELS, IDS_UNIT_DPI, IDS_UNIT_INCHES, IDS_UNIT_MM, IDS_UNIT_DPMM})
                nWidest = std::max(nWidest, pUnit->fontMetrics().horizontalAdvance(ImageInfoCaption(nID).ToQString()));
            pUnit->setMinimumWidth(nWidest);
            pPageGrid->addWidget(pUnit, nRow, 2);
        }
        ++nRow;
    }
    pGrid->addWidget(pPageFrame, 1, 1);

    auto* pUnitBox = new QGroupBox(ImageInfoText("Unit"), pForm);
    pUnitBox->setObjectName("groupBox");
    auto* pUnitLayout = new QHBoxLayout(pUnitBox);
    // The group makes the three buttons exclusive. Their order, pixel, inch, millimetre, gives the
    // index that DDX_Radio stores in m_nUnit, and the caption tables in FillValues rely on the
    // same order.
    auto* pUnitGroup = new QButtonGroup(pForm);
    pUnitGroup->setObjectName("buttonGroup");
    auto* pPixel = new TVQtRadioButtonG(ImageInfoText("Pixel"), pUnitBox);
    pPixel->setObjectName("radioButtonPixel");
    auto* pInch = new QRadioButton(ImageInfoText("Inch"), pUnitBox);
    pInch->setObjectName("radioButtonInch");
    auto* pMillimetre = new QRadioButton(ImageInfoText("Milimeter"), pUnitBox);
    pMillimetre->setObjectName("radioButtonMilimeter");
    for (QRadioButton* pButton : {static_cast<QRadioButton*>(pPixel), pInch, pMillimetre}) {
        pUnitGroup->addButton(pButton);
        pUnitLayout->addWidget(pButton);
    }
    // Only the first button carries the ID: DDX_Radio starts from it and reaches the others as
    // members of its group.
    RegisterDialogItem(pPixel, CImageInfoDlg::IDC_UNIT);
    // buttonClicked comes from clicks, not from setting a button in code, so UpdateData(FALSE)
    // does not call back into OnUnitChanged. With pForm as the context object, the connection ends
    // with the form.
    QObject::connect(pUnitGroup, &QButtonGroup::buttonClicked, pForm, [pDlg](QAbstractButton*) { pDlg->OnUnitChanged(); });
    pGrid->addWidget(pUnitBox, 3, 1);
    // The spacer takes the spare height, keeping the panels at the top and the OK button at the
    // bottom.
    pGrid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 1);

    auto* pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok, pForm);
    pButtonBox->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtonBox);
    pGrid->addWidget(pButtonBox, 5, 1);
    return pDialog.release();
}

} // namespace

CImageInfoDlg::CImageInfoDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    // The factory captures this, so it must not be called once the dialog is gone.
    RegisterDialogFactory(this, [this] { return BuildImageInfoForm(this); });
}

CImageInfoDlg::~CImageInfoDlg() = default;

// Splits the path for the labels: "/scans/june/letter.tif" gives the folder "/scans/june", the
// title "letter" and the type "TIF". A path without a slash leaves the folder empty, and null
// leaves all three texts empty. It only sets members, which UpdateData(FALSE) later copies to the
// form, so call it before DoModal.
void CImageInfoDlg::SetFile(const char* pszPath, int nPage)
{
    const std::string strPath = pszPath != nullptr ? pszPath : "";
    const size_t nSlash = strPath.rfind('/');
    std::string strTitle = strPath;
    std::string strFolder;
    if (nSlash != std::string::npos && nSlash > 0) {
        strTitle = strPath.substr(nSlash + 1);
        strFolder = strPath.substr(0, nSlash);
    }
    std::string strType;
    // The dot is looked for in the title, not in the path, so a dot in a folder name is never
    // taken for a suffix. A name whose only dot comes first, such as ".tif", stays whole and has
    // no type.
    const size_t nDot = strTitle.rfind('.');
    if (nDot != std::string::npos && nDot > 0) {
        strType = QString::fromStdString(strTitle.substr(nDot + 1)).toUpper().toStdString();
        strTitle.resize(nDot);
    }
    m_strTitle = strTitle.c_str();
    m_strType = strType.c_str();
    m_strFolder = strFolder.c_str();
    m_nPage = nPage;
}

void CImageInfoDlg::AttachControls()
{
    CDialog::AttachControls();
    // The preview paints the frame.
    if (auto* pFrame = dynamic_cast<TVQtPaintFrame*>(tv::GetDlgItem(m_hWnd, IDC_PREVIEW)))
        pFrame->SetOwner(&m_preview);
}

BOOL CImageInfoDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // The preview's size decides the thumbnail's: lay the form out first.
    if (m_hWnd != nullptr && m_hWnd->layout() != nullptr)
        m_hWnd->layout()->activate();
    m_preview.SetImage(m_pImage);
    if (m_pImage == nullptr)
        return TRUE;
    const IPropertiesOwner* pSettings = GetSettings();
    const int nStored = pSettings != nullptr ? pSettings->GetInt(PROPERTY_UNIT) : unitPixels;
    // A stored value outside the known units falls back to pixels. The member must be set before
    // UpdateData(FALSE), which checks the matching radio button.
    m_nUnit = nStored >= unitPixels && nStored <= unitMillimetres ? nStored : unitPixels;
    UpdateData(FALSE);
    FillValues();
    return TRUE;
}

// Width, height, resolution and bit depth are absent here because FillValues derives them from the
// image and the unit and writes them directly.
void CImageInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PREVIEW, m_preview);
    DDX_Text(pDX, IDC_TITLE, m_strTitle);
    DDX_TextInt(pDX, IDC_PAGE, m_nPage);
    DDX_Text(pDX, IDC_TYPE, m_strType);
    DDX_Text(pDX, IDC_FOLDER, m_strFolder);
    DDX_Radio(pDX, IDC_UNIT, m_nUnit);
}

void CImageInfoDlg::OnUnitChanged()
{
    // The clicked button has to reach m_nUnit first, as FillValues reads the unit from there.
    UpdateData(TRUE);
    FillValues();
}

// Writes the figures for the chosen unit. A page of 2480 x 3508 pixels at 300 dpi shows as 2480 x
// 3508 pixels, 8.3 x 11.7 inches or 210 x 297 mm.
void CImageInfoDlg::FillValues()
{
    if (m_pImage == nullptr || m_pImage->pInfo == nullptr)
        return;
    const BITMAPINFOHEADER& header = m_pImage->pInfo->bmiHeader;
    const int nWidth = header.biWidth;
    // A top-down bitmap has a negative biHeight, so the sign is dropped.
    const int nHeight = std::abs(header.biHeight);
    // The toolkit keeps a page's resolution as whole dpi (dpi x 39 in the
    // pels-per-metre fields), so the dpi is read back its way: converting
    // the field as true pels per metre would show a 300-dpi page as 297.
    const int nDpiX = GetXResolution(m_pImage);
    const int nDpiY = GetYResolution(m_pImage);
    const int nUnit = m_nUnit >= unitPixels && m_nUnit <= unitMillimetres ? m_nUnit : unitPixels;

    // A nonzero m_nBitDepth wins over the header: the image shown may have been reduced to 1-bit,
    // while the label should give the depth the page had in its file.
    SetDlgItemInt(IDC_BITS_PER_PIXEL, m_nBitDepth != 0 ? m_nBitDepth : header.biBitCount);
    CString strWidth;
    CString strHeight;
    // A resolution of 0 gives no physical size: 0 is shown rather than a
    // division by zero.
    switch (nUnit) {
    case unitInches:
        strWidth.Format("%.1f", nDpiX != 0 ? static_cast<double>(nWidth) / nDpiX : 0.0);
        strHeight.Format("%.1f", nDpiY != 0 ? static_cast<double>(nHeight) / nDpiY : 0.0);
        break;
    case unitMillimetres:
        // Adding 0.5 before truncating rounds to the nearest millimetre: 2480 * 25.4 / 300 is
        // 209.97, which becomes 210.
        strWidth.Format("%d", nDpiX != 0 ? static_cast<int>(std::trunc(nWidth * MILLIMETRES_PER_INCH / nDpiX + 0.5)) : 0);
        strHeight.Format("%d", nDpiY != 0 ? static_cast<int>(std::trunc(nHeight * MILLIMETRES_PER_INCH / nDpiY + 0.5)) : 0);
        break;
    default:
        strWidth.Format("%d", nWidth);
        strHeight.Format("%d", nHeight);
        break;
    }
    SetDlgItemText(IDC_WIDTH, strWidth);
    SetDlgItemText(IDC_HEIGHT, strHeight);
    const bool bMillimetres = nUnit == unitMillimetres;
    // Dots per millimetre are rounded the same way: 300 dpi is 11.81 and shows as 12. Pixels and
    // inches both show plain dpi.
    SetDlgItemInt(IDC_HORIZONTAL_RESOLUTION, bMillimetres ? static_cast<int>(std::trunc(nDpiX / MILLIMETRES_PER_INCH + 0.5)) : nDpiX);
    SetDlgItemInt(IDC_VERTICAL_RESOLUTION, bMillimetres ? static_cast<int>(std::trunc(nDpiY / MILLIMETRES_PER_INCH + 0.5)) : nDpiY);
    // Both tables are indexed by the unit, so their order must follow the unit constants. nUnit
    // was limited to the valid range above, which keeps the index inside them.
    static constexpr UINT SIZE_CAPTIONS[] = {IDS_UNIT_PIXELS, IDS_UNIT_INCHES, IDS_UNIT_MM};
    static constexpr UINT RESOLUTION_CAPTIONS[] = {IDS_UNIT_DPI, IDS_UNIT_DPI, IDS_UNIT_DPMM};
    const CString strSize = ImageInfoCaption(SIZE_CAPTIONS[nUnit]);
    const CString strResolution = ImageInfoCaption(RESOLUTION_CAPTIONS[nUnit]);
    SetDlgItemText(IDC_WIDTH_UNIT, strSize);
    SetDlgItemText(IDC_HEIGHT_UNIT, strSize);
    SetDlgItemText(IDC_HORIZONTAL_RESOLUTION_UNIT, strResolution);
    SetDlgItemText(IDC_VERTICAL_RESOLUTION_UNIT, strResolution);
}

void CImageInfoDlg::OnOK()
{
    // The unit is stored here only, so a change of unit is remembered only when the dialog ends
    // with OK.
    if (IPropertiesOwner* pSettings = GetSettings())
        pSettings->SetInt(PROPERTY_UNIT, m_nUnit);
    CDialog::OnOK();
}

// Shows the information for one page of a file, the index counting from 0. It returns without a
// dialog when the path is empty, the file can't be opened or loaded, the index is out of range or
// the page can't be made 1-bit.
void ShowImageInfoForFile(const char* pszPath, int nPageIndex)
{
    if (pszPath == nullptr || *pszPath == '\0')
        return;
    CFile file;
    try {
        // Opening and closing the file only tests that it can be read before the toolkit loads it.
        if (!file.Open(pszPath, CFile::modeRead))
            return;
        file.Close();
    } catch (CFileException* pError) {
        // The exception is caught by pointer, so the handler has to release it with Delete.
        pError->Delete();
        return;
    }
    WORD nStatus = 0;
    ImageShell* pShell = LoadImageFile(pszPath, &nStatus);
    if (pShell == nullptr)
        return;
    DibImage* pCopy = nullptr;
    if (nPageIndex >= 0 && nPageIndex < GetShellCount(pShell)) {
        const DibImage* pPage = GetShellImage(pShell, nPageIndex);
        // The page is copied whole so that the shell can be freed at once, and so that the
        // conversions below work on an image this function owns.
        pCopy = CopySubImage(pPage, 0, 0, GetImageWidth(pPage), GetImageHeight(pPage));
    }
    FreeShell(pShell);
    if (pCopy == nullptr)
        return;
    // Read before the conversions, which change the copy's own bit count.
    const int nBitDepth = GetImageBitCount(pCopy);
    bool bShown = nBitDepth == 1;
    // The conversions return 0 on success. A page that isn't 1-bit goes to grey first, since the
    // threshold is found on the grey image, and the final bit count is checked as well.
    if (!bShown && ConvertToGrey(pCopy) == 0)
        bShown = ReduceToBilevel(pCopy, FindGreyThreshold(pCopy)) == 0 && GetImageBitCount(pCopy) == 1;
    if (bShown) {
        // The dialog lives in this inner block, so it is destroyed before FreeImage releases the
        // image it points to.
        CImageInfoDlg dialog;
        dialog.SetImage(pCopy);
        dialog.m_nBitDepth = nBitDepth;
        // People count pages from 1, so index 0 is shown as page 1.
        dialog.SetFile(pszPath, nPageIndex + 1);
        dialog.DoModal();
    }
    FreeImage(pCopy);
}

} // namespace tv
