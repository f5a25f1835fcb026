#pragma once
// A slanted bar such as a beam candidate: its top edge runs from (x1, y1) to
// (x2, y2) with x1 ≤ x2, and it is thickness rows thick at every column.

#include "Mac/MacMFC/Box.h"

#include <algorithm>

namespace ordivo {

struct TSlantBar {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    int thickness = 0;

    constexpr TSlantBar() noexcept = default;
    constexpr TSlantBar(tv::POINT first, tv::POINT second, int barThickness) noexcept
        : x1(first.x), y1(first.y), x2(second.x), y2(second.y), thickness(barThickness)
    {
    }

    constexpr TSlantBar& Set(int newX1, int newY1, int newX2, int newY2, int newThickness) noexcept
    {
        x1 = newX1;
        y1 = newY1;
        x2 = newX2;
        y2 = newY2;
        thickness = newThickness;
        return *this;
    }

    constexpr int GetMinY() const noexcept { return std::min(y1, y2); }
    constexpr int GetMaxY() const noexcept { return std::max(y1, y2); }
    constexpr tv::TBox GetBoundingBox() const noexcept
    {
        return tv::TBox{x1, GetMinY(), x2 - x1 + 1, thickness + GetMaxY() - GetMinY()};
    }
};

} // namespace ordivo
