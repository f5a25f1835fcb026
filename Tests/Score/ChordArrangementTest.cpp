#include "Score/ChordArrangement.h"

#include "Score/Layout/DisplayItem.h"
#include "Score/NoteChunk.h"
#include "Score/RestChunk.h"
#include "Score/StemChunk.h"
#include "Score/VerticalEventChunk.h"
#include "ScoreTestModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

tagAccidentalRecord Accidental(int nStep, int nHeadColumn = 0)
{
    tagAccidentalRecord record;
    record.nStep = nStep;
    record.nHeadColumn = nHeadColumn;
    record.nAbove = 3;
    record.nBelow = 3;
    record.nWidth = 3;
    return record;
}

// Two accidentals of one head column beside a stem at column 0: far enough
// apart they share a pass and a column; closer, the lower one goes in a
// second pass left of the upper one.
TEST(ChordArrangement, AccidentalsShareAColumnOnlyWhenTheyFitUnderEachOther)
{
    const std::vector<tagColumnObstacle> stem = {{0, 20, 0}};
    struct Case {
        int nLowStep;
        int nLowOrder;
        int nLowColumn;
    };
    const Case cases[] = {
        {4, 1, 0},
        {6, 1, -3},
    };
    for (const Case& c : cases) {
        std::vector<tagAccidentalRecord> records = {Accidental(c.nLowStep), Accidental(10)};
        PlaceAccidentals(records, stem);
        ASSERT_EQ(records[0].nStep, 10); // higher steps first
        EXPECT_EQ(records[0].nOrder, 0);
        EXPECT_EQ(records[0].nColumn, 0);
        EXPECT_EQ(records[1].nOrder, c.nLowOrder);
        EXPECT_EQ(records[1].nColumn, c.nLowColumn) << c.nLowStep;
    }
    // A third one between them waits for a third pass, left of both.
    std::vector<tagAccidentalRecord> records = {Accidental(6), Accidental(10), Accidental(8)};
    PlaceAccidentals(records, stem);
    EXPECT_EQ(records[1].nStep, 8);
    EXPECT_EQ(records[1].nOrder, 1);
    EXPECT_EQ(records[1].nColumn, -3);
    EXPECT_EQ(records[2].nOrder, 2);
    EXPECT_EQ(records[2].nColumn, -6);
}

TEST(ChordArrangement, RecordsOrderByHeadColumnThenUnflaggedThenStep)
{
    std::vector<tagAccidentalRecord> records = {Accidental(20, 0), Accidental(2, 4), Accidental(12, 0),
                                                Accidental(10, 0)};
    records[3].bUnflagged = TRUE;
    PlaceAccidentals(records, {});
    const int expected[] = {2, 10, 20, 12};
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].nStep, expected[i]) << i;
    // Nothing in the way: column 0.
    EXPECT_EQ(records[0].nColumn, 0);
}

// Puts the chunk into the event's slot; the event owns it from then on.
template <class T>
T* Put(CVerticalEventChunk& event, std::unique_ptr<T> pChunk, int nSlot)
{
    pChunk->SetVoiceSlot(nSlot);
    EXPECT_TRUE(pChunk->AttachToVerticalEvent(&event));
    return pChunk.release();
}

CRestChunk* PutRest(CVerticalEventChunk& event, int nId, int nNoteValue, int nSlot)
{
    auto* pRest = Put(event, std::make_unique<CRestChunk>(nId, nNoteValue), nSlot);
    pRest->ChangePosition(nullptr, 0x88004);
    return pRest;
}

CStemChunk* PutStem(CVerticalEventChunk& event, int nId, int nSlot, const std::vector<int>& steps,
                    BOOL bRightOfStem = FALSE, int nAccidental = CNoteChunk::accNone)
{
    auto* pStem = Put(event, std::make_unique<CStemChunk>(nId), nSlot);
    for (size_t i = 0; i < steps.size(); ++i) {
        CNoteChunk* pHead = pStem->CreateHead(nId * 10 + static_cast<int>(i));
        pHead->SetAccidentalDirect(nAccidental);
        pHead->SetPitchLinked(steps[i], FALSE);
    }
    // Sorting the heads chooses their sides; the fixture chooses its own.
    for (int h = 0; h < pStem->GetHeadCount(); ++h)
        pStem->GetHead(h)->SetDisplaced(!bRightOfStem);
    return pStem;
}

// A rest alone stands in the main column; a second rest on its steps goes
// past the first one's width, which depends on the first one's duration.
TEST(ChordArrangement, RestsStandAfterTheWidthOfTheRestsBeforeThem)
{
    struct Case {
        int nNoteValue;
        int nWidth;
    };
    const Case cases[] = {{3, 8}, {4, 4}, {7, 6}, {10, 2}};
    for (const Case& c : cases) {
        CVerticalEventChunk alone(1);
        CRestChunk* pAlone = PutRest(alone, 2, c.nNoteValue, 0);
        pAlone->SetColumnOffset(9);
        ArrangeVerticalEvent(&alone);
        EXPECT_EQ(pAlone->GetColumnOffset(), 0);

        CVerticalEventChunk pair(1);
        CRestChunk* pFirst = PutRest(pair, 2, c.nNoteValue, 0);
        CRestChunk* pSecond = PutRest(pair, 3, 4, 1);
        ArrangeVerticalEvent(&pair);
        EXPECT_EQ(pFirst->GetColumnOffset(), 0);
        EXPECT_EQ(pSecond->GetColumnOffset(), c.nWidth) << c.nNoteValue;
    }
}

// A second between two voices: the later voice's stem moves right of the
// earlier voice's head. The arrangement byte, not the slot, orders them.
TEST(ChordArrangement, SecondsInTwoVoicesMoveTheLaterVoiceRight)
{
    CVerticalEventChunk event(1);
    CStemChunk* pUpper = PutStem(event, 2, 1, {0x88004}, TRUE);
    CStemChunk* pLower = PutStem(event, 3, 0, {0x88003}, TRUE);
    pUpper->ChangeParam(nullptr, CDurationChunk::paramVoiceNumber, 1);
    pLower->ChangeParam(nullptr, CDurationChunk::paramVoiceNumber, 2);
    ArrangeVerticalEvent(&event);
    EXPECT_EQ(pUpper->GetColumnOffset(), 0);
    EXPECT_EQ(pLower->GetColumnOffset(), 4);

    // A stem without heads yet leaves the event as it was reset.
    CVerticalEventChunk unfinished(1);
    PutRest(unfinished, 2, 4, 0);
    CRestChunk* pRest = PutRest(unfinished, 3, 4, 1);
    Put(unfinished, std::make_unique<CStemChunk>(4), 2);
    ArrangeVerticalEvent(&unfinished);
    EXPECT_EQ(pRest->GetColumnOffset(), 0);
}

// Naturals at steps 10 and 4 of one chord share a column left of the heads;
// at 10 and 6 the lower one goes left of the upper one.
TEST(ChordArrangement, AccidentalsOfAChordTakeTheirColumnsFromTheEvent)
{
    struct Case {
        int nLowStep;
        int nLowColumn;
    };
    const Case cases[] = {{4, -1}, {6, -4}};
    for (const Case& c : cases) {
        CVerticalEventChunk event(1);
        CStemChunk* pStem =
            PutStem(event, 2, 0, {0x88000 + c.nLowStep, 0x8800A}, FALSE, CNoteChunk::accNatural);
        ArrangeVerticalEvent(&event);
        EXPECT_EQ(pStem->FindHeadAtPosition(0x8800A)->GetAccidentalColumn(), -1);
        EXPECT_EQ(pStem->FindHeadAtPosition(0x88000 + c.nLowStep)->GetAccidentalColumn(), c.nLowColumn)
            << c.nLowStep;
    }
}

// The dots of a chord stand right of its heads: with or without them, up or
// down, the sharps of A4 and E5 stand as close to their heads, and a head
// given its accidental arranges the event anew.
TEST(ChordArrangement, DotsMoveNoAccidentalAwayFromItsHeads)
{
    for (const int nDots : {0, 1})
        for (const BOOL bDown : {FALSE, TRUE}) {
            SCOPED_TRACE(std::to_string(nDots) + (bDown ? " dots, down" : " dots, up"));
            CVerticalEventChunk event(1);
            auto* pStem = Put(event, std::make_unique<CStemChunk>(2, 3, nDots), 0);
            if (bDown)
                pStem->SetStemLength(nullptr, -1792);
            CNoteChunk* pLow = pStem->CreateHead(20);
            pLow->SetPitchLinked(0x88003, FALSE);
            CNoteChunk* pHigh = pStem->CreateHead(21);
            pHigh->SetPitchLinked(0x88007, FALSE);
            pLow->SetAccidentalDirect(CNoteChunk::accSharp);
            pHigh->SetAccidentalDirect(CNoteChunk::accSharp);
            EXPECT_EQ(pHigh->GetAccidentalColumn(), -1);
            EXPECT_EQ(pLow->GetAccidentalColumn(), -5);
        }
}

// A chunk entering a slot, or taking another arrangement byte, arranges its
// event at once; a row lays each chunk out at its column offset.
TEST(ChordArrangement, EnteringAndReorderingArrangeTheEventAndRowsFollowTheColumns)
{
    // The chunks leave their items in the pool when they go: it outlives them.
    CDisplayItemPool pool;
    scoretest::TestGrid grid{1, 1};
    CVerticalEventChunk* pEvent = scoretest::PlaceEvent(grid.Measure(0, 0), 0x2000, 1);
    const auto rest = [pEvent](int nId, int nSlot) {
        auto pRest = std::make_unique<CRestChunk>(nId, 4);
        pRest->ChangePosition(nullptr, 0x88004);
        pRest->SetVoiceSlot(nSlot);
        EXPECT_TRUE(pRest->AttachToVerticalEvent(pEvent));
        return pRest.release();
    };
    CRestChunk* pFirst = rest(2, 0);
    CRestChunk* pSecond = rest(3, 1);
    EXPECT_EQ(pFirst->GetColumnOffset(), 0);
    EXPECT_EQ(pSecond->GetColumnOffset(), 4);
    pFirst->ChangeParam(nullptr, CDurationChunk::paramVoiceNumber, 5);
    EXPECT_EQ(pSecond->GetColumnOffset(), 0);
    EXPECT_EQ(pFirst->GetColumnOffset(), 4);

    constexpr int HEAD_WIDTH = 64;
    std::vector<int> items;
    pEvent->LayoutInRow(pool, 1000, HEAD_WIDTH, items);
    const auto anchorOf = [&pool](const CChunk* pChunk) {
        return pool.GetItem(pChunk->GetDisplayItems().at(0))->GetValue();
    };
    EXPECT_EQ(anchorOf(pFirst) - anchorOf(pSecond), 4 * HEAD_WIDTH / 4);
}

} // namespace
} // namespace tv
