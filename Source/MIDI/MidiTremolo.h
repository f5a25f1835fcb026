#pragma once
// Tremolos: a stem's tremolo mark repeats its highest note every
// quarter / 2^strokes ticks; a two-note tremolo alternates between its two
// notes at that rate, the second note itself taking the last place. Each
// repeat sounds two thirds of the rate, rounded. Strokes that leave less
// than a tick per repeat, or repeats of no length, leave the notes as
// written.

#include "MIDI/MidiNoteGroup.h"

namespace tv {

class CMidi;

// The repeat length and the sounding length of a repeat; false when the
// strokes leave no tick to play.
BOOL GetTremoloLengths(const CMidi* pMidi, int nStrokes, double& dRepeat, int& nSounding);

class CMidiTremolo : public CMidiArticulationNoteAddingGroup {
public:
    explicit CMidiTremolo(int nId) : CMidiArticulationNoteAddingGroup(kindTremolo, nId) {}
    void Render(CMidiMeasure* pMeasure) override;

protected:
    void OnChunkChanged() override { DeleteAll(TRUE); }
};

class CMidiAltTremolo : public CMidiNormalNoteAddingGroup {
public:
    explicit CMidiAltTremolo(int nId) : CMidiNormalNoteAddingGroup(kindAltTremolo, nId) {}
    // A note leaving takes every added note along; the next render makes
    // them again.
    BOOL RemoveEvent(CMidiTrackEvent* pEvent) override;
    void Render(CMidiMeasure* pMeasure) override;
    void OnMeasureChanged(CMidiMeasure* /*pMeasure*/) override { InvalidateMeasures(); }
};

} // namespace tv
