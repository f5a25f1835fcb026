/*
 * Tests the block chain and the node pool built on it: blocks are pushed at the front, nodes lie
 * directly behind a block's header, and freed nodes are handed out again before a new block is
 * made.
 */
#include "Mac/MacMFC/Plex.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace tv {
namespace {

const std::byte* PlexBytes(const void* p)
{
    return static_cast<const std::byte*>(p);
}

TEST(Plex, CreatePushesBlocksAtTheFrontOfTheChain)
{
    CPlex* pHead = nullptr;
    // Create also moves pHead to the new block.
    CPlex* pFirst = CPlex::Create(pHead, 4, 24);
    CPlex* pSecond = CPlex::Create(pHead, 4, 24);
    EXPECT_EQ(pHead, pSecond);
    EXPECT_EQ(pSecond->pNext, pFirst);
    EXPECT_EQ(pFirst->pNext, nullptr);
    EXPECT_EQ(PlexBytes(pFirst->data()), PlexBytes(pFirst) + sizeof(CPlex));
    // Frees both blocks; pHead must not be used afterwards.
    pHead->FreeDataChain();
}

TEST(NodePool, HandsOutABlockFromItsFirstNodeAndReusesFreedNodesFirst)
{
    constexpr size_t kNodeSize = 24;
    CNodePool pool(kNodeSize, 3);
    EXPECT_EQ(pool.GetBlockChain(), nullptr);

    std::vector<void*> nodes;
    for (int i = 0; i < 3; ++i)
        nodes.push_back(pool.Alloc());
    const CPlex* pBlock = pool.GetBlockChain();
    ASSERT_NE(pBlock, nullptr);
    EXPECT_EQ(pBlock->pNext, nullptr);
    // Nodes of 24 bytes start at 0, 24 and 48 behind the header.
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(PlexBytes(nodes[i]), PlexBytes(pBlock) + sizeof(CPlex) + i * kNodeSize) << i;

    pool.Free(nodes[1]);
    pool.Free(nodes[0]);
    // The free list is last in, first out: node 0 was freed last and comes back first.
    EXPECT_EQ(pool.Alloc(), nodes[0]);
    EXPECT_EQ(pool.Alloc(), nodes[1]);
    EXPECT_EQ(pool.GetBlockChain(), pBlock);

    void* pFourth = pool.Alloc();   // free list empty: a second block
    ASSERT_NE(pool.GetBlockChain(), pBlock);
    EXPECT_EQ(pool.GetBlockChain()->pNext, pBlock);
    EXPECT_EQ(PlexBytes(pFourth), PlexBytes(pool.GetBlockChain()) + sizeof(CPlex));

    pool.FreeAll();
    EXPECT_EQ(pool.GetBlockChain(), nullptr);
}

TEST(NodePool, BlockSizeOfZeroOrLessMeansTen)
{
    for (int nBlockSize : {0, -5}) {
        CNodePool pool(16, nBlockSize);
        for (int i = 0; i < 10; ++i)
            pool.Alloc();
        const CPlex* pBlock = pool.GetBlockChain();
        EXPECT_EQ(pBlock->pNext, nullptr) << nBlockSize;
        // Ten nodes fill the first block, so the eleventh opens another.
        pool.Alloc();
        EXPECT_EQ(pool.GetBlockChain()->pNext, pBlock) << nBlockSize;
    }
}

} // namespace
} // namespace tv
