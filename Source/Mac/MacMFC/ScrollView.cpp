/*
 * Keeps a view's scroll position, its bars and its drawing origin in step. SetScrollSizes and
 * OnSize lead to UpdateBars, which decides which bars are needed, pulls the position into range
 * and sets up each bar through SetBar. Bar actions and the wheel pass through OnHScroll or
 * OnVScroll to OnScroll, which turns an action into a distance, and on to OnScrollBy, which limits
 * it and stores the new position. OnPrepareDC reads that position back as the origin, so a scroll
 * becomes visible through a repaint.
 */
#include "Mac/MacMFC/ScrollView.h"

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/GDI/Cursor.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/ScrollArea.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QEvent>
#include <QLayout>
#include <QMdiSubWindow>

#include <algorithm>
#include <climits>

namespace tv {

namespace {

constexpr int kOwnScrollBarThickness = 15;   // a bar the window draws itself

// Where one axis goes for one scroll action, from the position x0.
int ScrollTarget(UINT nAction, int x0, UINT nPos, int nPage, int nLine)
{
    // The result may lie outside the range, since OnScrollBy clamps it later; SB_BOTTOM therefore
    // just asks for INT_MAX. A code without a case, such as the 0xFF filler from OnHScroll and
    // OnVScroll, leaves the axis in place.
    switch (nAction) {
    case SB_LINEUP:
        return x0 - nLine;
    case SB_LINEDOWN:
        return x0 + nLine;
    case SB_PAGEUP:
        return x0 - nPage;
    case SB_PAGEDOWN:
        return x0 + nPage;
    case SB_THUMBTRACK:
        return static_cast<int>(nPos);
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return INT_MAX;
    default:
        return x0;
    }
}

// The new position of one axis for an offset, inside 0 .. limit.
int ScrolledPosition(int nCurrent, int nDelta, int nLimit)
{
    // Summed in 64 bits so that a large offset cannot wrap before the clamp. Position 50 with
    // offset 100 and limit 120 gives 120; a negative limit counts as 0.
    const int64_t nWanted = int64_t{nCurrent} + nDelta;
    return static_cast<int>(std::clamp<int64_t>(nWanted, 0, std::max(nLimit, 0)));
}

} // namespace

IMPLEMENT_DYNAMIC(CScrollView, CView)

CScrollView::CScrollView() = default;

CScrollView::~CScrollView()
{
    // The view owns this child; its window is destroyed while the object still exists.
    if (m_pOwnedChild != nullptr) {
        m_pOwnedChild->DestroyWindow();
        delete m_pOwnedChild;
    }
}

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    const int nOldMapMode = m_nMapMode;
    m_nMapMode = nMapMode;
    m_totalLog = sizeTotal;
    m_totalDev = sizeTotal;
    m_pageDev = sizePage;
    m_lineDev = sizeLine;
    // Heights may come in negative, as for Win32 mapping modes whose y axis points up. Only
    // m_totalLog keeps the sign.
    for (CSize* pSize : {&m_totalDev, &m_pageDev, &m_lineDev})
        pSize->cy = std::abs(pSize->cy);
    // A zero page becomes a tenth of the total and a zero line a tenth of the page, so pages come
    // first: a total of 2000 gives 200 and 20.
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    // With a special handle the sizes are only stored; OnSize applies them when it runs.
    if (IsSpecialHandle(m_hWnd))
        return;
    UpdateBars();
    if (nOldMapMode != m_nMapMode)
        Invalidate();
}

CSize CScrollView::GetScrollBarSizes() const
{
    // The width belongs to the vertical bar and the height to the horizontal one. A bar that is a
    // control counts as 0, so it takes no room in the sums of UpdateBars.
    return CSize(GetScrollBarCtrl(SB_VERT) != nullptr ? 0 : kOwnScrollBarThickness,
                 GetScrollBarCtrl(SB_HORZ) != nullptr ? 0 : kOwnScrollBarThickness);
}

CPoint CScrollView::GetDeviceScrollPosition() const
{
    if (m_nMapMode == MM_SCALETOFIT)
        return CPoint(0, 0);
    CPoint pt(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
    // Content smaller than the window gets a negative position: a total of 100 in a width of 300
    // gives -100, which OnPrepareDC negates into an origin of 100.
    if (m_bCenter) {
        CRect rectClient;
        GetClientRect(&rectClient);
        if (m_totalDev.cx < rectClient.Width())
            pt.x = -((rectClient.Width() - m_totalDev.cx) / 2);
        if (m_totalDev.cy < rectClient.Height())
            pt.y = -((rectClient.Height() - m_totalDev.cy) / 2);
    }
    return pt;
}

void CScrollView::ScrollToDevicePosition(POINT ptDev)
{
    SetScrollPos(SB_HORZ, ptDev.x);
    SetScrollPos(SB_VERT, ptDev.y);
}

void CScrollView::UpdateBars()
{
    // Stops a nested call, such as one from an OnSize set off by showing or hiding a bar. Each way
    // out after the flag is set has to clear it, or the bars would never be updated again.
    if (m_bInsideUpdate)
        return;
    m_bInsideUpdate = TRUE;

    CRect rectClient;
    GetClientRect(&rectClient);
    CSize sizeClient(rectClient.Width(), rectClient.Height());
    const CSize sizeSb = GetScrollBarSizes();
    // Bars the window draws itself give their room back.
    const DWORD dwStyle = GetStyle();
    if (dwStyle & WS_VSCROLL)
        sizeClient.cx += sizeSb.cx;
    if (dwStyle & WS_HSCROLL)
        sizeClient.cy += sizeSb.cy;

    // Without room beside the bars both are hidden and the position stays as it is. A client area
    // without width or height skips even the hiding.
    if (sizeClient.cx <= sizeSb.cx || sizeClient.cy <= sizeSb.cy) {
        if (rectClient.right > 0 && rectClient.bottom > 0)
            ShowScrollBar(SB_BOTH, FALSE);
        m_bInsideUpdate = FALSE;
        return;
    }

    // The range is the part of the content that does not fit, and a needed bar adds its thickness
    // to the other axis. With bars of 15, content of 295 by 400 in 300 by 200 starts at -5 by 200;
    // the vertical bar makes that 10 by 200, so the horizontal one follows and the range ends as
    // 10 by 215.
    CSize sizeRange = m_totalDev - sizeClient;
    CPoint ptMove(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
    BOOL bNeedH = sizeRange.cx > 0;
    if (bNeedH)
        sizeRange.cy += sizeSb.cy;
    else
        ptMove.x = 0;
    const BOOL bNeedV = sizeRange.cy > 0;
    if (bNeedV)
        sizeRange.cx += sizeSb.cx;
    else
        ptMove.y = 0;
    // The vertical bar's width can make the horizontal one necessary.
    if (bNeedV && !bNeedH && sizeRange.cx > 0) {
        bNeedH = TRUE;
        sizeRange.cy += sizeSb.cy;
    }
    // After the content shrank or the window grew, the old position can lie behind the new end.
    if (sizeRange.cx > 0)
        ptMove.x = std::min<int>(ptMove.x, sizeRange.cx);
    if (sizeRange.cy > 0)
        ptMove.y = std::min<int>(ptMove.y, sizeRange.cy);
    if (bNeedH)
        sizeClient.cy -= sizeSb.cy;
    if (bNeedV)
        sizeClient.cx -= sizeSb.cx;

    ScrollToDevicePosition(ptMove);
    SetBar(SB_HORZ, bNeedH, sizeClient.cx, m_totalDev.cx, sizeRange.cx);
    SetBar(SB_VERT, bNeedV, sizeClient.cy, m_totalDev.cy, sizeRange.cy);
    m_bInsideUpdate = FALSE;
}

void CScrollView::SetBar(int nBar, BOOL bNeeded, int nPage, int nTotal, int nRange)
{
    ShowScrollBar(static_cast<UINT>(nBar), bNeeded);
    if (!bNeeded)
        return;
    SCROLLINFO info;
    info.fMask = SIF_PAGE | SIF_RANGE;
    info.nMin = 0;
    // A Win32 range includes nMax and its last position is nMax - nPage + 1: a total of 400 with a
    // page of 185 ends at 215, the same as nRange.
    info.nMax = nTotal - 1;
    info.nPage = static_cast<UINT>(nPage);
    // The plain range knows no page, so its end is the scrollable distance itself.
    if (!SetScrollInfo(nBar, &info))
        SetScrollRange(nBar, 0, nRange, TRUE);
}

BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll)
{
    // The target is reached through OnScrollBy alone, so that a step moves
    // the position once.
    const int x0 = GetScrollPos(SB_HORZ);
    const int y0 = GetScrollPos(SB_VERT);
    // The low byte of the code holds the horizontal action and the next byte the vertical one;
    // nPos serves both.
    const int x = ScrollTarget(nScrollCode & 0xFF, x0, nPos, m_pageDev.cx, m_lineDev.cx);
    const int y = ScrollTarget((nScrollCode >> 8) & 0xFF, y0, nPos, m_pageDev.cy, m_lineDev.cy);
    // Taken in 64 bits, as INT_MAX less a negative position would overflow an int.
    const int64_t dx = int64_t{x} - x0;
    const int64_t dy = int64_t{y} - y0;
    const BOOL bResult = OnScrollBy(CSize(static_cast<int>(std::clamp<int64_t>(dx, INT_MIN, INT_MAX)),
                                          static_cast<int>(std::clamp<int64_t>(dy, INT_MIN, INT_MAX))),
                                    bDoScroll);
    // OnScrollBy asks for no repaint itself, so the content is marked here once the position has
    // changed.
    if (bResult && bDoScroll)
        Invalidate();
    return bResult;
}

BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    const DWORD dwStyle = GetStyle();
    // A bar control counts while it is enabled; without a control the window style decides. An
    // axis that does not count keeps its position.
    const auto countsOn = [this, dwStyle](int nBar, DWORD dwStyleBit) {
        const CScrollBar* pBar = GetScrollBarCtrl(nBar);
        return pBar != nullptr ? pBar->IsWindowEnabled() != FALSE : (dwStyle & dwStyleBit) != 0;
    };
    if (!countsOn(SB_VERT, WS_VSCROLL))
        sizeScroll.cy = 0;
    if (!countsOn(SB_HORZ, WS_HSCROLL))
        sizeScroll.cx = 0;

    const int xOrig = GetScrollPos(SB_HORZ);
    const int yOrig = GetScrollPos(SB_VERT);
    const int x = ScrolledPosition(xOrig, sizeScroll.cx, GetScrollLimit(SB_HORZ));
    const int y = ScrolledPosition(yOrig, sizeScroll.cy, GetScrollLimit(SB_VERT));
    // FALSE tells that nothing would move. With bDoScroll FALSE the call only tests whether a
    // scroll is possible.
    if (x == xOrig && y == yOrig)
        return FALSE;
    if (bDoScroll) {
        if (x != xOrig)
            SetScrollPos(SB_HORZ, x);
        if (y != yOrig)
            SetScrollPos(SB_VERT, y);
    }
    return TRUE;
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    // The mapping mode changes nothing in drawing: logical units are pixels.
    const CPoint ptOrigin = pDC->IsPrinting() ? CPoint(0, 0) : -GetDeviceScrollPosition();
    // The content moves against the position: a position of 40 puts the origin at -40. Printing
    // starts at 0 whatever the screen shows.
    pDC->SetViewportOrg(ptOrigin.x, ptOrigin.y);
    CView::OnPrepareDC(pDC, pInfo);
}

int CScrollView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Comes before AttachViewScrollBars, which passes over a bar that has no control yet.
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(m_pParent)) {
        pFrame->CreateScrollBar(WS_HSCROLL);
        pFrame->CreateScrollBar(WS_VSCROLL);
    }
    QWidget* pParentWidget = m_pParent != nullptr && !IsSpecialHandle(m_pParent->m_hWnd) ? m_pParent->m_hWnd : nullptr;
    // Inside a sub-window the area joins the layout of its inner widget.
    auto* pSubWindow = qobject_cast<QMdiSubWindow*>(pParentWidget);
    QWidget* pInner = pSubWindow != nullptr ? pSubWindow->widget() : nullptr;
    auto* pArea = new TVQtScrollArea(pInner != nullptr ? pInner : pParentWidget, this);
    if (pInner != nullptr && pInner->layout() != nullptr)
        pInner->layout()->addWidget(pArea);
    // OnDestroy, SetWidgetCursor and InvalidateImpl cast this handle back to reach the area.
    m_hWnd = pArea;
    m_pOwnWidget = pArea;
    m_bOwnsWidget = true;
    // The filter sits on the viewport, since that widget and not the area around it receives the
    // mouse events.
    FilterQtEvents({QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseMove, QEvent::Leave,
                    QEvent::Resize, QEvent::Wheel, TVQtSetCursorEvent::kType},
                   pArea->viewport());
    AttachWidget();
    RegisterDialogItem(pArea, m_pParent != nullptr ? m_pParent->FindChildId(this) : 0, CONTROL_KIND_VIEW);
    AttachViewScrollBars(pArea);
    CView::OnCreate(lpCreateStruct);
    return 0;
}

void CScrollView::OnDestroy()
{
    // The area can still get a paint event after this; with the owner cleared, paintEvent returns
    // at once.
    if (auto* pArea = dynamic_cast<TVQtScrollArea*>(m_hWnd))
        pArea->SetOwner(nullptr);
    CView::OnDestroy();
}

void CScrollView::OnSize(UINT, int, int)
{
    Default();
    if (m_nMapMode != MM_SCALETOFIT) {
        UpdateBars();
        return;
    }
    // A view scaled to fit has nothing to scroll, so the position returns to 0 and the bars go.
    // The client area is measured only afterwards, because hiding the bars can enlarge it.
    if (GetStyle() & (WS_HSCROLL | WS_VSCROLL)) {
        SetScrollPos(SB_HORZ, 0);
        SetScrollPos(SB_VERT, 0);
        ShowScrollBar(SB_BOTH, FALSE);
    }
    CRect rectClient;
    GetClientRect(&rectClient);
    m_totalDev = CSize(rectClient.Width(), rectClient.Height());
    UpdateBars();
    Invalidate();
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    TV_NOT_IMPLEMENTED_WARN_SHORT();
    // The 0xFF in the second byte holds the vertical axis still. Actions of a bar other than the
    // view's own are dropped.
    if (pScrollBar == GetScrollBarCtrl(SB_HORZ))
        OnScroll((nSBCode & 0xFF) | 0xFF00, nPos, TRUE);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    // The action goes into the second byte, with 0xFF below it for the horizontal axis:
    // SB_LINEDOWN, which is 1, becomes 0x1FF.
    if (pScrollBar == GetScrollBarCtrl(SB_VERT))
        OnScroll(((nSBCode & 0xFF) << 8) | 0xFF, nPos, TRUE);
}

BOOL CScrollView::OnMouseWheel(UINT nFlags, short zDelta, CPoint point)
{
    // A splitter scrolls its panes together, each through DoMouseWheel.
    if ((nFlags & (MK_SHIFT | MK_CONTROL)) != 0 || GetParentSplitter(TRUE) != nullptr)
        return FALSE;
    return DoMouseWheel(nFlags, zDelta, point);
}

BOOL CScrollView::DoMouseWheel(UINT nFlags, short zDelta, CPoint)
{
    const BOOL bHorz = (nFlags & MK_HWHEEL) != 0;
    // A reference to the member, because OnScroll reads the line size from there. It is doubled
    // for this one call, so a line of 20 moves the view by 40, and has to be restored before
    // returning.
    auto& nLine = bHorz ? m_lineDev.cx : m_lineDev.cy;
    const auto nSavedLine = nLine;
    nLine *= 2;
    // Only the sign of zDelta counts, not its size; 0 scrolls down.
    const UINT nCode = zDelta > 0 ? SB_LINEUP : SB_LINEDOWN;
    if (bHorz)
        OnHScroll(nCode, 0, GetScrollBarCtrl(SB_HORZ));
    else
        OnVScroll(nCode, 0, GetScrollBarCtrl(SB_VERT));
    nLine = nSavedLine;
    return TRUE;
}

CSize CScrollView::GetWheelScrollDistance(CSize sizeDistance, BOOL bHorz, BOOL bVert)
{
    return CSize(bHorz ? sizeDistance.cx / 10 : 0, bVert ? sizeDistance.cy / 10 : 0);
}

BOOL CScrollView::SetWidgetCursor(CCursor* pCursor)
{
    auto* pArea = dynamic_cast<TVQtScrollArea*>(m_hWnd);
    // The cursor is set on the viewport, the widget that lies under the mouse.
    return pArea != nullptr && pCursor != nullptr && pCursor->Apply(pArea->viewport());
}

void CScrollView::InvalidateImpl()
{
    // Updating the area itself would not repaint its viewport, where the view is drawn.
    if (auto* pArea = dynamic_cast<TVQtScrollArea*>(m_hWnd))
        pArea->viewport()->update();
}

} // namespace tv
