/*
 * Exercises what chunks have in common: the record and its linking after a load, the registration
 * of display items and hot spots, drawing by rows, the reference lists and the spanner view tags.
 * Pools that log their calls show how slots are given back, and a drawing subclass notes the state
 * of the context at each draw. The pools are declared before the chunks that use them, because a
 * chunk's destructor calls into its pools.
 */
#include "Score/Chunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Layout/RecordingPaintContext.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/LoadedObjects.h"
#include "ScoreTestModel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::Place;
using scoretest::TestChunk;
using scoretest::TestDisplayPool;
using scoretest::TestGrid;
using scoretest::TestHotSpotPool;
using Log = std::vector<std::string>;

// Reads every record of the stream into a test chunk of the record's tag and id.
std::vector<std::unique_ptr<TestChunk>> ReadChunks(CZuzReader& reader)
{
    std::vector<std::unique_ptr<TestChunk>> chunks;
    while (reader.GetRemaining() > 0) {
        ZuzRecordFrame frame;
        if (!reader.ReadRecordFrame(frame))
            break;
        chunks.push_back(std::make_unique<TestChunk>(frame.id, frame.tag));
        chunks.back()->Read(reader);
        // Goes to the end given by the frame, so that the next frame is found even if the chunk
        // read less than its whole body.
        reader.SkipToRecordEnd(frame);
    }
    return chunks;
}

TEST(ChunkRecord, MeasureIdAndPositionFollowTheFrameAndLinkOnlyTheirMeasure)
{
    TestGrid grid;
    CMeasure* pMeasure = grid.Measure(1, 0);
    TestChunk* pPlaced = Place<TestChunk>(pMeasure, -5, 40, MakeTag("text"));
    TestChunk unplaced(41, MakeTag("ctrl"));
    unplaced.SetPosition(0x8000);

    CZuzWriter writer{CString()};
    pPlaced->WriteRecord(writer, FALSE);
    unplaced.WriteRecord(writer, FALSE);
    ASSERT_FALSE(writer.IsFailed());
    // Frame (10 bytes) and two 4-byte fields per record.
    ASSERT_EQ(writer.GetPosition(), 36);
    const BYTE* pBytes = writer.GetBuffer();
    // 110 is the measure's id; the position -5 follows as a big-endian two's complement number, FF
    // FF FF FB.
    EXPECT_EQ(std::vector<BYTE>(pBytes + 10, pBytes + 18), (std::vector<BYTE>{0, 0, 0, 110, 0xFF, 0xFF, 0xFF, 0xFB}));
    // The second record starts at byte 18, so its body starts at 28. Without a measure the id is
    // written as 0, and 0x8000 follows as 00 00 80 00.
    EXPECT_EQ(std::vector<BYTE>(pBytes + 28, pBytes + 36), (std::vector<BYTE>{0, 0, 0, 0, 0, 0, 0x80, 0}));

    CZuzReader reader(writer, nullptr);
    std::vector<std::unique_ptr<TestChunk>> chunks = ReadChunks(reader);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_FALSE(reader.IsExhausted());
    EXPECT_EQ(chunks[0]->GetTag(), MakeTag("text"));
    EXPECT_EQ(chunks[0]->GetPosition(), -5);
    // Reading yields the id only; the pointer to the measure has to wait for LinkLoadedObjects,
    // when all objects of the load are present.
    EXPECT_EQ(chunks[0]->GetPendingMeasureId(), 110);
    EXPECT_EQ(chunks[1]->GetPosition(), 0x8000);
    EXPECT_EQ(chunks[1]->GetPendingMeasureId(), 0);
    for (const auto& pChunk : chunks) {
        // The measure id is the single entry of the first of three lists.
        ASSERT_EQ(pChunk->GetReferenceLists().size(), 3u);
        EXPECT_EQ(pChunk->GetReferenceLists()[0].size(), 1u);
    }

    // The load holds the measure, a system with the measure's id and a
    // measure with id 0: only the measure of the stored id is taken, and a
    // stored 0 takes none.
    auto pMeasureRead = std::make_unique<CMeasure>(110);
    // Taken before the pointer is moved into the list below; the measure itself stays at its
    // address.
    const CMeasure& measure = *pMeasureRead;
    CLoadedObjects objects;
    objects.Append(std::make_unique<CSystem>(110, 0, nullptr, 0));
    objects.Append(std::make_unique<CMeasure>(0));
    objects.Append(std::move(pMeasureRead));
    // Kept as plain pointers, since the list owns the chunks after the moves below and the
    // vector's entries are then null.
    TestChunk* pFirst = chunks[0].get();
    TestChunk* pSecond = chunks[1].get();
    objects.Append(std::move(chunks[0]));
    objects.Append(std::move(chunks[1]));
    LinkLoadedObjects(objects);
    EXPECT_EQ(pFirst->GetMeasure(), &measure);
    EXPECT_EQ(pSecond->GetMeasure(), nullptr);
    // Linking sets the pointer only: the measure adds its chunks itself.
    EXPECT_TRUE(measure.GetChunks().empty());
}

TEST(ChunkRecord, ATruncatedBodyMarksTheStreamExhausted)
{
    TestChunk chunk(7);
    CZuzWriter writer{CString()};
    chunk.WriteRecord(writer, FALSE);
    CZuzWriter truncated{CString()};
    // The frame and the measure id; the position is missing.
    for (int i = 0; i < 14; ++i)
        truncated.WriteValue(writer.GetBuffer() + i, 1);
    CZuzReader reader(truncated, nullptr);
    ZuzRecordFrame frame;
    ASSERT_TRUE(reader.ReadRecordFrame(frame));
    TestChunk read(frame.id);
    read.Read(reader);
    EXPECT_TRUE(reader.IsExhausted());
    // The missing field leaves the position at 0, which is a valid position too: only the reader's
    // exhausted state tells the two cases apart.
    EXPECT_EQ(read.GetPosition(), 0);
}

TEST(ChunkRegistrations, ASlotRegisteredTwiceIsWithdrawnOnce)
{
    TestDisplayPool pool;
    TestChunk chunk(1);
    chunk.AddDisplayItem(&pool, 3);
    chunk.AddDisplayItem(&pool, 5);
    chunk.AddDisplayItem(&pool, 3);
    chunk.RemoveDisplayItem(3, TRUE);
    EXPECT_EQ(chunk.GetDisplayItems(), std::vector<int>{5});
    // Slot 3 was registered twice, yet one removal takes it out completely and runs each step
    // once. Freeing comes last, after the item has forgotten the chunk and has been withdrawn.
    EXPECT_EQ(pool.log, (Log{"clear 3", "withdraw 3", "free 3"}));

    // A slot the chunk does not hold is not the chunk's to give back.
    pool.log.clear();
    chunk.RemoveDisplayItem(3, TRUE);
    EXPECT_TRUE(pool.log.empty());
    // Without release the item only forgets the chunk.
    chunk.RemoveDisplayItem(5, FALSE);
    EXPECT_EQ(pool.log, Log{"clear 5"});
}

TEST(ChunkRegistrations, TheDestructorWithdrawsEveryDisplayItemThenEveryHotSpot)
{
    TestDisplayPool displayPool;
    TestHotSpotPool hotSpotPool;
    {
        // The inner scope ends the chunk before the pools, so that the logs can be read after its
        // destructor has run.
        TestChunk chunk(1);
        chunk.AddDisplayItem(&displayPool, 2);
        chunk.AddDisplayItem(&displayPool, 6);
        chunk.AddDisplayItem(&displayPool, 2);
        chunk.AddHotSpot(&hotSpotPool, 4);
        chunk.AddHotSpot(&hotSpotPool, 4);
        // Forgotten slots are no longer withdrawn.
        chunk.AddHotSpot(&hotSpotPool, 9);
        chunk.RemoveHotSpot(9, FALSE);
    }
    // Slots go back in the order of their first registration, the repeated 2 and 4 once. Hot spots
    // have no clear step.
    EXPECT_EQ(displayPool.log, (Log{"clear 2", "withdraw 2", "free 2", "clear 6", "withdraw 6", "free 6"}));
    EXPECT_EQ(hotSpotPool.log, (Log{"withdraw 4", "free 4"}));
}

TEST(ChunkRegistrations, ClearedDisplayItemsAreForgottenWithoutTellingThePool)
{
    TestDisplayPool pool;
    {
        TestChunk chunk(1);
        chunk.AddDisplayItem(&pool, 1);
        chunk.ClearDisplayItems();
        EXPECT_EQ(chunk.GetFirstDisplayItem(), nullptr);
    }
    // The destructor has run by now and found no slot to withdraw. Whoever clears the items this
    // way leaves the pool's slots as they are.
    EXPECT_TRUE(pool.log.empty());
}

TEST(ChunkRegistrations, FindDisplayItemTakesTheFirstItemOfTheRow)
{
    TestDisplayPool pool;
    // Addresses of pool items serve as row identities here. They may be compared but not
    // dereferenced as rows.
    auto* pRowA = reinterpret_cast<CLayoutStaffRow*>(&pool.items[6]);
    auto* pRowB = reinterpret_cast<CLayoutStaffRow*>(&pool.items[7]);
    pool.rows[1] = pRowA;
    pool.rows[2] = pRowB;
    pool.rows[3] = pRowB;
    TestChunk chunk(1);
    EXPECT_EQ(chunk.FindDisplayItem(nullptr), nullptr);
    for (int nSlot : {1, 3, 2})
        chunk.AddDisplayItem(&pool, nSlot);
    EXPECT_EQ(chunk.GetFirstDisplayItem(), pool.GetItem(1));
    // Slots 3 and 2 both lie in row B. Slot 3 was registered first, so it is the answer: the order
    // of registration counts, not the slot number.
    EXPECT_EQ(chunk.FindDisplayItem(pRowB), pool.GetItem(3));
    EXPECT_EQ(chunk.FindDisplayItem(reinterpret_cast<CLayoutStaffRow*>(&pool.items[0])), nullptr);
    chunk.ClearDisplayItems();
}

// A chunk that notes, for each draw, the item's left edge, the flags, the
// mode and which of the fixture's rows was current.
class RowDrawnChunk : public TestChunk {
public:
    // The defaulted comparison lets whole lists of calls be compared, their order included.
    struct DrawCall {
        int nLeft, nFlags, nMode;
        const CLayoutStaffRow* pCurrent;
        bool operator==(const DrawCall&) const = default;
    };
    using TestChunk::TestChunk;
    // The current staff and the x origin have to be noted during the draw itself, since both are
    // put back before the drawing call returns. The item must not be null.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override
    {
        draws.push_back({pItem->GetLeft(), nFlags, nMode, context.GetCurrentStaffKey()});
        origins.push_back(context.GetXOrigin());
    }
    std::vector<DrawCall> draws;
    std::vector<int> origins;
};

// Two registered rows; the chunk has an item in row B, then one in row A.
class ChunkDrawingInRowsTest : public testing::Test {
protected:
    ChunkDrawingInRowsTest()
    {
        for (CLayoutStaffRow* pRow : {&rowA, &rowB})
            context.AddStaffRow(0, pRow, 0, 0, 600, 0, 1, FALSE, FALSE, TRUE, TRUE, FALSE, {}, 0x8008, 0x8000);
        // The items are made in the order B, A, against the order in which the rows were added, so
        // the results show that the chunk's item order decides. The left edges 20 and 10 tell them
        // apart.
        for (auto [nLeft, pRow] : {std::pair{20, &rowB}, std::pair{10, &rowA}}) {
            const int nSlot = pools.items.NewItem(&chunk, nLeft, nLeft + 5, 0x8800000, 0x8800800, nLeft);
            pools.items.Get(nSlot)->SetRow(pRow);
        }
    }

    static constexpr int FULL = CPaintContext::COLOR_FULL;
    // The order of these members matters: the rows are built from the grid and the pools, and the
    // chunk, declared last, is destroyed first, while the pools holding its items still exist.
    TestGrid grid{1, 1};
    CLayoutPools pools;
    CLayoutStaffRow rowA{grid.Staff(0), nullptr, pools};
    CLayoutStaffRow rowB{grid.Staff(0), nullptr, pools};
    layouttest::CRecordingPaintContext context;
    RowDrawnChunk chunk{7};
};

TEST_F(ChunkDrawingInRowsTest, EveryItemIsDrawnInItsOwnRowAndOnlyTheGivenRowsInFull)
{
    using Draw = RowDrawnChunk::DrawCall;
    // The FULL bit of the caller does not pass through. It is set for items of the given row and
    // taken from the others, so the first two cases expect the same calls; with a null row each
    // item gets it.
    const struct {
        const CLayoutStaffRow* pRow;
        int nFlags;
        std::vector<Draw> expected;
    } cases[] = {
        {&rowA, 0x100, {{20, 0x100, 3, &rowB}, {10, 0x100 | FULL, 3, &rowA}}},
        {&rowA, 0x100 | FULL, {{20, 0x100, 3, &rowB}, {10, 0x100 | FULL, 3, &rowA}}},
        {nullptr, 0x100, {{20, 0x100 | FULL, 3, &rowB}, {10, 0x100 | FULL, 3, &rowA}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nFlags);
        // Row B is made current beforehand, so the last check of the loop shows that drawing puts
        // the former staff back.
        context.SetCurrentStaff(&rowB);
        chunk.draws.clear();
        chunk.DrawAtDisplayItems(context, c.pRow, c.nFlags, 3);
        EXPECT_EQ(chunk.draws, c.expected);
        EXPECT_EQ(context.GetCurrentStaffKey(), &rowB);
    }
}

TEST(ChunkDrawingAtItems, EachItemIsDrawnAtItsRowsXOriginAndTheOriginBeforeComesBack)
{
    TestGrid grid(1, 1);
    CLayoutPools pools;
    CLayoutStaffRow rowA(grid.Staff(0), nullptr, pools);
    CLayoutStaffRow rowB(grid.Staff(0), nullptr, pools);
    layouttest::CRecordingPaintContext context;
    RowDrawnChunk chunk(7);
    for (auto [nXOffset, pRow] : {std::pair{300, &rowA}, std::pair{900, &rowB}}) {
        context.AddStaffRow(0, pRow, nXOffset, 0, 600, 0, 1, FALSE, FALSE, TRUE, TRUE, FALSE, {}, 0x8008, 0x8000);
        pools.items.Get(pools.items.NewItem(&chunk, 0, 5, 0x8800000, 0x8800800, 0))->SetRow(pRow);
    }
    // 42 is neither row's offset, so the last check passes only if the former origin is restored,
    // not if the last row's 900 stays behind.
    context.SetXOrigin(42);
    chunk.DrawAtDisplayItems(context, nullptr, 0, 0);
    EXPECT_EQ(chunk.origins, (std::vector<int>{300, 900}));
    EXPECT_EQ(context.GetXOrigin(), 42);
}

TEST_F(ChunkDrawingInRowsTest, InOneRowOnlyItsItemsAreDrawnWithTheEmphasisedRowCurrent)
{
    using Draw = RowDrawnChunk::DrawCall;
    context.SetCurrentStaff(&rowB);
    // The first argument chooses the items, the third the emphasised row. Here they agree, so the
    // item at 10 is drawn with FULL added.
    chunk.DrawInRow(&rowA, context, &rowA, 0x100, 2);
    EXPECT_EQ(chunk.draws, (std::vector<Draw>{{10, 0x100 | FULL, 2, &rowA}}));
    EXPECT_EQ(context.GetCurrentStaffKey(), &rowB);

    chunk.draws.clear();
    // The item comes from row B while row A is emphasised: A is current during the draw, and FULL
    // is removed because the item's own row is another. DrawAtDisplayItems differs here, as it
    // makes each item's own row current.
    chunk.DrawInRow(&rowB, context, &rowA, 0x100 | FULL, 2);
    EXPECT_EQ(chunk.draws, (std::vector<Draw>{{20, 0x100, 2, &rowA}}));
    EXPECT_EQ(context.GetCurrentStaffKey(), &rowB);
}

TEST(ChunkReferences, LegacySettersPrepareTheListsFirst)
{
    TestChunk chunk(1);
    // The third list is filled first, before anything has been put in the other two, so the setter
    // has to create all three itself.
    chunk.AddPendingReference2(8);
    chunk.SetPendingOwnerId(5);
    chunk.AddPendingReference1(6);
    chunk.SetPendingOwnerId(7);
    // Setting the owner again replaces it: the first list is {7}, not {5, 7}. The pending measure
    // id is read from that same entry.
    EXPECT_EQ(chunk.GetReferenceLists(), (std::vector<std::vector<int>>{{7}, {6}, {8}}));
    EXPECT_EQ(chunk.GetPendingMeasureId(), 7);
}

TEST(ChunkKinds, OnlyTheListedSpannerViewsAreKept)
{
    for (LONG tag : {MakeTag("acc~"), MakeTag("cre~"), MakeTag("dyn~"), MakeTag("gli~"), MakeTag("oss~"),
                     MakeTag("ped~"), MakeTag("slu~"), MakeTag("tre~"), MakeTag("tri~")})
        EXPECT_TRUE(TestChunk(1, tag).IsSpannerViewKept()) << tag;
    // The closing tilde does not decide it, as bea~ and tup~ are refused; nor do the first three
    // letters, as acc~ is kept and acc[ is not.
    for (LONG tag : {MakeTag("bea~"), MakeTag("tup~"), MakeTag("acc["), MakeTag("text")})
        EXPECT_FALSE(TestChunk(1, tag).IsSpannerViewKept()) << tag;
}

} // namespace
} // namespace tv
