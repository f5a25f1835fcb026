/*
 * Vertical events and the voices in their slots are edited here and then undone, on a grid of real
 * score objects. PlaceEvent sets up the starting state outside the history, and the edit under
 * test is recorded through the manager, mostly inside a step opened by the test. After Undo the
 * tests often look objects up again by id, since an event that was deleted and restored need not
 * be the same object. Several tests repeat the edit with a manager that has no history, or with no
 * manager at all, to cover the direct path.
 */
#include "Undo/VerticalEventOperations.h"

#include "../Score/ScoreTestModel.h"
#include "Score/BeamChunk.h"
#include "Score/StaffPositionWord.h"
#include "Undo/Operation.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "UndoTestModel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::EIGHTH;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;
using undotest::TestDocument;

class VerticalEventOperationsTest : public testing::Test {
protected:
    // Gives null when no chunk has the id, because dynamic_cast passes a null pointer through.
    // Tests rely on this to check that an event is gone.
    CVerticalEventChunk* Event(int nId) const { return dynamic_cast<CVerticalEventChunk*>(measure->FindChunkById(nId)); }

    // The order of these members matters: each is initialised from the ones above it, and they are
    // destroyed in reverse, so the manager goes before the history and document it points to.
    TestGrid grid;
    CMeasure* measure = grid.Measure(0, 0);
    TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
};

TEST_F(VerticalEventOperationsTest, InsertedEventComesAndGoesWithUndoAndRedo)
{
    PlaceEvent(measure, 0x1000, 1, {QUARTER});
    manager.BeginOperation(44009);
    CVerticalEventChunk* pEvent = CVerticalEventChunk::Insert(&manager, measure, 0x3000);
    manager.EndOperation();
    ASSERT_NE(pEvent, nullptr);
    // The id is saved while the event exists, since Redo is checked by looking the event up again
    // and not through pEvent.
    const int nId = pEvent->GetObjectId();
    EXPECT_EQ(pEvent->GetMeasure(), measure);
    EXPECT_EQ(pEvent->GetPosition(), 0x3000);
    // Placed after the quarter of the first event.
    EXPECT_EQ(pEvent->GetTime(), 43008u);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(measure->CountVerticalEvents(), 1);
    ASSERT_EQ(history.Redo(), 1);
    ASSERT_NE(Event(nId), nullptr);
    EXPECT_EQ(Event(nId)->GetTime(), 43008u);

    // Without a history the event is placed at once; without a recorder
    // there is no id to give it.
    COperationManager direct(&document, nullptr, &grid.counter);
    EXPECT_NE(CVerticalEventChunk::Insert(&direct, measure, 0x5000), nullptr);
    EXPECT_EQ(CVerticalEventChunk::Insert(nullptr, measure, 0x5000), nullptr);
    // The three are the event placed first, the one brought back by Redo and the one inserted
    // without a history. The call with a null recorder added none.
    EXPECT_EQ(measure->CountVerticalEvents(), 3);
}

TEST_F(VerticalEventOperationsTest, UndoingADeletionRestoresGraceKindAndLyrics)
{
    CVerticalEventChunk* pEvent = PlaceEvent(measure, 0x1800, 7, {}, CVerticalEventChunk::graceAppoggiatura);
    pEvent->StoreLyric(tagLyric(CString("ah"), ' ', 1), 1);
    // Delete is called without an open step and makes one itself, named 44044.
    EXPECT_TRUE(pEvent->Delete(&manager));
    EXPECT_EQ(Event(7), nullptr);
    ASSERT_EQ(history.GetUndoCount(), 1u);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44044u);

    ASSERT_EQ(history.Undo(), 1);
    CVerticalEventChunk* pRestored = Event(7);
    ASSERT_NE(pRestored, nullptr);
    EXPECT_EQ(pRestored->GetPosition(), 0x1800);
    EXPECT_EQ(pRestored->GetGraceKind(), CVerticalEventChunk::graceAppoggiatura);
    ASSERT_EQ(pRestored->GetLyricCount(), 2);
    EXPECT_EQ(pRestored->GetLyric(1).text, CString("ah"));
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(Event(7), nullptr);

    // Without a recorder the event and its voices go at once.
    PlaceEvent(measure, 0x2000, 8, {QUARTER})->Delete(nullptr);
    // Event 7 went with the Redo and event 8 with the direct deletion, so nothing is left in the
    // measure.
    EXPECT_EQ(measure->CountVerticalEvents(), 0);
}

TEST_F(VerticalEventOperationsTest, GraceKindChangeRetimesAndIsUndone)
{
    PlaceEvent(measure, 0x1000, 1, {QUARTER});
    CVerticalEventChunk* pMiddle = PlaceEvent(measure, 0x2000, 2, {QUARTER});
    const CVerticalEventChunk* pLast = PlaceEvent(measure, 0x3000, 3, {QUARTER});
    // Two quarters come before it: 2 * 43008 = 86016.
    EXPECT_EQ(pLast->GetTime(), 86016u);
    manager.BeginOperation(44009);
    pMiddle->SetGraceKind(&manager, CVerticalEventChunk::graceAppoggiatura);
    manager.EndOperation();
    // A quarter appoggiatura takes a third of its value from the last note.
    EXPECT_EQ(pMiddle->GetTime(), 43008u);
    // A third of 43008 is 14336, so the last event moves from 86016 to 57344. The middle one keeps
    // its time, as only the quarter before it counts.
    EXPECT_EQ(pLast->GetTime(), 43008u + 14336u);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pMiddle->GetGraceKind(), CVerticalEventChunk::graceNone);
    EXPECT_EQ(pLast->GetTime(), 86016u);
}

TEST_F(VerticalEventOperationsTest, ALyricIsAStepOfItsOwn)
{
    CVerticalEventChunk* pEvent = PlaceEvent(measure, 0x1000, 1, {QUARTER});
    // SetLyric opens its own step, so no BeginOperation is needed around it.
    pEvent->SetLyric(&manager, 0, tagLyric(CString("la"), '-', 0));
    EXPECT_EQ(pEvent->GetLyric(0).text, CString("la"));
    EXPECT_EQ(measure->GetLyricLineCount(), 1);
    ASSERT_EQ(history.GetUndoCount(), 1u);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44129u);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pEvent->GetLyricCount(), 0);
    // The measure's number of lyric lines follows its events and returns to 0 together with the
    // lyric.
    EXPECT_EQ(measure->GetLyricLineCount(), 0);
}

TEST_F(VerticalEventOperationsTest, VoiceReorderingIsUndoneByTheInversePermutation)
{
    // Slot 1 alone: the voice pass moves it up to slot 0.
    CVerticalEventChunk* pEvent = PlaceEvent(measure, 0x1000, 1, {0, QUARTER});
    CDurationChunk* pStem = pEvent->GetVoiceChunk(1);
    manager.BeginOperation(44100);
    measure->ReorderVoicesHere(&manager);
    manager.EndOperation();
    EXPECT_EQ(pEvent->GetVoiceChunk(0), pStem);
    EXPECT_EQ(pStem->GetVoiceSlot(), 0);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pEvent->GetVoiceChunk(1), pStem);
    EXPECT_EQ(pStem->GetVoiceSlot(), 1);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(pEvent->GetVoiceChunk(0), pStem);

    // A three-cycle comes back through its inverse, not through itself.
    CVerticalEventChunk* pFull = PlaceEvent(measure, 0x3000, 2, {QUARTER, QUARTER, QUARTER, QUARTER});
    const std::array<CDurationChunk*, 4> before{pFull->GetVoiceChunk(0), pFull->GetVoiceChunk(1),
                                                pFull->GetVoiceChunk(2), pFull->GetVoiceChunk(3)};
    manager.BeginOperation(44100);
    // Entry n names the old slot whose voice comes to slot n, so {2, 0, 1, 3} puts the voice of
    // slot 2 into slot 0. The inverse is {1, 2, 0, 3}. Applying the same order twice would put the
    // voice of slot 1 into slot 0, which a simple swap could not reveal.
    manager.RecordOperation(std::make_unique<COpVeReorderVoices>(pFull, std::array<int, 4>{2, 0, 1, 3}));
    manager.EndOperation();
    EXPECT_EQ(pFull->GetVoiceChunk(0), before[2]);
    EXPECT_EQ(pFull->GetVoiceChunk(1), before[0]);
    EXPECT_EQ(pFull->GetVoiceChunk(2), before[1]);
    ASSERT_EQ(history.Undo(), 1);
    for (int nSlot = 0; nSlot < 4; ++nSlot) {
        EXPECT_EQ(pFull->GetVoiceChunk(nSlot), before[static_cast<size_t>(nSlot)]);
        // The slot is known both to the event and to the chunk itself, and the two must agree
        // after Undo.
        EXPECT_EQ(before[static_cast<size_t>(nSlot)]->GetVoiceSlot(), nSlot);
    }

    // Without a history the order is applied at once.
    COperationManager direct(&document, nullptr, &grid.counter);
    // The stem is in slot 0 after the Redo, so it is first moved to slot 1 to give the reorder
    // something to do.
    pEvent->ApplyVoiceOrder({1, 0, 2, 3});
    pEvent->ReorderVoices(&direct);
    EXPECT_EQ(pEvent->GetVoiceChunk(0), pStem);
}

TEST_F(VerticalEventOperationsTest, ABeamFollowsItsStemIntoTheSlotTheReorderGives)
{
    // The first event of measure 1 has no event before it, so it takes the
    // order by pitch: the high stem Y in slot 0. Y ends a beam over the
    // barline from F in slot 1 of measure 0; the beam follows Y, also when
    // Y is in slot 0 already and the order is the identity. Each case has
    // a staff of its own.
    for (const int nHighSlot : {1, 0}) {
        SCOPED_TRACE(nHighSlot);
        const int nStaff = nHighSlot;
        // The ids are 20, 21, 25 and 26 in the first round and 10, 11, 15 and 16 in the second, so
        // the rounds don't collide in the shared grid.
        const int nId = 10 * (nHighSlot + 1);
        CVerticalEventChunk* pBefore = PlaceEvent(grid.Measure(nStaff, 0), 0x6000, nId, {0, EIGHTH});
        CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(nStaff, 1), 0x1000, nId + 1, {EIGHTH, EIGHTH});
        CDurationChunk* pFirst = pBefore->GetVoiceChunk(1);
        CDurationChunk* pHigh = pEvent->GetVoiceChunk(nHighSlot);
        CDurationChunk* pLow = pEvent->GetVoiceChunk(1 - nHighSlot);
        // The head of the high stem lies eight staff steps above the other one, which makes the
        // order by pitch clear.
        AddHead(pEvent, nHighSlot, nId + 5, STAFF_STEP_BOTTOM_LINE + 8);
        AddHead(pEvent, 1 - nHighSlot, nId + 6, STAFF_STEP_BOTTOM_LINE);
        // The beam is made with a null recorder and so is no part of the history. The Undo below
        // takes back the reorder alone.
        CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, grid.Staff(nStaff));
        pBeam->AddStem(pFirst);
        pBeam->AddStem(pHigh);
        ASSERT_EQ(pBeam->GetFirstStem(), pFirst);

        manager.BeginOperation(44100);
        pEvent->ReorderVoices(&manager);
        manager.EndOperation();
        EXPECT_EQ(pEvent->GetVoiceChunk(0), pHigh);
        EXPECT_EQ(pEvent->GetVoiceChunk(1), pLow);
        // This event was not asked to reorder, but the beam has pulled its stem from slot 1 to
        // slot 0 in the same step.
        EXPECT_EQ(pBefore->GetVoiceChunk(0), pFirst);
        EXPECT_EQ(pFirst->GetVoiceSlot(), 0);

        // One Undo has to restore both events. In the identity case only the stem in measure 0 had
        // moved.
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(pBefore->GetVoiceChunk(1), pFirst);
        EXPECT_EQ(pEvent->GetVoiceChunk(nHighSlot), pHigh);
        EXPECT_EQ(pHigh->GetVoiceSlot(), nHighSlot);
    }
}

TEST_F(VerticalEventOperationsTest, MergingRaisesAClashingVoiceNumberAndIsUndone)
{
    // Two stems up: the incoming one yields. A rest cannot point down, so a
    // clash with one raises the incoming chunk too.
    CVerticalEventChunk* pFrom = PlaceEvent(measure, 0x1000, 1, {QUARTER, -QUARTER});
    CVerticalEventChunk* pInto = PlaceEvent(measure, 0x3000, 2, {QUARTER});
    CDurationChunk* pStem = pFrom->GetVoiceChunk(0);
    CDurationChunk* pRest = pFrom->GetVoiceChunk(1);
    pStem->ChangeParam(nullptr, CDurationChunk::paramVoiceNumber, 1);
    pInto->GetVoiceChunk(0)->ChangeParam(nullptr, CDurationChunk::paramVoiceNumber, 1);
    // MergeVoicesInto is called only after this check has confirmed that the voices can be joined.
    ASSERT_TRUE(pFrom->CanMergeWith(*pInto));
    manager.BeginOperation(44100);
    pFrom->MergeVoicesInto(&manager, pInto);
    manager.EndOperation();
    EXPECT_EQ(pInto->CountVoices(FALSE), 3);
    EXPECT_EQ(pStem->GetVerticalEvent(), pInto);
    EXPECT_EQ(pRest->GetVerticalEvent(), pInto);
    // The clash raises the incoming number by four, from 1 to 5, while the voice already in place
    // keeps 1.
    EXPECT_EQ(pStem->GetVoiceNumber(), 5);
    EXPECT_EQ(pInto->GetVoiceChunk(0)->GetVoiceNumber(), 1);
    EXPECT_FALSE(pFrom->HasVoices());

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Event(1)->CountVoices(FALSE), 2);
    EXPECT_EQ(Event(2)->CountVoices(FALSE), 1);
    // Undo restores the number as well as the event, so the raise belongs to the same step as the
    // move.
    EXPECT_EQ(Event(1)->GetVoiceChunk(0)->GetVoiceNumber(), 1);
}

TEST_F(VerticalEventOperationsTest, SelectedVoicesMoveOverRaisedAndSwapNumbers)
{
    // The rest in slot 2 is never selected, so it should stay behind when the other two voices
    // move.
    CVerticalEventChunk* pFrom = PlaceEvent(measure, 0x1000, 1, {QUARTER, QUARTER, -QUARTER});
    CVerticalEventChunk* pInto = PlaceEvent(measure, 0x3000, 2, {QUARTER});
    CDurationChunk* pFirst = pFrom->GetVoiceChunk(0);
    CDurationChunk* pSecond = pFrom->GetVoiceChunk(1);
    pFirst->ChangeParam(nullptr, CDurationChunk::paramVoiceNumber, 2);
    pSecond->ChangeParam(nullptr, CDurationChunk::paramVoiceNumber, 3);
    pFirst->Select();
    pSecond->Select();
    manager.BeginOperation(44100);
    pFrom->SwapSelectedVoiceNumbers(&manager);
    manager.EndOperation();
    EXPECT_EQ(pFirst->GetVoiceNumber(), 3);
    EXPECT_EQ(pSecond->GetVoiceNumber(), 2);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pFirst->GetVoiceNumber(), 2);
    EXPECT_EQ(pSecond->GetVoiceNumber(), 3);

    // Equal numbers part by four.
    pSecond->ChangeParam(nullptr, CDurationChunk::paramVoiceNumber, 2);
    pFrom->SwapSelectedVoiceNumbers(nullptr);
    // Both start at 2 and one is raised to 6, which gives 8. The sum is tested so that it doesn't
    // matter which of the two was raised.
    EXPECT_EQ(pFirst->GetVoiceNumber() + pSecond->GetVoiceNumber(), 8);
    // Distinct numbers are set again for the move. Both stems are still selected from before.
    pSecond->ChangeParam(nullptr, CDurationChunk::paramVoiceNumber, 3);
    pFirst->ChangeParam(nullptr, CDurationChunk::paramVoiceNumber, 2);

    manager.BeginOperation(44100);
    pFrom->MoveSelectedVoicesInto(&manager, pInto);
    manager.EndOperation();
    EXPECT_EQ(pInto->CountVoices(FALSE), 3);
    EXPECT_EQ(pFrom->CountVoices(FALSE), 1);
    // Moving adds four to each number, 2 to 6 and 3 to 7, and clears the selection.
    EXPECT_EQ(pFirst->GetVoiceNumber(), 6);
    EXPECT_EQ(pSecond->GetVoiceNumber(), 7);
    EXPECT_FALSE(pFirst->IsSelected());
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Event(1)->CountVoices(FALSE), 3);
    EXPECT_EQ(Event(2)->CountVoices(FALSE), 1);
    EXPECT_EQ(Event(1)->GetVoiceChunk(0)->GetVoiceNumber(), 2);
}

TEST_F(VerticalEventOperationsTest, SpreadVoicesGetEventsBetweenTheNeighbours)
{
    PlaceEvent(measure, 0x1000, 1, {QUARTER});
    CVerticalEventChunk* pEvent = PlaceEvent(measure, 0x3000, 2, {QUARTER, QUARTER});
    PlaceEvent(measure, 0x6000, 3, {QUARTER});
    CDurationChunk* pLow = pEvent->GetVoiceChunk(0);
    CDurationChunk* pHigh = pEvent->GetVoiceChunk(1);
    // The numbers run against the slots: slot 0 gets 2 and slot 1 gets 1. This shows that the
    // spread follows the voice number and not the slot.
    pLow->ChangeParam(nullptr, CDurationChunk::paramVoiceNumber, 2);
    pHigh->ChangeParam(nullptr, CDurationChunk::paramVoiceNumber, 1);
    pLow->Select();
    pHigh->Select();
    manager.BeginOperation(44100);
    pEvent->SpreadSelectedVoices(&manager);
    manager.EndOperation();
    // Voice number 1 comes first.
    ASSERT_NE(pHigh->GetVerticalEvent(), pEvent);
    // The new events lie on either side of the old position 0x3000 and inside the neighbours at
    // 0x1000 and 0x6000.
    EXPECT_EQ(pHigh->GetVerticalEvent()->GetPosition(), 0x2555);
    EXPECT_EQ(pLow->GetVerticalEvent()->GetPosition(), 0x32AA);
    EXPECT_EQ(pEvent->GetPosition(), 0x3000);
    // Both voices went to new events, so the original stays at its position without voices. Undo
    // removes the new events, which brings the count back to 3.
    EXPECT_FALSE(pEvent->HasVoices());
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(measure->CountVerticalEvents(), 3);
    EXPECT_EQ(Event(2)->CountVoices(FALSE), 2);
}

TEST_F(VerticalEventOperationsTest, EmptyVoicesGoAndCopyMarksFollowTheSlotList)
{
    CVerticalEventChunk* pEvent = PlaceEvent(measure, 0x1000, 1, {QUARTER, QUARTER, -QUARTER});
    // The second argument of CopyMarkVoices says how many entries of this list are used. With 2,
    // slots 0 and 2 are marked and slot 1 is left out.
    const int slots[] = {0, 2};
    pEvent->CopyMarkVoices(slots, 2, TRUE);
    EXPECT_TRUE(pEvent->IsCopyMarked());
    EXPECT_TRUE(pEvent->GetVoiceChunk(0)->IsCopyMarked());
    EXPECT_FALSE(pEvent->GetVoiceChunk(1)->IsCopyMarked());
    EXPECT_TRUE(pEvent->GetVoiceChunk(2)->IsCopyMarked());
    // With a length of 0 no voice is touched. Only the mark of the event is cleared, and slot 0
    // keeps its own.
    pEvent->CopyMarkVoices(slots, 0, FALSE);
    EXPECT_FALSE(pEvent->IsCopyMarked());
    EXPECT_TRUE(pEvent->GetVoiceChunk(0)->IsCopyMarked());

    // Stems without heads show nothing; the rest stays.
    manager.BeginOperation(44119);
    // The two stems were placed without heads, so both are removed. The rest stays in slot 2 and
    // does not move up into the freed slots.
    pEvent->RemoveEmptyVoices(&manager);
    manager.EndOperation();
    EXPECT_EQ(pEvent->CountVoices(FALSE), 1);
    ASSERT_NE(pEvent->GetVoiceChunk(2), nullptr);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Event(1)->CountVoices(FALSE), 3);
}

} // namespace
} // namespace tv
