#pragma once
// The playback of a trill line: each covered note alternates with the
// note a step above, speed notes per quarter, starting on the written
// note; the last note takes what the division leaves over.

#include "MIDI/MidiNoteGroup.h"

namespace tv {

class CNoteChunk;

class CMidiTrill : public CMidiNormalNoteAddingGroup {
public:
    explicit CMidiTrill(int nId) : CMidiNormalNoteAddingGroup(kindTrill, nId) {}
    // A trill of speed 0 leaves its notes as they are.
    void Render(CMidiMeasure* pMeasure) override;
};

// The key of the head's neighbour a step above (+1) or below (-1) with the
// accidental code.
int NeighbourKey(const CNoteChunk& head, int nStep, int nAccidental);

} // namespace tv
