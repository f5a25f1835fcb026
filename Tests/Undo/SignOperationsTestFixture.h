#pragma once
// One staff of four systems with an undo history over it, for the tests of
// the clef, key signature and time signature atoms.

#include "../Score/ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "UndoTestModel.h"

#include <gtest/gtest.h>

namespace tv::undotest {

class SignOperationsTest : public testing::Test {
protected:
    CMeasure* M(int nSystem) const { return grid.Measure(0, nSystem); }
    const CMultiOperation& LastStep() const { return *history.GetCurrentOperation(); }

    scoretest::TestGrid grid{1, 4};
    TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
};

} // namespace tv::undotest
