#pragma once
// What a chunk needs of the editing context's hot spots: the pool it keeps
// slot numbers of, and the hot spot a drag hands back to the chunk.

namespace tv {

class IHotSpotPool {
public:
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
    // of a measure chunk).
    virtual int GetSubKind() const = 0;

protected:
    ~IHotSpot() = default;
};

} // namespace tv
