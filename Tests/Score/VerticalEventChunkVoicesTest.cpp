/*
 * Checks how an event treats the voices in its numbered slots: layout, permanent voices, merging,
 * image and extent queries, velocities, selection and ties. Each test builds a small grid, fills
 * slots through the shared helpers and asks the event for a result that it has to gather from its
 * voices. Setup edits pass a null manager, while edits that are to be undone run between
 * BeginOperation and EndOperation. A single Undo must then bring back the state from just before
 * the step, not an empty measure.
 */
#include "Score/VerticalEventChunk.h"

#include "../Undo/UndoTestModel.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/ImageLine.h"
#include "Score/ImageRegion.h"
#include "Score/NoteChunk.h"
#include "Score/RestChunk.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TieChunk.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/StemOperations.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;

// A rest of the value at the own-staff step in the slot of the event.
CRestChunk* AttachRest(CVerticalEventChunk* pEvent, int nId, int nSlot)
{
    auto pRest = std::make_unique<CRestChunk>(nId, QUARTER);
    pRest->ChangePosition(nullptr, 0x88004);
    pRest->SetVoiceSlot(nSlot);
    // The pointer is released only once the event has accepted the rest. A refused rest is still
    // held by the unique_ptr, is freed on return, and the caller gets null.
    return pRest->AttachToVerticalEvent(pEvent) ? pRest.release() : nullptr;
}

TEST(VerticalEventVoices, AVoiceLeavingLetsTheOthersTakeTheirColumnsAgain)
{
    TestGrid grid{1, 1};
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x2000, 1);
    // Both rests have the same value and position and differ only in slot, so they would cover
    // each other. The second one therefore yields, to column offset 4.
    CRestChunk* pFirst = AttachRest(pEvent, 2, 0);
    CRestChunk* pSecond = AttachRest(pEvent, 3, 1);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->GetColumnOffset(), 4);
    pFirst->DetachFromVerticalEvent(TRUE);
    EXPECT_EQ(pEvent->GetVoiceChunk(0), nullptr);
    // Detaching the first rest must lay out the remaining voices by itself. The test calls no
    // layout in between, so an offset still at 4 would mean the detach skipped it.
    EXPECT_EQ(pSecond->GetColumnOffset(), 0);
}

TEST(VerticalEventVoices, OnlyTheChunkOfTheSlotIsPinnedAndStalePinsGo)
{
    TestGrid grid{1, 1};
    // Three positive values fill slots 0, 1 and 2 with one chunk each.
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0, 1, {QUARTER, QUARTER, QUARTER});
    // Pinned elsewhere, pinned where it stands, not pinned.
    COpDurationChunkPermanentVoice::Change(nullptr, pEvent->GetVoiceChunk(0), 2);
    COpDurationChunkPermanentVoice::Change(nullptr, pEvent->GetVoiceChunk(1), 1);
    // Slot 0 claims voice 2 and loses the pin (-1), since otherwise two chunks would claim that
    // voice. Slot 1 is pinned to its own slot and keeps it, and slot 2, the one asked for, gains
    // pin 2.
    pEvent->UpdatePermanentVoices(nullptr, 2);
    EXPECT_EQ(pEvent->GetVoiceChunk(0)->GetPermanentVoice(), -1);
    EXPECT_EQ(pEvent->GetVoiceChunk(1)->GetPermanentVoice(), 1);
    EXPECT_EQ(pEvent->GetVoiceChunk(2)->GetPermanentVoice(), 2);
}

TEST(VerticalEventVoices, AnEventIsTablatureOnATablatureStaffOnly)
{
    TestGrid grid{2, 1};
    CVerticalEventChunk* pTab = PlaceEvent(grid.Measure(0, 0), 0x1000, 1, {QUARTER});
    CVerticalEventChunk* pNotes = PlaceEvent(grid.Measure(1, 0), 0x1000, 2, {QUARTER});
    // Only staff 0 gets the tablature clef. Both events hold the same kind of voice at the same
    // position, so the different answers can come only from the staff.
    InsertClefDirectly(grid.Measure(0, 0), 0, 3)->SetKind(CClefChunk::kindTablature);
    grid.Staff(0)->ChainClefs();
    EXPECT_TRUE(pTab->IsTablature());
    EXPECT_FALSE(pNotes->IsTablature());
    // This event was never placed in a measure, so there is no staff to ask, and the answer must
    // be false.
    EXPECT_FALSE(CVerticalEventChunk(4).IsTablature());
}

TEST(VerticalEventVoices, MergingTablatureChordsOfOneSlotJoinsTheirFretNumbers)
{
    TestGrid grid{1, 1};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    // A chord with frets on strings 0 and 2 and a rest meets a chord with a
    // fret on string 2 in the same slot.
    CVerticalEventChunk* pFrom = PlaceEvent(grid.Measure(0, 0), 0x1000, 1, {0, -QUARTER});
    CVerticalEventChunk* pInto = PlaceEvent(grid.Measure(0, 0), 0x1100, 2);
    // Builds a tablature chord in slot 0 with one head per listed string. Heads are numbered
    // upwards from the chord's id, so chord 30 gets heads 31 and 32 and chord 40 gets head 41,
    // with no id used twice.
    const auto chord = [](CVerticalEventChunk* pEvent, int nId, std::initializer_list<int> strings) {
        auto pChord = std::make_unique<CTabulatureStemChunk>(nId);
        pChord->SetVoiceSlot(0);
        EXPECT_TRUE(pChord->AttachToVerticalEvent(pEvent));
        CTabulatureStemChunk* pPlaced = pChord.release();
        int nHead = nId;
        for (int nString : strings)
            pPlaced->AddHead(std::make_unique<CTabulatureNoteChunk>(++nHead))
                ->ChangeParam(nullptr, CTabulatureNoteChunk::paramString, nString);
        return pPlaced;
    };
    CTabulatureStemChunk* pGiving = chord(pFrom, 30, {0, 2});
    CTabulatureStemChunk* pTaking = chord(pInto, 40, {2});
    CDurationChunk* pRest = pFrom->GetVoiceChunk(1);

    manager.BeginOperation(44100);
    pFrom->MergeVoicesInto(&manager, pInto);
    manager.EndOperation();
    // String 0 is free in the taking chord, so its fret moves over and the count goes from 1 to 2.
    EXPECT_EQ(pTaking->GetHeadCount(), 2);
    EXPECT_TRUE(pTaking->HasHeadOnString(0));
    // The fret on a string the chord uses already stays behind.
    EXPECT_EQ(pGiving->GetHeadCount(), 1);
    // A chord that still has a head must stay attached to its old event. The rest meets no voice
    // in slot 1 of the other event, so it moves over whole.
    EXPECT_EQ(pGiving->GetVerticalEvent(), pFrom);
    EXPECT_EQ(pRest->GetVerticalEvent(), pInto);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pTaking->GetHeadCount(), 1);
    EXPECT_EQ(pGiving->GetHeadCount(), 2);
}

TEST(VerticalEventVoices, ImageQueriesSpanTheRecognisedVoicesOnly)
{
    TestGrid grid{1, 1};
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x2000, 1, {QUARTER, -QUARTER, QUARTER});
    tagImageRegion region;
    pEvent->GetImageRegion(region);
    EXPECT_FALSE(region.IsSet());
    // With no recognised voice the minimum queries return INT_MAX and the maximum queries 0. A
    // caller must check for this before using the numbers as a rectangle.
    EXPECT_EQ(pEvent->GetImageLeft(), INT_MAX);
    EXPECT_EQ(pEvent->GetImageTop(), INT_MAX);
    EXPECT_EQ(pEvent->GetImageRight(), 0);
    EXPECT_EQ(pEvent->GetImageBottom(), 0);

    // Slot 2 stays unrecognised: its empty rectangle is no edge.
    pEvent->GetVoiceChunk(0)->SetImageRegion(tagImageRegion(1, RECT{300, 50, 340, 90}));
    pEvent->GetVoiceChunk(1)->SetImageRegion(tagImageRegion(1, RECT{120, 70, 150, 130}));
    // Each edge may come from a different voice: left is min(300, 120) = 120, top min(50, 70) =
    // 50, right max(340, 150) = 340 and bottom max(90, 130) = 130. Counting the empty rectangle of
    // slot 2 would pull left and top to 0.
    EXPECT_EQ(pEvent->GetImageLeft(), 120);
    EXPECT_EQ(pEvent->GetImageTop(), 50);
    EXPECT_EQ(pEvent->GetImageRight(), 340);
    EXPECT_EQ(pEvent->GetImageBottom(), 130);
    pEvent->GetImageRegion(region);
    EXPECT_EQ(region.page, 1);
    EXPECT_EQ(region.rect.left, 120);
    EXPECT_EQ(region.rect.top, 50);
    EXPECT_EQ(region.rect.right, 340);
    EXPECT_EQ(region.rect.bottom, 130);
}

TEST(VerticalEventVoices, ExtentQueriesTakeTheOuterVoiceAndHaveValuesForNone)
{
    TestGrid grid{1, 1};
    CVerticalEventChunk* pEmpty = PlaceEvent(grid.Measure(0, 0), 0x1000, 1);
    // Staff coordinates grow upwards, unlike image coordinates, so the top is a maximum that falls
    // back to 0 and the bottom a minimum that falls back to INT_MAX.
    EXPECT_EQ(pEmpty->GetTopY(), 0);
    EXPECT_EQ(pEmpty->GetBottomY(), INT_MAX);
    EXPECT_EQ(pEmpty->GetRightExtent(), 0);
    EXPECT_EQ(pEmpty->GetAccidentalSpace(), 0);

    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x3000, 2, {QUARTER, QUARTER});
    AddHead(pEvent, 0, 101, STAFF_STEP_BOTTOM_LINE + 9);
    AddHead(pEvent, 1, 102, STAFF_STEP_BOTTOM_LINE - 3, CNoteChunk::accSharp);
    const CDurationChunk* pHigh = pEvent->GetVoiceChunk(0);
    const CDurationChunk* pLow = pEvent->GetVoiceChunk(1);
    // These preconditions make sure that each voice really is the outer one on its side. Without
    // them the comparisons below could pass for the wrong voice.
    ASSERT_GT(pHigh->GetTopEnd(), pLow->GetTopEnd());
    ASSERT_LT(pLow->GetBottomEnd(), pHigh->GetBottomEnd());
    EXPECT_EQ(pEvent->GetTopY(), pHigh->GetTopEnd());
    EXPECT_EQ(pEvent->GetBottomY(), pLow->GetBottomEnd());
    EXPECT_EQ(pEvent->GetAccidentalSpace(), pLow->GetAccidentalSpace());
    EXPECT_GT(pEvent->GetAccidentalSpace(), 0);
    EXPECT_EQ(pEvent->GetRightExtent(), std::max(pHigh->GetRightExtent(), pLow->GetRightExtent()));
}

TEST(VerticalEventVoices, TheAverageEffectiveVelocityHearsTheGraceNotesLouder)
{
    TestGrid grid{1, 1};
    for (const int nGrace : {0, static_cast<int>(CVerticalEventChunk::graceAcciaccatura)}) {
        SCOPED_TRACE(nGrace);
        // Position and ids are shifted by the grace value, so the events of both passes can share
        // one measure.
        CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1000 + nGrace, 10 + nGrace,
                                                 {scoretest::EIGHTH, scoretest::EIGHTH}, nGrace);
        EXPECT_EQ(pEvent->GetAverageEffectiveVelocity(), 0);
        AddHead(pEvent, 0, 200 + nGrace, STAFF_STEP_BOTTOM_LINE + 2)->SetVelocity(nullptr, 80);
        AddHead(pEvent, 1, 210 + nGrace, STAFF_STEP_BOTTOM_LINE)->SetVelocity(nullptr, 100);
        EXPECT_EQ(pEvent->GetAverageVelocity(), 90);
        // Grace notes count at five quarters of their velocity: 80 becomes 100 and 100 becomes
        // 125, and the integer average of 225 / 2 is 112. The plain average stays at 90 in both
        // passes.
        EXPECT_EQ(pEvent->GetAverageEffectiveVelocity(), nGrace == 0 ? 90 : (100 + 125) / 2);
    }
}

TEST(VerticalEventVoices, SelectionsAndTablatureHeadsAreCollectedInSlotOrder)
{
    TestGrid grid{1, 1};
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x2000, 1, {QUARTER, 0, -QUARTER});
    auto pChord = std::make_unique<CTabulatureStemChunk>(30);
    pChord->SetVoiceSlot(1);
    ASSERT_TRUE(pChord->AttachToVerticalEvent(pEvent));
    CTabulatureStemChunk* pTab = pChord.release();
    CNoteBaseChunk* pFret1 = pTab->AddHead(std::make_unique<CTabulatureNoteChunk>(31));
    CNoteBaseChunk* pFret2 = pTab->AddHead(std::make_unique<CTabulatureNoteChunk>(32));
    ASSERT_TRUE(pFret1 != nullptr && pFret2 != nullptr);
    // An ordinary head in slot 0 must not show up among the collected tablature heads.
    AddHead(pEvent, 0, 33, STAFF_STEP_BOTTOM_LINE);

    std::vector<CTabulatureNoteChunk*> heads;
    pEvent->CollectTablatureHeads(heads);
    EXPECT_EQ(heads, (std::vector<CTabulatureNoteChunk*>{static_cast<CTabulatureNoteChunk*>(pFret1),
                                                         static_cast<CTabulatureNoteChunk*>(pFret2)}));

    // Only the rest in slot 2 is selected, so the two collectors must differ: one receives all
    // three voices, the other just this one.
    pEvent->GetVoiceChunk(2)->Select();
    scoretest::RecordingCollector all;
    scoretest::RecordingCollector selected;
    pEvent->AddVoicesToSelection(all);
    pEvent->AddSelectedVoicesToSelection(selected);
    EXPECT_EQ(all.chunks, (std::vector<CChunk*>{pEvent->GetVoiceChunk(0), pTab, pEvent->GetVoiceChunk(2)}));
    EXPECT_EQ(selected.chunks, (std::vector<CChunk*>{pEvent->GetVoiceChunk(2)}));
}

// The event hands the measure's commands on to its voices, under one undo
// step; fret numbers are heads of the event too.
class EventVoicesEditTest : public testing::Test {
protected:
    // Slots 0 and 2 hold chords with one head each and slot 1 a rest between them, so an edit that
    // stops at the first voice or at a rest is noticed.
    EventVoicesEditTest()
    {
        pEvent = PlaceEvent(grid.Measure(0, 0), 0x2000, 1, {QUARTER, -QUARTER, QUARTER});
        pLow = AddHead(pEvent, 0, 11, STAFF_STEP_BOTTOM_LINE + 1);
        pHigh = AddHead(pEvent, 2, 12, STAFF_STEP_BOTTOM_LINE + 7);
    }
    // Runs the edit as one operation, so that a single Undo takes back whatever it did to several
    // voices.
    template <typename Edit>
    void InStep(Edit edit)
    {
        manager.BeginOperation(44100);
        edit();
        manager.EndOperation();
    }

    // Members are built in the order of declaration, and each of the next three takes the address
    // of earlier ones. The grid must stay first, which also makes it the last to be destroyed.
    TestGrid grid{1, 1};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    CVerticalEventChunk* pEvent = nullptr;
    CNoteChunk* pLow = nullptr;
    CNoteChunk* pHigh = nullptr;
};

TEST_F(EventVoicesEditTest, OnlyTheSelectedVoicesMove)
{
    auto* pRest = static_cast<CRestChunk*>(pEvent->GetVoiceChunk(1));
    pEvent->GetVoiceChunk(0)->Select();
    pRest->Select();
    const int nRest = pRest->GetPosition();
    // The snapshot is taken after the selecting and before the move, so it shows exactly what Undo
    // has to restore.
    const std::string before = scoretest::MeasureRecords(*grid.Measure(0, 0));

    InStep([&] { pEvent->MoveSelectedBy(&manager, 2, 0); });
    EXPECT_EQ(pLow->GetPitchPosition(), MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 3));
    EXPECT_EQ(pRest->GetPosition(), nRest + 2);
    EXPECT_EQ(pHigh->GetPitchPosition(), MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 7));
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(scoretest::MeasureRecords(*grid.Measure(0, 0)), before);
}

TEST_F(EventVoicesEditTest, EveryStemTiesItsHeadsAgain)
{
    // The next event repeats both pitches in the same slots, which gives each head a partner to be
    // tied to.
    CVerticalEventChunk* pNext = PlaceEvent(grid.Measure(0, 0), 0x4000, 2, {QUARTER, 0, QUARTER});
    CNoteChunk* pLowNext = AddHead(pNext, 0, 21, STAFF_STEP_BOTTOM_LINE + 1);
    CNoteChunk* pHighNext = AddHead(pNext, 2, 22, STAFF_STEP_BOTTOM_LINE + 7);
    CTieChunkData* pLowTie = pLow->TieToNextAuto(nullptr, FALSE);
    CTieChunkData* pHighTie = pHigh->TieToNextAuto(nullptr, FALSE);
    ASSERT_TRUE(pLowTie != nullptr && pHighTie != nullptr);
    // The ties lost their second heads, as when the chords moved apart.
    pLowTie->DetachNote(pLowNext);
    pHighTie->DetachNote(pHighNext);

    InStep([&] { pEvent->ReconnectTies(&manager); });
    EXPECT_EQ(pLow->GetTiedNext(), pLowNext);
    EXPECT_EQ(pHigh->GetTiedNext(), pHighNext);
    ASSERT_EQ(history.Undo(), 1);
    // The ties were opened outside the step, so Undo returns to open ties rather than to the
    // connected ones.
    EXPECT_EQ(pLowTie->GetSecondNote(), nullptr);
    EXPECT_EQ(pHighTie->GetSecondNote(), nullptr);
}

// A recognised line's end is matched to the nearest head over the stems.
TEST_F(EventVoicesEditTest, TheNearestHeadHitIsOverAllStems)
{
    pLow->SetImageRegion(tagImageRegion(0, RECT{100, 200, 120, 216}));
    pHigh->SetImageRegion(tagImageRegion(0, RECT{130, 200, 150, 216}));
    const struct Case {
        int x;
        CNoteChunk* pExpected;
        int nDistance;
    } cases[] = {
        {138, pHigh, 4},
        {112, pLow, 4},
        {400, nullptr, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Starts at -1 so that a miss is seen to write INT_MAX rather than leave the variable
        // alone.
        int nDistance = -1;
        // Both ends are the same point, so it does not matter which end is measured. Its y of 208
        // is the middle of both heads; x 138 is 2 from the centre 140 and x 112 is 2 from 110, and
        // the expected distance 4 is 2 squared.
        const tagImageLine line{POINT{c.x, 208}, POINT{c.x, 208}, 0};
        EXPECT_EQ(pEvent->FindNearestHeadHit(line, 1, nDistance), c.pExpected);
        EXPECT_EQ(nDistance, c.nDistance);
    }
}

// Every head and fret number takes the velocity, scaled to sound so under
// the dynamics in force; the averages count the fret numbers too.
TEST_F(EventVoicesEditTest, ScaledVelocitiesReachEveryHeadAndFretNumber)
{
    // The rest has to go first, because the tablature chord takes over its slot.
    pEvent->GetVoiceChunk(1)->Delete(nullptr);
    auto pChord = std::make_unique<CTabulatureStemChunk>(30);
    pChord->SetVoiceSlot(1);
    ASSERT_TRUE(pChord->AttachToVerticalEvent(pEvent));
    CNoteBaseChunk* pFret = pChord.release()->AddHead(std::make_unique<CTabulatureNoteChunk>(31));
    ASSERT_NE(pFret, nullptr);
    // The dynamic stands at 0x1000, ahead of the event at 0x2000, so it is in force for all three
    // heads.
    auto* pDynamics = scoretest::Place<CDynaSymbolChunk>(grid.Measure(0, 0), 0x1000, 40, CDynaSymbolChunk::codeMF);
    grid.Measure(0, 0)->ResolveDynamics();
    pDynamics->RecordVolume(nullptr, 60);

    // The argument is the velocity to be heard, not the one to be stored. Under the recorded
    // volume of 60, each head must store 100 to sound at 70.
    InStep([&] { pEvent->SetVelocityScaled(&manager, 70); });
    for (const CNoteBaseChunk* pHead : std::vector<CNoteBaseChunk*>{pLow, pHigh, pFret}) {
        EXPECT_EQ(pHead->GetVelocity(), 100);
        EXPECT_EQ(pHead->GetEffectiveVelocity(), 70);
    }
    EXPECT_EQ(pEvent->GetAverageVelocity(), 100);
    EXPECT_EQ(pEvent->GetAverageEffectiveVelocity(), 70);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pFret->GetVelocity(), CNoteBaseChunk::DEFAULT_VELOCITY);
    // The unscaled setter stores the number as given, whatever the dynamic, and must reach the
    // fret number as well.
    pEvent->SetVelocity(nullptr, 90);
    EXPECT_EQ(pFret->GetVelocity(), 90);
}

} // namespace
} // namespace tv
