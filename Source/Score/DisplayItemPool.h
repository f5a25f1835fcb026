#pragma once
// What a chunk needs of the paint context's display-item table. The table
// hands out item slots from a free-slot stack; an item draws one place where
// a chunk shows on a laid-out page. A chunk keeps only the slot numbers, so
// that it can withdraw its items again.

namespace tv {

class CDisplayItem;
class CLayoutStaffRow;

class IDisplayItemPool {
public:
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
