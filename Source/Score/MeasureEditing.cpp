// Editing a measure's contents: clearing and deleting, splitting and merging
// measures, pasting, entering notes and rests, and keeping spanner markers
// beside the chunks they belong to.

#include "Score/Measure.h"

#include "MIDI/MidiMeasure.h"
#include "Resources/ResourceIds.h"
#include "Score/ArpeggioChunk.h"
#include "Score/ChordArrangement.h"
#include "Score/ClefChunk.h"
#include "Score/DurationChunk.h"
#include "Score/EntryRecorder.h"
#include "Score/EventChord.h"
#include "Score/EventContext.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LongChunk.h"
#include "Score/MeasureChunk.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectTags.h"
#include "Score/Part.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/PasteOptions.h"
#include "Score/RestChunk.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TabRhythmEstimator.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/MeasureOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

// Edits what a measure holds, with nearly every change going through a recorder so that it can be
// undone. Deleting one chunk can take others along, so most loops walk a snapshot of pointers and
// ask here, by address alone, whether the measure still holds a chunk before they read it. Edits
// that move chunks work in a fixed order: first the chunks that own something, then the spanner
// markers that follow them, then the slur ends of the staff. Note and rest entry finds or makes
// the event at a time and fills one voice of it, while the marker fixes pull spanner ends back
// beside real events or delete spanners left with nothing to cover.
BOOL StillHolds(const CMeasure& measure, const CMeasureChunk* pChunk)
{
    return std::any_of(measure.GetChunks().begin(), measure.GetChunks().end(), Holds(pChunk));
}

// Deletes the chunk when it is still in the measure.
void DeleteIfHeld(const CMeasure& measure, CMeasureChunk* pChunk, COperationManager* pRecorder)
{
    if (StillHolds(measure, pChunk))
        pChunk->Delete(pRecorder);
}

} // namespace

void CMeasure::ClearContents(COperationManager* pRecorder, BOOL bHide)
{
    // Companions go with their owners: an atom of their own would name an
    // object that the owner makes again under another id. The others go
    // last first: undo re-inserts them first to last, so that chunks at one
    // position come back in their order.
    const auto lastOwned = [this] {
        // The search runs afresh from the back on each turn, because one Delete may take several
        // chunks and a kept iterator would then be invalid.
        const auto it = std::find_if(m_chunks.rbegin(), m_chunks.rend(),
                                     [](const auto& pChunk) { return !pChunk->IsCompanion(); });
        return it != m_chunks.rend() ? it->get() : nullptr;
    };
    while (CMeasureChunk* pLast = lastOwned()) {
        pLast->Delete(pRecorder);
        // A chunk that refuses to go would be met again and again.
        if (lastOwned() == pLast)
            break;
    }
    // The flag is recorded only when it is set, so a measure without it gets no needless undo
    // step.
    if (m_bRepeatLast)
        SetRepeatLastRecorded(pRecorder, FALSE);
    if (CMidiMeasure* pMidiMeasure = GetMidiMeasure())
        pMidiMeasure->ClearEvents(pRecorder, TRUE);
    if (bHide)
        SetShown(pRecorder, FALSE);
}

// The unrecorded counterpart of ClearContents: it takes companions like any other chunk and passes
// pRemoved on to each removal. The loop ends only because RemoveFromMeasure takes the front chunk
// out of m_chunks, so a chunk that stayed there would keep it running.
void CMeasure::ClearContentsDirect(CScoreObjectList* pRemoved, BOOL bHide)
{
    while (!m_chunks.empty())
        m_chunks.front()->RemoveFromMeasure(this, TRUE, pRemoved);
    StoreRepeatLast(FALSE);
    if (bHide)
        StoreShown(FALSE);
}

// The multi-measure rest belongs to the system, so clearing it here affects every measure of that
// system. The early return keeps an empty operation out of the undo list when there is nothing to
// clear.
void CMeasure::ClearSystemMultiRest(COperationManager* pRecorder)
{
    if (m_pSystem == nullptr || m_pSystem->GetMultiRest() == 0)
        return;
    if (IsRecording(pRecorder))
        pRecorder->BeginOperation(IDS_INSERT_MULTI_MEASURE_REST);
    m_pSystem->SetMultiRestRecorded(pRecorder, 0);
    if (IsRecording(pRecorder))
        pRecorder->EndOperation();
}

// Unlike ClearContents this goes front to back, deletes companions directly if they are still
// there, and touches neither the MIDI events nor the visibility. An empty keepTags keeps nothing.
void CMeasure::ClearContentsExcept(COperationManager* pRecorder, const std::vector<LONG>& keepTags)
{
    for (CMeasureChunk* pChunk : GetChunkSnapshot()) {
        // Gone ones are not read: a spanner deleted with an earlier chunk
        // takes its markers and views along.
        if (StillHolds(*this, pChunk)
            && std::find(keepTags.begin(), keepTags.end(), pChunk->GetTag()) == keepTags.end())
            pChunk->Delete(pRecorder);
    }
    if (m_bRepeatLast)
        SetRepeatLastRecorded(pRecorder, FALSE);
}

void CMeasure::DeleteSelection(COperationManager* pRecorder)
{
    // A selected measure is emptied and hidden as a whole, and the selection of single chunks no
    // longer matters.
    if (m_bMeasureSelected) {
        ClearContents(pRecorder, TRUE);
        return;
    }
    // The time signature is dealt with before the snapshot is taken, so the loop below cannot meet
    // its pointer after it has gone.
    if (CTimeSignatureChunk* pTimeSignature = GetTimeSignature(); pTimeSignature != nullptr && pTimeSignature->IsSelected())
        pTimeSignature->Delete(pRecorder);
    for (CMeasureChunk* pChunk : GetChunkSnapshot()) {
        if (!StillHolds(*this, pChunk))
            continue;
        // An event can be selected in part, so it decides itself which of its parts go; other
        // chunks go whole or not at all.
        if (auto* pEvent = TagCast<CVerticalEventChunk>(pChunk))
            pEvent->DeleteSelectedParts(pRecorder);
        else if (pChunk->IsSelected())
            pChunk->Delete(pRecorder);
    }
}

// Empties one voice throughout the measure. An event left without voices goes too, including one
// that had none to begin with. StillHolds must come first in that test, because deleting the last
// voice may already have taken the event.
void CMeasure::DeleteVoice(COperationManager* pRecorder, int nVoice)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events) {
        if (CDurationChunk* pVoice = pEvent->GetVoiceChunk(nVoice))
            pVoice->Delete(pRecorder);
        if (StillHolds(*this, pEvent) && !pEvent->HasVoices())
            pEvent->Delete(pRecorder);
    }
}

void CMeasure::DeleteAllVerticalEvents(COperationManager* pRecorder)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events)
        DeleteIfHeld(*this, pEvent, pRecorder);
}

void CMeasure::RemoveEmptyVerticalEvents(COperationManager* pRecorder)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events) {
        if (StillHolds(*this, pEvent) && !pEvent->HasVoices())
            pEvent->Delete(pRecorder);
    }
}

// Works in two passes: invalid voices inside the events first, then invalid chunks of the measure
// itself. The second snapshot is taken after the first pass, so it starts from what that pass left
// and judges an event by its remaining voices.
void CMeasure::RemoveInvalidChunks(COperationManager* pRecorder)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events) {
        // The event is looked up again before each slot, since deleting one voice may take the
        // whole event and GetVoiceChunk would then read a dead object.
        for (int nSlot = 0; StillHolds(*this, pEvent) && nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
            CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot);
            if (pVoice != nullptr && !pVoice->IsValid())
                pVoice->Delete(pRecorder);
        }
    }
    for (CMeasureChunk* pChunk : GetChunkSnapshot()) {
        if (StillHolds(*this, pChunk) && !pChunk->IsValid())
            pChunk->Delete(pRecorder);
    }
}

void CMeasure::ConvertTablatureStems(COperationManager* pRecorder)
{
    const BOOL bTablature = IsTablature();
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events) {
        if (StillHolds(*this, pEvent))
            pEvent->ConvertTablature(pRecorder, bTablature);
    }
}

void CMeasure::UpdateVoiceChunks()
{
    for (const auto& pChunk : m_chunks) {
        if (auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get()))
            pEvent->UpdateHeadKeys();
    }
}

// Merges runs of selected neighbouring events into the first of each run. If A, B and C are
// selected and each move empties its source, A takes B, B is deleted, and A then tries C. Every
// turn either deletes the neighbour or steps forward, so the walk ends.
void CMeasure::JoinSelectedEvents(COperationManager* pRecorder)
{
    CVerticalEventChunk* pEvent = FindNextVerticalEvent(nullptr);
    while (pEvent != nullptr) {
        CVerticalEventChunk* pNext = FindNextVerticalEvent(pEvent);
        // A pair is passed over when either event is not selected or the receiving one already has
        // four voices. With no next event, pNext is null and becomes pEvent, which ends the loop.
        if (pNext == nullptr || !pEvent->IsPartSelected(0) || pEvent->CountVoices(FALSE) >= 4
            || !pNext->IsPartSelected(0)) {
            pEvent = pNext;
            continue;
        }
        pNext->MoveSelectedVoicesInto(pRecorder, pEvent);
        // The neighbour may keep voices that did not move; it then stays and becomes the next
        // receiver.
        if (StillHolds(*this, pNext) && !pNext->HasVoices())
            pNext->Delete(pRecorder);
        // With its neighbour gone the same event tries the next one.
        if (StillHolds(*this, pNext))
            pEvent = pNext;
    }
}

// Only selected events with more than one voice are spread. The cleanup at the end covers the
// whole measure, so an event that was empty before the split goes as well.
void CMeasure::SplitSelectedEvents(COperationManager* pRecorder)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events) {
        if (StillHolds(*this, pEvent) && pEvent->IsPartSelected(0) && pEvent->CountVoices(FALSE) > 1)
            pEvent->SpreadSelectedVoices(pRecorder);
    }
    RemoveEmptyVerticalEvents(pRecorder);
}

// Both ends of the range count as inside it, and the range is clipped to the measure, so nFrom
// above nTo matches nothing. A tag of 0 matches every chunk. bAtStartOnly narrows the range
// further to position 0, so together with an nFrom above 0 it deletes nothing.
void CMeasure::DeleteChunksInRange(COperationManager* pRecorder, LONG tag, int nFrom, int nTo, BOOL bForce,
                                   BOOL bAtStartOnly)
{
    const int nLow = std::max(nFrom, 0);
    const int nHigh = std::min(nTo, MEASURE_POSITION_END);
    for (CMeasureChunk* pChunk : GetChunkSnapshot()) {
        // Gone ones are not read, as in ClearContentsExcept.
        if (!StillHolds(*this, pChunk))
            continue;
        const int nPosition = pChunk->GetPosition();
        if ((tag != 0 && pChunk->GetTag() != tag) || nPosition < nLow || nPosition > nHigh
            || (bAtStartOnly && nPosition != 0))
            continue;
        // Without bForce, spanner markers and the spanner views that ask to be kept survive even
        // when tag and position match.
        if (!bForce && (pChunk->IsSpannerEnd() || pChunk->IsSpannerViewKept()))
            continue;
        pChunk->Delete(pRecorder);
    }
}

void CMeasure::DeleteChunksByTag(COperationManager* pRecorder, LONG tag, BOOL bForce)
{
    DeleteChunksInRange(pRecorder, tag, 0, MEASURE_POSITION_END, bForce, FALSE);
}

void CMeasure::EstimateTabRhythm()
{
    TabRhythmEstimator().Estimate(*this);
}

// The snapshot is needed because ChangeMeasure takes chunks out of the list that would otherwise
// be walked.
void CMeasure::MoveTextItemsTo(COperationManager* pRecorder, CMeasure* pTarget)
{
    for (CMeasureChunk* pChunk : GetChunkSnapshot()) {
        const LONG tag = pChunk->GetTag();
        if (tag == TAG_TEMPO_MARK || tag == TAG_TEMPO_SYMBOL || tag == TAG_TEXT)
            pChunk->ChangeMeasure(pRecorder, pTarget);
    }
}

// Fills gaps from a copy of the measure, matching events by time rather than by position. What the
// target event already has wins: a lyric line is taken only where the target's line is empty, and
// an arpeggio only where it has none. Copied events with no counterpart at their time are skipped.
void CMeasure::TakeOverFromCopy(COperationManager* pRecorder, const CMeasure& copy)
{
    for (const auto& pChunk : copy.GetChunks()) {
        const auto* pSource = TagCast<CVerticalEventChunk>(pChunk.get());
        if (pSource == nullptr)
            continue;
        CVerticalEventChunk* pTarget = FindVerticalEventAtTime(pSource->GetTime(), FALSE);
        if (pTarget == nullptr)
            continue;
        for (int nLine = 0; nLine < pSource->GetLyricCount(); ++nLine) {
            const tagLyric lyric = pSource->GetLyric(nLine);
            if (!lyric.text.IsEmpty() && pTarget->GetLyric(nLine).text.IsEmpty())
                pTarget->SetLyric(pRecorder, nLine, lyric);
        }
        if (CArpeggioChunk* pArpeggio = pSource->GetArpeggio(); pArpeggio != nullptr && pTarget->GetArpeggio() == nullptr)
            pArpeggio->CopyToEvent(pTarget, pRecorder, nullptr);
    }
}

namespace {

// Spanner markers stay with their notes; pedal steps count as markers but
// keep their own places.
BOOL IsRescaled(const CMeasureChunk& chunk)
{
    return !chunk.IsCompanion() && (!chunk.IsSpannerEnd() || chunk.GetTag() == TAG_PEDAL_LINE_STEP);
}

} // namespace

// Maps the measure's full span onto nFrom to nTo, reading positions as parts of 32768 (2 to the
// 15th). With nFrom 16384 and nTo 32768, a chunk at 8192 lands at 16384 + 16384 * 8192 / 32768 =
// 20480. Fractions are cut off.
void CMeasure::RescaleChunks(int nFrom, int nTo, COperationManager* pRecorder)
{
    for (CMeasureChunk* pChunk : GetChunkSnapshot()) {
        if (IsRescaled(*pChunk))
            pChunk->MoveTo(pRecorder,
                           nFrom + static_cast<int>((nTo - nFrom) * std::ldexp(1.0, -15) * pChunk->GetPosition()));
    }
    // The markers skipped above can find their places only now that the events have their new
    // positions.
    FollowSpannerMarkers(pRecorder);
    // The end marker of a slur over one event stays behind when the event
    // moves back.
    if (m_pStaff != nullptr)
        m_pStaff->SettleSlurEnds(pRecorder);
}

void CMeasure::FollowSpannerMarkers(COperationManager* pRecorder)
{
    for (CMeasureChunk* pChunk : GetChunkSnapshot()) {
        if (auto* pEvent = TagCast<CVerticalEventChunk>(pChunk))
            pEvent->FollowSpannerMarkers(pRecorder);
    }
}

// Takes the measure out of its staff, first handing on to the next measure the key and clef it
// relied on. The order matters for undo, which runs backwards: the deletion is recorded last, so
// the measure is back before its layout values and contents return to it.
void CMeasure::DeleteMeasure(COperationManager* pRecorder)
{
    CMeasure* pNext = GetNextInStaff();
    // The following measures keep the key they were in.
    if (StartsKeySignature()) {
        // The values are copied out first because Delete takes the key signature they are read
        // from.
        const int nCount = m_pKeySignature->GetCount();
        const int nKind = m_pKeySignature->GetKind();
        const BOOL bCourtesy = m_pKeySignature->IsCourtesy();
        m_pKeySignature->Delete(pRecorder);
        // A next measure that starts a key of its own is unaffected by the loss and keeps that
        // key.
        if (pNext != nullptr && !pNext->StartsKeySignature()) {
            if (CKeySignatureChunk* pKey = CKeySignatureChunk::Insert(pRecorder, NewObjectId(), pNext))
                pKey->Change(pRecorder, nCount, nKind, bCourtesy);
        }
    }
    // And the clef the measure ended in.
    if (m_pEndClef != nullptr && m_pEndClef != m_pStartClef && pNext != nullptr
        && pNext->GetStartClef() == m_pEndClef) {
        // The clef is passed on only if it changed within this measure and the next one starts
        // with that very chunk, which means by inheritance. The new clef must be in place before
        // ClearContents deletes the old one.
        const int nKind = m_pEndClef->GetKind();
        if (CClefChunk* pClef = CClefChunk::Insert(pRecorder, pNext, 0, NewObjectId()))
            pClef->ChangeType(pRecorder, nKind);
    }
    const BOOL bRecording = IsRecording(pRecorder);
    // A measure comes back from undo empty and with default values: what it
    // had is recorded before it goes.
    if (bRecording)
        SetImageRegionRecorded(pRecorder, m_imageRegion);
    ClearContents(pRecorder, TRUE);
    // With nothing to record, the measure is removed at once and the layout values need no saving.
    if (!bRecording) {
        Remove(nullptr);
        return;
    }
    RecordLayoutParams(pRecorder);
    pRecorder->RecordOperation(std::make_unique<COpMeasureDel>(this));
}

// Sets each parameter to the value it already has. That changes nothing now but puts the value
// into the undo record, which is played backwards; this is why the line count stands last in the
// list.
void CMeasure::RecordLayoutParams(COperationManager* pRecorder)
{
    // Undo sets the line count before the first line's step.
    for (const int nKind : {paramLayoutLength0, paramLayoutLength1, paramLayoutLength2, paramLayoutWord,
                            paramHiddenLineMask, paramFirstLineStep, paramStaffLineCount})
        SetParamRecorded(pRecorder, nKind, GetParam(nKind));
}

// Divides the measure at the horizontal place x. Chunks at or after the split go to pTarget, and
// both halves are then stretched to fill a whole measure. The caller supplies pTarget, and chunks
// it already holds keep their positions, apart from the spanner markers adjusted at the end.
void CMeasure::SplitInto(int x, CMeasure* pTarget, COperationManager* pRecorder)
{
    if (m_pSystem == nullptr || pTarget == nullptr)
        return;
    // Indents do not count as room for music. With a width of 440, indents of 20 on each side and
    // x at 120, the split is (120 - 20) / 400, a quarter of MEASURE_POSITION_END.
    const int nLeft = m_pSystem->GetLayoutParam(CSystem::paramLeftIndent);
    const int nUsable = m_pSystem->GetWidth() - m_pSystem->GetLayoutParam(CSystem::paramRightIndent) - nLeft;
    if (nUsable <= 0)
        return;
    // Splitting at either edge would leave one side no width to spread over.
    const int nSplit = std::clamp(
        static_cast<int>(static_cast<double>(x - nLeft) / nUsable * MEASURE_POSITION_END), 1, MEASURE_POSITION_END - 1);
    // Remembers who moved, since after ChangeMeasure these chunks are mixed with whatever the
    // target held before and only they may be rescaled.
    std::vector<CMeasureChunk*> moved;
    for (CMeasureChunk* pChunk : GetChunkSnapshot()) {
        // Companions follow their owners.
        if (pChunk->GetPosition() >= nSplit && !pChunk->IsCompanion()) {
            pChunk->ChangeMeasure(pRecorder, pTarget);
            moved.push_back(pChunk);
        }
    }
    // Stretches the left part. With the split at a quarter, a chunk at an eighth ends up in the
    // middle. The clamp to at least 1 keeps this division from being by zero.
    for (CMeasureChunk* pChunk : GetChunkSnapshot()) {
        if (IsRescaled(*pChunk))
            pChunk->MoveTo(pRecorder, pChunk->GetPosition() * MEASURE_POSITION_END / nSplit);
    }
    // Stretches the right part, counted from the split. With the split at a quarter, a chunk at
    // five eighths becomes (5/8 - 1/4) / (3/4), the middle of the new measure. The clamp below the
    // end keeps the divisor above zero.
    for (CMeasureChunk* pChunk : moved) {
        if (IsRescaled(*pChunk))
            pChunk->MoveTo(pRecorder, (pChunk->GetPosition() - nSplit) * MEASURE_POSITION_END
                                          / (MEASURE_POSITION_END - nSplit));
    }
    // Both measures need this, as owners on either side have just moved and the rescaling left
    // their markers alone.
    FollowSpannerMarkers(pRecorder);
    pTarget->FollowSpannerMarkers(pRecorder);
    // A slur's end marker that stayed here may now be in a measure with no
    // stem of the slur, and one that went may share the new measure with
    // the slur's last stem.
    if (m_pStaff != nullptr)
        m_pStaff->SettleSlurEnds(pRecorder);
    if (!m_imageRegion.IsSet() || m_pSystem->GetWidth() <= 0)
        return;
    const RECT rc = m_imageRegion.rect;
    // The image is cut in proportion to x over the full system width, indents included. For a
    // region from 100 to 500, a width of 800 and x at 200, the cut is at 100 + 200 * 400 / 800 =
    // 200; the left half gets 100 to 200 and the right half 200 to 500.
    const int m = rc.left + x * (rc.right - rc.left) / m_pSystem->GetWidth();
    const tagImageRegion left(m_imageRegion.page, RECT{rc.left, rc.top, m, rc.bottom});
    const tagImageRegion right(m_imageRegion.page, RECT{m, rc.top, rc.right, rc.bottom});
    SetImageRegionRecorded(pRecorder, left);
    pTarget->SetImageRegionRecorded(pRecorder, right);
}

// Brings pOther's chunks into this measure. pOther itself is not removed here. With
// bKeepPositions, or when either measure has no system, the chunks keep their positions and may
// overlap those already here.
void CMeasure::MergeWith(CMeasure* pOther, COperationManager* pRecorder, BOOL bKeepPositions)
{
    if (pOther == nullptr)
        return;
    if (!bKeepPositions && m_pSystem != nullptr && pOther->m_pSystem != nullptr) {
        // Each measure gets room in proportion to its system's width. Widths of 300 and 100 put
        // this measure's chunks into the first three quarters and the other's into the last
        // quarter. The sum is taken as a double, so the division keeps its fraction.
        const double dTotal = static_cast<double>(m_pSystem->GetWidth()) + pOther->m_pSystem->GetWidth();
        const int nSplit = static_cast<int>(m_pSystem->GetWidth() / dTotal * MEASURE_POSITION_END);
        // Both are rescaled before any chunk changes measure, because afterwards the two sets
        // could no longer be told apart.
        RescaleChunks(0, nSplit, pRecorder);
        pOther->RescaleChunks(nSplit, MEASURE_POSITION_END, pRecorder);
    }
    // The mark survives only when both measures carried it; otherwise the merged measure holds
    // contents that the mark does not fit.
    SetRepeatLastRecorded(pRecorder, m_bRepeatLast && pOther->m_bRepeatLast);
    // Companions follow their owners.
    for (CMeasureChunk* pChunk : pOther->GetChunkSnapshot()) {
        if (!pChunk->IsCompanion() && StillHolds(*pOther, pChunk))
            pChunk->ChangeMeasure(pRecorder, this);
    }
    // A slur's end marker that came in with the other measure's chunks may
    // now share its measure with the slur's last stem.
    if (m_pStaff != nullptr)
        m_pStaff->SettleSlurEnds(pRecorder);
    // A joined region makes sense only on one page. If either region is unset or the pages differ,
    // the default region is recorded in place of this measure's own.
    tagImageRegion region;
    if (m_imageRegion.IsSet() && pOther->m_imageRegion.IsSet() && m_imageRegion.page == pOther->m_imageRegion.page) {
        region = m_imageRegion;
        region.Union(pOther->m_imageRegion);
    }
    SetImageRegionRecorded(pRecorder, region);
}

namespace {

// The first clef chunk of the measure or the measures after it.
CClefChunk* FindClefFrom(CMeasure* pMeasure)
{
    for (; pMeasure != nullptr; pMeasure = pMeasure->GetNextInStaff()) {
        if (auto* pClef = TagCast<CClefChunk>(pMeasure->FindChunkByTag(CClefChunk::TAG)))
            return pClef;
    }
    return nullptr;
}

} // namespace

// Copies this measure's contents into pTarget, shifted by nOffset, and then adds what the target
// needs at its start: key, clef and layout values. pPasteMap gathers which old object became which
// new one; it may be null, and so may pOptions, which then counts as carrying the start items.
void CMeasure::PasteInto(CMeasure* pTarget, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                         const CPasteOptions* pOptions, int nOffset)
{
    // Each whole measure of offset moves the target one measure on. An offset of one and a half
    // measures ends in the next measure at its middle. If the staff runs out first, nothing is
    // pasted.
    while (pTarget != nullptr && nOffset > MEASURE_POSITION_END - 1) {
        pTarget = pTarget->GetNextInStaff();
        nOffset -= MEASURE_POSITION_END;
    }
    if (pTarget == nullptr)
        return;
    // The first target staff recorded for this staff stays, so later measures of the same paste do
    // not overwrite it.
    if (pPasteMap != nullptr && m_pStaff != nullptr && pPasteMap->Find(m_pStaff->GetObjectId()) == nullptr)
        pPasteMap->Associate(m_pStaff->GetObjectId(), pTarget->GetStaff());
    pTarget->SetShown(pRecorder, m_bShown);
    // A shifted paste fills only part of the target, so the target then keeps its own mark.
    if (nOffset == 0)
        pTarget->SetRepeatLastRecorded(pRecorder, m_bRepeatLast);
    for (CMeasureChunk* pChunk : GetChunkSnapshot())
        pChunk->CopyToMeasure(pTarget, pRecorder, pPasteMap, pOptions, nOffset);
    if (pOptions == nullptr || pOptions->CarriesStartItems()) {
        // The key: this measure's own, else the first later one when the
        // target would otherwise have none.
        const CKeySignatureChunk* pKey = StartsKeySignature() ? m_pKeySignature : nullptr;
        if (pKey == nullptr && pTarget->GetKeySignature() == nullptr) {
            for (CMeasure* pLater = pTarget; pLater != nullptr && pKey == nullptr; pLater = pLater->GetNextInStaff())
                pKey = pLater->StartsKeySignature() ? pLater->GetKeySignature() : nullptr;
        }
        if (pKey != nullptr) {
            // Everything is read from the source key before the insertion below, since changing
            // keys along the staff could affect the chunk pKey points to.
            const int nCount = pKey->GetCount();
            const int nKind = pKey->GetKind();
            const BOOL bCourtesy = pKey->IsCourtesy();
            const int nSourceId = pKey->GetObjectId();
            // A key that already starts in the target is changed in place, so the measure does not
            // get a second one.
            CKeySignatureChunk* pPasted = pTarget->StartsKeySignature()
                                              ? pTarget->GetKeySignature()
                                              : CKeySignatureChunk::Insert(pRecorder, NewObjectId(), pTarget);
            if (pPasted != nullptr) {
                pPasted->Change(pRecorder, nCount, nKind, bCourtesy);
                if (pPasteMap != nullptr)
                    pPasteMap->Associate(nSourceId, pPasted);
            }
        }
        // A staff's first measure must start with a clef.
        if (pTarget->GetPreviousInStaff() == nullptr && !pTarget->HasChunkWithTag(CClefChunk::TAG)) {
            // The nearest later clef is in effect moved forward: its kind is given to a new clef
            // at position 0 and the later chunk is then deleted. The kind must be read before that
            // Delete.
            CClefChunk* pLater = FindClefFrom(pTarget->GetNextInStaff());
            if (pLater != nullptr) {
                const int nKind = pLater->GetKind();
                if (CClefChunk* pClef = CClefChunk::Insert(pRecorder, pTarget, 0, NewObjectId()))
                    pClef->ChangeType(pRecorder, nKind);
                pLater->Delete(pRecorder);
            }
        }
        pTarget->SetLayoutLengths(pRecorder, m_nLayoutLength0, m_nLayoutLength1, m_nLayoutLength2);
        pTarget->SetParamRecorded(pRecorder, paramLayoutWord, m_nLayoutWord);
    }
    // Voices are put in order only after all chunks have arrived, so that pasted and existing ones
    // are ordered together.
    pTarget->ReorderVoices(pRecorder, FALSE, FALSE);
    if (pPasteMap != nullptr) {
        pPasteMap->AssociateMeasure(GetObjectId(), 0, pTarget);
        // A shifted paste reaches into the next measure. With an offset of a quarter, the source
        // from three quarters onward belongs there, so that source position is tied to the next
        // measure's start.
        if (nOffset >= 1) {
            if (CMeasure* pNext = pTarget->GetNextInStaff())
                pPasteMap->AssociateMeasure(GetObjectId(), MEASURE_POSITION_END - nOffset, pNext);
        }
    }
}

// Reads a duration as a bit pattern. The highest set bit from 10 down to 2 gives the note value as
// 11 minus its number, and each set bit directly below it adds a dot. For 512 (bit 9) the value is
// 2 without dots; for 768 (bits 9 and 8) it is 2 with one dot. A gap ends the count, and with none
// of those bits set the result is 4 without dots.
void CMeasure::DurationFromBits(int nBits, int& nNoteValue, int& nDots)
{
    nNoteValue = 4;
    nDots = 0;
    for (int nBit = 10; nBit >= 2; --nBit) {
        if ((nBits & (1 << nBit)) == 0)
            continue;
        nNoteValue = 11 - nBit;
        for (int nLower = nBit - 1; nLower >= 0 && (nBits & (1 << nLower)) != 0; --nLower)
            ++nDots;
        return;
    }
}

namespace {

// The chord of the kind a head entered at the fraction joins: the one in
// the voice of the event at that time when it has the value and dots, else
// a new one (in a new event when none stands there); null when the voice
// holds something else.
template <class TChord>
TChord* ChordForEntry(CMeasure& measure, COperationManager* pRecorder, double dFraction, int nDurationBits,
                      int nVoice)
{
    int nNoteValue = 0;
    int nDots = 0;
    CMeasure::DurationFromBits(nDurationBits, nNoteValue, nDots);
    // The time is rounded up to a whole unit: a length of 1000 at 0.3335 gives 333.5 and so 334.
    // InsertRest rounds the same way, so notes and rests entered at one fraction look for the same
    // event.
    const auto dwTime = static_cast<DWORD>(std::ceil(measure.GetLength() * dFraction));
    CVerticalEventChunk* pEvent = measure.FindVerticalEventAtTime(dwTime, TRUE);
    if (pEvent != nullptr && pEvent->GetVoiceChunk(nVoice) != nullptr) {
        auto* pChord = TagCast<TChord>(pEvent->GetVoiceChunk(nVoice));
        if (pChord == nullptr || pChord->GetNoteValue() != nNoteValue || pChord->GetDots() != nDots)
            return nullptr;
        return pChord;
    }
    if (pEvent == nullptr) {
        pEvent = CVerticalEventChunk::Insert(pRecorder, &measure, static_cast<int>(dFraction * MEASURE_POSITION_END));
        // The voice is checked again because the event Insert returns may already have something
        // in it.
        if (pEvent == nullptr || pEvent->GetVoiceChunk(nVoice) != nullptr)
            return nullptr;
        // Insert was given only a position, while entry looks events up by time. Without this the
        // next head at the same fraction might not find the event and would start another.
        pEvent->SetTime(dwTime);
    }
    auto* pChord = TagCast<TChord>(TChord::GetOrInsert(pRecorder, pEvent, nVoice, nNoteValue));
    if (pChord != nullptr && nDots != 0)
        pChord->SetDots(pRecorder, nDots, FALSE);
    return pChord;
}

} // namespace

// Enters one head, joining a chord of the same value and dots if the voice has one there. It
// returns null when the voice is taken by something else. The edits go through entry.Get() rather
// than pRecorder, and entry lives until the head is complete.
CNoteChunk* CMeasure::InsertNote(COperationManager* pRecorder, int nPitchPosition, double dFraction,
                                 int nDurationBits, int nVoice)
{
    const CEntryRecorder entry(pRecorder, GetSystemManager());
    auto* pStem = ChordForEntry<CStemChunk>(*this, entry.Get(), dFraction, nDurationBits, nVoice);
    if (pStem == nullptr)
        return nullptr;
    // The head is first placed on the bottom line merely to exist in the chord; SetPitch then
    // gives it the wanted pitch position.
    CNoteChunk* pHead = CNoteChunk::Insert(entry.Get(), pStem, MakePitchPosition(STAFF_STEP_BOTTOM_LINE));
    if (pHead != nullptr)
        pHead->SetPitch(entry.Get(), nPitchPosition, 0);
    return pHead;
}

CTabulatureNoteChunk* CMeasure::InsertTabNote(COperationManager* pRecorder, int nString, double dFraction,
                                              int nDurationBits, int nVoice)
{
    const CEntryRecorder entry(pRecorder, GetSystemManager());
    auto* pChord = ChordForEntry<CTabulatureStemChunk>(*this, entry.Get(), dFraction, nDurationBits, nVoice);
    return pChord != nullptr ? CTabulatureNoteChunk::Create(entry.Get(), pChord, nString) : nullptr;
}

CDurationChunk* CMeasure::InsertRest(COperationManager* pRecorder, double dFraction, int nDurationBits, int nVoice)
{
    int nNoteValue = 0;
    int nDots = 0;
    DurationFromBits(nDurationBits, nNoteValue, nDots);
    const CEntryRecorder entry(pRecorder, GetSystemManager());
    const auto dwTime = static_cast<DWORD>(std::ceil(GetLength() * dFraction));
    CVerticalEventChunk* pEvent = FindVerticalEventAtTime(dwTime, FALSE);
    if (pEvent == nullptr) {
        pEvent = CVerticalEventChunk::Insert(entry.Get(), this, static_cast<int>(dFraction * MEASURE_POSITION_END));
        if (pEvent == nullptr)
            return nullptr;
        pEvent->SetTime(dwTime);
    }
    // A rest never joins what is there: any chunk in the voice, even a rest of the same value,
    // refuses the entry.
    if (pEvent->GetVoiceChunk(nVoice) != nullptr)
        return nullptr;
    CDurationChunk* pRest = CRestChunk::Insert(entry.Get(), pEvent, nVoice, nNoteValue);
    if (pRest != nullptr && nDots != 0)
        pRest->SetDots(entry.Get(), nDots, FALSE);
    return pRest;
}

CDurationChunk* CMeasure::InsertCentredWholeRest(COperationManager* pRecorder)
{
    // The bits 512 decode to note value 2 without dots, and the fraction 0.5 puts the rest in
    // voice 0 at half the measure's length, rounded up.
    return InsertRest(pRecorder, 0.5, 512, 0);
}

// Looks only at what stands before the first event. A begin marker there starts its spanner ahead
// of any music, and FixSpannerMarker moves it or removes the spanner. The walk uses a snapshot
// since each fix can move or delete chunks.
void CMeasure::FixLeadingSpannerMarkers(COperationManager* pRecorder, CScoreObjectList* pRemoved)
{
    const std::vector<CMeasureChunk*> chunks = GetChunkSnapshot();
    for (CMeasureChunk* pChunk : chunks) {
        // A chunk neither here nor set aside went with a spanner fixed
        // before it: it is not read.
        const BOOL bRemoved = pRemoved != nullptr && std::find(pRemoved->begin(), pRemoved->end(), pChunk) != pRemoved->end();
        if (!bRemoved && !StillHolds(*this, pChunk))
            continue;
        if (IsA<CVerticalEventChunk>(pChunk))
            break;
        auto* pMarker = TagCast<CLongChunkEnd>(pChunk);
        if (pMarker != nullptr && !bRemoved && pMarker->IsBeginMarker())
            FixSpannerMarker(pRecorder, pMarker, pRemoved);
    }
}

// The mirror image of FixLeadingSpannerMarkers: it goes from the back to the last event and fixes
// end markers standing after it.
void CMeasure::FixTrailingSpannerMarkers(COperationManager* pRecorder, CScoreObjectList* pRemoved)
{
    const std::vector<CMeasureChunk*> chunks = GetChunkSnapshot();
    for (auto it = chunks.rbegin(); it != chunks.rend(); ++it) {
        const BOOL bRemoved = pRemoved != nullptr && std::find(pRemoved->begin(), pRemoved->end(), *it) != pRemoved->end();
        if (!bRemoved && !StillHolds(*this, *it))
            continue;
        if (IsA<CVerticalEventChunk>(*it))
            break;
        auto* pMarker = TagCast<CLongChunkEnd>(*it);
        if (pMarker != nullptr && !bRemoved && pMarker->IsEndMarker())
            FixSpannerMarker(pRecorder, pMarker, pRemoved);
    }
}

namespace {

// Where a marker may stand in a neighbouring measure: beside its first
// (last) chunk that is content, not a clef, spanner view or marker.
int MarkerPlaceIn(const CMeasure& measure, BOOL bBegin)
{
    const auto isContent = [](const auto& pChunk) {
        return !IsA<CClefChunk>(pChunk) && !pChunk->IsIgnoredAsContent() && !pChunk->IsSpannerEnd();
    };
    const auto& chunks = measure.GetChunks();
    if (bBegin) {
        const auto it = std::find_if(chunks.begin(), chunks.end(), isContent);
        // One step before the content, but not below 0: content at 500 gives 499, content at 0
        // gives 0. Without content a begin marker goes to the very start, and below an end marker
        // goes to the very end.
        return it != chunks.end() ? std::max((*it)->GetPosition() - 1, 0) : 0;
    }
    const auto it = std::find_if(chunks.rbegin(), chunks.rend(), isContent);
    return it != chunks.rend() ? (*it)->GetPosition() + 1 : MEASURE_POSITION_END;
}

} // namespace

// Decides between three outcomes. If this measure has an event the spanner can cover, the marker
// moves beside it. If it has none and the other end is elsewhere, the marker moves to the
// neighbouring measure towards that end. If both ends are here with no event between them, the
// spanner is deleted.
void CMeasure::FixSpannerMarker(COperationManager* pRecorder, CLongChunkEnd* pMarker, CScoreObjectList* pRemoved)
{
    CLongChunkData* pSpanner = pMarker != nullptr ? pMarker->GetSpanner() : nullptr;
    if (pSpanner == nullptr)
        return;
    const BOOL bBegin = pMarker->IsBeginMarker();
    CLongChunkEnd* pOther = bBegin ? pSpanner->GetEndMarker() : pSpanner->GetBeginMarker();
    const BOOL bOtherHere = pOther != nullptr && pOther->GetMeasure() == this;
    CMeasureChunk* pMovable = pMarker;
    if (const CVerticalEventChunk* pEvent = FindVerticalEventFrom(nullptr, bBegin ? Direction::Next : Direction::Previous, FALSE)) {
        const int nEvent = pEvent->GetPosition();
        // The other end lies beyond the event: the spanner would hold none.
        const BOOL bEmpty = bOtherHere && (bBegin ? pOther->GetPosition() < nEvent : pOther->GetPosition() > nEvent);
        if (!bEmpty) {
            // A begin marker goes one step before the first event and an end marker one step after
            // the last: for an event at 1000 that is 999 or 1001.
            pMovable->MoveTo(pRecorder, bBegin ? nEvent - 1 : nEvent + 1);
            return;
        }
    } else if (!bOtherHere) {
        CMeasure* pNeighbour = bBegin ? GetNextInStaff() : GetPreviousInStaff();
        // At the edge of the staff there is no neighbour, and the marker stays where it is.
        if (pNeighbour != nullptr)
            pMovable->MoveToMeasure(pRecorder, pNeighbour, MarkerPlaceIn(*pNeighbour, bBegin));
        return;
    }
    // The list is filled before Delete, while the pointers are still good. The loops that call
    // this look chunks up in it to recognise markers already dealt with.
    if (pRemoved != nullptr) {
        pRemoved->push_back(pSpanner);
        pRemoved->push_back(pMarker);
        if (pOther != nullptr)
            pRemoved->push_back(pOther);
    }
    pSpanner->Delete(pRecorder, 0);
}

namespace {

// Which flag of MarkVoicesForCopyEx asks a spanner marker for its voices;
// 0 for a chunk that is marked whatever the voices.
int VoicedMarkerFlags(const CMeasureChunk& chunk)
{
    switch (chunk.GetTag()) {
    case TAG_TUPLET_BEGIN:
    case TAG_TUPLET_END:
        return CMeasure::MARK_TUPLETS;
    case TAG_OTTAVA_BEGIN:
    case TAG_OTTAVA_END:
    case TAG_CRESCENDO_BEGIN:
    case TAG_CRESCENDO_END:
    case TAG_HAIRPIN_BEGIN:
    case TAG_HAIRPIN_END:
    case TAG_SLUR_BEGIN:
    case TAG_SLUR_END:
        // Either flag is enough, as the caller only tests whether any of these bits is set.
        return CMeasure::MARK_TUPLETS | CMeasure::MARK_LINES;
    default:
        return 0;
    }
}

} // namespace

// Turns the simple switch into flags. With bSkipSpanners, tuplet and line markers are not asked at
// all and keep whatever copy mark they had.
void CMeasure::MarkVoicesForCopy(const int* pVoices, int nCount, BOOL bClearOthers, BOOL bSkipSpanners)
{
    const int nMarkers = bSkipSpanners ? 0 : MARK_TUPLETS | MARK_LINES;
    MarkVoicesForCopyEx(pVoices, nCount, bClearOthers, MARK_VOICES | nMarkers);
}

// Marks what a copy of certain voices takes along. Events and voiced markers decide by the given
// voices and only when their flag is set, while chunks tied to no voice are marked whatever the
// flags, even for 0.
void CMeasure::MarkVoicesForCopyEx(const int* pVoices, int nCount, BOOL bClearOthers, int nFlags)
{
    for (const auto& pChunk : m_chunks) {
        if (auto* pEvent = TagCast<CVerticalEventChunk>(pChunk)) {
            if ((nFlags & MARK_VOICES) != 0)
                pEvent->CopyMarkVoices(pVoices, nCount, bClearOthers);
            continue;
        }
        const int nAskedBy = VoicedMarkerFlags(*pChunk);
        if (nAskedBy == 0) {
            pChunk->SetCopyMark(TRUE);
            continue;
        }
        auto* pMarker = TagCast<CLongChunkEnd>(pChunk);
        if (pMarker != nullptr && (nFlags & nAskedBy) != 0)
            pMarker->CopyMarkVoices(pVoices, nCount);
    }
    // The key in force is handled apart from the loop and may come from an earlier measure. As
    // this runs last, its result stands: with no flags the key's mark is cleared.
    if (m_pKeySignature != nullptr)
        m_pKeySignature->SetCopyMark(nFlags != 0);
}

} // namespace tv
