/*
 * Manages the draggable handles of chunks, which live in a pool and are known by their slot index
 * to their chunk, their layout row and their partner handle. Set registers a handle with its
 * chunk, and Release undoes the links before the slot is given back. DragTo decides between moving
 * one handle and moving a group in the row, and MoveTo turns the position into the x that the
 * chunk's MoveToX expects. A move can rebuild the row's handles, so code that runs after one works
 * from local copies. The pool's methods offer the same operations by slot number.
 */
#include "Score/Layout/ChunkHandle.h"

#include "Score/Chunk.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"

#include <vector>

namespace tv {

namespace {

// The spanner of a view chunk marks its anchors while a handle is dragged:
// unmarked during a move (the anchors may change), marked after it.
void MarkViewAnchors(CChunk* pChunk, BOOL bMark)
{
    if (const auto* pView = TagCast<CLongChunk>(pChunk); pView != nullptr && pView->GetSpanner() != nullptr)
        pView->GetSpanner()->MarkAnchors(bMark);
}

} // namespace

void CChunkHandle::Set(int nXOffset, int nYValue, UINT nKind, CChunk* pChunk, UINT nId)
{
    m_nXOffset = nXOffset;
    m_nYValue = nYValue;
    m_nKind = nKind;
    m_pChunk = pChunk;
    m_nId = nId;
    // Without a pool the index means nothing to the chunk, so nothing is registered. The cast
    // requires that the pool really is a CChunkHandlePool.
    if (pChunk != nullptr && m_pPool != nullptr)
        pChunk->AddHotSpot(static_cast<CChunkHandlePool*>(m_pPool), m_nIndex);
}

void CChunkHandle::LinkPartner(int nIndex)
{
    CChunkHandle* pOther = m_pPool != nullptr ? m_pPool->Get(nIndex) : nullptr;
    if (pOther == nullptr || pOther == this)
        return;
    // Both sides drop their old partners first, so that no third handle keeps a link. If 3 and 5
    // are linked and 3 is linked to 8, then 5 ends with -1 and 3 and 8 name each other.
    UnlinkPartner();
    pOther->UnlinkPartner();
    m_nPartner = nIndex;
    pOther->m_nPartner = m_nIndex;
}

CChunkHandle* CChunkHandle::GetPartner() const
{
    return m_pPool != nullptr && m_nPartner >= 0 ? m_pPool->Get(m_nPartner) : nullptr;
}

CChunkHandle* CChunkHandle::UnlinkPartner()
{
    CChunkHandle* pPartner = GetPartner();
    // The other side is cleared only if it points back here.
    if (pPartner != nullptr && pPartner->m_nPartner == m_nIndex)
        pPartner->m_nPartner = -1;
    m_nPartner = -1;
    return pPartner;
}

CChunkHandle* CChunkHandle::Release()
{
    if (m_pPool == nullptr)
        return nullptr;
    // Copied because the members should not be relied on once the slot is given back. Partner,
    // chunk and row let go before that, or they would keep the index of a free slot. The former
    // partner stays in the pool and is handed to the caller.
    CLayoutPool<CChunkHandle>* pPool = m_pPool;
    const int nIndex = m_nIndex;
    CChunkHandle* pPartner = UnlinkPartner();
    if (m_pChunk != nullptr)
        m_pChunk->RemoveHotSpot(nIndex, FALSE);
    if (m_pRow != nullptr)
        m_pRow->RemoveHandleIndex(nIndex);
    pPool->Release(nIndex);
    return pPartner;
}

CChunkRef CChunkHandle::GetReference() const
{
    CChunkRef ref;
    ref.nChunkId = m_pChunk != nullptr ? m_pChunk->GetId() : 0;
    ref.nKind = m_nKind;
    ref.nId = m_nId;
    return ref;
}

void CChunkHandle::DragTo(int x, int y, COperationManager* pRecorder)
{
    if (m_pChunk == nullptr)
        return;
    const POINT point{x, y};
    if (m_pRow == nullptr || !m_pChunk->TakesGroupDrag(*this, &point, pRecorder)) {
        MoveTo(x, y, pRecorder);
        return;
    }
    // Taken before the first move, which changes the stored position or frees this record. A
    // handle at 100, 20 dragged to 112, 17 moves its group by 12 and -3.
    const int dx = x - m_nXOffset;
    const int dy = y - m_nYValue;
    const UINT nKind = m_nKind;
    const UINT nId = m_nId;
    CLayoutPool<CChunkHandle>* pPool = m_pPool;
    CLayoutStaffRow* pRow = m_pRow;
    // A move may rebuild the row's handles, this one among them: walk a
    // copy and look each up again.
    for (int nIndex : std::vector<int>(pRow->GetHandles())) {
        CChunkHandle* pHandle = pPool->Get(nIndex);
        // A slot looked up again may hold a different handle by now, so row, kind and id are
        // compared anew.
        if (pHandle != nullptr && pHandle->m_pRow == pRow && pHandle->m_nKind == nKind && pHandle->m_nId == nId
            && pHandle->CanDragGroup())
            pHandle->MoveBy(dx, dy, pRecorder);
    }
}

BOOL CChunkHandle::CanDragGroup()
{
    // Null for the point and the recorder asks about the group without a drag position.
    return m_pChunk != nullptr && m_pChunk->TakesGroupDrag(*this, nullptr, nullptr);
}

void CChunkHandle::BeginSpannerDrag()
{
    MarkViewAnchors(m_pChunk, TRUE);
}

void CChunkHandle::MoveTo(int x, int y, COperationManager* pRecorder)
{
    if (m_pChunk == nullptr)
        return;
    // The move may re-lay the row out and free this record: keep the chunk
    // for the notification after it.
    CChunk* pChunk = m_pChunk;
    const auto notifyMoved = [pChunk] { MarkViewAnchors(pChunk, TRUE); };
    MarkViewAnchors(pChunk, FALSE);
    // A handle that moves itself gets x relative to the row's left edge: 260 in a row starting at
    // 50 becomes 210. Without a row, x is passed as it is.
    const int nRowLeft = m_pRow != nullptr ? m_pRow->GetLeft() : 0;
    if ((m_nFlags & FLAG_MOVES_ITSELF) != 0) {
        pChunk->MoveToX(*this, x - nRowLeft, y, pRecorder);
        notifyMoved();
        return;
    }
    // Without a row there is no measure to convert x with, so nothing moves, but the anchors are
    // marked again.
    if (m_pRow == nullptr) {
        notifyMoved();
        return;
    }
    // A chunk of a measure moves within its own measure; any other chunk
    // within the measure under x.
    int nOffset = 0;
    auto* pMeasureChunk = TagCast<CMeasureChunk>(pChunk);
    if (pMeasureChunk != nullptr && pMeasureChunk->GetMeasure() != nullptr) {
        nOffset = m_pRow->OffsetInMeasure(pMeasureChunk->GetMeasure(), x);
        pChunk->MoveToX(*this, nOffset, y, pRecorder);
    } else if (m_pRow->MeasureAtX(x, FALSE, &nOffset) != nullptr) {
        pChunk->MoveToX(*this, nOffset, y, pRecorder);
    }
    notifyMoved();
}

const CMeasure* CChunkHandle::GetRowFirstMeasure() const
{
    return m_pRow != nullptr ? m_pRow->GetFirstMeasure() : nullptr;
}

const CMeasure* CChunkHandle::GetRowLastMeasure() const
{
    return m_pRow != nullptr ? m_pRow->GetLastMeasure() : nullptr;
}

BOOL CChunkHandle::GetOffsetInMeasure(const CMeasure* pMeasure, int x, int* pOffset) const
{
    if ((m_nFlags & FLAG_MOVES_ITSELF) == 0 || m_pRow == nullptr)
        return IHotSpot::GetOffsetInMeasure(pMeasure, x, pOffset);
    const int nMeasureX = m_pRow->GetMeasureX(pMeasure);
    // A negative position means the row has no place for the measure; the offset is then left
    // unset.
    if (nMeasureX < 0)
        return FALSE;
    *pOffset = x - nMeasureX;
    return TRUE;
}

int CChunkHandlePool::NewHotSpot(CChunk* pOwner, int x, int nValue, int nKind, int nSubKind)
{
    const int nSlot = Take();
    Get(nSlot)->Set(x, nValue, static_cast<UINT>(nKind), pOwner, static_cast<UINT>(nSubKind));
    return nSlot;
}

void CChunkHandlePool::WithdrawFromRow(int nSlot)
{
    // Only the row forgets the handle; the slot stays taken and the chunk's registration stands.
    CChunkHandle* pHandle = Get(nSlot);
    if (pHandle != nullptr && pHandle->GetRow() != nullptr)
        pHandle->GetRow()->RemoveHandleIndex(nSlot);
}

void CChunkHandlePool::PushFreeSlot(int nSlot)
{
    // The partner keeps no link to a record that the next take reuses.
    if (CChunkHandle* pHandle = Get(nSlot))
        pHandle->UnlinkPartner();
    // Unlike CChunkHandle::Release, this doesn't take the index out of the chunk's or the row's
    // list; that has to be done separately, for the row through WithdrawFromRow.
    Release(nSlot);
}

void CChunkHandlePool::SetStoredOffset(int nSlot, int nOffset)
{
    if (CChunkHandle* pHandle = Get(nSlot))
        pHandle->SetStoredOffset(nOffset);
}

void CChunkHandlePool::SetFlags(int nSlot, UINT nFlags)
{
    if (CChunkHandle* pHandle = Get(nSlot))
        pHandle->SetFlags(nFlags);
}

void CChunkHandlePool::SetWidth(int nSlot, int nWidth)
{
    if (CChunkHandle* pHandle = Get(nSlot))
        pHandle->SetWidth(nWidth);
}

void CChunkHandlePool::LinkPartners(int nSlot, int nOtherSlot)
{
    // The other slot is checked by LinkPartner, which ignores a missing handle and a link to
    // itself.
    if (CChunkHandle* pHandle = Get(nSlot))
        pHandle->LinkPartner(nOtherSlot);
}

} // namespace tv
