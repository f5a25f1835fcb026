/*
 * Keeps events that have a length, above all notes, together with the end events that close them.
 * The start event holds the durations and a plain pointer to its end event, while the measure's
 * list owns that end event, so changes of offset, length or measure go through UpdateEndEvent and
 * PlaceEndEvent. A long note is a row of tied pieces that share one end event at the last piece; a
 * second kind of link, the chain, joins notes that belong together without being tied. Edits go to
 * the score head when the note has one and otherwise to recorded MIDI operations.
 */
#include "MIDI/MidiNote.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNoteGroup.h"
#include "MIDI/MidiByteBuffer.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/NoteChunk.h"
#include "Score/StemChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/MidiOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>

namespace tv {

// The end event is removed only while it still points back here, so one that has been given to
// another start event is left alone.
CMidiDurationEvent::~CMidiDurationEvent()
{
    if (m_pEndEvent != nullptr && m_pEndEvent->m_pStartEvent == this)
        DeleteEndEvent();
}

BOOL CMidiDurationEvent::SetPlayedOffset(int nOffset)
{
    if (nOffset == GetPlayedOffset())
        return TRUE;
    // The end event may have to be created or dropped before it can be placed, so UpdateEndEvent
    // comes before PlaceEndEvent. The same order holds in SetPlayedDuration.
    CMidiTrackEvent::SetPlayedOffset(nOffset);
    UpdateEndEvent();
    PlaceEndEvent();
    return TRUE;
}

BOOL CMidiDurationEvent::SetWrittenOffset(int nOffset)
{
    if (nOffset == GetWrittenOffset())
        return TRUE;
    // Only the written offset of the end event follows. Its place in the measure's list is not
    // touched, unlike after a change of the played offset.
    CMidiTrackEvent::SetWrittenOffset(nOffset);
    if (m_pEndEvent != nullptr)
        m_pEndEvent->SetWrittenOffset(nOffset + m_nWrittenDuration);
    return TRUE;
}

BOOL CMidiDurationEvent::Attach(CMidiMeasure* pMeasure)
{
    if (!CMidiEvent::Attach(pMeasure))
        return FALSE;
    // An event outside a measure has no end event, so this is where an event built with its length
    // gets one.
    UpdateEndEvent();
    return TRUE;
}

std::unique_ptr<CMidiTrackEvent> CMidiDurationEvent::Detach(CMidiMeasure* pMeasure, BOOL bDelete)
{
    std::unique_ptr<CMidiTrackEvent> pDetached = CMidiEvent::Detach(pMeasure, bDelete);
    // A detached event that lives on gives up its end event. With bDelete nothing is touched after
    // the base call, since the event may be gone; the destructor takes the end event along.
    if (pDetached != nullptr && !bDelete)
        UpdateEndEvent();
    return pDetached;
}

void CMidiDurationEvent::UpdateEndEvent()
{
    // A negative played length means no end event, while a length of 0 still gets one. An end
    // event that exists already is kept as it is and not moved.
    if (GetMeasure() == nullptr || m_nPlayedDuration < 0) {
        DeleteEndEvent();
        return;
    }
    if (m_pEndEvent == nullptr)
        SetEndEvent(CreateEndEvent());
}

BOOL CMidiDurationEvent::SetPlayedDuration(int nLength)
{
    if (nLength == m_nPlayedDuration)
        return TRUE;
    // The length is stored first because UpdateEndEvent reads its sign. Going from 240 to -1
    // removes the end event, and going back to 240 creates a new one.
    m_nPlayedDuration = nLength;
    UpdateEndEvent();
    PlaceEndEvent();
    return TRUE;
}

BOOL CMidiDurationEvent::SetWrittenDuration(int nLength)
{
    m_nWrittenDuration = nLength;
    if (m_pEndEvent != nullptr)
        m_pEndEvent->SetWrittenOffset(GetWrittenOffset() + nLength);
    return TRUE;
}

void CMidiDurationEvent::SetDurations(int nPlayed, int nWritten)
{
    SetPlayedDuration(nPlayed);
    SetWrittenDuration(nWritten);
}

void CMidiDurationEvent::PlaceEndEvent()
{
    if (m_pEndEvent == nullptr)
        return;
    // The end lies at offset plus duration, separately for played and written time: offset 480
    // with a played length of 240 puts it at 720. The list position must be renewed after the
    // offsets change.
    m_pEndEvent->SetOffsets(GetPlayedOffset() + m_nPlayedDuration, GetWrittenOffset() + m_nWrittenDuration);
    if (CMidiMeasure* pMeasure = m_pEndEvent->GetMeasure())
        pMeasure->ReinsertEvent(m_pEndEvent, this);
}

void CMidiDurationEvent::SetEndEvent(std::unique_ptr<CMidiDurationEndEvent> pEnd)
{
    if (pEnd == nullptr)
        return;
    // An end event already held is deleted first, so a start event has at most one.
    if (m_pEndEvent != nullptr && m_pEndEvent != pEnd.get())
        DeleteEndEvent();
    // A detached event keeps no end event: there is no list to hold it.
    CMidiMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr)
        return;
    // Both links and the offsets are set before AddEvent, which takes the ownership; from then on
    // only the plain pointer in m_pEndEvent may be used. Returning early above destroys the end
    // event passed in.
    pEnd->m_pStartEvent = this;
    m_pEndEvent = pEnd.get();
    m_pEndEvent->SetOffsets(GetPlayedOffset() + m_nPlayedDuration, GetWrittenOffset() + m_nWrittenDuration);
    pMeasure->AddEvent(std::move(pEnd));
    pMeasure->ReinsertEvent(m_pEndEvent, this);
}

// Hands the end event over alive, so that another piece can take it with SetEndEvent. Both links
// are cut before it leaves the measure. The answer is null when there is no end event or when it
// lies in no measure.
std::unique_ptr<CMidiDurationEndEvent> CMidiDurationEvent::ReleaseEndEvent()
{
    CMidiDurationEndEvent* pEnd = m_pEndEvent;
    if (pEnd == nullptr)
        return nullptr;
    m_pEndEvent = nullptr;
    pEnd->m_pStartEvent = nullptr;
    pEnd->m_pFirstPiece = nullptr;
    CMidiMeasure* pMeasure = pEnd->GetMeasure();
    if (pMeasure == nullptr)
        return nullptr;
    std::unique_ptr<CMidiTrackEvent> pTaken = pMeasure->RemoveEvent(pEnd, FALSE);
    return std::unique_ptr<CMidiDurationEndEvent>(static_cast<CMidiDurationEndEvent*>(pTaken.release()));
}

void CMidiDurationEvent::DeleteEndEvent()
{
    CMidiDurationEndEvent* pEnd = m_pEndEvent;
    if (pEnd == nullptr)
        return;
    // Both pointers are cleared before the measure deletes the end event, so neither its
    // destructor nor a call back into this event meets a half-removed pair.
    m_pEndEvent = nullptr;
    pEnd->m_pStartEvent = nullptr;
    if (CMidiMeasure* pMeasure = pEnd->GetMeasure())
        pMeasure->RemoveEvent(pEnd, TRUE);
}

std::unique_ptr<CMidiDurationEndEvent> CMidiDurationEvent::CreateEndEvent() const
{
    CMidi* pMidi = GetMidi();
    return std::make_unique<CMidiDurationEndEvent>(pMidi != nullptr ? pMidi->NextObjectId() : 0, m_nEndStatus);
}

CString CMidiDurationEvent::GetColumnText(int nColumn, int nKind) const
{
    if (nColumn != columnDuration)
        return CMidiEvent::GetColumnText(nColumn, nKind);
    const CMidiMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr || pMeasure->GetBar() == nullptr)
        return CString();
    return FormatMidiDuration(*pMeasure->GetBar(), nKind == timeWritten ? m_nWrittenDuration : m_nPlayedDuration);
}

CMidiDurationEndEvent::~CMidiDurationEndEvent()
{
    // The start event must not keep a pointer to a deleted end event. The test leaves a start
    // event alone that has another end event by now.
    if (m_pStartEvent != nullptr && m_pStartEvent->m_pEndEvent == this)
        m_pStartEvent->m_pEndEvent = nullptr;
}

int CMidiDurationEndEvent::GetMessageCount() const
{
    return m_pStartEvent != nullptr ? m_pStartEvent->GetMessageCount() : 0;
}

DWORD CMidiDurationEndEvent::GetStatusWord(int nIndex) const
{
    // The negated index tells the start event that its end is meant. Index 1 here becomes -1, for
    // which a note answers with the note-off status, and GetMessage likewise with the off
    // velocity.
    return m_pStartEvent != nullptr ? m_pStartEvent->GetStatusWord(-nIndex) : static_cast<DWORD>(GetStatus());
}

DWORD CMidiDurationEndEvent::GetMessage(int nIndex) const
{
    return m_pStartEvent != nullptr ? m_pStartEvent->GetMessage(-nIndex) : 0;
}

BOOL CMidiDurationEndEvent::IsIncluded(int nKind) const
{
    // The start event of a tied note's end is its last piece, which may itself be left out. A
    // first piece set here keeps the end included all the same.
    return m_pStartEvent != nullptr && (m_pFirstPiece != nullptr || m_pStartEvent->IsIncluded(nKind));
}

BOOL CMidiDurationEndEvent::WriteSmf(CMidiByteBuffer& buffer, int nKind) const
{
    // An end event without a start writes nothing and still reports success, so the writing of the
    // other events goes on.
    if (m_pStartEvent == nullptr)
        return TRUE;
    if (m_pFirstPiece != nullptr && !m_pStartEvent->IsIncluded(nKind))
        return m_pFirstPiece->WriteSmfOff(buffer, nKind);
    return m_pStartEvent->WriteSmfOff(buffer, nKind);
}

// Edits at the end of a note act on the first tied piece. A new time is turned into a length: with
// the note starting at 960, an end moved to 1200 gives 240, and one moved to 900 gives 0 and not a
// negative length. Ends of events other than notes refuse the edit.
BOOL CMidiDurationEndEvent::ApplyParam(COperationManager* pManager, CMidiParam* pParam)
{
    auto* pStart = EventCast<CMidiNote>(m_pStartEvent);
    if (pStart == nullptr || pParam == nullptr)
        return FALSE;
    CMidiNote* pFirst = pStart->GetFirstTiedPiece();
    if (pParam->GetColumn() != columnTime)
        return pFirst->ApplyParam(pManager, pParam);
    const auto* pTime = dynamic_cast<const CMidiTimeParam*>(pParam);
    if (pTime == nullptr || pFirst->GetMeasure() == nullptr)
        return FALSE;
    // The start is measured in the same kind of time as the edited value, or the difference would
    // mix played and written ticks.
    const int nStart =
        pParam->GetTimeKind() == timeWritten ? pFirst->GetAbsoluteWrittenTime() : pFirst->GetAbsoluteTime();
    CMidiDurationParam length(pFirst, columnDuration, CString());
    length.SetValue(std::max(pTime->GetValue() - nStart, 0));
    return pFirst->ApplyParam(pManager, &length);
}

// One velocity fills the played and written values for both on and off, and one offset and
// duration fill both kinds of time. The end event comes later, when the note is attached to a
// measure.
CMidiNote::CMidiNote(int nId, int nKey, int nVelocity, int nOffset, int nDuration)
    : CMidiDurationEvent(nId, statusNoteOn, statusNoteOff), m_nKey(nKey), m_nVelocity(nVelocity),
      m_nWrittenVelocity(nVelocity), m_nOffVelocity(nVelocity), m_nWrittenOffVelocity(nVelocity)
{
    SetOffsets(nOffset, nOffset);
    SetDurations(nDuration, nDuration);
}

CMidiNote::CMidiNote(int nId, int nStatus) : CMidiDurationEvent(nId, nStatus, statusNoteOff) {}

// Tied and chained links, groups and the instrument are not taken over. Clone sets the instrument
// itself so that its use is counted.
CMidiNote::CMidiNote(int nId, const CMidiNote& note)
    : CMidiDurationEvent(nId, note.GetStatus(), note.GetEndStatus()), m_nKey(note.m_nKey),
      m_nVelocity(note.m_nVelocity), m_nWrittenVelocity(note.m_nWrittenVelocity), m_nOffVelocity(note.m_nOffVelocity),
      m_nWrittenOffVelocity(note.m_nWrittenOffVelocity), m_nVoice(note.m_nVoice)
{
    SetOffsets(note.GetPlayedOffset(), note.GetWrittenOffset());
    SetPlayedDuration(note.GetPlayedDuration());
}

CMidiNote::~CMidiNote()
{
    // No group keeps a deleted note.
    while (!m_noteGroups.empty())
        RemoveNoteGroup(m_noteGroups.front());
    // The neighbours are unlinked from this piece before either updates its end event, because
    // that update walks the links. With pieces A, B and C, deleting B leaves A as a last piece
    // that gets an end event of its own, while C keeps the one it has.
    CMidiNote* pPrev = m_pPrevPiece;
    CMidiNote* pNext = m_pNextPiece;
    if (pPrev != nullptr)
        pPrev->m_pNextPiece = nullptr;
    if (pNext != nullptr)
        pNext->m_pPrevPiece = nullptr;
    m_pPrevPiece = m_pNextPiece = nullptr;
    if (pPrev != nullptr)
        pPrev->UpdateEndEvent();
    // The pieces after this one keep their last piece and its end event;
    // only a score partner of either piece changes whether they have a
    // length. Skipping the walk to their end keeps deleting a long note
    // piece by piece from growing with the square of its pieces.
    if (pNext != nullptr && (GetScorePartner() != nullptr || pNext->GetScorePartner() != nullptr))
        pNext->UpdateEndEvent();
    // The chain is cut on both sides; the notes before and after are not joined to each other.
    SetPrevChained(nullptr);
    SetNextChained(nullptr);
    if (GetInstrument() != nullptr)
        GetInstrument()->RemoveNoteUse();
}

void CMidiNote::SetPitch(int nKey)
{
    m_nKey = ClampMidiData(nKey);
}

template <typename Function>
void CMidiNote::ForEachPiece(Function function)
{
    // Starts at the first piece whichever piece is asked. The next link is read after the call, so
    // the function must not delete or unlink the piece it gets.
    for (CMidiNote* pNote = GetFirstTiedPiece(); pNote != nullptr; pNote = pNote->m_pNextPiece)
        function(*pNote);
}

// Takes the two members to set as pointers, so that on and off velocities share the clamping and
// the walk over the pieces.
void CMidiNote::SetVelocityPair(int CMidiNote::*pPlayed, int CMidiNote::*pWritten, int nPlayed, int nWritten,
                                BOOL bAllPieces)
{
    const auto set = [&](CMidiNote& note) {
        note.*pPlayed = ClampMidiData(nPlayed);
        note.*pWritten = ClampMidiData(nWritten);
    };
    if (bAllPieces)
        ForEachPiece(set);
    else
        set(*this);
}

void CMidiNote::SetVelocities(int nPlayed, int nWritten, BOOL bAllPieces)
{
    SetVelocityPair(&CMidiNote::m_nVelocity, &CMidiNote::m_nWrittenVelocity, nPlayed, nWritten, bAllPieces);
}

void CMidiNote::SetOffVelocities(int nPlayed, int nWritten, BOOL bAllPieces)
{
    SetVelocityPair(&CMidiNote::m_nOffVelocity, &CMidiNote::m_nWrittenOffVelocity, nPlayed, nWritten, bAllPieces);
}

void CMidiNote::SetVelocity(int nVelocity, BOOL bAllPieces)
{
    // The written velocity passed along is this note's own. With bAllPieces the other pieces
    // therefore take it over as well.
    SetVelocities(nVelocity, m_nWrittenVelocity, bAllPieces);
}

void CMidiNote::SetWrittenVelocity(int nVelocity, BOOL bAllPieces)
{
    SetVelocities(m_nVelocity, nVelocity, bAllPieces);
}

void CMidiNote::SetOffVelocity(int nVelocity, BOOL bAllPieces)
{
    SetOffVelocities(nVelocity, m_nWrittenOffVelocity, bAllPieces);
}

CNoteBaseChunk* CMidiNote::GetNoteChunk() const
{
    return TagCast<CNoteBaseChunk>(GetScorePartner());
}

int CMidiNote::GetVoice() const
{
    // The head's voice wins over the stored one, which serves notes without a head. SyncWithChunk
    // refreshes the stored voice, so it survives when the partner is taken away.
    const CNoteBaseChunk* pHead = GetNoteChunk();
    return pHead != nullptr ? pHead->GetVoice() : m_nVoice;
}

void CMidiNote::SyncWithChunk(CNoteBaseChunk* pHead)
{
    SyncWith(pHead);
    if (pHead != nullptr)
        m_nVoice = pHead->GetVoice();
}

// Gives the stem length, articulations, fermata and velocity of the present partner to the heads
// from m_pFirstScoreNote along their ties. Nothing happens unless both the partner's stem and a
// first head exist, which is checked before the step begins so that no empty step is left.
void CMidiNote::CopyToScoreNotes(COperationManager* pManager) const
{
    const CNoteBaseChunk* pPartner = GetNoteChunk();
    const auto* pOldStem = pPartner != nullptr ? TagCast<CStemChunk>(pPartner->GetStem()) : nullptr;
    if (pOldStem == nullptr || m_pFirstScoreNote == nullptr)
        return;
    BeginStep(pManager, 0);
    for (CNoteBaseChunk* pHead = m_pFirstScoreNote; pHead != nullptr; pHead = pHead->GetTiedNext()) {
        if (auto* pStem = TagCast<CStemChunk>(pHead->GetStem())) {
            int nLength = pOldStem->GetStoredStemLength();
            // A stem length of 0 is kept only for note values below NOTE_VALUE_HALF; from there on
            // the stem would otherwise be missing.
            if (nLength == 0 && pStem->GetNoteValue() >= CStemChunk::NOTE_VALUE_HALF)
                nLength = CStemChunk::DEFAULT_STEM_LENGTH;
            pStem->SetStemLength(pManager, nLength);
            pStem->ChangeArticulations(pManager, pOldStem->GetArticulations());
            pStem->ChangeFermata(pManager, pOldStem->GetFermata());
            pStem->ChangeParam(pManager, CDurationChunk::paramFermataTempo, pOldStem->GetFermataTempo());
        }
        pHead->SetVelocityScaled(pManager, m_nVelocity);
        // The tie may go on past the last head of this note, so the walk ends there and not just
        // at the end of the tie.
        if (pHead == m_pLastScoreNote)
            break;
    }
    EndStep(pManager);
}

void CMidiNote::ApplyKeyAndVelocity(const std::pair<int, int>& value)
{
    SetPitch(value.first);
    SetVelocities(value.second, value.second, TRUE);
    SetOffVelocities(value.second, value.second, TRUE);
    // Without a score head the pieces share the new key. With one, only this piece's key is set
    // here, while the velocities have gone to the whole tied note in both cases.
    if (GetNoteChunk() == nullptr)
        ForEachPiece([&](CMidiNote& note) { note.SetPitch(value.first); });
}

int CMidiNote::GetPlayedTotalDuration() const
{
    // The cast is needed because the walk to the first piece is not const; summing the lengths
    // changes nothing.
    return const_cast<CMidiNote*>(this)->GetTotalDuration(timePlayed);
}

void CMidiNote::PlaceTotalDuration(int nLength)
{
    if (CMidiTrack* pTrack = GetTrack())
        pTrack->SetNoteDuration(GetFirstTiedPiece(), nLength);
}

void CMidiNote::ChangeNote(COperationManager* pManager, int nKey, int nVelocity)
{
    if (nKey == m_nKey && nVelocity == m_nVelocity)
        return;
    // A note with a head is changed through the score, one without through an operation on the
    // note itself. Only values that differ are written.
    CNoteBaseChunk* pHead = GetNoteChunk();
    if (pHead == nullptr) {
        COpMidiNoteChg::Change(pManager, this, nKey, nVelocity);
        return;
    }
    if (nKey != m_nKey)
        pHead->SetMidiKey(nKey, pManager);
    if (nVelocity == m_nVelocity)
        return;
    pHead->SetVelocity(pManager, nVelocity);
    // The velocity is written to the heads tied before and after as well, so a tied note keeps a
    // single velocity over its whole length.
    for (CNoteBaseChunk* pTied = pHead->GetTiedPrevious(); pTied != nullptr; pTied = pTied->GetTiedPrevious())
        pTied->SetVelocity(pManager, nVelocity);
    for (CNoteBaseChunk* pTied = pHead->GetTiedNext(); pTied != nullptr; pTied = pTied->GetTiedNext())
        pTied->SetVelocity(pManager, nVelocity);
}

void CMidiNote::SetTotalDuration(COperationManager* pManager, int nLength)
{
    if (GetPlayedTotalDuration() == nLength)
        return;
    // The event order is recorded before anything moves, and the measure in which the note will
    // end must exist before the length is set. A note at tick 1800 made 480 long needs a measure
    // at 2280.
    COpMidiKeepEventOrder::Record(pManager, *this);
    if (CMidiTrack* pTrack = GetTrack(); pTrack != nullptr && nLength > 0)
        pTrack->EnsureMeasureAt(pManager, GetAbsoluteTime() + nLength, TRUE);
    COpMidiEventDurationChg::Change(pManager, this, nLength);
}

void CMidiNote::SetTimeAndDuration(COperationManager* pManager, int nTick, int nLength)
{
    CMidiTrack* pTrack = GetTrack();
    if (pTrack == nullptr || (nTick == GetAbsoluteTime() && nLength == GetPlayedTotalDuration()))
        return;
    COpMidiKeepEventOrder::Record(pManager, *this);
    // A negative length counts as 0 when looking for the last measure needed. Without recording,
    // the track places the note at once.
    pTrack->EnsureMeasureAt(pManager, nTick + std::max(nLength, 0), TRUE);
    if (IsRecording(pManager))
        pManager->RecordOperation(std::make_unique<COpMidiEventTimeDurationChg>(this, nTick, nLength));
    else
        pTrack->PlaceNote(this, nTick, nLength);
}

CMidiNote* CMidiNote::Insert(COperationManager* pManager, CMidiMeasure* pMeasure, CMidiInstrument* pInstrument,
                             int nOffset, int nLength, int nKey, int nVelocity)
{
    // The empty event, its length and its key and velocity form one undo step. The step is closed
    // also when the insertion fails, and the answer is then null.
    BeginStep(pManager, IDS_INSERT_MIDI_EVENT);
    auto* pNote = EventCast<CMidiNote>(InsertEmpty(pManager, pMeasure, pInstrument, nOffset, statusNoteOn));
    if (pNote != nullptr) {
        pNote->SetTotalDuration(pManager, nLength);
        pNote->ChangeNote(pManager, nKey, nVelocity);
    }
    EndStep(pManager);
    return pNote;
}

CMidiNote* CMidiNote::CopyWithLength(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset, int nLength)
{
    CMidiNote* pCopy = Insert(pManager, pMeasure, GetInstrument(), nOffset, nLength, m_nKey, m_nVelocity);
    // Insert knows nothing of the voice, so it is set on the copy directly.
    if (pCopy != nullptr)
        pCopy->m_nVoice = m_nVoice;
    return pCopy;
}

void CMidiNote::FlushMeasure()
{
    if (CMidiMeasure* pMeasure = GetMeasure())
        pMeasure->FlushPendingUpdates(TRUE);
}

CMidiTrackEvent* CMidiNote::CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset)
{
    // Copies the length of this piece alone, not that of the whole tied note.
    return CopyWithLength(pManager, pMeasure, nOffset, GetPlayedDuration());
}

void CMidiNote::Delete(COperationManager* pManager)
{
    BeginStep(pManager, IDS_DELETE_MIDI_EVENT);
    if (GetPrevPiece() != nullptr) {
        // A later piece of a tied note (a cleared measure's): the note keeps
        // the pieces before this one, up to where this piece begins, which
        // takes this piece and those after. A note past its bar's end, or
        // moved on without its later pieces, begins after this piece: it
        // keeps the length of those pieces, never a negative one.
        CMidiNote* pFirst = GetFirstTiedPiece();
        // With two earlier pieces of 480 the sum is 960. If this piece begins 700 ticks after the
        // first, 700 are kept; if it begins before the first, the sum stands.
        int nKept = 0;
        for (const CMidiNote* pPiece = GetPrevPiece(); pPiece != nullptr; pPiece = pPiece->GetPrevPiece())
            nKept += pPiece->GetPlayedDuration();
        if (const int nTicks = GetAbsoluteTime() - pFirst->GetAbsoluteTime(); nTicks >= 0)
            nKept = std::min(nKept, nTicks);
        pFirst->SetTotalDuration(pManager, nKept);
        EndStep(pManager);
        return;
    }
    // When recording, length, key and velocity go to 0 through operations before the base class
    // deletes the event, as they could not be recorded on a note that has gone.
    if (IsRecording(pManager)) {
        SetTotalDuration(pManager, 0);
        // On the note itself, also for a note of a head: the head stays.
        pManager->RecordOperation(std::make_unique<COpMidiNoteChg>(this, std::pair{0, 0}));
    }
    CMidiEvent::Delete(pManager);
    EndStep(pManager);
}

void CMidiNote::SetVoice(COperationManager* pManager, int nVoice)
{
    CNoteBaseChunk* pHead = GetNoteChunk();
    auto* pStem = pHead != nullptr ? TagCast<CStemChunk>(pHead->GetStem()) : nullptr;
    // Voices run from 0 to 3. A note without a stem, a voice out of range or the voice it already
    // has changes nothing.
    if (pStem == nullptr || nVoice < 0 || nVoice > 3 || pHead->GetVoice() == nVoice)
        return;
    CVerticalEventChunk* pEvent = pStem->GetVerticalEvent();
    auto* pTarget = pEvent != nullptr ? TagCast<CStemChunk>(pEvent->GetVoiceChunk(nVoice)) : nullptr;
    // A stem with a single head can change voice as a whole, provided that the new voice is still
    // empty at this event. Otherwise the head moves to the stem standing there or to a new one of
    // the same note value.
    if (pTarget == nullptr && pStem->GetHeadCount() < 2) {
        pStem->SetVoice(pManager, nVoice);
    } else {
        // The other heads of a chord keep their voice: this one gets a stem
        // of its own in the new voice.
        if (pTarget == nullptr)
            pTarget = TagCast<CStemChunk>(CStemChunk::GetOrInsert(pManager, pEvent, nVoice, pStem->GetNoteValue()));
        if (pTarget == nullptr)
            return;
        // The head has to move first: only then does the head count show whether the old stem is
        // empty and must go.
        pHead->ChangeStem(pManager, pTarget);
        if (pStem->GetHeadCount() == 0)
            pStem->Delete(pManager);
    }
    if (CMidiMeasure* pMeasure = GetMeasure())
        pMeasure->ReorderScoreVoices(pManager);
}

std::unique_ptr<CMidiTrackEvent> CMidiNote::Clone() const
{
    // The clone carries the same object id. Its instrument is set through the counting setter
    // because the destructor takes a note use back.
    auto pClone = std::make_unique<CMidiNote>(GetObjectId(), *this);
    pClone->SetVelocities(m_nVelocity, m_nWrittenVelocity, FALSE);
    pClone->SetOffVelocities(m_nOffVelocity, m_nWrittenOffVelocity, FALSE);
    pClone->SetInstrumentCounted(GetInstrument());
    return pClone;
}

CString CMidiNote::GetText() const
{
    return GetKeyName(m_nKey);
}

BOOL CMidiNote::IsIncluded(int nKind) const
{
    const CMidiMeasure* pMeasure = GetMeasure();
    // A note of no length that lies exactly at the end of its measure is left out: offset 1920
    // with length 0 in a measure of 1920 ticks. At any other offset, or outside a measure, it
    // stays in.
    const BOOL bSounds =
        GetPlayedDuration() != 0 || pMeasure == nullptr || GetPlayedOffset() != pMeasure->GetLength();
    if (nKind == timePlayed)
        return bSounds;
    const CNoteBaseChunk* pHead = GetNoteChunk();
    // Written time also leaves out grace notes and notes that belong to a group, which count only
    // in played time.
    return bSounds && GetNoteGroup() == nullptr && (pHead == nullptr || !pHead->IsGrace());
}

BYTE CMidiNote::GetKeyByte() const
{
    const int nTranspose = GetInstrument() != nullptr ? GetInstrument()->GetTranspose() : 0;
    // The clamp comes after the transposition, since the sum can leave the range of a MIDI data
    // byte even when the key itself is inside it.
    return static_cast<BYTE>(ClampMidiData(m_nKey + nTranspose));
}

BOOL CMidiNote::WriteSmf(CMidiByteBuffer& buffer, int nKind) const
{
    const int nVelocity = nKind == timeWritten ? m_nWrittenVelocity : m_nVelocity;
    return WriteMidiBytes(buffer, {GetChannelStatus(statusNoteOn), GetKeyByte(), static_cast<BYTE>(nVelocity)});
}

BOOL CMidiNote::WriteSmfOff(CMidiByteBuffer& buffer, int nKind) const
{
    const int nVelocity = nKind == timeWritten ? m_nWrittenVelocity : m_nVelocity;
    return WriteMidiBytes(buffer, {GetChannelStatus(statusNoteOff), GetKeyByte(), static_cast<BYTE>(nVelocity)});
}

BOOL CMidiNote::ReadData(CMidiByteBuffer& buffer)
{
    BYTE data[2] = {};
    if (!buffer.ReadBytes(2, data))
        return FALSE;
    // Bytes of 128 and more are no valid MIDI data and become 127. A failed read has returned
    // before and leaves the note unchanged.
    m_nKey = data[0] >= 128 ? 127 : data[0];
    const int nVelocity = data[1] >= 128 ? 127 : data[1];
    m_nVelocity = m_nWrittenVelocity = nVelocity;
    // By the MIDI convention a note-on with velocity 0 is a note-off, so the status changes and
    // the velocity becomes 64, the standard value for an off without one.
    if (data[1] == 0) {
        SetStatus(statusNoteOff);
        m_nVelocity = m_nWrittenVelocity = 64;
    }
    return TRUE;
}

CString CMidiNote::GetColumnName(int nColumn) const
{
    return nColumn == columnP1 ? LoadStringResource(IDS_COLUMN_VELOCITY) : CMidiDurationEvent::GetColumnName(nColumn);
}

CString CMidiNote::GetColumnText(int nColumn, int nKind) const
{
    switch (nColumn) {
    case columnDuration: {
        CMidiDurationParam param(const_cast<CMidiNote*>(this), nColumn, CString());
        // The kind of time must be set before Refresh, which fetches the value the text is made
        // from.
        param.SetTimeKind(nKind);
        param.Refresh();
        return GetMeasure() != nullptr ? param.GetText() : CString();
    }
    case columnPitch: return GetKeyName(m_nKey);
    case columnP1: {
        const int nVelocity = nKind == timeWritten ? m_nWrittenVelocity : m_nVelocity;
        // This parameter has no event and serves only to format the number.
        return CMidiNumericBoundParam(nVelocity, 0, 127, nullptr, nColumn, CString(), 10, PROPERTY_MIDI_VELOCITY_FORMAT)
            .GetText();
    }
    default: return CMidiDurationEvent::GetColumnText(nColumn, nKind);
    }
}

std::unique_ptr<CMidiParam> CMidiNote::CreateParam(int nColumn)
{
    switch (nColumn) {
    case columnDuration: return std::make_unique<CMidiDurationParam>(this, nColumn, CString());
    case columnPitch: return std::make_unique<CMidiPitchParam>(m_nKey, this, nColumn, CString());
    case columnP1:
        return std::make_unique<CMidiNumericBoundParam>(m_nWrittenVelocity, 0, 127, this, nColumn, CString(), 10,
                                                        PROPERTY_MIDI_VELOCITY_FORMAT);
    default: return CMidiDurationEvent::CreateParam(nColumn);
    }
}

BOOL CMidiNote::ApplyParam(COperationManager* pManager, CMidiParam* pParam)
{
    // A null parameter gets column -1 and so falls through to the base class.
    switch (pParam != nullptr ? pParam->GetColumn() : -1) {
    case columnDuration:
        // Outside a measure no length can be set. The answer then tells only whether the parameter
        // was of a numeric kind.
        if (GetMeasure() == nullptr)
            return dynamic_cast<const CMidiNumericParam*>(pParam) != nullptr;
        return ApplyNumericParam(pManager, pParam, IDS_CHANGE_NOTE_DURATION, [&](int nValue) {
            SetTotalDuration(pManager, nValue);
            if (GetNoteChunk() == nullptr)
                SyncInstrument(pManager);
        });
    case columnPitch:
        return ApplyNumericParam(pManager, pParam, IDS_EDIT_NOTE_MIDI_PITCH,
                                 [&](int nValue) { ChangeNote(pManager, nValue, m_nVelocity); });
    case columnP1:
        return ApplyNumericParam(pManager, pParam, IDS_CHANGE_NOTE_VELOCITY,
                                 [&](int nValue) { ChangeNote(pManager, m_nKey, nValue); });
    default: return CMidiDurationEvent::ApplyParam(pManager, pParam);
    }
}

// Keeps the links two-sided: the old partner of either note is cut off before the new pair is
// joined. With A tied to B and C tied to D, A.SetNextPiece(D) leaves B and C alone. A piece must
// not be linked back to an earlier one of its own row, because the walks to the first and last
// piece stop only at a null link.
void CMidiNote::SetNextPiece(CMidiNote* pNote)
{
    if (pNote == m_pNextPiece || pNote == this)
        return;
    CMidiNote* pOldNext = m_pNextPiece;
    CMidiNote* pOldPrevOfNew = pNote != nullptr ? pNote->m_pPrevPiece : nullptr;
    if (pOldNext != nullptr)
        pOldNext->m_pPrevPiece = nullptr;
    if (pOldPrevOfNew != nullptr)
        pOldPrevOfNew->m_pNextPiece = nullptr;
    m_pNextPiece = pNote;
    if (pNote != nullptr)
        pNote->m_pPrevPiece = this;
    // All four notes may have changed their last piece. In the example C becomes a last piece and
    // gets a new end event, while B and D keep theirs.
    for (CMidiNote* pChanged : {this, pOldNext, pNote, pOldPrevOfNew}) {
        if (pChanged != nullptr)
            pChanged->UpdateEndEvent();
    }
}

// Works through SetNextPiece of the piece before, so links and end events are kept in step in one
// place.
void CMidiNote::SetPrevPiece(CMidiNote* pNote)
{
    if (pNote != nullptr) {
        pNote->SetNextPiece(this);
        return;
    }
    if (m_pPrevPiece != nullptr)
        m_pPrevPiece->SetNextPiece(nullptr);
}

// A note that is not tied is its own first and last piece, so the answer is never null.
CMidiNote* CMidiNote::GetFirstTiedPiece()
{
    CMidiNote* pNote = this;
    while (pNote->m_pPrevPiece != nullptr)
        pNote = pNote->m_pPrevPiece;
    return pNote;
}

CMidiNote* CMidiNote::GetLastTiedPiece()
{
    CMidiNote* pNote = this;
    while (pNote->m_pNextPiece != nullptr)
        pNote = pNote->m_pNextPiece;
    return pNote;
}

CMidiDurationEndEvent* CMidiNote::GetLastEndEvent()
{
    return GetLastTiedPiece()->GetEndEvent();
}

int CMidiNote::GetTotalDuration(int nKind)
{
    // Counts the whole tied note whichever piece is asked: pieces of 480 and 240 give 720 from
    // either.
    int nTotal = 0;
    for (const CMidiNote* pNote = GetFirstTiedPiece(); pNote != nullptr; pNote = pNote->m_pNextPiece)
        nTotal += nKind == timeWritten ? pNote->GetWrittenDuration() : pNote->GetPlayedDuration();
    return nTotal;
}

// Tries the start note, then the notes before it, then those after it, and stops at the first that
// answers TRUE. At each step the tie goes before the chain; a chained link is followed only where
// no tied piece exists in that direction. Note is a parameter so that const and non-const notes
// share the walk.
template <typename Note, typename Function>
BOOL CMidiNote::AnyLinked(Note& start, Function function)
{
    if (function(start))
        return TRUE;
    for (Note* pNote = start.m_pPrevPiece != nullptr ? start.m_pPrevPiece : start.m_pPrevChained; pNote != nullptr;
         pNote = pNote->m_pPrevPiece != nullptr ? pNote->m_pPrevPiece : pNote->m_pPrevChained) {
        if (function(*pNote))
            return TRUE;
    }
    for (Note* pNote = start.m_pNextPiece != nullptr ? start.m_pNextPiece : start.m_pNextChained; pNote != nullptr;
         pNote = pNote->m_pNextPiece != nullptr ? pNote->m_pNextPiece : pNote->m_pNextChained) {
        if (function(*pNote))
            return TRUE;
    }
    return FALSE;
}

BOOL CMidiNote::IsSelected() const
{
    // The base class is named in the call because the note's own IsSelected would start the walk
    // again without end.
    return AnyLinked(*this, [](const CMidiNote& note) { return note.CMidiDurationEvent::IsSelected(); });
}

BOOL CMidiNote::IsMarked() const
{
    return AnyLinked(*this, [](const CMidiNote& note) { return note.CMidiDurationEvent::IsMarked(); });
}

void CMidiNote::SetInstrument(CMidiInstrument* pInstrument)
{
    // The function answers FALSE so that the walk does not stop before it has reached the last
    // linked note.
    AnyLinked(*this, [pInstrument](CMidiNote& note) {
        note.SetInstrumentCounted(pInstrument);
        return FALSE;
    });
}

// Cuts the old partners on both sides as SetNextPiece does, but leaves the end events alone:
// chained notes each sound and end for themselves.
void CMidiNote::SetNextChained(CMidiNote* pNote)
{
    if (pNote == m_pNextChained || pNote == this)
        return;
    if (m_pNextChained != nullptr)
        m_pNextChained->m_pPrevChained = nullptr;
    if (pNote != nullptr && pNote->m_pPrevChained != nullptr)
        pNote->m_pPrevChained->m_pNextChained = nullptr;
    m_pNextChained = pNote;
    if (pNote != nullptr)
        pNote->m_pPrevChained = this;
}

void CMidiNote::SetPrevChained(CMidiNote* pNote)
{
    if (pNote != nullptr)
        pNote->SetNextChained(this);
    else if (m_pPrevChained != nullptr)
        m_pPrevChained->SetNextChained(nullptr);
}

// Takes the place and sound of the other note and leaves the chain. Tied links and groups stay as
// they are.
void CMidiNote::CopyFrom(const CMidiNote& other)
{
    m_nKey = other.m_nKey;
    SetVelocities(other.m_nVelocity, other.m_nWrittenVelocity, FALSE);
    SetOffVelocities(other.m_nOffVelocity, other.m_nWrittenOffVelocity, FALSE);
    SetOffsets(other.GetPlayedOffset(), other.GetWrittenOffset());
    SetPlayedDuration(other.GetPlayedDuration());
    m_nVoice = other.m_nVoice;
    SetPrevChained(nullptr);
    SetNextChained(nullptr);
    SetInstrumentCounted(other.GetInstrument());
}

// Answers octave, step and raised flag for a key of 0 or more. Key 61 has class 1 and gives 5, 0,
// 1, a raised C. Key 65 has class 5, moved up to 6, and gives 5, 3, 0, a plain F.
CMidiNote::KeySplit CMidiNote::SplitKey(int nKey)
{
    int nClass = nKey % 12;
    // E and F are neighbours without a raised step between them.
    if (nClass > 4)
        ++nClass;
    return {nKey / 12, nClass / 2, nClass % 2};
}

void CMidiNote::SetInstrumentCounted(CMidiInstrument* pInstrument)
{
    CMidiInstrument* pOld = GetInstrument();
    if (pInstrument == pOld)
        return;
    CMidiTrack* pTrack = GetTrack();
    // The uses are counted at the instrument and at the track. Those of the old instrument are
    // taken back before the new one is stored, so a change of instrument must come through here
    // and not through StoreInstrument alone.
    if (pOld != nullptr) {
        pOld->RemoveEventUse();
        pOld->RemoveNoteUse();
        if (pTrack != nullptr)
            pTrack->RemoveNoteUse(pOld);
    }
    StoreInstrument(pInstrument);
    if (pInstrument != nullptr) {
        pInstrument->AddEventUse();
        pInstrument->AddNoteUse();
        if (pTrack != nullptr)
            pTrack->AddNoteUse(pInstrument);
    }
}

DWORD CMidiNote::GetStatusWord(int nIndex) const
{
    // Clears the upper half of the status byte and keeps the channel in the lower half: 0x93
    // becomes 0x83 for an index of -1.
    const DWORD nWord = CMidiEvent::GetStatusWord(nIndex) & ~static_cast<DWORD>(0xF0);
    return nWord | (nIndex > 0 ? statusNoteOn : statusNoteOff);
}

DWORD CMidiNote::GetMessage(int nIndex) const
{
    const int nVelocity = nIndex < 0 ? m_nOffVelocity : m_nVelocity;
    // Packs status, key and velocity from the lowest byte up. Status 0x90 with key 60 and velocity
    // 100 gives 0x643C90.
    return GetStatusWord(nIndex) | static_cast<DWORD>(m_nKey & 0x7F) << 8 | static_cast<DWORD>(nVelocity & 0x7F) << 16;
}

// Keeps the one end event of a tied note at its last piece, whichever piece is asked. It is moved,
// created or deleted as needed, so this must run after each change of the links, the length or the
// measure.
void CMidiNote::UpdateEndEvent()
{
    if (GetMeasure() == nullptr) {
        DeleteEndEvent();
        return;
    }
    CMidiNote* pLast = GetLastTiedPiece();
    // A negative length stands for a note without note-off.
    const BOOL bHasLength = pLast->GetPlayedDuration() >= 0
                            && (GetScorePartner() == nullptr || GetTotalDuration(timePlayed) > 0);
    // This piece holds an end event it may not keep. It is deleted when the last piece has one
    // already or the note has no length, and otherwise handed on to the last piece.
    if (GetEndEvent() != nullptr && (pLast != this || !bHasLength)) {
        if (pLast->GetEndEvent() != nullptr || !bHasLength)
            DeleteEndEvent();
        else
            pLast->SetEndEvent(ReleaseEndEvent());
        return;
    }
    if (bHasLength && pLast->GetEndEvent() == nullptr)
        pLast->SetEndEvent(CreateEndEvent());
}

BOOL CMidiNote::AddNoteGroup(CMidiNoteGroup* pGroup)
{
    if (pGroup == nullptr || std::find(m_noteGroups.begin(), m_noteGroups.end(), pGroup) != m_noteGroups.end())
        return FALSE;
    // The list is changed before the group is told. Should the group call back, it finds the work
    // done and gets FALSE; RemoveNoteGroup keeps the same order.
    m_noteGroups.push_back(pGroup);
    pGroup->AddEvent(this);
    return TRUE;
}

BOOL CMidiNote::RemoveNoteGroup(CMidiNoteGroup* pGroup)
{
    const auto it = std::find(m_noteGroups.begin(), m_noteGroups.end(), pGroup);
    if (it == m_noteGroups.end())
        return FALSE;
    m_noteGroups.erase(it);
    pGroup->RemoveEvent(this);
    return TRUE;
}

BOOL CMidiNote::IsRenderedBy(const CMidiNoteGroup* pGroup) const
{
    return GroupRendersNote(m_noteGroups, pGroup);
}

} // namespace tv
