// The image view's mouse tools and the Edit menu on its selection: lifting,
// moving and dropping a selection, the line and brush, the deskew line, the
// zoom clicks, the cursor of each, the position under the mouse and
// scrolling while dragging near the edge; copy, cut, paste, erase, crop and
// select all.
#include "ImageEditor/ImageDoc.h"
#include "ImageEditor/ImageView.h"
#include "ImageEditor/WaitStatus.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/GDI/Cursor.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/WinApi/Clipboard.h"
#include "Mac/MacMFC/WinApi/CursorFunctions.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Resources/ResourceIds.h"

#include <QAbstractScrollArea>
#include <QString>

#include <cstdlib>
#include <memory>
#include <vector>

namespace tv {

namespace {

// The same number is the width of the edge band and the distance of one scroll step in
// ScrollNearEdge.
constexpr int IMAGE_VIEW_EDGE = 10;                       // pixels from the edge that scroll a drag
constexpr COLORREF IMAGE_VIEW_DESKEW_COLOUR = 0x0000FF;   // red

// Lets a unique_ptr release an image with FreeImage, so that each early exit in DrawToolIntoPage
// still frees its thresholded copy.
struct ImageToolsImageFree {
    void operator()(DibImage* pImage) const { FreeImage(pImage); }
};

// A pen width in image pixels as drawn at the zoom, rounded up.
int FeedbackPenWidth(int nPenWidth, int nZoom)
{
    // Adding 99 before the integer division rounds up: a pen of 3 at 50 percent gives 249 / 100 =
    // 2, and a pen of 1 at 25 percent gives 124 / 100 = 1 rather than vanishing.
    return (nPenWidth * nZoom + 99) / 100;
}

// One polyline through the points with a solid pen in the drawing mode;
// the device context's pen and mode are kept.
void DrawPenPolyline(CDC* pDC, const std::vector<POINT>& points, int nWidth, COLORREF crColor, int nDrawMode)
{
    CPen pen(PS_SOLID, nWidth, crColor);
    CPen* pOldPen = pDC->SelectPen(&pen);
    const int nOldMode = pDC->SetROP2(nDrawMode);
    pDC->Polyline(points.data(), static_cast<int>(points.size()));
    pDC->SetROP2(nOldMode);
    // The old pen goes back before the local one is destroyed at the end of the function; a pen
    // must not be deleted while a device context still has it selected.
    pDC->SelectPen(pOldPen);
}

// The cursor of a hit code of the selection tool.
int HitCodeCursor(int nCode)
{
    switch (nCode) {
    case CSelectionTracker::HIT_INSIDE: return IDC_SIZEALL;
    case CSelectionTracker::HIT_LEFT:
    case CSelectionTracker::HIT_RIGHT: return IDC_SIZEWE;
    case CSelectionTracker::HIT_TOP:
    case CSelectionTracker::HIT_BOTTOM: return IDC_SIZENS;
    case CSelectionTracker::HIT_TOP_LEFT:
    case CSelectionTracker::HIT_BOTTOM_RIGHT: return IDC_SIZENWSE;
    case CSelectionTracker::HIT_TOP_RIGHT:
    case CSelectionTracker::HIT_BOTTOM_LEFT: return IDC_SIZENESW;
    // Outside the selection the arrow is returned rather than 0, because OnSetCursor reads 0 as
    // having no cursor of its own.
    default: return IDC_ARROW;
    }
}

} // namespace

// Mouse positions arrive relative to the visible part. Adding the scroll position makes them
// relative to the top left of the whole zoomed image, the space in which the tracker's rectangle
// is kept. With a scroll of (200, 50) a click at (10, 10) becomes (210, 60).
CPoint CImageView::ToViewPixels(CPoint point) const
{
    const CPoint scroll = GetDeviceScrollPosition();
    return CPoint(point.x + scroll.x, point.y + scroll.y);
}

// Expects a point that already includes the scroll position. The division truncates toward zero,
// so at 200 percent 31 becomes 15 and -1 becomes 0, while at 50 percent -1 becomes -2.
CPoint CImageView::ToImagePixels(CPoint point) const
{
    const int nZoom = GetZoomPercent();
    return CPoint(point.x * 100 / nZoom, point.y * 100 / nZoom);
}

// The corners are converted one by one, so the size can differ by a pixel with the position: at
// 200 percent a span from 1 to 4 becomes 0 to 2, but one from 2 to 5 becomes 1 to 2.
CRect CImageView::ToImageRect(const CRect& rect) const
{
    const CPoint topLeft = ToImagePixels(rect.TopLeft());
    const CPoint bottomRight = ToImagePixels(rect.BottomRight());
    return CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

// The tracker's rectangle includes a frame of one view pixel around the selected area. It is taken
// off before the conversion, while it still measures one pixel: at 100 percent a frame of (9, 9,
// 111, 61) selects (10, 10, 110, 60).
CRect CImageView::SelectionInImage() const
{
    CRect inner = m_tracker.GetRect();
    inner.DeflateRect(1, 1);
    return ToImageRect(inner);
}

// Normalizes a copy, so that a rectangle dragged up or to the left also counts and the tracker's
// own keeps its direction.
bool CImageView::HasSelection() const
{
    CRect rect = m_tracker.GetRect();
    rect.NormalizeRect();
    return !rect.IsRectEmpty();
}

// Takes image pixels of either sign and shows their absolute values, so callers can pass a plain
// difference of two points. Without a frame or a status bar nothing happens.
void CImageView::ShowExtent(CPoint extent)
{
    CFrameWnd* pFrame = GetParentFrame();
    if (CStatusBarMac* pBar = pFrame != nullptr ? pFrame->FindStatusBar() : nullptr)
        pBar->SetPaneText(PANE_SIZE, QString::asprintf("%dx%d", std::abs(extent.x), std::abs(extent.y)).toUtf8().constData(),
                          TRUE);
}

void CImageView::ZoomAbout(CPoint point, int nStep)
{
    const CWaitStatus wait;
    const int nIndex = m_nZoomIndex + nStep;
    // Zooming in stops at the last entry of the table. Zooming out needs a new index above 0, so
    // the first entry is not reached by a click.
    const bool bInside = nStep > 0 ? nIndex < static_cast<int>(ZOOM_PERCENTS.size()) : nIndex > 0;
    if (!bInside)
        return;
    // The centre is kept in image pixels, which mean the same place at each zoom, and is taken
    // before the index changes so that the click is read at the zoom it was made at.
    m_zoomCentre = ToImagePixels(point);
    m_nZoomIndex = nIndex;
    m_bZoomCentrePending = true;
    GetImageDoc()->UpdateAllViews(nullptr);
}

void CImageView::ScrollNearEdge(CPoint point)
{
    // The mouse reaches the view inside the scroll area's viewport, which
    // the area's own scroll bars make smaller than the client rectangle.
    CRect client;
    GetClientRect(&client);
    if (const auto* pArea = dynamic_cast<const QAbstractScrollArea*>(m_hWnd))
        client.SetRect(0, 0, pArea->viewport()->width(), pArea->viewport()->height());
    CSize scroll(0, 0);
    // In a viewport 400 wide, x from 391 on scrolls right and x up to 9 scrolls left. The two axes
    // are tested separately, so a drag into a corner scrolls both ways.
    if (point.x > client.right - IMAGE_VIEW_EDGE)
        scroll.cx = IMAGE_VIEW_EDGE;
    else if (point.x <= client.left + IMAGE_VIEW_EDGE - 1)
        scroll.cx = -IMAGE_VIEW_EDGE;
    if (point.y > client.bottom - IMAGE_VIEW_EDGE)
        scroll.cy = IMAGE_VIEW_EDGE;
    else if (point.y < client.top + IMAGE_VIEW_EDGE)
        scroll.cy = -IMAGE_VIEW_EDGE;
    if ((scroll.cx != 0 || scroll.cy != 0) && OnScrollBy(scroll))
        Invalidate();
}

// Renders the floating picture at the current zoom into m_pFloatingBitmap. With a null pImage it
// uses the document's floating image, lifting the selected area from the page first if there is
// none; OnEditPaste passes its picture instead. With bErase the area left behind in the page is
// painted white. Returns FALSE without a page, or when the lift or the erasing fails.
BOOL CImageView::MakeFloatingSelection(BOOL bErase, const DibImage* pImage)
{
    CImageDoc* pDoc = GetImageDoc();
    if (pDoc == nullptr || pDoc->GetCurrentImage() == nullptr)
        return FALSE;
    const CRect area = SelectionInImage();
    if (pImage == nullptr) {
        if (pDoc->GetFloatingImage() == nullptr && !pDoc->LiftSelection(area))
            return FALSE;
        pImage = pDoc->GetFloatingImage();
    }
    if (m_pFloatingBitmap == nullptr)
        m_pFloatingBitmap = std::make_unique<CBitmap>();
    const int nZoom = GetZoomPercent();
    const int nWidth = GetImageWidth(pImage);
    const int nHeight = GetImageHeight(pImage);
    // Each side is kept at 1 or more, since a picture 3 pixels wide at 25 percent would otherwise
    // come out 0 wide.
    RenderImageScaled(*m_pFloatingBitmap, pImage, CRect(0, 0, nWidth, nHeight),
                      CRect(0, 0, std::max(1, nWidth * nZoom / 100), std::max(1, nHeight * nZoom / 100)));
    // Erasing comes after the lift; the other way round the selection would pick up the white
    // paper.
    return bErase ? EraseRect(area) : TRUE;
}

// Makes m_pageBitmap the current page and passes on the resolution of pPage, which would otherwise
// be lost with the old page. pPage is the page being replaced, so callers read nothing from it
// afterwards.
BOOL CImageView::WritePageBitmap(const DibImage* pPage)
{
    CImageDoc* pDoc = GetImageDoc();
    const BITMAPINFO* pInfo = GetImageHeader(pPage);
    return pInfo != nullptr
           && pDoc->SetPageFromBitmap(pDoc->GetCurrentPageSlot(), m_pageBitmap, pInfo->bmiHeader.biXPelsPerMeter,
                                      pInfo->bmiHeader.biYPelsPerMeter);
}

// Takes a rectangle in image pixels, renders the whole page into m_pageBitmap, whitens the area
// and writes the page back. It takes no undo snapshot and sets no modified flag; RemoveSelection
// does both around it.
BOOL CImageView::EraseRect(const RECT& rect)
{
    CImageDoc* pDoc = GetImageDoc();
    const DibImage* pPage = pDoc != nullptr ? pDoc->GetCurrentImage() : nullptr;
    if (pPage == nullptr || !RenderImageToBitmap(m_pageBitmap, pPage))
        return FALSE;
    // A white pixel stretched over the rectangle covers exactly its pixels
    // (a solid fill lands half a pixel off).
    const BYTE white = 0xFF;
    CBitmap paper;
    {
        // The block ends the painting on m_pageBitmap before WritePageBitmap reads the bitmap.
        CDC dc;
        if (!paper.SetGreyImage(1, 1, &white) || !dc.BeginPaintOnBitmap(&m_pageBitmap))
            return FALSE;
        dc.DrawBitmap(&rect, &paper, nullptr);
    }
    const BOOL bWritten = WritePageBitmap(pPage);
    pDoc->UpdateAllViews(nullptr);
    return bWritten;
}

// Makes the current tool's result part of the page: the page is rendered to a bitmap, drawn on and
// written back. It takes no undo snapshot, so OnLButtonUp does that first. The tracker's
// rectangle, the stroke and the floating image must still be in place when it is called.
BOOL CImageView::CommitTool()
{
    CImageDoc* pDoc = GetImageDoc();
    const DibImage* pPage = pDoc != nullptr ? pDoc->GetCurrentImage() : nullptr;
    if (pPage == nullptr || !RenderImageToBitmap(m_pageBitmap, pPage))
        return FALSE;
    DrawToolIntoPage(m_pageBitmap);
    const BOOL bWritten = WritePageBitmap(pPage);
    Invalidate();
    pDoc->SetModifiedFlag();
    pDoc->UpdateAllViews(nullptr);
    return bWritten;
}

// Draws in image pixels at full size, whatever the zoom of the view, so what was tracked in view
// pixels is converted first.
void CImageView::DrawToolIntoPage(CBitmap& pageBitmap)
{
    CImageDoc* pDoc = GetImageDoc();
    CDC dc;
    if (!dc.BeginPaintOnBitmap(&pageBitmap))
        return;
    const int nPenWidth = pDoc->GetPenWidth();
    const COLORREF crPen = pDoc->GetPenColor();
    switch (pDoc->GetTool()) {
    case CImageDoc::TOOL_SELECTION: {
        const DibImage* pFloating = pDoc->GetFloatingImage();
        if (m_pFloatingBitmap == nullptr || pFloating == nullptr)
            break;
        // Declared outside the if so that the copy lives until it has been rendered; pFloating may
        // point into it from here on.
        std::unique_ptr<DibImage, ImageToolsImageFree> pThresholded;
        if (m_dwThresholdedDisplay != 0) {
            pThresholded.reset(CImageDoc::ThresholdedCopy(pFloating, FindGreyThreshold(pFloating)));
            if (pThresholded == nullptr)
                break;
            pFloating = pThresholded.get();
        }
        // This replaces the zoomed picture in m_pFloatingBitmap with one at full size, so the
        // bitmap no longer suits the screen; SelectionButtonDown discards it after the drop.
        if (!RenderImageToBitmap(*m_pFloatingBitmap, pFloating))
            break;
        // At its own size: the rectangle at the zoom may be a pixel off.
        const CPoint at = SelectionInImage().TopLeft();
        const CRect target(at.x, at.y, at.x + GetImageWidth(pFloating), at.y + GetImageHeight(pFloating));
        if (pDoc->GetRasterOp() == CImageDoc::ROP_OPAQUE)
            dc.DrawBitmap(&target, m_pFloatingBitmap.get(), nullptr);
        else
            dc.DrawBitmapSeeThrough(&target, m_pFloatingBitmap.get(), nullptr);
        Invalidate();
        break;
    }
    case CImageDoc::TOOL_LINE:
        // The tracked line is in view pixels: at 200 percent one from (20, 20) to (120, 60) is
        // drawn from (10, 10) to (60, 30).
        CSelectionTracker::FromRect(ToImageRect(m_tracker.GetRect())).DrawLine(&dc, nPenWidth, crPen, R2_COPYPEN);
        break;
    case CImageDoc::TOOL_BRUSH:
        // The stroke was collected in image pixels and needs no conversion.
        DrawStroke(&dc, nPenWidth, crPen, R2_COPYPEN);
        break;
    default:
        break;
    }
}

// Consumes the stroke: the points are copied out and the tracker's list is emptied before drawing,
// so a second call has nothing left to draw. Painting the screen therefore goes through
// DrawToolFeedback, which leaves the list alone.
void CImageView::DrawStroke(CDC* pDC, int nWidth, COLORREF crColor, int nDrawMode)
{
    std::vector<CPoint>& stroke = m_tracker.GetStroke();
    const std::vector<POINT> points(stroke.begin(), stroke.end());
    stroke.clear();
    DrawPenPolyline(pDC, points, nWidth, crColor, nDrawMode);
}

// Paints the tool's state over the view without touching the page. The selection frame is drawn at
// any time, the other tools only during a drag. The range test depends on the numeric order of the
// tool constants.
void CImageView::DrawToolFeedback(CDC* pDC)
{
    CImageDoc* pDoc = GetImageDoc();
    const int nTool = pDoc->GetTool();
    const bool bTracking = m_tracker.GetMode() != CSelectionTracker::HIT_NONE;
    if (nTool < CImageDoc::TOOL_SELECTION || nTool > CImageDoc::TOOL_DESKEW
        || (nTool != CImageDoc::TOOL_SELECTION && !bTracking))
        return;
    const CPoint scroll = GetDeviceScrollPosition();
    // Shifting the origin by the scroll position lets the tracker's coordinates be used as they
    // are: with a scroll of (200, 50) the point (210, 60) lands at (10, 10). The old origin is put
    // back at the end.
    const CPoint oldOrigin = pDC->SetViewportOrg(-scroll.x, -scroll.y);
    const int nZoom = GetZoomPercent();
    const int nWidth = FeedbackPenWidth(pDoc->GetPenWidth(), nZoom);
    switch (nTool) {
    case CImageDoc::TOOL_SELECTION: {
        CPen pen(PS_SOLID, 1, 0);
        CPen* pOldPen = pDC->SelectPen(&pen);
        m_tracker.DrawFrame(pDC);
        pDC->SelectPen(pOldPen);
        break;
    }
    case CImageDoc::TOOL_LINE:
        // With a black pen this mode inverts what lies below, so the line shows on white paper and
        // on black notes alike.
        m_tracker.DrawLine(pDC, nWidth, 0, R2_NOTXORPEN);
        break;
    case CImageDoc::TOOL_BRUSH: {
        std::vector<POINT> points;
        points.reserve(m_tracker.GetStroke().size());
        // Stroke points are kept in image pixels and are scaled back for the screen; at 50 percent
        // 101 becomes 50.
        for (const CPoint& point : m_tracker.GetStroke())
            points.push_back({point.x * nZoom / 100, point.y * nZoom / 100});
        DrawPenPolyline(pDC, points, nWidth, pDoc->GetPenColor(), R2_COPYPEN);
        break;
    }
    default:
        // In this mode the red pen stays red on white paper and turns to the opposite colour,
        // cyan, on black.
        m_tracker.DrawLine(pDC, 1, IMAGE_VIEW_DESKEW_COLOUR, R2_NOTXORPEN);
        break;
    }
    pDC->SetViewportOrg(oldOrigin.x, oldOrigin.y);
}

// Takes a point in view pixels. A press inside a selection that does not float yet lifts it: the
// left button leaves white paper behind, the right button leaves the page as it is and so moves a
// copy. In the cases that do not return early the tracker then starts a drag with the hit code.
void CImageView::SelectionButtonDown(CPoint point, bool bLeft)
{
    CImageDoc* pDoc = GetImageDoc();
    const int nCode = m_tracker.HitTest(point);
    const bool bFloating = pDoc->GetFloatingImage() != nullptr;
    if (nCode == CSelectionTracker::HIT_INSIDE && !bFloating) {
        const CWaitStatus wait;
        Invalidate();
        // Remembered so that SelectionMouseMove can show how far the picture has moved.
        m_liftOrigin = m_tracker.GetRect().TopLeft();
        MakeFloatingSelection(bLeft ? TRUE : FALSE, nullptr);
    } else if (bFloating && nCode != CSelectionTracker::HIT_INSIDE) {
        // A floating selection is not resized; a left click outside it
        // drops it into the page.
        if (!bLeft || nCode != CSelectionTracker::HIT_NONE)
            return;
        const CWaitStatus wait;
        // Committing comes first, because DrawToolIntoPage needs the floating image and its
        // bitmap. Once both are gone, the same click goes on to start a new selection.
        CommitTool();
        pDoc->DropFloatingImage();
        m_pFloatingBitmap.reset();
        m_dwThresholdedDisplay = 0;
    }
    pDoc->UpdateAllViews(nullptr);
    m_tracker.Begin(point, this, nCode, 0);
}

// A floating picture follows the mouse with either button, since either can have lifted it;
// drawing or resizing a rectangle needs the left one.
void CImageView::SelectionMouseMove(UINT nFlags, CPoint point)
{
    CImageDoc* pDoc = GetImageDoc();
    if (pDoc->GetFloatingImage() != nullptr) {
        m_tracker.Track(point);
        Invalidate();
        ShowPosition(ToImagePixels(point));
        const CPoint topLeft = m_tracker.GetRect().TopLeft();
        // Shows the distance moved: from a lift at (100, 100) to (150, 80) at 200 percent is 25
        // and -10, shown as 25x10.
        ShowExtent(ToImagePixels(CPoint(topLeft.x - m_liftOrigin.x, topLeft.y - m_liftOrigin.y)));
        return;
    }
    if ((nFlags & MK_LBUTTON) == 0)
        return;
    m_tracker.Track(point);
    Invalidate();
    CRect rect = m_tracker.GetRect();
    rect.NormalizeRect();
    if (rect.IsRectEmpty())
        return;
    const CPoint topLeft = ToImagePixels(rect.TopLeft());
    const CPoint bottomRight = ToImagePixels(rect.BottomRight());
    ShowPosition(topLeft);
    ShowExtent(CPoint(bottomRight.x - topLeft.x, bottomRight.y - topLeft.y));
}

void CImageView::OnLButtonDown(UINT nFlags, CPoint point)
{
    CImageDoc* pDoc = GetImageDoc();
    if (pDoc == nullptr || pDoc->GetCurrentImage() == nullptr) {
        CScrollView::OnLButtonDown(nFlags, point);
        return;
    }
    // From here on the tools work in view pixels, so that a drag stays correct when the view
    // scrolls under it.
    const CPoint p = ToViewPixels(point);
    switch (pDoc->GetTool()) {
    case CImageDoc::TOOL_SELECTION:
        SelectionButtonDown(p, true);
        break;
    case CImageDoc::TOOL_BRUSH:
        // A new stroke starts at the pressed point itself, before the first mouse move; the brush
        // then goes on into the tracking that the line and deskew tools use.
        m_tracker.GetStroke().clear();
        m_tracker.GetStroke().push_back(ToImagePixels(p));
        [[fallthrough]];
    case CImageDoc::TOOL_LINE:
    case CImageDoc::TOOL_DESKEW:
        m_tracker.Begin(p, this, m_tracker.HitTest(p), 0);
        Invalidate();
        break;
    case CImageDoc::TOOL_ZOOM:
        ZoomAbout(p, 1);
        break;
    default:
        break;
    }
}

// Without a document or a page the tool counts as TOOL_NONE, which leads to the base class. The
// zoom tool steps out with this button and in with the left one.
void CImageView::OnRButtonDown(UINT nFlags, CPoint point)
{
    CImageDoc* pDoc = GetImageDoc();
    const int nTool = pDoc != nullptr && pDoc->GetCurrentImage() != nullptr ? pDoc->GetTool() : CImageDoc::TOOL_NONE;
    if (nTool == CImageDoc::TOOL_SELECTION)
        SelectionButtonDown(ToViewPixels(point), false);
    else if (nTool == CImageDoc::TOOL_ZOOM)
        ZoomAbout(ToViewPixels(point), -1);
    else
        CScrollView::OnRButtonDown(nFlags, point);
}

// Ending the drag does not put a floating picture into the page; it stays floating until it is
// dropped or removed.
void CImageView::OnRButtonUp(UINT nFlags, CPoint point)
{
    CImageDoc* pDoc = GetImageDoc();
    // Whatever the right button began ends with it, unless the left drags.
    if (pDoc != nullptr && pDoc->GetTool() == CImageDoc::TOOL_SELECTION
        && m_tracker.GetMode() != CSelectionTracker::HIT_NONE && (nFlags & MK_LBUTTON) == 0)
        m_tracker.End(true);
    else
        CScrollView::OnRButtonUp(nFlags, point);
}

void CImageView::OnMouseMove(UINT nFlags, CPoint point)
{
    // Kept without the scroll position and before any return, because OnSetCursor gets no mouse
    // position of its own and reads it from here.
    m_lastMouse = point;
    CImageDoc* pDoc = GetImageDoc();
    if (pDoc == nullptr || pDoc->GetCurrentImage() == nullptr)
        return;
    if ((nFlags & (MK_LBUTTON | MK_RBUTTON)) == 0) {
        ShowPosition(ToImagePixels(ToViewPixels(point)));
        return;
    }
    ScrollNearEdge(point);
    // Converted only after ScrollNearEdge, which may just have changed the scroll position.
    const CPoint p = ToViewPixels(point);
    const int nTool = pDoc->GetTool();
    if (nTool == CImageDoc::TOOL_SELECTION) {
        SelectionMouseMove(nFlags, p);
        return;
    }
    // A line or stroke grows only if its drag began with a press in this view and the left button
    // is still down.
    if ((nFlags & MK_LBUTTON) == 0 || m_tracker.GetMode() == CSelectionTracker::HIT_NONE)
        return;
    if (nTool == CImageDoc::TOOL_BRUSH) {
        m_tracker.Track(p);
        m_tracker.GetRect().TopLeft() = p;
        Invalidate();
        m_tracker.GetStroke().push_back(ToImagePixels(p));
        ShowPosition(ToImagePixels(p));
        return;
    }
    if (nTool != CImageDoc::TOOL_LINE && nTool != CImageDoc::TOOL_DESKEW)
        return;
    m_tracker.Track(p);
    Invalidate();
    const CRect& line = m_tracker.GetRect();
    if (line.IsRectEmpty())
        return;
    // For a line the size pane receives the end point in image pixels, not a width and height.
    ShowPosition(ToImagePixels(line.TopLeft()));
    ShowExtent(ToImagePixels(line.BottomRight()));
}

// Finishes what the left button began. A selection is only clipped to the page, the deskew line
// goes to the document, and the line and brush are drawn into the page. A release without a
// matching drag goes to the base class.
void CImageView::OnLButtonUp(UINT nFlags, CPoint point)
{
    CImageDoc* pDoc = GetImageDoc();
    const DibImage* pPage = pDoc != nullptr ? pDoc->GetCurrentImage() : nullptr;
    const int nTool = pPage != nullptr ? pDoc->GetTool() : CImageDoc::TOOL_NONE;
    if (nTool < CImageDoc::TOOL_SELECTION || nTool > CImageDoc::TOOL_DESKEW
        || (nTool != CImageDoc::TOOL_SELECTION && m_tracker.GetMode() == CSelectionTracker::HIT_NONE)) {
        CScrollView::OnLButtonUp(nFlags, point);
        return;
    }
    // A copy, because the deskew branch empties the tracker's rectangle before it uses the end
    // points.
    const CRect line = m_tracker.GetRect();
    if (nTool == CImageDoc::TOOL_SELECTION) {
        m_tracker.End(true);
        if (pDoc->GetFloatingImage() != nullptr)
            return;
        // Out-of-page parts are cut off, the frame's pixel beyond the page
        // kept.
        const int nZoom = GetZoomPercent();
        // A page 1000 pixels wide at 50 percent allows -1 to 501, which SelectionInImage deflates
        // to 0 to 500 and converts to the full 0 to 1000.
        const CRect page(-1, -1, GetImageWidth(pPage) * nZoom / 100 + 1, GetImageHeight(pPage) * nZoom / 100 + 1);
        CRect& rect = m_tracker.GetRect();
        if (!rect.IsRectEmpty())
            rect.IntersectRect(rect, page);
        if (!rect.IsRectEmpty())
            ShowPosition(ToImagePixels(rect.TopLeft()));
        return;
    }
    const CWaitStatus wait;
    if (nTool == CImageDoc::TOOL_DESKEW) {
        m_tracker.End(true);
        m_tracker.GetRect().SetRectEmpty();
        // The points are still in view pixels; the zoom scales both axes alike, so the line has
        // the same slope as in the image.
        pDoc->Deskew(line.TopLeft(), line.BottomRight());
        Invalidate();
        return;
    }
    // The line keeps the direction it was drawn in.
    m_tracker.End(nTool == CImageDoc::TOOL_BRUSH);
    // Without an undo snapshot the page is left unchanged and the drawing is discarded. The
    // rectangle is emptied only after CommitTool, which reads the line from it.
    if (pDoc->TakeUndoSnapshot())
        CommitTool();
    m_tracker.GetStroke().clear();
    m_tracker.GetRect().SetRectEmpty();
    Invalidate();
}

BOOL CImageView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    CImageDoc* pDoc = GetImageDoc();
    if (nHitTest != HTCLIENT || pDoc == nullptr)
        return CScrollView::OnSetCursor(pWnd, nHitTest, message);
    int nCursor = 0;
    switch (pDoc->GetTool()) {
    case CImageDoc::TOOL_SELECTION: {
        const int nCode = m_tracker.HitTest(ToViewPixels(m_lastMouse));
        // A floating selection cannot be resized, so around it the sizing cursors are withheld and
        // the base class chooses.
        if (nCode == CSelectionTracker::HIT_INSIDE || pDoc->GetFloatingImage() == nullptr)
            nCursor = HitCodeCursor(nCode);
        break;
    }
    case CImageDoc::TOOL_LINE:
    case CImageDoc::TOOL_BRUSH:
    case CImageDoc::TOOL_DESKEW:
        nCursor = IDC_IMAGE_PEN_CURSOR;
        break;
    case CImageDoc::TOOL_ZOOM:
        nCursor = IDC_ZOOM_CURSOR;
        break;
    default:
        break;
    }
    CCursor* pCursor = nCursor != 0 ? LoadCursorA(nullptr, static_cast<WORD>(nCursor)) : nullptr;
    if (pCursor == nullptr)
        return CScrollView::OnSetCursor(pWnd, nHitTest, message);
    SetWidgetCursor(pCursor);
    return TRUE;
}

// The common condition for copy, cut, erase and crop. The menu uses it to enable the commands, and
// the handlers test it again because a command can arrive without a menu update.
bool CImageView::CanEditSelection() const
{
    const CImageDoc* pDoc = GetImageDoc();
    return pDoc != nullptr && pDoc->GetCurrentImage() != nullptr && pDoc->GetTool() == CImageDoc::TOOL_SELECTION
           && HasSelection();
}

void CImageView::OnUpdateSelectionCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CanEditSelection());
}

void CImageView::OnUpdateEditPaste(CCmdUI* pCmdUI)
{
    const CImageDoc* pDoc = GetImageDoc();
    // Pasting needs a page and a bitmap on the clipboard, but neither a selection nor the
    // selection tool, which OnEditPaste sets itself.
    pCmdUI->Enable(pDoc != nullptr && pDoc->GetCurrentImage() != nullptr && IsClipboardFormatAvailable(CF_DIB));
}

void CImageView::OnEditCopy()
{
    if (!CanEditSelection())
        return;
    const CWaitStatus wait;
    m_tracker.End(true);
    GetImageDoc()->CopyToClipboard(ToImageRect(m_tracker.GetRect()));
}

// Shared by cut and erase. A floating picture is discarded without being drawn into the page;
// otherwise the area is whitened in the page after an undo snapshot, and without that snapshot
// nothing is copied or removed. Copying comes first in both cases, while the pixels still exist.
void CImageView::RemoveSelection(bool bCopy)
{
    if (!CanEditSelection())
        return;
    CImageDoc* pDoc = GetImageDoc();
    const CWaitStatus wait;
    m_tracker.End(true);
    if (pDoc->GetFloatingImage() != nullptr) {
        if (bCopy)
            pDoc->CopyToClipboard(ToImageRect(m_tracker.GetRect()));
        pDoc->DropFloatingImage();
    } else {
        if (!pDoc->TakeUndoSnapshot())
            return;
        if (bCopy)
            pDoc->CopyToClipboard(ToImageRect(m_tracker.GetRect()));
        EraseRect(SelectionInImage());
    }
    m_tracker.GetRect().SetRectEmpty();
    pDoc->SetModifiedFlag();
    Invalidate();
}

void CImageView::OnEditCut()
{
    RemoveSelection(true);
}

void CImageView::OnEditClear()
{
    RemoveSelection(false);
}

void CImageView::OnCrop()
{
    if (!CanEditSelection())
        return;
    const CWaitStatus wait;
    m_tracker.End(true);
    GetImageDoc()->Crop(ToImageRect(m_tracker.GetRect()), true);
    // The rectangle was measured on the page before the crop and would mark the wrong place on the
    // new one.
    m_tracker.GetRect().SetRectEmpty();
    Invalidate();
}

// Puts the clipboard picture at the top left of the visible part as a floating selection. The
// former selection is cleared first and stays cleared if the snapshot or the paste fails.
void CImageView::OnEditPaste()
{
    CImageDoc* pDoc = GetImageDoc();
    if (pDoc == nullptr || pDoc->GetCurrentImage() == nullptr)
        return;
    const CWaitStatus wait;
    m_tracker.End(false);
    m_tracker.GetRect().SetRectEmpty();
    CDC dc;
    if (!pDoc->TakeUndoSnapshot() || !pDoc->PasteFromClipboard(&dc))
        return;
    const DibImage* pFloating = pDoc->GetFloatingImage();
    const int nZoom = GetZoomPercent();
    const CPoint scroll = GetDeviceScrollPosition();
    CRect& rect = m_tracker.GetRect();
    // A picture of 300 by 100 at 50 percent with a scroll of (200, 50) gets (200, 50, 350, 100).
    // Inflated by the frame's pixel it is (199, 49, 351, 101), which SelectionInImage takes back
    // to an image width of 300.
    rect.SetRect(scroll.x, scroll.y, scroll.x + GetImageWidth(pFloating) * nZoom / 100,
                 scroll.y + GetImageHeight(pFloating) * nZoom / 100);
    rect.NormalizeRect();
    rect.InflateRect(1, 1);
    // Taken after the inflation, since SelectionMouseMove compares it with the corner of the
    // framed rectangle.
    m_liftOrigin = rect.TopLeft();
    // Nothing was taken out of the page, so nothing is erased.
    MakeFloatingSelection(FALSE, pFloating);
    Invalidate();
    // Tells the tool buttons; the selection holds the picture now.
    pDoc->SetTool(CImageDoc::TOOL_SELECTION);
}

void CImageView::OnEditSelectAll()
{
    CImageDoc* pDoc = GetImageDoc();
    const DibImage* pPage = pDoc != nullptr ? pDoc->GetCurrentImage() : nullptr;
    if (pPage == nullptr)
        return;
    pDoc->SetTool(CImageDoc::TOOL_SELECTION);
    const int nZoom = GetZoomPercent();
    // Selects by acting out a drag from the page's top left to its bottom right at the zoom, so
    // the tracker builds the rectangle as it would for the mouse.
    m_tracker.Begin(CPoint(0, 0), this, CSelectionTracker::HIT_NONE, 0);
    m_tracker.Track(CPoint(GetImageWidth(pPage) * nZoom / 100, GetImageHeight(pPage) * nZoom / 100));
    m_tracker.End(true);
    Invalidate();
}

// Abandons the selection and any stroke under way without drawing them into the page, then
// refreshes the view through OnUpdate.
void CImageView::OnCancel()
{
    if (HasSelection()) {
        m_tracker.End(true);
        m_tracker.GetRect().SetRectEmpty();
    }
    m_tracker.GetStroke().clear();
    m_dwThresholdedDisplay = 0;
    OnUpdate(nullptr, 0, nullptr);
}

} // namespace tv
