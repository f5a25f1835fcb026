#include "Score/Staff.h"

#include "GridTestSupport.h"
#include "Score/Score.h"
#include "ScoreTestModel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::BuildGrid;
using scoretest::TestGrid;

TEST(Staff, NewStaffIsANormalBarlineGroupOfItsOwnWithTheDefaultDrumMap)
{
    const CStaff staff(4);
    EXPECT_EQ(staff.GetTag(), MakeTag("staf"));
    EXPECT_EQ(staff.GetKind(), CStaff::kindNormal);
    EXPECT_EQ(staff.GetFlags(), 7);
    EXPECT_EQ(staff.GetTemplateIndex(), 0);
    PercussionMap map;
    InitDefaultPercussionMap(map);
    EXPECT_TRUE(EqualPercussionMaps(staff.GetPercussionMap(), map));
}

// Staves: ossia above, ossia above, normal, ossia below, normal, ossia below.
class StaffGroupTest : public testing::Test {
protected:
    StaffGroupTest()
    {
        const int kinds[] = {1, 1, 0, 2, 0, 2};
        for (int s = 0; s < 6; ++s)
            grid.manager.CreateStaff(0, kinds[s], s);
        BuildGrid(grid.manager, 0, 2);
    }
    CStaff* Staff(int s) const { return grid.manager.GetStaff(s); }

    TestGrid grid{0, 0};
};

TEST_F(StaffGroupTest, OssiaRunsAroundANormalStaff)
{
    EXPECT_EQ(Staff(2)->CountOssiaAbove(), 2);
    EXPECT_EQ(Staff(2)->CountOssiaBelow(), 1);
    EXPECT_EQ(Staff(2)->GetOssiaAbove(0), Staff(0));
    EXPECT_EQ(Staff(2)->GetOssiaAbove(1), Staff(1));
    EXPECT_EQ(Staff(2)->GetOssiaAbove(2), nullptr);
    EXPECT_EQ(Staff(2)->GetOssiaBelow(0), Staff(3));
    EXPECT_EQ(Staff(2)->GetOssiaBelow(1), nullptr);
    EXPECT_EQ(Staff(4)->CountOssiaAbove(), 0);
    EXPECT_EQ(Staff(4)->GetOssiaBelow(0), Staff(5));
    EXPECT_EQ(Staff(3)->CountOssiaAbove(), -1);
    EXPECT_EQ(Staff(3)->GetOssiaBelow(0), nullptr);
    EXPECT_EQ(Staff(4)->GetRegularIndex(), 1);
    EXPECT_EQ(Staff(5)->GetRegularIndex(), -1);
}

TEST_F(StaffGroupTest, BraceGroupsRunFromTheirFirstToTheirLastStaff)
{
    Staff(1)->SetFlags(0x300);
    Staff(2)->SetFlags(0x100);
    Staff(3)->SetFlags(0x500);
    Staff(4)->SetFlags(0x300);
    EXPECT_TRUE(Staff(1)->IsSameBraceGroup(Staff(3)));
    EXPECT_TRUE(Staff(3)->IsSameBraceGroup(Staff(1)));
    EXPECT_TRUE(Staff(2)->IsSameBraceGroup(Staff(2)));
    EXPECT_FALSE(Staff(3)->IsSameBraceGroup(Staff(4)));
    EXPECT_FALSE(Staff(4)->IsSameBraceGroup(Staff(3)));
    EXPECT_FALSE(Staff(0)->IsSameBraceGroup(Staff(1)));
    // A staff outside the group between the two breaks it.
    Staff(2)->SetFlags(7);
    EXPECT_FALSE(Staff(1)->IsSameBraceGroup(Staff(3)));
}

TEST_F(StaffGroupTest, MeasureNeighboursInAStaff)
{
    const CStaff* pStaff = Staff(2);
    EXPECT_EQ(pStaff->GetNextMeasure(nullptr), pStaff->GetMeasure(0));
    EXPECT_EQ(pStaff->GetPreviousMeasure(nullptr), pStaff->GetMeasure(0));
    EXPECT_EQ(pStaff->GetNextMeasure(pStaff->GetMeasure(0)), pStaff->GetMeasure(1));
    EXPECT_EQ(pStaff->GetNextMeasure(pStaff->GetMeasure(1)), nullptr);
    EXPECT_EQ(pStaff->GetPreviousMeasure(pStaff->GetMeasure(1)), pStaff->GetMeasure(0));
    EXPECT_EQ(pStaff->GetPreviousMeasure(Staff(3)->GetMeasure(1)), nullptr);
    EXPECT_EQ(pStaff->IndexOfMeasure(Staff(3)->GetMeasure(1)), -1);
}

TEST_F(StaffGroupTest, EmptySlotsAreFilledFromTheSystemsOrWithNewMeasures)
{
    CStaff* pStaff = Staff(4);
    CMeasure* pKept = pStaff->RemoveMeasureAt(0, TRUE);
    EXPECT_EQ(pStaff->GetMeasureCount(), 2);
    pStaff->FillMissingMeasures();
    EXPECT_EQ(pStaff->GetMeasure(0), pKept);

    grid.manager.GetSystem(1)->TakeMeasureAt(4)->Delete(nullptr);
    const int nNext = grid.counter.GetValue() + 1;
    pStaff->FillMissingMeasures();
    EXPECT_EQ(pStaff->GetMeasure(1)->GetObjectId(), nNext);
    EXPECT_TRUE(scoretest::GridHolds(grid.manager));

    grid.manager.GetSystem(0)->TakeMeasureAt(5)->Delete(nullptr);
    Staff(5)->CreateMissingMeasures(nullptr);
    EXPECT_EQ(Staff(5)->GetMeasure(0)->GetObjectId(), nNext + 1);
    EXPECT_TRUE(scoretest::GridHolds(grid.manager));
}

TEST_F(StaffGroupTest, TemplateIndexMustNameATemplateOfTheScore)
{
    Staff(0)->SetTemplateIndex(2);
    EXPECT_EQ(Staff(0)->GetTemplateIndex(), 0); // no score
    CScore score;
    grid.part.SetScore(&score);
    const int nCount = score.GetInstrumentTemplates().count;
    Staff(0)->SetTemplateIndex(nCount - 1);
    EXPECT_EQ(Staff(0)->GetTemplateIndex(), nCount - 1);
    Staff(0)->SetTemplateIndex(nCount);
    Staff(0)->SetTemplateIndex(-1);
    EXPECT_EQ(Staff(0)->GetTemplateIndex(), nCount - 1);
    grid.part.SetScore(nullptr);
}

} // namespace
} // namespace tv
