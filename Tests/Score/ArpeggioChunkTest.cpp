/*
 * Two chords on neighbouring staves are joined by a chain of two arpeggios, and the tests check
 * what the chain shares and what each member keeps for itself. Layout uses one horizontal shift
 * for both members, and handles appear at the two outer ends. A move asked of one event passes
 * through its arpeggio to the other events of the chain, which can refuse it or follow. Copies
 * find their neighbours again through a paste map keyed by the source's id. Recorded changes run
 * between BeginOperation and EndOperation, so that one undo takes each back as a whole.
 */
#include "Score/ArpeggioChunk.h"

#include "../Undo/UndoTestModel.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/NoteChunk.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/StaffPositionWord.h"
#include "Score/System.h"
#include "Score/VerticalEventChunk.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/ArpeggioOperations.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;
using scoretest::TestHotSpot;
using scoretest::TestHotSpotPool;
using undotest::TestDocument;

// Two staves with events at 0x1000 and 0x2000; after them an event at
// 0x4000 on staff 0 and at 0x3000 on staff 1. The chords at 0x2000 carry a
// chain of two arpeggios. A minimum spacing of 0x400 positions keeps
// neighbouring events 0x500 apart.
class ArpeggioChunkTest : public testing::Test {
protected:
    // Both arpeggios have to exist before Connect can link them, upper to lower. Insertion and
    // link form one operation, so the history already holds a step when a test begins, and a test
    // must undo no more than it added.
    ArpeggioChunkTest()
    {
        grid.System(0)->SetWidthRecorded(nullptr, 23920);
        for (int s = 0; s < 2; ++s) {
            PlaceEvent(grid.Measure(s, 0), 0x1000, 10 + s, {QUARTER});
            events[s] = PlaceEvent(grid.Measure(s, 0), 0x2000, 20 + s, {QUARTER});
            // The lower staff's next event stands closer, which leaves it less room to the right.
            // Some targets therefore suit staff 0 and not staff 1, as the tests of chain moves
            // need.
            PlaceEvent(grid.Measure(s, 0), s == 0 ? 0x4000 : 0x3000, 30 + s, {QUARTER});
            // Both chords have their heads at steps 2 and 6; an arpeggio without a set range takes
            // its ends from them.
            AddHead(events[s], 0, 200 + 10 * s, 2);
            AddHead(events[s], 0, 201 + 10 * s, 6);
        }
        manager.BeginOperation(44118);
        for (int s = 0; s < 2; ++s)
            arpeggios[s] = CArpeggioChunk::Insert(&manager, events[s], 0);
        arpeggios[0]->Connect(&manager, arpeggios[1]);
        manager.EndOperation();
    }

    // Outlive the chunks, which withdraw their items and hot spots when
    // they go.
    CDisplayItemPool pool;
    TestHotSpotPool hotSpots;
    TestGrid grid{2, 1};
    TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    // Index 0 is the upper staff and index 1 the lower one, here and in arpeggios.
    CVerticalEventChunk* events[2] = {};
    CArpeggioChunk* arpeggios[2] = {};
};

TEST_F(ArpeggioChunkTest, TheChainStandsLeftOfItsEventsClearOfTheWidestAccidentals)
{
    ASSERT_NE(arpeggios[1], nullptr);
    ASSERT_EQ(arpeggios[0]->GetNext(), arpeggios[1]);
    // A sharp on the lower staff widens both members alike.
    AddHead(events[1], 0, 212, 4, CNoteChunk::accSharp);
    const int nColumns = events[1]->GetAccidentalSpace();
    // The upper chord must be the narrower one. Otherwise its own width would give the expected
    // shift, and the test could not tell whether the chain's widest member was used.
    ASSERT_GT(nColumns, events[0]->GetAccidentalSpace());
    const int s = 200;
    // With s = 200 the width is 200 * 9 / 8 = 225. If nColumns were 2, the shift would be 225 * 4
    // / 4 = 225, and the item would run from 4550 to 4775. The divisions drop their remainders, so
    // the order of the terms matters.
    const int nShift = (s * 9 / 8) * (2 + nColumns) / 4;

    // The upper member gets a range wider than its heads at 2 and 6, while the lower one stays
    // open at both ends.
    arpeggios[0]->SetRange(MakePitchPosition(10), MakePitchPosition(1));
    std::vector<int> items;
    arpeggios[0]->LayoutInRow(pool, 5000, s, items);
    arpeggios[1]->LayoutInRow(pool, 5000, s, items);
    ASSERT_EQ(items.size(), 2u);
    for (int nIndex : items) {
        const CDisplayItem* pItem = pool.GetItem(nIndex);
        EXPECT_EQ(pItem->GetLeft(), 5000 - s * 9 / 8 - nShift);
        EXPECT_EQ(pItem->GetRight(), 5000 - nShift);
        EXPECT_EQ(pItem->GetValue(), 5000 - nShift);
    }
    // One step beyond each end; an open end reaches the outermost head.
    const CDisplayItem* pUpper = pool.GetItem(items[0]);
    // An item's top holds the smaller value, so the arpeggio's bottom step 1 gives 1 - 1 = 0 here
    // and its top step 10 gives 10 + 1 = 11 below. Item coordinates are pitch positions shifted
    // left by 8 bits.
    EXPECT_EQ(pUpper->GetTop(), MakePitchPosition(0) << 8);
    EXPECT_EQ(pUpper->GetBottom(), MakePitchPosition(11) << 8);
    const CDisplayItem* pLower = pool.GetItem(items[1]);
    // The open ends come from the heads at steps 2 and 6, which gives 1 and 7. The sharp at step 4
    // lies between them and changes neither.
    EXPECT_EQ(pLower->GetTop(), MakePitchPosition(1) << 8);
    EXPECT_EQ(pLower->GetBottom(), MakePitchPosition(7) << 8);
}

TEST_F(ArpeggioChunkTest, TheEventLaysOutItsArpeggioAfterItsVoices)
{
    std::vector<int> items;
    events[0]->LayoutInRow(pool, 0, 200, items);
    // At least one voice item must come before the last two, which are the arpeggio's and then the
    // event's own.
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(pool.GetItem(items[items.size() - 2])->GetChunk(), arpeggios[0]);
    EXPECT_EQ(pool.GetItem(items.back())->GetChunk(), events[0]);
}

TEST_F(ArpeggioChunkTest, HandlesSitAtTheChainsEndsAndDragTheirEnd)
{
    arpeggios[0]->SetRange(MakePitchPosition(9), MakePitchPosition(3));
    arpeggios[1]->SetRange(MakePitchPosition(8), MakePitchPosition(1));
    std::vector<int> slots;
    const CLayoutCell cell(1000, 1200);
    // Both members add to the same lists, so the total shows what a member leaves out: the upper
    // one makes no bottom handle and the lower one no top handle.
    arpeggios[0]->AddHotSpots(hotSpots, slots, &cell);
    arpeggios[1]->AddHotSpots(hotSpots, slots, &cell);
    const auto& made = hotSpots.made;
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(slots.size(), 2u);
    // Sub-kind 0 is the top handle and 1 the bottom handle. The x of 1100 lies midway between the
    // cell's 1000 and 1200.
    const struct {
        CArpeggioChunk* pOwner;
        int nValue, nSubKind;
    } expected[] = {{arpeggios[0], MakePitchPosition(9) << 8, 0}, {arpeggios[1], MakePitchPosition(1) << 8, 1}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(made[i].pOwner, expected[i].pOwner);
        EXPECT_EQ(made[i].x, 1100);
        EXPECT_EQ(made[i].nValue, expected[i].nValue);
        EXPECT_EQ(made[i].nKind, 1);
        EXPECT_EQ(made[i].nSubKind, expected[i].nSubKind);
    }

    // A top dragged below the bottom takes the bottom along, and back.
    struct Case {
        const char* pszName;
        int nSubKind;
        int nStep;
        int nTop, nBottom;
    };
    // Each row starts from top 9 and bottom 3. Dragging the top to 2 would cross the bottom, so
    // both end at 2; dragging the bottom to 11 lifts the top to 11 too. Sub-kind 2 changes
    // neither.
    const Case cases[] = {
        {"top up", 0, 12, 12, 3},
        {"top below the bottom", 0, 2, 2, 2},
        {"bottom down", 1, 0, 9, 0},
        {"bottom above the top", 1, 11, 11, 11},
        {"another handle", 2, 5, 9, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        manager.BeginOperation(44120);
        // The drag value comes in item coordinates, shifted left by 8 bits, while GetTop and
        // GetBottom give the plain pitch position.
        arpeggios[0]->MoveToX(TestHotSpot(c.nSubKind), 0, MakePitchPosition(c.nStep) << 8, &manager);
        manager.EndOperation();
        EXPECT_EQ(arpeggios[0]->GetTop(), MakePitchPosition(c.nTop));
        EXPECT_EQ(arpeggios[0]->GetBottom(), MakePitchPosition(c.nBottom));
        // The undo brings back 9 and 3 for the next row, and has to restore the end that was taken
        // along as well. SetRange ran without a recorder, so the undo does not go back to open
        // ends. Sub-kind 2 has changed nothing that could be undone.
        if (c.nSubKind < 2) {
            ASSERT_EQ(history.Undo(), 1);
            EXPECT_EQ(arpeggios[0]->GetTop(), MakePitchPosition(9));
            EXPECT_EQ(arpeggios[0]->GetBottom(), MakePitchPosition(3));
        }
    }
}

TEST_F(ArpeggioChunkTest, AChainMovesOnlyWhereEveryMembersEventMay)
{
    struct Case {
        const char* pszName;
        int nStaff;
        int nPosition;
        BOOL bAccepted;
        int nProposal;
    };
    // Staff 1 stops at 0x2B00, staff 0 at 0x3B00; both start at 0x1500.
    const Case cases[] = {
        {"both accept", 0, 0x2A00, TRUE, 0x2A00},
        {"the lower staff refuses", 0, 0x2E00, FALSE, 0x2000},
        {"the upper staff's proposal is refused below", 0, 0x3C00, FALSE, 0x2000},
        {"a proposal the chain takes", 1, 0x1200, FALSE, 0x1500},
    };
    for (const Case& c : cases) {
        // Starting from 0 shows that an accepted move writes the proposal too.
        int nProposal = 0;
        EXPECT_EQ(events[c.nStaff]->CanMoveTo(c.nPosition, &nProposal, 0), c.bAccepted) << c.pszName;
        EXPECT_EQ(nProposal, c.nProposal) << c.pszName;
    }

    // Which members are asked: upward, downward, and the own event unless
    // both directions are.
    EXPECT_FALSE(arpeggios[0]->CanChainMoveTo(0x2E00, FALSE, TRUE));
    // No member stands above the upper one, so its own event alone is asked, and 0x2E00 is below
    // its limit of 0x3B00.
    EXPECT_TRUE(arpeggios[0]->CanChainMoveTo(0x2E00, TRUE, FALSE));
    EXPECT_FALSE(arpeggios[1]->CanChainMoveTo(0x2E00, TRUE, FALSE));
    // With both directions set the own event is left out. Staff 1 would refuse 0x3800 itself, but
    // staff 0 is the one asked and accepts; the next line asks staff 1 and is refused.
    EXPECT_TRUE(arpeggios[1]->CanChainMoveTo(0x3800, TRUE, TRUE));
    EXPECT_FALSE(arpeggios[0]->CanChainMoveTo(0x3800, TRUE, TRUE));
}

TEST_F(ArpeggioChunkTest, MovingOneEventMovesTheChainInOneStep)
{
    manager.BeginOperation(44090);
    // The move is asked of the lower event, so the upper one can follow only through the chain.
    events[1]->MoveTo(&manager, 0x2800);
    manager.EndOperation();
    EXPECT_EQ(events[0]->GetPosition(), 0x2800);
    EXPECT_EQ(events[1]->GetPosition(), 0x2800);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(events[0]->GetPosition(), 0x2000);
    EXPECT_EQ(events[1]->GetPosition(), 0x2000);

    // Only the directions asked for follow.
    manager.BeginOperation(44090);
    // Nothing stands below the lower member, so its own event moves alone. The chain stays linked
    // while its events are at 0x2000 and 0x2400.
    arpeggios[1]->MoveChainTo(&manager, 0x2400, FALSE, TRUE);
    manager.EndOperation();
    EXPECT_EQ(events[0]->GetPosition(), 0x2000);
    EXPECT_EQ(events[1]->GetPosition(), 0x2400);
}

TEST_F(ArpeggioChunkTest, CopiesOfAChainReconnectInAnyOrder)
{
    arpeggios[0]->SetRange(MakePitchPosition(9), MakePitchPosition(3));
    arpeggios[1]->SetRange(MakePitchPosition(7), MakePitchPosition(1));
    // Like the two ranges above, the spread is set without a recorder, so the undo at the end of
    // each pass leaves it in place for the next.
    COpArpeggioProperty::Change(nullptr, arpeggios[0], 80);
    CVerticalEventChunk* targets[2] = {};
    for (int s = 0; s < 2; ++s)
        targets[s] = PlaceEvent(grid.Measure(s, 0), 0x6000, 40 + s, {QUARTER});

    // In the second order the lower member is copied first, when the map does not yet know its
    // upper neighbour. The link then has to be made from the other side, when the upper copy
    // arrives.
    const int orders[][2] = {{0, 1}, {1, 0}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order[0]);
        // A fresh map for each pass keeps the undone copies of the first pass from being found in
        // the second.
        CPasteAssociationsMap pasteMap;
        manager.BeginOperation(44118);
        for (int s : order)
            EXPECT_NE(arpeggios[s]->CopyToEvent(targets[s], &manager, &pasteMap), nullptr);
        manager.EndOperation();

        CArpeggioChunk* pUpper = targets[0]->GetArpeggio();
        CArpeggioChunk* pLower = targets[1]->GetArpeggio();
        ASSERT_NE(pUpper, nullptr);
        ASSERT_NE(pLower, nullptr);
        // The map leads from the id of a source arpeggio to its copy.
        EXPECT_EQ(pasteMap.Find(arpeggios[0]->GetObjectId()), pUpper);
        EXPECT_EQ(pasteMap.Find(arpeggios[1]->GetObjectId()), pLower);
        EXPECT_EQ(pUpper->GetNext(), pLower);
        EXPECT_EQ(pLower->GetPrevious(), pUpper);
        EXPECT_EQ(pUpper->GetPrevious(), nullptr);
        EXPECT_EQ(pLower->GetNext(), nullptr);
        EXPECT_EQ(pUpper->GetVerticalEvent(), targets[0]);
        for (int s = 0; s < 2; ++s) {
            CArpeggioChunk* pCopy = targets[s]->GetArpeggio();
            EXPECT_NE(pCopy->GetObjectId(), arpeggios[s]->GetObjectId());
            EXPECT_EQ(pCopy->GetTop(), arpeggios[s]->GetTop());
            EXPECT_EQ(pCopy->GetBottom(), arpeggios[s]->GetBottom());
            EXPECT_EQ(pCopy->GetSpread(), 80);
            EXPECT_EQ(pCopy->GetKind(), arpeggios[s]->GetKind());
        }
        // The source chain is untouched.
        EXPECT_EQ(arpeggios[0]->GetNext(), arpeggios[1]);

        // The undo also frees both targets for the next order, since an event with an arpeggio
        // takes no copy.
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(targets[0]->GetArpeggio(), nullptr);
        EXPECT_EQ(targets[1]->GetArpeggio(), nullptr);
    }
}

TEST_F(ArpeggioChunkTest, ACopyAloneStaysUnchainedWithoutAPasteMap)
{
    CVerticalEventChunk* pTarget = PlaceEvent(grid.Measure(1, 0), 0x6000, 41, {QUARTER});
    manager.BeginOperation(44118);
    // The source has a member above it. Without a map the copy must not link to that member, which
    // belongs to the source chain.
    CArpeggioChunk* pCopy = arpeggios[1]->CopyToEvent(pTarget, &manager, nullptr);
    manager.EndOperation();
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetPrevious(), nullptr);
    EXPECT_EQ(pCopy->GetNext(), nullptr);
    EXPECT_EQ(arpeggios[0]->GetNext(), arpeggios[1]);

    // An event that already has an arpeggio takes no copy.
    manager.BeginOperation(44118);
    // A refused copy returns null and leaves the arpeggio already there in place.
    EXPECT_EQ(arpeggios[0]->CopyToEvent(pTarget, &manager, nullptr), nullptr);
    manager.EndOperation();
    EXPECT_EQ(pTarget->GetArpeggio(), pCopy);
}

} // namespace
} // namespace tv
