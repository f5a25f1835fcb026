/*
 * Moves a cursor over one track's events on two levels, the bar and the event within the measure
 * the bar plays. Next steps inside that measure and turns to EnterAdjacentBar at its edge, which
 * finds the following bar with something to yield. Both seeks reset the walk, find a bar and let
 * PositionInBar set the cursor so that the following Next yields the first event wanted.
 * m_bBeforeStart and m_pWalked together tell three states apart: before the start, in a bar, at
 * the end.
 */
#include "MIDI/MidiTrackIterator.h"

#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackEvent.h"
#include "Score/SystemSequence.h"

#include <climits>

namespace tv {

CMidiTrackIterator::CMidiTrackIterator(BOOL bForward, CMidiTrack* pTrack, CSystemSequence* pSequence,
                                       BOOL bOwnsSequence)
    : m_pTrack(pTrack), m_pSequence(pSequence), m_bForward(bForward)
{
    // With ownership the sequence is deleted along with the iterator; m_pSequence serves for
    // access in both cases.
    if (bOwnsSequence)
        m_pOwnedSequence.reset(pSequence);
}

// Defaulted here because the header only forward-declares CSystemSequence, and unique_ptr needs
// the complete type to delete it.
CMidiTrackIterator::~CMidiTrackIterator() = default;

CMidiMeasure* CMidiTrackIterator::WalkedMeasureOf(CMidiSystem* pBar) const
{
    CMidiMeasure* pOwn = pBar->GetMeasureOfTrack(m_pTrack);
    if (pOwn == nullptr || !pOwn->IsRepeatLast())
        return pOwn;
    for (CMidiMeasure* pEarlier = pOwn->GetPrev(); pEarlier != nullptr; pEarlier = pEarlier->GetPrev()) {
        if (!pEarlier->IsRepeatLast())
            return pEarlier;
    }
    // A flagged measure with no unflagged one before it falls back to its own events.
    return pOwn;
}

CMidiSystem* CMidiTrackIterator::BarAt(int nSequenceIndex) const
{
    return m_pSequence != nullptr ? m_pSequence->MidiBarAt(nSequenceIndex) : nullptr;
}

// Direction, track and sequence survive the reset, so a following Next starts from the first bar,
// or from the last going backward.
void CMidiTrackIterator::ResetWalk()
{
    m_bBeforeStart = TRUE;
    m_pBar = nullptr;
    m_pWalked = nullptr;
    m_nSequenceIndex = -1;
    m_nCursor = 0;
    m_bJumped = FALSE;
    m_nBarStart = 0;
    ClearPosition();
}

// The end differs from the state before the start only in m_bBeforeStart. Returning FALSE lets
// callers end their own step with this call.
BOOL CMidiTrackIterator::FinishWalk()
{
    ResetWalk();
    m_bBeforeStart = FALSE;
    return FALSE;
}

// Works on local copies of the index and bar start and writes the members once a bar qualifies, or
// clears them through FinishWalk.
BOOL CMidiTrackIterator::EnterAdjacentBar()
{
    const int nStep = m_bForward ? 1 : -1;
    CMidiSystem* pOld = m_pBar;
    BOOL bStarted = pOld != nullptr;
    // The index starts one place outside the sequence, so the first step lands on entry 0 going
    // forward and on the last entry going backward.
    int nIndex = bStarted ? m_nSequenceIndex : m_bForward ? -1 : (m_pSequence != nullptr ? m_pSequence->GetCount() : 0);
    int nBarStart = m_nBarStart;
    // Going forward the old bar's length is added before the step; going backward the new bar's
    // length is subtracted once it is known. From a bar at 1920 lasting 1920 the next starts at
    // 3840, while a previous bar of 1440 starts at 480.
    if (m_bForward && pOld != nullptr)
        nBarStart += pOld->GetLength();
    BOOL bJump = FALSE;
    for (;;) {
        CMidiSystem* pNew = nullptr;
        if (m_pSequence != nullptr) {
            nIndex += nStep;
            if (nIndex < 0 || nIndex >= m_pSequence->GetCount())
                return FinishWalk();
            pNew = m_pSequence->MidiBarAt(nIndex);
            // An entry without a bar lasts no time.
            if (pNew == nullptr)
                continue;
            if (!bStarted)
                nBarStart = m_pSequence->SumSystemTicks(nIndex);
        } else {
            CMidiPart* pPart = m_pTrack->GetPart();
            if (pOld != nullptr)
                pNew = m_bForward ? pOld->GetNext() : pOld->GetPrev();
            else if (pPart != nullptr)
                pNew = m_bForward ? pPart->GetFirstSystem() : pPart->GetLastSystem();
            if (pNew == nullptr)
                return FinishWalk();
            if (!bStarted)
                nBarStart = pNew->GetStartTick();
        }
        // The comparison is with the last bar passed, even one without events. Once set, bJump
        // stays set until a bar with a measure is entered, so a jump is not lost on the way. In a
        // play order 1, 2, 1 the second step jumps, as bar 1 is not linked after bar 2. Without a
        // sequence pNew is the linked neighbour itself, so no jump arises.
        if (pOld != nullptr && pNew != (m_bForward ? pOld->GetNext() : pOld->GetPrev()))
            bJump = TRUE;
        if (!m_bForward && bStarted)
            nBarStart -= pNew->GetLength();
        bStarted = TRUE;
        pOld = pNew;
        CMidiMeasure* pWalked = WalkedMeasureOf(pNew);
        if (pWalked == nullptr || (pWalked->GetEventCount() == 0 && !bJump)) {
            if (m_bForward)
                nBarStart += pNew->GetLength();
            continue;
        }
        m_pBar = pNew;
        m_nSequenceIndex = m_pSequence != nullptr ? nIndex : -1;
        m_pWalked = pWalked;
        m_nBarStart = nBarStart;
        m_bBeforeStart = FALSE;
        // In an empty measure reached by a jump this gives 0 forward and -1 backward, both past
        // the edge, so the Next after the marker leaves the bar.
        m_nCursor = m_bForward ? 0 : pWalked->GetEventCount() - 1;
        m_bJumped = bJump;
        CMidiMeasure* pOwn = pNew->GetMeasureOfTrack(m_pTrack);
        // The marker is a position with a measure but no event. The measure passed is the bar's
        // own, even when the events come from an earlier one.
        if (bJump)
            Set(nullptr, pOwn, nStep);
        else
            Set(pWalked->GetEvent(m_nCursor), pOwn, nStep);
        return TRUE;
    }
}

BOOL CMidiTrackIterator::Next()
{
    // At the end Next keeps answering FALSE until a seek or a change of direction.
    if (m_pWalked == nullptr)
        return m_bBeforeStart ? EnterAdjacentBar() : FALSE;
    m_bBeforeStart = FALSE;
    const int nCount = m_pWalked->GetEventCount();
    const auto pastEdge = [this, nCount] { return m_bForward ? m_nCursor >= nCount : m_nCursor < 0; };
    // PositionInBar and SetDirection may leave the cursor past the edge on purpose; it must not be
    // moved further then.
    if (pastEdge())
        return EnterAdjacentBar();
    // After a bar marker the cursor already stands on an event not yet yielded, and a step would
    // skip it.
    if (!m_bJumped)
        m_nCursor += m_bForward ? 1 : -1;
    m_bJumped = FALSE;
    if (pastEdge())
        return EnterAdjacentBar();
    Set(m_pWalked->GetEvent(m_nCursor), m_pBar->GetMeasureOfTrack(m_pTrack), m_bForward ? 1 : -1);
    return TRUE;
}

// Times follow the walk: before the start lies ahead of every event in the current direction, the
// end behind every one, so the two limits swap going backward.
int CMidiTrackIterator::GetTime(int nKind) const
{
    if (m_bBeforeStart)
        return m_bForward ? INT_MIN : INT_MAX;
    if (m_pWalked == nullptr)
        return m_bForward ? INT_MAX : INT_MIN;
    // Offsets are relative to the bar, so an event at offset 480 in a bar played at 0 and again at
    // 3840 answers 480 and then 4320.
    if (const CMidiTrackEvent* pEvent = GetEvent())
        return m_nBarStart + pEvent->GetOffset(nKind);
    // Without an event, as on a bar marker, the time is that of the edge through which the walk
    // enters the bar.
    return m_bForward ? m_nBarStart : m_nBarStart + m_pBar->GetLength();
}

// Leaves the iterator just short of the target, so callers get the first event from Next. Where no
// bar is found it stays before the start.
void CMidiTrackIterator::Seek(int nKind, int nTick)
{
    ResetWalk();
    if (nTick < 0)
        return;
    if (m_pSequence != nullptr) {
        if (m_pSequence->IsEmpty())
            return;
        // Going backward, a tick on a bar start belongs to the bar ending there: with bars of
        // 1920, tick 1920 is looked up as 1919 and finds the first bar.
        const int nIndex = m_pSequence->IndexAtTick(m_bForward ? nTick : nTick - 1);
        CMidiSystem* pBar = BarAt(nIndex);
        if (pBar == nullptr)
            return;
        const int nBarStart = m_pSequence->SumSystemTicks(nIndex);
        PositionInBar(pBar, nIndex, nBarStart, nKind, nTick - nBarStart);
        return;
    }
    const CMidiPart* pPart = m_pTrack->GetPart();
    CMidiSystem* pBar = pPart != nullptr ? pPart->FindBarContaining(nTick, m_bForward) : nullptr;
    if (pBar != nullptr)
        PositionInBar(pBar, -1, pBar->GetStartTick(), nKind, nTick - pBar->GetStartTick());
}

// Here nTick counts along the part's written bars, whereas Seek with a sequence takes play time.
void CMidiTrackIterator::SeekToBar(int nKind, int nTick)
{
    ResetWalk();
    const CMidiPart* pPart = m_pTrack->GetPart();
    if (nTick < 0 || pPart == nullptr)
        return;
    if (m_pSequence == nullptr) {
        CMidiSystem* pBar = pPart->FindBarContaining(nTick, m_bForward);
        if (pBar != nullptr)
            PositionInBar(pBar, -1, pBar->GetStartTick(), nKind, nTick - pBar->GetStartTick());
        return;
    }
    // The bar that holds the tick in both directions: going forward, the
    // bar before a bar start may be followed by a repeat in the play order,
    // not by the bar sought.
    CMidiSystem* pBar = pPart->FindBarContaining(nTick, FALSE);
    if (pBar == nullptr)
        return;
    const int nIndex = m_pSequence->IndexOfSystem(pBar->GetScoreSystem(), m_bForward, !m_bForward);
    CMidiSystem* pEntryBar = BarAt(nIndex);
    if (pEntryBar == nullptr)
        return;
    int nOffset = nTick - pBar->GetStartTick();
    // An offset measured in pBar has no meaning in another bar, so the entry bar is taken from the
    // edge where the walk enters it.
    if (pEntryBar != pBar)
        nOffset = m_bForward ? 0 : pEntryBar->GetLength();
    // From here on times count in play order: a bar written at 3840 whose entry starts at 7680 is
    // placed at 7680.
    PositionInBar(pEntryBar, nIndex, m_pSequence->SumSystemTicks(nIndex), nKind, nOffset);
}

void CMidiTrackIterator::PositionInBar(CMidiSystem* pBar, int nSequenceIndex, int nBarStart, int nKind, int nOffset)
{
    CMidiMeasure* pWalked = WalkedMeasureOf(pBar);
    if (pWalked == nullptr)
        return;
    const int nStep = m_bForward ? 1 : -1;
    const int nCount = pWalked->GetEventCount();
    int nFound = -1;
    // Forward keeps the last event before the offset, backward the first at or after it. With
    // offsets 0, 480, 480, 960 and a seek to 480, forward stops on index 0 and Next yields index
    // 1; backward stops on index 1 and Next yields index 0. Events on the tick itself are thus
    // included forward and left out backward.
    for (int i = 0; i < nCount; ++i) {
        const int nEventOffset = pWalked->GetEvent(i)->GetOffset(nKind);
        if (m_bForward && nEventOffset < nOffset)
            nFound = i;
        if (!m_bForward && nEventOffset >= nOffset) {
            nFound = i;
            break;
        }
    }
    m_pBar = pBar;
    m_nSequenceIndex = nSequenceIndex;
    m_nBarStart = nBarStart;
    m_pWalked = pWalked;
    if (nFound >= 0) {
        m_nCursor = nFound;
        Set(pWalked->GetEvent(nFound), pBar->GetMeasureOfTrack(m_pTrack), nStep);
        return;
    }
    // Nothing before (after) the offset: Next enters this bar from its edge.
    m_nCursor = m_bForward ? -1 : nCount;
    // In an empty bar Next's single step carries the cursor past the edge and on to the adjacent
    // bar.
    if (nCount == 0)
        return;
    // Entering it from the bar before (after) it lets Next yield the bar
    // marker of a jump into it.
    CMidiSystem* pAdjacent = nullptr;
    if (m_pSequence != nullptr)
        pAdjacent = BarAt(nSequenceIndex - nStep);
    else
        pAdjacent = m_bForward ? pBar->GetPrev() : pBar->GetNext();
    CMidiMeasure* pAdjacentWalked = pAdjacent != nullptr ? WalkedMeasureOf(pAdjacent) : nullptr;
    if (pAdjacent == nullptr) {
        // Past the ends of the walk: the next Next starts from the first
        // (last) bar.
        ResetWalk();
        return;
    }
    if (pAdjacentWalked == nullptr)
        return;
    m_pBar = pAdjacent;
    m_nSequenceIndex = m_pSequence != nullptr ? nSequenceIndex - nStep : -1;
    // EnterAdjacentBar adds or subtracts the same length again, so the bar sought gets back
    // exactly nBarStart.
    m_nBarStart = m_bForward ? nBarStart - pAdjacent->GetLength() : nBarStart + pBar->GetLength();
    m_pWalked = pAdjacentWalked;
    m_nCursor = m_bForward ? pAdjacentWalked->GetEventCount() : -1;
}

void CMidiTrackIterator::SetDirectionAndSeek(BOOL bForward, int nKind, int nTick)
{
    // The direction must be set first, because Seek reads it to choose the bar and the event.
    SetDirection(bForward);
    Seek(nKind, nTick);
}

void CMidiTrackIterator::SetDirectionAndSeekToBar(BOOL bForward, int nKind, int nTick)
{
    SetDirection(bForward);
    SeekToBar(nKind, nTick);
}

void CMidiTrackIterator::SetDirection(BOOL bForward)
{
    // Negating both sides compares truth values, as a BOOL may hold any nonzero number for true.
    if (!bForward == !m_bForward)
        return;
    m_bForward = bForward;
    // What lies before the start in one direction is the end in the other.
    if (m_bBeforeStart) {
        FinishWalk();
        return;
    }
    if (m_pWalked == nullptr) {
        ResetWalk();
        return;
    }
    // On a bar marker the cursor stands on the bar's first (last) event,
    // not yet yielded: in the new direction the walk leaves the bar.
    if (m_bJumped) {
        m_bJumped = FALSE;
        // Next finds this cursor past the edge and leaves at once. m_nBarStart needs no change, as
        // it is the bar's start in both directions.
        m_nCursor = bForward ? m_pWalked->GetEventCount() : -1;
    }
}

CMidiSystem* CMidiTrackIterator::GetPreviousBar() const
{
    if (m_pBar == nullptr)
        return nullptr;
    // The neighbouring entry counts even if its bar has no events and Next passed over it; outside
    // the sequence the answer is null.
    if (m_pSequence != nullptr)
        return BarAt(m_nSequenceIndex + (m_bForward ? -1 : 1));
    return m_bForward ? m_pBar->GetPrev() : m_pBar->GetNext();
}

} // namespace tv
