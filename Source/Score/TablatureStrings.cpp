#include "Score/TablatureStrings.h"

#include "Score/Measure.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

constexpr int NEGATIVE_FRET_COST = 10000;
constexpr int HIGH_FRET_COST = 1000;
constexpr int SPAN_COST = 100;
// A span the hand reaches without moving.
constexpr int EASY_SPAN = 3;
// The line count comes from the file; the placements tried grow with the
// number of strings.
constexpr int MAX_STRINGS = 16;

// The highest fret each string is played at comfortably.
int GetFretLimit(int nString)
{
    if (nString <= 1)
        return 12;
    return nString == 2 ? 14 : 24;
}

// The lowest fret of the first tablature chord before the event; 0 when
// there is none or it lies above the frets.
int GetPreviousHandPosition(const CTabulatureStemChunk& stem)
{
    const CVerticalEventChunk* pEvent = stem.GetVerticalEvent();
    for (pEvent = pEvent != nullptr ? pEvent->GetPreviousEvent(FALSE, FALSE) : nullptr; pEvent != nullptr;
         pEvent = pEvent->GetPreviousEvent(FALSE, FALSE)) {
        for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
            if (const auto* pPrevious = TagCast<CTabulatureStemChunk>(pEvent->GetVoiceChunk(nSlot))) {
                const int nHand = pPrevious->GetLowestFret();
                return nHand <= CTabulatureNoteChunk::MAX_PLACED_FRET ? nHand : 0;
            }
        }
    }
    return 0;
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

void AssignTablatureStrings(COperationManager* pRecorder, CTabulatureStemChunk* pStem, int nHand)
{
    const CMeasure* pMeasure = pStem != nullptr ? pStem->GetMeasure() : nullptr;
    const int nStrings = pMeasure != nullptr ? std::clamp(pMeasure->GetStaffLineCount(), 0, MAX_STRINGS) : 0;
    if (nStrings == 0)
        return;
    if (nHand < 0)
        nHand = GetPreviousHandPosition(*pStem);
    std::vector<int> openPitches(static_cast<size_t>(nStrings));
    for (int nString = 0; nString < nStrings; ++nString)
        openPitches[static_cast<size_t>(nString)] = pMeasure->GetStringPitch(nString, 0);
    const int nLowest = openPitches.front();
    const int nHighest = openPitches.back() + CTabulatureNoteChunk::MAX_PLACED_FRET;
    // Keys the staff cannot sound sort last; equal keys higher string first.
    const auto sortKey = [&](const CTabulatureNoteChunk* pHead) {
        const int nKey = pHead->GetMidiKey(FALSE);
        return nKey < nLowest || nKey > nHighest ? INT_MAX : nKey;
    };
    std::vector<CTabulatureNoteChunk*> heads;
    pStem->CollectHeads(heads);
    std::stable_sort(heads.begin(), heads.end(), [&](const auto* pA, const auto* pB) {
        const int nA = sortKey(pA);
        const int nB = sortKey(pB);
        return nA != nB ? nA < nB : pA->GetString() > pB->GetString();
    });
    while (heads.size() > openPitches.size()) {
        if (!heads.back()->DeleteFromChord(pRecorder))
            return;
        heads.pop_back();
    }
    std::vector<int> pitches;
    for (const CTabulatureNoteChunk* pHead : heads)
        pitches.push_back(pHead->GetMidiKey(FALSE));
    const tagStringChoice choice = ChooseTablatureStrings(pitches, openPitches, nHand);
    for (size_t i = 0; i < choice.strings.size(); ++i) {
        // No string the chord leaves it can play the note: it keeps its
        // string and fret, and so its key.
        if (choice.frets[i] < 0)
            continue;
        heads[i]->ChangeParam(pRecorder, CTabulatureNoteChunk::paramFret, choice.frets[i]);
        heads[i]->ChangeParam(pRecorder, CTabulatureNoteChunk::paramString, choice.strings[i]);
    }
}

} // namespace tv
