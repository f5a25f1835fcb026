#pragma once
// The editing context of a score view: it lays the score's pages out in its
// paint context at the view's zoom, draws them for editing or as page
// images, and answers the view's questions about parts and pages. Editing
// itself is not here yet: every input answers that nothing was done.

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/String.h"
#include "Score/Direction.h"
#include "Score/Layout/LayoutContext.h"
#include "Score/PageImage.h"
#include "Score/Pagging/HighlightContext.h"
#include "Score/Pagging/InsertionCursor.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/SelectionRect.h"

#include <memory>
#include <vector>

namespace tv {

class CDC;
class CDisplayItem;
class CMeasure;
class CProgressInterface;
class COperationManager;
class CPaintContext;
class CPart;
class CScore;
class CScorePageList;
class IEditingView;
class IRulerMarkers;
struct tagFormatScore;

class CScoreContext : public ILayoutContext, public IHighlightContext {
public:
    // Document bool property: page changes keep each line's systems in
    // their proportions (default true).
    static constexpr UINT PROPERTY_KEEP_LINE_PROPORTIONS = 8251;

    // The view owns the context; the score and the manager are the
    // document's. The view may be null (a context that only draws).
    CScoreContext(CScore* pScore, COperationManager* pManager, IEditingView* pView);
    ~CScoreContext();
    CScoreContext(const CScoreContext&) = delete;
    CScoreContext& operator=(const CScoreContext&) = delete;

    // ILayoutContext. Synchronising paginates a score that has no pages
    // yet, registers every page at the zoom and keeps the current part and
    // page within the new layout.
    int GetLayoutRevision() const override { return m_nRevision; }
    void SyncWithScore() override;
    CLayoutPage* GetCurrentPage() const override;
    CLayoutLine* GetCurrentLine() const override;
    CLayoutStaffRow* GetCurrentRow() const override;
    BOOL IsRenderingImage() const override { return FALSE; }
    BOOL IsPrintPreview() const override { return FALSE; }
    BOOL ShowsLineHighlight() const override { return FALSE; }
    BOOL ShowsLineMarker() const override { return FALSE; }
    BOOL ShowsTempoOverlay() const override { return FALSE; }
    BOOL ShowsVelocityOverlay() const override { return FALSE; }
    // The current page's first row is the one being edited.
    BOOL IsRowActive(const CLayoutStaffRow* pRow) const override;

    // The paint context's zoom percent; the layout is registered anew and
    // the page-image bitmaps, made at the old zoom, go.
    void SetZoom(double dZoom);
    // Both take device coordinates of the page plane for the visible
    // rectangle. DrawForEditing draws the score, Draw the pages of the
    // current part as their scanned images: each page's bitmap is made at
    // the zoom on its first paint and kept for the next.
    void DrawForEditing(CDC* pDC, const CRect& rectVisible);
    void Draw(CDC* pDC, const CRect& rectVisible);
    // The kept page-image bitmaps go; the next Draw makes them anew.
    void DropPageBitmaps();

    // Laid-out size in device pixels at the zoom.
    void GetLayoutSize(int& nWidth, int& nHeight) const;
    int GetCurrentPartIndex() const { return m_nCurrentPart; }
    // The voice new symbols go into, 1 to 5.
    int GetCurrentVoice() const { return m_nCurrentVoice; }
    int GetPartCount() const;
    // Index within the current part; 0 when it has no pages.
    int GetCurrentPageIndex() const { return m_nCurrentPage; }
    int GetPageCount() const;
    // "?" without a current page.
    CString GetCurrentPageName() const;
    CPart* GetCurrentPart() const;
    // The current page's size in score units; (0, 0) without a page.
    CSize GetPageSize() const;
    // The current page's origin in device pixels or score units.
    CPoint GetCurrentPageOrigin(bool bDevice) const;
    // Page steps within the current part: the index moves by one and the
    // next use synchronises anew. A step off either end changes nothing.
    void NextPage() { StepPage(Direction::Next); }
    void PreviousPage() { StepPage(Direction::Previous); }
    // Also TRUE for a part without pages.
    BOOL IsOnLastPage() const;

    // Input: nothing is edited yet, so nothing changes and no key is used;
    // the context only follows the mouse.
    BOOL OnLButtonDown(CPoint ptPage, UINT nFlags);
    void OnLButtonUp(CPoint ptPage);
    void OnRButtonDown(CPoint ptPage, UINT nFlags);
    void OnRButtonUp(CPoint ptPage);
    BOOL OnMouseMove(CPoint ptPage, UINT nFlags);
    // The mouse leaves for (-1, -1).
    void DropHoverHighlight();
    // Page point of the last press or move the context was given.
    CPoint GetMousePoint() const { return m_ptMouse; }
    BOOL OnKeyDown(UINT nChar, UINT nFlags);
    BOOL OnChar(UINT nChar, UINT nFlags);
    void OnTimer(UINT_PTR nIDEvent);
    BOOL IsTracking() const { return FALSE; }
    BOOL HasTextEditor() const { return FALSE; }
    // No text editor opens yet, so there is none to close.
    void CloseTextEditor(BOOL /*bCommit*/) {}
    BOOL HasMarkedObject() const { return FALSE; }

    // Marks (on) or unmarks the item's chunk, or the measure; the view
    // repaints.
    void HighlightObject(CDisplayItem* pItem, BOOL bOn) override;
    void HighlightMeasure(CMeasure* pMeasure, BOOL bOn) override;
    // Whether the item's line lies outside the visible rectangle (device
    // pixels of the page plane), and then the point to centre the view on;
    // only for an item on a page of the current part.
    BOOL ShowObject(const CDisplayItem* pItem, const CRect& rectVisible, CPoint& ptCentre);

    // Ruler marker ids of the current page's margins.
    static constexpr int MARKER_TOP_MARGIN = 2048;
    static constexpr int MARKER_BOTTOM_MARGIN = 2304;
    static constexpr int MARKER_LEFT_MARGIN = 3072;
    static constexpr int MARKER_RIGHT_MARGIN = 3328;
    // Both rulers are cleared; a current page whose part keeps a record of
    // its own per page (pages as recognised or refitted) shows its four
    // margins: top and bottom on the vertical ruler, left and right on the
    // horizontal one, in score units from the page origin.
    void GetRulerMarkers(IRulerMarkers& vertical, IRulerMarkers& horizontal) const;
    // A margin marker let go at the position moves that margin of the
    // current page's record, in one "Change position" step; other ids and
    // pages without a record of their own change nothing.
    void ApplyRulerMarker(int nMarkerID, int nPosition);

    CPaintContext& GetPaintContext() { return *m_pPaint; }

    // Selections, null when there is none: the main selection (made with
    // the context), the secondary one (a highlighted range) and the rubber
    // band.
    CScoreSelection* GetSelection() const { return m_pSelection.get(); }
    CScoreSelection* GetSecondarySelection() const { return m_pSecondarySelection.get(); }
    CSelectionRect* GetSelectionRect() const { return m_pSelectionRect.get(); }
    IEditingView* GetView() const { return m_pView; }

    // Page Setup: the page set-up dialog over a copy of the current part's
    // page list. OK or Apply apply the copy, to the part or, as the dialog
    // chose, the formats to every part, as one "Page settings" step with
    // the document busy, and lay the score out again. FALSE after Apply,
    // TRUE otherwise. bAutomatic runs the dialog unseen: recognised pages
    // are centred on their paper, other pages left as they are.
    BOOL PageSetup(BOOL bAutomatic = FALSE);
    // Add empty pages: the dialog, preset with the current page's systems
    // and the current system's measures; OK appends that many systems of
    // that many empty bars to the current part as one "Add empty pages"
    // step. FALSE when nothing was added.
    BOOL AddEmptyPages();
    // Header: the dialog over the score's title and composer, the current
    // part's name and show flags and the title and composer styles; OK
    // records the changes as one "Change header" step. Either way the
    // part is laid out again. FALSE on Cancel.
    BOOL EditHeader();
    // Insert part above or below the current one: the new-part dialog; OK
    // builds the part as one "Insert part" step and makes it current.
    // FALSE when nothing was inserted.
    BOOL InsertPart(BOOL bAfter);
    // Format score: the dialog over the current line's bars and spacing,
    // the part's first indent and the optimal scale (with bFit unseen, the
    // optimal scale chosen); OK applies the checked groups as one "Format
    // score" step with the document busy. "Fit to page" reruns it with
    // bFit. Either way the part is laid out again. FALSE when nothing was
    // applied.
    BOOL FormatScore(BOOL bFit);
    // Fit to page: recognised pages centred on their paper by the unseen
    // page setup, then the score scaled by the unseen format command.
    BOOL FitToPage();
    // The percentage at which the largest printable page area of the score
    // fits 68400 x 91440 units; 100 when no page has a printable area.
    int GetOptimalScale() const;

    // ---- Drawing for editing, hit test, highlight and insertion cursor ----

    CInsertionCursor& GetInsertionCursor() { return *m_pInsertionCursor; }
    // The cursor follows the device point of the page plane: shown on the
    // current row while a note tool inserts and no controllers show,
    // snapped to the current object when there is one.
    void TrackInsertionCursor(CPoint ptDevice);
    // The pointer's hit test (pointer moves and clicks): the line and row
    // under the point on the current page become current (bExactRow: only
    // a row whose staff holds the point; otherwise the nearest), then the
    // object there that takes the palette's tool becomes the current
    // object and is highlighted. TRUE when the current row changed. No row
    // under the point keeps the current one.
    BOOL HitTestAndSetCurrent(const tagClickRecord& point, BOOL bExactRow, DWORD dwExtra);
    // Draws (on) or removes the highlight of the item's chunk on the view's
    // editing DC; with bFilterRows and "Show active staff" only the
    // current row's segments are drawn in full.
    void SetObjectHighlight(CDisplayItem* pItem, BOOL bOn, BOOL bFilterRows);
    // The current object's highlight again, after a repaint.
    void RedrawCurrentHighlight();
    // Marks (on) or unmarks a selected measure; the view repaints it.
    void HighlightRange(CMeasure* pMeasure, BOOL bOn);
    // The rubber band's corner follows the drag record, kept inside the
    // client rectangle (page-plane pixels) less 1 pixel on the left and
    // top and 2 on the right and bottom, and is drawn.
    void UpdateSelectionRect(const tagClickRecord& drag, const CRect& rectClient);
    void DrawSelectionRect();
    // The current object loses its highlight (while its item is still in a
    // row) and is dropped.
    void DropCurrentObject();
    // Rows are drawn active only on the current line.
    void SetRowFilter(bool bFilter) { m_bRowFilter = bFilter; }
    // The score is rendered for the clipboard or another non-screen target.
    void SetExporting(bool bExporting) { m_bExporting = bExporting; }

private:
    void StepPage(Direction direction);
    // The dialog's checked groups into the score as one step.
    void ApplyFormat(const tagFormatScore& format, int nUnitsPerUnit, CProgressInterface* pProgress);
    // The dialog's page list into the score under a progress task.
    void ApplyPageSetup(const CScorePageList& pageList, BOOL bAllParts);

    CScore* m_pScore;
    COperationManager* m_pManager;
    IEditingView* m_pView;
    std::unique_ptr<CPaintContext> m_pPaint;
    // 0 never matches a score's revision, so the first use synchronises.
    int m_nRevision = 0;
    int m_nCurrentPart = 0;
    int m_nCurrentPage = 0;
    int m_nCurrentVoice = 1;
    CPoint m_ptMouse{-1, -1};
    // Per part, the bitmaps of its page images at the paint context's zoom.
    std::vector<PageBitmapCache> m_pageBitmaps;

    // Selections and the rubber band, owned.
    std::unique_ptr<CScoreSelection> m_pSelection = std::make_unique<CScoreSelection>();
    std::unique_ptr<CScoreSelection> m_pSecondarySelection;
    std::unique_ptr<CSelectionRect> m_pSelectionRect;

    // ---- Drawing for editing, hit test, highlight and insertion cursor ----
    // The line and row under the pointer become current.
    void SetCurrentLineAndRow(CLayoutLine* pLine, CLayoutStaffRow* pRow);
    // The insertion cursor erased before and drawn again after a drawing
    // on the same DC, on the current row.
    void EraseInsertionCursor(CDC* pDC);
    void RedrawInsertionCursor(CDC* pDC);

    // Made over the paint context, which is declared before it.
    std::unique_ptr<CInsertionCursor> m_pInsertionCursor = std::make_unique<CInsertionCursor>(m_pPaint.get());
    bool m_bRowFilter = false;
    bool m_bExporting = false;
};

} // namespace tv
