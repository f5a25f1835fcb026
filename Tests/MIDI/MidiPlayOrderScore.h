#pragma once
// A MIDI part that follows a score part of one staff, with tracks of its
// own, for the tests of walks along the play order: every system has a
// bar of 4/4, 480 ticks at the division of 120.

#include "../Score/GridTestSupport.h"
#include "../Score/ScoreTestModel.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Score/BarlineChunk.h"
#include "Score/System.h"

#include <memory>

namespace tv::midi_test {

class PlayOrderScore {
public:
    static constexpr int BAR_TICKS = 480;

    // The part's first track and nExtraTracks more, each with a measure in
    // every bar.
    PlayOrderScore(int nSystems, int nExtraTracks)
    {
        pPart = midi.AddPart(0);
        for (int t = 0; t < nExtraTracks; ++t)
            pPart->AppendTrack(std::make_unique<CMidiTrack>(0, FALSE));
        // The staff comes before the link, so that it gets no track of
        // its own; the bars follow the systems.
        grid.manager.CreateStaff(0, CStaff::kindNormal, 0);
        pPart->SyncWith(&grid.part);
        scoretest::BuildGrid(grid.manager, 0, nSystems);
        for (int k = 0; k < nSystems; ++k)
            grid.System(k)->SetLayoutParamRecorded(nullptr, CSystem::paramLockToTimeSignature, 1);
    }

    // |: systems nFrom to nTo :|
    void Repeat(int nFrom, int nTo)
    {
        grid.System(nFrom)->GetLeftBarline()->SetParam(nullptr, CBarlineChunk::paramKind,
                                                       CBarlineChunk::kindStartRepeat);
        grid.System(nTo)->GetRightBarline()->SetParam(nullptr, CBarlineChunk::paramKind, CBarlineChunk::kindEndRepeat);
    }

    CMidiMeasure* Measure(int nTrack, int nBar) const
    {
        return pPart->GetBarByIndex(nBar)->GetMeasureOfTrack(pPart->GetTrack(nTrack));
    }

    // A program change that names itself by its program.
    CMidiProgramChange* AddProgram(int nTrack, int nBar, int nOffset, int nProgram) const
    {
        auto pChange = std::make_unique<CMidiProgramChange>(0);
        pChange->SetProgram(nProgram);
        pChange->SetOffsets(nOffset, nOffset);
        return static_cast<CMidiProgramChange*>(Measure(nTrack, nBar)->AddEvent(std::move(pChange)));
    }

    CMidiNote* AddNote(int nTrack, int nBar, int nOffset, int nKey, int nLength) const
    {
        auto* pNote = static_cast<CMidiNote*>(
            Measure(nTrack, nBar)->AddEvent(std::make_unique<CMidiNote>(0, nKey, 100, nOffset, 1)));
        pPart->GetTrack(nTrack)->SetNoteDuration(pNote, nLength);
        return pNote;
    }

    CMidi midi;
    CMidiPart* pPart = nullptr;
    scoretest::TestGrid grid{0, 0};
};

} // namespace tv::midi_test
