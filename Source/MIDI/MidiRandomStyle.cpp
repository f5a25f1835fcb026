/*
 * Shifts the starts and velocities of a measure's notes by small random amounts for playback. The
 * pass walks the score measure's stems voice by voice and follows the heads to their MIDI notes.
 * The first piece of a note takes two draws, one for time and one for velocity, and its tied
 * pieces are then laid behind it. Written offsets are put back after a move, so only the played
 * positions shift.
 */
#include "MIDI/MidiRandomStyle.h"

#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiTrack.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/VerticalEventChunk.h"

#include <cstdlib>
#include <ctime>

namespace tv {

namespace {

// A draw of 0 .. 32767 mapped onto [-1, 1).
double DrawUnit()
{
    constexpr int RANGE = 32768;
    // The remainder keeps the draw in range where the runtime's generator reaches further: 0 gives
    // -1, 16384 gives 0 and 32767 just under 1.
    return (std::rand() % RANGE) * 2.0 / RANGE - 1;
}

} // namespace

CMidiRandomStyle::CMidiRandomStyle(int nTimingAmount, int nVelocityAmount)
    : CMidiStyle(kindRandom), m_nTimingAmount(nTimingAmount), m_nVelocityAmount(nVelocityAmount)
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

void CMidiRandomStyle::SetAmounts(int nTiming, int nVelocity)
{
    m_nTimingAmount = nTiming;
    m_nVelocityAmount = nVelocity;
}

BOOL CMidiRandomStyle::Plays(const CDurationChunk* pChunk)
{
    return IsA<CStemChunk>(pChunk) || IsA<CTabulatureStemChunk>(pChunk);
}

void CMidiRandomStyle::ApplyToMeasure(CMidiMeasure* pMeasure)
{
    const CMeasure* pScore = pMeasure != nullptr ? pMeasure->GetScoreMeasure() : nullptr;
    if (pScore == nullptr)
        return;
    std::vector<CVerticalEventChunk*> events;
    pScore->CollectVerticalEvents(events);
    for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
        for (const CVerticalEventChunk* pEvent : events) {
            const CDurationChunk* pChunk = pEvent->GetVoiceChunk(nSlot);
            if (pChunk == nullptr)
                continue;
            // A piece with a predecessor is skipped, because Randomize lays it behind the first
            // piece of its note; a draw of its own would break the chain.
            for (CMidiNote* pNote : CollectHeadNotes(*pChunk))
                if (pNote->GetMeasure() != nullptr && pNote->GetPrevPiece() == nullptr)
                    Randomize(*pNote, pMeasure->GetStartTick(), pMeasure->GetLength());
        }
    }
    SortAdded();
}

void CMidiRandomStyle::Randomize(CMidiNote& note, int nBarStart, int nBarLength)
{
    // Both draws come first, whatever the note then does.
    const double dTime = DrawUnit();
    const double dVelocity = DrawUnit();
    CMidiTrack* pTrack = note.GetTrack();
    // Squaring loses the sign, so it is put back, and the cast cuts toward zero: with amount 5 a
    // draw of -0.8 gives -3.2, a shift of -3 ticks.
    const int nShift = static_cast<int>((dTime >= 0 ? 1 : -1) * dTime * dTime * m_nTimingAmount);
    // A start moved before the bar's is mirrored into it.
    const int nOffset = std::abs(note.GetPlayedOffset() + nShift);
    // At or past the bar's length neither start nor velocity changes, though both draws are spent.
    if (pTrack != nullptr && nOffset < nBarLength) {
        const int nWrittenOffset = note.GetWrittenOffset();
        const int nOffVelocity = note.GetOffVelocity();
        pTrack->MoveEvent(&note, nBarStart + nOffset);
        // With amount 15 a draw of 0.8 gives 1.27 * 0.64 * 15 = 12.19, so 12 steps up; -0.8 gives
        // 12 down.
        const int nDelta = static_cast<int>(1.27 * dVelocity * dVelocity * m_nVelocityAmount);
        note.SetVelocity(ClampMidiData(note.GetVelocity() + (dVelocity > 0 ? nDelta : -nDelta)), FALSE);
        note.SetWrittenOffset(nWrittenOffset);
        note.SetOffVelocity(nOffVelocity, FALSE);
    }
    int nTick = note.GetAbsoluteTime() + note.GetPlayedDuration();
    // This runs even when the first piece stayed put. Each piece starts where the one before it
    // now ends and takes the first piece's velocity.
    for (CMidiNote* pPiece = note.GetNextPiece(); pPiece != nullptr && pTrack != nullptr; pPiece = pPiece->GetNextPiece()) {
        const int nWrittenOffset = pPiece->GetWrittenOffset();
        const int nOffVelocity = pPiece->GetOffVelocity();
        pTrack->MoveEvent(pPiece, nTick, TRUE);
        pPiece->SetVelocity(note.GetVelocity(), FALSE);
        pPiece->SetWrittenOffset(nWrittenOffset);
        pPiece->SetOffVelocity(nOffVelocity, FALSE);
        nTick = pPiece->GetAbsoluteTime() + pPiece->GetPlayedDuration();
    }
}

} // namespace tv
