#pragma once
// The points of the two editing overlays of a staff row: one per vertical
// event with notes (velocities) and one per tempo change (tempo).

#include "Score/Layout/LayoutPool.h"

namespace tv {

class CChunk;
class CLayoutStaffRow;

struct CLayoutPoint : CLayoutPoolEntry<CLayoutPoint> {
    int nLeft = 0;
    int nTop = 0;
    int nRight = 0;
    int nBottom = 0;
    CLayoutStaffRow* pRow = nullptr;
    CChunk* pChunk = nullptr;
    int nValue = 0;
};

using CLayoutPointPool = CLayoutPool<CLayoutPoint>;

} // namespace tv
