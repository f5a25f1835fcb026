#include "Score/VisitingVe.h"

#include "IO/ZuzWriter.h"
#include "Score/ClefChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/StaffPositionWord.h"
#include "ScoreTestModel.h"

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;

// Two staves: the host stands on the lower one.
class VisitingVeTest : public testing::Test {
protected:
    CVisitingVe* FindVisitor(const CMeasure* pMeasure) const
    {
        for (const auto& pChunk : pMeasure->GetChunks()) {
            if (auto* pVisiting = TagCast<CVisitingVe>(pChunk.get()))
                return pVisiting;
        }
        return nullptr;
    }
    static std::string Records(const CMeasure* pMeasure)
    {
        CZuzWriter writer{CString()};
        for (const auto& pChunk : pMeasure->GetChunks())
            pChunk->WriteRecord(writer, FALSE);
        return std::string(reinterpret_cast<const char*>(writer.GetBuffer()), writer.GetPosition());
    }

    TestGrid grid;
    CMeasure* upper = grid.Measure(0, 0);
    CMeasure* lower = grid.Measure(1, 0);
    CVerticalEventChunk* host = PlaceEvent(lower, 0x2000, 5, {QUARTER});
};

TEST_F(VisitingVeTest, OneStandInPerNeighbourAndOneIdUsedUp)
{
    const int nFirstId = grid.counter.GetValue();
    CVisitingVe* pAbove = host->GetVisitingEvent(PITCH_SELECTOR_ABOVE);
    ASSERT_NE(pAbove, nullptr);
    EXPECT_EQ(host->GetVisitingEvent(PITCH_SELECTOR_ABOVE), pAbove);
    EXPECT_EQ(grid.counter.GetValue(), nFirstId + 1);
    EXPECT_EQ(pAbove->GetObjectId(), nFirstId + 1);
    EXPECT_EQ(pAbove->GetMeasure(), upper);
    EXPECT_EQ(pAbove->GetPosition(), 0x2000);
    EXPECT_EQ(pAbove->GetHost(), host);
    EXPECT_EQ(FindVisitor(upper), pAbove);

    // The own staff, a reference that names no staff (its id is used up
    // all the same) and the staff below the last: none.
    EXPECT_EQ(host->GetVisitingEvent(PITCH_SELECTOR_OWN), nullptr);
    EXPECT_EQ(grid.counter.GetValue(), nFirstId + 1);
    EXPECT_EQ(host->GetVisitingEvent(0x40000), nullptr);
    EXPECT_EQ(grid.counter.GetValue(), nFirstId + 2);
    EXPECT_EQ(host->GetVisitingEvent(PITCH_SELECTOR_BELOW), nullptr);
    EXPECT_EQ(FindVisitor(lower), nullptr);
}

// Treble above, bass below; the host holds a head on each staff.
class CrossStaffHeadTest : public VisitingVeTest {
protected:
    CrossStaffHeadTest()
    {
        InsertClefDirectly(upper, 0, 500);
        InsertClefDirectly(lower, 0, 501)->SetKind(CClefChunk::kindBass);
    }
    void Resolve()
    {
        upper->ResolveClefs();
        lower->ResolveClefs();
    }

    // F4 on the upper staff, from the host below; G2 on the host's own.
    CNoteChunk* cross = AddHead(host, 0, 51, MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 1, PITCH_SELECTOR_ABOVE));
    CNoteChunk* own = AddHead(host, 0, 52, STAFF_STEP_BOTTOM_LINE);
};

TEST_F(CrossStaffHeadTest, AHeadReadsTheClefAndAccidentalsInForceOnItsStaff)
{
    CVerticalEventChunk* pBefore = PlaceEvent(upper, 0x1000, 7, {QUARTER});
    AddHead(pBefore, 0, 71, STAFF_STEP_BOTTOM_LINE + 1, CNoteChunk::accSharp);
    Resolve();
    // The sharp of the upper staff carries to the visiting head.
    EXPECT_EQ(cross->GetMidiKey(TRUE), 66);
    EXPECT_EQ(own->GetMidiKey(TRUE), 43);
    CVisitingVe* pVisiting = host->GetVisitingEvent(PITCH_SELECTOR_ABOVE);
    ASSERT_NE(pVisiting, nullptr);
    EXPECT_EQ(cross->GetClefInForce(), pVisiting->GetClef());
    EXPECT_EQ(&host->GetAccidentalState(PITCH_SELECTOR_ABOVE), &pVisiting->GetAccidentalsAfter());
    EXPECT_EQ(&host->GetAccidentalState(PITCH_SELECTOR_OWN), &host->GetAccidentalsAfter());

    // A clef change before the host, not the measure's start clef, holds:
    // the space above the bottom line of a bass staff is A2.
    InsertClefDirectly(upper, 0x1800, 502)->SetKind(CClefChunk::kindBass);
    Resolve();
    EXPECT_EQ(host->GetClefForStaff(PITCH_SELECTOR_ABOVE)->GetObjectId(), 502);
    EXPECT_EQ(cross->GetMidiKey(TRUE), 45);
    EXPECT_EQ(host->GetClefForStaff(PITCH_SELECTOR_OWN)->GetObjectId(), 501);
}

TEST_F(CrossStaffHeadTest, AnAccidentalOnTheStaffAboveHoldsForItsLaterNotes)
{
    cross->SetAccidentalDirect(CNoteChunk::accSharp);
    CVerticalEventChunk* pAfter = PlaceEvent(upper, 0x3000, 8, {QUARTER});
    CNoteChunk* pLater = AddHead(pAfter, 0, 81, STAFF_STEP_BOTTOM_LINE + 1);
    // The host's own pass makes its stand-in above.
    Resolve();
    ASSERT_NE(FindVisitor(upper), nullptr);
    EXPECT_EQ(FindVisitor(upper)->GetHost(), host);
    // Read in the treble clef of its staff, not the host's bass clef.
    EXPECT_EQ(pLater->GetMidiKey(TRUE), 66);
    EXPECT_EQ(cross->GetMidiKey(TRUE), 66);
    // The own staff knows nothing of it.
    CVerticalEventChunk* pLowerAfter = PlaceEvent(lower, 0x3000, 9, {QUARTER});
    CNoteChunk* pBass = AddHead(pLowerAfter, 0, 91, STAFF_STEP_BOTTOM_LINE + 1);
    Resolve();
    EXPECT_EQ(pBass->GetMidiKey(TRUE), 45);
}

TEST_F(CrossStaffHeadTest, EachStaffCollectsTheHeadsStandingOnIt)
{
    Resolve();
    for (const CMeasure* pMeasure : {upper, lower}) {
        HeadKeyPairs pairs;
        pMeasure->CollectHeadKeyPairs(pairs);
        EXPECT_EQ(pairs, (HeadKeyPairs{{own, 43}, {cross, 65}}));
    }
}

TEST_F(VisitingVeTest, NoneAboveTheTopStaff)
{
    CVerticalEventChunk* pTop = PlaceEvent(upper, 0x1000, 6, {QUARTER});
    // A head written on the staff above the top one reads its own staff.
    InsertClefDirectly(upper, 0, 500);
    upper->ResolveClefs();
    CNoteChunk* pHead = AddHead(pTop, 0, 61, MakePitchPosition(STAFF_STEP_BOTTOM_LINE, PITCH_SELECTOR_ABOVE));
    EXPECT_EQ(pHead->GetClefInForce(), pTop->GetClef());
    EXPECT_EQ(pHead->GetMidiKey(TRUE), 64);
    EXPECT_EQ(pTop->GetVisitingEvent(PITCH_SELECTOR_ABOVE), nullptr);
    for (int nStaff : {0, 1})
        EXPECT_EQ(FindVisitor(grid.Measure(nStaff, 0)), nullptr);
    CVisitingVe* pBelow = pTop->GetVisitingEvent(PITCH_SELECTOR_BELOW);
    ASSERT_NE(pBelow, nullptr);
    EXPECT_EQ(pBelow->GetMeasure(), lower);
}

TEST_F(VisitingVeTest, StandInsFollowTheHostAndGoWithIt)
{
    CVerticalEventChunk* pTop = PlaceEvent(upper, 0x2000, 6, {QUARTER});
    CVisitingVe* pBelow = pTop->GetVisitingEvent(PITCH_SELECTOR_BELOW);
    ASSERT_NE(pBelow, nullptr);
    pTop->MoveTo(nullptr, 0x3000);
    EXPECT_EQ(pBelow->GetPosition(), 0x3000);
    // The lower measure keeps its list in position order.
    EXPECT_EQ(lower->GetChunks().back().get(), pBelow);

    // The host leaving its measure takes the stand-in along.
    EXPECT_TRUE(DeleteMeasureChunkDirectly(pTop));
    EXPECT_EQ(FindVisitor(lower), nullptr);
}

TEST_F(VisitingVeTest, StandInsAreNeverWritten)
{
    const std::string before = Records(upper);
    ASSERT_NE(host->GetVisitingEvent(PITCH_SELECTOR_ABOVE), nullptr);
    EXPECT_EQ(Records(upper), before);
}

TEST_F(VisitingVeTest, TheCleanUpRemovesAStandInWhoseHostIsGone)
{
    CVerticalEventChunk* pOther = PlaceEvent(lower, 0x4000, 6, {QUARTER});
    CVisitingVe* pOrphan = host->GetVisitingEvent(PITCH_SELECTOR_ABOVE);
    CVisitingVe* pLive = pOther->GetVisitingEvent(PITCH_SELECTOR_ABOVE);
    ASSERT_NE(pOrphan, nullptr);
    ASSERT_NE(pLive, nullptr);
    // As the host's destruction leaves it.
    host->ForgetVisitingEvent(pOrphan);
    pOrphan->ForgetHost();
    upper->RemoveInvalidChunks(nullptr);
    EXPECT_EQ(FindVisitor(upper), pLive);
    EXPECT_EQ(upper->GetChunks().size(), 1u);
    // The own staff's events and their voices are all valid.
    lower->RemoveInvalidChunks(nullptr);
    EXPECT_EQ(lower->CountVerticalEvents(), 2);
    EXPECT_NE(host->GetVoiceChunk(0), nullptr);
}

TEST_F(VisitingVeTest, AStandInWithoutHostPassesTheStateOn)
{
    CVisitingVe visiting(99, nullptr, PITCH_SELECTOR_ABOVE);
    CAccidentalState state{};
    state[4][3] = 1;
    visiting.UpdateAccidentalState(state);
    EXPECT_EQ(visiting.GetAccidentalsBefore(), state);
    EXPECT_EQ(visiting.GetAccidentalsAfter(), state);
}

} // namespace
} // namespace tv
