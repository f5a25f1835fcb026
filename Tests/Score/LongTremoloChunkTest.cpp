/*
 * Checks the tremolo that joins two neighbouring stems, from insertion through changes and undo to
 * the stored record. The tests place chords in a small grid, then call InsertTwoNoteTremolo, which
 * finds the second stem by itself, or CreateTwoNoteTremolo, which is given both. Stems and tremolo
 * refer to each other, so most checks read the link from both ends. The shared fixture supplies
 * the document, history and manager that the undo steps run through. A MIDI shadow, where a test
 * needs one, has its heads linked before the tremolo is inserted.
 */
#include "Score/LongTremoloChunk.h"
#include "MidiShadow.h"

#include "../Undo/UndoTestModel.h"
#include "Resources/ResourceIds.h"
#include "MIDI/MidiTremolo.h"
#include "Score/BeamChunk.h"
#include "Score/NoteChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::HALF;
using scoretest::PlaceEvent;
using scoretest::TestGrid;

// The tool ids run in step with the stroke count: the base tool gives 1 stroke, so base + 2 gives
// 3.
constexpr int TOOL_THREE_STROKES = TOOL_TWO_NOTE_TREMOLO_1 + 2;

// Half-note chords of voice slot 0 in the first measure of staff 0.
class TwoNoteTremoloTest : public testing::Test {
protected:
    // Gives the chord two heads at different steps so that its first and last head differ; the
    // MIDI checks depend on that. The running id is shared by events and heads, with 3000 added
    // for heads: the first call uses 1 for the event and 3002 and 3003 for its heads.
    CStemChunk* Stem(int nPosition, int nValue = HALF)
    {
        CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), nPosition, m_nNextId++, {nValue});
        AddHead(pEvent, 0, 3000 + m_nNextId++, STAFF_STEP_BOTTOM_LINE + 2);
        AddHead(pEvent, 0, 3000 + m_nNextId++, STAFF_STEP_BOTTOM_LINE + 4);
        return static_cast<CStemChunk*>(pEvent->GetVoiceChunk(0));
    }
    // Takes the stems in the order given. No manager is passed, so the beam is set up outside the
    // operations that the tests undo.
    CBeamChunkData* Beam(std::initializer_list<CStemChunk*> stems)
    {
        CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, grid.Staff(0));
        for (CStemChunk* pStem : stems)
            pBeam->AddStem(pStem);
        return pBeam;
    }

    // Declaration order matters: the document takes the grid's address, the history the
    // document's, and the manager all three, so each must be built after what it points to and
    // destroyed before it.
    TestGrid grid{1, 2};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    int m_nNextId = 1;
};

// A half note lasts 2 * 43008 = 86016; in the tremolo each of the two stems counts 43008, so
// together they fill the time of one half.
TEST_F(TwoNoteTremoloTest, EachStemOfTheTremoloCountsHalfItsLength)
{
    CStemChunk* pFirst = Stem(0x1000);
    CStemChunk* pSecond = Stem(0x4000);
    // Read before the insertion, because the same call answers half as much afterwards.
    const DWORD dwHalf = pFirst->GetDuration(TRUE);
    scoretest::MidiShadow midi(grid, 1, 2);
    midi.LinkHeads();
    CLongTremoloChunkData* pTremolo = InsertTwoNoteTremolo(&manager, pFirst, TOOL_TWO_NOTE_TREMOLO_1);
    ASSERT_NE(pTremolo, nullptr);
    for (const CStemChunk* pStem : {pFirst, pSecond}) {
        EXPECT_TRUE(pStem->HasTremolo());
        EXPECT_EQ(pStem->GetTremolo(), pTremolo);
        EXPECT_EQ(pStem->GetDuration(TRUE), dwHalf / 2);
        EXPECT_EQ(pStem->GetTremoloVoice(), 0);
        int nActual = 0, nNormal = 0;
        // Only the first number of the ratio is checked: 2 notes are played in the reduced time.
        EXPECT_TRUE(pStem->GetTimeModification(nActual, nNormal));
        EXPECT_EQ(nActual, 2);
    }
    EXPECT_EQ(dwHalf / 2, 43008u);
    EXPECT_TRUE(pFirst->IsTremoloStart());
    EXPECT_FALSE(pSecond->IsTremoloStart());
    EXPECT_EQ(pFirst->GetTremoloPartner(), pSecond);
    EXPECT_EQ(pSecond->GetTremoloPartner(), pFirst);
    EXPECT_EQ(pTremolo->GetStrokes(), 1);
    // The last head of each chord plays the alternation.
    EXPECT_TRUE(scoretest::HoldsHead(*pTremolo->GetMidiPartner(), pFirst->GetLastHead()));
    EXPECT_TRUE(scoretest::HoldsHead(*pTremolo->GetMidiPartner(), pSecond->GetLastHead()));
    EXPECT_FALSE(scoretest::HoldsHead(*pTremolo->GetMidiPartner(), pFirst->GetFirstHead()));
}

// A change made on either stem must reach the other, or the two would no longer last equally long.
// The dot goes from the first stem to the second, the new note value from the second to the first.
TEST_F(TwoNoteTremoloTest, BothStemsTakeANewValueAndDots)
{
    CStemChunk* pFirst = Stem(0x1000);
    CStemChunk* pSecond = Stem(0x4000);
    InsertTwoNoteTremolo(&manager, pFirst, TOOL_TWO_NOTE_TREMOLO_1);
    pFirst->ChangeParam(nullptr, CDurationChunk::paramDots, 1);
    EXPECT_EQ(pSecond->GetDots(), 1);
    pSecond->ChangeParam(nullptr, CDurationChunk::paramNoteValue, scoretest::WHOLE);
    EXPECT_EQ(pFirst->GetNoteValue(), scoretest::WHOLE);
    EXPECT_EQ(pFirst->GetDuration(TRUE), pSecond->GetDuration(TRUE));
}

// Follows one tremolo through two uses of the tool. The first use joins the stems and takes them
// out of their beam, the second finds the tremolo already there and changes only its strokes.
TEST_F(TwoNoteTremoloTest, TheToolJoinsUnbeamedStemsAndThenOnlyChangesTheStrokes)
{
    CStemChunk* pFirst = Stem(0x1000);
    CStemChunk* pSecond = Stem(0x4000);
    CStemChunk* pThird = Stem(0x6000);
    Beam({pFirst, pSecond});
    Beam({pThird});
    // The candidate is the partner stem itself, not a yes or no; nullptr means that there is none.
    ASSERT_EQ(pFirst->IsNextTremoloCandidate(), pSecond);
    EXPECT_TRUE(pFirst->AcceptsTool(nullptr, 0x10, TOOL_THREE_STROKES, 0));
    // No stem follows the third one, so it has nothing to join with.
    EXPECT_FALSE(pThird->AcceptsTool(nullptr, 0x10, TOOL_THREE_STROKES, 0));
    // The same call with 0x40 is refused while the stem is free, but accepted below once the stem
    // belongs to a tremolo.
    EXPECT_FALSE(pFirst->AcceptsTool(nullptr, 0x40, TOOL_THREE_STROKES, 0));
    CLongTremoloChunkData* pTremolo = InsertTwoNoteTremolo(&manager, pFirst, TOOL_THREE_STROKES);
    ASSERT_NE(pTremolo, nullptr);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44192u);
    EXPECT_EQ(pTremolo->GetStrokes(), 3);
    EXPECT_EQ(pFirst->GetBeam(), nullptr);
    EXPECT_EQ(pSecond->GetBeam(), nullptr);
    // Two spanners remain: the third stem's beam and the new tremolo. The beam that held the first
    // two stems is gone.
    ASSERT_EQ(grid.Staff(0)->GetSpanners().size(), 2u);
    EXPECT_NE(pThird->GetBeam(), nullptr);
    EXPECT_NE(pTremolo->GetFirstView(), nullptr);
    // A stem in a tremolo is no candidate, nor its neighbour.
    EXPECT_EQ(pFirst->IsNextTremoloCandidate(), nullptr);
    EXPECT_EQ(pSecond->IsNextTremoloCandidate(), nullptr);
    EXPECT_TRUE(pSecond->AcceptsTool(nullptr, 0x10, TOOL_THREE_STROKES, 0));
    EXPECT_TRUE(pSecond->AcceptsTool(nullptr, 0x40, TOOL_THREE_STROKES, 0));

    const UINT nSteps = history.GetUndoCount();
    // Using the tool on the second stem returns the existing tremolo and leaves its first stem in
    // place. The change from 3 to 4 strokes is one undo step of its own, so a single Undo brings
    // back 3 and keeps the tremolo.
    EXPECT_EQ(InsertTwoNoteTremolo(&manager, pSecond, TOOL_TWO_NOTE_TREMOLO_4), pTremolo);
    EXPECT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(pTremolo->GetStrokes(), 4);
    EXPECT_EQ(pTremolo->GetFirstStem(), pFirst);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pTremolo->GetStrokes(), 3);
}

// Both stems need the same note value. A beam does not stand in the way of quarters, but beamed
// eighths are refused while unbeamed eighths are accepted.
TEST_F(TwoNoteTremoloTest, OnlyStemsAlikeAndFreeAreCandidates)
{
    struct Case {
        const char* pszName;
        int nFirstValue, nSecondValue;
        BOOL bBeamed;
        BOOL bCandidate;
    };
    const Case cases[] = {
        {"halves", HALF, HALF, FALSE, TRUE},
        {"other values", HALF, scoretest::QUARTER, FALSE, FALSE},
        {"beamed quarters", scoretest::QUARTER, scoretest::QUARTER, TRUE, TRUE},
        {"beamed eighths", scoretest::EIGHTH, scoretest::EIGHTH, TRUE, FALSE},
        {"eighths", scoretest::EIGHTH, scoretest::EIGHTH, FALSE, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CStemChunk* pFirst = Stem(0x1000, c.nFirstValue);
        CStemChunk* pSecond = Stem(0x4000, c.nSecondValue);
        if (c.bBeamed)
            Beam({pFirst, pSecond});
        EXPECT_EQ(pFirst->IsNextTremoloCandidate(), c.bCandidate ? pSecond : nullptr);
        EXPECT_EQ(InsertTwoNoteTremolo(&manager, pFirst, TOOL_THREE_STROKES) != nullptr, c.bCandidate);
        // The pointers are copied first, because deleting a spanner changes the staff's list,
        // which must not happen while a loop runs over it.
        std::vector<CLongChunkData*> spanners;
        for (const auto& pSpanner : grid.Staff(0)->GetSpanners())
            spanners.push_back(pSpanner.get());
        for (CLongChunkData* pSpanner : spanners)
            DeleteLongChunkDirectly(pSpanner);
        // The next case places its stems at the same positions, so the events of this one have to
        // go. The spanners were deleted before, while their stems still existed.
        for (CStemChunk* pStem : {pFirst, pSecond})
            grid.Measure(0, 0)->RemoveChunk(pStem->GetVerticalEvent(), TRUE, nullptr);
    }
}

TEST_F(TwoNoteTremoloTest, DeletingFourStrokesAndUndoingRestoresThem)
{
    CStemChunk* pFirst = Stem(0x1000);
    CStemChunk* pSecond = Stem(0x4000);
    CLongTremoloChunkData* pTremolo = InsertTwoNoteTremolo(&manager, pFirst, TOOL_TWO_NOTE_TREMOLO_4);
    // Kept before the deletion: afterwards pTremolo is no longer used, and the restored tremolo is
    // found by this id.
    const int nId = pTremolo->GetObjectId();
    // The deletion is an operation of its own, so the single Undo below reverts it and not the
    // insertion before it.
    manager.BeginOperation(IDS_DELETE_SYMBOL);
    EXPECT_TRUE(pTremolo->GetFirstView()->Delete(&manager));
    manager.EndOperation();
    EXPECT_TRUE(grid.Staff(0)->GetSpanners().empty());
    EXPECT_FALSE(pFirst->HasTremolo());
    EXPECT_FALSE(pSecond->HasTremolo());
    EXPECT_EQ(pFirst->GetDuration(TRUE), 2 * 43008u);

    ASSERT_EQ(history.Undo(), 1);
    const auto* pBack = TagCast<CLongTremoloChunkData>(grid.Staff(0)->FindSpannerById(nId));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetStrokes(), 4);
    EXPECT_EQ(pBack->GetFirstStem(), pFirst);
    EXPECT_EQ(pBack->GetSecondStem(), pSecond);
    EXPECT_EQ(pFirst->GetTremolo(), pBack);
}

// A tremolo holds two stems. Adding another to a full one keeps the first and puts the new stem in
// the second place.
TEST_F(TwoNoteTremoloTest, AThirdStemReplacesTheSecondWhichLeavesTheTremolo)
{
    CStemChunk* pFirst = Stem(0x1000);
    CStemChunk* pSecond = Stem(0x4000);
    CStemChunk* pThird = Stem(0x6000);
    scoretest::MidiShadow midi(grid, 1, 2);
    midi.LinkHeads();
    CLongTremoloChunkData* pTremolo = InsertTwoNoteTremolo(&manager, pFirst, TOOL_TWO_NOTE_TREMOLO_1);
    ASSERT_NE(pTremolo, nullptr);
    pTremolo->AddStem(pThird);
    EXPECT_EQ(pTremolo->GetSecondStem(), pThird);
    EXPECT_EQ(pThird->GetTremolo(), pTremolo);
    // The replaced stem lasts its whole value again and plays no more in
    // the tremolo.
    EXPECT_FALSE(pSecond->HasTremolo());
    EXPECT_EQ(pSecond->GetDuration(TRUE), 2 * 43008u);
    EXPECT_FALSE(scoretest::HoldsHead(*pTremolo->GetMidiPartner(), pSecond->GetLastHead()));
    EXPECT_TRUE(scoretest::HoldsHead(*pTremolo->GetMidiPartner(), pThird->GetLastHead()));
}

TEST_F(TwoNoteTremoloTest, WithoutAHistoryTheTremoloIsMadeAndLinkedDirectly)
{
    CStemChunk* pFirst = Stem(0x1000);
    CStemChunk* pSecond = Stem(0x4000);
    // A manager without a history can still create and link, but nothing is recorded for undo.
    COperationManager direct{&document, nullptr, &grid.counter};
    CLongTremoloChunkData* pTremolo = CreateTwoNoteTremolo(&direct, pFirst, pSecond);
    ASSERT_NE(pTremolo, nullptr);
    EXPECT_EQ(pTremolo->GetFirstStem(), pFirst);
    EXPECT_EQ(pTremolo->GetSecondStem(), pSecond);
    // This call has no manager, and its stems are already in a tremolo; the answer is nullptr.
    EXPECT_EQ(CreateTwoNoteTremolo(nullptr, pFirst, pSecond), nullptr);
    // A stem that goes takes the tremolo's link with it.
    grid.Measure(0, 0)->RemoveChunk(pSecond->GetVerticalEvent(), TRUE, nullptr);
    // The tremolo outlives its stem. Its second link is cleared rather than left pointing at the
    // removed stem, and with one stem left it counts as incomplete and hidden.
    EXPECT_EQ(pTremolo->GetSecondStem(), nullptr);
    EXPECT_FALSE(pTremolo->IsComplete());
    EXPECT_TRUE(pTremolo->IsHidden());
}

TEST_F(TwoNoteTremoloTest, TheRecordsNameTheStemsAndTheStemsTheTremolo)
{
    CStemChunk* pFirst = Stem(0x1000);
    CStemChunk* pSecond = Stem(0x4000);
    CLongTremoloChunkData* pTremolo = InsertTwoNoteTremolo(&manager, pFirst, TOOL_THREE_STROKES);
    CZuzWriter writer{CString()};
    pTremolo->WriteRecord(writer);
    // The record frame is skipped, so body holds the 22 bytes of content, the last of which is the
    // stroke count.
    const std::vector<BYTE> body(writer.GetBuffer() + ZUZ_RECORD_FRAME_SIZE, writer.GetBuffer() + writer.GetPosition());
    ASSERT_EQ(body.size(), 13u + 4 + 4 + 1);
    EXPECT_EQ(body.back(), 3);
    std::unique_ptr<CScoreObject> pRead = scoretest::ReadRecord(CLongTremoloChunkData::TAG, 9, body);
    const auto* pCopy = TagCast<CLongTremoloChunkData>(pRead.get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetStrokes(), 3);
    // The copy read back holds its stems as ids, in the order first, second.
    EXPECT_EQ(pRead->GetReferenceLists()[CLongTremoloChunkData::STEM_ID_LIST],
              (std::vector<int>{pFirst->GetObjectId(), pSecond->GetObjectId()}));
    // The stem lists its spanners: one, the tremolo.
    const std::vector<BYTE> stem = scoretest::RecordBody(*pSecond);
    const int nId = pTremolo->GetObjectId();
    // Two bytes of count, then the id in four bytes, high byte first: id 300 would give 0 1 0 0 1
    // 44.
    const std::vector<BYTE> list = {0, 1, BYTE(nId >> 24), BYTE(nId >> 16), BYTE(nId >> 8), BYTE(nId)};
    // Searched for anywhere in the stem's record, so the check does not depend on where the list
    // begins.
    EXPECT_NE(std::search(stem.begin(), stem.end(), list.begin(), list.end()), stem.end());
}

} // namespace
} // namespace tv
