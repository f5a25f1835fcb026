#pragma once
// Filled note heads touching a stem: at each staff position a square of
// about one line spacing beside the stem that is mostly black, the boxes
// that overlap resolved to the best set that does not. Lives on the
// stack of the stem's head preparation for one stem.

#include "Mac/MacMFC/Box.h"
#include "Recognition/LocStaveData.h"

#include <cstdint>

namespace tv {

class CLocMgrSet;
struct TStaveParams;

class CSolidHeadFinder {
public:
    static constexpr int MAX_POSITIONS = 100;

    struct TPosition {
        int pitch = 0;
        int y = 0;
    };

    CSolidHeadFinder(const TBox& stemBox, CLocMgrSet* pSet, TStaveParams* pParams);
    CSolidHeadFinder(const CSolidHeadFinder&) = delete;
    CSolidHeadFinder& operator=(const CSolidHeadFinder&) = delete;

    // Looks at every position (repeated pitches once); the first
    // resultCount results hold the heads found.
    void Run();

    // The caller fills the positions (at most MAX_POSITIONS).
    TPosition positions[MAX_POSITIONS];
    int positionCount = 0;
    TBox stem;
    TStaveParams* params;
    CLocMgrSet* set;
    // headBox, left, pitch and density (black per mille, -1 to drop).
    CLocNote results[MAX_POSITIONS];
    int resultCount = 0;

private:
    // The head's box at the position and its window's black pixels;
    // empty when there is none.
    TBox FindHeadAt(const TPosition& position, int& nBlack) const;
    // Whether every run of neighbouring columns of the strip between the
    // region and the stem's side (0 left, 1 right) is dark enough.
    bool TouchesStem(const TBox& region, int nSide) const;
    // The first window of n columns inside the region with the largest
    // sum; pCounts[i] is column region.x + i.
    static TBox BestWindow(const TBox& region, const int16_t* pCounts, int n, int& nSum);
    // A light column splitting the window into two dark parts, the part
    // away from the stem clearly darker than it; -1 when none. pCounts[i]
    // is column nCountsX + i.
    int FindGap(const TBox& window, const int16_t* pCounts, int nCountsX) const;
    void ResolveOverlaps();
    // The members (indices into results) to keep of the group, in order;
    // their number.
    int ChooseBest(const int* pGroup, int nGroup, int* pBest) const;
};

} // namespace tv
