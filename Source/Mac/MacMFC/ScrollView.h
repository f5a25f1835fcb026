#pragma once
// A view whose content is larger than its window: MFC's scrolling model
// (total, page and line sizes in device pixels, positions kept by the
// frame's scroll-bar controls) over a scroll area.

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/View.h"

namespace tv {

// Mapping modes: device pixels, and scaling the document to the window.
constexpr int MM_TEXT = 1;
constexpr int MM_ANISOTROPIC = 8;
constexpr int MM_SCALETOFIT = -1;

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    // All sizes 0, no mapping mode yet.
    CScrollView();
    // The owned child goes with the view.
    ~CScrollView() override;

    // Negative heights count as positive; a page of 0 is a tenth of the
    // total, a line of 0 a tenth of the page.
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = CSize(), const SIZE& sizeLine = CSize());
    CSize GetTotalSize() const { return m_totalLog; }
    CSize GetPageSize() const { return m_pageDev; }
    CSize GetLineSize() const { return m_lineDev; }
    int GetMapMode() const { return m_nMapMode; }
    // Centres a document smaller than the window.
    void SetCenter(BOOL bCenter) { m_bCenter = bCenter; }

    // The scroll positions; (0, 0) when scaling to fit. A centred axis
    // shorter than the window answers minus half the room left.
    CPoint GetDeviceScrollPosition() const;
    // Horizontal position first, then vertical.
    void ScrollToDevicePosition(POINT ptDev);
    // Shows the bars the document needs, with page and range, and keeps the
    // positions inside the new range.
    void UpdateBars();

    // A tenth of the distance on each allowed axis.
    virtual CSize GetWheelScrollDistance(CSize sizeDistance, BOOL bHorz, BOOL bVert);
    // One line step in the wheel's direction, with the line size doubled
    // for the step; only the sign of the delta counts. TRUE.
    BOOL DoMouseWheel(UINT nFlags, short zDelta, CPoint point);

    // The low byte of the code scrolls horizontally, the high byte
    // vertically.
    BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE) override;
    // Moves by the offset, clamped to the bars' limits; FALSE when nothing
    // moves.
    BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;
    // The origin follows the scroll positions on screen; printing starts at
    // (0, 0).
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

    // Makes the scroll area over the view and gives it the frame's bars.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    // Declined with Shift or Ctrl held, and in a splitter, which scrolls
    // its panes itself.
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    // The cursor and updates belong to the area's viewport.
    BOOL SetWidgetCursor(CCursor* pCursor) override;
    void InvalidateImpl() override;

protected:
    CWnd* m_pOwnedChild = nullptr;   // destroyed and deleted with the view; set by derived views
    int m_nMapMode = 0;
    CSize m_totalLog;
    CSize m_totalDev;
    CSize m_pageDev;
    CSize m_lineDev;
    BOOL m_bCenter = FALSE;
    BOOL m_bInsideUpdate = FALSE;

private:
    // The room a bar without control takes (15), per axis; 0 with controls.
    CSize GetScrollBarSizes() const;
    // Shows or hides one bar; a shown bar's page is the visible length and
    // its range the document's.
    void SetBar(int nBar, BOOL bNeeded, int nPage, int nTotal, int nRange);
};

} // namespace tv
