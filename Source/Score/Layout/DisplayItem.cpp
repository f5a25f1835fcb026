/*
 * Keeps the rectangles through which a chunk on a laid-out page is drawn, hit and selected, and
 * keeps the links between item, chunk and staff row in step. SetItem ties an item to its chunk,
 * SetRow notes the row, and ReleaseItem undoes both ties before the slot returns to the pool. The
 * pool's methods offer these steps by slot number, because chunks hold indices and not pointers.
 */
#include "Score/Layout/DisplayItem.h"

#include "Score/Chunk.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/ObjectTags.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/ToolFlags.h"

#include <algorithm>

namespace tv {

void CDisplayItem::SetItem(CChunk* pChunk, int x1, int y1, int x2, int y2, int nValue)
{
    m_nLeft = std::min(x1, x2);
    m_nRight = std::max(x1, x2);
    m_nTop = std::min(y1, y2);
    m_nBottom = std::max(y1, y2);
    m_nValue = nValue;
    // The same chunk keeps its registration, so only the rectangle and the value change and the
    // slot is not added to it a second time.
    if (pChunk == m_pChunk)
        return;
    // A chunk that had the item forgets it, so that its deletion cannot
    // free a record the new chunk holds.
    if (m_pChunk != nullptr)
        m_pChunk->RemoveDisplayItem(m_nIndex, FALSE);
    m_pChunk = pChunk;
    if (pChunk != nullptr && m_pPool != nullptr)
        pChunk->AddDisplayItem(static_cast<CDisplayItemPool*>(m_pPool), m_nIndex);
}

void CDisplayItem::ReleaseItem()
{
    if (m_pPool == nullptr)
        return;
    const int nIndex = m_nIndex;
    CLayoutPool<CDisplayItem>* pPool = m_pPool;
    if (m_pChunk != nullptr)
        m_pChunk->RemoveDisplayItem(nIndex, FALSE);
    if (m_pRow != nullptr)
        m_pRow->RemoveItemIndex(nIndex);
    // The slot is freed last, when neither chunk nor row lists it any more; freed earlier, it
    // could be taken again while they still refer to it.
    pPool->Release(nIndex);
}

int CDisplayItem::GetItemLineSpacing() const
{
    return m_pRow != nullptr ? m_pRow->GetLineSpacing() : 0;
}

BOOL CDisplayItem::ItemMatches(DWORD dwToolFlags, int nToolId, DWORD dwModifiers) const
{
    if (m_pChunk == nullptr)
        return FALSE;
    if (dwToolFlags == 0)
        return TRUE;
    const DWORD dwPart = (m_nFlags & flagAccidental) != 0 ? TOOL_MODIFIER_ACCIDENTAL_PART : 0;
    return m_pChunk->AcceptsTool(nullptr, dwToolFlags, nToolId, dwModifiers | dwPart);
}

void CDisplayItem::DrawItem(CPaintContext& context, int nColorFlags, const RECT* pClip, int nValue)
{
    if (m_pChunk == nullptr)
        return;
    if (pClip != nullptr && !context.IsSpanVisible(m_nLeft, m_nRight, pClip))
        return;
    int nFlags = nColorFlags;
    if (m_pChunk->IsSelected())
        nFlags |= 1;
    if (m_pChunk->IsMarked())
        nFlags |= 2;
    if (m_pChunk->IsHidden())
        nFlags |= 0x10;
    m_pChunk->Draw(context, this, nFlags, nValue);
}

long long CDisplayItem::GetArea() const
{
    // The subtraction is done in 64 bits, and so is the product: two capped sides give 65535 *
    // 65535 = 4294836225, too large for an int.
    const long long nWidth = std::min<long long>(static_cast<long long>(m_nRight) - m_nLeft, 65535);
    const long long nHeight = std::min<long long>(static_cast<long long>(m_nBottom) - m_nTop, 65535);
    return nWidth * nHeight;
}

BOOL CDisplayItem::ItemHitsRect(const RECT& rect) const
{
    return RectMeetsBox(RECT{m_nLeft, m_nTop, m_nRight, m_nBottom}, rect);
}

BOOL RectMeetsBox(const RECT& box, const RECT& rect)
{
    // The absolute value lets the band be drawn in either direction. Across, a band from 10 to 40
    // has centre 25 and half width 15, so it meets a box starting at 35 (35 - 15 = 20); one from
    // 10 to 30 does not (20 < 25).
    const long long cx = (static_cast<long long>(rect.left) + rect.right) / 2;
    const long long cy = (static_cast<long long>(rect.top) + rect.bottom) / 2;
    const long long hw = std::abs(static_cast<long long>(rect.right) - rect.left) / 2;
    const long long hh = std::abs(static_cast<long long>(rect.bottom) - rect.top) / 2;
    return cx >= box.left - hw && cx <= box.right + hw && cy >= box.top - hh && cy <= box.bottom + hh;
}

int CDisplayItemPool::NewItem(CChunk* pChunk, int nLeft, int nRight, int nBottom, int nTop, int nAnchorX)
{
    const int nSlot = Take();
    Get(nSlot)->SetItem(pChunk, nLeft, nBottom, nRight, nTop, nAnchorX);
    return nSlot;
}

CLayoutStaffRow* CDisplayItemPool::GetItemRow(int nSlot)
{
    const CDisplayItem* pItem = Get(nSlot);
    return pItem != nullptr ? pItem->GetRow() : nullptr;
}

void CDisplayItemPool::ClearItemChunk(int nSlot)
{
    if (CDisplayItem* pItem = Get(nSlot))
        pItem->SetItemChunk(nullptr);
}

void CDisplayItemPool::WithdrawFromRow(int nSlot)
{
    CDisplayItem* pItem = Get(nSlot);
    if (pItem != nullptr && pItem->GetRow() != nullptr)
        pItem->GetRow()->RemoveItemIndex(nSlot);
}

} // namespace tv
