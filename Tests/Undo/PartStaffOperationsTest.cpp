#include "Undo/PartStaffOperations.h"

#include "GridUndoTest.h"
#include "Score/Score.h"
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

// A part of 3 staves and 3 systems, recorded into a history.
class PartStaffOperationsTest : public undotest::GridUndoTest {
protected:
    PartStaffOperationsTest() : GridUndoTest(3, 3) {}

    CStaff* Staff(int s) const { return grid.manager.GetStaff(s); }
};

TEST_F(PartStaffOperationsTest, InsertedStaffUndoesAndRedoesWithItsIds)
{
    for (const int nIndex : {0, 2, 3, 7}) {
        SCOPED_TRACE(nIndex);
        const std::string strBefore = Snapshot(grid.manager);
        const int nNext = grid.counter.GetValue() + 1;
        recorder.BeginOperation(44112);
        CStaff* pStaff = grid.manager.InsertStaff(&recorder, CStaff::kindOssiaAbove, nIndex);
        recorder.EndOperation();
        ASSERT_NE(pStaff, nullptr);
        EXPECT_EQ(pStaff->GetObjectId(), nNext);
        EXPECT_EQ(pStaff->GetMeasure(2)->GetObjectId(), nNext + 3);
        EXPECT_EQ(history.GetCurrentOperation()->GetCount(), 4u);
        EXPECT_TRUE(GridHolds(grid.manager));
        ExpectUndoRedo(strBefore);
    }
}

// The model deletes a staff's measures, records its flags and map at their
// present values and then removes it; undo brings all of it back.
TEST_F(PartStaffOperationsTest, DeletedStaffComesBackWithItsFlagsAndPercussionMap)
{
    CStaff* pStaff = Staff(1);
    pStaff->SetFlags(0x317);
    PercussionMap map = pStaff->GetPercussionMap();
    map.keys[4][0] = 99;
    pStaff->SetPercussionMap(map);
    const std::string strBefore = Snapshot(grid.manager);

    recorder.BeginOperation(44004);
    for (int k = pStaff->GetMeasureCount() - 1; k >= 0; --k)
        recorder.RecordOperation(std::make_unique<COpMeasureDel>(pStaff->GetMeasure(k)));
    recorder.RecordOperation(std::make_unique<COpStaffBracketing>(pStaff, pStaff->GetFlags()));
    recorder.RecordOperation(std::make_unique<COpStaffDrumSet>(pStaff, pStaff->GetPercussionMap()));
    recorder.RecordOperation(std::make_unique<COpStaffDel>(pStaff));
    recorder.EndOperation();
    EXPECT_EQ(grid.manager.GetStaffCount(), 2);
    EXPECT_TRUE(GridHolds(grid.manager));
    ExpectUndoRedo(strBefore);
}

TEST_F(PartStaffOperationsTest, StaffSettingsUndo)
{
    CScore score;
    grid.part.SetScore(&score);
    ASSERT_GT(score.GetInstrumentTemplates().count, 3);
    const std::string strBefore = Snapshot(grid.manager);
    recorder.BeginOperation(44100);
    recorder.RecordOperation(std::make_unique<COpStaffBracketing>(Staff(0), 0x307));
    recorder.RecordOperation(std::make_unique<COpStaffNameAbbr>(Staff(0), CString("Flute"), CString("Fl.")));
    recorder.RecordOperation(std::make_unique<COpStaffTemplate>(Staff(2), 3));
    recorder.EndOperation();
    EXPECT_EQ(Staff(0)->GetOwnAbbreviation(), CString("Fl."));
    EXPECT_EQ(Staff(2)->GetTemplateIndex(), 3);
    ExpectUndoRedo(strBefore);
    // The own name was empty: undo empties it again.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(Staff(0)->GetOwnName().IsEmpty());

    // A template index the score does not have changes nothing.
    Record(std::make_unique<COpStaffTemplate>(Staff(2), score.GetInstrumentTemplates().count));
    EXPECT_EQ(Staff(2)->GetTemplateIndex(), 0);
    grid.part.SetScore(nullptr);
}

TEST_F(PartStaffOperationsTest, PartSettingsUndo)
{
    CScorePageList pages;
    tagScorePage page = pages.GetDefault(1);
    pages.SetDefault(0, page);
    const tagScorePage oldPage = grid.part.GetPageList().GetDefault(0);
    ASSERT_FALSE(oldPage == pages.GetDefault(0));
    recorder.BeginOperation(44100);
    recorder.RecordOperation(std::make_unique<COpPartPageTemplates>(&grid.part, pages));
    recorder.RecordOperation(std::make_unique<COpPartName>(&grid.part, CString("Allegro")));
    recorder.RecordOperation(std::make_unique<COpPartParam>(&grid.part, 2, 450));
    recorder.RecordOperation(std::make_unique<COpPartParam>(&grid.part, 0, 9));
    recorder.EndOperation();
    EXPECT_EQ(grid.part.GetName(), CString("Allegro"));
    EXPECT_EQ(grid.part.GetParam(2), 450);
    EXPECT_EQ(grid.part.GetParam(0), 1);
    EXPECT_TRUE(grid.part.GetPageList().GetDefault(0) == pages.GetDefault(0));
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(grid.part.GetPageList().GetDefault(0) == oldPage);
    EXPECT_TRUE(grid.part.GetName().IsEmpty());
    EXPECT_EQ(grid.part.GetParam(2), 0);
    EXPECT_EQ(grid.part.GetParam(0), 0);
}

TEST_F(PartStaffOperationsTest, AtomsOfAMissingStaffDoNotApply)
{
    auto pFlags = std::make_unique<COpStaffBracketing>(Staff(2), 0);
    grid.manager.RemoveStaff(Staff(2));
    pFlags->Bind(document);
    pFlags->Prepare();
    EXPECT_FALSE(pFlags->Apply());
    // A staff of an id the part already has is not inserted twice.
    recorder.BeginOperation(44112);
    EXPECT_FALSE(recorder.RecordOperation(
        std::make_unique<COpStaffIns>(&grid.part, 0, Staff(0)->GetObjectId(), CStaff::kindNormal)));
    recorder.EndOperation();
    EXPECT_EQ(grid.manager.GetStaffCount(), 2);
}

} // namespace
} // namespace tv
