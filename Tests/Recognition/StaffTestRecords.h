#pragma once
// Staff records built in code: five straight lines from (left, top) to
// (right, top + drift), with knots spread evenly along them.

#include "Recognition/StaffTable.h"

namespace tv {

inline void FillStraightStaff(TStaffRecord& staff, int left, int right, int top, int drift, int spacing = 20,
                              int knots = 9)
{
    staff = TStaffRecord{};
    staff.leftX() = left;
    staff.rightX() = right;
    staff.lineSpacing() = spacing;
    staff.knotCount() = knots;
    for (int k = 0; k < knots; ++k) {
        TStaffKnot& knot = staff.knots[k];
        knot.x() = left + (right - left) * k / (knots - 1);
        knot.lineCount() = 5;
        for (int j = 0; j < 5; ++j)
            knot.lineY(j) = top + drift * k / (knots - 1) + j * spacing;
    }
}

} // namespace tv
