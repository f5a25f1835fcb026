/*
 * Takes the black run through one row in each column of a box and stretches it over small white
 * gaps, first upwards, then downwards. Each step starts from the run last reached, so several
 * breaks in a stroke can be bridged. Columns off the page or white at the row count as 0 and still
 * enter the minimum. The short overload passes a gap of 0, which ends both loops before their
 * first step.
 */
#include "Recognition/StrokesThroughRow.h"

#include "Recognition/RunLengthImage.h"

#include <algorithm>

namespace tv {

TStrokeLengths MeasureStrokesThroughRow(const CRunLengthImage& runs, const TShortRect& box, int y, int nGap,
                                        int nReach, int16_t* pLengths)
{
    TStrokeLengths result;
    if (box.right <= box.left)
        return result;
    const int height = runs.GetHeight();
    bool bFirst = true;
    for (int x = box.left; x < box.right; ++x) {
        int length = 0;
        if (x >= 0 && x < runs.GetWidth() && y >= 0 && y < height) {
            int top = y;
            int bottom = 0;
            if (runs.GetColumnRunAt(x, top, bottom) == RUN_BLACK) {
                // Upwards: the white run above, then the black one above it.
                for (;;) {
                    if (top <= 0 || nGap <= 0)
                        break;
                    int gapStart = top - 1;
                    int gapEnd = 0;
                    if (runs.GetColumnRunAt(x, gapStart, gapEnd) != RUN_WHITE || gapEnd - gapStart > nGap ||
                        gapStart <= 0)
                        break;
                    int above = gapStart - 1;
                    int aboveEnd = 0;
                    if (runs.GetColumnRunAt(x, above, aboveEnd) != RUN_BLACK || y - aboveEnd > nReach)
                        break;
                    // Bridged white pixels count too: from row 50 in a run of rows 45 to 54, a gap
                    // of 3 and ink in rows 30 to 41 move top to 30, and the length grows from 10
                    // to 25.
                    top = above;
                }
                for (;;) {
                    if (bottom >= height || nGap <= 0)
                        break;
                    int gapStart = bottom;
                    int gapEnd = 0;
                    if (runs.GetColumnRunAt(x, gapStart, gapEnd) != RUN_WHITE || gapEnd - gapStart > nGap ||
                        gapEnd >= height)
                        break;
                    int below = gapEnd;
                    int belowEnd = 0;
                    if (runs.GetColumnRunAt(x, below, belowEnd) != RUN_BLACK || below - y > nReach)
                        break;
                    bottom = belowEnd;
                }
                length = bottom - top;
            }
        }
        if (pLengths != nullptr)
            pLengths[x - box.left] = static_cast<int16_t>(length);
        // The first column sets both values; starting from 0, the minimum could not rise above it.
        result.nMax = bFirst ? length : std::max(result.nMax, length);
        result.nMin = bFirst ? length : std::min(result.nMin, length);
        bFirst = false;
    }
    return result;
}

TStrokeLengths MeasureStrokesThroughRow(const CRunLengthImage& runs, const TShortRect& box, int y,
                                        int16_t* pLengths)
{
    return MeasureStrokesThroughRow(runs, box, y, 0, 0, pLengths);
}

} // namespace tv
