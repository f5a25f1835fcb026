#pragma once
// The playback group of an accelerando line: the notes under it, over
// whose span it steps the tempo from the line's begin to its end value
// with tempo events of its own.

#include "MIDI/MidiNoteGroup.h"

namespace tv {

class CMidiAccelerando : public CMidiNormalEventAddingGroup {
public:
    explicit CMidiAccelerando(int nId) : CMidiNormalEventAddingGroup(kindAccelerando, nId) {}
    void Render(CMidiMeasure* /*pMeasure*/) override {}
};

} // namespace tv
