#include "Score/VisitingVe.h"

#include "IO/ZuzWriter.h"
#include "Score/Measure.h"
#include "Score/StaffPositionWord.h"
#include "ScoreTestModel.h"

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;

// Two staves: the host stands on the lower one.
class VisitingVeTest : public testing::Test {
protected:
    CVisitingVe* FindVisitor(const CMeasure* pMeasure) const
    {
        for (const auto& pChunk : pMeasure->GetChunks()) {
            if (auto* pVisiting = TagCast<CVisitingVe>(pChunk.get()))
                return pVisiting;
        }
        return nullptr;
    }
    static std::string Records(const CMeasure* pMeasure)
    {
        CZuzWriter writer{CString()};
        for (const auto& pChunk : pMeasure->GetChunks())
            pChunk->WriteRecord(writer, FALSE);
        return std::string(reinterpret_cast<const char*>(writer.GetBuffer()), writer.GetPosition());
    }

    TestGrid grid;
    CMeasure* upper = grid.Measure(0, 0);
    CMeasure* lower = grid.Measure(1, 0);
    CVerticalEventChunk* host = PlaceEvent(lower, 0x2000, 5, {QUARTER});
};

TEST_F(VisitingVeTest, OneStandInPerNeighbourAndOneIdUsedUp)
{
    const int nFirstId = grid.counter.GetValue();
    CVisitingVe* pAbove = host->GetVisitingEvent(PITCH_SELECTOR_ABOVE);
    ASSERT_NE(pAbove, nullptr);
    EXPECT_EQ(host->GetVisitingEvent(PITCH_SELECTOR_ABOVE), pAbove);
    EXPECT_EQ(grid.counter.GetValue(), nFirstId + 1);
    EXPECT_EQ(pAbove->GetObjectId(), nFirstId + 1);
    EXPECT_EQ(pAbove->GetMeasure(), upper);
    EXPECT_EQ(pAbove->GetPosition(), 0x2000);
    EXPECT_EQ(pAbove->GetHost(), host);
    EXPECT_EQ(FindVisitor(upper), pAbove);

    // The own staff, a reference that names no staff (its id is used up
    // all the same) and the staff below the last: none.
    EXPECT_EQ(host->GetVisitingEvent(PITCH_SELECTOR_OWN), nullptr);
    EXPECT_EQ(grid.counter.GetValue(), nFirstId + 1);
    EXPECT_EQ(host->GetVisitingEvent(0x40000), nullptr);
    EXPECT_EQ(grid.counter.GetValue(), nFirstId + 2);
    EXPECT_EQ(host->GetVisitingEvent(PITCH_SELECTOR_BELOW), nullptr);
    EXPECT_EQ(FindVisitor(lower), nullptr);
}

TEST_F(VisitingVeTest, NoneAboveTheTopStaff)
{
    CVerticalEventChunk* pTop = PlaceEvent(upper, 0x1000, 6, {QUARTER});
    EXPECT_EQ(pTop->GetVisitingEvent(PITCH_SELECTOR_ABOVE), nullptr);
    for (int nStaff : {0, 1})
        EXPECT_EQ(FindVisitor(grid.Measure(nStaff, 0)), nullptr);
    CVisitingVe* pBelow = pTop->GetVisitingEvent(PITCH_SELECTOR_BELOW);
    ASSERT_NE(pBelow, nullptr);
    EXPECT_EQ(pBelow->GetMeasure(), lower);
}

TEST_F(VisitingVeTest, StandInsFollowTheHostAndGoWithIt)
{
    CVerticalEventChunk* pTop = PlaceEvent(upper, 0x2000, 6, {QUARTER});
    CVisitingVe* pBelow = pTop->GetVisitingEvent(PITCH_SELECTOR_BELOW);
    ASSERT_NE(pBelow, nullptr);
    pTop->MoveTo(nullptr, 0x3000);
    EXPECT_EQ(pBelow->GetPosition(), 0x3000);
    // The lower measure keeps its list in position order.
    EXPECT_EQ(lower->GetChunks().back().get(), pBelow);

    // The host leaving its measure takes the stand-in along.
    EXPECT_TRUE(DeleteMeasureChunkDirectly(pTop));
    EXPECT_EQ(FindVisitor(lower), nullptr);
}

TEST_F(VisitingVeTest, StandInsAreNeverWritten)
{
    const std::string before = Records(upper);
    ASSERT_NE(host->GetVisitingEvent(PITCH_SELECTOR_ABOVE), nullptr);
    EXPECT_EQ(Records(upper), before);
}

TEST_F(VisitingVeTest, AStandInWithoutHostPassesTheStateOn)
{
    CVisitingVe visiting(99, nullptr, PITCH_SELECTOR_ABOVE);
    CAccidentalState state{};
    state[4][3] = 1;
    visiting.UpdateAccidentalState(state);
    EXPECT_EQ(visiting.GetAccidentalsBefore(), state);
    EXPECT_EQ(visiting.GetAccidentalsAfter(), state);
}

} // namespace
} // namespace tv
