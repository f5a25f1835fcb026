/*
 * Holds the page images of one document and carries out the editor's commands on them: open, save,
 * rotate, threshold, crop, page changes and clipboard. The document owns the images in m_pages,
 * the floating picture and one undo and one redo image, and releases them with FreeImage. An
 * editing command typically takes a snapshot of the current page, changes or replaces the image in
 * its slot, marks the document modified and updates the views. The snapshot belongs to the current
 * page alone, so changing or deleting a page drops it. RegisterCommands ties the command ids to
 * the handlers and to the state of their menu items.
 */
#include "ImageEditor/ImageDoc.h"

#include "ImageEditor/ImageInfoDlg.h"
#include "ImageEditor/ImageView.h"
#include "ImageEditor/PdfToTiff.h"
#include "ImageEditor/RotateDlg.h"
#include "ImageEditor/ThresholdDlg.h"
#include "ImageEditor/WaitStatus.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/WinApi/Clipboard.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/ImageToolkit/ImageCrops.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "Recognition/ImageToolkit/ImageRotation.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Settings/PropertiesOwner.h"

#include <QDir>
#include <QPixmap>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace tv {

namespace {

// Held without ownership. It is null until SetImageEditorHost is called, so OnOpenDocument tests
// it before each use.
IImageEditorHost* g_pImageEditorHost = nullptr;

// Lets a unique_ptr release the shell on every way out of OnOpenDocument.
struct ImageDocShellFree {
    void operator()(ImageShell* pShell) const { FreeShell(pShell); }
};

// Indexed by the command's distance from ID_IMAGE_LINE_WIDTH_FIRST, so the order must match the
// ids: distance 5 gives a width of 7.
constexpr std::array<int, 11> IMAGE_DOC_LINE_WIDTHS = {1, 2, 3, 4, 5, 7, 10, 15, 20, 30, 50};
constexpr int IMAGE_DOC_SAVE_FILTERS = CImageDoc::FILTER_TIFF_UNCOMPRESSED | CImageDoc::FILTER_TIFF_PACKBITS |
                                       CImageDoc::FILTER_TIFF_G4 | CImageDoc::FILTER_BMP;

// A missing page counts as not bilevel.
bool IsBilevelPage(const DibImage* pImage)
{
    return pImage != nullptr && GetImageBitCount(pImage) == 1;
}

// Kinds without a filter of their own, KIND_NONE among them, fall back to uncompressed TIFF, so
// the save dialog always gets a valid preselection.
int FilterOfFileKind(int nKind)
{
    switch (nKind) {
    case CImageDoc::KIND_TIFF_PACKBITS: return CImageDoc::FILTER_TIFF_PACKBITS;
    case CImageDoc::KIND_TIFF_G4: return CImageDoc::FILTER_TIFF_G4;
    case CImageDoc::KIND_BMP: return CImageDoc::FILTER_BMP;
    default: return CImageDoc::FILTER_TIFF_UNCOMPRESSED;
    }
}

// The reverse of FilterOfFileKind, except that an unknown filter gives KIND_NONE, which
// AskSavePath replaces with a default.
int FileKindOfFilter(int nFilter)
{
    switch (nFilter) {
    case CImageDoc::FILTER_TIFF_UNCOMPRESSED: return CImageDoc::KIND_TIFF_UNCOMPRESSED;
    case CImageDoc::FILTER_TIFF_PACKBITS: return CImageDoc::KIND_TIFF_PACKBITS;
    case CImageDoc::FILTER_TIFF_G4: return CImageDoc::KIND_TIFF_G4;
    case CImageDoc::FILTER_BMP: return CImageDoc::KIND_BMP;
    default: return CImageDoc::KIND_NONE;
    }
}

void ShowImageDocMessage(UINT nId, UINT nType = MB_OK)
{
    AfxMessageBox(LoadStringResource(nId).GetString(), nType);
}

constexpr DWORD IMAGE_DOC_WHITE = 0xFFFFFF;

// The folder the image save dialog last chose, while it still exists;
// else the user's documents folder.
QString ImageSaveFolder()
{
    const IPropertiesOwner* pSettings = GetSettings();
    const QString folder = pSettings != nullptr ? pSettings->GetString(PROPERTY_LAST_IMAGE_FOLDER).ToQString() : QString();
    if (!folder.isEmpty() && QDir(folder).exists())
        return folder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// The positive height describes rows stored bottom-up, and the zeroed biCompression means
// uncompressed pixels.
BITMAPINFOHEADER ImageDocBitmapHeader(int nWidth, int nHeight, int nBitCount)
{
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = nWidth;
    header.biHeight = nHeight;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(nBitCount);
    return header;
}

// The bitmap as a 1-bit image with ink in the set bits, or null.
DibImage* BilevelImageOfBitmap(const CBitmap& bitmap, int nWidth, int nHeight)
{
    // Height comes before width here, the other way round from the header below.
    DibImage* pImage = NewBilevelImage(nHeight, nWidth);
    const BITMAPINFOHEADER header = ImageDocBitmapHeader(nWidth, nHeight, 1);
    // The bitmap sets the bits of light pixels.
    if (pImage == nullptr || !bitmap.GetDIBits(&header, GetImageBits(pImage)) || InvertImage(pImage) != 0) {
        FreeImage(pImage);
        return nullptr;
    }
    return pImage;
}

// The bitmap as an 8-bit grey image, (R + G + B) / 3, or null.
DibImage* GreyImageOfBitmap(const CBitmap& bitmap, int nWidth, int nHeight)
{
    DibImage* pImage = NewImage();
    const BITMAPINFOHEADER header = ImageDocBitmapHeader(nWidth, nHeight, 24);
    // Created as RGB because the header asks for 24 bits per pixel; ConvertToGrey then reduces the
    // image in place. The order of the tests matters, since each step needs the one before it.
    if (pImage == nullptr || CreateImage(pImage, nHeight, nWidth, IMAGE_RGB) != 0
        || !bitmap.GetDIBits(&header, GetImageBits(pImage)) || ConvertToGrey(pImage) != 0) {
        FreeImage(pImage);
        return nullptr;
    }
    return pImage;
}

} // namespace

void SetImageEditorHost(IImageEditorHost* pHost)
{
    g_pImageEditorHost = pHost;
}

IImageEditorHost* GetImageEditorHost()
{
    return g_pImageEditorHost;
}

// Gives the path the extension that fits the filter. For a TIFF filter "/a/scan.png" becomes
// "/a/scan.tif" and "/a/scan.v2" becomes "/a/scan.v2.tif", while "/a/scan.TIFF" comes back as it
// is.
std::string MakeImageSavePath(const std::string& strPath, int nFilterFlag)
{
    const QString extension = nFilterFlag == CImageDoc::FILTER_BMP ? "bmp" : "tif";
    const QFileInfo info(QString::fromStdString(strPath));
    const QString name = info.fileName();
    const qsizetype nDot = name.lastIndexOf('.');
    const QString suffix = nDot >= 0 ? name.mid(nDot + 1).toLower() : QString();
    if (suffix == extension || (suffix == "tiff" && extension == "tif"))
        return strPath;
    static const QStringList imageSuffixes = {"tif", "tiff", "bmp", "png", "jpg", "jpeg", "gif", "pdf"};
    // Only the last suffix is the type: "scan.v2" keeps its whole name.
    const QString base = nDot >= 0 && imageSuffixes.contains(suffix) ? name.left(nDot) : name;
    // A relative path comes out absolute here, unlike the early return, which hands the path back
    // unchanged.
    return (info.absolutePath() + "/" + base + "." + extension).toStdString();
}

IMPLEMENT_DYNCREATE(CImageDoc, CDocument)

CImageDoc::CImageDoc()
{
    // Without a settings owner the members keep their initial values.
    if (IPropertiesOwner* pSettings = GetSettings()) {
        m_nTool = pSettings->GetIntOr(SETTING_IMAGE_TOOL, TOOL_SELECTION);
        m_nPenWidth = pSettings->GetIntOr(SETTING_IMAGE_PEN_WIDTH, 1);
        m_dwPenColor = pSettings->GetDword(SETTING_IMAGE_PEN_COLOR);
        m_dwRasterOp = pSettings->GetDword(SETTING_IMAGE_RASTER_OP);
        // Any stored value other than transparent becomes opaque, so exactly one of the two mode
        // commands shows as selected.
        if (m_dwRasterOp != ROP_TRANSPARENT)
            m_dwRasterOp = ROP_OPAQUE;
    }
}

CImageDoc::~CImageDoc()
{
    // The next document starts with these values, so the one destroyed last decides the tool and
    // pen.
    if (IPropertiesOwner* pSettings = GetSettings()) {
        pSettings->SetInt(SETTING_IMAGE_TOOL, m_nTool);
        pSettings->SetInt(SETTING_IMAGE_PEN_WIDTH, m_nPenWidth);
        pSettings->SetDword(SETTING_IMAGE_PEN_COLOR, m_dwPenColor);
        pSettings->SetDword(SETTING_IMAGE_RASTER_OP, m_dwRasterOp);
    }
    FreePages();
}

void CImageDoc::FreePages()
{
    // Slots are set to null because this runs more than once on the same document, from
    // DeleteContents and again from the destructor.
    for (DibImage*& pPage : m_pages) {
        FreeImage(pPage);
        pPage = nullptr;
    }
    m_nPageCount = 0;
    m_nCurrentPage = 0;
    FreeImage(m_pFloating);
    m_pFloating = nullptr;
    DropUndo();
}

// Both images go together: a redo image matches only the page state it was undone from, and a new
// snapshot ends that state.
void CImageDoc::DropUndo()
{
    FreeImage(m_pUndo);
    m_pUndo = nullptr;
    FreeImage(m_pRedo);
    m_pRedo = nullptr;
}

// OnOpenDocument also calls this after a failed read, to discard the pages copied so far. Clearing
// m_nPagesLeftOut lifts the ban in DoSave on writing back over the old path.
void CImageDoc::DeleteContents()
{
    FreePages();
    m_nPagesLeftOut = 0;
}

// An index outside 0 to m_nPageCount - 1 answers null instead of reading the array.
DibImage* CImageDoc::GetPage(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_nPageCount ? m_pages[nIndex] : nullptr;
}

bool CImageDoc::IsCurrentPageBilevel() const
{
    return IsBilevelPage(GetCurrentImage());
}

// One grey page is enough for false; a document without pages answers true.
bool CImageDoc::AllPagesBilevel() const
{
    for (int i = 0; i < m_nPageCount; ++i) {
        if (!IsBilevelPage(m_pages[i]))
            return false;
    }
    return true;
}

void CImageDoc::SetTool(int nTool)
{
    m_nTool = nTool;
    UpdateAllViews(nullptr);
}

// Moves only the index. Unlike ChangePage it leaves the undo images, the selections, the raster
// mode and the views as they are.
BOOL CImageDoc::SetCurrentPage(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nPageCount)
        return FALSE;
    m_nCurrentPage = nIndex;
    return TRUE;
}

// Deskew falls back to selection and zoom to the brush; other tools stay. The views are not told,
// so callers that need a redraw ask for it themselves.
void CImageDoc::EndTemporaryTool()
{
    if (m_nTool == TOOL_DESKEW)
        m_nTool = TOOL_SELECTION;
    else if (m_nTool == TOOL_ZOOM)
        m_nTool = TOOL_BRUSH;
}

void CImageDoc::OnLineWidth(UINT nCommand)
{
    // The difference is unsigned, so an id below the first wraps to a huge index and the one
    // comparison rejects it as well.
    const UINT nIndex = nCommand - ID_IMAGE_LINE_WIDTH_FIRST;
    if (nIndex < IMAGE_DOC_LINE_WIDTHS.size())
        m_nPenWidth = IMAGE_DOC_LINE_WIDTHS[nIndex];
    EndTemporaryTool();
}

BOOL CImageDoc::OnOpenDocument(LPCSTR lpszPathName)
{
    if (lpszPathName == nullptr)
        return FALSE;
    const QString path = QString::fromUtf8(lpszPathName);
    const qsizetype nDot = path.lastIndexOf('.');
    // A PDF always answers FALSE, even after a good conversion, because this document stays empty
    // and the host opens the TIFF. "score.PDF" is cut after the dot and becomes "score.tif".
    if (nDot >= 0 && path.mid(nDot + 1).compare("pdf", Qt::CaseInsensitive) == 0) {
        // The PDF becomes a TIFF beside it, which opens as a document of its own.
        const QByteArray tiffPath = (path.left(nDot + 1) + "tif").toUtf8();
        if (ConvertPdfToTiff(lpszPathName, tiffPath.constData()) && g_pImageEditorHost != nullptr)
            g_pImageEditorHost->OpenDocumentFile(tiffPath.constData());
        return FALSE;
    }
    if (!CDocument::OnOpenDocument(lpszPathName))
        return FALSE;

    // Serves two purposes: after a good load it is the file kind, after a failed one it tells a
    // compressed BMP from other errors.
    WORD nStatus = 0;
    const std::unique_ptr<ImageShell, ImageDocShellFree> pShell(LoadImageFile(lpszPathName, &nStatus));
    bool bRead = pShell != nullptr;
    if (bRead) {
        const int nCount = GetShellCount(pShell.get());
        // Pages beyond MAX_PAGES are counted but not loaded; DoSave uses that count to protect the
        // file.
        m_nPageCount = std::min(nCount, MAX_PAGES);
        m_nPagesLeftOut = nCount - m_nPageCount;
        m_nFileKind = nStatus;
        for (int i = 0; i < m_nPageCount && bRead; ++i) {
            const DibImage* pPage = GetShellImage(pShell.get(), i);
            const int nBits = GetImageBitCount(pPage);
            // One page that is missing or has a depth other than 1 or 8 bits fails the whole
            // document, not just that page.
            bRead = pPage != nullptr && (nBits == 1 || nBits == 8);
            if (bRead) {
                // Copied because the shell is released when this function returns, while the pages
                // live on in the document.
                m_pages[i] = CopySubImage(pPage, 0, 0, GetImageWidth(pPage), GetImageHeight(pPage));
                bRead = m_pages[i] != nullptr;
            }
        }
    }
    if (!bRead) {
        DeleteContents();
        const UINT nMessage = nStatus == KIND_BMP_COMPRESSED ? IDS_COMPRESSED_BMP_UNSUPPORTED : IDS_IMAGE_OPEN_FAILED;
        ShowImageDocMessage(nMessage, MB_ICONWARNING);
        return FALSE;
    }
    if (m_nPagesLeftOut > 0) {
        const CString text = LoadStringResource(IDS_IMAGE_PAGES_LEFT_OUT);
        // The string resource serves as the format, so it must take exactly one int.
        AfxMessageBox(QString::asprintf(text.GetString(), m_nPagesLeftOut).toUtf8().constData(), MB_ICONWARNING);
    }
    // Transparent mode is offered for bilevel pages only, so a grey first page switches it off.
    if (m_nPageCount > 0 && !IsCurrentPageBilevel())
        m_dwRasterOp = ROP_OPAQUE;
    if (g_pImageEditorHost != nullptr)
        g_pImageEditorHost->SetModeForView(VIEW_KIND_IMAGE);
    return TRUE;
}

// Answers whether m_nFileKind can hold the pages. For an unknown kind it picks a suitable one but
// still answers FALSE, which makes DoSave ask for a path.
BOOL CImageDoc::FitFileKind(bool bMessages)
{
    switch (m_nFileKind) {
    case KIND_TIFF_UNCOMPRESSED:
    case KIND_TIFF_PACKBITS: return TRUE;
    // Group 4 coding stores 1-bit pixels only.
    case KIND_TIFF_G4:
        if (AllPagesBilevel())
            return TRUE;
        if (bMessages)
            ShowImageDocMessage(IDS_SAVE_GREY_AS_G4);
        return FALSE;
    // A BMP file holds a single image.
    case KIND_BMP:
        if (m_nPageCount == 1)
            return TRUE;
        if (bMessages)
            ShowImageDocMessage(IDS_SAVE_PAGES_AS_BMP);
        return FALSE;
    default:
        m_nFileKind = AllPagesBilevel() ? KIND_TIFF_G4 : KIND_TIFF_PACKBITS;
        return FALSE;
    }
}

// Saves straight to the given path if its kind fits the pages, otherwise asks first. An empty path
// always leads to the dialog.
BOOL CImageDoc::DoSave(LPCSTR lpszPathName, BOOL bReplace)
{
    if (GetCurrentImage() == nullptr)
        return FALSE;
    std::string strPath = lpszPathName != nullptr ? lpszPathName : "";
    // A file whose pages did not all fit is never written back over.
    if (m_nPagesLeftOut > 0 && strPath == GetPathName().GetString())
        strPath.clear();
    bool bFits = false;
    if (strPath.empty()) {
        // Only a proposal that preselects the dialog's filter; the user's choice replaces it.
        m_nFileKind = AllPagesBilevel() ? KIND_TIFF_G4 : KIND_TIFF_PACKBITS;
    } else {
        bFits = FitFileKind(true);
    }
    // On success strPath holds the chosen path, with the extension already matched to the kind.
    if (!bFits && !AskSavePath(strPath, bReplace))
        return FALSE;
    if (!OnSaveDocument(strPath.c_str())) {
        ShowImageDocMessage(IDS_FILE_SAVE_FAILED, MB_ICONWARNING);
        return FALSE;
    }
    // With bReplace the document takes over the path. That file holds just the pages in memory, so
    // later saves may write over it without asking.
    if (bReplace) {
        SetPathName(strPath.c_str(), TRUE);
        m_nPagesLeftOut = 0;
    }
    return TRUE;
}

// Asks until the chosen kind fits the pages or the user cancels. strPath is written only on
// success.
BOOL CImageDoc::AskSavePath(std::string& strPath, BOOL bReplace)
{
    const QString given = QString::fromStdString(strPath.empty() ? GetPathName().GetString() : strPath);
    QString name = QFileInfo(given).fileName();
    // Cuts the last suffix only, so "scan.v2.tif" is offered as "scan.v2".
    if (const qsizetype nDot = name.lastIndexOf('.'); nDot >= 0)
        name = name.left(nDot);
    if (bReplace && name.isEmpty())
        name = QString::fromUtf8(GetTitle().GetString());
    const QString folder = ImageSaveFolder();
    for (;;) {
        int nChosen = 0;
        const QString chosen = TVQtFileDialog::GetSaveFileName(IMAGE_DOC_SAVE_FILTERS, FilterOfFileKind(m_nFileKind),
                                                               folder + "/" + name, &nChosen);
        if (chosen.isEmpty())
            return FALSE;
        if (IPropertiesOwner* pSettings = GetSettings())
            pSettings->SetString(PROPERTY_LAST_IMAGE_FOLDER, CString(QFileInfo(chosen).absolutePath()));
        m_nFileKind = FileKindOfFilter(nChosen);
        // The dialog may report no known filter, so the same default as for a new file applies.
        if (m_nFileKind == KIND_NONE)
            m_nFileKind = AllPagesBilevel() ? KIND_TIFF_G4 : KIND_TIFF_PACKBITS;
        if (FitFileKind(true)) {
            // The name follows the kind: "page.tif" saved with the BMP filter becomes "page.bmp".
            strPath = MakeImageSavePath(QFileInfo(chosen).absoluteFilePath().toStdString(),
                                        FilterOfFileKind(m_nFileKind));
            return TRUE;
        }
        // The kind did not fit and the user has been told, so the dialog opens again with the name
        // just typed.
        name = QFileInfo(chosen).completeBaseName();
    }
}

BOOL CImageDoc::OnSaveDocument(LPCSTR lpszPathName)
{
    const DibImage* const* ppPages = m_pages;
    // SaveImages answers 0 on success; only then does the document count as unmodified.
    if (SaveImages(lpszPathName, ppPages, m_nPageCount, m_nFileKind) != 0)
        return FALSE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Copies the current page, so undo reaches one step back. If the copy fails there is nothing to
// undo: Rotate, OnInvert and LiftSelection carry on regardless, while Crop, Deskew and
// OnConvertToBW stop.
bool CImageDoc::TakeUndoSnapshot()
{
    DropUndo();
    const DibImage* pPage = GetCurrentImage();
    if (pPage == nullptr)
        return false;
    m_pUndo = NewImage();
    if (m_pUndo == nullptr || CopyImage(m_pUndo, pPage) != 0) {
        FreeImage(m_pUndo);
        m_pUndo = nullptr;
        return false;
    }
    return true;
}

// Moves pointers instead of copying: the page becomes the redo image and the snapshot becomes the
// page. At most one of m_pUndo and m_pRedo is therefore set at a time.
void CImageDoc::OnEditUndo()
{
    if (m_pUndo == nullptr || GetCurrentImage() == nullptr)
        return;
    FreeImage(m_pRedo);
    m_pRedo = m_pages[m_nCurrentPage];
    m_pages[m_nCurrentPage] = m_pUndo;
    m_pUndo = nullptr;
    UpdateAllViews(nullptr);
}

// The mirror of OnEditUndo, so the two can alternate without end.
void CImageDoc::OnEditRedo()
{
    if (m_pRedo == nullptr || GetCurrentImage() == nullptr)
        return;
    FreeImage(m_pUndo);
    m_pUndo = m_pages[m_nCurrentPage];
    m_pages[m_nCurrentPage] = m_pRedo;
    m_pRedo = nullptr;
    UpdateAllViews(nullptr);
}

// Turns a copy, cuts the old size out of its middle and only then replaces the page, so a failure
// leaves the slot untouched. If a page 1000 wide grows to 1100, the cut starts at 50.
bool CImageDoc::RotateKeepSize(DibImage** ppSlot, double fAngle)
{
    DibImage* pPage = *ppSlot;
    const int nWidth = GetImageWidth(pPage);
    const int nHeight = GetImageHeight(pPage);
    const std::unique_ptr<DibImage, decltype(&FreeImage)> pTurned(NewImage(), &FreeImage);
    if (pTurned == nullptr || CopyImage(pTurned.get(), pPage) != 0 || RotateInPlace(pTurned.get(), fAngle) != 0)
        return false;
    // The centre part of the old size; the turned page is never smaller.
    const int nLeft = (GetImageWidth(pTurned.get()) - nWidth) / 2;
    const int nTop = (GetImageHeight(pTurned.get()) - nHeight) / 2;
    DibImage* pCentre = NewImage();
    if (pCentre == nullptr || ExtractImage(pCentre, pTurned.get(), nLeft, nTop, nWidth, nHeight) != 0) {
        FreeImage(pCentre);
        return false;
    }
    FreeImage(pPage);
    *ppSlot = pCentre;
    return true;
}

// bEnlarge lets the page grow to hold the turned image; otherwise the size stays and the corners
// are cut off. Pass bUndoable as false when the caller has already taken the snapshot.
bool CImageDoc::Rotate(double fAngle, bool bEnlarge, bool bUndoable)
{
    if (GetCurrentImage() == nullptr)
        return false;
    const CWaitStatus wait;
    if (bUndoable)
        TakeUndoSnapshot();
    const bool bDone = bEnlarge ? RotateInPlace(m_pages[m_nCurrentPage], fAngle) == 0
                                : RotateKeepSize(GetCurrentPageSlot(), fAngle);
    SetModifiedFlag();
    UpdateAllViews(nullptr);
    return bDone;
}

// Angle of the drawn line in degrees, between -90 and 90. A level or upright line gives 0, which
// also rules out a division by zero. From (0, 0) to (100, 2) it is atan(0.02), about 1.15 degrees;
// swapping the ends changes nothing.
double CImageDoc::DeskewAngle(POINT start, POINT end)
{
    if (start.x == end.x || start.y == end.y)
        return 0.0;
    return std::atan(static_cast<double>(end.y - start.y) / (end.x - start.x)) * 180.0 / M_PI;
}

bool CImageDoc::Deskew(POINT start, POINT end)
{
    const double fAngle = DeskewAngle(start, end);
    if (fAngle == 0.0) {
        UpdateAllViews(nullptr);
        return false;
    }
    // Taken here because a page that cannot be restored must not be turned; Rotate ignores that
    // failure.
    if (!TakeUndoSnapshot())
        return false;
    return Rotate(fAngle, false, false);
}

void CImageDoc::OnRotate(UINT nCommand)
{
    if (GetCurrentImage() == nullptr)
        return;
    double fAngle = 0.0;
    bool bEnlarge = true;
    if (nCommand == ID_IMAGE_ROTATE_ANY) {
        CRotateDlg dlg;
        if (dlg.DoModal() != IDOK)
            return;
        // Whole degrees, cut towards zero: 2.7 turns by 2, and 0.5 becomes 0, which leaves the
        // page alone.
        fAngle = std::trunc(dlg.m_fAngle);
        if (dlg.m_nMode != CRotateDlg::MODE_CLIP && dlg.m_nMode != CRotateDlg::MODE_EXPAND)
            return;
        bEnlarge = dlg.m_nMode == CRotateDlg::MODE_EXPAND;
    } else {
        EndTemporaryTool();
        // Quarter turns keep bEnlarge true, so width and height can change places without
        // clipping.
        fAngle = nCommand == ID_IMAGE_ROTATE_LEFT ? 90.0 : -90.0;
    }
    if (fAngle != 0.0)
        Rotate(fAngle, bEnlarge, true);
}

// The page itself is not changed. The caller owns the copy, or gets null when it could not be
// made.
DibImage* CImageDoc::ThresholdedCopy(const DibImage* pPage, int nThreshold)
{
    DibImage* pCopy = NewImage();
    if (pCopy != nullptr && ThresholdGrey(pCopy, pPage, nThreshold) != 0) {
        FreeImage(pCopy);
        return nullptr;
    }
    return pCopy;
}

void CImageDoc::OnConvertToBW()
{
    // While a preview sits in the page slot, this pointer is the only hold on the original page.
    DibImage* pUntouched = GetCurrentImage();
    if (pUntouched == nullptr || IsBilevelPage(pUntouched))
        return;
    // The mask keeps the starting value within 0 to 255, the range of a grey pixel.
    int nThreshold = FindGreyThreshold(pUntouched) & 0xFF;
    RECT windowRect = {0, 0, 0, 0};
    DibImage* pPreview = nullptr;
    // Preview closes the dialog, so each round opens a new one with the last threshold and window
    // position.
    for (;;) {
        CThresholdDlg dlg(nThreshold);
        dlg.m_nShowApplyToAll = m_nPageCount > 1 ? 1 : 0;
        dlg.m_windowRect = windowRect;
        dlg.HideDescription();
        const int nResult = dlg.DoModal();
        nThreshold = dlg.m_nThreshold;
        windowRect = dlg.m_windowRect;
        // The original goes back before the answer is handled. Otherwise the snapshot and the
        // final conversion would start from the preview.
        if (pPreview != nullptr) {
            m_pages[m_nCurrentPage] = pUntouched;
            FreeImage(pPreview);
            pPreview = nullptr;
        }
        if (nResult == CThresholdDlg::ID_PREVIEW) {
            const CWaitStatus wait;
            pPreview = ThresholdedCopy(pUntouched, nThreshold);
            if (pPreview == nullptr)
                return;
            m_pages[m_nCurrentPage] = pPreview;
            UpdateAllViews(nullptr);
            continue;
        }
        if (nResult != IDOK) {
            UpdateAllViews(nullptr);
            return;
        }
        if (!TakeUndoSnapshot())
            return;
        const CWaitStatus wait;
        // The range is all pages only when that was chosen and there are several; otherwise first
        // and last are both the current page.
        const int nFirst = dlg.m_nApplyToAllPages != 0 && m_nPageCount > 1 ? 0 : m_nCurrentPage;
        const int nLast = dlg.m_nApplyToAllPages != 0 && m_nPageCount > 1 ? m_nPageCount - 1 : m_nCurrentPage;
        for (int i = nFirst; i <= nLast; ++i) {
            // Already black and white, so there is no grey to threshold.
            if (IsBilevelPage(m_pages[i]))
                continue;
            DibImage* pConverted = ThresholdedCopy(m_pages[i], nThreshold);
            if (pConverted == nullptr)
                break;
            FreeImage(m_pages[i]);
            m_pages[i] = pConverted;
        }
        SetModifiedFlag();
        UpdateAllViews(nullptr);
        EndTemporaryTool();
        return;
    }
}

void CImageDoc::OnInvert()
{
    if (GetCurrentImage() == nullptr)
        return;
    const CWaitStatus wait;
    TakeUndoSnapshot();
    // Works in place, so the snapshot taken before it holds the only copy of the old pixels.
    if (InvertImage(GetCurrentImage()) == 0) {
        SetModifiedFlag();
        UpdateAllViews(nullptr);
    }
    EndTemporaryTool();
}

void CImageDoc::OnDeletePage()
{
    // The last remaining page cannot be deleted, so the current index always has a page to point
    // to.
    if (m_nPageCount < 2)
        return;
    FreeImage(m_pages[m_nCurrentPage]);
    for (int i = m_nCurrentPage; i + 1 < m_nPageCount; ++i)
        m_pages[i] = m_pages[i + 1];
    // The closing up left this pointer in the slot before as well. FreePages walks the whole array
    // and would release the image twice if it stayed here.
    m_pages[--m_nPageCount] = nullptr;
    // After the last page is deleted the view starts over at the first.
    if (m_nCurrentPage >= m_nPageCount)
        m_nCurrentPage = 0;
    // The snapshot shows the deleted page; undo would put it over the page that moved into its
    // place.
    DropUndo();
    SetModifiedFlag();
    UpdateAllViews(nullptr);
    EndTemporaryTool();
}

void CImageDoc::ClearViewSelections()
{
    // A floating picture still needs its place in the view, so the selections stay while there is
    // one.
    if (m_pFloating != nullptr)
        return;
    POSITION pos = GetFirstViewPosition();
    while (pos != nullptr) {
        if (auto* pView = dynamic_cast<CImageView*>(GetNextView(pos)))
            pView->ClearSelection();
    }
}

// Takes the index unchecked; OnNextPage and OnPrevPage test the range before they call.
void CImageDoc::ChangePage(int nIndex)
{
    const CWaitStatus wait;
    ClearViewSelections();
    DropUndo();
    m_nCurrentPage = nIndex;
    if (!IsCurrentPageBilevel())
        m_dwRasterOp = ROP_OPAQUE;
    UpdateAllViews(nullptr);
}

void CImageDoc::OnNextPage()
{
    if (m_nCurrentPage + 1 < m_nPageCount)
        ChangePage(m_nCurrentPage + 1);
}

void CImageDoc::OnPrevPage()
{
    if (m_nCurrentPage >= 1)
        ChangePage(m_nCurrentPage - 1);
}

// On TRUE the document owns the image and FreePages will release it; on FALSE it stays with the
// caller.
BOOL CImageDoc::AddPage(DibImage* pImage)
{
    if (pImage == nullptr || m_nPageCount >= MAX_PAGES)
        return FALSE;
    m_pages[m_nPageCount++] = pImage;
    return TRUE;
}

// Each command gets a handler and an update function that sets its menu state. The handlers for
// deleting, paging, undo and redo test the same condition again, so they also hold when called
// directly.
void CImageDoc::RegisterCommands(TVQtActionManager& manager)
{
    const auto add = [&manager](UINT nID, std::function<void(CImageDoc*)> handler,
                                std::function<void(CImageDoc*, CCmdUI*)> update) {
        manager.RegisterCommand<CImageDoc>(kTargetDocument, static_cast<int>(nID), std::move(handler),
                                           std::move(update));
    };
    add(ID_DELETE_PAGE, [](CImageDoc* pDoc) { pDoc->OnDeletePage(); },
        [](CImageDoc* pDoc, CCmdUI* pCmdUI) { pCmdUI->Enable(pDoc->m_nPageCount >= 2); });
    add(ID_NEXT_PAGE, [](CImageDoc* pDoc) { pDoc->OnNextPage(); },
        [](CImageDoc* pDoc, CCmdUI* pCmdUI) { pCmdUI->Enable(pDoc->m_nCurrentPage + 1 < pDoc->m_nPageCount); });
    add(ID_PREVIOUS_PAGE, [](CImageDoc* pDoc) { pDoc->OnPrevPage(); },
        [](CImageDoc* pDoc, CCmdUI* pCmdUI) { pCmdUI->Enable(pDoc->m_nCurrentPage >= 1); });
    add(ID_EDIT_UNDO, [](CImageDoc* pDoc) { pDoc->OnEditUndo(); },
        [](CImageDoc* pDoc, CCmdUI* pCmdUI) { pCmdUI->Enable(pDoc->HasUndo()); });
    add(ID_EDIT_REDO, [](CImageDoc* pDoc) { pDoc->OnEditRedo(); },
        [](CImageDoc* pDoc, CCmdUI* pCmdUI) { pCmdUI->Enable(pDoc->HasRedo()); });
    // Inverting and rotating are blocked until the floating picture has been placed or dropped.
    const auto withoutFloating = [](CImageDoc* pDoc, CCmdUI* pCmdUI) { pCmdUI->Enable(pDoc->m_pFloating == nullptr); };
    add(ID_IMAGE_INVERT, [](CImageDoc* pDoc) { pDoc->OnInvert(); }, withoutFloating);
    // The id is captured by value, because the loop variable is gone by the time the command runs.
    for (const UINT nID : {ID_IMAGE_ROTATE_ANY, ID_IMAGE_ROTATE_LEFT, ID_IMAGE_ROTATE_RIGHT})
        add(nID, [nID](CImageDoc* pDoc) { pDoc->OnRotate(nID); }, withoutFloating);
    // Tool ids run in the order of the tool constants, and OnSelectTool subtracts the first id to
    // get the tool back. A tool numbered after TOOL_ZOOM needs this bound raised.
    for (UINT nID = ID_IMAGE_TOOL_FIRST; nID <= ID_IMAGE_TOOL_FIRST + TOOL_ZOOM; ++nID) {
        add(nID, [nID](CImageDoc* pDoc) { pDoc->OnSelectTool(nID); },
            [nID](CImageDoc* pDoc, CCmdUI* pCmdUI) {
                pCmdUI->SetRadio(pDoc->m_nTool == static_cast<int>(nID - ID_IMAGE_TOOL_FIRST));
            });
    }
    add(ID_BLACK_PEN, [](CImageDoc* pDoc) { pDoc->OnBlackPen(); },
        [](CImageDoc* pDoc, CCmdUI* pCmdUI) { pCmdUI->SetRadio(pDoc->m_dwPenColor == 0); });
    add(ID_WHITE_PEN, [](CImageDoc* pDoc) { pDoc->OnWhitePen(); },
        [](CImageDoc* pDoc, CCmdUI* pCmdUI) { pCmdUI->SetRadio(pDoc->m_dwPenColor == IMAGE_DOC_WHITE); });
    // Any colour but black shows as checked, whereas the white pen command needs exact white.
    add(ID_TOGGLE_PEN_COLOR, [](CImageDoc* pDoc) { pDoc->OnTogglePenColor(); },
        [](CImageDoc* pDoc, CCmdUI* pCmdUI) { pCmdUI->SetCheck(pDoc->m_dwPenColor != 0 ? 1 : 0); });
    add(ID_TRANSPARENT_MODE, [](CImageDoc* pDoc) { pDoc->OnTransparent(); },
        [](CImageDoc* pDoc, CCmdUI* pCmdUI) {
            pCmdUI->Enable(pDoc->IsCurrentPageBilevel());
            pCmdUI->SetRadio(pDoc->m_dwRasterOp == ROP_TRANSPARENT);
        });
    add(ID_OPAQUE_MODE, [](CImageDoc* pDoc) { pDoc->OnOpaque(); },
        [](CImageDoc* pDoc, CCmdUI* pCmdUI) {
            pCmdUI->Enable(pDoc->IsCurrentPageBilevel());
            pCmdUI->SetRadio(pDoc->m_dwRasterOp == ROP_OPAQUE);
        });
    add(ID_IMAGE_INFORMATION, [](CImageDoc* pDoc) { pDoc->OnImageInfo(); },
        [](CImageDoc*, CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); });
    // Also enabled without a page, since a missing page is not bilevel; OnConvertToBW then returns
    // at once.
    add(ID_CONVERT_TO_BW, [](CImageDoc* pDoc) { pDoc->OnConvertToBW(); },
        [](CImageDoc* pDoc, CCmdUI* pCmdUI) { pCmdUI->Enable(!pDoc->IsCurrentPageBilevel()); });
    for (UINT nID = ID_IMAGE_LINE_WIDTH_FIRST; nID < ID_IMAGE_LINE_WIDTH_FIRST + IMAGE_DOC_LINE_WIDTHS.size(); ++nID) {
        add(nID, [nID](CImageDoc* pDoc) { pDoc->OnLineWidth(nID); },
            [nID](CImageDoc* pDoc, CCmdUI* pCmdUI) {
                pCmdUI->SetCheck(IMAGE_DOC_LINE_WIDTHS[nID - ID_IMAGE_LINE_WIDTH_FIRST] == pDoc->m_nPenWidth ? 1 : 0);
            });
    }
}

void CImageDoc::OnSelectTool(UINT nCommand)
{
    SetTool(static_cast<int>(nCommand - ID_IMAGE_TOOL_FIRST));
}

void CImageDoc::OnBlackPen()
{
    m_dwPenColor = 0;
    EndTemporaryTool();
}

void CImageDoc::OnWhitePen()
{
    m_dwPenColor = IMAGE_DOC_WHITE;
    EndTemporaryTool();
}

void CImageDoc::OnTogglePenColor()
{
    // Flips all 24 colour bits: black and white change places, and 0x0000FF would become 0xFFFF00.
    m_dwPenColor ^= IMAGE_DOC_WHITE;
    EndTemporaryTool();
}

void CImageDoc::OnTransparent()
{
    m_dwRasterOp = ROP_TRANSPARENT;
    UpdateAllViews(nullptr);
}

void CImageDoc::OnOpaque()
{
    m_dwRasterOp = ROP_OPAQUE;
    UpdateAllViews(nullptr);
}

void CImageDoc::OnImageInfo()
{
    const DibImage* pPage = GetCurrentImage();
    if (pPage == nullptr)
        return;
    // Owns the temporary black and white copy. Declared before the dialog, so it outlives the
    // dialog that is given the image.
    std::unique_ptr<DibImage, decltype(&FreeImage)> pThresholded(nullptr, &FreeImage);
    const DibImage* pShown = pPage;
    if (!IsBilevelPage(pPage)) {
        pThresholded.reset(ThresholdedCopy(pPage, FindGreyThreshold(pPage)));
        if (pThresholded == nullptr)
            return;
        pShown = pThresholded.get();
    }
    CImageInfoDlg dlg;
    dlg.SetImage(pShown);
    // The depth comes from the real page, since the image shown is always 1-bit.
    dlg.m_nBitDepth = GetImageBitCount(pPage);
    // Pages are counted from 0 inside and from 1 for the user.
    dlg.SetFile(GetPathName().GetString(), m_nCurrentPage + 1);
    dlg.DoModal();
}

// Clips the rectangle to the page and copies that part for the caller to own. On a page 100 wide,
// a selection from 90 to 120 yields 10 columns; one wholly outside yields null.
DibImage* CImageDoc::CopyOfPageRect(const RECT& rect) const
{
    const DibImage* pPage = GetCurrentImage();
    if (pPage == nullptr)
        return nullptr;
    CRect part(rect);
    // A rectangle dragged up or left has its edges swapped and would count as empty in the
    // intersection.
    part.NormalizeRect();
    part.IntersectRect(part, CRect(0, 0, GetImageWidth(pPage), GetImageHeight(pPage)));
    if (part.IsRectEmpty())
        return nullptr;
    return CopySubImage(pPage, part.left, part.top, part.Width(), part.Height());
}

bool CImageDoc::LiftSelection(const RECT& rect)
{
    if (GetCurrentImage() == nullptr)
        return false;
    FreeImage(m_pFloating);
    m_pFloating = nullptr;
    // Taken before the picture exists, so undo returns to the page as it was before the lift. The
    // page keeps its pixels here; only a copy floats.
    TakeUndoSnapshot();
    m_pFloating = CopyOfPageRect(rect);
    SetModifiedFlag();
    UpdateAllViews(nullptr);
    return m_pFloating != nullptr;
}

bool CImageDoc::Crop(const RECT& rect, bool bUndoable)
{
    if (GetCurrentImage() == nullptr || rect.right == rect.left || rect.bottom == rect.top)
        return false;
    if (bUndoable && !TakeUndoSnapshot())
        return false;
    // A floating picture takes precedence over the rectangle and becomes the new page itself.
    if (m_pFloating == nullptr)
        m_pFloating = CopyOfPageRect(rect);
    // Tested before the page is released, so a rectangle outside the page leaves it intact.
    if (m_pFloating == nullptr)
        return false;
    FreeImage(m_pages[m_nCurrentPage]);
    // Ownership moves to the page slot; clearing m_pFloating keeps the image from being released
    // twice.
    m_pages[m_nCurrentPage] = std::exchange(m_pFloating, nullptr);
    SetModifiedFlag();
    UpdateAllViews(nullptr);
    return true;
}

bool CImageDoc::CopyToClipboard(const RECT& rect)
{
    if (GetCurrentImage() == nullptr || rect.right == rect.left || rect.bottom == rect.top)
        return false;
    // Owns only a fresh copy. A floating picture belongs to the document and must not be released
    // here.
    const std::unique_ptr<DibImage, decltype(&FreeImage)> pCopy(m_pFloating == nullptr ? CopyOfPageRect(rect) : nullptr,
                                                                &FreeImage);
    const DibImage* pSource = m_pFloating != nullptr ? m_pFloating : pCopy.get();
    CBitmap bitmap;
    // The clipboard is opened last, so no earlier failure has to close it or costs the user its
    // old content.
    if (pSource == nullptr || !RenderImageToBitmap(bitmap, pSource) || !OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    const bool bTaken = SetClipboardData(CF_DIB, bitmap.GetQPixmap()) != nullptr;
    CloseClipboard();
    return bTaken;
}

bool CImageDoc::PasteFromClipboard(CDC* pDC)
{
    if (pDC == nullptr || GetCurrentImage() == nullptr)
        return false;
    // The old floating picture goes even when the clipboard turns out to hold no picture.
    DropFloatingImage();
    if (!IsClipboardFormatAvailable(CF_DIB) || !OpenClipboard(nullptr))
        return false;
    CBitmap pasted;
    // Taken over before the clipboard is closed, because the data behind the handle belongs to the
    // clipboard.
    pasted.SetPixmap(static_cast<QPixmap*>(GetClipboardData(CF_DIB)));
    CloseClipboard();
    const CSize size = pasted.GetSize();
    if (pasted.GetQPixmap() == nullptr || size.cx <= 0 || size.cy <= 0)
        return false;
    // Painted onto white, so that see-through parts of the picture are paper.
    CBitmap picture;
    // The cast comes before the multiplication, so a large picture does not overflow int.
    const std::vector<BYTE> white(static_cast<size_t>(size.cx) * size.cy, 0xFF);
    if (!picture.SetGreyImage(size.cx, size.cy, white.data()))
        return false;
    {
        // The block destroys the drawing context before the pixels of the bitmap are read below.
        CDC dc;
        if (!dc.BeginPaintOnBitmap(&picture))
            return false;
        const CRect whole(0, 0, size.cx, size.cy);
        dc.DrawBitmap(&whole, &pasted, nullptr);
    }
    // The picture takes the depth of the current page, black and white or grey, so the two can be
    // combined.
    m_pFloating = IsCurrentPageBilevel() ? BilevelImageOfBitmap(picture, size.cx, size.cy)
                                         : GreyImageOfBitmap(picture, size.cx, size.cy);
    if (m_pFloating == nullptr)
        return false;
    // The view places the picture before it updates.
    m_nTool = TOOL_SELECTION;
    return true;
}

bool CImageDoc::DropFloatingImage()
{
    if (m_pFloating == nullptr)
        return false;
    FreeImage(m_pFloating);
    m_pFloating = nullptr;
    UpdateAllViews(nullptr);
    return true;
}

// Replaces the image in the slot and releases the old one only after the new one is ready. An
// empty slot counts as grey.
bool CImageDoc::SetPageFromBitmap(DibImage** ppSlot, CBitmap& bitmap, LONG nXResolution, LONG nYResolution)
{
    if (ppSlot == nullptr)
        return false;
    // The depth is the slot's page's: a scan's pages are set one by one.
    const bool bBilevel = IsBilevelPage(*ppSlot);
    const CSize size = bitmap.GetSize();
    if (size.cx <= 0 || size.cy <= 0)
        return false;
    DibImage* pImage = bBilevel ? BilevelImageOfBitmap(bitmap, size.cx, size.cy)
                                : GreyImageOfBitmap(bitmap, size.cx, size.cy);
    if (pImage == nullptr)
        return false;
    // The image built from the bitmap does not get its resolution from the bitmap, so it is set
    // here.
    SetXPelsPerMeter(pImage, nXResolution);
    SetYPelsPerMeter(pImage, nYResolution);
    FreeImage(*ppSlot);
    *ppSlot = pImage;
    return true;
}

BOOL CImageDoc::NormalizeScannedPages()
{
    // Without a view nothing is normalised.
    if (GetFirstViewPosition() == nullptr)
        return FALSE;
    for (int i = 0; i < m_nPageCount; ++i) {
        const BITMAPINFO* pInfo = GetImageHeader(m_pages[i]);
        if (pInfo == nullptr)
            return FALSE;
        // Copied out now, because the header belongs to an image that SetPageFromBitmap releases.
        const LONG nXResolution = pInfo->bmiHeader.biXPelsPerMeter;
        const LONG nYResolution = pInfo->bmiHeader.biYPelsPerMeter;
        if (IsBilevelPage(m_pages[i])) {
            // Normalising leaves the paper in the set bits, whatever sense
            // the scanner gave; the editor keeps the ink there.
            NormaliseBilevel(&m_pages[i], nullptr);
            if (Invert(m_pages[i]) != 0)
                return FALSE;
        }
        // Going through a bitmap brings each page to one of the two depths the editor works with:
        // a bilevel page stays 1-bit, and a page of any other depth becomes 8-bit grey.
        CBitmap bitmap;
        if (!RenderImageToBitmap(bitmap, m_pages[i])
            || !SetPageFromBitmap(&m_pages[i], bitmap, nXResolution, nYResolution))
            return FALSE;
    }
    return TRUE;
}

} // namespace tv
