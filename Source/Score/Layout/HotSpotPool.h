#pragma once
// What a chunk needs of the editing context's hot spots: the pool it keeps
// slot numbers of, and the hot spot a drag hands back to the chunk.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CChunk;
class CLayoutStaffRow;
class CMeasure;

// The kind of a hot spot that drags a handle of its chunk.
constexpr int HOT_SPOT_KIND_HANDLE = 1;
// Flag: the owner takes the drag's x on the row and moves itself, no
// measure look-up.
constexpr UINT HOT_SPOT_FLAG_MOVES_ITSELF = 0x2;

class IHotSpotPool {
public:
    // Takes a free slot and sets it up as a hot spot of the owner at x with
    // the value, kind and sub-kind; the owner registers the slot
    // (CChunk::AddHotSpot). Answers the slot.
    virtual int NewHotSpot(CChunk* pOwner, int x, int nValue, int nKind, int nSubKind) = 0;
    // The hot spot of the slot leaves the list of its staff row.
    virtual void WithdrawFromRow(int nSlot) = 0;
    // The slot becomes free for the next hot spot.
    virtual void PushFreeSlot(int nSlot) = 0;
    // What a hot spot keeps beside its place: an x offset its drag takes
    // off again (an overhang past the marker it moves), flags, the width it
    // is hit over.
    virtual void SetStoredOffset(int nSlot, int nOffset) = 0;
    virtual void SetFlags(int nSlot, UINT nFlags) = 0;
    virtual void SetWidth(int nSlot, int nWidth) = 0;
    // The two hot spots become each other's partners.
    virtual void LinkPartners(int nSlot, int nOtherSlot) = 0;

protected:
    ~IHotSpotPool() = default;
};

class IHotSpot {
public:
    // Which handle of its chunk the hot spot is (1: the horizontal position
    // of a measure chunk; 7: the placement of a positioned symbol).
    virtual int GetSubKind() const = 0;
    // The x the hot spot was made at, and the offset stored with it.
    virtual int GetXOffset() const = 0;
    virtual int GetStoredOffset() const = 0;
    // x as the drag handed it to the owner, as an offset inside the
    // measure; FALSE when the measure is not in the hot spot's row. A hot
    // spot that knows no row takes x as that offset already.
    virtual BOOL GetOffsetInMeasure(const CMeasure*, int x, int* pOffset) const
    {
        *pOffset = x;
        return TRUE;
    }
    // The first and the last measure of the staff row the hot spot lies
    // in; null when it lies in no row.
    virtual const CMeasure* GetRowFirstMeasure() const { return nullptr; }
    virtual const CMeasure* GetRowLastMeasure() const { return nullptr; }
    // The staff row the hot spot lies in; null when none.
    virtual CLayoutStaffRow* GetRow() const { return nullptr; }

protected:
    ~IHotSpot() = default;
};

} // namespace tv
