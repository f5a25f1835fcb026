#pragma once
// The location test kit: wavy vertical lines (arpeggio signs) drawn on a
// page in code.

#include "DrawnPage.h"

namespace tv::test {

// Rows top .. bottom - 1 of a zigzag: each row a run of the thickness whose
// left end swings by the amplitude either side of column x along a triangle
// wave of the period, starting at its leftmost point. Its ink lies in
// columns x - amplitude .. x + amplitude + thickness - 1.
inline void DrawZigzag(StaffPage& page, int x, int top, int bottom, int amplitude, int period, int thickness)
{
    for (int y = top; y < bottom; ++y) {
        const int phase = (y - top) % period;
        const int rise = 4 * amplitude * std::min(phase, period - phase) / period;
        const int left = x - amplitude + rise;
        page.Line(left, left + thickness, y);
    }
}

} // namespace tv::test
