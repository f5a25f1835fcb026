#pragma once
// Where one staff of the part lies in one layout line, shown or not: the
// y of its centre relative to the line, and its screen rectangle once the
// line has been drawn for hit tests.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/Layout/LayoutPool.h"

namespace tv {

class CLayoutLine;
class CLayoutStaffRow;
class CStaff;

struct CStaffSlot : CLayoutPoolEntry<CStaffSlot> {
    CStaff* pStaff = nullptr;
    // Null for a staff that the line does not show.
    CLayoutStaffRow* pRow = nullptr;
    CLayoutLine* pLine = nullptr;
    int x = 0;
    int y = 0;
    RECT screenRect = {0, 0, 0, 0};
};

using CStaffSlotPool = CLayoutPool<CStaffSlot>;

} // namespace tv
