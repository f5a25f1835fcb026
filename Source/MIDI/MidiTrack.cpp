/*
 * Keeps one track's measures in order and lets callers walk, search, place and move the events in
 * them, while also tracking the track's name, its instruments in use and its end-of-track event. A
 * tick is resolved to a bar by the part, then to this track's measure in that bar, and the event
 * gets an offset from that measure's start. m_measures owns the measures; their stored positions,
 * m_measuresByKind and m_nMeasuresWithoutBar are derived from it and must change along with it.
 * Measures enter through AdoptMeasure and leave through RemoveMeasure, and both then refresh the
 * end of track. A track may have no part, so part lookups are guarded throughout.
 */
#include "MIDI/MidiTrack.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiHint.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiNoteGroup.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrackIterator.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SystemManager.h"
#include "Score/Staff.h"
#include "Undo/MidiOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace tv {

CMidiTrack::CMidiTrack(int nId, BOOL bFirstTrack) : CMidiRangeSelectionObject(nId), m_bFirstTrack(bFirstTrack) {}

CMidiTrack::~CMidiTrack()
{
    // The events leave without touching the use counts of a track going away.
    for (const auto& pMeasure : m_measures)
        pMeasure->SetTrack(nullptr);
    // The index holds raw pointers into m_measures, so it is emptied before the measures are
    // destroyed.
    m_measuresByKind.clear();
    m_measures.clear();
}

CMidi* CMidiTrack::GetMidi() const
{
    return m_pPart != nullptr ? m_pPart->GetMidi() : nullptr;
}

CStaff* CMidiTrack::GetStaff() const
{
    // Null when the partner is anything but a staff. Naming, program changes and rebuilding after
    // a division change all branch on this result.
    return TagCast<CStaff>(GetScorePartner());
}

BOOL CMidiTrack::IsDrumTrack() const
{
    return m_pPart != nullptr && m_pPart->GetDrumTrackIfAny() == this;
}

CString CMidiTrack::GetName() const
{
    // A staff's name wins over m_strName, so SetName shows no effect here while the track has a
    // staff.
    const CStaff* pStaff = GetStaff();
    return pStaff != nullptr ? pStaff->GetName() : m_strName;
}

void CMidiTrack::SetName(const CString& strName)
{
    m_strName = strName;
}

void CMidiTrack::ReadNameFromEvents()
{
    // A null start event means the search begins at the first event of the track, so the earliest
    // track name event decides. Without one the stored name becomes empty instead of keeping its
    // old value.
    const auto* pFirst = EventCast<CMidiTrackNameText>(
        FindNextEvent(nullptr, CMidiTrackEvent::statusMeta, CMidiMetaEvent::META_TRACK_NAME));
    SetName(pFirst != nullptr ? pFirst->GetOwnText() : CString());
}

// Returns nullopt when the name belongs to a staff. That differs from an empty string, which is a
// real name to be given back later through GiveBackEventsName.
std::optional<CString> CMidiTrack::GetEventsName() const
{
    if (GetStaff() != nullptr)
        return std::nullopt;
    return m_strName;
}

void CMidiTrack::GiveBackEventsName(const std::optional<CString>& name)
{
    // The staff is tested again because the track may have gained one since the name was taken.
    if (name.has_value() && GetStaff() == nullptr)
        m_strName = *name;
}

// Changes the name at its source: the staff if there is one, otherwise the first track name event,
// otherwise a new event in the first measure.
void CMidiTrack::Rename(COperationManager* pManager, const CString& strName)
{
    if (CStaff* pStaff = GetStaff()) {
        // The same text serves as both the name and the abbreviation of the staff.
        pStaff->SetNameAndAbbreviation(pManager, strName, strName);
        return;
    }
    if (auto* pFirst = EventCast<CMidiMetaText>(
            FindNextEvent(nullptr, CMidiTrackEvent::statusMeta, CMidiMetaEvent::META_TRACK_NAME)))
        pFirst->ChangeString(pManager, strName);
    else
        CMidiMetaText::Insert(pManager, CMidiMetaEvent::META_TRACK_NAME, GetFirstMeasure(), 0, strName);
}

CString CMidiTrack::GetTitle(BOOL bShort) const
{
    const CString strName = GetName();
    // An index below zero is shown as 0, since the format takes an unsigned number.
    const unsigned nNumber = static_cast<unsigned>(std::max(m_nIndex, 0));
    const CMidi* pMidi = GetMidi();
    CString strTitle;
    // The part number is added only in the long form and only when there are at least two parts.
    // Getting past this test also proves m_pPart is set, because GetMidi returns null without it;
    // the use of m_pPart below depends on that.
    if (bShort || pMidi == nullptr || pMidi->GetPartCount() < 2) {
        if (strName.IsEmpty())
            strTitle.Format(LoadStringResource(IDS_MIDI_PART_NUMBER), nNumber);
        else
            strTitle.Format(LoadStringResource(IDS_MIDI_PART_NUMBER_NAME), nNumber, static_cast<const char*>(strName));
        return strTitle;
    }
    // Part indices are shifted by one for display while the track index is used as it is: part
    // index 1 with track index 3 gives part 2, track 3.
    const unsigned nPart = static_cast<unsigned>(m_pPart->GetPartIndex() + 1);
    if (strName.IsEmpty())
        strTitle.Format(LoadStringResource(IDS_MIDI_TRACK_LONG_NUMBER), nPart, nNumber);
    else
        strTitle.Format(LoadStringResource(IDS_MIDI_TRACK_LONG_NUMBER_NAME), nPart, nNumber, static_cast<const char*>(strName));
    return strTitle;
}

int CMidiTrack::GetGlobalIndex() const
{
    // Offsets the index by the part's first track number: with a first number of 4, index 2
    // becomes 6.
    return m_pPart != nullptr ? m_pPart->GetFirstTrackNumber() + m_nIndex : m_nIndex;
}

CMidiMeasure* CMidiTrack::GetMeasureByIndex(int nIndex) const
{
    // An index outside the chain, -1 included, gives null. GetMeasureAfter relies on this to end a
    // walk at either end.
    return nIndex >= 0 && nIndex < GetMeasureCount() ? m_measures[static_cast<size_t>(nIndex)].get() : nullptr;
}

int CMidiTrack::IndexOfMeasure(const CMidiMeasure* pMeasure) const
{
    // Uses the position stored in the measure instead of a search, then checks that this slot
    // really holds the measure. A measure of another track can carry a position that is valid
    // here, and only the pointer comparison tells them apart.
    const int nPosition = pMeasure != nullptr ? pMeasure->GetTrackPosition() : -1;
    return nPosition >= 0 && nPosition < GetMeasureCount() && m_measures[static_cast<size_t>(nPosition)].get() == pMeasure
               ? nPosition
               : -1;
}

void CMidiTrack::RenumberMeasuresFrom(int nPosition)
{
    // Measures before nPosition keep their numbers after an insertion or removal, so only the tail
    // is renumbered.
    for (int i = std::max(nPosition, 0); i < GetMeasureCount(); ++i)
        m_measures[static_cast<size_t>(i)]->SetTrackPosition(i);
}

bool CMidiTrack::ChainOrder::operator()(const CMidiMeasure* a, const CMidiMeasure* b) const
{
    // Compares stored positions, so the sets depend on numbers that change. Inserting or removing
    // a measure shifts all later ones by the same amount, which keeps the order of those already
    // in a set. A measure must have its position before it goes into a set and still have it when
    // it is erased.
    return a->GetTrackPosition() < b->GetTrackPosition();
}

BOOL CMidiTrack::IsIndexedKind(int nStatus)
{
    // Only these two kinds are kept in m_measuresByKind; a search for any other kind goes back
    // measure by measure.
    return nStatus == CMidiTrackEvent::statusMeta || nStatus == CMidiTrackEvent::statusProgram;
}

long long CMidiTrack::KindKey(int nStatus, int nNumber)
{
    // Status goes in the upper 32 bits and number in the lower ones. The number is made unsigned
    // first, as a negative one would otherwise spread its sign bits over the status.
    return static_cast<long long>(nStatus) << 32 | static_cast<unsigned int>(nNumber);
}

void CMidiTrack::OnMeasureHoldsKind(CMidiMeasure* pMeasure, long long nKey, BOOL bHolds)
{
    // Reports from measures outside the chain are ignored; AdoptMeasure enters the kinds of such a
    // measure when it joins.
    if (IndexOfMeasure(pMeasure) < 0)
        return;
    // Time signatures affect the part's meter, so its cached runs are dropped both when one
    // appears and when one goes.
    if (m_pPart != nullptr && nKey == KindKey(CMidiTrackEvent::statusMeta, CMidiMetaEvent::META_TIME_SIGNATURE))
        m_pPart->InvalidateMeterRuns();
    if (bHolds) {
        m_measuresByKind[nKey].insert(pMeasure);
        return;
    }
    const auto found = m_measuresByKind.find(nKey);
    if (found == m_measuresByKind.end())
        return;
    found->second.erase(pMeasure);
    // Empty sets are removed, so a missing key means that no measure of the track holds the kind.
    if (found->second.empty())
        m_measuresByKind.erase(found);
}

// Gives the nearest earlier measure worth searching. For kinds that are not indexed, or for a
// measure outside the chain, that is simply the previous measure.
const CMidiMeasure* CMidiTrack::FindMeasureWithKindBefore(const CMidiMeasure* pMeasure, int nStatus, int nNumber) const
{
    if (!IsIndexedKind(nStatus) || IndexOfMeasure(pMeasure) < 0)
        return pMeasure->GetPrev();
    const auto found = m_measuresByKind.find(KindKey(nStatus, nNumber));
    if (found == m_measuresByKind.end())
        return nullptr;
    // lower_bound finds the first listed measure that is not before pMeasure, so its predecessor
    // lies strictly before it. With the kind in positions 2, 5 and 9, a start at 7 gives 5 and a
    // start at 5 gives 2. The const_cast only serves to match the key type of the set.
    const auto it = found->second.lower_bound(const_cast<CMidiMeasure*>(pMeasure));
    return it != found->second.begin() ? *std::prev(it) : nullptr;
}

CMidiMeasure* CMidiTrack::GetMeasureAfter(const CMidiMeasure* pMeasure, int nStep) const
{
    const int nIndex = IndexOfMeasure(pMeasure);
    // nStep may be negative. A measure that is not in this chain gives null instead of a neighbour
    // by accident.
    return nIndex >= 0 ? GetMeasureByIndex(nIndex + nStep) : nullptr;
}

CMidiMeasure* CMidiTrack::FindMeasureById(int nId) const
{
    for (const auto& pMeasure : m_measures) {
        if (pMeasure->GetObjectId() == nId)
            return pMeasure.get();
    }
    return nullptr;
}

int CMidiTrack::CountMeasuresBefore(const CMidiSystem* pBar) const
{
    const int nBarIndex = pBar->GetBarIndex();
    // With a bar for every measure the chain runs in bar order, so a binary search is enough. For
    // measures in bars 0, 1, 3 and 4, asking for bar 3 gives 2. The count of measures without a
    // bar must be exact, since the predicate uses GetBar without a null test.
    if (m_nMeasuresWithoutBar == 0) {
        const auto after = std::partition_point(m_measures.begin(), m_measures.end(),
                                                [nBarIndex](const std::unique_ptr<CMidiMeasure>& pMeasure) {
                                                    return pMeasure->GetBar()->GetBarIndex() < nBarIndex;
                                                });
        return static_cast<int>(after - m_measures.begin());
    }
    // With some bars missing the order cannot be searched by halves; measures without a bar are
    // not counted.
    return static_cast<int>(std::count_if(m_measures.begin(), m_measures.end(), [nBarIndex](const auto& pMeasure) {
        return pMeasure->GetBar() != nullptr && pMeasure->GetBar()->GetBarIndex() < nBarIndex;
    }));
}

void CMidiTrack::ForgetBarOf(CMidiMeasure* pMeasure)
{
    // Counts a measure only when it loses a bar it had and belongs to this chain. A second call
    // for the same measure therefore leaves the count alone.
    if (pMeasure->GetBar() != nullptr && IndexOfMeasure(pMeasure) >= 0)
        ++m_nMeasuresWithoutBar;
    pMeasure->SetBar(nullptr);
}

void CMidiTrack::StopPlayback()
{
    if (m_pPart != nullptr)
        m_pPart->StopPlayback();
}

// Takes ownership of the measure. Without a given bar it uses the bar at the index the measure
// will have, so a fifth measure goes to bar 4, and asks the part to append one if that bar does
// not exist.
BOOL CMidiTrack::AppendMeasure(std::unique_ptr<CMidiMeasure> pMeasure, CMidiSystem* pBar)
{
    StopPlayback();
    if (pMeasure == nullptr)
        return FALSE;
    if (pBar == nullptr && m_pPart != nullptr) {
        pBar = m_pPart->GetBarByIndex(GetMeasureCount());
        if (pBar == nullptr)
            pBar = m_pPart->AppendBar(FALSE);
    }
    AdoptMeasure(GetMeasureCount(), std::move(pMeasure), pBar);
    return TRUE;
}

// A position equal to the measure count is valid and inserts at the end. Unlike AppendMeasure this
// creates no bar, so the measure may end up without one. On FALSE the passed measure is destroyed,
// since it came in by value.
BOOL CMidiTrack::InsertMeasure(int nPosition, std::unique_ptr<CMidiMeasure> pMeasure, CMidiSystem* pBar)
{
    StopPlayback();
    if (pMeasure == nullptr || nPosition < 0 || nPosition > GetMeasureCount())
        return FALSE;
    if (pBar == nullptr && m_pPart != nullptr)
        pBar = m_pPart->GetBarByIndex(nPosition);
    AdoptMeasure(nPosition, std::move(pMeasure), pBar);
    return TRUE;
}

// Common end of both ways in; the callers have checked the position and the measure. Chain,
// numbering, index and instrument uses are updated in that order, because each step needs the ones
// before it.
void CMidiTrack::AdoptMeasure(int nPosition, std::unique_ptr<CMidiMeasure> pMeasure, CMidiSystem* pBar)
{
    // The raw pointer stays usable after ownership moves into the vector.
    CMidiMeasure* pAdopted = pMeasure.get();
    pAdopted->SetBar(pBar);
    pAdopted->SetTrack(this);
    // The bar is given the measure only if it already has a slot for this track's index.
    if (pBar != nullptr && m_nIndex >= 0 && m_nIndex < pBar->GetMeasureCount())
        pBar->SetMeasure(m_nIndex, pAdopted);
    m_measures.insert(m_measures.begin() + nPosition, std::move(pMeasure));
    // Numbering comes before the index below, as ChainOrder sorts by these positions.
    RenumberMeasuresFrom(nPosition);
    // The first track's measures are the bars' first measures.
    if (m_nIndex == 0 && m_pPart != nullptr)
        m_pPart->InvalidateMeterRuns();
    if (pBar == nullptr)
        ++m_nMeasuresWithoutBar;
    // The track ignored these kinds while the measure was outside the chain, so they are entered
    // in one go.
    for (const auto& [nKey, nCount] : pAdopted->GetIndexedKinds())
        m_measuresByKind[nKey].insert(pAdopted);
    // The first use of an instrument can add an automatic program change to the first measure, so
    // the chain must hold this measure by now.
    pAdopted->RegisterInstruments();
    UpdateEndOfTrack();
    RebuildDrumTrack(pBar);
}

// Takes the measure out of the chain and hands it to the caller, or destroys it when bDelete is
// set. Null is returned both after a deletion and when the measure is not in this track.
std::unique_ptr<CMidiMeasure> CMidiTrack::RemoveMeasure(CMidiMeasure* pMeasure, BOOL bDelete)
{
    StopPlayback();
    const int nPosition = IndexOfMeasure(pMeasure);
    if (nPosition < 0)
        return nullptr;
    // The end event marks the end of the track, not of this measure, so it is deleted here and
    // does not travel along with a measure that is handed back.
    if (m_pEndOfTrack != nullptr && m_pEndOfTrack->GetMeasure() == pMeasure)
        pMeasure->RemoveEvent(m_pEndOfTrack, TRUE);
    // A measure that is kept holds on to its events and only gives up its instrument uses.
    if (bDelete)
        pMeasure->DeleteAllEvents(TRUE);
    else
        pMeasure->UnregisterInstruments();
    // This must happen while the measure is still in the chain with its position:
    // OnMeasureHoldsKind ignores measures it cannot find, and the sets are ordered by position.
    for (const auto& [nKey, nCount] : pMeasure->GetIndexedKinds())
        OnMeasureHoldsKind(pMeasure, nKey, FALSE);
    if (pMeasure->GetBar() == nullptr)
        --m_nMeasuresWithoutBar;
    // Ownership moves out before the slot is erased, so the measure lives on through the steps
    // below even when it is to be deleted.
    std::unique_ptr<CMidiMeasure> pRemoved = std::move(m_measures[static_cast<size_t>(nPosition)]);
    m_measures.erase(m_measures.begin() + nPosition);
    pRemoved->SetTrack(nullptr);
    // With -1 IndexOfMeasure rejects the measure at once.
    pRemoved->SetTrackPosition(-1);
    if (m_nIndex == 0 && m_pPart != nullptr)
        m_pPart->InvalidateMeterRuns();
    RenumberMeasuresFrom(nPosition);
    // A queue entry would otherwise point to a measure that may be destroyed on return.
    if (CMidiPart* pQueuedIn = pRemoved->GetQueuedIn())
        pQueuedIn->UnqueueMeasure(pRemoved.get());
    // The bar's slot is cleared only if it still holds this measure; another measure may have
    // taken it.
    if (CMidiSystem* pBar = pRemoved->GetBar(); pBar != nullptr && m_nIndex >= 0 && m_nIndex < pBar->GetMeasureCount()
                                                 && pBar->GetMeasure(m_nIndex) == pRemoved.get())
        pBar->SetMeasure(m_nIndex, nullptr);
    UpdateEndOfTrack();
    if (bDelete)
        return nullptr;
    return pRemoved;
}

CMidiMeasure* CMidiTrack::GetMeasureAt(int nTick, BOOL bEndInclusive) const
{
    const CMidiSystem* pBar = m_pPart != nullptr ? m_pPart->FindBarContaining(nTick, bEndInclusive) : nullptr;
    return pBar != nullptr ? pBar->GetMeasureOfTrack(this) : nullptr;
}

CMidiMeasure* CMidiTrack::EnsureMeasureAt(COperationManager* pManager, int nTick, BOOL bEndInclusive)
{
    const CMidiSystem* pBar = m_pPart != nullptr ? m_pPart->EnsureBarAt(pManager, nTick, bEndInclusive) : nullptr;
    return pBar != nullptr ? pBar->GetMeasureOfTrack(this) : nullptr;
}

// Steps one event forward or back, across measure borders. A null pEvent stands for a place
// outside the track, giving the first event for Next and the last for Previous. An event that is
// in no measure has no neighbours and gives null.
CMidiTrackEvent* CMidiTrack::GetAdjacentEvent(const CMidiTrackEvent* pEvent, Direction direction) const
{
    const CMidiMeasure* pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
    if (pEvent != nullptr && pMeasure == nullptr)
        return nullptr;
    CMidiTrackEvent* pFound = pMeasure != nullptr ? pMeasure->GetAdjacentEvent(pEvent, direction) : nullptr;
    if (pMeasure != nullptr)
        pMeasure = GetMeasureAfter(pMeasure, StepOf(direction));
    else
        pMeasure = direction == Direction::Next ? GetFirstMeasure() : GetLastMeasure();
    // Passing null to a measure asks for its outermost event in that direction. Empty measures
    // give none, and the loop goes on past them.
    for (; pFound == nullptr && pMeasure != nullptr; pMeasure = GetMeasureAfter(pMeasure, StepOf(direction)))
        pFound = pMeasure->GetAdjacentEvent(nullptr, direction);
    return pFound;
}

CMidiTrackEvent* CMidiTrack::GetNextEvent(const CMidiTrackEvent* pEvent) const
{
    return GetAdjacentEvent(pEvent, Direction::Next);
}

CMidiTrackEvent* CMidiTrack::GetPrevEvent(const CMidiTrackEvent* pEvent) const
{
    return GetAdjacentEvent(pEvent, Direction::Previous);
}

namespace {

BOOL Matches(const CMidiTrackEvent& event, int nStatus, int nSubType)
{
    return event.GetStatus() == nStatus && event.GetNumber() == nSubType;
}

} // namespace

// Starts beside pEvent and never returns pEvent itself, so repeated calls move on through the
// matches. It tests every event on the way; FindEventBefore is the search that uses the index.
CMidiTrackEvent* CMidiTrack::FindAdjacentEvent(const CMidiTrackEvent* pEvent, int nStatus, int nSubType,
                                               Direction direction) const
{
    CMidiTrackEvent* pFound = GetAdjacentEvent(pEvent, direction);
    while (pFound != nullptr && !Matches(*pFound, nStatus, nSubType))
        pFound = GetAdjacentEvent(pFound, direction);
    return pFound;
}

CMidiTrackEvent* CMidiTrack::FindNextEvent(const CMidiTrackEvent* pEvent, int nStatus, int nSubType) const
{
    return FindAdjacentEvent(pEvent, nStatus, nSubType, Direction::Next);
}

CMidiTrackEvent* CMidiTrack::FindPrevEvent(const CMidiTrackEvent* pEvent, int nStatus, int nSubType) const
{
    return FindAdjacentEvent(pEvent, nStatus, nSubType, Direction::Previous);
}

// Finds the last event of a kind ahead of nTick. Callers that want an event exactly at nTick
// included pass nTick + 1.
CMidiTrackEvent* CMidiTrack::FindEventBefore(int nTick, int nStatus, int nSubType) const
{
    // The second lookup accepts a tick at the end of a bar, so that the end of the last bar still
    // leads to a measure.
    const CMidiMeasure* pMeasure = GetMeasureAt(nTick, FALSE);
    if (pMeasure == nullptr)
        pMeasure = GetMeasureAt(nTick, TRUE);
    // Measures without an event of the kind would answer nothing: the walk
    // back passes over them.
    for (; pMeasure != nullptr; pMeasure = pMeasure->GetTrack() != nullptr
                                               ? pMeasure->GetTrack()->FindMeasureWithKindBefore(pMeasure, nStatus, nSubType)
                                               : nullptr) {
        // The tick is made relative to each measure in turn. For tick 1000, a measure starting at
        // 960 is searched before offset 40; the one before it, starting at 480, is searched before
        // 520, which lies beyond its 480 ticks and so takes in its whole length.
        if (CMidiTrackEvent* pFound = pMeasure->FindLastOfKindBefore(nTick - pMeasure->GetStartTick(), nStatus, nSubType))
            return pFound;
    }
    return nullptr;
}

// Takes the last event of the kind before nTick and looks at the one after it. Only an exact match
// in time is returned; a later event gives null.
CMidiTrackEvent* CMidiTrack::FindEventAt(int nTick, int nStatus, int nSubType) const
{
    const CMidiTrackEvent* pBefore = FindEventBefore(nTick, nStatus, nSubType);
    CMidiTrackEvent* pNext = nullptr;
    if (pBefore != nullptr) {
        // No event of the kind lies between pBefore and nTick, so the next one is the earliest
        // candidate.
        pNext = FindNextEvent(pBefore, nStatus, nSubType);
    } else if (const CMidiMeasure* pFirst = GetFirstMeasure()) {
        pNext = pFirst->FindNextOfKind(nullptr, nStatus, nSubType);
        // Nothing in the first measure, so the search goes on after its last event. If that
        // measure is empty, the null start makes FindNextEvent begin at the start of the track,
        // with the same result.
        if (pNext == nullptr)
            pNext = FindNextEvent(pFirst->GetPrevEvent(nullptr), nStatus, nSubType);
    }
    return pNext != nullptr && pNext->GetAbsoluteTime() == nTick ? pNext : nullptr;
}

BOOL CMidiTrack::Covers(const CMidiMeasure* pMeasure, int nTick, BOOL bAllowAtEnd)
{
    if (pMeasure == nullptr || pMeasure->GetBar() == nullptr)
        return FALSE;
    const int nStart = pMeasure->GetStartTick();
    const int nEnd = nStart + pMeasure->GetLength();
    // The end belongs to the next bar unless bAllowAtEnd is set. A measure starting at 960 with
    // 480 ticks covers 960 to 1439, and 1440 only with the flag.
    return nStart <= nTick && (nTick < nEnd || (bAllowAtEnd && nTick == nEnd));
}

// Notes take their own path because their tied pieces must follow. The -1 keeps the note's length,
// and bAllowAtEnd does not apply to them: a note never starts at a bar's end by this route.
BOOL CMidiTrack::PlaceEvent(CMidiTrackEvent* pEvent, int nTick, BOOL bAllowAtEnd)
{
    if (pEvent == nullptr)
        return FALSE;
    if (pEvent->GetStatus() == CMidiTrackEvent::statusNoteOn && pEvent->HasDuration())
        return PlaceNote(static_cast<CMidiNote*>(pEvent), nTick, -1);
    return PlaceAt(pEvent, nTick, bAllowAtEnd);
}

BOOL CMidiTrack::PlaceAt(CMidiTrackEvent* pEvent, int nTick, BOOL bAllowAtEnd)
{
    CMidiMeasure* pMeasure = pEvent->GetMeasure();
    // Only an event in a measure can move; a detached one has no owner here.
    if (pMeasure == nullptr)
        return FALSE;
    // Already in place counts as success, without touching the event.
    if (pMeasure->GetTrack() == this && pEvent->GetAbsoluteTime() == nTick)
        return TRUE;
    if (Covers(pMeasure, nTick, bAllowAtEnd)) {
        const int nOffset = nTick - pMeasure->GetStartTick();
        if (pEvent->GetPlayedOffset() == nOffset)
            return FALSE;
        pEvent->SetOffsets(nOffset, nOffset);
        // The offsets are set first, as reinsertion sorts the event by its new time.
        pMeasure->ReinsertEvent(pEvent, nullptr);
        return TRUE;
    }
    return MoveIntoBarOf(pEvent, nTick, bAllowAtEnd);
}

CMidiMeasure* CMidiTrack::TargetMeasure(int nTick, BOOL bAllowAtEnd) const
{
    // GetBarAt may append bars to reach the tick. Callers that must not grow the part have to
    // check first, as MoveEvent does.
    const CMidiSystem* pBar = m_pPart != nullptr ? m_pPart->GetBarAt(nTick, bAllowAtEnd) : nullptr;
    return pBar != nullptr ? pBar->GetMeasureOfTrack(this) : nullptr;
}

BOOL CMidiTrack::MoveIntoBarOf(CMidiTrackEvent* pEvent, int nTick, BOOL bAllowAtEnd)
{
    // The target is found before the event is taken out, so a failure leaves the event where it
    // was.
    CMidiMeasure* pTarget = TargetMeasure(nTick, bAllowAtEnd);
    if (pTarget == nullptr)
        return FALSE;
    // FALSE hands ownership back instead of deleting the event.
    std::unique_ptr<CMidiTrackEvent> pMoved = pEvent->GetMeasure()->RemoveEvent(pEvent, FALSE);
    const int nOffset = nTick - pTarget->GetStartTick();
    pMoved->SetOffsets(nOffset, nOffset);
    // A moved event stays in its track, so that moving it back finds it
    // there (a tempo of a track that is no longer the first one included).
    pTarget->AddEventHere(std::move(pMoved));
    return TRUE;
}

// Takes the pointer by reference so that on FALSE the caller still owns the event; on success the
// target measure does.
BOOL CMidiTrack::PlaceNewEvent(std::unique_ptr<CMidiTrackEvent>& pEvent, int nTick, BOOL bAllowAtEnd)
{
    CMidiMeasure* pTarget = pEvent != nullptr ? TargetMeasure(nTick, bAllowAtEnd) : nullptr;
    if (pTarget == nullptr)
        return FALSE;
    const int nOffset = nTick - pTarget->GetStartTick();
    pEvent->SetOffsets(nOffset, nOffset);
    pTarget->AddEvent(std::move(pEvent));
    return TRUE;
}

BOOL CMidiTrack::PlaceNote(CMidiNote* pNote, int nTick, int nDuration)
{
    if (pNote == nullptr || pNote->GetMeasure() == nullptr)
        return FALSE;
    // A negative duration means the present one, summed over all tied pieces. It is read before
    // anything moves.
    if (nDuration < 0)
        nDuration = pNote->GetTotalDuration(CMidiTrackEvent::timePlayed);
    CMidiMeasure* pMeasure = pNote->GetMeasure();
    if (pMeasure->GetTrack() == this && pNote->GetAbsoluteTime() == nTick
        && pNote->GetTotalDuration(CMidiTrackEvent::timePlayed) == nDuration)
        return TRUE;
    if (Covers(pMeasure, nTick, FALSE)) {
        const int nOffset = nTick - pMeasure->GetStartTick();
        // With an unchanged offset only the length differs, so the note is not sorted again.
        if (pNote->GetPlayedOffset() != nOffset) {
            pNote->SetOffsets(nOffset, nOffset);
            pMeasure->ReinsertEvent(pNote, nullptr);
        }
        return SetNoteDuration(pNote, nDuration);
    }
    // This moves only the first piece; SetNoteDuration then brings the tied pieces after it into
    // the right bars.
    if (!MoveIntoBarOf(pNote, nTick, FALSE))
        return FALSE;
    return SetNoteDuration(pNote, nDuration);
}

// Gives a note its total length and splits it at bar lines into tied pieces. At offset 360 in bars
// of 480 ticks, a length of 700 becomes 120, then 480, then 100. Existing pieces are reused,
// missing ones created and surplus ones deleted, and the note's end event ends up on the last
// piece.
BOOL CMidiTrack::SetNoteDuration(CMidiNote* pNote, int nDuration)
{
    CMidiMeasure* pMeasure = pNote != nullptr ? pNote->GetMeasure() : nullptr;
    if (pMeasure == nullptr)
        return FALSE;
    // Called for its effect: the part gets bars up to the note's end, so the loop below finds
    // following measures. TRUE lets a note that ends exactly on a bar line do without another bar.
    if (m_pPart != nullptr)
        m_pPart->GetBarAt(pNote->GetAbsoluteTime() + std::max(nDuration, 0), TRUE);
    CMidiNote* pPiece = pNote;
    // Ticks from the note's start to the end of its bar.
    int nRoom = pMeasure->GetLength() - pNote->GetPlayedOffset();
    // A note past its bar's end (a meter change shrank the bar under it)
    // keeps its length in one piece, as a move leaves such a note: split,
    // its first piece would get a negative length and lose its note-off.
    if (nRoom < 0)
        nRoom = std::max(nDuration, 0);
    // The end event is taken off before the chain changes, since the piece that carries it may be
    // deleted below. It goes back on at the end.
    std::unique_ptr<CMidiDurationEndEvent> pTakenEnd = pNote->GetLastTiedPiece()->ReleaseEndEvent();
    // A length that fits the room exactly stays in one piece, so no piece of length zero arises.
    while (nDuration > nRoom) {
        CMidiMeasure* pNextMeasure = pMeasure->GetNext();
        // A track without the following measure keeps the rest in this piece.
        if (pNextMeasure == nullptr)
            break;
        pPiece->SetDurations(nRoom, nRoom);
        nDuration -= nRoom;
        CMidiNote* pNext = pPiece->GetNextPiece();
        std::unique_ptr<CMidiTrackEvent> pMoved;
        // A new piece is copied from the current one. An existing piece in another measure is
        // taken out to be moved, and one already in the right measure is only sorted again.
        if (pNext == nullptr) {
            CMidi* pMidi = GetMidi();
            auto pCreated = std::make_unique<CMidiNote>(pMidi != nullptr ? pMidi->NextObjectId() : 0, *pPiece);
            pNext = pCreated.get();
            pMoved = std::move(pCreated);
        } else if (pNext->GetMeasure() != pNextMeasure && pNext->GetMeasure() != nullptr) {
            pMoved = pNext->GetMeasure()->RemoveEvent(pNext, FALSE);
        }
        // Each continuation starts on the bar line.
        pNext->SetOffsets(0, 0);
        pNext->SetInstrument(pPiece->GetInstrument());
        pMeasure = pNextMeasure;
        if (pMoved != nullptr)
            pMeasure->AddEvent(std::move(pMoved));
        else
            pMeasure->ReinsertEvent(pNext, nullptr);
        if (pNext->GetPrevPiece() != pPiece)
            pNext->SetPrevPiece(pPiece);
        pPiece = pNext;
        // A continuation has its whole bar to fill, unlike the first piece.
        nRoom = pMeasure->GetLength();
    }
    // The last piece takes what is left, including everything beyond the bar when no measure
    // follows.
    pPiece->SetDurations(nDuration, nDuration);
    // From the end: a deleted piece unlinks its neighbours, so the chain
    // stays whole up to the piece that goes.
    while (pPiece->GetNextPiece() != nullptr) {
        CMidiNote* pLast = pPiece->GetLastTiedPiece();
        // A piece in no measure cannot be removed through one, so it is only unlinked. That also
        // shortens the chain, and the loop goes on.
        if (pLast->GetMeasure() == nullptr) {
            pLast->SetPrevPiece(nullptr);
            continue;
        }
        pLast->GetMeasure()->RemoveEvent(pLast, TRUE);
    }
    if (pTakenEnd != nullptr) {
        CMidiDurationEndEvent* pEnd = pTakenEnd.get();
        // Any end event this piece has of its own makes way for the one taken from the note.
        pPiece->DeleteEndEvent();
        pPiece->SetEndEvent(std::move(pTakenEnd));
        // When the note ends in a later piece than it began, the end event must still lead back to
        // the first piece.
        if (pPiece != pNote && pEnd->GetStartEvent() == pPiece) {
            pEnd->SetFirstPieceOfNote(pNote);
            pEnd->SetWrittenOffset(0);
        }
    }
    return TRUE;
}

// Moves an event only within the bars that exist. It goes straight to PlaceAt even for notes, so
// the note's length is not split anew here.
BOOL CMidiTrack::MoveEvent(CMidiTrackEvent* pEvent, int nTick, BOOL bAtBarEnd)
{
    if (pEvent == nullptr || pEvent->GetMeasure() == nullptr || pEvent->GetMeasure()->GetBar() == nullptr)
        return FALSE;
    // An end-of-track event may lie on a bar's end whatever the caller asks.
    const BOOL bAllowAtEnd = bAtBarEnd || pEvent->IsEndOfTrack();
    // Placing would append bars to reach the tick, which no undo removes.
    if (m_pPart == nullptr || m_pPart->FindBarHolding(nTick, bAllowAtEnd) == nullptr)
        return FALSE;
    return PlaceAt(pEvent, nTick, bAllowAtEnd);
}

void CMidiTrack::ResortEvents(int nKind)
{
    for (const auto& pMeasure : m_measures)
        pMeasure->SortEventsBy(nKind);
}

// A track with a staff is always rebuilt. The drum track and the first track are rebuilt only if
// their part has a score part.
BOOL CMidiTrack::IsRebuiltByScore() const
{
    const BOOL bScorePart = m_pPart != nullptr && m_pPart->GetScorePart() != nullptr;
    return GetStaff() != nullptr || (bScorePart && (IsDrumTrack() || m_bFirstTrack));
}

void CMidiTrack::OnDivisionRestored()
{
    if (IsRebuiltByScore())
        InvalidateAll();
}

// Keeps events at their tick numbers while the bars around them change length. An event at offset
// 100 in the second bar of 1920 ticks has tick 2020; if bars shrink to 960, it lands in the third
// bar, again at offset 100. All ticks are collected before anything moves, since moving events
// between measures would upset the loop over them.
void CMidiTrack::OnDivisionChanged(int nOldDivision)
{
    if (IsRebuiltByScore()) {
        InvalidateAll();
        return;
    }
    // Each bar's start at the old division: a bar without a measure of this
    // track still takes its length.
    std::unordered_map<const CMidiSystem*, int> oldStarts;
    int nBarStart = 0;
    for (const CMidiSystem* pBar = m_pPart != nullptr ? m_pPart->GetFirstSystem() : nullptr; pBar != nullptr;
         pBar = pBar->GetNext()) {
        oldStarts[pBar] = nBarStart;
        nBarStart += pBar->GetLengthAt(nOldDivision);
    }
    // Every event with its tick at the old division; tied pieces and
    // note-offs follow their notes.
    std::vector<std::pair<CMidiTrackEvent*, int>> events;
    for (const auto& pMeasure : m_measures) {
        // A measure whose bar is not in the part's chain has no known start, so its events stay as
        // they are.
        const auto found = oldStarts.find(pMeasure->GetBar());
        if (found == oldStarts.end())
            continue;
        const int nStart = found->second;
        for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
            CMidiTrackEvent* pEvent = pMeasure->GetEvent(i);
            if (pEvent->GetStatus() == CMidiTrackEvent::statusNoteOff)
                continue;
            if (pEvent->HasDuration() && static_cast<CMidiNote*>(pEvent)->GetPrevPiece() != nullptr)
                continue;
            // A time signature marks where its bar's meter begins, whichever
            // tick the bar starts at.
            if (EventCast<CMidiTimeSignature>(pEvent) != nullptr)
                continue;
            events.emplace_back(pEvent, nStart + pEvent->GetPlayedOffset());
        }
    }
    for (const auto& [pEvent, nTick] : events) {
        // Off its tick, so that the placement never finds it in place.
        pEvent->SetPlayedOffset(nTick + 1);
        if (pEvent->GetStatus() == CMidiTrackEvent::statusNoteOn && pEvent->HasDuration()) {
            auto* pNote = static_cast<CMidiNote*>(pEvent);
            PlaceNote(pNote, nTick, pNote->GetTotalDuration(CMidiTrackEvent::timePlayed));
        } else {
            // Only the end of track may land on a bar's end; any other event goes to the start of
            // the next bar.
            PlaceEvent(pEvent, nTick, pEvent->IsEndOfTrack());
        }
    }
}

// Fills the drum track from the score's patterns, beginning at pBar and going on through all later
// measures.
void CMidiTrack::RebuildDrumTrack(CMidiSystem* pBar)
{
    if (!IsDrumTrack() || pBar == nullptr)
        return;
    CMidiMeasure* pMeasure = pBar->GetMeasureOfTrack(this);
    const CMidi* pMidi = GetMidi();
    CScore* pScore = pMidi != nullptr ? pMidi->GetScore() : nullptr;
    if (pMeasure == nullptr || pScore == nullptr)
        return;
    // Ranges count score measures: a bar that repeats stands for several.
    CAutoDrumTrack& patterns = pScore->GetDrumTrack();
    int nMeasure = m_pPart != nullptr ? std::max(m_pPart->GetMeasureNumberOfBar(pBar), 0) : pBar->GetBarIndex();
    CDrumData* pEntry = patterns.FindEntry(static_cast<DWORD>(nMeasure));
    patterns.NextEntry(pEntry);
    while (pEntry != nullptr && pMeasure != nullptr) {
        pMeasure->FillFromDrumPattern(pEntry, nMeasure);
        // The score measure number grows by the repeat count: a bar at number 4 that is played 3
        // times puts the next one at 7.
        nMeasure += pMeasure->GetBar() != nullptr ? pMeasure->GetBar()->GetRepeatCount() : 1;
        pMeasure = pMeasure->GetNext();
        // Moves to the next pattern once the number has passed the current one's last measure.
        // Both sides are compared as unsigned, so a negative last measure counts as a very high
        // one.
        if (static_cast<DWORD>(nMeasure) > static_cast<DWORD>(pEntry->GetLastMeasure()))
            patterns.NextEntry(pEntry);
    }
}

// Moves the track's end event to nTick, or creates one there. A new event is not stored here;
// m_pEndOfTrack is set in AdoptEndOfTrack.
void CMidiTrack::SetEndOfTrack(int nTick)
{
    if (m_pEndOfTrack != nullptr) {
        PlaceEvent(m_pEndOfTrack, nTick, TRUE);
        return;
    }
    CMidi* pMidi = GetMidi();
    std::unique_ptr<CMidiTrackEvent> pEnd = std::make_unique<CMidiMetaEOT>(pMidi != nullptr ? pMidi->NextObjectId() : 0);
    PlaceNewEvent(pEnd, nTick, TRUE);
}

void CMidiTrack::UpdateEndOfTrack()
{
    // A part without a score part has its end of track kept by UpdateEndOfTrackUndo instead.
    if (m_pPart != nullptr && m_pPart->GetScorePart() == nullptr)
        return;
    const CMidiMeasure* pLast = GetLastMeasure();
    if (pLast != nullptr && pLast->GetBar() != nullptr)
        SetEndOfTrack(pLast->GetBar()->GetEndTick());
}

// Keeps the end of track behind the last event with undo, for parts without a score part. Other
// tracks get the plain update, and m_bHoldEndOfTrack suspends both.
void CMidiTrack::UpdateEndOfTrackUndo(COperationManager* pManager, BOOL bAtBarEnd)
{
    if (m_bHoldEndOfTrack)
        return;
    if (m_pPart == nullptr || m_pPart->GetScorePart() != nullptr) {
        UpdateEndOfTrack();
        return;
    }
    int nTick = 0;
    // Goes back over empty measures to the last event and takes the later of its played and
    // written times. A track without events keeps tick 0.
    for (const CMidiMeasure* pMeasure = GetLastMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetPrev()) {
        if (const CMidiTrackEvent* pLastEvent = pMeasure->GetPrevEvent(nullptr)) {
            nTick = std::max(pLastEvent->GetAbsoluteTime(), pLastEvent->GetAbsoluteWrittenTime());
            break;
        }
    }
    // The end counts as inside, so a last event on a bar line still finds a bar.
    const CMidiSystem* pBar = m_pPart->FindBarContaining(nTick, TRUE);
    CMidiMeasure* pMeasure = pBar != nullptr ? pBar->GetMeasureOfTrack(this) : nullptr;
    if (pMeasure == nullptr)
        return;
    if (bAtBarEnd)
        nTick = pBar->GetEndTick();
    if (m_pEndOfTrack != nullptr) {
        m_pEndOfTrack->SetTime(pManager, nTick);
        return;
    }
    CMidi* pMidi = GetMidi();
    // The new event's time is given relative to its bar: tick 2000 in a bar starting at 1920 is
    // passed as 80.
    pMeasure->CreateEvent(pManager, pMidi != nullptr ? pMidi->NextObjectId() : 0, nTick - pBar->GetStartTick(),
                          CMidiTrackEvent::statusMeta, CMidiTrackEvent::META_END_OF_TRACK);
}

void CMidiTrack::ForgetEndOfTrack(const CMidiMetaEOT* pEvent)
{
    // Another end event leaving the track must not clear the pointer to the one in use.
    if (m_pEndOfTrack == pEvent)
        m_pEndOfTrack = nullptr;
}

void CMidiTrack::AdoptEndOfTrack(CMidiMetaEOT* pEvent)
{
    // The first end event to arrive stays the track's own; later ones are not adopted.
    if (m_pEndOfTrack != nullptr)
        return;
    m_pEndOfTrack = pEvent;
    pEvent->SetOwnerTrack(this);
}

BOOL CMidiTrack::KeepsProgramChanges() const
{
    // A first measure is required because the automatic program change is put there.
    return (GetStaff() != nullptr || IsDrumTrack()) && GetFirstMeasure() != nullptr;
}

CMidiProgramChange* CMidiTrack::FindAutoProgramChange(const CMidiInstrument* pInstrument) const
{
    for (const auto& pMeasure : m_measures) {
        for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
            CMidiTrackEvent* pEvent = pMeasure->GetEvent(i);
            if (pEvent->GetStatus() != CMidiTrackEvent::statusProgram || pEvent->GetInstrument() != pInstrument)
                continue;
            auto* pChange = static_cast<CMidiProgramChange*>(pEvent);
            // A program change that does not follow its instrument is passed over, so only
            // automatic ones are found and dropped.
            if (pChange->FollowsInstrument())
                return pChange;
        }
    }
    return nullptr;
}

// Call only when KeepsProgramChanges holds, as the first measure is used without a test.
void CMidiTrack::EnsureAutoProgramChange(CMidiInstrument* pInstrument)
{
    if (FindAutoProgramChange(pInstrument) != nullptr)
        return;
    CMidi* pMidi = GetMidi();
    auto pChange = std::make_unique<CMidiProgramChange>(pMidi != nullptr ? pMidi->NextObjectId() : 0);
    pChange->SetFollowsInstrument(TRUE);
    pChange->SetInstrument(pInstrument);
    GetFirstMeasure()->AddEvent(std::move(pChange));
}

void CMidiTrack::DropAutoProgramChange(CMidiInstrument* pInstrument)
{
    if (CMidiProgramChange* pChange = FindAutoProgramChange(pInstrument))
        pChange->GetMeasure()->RemoveEvent(pChange, TRUE);
}

// Counts one use less and returns what is left. An entry is erased at zero, so being in the map
// means being in use; an unknown instrument also gives 0.
int CMidiTrack::Decrease(std::map<CMidiInstrument*, int>& uses, CMidiInstrument* pInstrument)
{
    const auto it = uses.find(pInstrument);
    if (it == uses.end())
        return 0;
    if (it->second > 0)
        --it->second;
    const int nLeft = it->second;
    if (nLeft <= 0)
        uses.erase(it);
    return std::max(nLeft, 0);
}

void CMidiTrack::SendInstrumentHint()
{
    if (CMidi* pMidi = GetMidi()) {
        CMidiHint hint(CMidiHint::instrumentsChanged);
        pMidi->SendHint(hint);
    }
}

void CMidiTrack::AddEventUse(CMidiInstrument* pInstrument)
{
    if (pInstrument == nullptr)
        return;
    // Only the first use goes on. With that, the program change added below raises the count from
    // 1 to 2 and stops here, which ends the recursion.
    if (++m_eventUse[pInstrument] != 1)
        return;
    m_useOrder.push_back(pInstrument);
    // The automatic program change is itself a use: it comes with the first.
    if (KeepsProgramChanges())
        EnsureAutoProgramChange(pInstrument);
}

// A note counts in both maps; the hint goes out only for the first note of an instrument.
void CMidiTrack::AddNoteUse(CMidiInstrument* pInstrument)
{
    if (pInstrument == nullptr)
        return;
    AddEventUse(pInstrument);
    if (++m_noteUse[pInstrument] == 1)
        SendInstrumentHint();
}

void CMidiTrack::RemoveEventUse(CMidiInstrument* pInstrument)
{
    if (pInstrument == nullptr)
        return;
    // Only the automatic program change left: it goes too, and its own
    // removal comes back here once it has left its measure.
    const int nLeft = Decrease(m_eventUse, pInstrument);
    if (nLeft == 0)
        std::erase(m_useOrder, pInstrument);
    // With one note and the automatic change the count is 2. Removing the note leaves 1, the
    // change is dropped, and its own removal brings the count to 0 and finds no further change.
    if (nLeft < 2 && (GetStaff() != nullptr || IsDrumTrack()))
        DropAutoProgramChange(pInstrument);
}

void CMidiTrack::RemoveNoteUse(CMidiInstrument* pInstrument)
{
    if (pInstrument == nullptr)
        return;
    RemoveEventUse(pInstrument);
    // Decrease also returns 0 for an instrument it does not know, so without this test a hint
    // would go out though nothing changed.
    const BOOL bListed = m_noteUse.count(pInstrument) != 0;
    if (bListed && Decrease(m_noteUse, pInstrument) == 0)
        SendInstrumentHint();
}

int CMidiTrack::GetInstrumentUseCount(CMidiInstrument* pInstrument) const
{
    const auto it = m_eventUse.find(pInstrument);
    return it != m_eventUse.end() ? it->second : 0;
}

std::vector<CMidiInstrument*> CMidiTrack::GetUsedInstruments(BOOL bNotes) const
{
    const std::map<CMidiInstrument*, int>& uses = bNotes ? m_noteUse : m_eventUse;
    std::vector<CMidiInstrument*> instruments;
    // Goes by m_useOrder to list instruments in the order of first use; the map itself is sorted
    // by pointer.
    for (CMidiInstrument* pInstrument : m_useOrder) {
        const auto it = uses.find(pInstrument);
        if (it != uses.end() && it->second > 0)
            instruments.push_back(pInstrument);
    }
    // Note uses come with event uses; any that did not follow last.
    for (const auto& [pInstrument, nCount] : uses) {
        if (nCount > 0 && m_eventUse.count(pInstrument) == 0)
            instruments.push_back(pInstrument);
    }
    return instruments;
}

int CMidiTrack::GetNoteUseCount(CMidiInstrument* pInstrument) const
{
    const auto it = m_noteUse.find(pInstrument);
    return it != m_noteUse.end() ? it->second : 0;
}

// Prefers the first program change, then the first note. The last resort is the first counted
// instrument in pointer order, so which one it gives is arbitrary when several are counted.
CMidiInstrument* CMidiTrack::GetInstrument() const
{
    if (const CMidiTrackEvent* pChange = FindNextEvent(nullptr, CMidiTrackEvent::statusProgram, 0))
        return pChange->GetInstrument();
    if (const CMidiTrackEvent* pNote = FindNextEvent(nullptr, CMidiTrackEvent::statusNoteOn, 0))
        return pNote->GetInstrument();
    return m_eventUse.empty() ? nullptr : m_eventUse.begin()->first;
}

CMidiInstrument* CMidiTrack::GetInstrumentAt(int nTick) const
{
    // A staff's track has one instrument for its whole length. Other tracks use the last program
    // change up to and including nTick, and give null before the first one.
    if (GetStaff() != nullptr)
        return GetInstrument();
    const CMidiTrackEvent* pChange = FindEventBefore(nTick + 1, CMidiTrackEvent::statusProgram, 0);
    return pChange != nullptr ? pChange->GetInstrument() : nullptr;
}

CMidiProgramChange* CMidiTrack::FindProgramChange(int nTick, int nChannel, int nPort) const
{
    // Starts from the last change at or before nTick and walks back past those for other channels
    // or ports.
    for (CMidiTrackEvent* pEvent = FindEventBefore(nTick + 1, CMidiTrackEvent::statusProgram, 0); pEvent != nullptr;
         pEvent = FindPrevEvent(pEvent, CMidiTrackEvent::statusProgram, 0)) {
        const CMidiInstrument* pInstrument = pEvent->GetInstrument();
        if (pInstrument != nullptr && pInstrument->GetChannel() == nChannel && pInstrument->GetPort() == nPort)
            return static_cast<CMidiProgramChange*>(pEvent);
    }
    return nullptr;
}

CMidiInstrument* CMidiTrack::FindProgramInstrument(int nTick, int nChannel, int nPort) const
{
    const CMidiProgramChange* pChange = FindProgramChange(nTick, nChannel, nPort);
    return pChange != nullptr ? pChange->GetInstrument() : nullptr;
}

// Points each event to the instrument of the program change in force for its port and channel. The
// table is filled while walking the track, then the part is asked, then the track's instrument at
// that time. Without any of these the event keeps its instrument.
void CMidiTrack::ApplyProgramChanges(COperationManager* pManager)
{
    if (pManager != nullptr)
        pManager->BeginOperation(IDS_CHANGE_MIDI_CHANNEL);
    std::map<std::pair<int, int>, CMidiInstrument*> programs;
    CMidiTrackIterator iterator(TRUE, this, nullptr, FALSE);
    while (iterator.Next()) {
        auto* pEvent = EventCast<CMidiEvent>(iterator.GetEvent());
        CMidiInstrument* pInstrument = pEvent != nullptr ? pEvent->GetInstrument() : nullptr;
        if (pInstrument == nullptr)
            continue;
        // The key is port first, while FindProgramInstrument takes the channel first; hence the
        // swapped order in the call below.
        const std::pair<int, int> key{pInstrument->GetPort(), pInstrument->GetChannel()};
        if (CMidiProgramChange::Matches(*pEvent)) {
            programs[key] = pInstrument;
            continue;
        }
        CMidiInstrument* pFound = nullptr;
        if (const auto found = programs.find(key); found != programs.end())
            pFound = found->second;
        if (pFound == nullptr && m_pPart != nullptr)
            pFound = m_pPart->FindProgramInstrument(pEvent, key.second, key.first);
        if (pFound == nullptr)
            pFound = GetInstrumentAt(pEvent->GetAbsoluteTime());
        // Events that already have the right instrument are left alone, so no needless change is
        // recorded.
        if (pFound != nullptr && pFound != pInstrument)
            pEvent->ChangeInstrument(pManager, pFound);
    }
    if (pManager != nullptr)
        pManager->EndOperation();
}

void CMidiTrack::InvalidateAll()
{
    for (const auto& pMeasure : m_measures)
        pMeasure->Invalidate(FALSE);
}

void CMidiTrack::AddStyle(CMidiStyle* pStyle)
{
    if (!TakesStyles())
        return;
    m_styles.AddStyle(pStyle);
    Rerender();
}

// Does not render again, unlike AddStyle and RemoveStyle.
void CMidiTrack::CopyStyles(const CMidiStylesGroup& styles)
{
    if (TakesStyles())
        m_styles.CopyStyles(styles);
}

void CMidiTrack::RemoveStyle(int nKind)
{
    // Without the style the track plays as it did: no rendering again.
    if (!TakesStyles() || m_styles.FindStyle(nKind) == nullptr)
        return;
    m_styles.RemoveStyle(nKind);
    Rerender();
}

void CMidiTrack::Rerender()
{
    if (!TakesStyles())
        return;
    // The measures are invalidated first so that the flush has them to work on.
    InvalidateAll();
    FlushPendingUpdates(TRUE);
}

// Gathers the lowest and highest key over all measures, with -1 for none. Ranges 60 to 72 and 48
// to 64 give 48 to 72.
void CMidiTrack::UpdateKeyRange()
{
    m_nLowKey = m_nHighKey = -1;
    for (const auto& pMeasure : m_measures) {
        pMeasure->UpdateKeyRange();
        // A measure without keys is skipped, as its -1 would win the minimum.
        if (pMeasure->GetLowKey() < 0)
            continue;
        m_nLowKey = m_nLowKey < 0 ? pMeasure->GetLowKey() : std::min(m_nLowKey, pMeasure->GetLowKey());
        m_nHighKey = std::max(m_nHighKey, pMeasure->GetHighKey());
    }
}

BOOL CMidiTrack::HasMarked() const
{
    return IsMarked() || std::any_of(m_measures.begin(), m_measures.end(), [](const auto& pMeasure) { return pMeasure->IsAnyMarked(); });
}

void CMidiTrack::DistributeEvents(const std::vector<CMidiTrack*>& channelTracks, CMidiTrack* pDefaultTrack)
{
    for (const auto& pMeasure : m_measures)
        pMeasure->DistributeEventsByChannel(channelTracks, pDefaultTrack);
}

void CMidiTrack::MarkRange(int nFirstTick, int nLastTick, int nMask)
{
    // A range that begins at or past the part's end becomes -1 on both sides, which turns off the
    // two cut-offs in the loop.
    if (m_pPart != nullptr && nFirstTick >= m_pPart->GetEndTick())
        nFirstTick = nLastTick = -1;
    SetRange(nFirstTick, nLastTick);
    Mark();
    for (const auto& pMeasure : m_measures) {
        if (pMeasure->GetBar() == nullptr)
            continue;
        const int nStart = pMeasure->GetStartTick();
        // Measures follow each other in time, so the first one starting at or after the range's
        // end stops the loop.
        if (nLastTick >= 0 && nStart >= nLastTick)
            break;
        if (nFirstTick >= 0 && nFirstTick >= pMeasure->GetBar()->GetEndTick())
            continue;
        // The range is passed relative to the measure: ticks 1000 to 1500 become 40 to 540 in a
        // measure starting at 960.
        pMeasure->MarkRange(nFirstTick - nStart, nLastTick - nStart, nMask);
    }
}

void CMidiTrack::Delete(COperationManager* pManager)
{
    // A staff's track goes with its staff, once staves delete themselves
    // with undo.
    if (GetStaff() != nullptr || m_pPart == nullptr)
        return;
    const BOOL bRecording = tv::IsRecording(pManager);
    if (bRecording)
        pManager->BeginOperation(IDS_REMOVE_MIDI_TRACK);
    // Deletes from the end, so no remaining measure has to be renumbered. The loop ends only
    // because each deleted measure leaves the chain.
    while (CMidiMeasure* pMeasure = GetLastMeasure())
        pMeasure->Delete(pManager);
    if (bRecording)
        pManager->RecordOperation(std::make_unique<COpMidiTrackDel>(this));
    else
        m_pPart->RemoveTrack(this, TRUE);
    // Only the local flag and the argument are used from here on, since the track may no longer
    // exist after its removal.
    if (bRecording)
        pManager->EndOperation();
}

BOOL CMidiTrack::HasPendingUpdates() const
{
    return m_pPart != nullptr && m_pPart->HasPendingUpdates();
}

void CMidiTrack::FlushPendingUpdates(BOOL bRegroup)
{
    if (m_pPart != nullptr)
        m_pPart->FlushPendingUpdates(bRegroup);
}

CMidiRangeSelectionObject* CMidiTrack::GetRangeChild(int nIndex) const
{
    return GetMeasureByIndex(nIndex);
}

int CMidiTrack::GetRangeEndTick() const
{
    // The range reaches to the end of the part, not just to this track's last measure.
    return m_pPart != nullptr ? m_pPart->GetEndTick() : 0;
}

} // namespace tv
