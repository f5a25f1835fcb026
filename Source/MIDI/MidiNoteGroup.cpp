/*
 * Ties a group such as a slur, ornament or articulation to its notes, to the measures they sit in
 * and to the extra events it produces. Groups and notes list each other, as do groups and
 * measures, so links change through AddEvent and RemoveEvent, which go by way of the note, and
 * through RegisterMeasure and UnregisterMeasure. Produced events belong to their measure; the
 * adding groups hold bare pointers and must drop them when the events die. CAddedNoteRun reuses
 * earlier produced notes: construct it, call Take for each wanted note, then Finish to delete the
 * leftovers.
 */
#include "MIDI/MidiNoteGroup.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiTrack.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/StemChunk.h"

#include <algorithm>
#include <vector>

namespace tv {

namespace {

template <typename List, typename T>
BOOL Lists(const List& list, const T* pItem)
{
    return std::find(list.begin(), list.end(), pItem) != list.end();
}

// The measure-and-offset order of a group's events; an event that has
// left its measure since it was attached goes first.
int BarStartOf(const CMidiTrackEvent* pEvent)
{
    return pEvent->GetMeasure() != nullptr ? pEvent->GetMeasure()->GetStartTick() : -1;
}

// Played offsets count from the start of their own measure, so they are compared only when both
// events share a bar start.
BOOL IsBefore(const CMidiTrackEvent* a, const CMidiTrackEvent* b)
{
    const int nBarA = BarStartOf(a);
    const int nBarB = BarStartOf(b);
    if (nBarA != nBarB)
        return nBarA < nBarB;
    return a->GetPlayedOffset() < b->GetPlayedOffset();
}

} // namespace

// An event in a measure is owned by it and must be detached before it is destroyed; one without a
// measure has no such owner and is deleted directly.
void DeleteProducedEvent(CMidiTrackEvent* pEvent)
{
    // The deleting group forgets the event itself.
    pEvent->SetNoteGroup(nullptr);
    if (CMidiMeasure* pMeasure = pEvent->GetMeasure())
        pEvent->Detach(pMeasure, TRUE).reset();
    else
        delete pEvent;
}

// Heads whose sync partner is missing or is not a note are skipped, so the result can be shorter
// than the list of heads.
std::vector<CMidiNote*> CollectHeadNotes(const CDurationChunk& chunk)
{
    std::vector<CNoteBaseChunk*> heads;
    chunk.CollectNoteHeads(heads);
    std::vector<CMidiNote*> notes;
    for (CNoteBaseChunk* pHead : heads)
        if (auto* pNote = dynamic_cast<CMidiNote*>(pHead->GetSyncPartner()))
            notes.push_back(pNote);
    return notes;
}

// Classes are cut from the order of the kind values, so a kind's place in the enumeration decides
// its class and, through GroupRendersNote, which group wins a note.
int CMidiNoteGroup::GetRenderClass(int nKind)
{
    if (nKind <= kindFermata)
        return 0;
    if (nKind <= kindAccent)
        return 1;
    if (nKind <= kindSlur)
        return 2;
    if (nKind == kindArpeggio)
        return 3;
    return nKind <= kindStyles ? RENDER_CLASS_ORNAMENT : RENDER_CLASS_STYLE;
}

CMidiNoteGroup::CMidiNoteGroup(int nKind, int nId) : CMidiObject(nId), m_nKind(nKind) {}

// Virtual calls made from here reach the base versions, so the note's call back into RemoveEvent
// also runs the base code. Each pass must shrink its list, or the loop would not end.
CMidiNoteGroup::~CMidiNoteGroup()
{
    // The base protocol whatever a subclass made of it.
    while (!m_events.empty())
        CMidiNoteGroup::RemoveEvent(m_events.front());
    while (!m_measures.empty())
        UnregisterMeasure(m_measures.front());
}

BOOL CMidiNoteGroup::HasMeasure(const CMidiMeasure* pMeasure) const
{
    return Lists(m_measures, pMeasure);
}

// Only neighbouring repeats are dropped, which relies on the events being in bar order: events in
// bars 1, 1, 2 give 1, 2. Should a bar still come twice, RegisterMeasure ignores the second.
void CMidiNoteGroup::CollectMeasures(std::vector<CMidiMeasure*>& measures) const
{
    measures.clear();
    CMidiMeasure* pPrevious = nullptr;
    for (const CMidiTrackEvent* pEvent : m_events) {
        CMidiMeasure* pMeasure = pEvent->GetMeasure();
        if (pMeasure != nullptr && pMeasure != pPrevious)
            measures.push_back(pMeasure);
        pPrevious = pMeasure;
    }
}

// Needed after events have moved to other measures: bars without events are released first, then
// the present ones are registered.
void CMidiNoteGroup::Relink()
{
    DropStaleMeasures();
    std::vector<CMidiMeasure*> measures;
    CollectMeasures(measures);
    for (CMidiMeasure* pMeasure : measures)
        RegisterMeasure(pMeasure);
}

// With bDone TRUE the caller just returns the result: the event was null, or the note's nested
// call has done the work. With bDone FALSE the caller must update its own list, because the event
// is no note or the note already lists this group.
BOOL CMidiNoteGroup::AttachFromNoteSide(CMidiTrackEvent* pEvent, BOOL& bDone)
{
    bDone = TRUE;
    if (pEvent == nullptr)
        return FALSE;
    if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent)) {
        // The note side lists the group and calls back; that call attaches.
        if (pNote->AddNoteGroup(this))
            return TRUE;
    }
    bDone = FALSE;
    return FALSE;
}

BOOL CMidiNoteGroup::DetachFromNoteSide(CMidiTrackEvent* pEvent, BOOL& bDone)
{
    bDone = TRUE;
    if (pEvent == nullptr)
        return FALSE;
    if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent)) {
        if (pNote->RemoveNoteGroup(this))
            return TRUE;
    }
    bDone = FALSE;
    return FALSE;
}

// For a note this runs twice: the outer call makes the note list the group, and the nested call
// finds it listed and attaches here. The result tells whether the note's list changed, so an event
// that is no note gives FALSE even when it was attached.
BOOL CMidiNoteGroup::AddEvent(CMidiTrackEvent* pEvent)
{
    BOOL bDone = FALSE;
    const BOOL bResult = AttachFromNoteSide(pEvent, bDone);
    if (bDone || Lists(m_events, pEvent))
        return bResult;
    CMidiMeasure* pMeasure = pEvent->GetMeasure();
    if (pMeasure == nullptr)
        return FALSE;
    // Asked before the push, since afterwards the new event itself would count.
    const BOOL bNewMeasure = !HasEventIn(pMeasure);
    m_events.push_back(pEvent);
    SortEvents();
    if (bNewMeasure)
        RegisterMeasure(pMeasure);
    return FALSE;
}

BOOL CMidiNoteGroup::RemoveEvent(CMidiTrackEvent* pEvent)
{
    BOOL bDone = FALSE;
    const BOOL bResult = DetachFromNoteSide(pEvent, bDone);
    if (bDone)
        return bResult;
    EraseEvent(pEvent);
    // The bar is released with its last event. An event that has already left its measure no
    // longer tells which bar it was in, so all registered bars are checked instead.
    if (CMidiMeasure* pMeasure = pEvent->GetMeasure()) {
        if (!HasEventIn(pMeasure))
            UnregisterMeasure(pMeasure);
    }
    else {
        DropStaleMeasures();
    }
    return TRUE;
}

// Replaces the whole content; a null chunk or one without heads leaves the group empty.
void CMidiNoteGroup::AttachHeadNotes(const CDurationChunk* pChunk)
{
    RemoveAllEvents();
    if (pChunk == nullptr || !pChunk->HasHeads())
        return;
    for (CMidiNote* pNote : CollectHeadNotes(*pChunk))
        if (pNote->GetMeasure() != nullptr)
            AddEvent(pNote);
}

// Gives null unless the note is on a track, in the given measure and rendered by this group. pHead
// is set in every case, so a caller can have a head without a note.
CMidiNote* CMidiNoteGroup::LastHeadNoteToRender(const CStemChunk& stem, const CMidiMeasure* pMeasure,
                                                const CNoteChunk*& pHead) const
{
    pHead = stem.GetHeadCount() > 0 ? stem.GetHead(stem.GetHeadCount() - 1) : nullptr;
    CMidiNote* pNote = pHead != nullptr ? pHead->GetMidiNote() : nullptr;
    if (pNote == nullptr || pNote->GetTrack() == nullptr || pNote->GetMeasure() != pMeasure || !pNote->IsRenderedBy(this))
        return nullptr;
    return pNote;
}

void CMidiNoteGroup::RemoveAllEvents()
{
    while (!m_events.empty())
        RemoveEvent(m_events.front());
}

void CMidiNoteGroup::InvalidateMeasures()
{
    // The qualified call takes the bars of the events themselves, even where a subclass overrides
    // CollectMeasures.
    std::vector<CMidiMeasure*> measures;
    CMidiNoteGroup::CollectMeasures(measures);
    for (CMidiMeasure* pMeasure : measures)
        pMeasure->Invalidate(FALSE);
}

void CMidiNoteGroup::OnMeasureChanged(CMidiMeasure* pMeasure)
{
    if (pMeasure != nullptr)
        pMeasure->Invalidate(FALSE);
}

// The list is sorted when events are added, so the front one is taken as the earliest; 0 when
// there is none or it has no measure.
int CMidiNoteGroup::GetStartTime() const
{
    return m_events.empty() || m_events.front()->GetMeasure() == nullptr ? 0 : m_events.front()->GetAbsoluteTime();
}

// Keeps both sides in step: the group lists the measure and the measure lists the group. FALSE
// means null or already registered, with nothing changed.
BOOL CMidiNoteGroup::RegisterMeasure(CMidiMeasure* pMeasure)
{
    if (pMeasure == nullptr || HasMeasure(pMeasure))
        return FALSE;
    m_measures.push_back(pMeasure);
    pMeasure->AddNoteGroup(this);
    return TRUE;
}

BOOL CMidiNoteGroup::UnregisterMeasure(CMidiMeasure* pMeasure)
{
    const auto it = std::find(m_measures.begin(), m_measures.end(), pMeasure);
    if (it == m_measures.end())
        return FALSE;
    m_measures.erase(it);
    pMeasure->RemoveNoteGroup(this);
    return TRUE;
}

// CollectMeasures is virtual, so a subclass decides which bars count as still in use.
void CMidiNoteGroup::DropStaleMeasures()
{
    std::vector<CMidiMeasure*> kept;
    CollectMeasures(kept);
    // Walks a copy because UnregisterMeasure erases from m_measures.
    for (CMidiMeasure* pMeasure : std::vector<CMidiMeasure*>(m_measures))
        if (!Lists(kept, pMeasure))
            UnregisterMeasure(pMeasure);
}

void CMidiNoteGroup::EraseEvent(CMidiTrackEvent* pEvent)
{
    m_events.erase(std::remove(m_events.begin(), m_events.end(), pEvent), m_events.end());
}

BOOL CMidiNoteGroup::HasEventIn(const CMidiMeasure* pMeasure) const
{
    return std::any_of(m_events.begin(), m_events.end(),
                       [pMeasure](const CMidiTrackEvent* pEvent) { return pEvent->GetMeasure() == pMeasure; });
}

void CMidiNoteGroup::SortEvents()
{
    std::stable_sort(m_events.begin(), m_events.end(), IsBefore);
}

// Decides who renders a note that several groups hold. Kinds outside glissando to styles always
// do; for the others the note's list is read in attach order up to the group itself. An earlier
// style blocks them all, an earlier ornament all but a glissando. With ornament X, a glissando and
// ornament Y listed in that order, X and the glissando render and Y does not. A group that is not
// listed does not render.
BOOL GroupRendersNote(const std::vector<CMidiNoteGroup*>& noteGroups, const CMidiNoteGroup* pGroup)
{
    const int nKind = pGroup->GetKind();
    if (nKind < CMidiNoteGroup::kindGlissando || nKind > CMidiNoteGroup::kindStyles)
        return TRUE;
    for (const CMidiNoteGroup* pListed : noteGroups) {
        if (pListed == pGroup)
            return TRUE;
        const int nClass = CMidiNoteGroup::GetRenderClass(pListed->GetKind());
        if (nClass == CMidiNoteGroup::RENDER_CLASS_STYLE)
            return FALSE;
        if (nClass == CMidiNoteGroup::RENDER_CLASS_ORNAMENT && nKind != CMidiNoteGroup::kindGlissando)
            return FALSE;
    }
    return FALSE;
}

void CMidiEventAddingGroup::DeleteAll()
{
    DeleteRange(m_added.begin(), m_added.end());
}

// The doomed events are copied first because the erase ends the iterators' validity. They leave
// the list before they are deleted, and m_bClearing keeps ForgetEvent from changing it meanwhile.
void CMidiEventAddingGroup::DeleteRange(List::iterator from, List::iterator to)
{
    const List doomed(from, to);
    m_added.erase(from, to);
    m_bClearing = TRUE;
    for (CMidiTrackEvent* pEvent : doomed)
        DeleteProducedEvent(pEvent);
    m_bClearing = FALSE;
}

// The partition moves the events to delete to the tail and keeps the order of the others. An event
// without a measure counts as outside unless the given list holds a null.
void CMidiEventAddingGroup::DeleteOutside(const std::vector<CMidiMeasure*>& measures)
{
    const auto outside = std::stable_partition(m_added.begin(), m_added.end(), [&measures](const CMidiTrackEvent* pEvent) {
        return Lists(measures, pEvent->GetMeasure());
    });
    DeleteRange(outside, m_added.end());
}

void CMidiEventAddingGroup::ForgetEvent(CMidiTrackEvent* pEvent)
{
    if (!m_bClearing && pEvent != nullptr)
        m_added.erase(std::remove(m_added.begin(), m_added.end(), pEvent), m_added.end());
}

void CMidiNoteAddingGroup::DeleteAll(BOOL bTiedPieces)
{
    DeleteRange(m_added.begin(), m_added.end(), bTiedPieces);
}

// With bTiedPieces the pieces that follow a note go too, even when they lie outside the range.
void CMidiNoteAddingGroup::DeleteRange(List::iterator from, List::iterator to, BOOL bTiedPieces)
{
    const List doomed(from, to);
    m_added.erase(from, to);
    DeleteNotes(doomed, bTiedPieces);
}

// Collects first, because DeleteNotes erases from m_added and would upset a loop over it. With
// bTiedPieces, later pieces in other measures are deleted as well.
void CMidiNoteAddingGroup::DeleteInMeasure(const CMidiMeasure* pMeasure, BOOL bTiedPieces)
{
    List doomed;
    for (CMidiNote* pNote : m_added)
        if (pNote->GetMeasure() == pMeasure)
            doomed.push_back(pNote);
    DeleteNotes(doomed, bTiedPieces);
}

void CMidiNoteAddingGroup::DeleteOutside(const std::vector<CMidiMeasure*>& measures, BOOL bTiedPieces)
{
    List doomed;
    for (CMidiNote* pNote : m_added)
        if (!Lists(measures, pNote->GetMeasure()))
            doomed.push_back(pNote);
    DeleteNotes(doomed, bTiedPieces);
}

// Keeps just the notes in bars the group still covers; when CollectMeasures gives no bars, every
// added note goes.
void CMidiNoteAddingGroup::PruneAddedNotes(const CMidiNoteGroup& group, BOOL bTiedPieces)
{
    std::vector<CMidiMeasure*> measures;
    group.CollectMeasures(measures);
    DeleteOutside(measures, bTiedPieces);
}

void CMidiNoteAddingGroup::ForgetNote(CMidiTrackEvent* pEvent)
{
    // The cast pointer is only compared with the list entries; the note itself is not read through
    // it.
    if (!m_bClearing && pEvent != nullptr && pEvent->GetStatus() == CMidiTrackEvent::statusNoteOn)
        Erase(static_cast<const CMidiNote*>(pEvent));
}

namespace {

// Starts at the piece after the note, so the note itself must already be in the list. Marking each
// piece with the producer lets it be tracked and deleted like the first.
template <typename List>
void AdoptPiecesInto(List& added, const CMidiNote& note, CMidiNoteGroup& producer)
{
    for (CMidiNote* pPiece = note.GetNextPiece(); pPiece != nullptr; pPiece = pPiece->GetNextPiece()) {
        pPiece->SetNoteGroup(&producer);
        if (!Lists(added, pPiece))
            added.push_back(pPiece);
    }
}

} // namespace

void CMidiEventAddingGroup::AdoptTiedPieces(const CMidiNote& note, CMidiNoteGroup& producer)
{
    AdoptPiecesInto(m_added, note, producer);
}

void CMidiNoteAddingGroup::AdoptTiedPieces(const CMidiNote& note, CMidiNoteGroup& producer)
{
    AdoptPiecesInto(m_added, note, producer);
}

void CMidiEventAddingGroup::SortAdded()
{
    std::stable_sort(m_added.begin(), m_added.end(), IsBefore);
}

// Adopted pieces are appended at the end; sorting brings the notes of a bar together again, as
// CAddedNoteRun works on one unbroken range of the list.
void CMidiNoteAddingGroup::SortAdded()
{
    std::stable_sort(m_added.begin(), m_added.end(), IsBefore);
}

// The notes must come in a list separate from m_added, which shrinks here. If A is tied to B and
// the list is A, B, C, then with bTiedPieces the pass for A deletes A and B, B is skipped, and C
// goes last. The pointers in deleted are compared only, never followed.
void CMidiNoteAddingGroup::DeleteNotes(const List& notes, BOOL bTiedPieces)
{
    m_bClearing = TRUE;
    List deleted;
    for (CMidiNote* pNote : notes) {
        // A piece an earlier chain took along.
        if (Lists(deleted, pNote))
            continue;
        for (CMidiNote* pPiece = pNote; pPiece != nullptr;) {
            // Read before the deletion, which destroys the piece and its links.
            CMidiNote* pNext = bTiedPieces ? pPiece->GetNextPiece() : nullptr;
            Erase(pPiece);
            deleted.push_back(pPiece);
            DeleteProducedEvent(pPiece);
            pPiece = pNext;
        }
    }
    m_bClearing = FALSE;
}

void CMidiNoteAddingGroup::Erase(const CMidiNote* pNote)
{
    m_added.erase(std::remove(m_added.begin(), m_added.end(), pNote), m_added.end());
}

// Unbinding comes first: with no chunk set, RemoveEvent releases the bar along with the last
// event.
CMidiArticulationGroup::~CMidiArticulationGroup()
{
    Unbind();
    RemoveAllEvents();
}

// The bar is registered through the chunk, not through the notes. The events are rebuilt even for
// the same chunk, so calling this again picks up changed heads.
void CMidiArticulationGroup::SetChunk(CDurationChunk* pChunk)
{
    if (pChunk != m_pChunk) {
        Unbind();
        m_pChunk = pChunk;
        RegisterMeasure(GetChunkMeasure());
        OnChunkChanged();
    }
    RemoveAllEvents();
    if (m_pChunk != nullptr)
        for (CMidiNote* pNote : CollectHeadNotes(*m_pChunk))
            AddEvent(pNote);
}

void CMidiArticulationGroup::Unbind()
{
    // Fetched before the chunk is cleared, since the measure is reached only through it.
    CMidiMeasure* pMeasure = GetChunkMeasure();
    m_pChunk = nullptr;
    if (pMeasure != nullptr)
        UnregisterMeasure(pMeasure);
}

CMidiMeasure* CMidiArticulationGroup::GetChunkMeasure() const
{
    const CMeasure* pMeasure = m_pChunk != nullptr ? m_pChunk->GetMeasure() : nullptr;
    return pMeasure != nullptr ? pMeasure->GetMidiMeasure() : nullptr;
}

// At most one bar, the chunk's, and only while there are events; stale bars and added notes are
// judged by this.
void CMidiArticulationGroup::CollectMeasures(std::vector<CMidiMeasure*>& measures) const
{
    measures.clear();
    CMidiMeasure* pMeasure = GetChunkMeasure();
    if (pMeasure != nullptr && !m_events.empty())
        measures.push_back(pMeasure);
}

void CMidiArticulationGroup::Relink()
{
    DropStaleMeasures();
    if (m_pChunk != nullptr && !m_events.empty())
        RegisterMeasure(m_events.front()->GetMeasure());
}

// Unlike the base, this neither sorts, asks for a measure nor registers one, as SetChunk has seen
// to the bar. It does not look for duplicates either, so the list must not hold the event yet;
// SetChunk empties it first.
BOOL CMidiArticulationGroup::AddEvent(CMidiTrackEvent* pEvent)
{
    BOOL bDone = FALSE;
    const BOOL bResult = AttachFromNoteSide(pEvent, bDone);
    if (!bDone)
        m_events.push_back(pEvent);
    return bResult;
}

BOOL CMidiArticulationGroup::RemoveEvent(CMidiTrackEvent* pEvent)
{
    BOOL bDone = FALSE;
    const BOOL bResult = DetachFromNoteSide(pEvent, bDone);
    if (bDone)
        return bResult;
    EraseEvent(pEvent);
    // While a chunk is bound its bar stays registered even with no events left, so that SetChunk
    // can empty and refill the group.
    if (m_events.empty() && m_pChunk == nullptr) {
        if (CMidiMeasure* pMeasure = pEvent->GetMeasure())
            UnregisterMeasure(pMeasure);
        else
            DropStaleMeasures();
    }
    return TRUE;
}

// Takes the first head note that sits in a measure, reading the chunk afresh instead of m_events;
// 0 without one.
int CMidiArticulationGroup::GetStartTime() const
{
    if (m_pChunk == nullptr)
        return 0;
    for (const CMidiNote* pNote : CollectHeadNotes(*m_pChunk))
        if (pNote->GetMeasure() != nullptr)
            return pNote->GetAbsoluteTime();
    return 0;
}

// The high bit marks a byte without a value: 0x50 gives 80, 0x80 gives -1. nByte is not checked
// and must be a valid index into the articulations.
int CMidiArticulationGroup::GetPercent(int nByte) const
{
    const auto* pStem = TagCast<CStemChunk>(m_pChunk);
    if (pStem == nullptr)
        return -1;
    const BYTE nValue = pStem->GetArticulations()[static_cast<size_t>(nByte)];
    return (nValue & 0x80) != 0 ? -1 : nValue & 0x7F;
}

// Without a measure the run is the whole list. Positions are kept as indices because Take inserts
// into the list, which can invalidate iterators.
CAddedNoteRun::CAddedNoteRun(CMidiNoteAddingGroup& added, CMidiNoteGroup& producer, const CMidiMeasure* pMeasure)
    : m_added(added), m_producer(producer), m_nNext(0), m_nEnd(added.GetAdded().size())
{
    if (pMeasure != nullptr) {
        CMidiNoteAddingGroup::List& list = added.GetAdded();
        m_nNext = static_cast<size_t>(FindFirstAddedInMeasure(list, pMeasure) - list.begin());
        m_nEnd = static_cast<size_t>(FindEndOfAddedRun(list, pMeasure) - list.begin());
    }
}

// Hands out the next old note with the source's values, or makes a new one when the run is used
// up. For a run from 2 up to 5, three calls reuse 2, 3 and 4; a fourth inserts at 5, and both
// bounds become 6. The source must be in a measure, which takes ownership of a new note.
CMidiNote* CAddedNoteRun::Take(const CMidiNote& source)
{
    CMidiNoteAddingGroup::List& list = m_added.GetAdded();
    // The list may have shrunk since the last call, so both bounds are brought back within it.
    m_nEnd = std::min(m_nEnd, list.size());
    m_nNext = std::min(m_nNext, m_nEnd);
    CMidiNote* pNote = nullptr;
    if (m_nNext < m_nEnd) {
        pNote = list[m_nNext];
        pNote->CopyFrom(source);
    } else {
        CMidi* pMidi = source.GetMidi();
        auto pNew = std::make_unique<CMidiNote>(pMidi != nullptr ? pMidi->NextObjectId() : 0, source);
        // The copying constructor leaves the written length at 0, so it is set here.
        pNew->SetWrittenDuration(source.GetWrittenDuration());
        pNew->SetInstrument(source.GetInstrument());
        pNote = static_cast<CMidiNote*>(source.GetMeasure()->AddEvent(std::move(pNew)));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(m_nNext), pNote);
        ++m_nEnd;
    }
    ++m_nNext;
    pNote->SetNoteGroup(&m_producer);
    return pNote;
}

// Call after the last Take. If the run went from 2 up to 7 and three notes were taken, those at 5
// and 6 are deleted with their tied pieces; then notes in bars the producer no longer covers go
// too.
void CAddedNoteRun::Finish()
{
    CMidiNoteAddingGroup::List& list = m_added.GetAdded();
    m_nEnd = std::min(m_nEnd, list.size());
    m_nNext = std::min(m_nNext, m_nEnd);
    m_added.DeleteRange(list.begin() + static_cast<std::ptrdiff_t>(m_nNext),
                        list.begin() + static_cast<std::ptrdiff_t>(m_nEnd), TRUE);
    m_added.PruneAddedNotes(m_producer, TRUE);
}

// Returns the rest of the tied chain, its pieces still linked to each other, or null when the note
// was the last piece. LinkTiedPiece can join it again.
CMidiNote* CutTiedPiece(CMidiNote& note)
{
    CMidiNote* pPiece = note.GetNextPiece();
    if (pPiece != nullptr)
        note.SetNextPiece(nullptr);
    return pPiece;
}

// Without bTie the piece is joined as a chained note of the same notated note, so last remains the
// final tied piece on its side.
void LinkTiedPiece(CMidiNote& last, CMidiNote* pPiece, BOOL bTie)
{
    if (pPiece == nullptr)
        return;
    if (bTie)
        last.SetNextPiece(pPiece);
    else
        last.SetNextChained(pPiece);
}

// The written length is read before and put back after the track's call, so that only the played
// one changes. A note without a track keeps its length.
void SetPlayedLength(CMidiNote& note, int nLength)
{
    CMidiTrack* pTrack = note.GetTrack();
    const int nWritten = note.GetWrittenDuration();
    if (pTrack != nullptr)
        pTrack->SetNoteDuration(&note, nLength);
    note.SetWrittenDuration(nWritten);
}

// Does for place and length what SetPlayedLength does for length alone: the written offset is kept
// as well, so the notation stays where it was.
void PlacePlayed(CMidiNote& note, int nTick, int nLength)
{
    CMidiTrack* pTrack = note.GetTrack();
    const int nWrittenOffset = note.GetWrittenOffset();
    const int nWritten = note.GetWrittenDuration();
    if (pTrack != nullptr)
        pTrack->PlaceNote(&note, nTick, nLength);
    note.SetWrittenOffset(nWrittenOffset);
    note.SetWrittenDuration(nWritten);
}

} // namespace tv
