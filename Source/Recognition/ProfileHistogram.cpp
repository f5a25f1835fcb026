/*
 * Reduces the column counts of a rectangle to a few figures: how often each count occurs, which
 * count stands out, how many columns reach a given height, and where the last tall or low column
 * lies. The histogram and its peak search share one buffer: BuildHistogram writes the rectangle
 * and the bins, the caller fills in the two reference entries, and FindHistogramPeak needs both.
 * The other functions read the profile directly.
 */
#include "Recognition/ProfileHistogram.h"

#include <algorithm>

namespace tv {

namespace {

// The highest column count a histogram is built for.
constexpr int HISTOGRAM_MAX_HEIGHT = 32759;

template<typename Skip> int FindLastColumnNotSkipped(const TShortRect& rect, const int16_t* pValues, Skip skip)
{
    int x = rect.right - 1;
    while (x >= rect.left && skip(pValues[x - rect.left]))
        --x;
    return x;
}

} // namespace

int BuildHistogram(const TShortRect& rect, const int16_t* pValues, int16_t* pHistogram)
{
    pHistogram[0] = rect.left;
    pHistogram[1] = rect.top;
    pHistogram[2] = rect.right;
    pHistogram[3] = rect.bottom;
    const int height = rect.bottom - rect.top;
    if (height < 0)
        return 0;
    int16_t* pBins = pHistogram + HISTOGRAM_FIRST_BIN;
    std::fill_n(pBins, height + 1, int16_t{0});
    for (int i = 0; i < rect.right - rect.left; ++i) {
        // A count the rectangle cannot hold has no bin.
        if (pValues[i] >= 0 && pValues[i] <= height)
            ++pBins[pValues[i]];
    }
    if (height < 3 || height > HISTOGRAM_MAX_HEIGHT)
        return 0;
    // Values 0, 1 and the full height have bins but cannot win.
    return *std::max_element(pBins + 2, pBins + height);
}

int FindHistogramPeak(const int16_t* pHistogram)
{
    const int a = pHistogram[HISTOGRAM_LOW_REFERENCE];
    const int b = pHistogram[HISTOGRAM_HIGH_REFERENCE];
    const int count = pHistogram[3] - pHistogram[1] + HISTOGRAM_FIRST_BIN;
    const int step = b >> 3;
    int c = b - (b >> 2);
    int r = 4095;
    while (r > (a >> 2) + a + 8 && c >= (b >> 1)) {
        // The level drops before it is first used: a high reference of 80 gives step 10 and tests
        // 50, 40 and 30.
        c -= step;
        int i = 10;
        while (i < count && pHistogram[i] <= c)
            ++i;
        int value = r;
        const bool bFound = i + 1 < count;
        if (bFound) {
            // The search for the tallest bin starts one past the bin that first rose over the
            // level.
            int d = i + 1;
            int f = pHistogram[d];
            for (int j = i + 2; j < count && pHistogram[j] > c; ++j) {
                if (pHistogram[j] > f) {
                    d = j;
                    f = pHistogram[j];
                }
            }
            value = d;
        }
        // r is a buffer index, not a count. It drops by one when a level finds nothing or the same
        // bin again, so the loop also ends when the step is 0 and no bin is found.
        r = value == r ? value - 1 : value;
        // A level that cannot drop finds the same value again and again.
        if (bFound && step == 0)
            break;
    }
    return r - HISTOGRAM_FIRST_BIN;
}

int BuildCumulativeHistogram(const TShortRect& range, int nFirst, int nEnd, const int16_t* pValues,
                             int16_t* pCumulative)
{
    if (range.bottom < range.top)
        return 0;
    const int height = range.bottom - range.top;
    std::fill_n(pCumulative, height, int16_t{0});
    for (int i = std::max<int>(nFirst, range.left); i < nEnd && i < range.right; ++i) {
        // A value of 2 adds one to entries 0, 1 and 2; a negative value adds nothing.
        const int top = std::min<int>(pValues[i - range.left], height - 1);
        for (int e = 0; e <= top; ++e)
            ++pCumulative[e];
    }
    return 0;
}

int FindLastAtLeast(int nThreshold, const TShortRect& rect, const int16_t* pValues)
{
    return FindLastColumnNotSkipped(rect, pValues, [nThreshold](int value) { return value < nThreshold; });
}

int FindLastBelow(int nThreshold, const TShortRect& rect, const int16_t* pValues)
{
    return FindLastColumnNotSkipped(rect, pValues, [nThreshold](int value) { return value >= nThreshold; });
}

} // namespace tv
