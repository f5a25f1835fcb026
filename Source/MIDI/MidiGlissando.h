#pragma once
// The playback of a glissando: the start note plays for one slot, then
// every key strictly between it and the end note for about a slot each,
// so that the slide reaches the end note's start (half the end note
// earlier when the end note starts a further glissando). The velocity
// moves from the start note's towards the end note's.

#include "MIDI/MidiNoteGroup.h"

namespace tv {

class CMidiGlissando : public CMidiNormalNoteAddingGroup {
public:
    explicit CMidiGlissando(int nId) : CMidiNormalNoteAddingGroup(kindGlissando, nId) {}
    // A note leaving takes every added note along; the next render makes
    // them again.
    BOOL RemoveEvent(CMidiTrackEvent* pEvent) override;
    // A slide of no positive length after the halving leaves the notes as
    // they are.
    void Render(CMidiMeasure* pMeasure) override;
    void OnMeasureChanged(CMidiMeasure* /*pMeasure*/) override { InvalidateMeasures(); }
    // Of the start head's MIDI note; 0 without one.
    int GetStartTime() const override;
};

} // namespace tv
