/*
 * Checks what a dynamics symbol stores for itself and what it hands on to the staff. The first
 * tests work on single symbols: volume, code range, width, and what survives a write to a record
 * and a read back. The DynamicsChainTest cases place symbols and events on one staff and check
 * that each event points to the symbol in effect at its position, and each measure to those at its
 * start and end. Those links have to be rebuilt whenever a symbol is inserted, deleted, copied, or
 * brought back by undo or redo.
 */
#include "Score/DynaSymbolChunk.h"

#include "../Undo/UndoTestModel.h"
#include "MidiShadow.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Score/NoteChunk.h"
#include "Score/StaffPositionWord.h"
#include "ScorePageTestSupport.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <set>

namespace tv {
namespace {

using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;

// The volume comes from the settings just once, at construction: mf gives 80 at first and 85 after
// the setting changes. Reading a record restores the stored number instead. The 77 differs from
// both, so it can only have come from the record.
TEST(DynaSymbolChunk, ANewSymbolTakesTheVolumeOfItsCodesSettingAndALoadedOneKeepsItsOwn)
{
    CDynaSymbolChunk mf(1, CDynaSymbolChunk::codeMF);
    EXPECT_EQ(mf.GetVolume(), 80);
    EXPECT_EQ(mf.GetToolId(), TOOL_MEZZOFORTE);
    // With a null manager the volume changes directly and no undo step is recorded. The later
    // tests use the same form.
    mf.RecordVolume(nullptr, 77);
    const std::vector<BYTE> body = scoretest::RecordBody(mf);

    page_test::SettingsScope settings;
    settings.SetInt(1038, 85);
    EXPECT_EQ(CDynaSymbolChunk(2, CDynaSymbolChunk::codeMF).GetVolume(), 85);
    std::unique_ptr<CScoreObject> pRead = scoretest::ReadRecord(CDynaSymbolChunk::TAG, 3, body);
    const auto* pLoaded = TagCast<CDynaSymbolChunk>(pRead.get());
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(pLoaded->GetKind(), CDynaSymbolChunk::codeMF);
    EXPECT_EQ(pLoaded->GetVolume(), 77);
}

TEST(DynaSymbolChunk, CodesOutsideTheTableAreClampedWhenMadeAndKeptButDrawnAsNothingWhenRead)
{
    // The constructor forces the code into the table's range: 40 becomes the last code, fp, and -3
    // becomes 0.
    EXPECT_EQ(CDynaSymbolChunk(1, 40).GetKind(), CDynaSymbolChunk::codeFP);
    EXPECT_EQ(CDynaSymbolChunk(1, -3).GetKind(), 0);

    CDynaSymbolChunk symbol(4, CDynaSymbolChunk::codeFF);
    // SetKind doesn't clamp as the constructor does, which makes it the way to get an out-of-range
    // code into a record.
    symbol.SetKind(40);
    std::unique_ptr<CScoreObject> pRead =
        scoretest::ReadRecord(CDynaSymbolChunk::TAG, 4, scoretest::RecordBody(symbol));
    auto* pLoaded = TagCast<CDynaSymbolChunk>(pRead.get());
    ASSERT_NE(pLoaded, nullptr);
    pLoaded->PostLoad();
    EXPECT_EQ(pLoaded->GetKind(), 40);
    EXPECT_STREQ(CDynaSymbolChunk::GetLetters(40), "");
    EXPECT_STREQ(CDynaSymbolChunk::GetLetters(-1), "");
    // A code without letters still needs a tool id, and the forte tool is the fallback.
    EXPECT_EQ(pLoaded->GetToolId(), TOOL_FORTE);
    // The width of the code it was written with stays.
    EXPECT_EQ(pLoaded->GetWidth(), 2);
}

TEST(DynaSymbolChunk, AnOwnTextSetsTheWidthUntilItIsCleared)
{
    CDynaSymbolChunk symbol(1, CDynaSymbolChunk::codeMP);
    EXPECT_EQ(symbol.GetWidth(), 3);
    // The last letter takes two bytes in UTF-8. A width of 7 therefore counts characters; counting
    // bytes would give 8.
    CMeasureChunk::SetUncommonNameUndoable(&symbol, nullptr, "subito\xC3\xA9");
    EXPECT_EQ(symbol.GetWidth(), 7);
    // An empty string removes the own text, so the width returns to the 3 that belongs to the mp
    // code.
    CMeasureChunk::SetUncommonNameUndoable(&symbol, nullptr, CString());
    EXPECT_EQ(symbol.GetWidth(), 3);
}

// A staff of seven measures whose dynamics the staff chains.
class DynamicsChainTest : public testing::Test {
protected:
    // Symbols and events draw their ids from the same counter, so no two objects placed by these
    // helpers share an id.
    CDynaSymbolChunk* Symbol(int nMeasure, int nPosition, int nCode)
    {
        return scoretest::Place<CDynaSymbolChunk>(grid.Measure(0, nMeasure), nPosition, m_nNextId++, nCode);
    }
    CVerticalEventChunk* Event(int nMeasure, int nPosition)
    {
        return PlaceEvent(grid.Measure(0, nMeasure), nPosition, m_nNextId++, {QUARTER});
    }
    // Merges both of the symbol's measure lists into a set of staff indices, so a measure found in
    // both counts once and the order of the lists doesn't matter.
    std::set<int> GovernedMeasures(const CDynaSymbolChunk* pSymbol) const
    {
        std::set<int> indices;
        for (int nWhich : {CDynaSymbolChunk::measuresStarting, CDynaSymbolChunk::measuresEnding}) {
            for (const CMeasure* pMeasure : pSymbol->GetMeasures(nWhich))
                indices.insert(pMeasure->GetIndexInStaff());
        }
        return indices;
    }

    // Members are built in the order they are declared, and each of these takes the address of
    // ones above it, so the order has to stay.
    TestGrid grid{1, 7};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    int m_nNextId = 1;
};

TEST_F(DynamicsChainTest, EachMeasureAndEventLearnsTheSymbolInEffect)
{
    // Measure 0: pp and f with events before, between and after them;
    // measure 2 (the third): mf, which the sixth measure's p ends.
    CVerticalEventChunk* pBefore = Event(0, 0x0800);
    CDynaSymbolChunk* pPP = Symbol(0, 0x1000, CDynaSymbolChunk::codePP);
    CVerticalEventChunk* pBetween = Event(0, 0x2000);
    CDynaSymbolChunk* pF = Symbol(0, 0x5000, CDynaSymbolChunk::codeF);
    CVerticalEventChunk* pAfter = Event(0, 0x6000);
    CVerticalEventChunk* pSecond = Event(1, 0x1000);
    CDynaSymbolChunk* pMF = Symbol(2, 0x4000, CDynaSymbolChunk::codeMF);
    CVerticalEventChunk* pFourth = Event(3, 0x1000);
    // The p stands at 0x2000, behind the event at 0x1000 in the same measure, so that event still
    // belongs to mf.
    CDynaSymbolChunk* pP = Symbol(5, 0x2000, CDynaSymbolChunk::codeP);
    CVerticalEventChunk* pSixth = Event(5, 0x1000);
    // One call links the whole staff, after all symbols and events are in place.
    grid.Staff(0)->ChainDynamics();

    struct Case {
        const char* pName;
        const CVerticalEventChunk* pEvent;
        const CDynaSymbolChunk* pExpected;
    };
    for (const Case& c : {Case{"before pp", pBefore, nullptr}, Case{"between", pBetween, pPP},
                          Case{"after f", pAfter, pF}, Case{"next measure", pSecond, pF},
                          Case{"under mf", pFourth, pMF}, Case{"before p", pSixth, pMF}})
        EXPECT_EQ(c.pEvent->GetDynamics(), c.pExpected) << c.pName;

    // A measure's end symbol is the next measure's start symbol, so the second row is the first
    // shifted by one. The rows differ at index k only where measure k holds a symbol: measures 0,
    // 2 and 5.
    const CDynaSymbolChunk* starts[] = {nullptr, pF, pF, pMF, pMF, pMF, pP};
    const CDynaSymbolChunk* ends[] = {pF, pF, pMF, pMF, pMF, pP, pP};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(grid.Measure(0, k)->GetStartDynamic(), starts[k]) << k;
        EXPECT_EQ(grid.Measure(0, k)->GetEndDynamic(), ends[k]) << k;
    }
    // mf governs the end of the third measure to the start of the sixth.
    EXPECT_EQ(GovernedMeasures(pMF), (std::set<int>{2, 3, 4, 5}));
    EXPECT_EQ(pMF->GetEvents(), std::vector<CVerticalEventChunk*>({pFourth, pSixth}));
    // The f at 0x5000 replaces pp before measure 0 is over, so no measure starts under pp.
    EXPECT_EQ(pPP->GetMeasures(CDynaSymbolChunk::measuresStarting).size(), 0u);

    // A volume change queues those measures again.
    scoretest::MidiShadow midi(grid, 1, 7);
    CMidiTrack& track = *midi.doc.midi.GetPart(0)->GetTrack(1);
    pMF->RecordVolume(nullptr, 95);
    EXPECT_TRUE(track.HasPendingUpdates());
    // Flushing clears the pending flag, so the next check can only be satisfied by the next volume
    // change.
    track.FlushPendingUpdates();
    pPP->RecordVolume(nullptr, 20);
    EXPECT_TRUE(track.HasPendingUpdates()) << "the end of the first measure";
    track.FlushPendingUpdates();
    // This symbol stands in no measure, so its volume change has nothing to queue.
    CDynaSymbolChunk loose(99, CDynaSymbolChunk::codeP);
    loose.RecordVolume(nullptr, 20);
    EXPECT_FALSE(track.HasPendingUpdates());

    // A note plays at its velocity scaled by the volume in effect.
    CNoteChunk* pHead = scoretest::AddHead(pFourth, 0, 500, STAFF_STEP_BOTTOM_LINE + 2);
    // The head starts with velocity 85 and its event is under mf, whose volume is now 95, which
    // gives 95. With velocity 60 the integer division 5700 / 85 gives 67.
    EXPECT_EQ(pHead->GetEffectiveVelocity(), 85 * 95 / 85);
    pHead->ChangeParam(nullptr, CNoteBaseChunk::paramVelocity, 60);
    EXPECT_EQ(pHead->GetEffectiveVelocity(), 60 * 95 / 85);
}

TEST_F(DynamicsChainTest, InsertingAndDeletingASymbolRelinksTheStaffAlsoUnderUndo)
{
    CVerticalEventChunk* pEvent = Event(1, 0x4000);
    CVerticalEventChunk* pLater = Event(4, 0x1000);
    // Insert records into an operation that the caller has opened. Delete further down is called
    // without one and leaves a named operation of its own, so the history ends up with two steps.
    manager.BeginOperation(44090);
    CDynaSymbolChunk* pSymbol =
        CDynaSymbolChunk::Insert(&manager, grid.Measure(0, 1), CDynaSymbolChunk::codeFF, 0x2000);
    manager.EndOperation();
    ASSERT_NE(pSymbol, nullptr);
    const int nId = pSymbol->GetObjectId();
    EXPECT_EQ(pSymbol->GetVolume(), 100);
    EXPECT_EQ(pEvent->GetDynamics(), pSymbol);
    EXPECT_EQ(pLater->GetDynamics(), pSymbol);
    EXPECT_EQ(grid.Measure(0, 2)->GetStartDynamic(), pSymbol);

    // These three changes pass no manager and add no steps to the history. Undoing the deletion
    // must still bring them back, so the deletion has to keep the symbol's state as it was at that
    // moment, not as it was when inserted.
    CMeasureChunk::SetUncommonNameUndoable(pSymbol, nullptr, "sempre ff");
    pSymbol->RecordVolume(nullptr, 110);
    pSymbol->SetPlacement(nullptr, 0x08800400);
    EXPECT_TRUE(pSymbol->Delete(&manager));
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_DELETE_SYMBOL);
    EXPECT_EQ(pEvent->GetDynamics(), nullptr);
    EXPECT_EQ(grid.Measure(0, 2)->GetStartDynamic(), nullptr);

    ASSERT_EQ(history.Undo(), 1);
    // The symbol is looked up by id after the undo because the restored object need not be the one
    // pSymbol pointed to.
    auto* pBack = TagCast<CDynaSymbolChunk>(grid.Measure(0, 1)->FindChunkById(nId));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetKind(), CDynaSymbolChunk::codeFF);
    EXPECT_EQ(pBack->GetPosition(), 0x2000);
    EXPECT_EQ(pBack->GetVolume(), 110);
    EXPECT_EQ(pBack->GetUncommonName(), CString("sempre ff"));
    EXPECT_EQ(pBack->GetPlacement(), 0x08800400);
    EXPECT_EQ(pEvent->GetDynamics(), pBack);
    EXPECT_EQ(pLater->GetDynamics(), pBack);

    // The second undo takes back the insertion itself, and the events lose their link again.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(grid.Measure(0, 1)->FindChunkById(nId), nullptr);
    EXPECT_EQ(pEvent->GetDynamics(), nullptr);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(pLater->GetDynamics(), grid.Measure(0, 1)->FindChunkById(nId));

    // An event placed later learns the symbol in effect where it stands.
    EXPECT_EQ(Event(1, 0x1000)->GetDynamics(), nullptr);
    EXPECT_EQ(Event(1, 0x3000)->GetDynamics(), grid.Measure(0, 1)->FindChunkById(nId));
    EXPECT_EQ(Event(2, 0x3000)->GetDynamics(), grid.Measure(0, 1)->FindChunkById(nId));
}

TEST_F(DynamicsChainTest, AVolumeChangeIsAStepOfItsOwnAndACopyTakesTextAndVolume)
{
    CDynaSymbolChunk* pSymbol = Symbol(0, 0x1000, CDynaSymbolChunk::codeP);
    // ChangeVolume opens and closes its own operation, unlike RecordVolume, so a single undo
    // returns to 60.
    pSymbol->ChangeVolume(&manager, 45);
    EXPECT_EQ(pSymbol->GetVolume(), 45);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_DYNAMIC_SYMBOL_PROPERTIES);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pSymbol->GetVolume(), 60);

    CMeasureChunk::SetUncommonNameUndoable(pSymbol, nullptr, "dolce p");
    pSymbol->RecordVolume(nullptr, 52);
    manager.BeginOperation(44090);
    // The copy lands at the source position plus the offset, 0x1000 + 0x100 = 0x1100. It also
    // relinks the target staff, so measure 4 starts under the copy.
    pSymbol->CopyToMeasure(grid.Measure(0, 3), &manager, nullptr, 0, 0x100);
    manager.EndOperation();
    ASSERT_EQ(grid.Measure(0, 3)->GetChunks().size(), 1u);
    const auto* pCopy = TagCast<CDynaSymbolChunk>(grid.Measure(0, 3)->GetChunks().front().get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetPosition(), 0x1100);
    EXPECT_EQ(pCopy->GetVolume(), 52);
    EXPECT_EQ(pCopy->GetUncommonName(), CString("dolce p"));
    EXPECT_EQ(grid.Measure(0, 4)->GetStartDynamic(), pCopy);
}

TEST(DynamicsVelocity, LooksAtTheLowByteOnly)
{
    struct Case {
        int nCode;
        int nVelocity;
    };
    // 256 + 8 has the low byte 8 and gives 90. The low byte of -1 is 255, which gives 85, the same
    // as code 16.
    const Case cases[] = {{0, 0}, {2, 0}, {13, 30}, {3, 40}, {5, 60}, {15, 75}, {7, 80},
                          {9, 100}, {12, 110}, {14, 120}, {16, 85}, {256 + 8, 90}, {-1, 85}};
    for (const Case& c : cases)
        EXPECT_EQ(GetDynamicsVelocity(c.nCode), c.nVelocity) << c.nCode;
}

} // namespace
} // namespace tv
