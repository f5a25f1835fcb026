/*
 * Looks up, edits and stores the keys of a percussion map. The lookups and edits turn a line count
 * into a row through PercussionMapRow, and those that take a step code turn it into a position
 * first. Placing a key swaps entries instead of overwriting, and automatic mapping builds on that
 * to fit a set of used keys into one row. Reading accepts both the full map and the older single
 * row.
 */
#include "Score/PercussionMap.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace tv {

namespace {

// The default 5-line row; a row of fewer lines keeps the middle of it,
// the nine positions 8 .. 16 and a margin on each side that grows by two
// per line.
constexpr std::array<BYTE, PERCUSSION_MAP_POSITIONS> kDefaultFiveLineRow = {
    36, 61, 60, 63, 35, 37, 38, 42,
    46, 44, 45, 69, 49, 51, 53, 74, 54,
    55, 56, 76, 57, 75, 59, 79, 81,
};

// The middle line of a 5-line staff: its lines stand at positions 8, 10, 12, 14 and 16.
constexpr int kCentre = 12;

int PositionOfStep(int nStepCode)
{
    if (nStepCode < PERCUSSION_STEP_FIRST || nStepCode > PERCUSSION_STEP_LAST)
        return -1;
    return nStepCode - PERCUSSION_STEP_FIRST;
}

} // namespace

int PercussionMapRow(int nLines)
{
    // The remainder of a negative number is negative in C++: 0 lines gives -1, which becomes row
    // 4. Six lines wrap round to row 0.
    const int nRow = (nLines - 1) % PERCUSSION_MAP_ROWS;
    return nRow < 0 ? nRow + PERCUSSION_MAP_ROWS : nRow;
}

void InitDefaultPercussionMap(PercussionMap& map)
{
    std::memset(&map, 0, sizeof(map));
    for (int nRow = 0; nRow < PERCUSSION_MAP_ROWS; ++nRow) {
        // Row 0 fills positions 8 to 16, row 1 fills 6 to 18 and row 4 fills 0 to 24. The rest
        // stay 0 from the memset.
        const int nMargin = 2 * nRow;
        for (int i = 8 - nMargin; i <= 16 + nMargin; ++i)
            map.keys[nRow][i] = kDefaultFiveLineRow[static_cast<size_t>(i)];
    }
}

bool EqualPercussionMaps(const PercussionMap& a, const PercussionMap& b)
{
    return std::memcmp(&a, &b, sizeof(PercussionMap)) == 0;
}

int GetPercussionKey(const PercussionMap& map, int nLines, int nStepCode)
{
    const int nIndex = PositionOfStep(nStepCode);
    return nIndex < 0 ? 0 : map.keys[PercussionMapRow(nLines)][nIndex];
}

int FindPercussionStep(const PercussionMap& map, int nLines, int nKey)
{
    const BYTE* pRow = map.keys[PercussionMapRow(nLines)];
    // Key 0 is compared like any other, so it finds the lowest empty entry.
    for (int i = 0; i < PERCUSSION_MAP_POSITIONS; ++i) {
        if (pRow[i] == nKey)
            return PERCUSSION_STEP_FIRST + i;
    }
    return -1;
}

void SetPercussionKey(PercussionMap& map, int nLines, int nStepCode, int nKey)
{
    const int nIndex = PositionOfStep(nStepCode);
    if (nIndex >= 0)
        map.keys[PercussionMapRow(nLines)][nIndex] = static_cast<BYTE>(nKey);
}

void PlacePercussionKey(PercussionMap& map, int nLines, int nIndex, int nKey)
{
    if (nIndex < 0 || nIndex >= PERCUSSION_MAP_POSITIONS)
        return;
    BYTE* pRow = map.keys[PercussionMapRow(nLines)];
    BYTE* pEnd = pRow + PERCUSSION_MAP_POSITIONS;
    // Moving key 38 from position 6 to position 12 of the default 5-line row puts the 49 that
    // stood there at 6. The old entry must be saved this way before the position is overwritten.
    BYTE* pOld = std::find(pRow, pEnd, static_cast<BYTE>(nKey));
    if (pOld != pEnd)
        *pOld = pRow[nIndex];
    pRow[nIndex] = static_cast<BYTE>(nKey);
}

int AutoMapPercussionKeys(PercussionMap& map, const bool used[256])
{
    std::vector<int> keys;
    for (int nKey = 0; nKey < 256; ++nKey) {
        if (used[nKey])
            keys.push_back(nKey);
    }

    // Small sets go onto the positions of a 1- to 3-line staff.
    struct Layout {
        int nLines;
        std::vector<int> positions;
    };
    static const Layout kLayouts[] = {
        {1, {12}},
        {2, {10, 14}},
        {3, {10, 12, 14}},
        {3, {10, 11, 12, 14}},
        {3, {10, 11, 12, 13, 14}},
        {2, {9, 10, 11, 13, 14, 15}},
    };
    const size_t nUsed = keys.size();
    if (nUsed >= 1 && nUsed <= std::size(kLayouts)) {
        // Indexed by the number of keys less one. The keys are in ascending order, so 36 and 38
        // get a 2-line staff with 36 at position 10 and 38 at 14. As the keys differ, a later swap
        // cannot move one already placed.
        const Layout& layout = kLayouts[nUsed - 1];
        for (size_t i = 0; i < nUsed; ++i)
            PlacePercussionKey(map, layout.nLines, layout.positions[i], keys[i]);
        return layout.nLines;
    }

    // Otherwise a 5-line staff: keys missing from its row go to the free
    // position nearest the centre, trying above before below.
    constexpr int nLines = 5;
    BYTE* pRow = map.keys[PercussionMapRow(nLines)];
    for (int nKey : keys) {
        if (std::find(pRow, pRow + PERCUSSION_MAP_POSITIONS, static_cast<BYTE>(nKey)) != pRow + PERCUSSION_MAP_POSITIONS)
            continue;
        bool bPlaced = false;
        for (int l = 0; l < 12 && !bPlaced; ++l) {
            // Tries 12, then 13, 11, 14, 10 and so on outwards.
            for (int nIndex : {kCentre + l, kCentre - l}) {
                // An entry is free unless it holds a used key.
                if (!used[pRow[nIndex]]) {
                    PlacePercussionKey(map, nLines, nIndex, nKey);
                    bPlaced = true;
                    break;
                }
            }
        }
    }
    return nLines;
}

BOOL WritePercussionMap(const PercussionMap& map, CZuzWriter& writer)
{
    BOOL bWritten = TRUE;
    // The write stands before the && so that a failed byte does not keep the following ones from
    // being tried.
    for (const auto& row : map.keys) {
        for (BYTE byKey : row)
            bWritten = writer.WriteValue(&byKey, 1) && bWritten;
    }
    return bWritten;
}

BOOL ReadPercussionMap(PercussionMap& map, CZuzReader& reader)
{
    if (reader.GetVersion() >= ZUZ_VERSION_FULL_PERCUSSION_MAP) {
        // Read into a local first, so that a failed read leaves the caller's map as it was.
        PercussionMap read;
        if (!reader.CopyBytes(&read, sizeof(read)))
            return FALSE;
        map = read;
        return TRUE;
    }
    BYTE row[PERCUSSION_MAP_POSITIONS];
    if (!reader.CopyBytes(row, sizeof(row)))
        return FALSE;
    // The other four rows keep what the caller had in them.
    std::memcpy(map.keys[PercussionMapRow(5)], row, sizeof(row));
    return TRUE;
}

} // namespace tv
