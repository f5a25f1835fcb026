/*
 * Runs playback as two sides joined by the engine's ring buffer and a queue of cursors. On the
 * writing side Fill, or ScrubFill while scrubbing, steps the iterator and puts messages until the
 * buffer is full, and m_nMsgIndex remembers where to go on. On the taking side OnTaken pops the
 * cursors of consumed records and TakeEntry applies them to the controller, the highlights and the
 * port table. Writing runs ahead of what is heard, so held notes and note ends follow the writing
 * side, while sounding notes and positions follow the taking side. Restart has to come before
 * Fill, since it makes the iterator and the note-end table that Fill needs.
 */
#include "MIDI/MidiPlayFeeder.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiFlatIterator.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiPlayController.h"
#include "MIDI/MidiPlayback.h"
#include "MIDI/MidiPortTable.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackIterator.h"
#include "MIDI/PlayHint.h"
#include "MIDI/Timer/MidiEngine.h"
#include "Score/ScoreDocument.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace tv {

namespace {

constexpr int CONTROLLER_VOLUME = 7;
constexpr int CONTROLLER_PAN = 10;
// A note without an instrument: beyond the table, so never tracked.
constexpr int UNTRACKED_CHANNEL = 255;

BOOL IsTempoEvent(const CMidiTrackEvent& event)
{
    return event.GetStatus() == CMidiTrackEvent::statusMeta && event.GetNumber() == CMidiTrackEvent::META_TEMPO;
}

// Channel messages, system-exclusive and system-common events and tempo
// changes reach the engine; other meta events do not.
BOOL IsPlayable(const CMidiTrackEvent& event)
{
    return event.GetStatus() != CMidiTrackEvent::statusMeta || IsTempoEvent(event);
}

// Gives the slot in the note-end table: channel 2 with key 60 is 2 * 128 + 60 = 316, and channel
// 15 with key 127 is 2047, the last slot. A note without an instrument gets at least 255 * 128 =
// 32640, so callers must compare the result with NOTE_END_ENTRIES before indexing.
int NoteEndIndex(const CMidiNote& note)
{
    const CMidiInstrument* pInstrument = note.GetInstrument();
    const int nChannel = pInstrument != nullptr ? pInstrument->GetChannel() : UNTRACKED_CHANNEL;
    return nChannel * 128 + (note.GetKey() & 0x7F);
}

// The serial merely travels in the pointer's bits and must not be dereferenced. Serials start at
// 1, so a null payload stands for a record without a pending entry.
void* PayloadOf(uint64_t nSerial)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(nSerial));
}

uint64_t SerialOf(void* pPayload)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pPayload));
}

// The note a note-on or its note-off belongs to, by its first tied piece.
CMidiNote* FirstPieceOf(CMidiTrackEvent* pEvent)
{
    if (auto* pNote = EventCast<CMidiNote>(pEvent))
        return pNote->GetFirstTiedPiece();
    // An end event finds its note through its start event. The cast gives null when the start is
    // not a note, and the function then answers null too.
    if (auto* pEnd = EventCast<CMidiDurationEndEvent>(pEvent)) {
        if (auto* pStart = dynamic_cast<CMidiNote*>(pEnd->GetStartEvent()))
            return pStart->GetFirstTiedPiece();
    }
    return nullptr;
}

} // namespace

// Only the ring buffer is made here; Seek makes the iterator and Restart the note-end table.
CMidiPlayFeeder::CMidiPlayFeeder(CMidiPlayController* pController)
    : m_pController(pController), m_hBuffer(AllocCircularBuffer(BUFFER_RECORDS))
{
}

CMidiPlayFeeder::~CMidiPlayFeeder()
{
    if (m_hBuffer != 0)
        FreeCircularBuffer(m_hBuffer);
}

CMidi* CMidiPlayFeeder::GetMidi() const
{
    return m_pController != nullptr ? m_pController->GetMidi() : nullptr;
}

// Ends with the iterator already on the first event of the new place, so a fill begins with that
// event and not with another step.
BOOL CMidiPlayFeeder::Seek(BOOL bScrub, int nTick)
{
    ClearHighlights();
    const BOOL bUnfold = !bScrub;
    // The unfolding mode is fixed when the iterator is constructed, so a change between scrubbing
    // and normal play needs a new iterator; otherwise the old one is reused.
    if (m_pIterator && m_bIteratorUnfolds != bUnfold)
        m_pIterator.reset();
    if (!m_pIterator) {
        CMidi* pMidi = GetMidi();
        if (pMidi == nullptr)
            return FALSE;
        m_pIterator = std::make_unique<CMidiFlatIterator>(TRUE, pMidi, bUnfold);
        m_bIteratorUnfolds = bUnfold;
    }
    m_pIterator->Seek(CMidiTrackEvent::timePlayed, nTick);
    const BOOL bValid = m_pIterator->Next();
    // 1 or -1 means that the first message of the event under the iterator is still due; 0 means
    // that there is no event and the next fill has to step first.
    m_nMsgIndex = bValid ? (m_pIterator->IsForward() ? 1 : -1) : 0;
    return bValid;
}

// Does not empty the buffer or the pending queue; that is Reset's work. The note-end table is
// allocated on the first call and kept, and TrackNoteAtFirstMessage writes to it without a null
// check.
void CMidiPlayFeeder::Restart()
{
    if (!m_pNoteEnd)
        m_pNoteEnd = std::make_unique<int32_t[]>(NOTE_END_ENTRIES);
    ZeroNoteEnd();
    Seek(m_pController->IsScrubbing(), m_pController->GetPlayTick());
    ResetHeldNotes();
    // Scrubbing writes nothing yet: the window is left wide open, and records come with the next
    // ScrubTo or Refill.
    if (m_pController->IsScrubbing()) {
        m_nScrubPos = m_pController->GetPlayTick();
        m_nScrubLow = INT32_MIN;
        m_nScrubHigh = INT32_MAX;
        SetPendingTakenEvent(m_hBuffer, 0);
        return;
    }
    // The engine's clock starts at the first record.
    Put(m_pController->GetPlayTick(), 0, 0, nullptr, nullptr);
    if (!Fill())
        m_pController->OnBufferEmpty();
    SetPendingTakenEvent(m_hBuffer, 0);
}

// Needs an iterator. The cursor keeps the score tick, while records are timed by GetPlayedTime: a
// bar played twice has one score tick but two play ticks.
tagPlayCursor CMidiPlayFeeder::CursorHere(int nMsgIndex) const
{
    tagPlayCursor cursor;
    cursor.pEvent = m_pIterator->GetEvent();
    cursor.pPart = m_pIterator->GetPart();
    cursor.nScoreTick = m_pIterator->GetPositionTime();
    cursor.nMsgIndex = nMsgIndex;
    return cursor;
}

// Entries are appended with rising serials, so the queue stays sorted, which OnTaken relies on.
// The entry is queued before its record is put, so a caller whose Put is refused must pop it
// again. The gap this leaves in the numbers does not matter.
void* CMidiPlayFeeder::AddPending(const tagPlayCursor& cursor)
{
    const uint64_t nSerial = m_nNextSerial++;
    m_pending.push_back({nSerial, cursor});
    return PayloadOf(nSerial);
}

// Refusal is read from the buffer's full flag after the attempt, so a FALSE obliges the caller to
// keep its place and put the same message again later.
BOOL CMidiPlayFeeder::Put(int nTime, DWORD dwMessage, DWORD dwBackMessage, void* pPayload, void* pBackPayload)
{
    const EngineEventRecord record{nTime, dwMessage, dwBackMessage, pPayload, pBackPayload};
    PutEvent(m_hBuffer, &record);
    return CircularBufferOf(m_hBuffer)->wFullFlag == 0;
}

BOOL CMidiPlayFeeder::IsFull() const
{
    return IsBufFull(m_hBuffer) != 0;
}

// TRUE covers a full buffer and also a walk that ran out during this call. The end is reported by
// the next call, whose IsAtEnd test either loops or answers FALSE.
BOOL CMidiPlayFeeder::Fill()
{
    if (m_pController == nullptr || GetMidi() == nullptr || !m_pIterator)
        return FALSE;
    // At the end the loop goes back at the time of the last event walked.
    if (m_pIterator->IsAtEnd() && !LoopBack(m_nLastTime))
        return FALSE;
    const int nStopTick = m_pController->GetStopTick();
    for (;;) {
        if (IsFull())
            return TRUE;
        if (!m_pIterator->IsValid() || m_nMsgIndex <= 0) {
            if (!m_pIterator->Next())
                return TRUE;
            m_nMsgIndex = 1;
        }
        const int nTime = m_pIterator->GetPlayedTime();
        m_nLastTime = nTime;
        // The stop tick itself still belongs to the range: with a stop at 1920 an event at 1920
        // goes on to the tests below, and one at 1921 ends or loops playback. A negative stop tick
        // means no stop. After a loop the call returns without filling further, and the next one
        // goes on from the range start.
        if (nStopTick >= 0 && nStopTick < nTime)
            return LoopBack(nStopTick);
        CMidiTrackEvent* pEvent = m_pIterator->GetEvent();
        if (pEvent == nullptr) {
            // A jump of the play order in a part.
            ZeroNoteEnd();
            // The note ends are cleared because they are score ticks: after a jump from 7680 back
            // to 0 an old end of 7680 would swallow the note-offs of the repeated bars.
            CMidiPart* pPart = m_pIterator->GetPart();
            if (pPart == nullptr) {
                m_nMsgIndex = 0;
                continue;
            }
            // If the buffer fills up midway, m_nMsgIndex stays at 1, so the next call returns to
            // this same jump and releases the remaining notes before it puts the jump's own
            // record.
            if (!ReleaseHeld(nTime, pPart))
                return TRUE;
            if (!Put(nTime, 0, 0, AddPending(CursorHere(1)), nullptr)) {
                m_pending.pop_back();
                return TRUE;
            }
            m_nMsgIndex = 0;
            continue;
        }
        if (m_nMsgIndex == 1 && !ShouldPut(pEvent, nTime)) {
            m_nMsgIndex = 0;
            continue;
        }
        // Both tests belong to the first message, so an event resumed at message 2 is not judged
        // again. When message 1 itself was refused they do run twice, which changes nothing: held
        // notes are not added twice and the note end is a maximum.
        if (m_nMsgIndex == 1 && !TrackNoteAtFirstMessage(pEvent, m_pIterator->GetPart())) {
            m_nMsgIndex = 0;
            continue;
        }
        const int nCount = pEvent->GetMessageCount();
        // Messages count from 1. If an event has three and the buffer is full at the second,
        // m_nMsgIndex becomes 2 and the next call starts there, so the first is not sent twice.
        for (int i = m_nMsgIndex; i <= nCount; ++i) {
            if (IsFull()) {
                m_nMsgIndex = i;
                return TRUE;
            }
            if (!Put(nTime, pEvent->GetMessage(i), 0, AddPending(CursorHere(i)), nullptr)) {
                m_pending.pop_back();
                m_nMsgIndex = i;
                return TRUE;
            }
        }
        m_nMsgIndex = 0;
    }
}

BOOL CMidiPlayFeeder::ShouldPut(CMidiTrackEvent* pEvent, int nTime) const
{
    const int nStopTick = m_pController->GetStopTick();
    // A note starting exactly at the stop tick would sound outside the range, so it is left out;
    // other events at that tick go on to the tests below.
    if (nStopTick >= 0 && nTime == nStopTick && EventCast<CMidiNote>(pEvent) != nullptr)
        return FALSE;
    // Tempo is taken from the first track alone, so tempo events in other tracks do not reach the
    // engine.
    if (IsTempoEvent(*pEvent))
        return pEvent->GetTrack() == GetMidi()->GetFirstTrack();
    if (!IsPlayable(*pEvent))
        return FALSE;
    const auto* pNote = EventCast<CMidiNote>(pEvent);
    if (pNote == nullptr || pNote->GetPrevPiece() == nullptr)
        return TRUE;
    // A tie continuation sounds only when its previous piece was not just
    // played: after a jump it is struck again.
    const CMidiMeasure* pPrevMeasure = pNote->GetPrevPiece()->GetMeasure();
    // Within one measure the previous piece was played just before, so the tone is still sounding
    // and must not be struck again.
    if (pPrevMeasure == pNote->GetMeasure())
        return FALSE;
    const CMidiTrackIterator* pTrackIterator = m_pIterator->GetCurrentIterator();
    const CMidiSystem* pPlayedBefore = pTrackIterator != nullptr ? pTrackIterator->GetPreviousBar() : nullptr;
    // For a note tied from bar 4 into bar 5, arriving from bar 4 gives FALSE and the tone runs on.
    // Arriving from bar 8, or with no previous bar known, gives TRUE and the piece is struck.
    return pPrevMeasure == nullptr || pPlayedBefore == nullptr || pPrevMeasure->GetBar() != pPlayedBefore;
}

// Answers whether the event's messages may be put. For two notes of one key, at 0 to 480 and 240
// to 960, the table holds 960: the note-off at 480 is dropped so that the second note keeps
// sounding, and the one at 960 passes.
BOOL CMidiPlayFeeder::TrackNoteAtFirstMessage(CMidiTrackEvent* pEvent, CMidiPart* pPart)
{
    std::vector<CMidiNote*>* pHeld = HeldListOf(pPart);
    if (auto* pNote = EventCast<CMidiNote>(pEvent)) {
        // Held notes are stored by their first tied piece, so a whole tie chain is one entry and
        // its note-off, which leads to the same piece, removes it.
        CMidiNote* pFirst = pNote->GetFirstTiedPiece();
        if (pHeld != nullptr && std::find(pHeld->begin(), pHeld->end(), pFirst) == pHeld->end())
            pHeld->push_back(pFirst);
        const int nIndex = NoteEndIndex(*pNote);
        CMidiDurationEndEvent* pEnd = pNote->GetLastEndEvent();
        if (nIndex < NOTE_END_ENTRIES && pEnd != nullptr && pEnd->GetMeasure() != nullptr)
            m_pNoteEnd[nIndex] = std::max(m_pNoteEnd[nIndex], pEnd->GetAbsoluteTime());
        return TRUE;
    }
    if (pEvent->GetStatus() != CMidiTrackEvent::statusNoteOff || pEvent->HasDuration())
        return TRUE;
    CMidiNote* pFirst = FirstPieceOf(pEvent);
    if (pFirst == nullptr)
        return TRUE;
    // The note leaves the held list even if its note-off is dropped below, since the later note of
    // that key has an entry of its own.
    if (pHeld != nullptr)
        pHeld->erase(std::remove(pHeld->begin(), pHeld->end(), pFirst), pHeld->end());
    const int nIndex = NoteEndIndex(*pFirst);
    // A later note of the same key still sounds: its note-off ends it.
    return nIndex >= NOTE_END_ENTRIES || pEvent->GetAbsoluteTime() >= m_pNoteEnd[nIndex];
}

// Answers FALSE when looping is off, which Fill passes on as the end of play.
BOOL CMidiPlayFeeder::LoopBack(int nTime)
{
    if (!m_pController->IsLooping())
        return FALSE;
    // Has to come first: the locate record and the Seek below both use the play tick that the
    // controller has after this call. The record is timed at the old position and carries the new
    // one in its message.
    m_pController->SetScorePositions(m_pController->GetRangeStart(), FALSE);
    const DWORD dwLocate = MakeValueCommand(ENGINE_LOCATE, static_cast<DWORD>(m_pController->GetPlayTick()));
    Put(nTime, dwLocate, dwLocate, nullptr, nullptr);
    ResetHeldNotes();
    Seek(FALSE, m_pController->GetPlayTick());
    ZeroNoteEnd();
    return TRUE;
}

// Ends a part's held notes at the time of the jump, because their own note-offs may lie in bars
// that are not played next. TRUE means that the list is empty. With five notes and room for three,
// three are erased, the answer is FALSE and the next call handles the other two.
BOOL CMidiPlayFeeder::ReleaseHeld(int nTime, CMidiPart* pPart)
{
    std::vector<CMidiNote*>* pHeld = HeldListOf(pPart);
    if (pHeld == nullptr)
        return TRUE;
    size_t nPut = 0;
    for (; nPut < pHeld->size() && !IsFull(); ++nPut) {
        CMidiDurationEndEvent* pEnd = (*pHeld)[nPut]->GetLastEndEvent();
        // A note without an end event has nothing to send, but it still counts as handled and
        // leaves the list.
        if (pEnd == nullptr)
            continue;
        tagPlayCursor cursor;
        cursor.pEvent = pEnd;
        cursor.pPart = pPart;
        cursor.nScoreTick = pEnd->GetMeasure() != nullptr ? pEnd->GetAbsoluteTime() : 0;
        cursor.nMsgIndex = 1;
        void* pPayload = AddPending(cursor);
        // A positive index gives the message for forward play and the negative one its counterpart
        // for backward play. On refusal the loop breaks before nPut is raised, so this note stays
        // held.
        if (!Put(nTime, pEnd->GetMessage(1), pEnd->GetMessage(-1), pPayload, pPayload)) {
            m_pending.pop_back();
            break;
        }
    }
    pHeld->erase(pHeld->begin(), pHeld->begin() + static_cast<std::ptrdiff_t>(nPut));
    return pHeld->empty();
}

BOOL CMidiPlayFeeder::Refill()
{
    if (m_pController->IsScrubbing())
        return ScrubFill();
    // While taken records are still outstanding the answer stays TRUE, so playback does not count
    // as finished before the last written messages were heard.
    return Fill() || !m_pending.empty();
}

void CMidiPlayFeeder::OnTaken(void* pPayload)
{
    const uint64_t nSerial = SerialOf(pPayload);
    // The start record, the locate record and scrub records have a null payload and leave the
    // queue alone. With serials 5, 6 and 8 waiting, a payload of 7 whose entry was dropped takes 5
    // and 6 and leaves 8.
    if (nSerial != 0) {
        // Records are taken in the order they were put: every entry up to
        // this one was taken, even when its notification was skipped.
        while (!m_pending.empty() && m_pending.front().nSerial <= nSerial) {
            const tagPlayCursor cursor = m_pending.front().cursor;
            m_pending.pop_front();
            if (cursor.pEvent != nullptr)
                TakeEntry(cursor);
        }
    }
    SetPendingTakenEvent(m_hBuffer, 0);
}

// Applies one consumed record. The position moves with each message, but the effects below belong
// to message 1, so an event of several messages is not lit or applied repeatedly.
void CMidiPlayFeeder::TakeEntry(const tagPlayCursor& cursor)
{
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr)
        return;
    if (cursor.pPart != nullptr) {
        const int nPart = pMidi->IndexOfPart(cursor.pPart);
        m_pController->SetPartPosition(nPart, cursor.nScoreTick);
        const std::vector<int>& positions = m_pController->GetPartPositions();
        // Part 0 leads the controller's position; another part sets it only while part 0 has no
        // position yet.
        if (nPart == 0 || positions.empty() || positions[0] < 0)
            m_pController->SetPositionValue(cursor.nScoreTick);
    }
    CMidiTrackEvent* pEvent = cursor.pEvent;
    if (cursor.nMsgIndex != 1)
        return;
    const int nStatus = pEvent->GetStatus();
    if (nStatus == CMidiTrackEvent::statusNoteOn || nStatus == CMidiTrackEvent::statusNoteOff) {
        CMidiTrackEvent* pOn = pEvent;
        // m_sounding holds the cursors of note-ons, so a note-off is first traced back to the
        // event that started it.
        if (auto* pEnd = EventCast<CMidiDurationEndEvent>(pEvent))
            pOn = pEnd->GetStartEvent();
        const BOOL bOn = nStatus == CMidiTrackEvent::statusNoteOn;
        if (bOn) {
            m_sounding.push_back(cursor);
        } else {
            // A re-struck tie continuation sounds for its first piece too.
            const CMidiNote* pFirst = FirstPieceOf(pOn);
            const auto it = std::find_if(m_sounding.begin(), m_sounding.end(), [pOn, pFirst](const tagPlayCursor& sounding) {
                return sounding.pEvent == pOn || (pFirst != nullptr && FirstPieceOf(sounding.pEvent) == pFirst);
            });
            if (it != m_sounding.end())
                m_sounding.erase(it);
        }
        Highlight(cursor, pOn, bOn);
        return;
    }
    if (IsTempoEvent(*pEvent)) {
        if (const auto* pTempo = EventCast<CMidiTempo>(pEvent))
            m_pController->TakeTempo(pTempo->GetMicrosecondsPerQuarter());
        return;
    }
    CMidiInstrument* pInstrument = pEvent->GetInstrument();
    if (nStatus == CMidiTrackEvent::statusControl && pInstrument != nullptr) {
        const auto* pControl = EventCast<CMidiControlEvent>(pEvent);
        // Dropping the low seven bits gives the seven-bit controller value: 8192 becomes 64. It
        // reaches the port table only while the instrument does not report its own pan or volume
        // as set.
        const int nValue = pControl->GetValue() >> 7;
        if (pControl->GetController() == CONTROLLER_PAN && !pInstrument->IsPanSet())
            CMidiPortTable::GetInstance().SetChannelPan(nValue, pInstrument);
        else if (pControl->GetController() == CONTROLLER_VOLUME && !pInstrument->IsVolumeSet())
            CMidiPortTable::GetInstance().SetChannelVolume(nValue, pInstrument);
    } else if (nStatus == CMidiTrackEvent::statusProgram && pInstrument != nullptr) {
        CMidiPortTable::GetInstance().SetChannelProgram(EventCast<CMidiProgramChange>(pEvent)->GetProgram(),
                                                        pInstrument);
    }
}

void CMidiPlayFeeder::Highlight(const tagPlayCursor& cursor, CMidiTrackEvent* pEvent, BOOL bOn)
{
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr || pMidi->GetDocument() == nullptr)
        return;
    CMidiNote* pFirst = FirstPieceOf(pEvent);
    // The hint lives on the stack, so a view has to copy what it wants to keep beyond the update.
    CPlayHighlight hint(cursor, pEvent, pFirst != nullptr ? pFirst->GetNoteChunk() : nullptr, bOn);
    pMidi->GetDocument()->UpdateAllDocumentViews(CPlayHighlight::HINT, &hint);
}

void CMidiPlayFeeder::ClearHighlights()
{
    std::vector<tagPlayCursor> sounding;
    // The list is emptied before the views are told, so GetSounding already answers with nothing
    // during the updates, and a change to m_sounding cannot disturb the loop.
    sounding.swap(m_sounding);
    for (const tagPlayCursor& cursor : sounding)
        Highlight(cursor, cursor.pEvent, FALSE);
}

// Sets the window of ticks that ScrubFill may put. Going from 960 to 1200 gives 960 to 1200, and
// then back to 720 gives 720 to 1200. Staying on the same tick narrows it to that tick. Without an
// iterator only the position is remembered.
void CMidiPlayFeeder::ScrubTo(int nTick)
{
    nTick = std::max(nTick, 0);
    if (m_pController == nullptr || GetMidi() == nullptr || !m_pIterator) {
        m_nScrubPos = nTick;
        return;
    }
    if (nTick == m_nScrubPos) {
        m_nScrubLow = m_nScrubHigh = m_nScrubPos;
    } else {
        const BOOL bForward = nTick >= m_nScrubPos;
        // On a turn the buffer still holds records of the old direction, so it is emptied, the
        // engine is set to the last scrub position, and buffer and iterator are turned together.
        // Index 0 makes ScrubFill step before it puts anything.
        if (bForward != m_pIterator->IsForward()) {
            ClearCircularBuffer(m_hBuffer);
            CMidiPlayback::EnsureInstance().GoToTime(m_nScrubPos);
            CBufSetDir(m_hBuffer, bForward ? 1 : -1);
            m_pIterator->SetDirection(bForward);
            m_nMsgIndex = 0;
        }
        m_nScrubLow = bForward ? m_nScrubPos : nTick;
        m_nScrubHigh = bForward ? nTick : m_nScrubPos;
    }
    m_nScrubPos = nTick;
    ScrubFill();
}

// Records here carry no payload, so scrubbing adds no pending entries and lights no notes. The
// answer is TRUE when something was put or the buffer is full.
BOOL CMidiPlayFeeder::ScrubFill()
{
    if (!m_pIterator || m_pIterator->IsAtEnd())
        return FALSE;
    BOOL bPut = FALSE;
    for (;;) {
        if (IsFull())
            return TRUE;
        if (!m_pIterator->IsValid() || m_nMsgIndex == 0) {
            if (!m_pIterator->Next())
                return bPut;
            m_nMsgIndex = 1;
        }
        const BOOL bForward = m_pIterator->IsForward();
        const int nTime = m_pIterator->GetPlayedTime();
        // The event beyond the far edge keeps its message index, so it is looked at again once the
        // window has moved on.
        if (bForward ? nTime > m_nScrubHigh : nTime < m_nScrubLow)
            return bPut;
        CMidiTrackEvent* pEvent = m_pIterator->GetEvent();
        const auto* pNote = EventCast<CMidiNote>(pEvent);
        // Events behind the near edge are passed over, as are tempo changes and tie continuations,
        // whose first piece already struck the note.
        if (pEvent == nullptr || nTime < m_nScrubLow || nTime > m_nScrubHigh
            || pEvent->GetStatus() == CMidiTrackEvent::statusMeta || !IsPlayable(*pEvent)
            || (pNote != nullptr && pNote->GetPrevPiece() != nullptr)) {
            m_nMsgIndex = 0;
            continue;
        }
        const int nCount = pEvent->GetMessageCount();
        // Seek leaves -1 on a backward iterator, hence the absolute value; the direction lies in
        // the pair of messages i and -i.
        for (int i = std::abs(m_nMsgIndex); i <= nCount; ++i) {
            if (IsFull() || !Put(nTime, pEvent->GetMessage(i), pEvent->GetMessage(-i), nullptr, nullptr)) {
                m_nMsgIndex = i;
                return TRUE;
            }
            bPut = TRUE;
        }
        m_nMsgIndex = 0;
    }
}

// Without an iterator Fill and ScrubFill answer FALSE until Seek makes a new one. The serial
// counter runs on, so a late payload from before the reset is lower than any new entry's serial
// and takes nothing.
void CMidiPlayFeeder::Reset()
{
    if (m_hBuffer == 0)
        m_hBuffer = AllocCircularBuffer(BUFFER_RECORDS);
    else
        ClearCircularBuffer(m_hBuffer);
    m_pending.clear();
    ResetHeldNotes();
    ClearHighlights();
    m_pIterator.reset();
    m_nMsgIndex = 0;
    ZeroNoteEnd();
}

BOOL CMidiPlayFeeder::IsForward() const
{
    return !m_pIterator || m_pIterator->IsForward();
}

// Must run while the controller still gives this document, both for the comparison and for ending
// the highlights. Entries still pending stay queued; TakeEntry returns before touching their
// events once there is no document.
void CMidiPlayFeeder::Detach(CMidi* pMidi)
{
    if (pMidi == nullptr || pMidi != GetMidi())
        return;
    m_pIterator.reset();
    m_nMsgIndex = 0;
    ClearHighlights();
}

void CMidiPlayFeeder::OnTrackInserted(CMidiTrack* pTrack)
{
    if (m_pIterator)
        m_pIterator->AddTrack(pTrack);
}

// The track's events must still exist here, because the lists are searched by asking each event or
// note for its track.
void CMidiPlayFeeder::OnTrackRemoved(CMidiTrack* pTrack)
{
    DropEntriesIf(pTrack, nullptr);
    for (auto& held : m_heldNotes)
        held.erase(std::remove_if(held.begin(), held.end(),
                                  [pTrack](const CMidiNote* pNote) { return pNote->GetTrack() == pTrack; }),
                   held.end());
    if (m_pIterator) {
        // Asked before RemoveTrack, which may move the iterator. Index 0 then keeps the rest of
        // the removed event's messages from being put.
        const BOOL bOnTrack = m_pIterator->IsValid() && m_pIterator->GetEvent() != nullptr
                           && m_pIterator->GetEvent()->GetTrack() == pTrack;
        m_pIterator->RemoveTrack(pTrack);
        if (bOnTrack)
            m_nMsgIndex = 0;
    }
}

void CMidiPlayFeeder::OnEventRemoved(CMidiTrackEvent* pEvent)
{
    const auto it = std::find_if(m_sounding.begin(), m_sounding.end(),
                                 [pEvent](const tagPlayCursor& cursor) { return cursor.pEvent == pEvent; });
    if (it != m_sounding.end())
        m_sounding.erase(it);
    // The sounding list was handled above, so this call trims just the pending queue.
    DropEntriesIf(nullptr, pEvent);
    for (auto& held : m_heldNotes)
        held.erase(std::remove(held.begin(), held.end(), pEvent), held.end());
    if (m_pIterator) {
        if (m_pIterator->IsValid() && m_pIterator->GetEvent() == pEvent)
            m_nMsgIndex = 0;
        m_pIterator->SkipEvent(pEvent);
    }
}

// Matches by event when one is given and by track otherwise. Jump entries have no event and stay.
// Erasing keeps the serials in order, so OnTaken still works on what is left.
void CMidiPlayFeeder::DropEntriesIf(const CMidiTrack* pTrack, const CMidiTrackEvent* pEvent)
{
    const auto matches = [pTrack, pEvent](const tagPlayCursor& cursor) {
        if (cursor.pEvent == nullptr)
            return false;
        return pEvent != nullptr ? cursor.pEvent == pEvent : cursor.pEvent->GetTrack() == pTrack;
    };
    if (pTrack != nullptr)
        m_sounding.erase(std::remove_if(m_sounding.begin(), m_sounding.end(), matches), m_sounding.end());
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [&matches](const PendingEntry& entry) { return matches(entry.cursor); }),
                    m_pending.end());
}

// The pointer leads into m_heldNotes and goes stale when a later call enlarges it, so it should
// not be kept. Null means an unknown part, which callers treat as nothing to track.
std::vector<CMidiNote*>* CMidiPlayFeeder::HeldListOf(CMidiPart* pPart)
{
    CMidi* pMidi = GetMidi();
    if (pPart == nullptr || pMidi == nullptr)
        return nullptr;
    const int nPart = pMidi->IndexOfPart(pPart);
    if (nPart < 0)
        return nullptr;
    if (static_cast<size_t>(nPart) >= m_heldNotes.size())
        m_heldNotes.resize(static_cast<size_t>(nPart) + 1);
    return &m_heldNotes[static_cast<size_t>(nPart)];
}

void CMidiPlayFeeder::ResetHeldNotes()
{
    m_heldNotes.clear();
    if (CMidi* pMidi = GetMidi())
        m_heldNotes.resize(static_cast<size_t>(pMidi->GetPartCount()));
}

// Zero stands for no known end, so the next note-off of that key passes. Before the first Restart
// there is no table and nothing happens.
void CMidiPlayFeeder::ZeroNoteEnd()
{
    if (m_pNoteEnd)
        std::memset(m_pNoteEnd.get(), 0, sizeof(int32_t) * NOTE_END_ENTRIES);
}

} // namespace tv
