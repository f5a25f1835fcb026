#pragma once
// A staff of the classic finder while it is being assembled: up to fourteen
// lines, each a polyline of (x, y) points, with the line spacing and the most
// common line ends on both sides. Accepted groups are kept in the staff-group
// store, one 1,200-byte slot per staff.

#include <cstddef>
#include <cstdint>

namespace tv {

constexpr int GROUP_LINE_SHORTS = 40;
constexpr int STAFF_GROUP_ENTRIES = 15;
// A line taken from a candidate holds four points from this short on.
constexpr int GROUP_LINE_FIRST_POINT = 18;
// 37 slots, slot i for the i-th staff from 1.
constexpr int STAFF_GROUP_SLOT_BYTES = 1200;
constexpr size_t STAFF_GROUP_STORE_BYTES = 37 * STAFF_GROUP_SLOT_BYTES;

struct TGroupLine {
    int16_t s[GROUP_LINE_SHORTS];

    int16_t& first() { return s[0]; }   // short of the first point's x
    int first() const { return s[0]; }
    int16_t& end() { return s[1]; }     // just past the last point's y
    int end() const { return s[1]; }
    int16_t& candidate() { return s[2]; }
    int16_t& slope() { return s[3]; }   // 1/1024
    int PointCount() const { return (s[1] - s[0]) / 2; }
    int16_t& X(int point) { return s[s[0] + 2 * point]; }
    int X(int point) const { return s[s[0] + 2 * point]; }
    int16_t& Y(int point) { return s[s[0] + 2 * point + 1]; }
    int Y(int point) const { return s[s[0] + 2 * point + 1]; }
    int LastX() const { return s[s[1] - 2]; }
    int LastY() const { return s[s[1] - 1]; }
    int Length() const { return LastX() - X(0); }
};

// Entry 0 is the header; entries 1 to 14 are lines.
struct TStaffGroup {
    TGroupLine entries[STAFF_GROUP_ENTRIES];

    int16_t* Header() { return entries[0].s; }
    int16_t& firstLine() { return entries[0].s[0]; }
    int firstLine() const { return entries[0].s[0]; }
    int16_t& endLine() { return entries[0].s[1]; }
    int endLine() const { return entries[0].s[1]; }
    int16_t& spacing() { return entries[0].s[2]; }
    int spacing() const { return entries[0].s[2]; }
    int LineCount() const { return endLine() - firstLine(); }
    // Side 0 the left ends (shorts 4-10), 1 the right ends (12-18): the
    // outermost cluster's x, count and last line, then the second cluster's.
    int16_t* Clusters(int side) { return entries[0].s + (side == 0 ? 4 : 12); }
};

static_assert(sizeof(TGroupLine) == 80);
static_assert(sizeof(TStaffGroup) == 1200);

} // namespace tv
