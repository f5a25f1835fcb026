#pragma once
// Walks one track bar by bar, forward or backward: along the part's linked
// bars, or along a play order of score systems in which repeats and jumps
// are unrolled, so that a repeated bar yields its events twice, at two
// play times. Where the play order jumps, a bar marker comes before the
// bar's first (going backward: last) event. Bars without events are passed
// over unless a jump leads into them. A measure flagged repeat-last plays
// the events of the nearest earlier unflagged measure at its own times.

#include "MIDI/MidiIterator.h"

#include <memory>

namespace tv {

class CMidiTrack;
class CSystemSequence;

class CMidiTrackIterator : public IMidiIterator {
public:
    // Before the start, no bar. A null sequence follows the bar links.
    CMidiTrackIterator(BOOL bForward, CMidiTrack* pTrack, CSystemSequence* pSequence, BOOL bOwnsSequence);
    ~CMidiTrackIterator() override;
    CMidiTrackIterator(const CMidiTrackIterator&) = delete;
    CMidiTrackIterator& operator=(const CMidiTrackIterator&) = delete;

    void Seek(int nKind, int nTick) override;
    void SetDirectionAndSeek(BOOL bForward, int nKind, int nTick) override;
    BOOL Next() override;
    CMidiSystem* GetBar() const override { return m_pBar; }
    int GetTime(int nKind) const override;
    BOOL IsBeforeStart() const override { return m_bBeforeStart; }
    BOOL IsAtEnd() const override { return !m_bBeforeStart && m_pWalked == nullptr; }
    BOOL IsForward() const override { return m_bForward; }
    // A tick on the part's own bar starts: the bar found as without a
    // play order, then the first entry of its system in the play order.
    virtual void SeekToBar(int nKind, int nTick);
    virtual void SetDirectionAndSeekToBar(BOOL bForward, int nKind, int nTick);

    // Before the start turns into the end and back; a position stays.
    void SetDirection(BOOL bForward);
    // The bar walked just before the current one in this direction.
    CMidiSystem* GetPreviousBar() const;
    CMidiTrack* GetTrack() const { return m_pTrack; }
    CSystemSequence* GetSequence() const { return m_pSequence; }
    // -1 without a play order or before the first entry.
    int GetSequenceIndex() const { return m_nSequenceIndex; }
    // The play time where the current bar starts.
    int GetBarStart() const { return m_nBarStart; }

private:
    // The measure whose events the bar plays on this track: its own, or
    // for a repeat-last one the nearest earlier unflagged measure.
    CMidiMeasure* WalkedMeasureOf(CMidiSystem* pBar) const;
    // The bar of a play-order entry (null past the ends) or the linked one.
    CMidiSystem* BarAt(int nSequenceIndex) const;
    // Enters the next bar in the direction: false, cleared, at the end.
    BOOL EnterAdjacentBar();
    // Leaves everything empty at the end of the walk.
    BOOL FinishWalk();
    // Seek's steps once the bar is known: the cursor by the offset in the
    // bar, or the bar before (after) with the cursor at its edge.
    void PositionInBar(CMidiSystem* pBar, int nSequenceIndex, int nBarStart, int nKind, int nOffset);
    void ResetWalk();

    CMidiTrack* m_pTrack;
    CSystemSequence* m_pSequence;
    std::unique_ptr<CSystemSequence> m_pOwnedSequence;
    int m_nSequenceIndex = -1;
    CMidiSystem* m_pBar = nullptr;
    CMidiMeasure* m_pWalked = nullptr;
    // Index into the walked measure's events: the current event; the event
    // count (forward) or -1 (backward) past its edge.
    int m_nCursor = 0;
    BOOL m_bBeforeStart = TRUE;
    BOOL m_bForward;
    // The cursor already stands on the bar's first (last) event, after a
    // bar marker.
    BOOL m_bJumped = FALSE;
    int m_nBarStart = 0;
};

} // namespace tv
