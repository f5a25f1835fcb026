#pragma once
// The short rectangle: four signed 16-bit edges, right and bottom exclusive.

#include "Mac/MacMFC/Box.h"

#include <algorithm>
#include <cstdint>

namespace tv {

struct TShortRect {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;

    friend constexpr bool operator==(const TShortRect&, const TShortRect&) = default;
};

// (x, y, x + width, y + height), each cut to its low 16 bits.
constexpr TShortRect ShortRectFromXYWH(const TBox& box) noexcept
{
    // Unsigned sums wrap instead of overflowing; only the low bits are kept.
    const auto low16 = [](uint32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); };
    const auto x = static_cast<uint32_t>(box.x);
    const auto y = static_cast<uint32_t>(box.y);
    return TShortRect{low16(x), low16(y), low16(x + static_cast<uint32_t>(box.width)),
                      low16(y + static_cast<uint32_t>(box.height))};
}

// The rectangle's edges, each cut to its low 16 bits.
constexpr TShortRect ShortRectFromRect(const CRect& rect) noexcept
{
    return TShortRect{static_cast<int16_t>(rect.left), static_cast<int16_t>(rect.top),
                      static_cast<int16_t>(rect.right), static_cast<int16_t>(rect.bottom)};
}

constexpr bool IsShortRectEmpty(const TShortRect& rect) noexcept
{
    return rect.left >= rect.right || rect.top >= rect.bottom;
}

constexpr void SetShortRect(TShortRect& rect, int left, int top, int right, int bottom) noexcept
{
    rect = TShortRect{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                      static_cast<int16_t>(bottom)};
}

constexpr int OffsetShortRect(TShortRect& rect, int dx, int dy) noexcept
{
    SetShortRect(rect, rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy);
    return 1;
}

// The common part of a and b into out; false, out emptied, when either is
// empty, and false when they do not meet.
constexpr bool IntersectShortRects(TShortRect& out, const TShortRect& a, const TShortRect& b) noexcept
{
    if (IsShortRectEmpty(a) || IsShortRectEmpty(b)) {
        out = TShortRect{};
        return false;
    }
    SetShortRect(out, std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom));
    return !IsShortRectEmpty(out);
}

// The bounding box of a and b into out; false, out emptied, when either is
// empty.
constexpr bool UnionShortRects(TShortRect& out, const TShortRect& a, const TShortRect& b) noexcept
{
    if (IsShortRectEmpty(a) || IsShortRectEmpty(b)) {
        out = TShortRect{};
        return false;
    }
    SetShortRect(out, std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
    return true;
}

// Whether an end of one lies within the other's [left, right).
constexpr bool ShortRectsOverlapInX(const TShortRect& a, const TShortRect& b) noexcept
{
    if (IsShortRectEmpty(a) || IsShortRectEmpty(b))
        return false;
    const auto within = [](int x, const TShortRect& rect) { return x >= rect.left && x < rect.right; };
    return within(a.left, b) || within(a.right, b) || within(b.left, a) || within(b.right, a);
}

} // namespace tv
