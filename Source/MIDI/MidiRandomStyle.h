#pragma once
// The randomizer playback style: every note's start moves by up to the
// timing amount in ticks and its note-on velocity by up to the velocity
// amount in percent of 127, both drawn from the runtime's pseudo-random
// generator, which each new randomizer seeds from the clock. Small moves
// are likelier than large ones (the draw is squared); a note that would
// leave its bar stays, and tied pieces follow their note end to end.

#include "MIDI/MidiStylesGroup.h"

namespace tv {

class CMidiRandomStyle : public CMidiStyle {
public:
    static constexpr int DEFAULT_TIMING = 5;
    static constexpr int DEFAULT_VELOCITY = 15;
    CMidiRandomStyle(int nTimingAmount, int nVelocityAmount);

    int GetTimingAmount() const { return m_nTimingAmount; }
    int GetVelocityAmount() const { return m_nVelocityAmount; }
    void SetAmounts(int nTiming, int nVelocity);
    // Any stem.
    static BOOL Plays(const CDurationChunk* pChunk);
    void ApplyToMeasure(CMidiMeasure* pMeasure) override;
    void OnMeasureChanged(CMidiMeasure* pMeasure) override { InvalidateWithPrevious(pMeasure, Plays); }

private:
    // Moves and re-voices the note, then lays its tied pieces after it.
    void Randomize(CMidiNote& note, int nBarStart, int nBarLength);

    int m_nTimingAmount;
    int m_nVelocityAmount;
};

} // namespace tv
