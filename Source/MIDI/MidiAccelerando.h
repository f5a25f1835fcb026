#pragma once
// The playback group of a tempo line (accelerando or ritardando): it steps
// the tempo in force where the line starts from the line's begin to its
// end percentage in ten steps, with tempo events of its own on the first
// track, and gives the starting tempo back at the last step when that
// lies in the bar where the line ends. Each bar renders only the steps
// that fall into it, its end included.

#include "MIDI/MidiNoteGroup.h"

namespace tv {

class CMidiTrack;

class CMidiAccelerando : public CMidiNormalEventAddingGroup {
public:
    explicit CMidiAccelerando(int nId) : CMidiNormalEventAddingGroup(kindAccelerando, nId) {}
    // The measures of the notes and, for each, the first track's measure
    // of its bar, where the tempo events live.
    void CollectMeasures(std::vector<CMidiMeasure*>& measures) const override;
    void Render(CMidiMeasure* pMeasure) override;

private:
    // Microseconds per quarter of the last tempo event of the track at or
    // before the tick that this group did not make; the document's first
    // tempo without one.
    int FindBaseTempo(const CMidiTrack& track, int nTick) const;
};

} // namespace tv
