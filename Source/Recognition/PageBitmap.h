#pragma once
// The descriptor of a page's 1-bit bitmap as recognition reads it: rows
// padded to whole 32-bit words and stored bottom row first.

#include <cstdint>

namespace tv {

struct TPageBitmap {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t rowBytes = 0;     // PageRowBytes(width)
    uint32_t imageBytes = 0;   // rowBytes × height
    uint16_t flag = 1;         // polarity: non-zero when a set bit is white
};

constexpr uint16_t PageRowBytes(int width) noexcept
{
    return static_cast<uint16_t>(((width + 31) >> 3) & 0xFFFC);
}

} // namespace tv
