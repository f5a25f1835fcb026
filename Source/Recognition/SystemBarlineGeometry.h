#pragma once
// How x positions are carried between the staves of a system: by each
// staff's inverse slope or by its end offsets from the system's first staff.

#include "Recognition/StaffPassWork.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

// a / b rounded: (a + |b >> 1|) / b, truncated toward zero (b != 0).
inline int RoundedQuotient(int a, int b)
{
    return (a + std::abs(b >> 1)) / b;
}

// The staff's end offsets interpolated linearly at x.
inline int InterpolatedEndOffset(const TStaffRecord& staff, int x)
{
    const int Lx = staff.leftX();
    const int Rx = staff.rightX();
    if (Rx == Lx)
        return staff.leftEndOffset();
    return (std::max(Rx - x, 0) * staff.leftEndOffset() + std::max(x - Lx, 0) * staff.rightEndOffset()) / (Rx - Lx);
}

// (x, y) on the staff carried into the frame of its system's first staff,
// whose top line lies at v, by the system's mode.
inline int MapToFirstStaffFrame(const TStaffRecord& staff, int mode, int x, int y, int v)
{
    if (mode == STAFF_ALIGN_BY_SLOPE)
        return staff.inverseSlope() == 0 ? x : x + RoundedQuotient(y - v, staff.inverseSlope());
    return x - InterpolatedEndOffset(staff, x);
}

// The staff is joined to no neighbour by lines between the staves.
inline void ClearSystemJoins(TStaffRecord& staff)
{
    staff.rightEndFlags() &= ~(STAFF_RIGHT_SYSTEM_JOIN | STAFF_JOINS_ABOVE | STAFF_JOINS_BELOW);
    staff.passFlags() &= ~(STAFF_PASS_TRACED | STAFF_JOINS_ABOVE | STAFF_JOINS_BELOW);
}

} // namespace tv
