/*
 * Checks edits that split, delete, merge, reorder or copy whole systems and staff rows of a score
 * grid. A typical test prepares the grid with null in the recorder's place, takes a text picture
 * of it, runs an edit as one recorded operation and looks at the result; a single undo must then
 * bring the same picture back. GridHolds checks the grid as a whole after the edits. Some edits
 * are repeated without a recorder to cover the direct path. Systems and staves are looked up by
 * index, and an index can name another object once something before it was added or removed.
 */
#include "../Undo/GridUndoTest.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/PasteOptions.h"
#include "Score/TimeSignatureChunk.h"
#include "Undo/SystemOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tv {
namespace {

using scoretest::GridHolds;
using scoretest::Place;
using scoretest::Snapshot;
using scoretest::TestChunk;

// Three staves over four systems 1000 wide, recorded into a history.
class SystemEditingTest : public undotest::GridUndoTest {
protected:
    SystemEditingTest() : GridUndoTest(3, 4) {}

    // Looks the system up anew at each call. After a split or delete the same k may name another
    // system, so keep the pointer where the object itself matters.
    CSystem* System(int k) const { return grid.manager.GetSystem(k); }
    // The system comes first, the staff second. The result is null for a staff that has no
    // measures yet, but the system must exist because it is dereferenced here.
    CMeasure* M(int nSystem, int nStaff) const { return System(nSystem)->GetMeasure(nStaff); }
    // The grid with each system's time signature where one starts.
    std::string State() const
    {
        std::string s = Snapshot(grid.manager);
        for (int k = 0; k < grid.manager.GetSystemCount(); ++k) {
            // Adds numerator and denominator to the picture, so a comparison also catches a meter
            // that was restated or lost. A 3/4 starting in the first system adds the line "meter
            // 0: 3/4".
            if (System(k)->StartsTimeSignature())
                s += "meter " + std::to_string(k) + ": " + std::to_string(System(k)->GetTimeSignature()->GetNumerator())
                     + "/" + std::to_string(System(k)->GetTimeSignature()->GetDenominator()) + "\n";
        }
        return s;
    }
    // Brackets the change in one operation, so one Undo takes back all it records. The change has
    // to pass &recorder on itself, and hands results out through captured variables.
    void Step(const std::function<void()>& change)
    {
        recorder.BeginOperation(44100);
        change();
        recorder.EndOperation();
    }
};

TEST_F(SystemEditingTest, ASplitMovesAMultiRestOnlyFromTheFirstHalf)
{
    // 500 is exactly half of 1000 and leaves the multi-rest in the left part; 400 lies before the
    // middle and hands it to the new system. The undo closing each pass gives the next one an
    // unsplit system.
    for (const int x : {500, 400}) {
        SCOPED_TRACE(x);
        // Set without a recorder, so strBefore already holds the multi-rest and the split is the
        // step that Undo takes back.
        COpSystemSetMultiRest::Change(nullptr, System(1), 4);
        System(1)->SetWidthRecorded(nullptr, 1000);
        const std::string strBefore = State();
        CSystem* pNew = nullptr;
        Step([&] { pNew = System(1)->Split(x, &recorder); });
        ASSERT_NE(pNew, nullptr);
        EXPECT_EQ(pNew, System(2));
        EXPECT_EQ(System(1)->GetWidth(), x);
        EXPECT_EQ(pNew->GetWidth(), 1000 - x);
        EXPECT_EQ(System(1)->GetMultiRest(), x == 500 ? 4 : 0);
        EXPECT_EQ(pNew->GetMultiRest(), x == 500 ? 0 : 4);
        EXPECT_TRUE(GridHolds(grid.manager));
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(State(), strBefore);
    }
    // Without a recorder both widths are set directly.
    COpSystemSetMultiRest::Change(nullptr, System(0), 0);
    // Both earlier splits were undone, so four systems stand here and this one makes five.
    CSystem* pNew = System(0)->Split(300, nullptr);
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(System(0)->GetWidth(), 300);
    EXPECT_EQ(pNew->GetWidth(), 700);
    EXPECT_EQ(grid.manager.GetSystemCount(), 5);
}

TEST_F(SystemEditingTest, AMultiRestEmptiesTheSystemsEventsAndIsUndone)
{
    // Two events on different staves and one chunk that is no event. The multi-rest must take the
    // events of the whole system but leave chunk 900, which is the 1 counted in M(1, 2) below.
    scoretest::PlaceEvent(M(1, 0), 0x1000, 90, {scoretest::QUARTER});
    scoretest::PlaceEvent(M(1, 2), 0x1000, 91, {-scoretest::WHOLE});
    Place<TestChunk>(M(1, 2), 0x2000, 900);
    // The test opens no operation around this call, unlike the one for ClearSystemMultiRest below,
    // yet a single Undo is expected to take it back.
    System(1)->SetMultiRestRecorded(&recorder, 3);
    EXPECT_EQ(System(1)->GetMultiRest(), 3);
    EXPECT_EQ(M(1, 0)->CountVerticalEvents(), 0);
    EXPECT_EQ(M(1, 2)->GetChunks().size(), 1u);
    // The bars after it count on.
    EXPECT_EQ(System(2)->GetBarNumber(), System(1)->GetBarNumber() + 3);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(System(1)->GetMultiRest(), 0);
    EXPECT_EQ(M(1, 0)->CountVerticalEvents(), 1);

    recorder.BeginOperation(44100);
    // The undo has already reset the multi-rest to 0, so this recorded call runs with nothing to
    // clear. The direct call further down has 2 to clear.
    M(1, 0)->ClearSystemMultiRest(&recorder);
    recorder.EndOperation();
    System(1)->SetMultiRestRecorded(nullptr, 2);
    // Called on the middle staff's measure, it still clears the value of the system that measure
    // belongs to.
    M(1, 1)->ClearSystemMultiRest(nullptr);
    EXPECT_EQ(System(1)->GetMultiRest(), 0);
}

TEST_F(SystemEditingTest, DeletingTheFirstSystemRestatesItsTimeSignatureAndIsUndone)
{
    // Both signatures start in the system that will be deleted. The music behind it depends on
    // them, so the system that moves up to index 0 must then start the 3/4 and the two sharps
    // itself.
    InsertTimeSignatureDirectly(System(0), 900)->SetMeter(3, 4, FALSE);
    grid.manager.PropagateTimeSignatures();
    InsertKeySignatureDirectly(M(0, 1), 901)->Set(2, CKeySignatureChunk::KIND_SHARPS, FALSE);
    Place<TestChunk>(M(0, 2), 0x1000, 902);
    System(0)->SetLayoutParamRecorded(nullptr, CSystem::paramVerticalGap, 77);
    const std::string strBefore = State();

    Step([&] { System(0)->Delete(&recorder); });
    EXPECT_EQ(grid.manager.GetSystemCount(), 3);
    ASSERT_TRUE(System(0)->StartsTimeSignature());
    EXPECT_EQ(System(0)->GetTimeSignature()->GetNumerator(), 3);
    ASSERT_TRUE(M(0, 1)->StartsKeySignature());
    EXPECT_EQ(M(0, 1)->GetKeySignature()->GetCount(), 2);
    EXPECT_TRUE(GridHolds(grid.manager));
    // The undo must also take the restated meter off the second system again; if it stayed there,
    // State would show an extra "meter 1: 3/4" line.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(State(), strBefore);
    EXPECT_TRUE(GridHolds(grid.manager));
    EXPECT_EQ(M(0, 2)->GetChunks().size(), 1u);
    EXPECT_TRUE(M(0, 1)->StartsKeySignature());
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(grid.manager.GetSystemCount(), 3);

    // Directly.
    System(2)->Delete(nullptr);
    EXPECT_EQ(grid.manager.GetSystemCount(), 2);
    EXPECT_TRUE(GridHolds(grid.manager));
}

TEST_F(SystemEditingTest, EndsOnlyDestructionSparesEmptySystemsBetweenMusic)
{
    Place<TestChunk>(M(0, 0), 0x1000, 900);
    Place<TestChunk>(M(3, 0), 0x1000, 901);
    // Refused because the system holds a chunk, even with the ends-only flag off. The next one is
    // empty, but lies between music and is asked for with the flag on.
    EXPECT_FALSE(CSystem::DestroyIfRemovable(System(0), nullptr, FALSE));
    EXPECT_FALSE(CSystem::DestroyIfRemovable(System(1), nullptr, TRUE));
    EXPECT_EQ(grid.manager.GetSystemCount(), 4);
    CScoreObjectList deleted;
    EXPECT_TRUE(CSystem::DestroyIfRemovable(System(1), &deleted, FALSE));
    EXPECT_EQ(grid.manager.GetSystemCount(), 3);
    // The system, its measures and the barline that went with it.
    EXPECT_EQ(deleted.size(), 5u);
    EXPECT_TRUE(GridHolds(grid.manager));

    // At the part's end an empty system may go.
    System(2)->GetMeasure(0)->ClearContentsDirect(nullptr, FALSE);
    // System(2) is the former fourth system, moved up by the removal above. With chunk 901 cleared
    // it has no music behind it, so the ends-only flag no longer protects it.
    EXPECT_TRUE(CSystem::DestroyIfRemovable(System(2), nullptr, TRUE));
    EXPECT_EQ(grid.manager.GetSystemCount(), 2);
}

TEST_F(SystemEditingTest, ReorderingRowsSwapsTheirMeasures)
{
    // ReorderRows compares its count with the number of shown rows, so all three are shown for the
    // 3 passed below to be accepted.
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s < 3; ++s)
            M(k, s)->SetShown(nullptr, TRUE);
    // Object ids stay with the measures when they change rows, whereas M only tells which measure
    // stands in a row now.
    const int nFirst = M(1, 0)->GetObjectId();
    const int nSecond = M(1, 1)->GetObjectId();
    const int nThird = M(1, 2)->GetObjectId();
    const std::string strBefore = Snapshot(grid.manager);
    Step([&] { System(1)->ReorderRows({1, 0, 2}, 3, &recorder, 0); });
    // The whole reorder is a single entry in the operation, not one for each measure moved.
    EXPECT_EQ(history.GetCurrentOperation()->GetCount(), 1u);
    EXPECT_EQ(M(1, 0)->GetObjectId(), nSecond);
    EXPECT_EQ(M(1, 1)->GetObjectId(), nFirst);
    EXPECT_EQ(M(1, 2)->GetObjectId(), nThird);
    EXPECT_TRUE(GridHolds(grid.manager));
    ExpectUndoRedo(strBefore);

    // A count that is not the shown rows' changes nothing; mode 8 goes on.
    System(2)->ReorderRows({1, 0}, 2, nullptr, 0);
    EXPECT_TRUE(GridHolds(grid.manager));
    const int nLast = M(3, 0)->GetObjectId();
    // Called on the third system but checked in the fourth: with ROWS_TO_PART_END the new order
    // carries on to the following systems, so the measure from row 0 is found in row 1 there.
    System(2)->ReorderRows({1, 0, 2}, 3, nullptr, CSystem::ROWS_TO_PART_END);
    EXPECT_EQ(M(3, 1)->GetObjectId(), nLast);
}

TEST_F(SystemEditingTest, CopyIntoAppendsASystemPastTheTargetsEnd)
{
    scoretest::TestGrid target(0, 0);
    scoretest::BuildGrid(target.manager, 1, 1);
    System(2)->SetWidthRecorded(nullptr, 1234);
    for (int s = 0; s < 3; ++s)
        M(2, s)->SetShown(nullptr, TRUE);
    Place<TestChunk>(M(2, 0), 0x1000, 900);
    CPasteAssociationsMap map;
    CPasteOptions options;
    // Filled with 7 so that leftovers would show. CopyInto has to reset the table before it
    // counts: entry 0 must end at 3, not 10, and entry 1 at 0.
    options.usedVoices.fill(7);
    // Equals the target's system count, so the copy is appended. The index goes in by reference
    // and comes back as 2, one past the new system.
    int nIndex = 1;
    CSystem* pCopy = System(2)->CopyInto(&target.manager, nIndex, nullptr, &map, options);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(nIndex, 2);
    EXPECT_EQ(target.manager.GetSystemCount(), 2);
    EXPECT_EQ(pCopy, target.manager.GetSystem(1));
    EXPECT_EQ(pCopy->GetWidth(), 1234);
    // Three shown staves of template 0: the one staff there and two new.
    EXPECT_EQ(target.manager.GetStaffCount(), 3);
    EXPECT_EQ(options.usedVoices[0], 3);
    EXPECT_EQ(options.usedVoices[1], 0);
    EXPECT_EQ(map.Find(grid.manager.GetStaff(1)->GetObjectId()), target.manager.GetStaff(1));
    EXPECT_TRUE(GridHolds(target.manager));
}

TEST_F(SystemEditingTest, CopyIntoKeepsDamagedTemplateIndicesOutOfItsTables)
{
    scoretest::TestGrid target(0, 0);
    scoretest::BuildGrid(target.manager, 1, 1);
    M(0, 0)->SetShown(nullptr, TRUE);
    M(0, 1)->SetShown(nullptr, TRUE);
    M(0, 2)->SetShown(nullptr, FALSE);
    for (const int nDamaged : {-1, 4000}) {
        SCOPED_TRACE(nDamaged);
        CPasteOptions options;
        // Sends template 0 to an index below zero and then to one far too large. CopyInto must
        // count neither in usedVoices and still deliver a copy.
        options.voiceMap[0] = nDamaged;
        int nIndex = 0;
        ASSERT_NE(System(0)->CopyInto(&target.manager, nIndex, nullptr, nullptr, options), nullptr);
        // No staff has the index: each measure gets a staff of its own.
        EXPECT_TRUE(std::all_of(options.usedVoices.begin(), options.usedVoices.end(), [](int n) { return n == 0; }));
        EXPECT_TRUE(GridHolds(target.manager));
    }
    // One staff at the start and two shown rows in each of the two passes: 1 + 2 + 2 = 5. The
    // hidden third row brings no staff.
    EXPECT_EQ(target.manager.GetStaffCount(), 5);
}

TEST_F(SystemEditingTest, RemovingABarlineMergesTwoSystemsAndIsUndone)
{
    Place<TestChunk>(M(1, 0), 0x8000, 900);
    Place<TestChunk>(M(2, 0), 0, 901);
    const std::string strBefore = State();
    BOOL bRemoved = FALSE;
    Step([&] { bRemoved = System(1)->GetRightBarline()->RemoveBarline(&recorder, FALSE); });
    ASSERT_TRUE(bRemoved);
    EXPECT_EQ(grid.manager.GetSystemCount(), 3);
    EXPECT_EQ(System(1)->GetWidth(), 2000);
    ASSERT_EQ(M(1, 0)->GetChunks().size(), 2u);
    // Positions are relative to the system's width, with 0x8000 at the right end. When the width
    // doubles, 0x8000 shrinks to 0x4000, while 0 moves right by the left part's share, also
    // 0x4000. Both chunks meet where the barline stood.
    EXPECT_EQ(M(1, 0)->FindChunkById(900)->GetPosition(), 0x4000);
    EXPECT_EQ(M(1, 0)->FindChunkById(901)->GetPosition(), 0x4000);
    EXPECT_TRUE(GridHolds(grid.manager));
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(State(), strBefore);
    EXPECT_EQ(M(2, 0)->FindChunkById(901)->GetPosition(), 0);
    // The first system has nothing to its left to merge with, so the call answers FALSE.
    EXPECT_FALSE(System(0)->GetLeftBarline()->RemoveBarline(&recorder, FALSE));
}

TEST_F(SystemEditingTest, AStaffAddedLaterGetsMeasuresWithConvertedParameters)
{
    for (int k = 0; k < 4; ++k)
        M(k, 0)->SetLayoutLengths(nullptr, 2286, 2286, 609);
    InsertClefDirectly(M(0, 0), 0, 900)->ChangeType(nullptr, CClefChunk::kindBass);
    // Inserted at index 0, so the regular staff whose lengths and clef were just set becomes staff
    // 1. From here on M(k, 0) means the ossia, which has no measures until CreateMeasuresForStaff
    // runs.
    CStaff* pOssia = grid.manager.CreateStaff(0, CStaff::kindOssiaAbove, 0);
    const std::string strBefore = Snapshot(grid.manager);
    Step([&] { grid.manager.CreateMeasuresForStaff(&recorder, pOssia->GetObjectId(), grid.manager.GetStaff(1)); });
    EXPECT_TRUE(GridHolds(grid.manager));
    for (int k = 0; k < 4; ++k) {
        const CMeasure* pMeasure = M(k, 0);
        // The lengths are converted for the ossia, not copied: 2286 becomes 571 and 609 becomes
        // 456.
        EXPECT_EQ(pMeasure->GetParam(CMeasure::paramLayoutLength0), 571);
        EXPECT_EQ(pMeasure->GetParam(CMeasure::paramLayoutLength2), 456);
    }
    ASSERT_NE(M(0, 0)->GetStartClef(), nullptr);
    EXPECT_EQ(M(0, 0)->GetStartClef()->GetKind(), CClefChunk::kindBass);
    // Only the measures were made in the recorded step. The staff stays, and M finds no measure in
    // its row.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(M(0, 0), nullptr);
}

TEST_F(SystemEditingTest, AnOssiaLevelIsFetchedOrMadeAtTheEndOfItsRun)
{
    for (int k = 0; k < 4; ++k)
        M(k, 0)->SetLayoutLengths(nullptr, 571, 571, 456);
    CStaff* pSource = grid.manager.GetStaff(0);
    CStaff* pStaff = grid.manager.GetStaff(1);
    const std::string strBefore = Snapshot(grid.manager);
    CStaff* pFirst = nullptr;
    CStaff* pSecond = nullptr;
    Step([&] {
        // The first call puts level 0 directly below the staff at index 1; the second finds it
        // there and adds level 1 behind it. That gives the indices 2 and 3.
        pFirst = pStaff->GetOrCreateOssiaBelow(&recorder, 0, pSource);
        pSecond = pStaff->GetOrCreateOssiaBelow(&recorder, 1, pSource);
    });
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pFirst->GetIndex(), 2);
    EXPECT_EQ(pSecond->GetIndex(), 3);
    EXPECT_EQ(pSecond->GetKind(), CStaff::kindOssiaBelow);
    EXPECT_EQ(pStaff->CountOssiaBelow(), 2);
    EXPECT_TRUE(GridHolds(grid.manager));
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(pSecond->GetMeasure(k)->GetParam(CMeasure::paramLayoutLength1), 571);
        EXPECT_EQ(pSecond->GetMeasure(k)->GetParam(CMeasure::paramLayoutLength2), 456);
    }
    // An existing level comes back as it is; past the run's end, none.
    EXPECT_EQ(pStaff->GetOrCreateOssiaBelow(&recorder, 0, pSource), pFirst);
    // With levels 0 and 1 present only level 2 could be added next; 3 would leave a gap.
    EXPECT_EQ(pStaff->GetOrCreateOssiaBelow(&recorder, 3, pSource), nullptr);
    EXPECT_EQ(pFirst->GetOrCreateOssiaAbove(&recorder, 0, pSource), nullptr);
    ExpectUndoRedo(strBefore);

    // Above, a new level joins the run next to its staff, without recorder.
    CStaff* pTop = pStaff->GetOrCreateOssiaAbove(nullptr, 0, nullptr);
    CStaff* pNext = pStaff->GetOrCreateOssiaAbove(nullptr, 1, nullptr);
    ASSERT_NE(pNext, nullptr);
    // Levels above are counted from the top down. The newest has the highest number and stands
    // directly over the staff, pushing older ones up.
    EXPECT_EQ(pStaff->GetOssiaAbove(0), pTop);
    EXPECT_EQ(pStaff->GetOssiaAbove(1), pNext);
    EXPECT_EQ(pNext->GetIndex() + 1, pStaff->GetIndex());
    EXPECT_TRUE(GridHolds(grid.manager));
}

TEST_F(SystemEditingTest, SwappingOssiaRowsMakesTheLevelOneSideLacks)
{
    // Staff 2 has an ossia above; staff 1 has none.
    CStaff* pOssia = grid.manager.CreateStaff(0, CStaff::kindOssiaAbove, 2);
    grid.manager.CreateMeasuresForStaff(nullptr, pOssia->GetObjectId(), nullptr);
    // The ossia took index 2, so its staff moved on to 3. Pointers are kept because the swap
    // inserts another staff and shifts the indices again.
    CStaff* pWithout = grid.manager.GetStaff(1);
    CStaff* pWith = grid.manager.GetStaff(3);
    ASSERT_EQ(pWith->GetOssiaAbove(0), pOssia);
    Place<TestChunk>(pOssia->GetMeasure(1), 0x1000, 900);
    const std::string strBefore = Snapshot(grid.manager);
    Step([&] { CSystem::SwapOssiaRows(&recorder, pWithout, System(1), pWith, System(1)); });
    CStaff* pMade = pWithout->GetOssiaAbove(0);
    ASSERT_NE(pMade, nullptr);
    EXPECT_NE(pMade, pOssia);
    EXPECT_NE(pMade->GetMeasure(1)->FindChunkById(900), nullptr);
    EXPECT_EQ(pOssia->GetMeasure(1)->FindChunkById(900), nullptr);
    EXPECT_TRUE(GridHolds(grid.manager));
    ExpectUndoRedo(strBefore);
}

TEST_F(SystemEditingTest, ShownRowsMoveBelowTheOtherSystemsShownRows)
{
    // System 1 shows rows 0 and 1, system 2 row 0 only.
    for (int s = 0; s < 3; ++s) {
        M(1, s)->SetShown(nullptr, s < 2);
        M(2, s)->SetShown(nullptr, s == 0);
    }
    Place<TestChunk>(M(2, 0), 0x1000, 900);
    // Recognisable flags for staff 0: the staff added in the second half is modelled on it and
    // must carry 0x17 as well.
    grid.manager.GetStaff(0)->SetBracketing(nullptr, 0x17);
    const std::string strBefore = Snapshot(grid.manager);
    CSystem* pOther = System(1);
    BOOL bMoved = FALSE;
    // Row 0 of system 2 goes to row 2, the first below the shown rows of system 1. System 2 then
    // disappears, and no staff is added because row 2 was free.
    Step([&] { bMoved = System(2)->MoveShownRowsInto(pOther, &recorder); });
    EXPECT_TRUE(bMoved);
    EXPECT_EQ(grid.manager.GetSystemCount(), 3);
    EXPECT_EQ(System(1), pOther);
    EXPECT_NE(M(1, 2)->FindChunkById(900), nullptr);
    EXPECT_EQ(grid.manager.GetStaffCount(), 3);
    EXPECT_TRUE(GridHolds(grid.manager));
    ExpectUndoRedo(strBefore);

    // With every row of the other system in use, a staff like the row's
    // own joins the part to take it.
    ASSERT_EQ(history.Undo(), 1);
    // Takes the last free row, so the same move now needs a fourth staff.
    M(1, 2)->SetShown(nullptr, TRUE);
    Step([&] { bMoved = System(2)->MoveShownRowsInto(pOther, &recorder); });
    EXPECT_TRUE(bMoved);
    ASSERT_EQ(grid.manager.GetStaffCount(), 4);
    EXPECT_EQ(grid.manager.GetStaff(3)->GetFlags(), 0x17);
    EXPECT_NE(M(1, 3)->FindChunkById(900), nullptr);
    EXPECT_TRUE(GridHolds(grid.manager));
}

} // namespace
} // namespace tv
