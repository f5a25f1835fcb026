// The lane view's mouse: hit test and cursor, edge drags, rubber band, zoom
// clicks, shuttle drag, auto-scroll, double clicks and timing changes.

#include "MIDI/Editor/MidiViewBase.h"

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/WinApi/CursorFunctions.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/WinApi/WinUser.h"
#include "MIDI/Editor/MidiRect.h"
#include "MIDI/Editor/MidiSystemDialog.h"
#include "MIDI/Editor/MidiViewHelpers.h"
#include "MIDI/Jukebox.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiHint.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiPlayController.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Score/ScoreDocument.h"
#include "Score/ToolPaletteState.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"

#include <QCursor>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace tv {

namespace {

// Zoom clicks and small bands zoom by this factor.
constexpr double MIDI_ZOOM_STEP = 1.5;
// A zoom band at most this wide or high counts as a click.
constexpr int MIDI_ZOOM_CLICK_BAND = 5;
// An edge is hit from two pixels before it to one after.
constexpr int MIDI_EDGE_BEFORE = 2;
constexpr int MIDI_EDGE_AFTER = 1;
// These are the standard cursor numbers of the Windows API, which LoadCursorA takes with a null
// instance.
constexpr int MIDI_CURSOR_ARROW = 32512;
constexpr int MIDI_CURSOR_NWSE = 32642;
constexpr int MIDI_CURSOR_NESW = 32643;
constexpr int MIDI_CURSOR_WE = 32644;
constexpr int MIDI_CURSOR_NS = 32645;
constexpr int MIDI_CURSOR_MOVE = 32646;

// An edge at 100 is hit from 98 to 101, both included.
bool IsOnMidiEdge(int nCoordinate, int nEdge)
{
    return nCoordinate >= nEdge - MIDI_EDGE_BEFORE && nCoordinate <= nEdge + MIDI_EDGE_AFTER;
}

bool IsMidiZoomMode()
{
    return GetToolPaletteState().HasMode(CToolPaletteState::MODE_ZOOM);
}

// Cuts fractions as the painting does, so the area that reacts matches the area drawn.
CRect ScaledMidiRect(const CRect& rect, double dScaleX, double dScaleY)
{
    return CRect(static_cast<int>(rect.left * dScaleX), static_cast<int>(rect.top * dScaleY),
                 static_cast<int>(rect.right * dScaleX), static_cast<int>(rect.bottom * dScaleY));
}

} // namespace

// A zone is a set of side bits. Opposite corners share a diagonal cursor, and a set without a case
// of its own gets the arrow.
int CMidiViewBase::GetZoneCursor(int nZone)
{
    switch (nZone) {
    case ZONE_LEFT:
    case ZONE_RIGHT:
        return MIDI_CURSOR_WE;
    case ZONE_TOP:
    case ZONE_BOTTOM:
        return MIDI_CURSOR_NS;
    case ZONE_LEFT | ZONE_TOP:
    case ZONE_RIGHT | ZONE_BOTTOM:
        return MIDI_CURSOR_NWSE;
    case ZONE_TOP | ZONE_RIGHT:
    case ZONE_LEFT | ZONE_BOTTOM:
        return MIDI_CURSOR_NESW;
    case ZONE_MOVE:
        return MIDI_CURSOR_MOVE;
    default:
        return MIDI_CURSOR_ARROW;
    }
}

void CMidiViewBase::SetCursorById(int nID)
{
    if (QWidget* pViewport = GetViewport())
        SetCursor(LoadCursorA(nullptr, static_cast<WORD>(nID)), pViewport);
}

// Qt wants the tip's place in screen coordinates, so the last mouse point is mapped from the
// viewport.
void CMidiViewBase::ShowToolTip(const CString& strText)
{
    if (QWidget* pViewport = GetViewport())
        QToolTip::showText(pViewport->mapToGlobal(QPoint(m_ptLastMouse.x, m_ptLastMouse.y)),
                           QString::fromUtf8(strText.GetString()), pViewport);
}

bool CMidiViewBase::IsEditableEvent(const CMidiTrackEvent* pEvent)
{
    // The measure is tested first, so an event outside any measure is not asked for its track. A
    // null event ends up as not editable.
    const CMidiTrack* pTrack = pEvent != nullptr && pEvent->GetMeasure() != nullptr ? pEvent->GetTrack() : nullptr;
    return pTrack != nullptr && !pTrack->IsDrumTrack();
}

// These are the flags OnLButtonDown raises and EndDrag clears.
BOOL CMidiViewBase::IsTracking() const
{
    return m_bResizing || m_bRubberBand || m_bShuttleDrag;
}

// The step is half the pointer's distance outside the rows, cut to what is left to scroll;
// negative means left or up. A pointer 30 pixels past the right side with 10 left to scroll gives
// 10, not 15. One axis is served at a time, horizontal first, so a pointer off a corner scrolls
// vertically once the horizontal limit is reached.
CSize CMidiViewBase::GetAutoScrollDelta(CPoint point) const
{
    const CRect rectRows = GetRowsArea();
    const CPoint ptScroll = GetScrollPosition();
    const int nLimitX = GetScrollLimit(SB_HORZ);
    const int nLimitY = GetScrollLimit(SB_VERT);
    if (point.x <= rectRows.left && ptScroll.x > 0)
        return CSize(std::max(-ptScroll.x, (point.x - rectRows.left) / 2), 0);
    if (point.x >= rectRows.right && ptScroll.x < nLimitX)
        return CSize(std::min((point.x - rectRows.right) / 2, nLimitX - ptScroll.x), 0);
    if (point.y <= rectRows.top && ptScroll.y > 0)
        return CSize(0, std::max(-ptScroll.y, (point.y - rectRows.top) / 2));
    if (point.y >= rectRows.bottom && ptScroll.y < nLimitY)
        return CSize(0, std::min((point.y - rectRows.bottom) / 2, nLimitY - ptScroll.y));
    return CSize(0, 0);
}

// ---------------------------------------------------------------- hit test

BOOL CMidiViewBase::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (nHitTest != HTCLIENT)
        return CMidiScrView::OnSetCursor(pWnd, nHitTest, message);
    // The hit test resets m_nRowEdge and m_nBarEdge, which OnLButtonUp still needs to know what
    // was dragged, so it must not run during an edge drag. This message carries no point; the one
    // kept by OnMouseMove stands in.
    if (!m_bResizing)
        HitTestAt(m_ptLastMouse);
    return TRUE;
}

// Finds what lies under the point and leaves the answer in fields for the button handlers: an item
// in m_pHotRect with its zone, or an edge in m_nRowEdge or m_nBarEdge. For the edges -1 is none, 0
// is the border of the ruler or the headers, and n is the end of the nth row or bar counted from
// the first row or bar.
void CMidiViewBase::HitTestAt(CPoint point)
{
    if (m_pHotRect != nullptr)
        m_pHotRect->AddHighlight(FALSE);
    // Kept for the comparison at the end, which repaints both the old and the new item.
    m_pPrevHotRect = m_pHotRect;
    m_pHotRect = nullptr;
    m_nRowEdge = m_nBarEdge = -1;
    m_nHotZone = 0;
    // In zoom mode no item or edge becomes hot, and the palette's cursor is shown.
    if (IsMidiZoomMode()) {
        if (QWidget* pViewport = GetViewport())
            SetCursor(GetToolPaletteState().GetCursor(), pViewport);
        return;
    }
    int nCursor = MIDI_CURSOR_ARROW;
    const CPoint ptScroll = GetScrollPosition();
    // Client pixels become content pixels: x = 130 with a margin of 50 and a scroll of 200 is 280.
    const CPoint ptContent(point.x - m_nLeftMargin + ptScroll.x, point.y - m_nTopMargin + ptScroll.y);
    if (GetRowsArea().PtInRect(point)) {
        for (int nRow = std::max(0, GetFirstRow()); nRow < static_cast<int>(m_rows.size()) && m_pHotRect == nullptr;
             ++nRow) {
            for (const auto& pBar : m_rows[static_cast<size_t>(nRow)]) {
                CRect rectBar = ScaledMidiRect(*pBar, m_dScaleX, m_dScaleY);
                // Edges included, as the items' own test.
                rectBar.InflateRect(0, 0, 1, 1);
                if (!rectBar.PtInRect(ptContent))
                    continue;
                m_pHotRect = pBar->HitTest(ptContent.x, ptContent.y, m_dScaleX, m_dScaleY);
                if (m_pHotRect != nullptr)
                    break;
            }
        }
        if (m_pHotRect != nullptr) {
            m_pHotRect->AddHighlight(TRUE);
            // Zones matter for editable events shown in written time. Others are highlighted and
            // get a tip, but keep the arrow and zone 0.
            if (m_nTimeKind == CMidiTrackEvent::timeWritten && IsEditableEvent(m_pHotRect->GetObject())) {
                const CRect r = ScaledMidiRect(*m_pHotRect, m_dScaleX, m_dScaleY);
                const CMidiMeasureRect* pOwner = m_pHotRect->GetOwner();
                const CPoint ptBar = pOwner != nullptr ? ScaledMidiRect(*pOwner, m_dScaleX, m_dScaleY).TopLeft()
                                                       : CPoint(0, 0);
                // The item's rectangle counts from its bar, so the point is brought to the same
                // base before the sides are compared.
                const int x = ptContent.x - ptBar.x;
                const int y = ptContent.y - ptBar.y;
                int nZone = (x <= r.left + 2 ? ZONE_LEFT : 0) | (y <= r.top + 2 ? ZONE_TOP : 0)
                            | (x >= r.right - 2 ? ZONE_RIGHT : 0) | (y >= r.bottom - 2 ? ZONE_BOTTOM : 0);
                // A point off all sides moves the item. So does one near two opposite sides of a
                // thin item: from 10 to 13, x = 11 counts as left and as right.
                if (nZone == 0 || nZone == (ZONE_LEFT | ZONE_RIGHT) || nZone == (ZONE_TOP | ZONE_BOTTOM))
                    nZone = ZONE_MOVE;
                // Where the item goes on in another piece, this side is not its real end and
                // cannot be dragged to size it.
                if (m_pHotRect->GetLeftPiece() != nullptr && (nZone & ZONE_LEFT) != 0)
                    nZone = ZONE_MOVE;
                // The last branch reduces a corner to its left or right side, so left and top
                // together become left.
                if (m_pHotRect->GetRightPiece() != nullptr && (nZone & ZONE_RIGHT) != 0)
                    nZone = ZONE_MOVE;
                else if (nZone != ZONE_MOVE && (nZone & (ZONE_LEFT | ZONE_RIGHT)) != 0)
                    nZone &= ZONE_LEFT | ZONE_RIGHT;
                m_nHotZone = nZone;
                nCursor = GetZoneCursor(nZone);
            }
        }
    } else {
        if (IsOnMidiEdge(point.y, m_nTopMargin)) {
            m_nRowEdge = 0;
            nCursor = MIDI_CURSOR_NS;
        }
        if (point.x < m_nLeftMargin && point.y >= m_nTopMargin) {
            double dBottom = 0;
            // Adds up the heights as DrawGrid does, fraction included, so the edge that reacts
            // lies on the line drawn.
            for (int nRow = std::max(0, GetFirstRow()), n = 1; nRow < GetRowCount(); ++nRow, ++n) {
                dBottom += GetRowHeight(nRow) * m_dScaleY;
                if (IsOnMidiEdge(ptContent.y, static_cast<int>(dBottom))) {
                    m_nRowEdge = n;
                    nCursor = MIDI_CURSOR_NS;
                    break;
                }
            }
        }
        if (IsOnMidiEdge(point.x, m_nLeftMargin)) {
            m_nBarEdge = 0;
            nCursor = MIDI_CURSOR_WE;
        }
        // The bars the ruler makes up past the part have no rectangles, so their lines cannot be
        // dragged.
        if (point.y < m_nTopMargin && point.x >= m_nLeftMargin && HasFirstRow()) {
            const auto& rects = GetRowRects(GetFirstRow());
            for (size_t i = 0; i < rects.size(); ++i) {
                if (IsOnMidiEdge(ptContent.x, static_cast<int>(rects[i]->right * m_dScaleX))) {
                    // Counted from 1, as 0 is the border of the headers. OnLButtonUp takes the 1
                    // off again.
                    m_nBarEdge = static_cast<int>(i) + 1;
                    nCursor = MIDI_CURSOR_WE;
                    break;
                }
            }
        }
    }
    // Without a change of item there is no new tip and no repaint, which matters because this runs
    // with each cursor message outside an edge drag.
    if (m_pHotRect != m_pPrevHotRect) {
        if (m_pHotRect != nullptr)
            ShowToolTip(GetToolTipText(m_pHotRect));
        CRect rectChanged;
        // Either item may be null. The union of an empty rectangle with another is the other, so
        // one item alone works too.
        for (const CMidiRect* pItem : {m_pPrevHotRect, m_pHotRect}) {
            if (pItem != nullptr)
                rectChanged.UnionRect(rectChanged, UnitsToDeviceRect(pItem->GetBounds()));
        }
        if (!rectChanged.IsRectEmpty())
            InvalidateRect(&rectChanged);
    }
    SetCursorById(nCursor);
}

// ---------------------------------------------------------------- buttons

void CMidiViewBase::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Chooses the kind of drag, in this order: zoom band, edge, shuttle, selection band. The edge
    // test relies on what the latest HitTestAt found. Start and current point begin equal, so a
    // click without a move leaves an empty band.
    m_ptDragStart = m_ptDragCur = point;
    const bool bInRows = GetRowsArea().PtInRect(point) != FALSE;
    if (IsMidiZoomMode()) {
        if (bInRows) {
            m_bRubberBand = m_bFirstMove = true;
            SetCapture();
        }
    } else if (m_nRowEdge >= 0 || m_nBarEdge >= 0) {
        m_bResizing = m_bFirstMove = true;
        SetCapture();
    } else if (IsShuttleOn() && point.x > m_nLeftMargin) {
        CMidi* pMidi = GetMidi();
        if (pMidi != nullptr && !IsJukeboxPlaying()) {
            // Playback of another kind is stopped first; from here on the position follows the
            // pointer.
            if (!pMidi->IsPlayingPositionDriven()) {
                pMidi->Stop();
                pMidi->PlayPositionDriven();
            }
            pMidi->GetPlayController(FALSE)->MoveTo(DeviceToUnitsPoint(point).x);
            m_bShuttleDrag = true;
            SetCapture();
        }
    } else if (bInRows && m_nTimeKind == CMidiTrackEvent::timeWritten) {
        // A selection band starts just in written time; in other views a press in the rows begins
        // no drag.
        m_bRubberBand = m_bFirstMove = true;
        SetCapture();
    }
    CMidiScrView::OnLButtonDown(nFlags, point);
    // A pointer resting outside the rows sends no moves, so the timer keeps the band or shuttle
    // scrolling. Edge drags do without it.
    if (m_bRubberBand || m_bShuttleDrag)
        SetTimer(AUTO_SCROLL_TIMER, 0, nullptr);
}

void CMidiViewBase::OnMouseMove(UINT nFlags, CPoint point)
{
    // Stored before anything else, as the hit test, the tip and the drag feedback all read it.
    m_ptLastMouse = point;
    if (m_pPart != nullptr) {
        const int nTick = DeviceToUnitsPoint(point).x;
        CFrameWnd* pFrame = GetParentFrame();
        CStatusBarMac* pBar = pFrame != nullptr ? pFrame->FindStatusBar() : nullptr;
        // Left of the first tick there is no time to show, so the pane keeps its text.
        if (pBar != nullptr && nTick >= 0)
            pBar->SetPaneText(TIME_PANE, m_pPart->FormatTime(nTick), TRUE);
    }
    if (m_bRubberBand || m_bResizing) {
        const CSize sizeDelta = GetAutoScrollDelta(point);
        if (m_bRubberBand && (sizeDelta.cx != 0 || sizeDelta.cy != 0)) {
            // The band's start stays on the content it began at.
            const CPoint ptBefore = GetScrollPosition();
            OnScrollBy(sizeDelta, TRUE);
            // The start moves by the distance really scrolled, not by the step asked for: from 100
            // to 115 it shifts 15 pixels to the left.
            const CPoint ptAfter = GetScrollPosition();
            m_ptDragStart.Offset(ptBefore.x - ptAfter.x, ptBefore.y - ptAfter.y);
            UpdateWindow();
        } else if (m_bResizing) {
            // An edge drag does not scroll the view. The point is pulled back by the step instead,
            // and m_ptDragCur gets the result.
            point.Offset(-sizeDelta.cx, -sizeDelta.cy);
        }
        // From here on DrawTrackingFeedback draws its second edge line as well.
        m_bFirstMove = false;
        m_ptDragCur = point;
        Invalidate();
    } else if (m_bShuttleDrag) {
        const CSize sizeDelta = GetAutoScrollDelta(point);
        if (sizeDelta.cx != 0 || sizeDelta.cy != 0) {
            OnScrollBy(sizeDelta, TRUE);
            // After a scroll by 15 the point goes back by 15, so the scrub goes to the tick that
            // was under the pointer before the scroll.
            point.Offset(-sizeDelta.cx, -sizeDelta.cy);
            Invalidate();
        }
        // Playback may have ended during the drag, so its state is asked again with each move.
        if (CMidi* pMidi = GetMidi(); pMidi != nullptr && pMidi->IsPlayingPositionDriven())
            pMidi->GetPlayController(FALSE)->ScrubTo(DeviceToUnitsPoint(point).x);
    }
    CMidiScrView::OnMouseMove(nFlags, point);
}

// The common end of every drag. The capture is released just when this view holds it, and the
// repaint wipes the feedback lines.
void CMidiViewBase::EndDrag()
{
    KillTimer(AUTO_SCROLL_TIMER);
    m_bResizing = m_bFirstMove = m_bRubberBand = m_bShuttleDrag = false;
    if (GetCapture() == this)
        ReleaseCapture();
    Invalidate();
}

void CMidiViewBase::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Stopped first, so no timer step can move the start or scroll while the result is worked out.
    KillTimer(AUTO_SCROLL_TIMER);
    // The band reaches to the last move, while d below measures to the point of release. The drag
    // may have gone up or left, hence the normalizing.
    CRect rectBand(m_ptDragStart.x, m_ptDragStart.y, m_ptDragCur.x, m_ptDragCur.y);
    rectBand.NormalizeRect();
    const CSize d(point.x - m_ptDragStart.x, point.y - m_ptDragStart.y);
    const bool bZoom = IsMidiZoomMode();
    CMidi* pMidi = GetMidi();
    if (m_bResizing && HasFirstRow()) {
        double dScaleX = m_dScaleX;
        // Ruler and header sizes are no scales, so these two branches drop m_bResizing to pass by
        // SetScales below.
        if (m_nRowEdge == 0) {
            SetRulerHeight(m_nTopMargin + d.cy);
            m_bResizing = false;
        } else if (m_nBarEdge == 0) {
            SetHeaderWidth(m_nLeftMargin + d.cx);
            m_bResizing = false;
        } else if (m_nBarEdge > 0) {
            // The dragged edge ends the bar rectangle; one ending at tick 0
            // has no scale to give.
            const auto& rects = GetRowRects(GetFirstRow());
            if (m_nBarEdge <= static_cast<int>(rects.size())) {
                const int nEnd = rects[static_cast<size_t>(m_nBarEdge - 1)]->right;
                // The new scale puts the edge where it was dropped. An end at tick 1920 and scale
                // 0.25 lies at 480; dragged by 96 it gives 576 / 1920 = 0.3. The scale counts for
                // the whole view, not for this bar alone.
                if (nEnd > 0)
                    dScaleX = (static_cast<int>(nEnd * m_dScaleX) + d.cx) / static_cast<double>(nEnd);
            }
        } else if (m_nRowEdge > 0) {
            // Edge n ends the nth row from the first one. The pixels dragged are divided by the
            // scale, so 30 pixels at 1.5 add 20 units.
            const int nRow = GetFirstRow() + m_nRowEdge - 1;
            SetRowHeight(nRow, GetRowHeight(nRow) + static_cast<int>(d.cy / m_dScaleY));
        }
        if (m_bResizing)
            SetScales(dScaleX, m_dScaleY);
        Invalidate();
    } else if (m_bRubberBand && (bZoom ? rectBand.Width() > MIDI_ZOOM_CLICK_BAND
                                             && rectBand.Height() > MIDI_ZOOM_CLICK_BAND
                                       : m_ptDragCur != m_ptDragStart)) {
        // A zoom band has to be over 5 pixels both ways to get here; a smaller one falls through
        // to the click zoom below. A selection band just has to differ from a point.
        if (bZoom) {
            ZoomToBand(rectBand);
        } else if (m_nTimeKind == CMidiTrackEvent::timeWritten) {
            // The marks are set before the views are told, so they repaint with the new selection.
            // The null sender includes this view.
            SelectInRect(rectBand);
            if (CDocument* pDoc = GetDocument())
                pDoc->UpdateAllViews(nullptr, 10, nullptr);
        }
    } else if (bZoom) {
        ZoomBy(MIDI_ZOOM_STEP, point);
    } else if (m_bShuttleDrag) {
        if (pMidi != nullptr && pMidi->IsPlayingPositionDriven()) {
            CMidiPlayController* pController = pMidi->GetPlayController(FALSE);
            // The position is read before Stop and set again after it, so playback stays where the
            // drag left it. The controller has to outlive Stop for this.
            const int nReached = pController->GetPosition();
            pMidi->Stop();
            pController->MoveTo(nReached);
        }
    } else if (pMidi != nullptr) {
        // A plain click without a drag: the cursor goes to its tick and the selection is dropped.
        PlaceCursor(DeviceToUnitsPoint(point).x);
        pMidi->UnmarkAll(TRUE);
        if (CDocument* pDoc = GetDocument())
            pDoc->UpdateAllViews(nullptr, 10, nullptr);
    }
    // The branches above read the drag flags, so they are cleared after them.
    EndDrag();
    CMidiScrView::OnLButtonUp(nFlags, point);
}

void CMidiViewBase::OnRButtonUp(UINT nFlags, CPoint point)
{
    // The inverse of the left click's factor, so a right click takes back one zoom step.
    if (IsMidiZoomMode())
        ZoomBy(1 / MIDI_ZOOM_STEP, point);
    else
        CMidiScrView::OnRButtonUp(nFlags, point);
}

void CMidiViewBase::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != AUTO_SCROLL_TIMER) {
        CMidiScrView::OnTimer(nIDEvent);
        return;
    }
    QWidget* pViewport = GetViewport();
    if (pViewport == nullptr)
        return;
    // A timer message brings no mouse point, so the real pointer position is asked for and mapped
    // into the viewport.
    const QPoint pos = pViewport->mapFromGlobal(QCursor::pos());
    const CPoint point(pos.x(), pos.y());
    const CSize sizeDelta = GetAutoScrollDelta(point);
    // Goes through OnMouseMove, so scrolling by timer does the same as a move. Inside the rows the
    // step is zero and the timer does nothing.
    if (sizeDelta.cx != 0 || sizeDelta.cy != 0)
        OnMouseMove(0, point);
}

void CMidiViewBase::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    // The base class scrolls first, so the position read below is the new one.
    CMidiScrView::OnHScroll(nSBCode, nPos, pScrollBar);
    const IPropertiesOwner* pSettings = GetSettings();
    if (m_pPart != nullptr && pSettings != nullptr && pSettings->GetBool(PROPERTY_MIDI_SYNCHRONIZE)) {
        // The tick at the left side of the view: 300 pixels at scale 0.25 are tick 1200.
        const int nTick = static_cast<int>(GetScrollPosition().x / m_dScaleX);
        CDocument* pDoc = GetDocument();
        if (nTick >= 0 && pDoc != nullptr) {
            // The hint lives on the stack and is valid during the call alone, so a view must not
            // keep it. Passing this as sender leaves out the view that scrolled.
            CSynchronizeHint hint(m_pPart->GetObjectId(), nTick);
            pDoc->UpdateAllViews(this, CMidiHint::synchronize, &hint);
        }
    }
    Invalidate();
}

// ---------------------------------------------------------------- double click

void CMidiViewBase::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (IsMidiZoomMode() || IsTracking()) {
        CMidiScrView::OnLButtonDblClk(nFlags, point);
        return;
    }
    // The corner above the headers and left of the ruler opens the global settings.
    if (point.x < m_nLeftMargin && point.y < m_nTopMargin) {
        OnGlobalSettings();
        return;
    }
    CMidiTrackEvent* pEvent = m_pHotRect != nullptr ? m_pHotRect->GetObject() : nullptr;
    if (point.x >= m_nLeftMargin && m_nTimeKind == CMidiTrackEvent::timeWritten && IsEditableEvent(pEvent)) {
        const bool bProgramChange = dynamic_cast<CMidiPChRect*>(m_pHotRect) != nullptr;
        const bool bInRuler = point.y < m_nTopMargin;
        if (bProgramChange == bInRuler) {
            EditMidiEventProperties(this, pEvent, nullptr, TRUE);
            return;
        }
    }
    // A double click in the ruler that opened no event goes to the bar under it.
    if (point.x >= m_nLeftMargin && point.y < m_nTopMargin)
        OnMeasureProperties(point);
}

void CMidiViewBase::OnMeasureProperties(CPoint point)
{
    if (!HasFirstRow())
        return;
    // The ruler scrolls sideways, so the scroll is added but no vertical part is needed.
    const int x = point.x - m_nLeftMargin + GetScrollPosition().x;
    const auto& rects = GetRowRects(GetFirstRow());
    for (size_t i = 0; i < rects.size(); ++i) {
        const CMidiMeasureRect& rect = *rects[i];
        // The left edge belongs to the bar and the right one does not, so a shared edge picks the
        // later bar. A point past the part finds no bar and nothing opens.
        if (x < static_cast<int>(rect.left * m_dScaleX) || x >= static_cast<int>(rect.right * m_dScaleX))
            continue;
        CMidiSystem* pBar = GetRectBar(static_cast<int>(i));
        CMidi* pMidi = GetMidi();
        COperationManager* pManager = pMidi != nullptr ? pMidi->GetOperationManager() : nullptr;
        if (rect.GetMeasure() == nullptr || pBar == nullptr || pManager == nullptr)
            return;
        CMidiSystemDialog::EditBar(pBar, GetRowMeasure(pBar, -1), m_pPart, this);
        return;
    }
}

// ---------------------------------------------------------------- selection and timing

void CMidiViewBase::SelectInRect(const CRect& rect)
{
    if (m_pPart == nullptr)
        return;
    const int nVisibleRight = GetVisibleContent().right;
    // Stays at INT_MAX when the band meets no event, which the cursor placement at the end tests.
    int nEarliest = INT_MAX;
    for (int nRow = std::max(0, GetFirstRow()); nRow < static_cast<int>(m_rows.size()); ++nRow) {
        for (const auto& pBar : m_rows[static_cast<size_t>(nRow)]) {
            if (static_cast<int>(pBar->left * m_dScaleX) > nVisibleRight)
                break;
            for (int i = 0; i < pBar->GetItemCount(); ++i) {
                CMidiRect* pItem = pBar->GetItem(i);
                CMidiTrackEvent* pEvent = pItem->GetObject();
                CRect rectMeet;
                // Both rectangles are in client pixels. Touching with any part is enough; the item
                // need not lie inside the band.
                if (pEvent == nullptr || !rectMeet.IntersectRect(UnitsToDeviceRect(pItem->GetBounds()), rect))
                    continue;
                // Marks are added here and none are taken away, so events marked earlier stay
                // marked.
                pEvent->Mark();
                const int nStart = m_nTimeKind == CMidiTrackEvent::timeWritten ? pEvent->GetAbsoluteWrittenTime()
                                                                               : pEvent->GetAbsoluteTime();
                nEarliest = std::min(nEarliest, nStart);
            }
        }
    }
    // With events starting at 960 and 480 the cursor goes to 480. With none it goes to the band's
    // left side.
    PlaceCursor(nEarliest != INT_MAX ? nEarliest : DeviceToUnitsPoint(rect.TopLeft()).x);
}

// Sets a start, an end or a new place, as nStepId says. nTick is absolute in the view's time kind,
// and for a duration it is the wanted end. TRUE comes back just when something was changed.
BOOL CMidiViewBase::ChangeEventTiming(CMidiTrackEvent* pEvent, UINT nStepId, int nTick)
{
    if (pEvent == nullptr || pEvent->GetMeasure() == nullptr)
        return FALSE;
    auto* pNote = EventCast<CMidiNote>(pEvent);
    if (pNote != nullptr) {
        // A tied note is changed as a whole, so any piece of it leads to the first one. pEvent
        // follows, as the start time and the instrument are taken from it.
        pNote = pNote->GetFirstTiedPiece();
        pEvent = pNote;
    }
    CMidiTrack* pTrack = pEvent->GetTrack();
    CMidi* pMidi = GetMidi();
    COperationManager* pManager = pMidi != nullptr ? pMidi->GetOperationManager() : nullptr;
    // A staff's notes change through the score, which is not notated again
    // from its MIDI measures.
    if (pManager == nullptr || pTrack == nullptr || pTrack->GetStaff() != nullptr)
        return FALSE;
    const int c = m_nTimeKind == CMidiTrackEvent::timeWritten ? pEvent->GetAbsoluteWrittenTime()
                                                              : pEvent->GetAbsoluteTime();
    // The length of the whole tied chain; other events count as having none.
    const int d = pNote != nullptr ? pNote->GetTotalDuration(m_nTimeKind) : 0;
    BOOL bChanged = FALSE;
    switch (nStepId) {
    case IDS_CHANGE_NOTE_START_TIME:
        if (nTick == c)
            break;
        if (pNote == nullptr) {
            pEvent->SetTime(pManager, nTick);
        } else {
            // A start at or past the end would leave no note.
            if (c + d - nTick <= 0)
                break;
            // The end stays in place: a note at 960 with 480 ticks, started at 1080 instead, gets
            // 360 and still ends at 1440.
            pNote->SetTimeAndDuration(pManager, nTick, c + d - nTick);
        }
        bChanged = TRUE;
        break;
    case IDS_CHANGE_NOTE_DURATION:
        // For a note at 960 with 480 ticks, 1440 is the present end and changes nothing, 1680
        // gives a duration of 720, and 960 or less is refused.
        if (pNote == nullptr || nTick == c + d || nTick - c <= 0)
            break;
        pNote->SetTotalDuration(pManager, nTick - c);
        bChanged = TRUE;
        break;
    case IDS_MOVE_NOTE_PITCH_TIME:
        if (nTick == c)
            break;
        // A move keeps the duration, so the end shifts with the start.
        if (pNote != nullptr)
            pNote->SetTimeAndDuration(pManager, nTick, d);
        else
            pEvent->SetTime(pManager, nTick);
        bChanged = TRUE;
        break;
    default:
        break;
    }
    if (bChanged)
        pEvent->SyncInstrument(pManager);
    return bChanged;
}

} // namespace tv
