#pragma once
// The playback of a slur: each slurred note lengthens by the slur's legato
// percentage into the next one, never past the end of the slur's last
// note. Pieces that carry a note over a bar line belong to the group.

#include "MIDI/MidiNoteGroup.h"

namespace tv {

class CMidiSlur : public CMidiNormalNoteAddingGroup {
public:
    explicit CMidiSlur(int nId) : CMidiNormalNoteAddingGroup(kindSlur, nId) {}
    // A note leaving takes the pieces the group made in its measure along.
    BOOL RemoveEvent(CMidiTrackEvent* pEvent) override;
    void Render(CMidiMeasure* pMeasure) override;
};

} // namespace tv
