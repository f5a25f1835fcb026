#pragma once
// The image editor's view: the current page of a CImageDoc at one of twelve
// zoom steps, scrolled, with position, size, page and zoom in the frame's
// status bar; it prints the pages and hands the file to recognition.

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/Rect.h"
#include "ImageEditor/SelectionTracker.h"
#include "Mac/MacMFC/ScrollView.h"
#include "Recognition/ImageToolkit/DibImage.h"

#include <array>
#include <memory>

namespace tv {

class CCmdUI;
class CImageDoc;
class TVQtActionManager;

// The image at full size in the bitmap; FALSE when it has no header.
BOOL RenderImageToBitmap(CBitmap& bitmap, const DibImage* pImage);
// The source rectangle of the image scaled into a bitmap of the destination
// rectangle's size: 1-bit pages averaged into grey, ink black. FALSE when
// the image has no header or pixels, or a rectangle is empty.
BOOL RenderImageScaled(CBitmap& bitmap, const DibImage* pImage, const RECT& source, const RECT& destination);

class CImageView : public CScrollView {
    DECLARE_DYNCREATE(CImageView)
public:
    static constexpr std::array<int, 12> ZOOM_PERCENTS = {8, 10, 12, 14, 16, 20, 25, 33, 50, 100, 200, 400};
    static constexpr int DEFAULT_ZOOM_INDEX = 7;
    static constexpr int STATUS_PANE_COUNT = 11;
    static constexpr int PANE_PAGE = 2;
    static constexpr int PANE_POSITION = 3;
    static constexpr int PANE_SIZE = 4;
    static constexpr int PANE_ZOOM = 10;

    CImageView();
    ~CImageView() override;

    // The zoom steps, Line Width, Begin Recognition and Print.
    static void RegisterCommands(TVQtActionManager& manager);

    CImageDoc* GetImageDoc() const;
    int GetZoomIndex() const { return m_nZoomIndex; }
    int GetZoomPercent() const { return ZOOM_PERCENTS[static_cast<size_t>(m_nZoomIndex)]; }
    // The current page as drawn at the zoom.
    CBitmap& GetPageBitmap() { return m_pageBitmap; }
    CSelectionTracker& GetTracker() { return m_tracker; }
    bool HasOfferedConversion() const { return m_bConversionOffered; }

    // Drops the floating selection and its bitmap and empties the tracker;
    // the document calls it before it changes pages.
    void ClearSelection();
    // Status texts: pane 10 the zoom, pane 2 the page, pane 3 a point in
    // image pixels, pane 4 the page size.
    void ShowZoom();
    void ShowPageNumber();
    void ShowPosition(POINT point);
    void ShowPageSize();

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    // Arrows scroll by a line (by a page with Shift); keypad + and - zoom.
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    // With Ctrl the wheel zooms; the scroll view then scrolls without it.
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;
    // One print page per document page, each fitted to the sheet, centred.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

    // The mouse, by the document's tool: the selection tool marks an area,
    // lifts it (the left button leaves the page white there, the right
    // lifts a copy), moves it and drops it with a click outside; the line
    // and brush tools paint with the document's pen; the deskew tool draws
    // the line the page is levelled along; the zoom tool zooms about the
    // clicked point (left in, right out). Without a button the position
    // shows.
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    // Over the client area, the cursor of the tool (for the selection tool,
    // of the part of the rectangle under the mouse).
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;

    // The tracker's area shrunk by 1, in image pixels, floats: lifted from
    // the page (a copy unless erasing) or, when given, the image; the
    // floating bitmap shows it at the zoom.
    BOOL MakeFloatingSelection(BOOL bErase, const DibImage* pImage);
    // Whitens the rectangle (image pixels) of the current page.
    BOOL EraseRect(const RECT& rect);
    // Writes the tool's result (the dropped selection, the line or the
    // brush stroke) into the current page.
    BOOL CommitTool();

    // The Edit menu on the selection; each does nothing without a page.
    void OnEditCopy();
    void OnEditCut();
    void OnEditClear();
    void OnCrop();
    void OnEditPaste();
    void OnEditSelectAll();
    // Drops the rectangle, the stroke and a floating selection unwritten.
    void OnCancel();
    // Copy, cut and crop: the selection tool with a non-empty rectangle.
    void OnUpdateSelectionCommand(CCmdUI* pCmdUI);
    // A page and a bitmap on the clipboard.
    void OnUpdateEditPaste(CCmdUI* pCmdUI);

    // Commands 40270 + i choose zoom step i.
    void OnZoom(UINT nCommand);
    // Menu 847 below the main window's line-width button.
    void OnLineWidthMenu();
    // Asks to save a modified image, then starts recognition with the file;
    // the image closes when a new document came of it.
    void OnBeginRecognition();

private:
    void SetZoomIndex(int nIndex);
    // Steps 5 of the update: the floating bitmap follows the floating image.
    void UpdateFloatingBitmap();
    void CentreOnZoomPoint();
    // A client point in view pixels (scroll position added), and a view
    // point in image pixels.
    CPoint ToViewPixels(CPoint point) const;
    CPoint ToImagePixels(CPoint point) const;
    // The zoom tool's click: one step in the direction while the index
    // stays inside (1, 11) for zooming out and below 12 for zooming in.
    void ZoomAbout(CPoint point, int nStep);
    // Dragging with a button near the window's edge scrolls by 10 pixels.
    void ScrollNearEdge(CPoint point);
    CRect ToImageRect(const CRect& rect) const;
    // The tracker's rectangle shrunk by 1 (inside its frame), in image
    // pixels.
    CRect SelectionInImage() const;
    // The tracker's rectangle, normalised, is not empty.
    bool HasSelection() const;
    // Copy, cut, erase and crop: a page, the selection tool and a selection.
    bool CanEditSelection() const;
    // Cut and erase: a floating selection goes, else the page is whitened
    // under the selection after an undo snapshot.
    void RemoveSelection(bool bCopy);
    // The page display bitmap, at full size, becomes the current page.
    BOOL WritePageBitmap(const DibImage* pPage);
    // The tool's result drawn into the page at full size.
    void DrawToolIntoPage(CBitmap& pageBitmap);
    // The stroke as one polyline, emptying it.
    void DrawStroke(CDC* pDC, int nWidth, COLORREF crColor, int nDrawMode);
    // The outline, line or stroke while a tool works.
    void DrawToolFeedback(CDC* pDC);
    // The selection tool's mouse: lifting, moving and dropping.
    void SelectionButtonDown(CPoint point, bool bLeft);
    void SelectionMouseMove(UINT nFlags, CPoint point);
    // Pane 4 shows the size or distance, in image pixels, as positive
    // numbers.
    void ShowExtent(CPoint extent);
    void RefreshStatus();

    bool m_bZoomCentrePending = false;
    CPoint m_zoomCentre;   // image pixels
    int m_nZoomIndex = DEFAULT_ZOOM_INDEX;
    CBitmap m_pageBitmap;
    std::unique_ptr<CBitmap> m_pFloatingBitmap;
    CSelectionTracker m_tracker;
    CPoint m_liftOrigin;
    CPoint m_lastMouse;   // client pixels, for the cursor
    DWORD m_dwThresholdedDisplay = 0;
    bool m_bConversionOffered = false;
};

} // namespace tv
