#pragma once
// Integer rectangles in the Win32 layout: right and bottom are exclusive.

#include "Mac/MacMFC/Point.h"

#include <QRect>

#include <cstddef>

namespace tv {

class CRect : public RECT {
public:
    constexpr CRect() noexcept : RECT{0, 0, 0, 0} {}
    constexpr CRect(int l, int t, int r, int b) noexcept : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& srcRect) noexcept : RECT(srcRect) {}
    constexpr CRect(POINT topLeft, POINT bottomRight) noexcept
        : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}
    {
    }
    constexpr CRect(POINT topLeft, SIZE size) noexcept
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy}
    {
    }
    CRect(const QRect& rect) noexcept;

    operator QRect() const noexcept;

    constexpr BOOL operator==(const RECT& rect) const noexcept
    {
        return left == rect.left && top == rect.top && right == rect.right && bottom == rect.bottom;
    }
    constexpr BOOL operator!=(const RECT& rect) const noexcept { return !(*this == rect); }

    constexpr int Width() const noexcept { return right - left; }
    constexpr int Height() const noexcept { return bottom - top; }
    constexpr CSize Size() const noexcept { return CSize(Width(), Height()); }

    // The corners are the rectangle's own fields seen as points.
    CPoint& TopLeft() noexcept { return *reinterpret_cast<CPoint*>(&left); }
    const CPoint& TopLeft() const noexcept { return *reinterpret_cast<const CPoint*>(&left); }
    CPoint& BottomRight() noexcept { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& BottomRight() const noexcept { return *reinterpret_cast<const CPoint*>(&right); }

    // Integer halves, truncated toward zero.
    constexpr CPoint CenterPoint() const noexcept
    {
        return CPoint(static_cast<int>((int64_t{left} + right) / 2),
                      static_cast<int>((int64_t{top} + bottom) / 2));
    }

    constexpr BOOL IsRectEmpty() const noexcept { return Width() <= 0 || Height() <= 0; }
    constexpr BOOL IsRectNull() const noexcept
    {
        return left == 0 && top == 0 && right == 0 && bottom == 0;
    }
    constexpr BOOL PtInRect(POINT point) const noexcept
    {
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }

    constexpr void SetRect(int x1, int y1, int x2, int y2) noexcept
    {
        left = x1;
        top = y1;
        right = x2;
        bottom = y2;
    }
    constexpr void SetRect(POINT topLeft, POINT bottomRight) noexcept
    {
        SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    constexpr void SetRectEmpty() noexcept { SetRect(0, 0, 0, 0); }

    constexpr void OffsetRect(int dx, int dy) noexcept
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    constexpr void OffsetRect(POINT point) noexcept { OffsetRect(point.x, point.y); }
    constexpr void OffsetRect(SIZE size) noexcept { OffsetRect(size.cx, size.cy); }
    constexpr CRect operator+(POINT point) const noexcept
    {
        CRect moved(*this);
        moved.OffsetRect(point);
        return moved;
    }

    constexpr void InflateRect(int dx, int dy) noexcept { InflateRect(dx, dy, dx, dy); }
    constexpr void InflateRect(int l, int t, int r, int b) noexcept
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    constexpr void DeflateRect(int dx, int dy) noexcept { InflateRect(-dx, -dy); }
    constexpr void DeflateRect(int l, int t, int r, int b) noexcept { InflateRect(-l, -t, -r, -b); }

    constexpr void MoveToX(int x) noexcept
    {
        right += x - left;
        left = x;
    }
    constexpr void MoveToY(int y) noexcept
    {
        bottom += y - top;
        top = y;
    }
    constexpr void MoveToXY(int x, int y) noexcept
    {
        MoveToX(x);
        MoveToY(y);
    }

    void NormalizeRect() noexcept;

    // The operands are taken by value, so either may be this rectangle.
    // Touching rectangles do not intersect; a zero-width or zero-height
    // overlap on an axis whose starts are equal does. On failure all four
    // edges become 0.
    BOOL IntersectRect(RECT a, RECT b) noexcept;
    CRect& operator&=(const RECT& rect) noexcept;
    // Empty operands are ignored; all 0 and FALSE when both are empty.
    BOOL UnionRect(RECT a, RECT b) noexcept;
    CRect& operator|=(const RECT& rect) noexcept;
    // Stores the bounding rectangle of what a keeps outside b. When nothing
    // remains, answers FALSE and leaves this rectangle unchanged.
    BOOL SubtractRect(RECT a, RECT b) noexcept;
};

// The corner accessors view two adjacent fields as a point.
static_assert(sizeof(CPoint) == 2 * sizeof(LONG));
static_assert(offsetof(RECT, top) == offsetof(RECT, left) + sizeof(LONG));
static_assert(offsetof(RECT, bottom) == offsetof(RECT, right) + sizeof(LONG));

} // namespace tv
