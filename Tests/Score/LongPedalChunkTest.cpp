/*
 * Exercises pedal lines that run over several measures: their steps and views, sustain events,
 * handles, records, pasting, and undo and redo. A fixture builds a small score with a history and
 * a manager, and most tests start from a line with three steps on staff 1. Edits made through the
 * manager between BeginOperation and EndOperation form one entry that a single Undo takes back,
 * while edits given a null manager bypass the history. Views are made on request, so tests that
 * look at them call RebuildViews first. Measures are addressed as staff and then system, both
 * counted from zero, and measure lengths are taken as 0x8000.
 */
#include "Score/LongPedalChunk.h"

#include "../Undo/UndoTestModel.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "Score/Measure.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/PedalChunk.h"
#include "Score/Staff.h"
#include "Score/ToolFlags.h"
#include "ControlChangeTestSupport.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tv {
namespace {

using scoretest::Place;
using scoretest::SustainEvents;
using scoretest::TestGrid;
using undotest::TestDocument;

// Staves 0 and 1 form a brace group, staff 2 stands alone; four systems.
class LongPedalTest : public testing::Test {
protected:
    // Joins staves 0 and 1 by marking the first and last staff of the brace. The companion test
    // depends on this: a step on staff 1 gets a companion on staff 0, and a step on staff 2 gets
    // none.
    LongPedalTest()
    {
        grid.Staff(0)->SetBracketing(nullptr, CStaff::DEFAULT_FLAGS | CStaff::flagBraceGroup | CStaff::flagBraceFirst);
        grid.Staff(1)->SetBracketing(nullptr, CStaff::DEFAULT_FLAGS | CStaff::flagBraceGroup | CStaff::flagBraceLast);
    }

    // A line of the kind in staff 1 with steps in measures 1, 2 and 4,
    // the change step added last.
    CLongPedalChunkData* LineOverFourMeasures(int nKind)
    {
        // Creating the line and adding the change step share one operation, so both belong to a
        // single history entry. EndOperation is reached even when no line was made, which keeps
        // the manager from being left with an open operation.
        manager.BeginOperation(44131);
        // The down step stands at 0x1000 in the first measure and the up step at 0x6000 in the
        // fourth. With the change step at 0x4000 in the second, the third measure has no step, a
        // case the view test relies on.
        CLongPedalChunkData* pLine =
            CreatePedalLine(&manager, nKind, grid.Measure(1, 0), 0x1000, grid.Measure(1, 3), 0x6000);
        if (pLine != nullptr)
            CreatePedalStep(&manager, grid.Measure(1, 1), 0x4000, pLine);
        manager.EndOperation();
        return pLine;
    }

    // Returns the first pedal line among the staff's spanners, or null if there is none. Tests use
    // it to see whether the staff still holds the line after a deletion, an undo or a redo,
    // instead of relying on a pointer taken earlier.
    CLongPedalChunkData* LineIn(int nStaff) const
    {
        for (const auto& pSpanner : grid.Staff(nStaff)->GetSpanners()) {
            if (auto* pLine = TagCast<CLongPedalChunkData>(pSpanner.get()))
                return pLine;
        }
        return nullptr;
    }

    // Before the grid: the chunks withdraw their items and hot spots when
    // they go.
    scoretest::TestDisplayPool itemPool;
    scoretest::TestHotSpotPool hotSpotPool;
    TestGrid grid{3, 4};
    // Members are constructed in declaration order and destroyed in reverse. The document takes
    // the grid, the history takes the document, and the manager takes all three, so each must stay
    // below what it is given.
    TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
};

// Compares the events of plain pedal marks with those of line steps. A down step must match Ped
// and an up step must match the star, because a step's role follows from its place in the line.
TEST_F(LongPedalTest, PedalMarksAndStepsEmitSustainChangesByTheirRole)
{
    CLongPedalChunkData* pLine = LineOverFourMeasures(CLongPedalChunkData::KIND_MARKED);
    ASSERT_NE(pLine, nullptr);
    ASSERT_EQ(pLine->GetSteps().size(), 3u);
    const CPedalChunk ped(1, CPedalBaseChunk::kindPed);
    const CPedalChunk star(2, CPedalBaseChunk::kindStar);
    const CLongPedalStepChunk loose(3);
    const struct {
        const char* name;
        // Holds a reference, not a copy, so the marks, the loose step and the line have to outlive
        // the table.
        const IControlChange& source;
        std::vector<int> events;
    } cases[] = {
        {"Ped", ped, {0, 127, 1000, 1127, 2000, 2127, 3000, 3127}},
        {"star", star, {0, 1000, 2000, 3000}},
        {"down", *pLine->GetSteps()[0], {0, 127, 1000, 1127, 2000, 2127, 3000, 3127}},
        {"change", *pLine->GetSteps()[1], {0, 0, 127, 1000, 1000, 1127, 2000, 2000, 2127, 3000, 3000, 3127}},
        {"up", *pLine->GetSteps()[2], {0, 1000, 2000, 3000}},
        {"no line", loose, {}},
    };
    // The expected numbers fall into four groups, starting at 0, 1000, 2000 and 3000. Ped gives
    // the start and the start plus 127, the star gives the start alone, and a change gives both
    // together: 0, 0, 127 in the first group. A step without a line gives nothing.
    for (const auto& c : cases)
        EXPECT_EQ(SustainEvents(c.source), c.events) << c.name;
    EXPECT_TRUE(pLine->GetSteps()[0]->IsFirstStep());
    EXPECT_TRUE(pLine->GetSteps()[2]->IsLastStep());
    EXPECT_EQ(pLine->GetSteps()[1]->GetEventTime(0), pLine->GetSteps()[1]->GetTimePosition());
}

TEST_F(LongPedalTest, StepsInMeasuresOneTwoAndFourGiveFourViewsHoldingTheirSteps)
{
    CLongPedalChunkData* pLine = LineOverFourMeasures(CLongPedalChunkData::KIND_MARKED);
    ASSERT_NE(pLine, nullptr);
    // The change step was added last and is sorted between the others.
    ASSERT_EQ(pLine->GetSteps().size(), 3u);
    EXPECT_EQ(pLine->GetSteps()[1]->GetMeasure(), grid.Measure(1, 1));
    EXPECT_TRUE(pLine->IsComplete());
    EXPECT_EQ(pLine->GetBasePitch(), CLongPedalChunkData::DEFAULT_BASE_PITCH);
    EXPECT_EQ(pLine->GetProperty0(), CLongPedalChunkData::DEFAULT_HEIGHT);

    // The views are built from the steps' current places, one for each measure the line crosses,
    // and are then copied from the list into a vector so they can be reached by index.
    pLine->RebuildViews();
    CScoreObjectList collected;
    pLine->CollectViews(collected);
    const std::vector<CScoreObject*> views(collected.begin(), collected.end());
    ASSERT_EQ(views.size(), 4u);
    // The third measure gets a view although no step stands in it, since the line passes through;
    // its step list is empty.
    const std::vector<size_t> stepsPerView = {1, 1, 0, 1};
    for (int k = 0; k < 4; ++k) {
        auto* pView = TagCast<CLongPedalChunk>(static_cast<CChunk*>(views[static_cast<size_t>(k)]));
        ASSERT_NE(pView, nullptr);
        EXPECT_EQ(pView->GetMeasure(), grid.Measure(1, k));
        EXPECT_EQ(pView->GetSteps().size(), stepsPerView[static_cast<size_t>(k)]) << k;
    }
    EXPECT_EQ(TagCast<CLongPedalChunk>(static_cast<CChunk*>(views[1]))->GetSteps().front(), pLine->GetSteps()[1]);
    // The views run from the first step's x to the last step's.
    EXPECT_EQ(pLine->GetFirstView()->GetBeginX(), pLine->GetFirstStep()->GetX());
    EXPECT_EQ(pLine->GetLastView()->GetEndX(), pLine->GetLastStep()->GetX());
    EXPECT_GT(pLine->GetTotalWidth(), 1);

    // Without a history too a step leaves and the line stays.
    pLine->GetSteps()[1]->Delete(nullptr);
    EXPECT_EQ(pLine->GetSteps().size(), 2u);
    EXPECT_EQ(grid.Measure(1, 1)->FindChunkByTag(CLongPedalStepChunk::TAG), nullptr);
    EXPECT_EQ(LineIn(1), pLine);
}

TEST_F(LongPedalTest, AViewBoxesTheBracketAndTakesItsKindsTools)
{
    CLongPedalChunkData* pLine = LineOverFourMeasures(CLongPedalChunkData::KIND_PLAIN);
    ASSERT_NE(pLine, nullptr);
    pLine->RebuildViews();
    auto* pView = static_cast<CLongPedalChunk*>(pLine->GetFirstView());
    std::vector<int> row;
    // The row offset of 500 is added to the view's own begin x. Vertically the box runs from the
    // base pitch at the bottom to base pitch plus height at the top, so a positive height reaches
    // upwards.
    pView->LayoutInRow(itemPool, 500, 0, row);
    ASSERT_EQ(itemPool.made.size(), 1u);
    EXPECT_EQ(itemPool.made[0].nLeft, 500 + pView->GetBeginX());
    EXPECT_EQ(itemPool.made[0].nBottom, CLongPedalChunkData::DEFAULT_BASE_PITCH);
    EXPECT_EQ(itemPool.made[0].nTop, CLongPedalChunkData::DEFAULT_BASE_PITCH + CLongPedalChunkData::DEFAULT_HEIGHT);

    EXPECT_EQ(pView->GetToolId(), TOOL_PEDAL_LINE_PLAIN);
    EXPECT_TRUE(pView->AcceptsTool(nullptr, TOOL_FLAG_REMOVE, TOOL_PEDAL_LINE, 0));
    EXPECT_TRUE(pView->AcceptsTool(nullptr, 0, 16531, 1));
    // The insert tool of marked lines only suits a marked line.
    EXPECT_FALSE(pView->AcceptsTool(nullptr, TOOL_FLAG_INSERT, TOOL_PEDAL_LINE, 0));
    // With no tool id given, the insert flag is accepted only in combination with the select flag;
    // on its own, in the next check, it is refused.
    EXPECT_TRUE(pView->AcceptsTool(nullptr, TOOL_FLAG_INSERT | TOOL_FLAG_SELECT, 0, 0));
    EXPECT_FALSE(pView->AcceptsTool(nullptr, TOOL_FLAG_INSERT, 0, 0));
    EXPECT_TRUE(pView->AcceptsTool(nullptr, TOOL_FLAG_PROPERTIES, 16531, 0));
    // This line has a kind but no staff and no steps, which is enough to show that the view takes
    // its tool from the line's kind. It is declared before the view built on it, so it is
    // destroyed after it.
    CLongPedalChunkData marked(1, CLongPedalChunkData::KIND_MARKED);
    CLongPedalChunk markedView(2, &marked);
    EXPECT_EQ(markedView.GetToolId(), TOOL_PEDAL_LINE);
    EXPECT_TRUE(markedView.AcceptsTool(nullptr, TOOL_FLAG_INSERT, TOOL_PEDAL_LINE, 0));
}

TEST_F(LongPedalTest, StepHandlesMoveTheBaseTheTopAndTheStep)
{
    CLongPedalChunkData* pLine = LineOverFourMeasures(CLongPedalChunkData::KIND_MARKED);
    ASSERT_NE(pLine, nullptr);
    pLine->RebuildViews();
    std::vector<int> row;
    // The first view asks its one step, the pedal-down step.
    pLine->GetFirstView()->AddHotSpots(hotSpotPool, row, nullptr);
    // The change step belongs to the second view, so it is asked directly. The down step has added
    // two spots, at the base and at the top, and this one adds a third halfway up, at base plus
    // half the height.
    pLine->GetSteps()[1]->AddHotSpots(hotSpotPool, row, nullptr);
    const int nBase = CLongPedalChunkData::DEFAULT_BASE_PITCH;
    const int nHeight = CLongPedalChunkData::DEFAULT_HEIGHT;
    ASSERT_EQ(hotSpotPool.made.size(), 3u);
    EXPECT_EQ(hotSpotPool.made[0].nValue, nBase);
    EXPECT_EQ(hotSpotPool.made[0].nSubKind, 3);
    EXPECT_EQ(hotSpotPool.made[1].nValue, nBase + nHeight);
    EXPECT_EQ(hotSpotPool.made[1].nSubKind, 5);
    EXPECT_EQ(hotSpotPool.made[2].nValue, nBase + nHeight / 2);
    EXPECT_EQ(hotSpotPool.made[2].nKind, 2);
    EXPECT_EQ(hotSpotPool.made[2].nSubKind, 1);
    for (const auto& made : hotSpotPool.made)
        EXPECT_EQ(made.nFlags, HOT_SPOT_FLAG_MOVES_ITSELF);

    manager.BeginOperation(44131);
    // The base goes down by 0x300 and the top is then put 0x100 above the old base. Height is the
    // distance between them, 0x100 + 0x300 = 0x400. Both moves share one operation, so one Undo
    // restores pitch and height together.
    pLine->GetFirstStep()->MoveToX(scoretest::TestHotSpot(CLongPedalStepChunk::SPOT_BASE), 0, nBase - 0x300, &manager);
    pLine->GetFirstStep()->MoveToX(scoretest::TestHotSpot(CLongPedalStepChunk::SPOT_TOP), 0, nBase + 0x100, &manager);
    manager.EndOperation();
    EXPECT_EQ(pLine->GetBasePitch(), nBase - 0x300);
    EXPECT_EQ(pLine->GetHeight(), 0x400);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pLine->GetBasePitch(), nBase);
    EXPECT_EQ(pLine->GetHeight(), nHeight);
}

TEST_F(LongPedalTest, DeletingTheLineDeletesItsStepsAndUndoRestoresBasePitchAndHeight)
{
    CLongPedalChunkData* pLine = LineOverFourMeasures(CLongPedalChunkData::KIND_PLAIN);
    ASSERT_NE(pLine, nullptr);
    // Pitch and height are set outside the history, so no Undo takes them back. They differ from
    // the defaults, which lets the checks after the Undo tell a restored line from one newly made
    // with default values.
    COpLongChunkBasePitchEx::Change(nullptr, pLine, 0x08801000);
    pLine->SetProperty0(1234);
    // The id is read while the line exists, because the restored line is looked up again and
    // compared by id, not by the old pointer.
    const int nLineId = pLine->GetObjectId();
    const std::vector<BYTE> record = scoretest::RecordBody(*pLine->GetSteps()[0]);
    EXPECT_EQ(record.size(), 12u);

    // A deleted step leaves the line, which stays.
    manager.BeginOperation(IDS_DELETE_PEDAL);
    EXPECT_TRUE(pLine->GetSteps()[1]->Delete(&manager));
    manager.EndOperation();
    ASSERT_EQ(pLine->GetSteps().size(), 2u);
    EXPECT_EQ(LineIn(1), pLine);
    ASSERT_EQ(history.Undo(), 1);
    ASSERT_EQ(pLine->GetSteps().size(), 3u);

    // No operation is opened around this call, unlike the step's deletion above, yet a single Undo
    // must bring back the line with all its steps.
    EXPECT_TRUE(pLine->Delete(&manager, 0));
    EXPECT_EQ(LineIn(1), nullptr);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(grid.Measure(1, k)->FindChunkByTag(CLongPedalStepChunk::TAG), nullptr) << k;
    ASSERT_EQ(history.Undo(), 1);
    CLongPedalChunkData* pBack = LineIn(1);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetObjectId(), nLineId);
    EXPECT_EQ(pBack->GetKind(), CLongPedalChunkData::KIND_PLAIN);
    EXPECT_EQ(pBack->GetBasePitch(), 0x08801000);
    EXPECT_EQ(pBack->GetHeight(), 1234);
    ASSERT_EQ(pBack->GetSteps().size(), 3u);
    // Restoring must also rebuild the links: the middle step is back in the second measure and
    // points to the line that was found again.
    EXPECT_EQ(pBack->GetSteps()[1]->GetMeasure(), grid.Measure(1, 1));
    EXPECT_EQ(pBack->GetSteps()[1]->GetPedalLine(), pBack);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(LineIn(1), nullptr);
}

// A step that moves, within its measure or into another one, puts the
// steps in order at once: the first and last steps, and the order the
// record writes, follow the positions without a layout, also after undo
// and redo.
TEST_F(LongPedalTest, AMovedStepPutsTheStepsInOrderWithoutALayout)
{
    CLongPedalChunkData* pLine = LineOverFourMeasures(CLongPedalChunkData::KIND_MARKED);
    ASSERT_NE(pLine, nullptr);
    CLongPedalStepChunk* pDown = pLine->GetSteps()[0];
    CLongPedalStepChunk* pChange = pLine->GetSteps()[1];
    CLongPedalStepChunk* pUp = pLine->GetSteps()[2];
    manager.BeginOperation(44131);
    pUp->ChangeMeasure(&manager, grid.Measure(1, 0));
    manager.EndOperation();
    // At 0x6000 in the first measure the up step comes after the down step at 0x1000 but before
    // the change step in the second measure. Moving it to 0x0800 then puts it ahead of both.
    EXPECT_EQ(pLine->GetSteps(), (std::vector<CLongPedalStepChunk*>{pDown, pUp, pChange}));
    manager.BeginOperation(44131);
    static_cast<CMeasureChunk*>(pUp)->MoveTo(&manager, 0x0800);
    manager.EndOperation();
    EXPECT_EQ(pLine->GetSteps(), (std::vector<CLongPedalStepChunk*>{pUp, pDown, pChange}));
    // The roles follow position and not the way a step was created: the step made as the line's
    // end is now its first, and the change step is its last.
    EXPECT_TRUE(pUp->IsFirstStep());
    EXPECT_TRUE(pChange->IsLastStep());
    // The change of measure and the move were separate operations, so it takes two Undos to get
    // back to the starting order and two Redos to return.
    ASSERT_EQ(history.Undo(), 1);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pLine->GetSteps(), (std::vector<CLongPedalStepChunk*>{pDown, pChange, pUp}));
    ASSERT_EQ(history.Redo(), 1);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(pLine->GetSteps(), (std::vector<CLongPedalStepChunk*>{pUp, pDown, pChange}));
}

TEST_F(LongPedalTest, TheRecordHoldsKindPitchHeightAndTheStepIdsInOrder)
{
    CLongPedalChunkData* pLine = LineOverFourMeasures(CLongPedalChunkData::KIND_MARKED);
    ASSERT_NE(pLine, nullptr);
    CZuzWriter writer{CString()};
    pLine->WriteBody(writer);
    const BYTE* p = writer.GetBuffer() + CLongChunkData::BASE_BODY_SIZE;
    // After the base body come 2 bytes of kind, 4 of pitch, 4 of height and 2 for the step count,
    // 12 in all, followed by a 4-byte id for each step. Three steps make 24 bytes.
    ASSERT_EQ(writer.GetPosition(), CLongChunkData::BASE_BODY_SIZE + 12 + 3 * 4);
    // Reads n bytes with the highest first, shifting the sum by 8 bits for each: the bytes 1 and 2
    // give 0x0102.
    const auto value = [](const BYTE* q, int n) {
        int v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | q[i];
        return v;
    };
    EXPECT_EQ(value(p, 2), CLongPedalChunkData::KIND_MARKED);
    EXPECT_EQ(value(p + 2, 4), CLongPedalChunkData::DEFAULT_BASE_PITCH);
    EXPECT_EQ(value(p + 6, 4), CLongPedalChunkData::DEFAULT_HEIGHT);
    EXPECT_EQ(value(p + 10, 2), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(value(p + 12 + 4 * i, 4), pLine->GetSteps()[static_cast<size_t>(i)]->GetObjectId()) << i;
}

TEST_F(LongPedalTest, APasteKeepsTheKindAndCarriesAStepPastAMeasureEnd)
{
    manager.BeginOperation(44131);
    CLongPedalChunkData* pLine = CreatePedalLine(&manager, CLongPedalChunkData::KIND_PLAIN, grid.Measure(1, 0), 0x1000,
                                                 grid.Measure(1, 1), 0x6000);
    ASSERT_NE(pLine, nullptr);
    COpLongChunkBasePitchEx::Change(nullptr, pLine, 0x08802000);
    // Without a paste map the targets come from the shift alone. The first step lands at 0x1000 +
    // 0x3000 = 0x4000 in the first measure. The second reaches 0x6000 + 0x3000 = 0x9000, which is
    // 0x1000 past the end of its measure, so it lands in the third.
    CLongChunkData* pPasted = pLine->PasteInto(grid.Staff(2), &manager, nullptr, 0, 0x3000);
    manager.EndOperation();
    auto* pCopy = TagCast<CLongPedalChunkData>(pPasted);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetStaff(), grid.Staff(2));
    EXPECT_EQ(pCopy->GetKind(), CLongPedalChunkData::KIND_PLAIN);
    EXPECT_EQ(pCopy->GetBasePitch(), 0x08802000);
    EXPECT_EQ(pCopy->GetHeight(), CLongPedalChunkData::DEFAULT_HEIGHT);
    ASSERT_EQ(pCopy->GetSteps().size(), 2u);
    EXPECT_EQ(pCopy->GetSteps()[0]->GetMeasure(), grid.Measure(2, 0));
    EXPECT_EQ(pCopy->GetSteps()[0]->GetPosition(), 0x4000);
    EXPECT_EQ(pCopy->GetSteps()[1]->GetMeasure(), grid.Measure(2, 2));
    EXPECT_EQ(pCopy->GetSteps()[1]->GetPosition(), 0x1000);

    // Past the staff's last measure no step is made.
    manager.BeginOperation(44131);
    // A shift of three whole measures takes the first step to the fourth measure, the last on the
    // staff. The second step would need a fifth, so the copy is made with one step only.
    auto* pShort = TagCast<CLongPedalChunkData>(pLine->PasteInto(grid.Staff(2), &manager, nullptr, 0, 3 * 0x8000));
    manager.EndOperation();
    ASSERT_NE(pShort, nullptr);
    ASSERT_EQ(pShort->GetSteps().size(), 1u);
    EXPECT_EQ(pShort->GetSteps()[0]->GetMeasure(), grid.Measure(2, 3));
}

TEST_F(LongPedalTest, APasteFindsItsMeasuresThroughThePasteMapAndRecordsTheCopies)
{
    CLongPedalChunkData* pLine = LineOverFourMeasures(CLongPedalChunkData::KIND_MARKED);
    ASSERT_NE(pLine, nullptr);
    // A copy of the step list, so that the original steps can be matched by index with the map's
    // entries after the paste.
    const std::vector<CLongPedalStepChunk*> steps = pLine->GetSteps();
    ASSERT_EQ(steps.size(), 3u);
    // Measures 1 and 2 of staff 1 go one system later into staff 2, shifted
    // by 0x5000; measure 4 is not pasted.
    CPasteAssociationsMap map;
    manager.BeginOperation(44093);
    // The measures are pasted before the line, because the line looks up in the map where they
    // went. The second one starts 0x5000 + 0x8000 = 0xD000 after the start of the target measure,
    // which is 0x5000 into the one that follows.
    for (int i = 0; i < 2; ++i)
        grid.Measure(1, i)->PasteInto(grid.Measure(2, 1), &manager, &map, nullptr, 0x5000 + i * 0x8000);
    auto* pCopy = TagCast<CLongPedalChunkData>(pLine->PasteInto(grid.Staff(2), &manager, &map, 0, 0x5000));
    manager.EndOperation();
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(map.Find(pLine->GetObjectId()), pCopy);
    // The change step at 0x4000 of measure 2 is carried past the end of
    // the measure that the start of measure 2 went to, once.
    ASSERT_EQ(pCopy->GetSteps().size(), 2u);
    EXPECT_EQ(pCopy->GetSteps()[0]->GetMeasure(), grid.Measure(2, 1));
    EXPECT_EQ(pCopy->GetSteps()[0]->GetPosition(), 0x6000);
    // 0x4000 + 0x5000 = 0x9000 runs 0x1000 past the end of the third measure, so the step lands in
    // the fourth. Counting the carry twice would take it off the staff.
    EXPECT_EQ(pCopy->GetSteps()[1]->GetMeasure(), grid.Measure(2, 3));
    EXPECT_EQ(pCopy->GetSteps()[1]->GetPosition(), 0x1000);
    EXPECT_EQ(map.Find(steps[0]->GetObjectId()), pCopy->GetSteps()[0]);
    EXPECT_EQ(map.Find(steps[1]->GetObjectId()), pCopy->GetSteps()[1]);
    // The up step's measure was not pasted, so the step has no copy and the map has no entry for
    // it.
    EXPECT_EQ(map.Find(steps[2]->GetObjectId()), nullptr);
}

TEST_F(LongPedalTest, StepCompanionsStandInTheGroupFollowTheStepAndAreNeverWritten)
{
    CLongPedalChunkData* pLine = LineOverFourMeasures(CLongPedalChunkData::KIND_MARKED);
    ASSERT_NE(pLine, nullptr);
    CLongPedalStepChunk* pStep = pLine->GetSteps()[1];
    // An inserted chunk is adopted without a move: its companions come
    // with the relinking of the measure's pedals, as here.
    pStep->UpdateVisitors();
    ASSERT_EQ(pStep->GetVisitors().size(), 1u);
    CLongPedalStepVisitingChunk* pVisitor = pStep->GetVisitors().front();
    EXPECT_EQ(pVisitor->GetMeasure(), grid.Measure(0, 1));
    EXPECT_EQ(pVisitor->GetPosition(), 0x4000);
    EXPECT_EQ(SustainEvents(*pVisitor), SustainEvents(*pStep));
    CZuzWriter writer{CString()};
    // The companion sends the same events as its step but leaves the writer at position 0, so it
    // adds nothing to a saved score.
    pVisitor->WriteRecord(writer, FALSE);
    EXPECT_EQ(writer.GetPosition(), 0);

    pStep->SetPosition(0x5000);
    // The companion is fetched from the step again after the move, so the check holds whether it
    // was shifted or replaced.
    EXPECT_EQ(pStep->GetVisitors().at(0)->GetPosition(), 0x5000);
    // The step is taken out of its old measure before it is given the new one. Its companion must
    // follow into the same system on staff 0 and leave none behind in the old measure.
    pStep->RemoveFromMeasure(pStep->GetMeasure(), FALSE, nullptr);
    pStep->SetMeasure(grid.Measure(1, 2));
    ASSERT_EQ(pStep->GetVisitors().size(), 1u);
    EXPECT_EQ(pStep->GetVisitors().front()->GetMeasure(), grid.Measure(0, 2));
    EXPECT_EQ(grid.Measure(0, 1)->FindChunkByTag(CLongPedalStepVisitingChunk::TAG), nullptr);

    // A staff outside any group gets none.
    manager.BeginOperation(44131);
    CLongPedalChunkData* pAlone =
        CreatePedalLine(&manager, CLongPedalChunkData::KIND_MARKED, grid.Measure(2, 0), 0, grid.Measure(2, 1), 0);
    manager.EndOperation();
    ASSERT_NE(pAlone, nullptr);
    // The update is called explicitly, as for the grouped step above, so the empty list shows that
    // staff 2 has no group partner and not merely that no update has run.
    pAlone->GetFirstStep()->UpdateVisitors();
    EXPECT_TRUE(pAlone->GetFirstStep()->GetVisitors().empty());
}

} // namespace
} // namespace tv
