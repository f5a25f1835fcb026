#pragma once
// Staff records built in code: five straight lines from (left, top) to
// (right, top + drift), with knots spread evenly along them (a single knot
// at the left end).

#include "Mac/MacMFC/ShortRect.h"
#include "Recognition/StaffTable.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace tv {

inline void FillStraightStaff(TStaffRecord& staff, int left, int right, int top, int drift, int spacing = 20,
                              int knots = 9)
{
    staff = TStaffRecord{};
    staff.leftX() = left;
    staff.rightX() = right;
    staff.lineSpacing() = spacing;
    staff.knotCount() = knots;
    const int steps = knots > 1 ? knots - 1 : 1;
    for (int k = 0; k < knots; ++k) {
        TStaffKnot& knot = staff.knots[k];
        knot.x() = left + (right - left) * k / steps;
        knot.lineCount() = 5;
        for (int j = 0; j < 5; ++j)
            knot.lineY(j) = top + drift * k / steps + j * spacing;
    }
}

// The table as level staves at the top rows given, from left to right x,
// joined into one system when asked (a left line and a right barline both
// ways); both barline tables cleared.
inline void FillBarlineTestTable(TStaffTable& table, void* pBarlines, void* pSpaceBarlines, const std::vector<int>& tops,
                                 bool bJoined, int left, int right, int spacing)
{
    std::memset(static_cast<void*>(&table), 0, sizeof(TStaffTable));
    const int n = static_cast<int>(tops.size());
    for (int i = 0; i < n; ++i) {
        TStaffRecord& staff = table.records[i];
        FillStraightStaff(staff, left, right, tops[i], 0, spacing);
        if (bJoined && n > 1) {
            const int32_t joins = (i + 1 < n ? STAFF_JOINS_BELOW : 0) | (i > 0 ? STAFF_JOINS_ABOVE : 0);
            staff.leftEdgeFlags() = STAFF_LEFT_LINE | joins;
            staff.rightEndFlags() = STAFF_RIGHT_BARLINE | joins;
        }
    }
    table.staffCount() = n;
    std::memset(pBarlines, 0, STAFF_BARLINE_TABLE_BYTES);
    std::memset(pSpaceBarlines, 0, STAFF_BARLINE_TABLE_BYTES);
}

// What an ossia search that finds a staff in the box does to the table: a
// two-knot staff 300 pixels wide, spacing 10, its top line 60 pixels above
// the box's bottom, goes in at nIndex with the ossia mark; nRight becomes
// its right end.
inline void InsertFoundOssia(TStaffTable& table, int nIndex, const TShortRect& box, int16_t& nRight)
{
    TStaffRecord* records = table.records;
    std::memmove(&records[nIndex + 1], &records[nIndex], sizeof(TStaffRecord) * (table.staffCount() - nIndex));
    FillStraightStaff(records[nIndex], box.left, box.left + 300, box.bottom - 60, 0, 10, 2);
    records[nIndex].ossiaMark() = 1;
    ++table.staffCount();
    nRight = static_cast<int16_t>(box.left + 300);
}

} // namespace tv
