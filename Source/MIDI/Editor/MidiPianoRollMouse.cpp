// The piano roll's mouse: note drags (start, duration, velocity, pitch and
// time), drawing new notes with the right button, and the keyboard preview.

#include "MIDI/Editor/MidiPianoRoll.h"

#include "Mac/MacMFC/Document/Document.h"
#include "MIDI/Editor/MidiRect.h"
#include "MIDI/Editor/MidiViewHelpers.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPreviewNote.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Score/ToolPaletteState.h"
#include "Undo/OperationManager.h"

#include <QToolTip>

#include <algorithm>

namespace tv {

namespace {

// The keyboard's preview note: two ticks, held until the button is released.
constexpr int PIANO_PREVIEW_TICKS = 2;
// Each drawn note starts at this velocity, since the drawing drag sets only the key, start and
// end.
constexpr int PIANO_NEW_NOTE_VELOCITY = 85;
// Also the upper limit for velocity in FollowVelocity, as MIDI keys and velocities both run from 0
// to 127.
constexpr int PIANO_MAX_KEY = 127;
// Channels count from 0 here, so 9 is what General MIDI calls channel 10, the drum channel.
constexpr int PIANO_PERCUSSION_CHANNEL = 9;

bool IsPianoZoomMode()
{
    return GetToolPaletteState().HasMode(CToolPaletteState::MODE_ZOOM);
}

// The first melodic channel no instrument plays on; 0 when all are taken.
int FreeMidiChannel(CMidi& midi)
{
    // With instruments on channels 0 to 8 the answer is 10, because 9 is passed over even when no
    // instrument uses it.
    for (int nChannel = 0; nChannel < 16; ++nChannel) {
        if (nChannel != PIANO_PERCUSSION_CHANNEL && midi.GetInstrumentSet().FindByChannel(nChannel) == nullptr)
            return nChannel;
    }
    return 0;
}

int ClampKey(int nKey)
{
    return std::clamp(nKey, 0, PIANO_MAX_KEY);
}

} // namespace

int CMidiPianoRoll::KeyFromY(int y) const
{
    // Only y matters, so the header width merely serves as an x for the conversion. A unit y of
    // 17152 is row 67, which is key 60. Above the top row the division rounds towards zero, so -1
    // to -255 still give 127 and -256 gives 128; callers clamp the result or test y themselves.
    return PIANO_MAX_KEY - DeviceToUnitsPoint(CPoint(GetHeaderWidth(), y)).y / KEY_HEIGHT;
}

bool CMidiPianoRoll::CanEditWithMouse() const
{
    // The drags compare and commit written ticks, so x must stand for written time too. Zooming,
    // shuttling and tracking claim the mouse for themselves.
    return m_pTrack != nullptr && m_nTimeKind == CMidiTrackEvent::timeWritten && !m_pTrack->IsDrumTrack()
           && !IsPianoZoomMode() && !IsShuttleOn() && !IsTracking();
}

void CMidiPianoRoll::UpdateDocumentViews(LPARAM lHint)
{
    // With a null sender no view is left out, so this one is updated along with the others.
    if (CDocument* pDoc = GetDocument())
        pDoc->UpdateAllViews(nullptr, lHint, nullptr);
}

CRect CMidiPianoRoll::NoteUnits(CMidiNote* pNote) const
{
    const CMidiRect* pItem = pNote != nullptr ? pNote->FindItemRect(static_cast<const CMidiView*>(this)) : nullptr;
    return pItem != nullptr ? pItem->GetBounds() : CRect();
}

CMidiNote* CMidiPianoRoll::FindDraggedNote() const
{
    if (m_pTrack == nullptr || m_drag.pNote == nullptr)
        return nullptr;
    // The same note while it is still in the track; a note of the score
    // may have been made anew at the same place with the key it was given.
    CMidiNote* pFound = nullptr;
    // The stored pointer may belong to a note that a change has already replaced, so it is only
    // compared by address and not followed. The search runs on after a match by place, because the
    // very same note further along takes precedence.
    for (CMidiTrackEvent* pEvent = m_pTrack->GetNextEvent(nullptr); pEvent != nullptr;
         pEvent = m_pTrack->GetNextEvent(pEvent)) {
        auto* pNote = EventCast<CMidiNote>(pEvent);
        if (pNote == nullptr)
            continue;
        if (pNote == m_drag.pNote)
            return pNote;
        // A drag starts from the first tied piece, so later pieces are no candidates. The key and
        // start tick in m_drag must therefore be kept up to date by whoever changes the note.
        if (pFound == nullptr && pNote->GetPrevPiece() == nullptr && pNote->GetKey() == m_drag.nKey
            && pNote->GetAbsoluteWrittenTime() == m_drag.nPieceTick)
            pFound = pNote;
    }
    return pFound;
}

void CMidiPianoRoll::ClearDrag()
{
    // Takes back what the start of a drag set up: timer, drag state, mouse capture and feedback.
    // It does not close the undo operation, so a left-button drag must call EndOperation before
    // coming here.
    KillTimer(AUTO_SCROLL_TIMER);
    m_drag = Drag();
    if (GetCapture() == this)
        ReleaseCapture();
    SetDragFeedbackDevice(CRect(), CRect(), CRect(), CSize(0, 0));
}

// ---------------------------------------------------------------- keyboard

void CMidiPianoRoll::PreviewKeyAt(CPoint point)
{
    if (m_pTrack == nullptr || point.x >= GetHeaderWidth())
        return;
    const CPoint ptUnits = DeviceToUnitsPoint(CPoint(GetHeaderWidth(), point.y));
    int nKey = PIANO_MAX_KEY - ptUnits.y / KEY_HEIGHT;
    // The test of y is needed besides the key range: a y of -100 divides to row 0 and would
    // otherwise sound key 127 from above the keyboard.
    if (ptUnits.y < 0 || nKey < 0 || nKey > PIANO_MAX_KEY)
        return;
    // The right quarter of a black key belongs to the white key beside it.
    if (IsBlackKey(nKey) && point.x > GetHeaderWidth() * 3 / 4) {
        // Keys rise towards the top, so the upper half leads to the next higher key. With a header
        // 100 wide, a press at x 80 on key 61 sounds 62 in the upper half of its row and 60 in the
        // lower.
        const bool bUpperHalf = ptUnits.y % KEY_HEIGHT < KEY_HEIGHT / 2;
        nKey = ClampKey(bUpperHalf ? nKey + 1 : nKey - 1);
    }
    // Moving within one key does not strike it again. The press sets m_nPreviewKey to -1, so the
    // first key does sound.
    if (nKey == m_nPreviewKey)
        return;
    m_nPreviewKey = nKey;
    PlayPreviewNote(nKey, PIANO_PREVIEW_TICKS, m_pTrack, true);
}

// ---------------------------------------------------------------- left button

bool CMidiPianoRoll::StartEventDrag(CPoint point)
{
    CMidiRect* pItem = GetHotRect();
    CMidiMeasure* pMeasure = pItem != nullptr && pItem->GetObject() != nullptr ? pItem->GetObject()->GetMeasure()
                                                                               : nullptr;
    CMidi* pMidi = GetMidi();
    COperationManager* pManager = pMidi != nullptr ? pMidi->GetOperationManager() : nullptr;
    auto* pNote = pMeasure != nullptr ? EventCast<CMidiNote>(pItem->GetObject()) : nullptr;
    // Anything but a note is refused here before an operation is begun, and the press goes on to
    // the base class.
    if (pNote == nullptr || pManager == nullptr)
        return false;
    UINT nOperation = 0;
    switch (GetHotZone()) {
    case ZONE_LEFT:
        nOperation = IDS_CHANGE_NOTE_START_TIME;
        break;
    case ZONE_TOP:
    case ZONE_BOTTOM:
        nOperation = IDS_CHANGE_NOTE_VELOCITY;
        break;
    case ZONE_RIGHT:
        nOperation = IDS_CHANGE_NOTE_DURATION;
        break;
    case ZONE_MOVE:
        nOperation = IDS_MOVE_NOTE_PITCH_TIME;
        break;
    default:
        return false;
    }
    // Whichever piece of a tied note was pressed, the drag works on the whole chain: its first
    // start, its total duration and the rectangle around its pieces.
    pNote = pNote->GetFirstTiedPiece();
    const CRect rectItem = UnitsToDeviceRect(NoteUnits(pNote));
    const int s = pNote->GetAbsoluteWrittenTime();
    const int d = pNote->GetTotalDuration(CMidiTrackEvent::timeWritten);
    m_drag = Drag();
    m_drag.pEvent = pNote;
    m_drag.pNote = pNote;
    m_drag.nOperation = nOperation;
    m_drag.nZone = GetHotZone();
    m_drag.nKey = pNote->GetKey();
    m_drag.nPieceTick = s;
    // Where in the note the mouse took hold. FollowPitch subtracts it, so that the note's left
    // edge does not jump to the mouse.
    m_drag.ptGrab = CPoint(point.x - rectItem.left, point.y - rectItem.top);
    m_drag.ptReference = point;
    m_drag.bFirstMove = true;
    const bool bDuration = nOperation == IDS_CHANGE_NOTE_DURATION;
    // nCurrent is the edge that moves and nFixed the opposite one. For a note at tick 480 lasting
    // 240, a duration drag moves 720 against 480, while a start drag moves 480 against 720. A
    // pitch and time drag uses nCurrent as the new start.
    m_drag.nStart = m_drag.nCurrent = bDuration ? s + d : s;
    m_drag.nFixed = bDuration ? s : s + d;
    // The operation stays open across mouse moves, which is what makes the whole drag one undo
    // step. CommitEventDrag closes it, or FollowPitch when the note leaves the layout.
    pManager->BeginOperation(nOperation);
    return true;
}

void CMidiPianoRoll::OnLButtonDown(UINT nFlags, CPoint point)
{
    // CanEditWithMouse is not asked, so the keyboard also sounds for a drum track or while another
    // kind of time is shown. A press on a row or bar edge is left to the base class.
    if (m_pTrack != nullptr && !IsPianoZoomMode() && point.x < GetHeaderWidth() && point.y >= GetRulerHeight()
        && GetRowEdge() < 0 && GetBarEdge() < 0) {
        m_bPreview = true;
        m_nPreviewKey = -1;
        PreviewKeyAt(point);
        SetCapture();
        return;
    }
    if (CanEditWithMouse() && GetHotRect() != nullptr && GetHotZone() != 0 && StartEventDrag(point)) {
        SetCapture();
        QToolTip::hideText();
        SetTimer(AUTO_SCROLL_TIMER, 0, nullptr);
        return;
    }
    CMidiViewBase::OnLButtonDown(nFlags, point);
}

void CMidiPianoRoll::FollowVelocity(CPoint point)
{
    CMidiNote* pNote = FindDraggedNote();
    CMidi* pMidi = GetMidi();
    COperationManager* pManager = pMidi != nullptr ? pMidi->GetOperationManager() : nullptr;
    if (pNote == nullptr || pManager == nullptr)
        return;
    const int nVelocity = pNote->GetVelocity();
    // The mouse distance since the reference, in model units and positive upwards. At a vertical
    // scale of 0.5, ten pixels up give 20, taking a velocity of 85 to 105 at the top edge.
    const int dy = static_cast<int>((m_drag.ptReference.y - point.y) / GetScaleY());
    // The bottom edge works the other way round: pulling it down makes dy negative and so raises
    // the velocity.
    const int nValue = m_drag.nZone == ZONE_TOP ? nVelocity + dy : nVelocity - dy;
    // Past the limits the reference stays where the limit was reached, so
    // that moving back turns the value round at once.
    if (nValue >= 0 && nValue <= PIANO_MAX_KEY)
        m_drag.ptReference = point;
    const int nClamped = std::clamp(nValue, 0, PIANO_MAX_KEY);
    if (nClamped == nVelocity)
        return;
    // The velocity goes into the note on every move, inside the open operation, so the next move
    // starts from the value already changed.
    pNote->ChangeNote(pManager, pNote->GetKey(), nClamped);
    // The note may have been made anew by the change.
    m_drag.pNote = FindDraggedNote();
    if (m_drag.pNote != nullptr) {
        m_drag.pEvent = m_drag.pNote;
        m_drag.pNote->FlushMeasure();
    }
    UpdateDocumentViews(0);
}

// Moves only the feedback rectangle. The note keeps its timing until CommitEventDrag applies
// nCurrent on release.
void CMidiPianoRoll::FollowTime(CPoint point, CSize sizeScroll)
{
    CMidiNote* pNote = FindDraggedNote();
    if (pNote == nullptr)
        return;
    // The point is shifted by the auto-scroll distance before it is turned into a time, and
    // SetDragFeedback receives the same distance.
    point.Offset(sizeScroll.cx, sizeScroll.cy);
    const CRect rectUnits = NoteUnits(pNote);
    CRect rectOld = rectUnits;
    CRect rectNew = rectUnits;
    if (m_drag.nOperation == IDS_CHANGE_NOTE_START_TIME) {
        // A start at or past the fixed end is refused and the last good one kept, so the note
        // cannot shrink to nothing. With the end at 720, a snapped 730 leaves nCurrent as it was.
        int o = std::max(0, SnapTime(this, DeviceToUnitsPoint(point).x, m_drag.nStart));
        if (o >= m_drag.nFixed)
            o = m_drag.nCurrent;
        rectOld.left = m_drag.nCurrent;
        rectNew.left = o;
        m_drag.nCurrent = o;
    } else {
        int o = SnapTime(this, DeviceToUnitsPoint(point).x, m_drag.nStart);
        if (o <= m_drag.nFixed)
            o = m_drag.nCurrent;
        rectOld.right = m_drag.nCurrent;
        rectNew.right = o;
        m_drag.nCurrent = o;
    }
    // On the first move there is no earlier feedback to replace, hence the empty old rectangle.
    SetDragFeedback(m_drag.bFirstMove ? CRect() : rectOld, rectNew, sizeScroll);
}

bool CMidiPianoRoll::FollowPitch(CPoint point)
{
    CMidiNote* pNote = FindDraggedNote();
    CMidi* pMidi = GetMidi();
    COperationManager* pManager = pMidi != nullptr ? pMidi->GetOperationManager() : nullptr;
    if (pNote == nullptr || pManager == nullptr)
        return false;
    const int nKey = ClampKey(KeyFromY(point.y));
    if (nKey != pNote->GetKey()) {
        // Pitch is changed in the note at once, while the time shift waits for the release.
        pNote->ChangeNote(pManager, nKey, pNote->GetVelocity());
        // Must be set before the search below, which finds a note made anew by its new key.
        m_drag.nKey = nKey;
        pNote = FindDraggedNote();
        if (pNote != nullptr) {
            pNote->FlushMeasure();
            PlayPreviewNote(nKey, pNote->GetTotalDuration(CMidiTrackEvent::timeWritten) / 2, pNote->GetInstrument(),
                            false);
        }
        m_drag.pNote = pNote;
        m_drag.pEvent = pNote;
        UpdateDocumentViews(0);
        if (pNote == nullptr || pNote->FindItemRect(static_cast<const CMidiView*>(this)) == nullptr) {
            // The note left the layout: what was changed so far stays.
            pManager->EndOperation();
            // The operation is closed first, as ClearDrag does not do it. With the drag state
            // gone, the later button release passes to the base class.
            ClearDrag();
            return false;
        }
        // The views were just updated for the new pitch, so the next feedback starts afresh
        // without an old rectangle.
        m_drag.bFirstMove = true;
    }
    const CSize sizeScroll = GetAutoScrollDelta(point);
    point.Offset(sizeScroll.cx, sizeScroll.cy);
    const int u = std::max(0, SnapTime(this, DeviceToUnitsPoint(CPoint(point.x - m_drag.ptGrab.x, point.y - m_drag.ptGrab.y)).x, m_drag.nStart));
    const CRect rectUnits = NoteUnits(pNote);
    CRect rectOld = rectUnits;
    // The item still lies at the note's unchanged start, so the previous feedback is rebuilt from
    // nCurrent. With the item at 480 and nCurrent at 600, it is shifted by 120.
    rectOld.OffsetRect(m_drag.nCurrent - rectUnits.left, 0);
    CRect rectNew = rectUnits;
    rectNew.OffsetRect(u - rectUnits.left, 0);
    SetDragFeedback(m_drag.bFirstMove ? CRect() : rectOld, rectNew, sizeScroll);
    m_drag.nCurrent = u;
    return true;
}

void CMidiPianoRoll::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_drag.nOperation == 0) {
        if (m_bPreview) {
            PreviewKeyAt(point);
            return;
        }
        if (GetHotRect() == nullptr)
            QToolTip::hideText();
        CMidiViewBase::OnMouseMove(nFlags, point);
        return;
    }
    Invalidate();
    if (m_drag.nOperation == IDS_ADD_NOTE_IN_MIDI_VIEW) {
        FollowNewNote(point, GetAutoScrollDelta(point));
    } else {
        switch (m_drag.nOperation) {
        case IDS_CHANGE_NOTE_VELOCITY:
            FollowVelocity(point);
            break;
        case IDS_CHANGE_NOTE_START_TIME:
        case IDS_CHANGE_NOTE_DURATION:
            FollowTime(point, GetAutoScrollDelta(point));
            break;
        case IDS_MOVE_NOTE_PITCH_TIME:
            // The drag has been cleared or has no note to follow, so the first-move flag below is
            // left alone.
            if (!FollowPitch(point))
                return;
            break;
        default:
            break;
        }
    }
    m_drag.bFirstMove = false;
}

void CMidiPianoRoll::CommitEventDrag()
{
    CMidi* pMidi = GetMidi();
    COperationManager* pManager = pMidi != nullptr ? pMidi->GetOperationManager() : nullptr;
    CMidiNote* pNote = FindDraggedNote();
    BOOL bChanged = FALSE;
    if (pMidi != nullptr)
        pMidi->UnmarkAll(TRUE);
    // nCurrent is the new end tick for a duration drag and the start tick for the others. Pitch
    // and velocity are already in the note by now.
    if (pNote != nullptr)
        bChanged = ChangeEventTiming(pNote, m_drag.nOperation, m_drag.nCurrent);
    if (pManager != nullptr)
        pManager->EndOperation();
    if (!bChanged && pNote != nullptr) {
        pNote->Mark();
        PlaceCursor(pNote->GetAbsoluteWrittenTime());
    }
}

void CMidiPianoRoll::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_drag.nOperation != 0 && m_drag.nOperation != IDS_ADD_NOTE_IN_MIDI_VIEW) {
        KillTimer(AUTO_SCROLL_TIMER);
        // Must come before ClearDrag, since the commit reads the operation, note and time from
        // m_drag.
        CommitEventDrag();
        ClearDrag();
        UpdateDocumentViews(0);
        return;
    }
    if (m_bPreview) {
        m_bPreview = false;
        m_nPreviewKey = -1;
        StopPreviewNote();
        if (GetCapture() == this)
            ReleaseCapture();
        return;
    }
    CMidiViewBase::OnLButtonUp(nFlags, point);
}

// ---------------------------------------------------------------- right button

void CMidiPianoRoll::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (GetHotRect() != nullptr || !CanEditWithMouse() || !GetRowsArea().PtInRect(point)
        || m_drag.nOperation != 0) {
        CMidiViewBase::OnRButtonDown(nFlags, point);
        return;
    }
    m_drag = Drag();
    // Start and current time begin equal, so a click without movement has no length and inserts
    // nothing. No undo operation is begun until the button is released.
    m_drag.nStart = m_drag.nCurrent = std::max(0, SnapTime(this, DeviceToUnitsPoint(point).x, 0));
    m_drag.nKey = ClampKey(KeyFromY(point.y));
    m_drag.nOperation = IDS_ADD_NOTE_IN_MIDI_VIEW;
    m_drag.ptReference = point;
    m_drag.bFirstMove = true;
    SetCapture();
    QToolTip::hideText();
    SetTimer(AUTO_SCROLL_TIMER, 0, nullptr);
}

void CMidiPianoRoll::FollowNewNote(CPoint point, CSize sizeScroll)
{
    const auto keyRow = [](int nKey, int nFrom, int nTo) {
        CRect rect(nFrom, (PIANO_MAX_KEY - nKey) * KEY_HEIGHT, nTo, (PIANO_MAX_KEY - nKey + 1) * KEY_HEIGHT);
        // Drawing leftwards puts nTo before nFrom, which would give a rectangle of negative width.
        rect.NormalizeRect();
        return rect;
    };
    // Taken before the key and current time are overwritten below, as it describes the feedback of
    // the previous move.
    const CRect rectOld = keyRow(m_drag.nKey, m_drag.nStart, m_drag.nCurrent);
    point.Offset(sizeScroll.cx, sizeScroll.cy);
    m_drag.nKey = ClampKey(KeyFromY(point.y));
    const int u = std::max(0, SnapTime(this, DeviceToUnitsPoint(point).x, m_drag.nStart));
    m_drag.nCurrent = u;
    SetDragFeedback(m_drag.bFirstMove ? CRect() : rectOld, keyRow(m_drag.nKey, m_drag.nStart, u), sizeScroll);
}

void CMidiPianoRoll::InsertDrawnNote()
{
    // A note may be drawn in either direction: from 960 back to 480 gives a start of 480 and a
    // length of 480.
    const int a = std::min(m_drag.nStart, m_drag.nCurrent);
    const int b = std::max(m_drag.nStart, m_drag.nCurrent);
    CMidi* pMidi = GetMidi();
    COperationManager* pManager = pMidi != nullptr ? pMidi->GetOperationManager() : nullptr;
    // A staff's notes come from its score, which notates no new MIDI note.
    if (a >= b || pManager == nullptr || m_pTrack->GetStaff() != nullptr)
        return;
    pMidi->UnmarkAll(TRUE);
    pManager->BeginOperation(IDS_ADD_NOTE_IN_MIDI_VIEW);
    // The measure at the note's end is secured first, within the operation, and only then is the
    // one at its start looked up.
    CMidiMeasure* pMeasure = m_pTrack->EnsureMeasureAt(pManager, b, TRUE) != nullptr
                                 ? m_pTrack->GetMeasureAt(a, FALSE)
                                 : nullptr;
    CMidiNote* pNote = nullptr;
    if (pMeasure != nullptr) {
        CMidiInstrument* pInstrument = m_pTrack->GetInstrumentAt(a);
        const int nVoice = GetRecordParameter() % 4;
        // Insert takes the start relative to the measure: tick 2400 in a measure starting at 1920
        // is passed as 480.
        pNote = CMidiNote::Insert(pManager, pMeasure, pInstrument, a - pMeasure->GetStartTick(), b - a,
                                  m_drag.nKey, PIANO_NEW_NOTE_VELOCITY);
        // Without an instrument in force the note takes a free channel's,
        // made in the same step so that undo takes it away again.
        if (pNote != nullptr && pInstrument == nullptr) {
            pNote->SetChannel(pManager, FreeMidiChannel(*pMidi));
            pInstrument = pNote->GetInstrument();
        }
        // A note may consist of several tied pieces, and each must get the same instrument and
        // voice.
        for (CMidiNote* pPiece = pNote; pPiece != nullptr; pPiece = pPiece->GetNextPiece()) {
            pPiece->ChangeInstrument(pManager, pInstrument);
            pPiece->SetVoice(pManager, nVoice);
        }
    }
    // Reached without a measure or note as well, so that every BeginOperation above is matched.
    pManager->EndOperation();
    if (pNote != nullptr)
        pNote->Mark();
}

void CMidiPianoRoll::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (m_drag.nOperation != IDS_ADD_NOTE_IN_MIDI_VIEW) {
        CMidiViewBase::OnRButtonUp(nFlags, point);
        return;
    }
    KillTimer(AUTO_SCROLL_TIMER);
    // InsertDrawnNote uses m_pTrack without a test of its own and relies on this one.
    if (m_pTrack != nullptr && !m_pTrack->IsDrumTrack())
        InsertDrawnNote();
    ClearDrag();
    UpdateDocumentViews(0);
}

BOOL CMidiPianoRoll::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_drag.nOperation != 0)
        return TRUE;
    return CMidiViewBase::OnSetCursor(pWnd, nHitTest, message);
}

} // namespace tv
