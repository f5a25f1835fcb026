#pragma once
// A part of staves and systems whose changes are recorded into a history,
// the fixture of the tests of operations over the grid.

#include "../Score/GridTestSupport.h"
#include "../Score/ScoreTestModel.h"
#include "Undo/Operation.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "UndoTestModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tv::undotest {

class GridUndoTest : public testing::Test {
protected:
    GridUndoTest(int nStaves, int nSystems) { scoretest::BuildGrid(grid.manager, nStaves, nSystems); }

    // Records the atom in a step of its own.
    void Record(std::unique_ptr<CAtomOperation> pAtom)
    {
        recorder.BeginOperation(44100);
        EXPECT_TRUE(recorder.RecordOperation(std::move(pAtom)));
        recorder.EndOperation();
    }

    // Undo and redo of the last step bring back the states before and after it.
    void ExpectUndoRedo(const std::string& strBefore)
    {
        const std::string strAfter = scoretest::Snapshot(grid.manager);
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(scoretest::Snapshot(grid.manager), strBefore);
        EXPECT_TRUE(scoretest::GridHolds(grid.manager));
        ASSERT_EQ(history.Redo(), 1);
        EXPECT_EQ(scoretest::Snapshot(grid.manager), strAfter);
        EXPECT_TRUE(scoretest::GridHolds(grid.manager));
    }

    scoretest::TestGrid grid{0, 0};
    TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
};

} // namespace tv::undotest
