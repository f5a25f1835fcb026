#pragma once
// The ornaments of a stem that play around its highest note: a mordent
// (the note, its upper or lower neighbour, the note again, the first two
// an eighth of the note long each) and a turn (the note, the lower
// neighbour, the note, the upper neighbour, the note, a fifth each).

#include "MIDI/MidiNoteGroup.h"

#include <utility>
#include <vector>

namespace tv {

class CNoteChunk;

// The base of the two: the note it splits and how the chain goes on.
class CMidiStemOrnament : public CMidiArticulationNoteAddingGroup {
public:
    using CMidiArticulationNoteAddingGroup::CMidiArticulationNoteAddingGroup;
    void Render(CMidiMeasure* pMeasure) override;

protected:
    // The notes after the first as (key, length) for a note of nLength
    // ticks whose first note lasts the answered ticks; 0 or less leaves the
    // note as it is.
    struct Figure {
        int nFirst = 0;
        std::vector<std::pair<int, int>> rest;
    };
    virtual Figure MakeFigure(const CNoteChunk& head, int nKey, int nLength) const = 0;
    // The stem's upper and lower ornament accidentals.
    int GetOrnamentAccidental(BOOL bLower) const;
    void OnChunkChanged() override { DeleteAll(TRUE); }
};

class CMidiMordent : public CMidiStemOrnament {
public:
    CMidiMordent(int nId, BOOL bLower) : CMidiStemOrnament(bLower ? kindLowerMordent : kindUpperMordent, nId) {}
    BOOL IsLower() const { return GetKind() == kindLowerMordent; }

protected:
    Figure MakeFigure(const CNoteChunk& head, int nKey, int nLength) const override;
};

// The rest of the note after five fifths is not played.
class CMidiTurn : public CMidiStemOrnament {
public:
    explicit CMidiTurn(int nId) : CMidiStemOrnament(kindTurn, nId) {}

protected:
    Figure MakeFigure(const CNoteChunk& head, int nKey, int nLength) const override;
};

} // namespace tv
