#pragma once
// Rhythm for a recognised tablature staff from the notation staff above it,
// which plays the same music: the two staves' chords are matched measure by
// measure on their pitch classes, and when enough measures agree the
// tablature chords take voices, note values, dots, beams and tuplets from
// their partners. Changes are direct, without undo. One transfer serves one
// staff pair, so a beam or tuplet that spans measures maps to one object.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/EventChord.h"

#include <map>
#include <vector>

namespace tv {

class CBeamChunkData;
class CDurationChunk;
class CNoteBaseChunk;
class CStaff;
class CTupletChunkData;

class TabRhythmTransfer {
public:
    // Builds the chord lists on the first call; FALSE, changing nothing,
    // when too few measures agree.
    BOOL Run(CStaff* pTablature, CStaff* pNotation);
    // More than half of the tablature staff's measures agree with the
    // notation staff; pairs the matching chords on the way.
    BOOL Analyse();
    // Chords not yet paired whose lowest or highest notes share a pitch
    // class (for one or two keys), or whose keys differ in at most a third
    // of their pitch classes; a match pairs them.
    static BOOL ChordsMatch(EventChord& a, EventChord& b);
    // Every paired tablature chord of the measure takes what its partner
    // has, key group by key group.
    void TransferMeasure(int nMeasure);

private:
    // Walks both lists from the front (back) while chords match, letting
    // the longer list skip one chord on the first mismatch; adds the
    // matches to nMatched.
    static void MatchPass(std::vector<EventChord>& a, std::vector<EventChord>& b, int n, BOOL bBackward,
                          int& nMatched);
    static BOOL MeasureAgrees(std::vector<EventChord>& a, std::vector<EventChord>& b);
    void TransferNote(CNoteBaseChunk& tab, const CNoteBaseChunk& notation);
    // The fret number goes to voice 1 of its event, alone with its chord
    // when it can.
    void MoveToSecondVoice(CNoteBaseChunk& tab, const CDurationChunk& source);
    CBeamChunkData* MapBeam(const CBeamChunkData& source);
    void MapTuplet(const CTupletChunkData& source, CDurationChunk& target);

    CStaff* m_pTablature = nullptr;
    CStaff* m_pNotation = nullptr;
    BOOL m_bBuilt = FALSE;
    std::vector<std::vector<EventChord>> m_tabChords;
    std::vector<std::vector<EventChord>> m_notationChords;
    // Notation beam and tuplet ids to what was made for them here.
    std::map<int, CBeamChunkData*> m_beams;
    std::map<int, CTupletChunkData*> m_tuplets;
};

} // namespace tv
