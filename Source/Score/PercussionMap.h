#pragma once
// The percussion map of a staff: for each line count 1 to 5, the General
// MIDI percussion key that a note head at each of 25 vertical positions
// stands for.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CZuzReader;
class CZuzWriter;

constexpr int PERCUSSION_MAP_ROWS = 5;
constexpr int PERCUSSION_MAP_POSITIONS = 25;
// Step codes of positions 0 and 24, in the stored form of note positions;
// position 8 is step 0, the bottom line of a 5-line staff.
constexpr int PERCUSSION_STEP_FIRST = 0x87FF8;
constexpr int PERCUSSION_STEP_LAST = PERCUSSION_STEP_FIRST + PERCUSSION_MAP_POSITIONS - 1;
// From this version on a stored map holds every row; before it only the
// 5-line row.
constexpr WORD ZUZ_VERSION_FULL_PERCUSSION_MAP = 576;

// Row r serves a staff of r + 1 lines; an entry is a key 0 .. 127, or 0 for
// no instrument.
struct PercussionMap {
    BYTE keys[PERCUSSION_MAP_ROWS][PERCUSSION_MAP_POSITIONS];
};
static_assert(sizeof(PercussionMap) == 125);

// The row of a line count, (lines - 1) mod 5 taken non-negative: a staff
// whose lines are all hidden (0 visible) uses the 5-line row.
int PercussionMapRow(int nLines);

// Clears the map and fills the General MIDI default rows.
void InitDefaultPercussionMap(PercussionMap& map);
bool EqualPercussionMaps(const PercussionMap& a, const PercussionMap& b);

// 0 for a step code outside the map.
int GetPercussionKey(const PercussionMap& map, int nLines, int nStepCode);
// The lowest step code whose entry is the key; -1 when the row lacks it.
int FindPercussionStep(const PercussionMap& map, int nLines, int nKey);
// A step code outside the map changes nothing.
void SetPercussionKey(PercussionMap& map, int nLines, int nStepCode, int nKey);
// Stores the key at the position so that it stands once in the row: where
// it stood before, the position's old entry takes its place.
void PlacePercussionKey(PercussionMap& map, int nLines, int nIndex, int nKey);
// Maps the used keys (flags by key number) into the row of the line count
// they fit and answers that count.
int AutoMapPercussionKeys(PercussionMap& map, const bool used[256]);

// 125 bytes, row 0 first.
BOOL WritePercussionMap(const PercussionMap& map, CZuzWriter& writer);
// The whole map from version 576 on, else only the 5-line row. A
// truncated map changes nothing.
BOOL ReadPercussionMap(PercussionMap& map, CZuzReader& reader);

} // namespace tv
