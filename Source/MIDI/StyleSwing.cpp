/*
 * Swings one bar's beamed eighths by changing only their played timing. For each voice slot
 * ApplyToMeasure walks the bar's vertical events in order, keeping at most one waiting stem; when
 * the next qualifying stem directly follows it in the same beam, the two go to SwingPair. The walk
 * may start with a stem carried over from the previous bar. SortAdded runs once, after the last
 * slot.
 */
#include "MIDI/StyleSwing.h"

#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "Score/BeamChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/StemChunk.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>

namespace tv {

namespace {

constexpr int EIGHTH_NOTE = 5;

const CStemChunk* SwingStemOf(const CVerticalEventChunk* pEvent, int nSlot)
{
    const CDurationChunk* pChunk = pEvent->GetVoiceChunk(nSlot);
    return CStyleSwing::Qualifies(pChunk) ? TagCast<CStemChunk>(pChunk) : nullptr;
}

// The order counts: in a beam of stems A, B, C the pair (A, B) passes, while (B, A) and (A, C)
// fail. A stem of another length inside the beam therefore keeps the eighths around it apart.
BOOL AreBeamNeighbours(const CStemChunk& first, const CStemChunk& second)
{
    const CBeamChunkData* pBeam = first.GetBeam();
    if (pBeam == nullptr || pBeam != second.GetBeam())
        return FALSE;
    const std::vector<CDurationChunk*>& stems = pBeam->GetStems();
    const auto it = std::find(stems.begin(), stems.end(), &first);
    return it != stems.end() && it + 1 != stems.end() && *(it + 1) == &second;
}

// One tied head rules out the whole chord; heads without a MIDI note are passed over.
BOOL HasTiedHead(const CStemChunk& stem)
{
    for (int i = 0; i < stem.GetHeadCount(); ++i) {
        const CMidiNote* pNote = stem.GetHead(i)->GetMidiNote();
        if (pNote != nullptr && (pNote->GetPrevPiece() != nullptr || pNote->GetNextPiece() != nullptr))
            return TRUE;
    }
    return FALSE;
}

// The last stem of the previous bar may open a pair when its note plays as
// written and ends at this bar's line.
const CStemChunk* CarriedCandidate(const CMeasure& measure, int nSlot, int nBarStart)
{
    const CMeasure* pPrevious = measure.GetPreviousInStaff();
    if (pPrevious == nullptr)
        return nullptr;
    std::vector<CVerticalEventChunk*> events;
    pPrevious->CollectVerticalEvents(events);
    const CStemChunk* pStem = events.empty() ? nullptr : SwingStemOf(events.back(), nSlot);
    const CMidiNote* pNote = pStem != nullptr && pStem->GetHeadCount() > 0 ? pStem->GetHead(0)->GetMidiNote() : nullptr;
    // A stem already shortened as the second of a pair, say from 240 ticks to 160, fails the
    // equality and cannot open another pair. Only the first head is asked, on behalf of the whole
    // chord.
    if (pNote == nullptr || pNote->GetMeasure() == nullptr || pNote->GetPlayedDuration() != pNote->GetWrittenDuration()
        || pNote->GetAbsoluteTime() + pNote->GetPlayedDuration() != nBarStart)
        return nullptr;
    return pStem;
}

} // namespace

// OnMeasureChanged hands this same test to InvalidateWithPrevious, so a change here affects
// invalidation as well as pairing.
BOOL CStyleSwing::Qualifies(const CDurationChunk* pChunk)
{
    return IsA<CStemChunk>(pChunk) && pChunk->GetNoteValue() == EIGHTH_NOTE && pChunk->HasBeam()
           && pChunk->GetTupletCount() == 0;
}

void CStyleSwing::ApplyToMeasure(CMidiMeasure* pMeasure)
{
    const CMeasure* pScore = pMeasure != nullptr ? pMeasure->GetScoreMeasure() : nullptr;
    if (pScore == nullptr)
        return;
    std::vector<CVerticalEventChunk*> events;
    pScore->CollectVerticalEvents(events);
    for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
        const CStemChunk* pCandidate = CarriedCandidate(*pScore, nSlot, pMeasure->GetStartTick());
        for (const CVerticalEventChunk* pEvent : events) {
            const CStemChunk* pStem = SwingStemOf(pEvent, nSlot);
            if (pCandidate == nullptr || pStem == nullptr || !AreBeamNeighbours(*pCandidate, *pStem)) {
                pCandidate = pStem;
                continue;
            }
            if (!HasTiedHead(*pCandidate) && !HasTiedHead(*pStem))
                SwingPair(*pCandidate, *pStem);
            // The pair is used up even when a tie kept it from being swung, so stems A, B, C, D
            // pair as AB and CD, never BC.
            pCandidate = nullptr;
        }
    }
    SortAdded();
}

// With two notes of 240 ticks the first grows to 320, a shift of 80, and the second starts 80
// later and lasts 160, so the pair still ends at 480.
void CStyleSwing::SwingPair(const CStemChunk& first, const CStemChunk& second)
{
    int nShift = 0;
    for (int i = 0; i < first.GetHeadCount(); ++i) {
        CMidiNote* pNote = first.GetHead(i)->GetMidiNote();
        if (pNote == nullptr || pNote->GetMeasure() == nullptr)
            continue;
        const int nOld = pNote->GetPlayedDuration();
        // Multiplying first keeps the rounding loss below one tick: 100 gives 133, where dividing
        // first would give 132.
        const int nNew = nOld * 4 / 3;
        SetPlayedLength(*pNote, nNew);
        AdoptTiedPieces(*pNote, *this);
        nShift = nNew - nOld;
    }
    for (int i = 0; i < second.GetHeadCount(); ++i) {
        CMidiNote* pNote = second.GetHead(i)->GetMidiNote();
        if (pNote == nullptr || pNote->GetMeasure() == nullptr)
            continue;
        // The tick is built from the note's own measure, because the two stems of a pair can lie
        // in different bars.
        const int nTick = pNote->GetMeasure()->GetStartTick() + pNote->GetPlayedOffset() + nShift;
        PlacePlayed(*pNote, nTick, pNote->GetPlayedDuration() * 2 / 3);
        AdoptTiedPieces(*pNote, *this);
    }
}

} // namespace tv
