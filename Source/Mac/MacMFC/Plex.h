#pragma once
// Block allocator under the pooled lists and maps: blocks are chained and
// freed only all together; a free list hands out their nodes one by one.

#include <cstddef>

namespace tv {

// One block: the link to the next block, then room for the elements. The
// alignment keeps the element area suitably aligned for any node type.
struct alignas(std::max_align_t) CPlex {
    CPlex* pNext;

    void* data() { return this + 1; }

    // Allocates a block of nMax elements of cbElement bytes and pushes it at
    // the front of the chain.
    static CPlex* Create(CPlex*& pHead, size_t nMax, size_t cbElement);
    // Frees this block and every block after it.
    void FreeDataChain();
};

// Nodes of one collection: a free list threaded through the first word of
// each unused node, refilled one CPlex block at a time.
class CNodePool {
public:
    // A block size of 0 or less means 10.
    CNodePool(size_t nNodeSize, int nBlockSize);
    ~CNodePool();
    CNodePool(const CNodePool&) = delete;
    CNodePool& operator=(const CNodePool&) = delete;

    // Storage for one node, taken from the head of the free list. An empty
    // free list gets a new block whose first node comes out first.
    void* Alloc();
    // Puts a node's storage back at the head of the free list.
    void Free(void* pNode);
    // Forgets the free list and frees every block.
    void FreeAll();

    const CPlex* GetBlockChain() const { return m_pBlocks; }

private:
    struct CFreeNode {
        CFreeNode* pNext;
    };

    CFreeNode* m_pNodeFree = nullptr;
    CPlex* m_pBlocks = nullptr;
    int m_nBlockSize;
    size_t m_nNodeSize;
};

} // namespace tv
