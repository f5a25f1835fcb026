#pragma once
// What a chunk needs of the paint context's display-item table. The table
// hands out item slots from a free-slot stack; an item draws one place where
// a chunk shows on a laid-out page. A chunk keeps only the slot numbers, so
// that it can withdraw its items again.

namespace tv {

class CChunk;
class CDisplayItem;
class CLayoutStaffRow;

class IDisplayItemPool {
public:
    // Takes a free slot and sets it up as an item of the chunk spanning x
    // from nLeft to nRight and the staff position words from nBottom to
    // nTop, anchored at nAnchorX; the chunk registers the slot
    // (CChunk::AddDisplayItem). Answers the slot.
    virtual int NewItem(CChunk* pChunk, int nLeft, int nRight, int nBottom, int nTop, int nAnchorX) = 0;
    // The item in the slot; null for a slot the pool does not have.
    virtual CDisplayItem* GetItem(int nSlot) = 0;
    // The staff row the item of the slot lies in.
    virtual CLayoutStaffRow* GetItemRow(int nSlot) = 0;
    // The item forgets its chunk.
    virtual void ClearItemChunk(int nSlot) = 0;
    // The item leaves the list of its staff row.
    virtual void WithdrawFromRow(int nSlot) = 0;
    // The slot becomes free for the next item.
    virtual void PushFreeSlot(int nSlot) = 0;

protected:
    ~IDisplayItemPool() = default;
};

} // namespace tv
