#pragma once
// The image editor's document: the pages of one image file or scan (at
// most MAX_PAGES, each 1-bit or 8-bit grey), the current page, one level of
// whole-page undo, the floating selection and the editing tool's settings.
// It owns every image it points to.

#include "Mac/MacMFC/Document/Document.h"
#include "Recognition/ImageToolkit/DibImage.h"

#include <string>

class QAbstractButton;

namespace tv {

class CBitmap;
class CDC;
class TVQtActionManager;

// What the image editor asks of the application above it.
class IImageEditorHost {
public:
    virtual ~IImageEditorHost() = default;
    // The kind of the active view changed (VIEW_KIND_IMAGE for the editor).
    virtual void SetModeForView(int nViewKind) = 0;
    // Opens a file as a document of its own (the TIFF made of a PDF).
    virtual void OpenDocumentFile(const char* pszPath) = 0;
    // Recognition of the file PendingRecognitionImage names.
    virtual void StartRecognition() = 0;
    // The task window gives way to the editor.
    virtual void CloseTaskWindow() {}
    // The button of the command on the main window's current mode page, or
    // null.
    virtual QAbstractButton* FindModeButton(int /*nCommand*/) { return nullptr; }
};
void SetImageEditorHost(IImageEditorHost* pHost);
IImageEditorHost* GetImageEditorHost();

// The path an image is saved at under the save dialog's filter flag: a last
// suffix that names an image type is replaced by the filter's extension
// ("tiff" stands for TIFF filters), any other name gets the extension.
std::string MakeImageSavePath(const std::string& strPath, int nFilterFlag);

class CImageDoc : public CDocument {
    DECLARE_DYNCREATE(CImageDoc)
public:
    static constexpr int MAX_PAGES = 128;
    static constexpr int VIEW_KIND_IMAGE = 0x20;

    // Tools.
    static constexpr int TOOL_NONE = 0;
    static constexpr int TOOL_SELECTION = 1;
    static constexpr int TOOL_LINE = 2;
    static constexpr int TOOL_BRUSH = 3;
    static constexpr int TOOL_DESKEW = 4;
    static constexpr int TOOL_ZOOM = 5;

    // File kinds: the toolkit's compression codes.
    static constexpr int KIND_NONE = 0;
    static constexpr int KIND_TIFF_UNCOMPRESSED = 1;
    static constexpr int KIND_TIFF_G4 = 4;
    static constexpr int KIND_TIFF_LZW = 5;
    static constexpr int KIND_TIFF_PACKBITS = 32773;
    static constexpr int KIND_BMP = 1024;
    static constexpr int KIND_BMP_COMPRESSED = 1025;

    // Save-dialog filter flags.
    static constexpr int FILTER_TIFF_UNCOMPRESSED = 0x400;
    static constexpr int FILTER_TIFF_PACKBITS = 0x800;
    static constexpr int FILTER_TIFF_G4 = 0x1000;
    static constexpr int FILTER_BMP = 0x4000;

    static constexpr DWORD ROP_OPAQUE = 0xCC0020;        // SRCCOPY
    static constexpr DWORD ROP_TRANSPARENT = 0x8800C6;   // SRCAND

    // Settings 194 to 197 give the tool, pen and raster operation.
    CImageDoc();
    // Writes them back, so the next document starts with them.
    ~CImageDoc() override;

    // The page, tool, pen and editing commands, for documents that are
    // CImageDocs.
    static void RegisterCommands(TVQtActionManager& manager);

    void DeleteContents() override;
    BOOL OnOpenDocument(LPCSTR lpszPathName) override;
    BOOL DoSave(LPCSTR lpszPathName, BOOL bReplace = TRUE) override;
    BOOL OnSaveDocument(LPCSTR lpszPathName) override;
    // The save dialog, until the chosen kind fits the pages; FALSE on cancel.
    BOOL AskSavePath(std::string& strPath, BOOL bReplace);

    int GetPageCount() const { return m_nPageCount; }
    int GetCurrentPage() const { return m_nCurrentPage; }
    DibImage* GetPage(int nIndex) const;
    DibImage* GetCurrentImage() const { return GetPage(m_nCurrentPage); }
    DibImage** GetCurrentPageSlot() { return &m_pages[m_nCurrentPage]; }
    DibImage* GetFloatingImage() const { return m_pFloating; }
    bool HasUndo() const { return m_pUndo != nullptr; }
    bool HasRedo() const { return m_pRedo != nullptr; }
    int GetTool() const { return m_nTool; }
    int GetPenWidth() const { return m_nPenWidth; }
    DWORD GetPenColor() const { return m_dwPenColor; }
    DWORD GetRasterOp() const { return m_dwRasterOp; }
    int GetFileKind() const { return m_nFileKind; }
    // Pages of the file that did not fit; such a document is saved under
    // a new name only.
    int GetPagesLeftOut() const { return m_nPagesLeftOut; }
    bool IsCurrentPageBilevel() const;
    bool AllPagesBilevel() const;
    void SetTool(int nTool);
    void SetPenWidth(int nWidth) { m_nPenWidth = nWidth; }
    void SetPenColor(DWORD dwColor) { m_dwPenColor = dwColor; }
    void SetRasterOp(DWORD dwRasterOp) { m_dwRasterOp = dwRasterOp; }
    BOOL SetCurrentPage(int nIndex);

    bool TakeUndoSnapshot();
    void OnEditUndo();
    void OnEditRedo();
    // Positive angles turn counter-clockwise as seen. Enlarging keeps the
    // whole page; otherwise the page keeps its size and its centre.
    bool Rotate(double fAngle, bool bEnlarge, bool bUndoable);
    // Levels the page along the line drawn from start to end (y downwards).
    bool Deskew(POINT start, POINT end);
    static double DeskewAngle(POINT start, POINT end);
    // 141 asks with the rotate dialog; 142 turns left, 143 right.
    void OnRotate(UINT nCommand);
    // The threshold dialog's loop: previews, then converts the current page
    // or every grey page; Cancel leaves the page as it was.
    void OnConvertToBW();
    void OnInvert();
    void OnDeletePage();
    void OnNextPage();
    void OnPrevPage();
    void EndTemporaryTool();
    // Commands ID_IMAGE_LINE_WIDTH_FIRST + i choose the i-th of the pen widths.
    void OnLineWidth(UINT nCommand);
    // Commands ID_IMAGE_TOOL_FIRST + i choose tool i.
    void OnSelectTool(UINT nCommand);
    void OnBlackPen();
    void OnWhitePen();
    void OnTogglePenColor();
    void OnTransparent();
    void OnOpaque();
    // The information dialog over the current page, thresholded when grey.
    void OnImageInfo();
    // Selections, in image pixels (right and bottom exclusive), the parts
    // outside the page left out.
    // The rectangle of the current page becomes the floating image, after
    // an undo snapshot; FALSE without a page or for a rectangle outside it.
    bool LiftSelection(const RECT& rect);
    // The floating image, or else the rectangle of the page, becomes the
    // whole page; FALSE for an empty rectangle or a failed snapshot.
    bool Crop(const RECT& rect, bool bUndoable);
    // FALSE when there was no floating image.
    bool DropFloatingImage();
    // The floating image, or else the rectangle of the page, goes on the
    // clipboard as a bitmap; FALSE without a page or for an empty rectangle.
    bool CopyToClipboard(const RECT& rect);
    // The clipboard's bitmap becomes the floating image in the current
    // page's depth and the selection tool is chosen; FALSE without a page,
    // a device context or a bitmap on the clipboard.
    bool PasteFromClipboard(CDC* pDC);
    // The page in the slot becomes the bitmap's pixels at the resolution
    // (pels per metre): 1-bit when the slot's page is, else 8-bit grey.
    bool SetPageFromBitmap(DibImage** ppSlot, CBitmap& bitmap, LONG nXResolution, LONG nYResolution);

    // A bilevel copy of the grey image at the threshold, or null.
    static DibImage* ThresholdedCopy(const DibImage* pPage, int nThreshold);

    // Pages of a scan: FALSE when full or null (the caller keeps the image).
    BOOL AddPage(DibImage* pImage);
    // After the last AddPage: bilevel pages take ink in their set bits,
    // others become 8-bit grey, each at its own resolution. FALSE without a
    // view or at the first page that fails.
    BOOL NormalizeScannedPages();

private:
    void FreePages();
    void DropUndo();
    void ChangePage(int nIndex);
    // Every view drops its selection, unless a floating image waits to be
    // dropped on the next page.
    void ClearViewSelections();
    // Fits the file kind to the pages; FALSE (after the message, when the
    // kind was chosen) when the user must choose again.
    BOOL FitFileKind(bool bMessages);
    bool RotateKeepSize(DibImage** ppSlot, double fAngle);
    // A new floating image of the rectangle of the current page, or null.
    DibImage* CopyOfPageRect(const RECT& rect) const;

    DibImage* m_pages[MAX_PAGES] = {};
    DibImage* m_pFloating = nullptr;
    DibImage* m_pUndo = nullptr;
    DibImage* m_pRedo = nullptr;
    int m_nPageCount = 0;
    int m_nCurrentPage = 0;
    int m_nTool = TOOL_SELECTION;
    int m_nPenWidth = 1;
    DWORD m_dwPenColor = 0;
    DWORD m_dwRasterOp = ROP_OPAQUE;
    int m_nFileKind = KIND_NONE;
    int m_nPagesLeftOut = 0;
};

} // namespace tv
