/*
 * Tests the histograms built from per-column ink counts, the search for their peak and the
 * searches for the last column that meets a limit. The counts start at the rectangle's left edge,
 * so entry 0 belongs to that column, and right edges are exclusive. Results are checked together
 * with the entries that must stay untouched.
 */
#include "Recognition/ProfileHistogram.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

TEST(ProfileHistogram, BinsTheColumnCounts)
{
    const TShortRect rect{5, 0, 11, 6};
    const int16_t values[] = {0, 2, 2, 3, 6, 7};   // 7 cannot occur in six rows
    // The rectangle takes entries 0 to 3 and the bins start at index 8, one for each count from 0
    // to the height, hence height + 9 entries.
    std::vector<int16_t> histogram(6 + 9, -1);
    EXPECT_EQ(BuildHistogram(rect, values, histogram.data()), 2);
    EXPECT_EQ(histogram, (std::vector<int16_t>{5, 0, 11, 6, -1, -1, -1, -1, 1, 0, 2, 1, 0, 0, 1}));

    // The bins are filled, but a short rectangle has no peak to offer.
    std::vector<int16_t> low(2 + 9, -1);
    EXPECT_EQ(BuildHistogram(TShortRect{0, 0, 3, 2}, values, low.data()), 0);
    EXPECT_EQ(low[8], 1);
    EXPECT_EQ(low[10], 2);
}

TEST(ProfileHistogram, PeakWhereTheBinsRiseOverALoweredLevel)
{
    std::vector<int16_t> histogram(20 + 9, 0);
    histogram[3] = 20;   // bottom; top 0
    histogram[14] = 11;
    histogram[15] = 13;
    histogram[16] = 12;
    histogram[17] = 5;
    histogram[HISTOGRAM_LOW_REFERENCE] = 4;
    histogram[HISTOGRAM_HIGH_REFERENCE] = 16;
    // The answer is a bin, not an array index: the largest value, 13, lies at index 15, and 15 - 8
    // = 7.
    EXPECT_EQ(FindHistogramPeak(histogram.data()), 7);
    // A high reference below 8 cannot lower the level: the search ends
    // after the first find instead of turning forever.
    histogram[HISTOGRAM_LOW_REFERENCE] = 0;
    histogram[HISTOGRAM_HIGH_REFERENCE] = 4;
    EXPECT_EQ(FindHistogramPeak(histogram.data()), 7);
}

TEST(ProfileHistogram, CumulativeCountsAndLastColumns)
{
    const TShortRect range{10, 0, 14, 4};
    const int16_t values[] = {0, 1, 3, 9};
    std::vector<int16_t> cumulative(5, -1);
    // Starting at 11 skips column 10, and the end is cut to 14, leaving counts 1, 3, 9. Entry k
    // holds the columns with at least k: 3, 3, 2, 2.
    EXPECT_EQ(BuildCumulativeHistogram(range, 11, 100, values, cumulative.data()), 0);
    EXPECT_EQ(cumulative, (std::vector<int16_t>{3, 3, 2, 2, -1}));
    // The end 13 is exclusive, so the column counting 9 drops out.
    BuildCumulativeHistogram(range, 11, 13, values, cumulative.data());
    EXPECT_EQ(cumulative, (std::vector<int16_t>{2, 2, 1, 1, -1}));
    cumulative.assign(5, -1);
    // With bottom above top there are no rows, and nothing is written.
    BuildCumulativeHistogram(TShortRect{10, 4, 14, 0}, 10, 100, values, cumulative.data());
    EXPECT_EQ(cumulative, std::vector<int16_t>(5, -1));

    const TShortRect rect{10, 0, 15, 1};
    const int16_t counts[] = {5, 1, 7, 2, 1};
    EXPECT_EQ(FindLastAtLeast(5, rect, counts), 12);
    EXPECT_EQ(FindLastBelow(5, rect, counts), 14);
    // When no column qualifies the answer is left - 1, here 9.
    EXPECT_EQ(FindLastAtLeast(8, rect, counts), 9);
    EXPECT_EQ(FindLastBelow(1, rect, counts), 9);
}

} // namespace
} // namespace tv
