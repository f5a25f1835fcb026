/*
 * Checks that edits of staves, parts and their settings can be undone and redone to the exact
 * earlier state, ids included. One fixture works on the grid of a single part, the other on a
 * score with two parts. Changes go either as atoms through the recorder or through model methods
 * that take the recorder; the same methods called with nullptr change the model directly, which
 * the tests use to prepare a state outside the history. Snapshots taken before and after a step
 * are then compared with the model after Undo and Redo.
 */
#include "Undo/PartStaffOperations.h"

#include "GridUndoTest.h"
#include "Resources/ResourceIds.h"
#include "Score/KeySignatureChunk.h"
#include "Score/MidiChunk.h"
#include "Score/NewRirSettings.h"
#include "Score/Score.h"
#include "Score/SystemTemplateList.h"
#include "Score/TimeSignatureChunk.h"
#include "Undo/MeasureOperations.h"
#include "Undo/Operation.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "UndoTestModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace tv {
namespace {

using scoretest::GridHolds;
using scoretest::Snapshot;

// A part of 3 staves and 3 systems, recorded into a history.
class PartStaffOperationsTest : public undotest::GridUndoTest {
protected:
    PartStaffOperationsTest() : GridUndoTest(3, 3) {}

    // Takes the present index, which shifts when a staff is inserted or removed, so the same
    // number can mean another staff after an edit.
    CStaff* Staff(int s) const { return grid.manager.GetStaff(s); }
};

TEST_F(PartStaffOperationsTest, InsertedStaffUndoesAndRedoesWithItsIds)
{
    // Each turn leaves its staff in place, so the part has 3, 4, 5 and then 6 staves before the
    // insert. Index 7 therefore lies past the end and is still accepted.
    for (const int nIndex : {0, 2, 3, 7}) {
        SCOPED_TRACE(nIndex);
        const std::string strBefore = Snapshot(grid.manager);
        const int nNext = grid.counter.GetValue() + 1;
        recorder.BeginOperation(44112);
        CStaff* pStaff = grid.manager.InsertStaff(&recorder, CStaff::kindOssiaAbove, nIndex);
        recorder.EndOperation();
        ASSERT_NE(pStaff, nullptr);
        EXPECT_EQ(pStaff->GetObjectId(), nNext);
        // The staff takes the next id and its measures the ones after it, one for each system, so
        // the measure in the third system has nNext + 3.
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
    // Set without the recorder, so that these values belong to the state before the step and are
    // not undone by it.
    pStaff->SetBracketing(nullptr, 0x317);
    PercussionMap map = pStaff->GetPercussionMap();
    map.keys[4][0] = 99;
    pStaff->SetDrumSet(nullptr, map);
    const std::string strBefore = Snapshot(grid.manager);

    recorder.BeginOperation(44004);
    // Runs from the last measure down, because each atom is applied as it is recorded and removing
    // a measure would shift the indices of those behind it.
    for (int k = pStaff->GetMeasureCount() - 1; k >= 0; --k)
        recorder.RecordOperation(std::make_unique<COpMeasureDel>(pStaff->GetMeasure(k)));
    // Writing the present flags and map changes nothing now, but the inverses carry these values.
    // Undo runs backwards: it first creates the staff again, then sets its map and flags, and then
    // inserts the measures. The two atoms must therefore stand before the staff's deletion, while
    // the staff can still be found.
    recorder.RecordOperation(std::make_unique<COpStaffBracketing>(pStaff, pStaff->GetFlags()));
    recorder.RecordOperation(std::make_unique<COpStaffDrumSet>(pStaff, pStaff->GetPercussionMap()));
    recorder.RecordOperation(std::make_unique<COpStaffDel>(pStaff));
    recorder.EndOperation();
    EXPECT_EQ(grid.manager.GetStaffCount(), 2);
    EXPECT_TRUE(GridHolds(grid.manager));
    ExpectUndoRedo(strBefore);
}

// A normal staff goes with the ossia staff above it; the brace group it
// opened is closed on the staff left, and undo restores all of it.
TEST_F(PartStaffOperationsTest, DeletedStaffTakesItsOssiaAlongAndTheGroupLeftIsClosed)
{
    Staff(0)->SetKind(CStaff::kindOssiaAbove);
    Staff(1)->SetBracketing(nullptr, 0x303);
    Staff(2)->SetBracketing(nullptr, 0x505);
    PercussionMap map = Staff(1)->GetPercussionMap();
    map.keys[4][0] = 99;
    Staff(1)->SetDrumSet(nullptr, map);
    const int nLeftId = Staff(2)->GetObjectId();
    const std::string strBefore = Snapshot(grid.manager);

    Staff(1)->Delete(&recorder);
    ASSERT_EQ(grid.manager.GetStaffCount(), 1);
    EXPECT_EQ(Staff(0)->GetObjectId(), nLeftId);
    // The staff left had 0x505 and now holds 0x707, since the group's opening staff with 0x303 is
    // gone.
    EXPECT_EQ(Staff(0)->GetFlags(), 0x707);
    EXPECT_TRUE(GridHolds(grid.manager));
    // Delete opens and closes the step itself, so the test calls neither BeginOperation nor
    // EndOperation.
    ASSERT_EQ(history.GetUndoCount(), 1u);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_DELETE_STAFF);
    ExpectUndoRedo(strBefore);

    // Without a recording manager the staff goes directly; the group the
    // staff above opened is closed there.
    ASSERT_EQ(history.Undo(), 1);
    Staff(2)->Delete(nullptr);
    EXPECT_EQ(grid.manager.GetStaffCount(), 2);
    // Here the opening staff remains and goes from 0x303 to 0x707.
    EXPECT_EQ(Staff(1)->GetFlags(), 0x707);
    EXPECT_TRUE(GridHolds(grid.manager));
}

TEST_F(PartStaffOperationsTest, StaffSettingsUndo)
{
    CScore score;
    // The template atom checks its index against the score's instrument templates, so the part
    // needs a score for this test.
    grid.part.SetScore(&score);
    // Index 3 is used below and must exist, which takes at least four templates.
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
    // The score is local and the part outlives it, so the link is cut before the score goes away.
    grid.part.SetScore(nullptr);
}

TEST_F(PartStaffOperationsTest, PartSettingsUndo)
{
    CScorePageList pages;
    // Puts the default of slot 1 into slot 0, which yields a list that differs from the part's
    // own.
    tagScorePage page = pages.GetDefault(1);
    pages.SetDefault(0, page);
    // Kept as a copy, since the recorded change replaces the part's list.
    const tagScorePage oldPage = grid.part.GetPageList().GetDefault(0);
    // If the two were equal, the checks below would pass even when the atom did nothing.
    ASSERT_FALSE(oldPage == pages.GetDefault(0));
    recorder.BeginOperation(44100);
    recorder.RecordOperation(std::make_unique<COpPartPageTemplates>(&grid.part, pages));
    recorder.RecordOperation(std::make_unique<COpPartName>(&grid.part, CString("Allegro")));
    recorder.RecordOperation(std::make_unique<COpPartParam>(&grid.part, 2, 450));
    recorder.RecordOperation(std::make_unique<COpPartParam>(&grid.part, 0, 9));
    recorder.EndOperation();
    EXPECT_EQ(grid.part.GetName(), CString("Allegro"));
    EXPECT_EQ(grid.part.GetParam(2), 450);
    // Parameter 0 was given 9 but reads back as 1, while parameter 2 keeps its 450 unchanged.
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
    // The atom is made while the staff still exists and applied after its removal. It looks its
    // target up when applied, so it fails instead of writing through an old pointer.
    auto pFlags = std::make_unique<COpStaffBracketing>(Staff(2), 0);
    grid.manager.RemoveStaff(Staff(2));
    // Bound and prepared by hand, because this atom does not go through the recorder.
    pFlags->Bind(document);
    pFlags->Prepare();
    EXPECT_FALSE(pFlags->Apply());
    // A staff of an id the part already has is not inserted twice.
    recorder.BeginOperation(44112);
    // The refusal leaves the step without atoms, and the part stays at two staves.
    EXPECT_FALSE(recorder.RecordOperation(
        std::make_unique<COpStaffIns>(&grid.part, 0, Staff(0)->GetObjectId(), CStaff::kindNormal)));
    recorder.EndOperation();
    EXPECT_EQ(grid.manager.GetStaffCount(), 2);
}

TEST_F(PartStaffOperationsTest, PartLayoutEditsUndoToTheExactLayout)
{
    // Adds the name, parameter 2 and the three layout lengths of each measure to the grid
    // snapshot, so that undo is checked for everything the edits below touch.
    const auto layout = [this] {
        std::string s = Snapshot(grid.manager) + grid.part.GetName().GetString() + " "
                        + std::to_string(grid.part.GetParam(2)) + "\n";
        for (int k = 0; k < grid.manager.GetSystemCount(); ++k) {
            for (int i = 0; i < 3; ++i) {
                for (int nKind = CMeasure::paramLayoutLength0; nKind <= CMeasure::paramLayoutLength2; ++nKind)
                    s += " " + std::to_string(grid.manager.GetSystem(k)->GetMeasure(i)->GetParam(nKind));
            }
        }
        return s;
    };
    // A value on the last system alone, which the edits below reset to 0. Undo has to bring the 77
    // back to that system only.
    grid.manager.GetSystem(2)->SetLayoutParamRecorded(nullptr, CSystem::paramRightIndent, 77);
    const std::string strBefore = layout();
    recorder.BeginOperation(44166);
    grid.part.SetName(&recorder, CString("Finale"));
    grid.part.SetParam(&recorder, 2, 450);
    grid.part.SetFirstSystemIndent(&recorder, 900);
    grid.part.SetMeasureLength2(&recorder, 700);
    // The 55 becomes the vertical gap of each system, 1000 and 2000 become layout lengths 0 and 1.
    // Length 2 keeps the 700 set just before.
    grid.part.SetSystemGapAndMeasureLengths(&recorder, 55, 1000, 2000);
    recorder.EndOperation();
    EXPECT_EQ(grid.part.GetName(), CString("Finale"));
    EXPECT_EQ(grid.part.GetParam(2), 450);
    for (int k = 0; k < 3; ++k) {
        const CSystem* pSystem = grid.manager.GetSystem(k);
        // The indent applies to the first system only; the others stay at 0.
        EXPECT_EQ(pSystem->GetLayoutParam(CSystem::paramLeftIndent), k == 0 ? 900 : 0) << k;
        EXPECT_EQ(pSystem->GetLayoutParam(CSystem::paramRightIndent), 0) << k;
        EXPECT_EQ(pSystem->GetLayoutParam(CSystem::paramVerticalGap), 55) << k;
        for (int i = 0; i < 3; ++i) {
            const CMeasure* pMeasure = pSystem->GetMeasure(i);
            EXPECT_EQ(pMeasure->GetParam(CMeasure::paramLayoutLength0), 1000);
            EXPECT_EQ(pMeasure->GetParam(CMeasure::paramLayoutLength1), 2000);
            EXPECT_EQ(pMeasure->GetParam(CMeasure::paramLayoutLength2), 700);
        }
    }
    const std::string strAfter = layout();
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(layout(), strBefore);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(layout(), strAfter);
}

TEST_F(PartStaffOperationsTest, ScaledPartLayoutTakesThePageTemplatesAlong)
{
    CScorePageList pages;
    pages.AddRecognizedPage(tagScorePage());
    // Assigned through the reference, past the recorder, so the page belongs to the state before
    // the step.
    grid.part.GetPageList() = pages;
    const int nWidth = grid.part.GetPageList().pages[0].width;
    const std::string strBefore = Snapshot(grid.manager);
    recorder.BeginOperation(44166);
    // The scale is a percentage: 50 halves the page width along with the system widths.
    grid.part.ScaleLayout(&recorder, 50);
    recorder.EndOperation();
    EXPECT_EQ(grid.part.GetPageList().pages[0].width, nWidth / 2);
    EXPECT_EQ(grid.manager.GetSystem(1)->GetWidth(), 500);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(grid.part.GetPageList().pages[0].width, nWidth);
    EXPECT_EQ(Snapshot(grid.manager), strBefore);
}

// A score of two parts whose changes are recorded into a history.
class PartOperationsTest : public testing::Test {
protected:
    PartOperationsTest()
    {
        // Starting at 100 gives fixed ids: each part takes six, so the two parts use 101 to 106
        // and 107 to 112.
        score.GetObjectIdCounter().SetValue(100);
        score.InsertPart(nullptr, 0);
        score.InsertPart(nullptr, 1);
    }

    // Part ids, each followed by its grid.
    std::string ScoreSnapshot() const
    {
        std::string s;
        for (int i = 0; i < score.GetPartCount(); ++i)
            s += "part " + std::to_string(score.GetPart(i)->GetObjectId()) + "\n"
                 + Snapshot(*score.GetPart(i)->GetSystemManager());
        return s;
    }

    CScore score;
    undotest::TestDocument document{&score};
    COperationHistory history{&document};
    // Shares the score's own counter, so recorded inserts continue the numbering of the direct
    // ones in the constructor.
    COperationManager recorder{&document, &history, &score.GetObjectIdCounter()};
};

TEST_F(PartOperationsTest, InsertedPartUndoesAndRedoesWithItsSixIds)
{
    const std::string strBefore = ScoreSnapshot();
    recorder.BeginOperation(44121);
    CPart* pPart = score.InsertPart(&recorder, 1);
    ASSERT_NE(pPart, nullptr);
    // The part takes the first of its six ids, and 112 was the last one used.
    EXPECT_EQ(pPart->GetObjectId(), 113);
    // A later atom of the step addresses the new part's first system.
    pPart->GetSystemManager()->GetSystem(0)->SetWidthRecorded(&recorder, 4321);
    recorder.EndOperation();
    const std::string strAfter = ScoreSnapshot();

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(ScoreSnapshot(), strBefore);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(ScoreSnapshot(), strAfter);
    EXPECT_EQ(score.GetPart(1)->GetSystemManager()->GetSystem(0)->GetWidth(), 4321);
    EXPECT_TRUE(GridHolds(*score.GetPart(1)->GetSystemManager()));
}

TEST_F(PartOperationsTest, PartBuiltFromSettingsIsOneStepThatUndoesAndRedoes)
{
    CSystemTemplateList list;
    CNewRirSettings settings;
    settings.systemType = 1;
    settings.systems = 2;
    settings.measures = 2;
    settings.staffKeys[1] = 3;
    const std::string strBefore = ScoreSnapshot();
    // The builder opens its own step, and a single Undo below takes back the whole part with its
    // staves, keys and time signature.
    CPart* pPart = score.BuildFromSettings(1, &recorder, settings, *list.GetTemplate(1), CScorePageList());
    ASSERT_NE(pPart, nullptr);
    EXPECT_EQ(score.GetPartCount(), 3);
    // Two systems of two measures give four here, since the manager counts one for each measure
    // column.
    EXPECT_EQ(pPart->GetSystemManager()->GetSystemCount(), 4);
    EXPECT_EQ(pPart->GetSystemManager()->GetStaff(1)->GetFlags(), 0x0505);
    const std::string strAfter = ScoreSnapshot();

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(ScoreSnapshot(), strBefore);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(ScoreSnapshot(), strAfter);
    // Fetched again because the undo destroyed the part that pPart pointed to, and the redo made a
    // new one.
    const CSystemManager& manager = *score.GetPart(1)->GetSystemManager();
    EXPECT_TRUE(GridHolds(manager));
    ASSERT_NE(manager.GetStaff(1)->GetMeasure(0)->GetKeySignature(), nullptr);
    EXPECT_EQ(manager.GetStaff(1)->GetMeasure(0)->GetKeySignature()->GetCount(), 3);
    EXPECT_NE(manager.GetFirstSystem()->GetTimeSignature(), nullptr);
    // The piano's lower staff plays its four voices to the left again.
    const auto& chunks = manager.GetStaff(1)->GetMeasure(0)->GetChunks();
    EXPECT_EQ(std::count_if(chunks.begin(), chunks.end(),
                            [](const auto& pChunk) {
                                // TagCast yields null for chunks of another kind, so the null
                                // check has to come before the value is read.
                                const auto* pControl = TagCast<CControlEvChunk>(pChunk.get());
                                return pControl != nullptr && pControl->GetEventValue(0) == 14 << 7;
                            }),
              4);
}

TEST_F(PartOperationsTest, DeletedBarePartComesBackAtItsIndexWithItsIds)
{
    for (const int nIndex : {0, 1}) {
        SCOPED_TRACE(nIndex);
        const std::string strBefore = ScoreSnapshot();
        recorder.BeginOperation(44124);
        // A part without further staves, systems or settings can be deleted by this one atom, with
        // nothing recorded ahead of it.
        EXPECT_TRUE(recorder.RecordOperation(std::make_unique<COpPartDel>(score.GetPart(nIndex))));
        recorder.EndOperation();
        EXPECT_EQ(score.GetPartCount(), 1);
        const std::string strAfter = ScoreSnapshot();
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(ScoreSnapshot(), strBefore);
        EXPECT_EQ(score.GetPart(nIndex)->GetIndex(), nIndex);
        ASSERT_EQ(history.Redo(), 1);
        EXPECT_EQ(ScoreSnapshot(), strAfter);
        // Brings the part back so that the next turn starts with two parts again.
        ASSERT_EQ(history.Undo(), 1);
    }
}

TEST_F(PartOperationsTest, DeletedPartWithStavesSystemsAndSettingsComesBackExactly)
{
    CPart* pPart = score.GetPart(0);
    CSystemManager& manager = *pPart->GetSystemManager();
    // The whole setup passes nullptr, so the history is still empty when DeletePart records its
    // step.
    manager.InsertStaff(nullptr, CStaff::kindNormal, 1);
    manager.InsertSystem(nullptr, 1, TRUE);
    manager.GetStaff(0)->SetBracketing(nullptr, 0x303);
    manager.GetStaff(1)->SetBracketing(nullptr, 0x505);
    manager.GetSystem(0)->SetLayoutParamRecorded(nullptr, CSystem::paramVerticalGap, 555);
    manager.GetSystem(1)->SetWidthRecorded(nullptr, 4321);
    pPart->SetName(nullptr, "Violins");
    pPart->SetParam(nullptr, 0, 1);
    pPart->SetParam(nullptr, 1, 1);
    const int nPartId = pPart->GetObjectId();
    const std::string strBefore = ScoreSnapshot();

    score.DeletePart(pPart, &recorder);
    ASSERT_EQ(score.GetPartCount(), 1);
    // The part behind the deleted one moves up and its index follows.
    EXPECT_EQ(score.GetPart(0)->GetIndex(), 0);
    ASSERT_EQ(history.GetUndoCount(), 1u);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_DELETE_PART);
    const std::string strAfter = ScoreSnapshot();

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(ScoreSnapshot(), strBefore);
    // The old pointer is no longer valid after the deletion, as undo builds a new part under the
    // old id.
    pPart = score.GetPart(0);
    EXPECT_EQ(pPart->GetObjectId(), nPartId);
    EXPECT_EQ(pPart->GetName(), CString("Violins"));
    EXPECT_EQ(pPart->GetParam(0), 1);
    EXPECT_EQ(pPart->GetParam(1), 1);
    EXPECT_TRUE(GridHolds(*pPart->GetSystemManager()));
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(ScoreSnapshot(), strAfter);

    // Directly, without a history.
    score.DeletePart(score.GetPart(0), nullptr);
    EXPECT_EQ(score.GetPartCount(), 0);
}

// The part's first measures stay through the clearing and come back as
// new ones: undo gives each the page region it was recognised from and
// its hidden lines.
TEST_F(PartOperationsTest, DeletedPartGivesItsFirstMeasuresTheirImageRegionsAndLinesBack)
{
    CSystemManager& manager = *score.GetPart(0)->GetSystemManager();
    manager.InsertStaff(nullptr, CStaff::kindNormal, 1);
    for (int s = 0; s < 2; ++s) {
        CMeasure* pMeasure = manager.GetStaff(s)->GetMeasure(0);
        // The values differ by staff, with page 0, left 100 and mask 2 for the first and page 1,
        // left 101 and mask 3 for the second. Measures restored in swapped order would be noticed.
        pMeasure->SetImageRegionRecorded(nullptr, tagImageRegion(s, RECT{100 + s, 200, 300, 400}));
        pMeasure->SetParamRecorded(nullptr, CMeasure::paramHiddenLineMask, 2 + s);
    }
    score.DeletePart(score.GetPart(0), &recorder);
    ASSERT_EQ(history.Undo(), 1);
    // The manager reference above belongs to the deleted part and must not be used from here on.
    const CSystemManager& back = *score.GetPart(0)->GetSystemManager();
    ASSERT_EQ(back.GetStaffCount(), 2);
    for (int s = 0; s < 2; ++s) {
        const tagImageRegion& region = back.GetStaff(s)->GetMeasure(0)->GetImageRegion();
        EXPECT_EQ(region.page, s);
        EXPECT_EQ(region.rect.left, 100 + s);
        EXPECT_EQ(region.rect.bottom, 400);
        EXPECT_EQ(back.GetStaff(s)->GetMeasure(0)->GetParam(CMeasure::paramHiddenLineMask), 2 + s);
    }
}

TEST_F(PartOperationsTest, DeleteOfAPartNoLongerAtItsIndexChangesNothing)
{
    // The atom notes the part at index 1. Removing part 0 moves that part to index 0, so the atom
    // no longer finds it where it was and refuses to apply.
    COpPartDel del(score.GetPart(1));
    score.RemovePartAt(0);
    const std::string strBefore = ScoreSnapshot();
    EXPECT_FALSE(del.Apply());
    EXPECT_EQ(ScoreSnapshot(), strBefore);
    // The insert of a part whose id the score holds is refused as well.
    COpPartIns ins(&score, 0, score.GetPart(0)->GetObjectId(), 1, 2, 3, 4, 5);
    EXPECT_FALSE(ins.Apply());
    EXPECT_EQ(ScoreSnapshot(), strBefore);
}

} // namespace
} // namespace tv
