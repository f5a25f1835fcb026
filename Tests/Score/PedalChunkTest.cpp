/*
 * Covers the pedal marks, down and up, and the companions a mark keeps in the other staves of its
 * brace group. A mark creates its companions when placed, moves them along with it and takes them
 * away when deleted. The companions sound like the mark but are not written to a file, and erasing
 * in their own measure does not touch them.
 */
#include "Score/PedalChunk.h"

#include "../Undo/UndoTestModel.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "Score/Measure.h"
#include "Score/Staff.h"
#include "Score/ToolFlags.h"
#include "ControlChangeTestSupport.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

namespace tv {
namespace {

using scoretest::Place;
using scoretest::SustainEvents;
using scoretest::TestGrid;

TEST(PedalChunk, AMarkEmitsSustainChangesForEveryVoiceByItsKind)
{
    const CPedalChunk ped(1, CPedalBaseChunk::kindPed);
    // Each thousand is one voice. A ped gives 0 and then 127 in each, so a pedal already held is
    // released before it goes down again; a star gives only the 0.
    EXPECT_EQ(SustainEvents(ped), (std::vector<int>{0, 127, 1000, 1127, 2000, 2127, 3000, 3127}));
    const CPedalChunk star(2, CPedalBaseChunk::kindStar);
    EXPECT_EQ(SustainEvents(star), (std::vector<int>{0, 1000, 2000, 3000}));
    EXPECT_EQ(ped.GetWidth(), 3);
    EXPECT_EQ(star.GetWidth(), 2);
    EXPECT_EQ(ped.GetToolId(), TOOL_PEDAL_DOWN);
    EXPECT_EQ(star.GetToolId(), TOOL_PEDAL_UP);
    EXPECT_EQ(ped.GetPlacement(), CPedalBaseChunk::PLACEMENT);
}

TEST(PedalChunk, TakesItsOwnToolsOnly)
{
    CPedalChunk ped(1, CPedalBaseChunk::kindPed);
    // A mark of one kind also answers to the other kind's tool when removing, but not to the
    // unrelated tool 16531.
    EXPECT_TRUE(ped.AcceptsTool(nullptr, TOOL_FLAG_REMOVE, TOOL_PEDAL_UP, 0));
    EXPECT_FALSE(ped.AcceptsTool(nullptr, TOOL_FLAG_REMOVE, 16531, 0));
    EXPECT_TRUE(ped.AcceptsTool(nullptr, 0, 16531, 1));
    EXPECT_TRUE(ped.AcceptsTool(nullptr, TOOL_FLAG_INSERT | TOOL_FLAG_SELECT, 0, 0));
}

TEST(PedalChunk, ARecordReadsBackAsThePedalMark)
{
    CPedalChunk ped(7, CPedalBaseChunk::kindPed);
    std::unique_ptr<CPedalChunk> pRead = scoretest::ReadBack(ped);
    ASSERT_NE(pRead, nullptr);
    pRead->PostLoad();
    EXPECT_EQ(pRead->GetKind(), CPedalBaseChunk::kindPed);
    EXPECT_EQ(pRead->GetWidth(), 3);
}

// Staves 0 and 1 form a brace group, staff 2 stands alone; two systems.
class PedalGroupTest : public testing::Test {
protected:
    PedalGroupTest()
    {
        grid.Staff(0)->SetBracketing(nullptr, CStaff::DEFAULT_FLAGS | CStaff::flagBraceGroup | CStaff::flagBraceFirst);
        grid.Staff(1)->SetBracketing(nullptr, CStaff::DEFAULT_FLAGS | CStaff::flagBraceGroup | CStaff::flagBraceLast);
    }

    // Three staves by two systems. The member is built before the constructor body runs, which is
    // why the body can already set the bracketing.
    TestGrid grid{3, 2};
};

TEST_F(PedalGroupTest, CompanionsStandInTheOtherStavesOfTheGroupAndFollowTheMark)
{
    // The mark stands in staff 1, so its one companion belongs in staff 0 of the same system, at
    // the same position.
    CPedalChunk* pPed = Place<CPedalChunk>(grid.Measure(1, 0), 0x1000, 50, CPedalBaseChunk::kindPed);
    ASSERT_EQ(pPed->GetVisitors().size(), 1u);
    CVisitingPedalChunk* pVisitor = pPed->GetVisitors().front();
    EXPECT_EQ(pVisitor->GetMeasure(), grid.Measure(0, 0));
    EXPECT_EQ(pVisitor->GetPosition(), 0x1000);
    EXPECT_EQ(SustainEvents(*pVisitor), SustainEvents(*pPed));

    CPedalChunk* pAlone = Place<CPedalChunk>(grid.Measure(2, 0), 0x1000, 51, CPedalBaseChunk::kindStar);
    EXPECT_TRUE(pAlone->GetVisitors().empty());

    // The companion is fetched from the mark again after each move, so the test does not depend on
    // the same object being kept.
    pPed->SetPosition(0x3000);
    ASSERT_EQ(pPed->GetVisitors().size(), 1u);
    EXPECT_EQ(pPed->GetVisitors().front()->GetPosition(), 0x3000);

    // Moving to the second system must also clear the companion out of the first one, or the old
    // measure would still change the sustain.
    pPed->SetMeasure(grid.Measure(1, 1));
    ASSERT_EQ(pPed->GetVisitors().size(), 1u);
    EXPECT_EQ(pPed->GetVisitors().front()->GetMeasure(), grid.Measure(0, 1));
    EXPECT_EQ(grid.Measure(0, 0)->FindChunkByTag(CVisitingPedalChunk::TAG), nullptr);
}

TEST_F(PedalGroupTest, CompanionsAreNeverWrittenAndGoWithTheMark)
{
    // This time the mark is in the upper staff, so the companion appears in the lower one.
    CPedalChunk* pPed = Place<CPedalChunk>(grid.Measure(0, 0), 0x1000, 60, CPedalBaseChunk::kindStar);
    CVisitingPedalChunk* pVisitor = pPed->GetVisitors().at(0);
    EXPECT_EQ(pVisitor->GetMeasure(), grid.Measure(1, 0));
    CZuzWriter writer{CString()};
    pVisitor->WriteRecord(writer, FALSE);
    EXPECT_EQ(writer.GetPosition(), 0);

    // The companion goes too, so its measure is searched instead of using the old pointer.
    DeleteMeasureChunkDirectly(pPed);
    EXPECT_EQ(grid.Measure(1, 0)->FindChunkByTag(CVisitingPedalChunk::TAG), nullptr);
}

// A companion goes with its mark only: a clearing of its own measure, or a
// forced range deletion there, leaves it and records nothing that undo
// could not make again.
TEST_F(PedalGroupTest, ACompanionAloneIsNotDeleted)
{
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
    // The three ways to erase are clearing the measure, a forced deletion over its whole length,
    // and deleting the companion itself.
    const std::function<void(CMeasure&)> erasures[] = {
        [&recorder](CMeasure& m) { m.ClearContentsExcept(&recorder, {}); },
        [&recorder](CMeasure& m) { m.DeleteChunksInRange(&recorder, 0, 0, MEASURE_POSITION_END, TRUE, FALSE); },
        [&recorder](CMeasure& m) { m.FindChunkByTag(CVisitingPedalChunk::TAG)->Delete(&recorder); },
    };
    // Placed before any operation begins, so the mark itself leaves nothing in the history.
    CPedalChunk* pPed = Place<CPedalChunk>(grid.Measure(0, 0), 0x1000, 70, CPedalBaseChunk::kindPed);
    CVisitingPedalChunk* pVisitor = pPed->GetVisitors().at(0);
    for (size_t i = 0; i < std::size(erasures); ++i) {
        SCOPED_TRACE(i);
        recorder.BeginOperation(IDS_DELETE_SYMBOL);
        erasures[i](*grid.Measure(1, 0));
        recorder.EndOperation();
        // The same object must survive, not a new one made in its place. Since the companion
        // stays, one mark serves all three rounds.
        EXPECT_EQ(grid.Measure(1, 0)->FindChunkByTag(CVisitingPedalChunk::TAG), pVisitor);
        // An operation that recorded nothing must not leave an empty undo step.
        EXPECT_EQ(history.GetUndoCount(), 0u);
    }
}

} // namespace
} // namespace tv
