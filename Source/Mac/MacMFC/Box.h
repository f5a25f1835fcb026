#pragma once
// The rectangle record {x, y, width, height} and its conversions to and from
// CRect (right = x + width, bottom = y + height, both exclusive).

#include "Mac/MacMFC/Rect.h"

namespace tv {

struct TBox {
    int x;
    int y;
    int width;
    int height;

    friend constexpr bool operator==(const TBox&, const TBox&) = default;
};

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
