#include "Score/VoiceOrderSolver.h"

#include "Score/BeamChunk.h"
#include "Score/LongTremoloChunk.h"
#include "Score/NoteChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/TieChunk.h"
#include "Score/TupletChunk.h"
#include "ScoreTestModel.h"
#include "Undo/SpannerOperations.h"
#include "Undo/StemOperations.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace tv {
namespace {

using scoretest::PlaceEvent;
using scoretest::TestGrid;

constexpr int SOLVER_BOTTOM_LINE = 0x88000;

// A stem whose range, direction, fixed voice and beam the test sets.
class VoiceStem : public CStemChunk {
public:
    VoiceStem(int nId, int nTop, int nBottom) : CStemChunk(nId, 4), m_nTop(nTop), m_nBottom(nBottom) {}

    int GetTopPosition() const override { return m_nTop; }
    int GetBottomPosition() const override { return m_nBottom; }
    BOOL IsStemDown() const override { return bDown; }
    BOOL HasBeam() const override { return nBeamVoice != -1 || CStemChunk::HasBeam(); }
    int GetBeamVoice() const override { return nBeamVoice != -1 ? nBeamVoice : CStemChunk::GetBeamVoice(); }

    BOOL bDown = FALSE;
    int nBeamVoice = -1; // a chunk inside a beam whose first chunk has this voice; -1: its real beam

private:
    int m_nTop;
    int m_nBottom;
};

using Order = std::array<int, 4>;

class VoiceOrderSolverTest : public testing::Test {
protected:
    // A quarter-note stem on one step (relative to the bottom line) in the
    // event's slot.
    VoiceStem* Add(CVerticalEventChunk* pEvent, int nSlot, int nStep)
    {
        auto pStem = std::make_unique<VoiceStem>(pEvent->GetObjectId() * 10 + nSlot + 1, SOLVER_BOTTOM_LINE + nStep,
                                                 SOLVER_BOTTOM_LINE + nStep);
        pStem->SetVoiceSlot(nSlot);
        EXPECT_TRUE(pStem->AttachToVerticalEvent(pEvent));
        return pStem.release();
    }
    CVerticalEventChunk* Event(int nPosition, int nId, int nGraceKind = 0)
    {
        return PlaceEvent(measure, nPosition, nId, {}, nGraceKind);
    }
    static Order Solve(CVerticalEventChunk* pEvent)
    {
        int out[4] = {-1, -1, -1, -1};
        EXPECT_EQ(VoiceOrderSolver().Compute(pEvent, out), 1);
        return {out[0], out[1], out[2], out[3]};
    }

    TestGrid grid{1, 3};
    CMeasure* measure = grid.Measure(0, 0);
};

TEST_F(VoiceOrderSolverTest, DefaultOrderPutsVoicesHighestFirstAndUpStemsFirstOnEqualHeight)
{
    // The first event of a measure has nothing to continue.
    CVerticalEventChunk* pEvent = Event(0x1000, 1);
    Add(pEvent, 0, 2);
    Add(pEvent, 1, 6);
    Add(pEvent, 2, 4)->bDown = TRUE;
    Add(pEvent, 3, 4);
    EXPECT_EQ(Solve(pEvent), (Order{1, 3, 2, 0}));

    // Empty slots sink below the occupied ones; a fixed voice keeps its slot
    // and the others sort around it.
    CVerticalEventChunk* pSparse = PlaceEvent(grid.Measure(0, 1), 0x1000, 2);
    COpDurationChunkPermanentVoice::Change(nullptr, Add(pSparse, 1, 1), 1);
    Add(pSparse, 3, 5);
    EXPECT_EQ(Solve(pSparse), (Order{3, 1, 0, 2}));
}

TEST_F(VoiceOrderSolverTest, VoicesThatCrossedAreExchangedBack)
{
    // The lower voice sits in slot 0 before; the event swaps the ranges.
    CVerticalEventChunk* pBefore = Event(0x1000, 1);
    Add(pBefore, 0, 0);
    Add(pBefore, 1, 8);
    CVerticalEventChunk* pEvent = Event(0x3000, 2);
    Add(pEvent, 0, 7);
    Add(pEvent, 1, 1);
    EXPECT_EQ(Solve(pEvent), (Order{1, 0, 2, 3}));

    // Voices already continuing their ranges keep their slots, against the
    // default order's height sort.
    pEvent->ApplyVoiceOrder({1, 0, 2, 3});
    CVerticalEventChunk* pNext = Event(0x5000, 3);
    Add(pNext, 0, 1);
    Add(pNext, 1, 7);
    EXPECT_EQ(Solve(pNext), (Order{0, 1, 2, 3}));
}

TEST_F(VoiceOrderSolverTest, StemDirectionDecidesBetweenVoicesOfEqualRange)
{
    CVerticalEventChunk* pBefore = Event(0x1000, 1);
    Add(pBefore, 0, 4)->bDown = TRUE;
    Add(pBefore, 1, 4);
    CVerticalEventChunk* pEvent = Event(0x3000, 2);
    Add(pEvent, 0, 4);
    Add(pEvent, 1, 4)->bDown = TRUE;
    EXPECT_EQ(Solve(pEvent), (Order{1, 0, 2, 3}));
}

TEST_F(VoiceOrderSolverTest, FixedVoicesAreNeverMoved)
{
    CVerticalEventChunk* pBefore = Event(0x1000, 1);
    Add(pBefore, 0, 0);
    Add(pBefore, 1, 8);
    // The crossing would be undone were the chunk in slot 0 not fixed there.
    CVerticalEventChunk* pEvent = Event(0x3000, 2);
    COpDurationChunkPermanentVoice::Change(nullptr, Add(pEvent, 0, 7), 0);
    Add(pEvent, 1, 1);
    EXPECT_EQ(Solve(pEvent), (Order{0, 1, 2, 3}));

    // Four fixed chunks go to their own slots whatever came before.
    CVerticalEventChunk* pFixed = Event(0x5000, 3);
    for (int nSlot = 0; nSlot < 4; ++nSlot)
        COpDurationChunkPermanentVoice::Change(nullptr, Add(pFixed, nSlot, nSlot), 3 - nSlot);
    EXPECT_EQ(Solve(pFixed), (Order{3, 2, 1, 0}));
}

TEST_F(VoiceOrderSolverTest, WhenEveryOrderIsRejectedTheDefaultOrderStands)
{
    CVerticalEventChunk* pBefore = Event(0x1000, 1);
    Add(pBefore, 0, 4);
    Add(pBefore, 1, 2);
    // A beam wants its chunk in voice 1, which a fixed chunk holds.
    CVerticalEventChunk* pEvent = Event(0x3000, 2);
    COpDurationChunkPermanentVoice::Change(nullptr, Add(pEvent, 1, 0), 1);
    Add(pEvent, 2, 5)->nBeamVoice = 1;
    EXPECT_EQ(Solve(pEvent), (Order{2, 1, 0, 3}));

}

TEST_F(VoiceOrderSolverTest, AChunkInsideABeamGoesOnlyToTheBeamsVoice)
{
    for (int nBeamVoice : {1, 0}) {
        CMeasure* pMeasure = grid.Measure(0, 1 + nBeamVoice);
        CVerticalEventChunk* pBefore = PlaceEvent(pMeasure, 0x1000, 1);
        Add(pBefore, 0, 2);
        Add(pBefore, 1, 4);
        CVerticalEventChunk* pEvent = PlaceEvent(pMeasure, 0x3000, 2);
        Add(pEvent, 0, 4)->nBeamVoice = nBeamVoice;
        Add(pEvent, 1, 2);
        EXPECT_EQ(Solve(pEvent), nBeamVoice == 1 ? (Order{1, 0, 2, 3}) : (Order{0, 1, 2, 3})) << nBeamVoice;
    }
}

TEST_F(VoiceOrderSolverTest, ARealBeamKeepsItsLaterStemInTheFirstStemsVoice)
{
    // Without the beam the crossed voices would be exchanged back.
    CVerticalEventChunk* pBefore = Event(0x1000, 1);
    VoiceStem* pFirst = Add(pBefore, 0, 2);
    Add(pBefore, 1, 4);
    CVerticalEventChunk* pEvent = Event(0x3000, 2);
    VoiceStem* pSecond = Add(pEvent, 0, 4);
    Add(pEvent, 1, 2);
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, grid.Staff(0));
    pBeam->AddStem(pFirst);
    pBeam->AddStem(pSecond);
    ASSERT_TRUE(pFirst->IsBeamStart());
    EXPECT_EQ(Solve(pEvent), (Order{0, 1, 2, 3}));
}

TEST_F(VoiceOrderSolverTest, ATwoNoteTremoloKeepsItsSecondStemInTheFirstStemsVoice)
{
    // Without the tremolo the crossed voices would be exchanged back.
    CVerticalEventChunk* pBefore = Event(0x1000, 1);
    VoiceStem* pFirst = Add(pBefore, 0, 2);
    Add(pBefore, 1, 4);
    CVerticalEventChunk* pEvent = Event(0x3000, 2);
    VoiceStem* pSecond = Add(pEvent, 0, 4);
    Add(pEvent, 1, 2);
    EXPECT_EQ(Solve(pEvent), (Order{1, 0, 2, 3}));
    CLongTremoloChunkData tremolo(900);
    tremolo.AddStem(pFirst);
    tremolo.AddStem(pSecond);
    ASSERT_TRUE(pFirst->IsTremoloStart());
    ASSERT_EQ(pSecond->GetTremoloVoice(), 0);
    EXPECT_EQ(Solve(pEvent), (Order{0, 1, 2, 3}));
}

TEST_F(VoiceOrderSolverTest, TiedStemsStayInTheVoiceOfTheirChain)
{
    // Without the tie the crossed voices would be exchanged back.
    CVerticalEventChunk* pBefore = Event(0x1000, 1);
    Add(pBefore, 0, 2);
    Add(pBefore, 1, 4);
    CVerticalEventChunk* pEvent = Event(0x3000, 2);
    Add(pEvent, 0, 4);
    Add(pEvent, 1, 2);
    EXPECT_EQ(Solve(pEvent), (Order{1, 0, 2, 3}));
    CNoteChunk* pFrom = scoretest::AddHead(pBefore, 0, 101, STAFF_STEP_BOTTOM_LINE + 2);
    CNoteChunk* pTo = scoretest::AddHead(pEvent, 0, 102, STAFF_STEP_BOTTOM_LINE + 2);
    ASSERT_NE(pFrom->TieTo(nullptr, pTo, FALSE, TRUE), nullptr);
    EXPECT_EQ(pEvent->GetVoiceChunk(0)->GetTiedStem(0), pBefore->GetVoiceChunk(0));
    EXPECT_EQ(pBefore->GetVoiceChunk(0)->GetTiedStem(1), pEvent->GetVoiceChunk(0));
    EXPECT_EQ(Solve(pEvent), (Order{0, 1, 2, 3}));
}

TEST_F(VoiceOrderSolverTest, ATupletBeginningAtAMovedChunkFollowsItsVoice)
{
    CVerticalEventChunk* pBefore = Event(0x1000, 1);
    Add(pBefore, 0, 2);
    Add(pBefore, 1, 4);
    CVerticalEventChunk* pEvent = Event(0x3000, 2);
    VoiceStem* pMoved = Add(pEvent, 0, 4);
    Add(pEvent, 1, 2);
    CTupletChunkData* pTuplet = CreateTuplet(nullptr, measure, 0x2FFF, measure, 0x3001);
    ASSERT_NE(pTuplet, nullptr);
    COpLongChunkVoice::Change(nullptr, pTuplet, 0);
    pTuplet->CollectElements();
    ASSERT_EQ(pTuplet->GetElements(), std::vector<CDurationChunk*>{pMoved});
    pEvent->ReorderVoices(nullptr, TRUE);
    EXPECT_EQ(pMoved->GetVoice(), 1);
    EXPECT_EQ(pTuplet->GetVoice(), 1);
    EXPECT_EQ(pTuplet->GetElements(), std::vector<CDurationChunk*>{pMoved});
}

TEST_F(VoiceOrderSolverTest, AVoiceStillSoundingFromFurtherBackIsContinued)
{
    // The low half note of slot 1 still sounds when slot 0 goes on alone;
    // the low chunk of the third event continues it.
    CVerticalEventChunk* pFirst = Event(0x1000, 1);
    Add(pFirst, 0, 4);
    Add(pFirst, 1, 0)->ChangeParam(nullptr, CDurationChunk::paramNoteValue, 3);
    CVerticalEventChunk* pSecond = Event(0x2000, 2);
    Add(pSecond, 0, 4);
    CVerticalEventChunk* pThird = Event(0x3000, 3);
    Add(pThird, 0, 2);
    Add(pThird, 1, 7);
    ASSERT_EQ(pThird->GetTime(), 86016u);
    EXPECT_EQ(Solve(pThird), (Order{1, 0, 2, 3}));
}

TEST_F(VoiceOrderSolverTest, GraceEventsLeadIntoTheFollowingEvent)
{
    CVerticalEventChunk* pMain = Event(0x3000, 2);
    Add(pMain, 0, 0);
    Add(pMain, 1, 8);
    CVerticalEventChunk* pGrace = Event(0x2000, 1, CVerticalEventChunk::graceAcciaccatura);
    Add(pGrace, 0, 7);
    Add(pGrace, 1, 1);
    EXPECT_EQ(Solve(pGrace), (Order{1, 0, 2, 3}));

    // Without a following event the default order applies.
    CVerticalEventChunk* pLast = PlaceEvent(grid.Measure(0, 2), 0x7000, 3, {}, CVerticalEventChunk::graceAcciaccatura);
    Add(pLast, 0, 1);
    Add(pLast, 1, 7);
    EXPECT_EQ(Solve(pLast), (Order{1, 0, 2, 3}));
}

TEST_F(VoiceOrderSolverTest, MeasurePassWalksTheFollowingMeasuresButNotTablature)
{
    // The first events of the second and third measures are out of order.
    CVerticalEventChunk* pSecond = PlaceEvent(grid.Measure(0, 1), 0x1000, 2);
    VoiceStem* pLow = Add(pSecond, 0, 1);
    VoiceStem* pHigh = Add(pSecond, 1, 7);
    CVerticalEventChunk* pThird = PlaceEvent(grid.Measure(0, 2), 0x1000, 3);
    Add(pThird, 0, 1);
    Add(pThird, 1, 7);

    grid.Measure(0, 1)->ReorderVoicesHere(nullptr);
    EXPECT_EQ(pSecond->GetVoiceChunk(0), pHigh);
    EXPECT_EQ(pSecond->GetVoiceChunk(1), pLow);
    EXPECT_EQ(pLow->GetVoiceSlot(), 1);
    EXPECT_EQ(pThird->GetVoiceChunk(0)->GetTopPosition(), SOLVER_BOTTOM_LINE + 1);

    measure->ReorderVoices(nullptr, FALSE, FALSE);
    EXPECT_EQ(pThird->GetVoiceChunk(0)->GetTopPosition(), SOLVER_BOTTOM_LINE + 7);

    // On a tablature staff nothing moves.
    pSecond->ApplyVoiceOrder({1, 0, 2, 3});
    InsertClefDirectly(measure, 0, 9)->SetKind(CClefChunk::kindTablature);
    ASSERT_TRUE(measure->IsTablature());
    measure->ReorderVoices(nullptr, FALSE, FALSE);
    EXPECT_EQ(pSecond->GetVoiceChunk(0), pLow);
}

TEST_F(VoiceOrderSolverTest, PartPassStartsAtTheDisplayedMeasuresOfTheFirstSystem)
{
    CVerticalEventChunk* pThird = PlaceEvent(grid.Measure(0, 2), 0x1000, 3);
    Add(pThird, 0, 1);
    VoiceStem* pHigh = Add(pThird, 1, 7);
    measure->SetDisplayed(FALSE);
    grid.manager.ReorderVoicesOfDisplayedStaves(nullptr);
    EXPECT_NE(pThird->GetVoiceChunk(0), pHigh);
    measure->SetDisplayed(TRUE);
    grid.manager.ReorderVoicesOfDisplayedStaves(nullptr);
    EXPECT_EQ(pThird->GetVoiceChunk(0), pHigh);
}

} // namespace
} // namespace tv
