#include "Score/Chunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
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
    EXPECT_EQ(std::vector<BYTE>(pBytes + 10, pBytes + 18), (std::vector<BYTE>{0, 0, 0, 110, 0xFF, 0xFF, 0xFF, 0xFB}));
    EXPECT_EQ(std::vector<BYTE>(pBytes + 28, pBytes + 36), (std::vector<BYTE>{0, 0, 0, 0, 0, 0, 0x80, 0}));

    CZuzReader reader(writer, nullptr);
    std::vector<std::unique_ptr<TestChunk>> chunks = ReadChunks(reader);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_FALSE(reader.IsExhausted());
    EXPECT_EQ(chunks[0]->GetTag(), MakeTag("text"));
    EXPECT_EQ(chunks[0]->GetPosition(), -5);
    EXPECT_EQ(chunks[0]->GetPendingMeasureId(), 110);
    EXPECT_EQ(chunks[1]->GetPosition(), 0x8000);
    EXPECT_EQ(chunks[1]->GetPendingMeasureId(), 0);
    for (const auto& pChunk : chunks) {
        ASSERT_EQ(pChunk->GetReferenceLists().size(), 3u);
        EXPECT_EQ(pChunk->GetReferenceLists()[0].size(), 1u);
    }

    // The load holds the measure, a system with the measure's id and a
    // measure with id 0: only the measure of the stored id is taken, and a
    // stored 0 takes none.
    auto pMeasureRead = std::make_unique<CMeasure>(110);
    const CMeasure& measure = *pMeasureRead;
    CLoadedObjects objects;
    objects.Append(std::make_unique<CSystem>(110, 0, nullptr, 0));
    objects.Append(std::make_unique<CMeasure>(0));
    objects.Append(std::move(pMeasureRead));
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
    EXPECT_TRUE(pool.log.empty());
}

TEST(ChunkRegistrations, FindDisplayItemTakesTheFirstItemOfTheRow)
{
    TestDisplayPool pool;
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
    EXPECT_EQ(chunk.FindDisplayItem(pRowB), pool.GetItem(3));
    EXPECT_EQ(chunk.FindDisplayItem(reinterpret_cast<CLayoutStaffRow*>(&pool.items[0])), nullptr);
    chunk.ClearDisplayItems();
}

TEST(ChunkReferences, LegacySettersPrepareTheListsFirst)
{
    TestChunk chunk(1);
    chunk.AddPendingReference2(8);
    chunk.SetPendingOwnerId(5);
    chunk.AddPendingReference1(6);
    chunk.SetPendingOwnerId(7);
    EXPECT_EQ(chunk.GetReferenceLists(), (std::vector<std::vector<int>>{{7}, {6}, {8}}));
    EXPECT_EQ(chunk.GetPendingMeasureId(), 7);
}

TEST(ChunkKinds, OnlyTheListedSpannerViewsAreKept)
{
    for (LONG tag : {MakeTag("acc~"), MakeTag("cre~"), MakeTag("dyn~"), MakeTag("gli~"), MakeTag("oss~"),
                     MakeTag("ped~"), MakeTag("slu~"), MakeTag("tre~"), MakeTag("tri~")})
        EXPECT_TRUE(TestChunk(1, tag).IsSpannerViewKept()) << tag;
    for (LONG tag : {MakeTag("bea~"), MakeTag("tup~"), MakeTag("acc["), MakeTag("text")})
        EXPECT_FALSE(TestChunk(1, tag).IsSpannerViewKept()) << tag;
}

} // namespace
} // namespace tv
