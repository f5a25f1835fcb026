/*
 * Hands out raw node storage from chained blocks. Alloc pops a node from the free list and has
 * CPlex::Create chain a new block when the list is empty; Free pushes a node back, and blocks
 * return to the heap only in FreeAll. No element constructor or destructor runs here, so the
 * pool's user must handle both.
 */
#include "Mac/MacMFC/Plex.h"

#include <cstdint>
#include <new>

namespace tv {

CPlex* CPlex::Create(CPlex*& pHead, size_t nMax, size_t cbElement)
{
    // Dividing instead of multiplying keeps the check itself from wrapping around; a block size
    // that would overflow size_t throws.
    if (cbElement != 0 && nMax > (SIZE_MAX - sizeof(CPlex)) / cbElement)
        throw std::bad_alloc();
    CPlex* p = ::new (::operator new(sizeof(CPlex) + nMax * cbElement)) CPlex{pHead};
    pHead = p;
    return p;
}

void CPlex::FreeDataChain()
{
    CPlex* p = this;
    while (p != nullptr) {
        // The link lies inside the block about to be deleted, so it is read first.
        CPlex* pNext = p->pNext;
        ::operator delete(p);
        p = pNext;
    }
}

CNodePool::CNodePool(size_t nNodeSize, int nBlockSize)
    : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10)
    , m_nNodeSize(nNodeSize < sizeof(CFreeNode) ? sizeof(CFreeNode) : nNodeSize)
{
}

CNodePool::~CNodePool()
{
    FreeAll();
}

void* CNodePool::Alloc()
{
    if (m_pNodeFree == nullptr) {
        CPlex* pBlock = CPlex::Create(m_pBlocks, static_cast<size_t>(m_nBlockSize), m_nNodeSize);
        auto* pFirst = static_cast<std::byte*>(pBlock->data());
        // Runs backwards so that the head ends at node 0: a block of 3 pushes nodes 2, 1, 0 and
        // hands them out as 0, 1, 2.
        for (int i = m_nBlockSize - 1; i >= 0; --i) {
            auto* pNode = ::new (pFirst + static_cast<size_t>(i) * m_nNodeSize) CFreeNode{m_pNodeFree};
            m_pNodeFree = pNode;
        }
    }
    CFreeNode* pNode = m_pNodeFree;
    m_pNodeFree = pNode->pNext;
    return pNode;
}

void CNodePool::Free(void* pNode)
{
    m_pNodeFree = ::new (pNode) CFreeNode{m_pNodeFree};
}

void CNodePool::FreeAll()
{
    m_pNodeFree = nullptr;
    if (m_pBlocks != nullptr)
        m_pBlocks->FreeDataChain();
    m_pBlocks = nullptr;
}

} // namespace tv
