#pragma once
// What a chunk needs of the editing context's hot spots: the pool it keeps
// slot numbers of, and the hot spot a drag hands back to the chunk.

namespace tv {

class CChunk;
class CMeasure;

// The kind of a hot spot that drags a handle of its chunk.
constexpr int HOT_SPOT_KIND_HANDLE = 1;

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

protected:
    ~IHotSpotPool() = default;
};

class IHotSpot {
public:
    // Which handle of its chunk the hot spot is (1: the horizontal position
    // of a measure chunk; 7: the placement of a positioned symbol).
    virtual int GetSubKind() const = 0;
    // The first and the last measure of the staff row the hot spot lies
    // in; null when it lies in no row.
    virtual const CMeasure* GetRowFirstMeasure() const { return nullptr; }
    virtual const CMeasure* GetRowLastMeasure() const { return nullptr; }

protected:
    ~IHotSpot() = default;
};

} // namespace tv
