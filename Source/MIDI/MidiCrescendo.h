#pragma once
// The playback group of a hairpin or crescendo line: the notes under it,
// whose velocities it ramps from the spanner's begin to its end velocity
// over their ticks when a measure is rendered. It is the one group that
// rewrites the written velocities too.

#include "MIDI/MidiNoteGroup.h"

namespace tv {

class CMidiCrescendo : public CMidiNoteGroup {
public:
    explicit CMidiCrescendo(int nId) : CMidiNoteGroup(kindCrescendo, nId) {}
    void Render(CMidiMeasure* pMeasure) override;
};

} // namespace tv
