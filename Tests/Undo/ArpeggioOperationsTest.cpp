/*
 * Tests arpeggio chains, in which the arpeggios of several staves are linked top to bottom and
 * behave as one. The fixture builds the chords, and Chain inserts and links an arpeggio for each
 * staff inside one operation, so the tests can then select, change, delete and undo through any
 * member. Expectations after an undo fetch the arpeggios from their events again. The last test
 * leaves undo aside and takes chains through writer, reader and linking.
 */
#include "Undo/ArpeggioOperations.h"
#include "../Score/MidiShadow.h"

#include "../Score/ScoreTestModel.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiArpeggio.h"
#include "Score/LoadedObjects.h"
#include "Score/NoteChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/VerticalEventChunk.h"
#include "Score/ZuzObjectReader.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "UndoTestModel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;
using undotest::TestDocument;

// Three staves, each with a chord of a low and a high head in system 0;
// an event of staff 0 in system 1 too.
class ArpeggioOperationsTest : public testing::Test {
protected:
    // Each chord has its low head at position 2 and its high head at position 8, which leaves room
    // for a range limit between them.
    ArpeggioOperationsTest()
    {
        for (int s = 0; s < 3; ++s) {
            events[s] = PlaceEvent(grid.Measure(s, 0), 0x1000, 1 + s, {QUARTER});
            AddHead(events[s], 0, 100 + 10 * s, 2);
            AddHead(events[s], 0, 101 + 10 * s, 8);
        }
        other = PlaceEvent(grid.Measure(0, 1), 0x1000, 9, {QUARTER});
    }

    // The arpeggio of each staff, chained top to bottom.
    void Chain()
    {
        // Inserts and links share one operation, so they form a single undo step.
        manager.BeginOperation(44118);
        for (int s = 0; s < 3; ++s)
            arpeggios[s] = CArpeggioChunk::Insert(&manager, events[s], 0);
        arpeggios[0]->Connect(&manager, arpeggios[1]);
        arpeggios[1]->Connect(&manager, arpeggios[2]);
        manager.EndOperation();
    }

    // The order of these members matters: they are initialised as declared, and the document, the
    // history and the manager each take the address of those above them.
    TestGrid grid{3, 2};
    TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    CVerticalEventChunk* events[3] = {};
    CVerticalEventChunk* other = nullptr;
    CArpeggioChunk* arpeggios[3] = {};
};

// The three arpeggios share one range of notes from the top of the first to the bottom of the
// last, so only the two outer ones may leave heads out.
TEST_F(ArpeggioOperationsTest, AChainCutsItsNotesOnlyAtItsEnds)
{
    scoretest::MidiShadow midi(grid, 3, 2);
    // The heads are linked to the shadow before Chain, because the checks read the heads held by
    // the arpeggios' MIDI objects.
    midi.LinkHeads();
    Chain();
    ASSERT_NE(arpeggios[2], nullptr);
    EXPECT_EQ(arpeggios[0]->GetTop(), CArpeggioChunk::NEW_TOP);
    EXPECT_EQ(arpeggios[0]->GetBottom(), CArpeggioChunk::NEW_BOTTOM);
    // With the wide default range both heads of the chord are held.
    EXPECT_EQ(scoretest::HeldHeads(*arpeggios[0]->GetMidiArpeggio()).size(), 2u);
    // Above the upper head and below the lower one of their own chords.
    const int nMiddle = MakePitchPosition(5);
    // Top and bottom are both set to 5, between the heads at 2 and 8. The first arpeggio is cut at
    // its top and loses 8, the last is cut at its bottom and loses 2.
    arpeggios[0]->SetRange(nMiddle, nMiddle);
    arpeggios[1]->SetRange(nMiddle, nMiddle);
    arpeggios[2]->SetRange(nMiddle, nMiddle);
    ASSERT_EQ(scoretest::HeldHeads(*arpeggios[0]->GetMidiArpeggio()).size(), 1u);
    EXPECT_EQ(static_cast<const CNoteChunk*>(scoretest::HeldHeads(*arpeggios[0]->GetMidiArpeggio())[0])->GetPitchPosition(), MakePitchPosition(2));
    // The middle one has the same narrow range and still holds both heads, since its limits are
    // not ends of the chain.
    EXPECT_EQ(scoretest::HeldHeads(*arpeggios[1]->GetMidiArpeggio()).size(), 2u);
    ASSERT_EQ(scoretest::HeldHeads(*arpeggios[2]->GetMidiArpeggio()).size(), 1u);
    EXPECT_EQ(static_cast<const CNoteChunk*>(scoretest::HeldHeads(*arpeggios[2]->GetMidiArpeggio())[0])->GetPitchPosition(), MakePitchPosition(8));

    // Selecting one selects the chain; the spread goes along it.
    arpeggios[1]->Select();
    EXPECT_TRUE(arpeggios[0]->IsSelected());
    EXPECT_TRUE(arpeggios[2]->IsSelected());
    // Changed on the last member and read from the first, so the value must have travelled the
    // whole chain.
    COpArpeggioProperty::Change(nullptr, arpeggios[2], 96);
    EXPECT_EQ(arpeggios[0]->GetSpread(), 96);
}

TEST_F(ArpeggioOperationsTest, DeletingTheMiddleTakesTheChainAndUndoBringsItBack)
{
    Chain();
    // Only the first arpeggio gets a range of its own, which must come back with it after the
    // undo.
    arpeggios[0]->SetRange(0x88010, 0x88002);
    COpArpeggioProperty::Change(nullptr, arpeggios[1], 128);
    // The ids are noted now because the pointers must not be used once the deletion has run.
    const int ids[3] = {arpeggios[0]->GetObjectId(), arpeggios[1]->GetObjectId(), arpeggios[2]->GetObjectId()};
    EXPECT_TRUE(arpeggios[1]->Delete(&manager));
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44119u);
    for (CVerticalEventChunk* pEvent : events)
        EXPECT_EQ(pEvent->GetArpeggio(), nullptr);

    // One undo brings back all three arpeggios with their links, ids, range and spread.
    ASSERT_EQ(history.Undo(), 1);
    CArpeggioChunk* restored[3] = {};
    for (int s = 0; s < 3; ++s) {
        restored[s] = events[s]->GetArpeggio();
        ASSERT_NE(restored[s], nullptr);
        EXPECT_EQ(restored[s]->GetObjectId(), ids[s]);
        EXPECT_EQ(restored[s]->GetSpread(), 128);
    }
    EXPECT_EQ(restored[0]->GetNext(), restored[1]);
    EXPECT_EQ(restored[1]->GetNext(), restored[2]);
    EXPECT_EQ(restored[2]->GetPrevious(), restored[1]);
    EXPECT_EQ(restored[0]->GetTop(), 0x88010);
    EXPECT_EQ(restored[0]->GetBottom(), 0x88002);
}

TEST_F(ArpeggioOperationsTest, ConnectingNeedsOneSystemAndUndoUnlinksBothSides)
{
    manager.BeginOperation(44118);
    CArpeggioChunk* pUpper = CArpeggioChunk::Insert(&manager, events[0], 0);
    CArpeggioChunk* pLower = CArpeggioChunk::Insert(&manager, events[1], 0);
    CArpeggioChunk* pFar = CArpeggioChunk::Insert(&manager, other, 0);
    manager.EndOperation();
    ASSERT_NE(pFar, nullptr);
    // Applied by itself, without the manager, so that the refusal can be read from Apply's result;
    // the root has to be set first.
    COpArpeggioConnect across(pUpper, pFar, TRUE);
    across.SetRoot(&grid);
    EXPECT_FALSE(across.Apply());
    // A refused connection must leave no half link behind.
    EXPECT_EQ(pUpper->GetNext(), nullptr);

    // The link gets an operation of its own, so the undo below takes back only the link and leaves
    // both arpeggios in place.
    manager.BeginOperation(44118);
    pUpper->Connect(&manager, pLower);
    manager.EndOperation();
    EXPECT_EQ(pLower->GetPrevious(), pUpper);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pUpper->GetNext(), nullptr);
    EXPECT_EQ(pLower->GetPrevious(), nullptr);
}

// An older file can hold a link across systems: deleting either end ends,
// takes both, and undo gives the link back.
TEST_F(ArpeggioOperationsTest, ALinkAcrossSystemsIsDeletedWithBothEndsAndComesBack)
{
    manager.BeginOperation(44118);
    CArpeggioChunk* pUpper = CArpeggioChunk::Insert(&manager, events[0], 0);
    CArpeggioChunk* pFar = CArpeggioChunk::Insert(&manager, other, 0);
    manager.EndOperation();
    ASSERT_NE(pFar, nullptr);
    // Set directly on the object, because the connect operation refuses two arpeggios in different
    // systems.
    pUpper->SetNext(pFar, TRUE);
    // Deleting from the far end shows that the chain is also followed backwards across the
    // systems.
    EXPECT_TRUE(pFar->Delete(&manager));
    EXPECT_EQ(events[0]->GetArpeggio(), nullptr);
    EXPECT_EQ(other->GetArpeggio(), nullptr);

    ASSERT_EQ(history.Undo(), 1);
    CArpeggioChunk* pUpperBack = events[0]->GetArpeggio();
    CArpeggioChunk* pFarBack = other->GetArpeggio();
    ASSERT_NE(pUpperBack, nullptr);
    ASSERT_NE(pFarBack, nullptr);
    EXPECT_EQ(pUpperBack->GetNext(), pFarBack);
    EXPECT_EQ(pFarBack->GetPrevious(), pUpperBack);
}

TEST_F(ArpeggioOperationsTest, AChainIsSavedAndLoadedWithoutLoops)
{
    Chain();
    // A range on the middle record shows that the limits are saved for each arpeggio, even where
    // they cut nothing.
    arpeggios[1]->SetRange(0x88006, 0x88001);
    CZuzWriter writer(CString{});
    for (CArpeggioChunk* pArpeggio : arpeggios)
        pArpeggio->WriteRecord(writer, FALSE);
    // Two records that name each other as previous and next would close a
    // loop: one link of it is dropped.
    CArpeggioChunk first(77, 0);
    CArpeggioChunk second(78, 0);
    first.SetNext(&second, FALSE);
    first.SetPrevious(&second);
    second.SetNext(&first, FALSE);
    second.SetPrevious(&first);
    first.WriteRecord(writer, FALSE);
    second.WriteRecord(writer, FALSE);
    // The records are written, so the links between these two local objects are cleared before
    // they go out of scope.
    for (CArpeggioChunk* pArpeggio : {&first, &second}) {
        pArpeggio->SetNext(nullptr, FALSE);
        pArpeggio->SetPrevious(nullptr);
    }

    CLoadedObjects load;
    CZuzReader reader(writer, nullptr);
    ASSERT_TRUE(ReadZuzObjects(load, reader));
    // Reading creates the objects and this second step joins them, so the links may be checked
    // only afterwards.
    LinkLoadedObjects(load);
    std::vector<CArpeggioChunk*> read;
    for (CScoreObject* pObject : load.GetObjects()) {
        if (auto* pArpeggio = TagCast<CArpeggioChunk>(pObject))
            read.push_back(pArpeggio);
    }
    // Three records from the chain and two from the loop, found in the order they were written.
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[0]->GetNext(), read[1]);
    EXPECT_EQ(read[1]->GetPrevious(), read[0]);
    EXPECT_EQ(read[1]->GetNext(), read[2]);
    EXPECT_EQ(read[2]->GetNext(), nullptr);
    EXPECT_EQ(read[1]->GetTop(), 0x88006);
    EXPECT_EQ(read[1]->GetBottom(), 0x88001);
    // Walking to the first and then to the last member comes to an end only if the loop has been
    // opened.
    EXPECT_EQ(read[3]->GetFirst()->GetLast()->GetNext(), nullptr);
    // Exactly one of the two forward links survives; the test does not fix which.
    EXPECT_EQ(static_cast<int>(read[3]->GetNext() != nullptr) + static_cast<int>(read[4]->GetNext() != nullptr), 1);
}

} // namespace
} // namespace tv
