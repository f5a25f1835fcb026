/*
 * Checks ties between note heads from several sides: making, laying out, deleting, pasting and
 * saving them, and taking steps back. Heads go straight into a grid of one staff and three
 * systems, while the edits under test mostly run through an operation manager whose history is
 * then examined. A tie is reachable both from its two heads and from the staff's list of spanners,
 * so the tests compare the two views. Heads tied in a row form a chain along which pitch,
 * alteration and sounding key travel.
 */
#include "Score/TieChunk.h"

#include "../Undo/UndoTestModel.h"
#include "Score/ClefChunk.h"
#include "Score/NoteChunk.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;

// Members are built in the order they are declared, and that matters: the document takes the
// grid's address, and the manager needs the document, the history and the grid's counter.
class TieTest : public testing::Test {
protected:
    // A quarter with one head the steps above the bottom line.
    CNoteChunk* Head(int nSystem, int nPosition, int nStep = 4)
    {
        // One call uses two ids, the first for the event and the second for the head: event 1 with
        // note 3002, then event 3 with note 3004.
        CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, nSystem), nPosition, m_nNextId++, {QUARTER});
        return AddHead(pEvent, 0, 3000 + m_nNextId++, STAFF_STEP_BOTTOM_LINE + nStep);
    }
    CTieChunkData* Tie(CNoteChunk* pFirst, CNoteChunk* pSecond, BOOL bBelow = TRUE)
    {
        return pFirst->TieTo(&manager, pSecond, FALSE, bBelow);
    }

    TestGrid grid{1, 3};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    int m_nNextId = 1;
};

TEST_F(TieTest, HeightGrowsWithTheLengthAgainstTheStaffSpace)
{
    CTieChunkData tie(1);
    struct Case {
        int nLength;
        int nHeight;
    };
    // At a staff space of 609 these lengths are about 0.8, 3.3, 6.6, 9.9 and 16.4 spaces. The
    // height goes up in jumps, not in proportion: 4000 gives 256, 6000 already 512.
    const Case cases[] = {{500, 48}, {2000, 128}, {4000, 256}, {6000, 512}, {10000, 768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nLength);
        COpLongChunkProperty::Change(nullptr, &tie, CTieChunkData::PROPERTY_BELOW, 1);
        EXPECT_EQ(tie.GetHeightClass(609, c.nLength), -c.nHeight);
        COpLongChunkProperty::Change(nullptr, &tie, CTieChunkData::PROPERTY_BELOW, 0);
        EXPECT_EQ(tie.GetHeightClass(609, c.nLength), c.nHeight);
    }
}

TEST_F(TieTest, TieToLinksBothHeadsAndLaysOutTheCurveFromThem)
{
    CNoteChunk* pFirst = Head(0, 0x1000);
    CNoteChunk* pSecond = Head(1, 0x1000);
    pSecond->SetDisplaced(FALSE);
    CTieChunkData* pTie = Tie(pFirst, pSecond);
    ASSERT_NE(pTie, nullptr);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44050u);
    EXPECT_EQ(pTie->GetFirstNote(), pFirst);
    EXPECT_EQ(pTie->GetSecondNote(), pSecond);
    EXPECT_EQ(pFirst->GetTiedNext(), pSecond);
    EXPECT_EQ(pSecond->GetTiedPrevious(), pFirst);
    EXPECT_EQ(pTie->GetStaff(), grid.Staff(0));
    // One view per measure crossed; ends 1 1/8 steps below the middle line.
    ASSERT_NE(pTie->GetFirstView(), nullptr);
    EXPECT_NE(pTie->GetFirstView(), pTie->GetLastView());
    // Heights count 256 to a staff step, so 1 1/8 steps are 256 + 32 = 288. The heads' pitch
    // position 0x88004 times 256 gives 0x8800400, and subtracting moves the ends down.
    EXPECT_EQ(pTie->GetPoint(0).y, 0x8800400 - 288);
    EXPECT_EQ(pTie->GetPoint(3).y, 0x8800400 - 288);
    EXPECT_LT(pTie->GetPoint(1).y, 0);
    EXPECT_EQ(pTie->GetPoint(1).x, pTie->GetPoint(3).x / 3);
    EXPECT_DOUBLE_EQ(pTie->GetStartInset(), 0.2);
    EXPECT_DOUBLE_EQ(pTie->GetEndInset(), 0.2);
    // Either end already tied that way: no second tie.
    EXPECT_EQ(Tie(pFirst, Head(2, 0x1000)), nullptr);
    EXPECT_EQ(pFirst->TieTo(&manager, nullptr, FALSE, TRUE), nullptr);
}

// Undo and redo lay nothing out: what the file keeps of the curve may not
// change with a layout that follows another edit. The length and the
// control points stay as the tie was made; the ends follow a pitch change
// at once, in the change itself.
TEST_F(TieTest, TheStoredCurveChangesWithItsOwnLayoutAndItsHeadsPitchOnly)
{
    CNoteChunk* pFirst = Head(0, 0x1000);
    CNoteChunk* pSecond = Head(0, 0x3000);
    CTieChunkData* pTie = Tie(pFirst, pSecond);
    ASSERT_NE(pTie, nullptr);
    const tagArcPoint control = pTie->GetPoint(1);
    const int nLength = pTie->GetPoint(3).x;
    ASSERT_GT(nLength, 1);

    // The event moves from 0x3000 to 0x6000 outside any step, and RefreshSpanners then acts as the
    // layout after another edit. If it stored the new length, the curve would change without a
    // record.
    pSecond->GetStem()->GetVerticalEvent()->MoveTo(nullptr, 0x6000);
    grid.Staff(0)->RefreshSpanners();
    EXPECT_EQ(pTie->GetPoint(1), control);
    EXPECT_EQ(pTie->GetPoint(3).x, nLength);
    // Laid out on purpose, it stores the new length.
    pTie->LayOutRecorded(nullptr);
    EXPECT_GT(pTie->GetPoint(3).x, nLength);

    // One step holds the whole change, so a single Undo must return both curve ends. The tie
    // carries the pitch on to pSecond, which is why point 3 moves with point 0.
    manager.BeginOperation(44100);
    pFirst->SetPitch(&manager, MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 6), 0);
    manager.EndOperation();
    EXPECT_EQ(pTie->GetPoint(0).y, static_cast<int>(MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 6)) * 256 - 288);
    EXPECT_EQ(pTie->GetPoint(3).y, pTie->GetPoint(0).y);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pTie->GetPoint(0).y, static_cast<int>(MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 4)) * 256 - 288);
    EXPECT_EQ(pTie->GetPoint(3).y, pTie->GetPoint(0).y);
}

TEST_F(TieTest, TieToAutoCurvesBelowFromTheMiddleLineDown)
{
    for (const int nStep : {4, 5}) {
        SCOPED_TRACE(nStep);
        CNoteChunk* pFirst = Head(0, 0x1000 + nStep * 0x100, nStep);
        CTieChunkData* pTie = pFirst->TieToAuto(&manager, Head(0, 0x3000 + nStep * 0x100, nStep), FALSE);
        ASSERT_NE(pTie, nullptr);
        // Step 4 is the middle line and still curves below; step 5, one higher, curves above.
        EXPECT_EQ(pTie->IsBelow(), nStep == 4);
    }
}

TEST_F(TieTest, TheNextStemOfTheVoiceWithTheSamePitchIsTheTarget)
{
    CNoteChunk* pFirst = Head(0, 0x1000);
    CNoteChunk* pNext = Head(1, 0x1000);
    CNoteChunk* pOther = Head(1, 0x3000, 2);
    EXPECT_EQ(pFirst->FindTieTarget(), pNext);
    // The stem after pNext is pOther at step 2, which does not match step 4, so the search finds
    // no target.
    EXPECT_EQ(pNext->FindTieTarget(), nullptr);
    EXPECT_EQ(pNext->FindTiePredecessor(), pFirst);
    EXPECT_EQ(pOther->FindTiePredecessor(), nullptr);
    ASSERT_TRUE(pFirst->CanTieForward());
    ASSERT_NE(pFirst->TieToNextAuto(&manager, FALSE), nullptr);
    EXPECT_FALSE(pFirst->CanTieForward());
    // FindTiePredecessor looks for a head that can still be tied, not for an existing partner.
    // Once pFirst has its outgoing tie, it is no longer offered; GetTiedPrevious names existing
    // partners.
    EXPECT_EQ(pNext->FindTiePredecessor(), nullptr);
}

TEST_F(TieTest, ATieThatLostAHeadIsHiddenAndRemoved)
{
    CNoteChunk* pFirst = Head(0, 0x1000);
    CNoteChunk* pSecond = Head(0, 0x3000);
    CTieChunkData* pTie = Tie(pFirst, pSecond);
    EXPECT_FALSE(pTie->IsHidden());
    EXPECT_FALSE(pTie->RemoveIfEmpty(nullptr, nullptr));
    // DeleteDirect leaves the tie standing with an empty end, unlike Delete with a manager, which
    // takes the ties along. The half tie counts as hidden until RemoveIfEmpty clears it away.
    pSecond->DeleteDirect();
    EXPECT_EQ(pTie->GetSecondNote(), nullptr);
    EXPECT_TRUE(pTie->IsHidden());
    EXPECT_FALSE(pTie->IsComplete());
    CScoreObjectList removed;
    EXPECT_TRUE(pTie->RemoveIfEmpty(nullptr, &removed));
    EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    EXPECT_EQ(pFirst->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);
    EXPECT_EQ(removed.back(), static_cast<CScoreObject*>(pTie));
}

TEST_F(TieTest, DeletingATieAndUndoingRestoresItBetweenTheSameHeads)
{
    CNoteChunk* pFirst = Head(0, 0x1000);
    CNoteChunk* pSecond = Head(1, 0x1000);
    CTieChunkData* pTie = Tie(pFirst, pSecond, FALSE);
    COpHideLongChunk::Change(nullptr, pTie, TRUE);
    // Id and end point are copied before the delete, because the restored tie is looked up by id
    // and not through pTie.
    const int nId = pTie->GetObjectId();
    const tagArcPoint end = pTie->GetPoint(3);
    ASSERT_TRUE(pFirst->GetTie(CNoteChunk::TIE_OUTGOING)->Delete(&manager, 0));
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44052u);
    EXPECT_EQ(pFirst->GetTiedNext(), nullptr);
    EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    ASSERT_EQ(history.Undo(), 1);
    auto* pBack = TagCast<CTieChunkData>(grid.Staff(0)->FindSpannerById(nId));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetFirstNote(), pFirst);
    EXPECT_EQ(pBack->GetSecondNote(), pSecond);
    EXPECT_FALSE(pBack->IsBelow());
    // The qualified name picks the base class version, so a rule of the tie's own, such as hiding
    // when a head is gone, cannot be what makes this TRUE.
    EXPECT_TRUE(pBack->CArcChunkData::IsHidden());
    EXPECT_EQ(pBack->GetPoint(3), end);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(pFirst->GetTiedNext(), nullptr);
}

TEST_F(TieTest, DeletingAHeadDeletesItsTiesInTheSameStep)
{
    CNoteChunk* pFirst = Head(0, 0x1000);
    CNoteChunk* pMiddle = Head(0, 0x3000);
    CNoteChunk* pLast = Head(0, 0x5000);
    Tie(pFirst, pMiddle);
    Tie(pMiddle, pLast);
    // pMiddle ends one tie and starts the other. Both go in the step that deletes the head, so one
    // Undo has to bring back two ties.
    ASSERT_TRUE(pMiddle->Delete(&manager));
    EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    EXPECT_EQ(pFirst->GetTiedNext(), nullptr);
    EXPECT_EQ(pLast->GetTiedPrevious(), nullptr);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(grid.Staff(0)->GetSpanners().size(), 2u);
}

TEST_F(TieTest, PitchAndKeyFollowTheTieChainOverTheBarline)
{
    // A key depends on the clef as well as the staff position, so both measures get one, resolved
    // after it is inserted. The keys expected below fit a treble clef: step 3 is A4, 69, and step
    // 4 is B4, 71.
    for (int k = 0; k < 2; ++k) {
        InsertClefDirectly(grid.Measure(0, k), 0, 500 + k);
        grid.Measure(0, k)->ResolveClefs();
    }
    CNoteChunk* pFirst = Head(0, 0x6000, 2);
    CNoteChunk* pSecond = Head(1, 0x1000, 2);
    CNoteChunk* pThird = Head(1, 0x3000, 2);
    Tie(pFirst, pSecond);
    Tie(pSecond, pThird);
    // This tie joins pFirst and pSecond, yet finds pThird by going on through the next tie. With
    // -1 it does not get there.
    EXPECT_TRUE(pFirst->GetTie(CNoteChunk::TIE_OUTGOING)->ContainsNote(pThird, 0));
    EXPECT_FALSE(pFirst->GetTie(CNoteChunk::TIE_OUTGOING)->ContainsNote(pThird, -1));

    manager.BeginOperation(44100);
    pSecond->SetPitch(&manager, MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 3), 0);
    manager.EndOperation();
    for (const CNoteChunk* pHead : {pFirst, pSecond, pThird})
        EXPECT_EQ(pHead->GetPitchPosition(), MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 3));
    // Mode 1 moves the head alone.
    pSecond->SetPitch(nullptr, MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 4), 1);
    EXPECT_EQ(pThird->GetPitchPosition(), MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 3));
    pSecond->SetPitch(nullptr, MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 3), 1);

    // A continuation without an accidental keeps the one it is tied from.
    pFirst->SetAccidentalDirect(CNoteChunk::accFlat);
    // The order counts: pSecond shows no accidental and takes its alteration from pFirst, so
    // pFirst must have its -1 before pSecond is computed.
    pFirst->ComputeDiatonic();
    pFirst->ComputeAlteration();
    pSecond->ComputeDiatonic();
    EXPECT_EQ(pSecond->ComputeAlteration(), -1);
    pFirst->SetAccidentalDirect(CNoteChunk::accNone);
    // A continuation sounds as the chain's first head, whatever it shows.
    pThird->SetAccidentalDirect(CNoteChunk::accSharp);
    EXPECT_EQ(pThird->GetMidiKey(FALSE), 69);
    // TRUE counts the head's own accidental: A4 is 69 and the sharp makes 70. FALSE follows the
    // ties back to pFirst, which shows none, and gives 69.
    EXPECT_EQ(pThird->GetMidiKey(TRUE), 70);
    pThird->SetAccidentalDirect(CNoteChunk::accNone);

    // B4 for the whole chain, in both measures.
    manager.BeginOperation(44100);
    pThird->SetMidiKey(71, &manager);
    manager.EndOperation();
    for (const CNoteChunk* pHead : {pFirst, pSecond, pThird}) {
        EXPECT_EQ(pHead->GetPitchPosition(), MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 4));
        EXPECT_EQ(pHead->GetMidiKey(TRUE), 71);
    }
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pFirst->GetMidiKey(TRUE), 69);
}

TEST_F(TieTest, AnAccidentalPassesAlongTheTieChainInItsOwnStep)
{
    CNoteChunk* pFirst = Head(0, 0x6000, 2);
    CNoteChunk* pSecond = Head(1, 0x1000, 2);
    CNoteChunk* pThird = Head(1, 0x3000, 2);
    Tie(pFirst, pSecond);
    Tie(pSecond, pThird);
    pThird->SetAccidentalDirect(CNoteChunk::accNatural);

    // The tied heads take their own codes again in the same step.
    pFirst->SetAccidental(&manager, CNoteChunk::accFlat);
    ASSERT_NE(history.GetCurrentOperation(), nullptr);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44046u);
    // Three heads make three atoms, although pFirst is the one whose code changes. A natural of
    // its own does not keep pThird out of the step.
    EXPECT_EQ(history.GetCurrentOperation()->GetCount(), 3u);
    EXPECT_EQ(pFirst->GetAccidental(), CNoteChunk::accFlat);
    EXPECT_EQ(pSecond->GetAccidental(), CNoteChunk::accNone);
    EXPECT_EQ(pThird->GetAccidental(), CNoteChunk::accNatural);
    // The last head passes nothing on.
    pThird->SetAccidental(&manager, CNoteChunk::accSharp);
    EXPECT_EQ(history.GetCurrentOperation()->GetCount(), 1u);

    ASSERT_EQ(history.Undo(), 1);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pFirst->GetAccidental(), CNoteChunk::accNone);
    EXPECT_EQ(pThird->GetAccidental(), CNoteChunk::accNatural);
}

// A continuation keeps the alteration of the head it is tied from: it
// follows that head's accidental both ways, however the step's atoms are
// ordered on undo.
TEST_F(TieTest, AContinuationFollowsTheAlterationOfItsHeadOnUndo)
{
    for (int k = 0; k < 2; ++k) {
        InsertClefDirectly(grid.Measure(0, k), 0, 500 + k);
        grid.Measure(0, k)->ResolveClefs();
    }
    CNoteChunk* pFirst = Head(0, 0x6000, 2);
    CNoteChunk* pSecond = Head(1, 0x1000, 2);
    Tie(pFirst, pSecond);
    for (CNoteChunk* pHead : {pFirst, pSecond}) {
        pHead->ComputeDiatonic();
        pHead->ComputeAlteration();
    }
    ASSERT_EQ(pSecond->GetAlteration(), 0);

    pFirst->SetAccidental(&manager, CNoteChunk::accFlat);
    EXPECT_EQ(pFirst->GetAlteration(), -1);
    EXPECT_EQ(pSecond->GetAlteration(), -1);
    // The step edited the accidental of pFirst, so pSecond can return to 0 only if its alteration
    // is worked out after pFirst has its old value back.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pFirst->GetAlteration(), 0);
    EXPECT_EQ(pSecond->GetAlteration(), 0);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(pSecond->GetAlteration(), -1);
}

TEST_F(TieTest, TheTieSpanFollowsTiesFromSystemToSystem)
{
    CNoteChunk* pFirst = Head(0, 0x6000);
    CNoteChunk* pSecond = Head(1, 0x6000);
    Tie(pFirst, pSecond);
    Tie(pSecond, Head(2, 0x1000));
    CMeasure* pFrom = nullptr;
    CMeasure* pTo = nullptr;
    // From the middle system the span reaches one tie back and one on. From the first system it
    // has to follow two ties in a row.
    grid.Measure(0, 1)->GetTieSpan(pFrom, pTo);
    EXPECT_EQ(pFrom, grid.Measure(0, 0));
    EXPECT_EQ(pTo, grid.Measure(0, 2));
    grid.Measure(0, 0)->GetTieSpan(pFrom, pTo);
    EXPECT_EQ(pFrom, grid.Measure(0, 0));
    EXPECT_EQ(pTo, grid.Measure(0, 2));
    pFirst->DeleteOutgoingTie(nullptr);
    grid.Measure(0, 2)->GetTieSpan(pFrom, pTo);
    EXPECT_EQ(pFrom, grid.Measure(0, 1));
    EXPECT_EQ(pTo, grid.Measure(0, 2));
}

TEST_F(TieTest, APastedTieJoinsTheCopiesOfBothHeadsOrIsNotMade)
{
    CNoteChunk* pFirst = Head(0, 0x1000);
    CNoteChunk* pSecond = Head(1, 0x1000);
    CTieChunkData* pTie = Tie(pFirst, pSecond, FALSE);
    ASSERT_NE(pTie, nullptr);
    CNoteChunk* pFirstCopy = Head(1, 0x5000);
    CNoteChunk* pSecondCopy = Head(2, 0x5000);
    CPasteAssociationsMap map;
    // The map leads from a source head's id to its copy. With one head missing, the paste returns
    // nullptr and adds no spanner, so half a copied selection brings in no one-ended tie.
    map.Associate(pFirst->GetObjectId(), pFirstCopy);
    const size_t nBefore = grid.Staff(0)->GetSpanners().size();
    manager.BeginOperation(44093);
    EXPECT_EQ(pTie->PasteInto(grid.Staff(0), &manager, &map, 0, 0), nullptr);
    EXPECT_EQ(grid.Staff(0)->GetSpanners().size(), nBefore);
    map.Associate(pSecond->GetObjectId(), pSecondCopy);
    auto* pCopy = TagCast<CTieChunkData>(pTie->PasteInto(grid.Staff(0), &manager, &map, 0, 0));
    manager.EndOperation();
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetFirstNote(), pFirstCopy);
    EXPECT_EQ(pCopy->GetSecondNote(), pSecondCopy);
    EXPECT_EQ(pFirstCopy->GetTiedNext(), pSecondCopy);
    // The copy keeps the default side.
    EXPECT_TRUE(pCopy->IsBelow());

    // The copied heads were placed outside this step, so Undo takes away the tie and leaves them
    // in the measure.
    history.Undo();
    EXPECT_EQ(pFirstCopy->GetTiedNext(), nullptr);
    EXPECT_EQ(grid.Staff(0)->GetSpanners().size(), nBefore);
}

TEST_F(TieTest, TheSaveNamesTheTiesOfTheHeads)
{
    CNoteChunk* pFirst = Head(0, 0x1000);
    CNoteChunk* pSecond = Head(0, 0x3000);
    CTieChunkData* pTie = Tie(pFirst, pSecond);
    const std::vector<BYTE> first = scoretest::RecordBody(*pFirst);
    const std::vector<BYTE> second = scoretest::RecordBody(*pSecond);
    // Stem id, position, 4 bytes, the count: then the incoming and
    // outgoing tie ids.
    constexpr size_t LINKS = 4 + 4 + 4 + 2;
    // Ids are saved high byte first: bytes 0, 0, 1, 2 read as 258. LINKS is 14, so the incoming id
    // fills bytes 14 to 17, the outgoing one 18 to 21.
    const auto idAt = [](const std::vector<BYTE>& body, size_t n) {
        return (body[n] << 24) | (body[n + 1] << 16) | (body[n + 2] << 8) | body[n + 3];
    };
    EXPECT_EQ(idAt(first, LINKS), 0);
    EXPECT_EQ(idAt(first, LINKS + 4), pTie->GetObjectId());
    EXPECT_EQ(idAt(second, LINKS), pTie->GetObjectId());
    EXPECT_EQ(idAt(second, LINKS + 4), 0);
}

} // namespace
} // namespace tv
