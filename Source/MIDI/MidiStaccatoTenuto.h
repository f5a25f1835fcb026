#pragma once
// The staccato and tenuto marks of a stem: each head's MIDI note plays a
// percentage of its length, or its length plus a percentage. A tenuto note
// that outgrows its bar goes on in tied pieces the group owns; in the last
// bar of the track it stops at the bar line.

#include "MIDI/MidiNoteGroup.h"

namespace tv {

class CMidiStaccatoTenuto : public CMidiArticulationNoteAddingGroup {
public:
    CMidiStaccatoTenuto(int nId, BOOL bStaccato)
        : CMidiArticulationNoteAddingGroup(bStaccato ? kindStaccato : kindTenuto, nId)
    {
    }
    BOOL IsStaccato() const { return GetKind() == kindStaccato; }
    // Staccato: the stem's percent of the length; tenuto: the length plus
    // its percent. At least 1; -1 when the stem switches the mark off, or
    // without a stem.
    int GetSoundingLength(int nLength) const;
    // A note leaving takes the pieces the group made in its measure along.
    BOOL RemoveEvent(CMidiTrackEvent* pEvent) override;
    void Render(CMidiMeasure* pMeasure) override;
};

} // namespace tv
