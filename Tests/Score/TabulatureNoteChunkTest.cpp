#include "Score/TabulatureNoteChunk.h"

#include "../Undo/UndoTestModel.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/TabulatureStemChunk.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;

class StringHandle : public IHotSpot {
public:
    int GetSubKind() const override { return CTabulatureNoteChunk::HOT_SPOT_STRING; }
};

// One tablature chord on a six-line staff of default tuning
// (52 57 62 67 71 76).
class TabulatureNoteTest : public testing::Test {
protected:
    TabulatureNoteTest()
    {
        grid.Measure(0, 0)->SetParam(CMeasure::paramStaffLineCount, 6);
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
    pHead->SetParam(CTabulatureNoteChunk::paramString, 200);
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

} // namespace
} // namespace tv
