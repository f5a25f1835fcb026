#include "Score/StemChunk.h"

#include "../Undo/UndoTestModel.h"
#include "Score/BeamChunk.h"
#include "Score/NoteChunk.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/TieChunk.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::EIGHTH;
using scoretest::PlaceEvent;
using scoretest::TestGrid;

// Eighth chords in voice slot 0 of staff 0; steps count from the bottom
// line.
class StemEditTest : public testing::Test {
protected:
    CStemChunk* Chord(int nSystem, int nPosition, std::initializer_list<int> steps = {4}, int nGraceKind = 0)
    {
        CVerticalEventChunk* pEvent =
            PlaceEvent(grid.Measure(0, nSystem), nPosition, m_nNextId++, {EIGHTH}, nGraceKind);
        for (const int nStep : steps)
            AddHead(pEvent, 0, 3000 + m_nNextId++, STAFF_STEP_BOTTOM_LINE + nStep);
        return TagCast<CStemChunk>(pEvent->GetVoiceChunk(0));
    }
    // Runs the edit in an undo step of its own.
    template <typename Edit>
    void InStep(Edit edit)
    {
        manager.BeginOperation(44016); // "Beam notes"
        edit();
        manager.EndOperation();
    }
    size_t CountSpanners(LONG tag) const
    {
        size_t n = 0;
        for (const auto& pSpanner : grid.Staff(0)->GetSpanners())
            n += pSpanner->GetTag() == tag ? 1 : 0;
        return n;
    }
    static std::vector<CDurationChunk*> Members(const CStemChunk* pStem)
    {
        return pStem->GetBeam() != nullptr ? pStem->GetBeam()->GetStems() : std::vector<CDurationChunk*>{};
    }

    TestGrid grid{1, 2};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    int m_nNextId = 1;
};

using Stems = std::vector<CDurationChunk*>;

TEST_F(StemEditTest, RightAndLeftBeamJoinTheNeighboursBeamAndCutTheOtherSideOff)
{
    CStemChunk* a = Chord(0, 0x1000);
    CStemChunk* b = Chord(0, 0x2000);
    CStemChunk* c = Chord(0, 0x3000);
    CStemChunk* d = Chord(1, 0x1000);

    // No beamed neighbour: "Right Beam" starts a beam of its own.
    InStep([&] { a->BeginBeamHere(&manager); });
    EXPECT_EQ(Members(a), (Stems{a}));
    // "Left Beam" joins the previous stem's beam, here across the barline.
    InStep([&] { b->EndBeamHere(&manager); });
    InStep([&] { c->EndBeamHere(&manager); });
    InStep([&] { d->EndBeamHere(&manager); });
    EXPECT_EQ(Members(a), (Stems{a, b, c, d}));
    EXPECT_EQ(CountSpanners(TAG_BEAM), 1u);

    // "Right Beam" inside a beam: the stems before leave it, and undo
    // takes the step back whole.
    InStep([&] { c->BeginBeamHere(&manager); });
    EXPECT_EQ(Members(c), (Stems{c, d}));
    EXPECT_EQ(Members(a), (Stems{a, b}));
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Members(a), (Stems{a, b, c, d}));
    EXPECT_EQ(CountSpanners(TAG_BEAM), 1u);
    // "Left Beam" inside: the stems after leave it.
    InStep([&] { b->EndBeamHere(&manager); });
    EXPECT_EQ(Members(a), (Stems{a, b}));
    EXPECT_EQ(Members(c), (Stems{c, d}));
}

TEST_F(StemEditTest, MiddleBeamJoinsTheBeamsOnBothSidesIntoOne)
{
    CStemChunk* a = Chord(0, 0x1000);
    CStemChunk* b = Chord(0, 0x2000);
    CStemChunk* c = Chord(0, 0x3000);
    CStemChunk* d = Chord(0, 0x4000);
    CStemChunk* e = Chord(0, 0x5000);
    // Without beamed neighbours the stem starts a beam.
    InStep([&] { c->BeamBothSides(&manager); });
    EXPECT_EQ(Members(c), (Stems{c}));
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(CountSpanners(TAG_BEAM), 0u);

    InStep([&] {
        a->BeginBeamHere(&manager);
        b->EndBeamHere(&manager);
        e->EndBeamHere(&manager);
        d->BeginBeamHere(&manager);
    });
    ASSERT_EQ(Members(a), (Stems{a, b}));
    ASSERT_EQ(Members(d), (Stems{d, e}));
    EXPECT_EQ(CountSpanners(TAG_BEAM), 2u);

    InStep([&] { c->BeamBothSides(&manager); });
    EXPECT_EQ(Members(c), (Stems{a, b, c, d, e}));
    EXPECT_EQ(CountSpanners(TAG_BEAM), 1u);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Members(a), (Stems{a, b}));
    EXPECT_EQ(Members(d), (Stems{d, e}));
    EXPECT_EQ(c->GetBeam(), nullptr);
}

TEST_F(StemEditTest, AGraceStemNeighbourDoesNotCountForTheBeamTools)
{
    CStemChunk* pGrace = Chord(0, 0x2000, {4}, CVerticalEventChunk::graceAcciaccatura);
    CStemChunk* pOther = Chord(0, 0x2800, {4}, CVerticalEventChunk::graceAcciaccatura);
    CStemChunk* pMain = Chord(0, 0x3000);
    InStep([&] {
        pGrace->BeginBeamHere(&manager);
        pOther->EndBeamHere(&manager);
    });
    ASSERT_EQ(Members(pGrace), (Stems{pGrace, pOther}));
    InStep([&] { pMain->EndBeamHere(&manager); });
    EXPECT_EQ(Members(pMain), (Stems{pMain}));
    EXPECT_EQ(Members(pGrace), (Stems{pGrace, pOther}));
}

TEST_F(StemEditTest, DeleteMultipleTieRemovesEveryOutgoingTieInOneStep)
{
    CStemChunk* pFirst = Chord(0, 0x1000, {4, 6});
    Chord(0, 0x3000, {4, 6});
    pFirst->InsertMultipleTie(&manager, FALSE);
    ASSERT_EQ(CountSpanners(TAG_TIE), 2u);

    pFirst->DeleteMultipleTie(&manager);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44053u);
    EXPECT_EQ(CountSpanners(TAG_TIE), 0u);
    for (const CNoteChunk* pHead : pFirst->GetHeads())
        EXPECT_EQ(pHead->GetTiedNext(), nullptr);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(CountSpanners(TAG_TIE), 2u);
    for (const CNoteChunk* pHead : pFirst->GetHeads())
        EXPECT_NE(pHead->GetTiedNext(), nullptr);
}

// A tie that lost its other head finds the head the tie rules give now;
// the chords it joins then tie their other heads on too.
TEST_F(StemEditTest, ReconnectingTiesJoinsTheHeadTheRulesFindOrDeletesTheTie)
{
    CStemChunk* pFirst = Chord(0, 0x1000, {4, 6});
    CStemChunk* pSecond = Chord(0, 0x3000, {4, 6});
    CNoteChunk* a = pFirst->GetFirstHead();
    CNoteChunk* b = pSecond->GetFirstHead();
    struct Case {
        const char* pszName;
        CStemChunk* pReconnected;
        BOOL bLoseSecond;
    };
    for (const Case& c : {Case{"outgoing tie", pFirst, TRUE}, Case{"incoming tie", pSecond, FALSE}}) {
        SCOPED_TRACE(c.pszName);
        CTieChunkData* pTie = a->TieToNextAuto(&manager, FALSE);
        ASSERT_NE(pTie, nullptr);
        pTie->DetachNote(c.bLoseSecond ? b : a);
        InStep([&] { c.pReconnected->ReconnectTies(&manager); });
        EXPECT_EQ(pTie->GetFirstNote(), a);
        EXPECT_EQ(pTie->GetSecondNote(), b);
        EXPECT_EQ(pFirst->GetLastHead()->GetTiedNext(), pSecond->GetLastHead());
        EXPECT_EQ(CountSpanners(TAG_TIE), 2u);
        pFirst->DeleteMultipleTie(nullptr);
    }

    // No head to take: the tie goes, in the step, and comes back on undo.
    CTieChunkData* pTie = a->TieToNextAuto(&manager, FALSE);
    pTie->DetachNote(b);
    b->SetPitchLinked(MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 2), TRUE);
    InStep([&] { pFirst->ReconnectTies(&manager); });
    EXPECT_EQ(CountSpanners(TAG_TIE), 0u);
    EXPECT_EQ(a->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);
    ASSERT_EQ(history.Undo(), 1);
    ASSERT_EQ(CountSpanners(TAG_TIE), 1u);
    EXPECT_EQ(a->GetTie(CNoteChunk::TIE_OUTGOING)->GetSecondNote(), nullptr);

    // A tie with both heads stays; the chord's other heads still tie on.
    b->SetPitchLinked(a->GetPitchPosition(), TRUE);
    pFirst->DeleteMultipleTie(nullptr);
    pTie = a->TieToNextAuto(nullptr, FALSE);
    pFirst->ReconnectTies(nullptr);
    EXPECT_EQ(pTie->GetSecondNote(), b);
    EXPECT_EQ(CountSpanners(TAG_TIE), 2u);
}

TEST_F(StemEditTest, SlursTakeTheSideOfTheHeadsForTheStemsDirection)
{
    CStemChunk* pFirst = Chord(0, 0x2000, {2});
    Chord(1, 0x1000, {2});
    manager.BeginOperation(44054); // "Insert legato"
    CSlurChunkData* pSlur = CreateSlur(&manager, grid.Measure(0, 0), 0x1000, grid.Measure(0, 1), 0x5000);
    manager.EndOperation();
    ASSERT_NE(pSlur, nullptr);
    grid.Staff(0)->RefreshSpanners();
    ASSERT_EQ(pSlur->GetAnchors().size(), 2u);

    pSlur->SetDirection(nullptr, FALSE);
    ASSERT_FALSE(pSlur->IsCurveBelow());
    pFirst->UpdateSlurSides(nullptr);
    EXPECT_TRUE(pSlur->IsCurveBelow()) << "an up stem: below the heads";
    pFirst->FlipStem(nullptr, TRUE);
    pFirst->UpdateSlurSides(nullptr);
    EXPECT_FALSE(pSlur->IsCurveBelow()) << "a down stem: above them";
}

} // namespace
} // namespace tv
