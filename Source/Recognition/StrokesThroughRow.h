#pragma once
// Vertical stroke lengths through one row of a box, column by column: how
// far the ink crossing the row reaches up and down, bridging small breaks
// (a staff line's edge, a thin spot of a scan).

#include "Mac/MacMFC/ShortRect.h"

#include <cstdint>

namespace tv {

class CRunLengthImage;

struct TStrokeLengths {
    int nMax = 0;
    int nMin = 0;
};

// For each column of the box's columns [left, right), the length of the
// black run through row y into pLengths[x - left] (0 where y is white),
// with a run above or below added when it lies beyond a gap of at most
// nGap pixels that starts within nReach rows of row y; the
// longest and shortest lengths. A box without columns gives zeros.
TStrokeLengths MeasureStrokesThroughRow(const CRunLengthImage& runs, const TShortRect& box, int y, int nGap,
                                        int nReach, int16_t* pLengths);
// The plain runs through the row, nothing bridged.
TStrokeLengths MeasureStrokesThroughRow(const CRunLengthImage& runs, const TShortRect& box, int y,
                                        int16_t* pLengths);

} // namespace tv
