#pragma once
// Statistics over per-column profiles of a rectangle (one signed 16-bit
// count per column, the first for the rectangle's left column): the
// histogram of the counts, its peak, the cumulative histogram and the last
// column above or below a threshold.

#include "Mac/MacMFC/ShortRect.h"

#include <cstdint>

namespace tv {

// Entries of a histogram buffer: the rectangle, two reference counts the
// caller sets for FindHistogramPeak, then one bin per count from 0.
constexpr int HISTOGRAM_LOW_REFERENCE = 6;
constexpr int HISTOGRAM_HIGH_REFERENCE = 7;
constexpr int HISTOGRAM_FIRST_BIN = 8;

// Counts the columns of each value 0 … height (height = bottom − top) into
// pHistogram, which holds height + 9 entries. The largest bin among the
// values 2 … height − 1; 0 for a height below 3 or above 32,759.
int BuildHistogram(const TShortRect& rect, const int16_t* pValues, int16_t* pHistogram);
// The value where the bins first rise over a level that starts at three
// quarters of the high reference and is lowered in eighths of it, the
// search stopping above 1.25 × the low reference plus 8.
int FindHistogramPeak(const int16_t* pHistogram);
// Entry e of pCumulative (bottom − top entries) counts the columns from
// nFirst (below nEnd and the range's right) whose value is at least e; 0.
int BuildCumulativeHistogram(const TShortRect& range, int nFirst, int nEnd, const int16_t* pValues,
                             int16_t* pCumulative);
// The rightmost column of the rectangle whose value is at least (below)
// the threshold; left − 1 when none.
int FindLastAtLeast(int nThreshold, const TShortRect& rect, const int16_t* pValues);
int FindLastBelow(int nThreshold, const TShortRect& rect, const int16_t* pValues);

} // namespace tv
