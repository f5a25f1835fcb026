/*
 * Converts between line indexes, half-spacing positions and y values, with StaffLineY as the base
 * on which the other two functions build.
 */
#include "Recognition/StaffPosition.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

int StaffLineY(const TStaffKnot& lines, int i)
{
    const int n = std::clamp(lines.lineCount(), 1, STAFF_KNOT_MAX_LINES);
    if (n == 1)
        return lines.lineY(0);
    if (i >= 0 && i < n)
        return lines.lineY(i);
    const int m = n - 1;
    const int span = lines.lineY(n - 1) - lines.lineY(0);
    if (i < 0) {
        const int r = (-i) % m;
        const int q = i / m;
        return lines.lineY(n - 1 - r) + q * span - span;
    }
    const int k = i - n + 1;
    const int r = k % m;
    const int q = k / m;
    return lines.lineY(r) + lines.lineY(n - 1) + q * span - lines.lineY(0);
}

int StaffPositionY(const TStaffKnot& lines, int p)
{
    if (p % 2 == 0)
        return StaffLineY(lines, p / 2);
    return (StaffLineY(lines, (p + 1) / 2) + StaffLineY(lines, (p - 1) / 2)) / 2;
}

int NearestStaffPosition(const TStaffKnot& lines, int y)
{
    const int a = StaffLineY(lines, 1);
    const int b = lines.lineY(0);
    if (a == b)
        return 0;
    const int d = y - b;
    const int q = std::abs(d) / (a - b);
    // Starts at or just above y so that three candidates suffice: with lines at 100 and 110, y 93
    // gives first -2, and -1 (y 95) wins over -2 (90) and 0 (100).
    const int first = d >= 0 ? 2 * q : -2 * q - 2;
    int best = first;
    int nBestDistance = std::abs(StaffPositionY(lines, first) - y);
    for (int p = first + 1; p <= first + 2; ++p) {
        const int nDistance = std::abs(StaffPositionY(lines, p) - y);
        if (nDistance < nBestDistance) {
            best = p;
            nBestDistance = nDistance;
        }
    }
    return best;
}

} // namespace tv
