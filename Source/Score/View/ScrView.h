#pragma once
// The program's scrolling view: positions in device pixels of the view,
// scaled down to scroll-bar units by a per-axis step when the content is
// too large for a bar's range; ruler strips at the top and the left of the
// client area that do not scroll; the wheel scrolls by lines or, with Ctrl,
// calls the zoom hooks. The score view and the MIDI editor views derive
// from it.

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/View.h"

#include <memory>

namespace tv {

class CScrollBar;

class CScrView : public CView {
    DECLARE_DYNCREATE(CScrView)
    DECLARE_MESSAGE_MAP()
public:
    // A scroll bar's range in steps never exceeds this.
    static constexpr int MAX_SCROLL_STEPS = 32760;

    // Sizes, points and margins zero; steps 1.
    CScrView();
    // The own scroll bars go first.
    ~CScrView() override;

    // The scrollable size and the line distance, in pixels. Recomputes
    // page, maximum, steps and ranges, updates both bars and keeps the
    // pixel position as far as the new range allows. Before the view is
    // created only the sizes are stored.
    void SetScrollSizes(CSize sizeTotal, CSize sizeLine);
    // The position in pixels: each bar's position times its step.
    CPoint GetScrollPosition() const;
    // Thumb tracking to the pixel point, horizontal first.
    void ScrollToPosition(CPoint pt);
    // The scroll area shows the bar as needed or never (bar 1 vertical).
    void ShowScrollBar(int nBar, BOOL bShow);

    // The bar's position, range and limit in pixels; 0 without a control.
    virtual int GetScrollPos(int nBar) const;
    virtual void GetScrollRange(int nBar, int* pMin, int* pMax) const;
    virtual int GetScrollLimit(int nBar) const;
    // Scrolls one axis by a scroll code; with SB_THUMBTRACK to the pixel
    // position.
    virtual void ScrollHorizontal(UINT nCode, UINT nPixel);
    virtual void ScrollVertical(UINT nCode, UINT nPixel);
    // The horizontal code in the low byte, the vertical one in the high
    // byte (above 7: the axis stays); nPos in bar units for SB_THUMBTRACK.
    BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE) override;
    // Moves the bars by the pixel delta, clamped to their ranges; an axis
    // without a control or scroll style stays. Pixels are never moved and
    // nothing is invalidated: callers that scroll by program repaint.
    BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;
    // The viewport origin: (0, 0) when printing, else the negative scroll
    // position plus the margins; then the view's print continuation.
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    // The wheel's Ctrl hooks; nothing here.
    virtual void OnZoomIn(UINT nFlags, short zDelta, CPoint pt);
    virtual void OnZoomOut(UINT nFlags, short zDelta, CPoint pt);

    // In a splitter the own bar of the axis; otherwise the parent frame's
    // bar when it has one, else the own one; null when there is none.
    CScrollBar* GetScrollBarCtrl(int nBar) const override;
    // A scroll area over the parent's widget with the event filters, the
    // control id and the scroll bars.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // Recomputes the scroll state for the new size and refreshes the
    // commands.
    void OnSize(UINT nType, int cx, int cy) override;
    // Scroll-bar actions; nPos is in bar units.
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    // One line per call whatever the delta; with Ctrl the zoom hooks. The
    // turn is used up.
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    // The client area is the scroll area's viewport: what the bars and the
    // area's frame leave of the widget.
    void GetClientRect(RECT* lpRect) const override;
    // The view draws on its scroll area's viewport, which covers the area
    // opaquely: an update of the area alone would leave it unpainted.
    void InvalidateImpl() override;
    void InvalidateRectImpl(const RECT* lpRect) override;

    CSize GetTotalSize() const { return m_sizeTotal; }
    CSize GetPageSize() const { return m_sizePage; }
    CSize GetLineSize() const { return m_sizeLine; }
    CSize GetScrollMaximum() const { return m_sizeScrollMax; }
    CSize GetRangeInSteps() const { return m_sizeRangeSteps; }
    int GetScrollStep(int nBar) const;
    CPoint GetLastMousePoint() const { return m_ptLastMouse; }
    int GetTopMargin() const { return m_nTopMargin; }
    int GetLeftMargin() const { return m_nLeftMargin; }

protected:
    // The scroll area's viewport, on which the view draws and whose
    // coordinates are client coordinates; null before OnCreate.
    QWidget* GetViewport() const;
    // Makes the own bar of the axis, a child of this view whose
    // notifications go to the parent window. Its id is the splitter's
    // shared bar id of the first column (row), so that the splitter passes
    // its actions to the panes that share it.
    void CreateScrollBar(BOOL bVertical);

    CSize m_sizeScrollMax;     // total less page, not below 0
    CSize m_sizeTotal;
    CSize m_sizePage;          // client less the margins
    CSize m_sizeLine;
    CSize m_sizeRangeSteps;    // maximum / step
    CPoint m_ptLastMouse;      // client point of the last mouse move
    int m_nTopMargin = 0;
    int m_nLeftMargin = 0;
    int m_nStepX = 1;
    int m_nStepY = 1;
    // Set while SetScrollSizes runs: the bars it shows or hides resize the
    // viewport, and it takes the new size itself.
    bool m_bInsideUpdate = false;
    std::unique_ptr<CScrollBar> m_pHorzScrollBar;
    std::unique_ptr<CScrollBar> m_pVertScrollBar;

private:
    // The bar's position, in pixels, to scroll to for a code.
    int ScrollTarget(UINT nCode, UINT nPos, int nCurrent, int nLine, int nPage, int nStep) const;
    void UpdateBar(int nBar, int nRangeSteps, int nPageSteps);
};

} // namespace tv
