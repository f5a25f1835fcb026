#pragma once
// The short rectangle: four signed 16-bit edges, right and bottom exclusive.

#include "Mac/MacMFC/Box.h"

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

} // namespace tv
