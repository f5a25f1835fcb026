#pragma once
// The playback group of an accelerando line: the notes under it, over
// whose span it steps the tempo from the line's begin to its end value.

#include "MIDI/MidiNoteGroup.h"

namespace tv {

class CMidiAccelerando : public CMidiNoteGroup {
public:
    explicit CMidiAccelerando(int nId) : m_nId(nId) {}
    int GetId() const { return m_nId; }

private:
    int m_nId;
};

} // namespace tv
