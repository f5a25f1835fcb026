/*
 * Scrolls a view whose content may be larger than a scroll bar can count. The bars themselves hold
 * the position, in steps, and a step size per axis turns it into pixels. Bar messages, the wheel
 * and scrolling by program pass through OnScroll, which works out a target, and OnScrollBy, which
 * clamps it and moves the bars. SetScrollSizes derives page, range and steps from the content size
 * and the client area, so it runs again on a resize. OnPrepareDC shifts the drawing by the
 * resulting position.
 */
#include "Score/View/ScrView.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/ScrollArea.h"
#include "Mac/MacMFC/SplitterWnd.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QLayout>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSplitter>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace tv {

namespace {

constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_MOUSEMOVE = 0x0200;
// The scroll code byte that leaves its axis alone.
constexpr UINT SB_NONE = 0xFF;

// The horizontal code in the low byte, the vertical one in the high byte.
constexpr UINT ScrollCodes(UINT nHorizontal, UINT nVertical)
{
    // With SB_LINEDOWN (1) for the vertical axis only, the result is 0x01FF: OnScroll reads 0xFF
    // as "stay" for the horizontal axis and 1 for the vertical one.
    return (nHorizontal & 0xFF) | (nVertical & 0xFF) << 8;
}

// Goes by the parent's Qt widget, not its MFC class. The answer decides which bars the view uses,
// so OnCreate and GetScrollBarCtrl must both ask here to agree.
bool IsSplitterPane(const CWnd* pParent)
{
    return pParent != nullptr && qobject_cast<QSplitter*>(pParent->m_hWnd) != nullptr;
}

} // namespace

IMPLEMENT_DYNCREATE(CScrView, CView)

BEGIN_MESSAGE_MAP(CScrView, CView)
    ON_MESSAGE_SIG(WM_HSCROLL, AfxSig_vwwW, OnHScroll)
    ON_MESSAGE_SIG(WM_VSCROLL, AfxSig_vwwW, OnVScroll)
    ON_MESSAGE_SIG(WM_SIZE, AfxSig_vwii, OnSize)
    ON_MESSAGE_SIG(WM_MOUSEWHEEL, AfxSig_bwsp, OnMouseWheel)
    ON_MESSAGE_SIG(WM_MOUSEMOVE, AfxSig_vwp2, OnMouseMove)
END_MESSAGE_MAP()

CScrView::CScrView() = default;

CScrView::~CScrView()
{
    m_pHorzScrollBar.reset();
    m_pVertScrollBar.reset();
}

// Any value other than SB_VERT counts as the horizontal bar.
int CScrView::GetScrollStep(int nBar) const
{
    return nBar == SB_VERT ? m_nStepY : m_nStepX;
}

void CScrView::SetScrollSizes(CSize sizeTotal, CSize sizeLine)
{
    // Taken in pixels before the steps change: the bars hold steps, and the same bar position read
    // with a new step would be another place in the content.
    const CPoint ptOld = GetScrollPosition();
    m_sizeTotal = sizeTotal;
    m_sizeLine = sizeLine;
    // A bar that appears or goes resizes the viewport, and OnSize calls back into here. The nested
    // call stops so that the passes below finish with one consistent set of values.
    if (m_bInsideUpdate)
        return;
    m_bInsideUpdate = true;
    // A bar that appears or goes changes the client area, which may call
    // for the other bar: the sizes are taken again until the area stays.
    for (int nPass = 0; nPass < 3; ++nPass) {
        CRect rectClient;
        GetClientRect(&rectClient);
        rectClient.right -= m_nLeftMargin;
        rectClient.bottom -= m_nTopMargin;
        m_sizePage = CSize(rectClient.Width(), rectClient.Height());
        // Content of 1000 pixels on a page of 800 can scroll by 200; content smaller than the page
        // gives 0, not a negative range.
        m_sizeScrollMax =
            CSize(std::max(0, sizeTotal.cx - m_sizePage.cx), std::max(0, sizeTotal.cy - m_sizePage.cy));
        // The range in steps never exceeds what a bar holds.
        m_nStepX = m_sizeScrollMax.cx > MAX_SCROLL_STEPS ? m_sizeScrollMax.cx / MAX_SCROLL_STEPS + 1 : 1;
        // A maximum of 100000 gives 100000 / 32760 + 1 = 4, hence a range of 25000 steps. The
        // added 1 makes up for the truncated division: a step of 3 would need 33333 steps, more
        // than a bar holds.
        m_nStepY = m_sizeScrollMax.cy > MAX_SCROLL_STEPS ? m_sizeScrollMax.cy / MAX_SCROLL_STEPS + 1 : 1;
        m_sizeRangeSteps = CSize(m_sizeScrollMax.cx / m_nStepX, m_sizeScrollMax.cy / m_nStepY);
        // Without a real widget there are no bars to update and no area to measure again, so one
        // pass is enough.
        if (IsSpecialHandle(m_hWnd))
            break;
        UpdateBar(SB_HORZ, m_sizeRangeSteps.cx, m_sizePage.cx / m_nStepX);
        UpdateBar(SB_VERT, m_sizeRangeSteps.cy, m_sizePage.cy / m_nStepY);
        CRect rectAfter;
        GetClientRect(&rectAfter);
        rectAfter.right -= m_nLeftMargin;
        rectAfter.bottom -= m_nTopMargin;
        // The page is unchanged, so the bars just set fit the area they leave, and further passes
        // would give the same result.
        if (CSize(rectAfter.Width(), rectAfter.Height()) == m_sizePage)
            break;
    }
    m_bInsideUpdate = false;
    if (IsSpecialHandle(m_hWnd))
        return;
    // Puts the old pixel position back through the new steps. OnScrollBy clamps it, so content
    // that has shrunk ends at its new limit.
    ScrollHorizontal(SB_THUMBTRACK, static_cast<UINT>(ptOld.x));
    ScrollVertical(SB_THUMBTRACK, static_cast<UINT>(ptOld.y));
}

void CScrView::UpdateBar(int nBar, int nRangeSteps, int nPageSteps)
{
    // Nothing to scroll on this axis: the bar returns to 0 before it is disabled, so that
    // GetScrollPosition does not keep an old offset for content that now fits.
    if (nRangeSteps <= 0) {
        CWnd::SetScrollPos(nBar, 0, FALSE);
        EnableScrollBarCtrl(nBar, FALSE);
        return;
    }
    EnableScrollBarCtrl(nBar, TRUE);
    // The bar's maximum is nMax less the page plus one: positions then run
    // from 0 to the range.
    const int nPage = std::max(0, nPageSteps);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    // A range of 500 steps with a page of 200 gives nMax 699, and 699 - 200 + 1 = 500 is the last
    // position. The sum is made in 64 bits and clamped, as it could pass the range of int.
    info.nMax = ClampToInt(int64_t{nRangeSteps} + nPage - 1);
    info.nPage = static_cast<UINT>(nPage);
    if (!SetScrollInfo(nBar, &info, TRUE))
        SetScrollRange(nBar, 0, nRangeSteps, TRUE);
}

CPoint CScrView::GetScrollPosition() const
{
    // Calls the base class's GetScrollPos on purpose: the override in this class already returns
    // pixels, and the step would be applied twice.
    return CPoint(CWnd::GetScrollPos(SB_HORZ) * m_nStepX, CWnd::GetScrollPos(SB_VERT) * m_nStepY);
}

void CScrView::ScrollToPosition(CPoint pt)
{
    ScrollHorizontal(SB_THUMBTRACK, static_cast<UINT>(pt.x));
    ScrollVertical(SB_THUMBTRACK, static_cast<UINT>(pt.y));
}

// Sets only the policy of the scroll area. "As needed" still leaves the bar hidden while its range
// is empty, and without a scroll area the call does nothing.
void CScrView::ShowScrollBar(int nBar, BOOL bShow)
{
    auto* pArea = qobject_cast<QAbstractScrollArea*>(m_hWnd);
    if (pArea == nullptr)
        return;
    const Qt::ScrollBarPolicy policy = bShow ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (nBar == SB_VERT)
        pArea->setVerticalScrollBarPolicy(policy);
    else
        pArea->setHorizontalScrollBarPolicy(policy);
}

int CScrView::GetScrollPos(int nBar) const
{
    return CWnd::GetScrollPos(nBar) * GetScrollStep(nBar);
}

void CScrView::GetScrollRange(int nBar, int* pMin, int* pMax) const
{
    // Both ends stay 0 when the axis has no bar, which gives a scroll limit of 0 and so holds
    // OnScrollBy at the start. Either pointer may be null, as GetScrollLimit relies on.
    int nMin = 0, nMax = 0;
    if (const CScrollBar* pBar = GetScrollBarCtrl(nBar))
        pBar->GetScrollRange(&nMin, &nMax);
    if (pMin != nullptr)
        *pMin = nMin * GetScrollStep(nBar);
    if (pMax != nullptr)
        *pMax = nMax * GetScrollStep(nBar);
}

int CScrView::GetScrollLimit(int nBar) const
{
    int nMax = 0;
    GetScrollRange(nBar, nullptr, &nMax);
    return nMax;
}

void CScrView::ScrollHorizontal(UINT nCode, UINT nPixel)
{
    // OnScroll expects bar units, so the pixel is divided by the step and multiplied again in
    // ScrollTarget. With a step of 4, pixel 103 becomes unit 25 and then pixel 100: positions fall
    // on multiples of the step.
    OnScroll(ScrollCodes(nCode, SB_NONE), nPixel / static_cast<UINT>(m_nStepX), TRUE);
}

void CScrView::ScrollVertical(UINT nCode, UINT nPixel)
{
    OnScroll(ScrollCodes(SB_NONE, nCode), nPixel / static_cast<UINT>(m_nStepY), TRUE);
}

// Works out a pixel position without regard to the limits; OnScrollBy clamps it later. The sums
// use 64 bits because a position near either end of int could overflow.
int CScrView::ScrollTarget(UINT nCode, UINT nPos, int nCurrent, int nLine, int nPage, int nStep) const
{
    switch (nCode) {
    case SB_LINEUP:
        return ClampToInt(int64_t{nCurrent} - nLine);
    case SB_LINEDOWN:
        return ClampToInt(int64_t{nCurrent} + nLine);
    case SB_PAGEUP:
        return ClampToInt(int64_t{nCurrent} - nPage);
    case SB_PAGEDOWN:
        return ClampToInt(int64_t{nCurrent} + nPage);
    case SB_THUMBTRACK:
        // nPos counts steps here: unit 25 with a step of 4 means pixel 100. The other codes ignore
        // nPos.
        return ClampToInt(int64_t{nPos} * nStep);
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        // Stands for "as far as possible": OnScrollBy cuts it down to the limit of the bar.
        return INT_MAX;
    default:   // SB_THUMBPOSITION, SB_ENDSCROLL and the rest stay
        return nCurrent;
    }
}

BOOL CScrView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll)
{
    // Both axes are measured from this one position, and only the differences are passed on, so an
    // axis whose code says "stay" yields a delta of 0.
    const CPoint ptOld = GetScrollPosition();
    const int x = ScrollTarget(nScrollCode & 0xFF, nPos, ptOld.x, m_sizeLine.cx, m_sizePage.cx, m_nStepX);
    const UINT nVertical = (nScrollCode >> 8) & 0xFF;
    // Codes above SB_BOTTOM, SB_NONE among them, leave the vertical axis alone. The horizontal
    // code needs no such test, since ScrollTarget returns the current position for codes it does
    // not know.
    const int y = nVertical > SB_BOTTOM
                      ? ptOld.y
                      : ScrollTarget(nVertical, nPos, ptOld.y, m_sizeLine.cy, m_sizePage.cy, m_nStepY);
    return OnScrollBy(CSize(ClampToInt(int64_t{x} - ptOld.x), ClampToInt(int64_t{y} - ptOld.y)), bDoScroll);
}

BOOL CScrView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    const DWORD dwStyle = GetStyle();
    // An axis with neither a bar nor the scroll style has nothing that could hold a position, so
    // its delta is dropped.
    if (GetScrollBarCtrl(SB_VERT) == nullptr && (dwStyle & WS_VSCROLL) == 0)
        sizeScroll.cy = 0;
    if (GetScrollBarCtrl(SB_HORZ) == nullptr && (dwStyle & WS_HSCROLL) == 0)
        sizeScroll.cx = 0;

    const CPoint ptOld = GetScrollPosition();
    // Clamps in 64 bits before narrowing to int. From 100 with a limit of 500, a delta of -300
    // gives 0 and a delta of 900 gives 500.
    const auto clamped = [](int64_t nValue, int nLimit) {
        return nValue < 0 ? 0 : static_cast<int>(std::min<int64_t>(nValue, nLimit));
    };
    const int x = clamped(int64_t{ptOld.x} + sizeScroll.cx, GetScrollLimit(SB_HORZ));
    const int y = clamped(int64_t{ptOld.y} + sizeScroll.cy, GetScrollLimit(SB_VERT));
    // With bDoScroll FALSE nothing moves. The result is TRUE either way, so callers can't learn
    // from it whether the position changed.
    if (!bDoScroll)
        return TRUE;
    // Content pixels are never moved: the view is repainted instead.
    if (x != ptOld.x)
        CWnd::SetScrollPos(SB_HORZ, x / m_nStepX, TRUE);
    // The bar takes steps, so the pixel target is divided and rounded down to a whole step. An
    // unchanged axis is left alone.
    if (y != ptOld.y)
        CWnd::SetScrollPos(SB_VERT, y / m_nStepY, TRUE);
    return TRUE;
}

void CScrView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    if (pDC != nullptr) {
        CPoint ptOrigin(0, 0);
        if (!pDC->IsPrinting()) {
            const CPoint ptScroll = GetScrollPosition();
            // With a margin of 20 and a scroll position of 100 the origin is -80, so content pixel
            // 100 is drawn at client pixel 20, just past the ruler strip. Printing ignores both
            // values.
            ptOrigin = CPoint(m_nLeftMargin - ptScroll.x, m_nTopMargin - ptScroll.y);
        }
        pDC->SetViewportOrgPoint(ptOrigin);
    }
    CView::OnPrepareDC(pDC, pInfo);
}

void CScrView::OnZoomIn(UINT, short, CPoint)
{
}

void CScrView::OnZoomOut(UINT, short, CPoint)
{
}

CScrollBar* CScrView::GetScrollBarCtrl(int nBar) const
{
    // In a splitter the frame's bars are passed over, because each pane is scrolled by the bars
    // made in CreateScrollBar. Outside one, the own bar is only the fallback and may be null.
    if (!IsSplitterPane(m_pParent)) {
        if (CScrollBar* pFrameBar = CView::GetScrollBarCtrl(nBar))
            return pFrameBar;
    }
    return nBar == SB_VERT ? m_pVertScrollBar.get() : m_pHorzScrollBar.get();
}

void CScrView::CreateScrollBar(BOOL bVertical)
{
    // Assigning to the member destroys an earlier bar of the same axis. The view owns the new one,
    // while its notifications go to the parent's window.
    std::unique_ptr<CScrollBar>& pBar = bVertical ? m_pVertScrollBar : m_pHorzScrollBar;
    pBar = std::make_unique<CScrollBar>();
    const DWORD dwStyle = WS_CHILD | WS_VISIBLE | (bVertical ? SBS_VERT : 0);
    pBar->Create(dwStyle, CRect(0, 0, 1, 1), this, bVertical ? AFX_IDW_VSCROLL_FIRST : AFX_IDW_HSCROLL_FIRST);
    if (m_pParent != nullptr)
        pBar->m_hWndOwner = m_pParent->m_hWnd;
}

int CScrView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    QWidget* pParentWidget = m_pParent != nullptr && !IsSpecialHandle(m_pParent->m_hWnd) ? m_pParent->m_hWnd : nullptr;
    auto* pArea = new TVQtScrollArea(pParentWidget, this);
    // The handle must be set before the calls below that work on m_hWnd, such as the one that
    // stores the control id.
    m_hWnd = pArea;
    m_bOwnsWidget = true;

    // Mouse input and drawing take place on the viewport, a separate child widget of the scroll
    // area, so these events are watched there.
    FilterQtEvents({2, 3, 4, 5, 11, 14, 31, TVQtSetCursorEvent::kType}, pArea->viewport());
    FilterQtEvents({6, 7, 83, TVQtCharEvent::kType});
    AttachWidget();
    // For a child window the hMenu field of the creation data carries the control id, not a menu.
    const auto nID = static_cast<int32_t>(reinterpret_cast<UINT_PTR>(lpCreateStruct->hMenu));
    SetWindowControlId(m_hWnd, ControlID{nID, CONTROL_KIND_VIEW});

    if (IsSplitterPane(m_pParent)) {
        // Panes that share a bar scroll together: the splitter takes the
        // bars' actions and passes them on.
        CreateScrollBar(FALSE);
        CreateScrollBar(TRUE);
        AttachViewScrollBars(pArea, m_pParent);
    } else {
        // The view fills its MDI child frame, whose bars scroll it.
        CFrameWnd* pFrame = GetParentFrame();
        // Each link may be missing: a parent frame, an MDI subwindow, its inner widget and that
        // widget's layout. The area joins the layout only when all of them exist.
        auto* pSubWindow = pFrame != nullptr ? qobject_cast<QMdiSubWindow*>(pFrame->m_hWnd) : nullptr;
        QWidget* pInner = pSubWindow != nullptr ? pSubWindow->widget() : nullptr;
        if (pInner != nullptr && pInner->layout() != nullptr)
            pInner->layout()->addWidget(pArea);
        if (pFrame != nullptr) {
            for (const DWORD dwBarStyle : {WS_HSCROLL, WS_VSCROLL}) {
                if (CScrollBar* pBar = pFrame->CreateScrollBar(dwBarStyle))
                    pBar->m_hWndOwner = m_hWnd;
            }
        }
        AttachViewScrollBars(pArea);
    }

    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    return 0;
}

void CScrView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // The content is unchanged, but page, maximum and steps depend on the client area. During
    // SetScrollSizes this call returns early.
    SetScrollSizes(m_sizeTotal, m_sizeLine);
    TVQtActionManager::Instance()->UpdateAllActions();
}

void CScrView::OnHScroll(UINT nSBCode, UINT nPos, CWnd*)
{
    OnScroll(ScrollCodes(nSBCode, SB_NONE), nPos, TRUE);
}

void CScrView::OnVScroll(UINT nSBCode, UINT nPos, CWnd*)
{
    OnScroll(ScrollCodes(SB_NONE, nSBCode), nPos, TRUE);
}

void CScrView::GetClientRect(RECT* lpRect) const
{
    const auto* pArea = IsSpecialHandle(m_hWnd) ? nullptr : qobject_cast<const QAbstractScrollArea*>(m_hWnd);
    if (pArea == nullptr) {
        CView::GetClientRect(lpRect);
        return;
    }
    // The viewport already excludes the bars and the frame, so its size is the client size as it
    // stands while the area is visible.
    QSize size = pArea->viewport()->size();
    if (!pArea->isVisible()) {
        // A hidden area lays out its viewport only when shown: its size is
        // what the frame and the bars the area will show leave.
        size = pArea->maximumViewportSize();
        // Predicts whether a bar will show: its policy must allow it and its range must not be
        // empty. This lets SetScrollSizes settle the page before the view is first shown.
        const auto shows = [](Qt::ScrollBarPolicy policy, const QScrollBar* pBar) {
            return policy == Qt::ScrollBarAsNeeded && pBar->minimum() < pBar->maximum();
        };
        if (shows(pArea->verticalScrollBarPolicy(), pArea->verticalScrollBar()))
            size.rwidth() -= pArea->verticalScrollBar()->sizeHint().width();
        if (shows(pArea->horizontalScrollBarPolicy(), pArea->horizontalScrollBar()))
            size.rheight() -= pArea->horizontalScrollBar()->sizeHint().height();
    }
    *lpRect = CRect(0, 0, std::max(0, size.width()), std::max(0, size.height()));
}

QWidget* CScrView::GetViewport() const
{
    auto* pArea = IsSpecialHandle(m_hWnd) ? nullptr : qobject_cast<QAbstractScrollArea*>(m_hWnd);
    return pArea != nullptr ? pArea->viewport() : nullptr;
}

void CScrView::InvalidateImpl()
{
    if (QWidget* pViewport = GetViewport())
        pViewport->update();
    else
        CView::InvalidateImpl();
}

void CScrView::InvalidateRectImpl(const RECT* lpRect)
{
    // The rectangle is in client coordinates, which are also those of the viewport, so it needs no
    // conversion. It must not be null here.
    if (QWidget* pViewport = GetViewport())
        pViewport->update(QRect(CRect(*lpRect)));
    else
        CView::InvalidateRectImpl(lpRect);
}

void CScrView::OnMouseMove(UINT nFlags, CPoint point)
{
    // Kept before the base class handles the move, so code reached from there already sees the new
    // point through GetLastMousePoint.
    m_ptLastMouse = point;
    CView::OnMouseMove(nFlags, point);
}

BOOL CScrView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    const bool bHorizontal = (nFlags & MK_HWHEEL) != 0;
    if ((nFlags & MK_CONTROL) != 0) {
        // Ctrl with a horizontal turn neither zooms nor scrolls.
        if (!bHorizontal) {
            if (zDelta > 0)
                OnZoomIn(nFlags, zDelta, pt);
            else
                OnZoomOut(nFlags, zDelta, pt);
        }
    } else {
        // One line whatever the size of the turn.
        const UINT nCode = zDelta > 0 ? SB_LINEUP : SB_LINEDOWN;
        // The position argument is 0 because line codes don't use it; the distance comes from
        // m_sizeLine.
        OnScroll(bHorizontal ? ScrollCodes(nCode, SB_NONE) : ScrollCodes(SB_NONE, nCode), 0, TRUE);
    }
    // OnScroll moves only the bars, so without this the content would stay drawn at the old
    // position.
    Invalidate();
    // The turn is used up here: handed on, the scroll area would scroll
    // its bar a second time by its own step.
    return TRUE;
}

} // namespace tv
