#pragma once
// The test that tells a wavy vertical line (an arpeggio sign) from a plain
// stroke: the left and the right outline of the line, traced row by row,
// must both wave, with matching periods no longer than a limit, over most
// of the line's height. The symbol routing asks it of tall boxes, the
// barline pass of its candidates between staves.

#include "Mac/MacMFC/Rect.h"

#include <cstdint>

namespace tv {

class CRunLengthImage;

// Max − min of the values [start, end); -2,147,483,647 for an empty range.
int ProfileSpread(const int16_t* pValues, int start, int end);

// Whether the box holds a wavy vertical line; on success the box becomes
// the line's tightened box, else it is left as it was. The buffer (of
// nCapacity values) takes the row and column profiles and then the two
// outlines, so it needs twice the line's height; a box that needs more is
// refused before the buffer is overrun. Waves longer than 3/2 of the
// period limit do not count.
bool IsWavyVerticalLine(const CRunLengthImage& image, CRect& box, int16_t* pBuffer, int nCapacity,
                        int nPeriodLimit);

} // namespace tv
