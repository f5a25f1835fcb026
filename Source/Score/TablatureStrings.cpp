#include "Score/TablatureStrings.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

constexpr int NEGATIVE_FRET_COST = 10000;
constexpr int HIGH_FRET_COST = 1000;
constexpr int SPAN_COST = 100;
// A span the hand reaches without moving.
constexpr int EASY_SPAN = 3;

// The highest fret each string is played at comfortably.
int GetFretLimit(int nString)
{
    if (nString <= 1)
        return 12;
    return nString == 2 ? 14 : 24;
}

} // namespace

int GetTablatureStringCost(const std::vector<int>& frets, int nHand)
{
    int nCost = 0;
    int nLowest = INT_MAX;
    int nHighest = INT_MIN;
    for (size_t nString = 0; nString < frets.size(); ++nString) {
        const int nFret = frets[nString];
        if (nFret == NO_FRET)
            continue;
        if (nFret < 0)
            nCost += NEGATIVE_FRET_COST;
        if (nFret > GetFretLimit(static_cast<int>(nString)))
            nCost += HIGH_FRET_COST;
        nCost += std::abs(nHand - nFret) + nFret;
        if (nFret != 0) {
            nLowest = std::min(nLowest, nFret);
            nHighest = std::max(nHighest, nFret);
        }
    }
    if (nLowest == INT_MAX)
        return nCost;
    if (nHighest - nLowest > EASY_SPAN)
        nCost += (nHighest - nLowest) * SPAN_COST;
    return nCost + nLowest;
}

tagStringChoice ChooseTablatureStrings(const std::vector<int>& pitches, const std::vector<int>& openPitches,
                                       int nHand)
{
    tagStringChoice best;
    const size_t nNotes = pitches.size();
    const size_t nStrings = openPitches.size();
    if (nNotes > nStrings)
        return best;
    best.nCost = INT_MAX;
    // The strings of the notes, as an ascending combination advanced in
    // lexicographic order.
    std::vector<int> strings(nNotes);
    for (size_t i = 0; i < nNotes; ++i)
        strings[i] = static_cast<int>(i);
    for (;;) {
        std::vector<int> fretsPerString(nStrings, NO_FRET);
        std::vector<int> frets(nNotes);
        for (size_t i = 0; i < nNotes; ++i) {
            const size_t nString = static_cast<size_t>(strings[i]);
            frets[i] = pitches[i] - openPitches[nString];
            fretsPerString[nString] = frets[i];
        }
        const int nCost = GetTablatureStringCost(fretsPerString, nHand);
        if (nCost < best.nCost)
            best = {strings, frets, nCost};
        // The next combination: the last index that can still move up.
        size_t k = nNotes;
        while (k > 0 && strings[k - 1] == static_cast<int>(nStrings - nNotes + k - 1))
            --k;
        if (k == 0)
            break;
        ++strings[k - 1];
        for (size_t i = k; i < nNotes; ++i)
            strings[i] = strings[i - 1] + 1;
    }
    return best;
}

} // namespace tv
