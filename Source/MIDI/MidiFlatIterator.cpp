/*
 * Merges the walks of several track iterators into one, in order of time. The iterators stay
 * sorted by Precedes; the current one is at the front when walking forward and at the back when
 * walking backward, and its position is copied into this object. Next steps the current iterator,
 * sorts again and takes the new position. Tracks of one part share one play order, held by part
 * index. A Seek is needed after construction, since the constructors neither sort nor take a
 * position.
 */
#include "MIDI/MidiFlatIterator.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackIterator.h"
#include "Score/SystemSequence.h"

#include <algorithm>
#include <climits>

namespace tv {

CMidiFlatIterator::CMidiFlatIterator(BOOL bForward, CMidi* pMidi, BOOL bWithSequences)
    : m_bOwnsSequences(bWithSequences), m_bForward(bForward)
{
    for (int p = 0; p < pMidi->GetPartCount(); ++p) {
        CMidiPart* pPart = pMidi->GetPart(p);
        for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t)
            m_iterators.push_back(MakeIterator(pPart->GetTrack(t)));
    }
}

CMidiFlatIterator::CMidiFlatIterator(BOOL bForward, CMidiPart* pPart, CSystemSequence* pSequence,
                                     BOOL bOwnsSequence)
    : m_bOwnsSequences(bOwnsSequence), m_bForward(bForward)
{
    // Stored before any track iterator is made, so that MakeIterator finds it. When it is null and
    // bOwnsSequence is set, MakeIterator builds the part's play order itself.
    if (pSequence != nullptr) {
        StoreSequence(pPart->GetPartIndex(), pSequence);
        if (bOwnsSequence)
            m_ownedSequences.emplace_back(pSequence);
    }
    for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t)
        m_iterators.push_back(MakeIterator(pPart->GetTrack(t)));
}

CMidiFlatIterator::CMidiFlatIterator(BOOL bForward, std::vector<CMidiTrack*> tracks, BOOL bWithSequences)
    : m_bOwnsSequences(bWithSequences), m_bForward(bForward)
{
    for (CMidiTrack* pTrack : tracks)
        m_iterators.push_back(MakeIterator(pTrack));
}

// The track iterators go before the play orders they walk.
CMidiFlatIterator::~CMidiFlatIterator()
{
    m_iterators.clear();
}

void CMidiFlatIterator::StoreSequence(int nPartIndex, CSystemSequence* pSequence)
{
    if (nPartIndex < 0)
        return;
    // The table does not own its entries, and gaps stay null: storing index 3 in an empty table
    // makes four entries, the first three null.
    if (static_cast<size_t>(nPartIndex) >= m_sequences.size())
        m_sequences.resize(static_cast<size_t>(nPartIndex) + 1, nullptr);
    m_sequences[static_cast<size_t>(nPartIndex)] = pSequence;
}

CSystemSequence* CMidiFlatIterator::GetSequence(int nPartIndex) const
{
    if (nPartIndex < 0 || static_cast<size_t>(nPartIndex) >= m_sequences.size())
        return nullptr;
    return m_sequences[static_cast<size_t>(nPartIndex)];
}

std::unique_ptr<CMidiTrackIterator> CMidiFlatIterator::MakeIterator(CMidiTrack* pTrack)
{
    const CMidiPart* pPart = pTrack->GetPart();
    CSystemSequence* pSequence = pPart != nullptr ? GetSequence(pPart->GetPartIndex()) : nullptr;
    // Built for the first track of a part that needs it; the part's later tracks find it in the
    // table. Without m_bOwnsSequences the track is walked with no play order.
    if (pSequence == nullptr && pPart != nullptr && m_bOwnsSequences) {
        std::unique_ptr<CSystemSequence> pBuilt = pPart->CollectScoreSystems();
        if (pBuilt != nullptr) {
            pSequence = pBuilt.get();
            StoreSequence(pPart->GetPartIndex(), pSequence);
            // Moving the owner does not move the play order, so the pointers already taken stay
            // good.
            m_ownedSequences.push_back(std::move(pBuilt));
        }
    }
    return std::make_unique<CMidiTrackIterator>(m_bForward, pTrack, pSequence, FALSE);
}

// Ranks by time first. At equal times within a part, the entry in the play order decides, then the
// bar, then markers before events, and last the track's global index. So if one pass of a repeat
// ends at tick 3840 and the next begins there, everything of the earlier entry comes first.
BOOL CMidiFlatIterator::Precedes(const CMidiTrackIterator& a, const CMidiTrackIterator& b) const
{
    const int nTimeA = a.GetTime(m_nKind);
    const int nTimeB = b.GetTime(m_nKind);
    if (nTimeA != nTimeB)
        return nTimeA < nTimeB;
    if (a.GetTrack()->GetPart() == b.GetTrack()->GetPart() && a.IsValid() && b.IsValid()) {
        // Without a play order the entry is -1 on both sides, and the bar index decides instead.
        const int nEntryA = a.GetSequence() != nullptr ? a.GetSequenceIndex() : -1;
        const int nEntryB = b.GetSequence() != nullptr ? b.GetSequenceIndex() : -1;
        if (nEntryA != nEntryB)
            return nEntryA < nEntryB;
        if (a.GetBar() != nullptr && b.GetBar() != nullptr && a.GetBar()->GetBarIndex() != b.GetBar()->GetBarIndex())
            return a.GetBar()->GetBarIndex() < b.GetBar()->GetBarIndex();
        // The writer relies on this: notes cut off at a jump end before the events of the new bar
        // at the same tick.
        if (a.IsBarMarker() != b.IsBarMarker())
            return a.IsBarMarker();
    }
    return a.GetTrack()->GetGlobalIndex() < b.GetTrack()->GetGlobalIndex();
}

void CMidiFlatIterator::SortRange(size_t nFirst, size_t nLast)
{
    // The range is half open; an empty one, as with a single iterator in Next, is left alone.
    if (nFirst >= nLast || nLast > m_iterators.size())
        return;
    std::stable_sort(m_iterators.begin() + static_cast<std::ptrdiff_t>(nFirst),
                     m_iterators.begin() + static_cast<std::ptrdiff_t>(nLast),
                     [this](const auto& a, const auto& b) { return Precedes(*a, *b) != FALSE; });
}

CMidiTrackIterator* CMidiFlatIterator::GetCurrentIterator() const
{
    if (m_iterators.empty())
        return nullptr;
    // The sort is ascending in both directions, so the latest position, the next one when walking
    // backward, is at the back.
    return m_bForward ? m_iterators.front().get() : m_iterators.back().get();
}

void CMidiFlatIterator::TakePosition()
{
    // The copy goes stale whenever an iterator moves or the order changes, so each method that
    // does either ends up here. With no tracks the position is cleared.
    if (const CMidiTrackIterator* pCurrent = GetCurrentIterator())
        CopyPositionFrom(*pCurrent);
    else
        ClearPosition();
}

void CMidiFlatIterator::Settle()
{
    // Used after the set of tracks or one of their positions was changed from outside the normal
    // walk. If that leaves the current iterator on no valid position, one step finds the next.
    SortAll();
    TakePosition();
    const CMidiTrackIterator* pCurrent = GetCurrentIterator();
    if (pCurrent != nullptr && !pCurrent->IsValid())
        Next();
}

BOOL CMidiFlatIterator::Next()
{
    if (m_iterators.empty())
        return FALSE;
    // After a seek every track iterator makes its first step before the
    // earliest of them is yielded.
    do {
        GetCurrentIterator()->Next();
        // The iterator just stepped may now lie behind another, so the current one can change with
        // every turn of the loop. Three tracks fresh from a seek can take three turns.
        SortAll();
    } while (GetCurrentIterator()->IsBeforeStart());
    TakePosition();
    CMidiTrackIterator* pCurrent = GetCurrentIterator();
    if (pCurrent->IsBarMarker()) {
        // One marker per part: the part's other tracks pass theirs.
        const CMidiPart* pPart = pCurrent->GetTrack()->GetPart();
        // Without this the same jump would be yielded once for each track of the part.
        for (const auto& pIterator : m_iterators) {
            if (pIterator.get() != pCurrent && pIterator->GetTrack()->GetPart() == pPart && pIterator->IsValid()
                && pIterator->IsBarMarker())
                pIterator->Next();
        }
        // The current iterator keeps its place at the front or back, since its position has just
        // been taken; only the others, some of which moved, are sorted.
        if (m_bForward)
            SortRange(1, m_iterators.size());
        else
            SortRange(0, m_iterators.size() - 1);
    }
    return !pCurrent->IsAtEnd();
}

CMidiSystem* CMidiFlatIterator::GetBar() const
{
    const CMidiTrackIterator* pCurrent = GetCurrentIterator();
    return pCurrent != nullptr ? pCurrent->GetBar() : nullptr;
}

int CMidiFlatIterator::GetTime(int nKind) const
{
    const CMidiTrackIterator* pCurrent = GetCurrentIterator();
    // With no tracks the time lies past the end of the walk in its direction, matching IsAtEnd,
    // which is then true.
    if (pCurrent == nullptr)
        return m_bForward ? INT_MAX : INT_MIN;
    return pCurrent->GetTime(nKind);
}

BOOL CMidiFlatIterator::IsBeforeStart() const
{
    const CMidiTrackIterator* pCurrent = GetCurrentIterator();
    return pCurrent != nullptr && pCurrent->IsBeforeStart();
}

BOOL CMidiFlatIterator::IsAtEnd() const
{
    const CMidiTrackIterator* pCurrent = GetCurrentIterator();
    return pCurrent == nullptr || pCurrent->IsAtEnd();
}

void CMidiFlatIterator::Seek(int nKind, int nTick)
{
    // Set before sorting, because Precedes compares times of this kind. The seek yields nothing
    // itself; the first event comes with Next.
    m_nKind = nKind;
    for (const auto& pIterator : m_iterators)
        pIterator->Seek(nKind, nTick);
    SortAll();
    TakePosition();
}

void CMidiFlatIterator::SetDirectionAndSeek(BOOL bForward, int nKind, int nTick)
{
    m_nKind = nKind;
    // Set before TakePosition, which picks the front or the back by it.
    m_bForward = bForward;
    for (const auto& pIterator : m_iterators)
        pIterator->SetDirectionAndSeek(bForward, nKind, nTick);
    SortAll();
    TakePosition();
}

void CMidiFlatIterator::SeekToBar(int nKind, int nTick)
{
    m_nKind = nKind;
    for (const auto& pIterator : m_iterators)
        pIterator->SeekToBar(nKind, nTick);
    SortAll();
    TakePosition();
}

void CMidiFlatIterator::SetDirection(BOOL bForward)
{
    // Compares truth values, so two different nonzero values count as the same direction.
    if (!bForward == !m_bForward)
        return;
    // Read before m_bForward changes, because the direction decides which end of the list is
    // current.
    const CMidiTrackIterator* pOldCurrent = GetCurrentIterator();
    m_bForward = bForward;
    for (const auto& pIterator : m_iterators) {
        pIterator->SetDirection(bForward);
        // The other iterators wait on positions not yet yielded, on the far side of the current
        // one. One step in the new direction brings them to its other side, while the current one
        // stays where it is.
        if (pIterator.get() != pOldCurrent)
            pIterator->Next();
    }
    // The sort is stable, so this matters only for iterators that Precedes ranks equal.
    std::reverse(m_iterators.begin(), m_iterators.end());
    SortAll();
    TakePosition();
}

void CMidiFlatIterator::AddTrack(CMidiTrack* pTrack)
{
    const int nTime = GetTime(m_nKind);
    std::unique_ptr<CMidiTrackIterator> pIterator = MakeIterator(pTrack);
    // The new track joins at the current time. The two limits stand for no real tick, so it then
    // starts from the beginning.
    pIterator->Seek(m_nKind, nTime == INT_MIN || nTime == INT_MAX ? -1 : nTime);
    m_iterators.push_back(std::move(pIterator));
    Settle();
}

void CMidiFlatIterator::RemoveTrack(const CMidiTrack* pTrack)
{
    // The current iterator may be among those removed; Settle then takes another, or clears the
    // position if none is left.
    std::erase_if(m_iterators, [pTrack](const auto& pIterator) { return pIterator->GetTrack() == pTrack; });
    Settle();
}

void CMidiFlatIterator::SkipEvent(const CMidiTrackEvent* pEvent)
{
    // More than one iterator may stand on the event, so all are checked; Settle sorts once after
    // they have moved.
    for (const auto& pIterator : m_iterators) {
        if (pIterator->GetEvent() == pEvent)
            pIterator->Next();
    }
    Settle();
}

} // namespace tv
