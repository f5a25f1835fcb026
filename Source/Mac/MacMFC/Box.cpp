#include "Mac/MacMFC/Box.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace tv {

namespace {

bool InRange(int value, int a, int b) noexcept
{
    return std::min(a, b) <= value && value <= std::max(a, b);
}

// Crossing of two segments ordered by x, neither vertical, in single
// precision through the slopes and the intercepts of their midpoints.
bool SlopesIntersect(POINT p1, POINT p2, POINT q1, POINT q2, POINT* at) noexcept
{
    const float sp = static_cast<float>(p2.y - p1.y) / static_cast<float>(p2.x - p1.x);
    const float sq = static_cast<float>(q2.y - q1.y) / static_cast<float>(q2.x - q1.x);
    const float tp = (static_cast<float>(p1.y + p2.y) - static_cast<float>(p1.x + p2.x) * sp) * 0.5f;
    const float tq = (static_cast<float>(q1.y + q2.y) - static_cast<float>(q1.x + q2.x) * sq) * 0.5f;
    // Compared as a float so that a slope difference rounded to 0 (an
    // infinite or undefined column) answers false instead of overflowing.
    const float column = std::trunc((tq - tp) / (sp - sq));
    if (!(column >= static_cast<float>(std::max(p1.x, q1.x)) && column <= static_cast<float>(std::min(p2.x, q2.x))))
        return false;
    if (at) {
        const int x = static_cast<int>(column);
        *at = POINT{x, static_cast<LONG>(static_cast<float>(x) * sp + tp)};
    }
    return true;
}

// Crossing of the vertical segment v1–v2 with the non-vertical o1–o2, in
// integer arithmetic.
bool VerticalIntersects(POINT v1, POINT v2, POINT o1, POINT o2, POINT* at) noexcept
{
    const int64_t dx = o2.x - o1.x;
    const int64_t dy = o2.y - o1.y;
    const int64_t y = (int64_t{o1.y} + o2.y + dy * (2 * int64_t{v1.x} - o1.x - o2.x) / dx) / 2;
    if (!(std::min(v1.y, v2.y) <= y && y <= std::max(v1.y, v2.y)))
        return false;
    if (at)
        *at = POINT{v1.x, static_cast<LONG>(y)};
    return true;
}

} // namespace

bool SegmentsIntersect(POINT p1, POINT p2, POINT q1, POINT q2, bool* collinear, POINT* at) noexcept
{
    if (p2.x < p1.x)
        std::swap(p1, p2);
    if (q2.x < q1.x)
        std::swap(q1, q2);
    if (p2.x < q1.x || q2.x < p1.x)
        return false;
    if (std::max(p1.y, p2.y) < std::min(q1.y, q2.y) || std::max(q1.y, q2.y) < std::min(p1.y, p2.y))
        return false;

    const int64_t dxp = p2.x - p1.x;
    const int64_t dyp = p2.y - p1.y;
    const int64_t dxq = q2.x - q1.x;
    const int64_t dyq = q2.y - q1.y;
    const bool parallel = dxq * dyp == dyq * dxp;
    if (collinear)
        *collinear = parallel;
    if (parallel) {
        if (dxp == 0)
            return InRange(p1.y, q1.y, q2.y) || InRange(p2.y, q1.y, q2.y);
        // Collinear segments meet when an end of p lies within q.
        const bool oneLine = (int64_t{p1.y} - p2.y) * (int64_t{p1.x} + p2.x - q1.x - q2.x)
                             == dxp * (int64_t{q1.y} + q2.y - p1.y - p2.y);
        return oneLine && (p1.x >= q1.x || q2.x >= p2.x);
    }
    if (dxp != 0 && dxq != 0)
        return SlopesIntersect(p1, p2, q1, q2, at);
    return dxp == 0 ? VerticalIntersects(p1, p2, q1, q2, at) : VerticalIntersects(q1, q2, p1, p2, at);
}

bool TBox::IsCrossedBySegment(POINT p, POINT q) const noexcept
{
    const int right = x + width - 1;
    const int bottom = y + height - 1;
    return SegmentsIntersect(p, q, POINT{x, y}, POINT{right, y})
           || SegmentsIntersect(p, q, POINT{x, bottom}, POINT{right, bottom})
           || SegmentsIntersect(p, q, POINT{right, y}, POINT{right, bottom})
           || SegmentsIntersect(p, q, POINT{x, y}, POINT{x, bottom});
}

std::string TBox::ToString() const
{
    return "[" + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " "
           + std::to_string(height) + "]";
}

std::string PointToString(POINT point)
{
    return "[" + std::to_string(point.x) + " " + std::to_string(point.y) + "]";
}

} // namespace tv
