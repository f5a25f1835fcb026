#include "Score/ChordArrangement.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

tagAccidentalRecord Accidental(int nStep, int nHeadColumn = 0)
{
    tagAccidentalRecord record;
    record.nStep = nStep;
    record.nHeadColumn = nHeadColumn;
    record.nAbove = 3;
    record.nBelow = 3;
    record.nWidth = 3;
    return record;
}

// Two accidentals of one head column beside a stem at column 0: far enough
// apart they share a pass and a column; closer, the lower one goes in a
// second pass left of the upper one.
TEST(ChordArrangement, AccidentalsShareAColumnOnlyWhenTheyFitUnderEachOther)
{
    const std::vector<tagColumnObstacle> stem = {{0, 20, 0}};
    struct Case {
        int nLowStep;
        int nLowOrder;
        int nLowColumn;
    };
    const Case cases[] = {
        {4, 1, 0},
        {6, 1, -3},
    };
    for (const Case& c : cases) {
        std::vector<tagAccidentalRecord> records = {Accidental(c.nLowStep), Accidental(10)};
        PlaceAccidentals(records, stem);
        ASSERT_EQ(records[0].nStep, 10); // higher steps first
        EXPECT_EQ(records[0].nOrder, 0);
        EXPECT_EQ(records[0].nColumn, 0);
        EXPECT_EQ(records[1].nOrder, c.nLowOrder);
        EXPECT_EQ(records[1].nColumn, c.nLowColumn) << c.nLowStep;
    }
    // A third one between them waits for a third pass, left of both.
    std::vector<tagAccidentalRecord> records = {Accidental(6), Accidental(10), Accidental(8)};
    PlaceAccidentals(records, stem);
    EXPECT_EQ(records[1].nStep, 8);
    EXPECT_EQ(records[1].nOrder, 1);
    EXPECT_EQ(records[1].nColumn, -3);
    EXPECT_EQ(records[2].nOrder, 2);
    EXPECT_EQ(records[2].nColumn, -6);
}

TEST(ChordArrangement, RecordsOrderByHeadColumnThenUnflaggedThenStep)
{
    std::vector<tagAccidentalRecord> records = {Accidental(20, 0), Accidental(2, 4), Accidental(12, 0),
                                                Accidental(10, 0)};
    records[3].bUnflagged = TRUE;
    PlaceAccidentals(records, {});
    const int expected[] = {2, 10, 20, 12};
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].nStep, expected[i]) << i;
    // Nothing in the way: column 0.
    EXPECT_EQ(records[0].nColumn, 0);
}

} // namespace
} // namespace tv
