/*
 * Keeps elements in nodes chained both ways between m_pNodeHead and m_pNodeTail, with raw storage
 * drawn from m_pool. A POSITION is simply a node's address, so it stays valid while other elements
 * come and go and dies with its own. Insertion goes through NewNode and single removals through
 * FreeNode, which keep m_nCount in step; the callers do the linking. Both end pointers are null
 * exactly when the list is empty.
 */
#pragma once
// Doubly linked list template with pooled nodes; the pointer lists are built
// on it.

#include "Mac/MacMFC/Object.h"
#include "Mac/MacMFC/Plex.h"

#include <QtGlobal>

#include <cstddef>
#include <new>
#include <utility>

namespace tv {

// The list owns its elements: they are constructed in the pooled nodes and
// destroyed when removed. When the count drops to 0 every block is freed.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
protected:
    // NewNode initialises this as an aggregate, so the order of the members matters.
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };
    // The pool is told a node's size but not its alignment, so stricter types are refused at
    // compile time.
    static_assert(alignof(CNode) <= alignof(std::max_align_t), "over-aligned list elements");

public:
    explicit CList(int nBlockSize = 10) : m_pool(sizeof(CNode), nBlockSize) {}
    // The pool holds raw storage and knows nothing of TYPE, so the elements must be destroyed
    // here.
    ~CList() override { RemoveAll(); }
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // The list must not be empty. Q_ASSERT checks this in debug builds only, so callers test
    // IsEmpty first.
    TYPE& GetHead()
    {
        Q_ASSERT(m_pNodeHead != nullptr);
        return m_pNodeHead->data;
    }
    const TYPE& GetHead() const
    {
        Q_ASSERT(m_pNodeHead != nullptr);
        return m_pNodeHead->data;
    }
    TYPE& GetTail()
    {
        Q_ASSERT(m_pNodeTail != nullptr);
        return m_pNodeTail->data;
    }
    const TYPE& GetTail() const
    {
        Q_ASSERT(m_pNodeTail != nullptr);
        return m_pNodeTail->data;
    }

    // Null for an empty list, so a loop that runs while the position is non-null does not start.
    POSITION GetHeadPosition() const { return ToPosition(m_pNodeHead); }
    POSITION GetTailPosition() const { return ToPosition(m_pNodeTail); }

    // Return the element at rPosition and move rPosition to the neighbour
    // (null past the end).
    TYPE& GetNext(POSITION& rPosition) { return Step(rPosition, &CNode::pNext)->data; }
    const TYPE& GetNext(POSITION& rPosition) const { return Step(rPosition, &CNode::pNext)->data; }
    TYPE& GetPrev(POSITION& rPosition) { return Step(rPosition, &CNode::pPrev)->data; }
    const TYPE& GetPrev(POSITION& rPosition) const { return Step(rPosition, &CNode::pPrev)->data; }

    TYPE& GetAt(POSITION position) { return ToNode(position)->data; }
    const TYPE& GetAt(POSITION position) const { return ToNode(position)->data; }

    POSITION AddTail(ARG_TYPE newElement)
    {
        // The node is complete before any link changes; if copying the element throws, the list is
        // as it was.
        CNode* pNewNode = NewNode(m_pNodeTail, nullptr, newElement);
        if (m_pNodeTail != nullptr)
            m_pNodeTail->pNext = pNewNode;
        else
            m_pNodeHead = pNewNode;
        m_pNodeTail = pNewNode;
        return ToPosition(pNewNode);
    }

    TYPE RemoveHead()
    {
        Q_ASSERT(m_pNodeHead != nullptr);
        CNode* pOldNode = m_pNodeHead;
        // The value is moved out first because FreeNode destroys the node.
        TYPE returnValue(std::move(pOldNode->data));
        m_pNodeHead = pOldNode->pNext;
        if (m_pNodeHead != nullptr)
            m_pNodeHead->pPrev = nullptr;
        else
            m_pNodeTail = nullptr;
        // Unlinking must be finished by now: removing the last element makes FreeNode call
        // RemoveAll, which walks from m_pNodeHead and would destroy this node again if it were
        // still linked.
        FreeNode(pOldNode);
        return returnValue;
    }

    TYPE RemoveTail()
    {
        Q_ASSERT(m_pNodeTail != nullptr);
        CNode* pOldNode = m_pNodeTail;
        TYPE returnValue(std::move(pOldNode->data));
        m_pNodeTail = pOldNode->pPrev;
        if (m_pNodeTail != nullptr)
            m_pNodeTail->pNext = nullptr;
        else
            m_pNodeHead = nullptr;
        FreeNode(pOldNode);
        return returnValue;
    }

    // Each end is tested on its own, since a sole node is both head and tail; both pointers then
    // become null. The position is dead afterwards, so a loop that removes must step past the
    // element first, as GetNext does.
    void RemoveAt(POSITION position)
    {
        CNode* pOldNode = ToNode(position);
        if (pOldNode == m_pNodeHead)
            m_pNodeHead = pOldNode->pNext;
        else
            pOldNode->pPrev->pNext = pOldNode->pNext;
        if (pOldNode == m_pNodeTail)
            m_pNodeTail = pOldNode->pPrev;
        else
            pOldNode->pNext->pPrev = pOldNode->pPrev;
        FreeNode(pOldNode);
    }

    void RemoveAll()
    {
        for (CNode* pNode = m_pNodeHead; pNode != nullptr;) {
            // The link is read before the destructor ends the node's life. Nodes are not handed
            // back singly, as FreeAll drops every block at once.
            CNode* pNext = pNode->pNext;
            pNode->~CNode();
            pNode = pNext;
        }
        m_nCount = 0;
        m_pNodeHead = m_pNodeTail = nullptr;
        m_pool.FreeAll();
    }

    // The first node after startAfter (from the head when null) holding the
    // value, or null.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
    {
        // The search begins behind startAfter, so passing the last hit continues it: in 5, 7, 5
        // the first Find(5) gives the first node, and a second one from there gives the third.
        CNode* pNode = startAfter != nullptr ? ToNode(startAfter)->pNext : m_pNodeHead;
        for (; pNode != nullptr; pNode = pNode->pNext) {
            if (pNode->data == searchValue)
                return ToPosition(pNode);
        }
        return nullptr;
    }

    const CPlex* GetBlockChain() const { return m_pool.GetBlockChain(); }

private:
    static POSITION ToPosition(CNode* pNode) { return reinterpret_cast<POSITION>(pNode); }
    static CNode* ToNode(POSITION position)
    {
        Q_ASSERT(position != nullptr);
        return reinterpret_cast<CNode*>(position);
    }
    // Returns the node the position was on, not the one it moves to. Over A, B the calls yield A,
    // then B, and leave the position null.
    static CNode* Step(POSITION& rPosition, CNode* CNode::*pLink)
    {
        CNode* pNode = ToNode(rPosition);
        rPosition = ToPosition(pNode->*pLink);
        return pNode;
    }

    // Sets only the new node's own links; the caller connects the neighbours.
    CNode* NewNode(CNode* pPrev, CNode* pNext, ARG_TYPE value)
    {
        void* pStorage = m_pool.Alloc();
        CNode* pNode;
        try {
            pNode = ::new (pStorage) CNode{pNext, pPrev, value};
        } catch (...) {
            // The constructor threw, so there is no object to destroy, only storage to return; the
            // count has not been raised yet.
            m_pool.Free(pStorage);
            throw;
        }
        ++m_nCount;
        return pNode;
    }

    // Expects a node that is already unlinked. At count 0 the RemoveAll call finds no nodes and
    // just releases the blocks.
    void FreeNode(CNode* pNode)
    {
        pNode->~CNode();
        m_pool.Free(pNode);
        if (--m_nCount == 0)
            RemoveAll();
    }

    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    int m_nCount = 0;
    CNodePool m_pool;
};

} // namespace tv
