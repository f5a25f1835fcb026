#pragma once
// A display-item pool for tests of the registering pass: it keeps what each
// registration asked for (chunk, rectangle, anchor) beside the items whose
// flags the caller sets, without the staff rows the score's pool links.

#include "Score/Chunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Layout/LayoutPool.h"

#include <algorithm>
#include <map>

namespace tv::layouttest {

class CRecordingItemPool : public IDisplayItemPool {
public:
    // One registration, the rectangle with the smaller coordinates first.
    struct Entry {
        CChunk* pChunk = nullptr;
        int nLeft = 0;
        int nRight = 0;
        int nTop = 0;
        int nBottom = 0;
        int nAnchorX = 0;
        BOOL bFree = FALSE;
    };

    int NewItem(CChunk* pChunk, int nLeft, int nRight, int nBottom, int nTop, int nAnchorX) override
    {
        const int nSlot = m_items.Take();
        m_entries[nSlot] = Entry{pChunk,         std::min(nLeft, nRight), std::max(nLeft, nRight),
                                 std::min(nTop, nBottom), std::max(nTop, nBottom), nAnchorX};
        if (pChunk != nullptr)
            pChunk->AddDisplayItem(this, nSlot);
        return nSlot;
    }
    CDisplayItem* GetItem(int nSlot) override { return m_items.Get(nSlot); }
    CLayoutStaffRow* GetItemRow(int) override { return nullptr; }
    void ClearItemChunk(int nSlot) override { m_entries[nSlot].pChunk = nullptr; }
    void WithdrawFromRow(int) override {}
    void PushFreeSlot(int nSlot) override
    {
        m_entries[nSlot].bFree = TRUE;
        m_items.Release(nSlot);
    }

    const Entry& At(int nSlot) { return m_entries[nSlot]; }
    BYTE FlagsAt(int nSlot)
    {
        const CDisplayItem* pItem = m_items.Get(nSlot);
        return pItem != nullptr ? pItem->GetFlags() : 0;
    }

private:
    CLayoutPool<CDisplayItem> m_items;
    std::map<int, Entry> m_entries;
};

} // namespace tv::layouttest
