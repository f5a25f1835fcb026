#pragma once
// Merges track iterators into one stream in time order. On equal times the
// tracks of one part keep the play order (the earlier entry, the earlier
// bar, a bar marker first), others go by global track number; going
// backward the same ties come in reverse. A part yields one bar marker per
// jump of its play order, however many tracks it has.

#include "MIDI/MidiIterator.h"

#include <memory>
#include <vector>

namespace tv {

class CMidi;
class CMidiTrack;
class CMidiTrackIterator;
class CSystemSequence;

class CMidiFlatIterator : public IMidiIterator {
public:
    // Every track of every part, parts in order; with bWithSequences each
    // part follows its play order, built here and owned.
    CMidiFlatIterator(BOOL bForward, CMidi* pMidi, BOOL bWithSequences);
    // Every track of the part on the given play order (or none).
    CMidiFlatIterator(BOOL bForward, CMidiPart* pPart, CSystemSequence* pSequence, BOOL bOwnsSequence);
    // The listed tracks in list order; with bWithSequences one play order
    // per part is built when first needed.
    CMidiFlatIterator(BOOL bForward, std::vector<CMidiTrack*> tracks, BOOL bWithSequences);
    ~CMidiFlatIterator() override;
    CMidiFlatIterator(const CMidiFlatIterator&) = delete;
    CMidiFlatIterator& operator=(const CMidiFlatIterator&) = delete;

    void Seek(int nKind, int nTick) override;
    void SetDirectionAndSeek(BOOL bForward, int nKind, int nTick) override;
    BOOL Next() override;
    CMidiSystem* GetBar() const override;
    // Without track iterators: the largest int going forward, the smallest
    // going backward.
    int GetTime(int nKind) const override;
    BOOL IsBeforeStart() const override;
    BOOL IsAtEnd() const override;
    BOOL IsForward() const override { return m_bForward; }

    void SeekToBar(int nKind, int nTick);
    void SetDirection(BOOL bForward);
    // The track iterator of the position; null without one.
    CMidiTrackIterator* GetCurrentIterator() const;
    CSystemSequence* GetSequence(int nPartIndex) const;
    int GetIteratorCount() const { return static_cast<int>(m_iterators.size()); }
    // Joins the walk at the current played time.
    void AddTrack(CMidiTrack* pTrack);
    void RemoveTrack(const CMidiTrack* pTrack);
    // Every track iterator standing on the event moves on.
    void SkipEvent(const CMidiTrackEvent* pEvent);

private:
    // A track iterator in this direction on the part's play order, built
    // when this iterator builds play orders and has none for the part.
    std::unique_ptr<CMidiTrackIterator> MakeIterator(CMidiTrack* pTrack);
    void StoreSequence(int nPartIndex, CSystemSequence* pSequence);
    // Whether a comes before b in the merge order.
    BOOL Precedes(const CMidiTrackIterator& a, const CMidiTrackIterator& b) const;
    // Sorts the iterators from first to one past last, stably.
    void SortRange(size_t nFirst, size_t nLast);
    void SortAll() { SortRange(0, m_iterators.size()); }
    void TakePosition();
    // After a change of the set: the position, stepped on when the current
    // iterator has none.
    void Settle();

    std::vector<std::unique_ptr<CMidiTrackIterator>> m_iterators;
    int m_nKind = 0;
    std::vector<CSystemSequence*> m_sequences;
    std::vector<std::unique_ptr<CSystemSequence>> m_ownedSequences;
    BOOL m_bOwnsSequences = FALSE;
    BOOL m_bForward;
};

} // namespace tv
