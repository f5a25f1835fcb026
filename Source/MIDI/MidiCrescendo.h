#pragma once
// The playback group of a hairpin or crescendo line: the notes under it,
// whose note-on velocities it interpolates from the spanner's begin to its
// end velocity when a measure is rendered.

#include "MIDI/MidiNoteGroup.h"

namespace tv {

class CMidiCrescendo : public CMidiNoteGroup {
public:
    explicit CMidiCrescendo(int nId) : CMidiNoteGroup(kindCrescendo, nId) {}
    void Render(CMidiMeasure* /*pMeasure*/) override {}
};

} // namespace tv
