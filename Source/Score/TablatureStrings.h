#pragma once
// The choice of strings and frets for the notes of a tablature chord: the
// notes, lowest first, go on strings of strictly increasing index (string 0
// is the lowest), and the cheapest such placement wins.

#include <climits>
#include <vector>

namespace tv {

class COperationManager;
class CTabulatureStemChunk;

// A string without a note. Not -1: a note one semitone below its string's
// open pitch has fret -1 and must cost as such.
constexpr int NO_FRET = INT_MIN;

struct tagStringChoice {
    // Per note, in the order given.
    std::vector<int> strings;
    std::vector<int> frets;
    int nCost = 0;
};

// The frets per string (NO_FRET: no note there) at hand position nHand: 10000
// per negative fret, 1000 per fret above the string's limit, the distance
// from the hand and the fret itself per note; the span of the fingered
// frets times 100 when it is above 3, and the lowest fingered fret.
int GetTablatureStringCost(const std::vector<int>& frets, int nHand);

// The cheapest placement of the pitches (ascending) on strings of the given
// open pitches (lowest string first); the first one found on ties, which
// keeps lower notes on lower strings. A note below the open pitch of its
// string keeps its negative fret there. Empty when there are more notes
// than strings.
tagStringChoice ChooseTablatureStrings(const std::vector<int>& pitches, const std::vector<int>& openPitches,
                                       int nHand);

// Places the chord's fret numbers anew by their sounding keys, at hand
// position nHand (below 0: the lowest fret of the staff's previous
// tablature chord). Fret numbers the strings cannot hold go first: those
// the staff cannot sound, then the highest. A fret number the placement
// would give a negative fret keeps its string and fret. Recorded in the
// caller's step. Nothing on a staff without strings.
void AssignTablatureStrings(COperationManager* pRecorder, CTabulatureStemChunk* pStem, int nHand);

} // namespace tv
