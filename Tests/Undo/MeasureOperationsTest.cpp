/*
 * Tests the atoms that create and delete a measure and those that change its values. Creating
 * fills the free slot where a system and a staff meet, and both must show the measure or its
 * absence after each undo and redo. A restored measure comes back with its id but without content
 * or values, so whoever deletes one records its values earlier in the same step.
 */
#include "Undo/MeasureOperations.h"

#include "../Score/ScoreTestModel.h"
#include "Undo/Operation.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "UndoTestModel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;
using undotest::TestDocument;

class MeasureOperationsTest : public testing::Test {
protected:
    // Wraps a single atom in a step of its own and returns whether it was accepted, so a test can
    // check a refusal without handling the step.
    BOOL Record(std::unique_ptr<CAtomOperation> pAtom)
    {
        manager.BeginOperation(44000);
        const BOOL bRecorded = manager.RecordOperation(std::move(pAtom));
        manager.EndOperation();
        return bRecorded;
    }

    TestGrid grid;
    // The staff's measure 1 is the one in slot 0 of this system, so the tests can check the same
    // measure from both sides.
    CSystem* system = grid.manager.GetSystem(1);
    CStaff* staff = grid.manager.GetStaff(0);
    TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
};

TEST_F(MeasureOperationsTest, CreatedMeasureIsUndoneAndRedoneWithItsId)
{
    // A filled slot is refused.
    EXPECT_FALSE(Record(std::make_unique<COpMeasureCreate>(system, staff, 555)));
    // Deleted without a manager, so the slot becomes free and the history holds only the creation
    // that follows.
    grid.Measure(0, 1)->Delete(nullptr);
    ASSERT_EQ(system->GetMeasure(0), nullptr);

    ASSERT_TRUE(Record(std::make_unique<COpMeasureCreate>(system, staff, 555)));
    CMeasure* pCreated = system->GetMeasure(0);
    ASSERT_NE(pCreated, nullptr);
    EXPECT_EQ(pCreated->GetObjectId(), 555);
    EXPECT_EQ(staff->GetMeasure(1), pCreated);
    EXPECT_EQ(pCreated->GetSystem(), system);

    ASSERT_EQ(history.Undo(), 1);
    // The measure must vanish from the system and from the staff alike.
    EXPECT_EQ(system->GetMeasure(0), nullptr);
    EXPECT_EQ(staff->GetMeasure(1), nullptr);
    ASSERT_EQ(history.Redo(), 1);
    ASSERT_NE(system->GetMeasure(0), nullptr);
    EXPECT_EQ(system->GetMeasure(0)->GetObjectId(), 555);
}

TEST_F(MeasureOperationsTest, DeletedMeasureComesBackEmptyWithItsValuesRecordedFirst)
{
    CMeasure* pMeasure = grid.Measure(0, 1);
    const int nId = pMeasure->GetObjectId();
    // No atom records this event, which is why the restored measure is expected to be empty.
    PlaceEvent(pMeasure, 0x1000, 1, {QUARTER});
    pMeasure->SetParamRecorded(nullptr, CMeasure::paramLayoutLength2, 700);
    pMeasure->SetRepeatLastRecorded(nullptr, TRUE);
    pMeasure->SetImageRegionRecorded(nullptr, tagImageRegion(2, RECT{10, 20, 30, 40}));

    manager.BeginOperation(44000);
    // The values go in before the deletion because undo runs backwards: the measure is recreated
    // first, and the value atoms then have something to write to. Writing the same region or the
    // same 700 again is no waste, as each atom keeps the old value; the repeat flag goes to FALSE
    // here and returns to TRUE.
    manager.RecordOperation(std::make_unique<COpMeasureRecogRect>(pMeasure, pMeasure->GetImageRegion()));
    manager.RecordOperation(std::make_unique<COpMeasureMakeRepeatLast>(pMeasure, FALSE));
    manager.RecordOperation(std::make_unique<COpMeasureParam>(pMeasure, CMeasure::paramLayoutLength2, 700));
    ASSERT_TRUE(manager.RecordOperation(std::make_unique<COpMeasureDel>(pMeasure)));
    manager.EndOperation();
    EXPECT_EQ(system->GetMeasure(0), nullptr);

    ASSERT_EQ(history.Undo(), 1);
    CMeasure* pBack = system->GetMeasure(0);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetObjectId(), nId);
    EXPECT_TRUE(pBack->GetChunks().empty());
    EXPECT_EQ(pBack->GetParam(CMeasure::paramLayoutLength2), 700);
    EXPECT_TRUE(pBack->IsRepeatLast());
    EXPECT_EQ(pBack->GetImageRegion().page, 2);
    EXPECT_EQ(pBack->GetImageRegion().rect.bottom, 40);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(system->GetMeasure(0), nullptr);
}

TEST_F(MeasureOperationsTest, ValueChangesAreUndone)
{
    CMeasure* pMeasure = grid.Measure(1, 0);
    manager.BeginOperation(44000);
    manager.RecordOperation(std::make_unique<COpMeasureParam>(pMeasure, CMeasure::paramStaffLineCount, 1));
    // TRUE switches the shown flag on here, and undo switches it off again, as the checks below
    // confirm.
    manager.RecordOperation(std::make_unique<COpHideMeasure>(pMeasure, TRUE));
    manager.RecordOperation(std::make_unique<COpMeasureMakeRepeatLast>(pMeasure, TRUE));
    manager.RecordOperation(std::make_unique<COpMeasureRecogRect>(pMeasure, tagImageRegion(0, RECT{1, 2, 3, 4})));
    manager.EndOperation();
    EXPECT_EQ(pMeasure->GetParam(CMeasure::paramStaffLineCount), 1);
    // Attach cleared the shown flag.
    EXPECT_TRUE(pMeasure->IsShown());
    EXPECT_TRUE(pMeasure->IsRepeatLast());
    EXPECT_TRUE(pMeasure->GetImageRegion().IsSet());

    ASSERT_EQ(history.Undo(), 1);
    // Five lines is what the measure had before the step changed it to 1.
    EXPECT_EQ(pMeasure->GetParam(CMeasure::paramStaffLineCount), 5);
    EXPECT_FALSE(pMeasure->IsShown());
    EXPECT_FALSE(pMeasure->IsRepeatLast());
    EXPECT_FALSE(pMeasure->GetImageRegion().IsSet());
}

TEST_F(MeasureOperationsTest, AnAtomWhoseMeasureIsGoneFails)
{
    CMeasure* pMeasure = grid.Measure(1, 1);
    COpHideMeasure hide(pMeasure, TRUE);
    hide.Bind(document);
    hide.Prepare();
    // Removed after Prepare and without a manager, so Apply must find out by itself that its
    // measure no longer exists and report failure.
    pMeasure->Delete(nullptr);
    EXPECT_FALSE(hide.Apply());
}

} // namespace
} // namespace tv
