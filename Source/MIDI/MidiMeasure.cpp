/*
 * Holds the events one track has in one bar, keeps them ordered by played offset and rebuilds what
 * styles and note groups generate. AddEventHere appends an event and attaches it, and
 * OnEventAttached then ranks it and counts its instrument; TakeDetachedEvent takes those counts
 * back on the way out. The flag m_bInOrder says whether the list still follows the played rules,
 * so that one new event can be slotted in without a full sort. Rendering refills events from the
 * score, lets styles and groups write theirs, then settles overlaps and sorts.
 */
#include "MIDI/MidiMeasure.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiNoteGroup.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiPlayController.h"
#include "MIDI/MidiStylesGroup.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackEvent.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiInstrument.h"
#include "Resources/ResourceIds.h"
#include "Score/DrumData.h"
#include "Score/Measure.h"
#include "Undo/MeasureOperations.h"
#include "Undo/MidiOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <array>

namespace tv {

namespace {

BOOL IsSustain(const CMidiTrackEvent& event)
{
    return event.GetStatus() == CMidiTrackEvent::statusControl && event.GetNumber() == CMidiTrackEvent::CONTROLLER_SUSTAIN;
}

int ControlValue(const CMidiTrackEvent& event)
{
    return static_cast<const CMidiControlEvent&>(event).GetValue();
}

// The start event is compared by address, so this matches the end of this very note and not that
// of another note on the same key.
BOOL EndsNote(const CMidiTrackEvent& end, const CMidiTrackEvent& note)
{
    const auto* pEnd = EventCast<CMidiDurationEndEvent>(&end);
    return pEnd != nullptr && pEnd->GetStartEvent() == &note;
}

BOOL IsTempo(const CMidiTrackEvent& event)
{
    return event.GetStatus() == CMidiTrackEvent::statusMeta && event.GetNumber() == CMidiTrackEvent::META_TEMPO;
}

// Whether a is the document's first tempo and b another tempo: the last
// tempo at an offset is the one that sounds, so a tempo mark at the start
// overrides the first tempo.
BOOL IsFirstTempoBefore(const CMidiTrackEvent& a, const CMidiTrackEvent& b)
{
    if (!IsTempo(a) || !IsTempo(b))
        return FALSE;
    const CMidi* pMidi = a.GetMidi();
    return pMidi != nullptr && &a == pMidi->GetFirstTempo();
}

// The rules both orders share after the offsets; bSustain adds the order of
// two sustain events by value. Note-offs go first, except a note's own
// (a note of length 0), which would otherwise leave it sounding.
BOOL ComesFirstAtSameOffset(const CMidiTrackEvent& a, const CMidiTrackEvent& b, BOOL bSustain)
{
    // Both own-end tests have to stay ahead of the note-off rule below, which would put the end of
    // a note of length 0 before its start.
    if (EndsNote(a, b))
        return FALSE;
    if (EndsNote(b, a))
        return TRUE;
    if (IsFirstTempoBefore(a, b))
        return TRUE;
    if (IsFirstTempoBefore(b, a))
        return FALSE;
    // Whatever shares the offset of the end of the track goes before it; asked the other way
    // round, the end falls through to the last FALSE.
    if (b.IsEndOfTrack())
        return TRUE;
    if (a.GetStatus() == CMidiTrackEvent::statusNoteOff)
        return b.GetStatus() != CMidiTrackEvent::statusNoteOff;
    // A program change goes before the notes it should colour. Against a note-off at the same
    // offset both sides claim to be first, so callers that ask both ways leave the two in their
    // list order.
    if (a.GetStatus() == CMidiTrackEvent::statusProgram)
        return TRUE;
    // The lower value goes first: a pedal release at 0 and a press at a higher value on one offset
    // end with the pedal down.
    if (bSustain && IsSustain(a) && IsSustain(b))
        return ControlValue(a) < ControlValue(b);
    return FALSE;
}

} // namespace

CMidiMeasure::CMidiMeasure(int nId) : CMidiRangeSelectionObject(nId) {}

CMidiMeasure::~CMidiMeasure()
{
    // A part may still queue the measure when its track went elsewhere.
    if (m_pQueuedIn != nullptr)
        m_pQueuedIn->UnqueueMeasure(this);
    DeleteAllEvents(TRUE);
}

// Offsets decide first, the shared rules after. At one offset the answer can be TRUE both ways
// round, so this is not a strict ordering fit for std::sort; MovesBefore and StableSort ask both
// ways and move an event when just the first answer is TRUE.
BOOL CMidiMeasure::PlayedBefore(const CMidiTrackEvent& a, const CMidiTrackEvent& b)
{
    if (a.GetPlayedOffset() != b.GetPlayedOffset())
        return a.GetPlayedOffset() < b.GetPlayedOffset();
    return ComesFirstAtSameOffset(a, b, TRUE);
}

// Two sustain events at one written offset keep their list order, because the value rule is
// switched off here.
BOOL CMidiMeasure::WrittenBefore(const CMidiTrackEvent& a, const CMidiTrackEvent& b)
{
    if (a.GetWrittenOffset() != b.GetWrittenOffset())
        return a.GetWrittenOffset() < b.GetWrittenOffset();
    return ComesFirstAtSameOffset(a, b, FALSE);
}

// The track's part wins; the bar's part serves a measure whose track is not set or has no part
// yet.
CMidiPart* CMidiMeasure::GetPart() const
{
    if (m_pTrack != nullptr && m_pTrack->GetPart() != nullptr)
        return m_pTrack->GetPart();
    return m_pBar != nullptr ? m_pBar->GetPart() : nullptr;
}

CMidiMeasure* CMidiMeasure::GetNext() const
{
    return m_pTrack != nullptr ? m_pTrack->GetMeasureAfter(this, 1) : nullptr;
}

CMidiMeasure* CMidiMeasure::GetPrev() const
{
    return m_pTrack != nullptr ? m_pTrack->GetMeasureAfter(this, -1) : nullptr;
}

CMeasure* CMidiMeasure::GetScoreMeasure() const
{
    return TagCast<CMeasure>(GetScorePartner());
}

int CMidiMeasure::GetLength() const
{
    return m_pBar != nullptr ? m_pBar->GetLength() : 0;
}

int CMidiMeasure::GetBeatTicks() const
{
    return m_pBar != nullptr ? m_pBar->GetBeatTicks() : 0;
}

int CMidiMeasure::GetStartTick() const
{
    return m_pBar != nullptr ? m_pBar->GetStartTick() : 0;
}

// 43008 units (344064 / 8) make one division, and fractions of a tick are dropped: at division
// 480, 21504 units give 21504 * 480 * 8 / 344064 = 240 ticks. The product wraps at 32 bits, so a
// wider type would give other results for long spans. Without a document the division is 0, and so
// is the answer.
int CMidiMeasure::ScoreUnitsToTicks(std::int64_t nUnits) const
{
    const CMidiPart* pPart = GetPart();
    const CMidi* pMidi = pPart != nullptr ? pPart->GetMidi() : nullptr;
    const std::uint32_t nDivision = pMidi != nullptr ? static_cast<std::uint32_t>(pMidi->GetDivision()) : 0;
    // Unsigned 32-bit, as the stored values were computed.
    return static_cast<int>(static_cast<std::uint32_t>(nUnits) * nDivision * 8 / 344064u);
}

// Without a bar the caller's meter stays as it was, so the caller sets its default before the
// call.
void CMidiMeasure::GetTimeSignature(CMidiMeter& meter) const
{
    if (m_pBar != nullptr)
        meter = m_pBar->GetMeter();
}

BOOL CMidiMeasure::HoldsEvent(const CMidiTrackEvent* pEvent) const
{
    return IndexOfEvent(pEvent) >= 0;
}

int CMidiMeasure::IndexOfEvent(const CMidiTrackEvent* pEvent) const
{
    // From both ends at once: an event just added or about to go sits near
    // one of them.
    for (int nFront = 0, nBack = GetEventCount() - 1; nFront <= nBack; ++nFront, --nBack) {
        if (GetEvent(nFront) == pEvent)
            return nFront;
        if (GetEvent(nBack) == pEvent)
            return nBack;
    }
    return -1;
}

BOOL CMidiMeasure::HoldsKind(long long nKey) const
{
    return std::any_of(m_indexedKinds.begin(), m_indexedKinds.end(),
                       [nKey](const std::pair<long long, int>& kind) { return kind.first == nKey; });
}

// Keeps a count for each indexed kind of event and tells the track when this measure starts or
// stops holding one. Two events of a kind added and removed run 1, 2, 1, 0: the track hears TRUE
// at the first 1 and FALSE at 0, and nothing in between.
void CMidiMeasure::CountKind(const CMidiTrackEvent& event, int nStep)
{
    if (!CMidiTrack::IsIndexedKind(event.GetStatus()))
        return;
    const long long nKey = CMidiTrack::KindKey(event.GetStatus(), event.GetNumber());
    auto it = std::find_if(m_indexedKinds.begin(), m_indexedKinds.end(),
                           [nKey](const std::pair<long long, int>& kind) { return kind.first == nKey; });
    if (it == m_indexedKinds.end()) {
        // Taking away a kind that was not counted changes nothing, so no entry starts below zero.
        if (nStep <= 0)
            return;
        m_indexedKinds.emplace_back(nKey, 0);
        it = m_indexedKinds.end() - 1;
    }
    it->second += nStep;
    // Worked out before the erase below, which invalidates the iterator; the later test for FALSE
    // searches the list anew for the same reason.
    const BOOL bFirst = it->second == nStep && nStep > 0;
    if (it->second <= 0)
        m_indexedKinds.erase(it);
    if (m_pTrack == nullptr)
        return;
    if (bFirst)
        m_pTrack->OnMeasureHoldsKind(this, nKey, TRUE);
    else if (!HoldsKind(nKey))
        m_pTrack->OnMeasureHoldsKind(this, nKey, FALSE);
}

CMidiTrackEvent* CMidiMeasure::AddEvent(std::unique_ptr<CMidiTrackEvent> pEvent)
{
    CMidiTrackEvent* pAdded = pEvent.get();
    if (pAdded == nullptr)
        return nullptr;
    // Tempo and time-signature events belong to the bar's first measure.
    CMidiMeasure* pFirst = m_pBar != nullptr ? m_pBar->GetFirstMeasure() : nullptr;
    // An event that already names this measure stays here even if it is a tempo or time signature.
    // The forwarded call ends at once, since the first measure finds itself as pFirst.
    if (pFirst != nullptr && pFirst != this && pAdded->GetMeasure() != this
        && (EventCast<CMidiTempo>(pAdded) != nullptr || EventCast<CMidiTimeSignature>(pAdded) != nullptr))
        return pFirst->AddEvent(std::move(pEvent));
    return AddEventHere(std::move(pEvent));
}

CMidiTrackEvent* CMidiMeasure::AddEventHere(std::unique_ptr<CMidiTrackEvent> pEvent)
{
    CMidiTrackEvent* pAdded = pEvent.get();
    if (pAdded == nullptr)
        return nullptr;
    // An event names the measure whose list holds it.
    m_bInOrderBeforeLast = FALSE;
    // An event that is attached again while the list holds it is not listed or counted twice; it
    // is just ranked anew by a full sort, as m_bInOrderBeforeLast stays FALSE.
    if (pAdded->GetMeasure() != this || !HoldsEvent(pAdded)) {
        m_bInOrderBeforeLast = m_bInOrder;
        // The event has to be the last in the list before it is attached, because OnEventAttached
        // recognises the cheap case by looking at the back of the list.
        m_events.push_back(std::move(pEvent));
        m_bInOrder = FALSE;
        CountKind(*pAdded, 1);
    }
    pAdded->Attach(this);
    return pAdded;
}

// Ranks the event, then registers what depends on it. If the list was in order before the event
// was appended, one insertion is enough; otherwise everything is sorted. The flag is cleared
// afterwards so that a later attach can't take the short way by mistake.
void CMidiMeasure::OnEventAttached(CMidiTrackEvent* pEvent)
{
    if (m_bInOrderBeforeLast && m_events.back().get() == pEvent)
        InsertLastInOrder();
    else
        SortEvents();
    m_bInOrderBeforeLast = FALSE;
    RegisterInstrument(*pEvent, TRUE);
    // The track takes over an end event that arrives through the list, so that its own notion of
    // the end and the list name the same object.
    if (pEvent->IsEndOfTrack() && m_pTrack != nullptr)
        m_pTrack->AdoptEndOfTrack(static_cast<CMidiMetaEOT*>(pEvent));
}

// Asks the rule both ways, so a pair for which both claim to be first, or neither does, counts as
// being in order and is left alone.
BOOL CMidiMeasure::MovesBefore(const CMidiTrackEvent& a, const CMidiTrackEvent& b)
{
    return PlayedBefore(a, b) && !PlayedBefore(b, a);
}

// Needs everything but the last event in played order. With offsets 0, 120, 120, 240 and a program
// change appended at 120, the search stops before 240 and the loop then steps back over two
// note-ons at 120, so the program change lands at index 1.
void CMidiMeasure::InsertLastInOrder()
{
    const auto last = m_events.end() - 1;
    const CMidiTrackEvent& event = **last;
    // The sort carries it past every later offset, then over events of its
    // own offset while the rules put it first. Events in played order keep
    // their offsets in ascending order.
    auto at = std::upper_bound(m_events.begin(), last, event.GetPlayedOffset(),
                               [](int nOffset, const std::unique_ptr<CMidiTrackEvent>& pOther) {
                                   return nOffset < pOther->GetPlayedOffset();
                               });
    while (at != m_events.begin() && MovesBefore(event, **(at - 1)))
        --at;
    // Moves the last event to its place and shifts the ones between by one, without freeing or
    // copying an event.
    std::rotate(at, last, m_events.end());
    m_bInOrder = TRUE;
}

// Compares one event with the one before it and can just lower the flag; raising it again takes a
// sort or an ordered insertion. Indexes without a predecessor or past the end are accepted, so
// callers needn't check them.
void CMidiMeasure::CheckOrderAt(size_t nIndex)
{
    if (m_bInOrder && nIndex > 0 && nIndex < m_events.size() && MovesBefore(*m_events[nIndex], *m_events[nIndex - 1]))
        m_bInOrder = FALSE;
}

// An event that names this measure leaves through its own Detach, which gets to undo its ties
// first; one that does not is taken straight from the list. The result owns the event, so a caller
// that ignores it destroys the event. With bDelete the first way returns null.
std::unique_ptr<CMidiTrackEvent> CMidiMeasure::RemoveEvent(CMidiTrackEvent* pEvent, BOOL bDelete)
{
    if (pEvent == nullptr)
        return nullptr;
    if (pEvent->GetMeasure() == this) {
        std::unique_ptr<CMidiTrackEvent> pRemoved = pEvent->Detach(this, bDelete);
        if (bDelete)
            pRemoved.reset();
        return pRemoved;
    }
    return TakeDetachedEvent(pEvent);
}

// Null when the list does not hold the event. Otherwise the caller becomes the owner, and the
// counts raised when the event was added are lowered again.
std::unique_ptr<CMidiTrackEvent> CMidiMeasure::TakeDetachedEvent(CMidiTrackEvent* pEvent)
{
    const int nIndex = IndexOfEvent(pEvent);
    if (nIndex < 0)
        return nullptr;
    // The document is told while the event is still in the list and alive, so that it can let go
    // of it in time.
    if (CMidiPart* pPart = GetPart(); pPart != nullptr && pPart->GetMidi() != nullptr)
        pPart->GetMidi()->OnEventLeaving(pEvent);
    std::unique_ptr<CMidiTrackEvent> pTaken = std::move(m_events[static_cast<size_t>(nIndex)]);
    m_events.erase(m_events.begin() + nIndex);
    // The two neighbours that now meet were not compared before, and the rules do not guarantee
    // that they are in order.
    CheckOrderAt(static_cast<size_t>(nIndex));
    CountKind(*pEvent, -1);
    RegisterInstrument(*pEvent, FALSE);
    return pTaken;
}

// Note-ons count as note uses and everything else with an instrument as event uses. Adding and
// removing must see the same track and instrument: an event that changes its instrument while
// listed has to be unregistered before and registered after, or the counts of both instruments
// drift.
void CMidiMeasure::RegisterInstrument(const CMidiTrackEvent& event, BOOL bAdd)
{
    CMidiInstrument* pInstrument = event.GetInstrument();
    if (m_pTrack == nullptr || pInstrument == nullptr)
        return;
    const BOOL bNote = event.GetStatus() == CMidiTrackEvent::statusNoteOn;
    if (bAdd) {
        if (bNote)
            m_pTrack->AddNoteUse(pInstrument);
        else
            m_pTrack->AddEventUse(pInstrument);
    } else {
        if (bNote)
            m_pTrack->RemoveNoteUse(pInstrument);
        else
            m_pTrack->RemoveEventUse(pInstrument);
    }
}

// Puts an event whose offset changed back in its place, then does the same for its end event
// behind it. Counts and instrument uses stay as they are, since nothing leaves the measure. An end
// event that lies in another measure is not found here, and the loop stops.
void CMidiMeasure::ReinsertEvent(CMidiTrackEvent* pEvent, CMidiTrackEvent* pAfter)
{
    while (pEvent != nullptr) {
        const int nIndex = IndexOfEvent(pEvent);
        if (nIndex < 0)
            return;
        std::unique_ptr<CMidiTrackEvent> pOwned = std::move(m_events[static_cast<size_t>(nIndex)]);
        m_events.erase(m_events.begin() + nIndex);
        CheckOrderAt(static_cast<size_t>(nIndex));
        const int nAfter = pAfter != nullptr ? IndexOfEvent(pAfter) : -1;
        size_t nAt = m_events.size();
        // With pAfter null the search starts at the front: an event at 100 among 0, 60 and 120
        // passes two and goes to index 2. With a pAfter that is not in this list the event goes to
        // the end.
        if ((pAfter == nullptr || nAfter >= 0) && !m_events.empty()) {
            nAt = static_cast<size_t>(nAfter + 1);
            while (nAt < m_events.size() && PlayedBefore(*m_events[nAt], *pEvent))
                ++nAt;
        }
        m_events.insert(m_events.begin() + static_cast<std::ptrdiff_t>(nAt), std::move(pOwned));
        CheckOrderAt(nAt);
        CheckOrderAt(nAt + 1);
        // A note-on never follows its note-off.
        CMidiTrackEvent* pEnd = pEvent->HasDuration() ? static_cast<CMidiDurationEvent*>(pEvent)->GetEndEvent() : nullptr;
        pAfter = pEvent;
        pEvent = pEnd;
    }
}

// The index counts the list without the moved event. Offsets rank above wishes: with 0, 120, 120,
// 240 the event at index 1 may move to 2, but a move to 3 would put 120 behind 240, so it goes
// back to index 1 and the answer is FALSE.
BOOL CMidiMeasure::MoveEventToIndex(CMidiTrackEvent* pEvent, int nIndex)
{
    const int nFrom = IndexOfEvent(pEvent);
    if (nFrom < 0 || nIndex < 0 || nIndex >= GetEventCount())
        return FALSE;
    if (nFrom == nIndex)
        return TRUE;
    std::unique_ptr<CMidiTrackEvent> pOwned = std::move(m_events[static_cast<size_t>(nFrom)]);
    m_events.erase(m_events.begin() + nFrom);
    const auto at = m_events.begin() + nIndex;
    const int nOffset = pEvent->GetPlayedOffset();
    const BOOL bInOrder = (at == m_events.begin() || (*(at - 1))->GetPlayedOffset() <= nOffset)
                          && (at == m_events.end() || nOffset <= (*at)->GetPlayedOffset());
    const size_t nAt = static_cast<size_t>(bInOrder ? nIndex : nFrom);
    m_events.insert(m_events.begin() + static_cast<std::ptrdiff_t>(nAt), std::move(pOwned));
    // A rank the rules would not give it leaves the events out of order.
    CheckOrderAt(static_cast<size_t>(nFrom));
    // When the flag falls here, the next added event brings a full sort instead of a single
    // insertion.
    CheckOrderAt(nAt);
    CheckOrderAt(nAt + 1);
    return bInOrder;
}

// A library sort would need a strict ordering, which the rules are not. The cost grows with the
// distance events have to travel, so a list that is almost in order is sorted quickly.
template <typename Less>
void CMidiMeasure::StableSort(Less less)
{
    // Insertion keeps the list order of events that no rule separates, also
    // where the rules claim both orders (two program changes at one offset).
    for (size_t i = 1; i < m_events.size(); ++i) {
        size_t j = i;
        while (j > 0 && less(*m_events[i], *m_events[j - 1]) && !less(*m_events[j - 1], *m_events[i]))
            --j;
        if (j != i) {
            std::unique_ptr<CMidiTrackEvent> pMoved = std::move(m_events[i]);
            m_events.erase(m_events.begin() + static_cast<std::ptrdiff_t>(i));
            m_events.insert(m_events.begin() + static_cast<std::ptrdiff_t>(j), std::move(pMoved));
        }
    }
}

void CMidiMeasure::SortEvents()
{
    StableSort(&CMidiMeasure::PlayedBefore);
    m_bInOrder = TRUE;
}

// Leaves the list out of played order, which the cleared flag records. Searches that stop at the
// first later played offset, such as FindLastOfKindBefore, need SortEvents to be called again
// first.
void CMidiMeasure::SortEventsByWrittenTime()
{
    StableSort(&CMidiMeasure::WrittenBefore);
    m_bInOrder = FALSE;
}

void CMidiMeasure::SortEventsBy(int nKind)
{
    if (nKind == CMidiTrackEvent::timeWritten)
        SortEventsByWrittenTime();
    else
        SortEvents();
}

// Groups go first, so that none is told about or holds on to events that are being deleted. The
// front is fetched anew each round, because removing a note can take its end event out of the list
// as well.
void CMidiMeasure::DeleteAllEvents(BOOL bDelete)
{
    DetachAllNoteGroups();
    while (!m_events.empty()) {
        // Whatever the flag, nobody else holds the events once they leave.
        std::unique_ptr<CMidiTrackEvent> pTaken = RemoveEvent(m_events.front().get(), bDelete);
        pTaken.reset();
    }
}

// While recording, the operation makes the event, so that undo and redo work on the same id, and
// the event is then looked up by that id. Otherwise it is made here, with played and written
// offset alike; null when no event can be made for the status and type.
CMidiTrackEvent* CMidiMeasure::CreateEvent(COperationManager* pManager, int nId, int nOffset, int nStatus, int nType)
{
    if (tv::IsRecording(pManager)) {
        pManager->RecordOperation(std::make_unique<COpMidiEventIns>(this, nId, nOffset, nStatus, nType));
        return FindEventById(nId);
    }
    std::unique_ptr<CMidiTrackEvent> pEvent = CreateMidiEvent(nId, nStatus, nType);
    if (pEvent == nullptr)
        return nullptr;
    pEvent->SetOffsets(nOffset, nOffset);
    return AddEvent(std::move(pEvent));
}

// Must be paired with UnregisterInstruments under the same track: calling it twice would count
// each use twice.
void CMidiMeasure::RegisterInstruments()
{
    for (const auto& pEvent : m_events)
        RegisterInstrument(*pEvent, TRUE);
}

// Needs the track still set, as RegisterInstrument does nothing without one and the uses would
// stay counted.
void CMidiMeasure::UnregisterInstruments()
{
    for (const auto& pEvent : m_events)
        RegisterInstrument(*pEvent, FALSE);
}

void CMidiMeasure::UnsyncEvents()
{
    for (const auto& pEvent : m_events)
        pEvent->UnlinkSync();
}

template <typename F>
void CMidiMeasure::ForEachEvent(F f) const
{
    for (const auto& pEvent : m_events)
        f(*pEvent);
}

// A group whose RegisterMeasure answers TRUE needs no entry made here. Otherwise it is listed
// once, and the list is sorted at once so that rendering finds the groups in their order.
void CMidiMeasure::AddNoteGroup(CMidiNoteGroup* pGroup)
{
    if (pGroup == nullptr || pGroup->RegisterMeasure(this))
        return;
    if (std::find(m_noteGroups.begin(), m_noteGroups.end(), pGroup) == m_noteGroups.end()) {
        m_noteGroups.push_back(pGroup);
        SortNoteGroups();
    }
}

void CMidiMeasure::RemoveNoteGroup(CMidiNoteGroup* pGroup)
{
    if (pGroup == nullptr || pGroup->UnregisterMeasure(this))
        return;
    m_noteGroups.erase(std::remove(m_noteGroups.begin(), m_noteGroups.end(), pGroup), m_noteGroups.end());
}

// Works on the front until the list is empty, so it relies on RemoveNoteGroup really taking the
// group out, be it through UnregisterMeasure or through the erase.
void CMidiMeasure::DetachAllNoteGroups()
{
    while (!m_noteGroups.empty())
        RemoveNoteGroup(m_noteGroups.front());
}

// Kind decides first and start time second; groups equal in both keep the order in which they were
// added. This is the order in which RenderGroups lets them work on the notes.
void CMidiMeasure::SortNoteGroups()
{
    std::stable_sort(m_noteGroups.begin(), m_noteGroups.end(), [](const CMidiNoteGroup* a, const CMidiNoteGroup* b) {
        if (a->GetKind() != b->GetKind())
            return a->GetKind() < b->GetKind();
        return a->GetStartTime() < b->GetStartTime();
    });
}

// Queues the measure with the part for a later update. With bNotify the styles and groups hear of
// the change too; the groups are walked on a copy, because a group may add or remove itself from
// the list while it answers.
void CMidiMeasure::Invalidate(BOOL bNotify)
{
    if (m_pTrack == nullptr || m_pTrack->GetPart() == nullptr)
        return;
    m_pTrack->GetPart()->QueueMeasure(this);
    if (!bNotify)
        return;
    m_pTrack->GetStyles().OnMeasureChanged(this);
    for (CMidiNoteGroup* pGroup : std::vector<CMidiNoteGroup*>(m_noteGroups))
        pGroup->OnMeasureChanged(this);
}

void CMidiMeasure::FlushPendingUpdates(BOOL bRender)
{
    if (m_pTrack != nullptr)
        m_pTrack->FlushPendingUpdates(bRender);
}

void CMidiMeasure::RefillFromScore()
{
    // Group-made events and note-offs are made again by their makers; a
    // refill may delete events of the list.
    std::vector<CMidiTrackEvent*> own;
    for (const auto& pEvent : m_events) {
        if (pEvent->GetNoteGroup() == nullptr && pEvent->GetStatus() != CMidiTrackEvent::statusNoteOff)
            own.push_back(pEvent.get());
    }
    for (CMidiTrackEvent* pEvent : own) {
        // An earlier refill may have destroyed this event, so its address is looked up in the list
        // before it is used.
        if (HoldsEvent(pEvent))
            pEvent->SyncFromChunk();
    }
}

void CMidiMeasure::Render()
{
    RefillFromScore();
    RenderGroups();
}

// The order matters: styles set the basis, groups build on it in sorted order, and PostRender sees
// the result of both. Overlaps and double tempos are looked for just when there are groups. The
// sort comes last because the steps before it can change played offsets.
void CMidiMeasure::RenderGroups()
{
    if (m_pTrack == nullptr)
        return;
    CMidiStylesGroup& styles = m_pTrack->GetStyles();
    styles.ApplyToMeasure(this);
    SortNoteGroups();
    // Walks a copy, as a group may change the measure's list of groups while it renders.
    for (CMidiNoteGroup* pGroup : std::vector<CMidiNoteGroup*>(m_noteGroups))
        pGroup->Render(this);
    styles.PostRender(this);
    if (!m_noteGroups.empty()) {
        ResolveOverlaps();
        RemoveDuplicateTempos();
    }
    SortEvents();
}

namespace {

// The staff voice (0 to 3) whose instrument plays the note; -1 otherwise.
int StaffVoiceOf(const CMidiNote& note)
{
    // A voice outside 0 to 3 also answers -1, which keeps it from being used as an index in
    // ResolveOverlaps.
    constexpr int STAFF_VOICES = 4;
    int nVoice = -1;
    const CMidiInstrument* pInstrument = note.GetInstrument();
    if (pInstrument == nullptr || pInstrument->GetStaff(&nVoice) == nullptr)
        return -1;
    return nVoice >= 0 && nVoice < STAFF_VOICES ? nVoice : -1;
}

int PlayedEnd(const CMidiNote& note)
{
    return note.GetPlayedOffset() + note.GetPlayedDuration();
}

// A generated note belongs to the group that made it, so it may be deleted here and made again at
// the next render.
BOOL IsGenerated(const CMidiNote& note)
{
    return note.GetNoteGroup() != nullptr;
}

} // namespace

// Makes sure that a note does not strike a key of the same staff voice while an earlier one still
// holds it, when a group is involved. Generated notes give way to written ones; overlaps between
// plain written notes are left as they are. Notes without a staff voice are skipped.
void CMidiMeasure::ResolveOverlaps()
{
    // The notes are collected beforehand because the loop below deletes events. Of a note split
    // into pieces within this measure just the first piece is taken.
    std::vector<CMidiNote*> notes;
    for (const auto& pEvent : m_events) {
        auto* pNote = EventCast<CMidiNote>(pEvent.get());
        if (pNote != nullptr && pNote->GetStatus() == CMidiTrackEvent::statusNoteOn
            && (pNote->GetPrevPiece() == nullptr || pNote->GetPrevPiece()->GetMeasure() != this))
            notes.push_back(pNote);
    }
    // Deletes a generated note and closes its chain over the gap.
    const auto deleteNote = [this](CMidiNote* pNote) {
        // Both neighbours are read before the note is destroyed; linking them afterwards keeps the
        // chain whole.
        CMidiNote* pPrev = pNote->GetPrevChained();
        CMidiNote* pNext = pNote->GetNextChained();
        RemoveEvent(pNote, TRUE).reset();
        if (pPrev != nullptr && pNext != nullptr)
            pPrev->SetNextChained(pNext);
    };
    // The note last kept for each voice and key, null at the start.
    std::array<std::array<CMidiNote*, 128>, 4> last{};
    for (CMidiNote* pNote : notes) {
        const int nVoice = StaffVoiceOf(*pNote);
        if (nVoice < 0)
            continue;
        CMidiNote*& pPrevious = last[static_cast<size_t>(nVoice)][static_cast<size_t>(pNote->GetKey() & 0x7F)];
        CMidiNote* pKept = pNote;
        // An earlier note that ends exactly where this one starts does not overlap it.
        if (pPrevious != nullptr && PlayedEnd(*pPrevious) > pNote->GetPlayedOffset()) {
            // How many ticks this note sounds on after the earlier one has ended; 0 or less means
            // that it lies wholly inside.
            const int nBeyond = PlayedEnd(*pNote) - PlayedEnd(*pPrevious);
            const BOOL bGroupedLastPiece = pPrevious->GetNextPiece() == nullptr
                                           && !pPrevious->GetFirstTiedPiece()->GetNoteGroups().empty();
            if (IsGenerated(*pNote)) {
                // A generated note that lies inside the earlier one, or continues an earlier
                // piece, has nothing of its own to play and goes. pKept becomes null so that the
                // table does not name a destroyed note.
                if (pNote->GetPrevPiece() != nullptr || nBeyond <= 0) {
                    deleteNote(pNote);
                    pKept = nullptr;
                } else {
                    // The start moves and the end stays: an earlier note from 0 to 480 and this
                    // one from 360 to 600 give a beyond of 120, so this one now plays from 480 for
                    // 120 ticks.
                    pNote->SetPlayedOffset(PlayedEnd(*pPrevious));
                    pNote->SetPlayedDuration(nBeyond);
                }
            } else if (IsGenerated(*pPrevious) || bGroupedLastPiece) {
                // A written note wins over the earlier generated one. If that one goes on in a
                // further piece, length 0 sends it to deletion; otherwise it is cut where this
                // note starts, so 0 to 480 against a start of 360 leaves 360 ticks.
                const BOOL bCutAway = IsGenerated(*pPrevious) && pPrevious->GetNextPiece() != nullptr;
                const int nLength = bCutAway ? 0 : pNote->GetPlayedOffset() - pPrevious->GetPlayedOffset();
                // At the same offset no length is left: a generated note is deleted, while a
                // written one is kept with its length.
                if (nLength > 0)
                    pPrevious->SetPlayedDuration(nLength);
                else if (IsGenerated(*pPrevious))
                    deleteNote(pPrevious);
            } else if (!pNote->GetNoteGroups().empty() && pNote->GetPrevPiece() == nullptr && nBeyond > 0) {
                pNote->SetPlayedOffset(PlayedEnd(*pPrevious));
                pNote->SetPlayedDuration(nBeyond);
            }
        }
        pPrevious = pKept;
    }
}

void CMidiMeasure::RebuildFromScore(BOOL bRender)
{
    RefillFromScore();
    // RenderGroups sorts at its end but returns at once without a track, so that case takes the
    // plain sort instead.
    if (bRender && m_pTrack != nullptr)
        RenderGroups();
    else
        SortEvents();
}

// Of several tempos at one offset the last one counts, so an earlier one that a group generated is
// dropped. An earlier tempo without a group stays, even if it is overridden.
void CMidiMeasure::RemoveDuplicateTempos()
{
    constexpr int META_TEMPO = 0x51;
    std::vector<CMidiTrackEvent*> doomed;
    for (int i = 0; i < GetEventCount(); ++i) {
        const CMidiTrackEvent* pEvent = GetEvent(i);
        if (pEvent->GetStatus() != CMidiTrackEvent::statusMeta || pEvent->GetNumber() != META_TEMPO)
            continue;
        // A later tempo at the same offset makes this one a duplicate.
        for (int j = i + 1; j < GetEventCount(); ++j) {
            const CMidiTrackEvent* pLater = GetEvent(j);
            if (pLater->GetPlayedOffset() != pEvent->GetPlayedOffset())
                break;
            if (pLater->GetStatus() == CMidiTrackEvent::statusMeta && pLater->GetNumber() == META_TEMPO) {
                if (pEvent->GetNoteGroup() != nullptr)
                    doomed.push_back(GetEvent(i));
                break;
            }
        }
    }
    // Deleted in a second pass, since removing events during the search would shift the indexes it
    // runs on.
    for (CMidiTrackEvent* pEvent : doomed)
        RemoveEvent(pEvent, TRUE);
}

void CMidiMeasure::UpdateKeyRange()
{
    // Both stay -1 when the measure has no note-on; the first note-on found sets both keys at
    // once.
    m_nLowKey = m_nHighKey = -1;
    for (const auto& pEvent : m_events) {
        if (pEvent->GetStatus() != CMidiTrackEvent::statusNoteOn)
            continue;
        const auto& note = static_cast<const CMidiNote&>(*pEvent);
        if (m_nLowKey < 0) {
            m_nLowKey = m_nHighKey = note.GetKey();
            continue;
        }
        if (note.GetPlayedDuration() <= 0)
            break;
        m_nLowKey = std::min(m_nLowKey, note.GetKey());
        m_nHighKey = std::max(m_nHighKey, note.GetKey());
    }
}

// Takes a snapshot of the voices that have note-ons. IsVoiceUsed answers from it, so a scan has to
// follow changes to the notes before the answer is asked for.
void CMidiMeasure::ScanVoices()
{
    m_voiceUsed.fill(0);
    ForEachEvent([&](const CMidiTrackEvent& event) {
        if (event.GetStatus() != CMidiTrackEvent::statusNoteOn)
            return;
        const int nVoice = static_cast<const CMidiNote&>(event).GetVoice();
        if (nVoice >= 0 && nVoice < static_cast<int>(m_voiceUsed.size()))
            m_voiceUsed[static_cast<size_t>(nVoice)] = 1;
    });
}

BOOL CMidiMeasure::IsVoiceUsed(int nVoice) const
{
    return nVoice >= 0 && nVoice < static_cast<int>(m_voiceUsed.size()) && m_voiceUsed[static_cast<size_t>(nVoice)] != 0;
}

BOOL CMidiMeasure::IsAnyMarked() const
{
    return IsMarked() || std::any_of(m_events.begin(), m_events.end(), [](const auto& pEvent) { return pEvent->IsMarked(); });
}

BOOL CMidiMeasure::HasSelStateEvent() const
{
    return std::any_of(m_events.begin(), m_events.end(), [](const auto& pEvent) { return pEvent->GetSelState() != 0; });
}

// Adds to what the caller passes in, so that several measures can be summed up in turn; the caller
// clears the sum, count and table first. Keys outside 0 to 127 still enter the sum and count but
// not the table.
void CMidiMeasure::SumNoteKeys(int& nSum, int& nCount, std::array<BYTE, 128>& table) const
{
    ForEachEvent([&](const CMidiTrackEvent& event) {
        if (event.GetStatus() != CMidiTrackEvent::statusNoteOn)
            return;
        const int nKey = static_cast<const CMidiNote&>(event).GetKey();
        nSum += nKey;
        ++nCount;
        if (nKey >= 0 && nKey < 128)
            table[static_cast<size_t>(nKey)] = 1;
    });
}

void CMidiMeasure::SelectAll(BOOL bSelf)
{
    if (bSelf)
        Select();
    ForEachEvent([](CMidiTrackEvent& event) { event.Select(); });
}

void CMidiMeasure::DeselectAll(BOOL bSelf)
{
    ForEachEvent([](CMidiTrackEvent& event) { event.Deselect(); });
    if (bSelf)
        Deselect();
}

// Both ends are inclusive and a negative end is open. A start at or past the measure's length
// turns the range into the whole measure. Marks are added to those already there, since nothing is
// unmarked first.
void CMidiMeasure::MarkRange(int nFrom, int nTo, int nMask)
{
    if (nFrom >= GetLength())
        nFrom = nTo = -1;
    SetRange(nFrom, nTo);
    Mark();
    for (const auto& pEvent : m_events) {
        if (nFrom >= 0 && pEvent->GetPlayedOffset() < nFrom)
            continue;
        // Stopping here relies on the played order of the list.
        if (nTo >= 0 && pEvent->GetPlayedOffset() > nTo)
            break;
        if (pEvent->GetInstrument() != nullptr) {
            // The mask has one bit for each channel or voice: 5 lets 0 and 2 through. Numbers from
            // 32 on wrap round to the low bits, and a negative number passes whatever the mask.
            // The cast needs events with an instrument to be CMidiEvent.
            const int nChannel = static_cast<const CMidiEvent&>(*pEvent).GetChannelOrVoice();
            if (nChannel >= 0 && (nMask & (1 << (nChannel % 32))) == 0)
                continue;
        }
        pEvent->Mark();
    }
}

void CMidiMeasure::MarkAll(BOOL bSelf)
{
    SetRange(-1, -1);
    if (bSelf)
        Mark();
    ForEachEvent([](CMidiTrackEvent& event) { event.Mark(); });
}

void CMidiMeasure::UnmarkAll(BOOL bSelf)
{
    // The stored range goes too, so that a later look at the measure does not find part of it
    // still chosen.
    SetRange(-1, -1);
    ForEachEvent([](CMidiTrackEvent& event) { event.Unmark(); });
    if (bSelf)
        Unmark();
}

void CMidiMeasure::SetSelStateAll(BYTE byState, BOOL bSelf)
{
    ForEachEvent([byState](CMidiTrackEvent& event) { event.SetSelState(byState); });
    if (bSelf)
        SetSelState(byState);
}

void CMidiMeasure::CommitMarkAll(BOOL bSelf)
{
    ForEachEvent([](CMidiTrackEvent& event) { event.CommitMark(); });
    if (bSelf)
        CommitMark();
}

// Answers the track's measure in the bar, whether it was made now or stood there already. Null for
// a missing track or bar.
CMidiMeasure* CMidiMeasure::Insert(COperationManager* pManager, CMidiTrack* pTrack, CMidiSystem* pBar)
{
    if (pTrack == nullptr || pBar == nullptr)
        return nullptr;
    CMidi* pMidi = pTrack->GetMidi();
    // The id is drawn once, before the operation is built, so that undoing and redoing bring the
    // measure back under the same id.
    const int nId = tv::IsRecording(pManager) ? pManager->NextObjectId() : pMidi != nullptr ? pMidi->NextObjectId() : 0;
    if (tv::IsRecording(pManager)) {
        pManager->BeginOperation(IDS_ADD_MIDI_MEASURE);
        pManager->RecordOperation(std::make_unique<COpMidiMeasureIns>(pTrack, pBar, nId));
    } else if (pBar->GetMeasureOfTrack(pTrack) == nullptr) {
        // The number of the track's measures before this bar is the index at which the new one
        // belongs.
        pTrack->InsertMeasure(pTrack->CountMeasuresBefore(pBar), std::make_unique<CMidiMeasure>(nId), pBar);
    }
    // Inside the open step, so that one undo takes back both the measure and the moved end of the
    // track.
    pTrack->UpdateEndOfTrackUndo(pManager, FALSE);
    if (tv::IsRecording(pManager))
        pManager->EndOperation();
    return pBar->GetMeasureOfTrack(pTrack);
}

// Answers the first event that clearing may remove, or null when just kept ones are left. Without
// a staff nothing is kept, not even the end of the track; bKeepScoreMade also spares controllers
// with a source and key signatures.
CMidiTrackEvent* CMidiMeasure::FindRemovableEvent(BOOL bKeepScoreMade) const
{
    // A staff track keeps the program changes that follow their instrument
    // and its end.
    const BOOL bStaffTrack = m_pTrack != nullptr && m_pTrack->GetStaff() != nullptr;
    for (const auto& pEvent : m_events) {
        if (!bStaffTrack)
            return pEvent.get();
        const BOOL bFollowing = pEvent->GetStatus() == CMidiTrackEvent::statusProgram
                                && static_cast<const CMidiProgramChange&>(*pEvent).FollowsInstrument();
        const auto* pControl = EventCast<CMidiControlEvent>(pEvent.get());
        const BOOL bScoreMade = bKeepScoreMade
                                && ((pControl != nullptr && pControl->GetControlSource() != nullptr)
                                    || EventCast<CMidiMetaKeySignature>(pEvent.get()) != nullptr);
        if (!bFollowing && !bScoreMade && !pEvent->IsEndOfTrack())
            return pEvent.get();
    }
    return nullptr;
}

// Asks for the first removable event anew in each round, because deleting one can take others with
// it, such as the end of a note.
void CMidiMeasure::ClearEvents(COperationManager* pManager, BOOL bKeepScoreMade)
{
    DetachAllNoteGroups();
    // Each deletion would refresh the end of the track, and might put it
    // back into this measure.
    if (m_pTrack != nullptr)
        m_pTrack->HoldEndOfTrack(TRUE);
    while (CMidiTrackEvent* pEvent = FindRemovableEvent(bKeepScoreMade)) {
        // The id is saved because Delete may destroy the event, after which the pointer must not
        // be used.
        const int nId = pEvent->GetObjectId();
        // Generated events and note-offs go directly: their group or note
        // makes them again.
        if (pEvent->GetNoteGroup() == nullptr && !CMidiDurationEndEvent::Matches(*pEvent))
            pEvent->Delete(pManager);
        // Whatever is still here is removed directly. Without this the search would find the same
        // event again and the loop would not end.
        if (CMidiTrackEvent* pLeft = FindEventById(nId))
            RemoveEvent(pLeft, TRUE);
    }
    // Has to match the hold above, or the track would no longer refresh its end.
    if (m_pTrack != nullptr)
        m_pTrack->HoldEndOfTrack(FALSE);
}

// One undo step: the events are cleared first and recorded singly, then the empty measure goes,
// then the end of the track is moved.
void CMidiMeasure::Delete(COperationManager* pManager)
{
    // Read at the start, because this measure may be destroyed by its removal further down; from
    // there on just this local and the manager are used.
    CMidiTrack* pTrack = m_pTrack;
    if (tv::IsRecording(pManager))
        pManager->BeginOperation(IDS_REMOVE_MIDI_MEASURE);
    ClearEvents(pManager);
    if (tv::IsRecording(pManager))
        pManager->RecordOperation(std::make_unique<COpMidiMeasureDel>(this));
    else if (pTrack != nullptr)
        pTrack->RemoveMeasure(this, TRUE);
    if (pTrack != nullptr)
        pTrack->UpdateEndOfTrackUndo(pManager, FALSE);
    if (tv::IsRecording(pManager))
        pManager->EndOperation();
}

// The score measure holds the repeat sign, so the change is made there; a measure without a score
// partner is left alone.
void CMidiMeasure::SetRepeatLast(COperationManager* pManager, BOOL bRepeatLast)
{
    CMeasure* pScoreMeasure = GetScoreMeasure();
    if (pScoreMeasure == nullptr)
        return;
    COpMeasureMakeRepeatLast::Change(pManager, pScoreMeasure, bRepeatLast);
}

void CMidiMeasure::ReorderScoreVoices(COperationManager* pManager)
{
    if (CMeasure* pScoreMeasure = GetScoreMeasure())
        pScoreMeasure->ReorderVoices(pManager, FALSE, FALSE);
}

// Splits the measure over the tracks of its bar. Events with an instrument go by channel, or to
// the default track for a channel outside the table; tempo, time and key signatures go to the
// part's first track; the rest goes to the default track.
void CMidiMeasure::DistributeEventsByChannel(const std::vector<CMidiTrack*>& channelTracks, CMidiTrack* pDefaultTrack)
{
    constexpr int META_INSTRUMENT_NAME = 0x04;
    constexpr int META_TEMPO = 0x51;
    constexpr int META_TIME_SIGNATURE = 0x58;
    constexpr int META_KEY_SIGNATURE = 0x59;
    CMidiPart* pPart = GetPart();
    if (pPart == nullptr || m_pBar == nullptr)
        return;
    // End events are left out: a note that leaves deletes its own, which
    // this list must not name afterwards.
    std::vector<CMidiTrackEvent*> events;
    ForEachEvent([&](CMidiTrackEvent& event) {
        if (!CMidiDurationEndEvent::Matches(event) && !event.IsEndOfTrack())
            events.push_back(&event);
    });
    std::vector<TMidiKey> keys;
    for (CMidiTrackEvent* pEvent : events) {
        CMidiTrack* pTarget = pDefaultTrack;
        if (pEvent->GetInstrument() != nullptr) {
            const int nChannel = pEvent->GetInstrument()->GetChannel();
            if (nChannel >= 0 && nChannel < static_cast<int>(channelTracks.size()))
                pTarget = channelTracks[static_cast<size_t>(nChannel)];
        } else if (pEvent->GetStatus() == CMidiTrackEvent::statusMeta) {
            const int nType = pEvent->GetNumber();
            if (nType == META_TEMPO || nType == META_TIME_SIGNATURE || nType == META_KEY_SIGNATURE)
                pTarget = pPart->GetFirstTrack();
            else if (nType == META_INSTRUMENT_NAME)
                pTarget = pDefaultTrack;
        }
        // The key is copied by value before the event moves, as it is needed after the loop.
        if (const auto* pKey = EventCast<CMidiMetaKeySignature>(pEvent))
            keys.push_back(pKey->GetKeyAndMode());
        CMidiMeasure* pTargetMeasure = m_pBar->GetMeasureOfTrack(pTarget);
        // An event stays where it is when its target is this track or has no measure in the bar,
        // so none is lost.
        if (pTarget == m_pTrack || pTargetMeasure == nullptr)
            continue;
        // Taken out without being deleted, and handed over as the owner.
        pTargetMeasure->AddEvent(RemoveEvent(pEvent, FALSE));
    }
    // Every other track of the bar keeps the key of the split track, once
    // no event is moving any more.
    for (const TMidiKey& key : keys) {
        // Starts at 1 because the first track received the key signature event itself.
        for (int i = 1; i < pPart->GetTrackCount(FALSE); ++i)
            m_pBar->SetKeySignature(i, key.nKey, key.nMode);
    }
}

// Replaces the content with the hits of a drum pattern, all played on the document's drum
// instrument. nMeasure is the pattern measure to begin with; a bar that stands for several
// repetitions takes one pattern measure after another.
void CMidiMeasure::FillFromDrumPattern(CDrumData* pPattern, int nMeasure)
{
    constexpr int CONTROLLER_VOLUME = 7;
    constexpr int CONTROLLER_PAN = 10;
    CMidiPart* pPart = GetPart();
    CMidi* pMidi = pPart != nullptr ? pPart->GetMidi() : nullptr;
    if (pMidi == nullptr || m_pBar == nullptr)
        return;
    CMidiInstrument* pDrums = pMidi->GetDrumInstrument();
    // The first measure keeps its pan and volume, made when missing.
    std::vector<std::unique_ptr<CMidiTrackEvent>> kept;
    if (m_pTrack != nullptr && m_pTrack->GetFirstMeasure() == this) {
        for (const int nController : {CONTROLLER_PAN, CONTROLLER_VOLUME}) {
            std::unique_ptr<CMidiTrackEvent> pControl;
            // Taken out of the list before everything is deleted below, so that the existing event
            // with its id survives.
            if (CMidiTrackEvent* pFound = FindNextOfKind(nullptr, CMidiTrackEvent::statusControl, nController))
                pControl = RemoveEvent(pFound, FALSE);
            if (pControl == nullptr) {
                const int nValue = nController == CONTROLLER_PAN ? pDrums->GetPan() : pDrums->GetVolume();
                // The level goes into the upper seven of fourteen bits, so a volume of 100 is
                // stored as 12800.
                auto pCreated = std::make_unique<CMidiControlEvent>(pMidi->NextObjectId(), nController, nValue << 7);
                pCreated->SetInstrument(pDrums);
                pControl = std::move(pCreated);
            }
            kept.push_back(std::move(pControl));
        }
    }
    DeleteAllEvents(TRUE);
    // Without a pattern the call just empties the measure.
    if (pPattern == nullptr)
        return;
    for (auto& pControl : kept)
        AddEvent(std::move(pControl));
    const int nBarLength = m_pBar->GetBarLength();
    const int nNumerator = std::max(m_pBar->GetNumerator(), 1);
    for (int r = 0; r < m_pBar->GetRepeatCount(); ++r) {
        // The cursor is set anew for each repetition, as the inner loop may stop before the
        // pattern measure has run out.
        pPattern->SetMeasureCursor(static_cast<DWORD>(nMeasure + r));
        while (const DrumHit* pHit = pPattern->NextHit()) {
            const int nStart = pHit->GetTickPosition(nBarLength, nNumerator);
            // A hit past the bar ends this repetition.
            if (nStart >= nBarLength)
                break;
            // A hit is cut at the end of its repetition: in a bar of 1920 ticks, one that starts
            // at 1800 with length 240 keeps 120. In the second repetition its offset becomes 1920
            // + 1800 = 3720.
            const int nLength = std::min(pHit->GetTickDuration(nBarLength, nNumerator), nBarLength - nStart);
            if (nLength < 1)
                continue;
            auto pNote = std::make_unique<CMidiNote>(pMidi->NextObjectId(), pHit->note, pHit->velocity,
                                                     r * nBarLength + nStart, nLength);
            pNote->SetInstrument(pDrums);
            AddEvent(std::move(pNote));
        }
    }
}

CMidiTrackEvent* CMidiMeasure::FindEventById(int nId) const
{
    for (const auto& pEvent : m_events) {
        if (pEvent->GetObjectId() == nId)
            return pEvent.get();
    }
    return nullptr;
}

// Wants the exact played offset; a note that merely sounds at that tick is not found.
CMidiTrackEvent* CMidiMeasure::FindNoteAt(int nOffset, int nKey) const
{
    for (const auto& pEvent : m_events) {
        if (pEvent->GetStatus() == CMidiTrackEvent::statusNoteOn && pEvent->GetPlayedOffset() == nOffset
            && static_cast<const CMidiNote&>(*pEvent).GetKey() == nKey)
            return pEvent.get();
    }
    return nullptr;
}

// A null start means coming from outside: the first event going forward, the last going backward.
// Null at either end of the list and for an empty measure.
CMidiTrackEvent* CMidiMeasure::GetAdjacentEvent(const CMidiTrackEvent* pFrom, Direction direction) const
{
    if (m_events.empty())
        return nullptr;
    if (pFrom == nullptr)
        return direction == Direction::Next ? m_events.front().get() : m_events.back().get();
    const int nIndex = IndexOfEvent(pFrom);
    const int nAdjacent = nIndex + StepOf(direction);
    // An event that is not in the list has index -1, and a step forward would turn that into 0;
    // the test of nIndex keeps it from answering the first event.
    return nIndex >= 0 && nAdjacent >= 0 && nAdjacent < GetEventCount() ? GetEvent(nAdjacent) : nullptr;
}

CMidiTrackEvent* CMidiMeasure::GetNextEvent(const CMidiTrackEvent* pAfter) const
{
    return GetAdjacentEvent(pAfter, Direction::Next);
}

CMidiTrackEvent* CMidiMeasure::GetPrevEvent(const CMidiTrackEvent* pBefore) const
{
    return GetAdjacentEvent(pBefore, Direction::Previous);
}

// The start event itself is not looked at, so passing the last find back in continues the search.
CMidiTrackEvent* CMidiMeasure::FindAdjacentOfKind(const CMidiTrackEvent* pFrom, int nStatus, int nNumber,
                                                  Direction direction) const
{
    for (CMidiTrackEvent* pEvent = GetAdjacentEvent(pFrom, direction); pEvent != nullptr;
         pEvent = GetAdjacentEvent(pEvent, direction)) {
        if (pEvent->GetStatus() == nStatus && pEvent->GetNumber() == nNumber)
            return pEvent;
    }
    return nullptr;
}

CMidiTrackEvent* CMidiMeasure::FindNextOfKind(const CMidiTrackEvent* pAfter, int nStatus, int nNumber) const
{
    return FindAdjacentOfKind(pAfter, nStatus, nNumber, Direction::Next);
}

CMidiTrackEvent* CMidiMeasure::FindPrevOfKind(const CMidiTrackEvent* pBefore, int nStatus, int nNumber) const
{
    return FindAdjacentOfKind(pBefore, nStatus, nNumber, Direction::Previous);
}

// Looks through the whole list without stopping early and answers the first match in list order.
CMidiTrackEvent* CMidiMeasure::FindOfKindAtOrAfter(int nOffset, int nStatus, int nNumber) const
{
    for (const auto& pEvent : m_events) {
        if (pEvent->GetPlayedOffset() >= nOffset && pEvent->GetStatus() == nStatus && pEvent->GetNumber() == nNumber)
            return pEvent.get();
    }
    return nullptr;
}

// The event at the offset itself does not count: with matches at 0, 240 and 480, offset 480
// answers the one at 240. Of several at one offset the last wins. Needs the list in played order,
// as the walk stops at the first later event.
CMidiTrackEvent* CMidiMeasure::FindLastOfKindBefore(int nOffset, int nStatus, int nNumber) const
{
    CMidiTrackEvent* pFound = nullptr;
    for (const auto& pEvent : m_events) {
        if (pEvent->GetPlayedOffset() >= nOffset)
            break;
        if (pEvent->GetStatus() == nStatus && pEvent->GetNumber() == nNumber)
            pFound = pEvent.get();
    }
    return pFound;
}

// nKind picks the played or written offset. The answer is the earliest such event just when the
// list is sorted by that same kind, see SortEventsBy.
CMidiTrackEvent* CMidiMeasure::FindFirstAtOrAfter(int nOffset, int nKind) const
{
    for (const auto& pEvent : m_events) {
        if (pEvent->GetOffset(nKind) >= nOffset)
            return pEvent.get();
    }
    return nullptr;
}

// Stops at the first event at or after the offset, so it needs the list sorted by nKind too; null
// when the first event is already that late.
CMidiTrackEvent* CMidiMeasure::FindLastBefore(int nOffset, int nKind) const
{
    CMidiTrackEvent* pFound = nullptr;
    for (const auto& pEvent : m_events) {
        if (pEvent->GetOffset(nKind) >= nOffset)
            break;
        pFound = pEvent.get();
    }
    return pFound;
}

} // namespace tv
