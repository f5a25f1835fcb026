#pragma once
// The playback group of a hairpin or crescendo line: the notes under it,
// whose note-on velocities it interpolates from the spanner's begin to its
// end velocity when a measure is rendered.

#include "MIDI/MidiNoteGroup.h"

namespace tv {

class CMidiCrescendo : public CMidiNoteGroup {
public:
    explicit CMidiCrescendo(int nId) : m_nId(nId) {}
    int GetId() const { return m_nId; }

private:
    int m_nId;
};

} // namespace tv
