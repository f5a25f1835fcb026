/*
 * Checks that edits to whole systems of a score grid are undone and redone exactly: inserting,
 * deleting, resizing, scaling, time signatures and swapped measures. Most tests take a text
 * snapshot of the grid, record one step through the recorder, and compare the snapshot again after
 * the history has gone back and forth. Calls given nullptr instead of the recorder change the grid
 * without a step and serve to set up a known state. The last test applies an atom by hand after
 * its system is gone.
 */
#include "Undo/SystemOperations.h"

#include "GridUndoTest.h"
#include "Score/TimeSignatureChunk.h"
#include "Undo/MeasureOperations.h"
#include "Undo/Operation.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "UndoTestModel.h"

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

using scoretest::GridHolds;
using scoretest::Snapshot;

// A part of 3 staves and 4 systems, recorded into a history.
class SystemOperationsTest : public undotest::GridUndoTest {
protected:
    SystemOperationsTest() : GridUndoTest(3, 4) {}

    CSystem* System(int k) const { return grid.manager.GetSystem(k); }
    // Dereferences the current operation, so it may be called only when a step has been recorded
    // and not undone.
    const CMultiOperation& LastStep() const { return *history.GetCurrentOperation(); }
};

TEST_F(SystemOperationsTest, InsertedSystemUndoesAndRedoesWithItsIds)
{
    // The inserted system stays in the grid after a pass, since ExpectUndoRedo ends in the redone
    // state. The grid grows from 4 systems by one each time, which is why the snapshot is taken
    // anew inside the loop.
    for (const int nIndex : {0, 2, 4}) {
        for (const BOOL bTakeRight : {FALSE, TRUE}) {
            SCOPED_TRACE(testing::Message() << "index " << nIndex << " right " << bTakeRight);
            const std::string strBefore = Snapshot(grid.manager);
            recorder.BeginOperation(44001);
            CSystem* pSystem = grid.manager.InsertSystem(&recorder, nIndex, bTakeRight);
            recorder.EndOperation();
            ASSERT_NE(pSystem, nullptr);
            // The system, then one measure per staff.
            EXPECT_EQ(LastStep().GetCount(), 4u);
            EXPECT_NE(dynamic_cast<const COpSystemIns*>(LastStep().GetAtoms().front().get()), nullptr);
            EXPECT_TRUE(GridHolds(grid.manager));
            ExpectUndoRedo(strBefore);
        }
    }
}

// A system deleted after its measures and its width comes back with its id,
// its index and the barline id it had, whichever barline went.
TEST_F(SystemOperationsTest, DeletedSystemUndoesToTheSameGrid)
{
    for (const int nIndex : {0, 1, 3}) {
        for (const BOOL bFlag : {FALSE, TRUE}) {
            SCOPED_TRACE(testing::Message() << "index " << nIndex << " flag " << bFlag);
            const std::string strBefore = Snapshot(grid.manager);
            CSystem* pSystem = System(nIndex);
            recorder.BeginOperation(44002);
            // The measures are removed from the last staff down, so the indices still to come stay
            // valid while the count shrinks.
            for (int s = pSystem->GetMeasureCount() - 1; s >= 0; --s)
                ASSERT_TRUE(recorder.RecordOperation(std::make_unique<COpMeasureDel>(pSystem->GetMeasure(s))));
            pSystem->SetWidthRecorded(&recorder, pSystem->GetWidth());
            ASSERT_TRUE(recorder.RecordOperation(std::make_unique<COpSystemDel>(pSystem, bFlag)));
            recorder.EndOperation();
            EXPECT_EQ(grid.manager.GetSystemCount(), 3);
            EXPECT_TRUE(GridHolds(grid.manager));
            ExpectUndoRedo(strBefore);
            // ExpectUndoRedo leaves the system deleted. This extra Undo restores all 4 systems,
            // which the next pass needs for its count of 3 and for index 3 to exist.
            ASSERT_EQ(history.Undo(), 1);
            EXPECT_EQ(Snapshot(grid.manager), strBefore);
        }
    }
}

TEST_F(SystemOperationsTest, ResizesOfOneSystemMergeAndUndoInOneGo)
{
    // Fixes the starting width without a step, so the Undo below has a known value to return to.
    System(1)->SetWidthRecorded(nullptr, 1000);
    recorder.BeginOperation(44003);
    System(1)->SetWidthRecorded(&recorder, 1100);
    System(1)->SetWidthRecorded(&recorder, 1250);
    System(2)->SetWidthRecorded(&recorder, 0);
    recorder.EndOperation();
    // The widths 1100 and 1250 of one system merge into one atom, and the other system adds a
    // second. Undo goes back to 1000, not to 1100.
    EXPECT_EQ(LastStep().GetCount(), 2u);
    EXPECT_EQ(System(1)->GetWidth(), 1250);
    // A width of 0 is raised to 1, the smallest that this call leaves behind.
    EXPECT_EQ(System(2)->GetWidth(), 1);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(System(1)->GetWidth(), 1000);
    EXPECT_EQ(System(2)->GetWidth(), 1000);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(System(1)->GetWidth(), 1250);
}

TEST_F(SystemOperationsTest, LayoutParametersAndMultiRestsUndo)
{
    const std::string strBefore = Snapshot(grid.manager);
    recorder.BeginOperation(44004);
    System(0)->SetLayoutParamRecorded(&recorder, CSystem::paramLeftIndent, 700);
    System(0)->SetLayoutParamRecorded(&recorder, CSystem::paramLockToTimeSignature, 7);
    recorder.RecordOperation(std::make_unique<COpSystemSetMultiRest>(System(1), 4));
    recorder.EndOperation();
    EXPECT_EQ(System(0)->GetLayoutParam(CSystem::paramLeftIndent), 700);
    // The lock parameter is a flag: the 7 that was set reads back as 1.
    EXPECT_EQ(System(0)->GetLayoutParam(CSystem::paramLockToTimeSignature), 1);
    // A multi-rest of 4 makes its system count as four bars, so the next system's bar number lies
    // 4 higher.
    EXPECT_EQ(System(2)->GetBarNumber(), System(1)->GetBarNumber() + 4);
    ExpectUndoRedo(strBefore);
}

// Layout parameters, width and measure lengths of every system.
std::string LayoutSnapshot(const CSystemManager& manager)
{
    // Starts from the general snapshot and adds the three layout lengths of each measure, with one
    // line per system, so scaling shows up in the text down to single units.
    std::string s = Snapshot(manager);
    for (int k = 0; k < manager.GetSystemCount(); ++k) {
        const CSystem* pSystem = manager.GetSystem(k);
        for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
            for (int nKind = CMeasure::paramLayoutLength0; nKind <= CMeasure::paramLayoutLength2; ++nKind)
                s += " " + std::to_string(pSystem->GetMeasure(i)->GetParam(nKind));
        }
        s += "\n";
    }
    return s;
}

TEST_F(SystemOperationsTest, ScaledSystemUndoesToItsExactLayout)
{
    CSystem* pSystem = System(1);
    // Gives each parameter below the lock flag its own odd value: 101, 201, 301 and so on. Scaling
    // by 150 percent then has to round, and mixed-up parameters would be noticed.
    for (int nKind = 0; nKind < CSystem::paramLockToTimeSignature; ++nKind)
        pSystem->SetLayoutParamRecorded(nullptr, nKind, 100 * (nKind + 1) + 1);
    const std::string strBefore = LayoutSnapshot(grid.manager);
    recorder.BeginOperation(44166);
    pSystem->Scale(&recorder, 150);
    recorder.EndOperation();
    // 101 * 150 / 100 is 151.5 and is cut to 151. Undo must restore stored values, because scaling
    // 151 back by the same ratio would give 100 and not 101.
    EXPECT_EQ(pSystem->GetLayoutParam(CSystem::paramVerticalGap), 151);
    EXPECT_EQ(pSystem->GetLayoutParam(CSystem::paramSpaceAbove), 751);
    EXPECT_EQ(pSystem->GetLayoutParam(CSystem::paramLockToTimeSignature), 1);
    EXPECT_EQ(pSystem->GetWidth(), 1500);
    EXPECT_EQ(pSystem->GetMeasure(2)->GetParam(CMeasure::paramLayoutLength0), 3429);
    EXPECT_EQ(pSystem->GetMeasure(2)->GetParam(CMeasure::paramLayoutLength2), 913);
    // The neighbouring system keeps its width, so the scaling stays within the one system.
    EXPECT_EQ(System(0)->GetWidth(), 1000);
    const std::string strAfter = LayoutSnapshot(grid.manager);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(LayoutSnapshot(grid.manager), strBefore);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(LayoutSnapshot(grid.manager), strAfter);
}

TEST_F(SystemOperationsTest, TimeSignatureIsWrittenOnlyWhereItChanges)
{
    const std::string strBefore = Snapshot(grid.manager);
    recorder.BeginOperation(44068);
    CTimeSignatureChunk* pWaltz = System(1)->SetTimeSignature(&recorder, 3, 4);
    recorder.EndOperation();
    ASSERT_NE(pWaltz, nullptr);
    // The new chunk takes its id from the grid's counter, so right after the insertion it holds
    // the latest value.
    EXPECT_EQ(pWaltz->GetObjectId(), grid.counter.GetValue());
    EXPECT_EQ(pWaltz->GetSystem(), System(1));
    // Later systems share the same chunk until another signature starts, while the system before
    // it has none.
    EXPECT_EQ(System(3)->GetTimeSignature(), pWaltz);
    EXPECT_EQ(System(0)->GetTimeSignature(), nullptr);
    EXPECT_EQ(pWaltz->GetNumerator(), 3);
    EXPECT_EQ(pWaltz->GetDenominator(), 4);

    // The values in force already: nothing is recorded.
    const UINT nSteps = history.GetUndoCount();
    recorder.BeginOperation(44068);
    EXPECT_EQ(System(2)->SetTimeSignature(&recorder, 3, 4), pWaltz);
    recorder.EndOperation();
    EXPECT_EQ(history.GetUndoCount(), nSteps);

    // A later system changes the signature it starts in place.
    recorder.BeginOperation(44068);
    EXPECT_EQ(System(1)->SetTimeSignature(&recorder, 6, 8), pWaltz);
    recorder.EndOperation();
    EXPECT_EQ(pWaltz->GetNumerator(), 6);
    // The change to 6/8 and the insertion of 3/4 are two steps. The first Undo restores the
    // numerator 3 in the same place, and the second removes the signature from every system.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(System(1)->GetTimeSignature()->GetNumerator(), 3);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Snapshot(grid.manager), strBefore);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(System(k)->GetTimeSignature(), nullptr) << k;
}

TEST_F(SystemOperationsTest, RestatedTimeSignatureShowsAsACourtesy)
{
    CTimeSignatureChunk* pTimeSignature = System(0)->SetTimeSignature(nullptr, 2, 4);
    ASSERT_NE(pTimeSignature, nullptr);
    // Clears the courtesy flag first, so that finding it set later can only be the work of
    // RestateTimeSignature.
    pTimeSignature->SetMeter(2, 4, FALSE);
    System(1)->RestateTimeSignature(&recorder); // it does not start there
    recorder.BeginOperation(44068);
    System(0)->RestateTimeSignature(&recorder);
    recorder.EndOperation();
    EXPECT_TRUE(pTimeSignature->IsCourtesy());
    EXPECT_EQ(pTimeSignature->GetNumerator(), 2);
    ASSERT_EQ(history.Undo(), 1);
    // This also covers the earlier call on System(1): had that one set the flag, the undo would
    // have returned to a set flag.
    EXPECT_FALSE(pTimeSignature->IsCourtesy());
}

TEST_F(SystemOperationsTest, SwappedMeasuresGoBackOnUndo)
{
    const std::string strBefore = Snapshot(grid.manager);
    recorder.BeginOperation(44005);
    recorder.RecordOperation(std::make_unique<COpSwapMeasures>(grid.manager.GetStaff(0), System(0),
                                                               grid.manager.GetStaff(2), System(3)));
    recorder.EndOperation();
    // Makes sure that the swap changed something, as the undo check would otherwise pass on a swap
    // that did nothing.
    EXPECT_NE(Snapshot(grid.manager), strBefore);
    EXPECT_TRUE(GridHolds(grid.manager));
    ExpectUndoRedo(strBefore);
}

TEST_F(SystemOperationsTest, AtomsOfAMissingSystemDoNotApply)
{
    // The atom is created while the system still exists. Its measures and the system itself are
    // then deleted, so Bind and Prepare meet a target that is gone and Apply has to answer FALSE.
    auto pResize = std::make_unique<COpSystemResize>(System(3), 50);
    recorder.BeginOperation(44002);
    for (int s = 2; s >= 0; --s)
        recorder.RecordOperation(std::make_unique<COpMeasureDel>(System(3)->GetMeasure(s)));
    recorder.RecordOperation(std::make_unique<COpSystemDel>(System(3), TRUE));
    recorder.EndOperation();
    pResize->Bind(document);
    pResize->Prepare();
    EXPECT_FALSE(pResize->Apply());
}

} // namespace
} // namespace tv
