// The image view's mouse tools: the deskew line, the zoom clicks, the
// position under the mouse and scrolling while dragging near the edge.
#include "ImageEditor/ImageDoc.h"
#include "ImageEditor/ImageView.h"
#include "ImageEditor/WaitStatus.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"

#include <QString>

#include <cstdlib>

namespace tv {

namespace {

constexpr int IMAGE_VIEW_EDGE = 10;                  // pixels from the edge that scroll a drag
constexpr COLORREF IMAGE_VIEW_DESKEW_COLOUR = 0x0000FF;   // red

} // namespace

CPoint CImageView::ToViewPixels(CPoint point) const
{
    const CPoint scroll = GetDeviceScrollPosition();
    return CPoint(point.x + scroll.x, point.y + scroll.y);
}

CPoint CImageView::ToImagePixels(CPoint point) const
{
    const int nZoom = GetZoomPercent();
    return CPoint(point.x * 100 / nZoom, point.y * 100 / nZoom);
}

void CImageView::ZoomAbout(CPoint point, int nStep)
{
    const CWaitStatus wait;
    const int nIndex = m_nZoomIndex + nStep;
    const bool bInside = nStep > 0 ? nIndex < static_cast<int>(ZOOM_PERCENTS.size()) : nIndex > 0;
    if (!bInside)
        return;
    m_zoomCentre = ToImagePixels(point);
    m_nZoomIndex = nIndex;
    m_bZoomCentrePending = true;
    GetImageDoc()->UpdateAllViews(nullptr);
}

void CImageView::ScrollNearEdge(CPoint point)
{
    CRect client;
    GetClientRect(&client);
    CSize scroll(0, 0);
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

void CImageView::OnLButtonDown(UINT nFlags, CPoint point)
{
    CImageDoc* pDoc = GetImageDoc();
    if (pDoc == nullptr || pDoc->GetCurrentImage() == nullptr) {
        CScrollView::OnLButtonDown(nFlags, point);
        return;
    }
    const CPoint p = ToViewPixels(point);
    switch (pDoc->GetTool()) {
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

void CImageView::OnRButtonDown(UINT nFlags, CPoint point)
{
    CImageDoc* pDoc = GetImageDoc();
    if (pDoc != nullptr && pDoc->GetCurrentImage() != nullptr && pDoc->GetTool() == CImageDoc::TOOL_ZOOM)
        ZoomAbout(ToViewPixels(point), -1);
    else
        CScrollView::OnRButtonDown(nFlags, point);
}

void CImageView::OnMouseMove(UINT nFlags, CPoint point)
{
    CImageDoc* pDoc = GetImageDoc();
    if (pDoc == nullptr || pDoc->GetCurrentImage() == nullptr)
        return;
    const CPoint p = ToViewPixels(point);
    if ((nFlags & (MK_LBUTTON | MK_RBUTTON)) == 0) {
        ShowPosition(ToImagePixels(p));
        return;
    }
    ScrollNearEdge(point);
    if (pDoc->GetTool() != CImageDoc::TOOL_DESKEW || (nFlags & MK_LBUTTON) == 0
        || m_tracker.GetMode() == CSelectionTracker::HIT_NONE)
        return;
    m_tracker.Track(ToViewPixels(point));
    Invalidate();
    const CRect& line = m_tracker.GetRect();
    if (line.IsRectEmpty())
        return;
    ShowPosition(ToImagePixels(line.TopLeft()));
    const CPoint end = ToImagePixels(line.BottomRight());
    CFrameWnd* pFrame = GetParentFrame();
    if (CStatusBarMac* pBar = pFrame != nullptr ? pFrame->FindStatusBar() : nullptr)
        pBar->SetPaneText(PANE_SIZE, QString::asprintf("%dx%d", std::abs(end.x), std::abs(end.y)).toUtf8().constData(),
                          TRUE);
}

void CImageView::OnLButtonUp(UINT nFlags, CPoint point)
{
    CImageDoc* pDoc = GetImageDoc();
    if (pDoc == nullptr || pDoc->GetTool() != CImageDoc::TOOL_DESKEW
        || m_tracker.GetMode() == CSelectionTracker::HIT_NONE) {
        CScrollView::OnLButtonUp(nFlags, point);
        return;
    }
    const CWaitStatus wait;
    const CRect line = m_tracker.GetRect();
    m_tracker.End(true);
    m_tracker.GetRect().SetRectEmpty();
    pDoc->Deskew(line.TopLeft(), line.BottomRight());
    Invalidate();
}

void CImageView::DrawToolFeedback(CDC* pDC)
{
    CImageDoc* pDoc = GetImageDoc();
    if (pDoc->GetTool() != CImageDoc::TOOL_DESKEW || m_tracker.GetMode() == CSelectionTracker::HIT_NONE)
        return;
    const CPoint scroll = GetDeviceScrollPosition();
    const CPoint oldOrigin = pDC->SetViewportOrg(-scroll.x, -scroll.y);
    m_tracker.DrawLine(pDC, 1, IMAGE_VIEW_DESKEW_COLOUR, R2_NOTXORPEN);
    pDC->SetViewportOrg(oldOrigin.x, oldOrigin.y);
}

} // namespace tv
