#pragma once
// A MIDI part mirroring a test grid: a bar per system, a track per staff
// and a MIDI measure per score measure, each synchronised with its partner.

#include "../Score/ScoreTestModel.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"

#include <memory>

namespace tv::midi_test {

inline CMidiPart* MirrorGrid(CMidi& midi, scoretest::TestGrid& grid, int nStaves, int nSystems)
{
    CMidiPart* pPart = midi.AddPart(0);
    pPart->SyncWith(&grid.part);
    for (int k = 0; k < nSystems; ++k)
        pPart->AddBar(900 + k, k, FALSE)->SyncWith(grid.System(k));
    for (int s = 0; s < nStaves; ++s) {
        auto pOwned = std::make_unique<CMidiTrack>(800 + s, FALSE);
        CMidiTrack* pTrack = pOwned.get();
        pPart->AppendTrack(std::move(pOwned));
        pTrack->SyncWith(grid.Staff(s));
        for (int k = 0; k < nSystems; ++k) {
            pTrack->AppendMeasure(std::make_unique<CMidiMeasure>(700 + 10 * s + k), pPart->GetBarByIndex(k));
            pTrack->GetMeasureByIndex(k)->SyncWith(grid.Measure(s, k));
        }
    }
    return pPart;
}

} // namespace tv::midi_test
