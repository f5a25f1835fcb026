#include "Score/System.h"

#include "GridTestSupport.h"
#include "Score/BarlineChunk.h"
#include "Score/Part.h"
#include "ScoreTestModel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::BuildGrid;
using scoretest::GridHolds;
using scoretest::TestGrid;

TEST(System, NewSystemDefaults)
{
    const CSystem system(5, 3, nullptr, 2);
    EXPECT_EQ(system.GetTag(), MakeTag("syst"));
    EXPECT_EQ(system.GetMeasureCount(), 3);
    EXPECT_EQ(system.GetWidth(), 10668);
    EXPECT_EQ(system.GetStartTempo(), 120);
    EXPECT_EQ(system.GetMultiRest(), 0);
    EXPECT_EQ(system.GetLayoutParam(CSystem::paramLockToTimeSignature), 1);
    EXPECT_EQ(system.GetLayoutParam(CSystem::paramVerticalGap), 0);
    EXPECT_EQ(system.GetLayoutParam(99), 0);
    EXPECT_EQ(system.GetLeftBarline(), nullptr);
    EXPECT_EQ(system.GetBarNumber(), 0);
}

TEST(System, WidthsAndLayoutParametersAreClamped)
{
    CSystem system(5, 0, nullptr, 0);
    for (const int nWidth : {0, -5}) {
        system.SetWidth(nWidth);
        EXPECT_EQ(system.GetWidth(), 1);
        EXPECT_EQ(system.GetDisplayWidth(), 1);
    }
    system.SetWidth(800);
    system.ScaleDisplayWidth(1.5);
    EXPECT_EQ(system.GetDisplayWidth(), 1200);
    system.SetLayoutParamRecorded(nullptr, CSystem::paramLockToTimeSignature, 7);
    EXPECT_EQ(system.GetLayoutParam(CSystem::paramLockToTimeSignature), 1);
    system.SetWidthRecorded(nullptr, 900);
    EXPECT_EQ(system.GetWidth(), 900);
}

TEST(System, NeighboursFollowTheBarlinesAndKeptSystemsAddUp)
{
    TestGrid grid{0, 0};
    BuildGrid(grid.manager, 2, 3);
    CSystem* pFirst = grid.manager.GetSystem(0);
    EXPECT_TRUE(pFirst->IsFirstSystem());
    EXPECT_EQ(pFirst->GetNext(), grid.manager.GetSystem(1));
    EXPECT_EQ(grid.manager.GetSystem(1)->GetPrevious(), pFirst);
    EXPECT_EQ(pFirst->GetPrevious(), nullptr);
    EXPECT_EQ(grid.manager.GetSystem(2)->GetNext(), nullptr);

    EXPECT_EQ(pFirst->GetWidthWithKeptSystems(), 1000);
    pFirst->GetRightBarline()->ApplyParam(CBarlineChunk::paramPageLayout, CBarlineChunk::pageLayoutKeepSystem);
    grid.manager.GetSystem(1)->GetRightBarline()->ApplyParam(CBarlineChunk::paramPageLayout,
                                                             CBarlineChunk::pageLayoutKeepSystem);
    EXPECT_EQ(pFirst->GetWidthWithKeptSystems(), 3000);
    EXPECT_TRUE(grid.manager.GetSystem(1)->IsKeptWithPrevious());
    EXPECT_FALSE(grid.manager.GetSystem(1)->StartsWithForcedBreak());
}

// A barline has one system on each side: a second system taking it on the
// same side makes the first let go, so nothing keeps it after it is gone.
TEST(System, ABarlineTakenTwiceOnOneSideLeavesTheFormerHolder)
{
    auto pFormer = std::make_unique<CSystem>(1, 0, nullptr, 0);
    auto pLatter = std::make_unique<CSystem>(2, 0, nullptr, 1);
    auto* pBarline = new CBarlineChunk(9);
    pFormer->SetBarline(TRUE, pBarline, nullptr);
    pLatter->SetBarline(TRUE, pBarline, nullptr);
    EXPECT_EQ(pFormer->GetLeftBarline(), nullptr);
    EXPECT_EQ(pLatter->GetLeftBarline(), pBarline);
    // Its last holder deletes it; the former holder no longer points at it.
    pLatter.reset();
    EXPECT_EQ(pFormer->GetLeftBarline(), nullptr);
}

TEST(System, ShownAndRegularMeasures)
{
    TestGrid grid{0, 0};
    grid.manager.CreateStaff(0, CStaff::kindOssiaAbove, 0);
    grid.manager.CreateStaff(0, CStaff::kindNormal, 1);
    grid.manager.CreateStaff(0, CStaff::kindNormal, 2);
    BuildGrid(grid.manager, 0, 1);
    CSystem* pSystem = grid.manager.GetSystem(0);
    EXPECT_EQ(pSystem->GetRegularMeasure(0), pSystem->GetMeasure(1));
    EXPECT_EQ(pSystem->GetRegularMeasure(1), pSystem->GetMeasure(2));
    EXPECT_EQ(pSystem->GetRegularMeasure(2), nullptr);
    EXPECT_EQ(pSystem->GetFirstShownMeasure(), pSystem->GetMeasure(0));
    EXPECT_EQ(pSystem->GetLastShownMeasure(), pSystem->GetMeasure(2));
    EXPECT_FALSE(pSystem->HasSelectedMeasure());
    pSystem->GetMeasure(1)->SelectMeasure();
    EXPECT_TRUE(pSystem->HasSelectedMeasure());
}

TEST(System, RealignedSlotsFollowTheStavesAndEmptySlotsFillUp)
{
    TestGrid grid{0, 0};
    BuildGrid(grid.manager, 2, 2);
    grid.manager.CreateStaff(0, CStaff::kindNormal, 1);
    CSystem* pSystem = grid.manager.GetSystem(1);
    EXPECT_EQ(pSystem->GetMeasure(1), nullptr);
    const int nNext = grid.counter.GetValue() + 1;
    EXPECT_EQ(pSystem->EnsureMeasures(), 3);
    EXPECT_EQ(pSystem->GetMeasure(1)->GetObjectId(), nNext);
    grid.manager.CreateMissingMeasures(1, nullptr);
    EXPECT_TRUE(GridHolds(grid.manager));
}

TEST(System, SinglePartUsesTheIdsItIsGiven)
{
    CObjectIdCounter counter;
    CPart part(1);
    part.InitEmpty(nullptr, &counter);
    CSystemManager& manager = *part.GetSystemManager();
    manager.InitSingle(&part, 11, 21, 31, 41, 42);
    ASSERT_TRUE(GridHolds(manager));
    const CSystem* pSystem = manager.GetSystem(0);
    EXPECT_EQ(pSystem->GetObjectId(), 21);
    EXPECT_EQ(pSystem->GetWidth(), CSystem::DEFAULT_WIDTH);
    EXPECT_EQ(pSystem->GetMeasure(0)->GetObjectId(), 31);
    EXPECT_EQ(pSystem->GetLeftBarline()->GetObjectId(), 41);
    EXPECT_EQ(pSystem->GetRightBarline()->GetObjectId(), 42);
    EXPECT_EQ(manager.GetStaff(0)->GetObjectId(), 11);
    EXPECT_EQ(counter.GetValue(), 0);

    CScoreObjectList objects;
    manager.CollectInto(objects);
    std::vector<int> ids;
    for (const CScoreObject* pObject : objects)
        ids.push_back(pObject->GetObjectId());
    EXPECT_EQ(ids, (std::vector<int>{21, 42, 11, 41}));
}

} // namespace
} // namespace tv
