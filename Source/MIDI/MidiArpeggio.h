#pragma once
// The playback of an arpeggio: the chord's notes start one after another,
// lowest first (highest first for a downward arpeggio), over spread / 128
// of the time to the end of its shortest note, and each keeps its end. An
// arpeggio drawn over several staves is one chain; its first member
// renders the notes of all of them.

#include "MIDI/MidiNoteGroup.h"

namespace tv {

class CArpeggioChunk;

class CMidiArpeggio : public CMidiNoteGroup {
public:
    static constexpr int DIRECTION_DOWN = 1;
    explicit CMidiArpeggio(int nId) : CMidiNoteGroup(kindArpeggio, nId) {}

    // The attached notes of every group of the chain, chain order first.
    void CollectChainNotes(std::vector<CMidiNote*>& notes) const;
    // The distinct measures of the chain's notes.
    void CollectMeasures(std::vector<CMidiMeasure*>& measures) const override;
    void Render(CMidiMeasure* pMeasure) override;
    void InvalidateMeasures() override;
    void OnMeasureChanged(CMidiMeasure* /*pMeasure*/) override { InvalidateMeasures(); }

private:
    const CArpeggioChunk* GetChunk() const;
};

} // namespace tv
