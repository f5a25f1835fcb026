#pragma once
// The swing playback style: of two beamed eighth notes of a voice the first
// plays 4/3 of its length and the second starts that much later and plays
// 2/3 of its own, the 2:1 of swung eighths. Pairs form left to right per
// voice, across the bar line only when the earlier note ends there as
// written; tied notes and tuplets are never swung.

#include "MIDI/MidiStylesGroup.h"

namespace tv {

class CStemChunk;

class CStyleSwing : public CMidiStyle {
public:
    CStyleSwing() : CMidiStyle(kindSwing) {}
    // A beamed eighth-note stem in no tuplet.
    static BOOL Qualifies(const CDurationChunk* pChunk);
    void ApplyToMeasure(CMidiMeasure* pMeasure) override;
    void OnMeasureChanged(CMidiMeasure* pMeasure) override { InvalidateWithPrevious(pMeasure, Qualifies); }

private:
    // The pieces a lengthening split off belong to the style.
    void SwingPair(const CStemChunk& first, const CStemChunk& second);
};

} // namespace tv
