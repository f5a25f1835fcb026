/*
 * Tests the pools that hand out layout records by index, and the display items and chunk handles
 * stored in them. A record given to a chunk is registered there by its index, so the tests look at
 * both sides: releasing the record clears the chunk's list, and deleting the chunk frees the
 * record. Later tests set handles on a staff row and follow a drag from the row's x, through the
 * handle, to the move the chunk records. Pools are declared before the chunks that use them,
 * because a chunk's end still reaches into its pool.
 */
#include "Score/Layout/LayoutPool.h"

#include "Score/Layout/ChunkHandle.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "LayoutTestChunks.h"
#include "RecordingPaintContext.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/ObjectTags.h"
#include "Score/TrillChunk.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace tv {
namespace {

using layouttest::CRecordingPaintContext;
using layouttest::ItemChunk;
using scoretest::Place;
using scoretest::TestGrid;
using Call = ItemChunk::Call;

TEST(LayoutPool, GrowingByABlockKeepsIndicesAndContents)
{
    CLayoutPointPool pool;
    ASSERT_EQ(pool.GetCapacity(), 1000);
    std::vector<int> taken;
    // Takes exactly one block, so the pool is full but has not grown yet. Each record gets a value
    // of its own, so a record lost or swapped during growth would show.
    for (int i = 0; i < 1000; ++i) {
        taken.push_back(pool.Take());
        pool.Get(taken.back())->nValue = i * 7;
    }
    EXPECT_EQ(pool.GetFreeCount(), 0);
    // A set drops duplicates, so a size of 1000 proves that no index was handed out twice.
    EXPECT_EQ(std::set<int>(taken.begin(), taken.end()).size(), 1000u);

    // The 1001st take adds a second block of 1000. The first new index follows the old ones, 1000
    // after 0 to 999, and 999 of the new records stay free.
    const int nNext = pool.Take();
    EXPECT_EQ(pool.GetCapacity(), 2000);
    EXPECT_EQ(nNext, 1000);
    EXPECT_EQ(pool.GetFreeCount(), 999);
    for (int i = 0; i < 1000; ++i) {
        // Records are looked up again by index after the growth; the test does not count on
        // pointers taken before it.
        const CLayoutPoint* pPoint = pool.Get(taken[static_cast<size_t>(i)]);
        ASSERT_NE(pPoint, nullptr);
        EXPECT_EQ(pPoint->nValue, i * 7);
        EXPECT_EQ(pPoint->GetIndex(), taken[static_cast<size_t>(i)]);
        EXPECT_EQ(pPoint->GetPool(), &pool);
    }
}

TEST(LayoutPool, StaleAndFreeIndicesAreCheckedNeverUsed)
{
    CLayoutPointPool pool;
    const int a = pool.Take();
    const int b = pool.Take();
    pool.Get(a)->nValue = 5;
    pool.Release(a);
    // Index a was released, -1 lies below the range, 1000 is the first index past a single block
    // and 5000 is far outside. Get answers null for each of them instead of growing the pool.
    for (int nIndex : {a, -1, 1000, 5000})
        EXPECT_EQ(pool.Get(nIndex), nullptr) << nIndex;

    // A second release and releases out of range change nothing: the
    // index is on the free stack once, so two takes give two records.
    const int nFree = pool.GetFreeCount();
    pool.Release(a);
    pool.Release(-3);
    pool.Release(99999);
    EXPECT_EQ(pool.GetFreeCount(), nFree);
    const int c = pool.Take();
    const int d = pool.Take();
    // The free indices work as a stack, so the index released last is the first one taken again.
    EXPECT_EQ(c, a);
    EXPECT_NE(d, a);
    EXPECT_NE(d, b);
    // A record taken again starts empty.
    EXPECT_EQ(pool.Get(c)->nValue, 0);
}

TEST(DisplayItem, SetItemNormalisesAndRegistersWithTheChunkOnce)
{
    struct Case {
        int x1, y1, x2, y2;
    };
    CDisplayItemPool pool;
    ItemChunk chunk(1);
    // The four cases name the same rectangle by different pairs of opposite corners, so all must
    // end as 10, 20, 30, 40.
    for (const Case& c : {Case{10, 20, 30, 40}, Case{30, 40, 10, 20}, Case{30, 20, 10, 40}, Case{10, 40, 30, 20}}) {
        const int nIndex = pool.Take();
        CDisplayItem* pItem = pool.Get(nIndex);
        pItem->SetItem(&chunk, c.x1, c.y1, c.x2, c.y2, 77);
        EXPECT_EQ(pItem->GetLeft(), 10);
        EXPECT_EQ(pItem->GetTop(), 20);
        EXPECT_EQ(pItem->GetRight(), 30);
        EXPECT_EQ(pItem->GetBottom(), 40);
        EXPECT_EQ(pItem->GetValue(), 77);
        EXPECT_EQ(pItem->GetChunk(), &chunk);
        // Setting the item again for the same chunk may change its value but must not add a second
        // entry to the chunk's list.
        pItem->SetItem(&chunk, c.x1, c.y1, c.x2, c.y2, 78);
        EXPECT_EQ(std::count(chunk.GetDisplayItems().begin(), chunk.GetDisplayItems().end(), nIndex), 1);
    }
}

TEST(DisplayItem, AnItemGivenToAnotherChunkLeavesTheFirst)
{
    CDisplayItemPool pool;
    // Held by pointer so that the first chunk can be destroyed in the middle of the test, while
    // the pool and the second chunk live on.
    auto pFirst = std::make_unique<ItemChunk>(1);
    ItemChunk second(2);
    const int nIndex = pool.Take();
    pool.Get(nIndex)->SetItem(pFirst.get(), 0, 0, 10, 10, 0);
    pool.Get(nIndex)->SetItem(&second, 0, 0, 10, 10, 0);
    EXPECT_TRUE(pFirst->GetDisplayItems().empty());
    // The first chunk's end cannot free the item the second one holds.
    pFirst.reset();
    ASSERT_NE(pool.Get(nIndex), nullptr);
    EXPECT_EQ(pool.Get(nIndex)->GetChunk(), &second);
}

TEST(DisplayItem, ReleaseAndChunkDeletionFreeTheRecord)
{
    CDisplayItemPool pool;
    auto pChunk = std::make_unique<ItemChunk>(1);
    // NewItem takes left and right before top and bottom, unlike SetItem, which takes two corners.
    // For b that gives left 20, right 30 and top 0x8800000.
    const int a = pool.NewItem(pChunk.get(), 0, 10, 0x8800000, 0x8800800, 0);
    const int b = pool.NewItem(pChunk.get(), 20, 30, 0x8800000, 0x8800800, 20);
    EXPECT_EQ(pool.Get(b)->GetLeft(), 20);
    EXPECT_EQ(pool.Get(b)->GetTop(), 0x8800000);

    // Releasing an item also takes its index off the chunk's list, so the chunk's later end frees
    // only b.
    pool.Get(a)->ReleaseItem();
    EXPECT_EQ(pool.Get(a), nullptr);
    EXPECT_EQ(pChunk->GetDisplayItems(), std::vector<int>{b});

    pChunk.reset();
    EXPECT_EQ(pool.Get(b), nullptr);
    // Both records are back: a through ReleaseItem, b through the chunk's destructor.
    EXPECT_EQ(pool.GetFreeCount(), 1000);
}

TEST(DisplayItem, DrawItemAddsTheChunkStatesAndSkipsWhatTheClipMisses)
{
    CDisplayItemPool pool;
    CRecordingPaintContext context;
    ItemChunk chunk(1);
    CDisplayItem* pItem = pool.Get(pool.NewItem(&chunk, 100, 110, 0x8800000, 0x8800800, 100));

    pItem->DrawItem(context, 8, nullptr, 0);
    chunk.Select();
    chunk.SetMarked();
    CMeasureChunk::SetHidden(&chunk, nullptr, TRUE);
    pItem->DrawItem(context, 4096, nullptr, 3);
    // The item spans x 100 to 110, so a clip starting at 5000 misses it and no draw is recorded.
    const RECT far = {5000, 0, 6000, 100};
    pItem->DrawItem(context, 8, &far, 0);
    // This clip overlaps the item from x 105 to 110. Its y range of 0 to 100 is nowhere near the
    // item's stored 0x8800000, yet the item is drawn, so the horizontal overlap decides here.
    const RECT near = {105, 0, 200, 100};
    pItem->DrawItem(context, 8, &near, 0);
    // Three calls for four DrawItem calls. The first has the bare mode 8; after the chunk is
    // selected, marked and hidden, 0x13 is added to whatever mode the caller passes.
    EXPECT_EQ(chunk.draws, (std::vector<Call>{{100, 8, 0}, {100, 4096 | 0x13, 3}, {100, 8 | 0x13, 0}}));

    // An item without a chunk stays a valid record but has nothing to draw, so the count stays at
    // three.
    pItem->SetItemChunk(nullptr);
    pItem->DrawItem(context, 8, nullptr, 0);
    EXPECT_EQ(chunk.draws.size(), 3u);
}

TEST(DisplayItem, MatchingAndRectangleTests)
{
    CDisplayItemPool pool;
    ItemChunk chunk(1);
    chunk.nAcceptedTool = 5;
    CDisplayItem* pItem = pool.Get(pool.NewItem(&chunk, 100, 200, 1000, 2000, 0));
    // With a first argument of 0 the item matches although tool 0 is not the accepted one; with 1
    // the tool must be the 5 set above.
    EXPECT_TRUE(pItem->ItemMatches(0, 0, 0));
    EXPECT_TRUE(pItem->ItemMatches(1, 5, 0));
    EXPECT_FALSE(pItem->ItemMatches(1, 6, 0));

    // The rectangle's centre must lie in the item widened by half the
    // rectangle.
    struct Case {
        RECT rect;
        BOOL bHits;
    };
    // The item covers x 100 to 200 and y 1000 to 2000. The second rectangle has its centre at x 80
    // and half a width of 20, so it just reaches the widened edge at 80 and hits. The third has
    // its centre at 40 against an edge at 90 and misses. The fourth has its centre at y 2100
    // against 2050 and misses; the fifth at 2050 against 2150 hits.
    for (const Case& c : {Case{{90, 900, 110, 1100}, TRUE}, Case{{60, 1400, 100, 1600}, TRUE},
                          Case{{30, 1400, 50, 1600}, FALSE}, Case{{150, 2050, 160, 2150}, FALSE},
                          Case{{150, 1900, 160, 2200}, TRUE}})
        EXPECT_EQ(pItem->ItemHitsRect(c.rect), c.bHits) << c.rect.left << "," << c.rect.top;

    // The width of 4000000000 does not fit an int, and the height of 100000 is above the limit as
    // well. Each side counts as at most 65535, and the product needs 64 bits.
    pItem->SetItem(&chunk, -2000000000, 0, 2000000000, 100000, 0);
    EXPECT_EQ(pItem->GetArea(), 65535LL * 65535LL);
}

TEST(ChunkHandle, SetLinkAndRelease)
{
    CChunkHandlePool pool;
    ItemChunk chunk(7);
    const int a = pool.NewHotSpot(&chunk, 100, 0x8804, 3, 1);
    const int b = pool.NewHotSpot(&chunk, 200, 0x8806, 3, 2);
    const int c = pool.NewHotSpot(&chunk, 300, 0x8808, 4, 1);
    EXPECT_EQ(chunk.GetHotSpots(), (std::vector<int>{a, b, c}));
    const CChunkRef ref = pool.Get(b)->GetReference();
    EXPECT_EQ(ref.nChunkId, 7);
    EXPECT_EQ(ref.nKind, 3u);
    EXPECT_EQ(ref.nId, 2u);

    // A link is set from one side but holds in both directions.
    pool.Get(a)->LinkPartner(b);
    EXPECT_EQ(pool.Get(b)->GetPartner(), pool.Get(a));
    // Linking a to c unlinks b.
    pool.Get(a)->LinkPartner(c);
    EXPECT_EQ(pool.Get(b)->GetPartner(), nullptr);
    EXPECT_EQ(pool.Get(c)->GetPartner(), pool.Get(a));
    // Stale or own indices link nothing.
    pool.Get(b)->LinkPartner(b);
    pool.Get(b)->LinkPartner(999);
    // Neither the handle's own index nor a slot that is not taken may become a partner; -1 stands
    // for no partner.
    EXPECT_EQ(pool.Get(b)->GetPartnerIndex(), -1);

    // Release returns the partner the handle had, after which that partner's own link is gone and
    // the chunk's list has lost only c.
    EXPECT_EQ(pool.Get(c)->Release(), pool.Get(a));
    EXPECT_EQ(pool.Get(c), nullptr);
    EXPECT_EQ(pool.Get(a)->GetPartner(), nullptr);
    EXPECT_EQ(chunk.GetHotSpots(), (std::vector<int>{a, b}));
}

TEST(ChunkHandle, ThePoolKeepsOffsetFlagsWidthAndPartnerOfASlot)
{
    CChunkHandlePool pool;
    // The calls go through the interface and name handles by slot, while the results are read from
    // the handles themselves.
    IHotSpotPool& spots = pool;
    ItemChunk chunk(7);
    const int a = spots.NewHotSpot(&chunk, 100, 0x8804, 3, 0);
    const int b = spots.NewHotSpot(&chunk, 200, 0x8806, 3, 1);
    spots.SetStoredOffset(a, -45);
    spots.SetFlags(a, HOT_SPOT_FLAG_MOVES_ITSELF);
    spots.SetWidth(b, 86);
    spots.LinkPartners(a, b);
    // Stale slots change nothing.
    spots.SetWidth(999, 1);
    // The failed link must also leave the existing one alone: a is still expected to be b's
    // partner below.
    spots.LinkPartners(a, 999);

    const CChunkHandle& first = *pool.Get(a);
    const CChunkHandle& second = *pool.Get(b);
    const IHotSpot& firstSpot = first;
    EXPECT_EQ(firstSpot.GetXOffset(), 100);
    EXPECT_EQ(firstSpot.GetStoredOffset(), -45);
    // The flag was set with the interface's constant and is read with the handle's, so the two
    // must keep the same value.
    EXPECT_EQ(first.GetFlags(), CChunkHandle::FLAG_MOVES_ITSELF);
    EXPECT_EQ(first.GetWidth(), 0);
    EXPECT_EQ(second.GetStoredOffset(), 0);
    EXPECT_EQ(second.GetFlags(), 0u);
    EXPECT_EQ(second.GetWidth(), 86);
    EXPECT_EQ(first.GetPartner(), &second);
    EXPECT_EQ(second.GetPartner(), &first);

    // The slot taken again starts clean.
    pool.Get(a)->Release();
    // The test needs the same slot back, since only a reused slot could show an offset, flag or
    // link left from its former handle.
    ASSERT_EQ(spots.NewHotSpot(&chunk, 300, 0, 3, 2), a);
    EXPECT_EQ(pool.Get(a)->GetStoredOffset(), 0);
    EXPECT_EQ(pool.Get(a)->GetFlags(), 0u);
    EXPECT_EQ(pool.Get(a)->GetPartner(), nullptr);
    EXPECT_EQ(pool.Get(b)->GetPartner(), nullptr);
}

TEST(ChunkHandle, AHandleFreedWithItsChunkLeavesNoPartnerLink)
{
    CChunkHandlePool pool;
    ItemChunk keeper(1);
    auto pDoomed = std::make_unique<ItemChunk>(2);
    const int a = pool.NewHotSpot(&keeper, 0, 0, 3, 1);
    const int b = pool.NewHotSpot(pDoomed.get(), 0, 0, 3, 1);
    pool.Get(a)->LinkPartner(b);
    // The chunk's destructor frees handle b while a, which belongs to another chunk, is still
    // linked to it.
    pDoomed.reset();
    EXPECT_EQ(pool.Get(b), nullptr);
    // The freed index is taken again by an unrelated handle.
    ItemChunk other(3);
    // Getting index b again is what makes the check count: a partner index left in a would now
    // lead to this unrelated handle.
    ASSERT_EQ(pool.NewHotSpot(&other, 0, 0, 3, 1), b);
    EXPECT_EQ(pool.Get(a)->GetPartner(), nullptr);
}

TEST(ChunkHandle, GrowingAFullPoolKeepsEveryHandleItsIndexChunkAndPartner)
{
    CChunkHandlePool pool;
    ItemChunk chunk(7);
    std::vector<int> taken;
    for (int i = 0; i < CChunkHandlePool::BLOCK; ++i)
        taken.push_back(pool.NewHotSpot(&chunk, i, 0x8800 + i, 3, static_cast<UINT>(i)));
    // Links neighbours in pairs, 0 with 1, 2 with 3 and so on, before the growth, so the links
    // have to survive it.
    for (size_t i = 0; i + 1 < taken.size(); i += 2)
        pool.Get(taken[i])->LinkPartner(taken[i + 1]);
    ASSERT_EQ(pool.GetFreeCount(), 0);

    const int nGrown = pool.NewHotSpot(&chunk, -1, 0, 4, 0);
    EXPECT_EQ(pool.GetCapacity(), 2 * CChunkHandlePool::BLOCK);
    EXPECT_EQ(nGrown, CChunkHandlePool::BLOCK);
    for (size_t i = 0; i < taken.size(); ++i) {
        const CChunkHandle* pHandle = pool.Get(taken[i]);
        ASSERT_NE(pHandle, nullptr) << i;
        EXPECT_EQ(pHandle->GetIndex(), taken[i]);
        EXPECT_EQ(pHandle->GetChunk(), &chunk);
        EXPECT_EQ(pHandle->GetXOffset(), static_cast<int>(i));
        EXPECT_EQ(pHandle->GetReference().nId, static_cast<UINT>(i));
        // An even position expects the next handle and an odd one the handle before it: 0 expects
        // 1, and 1 expects 0.
        EXPECT_EQ(pHandle->GetPartnerIndex(), taken[i % 2 == 0 ? i + 1 : i - 1]) << i;
    }
    // The chunk's registrations still name live handles.
    ASSERT_EQ(chunk.GetHotSpots().size(), taken.size() + 1);
    for (int nIndex : chunk.GetHotSpots())
        EXPECT_EQ(pool.Get(nIndex)->GetChunk(), &chunk);
}

// A staff row of three measures of 10000 with its left at 500. The pools
// outlive the grid's chunks, which withdraw their handles.
class HandleRowTest : public testing::Test {
protected:
    HandleRowTest()
    {
        for (int k = 0; k < 3; ++k)
            row.AddMeasure(grid.Measure(0, k));
        // The origin goes in before the row is added, and the row takes its geometry from the
        // context last. This is what puts the row's left at 500.
        context.SetXOrigin(500);
        context.AddStaffRow(0, &row, 0, 0, 600, 0, 1, FALSE, FALSE, TRUE, TRUE, FALSE, {}, 0x8008, 0x8000);
        row.SetGeometry(context);
    }

    CLayoutPools pools;
    TestGrid grid{1, 3};
    // Built from the grid's staff and the pools, so it must be declared after both.
    CLayoutStaffRow row{grid.Staff(0), nullptr, pools};
    CRecordingPaintContext context;
};

TEST_F(HandleRowTest, MovesGoThroughTheChunkAsARowOffset)
{
    ASSERT_EQ(row.GetLeft(), 500);

    ItemChunk* pInSecond = Place<ItemChunk>(grid.Measure(0, 1), 0, 40);
    ItemChunk loose(41);
    const int a = pools.handles.NewHotSpot(pInSecond, 0, 0, 3, 1);
    const int b = pools.handles.NewHotSpot(&loose, 10, 20, 3, 1);
    const int c = pools.handles.NewHotSpot(&loose, 0, 0, 3, 2);
    pools.handles.Get(c)->SetFlags(CChunkHandle::FLAG_MOVES_ITSELF);
    // A handle needs its row to turn an x into an offset, so the row is set before any move.
    for (int nIndex : {a, b, c})
        pools.handles.Get(nIndex)->SetRow(&row);

    // A measure chunk keeps its own measure: the offset may run past it.
    pools.handles.Get(a)->MoveTo(500 + 10000 + 250, 9, nullptr);
    pools.handles.Get(a)->MoveTo(500 + 25000, 9, nullptr);
    // The second measure starts 10000 into the row: 10250 becomes 250, and 25000 becomes 15000,
    // beyond the measure's own width of 10000.
    EXPECT_EQ(pInSecond->moves, (std::vector<Call>{{250, 9, 0}, {15000, 9, 0}}));
    // Another chunk moves within the measure under x; off the row nothing.
    pools.handles.Get(b)->MoveBy(500 + 20000 + 30, 5, nullptr);
    // The row ends at 30000, so 40000 finds no measure and the chunk is not told of a move.
    pools.handles.Get(b)->MoveTo(500 + 40000, 5, nullptr);
    // A chunk that moves itself takes x on the row.
    pools.handles.Get(c)->MoveTo(500 + 123, 4, nullptr);
    // MoveBy adds the handle's own position: 20030 lies 30 into the third measure, plus x 10 makes
    // 40, and y 5 plus 20 makes 25. The self-moving handle gets 123, which is x less the row's
    // left of 500.
    EXPECT_EQ(loose.moves, (std::vector<Call>{{40, 25, 0}, {123, 4, 0}}));

    // The x a self-moving handle hands on counts from a measure's left
    // edge in the row; other handles hand an offset in a measure already.
    int nOffset = 0;
    // The third measure starts at 20000, so 20075 becomes 75.
    EXPECT_TRUE(pools.handles.Get(c)->GetOffsetInMeasure(grid.Measure(0, 2), 20000 + 75, &nOffset));
    EXPECT_EQ(nOffset, 75);
    EXPECT_TRUE(pools.handles.Get(b)->GetOffsetInMeasure(grid.Measure(0, 2), 75, &nOffset));
    EXPECT_EQ(nOffset, 75);
    TestGrid other(1, 1);
    // A measure that is not in the row has no left edge to count from, so the call fails.
    EXPECT_FALSE(pools.handles.Get(c)->GetOffsetInMeasure(other.Measure(0, 0), 75, &nOffset));
}

TEST_F(HandleRowTest, AViewsEndHandleMovesItsMarkerWithinTheMarkersMeasureOfTheRow)
{
    CMeasure* pSecond = grid.Measure(0, 1);
    CLongChunkData* pTrill = CreateSpannerWithMarkers(nullptr, CTrillChunkData::TAG, pSecond, 0x1000, pSecond, 0x4000);
    ASSERT_NE(pTrill, nullptr);
    // The views are built here; the handles below come from the first of them.
    pTrill->RebuildViews();
    std::vector<int> handles;
    const int xMeasure = row.GetMeasureX(pSecond);
    const CLayoutCell cell(xMeasure + 1000, xMeasure + 3000);
    pTrill->GetFirstView()->AddHotSpots(pools.handles, handles, &cell);
    ASSERT_EQ(handles.size(), 2u);
    CChunkHandle* pEnd = pools.handles.Get(handles[1]);
    pEnd->SetRow(&row);
    // Three quarters into the measure's notes, the overhang past the end
    // marker added.
    const int xThreeQuarters = pSecond->GetLayoutLeft() + pSecond->GetLayoutWidth() * 3 / 4;
    // The x is made up of the row's left, the measure's place in the row, the point in the notes
    // and the handle's stored offset. The handle has to take that offset off again, or the marker
    // would land too far along.
    pEnd->MoveTo(row.GetLeft() + xMeasure + xThreeQuarters + pEnd->GetStoredOffset(), 0x8800400, nullptr);
    EXPECT_EQ(pTrill->GetEndMarker()->GetMeasure(), pSecond);
    // Three quarters of a measure gives 0x6000, so a whole one counts 0x8000 here. The marker
    // started at 0x4000.
    EXPECT_EQ(pTrill->GetEndMarker()->GetPosition(), 0x6000);
    EXPECT_EQ(pTrill->GetBasePitch(), 0x8800400);
}


// A chunk whose handles take part in group drags as set; its handles get
// the id given.
class GroupDragChunk : public ItemChunk {
public:
    GroupDragChunk(int nId, BOOL bLeads, BOOL bJoins, UINT nHandleId = 1)
        : ItemChunk(nId), m_bLeads(bLeads), m_bJoins(bJoins), m_nHandleId(nHandleId)
    {
    }
    BOOL TakesGroupDrag(const IHotSpot&, const POINT* pPoint, COperationManager*) override
    {
        // The point tells the two questions apart: with one the chunk is asked whether it leads a
        // group drag, with null whether it joins one.
        return pPoint != nullptr ? m_bLeads : m_bJoins;
    }
    void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell) override
    {
        rowSlots.push_back(pool.NewHotSpot(this, pCell != nullptr ? pCell->GetX() : 0, 0x8804, 3, m_nHandleId));
    }

private:
    BOOL m_bLeads;
    BOOL m_bJoins;
    UINT m_nHandleId;
};

TEST_F(HandleRowTest, AGroupDragMovesEveryJoiningHandleOfTheKindAndIdByTheSameDistance)
{
    GroupDragChunk* pLeader = Place<GroupDragChunk>(grid.Measure(0, 0), 0, 60, TRUE, TRUE);
    GroupDragChunk* pJoining = Place<GroupDragChunk>(grid.Measure(0, 1), 0, 61, FALSE, TRUE);
    GroupDragChunk* pAside = Place<GroupDragChunk>(grid.Measure(0, 1), 100, 62, FALSE, FALSE);
    // Would join, but its handle has id 2, so the drag of a handle with id 1 must pass it by.
    GroupDragChunk* pOtherId = Place<GroupDragChunk>(grid.Measure(0, 2), 0, 63, FALSE, TRUE, 2);
    row.BuildItems({}, FALSE);
    row.BuildHandles();
    CChunkHandle* pLead = row.FindHandle(pLeader, 3, 1);
    const CChunkHandle* pJoin = row.FindHandle(pJoining, 3, 1);
    ASSERT_NE(pLead, nullptr);
    ASSERT_NE(pJoin, nullptr);
    EXPECT_TRUE(pLead->CanDragGroup());
    EXPECT_FALSE(row.FindHandle(pAside, 3, 1)->CanDragGroup());
    // Kept from before the drag, so the expected move is counted from where the handle started.
    const int xJoin = pJoin->GetXOffset();

    pLead->DragTo(pLead->GetXOffset() + 250, 0x8804 + 3, nullptr);
    // The lead's x is read again after the drag, so this relies on the drag leaving the handle's
    // own x as it was.
    EXPECT_EQ(pLeader->moves, (std::vector<Call>{{row.OffsetInMeasure(grid.Measure(0, 0), pLead->GetXOffset() + 250),
                                                   0x8807, 0}}));
    EXPECT_EQ(pJoining->moves,
              (std::vector<Call>{{row.OffsetInMeasure(grid.Measure(0, 1), xJoin + 250), 0x8807, 0}}));
    EXPECT_TRUE(pAside->moves.empty());
    EXPECT_TRUE(pOtherId->moves.empty());

    // A chunk that does not lead a group drag moves its own handle only.
    row.FindHandle(pJoining, 3, 1)->DragTo(xJoin + 40, 0x8802, nullptr);
    // The second entry comes from this drag, the first from the group drag; the former leader
    // still has just one.
    ASSERT_EQ(pJoining->moves.size(), 2u);
    EXPECT_EQ(pJoining->moves[1], (Call{row.OffsetInMeasure(grid.Measure(0, 1), xJoin + 40), 0x8802, 0}));
    EXPECT_EQ(pLeader->moves.size(), 1u);
}

// A spanner that records what it is told about its anchors, and its view,
// which records how many such notices came before each move.
class AnchorNoticeSpanner : public CLongChunkData {
public:
    AnchorNoticeSpanner() : CLongChunkData(TAG_TRILL, 70) {}
    void MarkAnchors(BOOL bFlag) override { notices.push_back(bFlag); }
    std::vector<BOOL> notices;
};

class AnchorNoticeView : public CLongChunk {
public:
    explicit AnchorNoticeView(AnchorNoticeSpanner* pSpanner)
        : CLongChunk(71, TAG_TRILL_VIEW, pSpanner), m_pData(pSpanner)
    {
    }
    void Draw(CPaintContext&, CDisplayItem*, int, int) override {}
    int GetToolId() const override { return 0; }
    void LayoutInRow(IDisplayItemPool&, int, int, std::vector<int>&) override {}
    // Copies the whole list as it is at the time of the move, so its last entry tells whether the
    // anchors were marked just then.
    void MoveToX(const IHotSpot&, int, int, COperationManager*) override { noticesAtMove.push_back(m_pData->notices); }
    std::vector<std::vector<BOOL>> noticesAtMove;

private:
    AnchorNoticeSpanner* m_pData;
};

TEST_F(HandleRowTest, ASpannersAnchorsAreUnmarkedWhileItsHandleMovesAndMarkedWhenADragStartsOrAMoveEnds)
{
    // Declared before the view, which keeps a plain pointer to it and must therefore go first.
    AnchorNoticeSpanner spanner;
    AnchorNoticeView view(&spanner);
    const int nSlot = pools.handles.NewHotSpot(&view, 0, 0, CLongChunk::HOT_SPOT_KIND_VIEW, 2);
    CChunkHandle* pHandle = pools.handles.Get(nSlot);
    pHandle->SetRow(&row);
    // Lets the view take x on the row directly, since it has not been placed in a measure.
    pHandle->SetFlags(CChunkHandle::FLAG_MOVES_ITSELF);

    pHandle->BeginSpannerDrag();
    EXPECT_EQ(spanner.notices, (std::vector<BOOL>{TRUE}));
    pHandle->DragTo(500 + 300, 0x8804, nullptr);
    // TRUE came from the start of the drag and FALSE just before the move; the closing TRUE
    // follows only after MoveToX returns.
    EXPECT_EQ(view.noticesAtMove, (std::vector<std::vector<BOOL>>{{TRUE, FALSE}}));
    EXPECT_EQ(spanner.notices, (std::vector<BOOL>{TRUE, FALSE, TRUE}));

    // A move the row cannot place still ends with the anchors marked.
    pHandle->SetFlags(0);
    // Without the flag the x must fall in a measure, and 40000 is past the row's 30000. The view
    // gets no move, but the FALSE and TRUE around it are still sent.
    pHandle->MoveTo(500 + 40000, 0x8804, nullptr);
    EXPECT_EQ(view.noticesAtMove.size(), 1u);
    EXPECT_EQ(spanner.notices, (std::vector<BOOL>{TRUE, FALSE, TRUE, FALSE, TRUE}));
    // The handle is given back while its view still exists; the view ends with this test body,
    // before the fixture's pools.
    pHandle->Release();
}

} // namespace
} // namespace tv
