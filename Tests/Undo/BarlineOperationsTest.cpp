/*
 * Edits a barline through its parameters, endings and jump signs, and checks the results along
 * with undo and redo. A fixture owns a small grid together with the document, history and recorder
 * that work on it. The usual path is to take a text snapshot, make the edit as one step on the
 * recorder, and compare snapshots after undo and redo. Edits given a null recorder leave no step
 * and serve to prepare a barline. A few atoms are also bound and applied by hand, to read their
 * result when the target is missing.
 */
#include "Undo/BarlineOperations.h"

#include "../Score/GridTestSupport.h"
#include "../Score/ScoreTestModel.h"
#include "Score/JumpChunk.h"
#include "Undo/Operation.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "UndoTestModel.h"

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

using scoretest::BuildGrid;
using scoretest::TestGrid;
using undotest::TestDocument;

constexpr UINT STEP = 44164;

// Kind, endings, stop, repeat count, page layout, hidden and the jumps
// (id kind y x hidden) of a barline.
std::string State(const CBarlineChunk& barline)
{
    // The bar number is not part of the text, so tests that care about renumbering have to compare
    // it themselves.
    std::string s = std::to_string(barline.GetKind()) + " " + std::to_string(barline.GetEndingNumbers()) + " "
                    + std::to_string(barline.IsEndingStop()) + " " + std::to_string(barline.GetRepeatCount()) + " "
                    + std::to_string(barline.GetPageLayout()) + " " + std::to_string(barline.IsHidden()) + " |";
    // Jumps are written in list order, so one that undo puts back at another place also shows as a
    // difference. Jump 12 of kind 3 at y 5 and x 0, not hidden, adds " 12:3:5:0:0".
    for (const CJumpChunk* pJump : barline.GetJumps())
        s += " " + std::to_string(pJump->GetObjectId()) + ":" + std::to_string(pJump->GetKind()) + ":"
             + std::to_string(pJump->GetY()) + ":" + std::to_string(pJump->GetXOffset()) + ":"
             + std::to_string(pJump->IsHidden());
    return s;
}

class BarlineOperationsTest : public testing::Test {
protected:
    BarlineOperationsTest()
    {
        // The tests go up to GetSystem(2), so the grid must have at least three systems.
        BuildGrid(grid.manager, 1, 3);
        barline = grid.manager.GetSystem(1)->GetLeftBarline();
    }

    // Undo and redo of the last step bring back the states before and after it.
    void ExpectUndoRedo(const std::string& strBefore)
    {
        // Reads the result as it stands now, so this must run right after the step is closed and
        // before any other edit.
        const std::string strAfter = State(*barline);
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(State(*barline), strBefore);
        ASSERT_EQ(history.Redo(), 1);
        EXPECT_EQ(State(*barline), strAfter);
    }
    CJumpChunk* InsertJump(int nKind)
    {
        // The atom and the lookup share this id; a null result means that the barline does not
        // hold the jump.
        const int nId = recorder.NextObjectId();
        recorder.BeginOperation(44083);
        recorder.RecordOperation(std::make_unique<COpJumpSymbolIns>(barline, nId, nKind));
        recorder.EndOperation();
        return barline->FindJumpById(nId);
    }

    // Members are built in this order and the later ones take addresses of earlier ones, so the
    // grid comes first and the recorder last.
    TestGrid grid{0, 0};
    CBarlineChunk* barline = nullptr;
    TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
};

TEST_F(BarlineOperationsTest, ParametersChangeAndComeBack)
{
    struct Case {
        int nParam;
        int nValue;
    };
    const Case cases[] = {
        {CBarlineChunk::paramKind, CBarlineChunk::kindEndAndStartRepeat},
        {CBarlineChunk::paramHidden, 1},
        {CBarlineChunk::paramPageLayout, CBarlineChunk::pageLayoutBreakPage},
        {CBarlineChunk::paramRepeatCount, 4},
    };
    for (const Case& c : cases) {
        // Read anew for each case, because the redo at the end leaves the previous value in place.
        const std::string strBefore = State(*barline);
        recorder.BeginOperation(STEP);
        barline->SetParam(&recorder, c.nParam, c.nValue);
        recorder.EndOperation();
        EXPECT_EQ(barline->GetParam(c.nParam), c.nValue) << c.nParam;
        ExpectUndoRedo(strBefore);
    }

    // Without a history the value is stored at once.
    COperationManager direct(&document, nullptr, &grid.counter);
    barline->SetParam(&direct, CBarlineChunk::paramKind, CBarlineChunk::kindFinal);
    EXPECT_EQ(barline->GetKind(), CBarlineChunk::kindFinal);
}

TEST_F(BarlineOperationsTest, EndingsSetTheKindRenumberTheBarsAndUndoTogether)
{
    barline->SetParam(nullptr, CBarlineChunk::paramKind, CBarlineChunk::kindDouble);
    const std::string strBefore = State(*barline);
    const int nBar = barline->GetBarNumber();

    // Endings 1 and 2 start here: a double barline becomes single.
    barline->SetBarNumber(99);
    recorder.BeginOperation(44122);
    // The endings are a bit set: 3 is binary 11, the bits of endings 1 and 2.
    barline->SetEndingNumbers(&recorder, 3);
    recorder.EndOperation();
    EXPECT_EQ(barline->GetEndingNumbers(), 3u);
    EXPECT_EQ(barline->GetKind(), CBarlineChunk::kindSingle);
    // The wrong 99 set before the edit can only have gone through a renumbering within it.
    EXPECT_EQ(barline->GetBarNumber(), nBar);
    // Spoilt once more, since the snapshot would not show whether undo and redo renumber too.
    barline->SetBarNumber(99);
    ExpectUndoRedo(strBefore);
    EXPECT_EQ(barline->GetBarNumber(), nBar);

    // Stopping there as well makes it an end repeat; undo goes back to the
    // single barline with its endings.
    const std::string strSingle = State(*barline);
    recorder.BeginOperation(44123);
    barline->SetEndingStop(&recorder, TRUE);
    recorder.EndOperation();
    EXPECT_EQ(barline->GetKind(), CBarlineChunk::kindEndRepeat);
    ExpectUndoRedo(strSingle);

    // Without a history: a stop alone on a double barline makes it final.
    CBarlineChunk* pOther = grid.manager.GetSystem(2)->GetLeftBarline();
    pOther->SetParam(nullptr, CBarlineChunk::paramKind, CBarlineChunk::kindDouble);
    pOther->SetEndingStop(nullptr, TRUE);
    EXPECT_TRUE(pOther->IsEndingStop());
    EXPECT_EQ(pOther->GetKind(), CBarlineChunk::kindFinal);
}

TEST_F(BarlineOperationsTest, JumpsAreInsertedFoundMovedHiddenAndDeletedWithUndo)
{
    const std::string strEmpty = State(*barline);
    CJumpChunk* pSegno = InsertJump(CJumpChunk::kindSegno);
    ASSERT_NE(pSegno, nullptr);
    // Kept because undoing the insertion takes the jump out of the barline; later checks find it
    // by id, not through pSegno.
    const int nSegno = pSegno->GetObjectId();
    EXPECT_EQ(pSegno->GetBarline(), barline);
    EXPECT_EQ(pSegno->GetY(), CJumpChunk::DEFAULT_Y);
    ExpectUndoRedo(strEmpty);

    CJumpChunk* pFine = InsertJump(CJumpChunk::kindFine);
    ASSERT_NE(pFine, nullptr);
    EXPECT_EQ(barline->FindJumpOfKind(CJumpChunk::kindFine), pFine);
    EXPECT_TRUE(barline->HasJumpOfKind(CJumpChunk::kindSegno));
    EXPECT_FALSE(barline->HasJumpOfKind(CJumpChunk::kindCoda));

    // A drag of three moves is one atom from the first placement to the last.
    const std::string strPlaced = State(*barline);
    recorder.BeginOperation(44115);
    for (int i = 1; i <= 3; ++i)
        recorder.RecordOperation(std::make_unique<COpJumpSymbolPos>(pFine, 0x08801000 + i * 0x100, 10 * i));
    recorder.EndOperation();
    // The three positions merge into one atom, so undo returns to the placement before the drag
    // and not to the second move.
    EXPECT_EQ(history.GetCurrentOperation()->GetCount(), 1u);
    EXPECT_EQ(pFine->GetY(), 0x08801300);
    EXPECT_EQ(pFine->GetXOffset(), 30);
    ExpectUndoRedo(strPlaced);

    const std::string strShown = State(*barline);
    // No step is open here, yet the undo below works: the call makes its own step.
    pFine->SetHidden(&recorder, TRUE);
    EXPECT_TRUE(pFine->IsHidden());
    ExpectUndoRedo(strShown);

    // Deleting a moved, hidden jump and undoing brings it back whole under
    // its id, behind the segno.
    const std::string strBeforeDelete = State(*barline);
    EXPECT_TRUE(pFine->Delete(&recorder));
    EXPECT_FALSE(barline->HasJumpOfKind(CJumpChunk::kindFine));
    ASSERT_EQ(barline->GetJumps().size(), 1u);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(State(*barline), strBeforeDelete);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(barline->FindJumpById(nSegno), barline->JumpAt(0));
    EXPECT_EQ(barline->GetJumps().size(), 1u);
}

TEST_F(BarlineOperationsTest, JumpAtomsFailWithoutTheirBarlineOrJump)
{
    CJumpChunk* pCoda = InsertJump(CJumpChunk::kindCoda);
    ASSERT_NE(pCoda, nullptr);
    COpHideJumpSymbol hide(pCoda, TRUE);
    hide.Bind(document);
    // Takes the id the coda already has, with another kind, so only the id can be the cause of the
    // refusal.
    COpJumpSymbolIns again(barline, pCoda->GetObjectId(), CJumpChunk::kindFine);
    again.Bind(document);
    // One id once per barline.
    EXPECT_FALSE(again.Apply());

    // The atom was built while the coda was in place; taking the coda out afterwards must make its
    // Apply report failure.
    pCoda->Detach(TRUE);
    EXPECT_FALSE(hide.Apply());
    // A barline the part does not hold.
    CBarlineChunk loose(555, &grid.part, CBarlineChunk::kindSingle);
    COpBarlineParam param(&loose, CBarlineChunk::paramKind, CBarlineChunk::kindFinal);
    param.Bind(document);
    EXPECT_FALSE(param.Apply());
    EXPECT_EQ(loose.GetKind(), CBarlineChunk::kindSingle);
}

TEST_F(BarlineOperationsTest, CopiedJumpKeepsKindAndVisibilityButNotItsPlace)
{
    CJumpChunk* pToCoda = InsertJump(CJumpChunk::kindToCoda);
    ASSERT_NE(pToCoda, nullptr);
    COpJumpSymbolPos::Change(nullptr, pToCoda, 0x08801200, 40);
    pToCoda->SetHidden(nullptr, TRUE);
    CBarlineChunk* pTarget = grid.manager.GetSystem(2)->GetRightBarline();
    // Also makes its own step; the one undo below removes the copy.
    EXPECT_TRUE(pToCoda->CopyToBarline(pTarget, &recorder));
    ASSERT_EQ(pTarget->GetJumps().size(), 1u);
    const CJumpChunk* pCopy = pTarget->JumpAt(0);
    EXPECT_EQ(pCopy->GetKind(), CJumpChunk::kindToCoda);
    EXPECT_TRUE(pCopy->IsHidden());
    EXPECT_EQ(pCopy->GetY(), CJumpChunk::DEFAULT_Y);
    EXPECT_EQ(pCopy->GetXOffset(), 0);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(pTarget->GetJumps().empty());
}

TEST_F(BarlineOperationsTest, PropertiesCopyToAnotherBarlineInOneStep)
{
    barline->SetParam(nullptr, CBarlineChunk::paramKind, CBarlineChunk::kindDouble);
    // Stores ending 2 (binary 10) without the rule that turns a double barline single, so the
    // source stays double for the copy.
    barline->SetEndingNumbersDirect(2);
    InsertJump(CJumpChunk::kindSegno);
    CBarlineChunk* pTarget = grid.manager.GetSystem(2)->GetRightBarline();
    const std::string strBefore = State(*pTarget);

    recorder.BeginOperation(44164);
    barline->CopyPropertiesTo(pTarget, &recorder);
    recorder.EndOperation();
    // New endings without a stop make the copied double barline single.
    EXPECT_EQ(pTarget->GetKind(), CBarlineChunk::kindSingle);
    EXPECT_EQ(pTarget->GetEndingNumbers(), 2u);
    EXPECT_TRUE(pTarget->HasJumpOfKind(CJumpChunk::kindSegno));
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(State(*pTarget), strBefore);
}

} // namespace
} // namespace tv
