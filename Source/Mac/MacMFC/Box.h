#pragma once
// The rectangle record {x, y, width, height}, covering columns x … x + width − 1
// and rows y … y + height − 1, its conversions to and from CRect (right =
// x + width, bottom = y + height, both exclusive) and the gap, overlap and
// crossing tests that recognition runs on every candidate symbol.

#include "Mac/MacMFC/Rect.h"

#include <algorithm>
#include <string>

namespace tv {

namespace detail {

// Cells between two index ranges [a, a + na) and [b, b + nb): positive is the
// step from the last cell of the first range to the first cell of the second,
// zero or less means they share cells.
constexpr int Separation(int a, int na, int b, int nb) noexcept
{
    return std::max(a, b) - std::min(a + na - 1, b + nb - 1);
}

} // namespace detail

struct TBox {
    int x;
    int y;
    int width;
    int height;

    friend constexpr bool operator==(const TBox&, const TBox&) = default;

    // 0 when the column ranges share a column, else the distance from the
    // left box's last column to the right box's first (1 side by side).
    constexpr int HorizontalGap(const TBox& other) const noexcept
    {
        return std::max(0, detail::Separation(x, width, other.x, other.width));
    }
    constexpr int VerticalGap(const TBox& other) const noexcept
    {
        return std::max(0, detail::Separation(y, height, other.y, other.height));
    }
    // The number of shared columns (rows), 0 when none.
    constexpr int HorizontalOverlap(const TBox& other) const noexcept
    {
        return std::max(0, 1 - detail::Separation(x, width, other.x, other.width));
    }
    constexpr int VerticalOverlap(const TBox& other) const noexcept
    {
        return std::max(0, 1 - detail::Separation(y, height, other.y, other.height));
    }

    constexpr void Inflate(int dx, int dy) noexcept
    {
        x -= dx;
        width += 2 * dx;
        y -= dy;
        height += 2 * dy;
    }

    // True when the segment p–q meets one of the four edges; a segment
    // wholly inside the box does not.
    bool IsCrossedBySegment(POINT p, POINT q) const noexcept;

    // "[x y width height]", the form of the text engine's diagnostics.
    std::string ToString() const;
};

constexpr int BoxOverlapArea(const TBox& a, const TBox& b) noexcept
{
    return a.HorizontalOverlap(b) * a.VerticalOverlap(b);
}

// The smallest box holding both.
constexpr TBox BoxUnion(const TBox& a, const TBox& b) noexcept
{
    const int x = std::min(a.x, b.x);
    const int y = std::min(a.y, b.y);
    return TBox{x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

// Whether the closed segments p1–p2 and q1–q2 meet. collinear, when given,
// tells whether they are parallel; at, when given, receives the crossing
// point of non-parallel segments that meet.
bool SegmentsIntersect(POINT p1, POINT p2, POINT q1, POINT q2, bool* collinear = nullptr, POINT* at = nullptr) noexcept;

// "[x y]".
std::string PointToString(POINT point);

constexpr CRect RectFromXYWH(const TBox& box) noexcept
{
    return CRect(box.x, box.y, box.x + box.width, box.y + box.height);
}

constexpr void RectFromXYWH(const TBox& box, CRect& rect) noexcept
{
    rect = RectFromXYWH(box);
}

constexpr TBox XYWHFromRect(const CRect& rect) noexcept
{
    return TBox{rect.left, rect.top, rect.Width(), rect.Height()};
}

constexpr void XYWHFromRect(const CRect& rect, TBox& box) noexcept
{
    box = XYWHFromRect(rect);
}

} // namespace tv
