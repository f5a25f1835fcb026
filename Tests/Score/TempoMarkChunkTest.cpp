/*
 * Checks how tempo marks, tempo words and rubato marks turn their stored values into a tempo, and
 * how those values come through saving, deletion and undo. The first tests use single chunks or a
 * small grid. The ones on TempoScoreTest place chunks in a score, where a rubato or an "a tempo"
 * word takes its base from other symbols or from the score. An edit given nullptr as its manager
 * leaves no step in the history, while one given the manager does, so a test can prepare values
 * first and then undo just the edit it is about.
 */
#include "Score/TempoMarkChunk.h"

#include "../Undo/UndoTestModel.h"
#include "GridTestSupport.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTempo.h"
#include "Resources/ResourceIds.h"
#include "Score/AccelerandoChunk.h"
#include "Score/Score.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TrillChunk.h"
#include "ScorePageTestSupport.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/MeasureSymbolOperations.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::Place;

// The factor is a fixed-point length in which a quarter, type 4, is 0x4000. Each higher type
// shifts it one bit to the right.
TEST(TempoChange, NoteValueFactorHalvesPerTypeAndAddsHalfPerDot)
{
    struct Case {
        int nType, nDots, nFactor;
    };
    // Types of 0 and below count as a quarter, and negative dots as none. One dot makes 0x4000 +
    // 0x2000 = 0x6000, and a second adds 0x1000. Type 18 is 0x4000 shifted by 14, the last bit
    // left; from 19 on the length is 0. Forty dots on 0x10000 add halves until they reach 0, so
    // the sum stops at 0x1FFFF instead of reaching 0x20000.
    const Case cases[] = {
        {4, 0, 0x4000}, {0, 0, 0x4000}, {-3, 0, 0x4000}, {3, 0, 0x8000},  {1, 0, 0x20000}, {5, 0, 0x2000},
        {4, 1, 0x6000}, {4, 2, 0x7000}, {5, -1, 0x2000}, {18, 0, 1},      {19, 0, 0},       {255, 0, 0},
        {2, 40, 0x1FFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoteValueFactor(c.nType, c.nDots), c.nFactor) << c.nType << " " << c.nDots;
}

TEST(TempoMarkChunk, TheTempoIsTheBeatsPerMinuteOfTheBeatInQuarters)
{
    struct Case {
        int nBeatUnit, nDots, nBeats, nTempo;
    };
    // The tempo is beats times factor over 0x4000: a dotted quarter at 80 gives 80 * 0x6000 /
    // 0x4000 = 120 quarters. Unit 19 has a factor of 0, so its tempo is 0 whatever the beats.
    for (const Case& c : {Case{4, 1, 80, 120}, Case{3, 0, 60, 120}, Case{5, 0, 120, 60}, Case{19, 0, 120, 0}}) {
        CTempoMarkChunk mark(1);
        mark.SetValues(c.nBeatUnit, c.nDots, c.nBeats, 1);
        EXPECT_EQ(mark.GetTempo(), c.nTempo) << c.nBeatUnit;
    }
    CTempoMarkChunk mark(1);
    mark.SetValues(4, 1, 80, 1);
    // ChangeTempo takes quarters per minute and converts back to the mark's own beat: 90 / 1.5 =
    // 60 dotted quarters.
    mark.ChangeTempo(nullptr, 90);
    EXPECT_EQ(mark.GetBeatsPerMinute(), 60);
    // A beat without length (a unit read from a file) takes no change.
    mark.SetValues(40, 0, 77, 1);
    // Converting back would divide by the factor, which is 0 for unit 40, so the beats have to
    // stay at 77.
    mark.ChangeTempo(nullptr, 90);
    EXPECT_EQ(mark.GetBeatsPerMinute(), 77);
}

TEST(TempoMarkChunk, TheLinkedMidiTempoFollowsEveryChange)
{
    // The event is declared after the mark it is linked to, so it is destroyed first and the link
    // does not outlive the mark.
    CTempoMarkChunk mark(1);
    CMidiTempo event(7);
    event.SyncWith(&mark);
    mark.SetValues(4, 0, 100, 1);
    // A minute is 60,000,000 microseconds, so 100 quarters per minute make 600000 each.
    EXPECT_EQ(event.GetMicrosecondsPerQuarter(), 600000);
    mark.SetValues(40, 0, 100, 1);
    // A tempo of 0 has no quarter length to divide out; the event then holds 0.
    EXPECT_EQ(event.GetMicrosecondsPerQuarter(), 0);

    CTempoSymbolChunk word(2, CTempoSymbolChunk::codeAllegro);
    CMidiTempo wordEvent(8);
    wordEvent.SyncWith(&word);
    // A tempo word drives its event in the same way as a mark: 60,000,000 / 150 = 400000.
    word.ChangeTempoValue(nullptr, 150);
    EXPECT_EQ(wordEvent.GetMicrosecondsPerQuarter(), 400000);
}

TEST(TempoMarkChunk, RecordsKeepTheHiddenByteAgainAndOlderOnesShowEveryMark)
{
    CTempoMarkChunk mark(3);
    // Shown is 0 and hidden is TRUE here so that both differ from what a record without those
    // bytes would fall back to.
    mark.SetValues(3, 1, 66, 0);
    CMeasureChunk::SetHidden(&mark, nullptr, TRUE);
    const std::vector<BYTE> body = scoretest::RecordBody(mark);
    // Measure id, position, placement, hidden; unit, dots, bpm, hidden, shown.
    ASSERT_EQ(body.size(), 13u + 1 + 1 + 2 + 1 + 1);
    for (const WORD wVersion : {WORD(586), WORD(521)}) {
        // Before 522 no shown byte, and (before 582) no first hidden byte.
        std::vector<BYTE> bytes = body;
        // The last byte goes first, then the one at index 12, so the index still counts from an
        // unchanged front. What remains is 17 bytes, and the hidden state must then come from the
        // second hidden byte alone.
        if (wVersion < 522) {
            bytes.pop_back();
            bytes.erase(bytes.begin() + 12);
        }
        std::unique_ptr<CScoreObject> pRead = scoretest::ReadRecord(CTempoMarkChunk::TAG, 3, bytes, wVersion);
        const auto* pMark = TagCast<CTempoMarkChunk>(pRead.get());
        ASSERT_NE(pMark, nullptr) << wVersion;
        // The old record has no shown byte, so the mark reads as shown although it was written
        // with 0.
        EXPECT_EQ(pMark->GetMarkValues(), (tagTempoMarkValues{3, 1, 66, BYTE(wVersion < 522 ? 1 : 0)})) << wVersion;
        EXPECT_TRUE(pMark->IsHidden());
    }
}

TEST(TempoMarkChunk, OnlyAShownMarkCanBeHit)
{
    // Before the grid: its chunks withdraw their items as they go.
    scoretest::TestDisplayPool pool;
    scoretest::TestGrid grid;
    CTempoMarkChunk* pMark = Place<CTempoMarkChunk>(grid.Measure(0, 0), 0, 5);
    std::vector<int> items;
    pMark->LayoutInRow(pool, 100, 40, items);
    ASSERT_EQ(pool.made.size(), 1u);
    // The box reaches 20 to the left and 320 to the right of the mark's place in the row, and the
    // row's own offset of 100 is added to both sides.
    EXPECT_EQ(pool.made[0].nLeft, 100 + 1000 - 20);
    EXPECT_EQ(pool.made[0].nRight, 100 + 1000 + 320);
    EXPECT_EQ(pool.made[0].nTop, pMark->GetPlacement() + 1536);
    // The last argument is the shown flag. With 0 the second layout must add no item, so the pool
    // still counts the one from the first.
    pMark->SetValues(4, 0, 120, 0);
    pMark->LayoutInRow(pool, 100, 40, items);
    EXPECT_EQ(pool.made.size(), 1u);
}

TEST(TempoRubatoChunk, HeightAndDeviationMapOntoEachOther)
{
    struct Case {
        int nPosition, nPermill;
    };
    // The middle height 0x800400 means no deviation, and 0xB00 to either side means 150 permill. A
    // height beyond the ends, such as 0x700000, reads as the end value, so mapping it back gives
    // the clamped height and not the one passed in.
    for (const Case& c : {Case{0x7FF900, -150}, Case{0x800400, 0}, Case{0x800F00, 150}, Case{0x700000, -150}}) {
        EXPECT_EQ(CTempoRubatoChunk::StaffPositionToPermill(c.nPosition), c.nPermill) << c.nPosition;
        EXPECT_EQ(CTempoRubatoChunk::PermillToStaffPosition(c.nPermill), std::clamp(c.nPosition, 0x7FF900, 0x800F00));
    }
    // The deviation is limited on the way to a height as well: 400 lands where 150 does.
    EXPECT_EQ(CTempoRubatoChunk::PermillToStaffPosition(400), 0x800F00);
}

// A score of two staves and three systems.
class TempoScoreTest : public testing::Test {
protected:
    // The grid is built before the part goes into the score, because the part is moved away by
    // AddPart and is reached through GetPart(0) from then on.
    TempoScoreTest()
    {
        score.SetDocument(&scoreDocument);
        auto pPart = std::make_unique<CPart>(1);
        pPart->InitEmpty(&score, &score.GetObjectIdCounter());
        scoretest::BuildGrid(*pPart->GetSystemManager(), 2, 3);
        score.AddPart(std::move(pPart));
    }
    // The staff comes first in the arguments, although the lookup goes through the system first.
    CMeasure* Measure(int nStaff, int nSystem) const
    {
        return score.GetPart(0)->GetSystemManager()->GetSystem(nSystem)->GetMeasure(nStaff);
    }

    // The order of these members matters: the score points to scoreDocument, and the history and
    // the manager take the addresses of the members above them, so each must be built after what
    // it uses and destroyed before it.
    scoretest::FirstBarDocument scoreDocument{1};
    CScore score;
    undotest::TestDocument document{&score};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &score.GetObjectIdCounter()};
};

TEST_F(TempoScoreTest, ARubatoBendsTheLastTempoBeforeItOnAnyStaff)
{
    CTempoRubatoChunk* pRubato = Place<CTempoRubatoChunk>(Measure(0, 1), 0x2000, 50);
    COpTempoRubatoData::Change(nullptr, pRubato, 100);
    // Nothing before it: the score's tempo (a quarter at 100).
    EXPECT_EQ(pRubato->FindBaseTempo(), 100);
    // The deviation is in permill of the base: 100 + 100 * 100 / 1000 = 110.
    EXPECT_EQ(pRubato->GetTempo(), 110);

    // The word is on the other staff and in the system before, yet it sets the base: code 4 stands
    // at 90, and 90 * 1.1 = 99.
    Place<CTempoSymbolChunk>(Measure(1, 0), 0x6000, 51, 4);
    EXPECT_EQ(pRubato->FindBaseTempo(), 90);
    EXPECT_EQ(pRubato->GetTempo(), 99);
    // A mark at the very place and one after it do not count; an earlier
    // one in the same system does.
    Place<CTempoMarkChunk>(Measure(1, 1), 0x2000, 52);
    Place<CTempoMarkChunk>(Measure(0, 2), 0x1000, 53);
    EXPECT_EQ(pRubato->FindBaseTempo(), 90);
    CTempoMarkChunk* pEarlier = Place<CTempoMarkChunk>(Measure(1, 1), 0x1000, 54);
    // A half at 40 is 80 quarters, which replaces the 90 of the word farther back.
    pEarlier->SetValues(3, 0, 40, 1);
    EXPECT_EQ(pRubato->FindBaseTempo(), 80);

    pRubato->ChangeTempo(&manager, 90);
    // The integer division cuts 9500 / 80 down to 118.
    EXPECT_EQ(pRubato->GetPermill(), ((90 - 80) * 1000 - 500) / 80);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_TEMPO_RUBATO_PROPERTIES);
    // 300 and 10 lie far outside 15 percent of the base 80, so the stored deviation stops at 150
    // and at -150.
    pRubato->ChangeTempo(&manager, 300);
    EXPECT_EQ(pRubato->GetPermill(), 150);
    pRubato->ChangeTempo(&manager, 10);
    EXPECT_EQ(pRubato->GetPermill(), -150);
    // One undo takes back just the change to 10, so every ChangeTempo above is a step of its own.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pRubato->GetPermill(), 150);

    // A base of 0 takes no change.
    pEarlier->SetValues(3, 0, 0, 1);
    // The deviation is a share of the base, so with a base of 0 there is nothing to divide by; the
    // 150 stays and the resulting tempo is 0.
    pRubato->ChangeTempo(&manager, 96);
    EXPECT_EQ(pRubato->GetPermill(), 150);
    EXPECT_EQ(pRubato->GetTempo(), 0);
}

TEST_F(TempoScoreTest, TempoWordsTakeTheirSettingsAndATempoTheScoresTempo)
{
    CTempoSymbolChunk* pATempo = Place<CTempoSymbolChunk>(Measure(0, 0), 0x1000, 60, CTempoSymbolChunk::codeATempo);
    // The word's own value is 0, and GetTempo then falls back to the score's tempo.
    EXPECT_EQ(pATempo->GetTempoValue(), 0);
    EXPECT_EQ(pATempo->GetTempo(), 100);
    // A dotted eighth has the factor 0x3000, so 120 of them make 120 * 0.75 = 90 quarters per
    // minute.
    score.ApplyDefaultTempo(5, 1, 120);
    EXPECT_EQ(pATempo->GetTempo(), 90);
    EXPECT_EQ(pATempo->GetWidth(), 6);
    EXPECT_EQ(pATempo->GetToolId(), TOOL_A_TEMPO);

    struct Case {
        int nCode, nKind, nTempo, nWidth;
    };
    // Codes are limited to kinds 1 to 9: -2 becomes 1 and 12 becomes 9, which has no tempo of its
    // own and so reports 0.
    for (const Case& c : {Case{-2, 1, 60, 5}, Case{4, 4, 90, 7}, Case{8, 8, 210, 10}, Case{12, 9, 0, 6}}) {
        const CTempoSymbolChunk word(61, c.nCode);
        EXPECT_EQ(word.GetKind(), c.nKind) << c.nCode;
        EXPECT_EQ(word.GetTempoValue(), c.nTempo) << c.nCode;
        EXPECT_EQ(word.GetWidth(), c.nWidth) << c.nCode;
    }
}

// New symbols take their values from the internal settings the property dialogs write, never from a
// visible item of the same id.
TEST(NewSymbolSettings, AreReadFromTheInternalSet)
{
    page_test::SettingsScope settings;
    // The visible items get a 7 that no expectation below accepts, so a value read from the wrong
    // set shows up at once.
    for (UINT nId : {1030u, 1047u, 1048u, 1051u, 1057u, 1282u})
        settings.SetInt(nId, 7);
    settings.SetInternalInt(1057, 132);
    settings.SetInternalInt(1047, 90);
    settings.SetInternalInt(1048, 170);
    settings.SetInternalInt(1051, 95);
    settings.SetInternalInt(1030, 5);
    EXPECT_EQ(CTempoSymbolChunk(62, CTempoSymbolChunk::codeAllegro).GetTempoValue(), 132);
    EXPECT_EQ(CAccelerandoChunkData(63, CAccelerandoChunkData::kindAccelerando).GetBeginEndValues(),
              (tagBeginEndValues{90, 170}));
    // Setting 1052 is not stored: its factory value.
    EXPECT_EQ(CAccelerandoChunkData(64, CAccelerandoChunkData::kindRitenuto).GetBeginEndValues(),
              (tagBeginEndValues{95, 50}));
    EXPECT_EQ(CTrillChunkData(65).GetPermutationLevel(), 5);
    // The visible item 1282 holds 7 at this point, so a TRUE here would mean it had been read.
    EXPECT_FALSE(IsMidiTimeInTicks());
    settings.SetInternalInt(1282, 1);
    EXPECT_TRUE(IsMidiTimeInTicks());
}

TEST_F(TempoScoreTest, DeletingATempoWordOrMarkIsUndoneWithItsValues)
{
    CTempoSymbolChunk* pWord = Place<CTempoSymbolChunk>(Measure(0, 0), 0x1000, 70, 3);
    pWord->ChangeTempoValue(nullptr, 77);
    CMeasureChunk::SetUncommonNameUndoable(pWord, nullptr, "Adagio molto");
    CMeasureChunk::SetHidden(pWord, nullptr, TRUE);
    EXPECT_TRUE(pWord->Delete(&manager));
    // From here on the word is looked up by its id, and pWord is not used again after the
    // deletion.
    EXPECT_EQ(Measure(0, 0)->FindChunkById(70), nullptr);
    ASSERT_EQ(history.Undo(), 1);
    const auto* pWordBack = TagCast<CTempoSymbolChunk>(Measure(0, 0)->FindChunkById(70));
    ASSERT_NE(pWordBack, nullptr);
    EXPECT_EQ(pWordBack->GetTempoValue(), 77);
    EXPECT_EQ(pWordBack->GetUncommonName(), CString("Adagio molto"));
    // The width follows the uncommon name, which has 12 characters, so this also proves that the
    // name was back before the width was asked for.
    EXPECT_EQ(pWordBack->GetWidth(), 12);
    EXPECT_TRUE(pWordBack->IsHidden());

    CTempoMarkChunk* pMark = Place<CTempoMarkChunk>(Measure(1, 2), 0x3000, 71);
    pMark->SetValues(5, 1, 144, 1);
    EXPECT_TRUE(pMark->Delete(&manager));
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_REMOVE_TEMPO_MARK);
    ASSERT_EQ(history.Undo(), 1);
    const auto* pMarkBack = TagCast<CTempoMarkChunk>(Measure(1, 2)->FindChunkById(71));
    ASSERT_NE(pMarkBack, nullptr);
    EXPECT_EQ(pMarkBack->GetMarkValues(), (tagTempoMarkValues{5, 1, 144, 1}));
}

TEST_F(TempoScoreTest, ScoreWideTempoEditsAreOneStepEach)
{
    CTempoSymbolChunk* pLento = Place<CTempoSymbolChunk>(Measure(0, 0), 0x1000, 80, 1);
    CTempoSymbolChunk* pOther = Place<CTempoSymbolChunk>(Measure(1, 1), 0x1000, 81, 1);
    CTempoSymbolChunk* pLargo = Place<CTempoSymbolChunk>(Measure(1, 2), 0x1000, 82, 2);
    score.SetTempoSymbolValues(&manager, 1, 50);
    EXPECT_EQ(pLento->GetTempoValue(), 50);
    EXPECT_EQ(pOther->GetTempoValue(), 50);
    // Kind 2 keeps its 70: the edit reaches the words of kind 1 on both staves and in different
    // systems, but no other kind.
    EXPECT_EQ(pLargo->GetTempoValue(), 70);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_TEMPO_PROPERTIES);

    Place<CTempoRubatoChunk>(Measure(0, 1), 0x2000, 83);
    Place<CTempoRubatoChunk>(Measure(1, 2), 0x2000, 84);
    EXPECT_TRUE(score.RemoveRubatoMarks(&manager));
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_EDIT_TEMPO);
    EXPECT_EQ(Measure(0, 1)->FindChunkById(83), nullptr);
    EXPECT_EQ(Measure(1, 2)->FindChunkById(84), nullptr);
    // With no rubato left the call reports FALSE and must leave no empty step, or the undo count
    // further down would be off by one.
    EXPECT_FALSE(score.RemoveRubatoMarks(&manager));

    CTempoMarkChunk* pSlow = Place<CTempoMarkChunk>(Measure(0, 2), 0x1000, 85);
    CTempoMarkChunk* pFast = Place<CTempoMarkChunk>(Measure(0, 2), 0x3000, 86);
    pSlow->SetValues(4, 0, 60, 1);
    pFast->SetValues(4, 0, 120, 1);
    // Scaling by 0.5 draws the tempos together: a gap of 60 beats shrinks to 31.
    EXPECT_TRUE(score.ScaleTempoMarks(&manager, 0.5));
    EXPECT_EQ(pSlow->GetBeatsPerMinute(), 75);
    EXPECT_EQ(pFast->GetBeatsPerMinute(), 106);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pSlow->GetBeatsPerMinute(), 60);
    EXPECT_EQ(pFast->GetBeatsPerMinute(), 120);
    // The undos run back through the steps in turn: the scaling, the removal of both rubatos, then
    // the two word values set by one call.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_NE(Measure(1, 2)->FindChunkById(84), nullptr);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pLento->GetTempoValue(), 60);
}

TEST_F(TempoScoreTest, InsertedMarksTakeTheirIdsAndATruncatedDeviationAndMoveByTime)
{
    // The open operation gathers the three inserts, which is why a single undo empties both
    // measures.
    manager.BeginOperation(44090);
    CTempoRubatoChunk* pRubato = CTempoRubatoChunk::Insert(&manager, Measure(0, 0), 0x1000, 90, -12.7);
    CTempoMarkChunk* pMark = CTempoMarkChunk::Insert(&manager, Measure(0, 0), 0x2000, 91);
    CTempoSymbolChunk* pWord = CTempoSymbolChunk::Insert(&manager, Measure(0, 1), 2, 0x3000, 92);
    manager.EndOperation();
    ASSERT_NE(pRubato, nullptr);
    ASSERT_NE(pMark, nullptr);
    ASSERT_NE(pWord, nullptr);
    EXPECT_EQ(pRubato->GetObjectId(), 90);
    // The fraction is cut off towards zero, so -12.7 becomes -12 and not -13.
    EXPECT_EQ(pRubato->GetPermill(), -12);
    EXPECT_EQ(pWord->GetTempoValue(), 70);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(Measure(0, 0)->GetChunks().empty());
    EXPECT_TRUE(Measure(0, 1)->GetChunks().empty());
    ASSERT_EQ(history.Redo(), 1);
    // After undo and redo the chunks are fetched again by the ids given at insertion; the pointers
    // from Insert are not to be relied on.
    pRubato = TagCast<CTempoRubatoChunk>(Measure(0, 0)->FindChunkById(90));
    ASSERT_NE(pRubato, nullptr);
    EXPECT_EQ(pRubato->GetPermill(), -12);

    // Without MIDI bars a move by time stays in the measure, at the time's
    // place: half the bar is half the measure.
    pMark = TagCast<CTempoMarkChunk>(Measure(0, 0)->FindChunkById(91));
    ASSERT_NE(pMark, nullptr);
    const int nHalf = static_cast<int>(Measure(0, 0)->GetLength() / 2);
    pMark->MoveToTime(nullptr, nullptr, nHalf);
    EXPECT_EQ(pMark->GetMeasure(), Measure(0, 0));
    EXPECT_EQ(pMark->GetPosition(), Measure(0, 0)->TimeToPosition(static_cast<DWORD>(nHalf)));
}

} // namespace
} // namespace tv
