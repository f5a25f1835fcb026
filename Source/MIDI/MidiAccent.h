#pragma once
// The accent marks of a stem (accent, strong accent, sforzato, sforzando):
// the note-on velocity of each head's MIDI note rises by a percentage of
// the head's own velocity.

#include "MIDI/MidiNoteGroup.h"

namespace tv {

class CMidiAccent : public CMidiArticulationGroup {
public:
    // nKind: kindSforzato to kindAccent.
    CMidiAccent(int nId, int nKind) : CMidiArticulationGroup(nKind, nId) {}
    // Percent the velocity rises by: the stem's accent strength for accents,
    // 30 for sforzato and sforzando whatever the stem says; -1 for an
    // accent whose strength is switched off, or without a stem.
    int GetVelocityRaise() const;
    // Starts from the head's velocity, so an accent replaces what a
    // crescendo rendered before it.
    void Render(CMidiMeasure* pMeasure) override;
};

} // namespace tv
