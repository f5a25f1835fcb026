#include "Score/TabulatureNoteChunk.h"

#include "../Undo/UndoTestModel.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/ScoreToMidi.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/TablatureStrings.h"
#include "Score/TabulatureStemChunk.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace tv {
namespace {

using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;

scoretest::TestHotSpot StringHandle()
{
    return scoretest::TestHotSpot(CTabulatureNoteChunk::HOT_SPOT_STRING);
}

// One tablature chord on a six-line staff of default tuning
// (52 57 62 67 71 76).
class TabulatureNoteTest : public testing::Test {
protected:
    TabulatureNoteTest()
    {
        grid.Measure(0, 0)->SetParamRecorded(nullptr, CMeasure::paramStaffLineCount, 6);
        CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1000, 3);
        auto pStem = std::make_unique<CTabulatureStemChunk>(31, QUARTER);
        pStem->SetVoiceSlot(0);
        EXPECT_TRUE(pStem->AttachToVerticalEvent(pEvent));
        stem = pStem.release();
    }

    CTabulatureNoteChunk* Fret(int nString, int nFret)
    {
        manager.BeginOperation(0);
        CTabulatureNoteChunk* pHead = CTabulatureNoteChunk::Create(&manager, stem, nString);
        pHead->ChangeParam(&manager, CTabulatureNoteChunk::paramFret, nFret);
        manager.EndOperation();
        return pHead;
    }
    // The staff position word of a step above the bottom line.
    int Word(int nSteps) const { return MakeStaffPosition(grid.Measure(0, 0)->GetBottomStep() + nSteps, 0); }

    // Outlives the chunks, which withdraw their items when they go.
    CDisplayItemPool itemPool;
    TestGrid grid{1, 2};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    CTabulatureStemChunk* stem = nullptr;
};

TEST_F(TabulatureNoteTest, TypedDigitsFormTheFret)
{
    CTabulatureNoteChunk* pHead = Fret(2, 0);
    for (int nDigit : {1, 2})
        pHead->TypeDigit(&manager, nDigit);
    EXPECT_EQ(pHead->GetFret(), 12);
    pHead->TypeDigit(&manager, 3);
    EXPECT_EQ(pHead->GetFret(), 23);
    pHead->EraseDigit(&manager);
    EXPECT_EQ(pHead->GetFret(), 2);
    // At the start of entry the digit replaces the fret.
    pHead->SetEntryState(CTabulatureNoteChunk::entryStart);
    pHead->TypeDigit(&manager, 7);
    EXPECT_EQ(pHead->GetFret(), 7);
    EXPECT_EQ(pHead->GetMidiKey(FALSE), 62 + 7);
}

TEST_F(TabulatureNoteTest, AKeyGoesToTheFirstStringThatCanPlayIt)
{
    CTabulatureNoteChunk* pHead = Fret(5, 0);
    // String 5 first (fret -12 does not fit), then string 0 at fret 12.
    manager.BeginOperation(0);
    pHead->SetMidiKey(64, &manager);
    manager.EndOperation();
    EXPECT_EQ(pHead->GetString(), 0);
    EXPECT_EQ(pHead->GetFret(), 12);
    manager.BeginOperation(0);
    pHead->SetMidiKey(66, &manager);
    manager.EndOperation();
    EXPECT_EQ(pHead->GetString(), 0);
    EXPECT_EQ(pHead->GetFret(), 14);
    // No string reaches it with 0 .. 24 frets: nothing changes.
    manager.BeginOperation(0);
    pHead->SetMidiKey(30, &manager);
    manager.EndOperation();
    manager.BeginOperation(0);
    pHead->SetMidiKey(101, &manager);
    manager.EndOperation();
    EXPECT_EQ(pHead->GetString(), 0);
    EXPECT_EQ(pHead->GetFret(), 14);
}

TEST_F(TabulatureNoteTest, EachFretNumberIsAnItemOnItsStringThatTakesItsHandle)
{
    CTabulatureNoteChunk* pLow = Fret(0, 3);
    CTabulatureNoteChunk* pHigh = Fret(4, 12);
    std::vector<int> items;
    const int nSpacing = 160;
    stem->AddHitAreas(itemPool, nSpacing, 1000, items);
    ASSERT_EQ(items.size(), 3u) << "the chord's band, then one item per fret number";
    const int x = itemPool.GetItem(items[0])->GetValue();
    const int a = nSpacing * 9 / 8 * 3 / 4;
    for (size_t i = 1; i < items.size(); ++i) {
        const CDisplayItem* pItem = itemPool.GetItem(items[i]);
        const auto* pFret = static_cast<const CTabulatureNoteChunk*>(pItem->GetChunk());
        ASSERT_TRUE(pFret == pLow || pFret == pHigh);
        const int nWord = Word(2 * pFret->GetString());
        EXPECT_EQ(pItem->GetLeft(), x - a);
        EXPECT_EQ(pItem->GetRight(), x + a);
        EXPECT_EQ(pItem->GetTop(), nWord - 256);
        EXPECT_EQ(pItem->GetBottom(), nWord + 256);
        // The string handle stands at the item's middle.
        scoretest::TestHotSpotPool spots;
        std::vector<int> slots;
        const CLayoutCell cell(pItem->GetLeft(), pItem->GetRight(), pItem);
        pItem->GetChunk()->AddHotSpots(spots, slots, &cell);
        ASSERT_EQ(spots.made.size(), 1u);
        EXPECT_EQ(spots.made[0].x, x);
        EXPECT_EQ(spots.made[0].nValue, nWord);
        pItem->GetChunk()->RemoveHotSpot(slots[0], FALSE);
    }
}

TEST_F(TabulatureNoteTest, DraggingMovesToTheNextStringKeepingTheKey)
{
    struct Case {
        int nString, nFret;
        int nDraggedSteps; // from the string's line
        int nOtherString;  // -1: none
        int nString2, nFret2, nOtherString2, nOtherFret2;
    };
    const Case cases[] = {
        {2, 5, 1, -1, 2, 5, 0, 0},   // one step: nothing
        {2, 5, 2, -1, 3, 0, 0, 0},   // two up: key 67 on the open string 3
        {2, 5, -2, -1, 1, 10, 0, 0}, // two down
        {2, 0, 2, -1, 2, 0, 0, 0},   // fret -5 on string 3: nothing
        {5, 3, 2, -1, 5, 3, 0, 0},   // no string above the top one
        {0, 3, -2, -1, 0, 3, 0, 0},  // none below the lowest
        {2, 7, 2, 3, 3, 2, 2, 5},    // the one on string 3 (key 67) swaps to 2
        {3, 2, -2, 2, 3, 2, 2, 0},   // key 62 would need fret -5 on string 3: nothing
    };
    for (const Case& c : cases) {
        CTabulatureNoteChunk* pHead = Fret(c.nString, c.nFret);
        CTabulatureNoteChunk* pOther = c.nOtherString >= 0 ? Fret(c.nOtherString, 0) : nullptr;
        manager.BeginOperation(0);
        pHead->MoveToX(StringHandle(), 0, Word(2 * c.nString + c.nDraggedSteps), &manager);
        manager.EndOperation();
        EXPECT_EQ(pHead->GetString(), c.nString2) << c.nString << " " << c.nDraggedSteps;
        EXPECT_EQ(pHead->GetFret(), c.nFret2) << c.nString << " " << c.nDraggedSteps;
        if (pOther != nullptr) {
            EXPECT_EQ(pOther->GetString(), c.nOtherString2);
            EXPECT_EQ(pOther->GetFret(), c.nOtherFret2);
            pOther->Delete(nullptr);
        }
        pHead->Delete(nullptr);
    }
}

TEST_F(TabulatureNoteTest, AFretNumberBeyondTheTuningSoundsItsFretAlone)
{
    CTabulatureNoteChunk* pHead = Fret(5, 4);
    pHead->ChangeParam(nullptr, CTabulatureNoteChunk::paramString, 200);
    EXPECT_EQ(pHead->GetMidiKey(FALSE), 4);
}

TEST_F(TabulatureNoteTest, StepsBelowTheStaffCreateNothing)
{
    const int nBottom = grid.Measure(0, 0)->GetBottomStep();
    manager.BeginOperation(0);
    EXPECT_EQ(CTabulatureNoteChunk::CreateAtStep(&manager, stem, MakePitchPosition(nBottom - 2)), nullptr);
    CTabulatureNoteChunk* pHead = CTabulatureNoteChunk::CreateAtStep(&manager, stem, MakePitchPosition(nBottom + 4));
    manager.EndOperation();
    ASSERT_NE(pHead, nullptr);
    EXPECT_EQ(pHead->GetString(), 2);
    EXPECT_EQ(stem->GetHeadCount(), 1);
    EXPECT_EQ(CTabulatureNoteChunk::Create(nullptr, stem, 1), nullptr);
}

TEST_F(TabulatureNoteTest, DeletingTheLastFretNumberTakesTheEvent)
{
    CTabulatureNoteChunk* pFirst = Fret(1, 3);
    CTabulatureNoteChunk* pSecond = Fret(4, 5);
    const size_t nChunks = grid.Measure(0, 0)->GetChunks().size();
    EXPECT_TRUE(pFirst->Delete(&manager));
    EXPECT_EQ(stem->GetHeadCount(), 1);
    EXPECT_TRUE(pSecond->Delete(&manager));
    EXPECT_EQ(grid.Measure(0, 0)->GetChunks().size(), nChunks - 1);
}

// Keys 52 57 62 on the default tuning take the open strings, a chord of
// seven loses the highest, and keys the staff cannot sound go before it;
// undo brings every fret number back.
TEST_F(TabulatureNoteTest, StringsFollowTheKeysAndSurplusFretNumbersGo)
{
    const auto place = [&](std::initializer_list<int> keys) {
        while (stem->GetHeadCount() > 0)
            stem->GetHead(0)->DeleteFromChord(nullptr);
        // A key below the open strings stands on string 6, which the
        // tuning lacks and which sounds its fret alone.
        for (int nKey : keys) {
            CTabulatureNoteChunk* pHead = stem->CreateHead(grid.counter.Next());
            if (nKey < 52)
                pHead->ChangeParam(nullptr, CTabulatureNoteChunk::paramString, 6);
            pHead->ChangeParam(nullptr, CTabulatureNoteChunk::paramFret, nKey < 52 ? nKey : nKey - 52);
        }
    };
    const auto keysAndStrings = [&] {
        std::vector<std::pair<int, int>> result;
        for (int i = 0; i < stem->GetHeadCount(); ++i)
            result.emplace_back(stem->GetHead(i)->GetMidiKey(FALSE), stem->GetHead(i)->GetString());
        return result;
    };
    using Result = std::vector<std::pair<int, int>>;

    place({62, 52, 57});
    AssignTablatureStrings(nullptr, stem, 0);
    EXPECT_EQ(keysAndStrings(), (Result{{62, 2}, {52, 0}, {57, 1}}));
    EXPECT_EQ(stem->GetLowestFret(), CTabulatureStemChunk::NO_FRET);

    place({52, 57, 62, 67, 71, 76, 81});
    manager.BeginOperation(0);
    AssignTablatureStrings(&manager, stem, 0);
    manager.EndOperation();
    EXPECT_EQ(keysAndStrings(), (Result{{52, 0}, {57, 1}, {62, 2}, {67, 3}, {71, 4}, {76, 5}}));
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(stem->GetHeadCount(), 7);

    // 40 lies below the lowest open string: it goes first.
    place({40, 52, 57, 62, 67, 71, 76});
    AssignTablatureStrings(nullptr, stem, 0);
    EXPECT_EQ(keysAndStrings(), (Result{{52, 0}, {57, 1}, {62, 2}, {67, 3}, {71, 4}, {76, 5}}));

    // A staff without lines has no strings: nothing is lost.
    grid.Measure(0, 0)->SetParamRecorded(nullptr, CMeasure::paramStaffLineCount, 0);
    place({40, 52});
    AssignTablatureStrings(nullptr, stem, 0);
    EXPECT_EQ(stem->GetHeadCount(), 2);
}

// A note no string can play with a fret of 0 or more keeps its string
// and fret, and so its key, where the cheapest placement would give it a
// negative fret; the record gives back what it holds.
TEST_F(TabulatureNoteTest, ANoteNoStringCanPlayKeepsItsPlaceAndKey)
{
    // Below every string: the tuning lacks string 6, which sounds its fret.
    CTabulatureNoteChunk* pLow = Fret(6, 40);
    ASSERT_EQ(pLow->GetMidiKey(FALSE), 40);
    AssignTablatureStrings(nullptr, stem, 0);
    EXPECT_EQ(pLow->GetString(), 6);
    EXPECT_EQ(pLow->GetFret(), 40);
    EXPECT_EQ(pLow->GetMidiKey(FALSE), 40);

    CLoadedObjects objects;
    ASSERT_TRUE(scoretest::ReadBackLinked(*stem, objects));
    const auto* pRead = TagCast<CTabulatureStemChunk>(objects.GetObjects().front());
    ASSERT_NE(pRead, nullptr);
    ASSERT_EQ(pRead->GetHeadCount(), 1);
    EXPECT_EQ(pRead->GetHead(0)->GetString(), 6);
    EXPECT_EQ(pRead->GetHead(0)->GetFret(), 40);
    EXPECT_EQ(pRead->GetHead(0)->GetMidiKeyCache(), 40);

    // A semitone above the lowest string: no higher string plays it once
    // 52 holds string 0. The one that fits is placed, the other stays.
    pLow->DeleteFromChord(nullptr);
    CTabulatureNoteChunk* pE = Fret(0, 0);
    CTabulatureNoteChunk* pF = Fret(0, 1);
    AssignTablatureStrings(nullptr, stem, 0);
    EXPECT_EQ(pE->GetMidiKey(FALSE), 52);
    EXPECT_EQ(pF->GetMidiKey(FALSE), 53);
    EXPECT_EQ(pF->GetString(), 0);
}

// Fret and string go into one unsigned byte of the record each: a value
// it cannot hold is refused and the fret number sounds as before.
TEST_F(TabulatureNoteTest, AFretOrStringTheRecordCannotHoldIsRefused)
{
    CTabulatureNoteChunk* pHead = Fret(1, 3);
    for (const int nValue : {-1, -12, 256}) {
        SCOPED_TRACE(nValue);
        pHead->ChangeParam(nullptr, CTabulatureNoteChunk::paramFret, nValue);
        pHead->ChangeParam(nullptr, CTabulatureNoteChunk::paramString, nValue);
        EXPECT_EQ(pHead->GetFret(), 3);
        EXPECT_EQ(pHead->GetString(), 1);
        EXPECT_EQ(pHead->GetMidiKey(FALSE), 60);
    }
    pHead->ChangeParam(nullptr, CTabulatureNoteChunk::paramFret, 255);
    EXPECT_EQ(pHead->GetFret(), 255);
}

// The measure of the chord is mirrored by a MIDI measure: fret numbers
// are played by notes that follow their key and velocity and go with them.
class TabulatureMidiTest : public TabulatureNoteTest {
protected:
    TabulatureMidiTest()
    {
        // As after the score's MIDI model is built, new heads get their notes.
        EnableScoreMidiSync();
        CMidiPart* pPart = midi.AddPart(0);
        pPart->SyncWith(&grid.part);
        for (int k = 0; k < 2; ++k)
            pPart->AddBar(900 + k, k, FALSE)->SyncWith(grid.System(k));
        auto pOwned = std::make_unique<CMidiTrack>(800, FALSE);
        CMidiTrack* pTrack = pOwned.get();
        pPart->AppendTrack(std::move(pOwned));
        pTrack->SyncWith(grid.Staff(0));
        for (int k = 0; k < 2; ++k) {
            pTrack->AppendMeasure(std::make_unique<CMidiMeasure>(700 + k), pPart->GetBarByIndex(k));
            pTrack->GetMeasureByIndex(k)->SyncWith(grid.Measure(0, k));
        }
    }
    int CountNotes() const
    {
        const CMidiMeasure* pMeasure = grid.Measure(0, 0)->GetMidiMeasure();
        int nCount = 0;
        for (int i = 0; i < pMeasure->GetEventCount(); ++i)
            nCount += CMidiNote::Matches(*pMeasure->GetEvent(i)) ? 1 : 0;
        return nCount;
    }

    ~TabulatureMidiTest() override
    {
        if (!m_bSynced)
            DisableScoreMidiSync();
    }

    const BOOL m_bSynced = IsScoreMidiSyncEnabled();
    CMidi midi;
};

TEST_F(TabulatureMidiTest, FretNumbersArePlayedByTheirNotes)
{
    CTabulatureNoteChunk* pHead = Fret(2, 3);
    CMidiNote* pNote = pHead->GetMidiNote();
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pNote->GetNoteChunk(), pHead);
    EXPECT_EQ(pNote->GetMeasure(), grid.Measure(0, 0)->GetMidiMeasure());
    EXPECT_EQ(pNote->GetKey(), 62 + 3);
    EXPECT_EQ(pNote->GetVelocity(), CNoteBaseChunk::DEFAULT_VELOCITY);
    pHead->TypeDigit(&manager, 5);
    manager.BeginOperation(0);
    pHead->SetVelocity(&manager, 60);
    manager.EndOperation();
    EXPECT_EQ(pNote->GetKey(), 62 + 35);
    EXPECT_EQ(pNote->GetVelocity(), 60);
    EXPECT_EQ(CountNotes(), 1);

    // Deleted and brought back, the fret number has one note again.
    Fret(4, 0);
    EXPECT_EQ(CountNotes(), 2);
    const int nHeadId = pHead->GetObjectId();
    EXPECT_TRUE(pHead->Delete(&manager));
    EXPECT_EQ(CountNotes(), 1);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(CountNotes(), 2);
    auto* pBack = TagCast<CTabulatureNoteChunk>(stem->FindChildById(nHeadId));
    ASSERT_NE(pBack, nullptr);
    ASSERT_NE(pBack->GetMidiNote(), nullptr);
    EXPECT_EQ(pBack->GetMidiNote()->GetKey(), 62 + 35);
    EXPECT_EQ(pBack->GetMidiNote()->GetVelocity(), 60);
}

} // namespace
} // namespace tv
