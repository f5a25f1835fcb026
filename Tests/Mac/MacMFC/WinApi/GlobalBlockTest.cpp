/*
 * Checks that CGlobalBlock frees what it holds once and lowers the caller's counter as it does so.
 * CountedBlock raises the counter and passes its address to the holder, so nLive tells how many
 * blocks are still held. Moving, reassigning, returning early, freeing and resizing must each
 * leave that number right.
 */
#include "Mac/MacMFC/WinApi/GlobalBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace tv {
namespace {

// A counted block of the size, as a counting maker hands it out.
CGlobalBlock CountedBlock(int& nLive, size_t nBytes = 16)
{
    HGLOBAL hBlock = GlobalAlloc(GMEM_ZEROINIT, nBytes);
    // Counted only if there is a block, because a holder of null lowers nothing when it is freed.
    if (hBlock != nullptr)
        ++nLive;
    return CGlobalBlock(hBlock, &nLive);
}

TEST(GlobalBlock, TheBlockGoesWithItsLastHolderOnEveryPath)
{
    int nLive = 0;
    {
        CGlobalBlock block = CountedBlock(nLive);
        ASSERT_TRUE(block);
        EXPECT_EQ(block.Size(), 16u);
        EXPECT_EQ(block.Lock<unsigned char>()[15], 0);
        // Moved on: one owner, counted once.
        CGlobalBlock taken = std::move(block);
        EXPECT_FALSE(block);
        EXPECT_EQ(block.Lock<void>(), nullptr);
        EXPECT_EQ(nLive, 1);
        // Taking another frees the one held.
        taken = CountedBlock(nLive);
        EXPECT_EQ(nLive, 1);
    }
    EXPECT_EQ(nLive, 0);

    auto leaveEarly = [&nLive](bool bEarly) {
        CGlobalBlock block = CountedBlock(nLive);
        if (bEarly)
            return nLive;
        block.Free();
        return nLive;
    };
    // The return value is copied before the local block is destroyed: the call answers 1, yet
    // nLive is 0 right after it.
    EXPECT_EQ(leaveEarly(true), 1);
    EXPECT_EQ(nLive, 0);
    EXPECT_EQ(leaveEarly(false), 0);
    EXPECT_EQ(nLive, 0);
}

TEST(GlobalBlock, FreeingTwiceOrNothingCountsNothing)
{
    int nLive = 0;
    CGlobalBlock block = CountedBlock(nLive);
    block.Free();
    block.Free();
    EXPECT_EQ(nLive, 0);
    EXPECT_EQ(block.Get(), nullptr);
    EXPECT_EQ(block.Size(), 0u);
    CGlobalBlock empty(nullptr, &nLive);
    empty.Free();
    EXPECT_EQ(nLive, 0);
    CGlobalBlock uncounted(GlobalAlloc(0, 4));
    EXPECT_TRUE(uncounted);
}

TEST(GlobalBlock, AResizedBlockStaysHeldThroughItsHandle)
{
    int nLive = 0;
    CGlobalBlock block = CountedBlock(nLive, 4);
    std::memset(block.Lock<void>(), 7, 4);
    // A reference, so the result of GlobalReAlloc lands in the holder itself and Free releases the
    // resized block.
    HGLOBAL& hBlock = block.Handle();
    hBlock = GlobalReAlloc(hBlock, 64, GMEM_ZEROINIT);
    ASSERT_TRUE(block);
    EXPECT_EQ(block.Size(), 64u);
    EXPECT_EQ(block.Lock<unsigned char>()[3], 7);
    EXPECT_EQ(block.Lock<unsigned char>()[63], 0);
    block.Free();
    EXPECT_EQ(nLive, 0);
}

} // namespace
} // namespace tv
