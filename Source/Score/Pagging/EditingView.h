#pragma once
// What the editing context needs of the view it edits in: a DC to draw on
// outside a paint, scrolling, timers, repaints, the document's other views,
// the print preview state and the partner pane. The score view implements
// it; the context sits below the view library and calls only this.

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CDC;
class CScoreContext;
class CSelectionRect;

class IEditingView {
public:
    // A DC with the scroll origin, so that it draws in device pixels of the
    // page plane, clipped to the visible area; null without a window. Each
    // Get needs its Release.
    virtual CDC* GetEditingDC() = 0;
    virtual void ReleaseEditingDC(CDC* pDC) = 0;

    // Scrolls so that the page-plane point lies as the mode says (2: at the
    // window's top-left); bSync lets the partner pane follow.
    virtual void ScrollToPoint(CPoint pt, int nMode, BOOL bSync) = 0;
    // The page-plane point at the window's top-left.
    virtual CPoint GetEditingScrollPosition() const = 0;
    // The window's area that shows the page plane, from (0, 0): offset by
    // the scroll position it is the visible part of the page plane.
    virtual CRect GetEditingClientRect() const = 0;
    // Thumb-track scroll of this pane and of its partner so that the
    // page-plane point is at the top-left; the largest scroll position of
    // each axis. A view that does not scroll keeps the defaults.
    virtual void ScrollEditingTo(CPoint /*ptScroll*/) {}
    virtual CPoint GetEditingScrollLimit() const { return CPoint(0, 0); }

    // Zooms so that the rubber band (score units) fills the window, or in
    // about it when it was only a click; or by the factor about the score
    // point. A view without zoom ignores both.
    virtual void ZoomToRect(CSelectionRect* /*pRect*/, int /*nMode*/) {}
    virtual void ZoomAtPoint(CPoint /*ptScore*/, double /*dFactor*/) {}
    // The palette's mode or the paste state changed: the cursor and the
    // tool buttons follow.
    virtual void RefreshToolState() {}

    // Timer events come back through the context's OnTimer.
    virtual void SetEditingTimer(UINT_PTR nIDEvent, UINT nElapse) = 0;
    virtual void KillEditingTimer(UINT_PTR nIDEvent) = 0;

    // The whole window, or a rectangle in device pixels of the page plane,
    // is painted anew.
    virtual void RepaintView() = 0;
    virtual void RepaintRect(const CRect& rectPage) = 0;
    // Every view of the document follows a changed score.
    virtual void UpdateAllViews() = 0;
    // The rulers take the context's markers anew.
    virtual void UpdateRulers() = 0;

    virtual BOOL IsInPrintPreview() const = 0;
    // The pane that draws the score for editing; the other pane of a score
    // window shows the page images.
    virtual BOOL IsScorePane() const { return TRUE; }
    // The other pane of the window's splitter when it is an editing view
    // too; null when the view is alone.
    virtual IEditingView* GetPartnerEditingView() const = 0;
    // The view runs one of its commands once the current one has ended; a
    // view without commands ignores it.
    virtual void PostViewCommand(UINT /*nID*/) {}
    // A new window on the same document; the editing context of its view,
    // null when none could be opened.
    virtual CScoreContext* OpenNewEditingView() { return nullptr; }

protected:
    ~IEditingView() = default;
};

} // namespace tv
