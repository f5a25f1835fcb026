/*
 * Tests the map from staff positions to percussion keys. It has one row of 25 positions for each
 * staff size from 1 to 5 lines, and 0 means no key. Lookups go both ways between steps and keys,
 * edits keep a key from standing twice where they can, and automatic mapping picks the staff size
 * from the keys in use. The last tests cover storage, including an older stream and a short one.
 */
#include "Score/PercussionMap.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace tv {
namespace {

using Row = std::array<int, PERCUSSION_MAP_POSITIONS>;

// The line count must be from 1 to 5, as it is used directly, without the wrapping that
// PercussionMapRow does.
Row RowOf(const PercussionMap& map, int nLines)
{
    Row row{};
    for (int i = 0; i < PERCUSSION_MAP_POSITIONS; ++i)
        row[static_cast<size_t>(i)] = map.keys[nLines - 1][i];
    return row;
}

PercussionMap DefaultMap()
{
    PercussionMap map;
    InitDefaultPercussionMap(map);
    return map;
}

TEST(PercussionMap, DefaultRowsAreTheGeneralMidiTable)
{
    // A row for n lines is filled from position 10 - 2n to 14 + 2n, so one line uses 8 to 16 and
    // five lines use all of 0 to 24. A key keeps its position in every row that has it; 49 is at
    // the centre, 12, in each.
    const Row expected[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 46, 44, 45, 69, 49, 51, 53, 74, 54, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 38, 42, 46, 44, 45, 69, 49, 51, 53, 74, 54, 55, 56, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 35, 37, 38, 42, 46, 44, 45, 69, 49, 51, 53, 74, 54, 55, 56, 76, 57, 0, 0, 0, 0},
        {0, 0, 60, 63, 35, 37, 38, 42, 46, 44, 45, 69, 49, 51, 53, 74, 54, 55, 56, 76, 57, 75, 59, 0, 0},
        {36, 61, 60, 63, 35, 37, 38, 42, 46, 44, 45, 69, 49, 51, 53, 74, 54, 55, 56, 76, 57, 75, 59, 79, 81},
    };
    PercussionMap map;
    // Fills the map with a value that is no expected key, so a position the default setup leaves
    // unwritten shows up.
    std::memset(&map, 0xEE, sizeof(map));
    InitDefaultPercussionMap(map);
    for (int nLines = 1; nLines <= 5; ++nLines) {
        SCOPED_TRACE(nLines);
        EXPECT_EQ(RowOf(map, nLines), expected[nLines - 1]);
    }
}

TEST(PercussionMap, RowOfLineCountNeverNegative)
{
    // The row is (lines - 1) modulo 5, brought into 0 to 4. For 0 lines, -1 becomes 4; for -6
    // lines, -7 becomes 3. A plain C++ remainder would be negative there and index before the map.
    const struct {
        int nLines;
        int nRow;
    } cases[] = {{1, 0}, {3, 2}, {5, 4}, {6, 0}, {0, 4}, {-1, 3}, {-5, 4}, {-6, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nLines);
        EXPECT_EQ(PercussionMapRow(c.nLines), c.nRow);
    }

    // A staff whose lines are all hidden looks its keys up in the 5-line row.
    const PercussionMap map = DefaultMap();
    EXPECT_EQ(GetPercussionKey(map, 0, PERCUSSION_STEP_FIRST), 36);
    EXPECT_EQ(FindPercussionStep(map, 0, 81), PERCUSSION_STEP_LAST);
}

TEST(PercussionMap, KeyByStepAndStepByKey)
{
    PercussionMap map = DefaultMap();
    EXPECT_EQ(GetPercussionKey(map, 5, PERCUSSION_STEP_FIRST + 8), 46);
    EXPECT_EQ(GetPercussionKey(map, 1, PERCUSSION_STEP_FIRST + 12), 49);
    EXPECT_EQ(GetPercussionKey(map, 5, PERCUSSION_STEP_LAST + 1), 0);
    EXPECT_EQ(GetPercussionKey(map, 5, PERCUSSION_STEP_FIRST - 1), 0);

    EXPECT_EQ(FindPercussionStep(map, 3, 35), PERCUSSION_STEP_FIRST + 4);
    // Key 36 is only in the 5-line row, and the search does not look into other rows.
    EXPECT_EQ(FindPercussionStep(map, 1, 36), -1);
    // The lowest position wins when a key stands twice.
    SetPercussionKey(map, 5, PERCUSSION_STEP_LAST, 36);
    EXPECT_EQ(FindPercussionStep(map, 5, 36), PERCUSSION_STEP_FIRST);
    // Outside the map nothing is stored.
    const PercussionMap before = map;
    SetPercussionKey(map, 5, PERCUSSION_STEP_LAST + 1, 99);
    EXPECT_TRUE(EqualPercussionMaps(map, before));
}

TEST(PercussionMap, PlaceKeySwapsWithItsOldPosition)
{
    PercussionMap map = DefaultMap();
    PlacePercussionKey(map, 1, 12, 38);   // 38 is not in the 1-line row
    EXPECT_EQ(map.keys[0][12], 38);
    // The old key has no place to go, so 49 drops out of the row.
    EXPECT_EQ(FindPercussionStep(map, 1, 49), -1);

    map = DefaultMap();
    PlacePercussionKey(map, 5, 12, 46);   // 46 stands at 8
    EXPECT_EQ(map.keys[4][12], 46);
    // The key that stood at 12 takes the place 46 left, so neither is lost or doubled.
    EXPECT_EQ(map.keys[4][8], 49);
}

TEST(PercussionMap, AutoMapChoosesLinesByKeyCount)
{
    bool used[256] = {};
    PercussionMap map = DefaultMap();
    used[49] = true;
    // Key 49 is already in the 1-line row, so nothing needs to move.
    EXPECT_EQ(AutoMapPercussionKeys(map, used), 1);
    EXPECT_TRUE(EqualPercussionMaps(map, DefaultMap()));

    for (int nKey : {35, 38, 42})
        used[nKey] = true;
    map = DefaultMap();
    // With 49 from before there are four keys, which take three lines. They are laid out anew
    // around the centre in rising order, so 49 moves from 12 to 14.
    EXPECT_EQ(AutoMapPercussionKeys(map, used), 3);
    EXPECT_EQ(map.keys[2][10], 35);
    EXPECT_EQ(map.keys[2][11], 38);
    EXPECT_EQ(map.keys[2][12], 42);
    EXPECT_EQ(map.keys[2][14], 49);

    // Eight keys: a 5-line staff; those already in the row keep their
    // places, the new one goes to the free position nearest the centre.
    bool eight[256] = {};
    for (int nKey : {35, 36, 38, 42, 46, 49, 51, 100})
        eight[nKey] = true;
    map = DefaultMap();
    EXPECT_EQ(AutoMapPercussionKeys(map, eight), 5);
    EXPECT_EQ(map.keys[4][0], 36);
    EXPECT_EQ(map.keys[4][12], 49);
    // Position 11 held 69, which is not in use, so it counts as free.
    EXPECT_EQ(map.keys[4][11], 100);   // 12 and 13 hold used keys, 11 does not
}

TEST(PercussionMap, ZuzRoundTripAndOldRow)
{
    PercussionMap map = DefaultMap();
    // Changes a position that is 0 by default, so a reader that only filled in the default map
    // would fail.
    map.keys[2][3] = 77;
    CZuzWriter writer("");
    ASSERT_TRUE(WritePercussionMap(map, writer));
    // Five rows of 25 positions, one byte each, with no header.
    EXPECT_EQ(writer.GetPosition(), 125);
    CZuzReader reader(writer, nullptr);
    PercussionMap read{};
    EXPECT_TRUE(ReadPercussionMap(read, reader));
    EXPECT_TRUE(EqualPercussionMaps(read, map));

    // A version-575 stream holds only the 5-line row.
    CZuzWriter old("");
    for (BYTE i = 0; i < PERCUSSION_MAP_POSITIONS; ++i) {
        const BYTE byKey = static_cast<BYTE>(i + 1);
        old.WriteValue(&byKey, 1);
    }
    CZuzReader oldReader(old, nullptr);
    // The version must be set before reading, since it decides whether 25 or 125 bytes are
    // expected.
    oldReader.SetVersion(575);
    read = DefaultMap();
    EXPECT_TRUE(ReadPercussionMap(read, oldReader));
    EXPECT_EQ(oldReader.GetRemaining(), 0);
    for (int nLines = 1; nLines <= 4; ++nLines)
        EXPECT_EQ(RowOf(read, nLines), RowOf(DefaultMap(), nLines));
    for (int i = 0; i < PERCUSSION_MAP_POSITIONS; ++i)
        EXPECT_EQ(read.keys[4][i], i + 1);
}

TEST(PercussionMap, TruncatedMapChangesNothing)
{
    CZuzWriter writer("");
    // One byte short of the full 125. The default map holds no key 1, so any byte copied before
    // the failure would show.
    for (int i = 0; i < 124; ++i) {
        const BYTE byKey = 1;
        writer.WriteValue(&byKey, 1);
    }
    CZuzReader reader(writer, nullptr);
    PercussionMap map = DefaultMap();
    EXPECT_FALSE(ReadPercussionMap(map, reader));
    EXPECT_TRUE(reader.IsExhausted());
    EXPECT_TRUE(EqualPercussionMaps(map, DefaultMap()));
}

} // namespace
} // namespace tv
