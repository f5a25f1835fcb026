// Drawing for editing: the paint entry points, which rows are drawn active,
// the hit test that picks the object under the pointer, its highlight, the
// insertion cursor and the rubber band, drawn on the view's editing DC.

#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "MIDI/Midi.h"
#include "Score/Chunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/InsertionCursor.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/TextEditor.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ToolPaletteState.h"
#include "Settings/PropertiesOwner.h"

#include <algorithm>

namespace tv {

namespace {

// Application settings the editing paint reads.
constexpr UINT PROPERTY_SHOW_ACTIVE_STAFF = 65;
// Read as a number of which only the two lowest bits count: 2 colours by voice, 4 does not.
constexpr UINT PROPERTY_VOICE_COLOURS = 160;
constexpr UINT PROPERTY_PRINT_COLOURS = 1539;
// The tool filter of the hit test: the editing modes and "show hidden".
constexpr DWORD HIT_TEST_MODE_MASK = 0x31BF58;
// Passes that draw a removed highlight in the page colour, so that
// smoothed edges go completely.
constexpr int HIGHLIGHT_ERASE_PASSES = 10;
// The cursor stands this many units left of a picked object's right edge.
constexpr int CURSOR_OBJECT_INSET = 4;

// A setting counts as off when it is not stored or when there are no application settings.
bool SettingOn(UINT nProperty)
{
    const IPropertiesOwner* pSettings = GetSettings();
    return pSettings != nullptr && pSettings->GetVisibleBoolOr(nProperty, false);
}

// A note value tool is selected, or Cluster is active.
bool IsNoteToolActive(const CToolPaletteState& tools)
{
    return tools.GetSelectedToolInRange(TOOL_NOTE_BREVE, TOOL_NOTE_128TH) != 0 || tools.IsToolActive(TOOL_CLUSTER);
}

// The row nearest the point when the point lies over its x range and
// within the insertion margin of its staff lines: a click a step or two
// off a staff still belongs to it. Null otherwise.
CLayoutStaffRow* NearRowOfPoint(const CLayoutPage& page, POINT point, CPaintContext& paint, CLayoutLine** ppLine)
{
    CLayoutStaffRow* pRow = page.FindNearestRow(point, paint, ppLine);
    if (pRow == nullptr || point.x < pRow->GetLeft() || point.x > pRow->GetExtentRight())
        return nullptr;
    paint.SetCurrentStaff(pRow);
    // The selection bits are masked off because the row's bottom and top steps are compared as
    // plain numbers.
    const int nStep = paint.PositionToStaffStep(point.y, FALSE, 0) & ~CPaintContext::STEP_SELECT_MASK;
    // A tablature row gets no margin, so there the point must lie on or between the outer lines.
    // The limits themselves are included.
    const int nMargin = pRow->IsTablature() ? 0 : CInsertionCursor::STEP_MARGIN;
    return nStep >= pRow->GetBottomStep() - nMargin && nStep <= pRow->GetTopStep() + nMargin ? pRow : nullptr;
}

} // namespace

void CScoreContext::DrawForEditing(CDC* pDC, const CRect& rectVisible)
{
    EnsureSynced();
    CPart* pPart = GetCurrentPart();
    if (pPart == nullptr)
        return;
    // Printing, preview and export share one path: no text editors are drawn, and colours are
    // dropped unless the print colour setting is on. On screen that setting has no effect.
    const BOOL bNonScreen = pDC->IsPrinting() || IsPrintPreview() || m_bExporting;
    m_pPaint->BeginPaint(pDC, bNonScreen && !SettingOn(PROPERTY_PRINT_COLOURS), bNonScreen);
    const IPropertiesOwner* pSettings = GetSettings();
    const DWORD dwColours = pSettings != nullptr ? pSettings->GetDword(PROPERTY_VOICE_COLOURS) : 0;
    m_pPaint->SetColourByVoice((dwColours & 3) != 0);
    // Only the current part's pages are registered in the paint context.
    pPart->DrawPages(*m_pPaint, this, &rectVisible);
    m_pPaint->EndPaint();
    // The text editors come after EndPaint, so they lie over the finished score. The active one is
    // drawn with TRUE, the parked one with FALSE.
    if (!bNonScreen) {
        if (m_pTextEditor != nullptr)
            m_pTextEditor->Draw(pDC, TRUE);
        if (m_pParkedEditor != nullptr)
            m_pParkedEditor->Draw(pDC, FALSE);
    }
}

// Draws the page images of the score. The page lists per part are cached and built again only when
// they no longer match the score's parts.
void CScoreContext::Draw(CDC* pDC, const CRect& rectVisible)
{
    EnsureSynced();
    if (GetCurrentPart() == nullptr)
        return;
    // The lists match only if there is one per part, in the same order and with the same part
    // pointers, so adding, removing or moving a part forces a rebuild.
    bool bMatching = m_partPageLists.size() == static_cast<size_t>(GetPartCount());
    for (int i = 0; bMatching && i < GetPartCount(); ++i)
        bMatching = m_partPageLists[static_cast<size_t>(i)].pPart == m_pScore->GetPart(i);
    if (!bMatching)
        RebuildPartPageLists();
    // Only the current part's pages are registered in the paint context,
    // so the other parts' lists draw nothing.
    m_pPaint->BeginPaint(pDC, FALSE, FALSE);
    m_pScore->DrawPageImages(*m_pPaint, &rectVisible, m_partPageLists);
    m_pPaint->EndPaint();
}

// The tests run from the strongest to the weakest, and the first that applies decides. Preview and
// export come first, so output never depends on the selected tool or the current row.
BOOL CScoreContext::IsRowActive(const CLayoutStaffRow* pRow) const
{
    if (IsPrintPreview() || m_bExporting)
        return TRUE;
    CToolPaletteState& tools = GetToolPaletteState();
    // A shown controller makes all rows inactive, while a temporary mode does so for all but the
    // current row, which goes on to the tests below.
    if (IsControllerShown() || (tools.CheckTemporaryMode() && pRow != GetCurrentRow()))
        return FALSE;
    if (!SettingOn(PROPERTY_SHOW_ACTIVE_STAFF))
        return TRUE;
    // With the row filter on, every row of the current line is active, not just the current row.
    if (m_bRowFilter) {
        // The row test runs inside drawing, which asks it as a const query.
        const_cast<CScoreContext*>(this)->EnsureSynced();
        return pRow != nullptr && pRow->GetLine() == GetCurrentLine();
    }
    // The hand and zoom modes and running playback leave all rows active; otherwise only the
    // current row is.
    const CMidi* pMidi = m_pScore->GetLinkedMidi();
    if (!tools.HasMode(CToolPaletteState::MODE_HAND | CToolPaletteState::MODE_ZOOM)
        && (pMidi == nullptr || !pMidi->IsPlaying()) && pRow != GetCurrentRow())
        return FALSE;
    return TRUE;
}

// The highlight is taken off only while the item still belongs to a row, but the context forgets
// the item either way.
void CScoreContext::DropCurrentObject()
{
    CDisplayItem* pItem = GetCurrentObject();
    if (pItem != nullptr && pItem->GetRow() != nullptr)
        SetObjectHighlight(pItem, FALSE, TRUE);
    SetCurrentObject(nullptr);
}

// Makes the row under the point current, then the object in it, and moves the highlight along. The
// result tells whether the row changed, not whether an object was hit, so a click on another
// object in the same row returns FALSE.
BOOL CScoreContext::HitTestAndSetCurrent(const tagClickRecord& point, BOOL bExactRow, DWORD dwExtra)
{
    if (m_pView == nullptr)
        return FALSE;
    EnsureSynced();
    const CLayoutStaffRow* pOldRow = GetCurrentRow();
    CToolPaletteState& tools = GetToolPaletteState();
    // In a temporary mode the current row stays, whatever row the point is over; only the object
    // in it is looked up.
    if (!tools.CheckTemporaryMode()) {
        if (const CLayoutPage* pPage = GetCurrentPage()) {
            CLayoutLine* pLine = nullptr;
            // The row search takes x in score units but y in pixels, as does the step calculation
            // below.
            const POINT ptPage{point.ptLogical.x, point.ptPixel.y};
            // An exact search that finds nothing falls back to the nearest row within the
            // insertion margin. When that fails too, the current row is kept.
            CLayoutStaffRow* pRow = bExactRow ? pPage->HitTestRow(ptPage, *m_pPaint, &pLine)
                                              : pPage->FindNearestRow(ptPage, *m_pPaint, &pLine);
            if (pRow == nullptr && bExactRow)
                pRow = NearRowOfPoint(*pPage, ptPage, *m_pPaint, &pLine);
            if (pRow != nullptr && pLine != nullptr)
                SetCurrentLineAndRow(pLine, pRow);
        }
    }
    CLayoutStaffRow* pRow = GetCurrentRow();
    const BOOL bRowChanged = pRow != pOldRow;
    // The old object belongs to the row just left, so it is dropped before the new row is
    // searched. This also happens when the new row has nothing under the point.
    if (bRowChanged && GetCurrentObject() != nullptr) {
        SetObjectHighlight(GetCurrentObject(), FALSE, TRUE);
        SetCurrentObject(nullptr);
    }
    if (pRow == nullptr)
        return bRowChanged;
    m_pPaint->SetCurrentStaff(pRow);
    const int nStep = m_pPaint->PositionToStaffStep(point.ptPixel.y, FALSE, 0);
    if (!IsControllerShown()) {
        pRow->EnsureItemsBuilt();
        // The x is the point's own score position, not one relative to the row's left edge. Only
        // the mode bits in the mask reach the search.
        CDisplayItem* pHit = pRow->HitTestItem(point.ptLogical.x, nStep, tools.GetModeFlags() & HIT_TEST_MODE_MASK,
                                               tools.GetSelectedTool(), dwExtra);
        if (pHit != nullptr) {
            EnsureSynced();
            CDisplayItem* pCurrent = GetCurrentObject();
            // The old highlight is erased before the new one is drawn, so where the two objects
            // overlap the new one ends on top. A hit on the same object just draws it again.
            if (pCurrent != nullptr && pCurrent != pHit)
                SetObjectHighlight(pCurrent, FALSE, TRUE);
            SetObjectHighlight(pHit, TRUE, TRUE);
            SetCurrentObject(pHit);
            return bRowChanged;
        }
    }
    // Moving off an object keeps it while Cluster inserts.
    CDisplayItem* pCurrent = GetCurrentObject();
    if (pCurrent != nullptr && !(tools.HasMode(CToolPaletteState::MODE_INSERT) && tools.IsToolActive(TOOL_CLUSTER))) {
        SetObjectHighlight(pCurrent, FALSE, TRUE);
        SetCurrentObject(nullptr);
    }
    return bRowChanged;
}

// Sets the pointers and their indices together, so they always name the same line and row. Both
// are looked up first, and if either is missing nothing changes.
void CScoreContext::SetCurrentLineAndRow(CLayoutLine* pLine, CLayoutStaffRow* pRow)
{
    if (pLine->GetPage() == nullptr)
        return;
    const auto& lines = pLine->GetPage()->GetLines();
    const auto& rows = pLine->GetRows();
    const auto itLine = std::find_if(lines.begin(), lines.end(), [pLine](const auto& p) { return p.get() == pLine; });
    const auto itRow = std::find_if(rows.begin(), rows.end(), [pRow](const auto& p) { return p.get() == pRow; });
    if (itLine == lines.end() || itRow == rows.end())
        return;
    m_pCurrentLine = pLine;
    m_pCurrentRow = pRow;
    m_nCurrentLine = static_cast<int>(itLine - lines.begin());
    m_nCurrentRow = static_cast<int>(itRow - rows.begin());
}

// Passes FALSE for the row filter, so the highlight is drawn without singling out the current row,
// even when the active staff setting is on.
void CScoreContext::HighlightObject(CDisplayItem* pItem, BOOL bOn)
{
    SetObjectHighlight(pItem, bOn, FALSE);
}

void CScoreContext::HighlightMeasure(CMeasure* pMeasure, BOOL bOn)
{
    HighlightRange(pMeasure, bOn);
}

// Changes the mark of the item's chunk and redraws it directly on the editing DC. The insertion
// cursor is erased before any drawing and drawn again afterwards, and the DC taken here is
// released at the end. Without a view, chunk or DC the mark stays as it was.
void CScoreContext::SetObjectHighlight(CDisplayItem* pItem, BOOL bOn, BOOL bFilterRows)
{
    CChunk* pChunk = pItem != nullptr ? pItem->GetChunk() : nullptr;
    if (pChunk == nullptr || m_pView == nullptr)
        return;
    CDC* pDC = m_pView->GetEditingDC();
    if (pDC == nullptr)
        return;
    const BOOL bRowFilter = bFilterRows && SettingOn(PROPERTY_SHOW_ACTIVE_STAFF);
    EraseInsertionCursor(pDC);
    m_pPaint->BeginPaint(pDC, FALSE, FALSE);
    const CLayoutStaffRow* pEmphasised = bRowFilter ? GetCurrentRow() : nullptr;
    // The mark is set or cleared before the final drawing, which runs in both cases: after an
    // erase it puts the object back over the page-coloured passes.
    if (bOn) {
        pChunk->SetMarked();
    } else {
        pChunk->ClearMarked();
        for (int i = 0; i < HIGHLIGHT_ERASE_PASSES; ++i)
            pChunk->DrawAtDisplayItems(*m_pPaint, pEmphasised, CPaintContext::COLOR_PAGE, 0);
    }
    pChunk->DrawAtDisplayItems(*m_pPaint, pEmphasised, 0, 0);
    m_pPaint->EndPaint();
    RedrawInsertionCursor(pDC);
    m_pView->ReleaseEditingDC(pDC);
}

void CScoreContext::RedrawCurrentHighlight()
{
    if (CDisplayItem* pItem = GetCurrentObject())
        SetObjectHighlight(pItem, TRUE, TRUE);
}

// Marks or unmarks a whole measure. Unlike an object, it is not drawn here but through a repaint
// of the view.
void CScoreContext::HighlightRange(CMeasure* pMeasure, BOOL bOn)
{
    // Every repaint highlights the selection again: only a change repaints.
    if (pMeasure == nullptr || (pMeasure->IsMeasureMarked() != FALSE) == (bOn != FALSE))
        return;
    // The DC serves only to take the cursor off and put it back. Without one the mark still
    // changes, but no repaint is asked for.
    CDC* pDC = m_pView != nullptr ? m_pView->GetEditingDC() : nullptr;
    if (pDC != nullptr)
        EraseInsertionCursor(pDC);
    if (bOn)
        pMeasure->SetMeasureMarked();
    else
        pMeasure->ClearMeasureMarked();
    if (pDC != nullptr) {
        RedrawInsertionCursor(pDC);
        m_pView->ReleaseEditingDC(pDC);
        // The measure's mark shows in the score's own drawing.
        m_pView->RepaintView();
    }
}

// Keeps the dragged corner inside the client area before the rectangle follows it. The caller's
// record stays untouched because a copy is changed.
void CScoreContext::UpdateSelectionRect(const tagClickRecord& drag, const CRect& rectClient)
{
    tagClickRecord record = drag;
    const double dZoom = m_pPaint->GetZoom() > 0 ? m_pPaint->GetZoom() : 100.0;
    // A client area from 0 to 800 allows pixels from 1 to 798.
    const CRect rectInside(rectClient.left + 1, rectClient.top + 1, rectClient.right - 2, rectClient.bottom - 2);
    const auto clamp = [&](LONG& nPixel, LONG& nLogical, LONG nLow, LONG nHigh) {
        // std::clamp needs its low bound not to exceed the high one; the maximum keeps that true
        // for a window too small for the insets.
        const LONG nClamped = std::clamp(nPixel, nLow, std::max(nLow, nHigh));
        if (nClamped == nPixel)
            return;
        nPixel = nClamped;
        // Only a coordinate that was moved gets a new score position: pixel 798 at a zoom of 200
        // becomes 399. One already inside keeps its own value, free of rounding.
        nLogical = static_cast<LONG>(nPixel * 100 / dZoom);
    };
    clamp(record.ptPixel.x, record.ptLogical.x, rectInside.left, rectInside.right);
    clamp(record.ptPixel.y, record.ptLogical.y, rectInside.top, rectInside.bottom);
    if (m_pSelectionRect)
        m_pSelectionRect->MoveCorner(record);
    PaintSelectionRect();
}

// Opens its own paint on the editing DC, and asks for a DC only when there is a rectangle to draw.
void CScoreContext::PaintSelectionRect()
{
    CDC* pDC = m_pSelectionRect && m_pView != nullptr ? m_pView->GetEditingDC() : nullptr;
    if (pDC == nullptr)
        return;
    m_pPaint->BeginPaint(pDC, FALSE, FALSE);
    DrawSelectionRect();
    m_pPaint->EndPaint();
    m_pView->ReleaseEditingDC(pDC);
}

// Draws into the paint context as it stands, so a paint must already be open.
void CScoreContext::DrawSelectionRect()
{
    if (!m_pSelectionRect)
        return;
    const CRect rect = m_pSelectionRect->GetDragRect();
    m_pPaint->DrawRubberBand(&rect);
}

// Moves the insertion cursor to the pointer, or onto the picked object. It shows only in insert
// mode with a note tool active, no controller shown and the position within the current row.
void CScoreContext::TrackInsertionCursor(CPoint ptDevice)
{
    EnsureSynced();
    CInsertionCursor& cursor = *m_pInsertionCursor;
    // Hidden first, so each early return below leaves the cursor off.
    cursor.SetVisible(FALSE);
    const CToolPaletteState& tools = GetToolPaletteState();
    if (!tools.HasMode(CToolPaletteState::MODE_INSERT) || IsControllerShown() || !IsNoteToolActive(tools))
        return;
    if (ptDevice.x < 0 || ptDevice.y < 0)
        return;
    const double dZoom = m_pPaint->GetZoom() > 0 ? m_pPaint->GetZoom() : 100.0;
    CPoint ptScore(static_cast<int>(ptDevice.x * 100 / dZoom), static_cast<int>(ptDevice.y * 100 / dZoom));
    const CLayoutStaffRow* pRow = GetCurrentRow();
    if (pRow == nullptr)
        return;
    m_pPaint->SetCurrentStaff(pRow);
    const CDisplayItem* pObject = GetCurrentObject();
    // The object's right edge is relative to its row, so the row's left is added: 120 in a row
    // starting at 50 gives 166 after the inset. The device point is then worked out again from the
    // score point, as both are handed to the cursor.
    if (pObject != nullptr && pObject->GetChunk() != nullptr) {
        // The cursor snaps to the picked object.
        ptScore.x = pObject->GetRight() + pRow->GetLeft() - CURSOR_OBJECT_INSET;
        ptDevice = CPoint(static_cast<int>(ptScore.x * dZoom / 100), static_cast<int>(ptScore.y * dZoom / 100));
    } else if (tools.IsToolActive(TOOL_CLUSTER)) {
        cursor.SetEraseSkip(1);
        return;
    }
    if (ptScore.x < pRow->GetLeft() || ptScore.x > pRow->GetExtentRight())
        return;
    cursor.SetVisible(TRUE);
    cursor.SetNewPoints(ptDevice, ptScore);
    if (CDC* pDC = m_pView != nullptr ? m_pView->GetEditingDC() : nullptr) {
        cursor.DrawAtNew(pDC, pRow->GetLeft(), pRow, pRow->IsTablature());
        m_pView->ReleaseEditingDC(pDC);
    }
    // Kept last, once the cursor is drawn, so that the next erase finds it at these points. This
    // happens even when there was no DC to draw on.
    cursor.KeepNewPoints();
}

// Works on the cursor's old points, while RedrawInsertionCursor uses the new ones. Callers erase
// before they draw and redraw afterwards on the same DC; without a current row neither does
// anything.
void CScoreContext::EraseInsertionCursor(CDC* pDC)
{
    if (const CLayoutStaffRow* pRow = GetCurrentRow())
        m_pInsertionCursor->DrawAtOld(pDC, pRow->GetLeft(), pRow, pRow->IsTablature());
}

void CScoreContext::RedrawInsertionCursor(CDC* pDC)
{
    if (const CLayoutStaffRow* pRow = GetCurrentRow())
        m_pInsertionCursor->DrawAtNew(pDC, pRow->GetLeft(), pRow, pRow->IsTablature());
}

} // namespace tv
