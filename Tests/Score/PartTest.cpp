/*
 * Checks a part on its own and inside a small grid of staves. A part keeps two id lists, staves
 * first and systems second, plus four parameters, and works out one division count from its
 * staves' events. Attaching it to a score completes the lists without disturbing ids already
 * added.
 */
#include "Score/Part.h"

#include "IO/ZuzFormat.h"
#include "Score/Score.h"
#include "Score/TupletChunk.h"
#include "ScoreTestModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

using IdLists = std::vector<std::vector<int>>;

TEST(Part, NewPartIsEmptyAndUnattached)
{
    const CPart part(12);
    EXPECT_EQ(part.GetTag(), MakeTag("part"));
    EXPECT_EQ(part.GetObjectId(), 12);
    EXPECT_EQ(part.GetScore(), nullptr);
    EXPECT_EQ(part.GetIndex(), 0);
    EXPECT_TRUE(part.GetName().IsEmpty());
    // The range runs one past both ends of the valid indexes 0 to 3, so reading an unknown
    // parameter must give 0 as well.
    for (int i = -1; i <= 4; ++i)
        EXPECT_EQ(part.GetParam(i), 0) << i;
    EXPECT_TRUE(part.GetReferenceLists().empty());
    EXPECT_EQ(part.GetPageImageCount(), 0);
    EXPECT_TRUE(part.AllPageImagesLoaded());
    EXPECT_EQ(part.GetPageList().mode, 1);
    EXPECT_TRUE(part.GetPageList().pages.empty());
}

TEST(Part, AttachingMakesBothReferenceListsAndKeepsTheirIds)
{
    CScore score;
    CPart fresh(1);
    fresh.AttachToScore(&score);
    EXPECT_EQ(fresh.GetScore(), &score);
    EXPECT_EQ(fresh.GetReferenceLists(), (IdLists{{}, {}}));

    CPart listed(2);
    // The id is added before there is a score, so attaching may only add the missing system list
    // and must not reset the staff list.
    listed.AddStaffId(5);
    listed.AttachToScore(&score);
    EXPECT_EQ(listed.GetReferenceLists(), (IdLists{{5}, {}}));
}

TEST(Part, StaffAndSystemIdsGoToTheirOwnLists)
{
    CPart part(1);
    // A system id comes first here, yet the staff list must still be the first of the two.
    part.AddSystemId(30);
    part.AddStaffId(10);
    part.AddSystemId(31);
    part.AddStaffId(11);
    EXPECT_EQ(part.GetReferenceLists(), (IdLists{{10, 11}, {30, 31}}));
    EXPECT_TRUE(part.HasReference(CPart::STAFF_ID_LIST, 11));
    EXPECT_FALSE(part.HasReference(CPart::STAFF_ID_LIST, 30));
    EXPECT_TRUE(part.HasReference(CPart::SYSTEM_ID_LIST, 30));
}

TEST(Part, ParametersStoreSwitchesAsFlagsAndDistancesAsValues)
{
    // Parameters 0 and 1 turn any nonzero value into 1, so 9 and -3 both read 1. Parameters 2 and
    // 3 keep the value with its sign. Indexes 4 and -1 store nothing.
    const struct {
        int nIndex;
        int nValue;
        int nRead;
    } cases[] = {
        {0, 1, 1}, {0, 9, 1},   {0, 0, 0},        {1, -3, 1},   {1, 0, 0},
        {2, 4572, 4572},        {2, -120, -120},  {3, 3048, 3048},
        {4, 7, 0},              {-1, 7, 0},
    };
    for (const auto& c : cases) {
        CPart part(1);
        part.SetParam(nullptr, c.nIndex, c.nValue);
        EXPECT_EQ(part.GetParam(c.nIndex), c.nRead) << c.nIndex << "=" << c.nValue;
        // The other parameters stay 0.
        for (int i = 0; i < 4; ++i) {
            if (i != c.nIndex) {
                EXPECT_EQ(part.GetParam(i), 0) << c.nIndex << " changed " << i;
            }
        }
    }
}

TEST(Part, CollectsItself)
{
    CPart part(1);
    CScoreObjectList objects;
    part.CollectInto(objects);
    EXPECT_EQ(objects, CScoreObjectList{&part});
}

TEST(Part, CommonDivisionsServeTheDurationsOfEveryStaff)
{
    EXPECT_EQ(CPart(1).GetCommonDivisor(), 1);
    scoretest::TestGrid grid(2, 1);
    EXPECT_EQ(grid.part.GetCommonDivisor(), 1);
    // Sixteenths need 4 divisions of a quarter, triplet eighths 6: both
    // fit 12.
    CMeasure* pSixteenths = grid.Measure(0, 0);
    CMeasure* pTriplets = grid.Measure(1, 0);
    for (int i = 0; i < 2; ++i) {
        scoretest::PlaceEvent(pSixteenths, 1000 + 1000 * i, 1 + i, {scoretest::EIGHTH + 1});
        scoretest::PlaceEvent(pTriplets, 1000 + 1000 * i, 11 + i, {scoretest::EIGHTH});
    }
    CreateTuplet(nullptr, pTriplets, 999, pTriplets, 2001)->RebuildViews();
    EXPECT_EQ(grid.Staff(0)->CommonDivisions(), 4);
    EXPECT_EQ(grid.Staff(1)->CommonDivisions(), 6);
    // The result is the least common multiple of 4 and 6, not their product 24.
    EXPECT_EQ(grid.part.GetCommonDivisor(), 12);
}

} // namespace
} // namespace tv
