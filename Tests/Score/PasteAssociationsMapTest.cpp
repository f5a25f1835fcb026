/*
 * Exercises the two lookups of a paste: from an id to the object that stands for it, and from an
 * id with a position to a measure. In both the first entry for a key wins, and clearing empties
 * both.
 */
#include "Score/PasteAssociationsMap.h"

#include "ScoreTestModel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(PasteAssociationsMapTest, FirstAssociationOfAnIdStaysAndMeasuresAreNotObjects)
{
    scoretest::TestGrid grid(2, 1);
    CPasteAssociationsMap map;
    map.Associate(7, grid.Staff(0));
    map.Associate(7, grid.Staff(1));
    map.Associate(8, grid.Measure(0, 0));
    EXPECT_EQ(map.Find(7), grid.Staff(0));
    EXPECT_EQ(map.Find(8), nullptr);
    map.RemoveAssociation(7);
    EXPECT_EQ(map.Find(7), nullptr);
}

// An object is the paste's own while some id still names it.
TEST(PasteAssociationsMapTest, AnObjectIsACopyWhileAnIdNamesIt)
{
    scoretest::TestGrid grid(2, 1);
    CPasteAssociationsMap map;
    map.Associate(7, grid.Staff(0));
    map.Associate(9, grid.Staff(0));
    // Id 7 is taken, so this call must not make the second staff count as a copy.
    map.Associate(7, grid.Staff(1));
    map.Associate(8, grid.Measure(0, 0));
    EXPECT_TRUE(map.IsCopy(grid.Staff(0)));
    EXPECT_FALSE(map.IsCopy(grid.Staff(1)));
    EXPECT_FALSE(map.IsCopy(grid.Measure(0, 0)));
    // Id 9 still names the staff, so it stays a copy until that id goes too. Removing 9 a second
    // time has no effect.
    map.RemoveAssociation(7);
    EXPECT_TRUE(map.IsCopy(grid.Staff(0)));
    map.RemoveAssociation(9);
    map.RemoveAssociation(9);
    EXPECT_FALSE(map.IsCopy(grid.Staff(0)));
    map.Associate(10, grid.Staff(1));
    map.Clear();
    EXPECT_FALSE(map.IsCopy(grid.Staff(1)));
}

TEST(PasteAssociationsMapTest, FindMeasureTakesTheGreatestPositionNotAbove)
{
    scoretest::TestGrid grid(1, 2);
    CMeasure* pFirst = grid.Measure(0, 0);
    CMeasure* pSecond = grid.Measure(0, 1);
    CPasteAssociationsMap map;
    map.AssociateMeasure(5, 0, pFirst);
    map.AssociateMeasure(5, 0x6000, pSecond);
    // Position 0x6000 is already taken, so the lookup below must still give the second measure.
    map.AssociateMeasure(5, 0x6000, pFirst);
    EXPECT_EQ(map.FindMeasure(5, 0), pFirst);
    // One below 0x6000 falls back to the entry at 0.
    EXPECT_EQ(map.FindMeasure(5, 0x5FFF), pFirst);
    EXPECT_EQ(map.FindMeasure(5, 0x6000), pSecond);
    EXPECT_EQ(map.FindMeasure(5, 0x8000), pSecond);
    // Nothing lies at or below -1, and an unknown id must not borrow the entries of id 5.
    EXPECT_EQ(map.FindMeasure(5, -1), nullptr);
    EXPECT_EQ(map.FindMeasure(6, 0), nullptr);
    map.Clear();
    EXPECT_EQ(map.FindMeasure(5, 0), nullptr);
}

} // namespace
} // namespace tv
