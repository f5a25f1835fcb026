/*
 * Checks rests around their position value, which decides where the glyph sits, where the handle
 * stands and what the end of the record holds. The tests set up rests with a null manager and then
 * read them directly, after a paste into another event, or after a trip through the file record.
 * The paste test alone works through an operation manager, because it also has to show that Undo
 * clears the slot again.
 */
#include "Score/RestChunk.h"

#include "../Undo/UndoTestModel.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/PasteAssociationsMap.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;

TEST(RestChunk, StandsOnTheMiddleLineOfItsOwnStaff)
{
    CRestChunk rest(1);
    EXPECT_EQ(rest.GetPosition(), 0x88004);
    EXPECT_TRUE(rest.IsOnOwnStaff());
    EXPECT_FALSE(rest.IsOnStaffAbove());
    rest.ChangePosition(nullptr, MakePitchPosition(0x8002, PITCH_SELECTOR_ABOVE));
    EXPECT_TRUE(rest.IsOnStaffAbove());
    // The step sits in the low 16 bits and the staff selector above them. Moving by -3 takes the
    // step from 0x8002 to 0x7FFF and must leave the selector alone.
    rest.MoveBy(nullptr, -3, 0);
    EXPECT_EQ(rest.GetPosition(), MakePitchPosition(0x7FFF, PITCH_SELECTOR_ABOVE));
}

// A rest pastes with its values into the slot, on a tablature staff too;
// undo leaves the target event empty.
TEST(RestChunk, APastedRestKeepsItsValuesAndPosition)
{
    TestGrid grid{2, 1};
    // Staff 1 becomes a tablature staff with six lines, while staff 0 stays as built, so the loop
    // can try the same paste on both.
    grid.Measure(1, 0)->SetParamRecorded(nullptr, CMeasure::paramStaffLineCount, 6);
    InsertClefDirectly(grid.Measure(1, 0), 0, 900)->SetKind(CClefChunk::kindTablature);
    grid.Staff(1)->ChainClefs();
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    // The minus sign makes a rest of that note value, which the static cast below relies on.
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1000, 1, {-scoretest::EIGHTH});
    auto* pSource = static_cast<CRestChunk*>(pEvent->GetVoiceChunk(0));
    pSource->SetDots(nullptr, 2, FALSE);
    pSource->SetVoiceNumber(nullptr, 7);
    pSource->ChangeFermata(nullptr, -1);
    pSource->ChangeParam(nullptr, CDurationChunk::paramFermataTempo, 40);
    pSource->ChangePosition(nullptr, MakePitchPosition(0x8007));
    pSource->ChangeHidden(nullptr, TRUE);
    for (const int nStaff : {0, 1}) {
        SCOPED_TRACE(nStaff);
        CMeasure* pMeasure = grid.Measure(nStaff, 0);
        CVerticalEventChunk* pTarget = PlaceEvent(pMeasure, 0x5000, 10 + nStaff);
        // Taken once the target event exists but before the operation opens, so it is the state
        // Undo has to return to: the event is there and its slot is empty.
        const std::string before = scoretest::MeasureRecords(*pMeasure);
        CPasteAssociationsMap map;
        manager.BeginOperation(44100);
        // The source sits in slot 0 and the copy goes to slot 3, so the caller's slot decides.
        // Staying between BeginOperation and EndOperation makes the paste one step for the Undo
        // below.
        pSource->CopyToVerticalEvent(pTarget, 3, &manager, &map, nullptr);
        manager.EndOperation();
        auto* pCopy = TagCast<CRestChunk>(pTarget->GetVoiceChunk(3));
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(map.Find(pSource->GetObjectId()), pCopy);
        EXPECT_EQ(pCopy->GetNoteValue(), scoretest::EIGHTH);
        EXPECT_EQ(pCopy->GetDots(), 2);
        EXPECT_EQ(pCopy->GetVoiceNumber(), 7);
        EXPECT_EQ(pCopy->GetFermata(), -1);
        EXPECT_EQ(pCopy->GetFermataTempo(), 40);
        EXPECT_EQ(pCopy->GetPosition(), MakePitchPosition(0x8007));
        EXPECT_TRUE(pCopy->IsHidden());
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(scoretest::MeasureRecords(*pMeasure), before);
    }
}

TEST(RestChunk, GlyphExtentsByNoteValue)
{
    // The height is counted in staff steps but the depth in y units, 256 to a step. For value 4
    // the top is 3 steps over the middle line and the bottom 512 units, or 2 steps, under it; a
    // depth of 0 ends on the line itself.
    struct Case {
        int nNoteValue;
        int nStepsAbove;
        int nBelow;
        int nWidth;
    };
    const Case cases[] = {
        {1, 2, 512, 6}, {2, 2, 0, 8},   {3, 2, 0, 8},   {4, 3, 512, 4},  {5, 2, 512, 4},
        {6, 2, 768, 4}, {7, 4, 768, 6}, {8, 4, 768, 6}, {9, 4, 1280, 6}, {10, 2, 512, 2},
    };
    for (const Case& c : cases) {
        const CRestChunk rest(1, c.nNoteValue);
        EXPECT_EQ(rest.GetTopY(), (0x88004 + c.nStepsAbove) * 256) << c.nNoteValue;
        EXPECT_EQ(rest.GetBottomY(), 0x88004 * 256 - c.nBelow) << c.nNoteValue;
        EXPECT_EQ(rest.GetRightExtent(), c.nWidth) << c.nNoteValue;
    }
    EXPECT_EQ(CRestChunk(3, 4).GetToolId(), 16425);
    EXPECT_EQ(CRestChunk(3, 10).GetToolId(), 16403);
}

TEST(RestChunk, RecordRoundTripKeepsThePosition)
{
    TestGrid grid;
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1000, 3, {-QUARTER});
    auto* pRest = dynamic_cast<CRestChunk*>(pEvent->GetVoiceChunk(0));
    ASSERT_NE(pRest, nullptr);
    pRest->ChangePosition(nullptr, MakePitchPosition(0x8001, PITCH_SELECTOR_BELOW));
    pRest->ChangeParam(nullptr, CDurationChunk::paramFermata, 1);
    const std::vector<BYTE> body = scoretest::RecordBody(*pRest);
    // The common body, then the position.
    ASSERT_EQ(body.size(), 19u);
    // The position takes the last 4 of the 19 bytes, high byte first. 0x18001 is the step 0x8001
    // plus 0x10000 for the staff below.
    EXPECT_EQ(std::vector<BYTE>(body.end() - 4, body.end()), (std::vector<BYTE>{0, 0x01, 0x80, 0x01}));
    std::unique_ptr<CRestChunk> pRead = scoretest::ReadBack(*pRest);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetPosition(), 0x18001);
    EXPECT_EQ(pRead->GetFermata(), 1);
    EXPECT_TRUE(pRead->IsOnStaffBelow());
}

TEST(RestChunk, ThePositionHandleMovesTheRest)
{
    // The pool outlives the chunks, which give their slots back when they go.
    scoretest::TestHotSpotPool pool;
    TestGrid grid;
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1000, 3, {-QUARTER});
    auto* pRest = dynamic_cast<CRestChunk*>(pEvent->GetVoiceChunk(0));
    std::vector<int> spotSlots;
    const CLayoutCell cell(400);
    pRest->AddHotSpots(pool, spotSlots, &cell);
    ASSERT_EQ(pool.made.size(), 1u);
    EXPECT_EQ(pool.made[0].x, 400);
    EXPECT_EQ(pool.made[0].nValue, 0x88004 * 256);
    // The drag's y goes back to a step in units of 256. The extra 100 is less than half a step and
    // does not carry the rest up to 0x88002.
    pRest->MoveToX(scoretest::TestHotSpot(CRestChunk::HOT_SPOT_REST_POSITION), 400, 0x88001 * 256 + 100, nullptr);
    EXPECT_EQ(pRest->GetPosition(), 0x88001);
    // Another handle of the row is not the rest's.
    pRest->MoveToX(scoretest::TestHotSpot(CStemChunk::HOT_SPOT_STEM_END), 400, 0x88009 * 256, nullptr);
    EXPECT_EQ(pRest->GetPosition(), 0x88001);

    // Under a tablature clef a rest has no handle.
    InsertClefDirectly(grid.Measure(0, 0), 0, 9)->SetKind(CClefChunk::kindTablature);
    pRest->AddHotSpots(pool, spotSlots, &cell);
    // The pool still holds the handle from the first call, so a count of 1 means that this call
    // added none.
    EXPECT_EQ(pool.made.size(), 1u);
}

} // namespace
} // namespace tv
