// The MIDI clipboard's paste: tracks and instruments mapped into the target
// part, the range prepared (bars made, events cleared or moved), the
// content copied in once per repetition.
#include "MIDI/MidiClipboard.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Undo/OperationManager.h"

#include <climits>
#include <cstdint>

namespace tv {

namespace {

// The written start and end of an event; a note as a whole from its first
// tied piece.
struct ClipboardEventSpan {
    int nStart;
    int nEnd;
};

// Each tied piece of a note gives the same span: pieces of 480 ticks each at 1440 and 1920 both
// answer 1440 to 2400. Callers can therefore judge a whole note from whichever piece they meet. An
// event that is no note has no length, so its start and end are equal.
ClipboardEventSpan ClipboardSpanOf(CMidiTrackEvent* pEvent)
{
    if (auto* pNote = EventCast<CMidiNote>(pEvent)) {
        CMidiNote* pFirst = pNote->GetFirstTiedPiece();
        const int nStart = pFirst->GetAbsoluteWrittenTime();
        return {nStart, nStart + pFirst->GetTotalDuration(CMidiTrackEvent::timeWritten)};
    }
    const int nStart = pEvent->GetAbsoluteWrittenTime();
    return {nStart, nStart};
}

// Events a range leaves where they are: program changes and the end of
// track. Time signatures stay too, since a paste brings none back.
BOOL StaysInClearedRange(const CMidiTrackEvent* pEvent)
{
    return pEvent->GetStatus() == CMidiTrackEvent::statusProgram || pEvent->IsEndOfTrack()
           || EventCast<CMidiTimeSignature>(pEvent) != nullptr;
}

} // namespace

// The arguments are checked before the step opens, so a refused paste records nothing. Once it is
// open, each failure has to leave through CancelSteps. Tracks are mapped first, because preparing
// the range, mapping instruments and copying all look them up in m_trackMap.
BOOL CMidiClipboard::Paste(CMidiPart* pPart, int nRepetitions, int nTick, int nFirstTrack, int nMode,
                           BOOL bAllToOneTrack, BOOL bNewTracks)
{
    if (IsEmpty() || pPart == nullptr || nRepetitions < 1 || nFirstTrack < 0 || nMode < pasteAdd
        || nMode > pasteMoveToMakeRoom)
        return FALSE;
    // The product is taken in 64 bits, since 2,000,000 repetitions of 1920 ticks would already
    // overflow an int. Holding both the length and the tick to INT_MAX / 2 keeps their sum, used
    // as the range end from here on, within an int.
    const std::int64_t nLength = static_cast<std::int64_t>(nRepetitions) * m_nContentLength;
    if (nLength > INT_MAX / 2 || nTick < 0 || nTick > INT_MAX / 2)
        return FALSE;
    if (!OpenSteps(pPart, IDS_PASTE, FALSE))
        return FALSE;
    // A paste refused by the checks above leaves the list of the previous operation as it was.
    m_touched.clear();
    if (!MapTracks(pPart, nFirstTrack, bAllToOneTrack, bNewTracks))
        return CancelSteps();
    if (!PrepareRange(pPart, nTick, static_cast<int>(nLength), nMode))
        return CancelSteps();
    MapInstrumentsForPaste(pPart);
    // The range was prepared once for all repetitions, so they are laid end to end without
    // clearing or moving anything again. With a content of 3840 ticks pasted three times at 1920,
    // the copies start at 1920, 5760 and 9600.
    for (int i = 0; i < nRepetitions; ++i, nTick += static_cast<int>(m_nContentLength))
        PasteAt(nTick);
    EndSteps();
    return TRUE;
}

// Clipboard tracks that find no target are left out of the map, and the later steps skip whatever
// they do not find there. Pasting three tracks from track 2 on into a part with 4 tracks maps them
// to 2 and 3 and drops the third.
BOOL CMidiClipboard::MapTracks(CMidiPart* pPart, int nFirstTrack, BOOL bAllToOneTrack, BOOL bNewTracks)
{
    m_trackMap.clear();
    const CMidiPart* pContentPart = m_pContent->GetPart(0);
    // Taken before a track is inserted, so with bNewTracks it is the index of the first new track,
    // while the loop asks for the live count to see whether a track still has to be made.
    const int nCount = pPart->GetTrackCount(FALSE);
    int nTarget = bNewTracks ? nCount : nFirstTrack;
    for (int j = 1; j < pContentPart->GetTrackCount(FALSE); ++j) {
        if (!bNewTracks && nTarget >= nCount)
            break;
        // All to one new track makes that one track only.
        if (bNewTracks && nTarget >= pPart->GetTrackCount(FALSE)
            && m_pManager->InsertMidiTrack(pPart, nTarget, CString()) == nullptr)
            return FALSE;
        m_trackMap[pContentPart->GetTrack(j)] = pPart->GetTrack(nTarget);
        if (!bAllToOneTrack)
            ++nTarget;
    }
    // The first track goes to the part's first track whatever start or options were chosen, which
    // is why the loop above begins at 1.
    m_trackMap[pContentPart->GetFirstTrack()] = pPart->GetFirstTrack();
    return TRUE;
}

BOOL CMidiClipboard::PrepareRange(CMidiPart* pPart, int nTick, int nLength, int nMode)
{
    // Moving pushes the part's last events back by the whole length, so bars are needed that far
    // behind the present end: a part ending at 7680 needs bars up to 9600 for 1920 ticks. The
    // other modes need them only up to the end of the pasted range.
    const int nEnd = nMode == pasteMoveToMakeRoom ? pPart->GetEndTick() + nLength : nTick + nLength;
    // A part that ends in a bar without length cannot be made to reach it.
    const CMidiSystem* pEndBar = pPart->EnsureBarAt(m_pManager, nEnd, TRUE);
    if (pEndBar == nullptr || pEndBar->GetEndTick() < nEnd
        || pPart->UnfoldBarsForRange(m_pManager, nTick, nLength) == nullptr)
        return FALSE;
    const CMidiPart* pContentPart = m_pContent->GetPart(0);
    if (nMode == pasteReplace) {
        // Only tracks that receive something are cleared. When all goes to one track, the same
        // target comes up once for each mapped clipboard track.
        for (int j = 0; j < pContentPart->GetTrackCount(FALSE); ++j) {
            const auto it = m_trackMap.find(pContentPart->GetTrack(j));
            if (it != m_trackMap.end() && !ClearRange(nTick, nLength, it->second))
                return FALSE;
        }
    } else if (nMode == pasteMoveToMakeRoom) {
        // Every track of the part moves, not just the mapped ones, so that the tracks stay aligned
        // with each other.
        for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t) {
            if (!ShiftEvents(nTick, nLength, pPart->GetTrack(t)))
                return FALSE;
        }
    } else {
        // Adding changes nothing beforehand. This only records the mapped tracks' measures in the
        // range, including those that will receive no event and that PasteEvent would therefore
        // not report.
        const CMidiSystem* pLastBar = pPart->FindBarContaining(nTick + nLength, FALSE);
        for (const CMidiSystem* pBar = pPart->FindBarContaining(nTick, FALSE); pBar != nullptr;
             pBar = pBar->GetNext()) {
            for (int j = 0; j < pContentPart->GetTrackCount(FALSE); ++j) {
                const auto it = m_trackMap.find(pContentPart->GetTrack(j));
                if (it != m_trackMap.end())
                    Touch(pBar->GetMeasureOfTrack(it->second));
            }
            if (pBar == pLastBar)
                break;
        }
    }
    return TRUE;
}

// Needs the track map, since with an own score the target instrument depends on the staff a
// clipboard track lands on. Instruments that no event uses are passed over, so no instrument is
// created for them.
void CMidiClipboard::MapInstrumentsForPaste(CMidiPart* pPart)
{
    m_instrumentMap.clear();
    CMidi* pTarget = pPart->GetMidi();
    const CScoreDocument* pDocument = pTarget->GetDocument();
    const BOOL bOwnScore = pDocument != nullptr && pDocument->HasOwnScore();
    const CMidiPart* pContentPart = m_pContent->GetPart(0);
    CMidiInstrumentSet& instruments = m_pContent->GetInstrumentSet();
    for (int i = 0; i < instruments.GetCount(); ++i) {
        CMidiInstrument* pInstrument = instruments.GetInstrument(i);
        if (pInstrument->GetEventUseCount() == 0)
            continue;
        if (bOwnScore) {
            // A staff's voice plays it; without a staff it stays unmapped.
            for (int j = 0; j < pContentPart->GetTrackCount(FALSE); ++j) {
                CMidiTrack* pTrack = pContentPart->GetTrack(j);
                if (pTrack->GetInstrumentUseCount(pInstrument) == 0)
                    continue;
                const auto it = m_trackMap.find(pTrack);
                CStaff* pStaff = it != m_trackMap.end() ? it->second->GetStaff() : nullptr;
                // The mask keeps the voice within 0 to 3, so a value of 5 gives voice 1.
                if (pStaff != nullptr)
                    m_instrumentMap[pInstrument] = pStaff->GetVoiceInstrument(pInstrument->GetVoiceOrChannel() & 3);
                // The first clipboard track that uses the instrument decides, even if it has no
                // target or no staff, because the map holds one target per instrument.
                break;
            }
            continue;
        }
        // The channel alone decides the match: an instrument already on it is used even if its
        // program differs. Only for a channel without one is an instrument created from the
        // clipboard's settings.
        CMidiInstrument* pMapped = pTarget->GetInstrumentSet().FindByChannel(pInstrument->GetChannel());
        if (pMapped == nullptr)
            pMapped = m_pManager->CreateInstrument(pTarget, pInstrument->GetProgram(), pInstrument->GetPort(),
                                                   pInstrument->GetChannel(), pInstrument->IsPercussion(),
                                                   pInstrument->IsChannelFixed());
        m_instrumentMap[pInstrument] = pMapped;
    }
}

// Copies the content once, with its start placed at the tick. Each clipboard track is walked in
// event order while the target measure only ever moves forward, so the events have to come in
// rising time.
void CMidiClipboard::PasteAt(int nTick)
{
    const CMidiPart* pContentPart = m_pContent->GetPart(0);
    for (int j = 0; j < pContentPart->GetTrackCount(FALSE); ++j) {
        CMidiTrack* pTrack = pContentPart->GetTrack(j);
        const auto it = m_trackMap.find(pTrack);
        CMidiTrack* pTarget = it != m_trackMap.end() ? it->second : nullptr;
        // Nothing goes into the automatic drum track.
        if (pTarget == nullptr || !pTarget->IsDeletable())
            continue;
        CMidiMeasure* pMeasure = pTarget->GetMeasureAt(nTick, FALSE);
        if (pMeasure == nullptr)
            continue;
        pMeasure->SetRepeatLast(m_pManager, FALSE);
        for (CMidiTrackEvent* pEvent = pTrack->GetNextEvent(nullptr); pEvent != nullptr && pMeasure != nullptr;
             pEvent = pTrack->GetNextEvent(pEvent)) {
            // With a content start of 3840 and a paste at 9600, an event at 4320 lands at 10080,
            // which is offset 480 in a bar starting at 9600. The 64-bit sum cannot overflow, and
            // an event that would fall before tick 0 is skipped.
            const std::int64_t nAt = static_cast<std::int64_t>(pEvent->GetAbsoluteTime()) - m_nContentStart + nTick;
            if (nAt < 0)
                continue;
            // A bar's end tick belongs to the next bar, so an event exactly on it goes on to the
            // next measure. The repeat flag is also turned off in measures that are only passed
            // through.
            while (pMeasure != nullptr && pMeasure->GetBar()->GetEndTick() <= nAt) {
                pMeasure = pMeasure->GetNext();
                if (pMeasure != nullptr)
                    pMeasure->SetRepeatLast(m_pManager, FALSE);
            }
            // Past the track's last measure the rest of the track is dropped.
            if (pMeasure != nullptr)
                PasteEvent(static_cast<int>(nAt - pMeasure->GetStartTick()), pEvent, pMeasure);
        }
    }
}

// The instrument is swapped on the clipboard's own event for the duration of the copy and then put
// back. An instrument without a mapping is passed on as null.
void CMidiClipboard::PasteEvent(int nOffset, CMidiTrackEvent* pEvent, CMidiMeasure* pMeasure)
{
    auto* pNote = EventCast<CMidiNote>(pEvent);
    // Later tied pieces are skipped because the first piece is copied with the note's total
    // duration, so copying them too would double the sound. Program changes are left out only
    // where the target measure belongs to a score.
    if ((pNote != nullptr && pNote->GetPrevPiece() != nullptr) || CMidiDurationEndEvent::Matches(*pEvent)
        || pEvent->IsEndOfTrack() || EventCast<CMidiTimeSignature>(pEvent) != nullptr
        || (pEvent->GetStatus() == CMidiTrackEvent::statusProgram && pMeasure->GetScoreMeasure() != nullptr))
        return;
    // The copy takes the target's instrument; the clipboard keeps its own.
    CMidiInstrument* pOwn = pEvent->GetInstrument();
    const auto it = m_instrumentMap.find(pOwn);
    CMidiInstrument* pMapped = it != m_instrumentMap.end() ? it->second : nullptr;
    auto* pChannelEvent = EventCast<CMidiEvent>(pEvent);
    auto* pName = EventCast<CMidiInstrumentNameText>(pEvent);
    if (pChannelEvent != nullptr)
        pChannelEvent->SetInstrument(pMapped);
    else if (pName != nullptr)
        pName->SetInstrument(pMapped);
    if (pNote != nullptr)
        pNote->CopyWithLength(m_pNoteManager, pMeasure, nOffset, pNote->GetTotalDuration(CMidiTrackEvent::timePlayed));
    else
        pEvent->CopyTo(m_pManager, pMeasure, nOffset);
    // The next repetition looks the event up by this instrument again. If the target's were left
    // in place, the map, whose keys are clipboard instruments, would no longer lead to the mapped
    // one.
    if (pChannelEvent != nullptr)
        pChannelEvent->SetInstrument(pOwn);
    else if (pName != nullptr)
        pName->SetInstrument(pOwn);
    Touch(pMeasure);
}

// Goes from the measure at the tick to the one whose bar reaches the range end. Each measure's
// events are gathered before one is changed, because clearing removes events from the measure and
// may add a tail note, which would upset a loop by index.
BOOL CMidiClipboard::ClearRange(int nTick, int nLength, CMidiTrack* pTrack)
{
    for (CMidiMeasure* pMeasure = pTrack->GetMeasureAt(nTick, FALSE); pMeasure != nullptr;
         pMeasure = pMeasure->GetNext()) {
        std::vector<CMidiTrackEvent*> events;
        for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
            CMidiTrackEvent* pEvent = pMeasure->GetEvent(i);
            const auto* pNote = EventCast<CMidiNote>(pEvent);
            // A note with several pieces in one measure is handled once, through the first of
            // them. A piece tied over from an earlier measure is kept, since it may be the only
            // trace here of a note that began before the range.
            const BOOL bPieceOfThisMeasure = pNote != nullptr && pNote->GetPrevPiece() != nullptr
                                             && pNote->GetPrevPiece()->GetMeasure() == pMeasure;
            if (!CMidiDurationEndEvent::Matches(*pEvent) && !bPieceOfThisMeasure)
                events.push_back(pEvent);
        }
        for (CMidiTrackEvent* pEvent : events)
            ClearEventInRange(nTick, nLength, pEvent);
        if (!events.empty())
            Touch(pMeasure);
        if (pMeasure->GetBar()->GetEndTick() >= nTick + nLength)
            break;
    }
    return TRUE;
}

void CMidiClipboard::ClearEventInRange(int nTick, int nLength, CMidiTrackEvent* pEvent)
{
    if (StaysInClearedRange(pEvent))
        return;
    const ClipboardEventSpan span = ClipboardSpanOf(pEvent);
    const int nRangeEnd = nTick + nLength;
    if (span.nEnd < nTick || span.nStart > nRangeEnd)
        return;
    // An event in a note group is removed whole, even if it reaches across an end of the range; no
    // head or tail of it is kept.
    if (pEvent->GetNoteGroup() != nullptr) {
        pEvent->GetMeasure()->RemoveEvent(pEvent, TRUE);
        return;
    }
    auto* pNote = EventCast<CMidiNote>(pEvent);
    if (pNote == nullptr) {
        pEvent->Delete(m_pManager);
        return;
    }
    CMidiNote* pFirst = pNote->GetFirstTiedPiece();
    // For the range 1920 to 3840, a note from 1440 to 4320 is cut to 480 ticks at its old start,
    // and a new note of 480 ticks is made at 3840.
    if (span.nStart < nTick) {
        // The head stays; a tail past the range becomes a note of its own.
        if (span.nEnd > nRangeEnd) {
            if (CMidiMeasure* pTail = pFirst->GetTrack()->GetMeasureAt(nRangeEnd, FALSE))
                pFirst->CopyWithLength(m_pNoteManager, pTail, nRangeEnd - pTail->GetStartTick(), span.nEnd - nRangeEnd);
        }
        pFirst->SetTotalDuration(m_pNoteManager, nTick - span.nStart);
    } else if (span.nEnd > nRangeEnd) {
        // The note begins inside the range and outlasts it, so only its end remains: for the same
        // range, 2400 to 4320 becomes 3840 to 4320.
        pFirst->SetTimeAndDuration(m_pNoteManager, nRangeEnd, span.nEnd - nRangeEnd);
    } else {
        pFirst->Delete(m_pNoteManager);
    }
}

// Works from the last measure back to the one holding the tick. Events only move later, so they
// land in measures already dealt with, or in the current one whose list is already gathered, and
// are not moved twice.
BOOL CMidiClipboard::ShiftEvents(int nTick, int nLength, CMidiTrack* pTrack)
{
    for (CMidiMeasure* pMeasure = pTrack->GetLastMeasure();
         pMeasure != nullptr && pMeasure->GetBar()->GetEndTick() > nTick; pMeasure = pMeasure->GetPrev()) {
        const BOOL bHoldsTick = pMeasure->GetStartTick() <= nTick;
        std::vector<CMidiTrackEvent*> events;
        for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
            CMidiTrackEvent* pEvent = pMeasure->GetEvent(i);
            const auto* pNote = EventCast<CMidiNote>(pEvent);
            // A note that goes on into the next measure was moved from there.
            const BOOL bMovedFromNext = bHoldsTick && pNote != nullptr && pNote->GetNextPiece() != nullptr;
            if (!CMidiDurationEndEvent::Matches(*pEvent) && !bMovedFromNext)
                events.push_back(pEvent);
        }
        BOOL bChanged = FALSE;
        for (CMidiTrackEvent* pEvent : events) {
            if (pEvent->GetStatus() == CMidiTrackEvent::statusProgram || pEvent->IsEndOfTrack())
                continue;
            const ClipboardEventSpan span = ClipboardSpanOf(pEvent);
            auto* pNote = EventCast<CMidiNote>(pEvent);
            // A note that ends where the range begins stays with what is before.
            if (pNote != nullptr ? span.nEnd <= nTick : span.nStart < nTick)
                continue;
            bChanged = TRUE;
            if (pEvent->GetNoteGroup() != nullptr) {
                pMeasure->RemoveEvent(pEvent, TRUE);
            } else if (pNote == nullptr) {
                pEvent->SetTime(m_pManager, span.nStart + nLength);
            } else if (CMidiNote* pFirst = pNote->GetFirstTiedPiece(); span.nStart >= nTick) {
                // The note lies wholly behind the tick and keeps its length. It is moved through
                // its first piece, which stands for all the tied ones.
                pFirst->SetTimeAndDuration(m_pNoteManager, span.nStart + nLength, span.nEnd - span.nStart);
            } else {
                // Split at the tick: the part after it moves on as a new note.
                const int nTailStart = nTick + nLength;
                // With the tick at 1920 and a length of 3840, a note from 1440 to 2400 leaves 480
                // ticks at 1440 and gets a new note of 480 ticks at 5760.
                if (CMidiMeasure* pTail = pTrack->GetMeasureAt(nTailStart, FALSE))
                    pFirst->CopyWithLength(m_pNoteManager, pTail, nTailStart - pTail->GetStartTick(),
                                           span.nEnd - nTick);
                pFirst->SetTotalDuration(m_pNoteManager, nTick - span.nStart);
            }
        }
        if (bChanged)
            Touch(pMeasure);
    }
    return TRUE;
}

} // namespace tv
