#include "Undo/OperationHistory.h"

#include "Score/ObjectIdCounter.h"
#include "Undo/Operation.h"
#include "Undo/OperationManager.h"
#include "UndoTestModel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using undotest::ChunkPath;
using undotest::COpTestValue;
using undotest::TestDocument;
using undotest::TestNameList;
using undotest::TestScore;

class OperationHistoryTest : public testing::Test {
protected:
    // One step named nNameId that sets chunk nChunk to nValue.
    void Step(UINT nNameId, int nValue, int nChunk = 10)
    {
        manager.BeginOperation(nNameId);
        manager.RecordOperation(COpTestValue::Capture(score, ChunkPath(nChunk), 1, nValue));
        manager.EndOperation();
    }
    int Value(int nChunk = 10) { return score.Measure()->Find(nChunk)->nValue; }

    TestScore score;
    TestDocument document{&score};
    COperationHistory history{&document};
    CObjectIdCounter counter;
    COperationManager manager{&document, &history, &counter};
};

TEST_F(OperationHistoryTest, ANewStepDropsTheRedoTail)
{
    Step(44009, 1);
    Step(44011, 2);
    EXPECT_EQ(history.Undo(), 1);
    Step(44013, 3);

    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.GetUndoCount(), 2u);
    EXPECT_EQ(history.GetRedoCount(), 0u);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44013u);
    history.Undo();
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44009u);
    EXPECT_EQ(Value(), 1);
}

TEST_F(OperationHistoryTest, PositionCountsAndAutosaveEditsFollowUndoAndRedo)
{
    EXPECT_EQ(history.Undo(), 0);
    EXPECT_EQ(history.Redo(), 0);
    EXPECT_EQ(document.m_nAutosaveEdits, 0);
    EXPECT_EQ(history.GetCurrentOperation(), nullptr);

    Step(44009, 1);
    Step(44011, 2);
    EXPECT_EQ(document.m_nAutosaveEdits, 2);
    EXPECT_EQ(history.Redo(), 0);
    EXPECT_EQ(document.m_nAutosaveEdits, 2);

    EXPECT_EQ(history.Undo(), 1);
    EXPECT_EQ(history.Undo(), 1);
    EXPECT_EQ(history.Undo(), 0);
    EXPECT_EQ(document.m_nAutosaveEdits, 4);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_TRUE(history.CanRedo());
    EXPECT_EQ(history.GetUndoCount(), 0u);
    EXPECT_EQ(history.GetRedoCount(), 2u);
    EXPECT_EQ(Value(), 100);

    EXPECT_EQ(history.Redo(), 1);
    EXPECT_EQ(document.m_nAutosaveEdits, 5);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44009u);
    EXPECT_EQ(Value(), 1);
}

TEST_F(OperationHistoryTest, DropRedoStepsDestroysOnlyTheTail)
{
    Step(44009, 1);
    Step(44011, 2);
    history.Undo();
    history.DropRedoSteps();
    EXPECT_EQ(history.GetUndoCount(), 1u);
    EXPECT_EQ(history.GetRedoCount(), 0u);
}

TEST_F(OperationHistoryTest, AStepThatNoLongerAppliesLeavesModelAndPositionAlone)
{
    // Step 1 changes chunk 20 and then chunk 10.
    manager.BeginOperation(44043);
    manager.RecordOperation(COpTestValue::Capture(score, ChunkPath(20), 1, 6));
    manager.RecordOperation(COpTestValue::Capture(score, ChunkPath(10), 1, 101));
    manager.EndOperation();

    // Chunk 20 goes behind the history's back: undo reverts chunk 10 first,
    // then cannot reach chunk 20 and puts chunk 10 back.
    score.Measure()->Remove(20);
    std::string before = score.Snapshot();
    EXPECT_EQ(history.Undo(), 0);
    EXPECT_EQ(score.Snapshot(), before);
    EXPECT_EQ(history.GetUndoCount(), 1u);

    // Redo: chunk 20 is applied first and fails; nothing changes.
    score.Measure()->Add(20, 6);
    ASSERT_EQ(history.Undo(), 1);
    score.Measure()->Remove(20);
    before = score.Snapshot();
    EXPECT_EQ(history.Redo(), 0);
    EXPECT_EQ(score.Snapshot(), before);
    EXPECT_EQ(history.GetUndoCount(), 0u);
}

TEST_F(OperationHistoryTest, ListsShowStepNamesInTheirOrder)
{
    Step(44009, 1);
    Step(44011, 2);
    Step(44013, 3);
    history.Undo();
    TestNameList list;
    list.rows = {"stale"};

    history.FillList(list, COperationHistory::kUndoCommand);
    EXPECT_EQ(list.rows, (std::vector<std::string>{"Delete note", "Insert note"}));
    history.FillList(list, COperationHistory::kRedoCommand);
    EXPECT_EQ(list.rows, (std::vector<std::string>{"Insert rest"}));
    history.FillList(list, 57600);
    EXPECT_TRUE(list.rows.empty());

    history.Redo();
    history.FillList(list, COperationHistory::kRedoCommand);
    EXPECT_TRUE(list.rows.empty());
    history.Undo();
    history.Undo();
    history.Undo();
    history.FillList(list, COperationHistory::kUndoCommand);
    EXPECT_TRUE(list.rows.empty());
}

TEST_F(OperationHistoryTest, ListsShowAtMostTheThousandNearestSteps)
{
    for (int i = 1; i <= 1500; ++i)
        Step(i % 2 == 0 ? 44009 : 44011, i);
    TestNameList list;
    history.FillList(list, COperationHistory::kUndoCommand);
    ASSERT_EQ(list.rows.size(), 1000u);
    EXPECT_EQ(list.rows.front(), "Insert note"); // step 1500, the newest
    EXPECT_EQ(list.rows.back(), "Delete note");  // step 501

    while (history.Undo() != 0) {
    }
    EXPECT_EQ(Value(), 100);
    history.FillList(list, COperationHistory::kRedoCommand);
    ASSERT_EQ(list.rows.size(), 1000u);
    EXPECT_EQ(list.rows.front(), "Delete note"); // step 1, the next to redo
    EXPECT_EQ(history.GetRedoCount(), 1500u);
}

// The document is clean exactly at the step it was saved at: undoing or
// redoing back to it clears the modified flag, away from it sets it.
TEST_F(OperationHistoryTest, TheModifiedFlagFollowsTheDistanceFromTheSavedStep)
{
    Step(44009, 1);
    EXPECT_TRUE(document.m_bModified);
    history.MarkSaved();
    document.m_bModified = FALSE;
    Step(44011, 2);
    EXPECT_TRUE(document.m_bModified);
    struct Move {
        bool bUndo;
        BOOL bModified;
    };
    // Back to the saved step, past it, and forward through it again.
    const Move moves[] = {{true, FALSE}, {true, TRUE}, {false, FALSE}, {false, TRUE}};
    for (size_t i = 0; i < std::size(moves); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(moves[i].bUndo ? history.Undo() : history.Redo(), 1);
        EXPECT_EQ(document.m_bModified, moves[i].bModified);
        EXPECT_EQ(history.IsAtSavedStep(), !moves[i].bModified);
    }
}

// A saved state that only a redo could reach goes with the redo steps, and
// a change beside the history leaves no step clean.
TEST_F(OperationHistoryTest, TheSavedStepIsLostWithTheRedoTailOrAChangeBesideTheHistory)
{
    Step(44009, 1);
    Step(44011, 2);
    history.MarkSaved();
    ASSERT_EQ(history.Undo(), 1);
    Step(44013, 3);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_FALSE(history.IsAtSavedStep());
    EXPECT_TRUE(document.m_bModified) << "the step saved was dropped; the state before it was never saved";

    history.MarkSaved();
    history.ForgetSavedStep();
    ASSERT_EQ(history.Redo(), 1);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(document.m_bModified);

    // Dropping only steps after the saved one keeps it.
    history.MarkSaved();
    ASSERT_EQ(history.Redo(), 1);
    ASSERT_EQ(history.Undo(), 1);
    history.DropRedoSteps();
    EXPECT_TRUE(history.IsAtSavedStep());
}

// A temporary step taken while the redo steps wait aside, once undone,
// gives back the redo steps and the saved step they held: redoing reaches
// the saved state again. Where the history moved on meanwhile, the steps
// set aside no longer follow and are dropped.
TEST_F(OperationHistoryTest, RedoStepsSetAsideComeBackAfterATemporaryStep)
{
    Step(44009, 1);
    Step(44011, 2);
    history.MarkSaved();
    ASSERT_EQ(history.Undo(), 1);
    const CMultiOperation* pCurrent = history.GetCurrentOperation();

    history.SetRedoStepsAside();
    Step(44013, 3);
    ASSERT_EQ(history.Undo(), 1);
    history.PutRedoStepsBack();
    EXPECT_EQ(history.GetCurrentOperation(), pCurrent);
    EXPECT_EQ(history.GetUndoCount(), 1u);
    ASSERT_EQ(history.GetRedoCount(), 1u);
    EXPECT_EQ(Value(), 1);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44011u);
    EXPECT_EQ(Value(), 2);
    EXPECT_TRUE(history.IsAtSavedStep());
    EXPECT_FALSE(document.m_bModified);

    // Without a temporary step they come back as they were.
    ASSERT_EQ(history.Undo(), 1);
    history.SetRedoStepsAside();
    EXPECT_FALSE(history.CanRedo());
    history.PutRedoStepsBack();
    EXPECT_EQ(history.GetRedoCount(), 1u);

    // A temporary step that stays leaves no place for them.
    history.SetRedoStepsAside();
    Step(44013, 3);
    history.PutRedoStepsBack();
    EXPECT_EQ(history.GetRedoCount(), 0u);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44013u);
    EXPECT_FALSE(history.IsAtSavedStep());
}

} // namespace
} // namespace tv
