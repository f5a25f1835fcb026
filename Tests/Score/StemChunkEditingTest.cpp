#include "Score/StemChunk.h"

#include "../Undo/UndoTestModel.h"
#include "Score/BeamChunk.h"
#include "Score/NoteChunk.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/TieChunk.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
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

// The direction and voice number the note entry gives a chord: down, in
// its slot's number, when its highest head stands on or above the middle
// line; up, four numbers on, below it.
void PointAsEntered(CStemChunk* pStem)
{
    const BOOL bDown = pStem->GetHighestHeadPosition() >= PITCH_MIDDLE_LINE;
    if (bDown != pStem->IsStemDown())
        pStem->FlipStem(nullptr, TRUE);
    pStem->SetVoiceNumber(nullptr, pStem->GetVoiceSlot() + (bDown ? 0 : 4));
}

// The heads' steps (on the own staff, or with the selector's +/-) with the
// stem's direction and voice number.
std::string ChordText(const CStemChunk& stem)
{
    std::string text;
    for (const CNoteChunk* pHead : stem.GetHeads()) {
        const DWORD dwSelector = GetPitchSelector(pHead->GetPitchPosition());
        text += std::to_string(GetPitchStep(pHead->GetPitchPosition()) - STAFF_STEP_BOTTOM_LINE)
                + (dwSelector == PITCH_SELECTOR_ABOVE ? "+" : dwSelector == PITCH_SELECTOR_BELOW ? "-" : "") + " ";
    }
    return text + (stem.IsStemDown() ? "down" : "up") + " v" + std::to_string(stem.GetVoiceNumber());
}

// Heads move by steps and staves; the highest head crossing the middle line
// turns the stem and gives it the voice number of its side. Undo takes all
// back.
TEST_F(StemEditTest, MovingAChordMovesItsHeadsAndTurnsItAcrossTheMiddleLine)
{
    const struct Case {
        const char* pszName;
        std::initializer_list<int> steps;
        int nSteps, nStaffShift;
        const char* pszAfter;
    } cases[] = {
        {"below the middle line", {0, 2}, 1, 0, "1 3 up v4"},
        {"the highest head reaches it", {0, 3}, 1, 0, "1 4 down v0"},
        {"it stays above", {5, 7}, -3, 0, "2 4 down v0"},
        {"it goes below", {5, 6}, -3, 0, "2 3 up v4"},
        {"onto the staff below", {6}, 0, 1, "6- up v4"},
        {"back from the staff below", {-2}, 1, -1, "-1 up v4"},
        {"two staves up", {2}, 0, -2, "2+ down v0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CStemChunk* pStem = Chord(0, 0x1000, c.steps);
        if (c.nStaffShift == -1) {
            // A chord that stands on the staff below.
            for (CNoteChunk* pHead : pStem->GetHeads())
                pHead->SetPitchLinked(MakePitchPosition(pHead->GetPitchPosition(), PITCH_SELECTOR_BELOW), TRUE);
        }
        PointAsEntered(pStem);
        const std::string before = ChordText(*pStem);
        InStep([&] { pStem->MoveBy(&manager, c.nSteps, c.nStaffShift); });
        EXPECT_EQ(ChordText(*pStem), c.pszAfter);
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(ChordText(*pStem), before);
        pStem->GetVerticalEvent()->Delete(nullptr);
    }
}

// Moving a selected head moves its tie chain: a head tied from it stays
// where its own stem's move would put it twice. The slurs take the side of
// the turned stem.
TEST_F(StemEditTest, AHeadTiedFromASelectedHeadMovesOnlyWithItsChain)
{
    CStemChunk* pFirst = Chord(0, 0x1000, {2});
    CStemChunk* pSecond = Chord(0, 0x3000, {2, 5});
    PointAsEntered(pFirst);
    PointAsEntered(pSecond);
    ASSERT_NE(pFirst->GetFirstHead()->TieToNextAuto(nullptr, FALSE), nullptr);
    CSlurChunkData* pSlur = CreateSlur(nullptr, grid.Measure(0, 0), 0x0FFF, grid.Measure(0, 0), 0x3001);
    grid.Staff(0)->RefreshSpanners();
    pSlur->SetDirection(nullptr, TRUE);
    pFirst->Select();
    pSecond->Select();

    InStep([&] {
        pFirst->MoveBy(&manager, 3, 0);
        pSecond->MoveBy(&manager, 3, 0);
    });
    EXPECT_EQ(ChordText(*pFirst), "5 down v0");
    EXPECT_EQ(ChordText(*pSecond), "5 8 down v0");
    EXPECT_FALSE(pSlur->IsCurveBelow());
    EXPECT_EQ(pFirst->GetFirstHead()->GetTiedNext(), pSecond->GetFirstHead());
}

// A pasted chord keeps the stem's values and its heads'; a head meant for
// a staff the target lacks comes onto its own staff. Undo leaves the
// target event empty.
TEST_F(StemEditTest, APastedChordKeepsTheValuesOfTheStemAndItsHeads)
{
    CStemChunk* pSource = Chord(0, 0x1000, {0, 3});
    CNoteChunk* pAbove = AddHead(pSource->GetVerticalEvent(), 0, 3900,
                                 MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 1, PITCH_SELECTOR_ABOVE));
    CNoteChunk* pLow = pSource->GetFirstHead();
    pLow->SetVelocity(nullptr, 101);
    pLow->SetHeadShape(nullptr, 2);
    pLow->SetAccidentalDirect(CNoteChunk::accFlat);
    pSource->SetStemLength(nullptr, -1300);
    pSource->SetVoiceNumber(nullptr, 6);
    pSource->ChangeFermata(nullptr, 1);
    pSource->ChangeParam(nullptr, CDurationChunk::paramFermataTempo, 70);
    pSource->SetDots(nullptr, 1, FALSE);
    pSource->SetArticulation(nullptr, CStemChunk::typeStaccato, TRUE);
    pSource->ChangeHidden(nullptr, TRUE);
    CVerticalEventChunk* pTarget = PlaceEvent(grid.Measure(0, 1), 0x2000, 77);
    const std::string before = scoretest::MeasureRecords(*grid.Measure(0, 1));
    CPasteAssociationsMap map;

    InStep([&] { pSource->CopyToVerticalEvent(pTarget, 2, &manager, &map, nullptr); });
    auto* pCopy = TagCast<CStemChunk>(pTarget->GetVoiceChunk(2));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(map.Find(pSource->GetObjectId()), pCopy);
    EXPECT_EQ(pCopy->GetNoteValue(), EIGHTH);
    EXPECT_EQ(pCopy->GetStemLength(), -1300);
    EXPECT_EQ(pCopy->GetVoiceNumber(), 6);
    EXPECT_EQ(pCopy->GetFermata(), 1);
    EXPECT_EQ(pCopy->GetFermataTempo(), 70);
    EXPECT_EQ(pCopy->GetDots(), 1);
    EXPECT_EQ(pCopy->GetArticulations(), pSource->GetArticulations());
    EXPECT_TRUE(pCopy->IsHidden());
    EXPECT_EQ(ChordText(*pCopy), "0 1 3 down v6");
    ASSERT_EQ(pCopy->GetHeadCount(), 3);
    for (const CNoteChunk* pHead : pSource->GetHeads()) {
        SCOPED_TRACE(pHead->GetObjectId());
        const auto* pPasted = TagCast<CNoteChunk>(map.Find(pHead->GetObjectId()));
        ASSERT_NE(pPasted, nullptr);
        EXPECT_EQ(pPasted->GetStem(), pCopy);
        EXPECT_EQ(pPasted->GetVelocity(), pHead->GetVelocity());
        EXPECT_EQ(pPasted->GetHeadShape(), pHead->GetHeadShape());
        EXPECT_EQ(pPasted->GetAccidental(), pHead->GetAccidental());
        EXPECT_EQ(GetPitchStep(pPasted->GetPitchPosition()), GetPitchStep(pHead->GetPitchPosition()));
    }
    EXPECT_EQ(GetPitchSelector(TagCast<CNoteChunk>(map.Find(pAbove->GetObjectId()))->GetPitchPosition()),
              PITCH_SELECTOR_OWN);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(scoretest::MeasureRecords(*grid.Measure(0, 1)), before);
}

} // namespace
} // namespace tv
