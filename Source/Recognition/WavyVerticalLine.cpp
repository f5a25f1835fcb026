#include "Recognition/WavyVerticalLine.h"

#include "Mac/MacMFC/ShortRect.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StemFlags.h"

#include <algorithm>
#include <climits>

namespace tv {

namespace {

// Lanes of the spread's vector loop.
constexpr int PROFILE_SPREAD_LANES = 8;

// The extremes of one outline: how many peaks (valleys) were confirmed and
// the rows from the first to the last, so that a mean interval is
// span / (count - 1), kept as a fraction and compared exactly.
struct TWaveExtremes {
    int peaks = 0;
    int peakSpan = 0;
    int valleys = 0;
    int valleySpan = 0;
};

// The mean interval of count extremes over span rows as a fraction.
struct TWaveInterval {
    int span;
    int intervals;
};

// Each mean interval at most twice the other.
bool AreWavePeriodsAlike(const TWaveInterval& a, const TWaveInterval& b)
{
    const long long ab = static_cast<long long>(a.span) * b.intervals;
    const long long ba = static_cast<long long>(b.span) * a.intervals;
    return ab <= 2 * ba && ba <= 2 * ab;
}

// The mean interval at most 3/2 of the period limit, and the waves it
// stands for (two more than the intervals counted) covering 4/5 of the
// line's height.
bool IsRegularWavePeriod(const TWaveInterval& m, int nPeriodLimit, int H)
{
    const long long span = m.span;
    return 2 * span <= 3LL * nPeriodLimit * m.intervals && 5 * span * (m.intervals + 2) >= 4LL * H * m.intervals;
}

// The peaks and valleys of the outline, alternately from its first row:
// a peak is confirmed once a later value lies nHysteresis or more below it,
// a valley once one lies as far above it.
TWaveExtremes FindWaveExtremes(const int16_t* pEdge, int H, int nHysteresis)
{
    TWaveExtremes found;
    int firstPeak = -1;
    int firstValley = -1;
    bool bPeak = true;
    int candidate = 0;
    for (int y = 1; y < H; ++y) {
        const int rise = pEdge[y] - pEdge[candidate];
        if (bPeak ? rise >= 0 : rise <= 0) {
            candidate = y;
            continue;
        }
        if ((bPeak ? -rise : rise) < nHysteresis)
            continue;
        if (bPeak) {
            firstPeak = firstPeak < 0 ? candidate : firstPeak;
            found.peakSpan = candidate - firstPeak;
            ++found.peaks;
        } else {
            firstValley = firstValley < 0 ? candidate : firstValley;
            found.valleySpan = candidate - firstValley;
            ++found.valleys;
        }
        bPeak = !bPeak;
        candidate = y;
    }
    return found;
}

bool IsWavyBoxInsideImage(const CRunLengthImage& image, const CRect& box)
{
    return box.left >= 0 && box.top >= 0 && box.right <= image.GetWidth() && box.bottom <= image.GetHeight();
}

// The black run of row y that holds the line: the run through x (or, when
// x is paper, the next one right of it), no wider than the box and inside
// its columns. False when the row has none.
bool FindWavyLineRun(const CRunLengthImage& image, int y, int x, const CRect& box, int& start, int& end)
{
    start = x;
    if (image.GetRowRunAt(start, end, y) != RUN_BLACK) {
        start = end;
        if (start >= box.right || image.GetRowRunAt(start, end, y) != RUN_BLACK)
            return false;
    }
    return end - start <= box.Width() && start >= box.left && end <= box.right && end > start;
}

// Whether every row of the box's middle part has ink; the box then
// narrowed around its core columns (those above a third of the height, on
// both sides of the first fullest column), widened by half the core's
// width on each side. nCoreWidth: the core's columns.
bool FindWavyLineCore(const CRunLengthImage& image, CRect& box, int16_t* pBuffer, int nCapacity, int& nCoreWidth)
{
    const int W = box.Width();
    const int H = box.Height();
    TShortRect middle = ShortRectFromRect(box);
    middle.top = static_cast<int16_t>(box.top + W / 2);
    middle.bottom = static_cast<int16_t>(box.bottom - W / 2);
    if (nCapacity < middle.bottom - middle.top)
        return false;
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    image.GetRowProfile(middle, nMin, nMax, nMean, pBuffer, image.m_pRowData);
    if (nMin == 0)
        return false;
    if (nCapacity < W)
        return false;
    image.GetColumnProfile(ShortRectFromRect(box), nMin, nMax, nMean, pBuffer, image.m_pColumnData);
    const int fullest = static_cast<int>(std::find(pBuffer, pBuffer + W, nMax) - pBuffer);
    int h = fullest;
    while (h > 0 && pBuffer[h - 1] > H / 3)
        --h;
    int i = fullest;
    while (i + 1 < W && pBuffer[i + 1] > H / 3)
        ++i;
    nCoreWidth = i - h + 1;
    const int left = box.left;
    box.left = left + h - (i - h) / 2;
    box.right = left + i + (i - h) / 2;
    return true;
}

// The box's top and bottom moved to the first and the last row
// that holds the line.
bool TrimWavyLine(const CRunLengthImage& image, CRect& box)
{
    const int x = box.left + box.Width() / 4;
    int first = -1;
    int last = -1;
    for (int y = box.top; y < box.bottom; ++y) {
        int start = 0;
        int end = 0;
        if (FindWavyLineRun(image, y, x, box, start, end)) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    if (first < 0)
        return false;
    box.top = first;
    box.bottom = last + 1;
    return true;
}

} // namespace

int ProfileSpread(const int16_t* pValues, int start, int end)
{
    if (start >= end)
        return INT_MIN + 1;
    int16_t lo[PROFILE_SPREAD_LANES];
    int16_t hi[PROFILE_SPREAD_LANES];
    std::fill(std::begin(lo), std::end(lo), pValues[start]);
    std::fill(std::begin(hi), std::end(hi), pValues[start]);
    int i = start;
    for (; i + PROFILE_SPREAD_LANES <= end; i += PROFILE_SPREAD_LANES)
        for (int k = 0; k < PROFILE_SPREAD_LANES; ++k) {
            lo[k] = std::min(lo[k], pValues[i + k]);
            hi[k] = std::max(hi[k], pValues[i + k]);
        }
    int nMin = *std::min_element(std::begin(lo), std::end(lo));
    int nMax = *std::max_element(std::begin(hi), std::end(hi));
    for (; i < end; ++i) {
        nMin = std::min<int>(nMin, pValues[i]);
        nMax = std::max<int>(nMax, pValues[i]);
    }
    return nMax - nMin;
}

bool IsWavyVerticalLine(const CRunLengthImage& image, CRect& box, int16_t* pBuffer, int nCapacity, int nPeriodLimit)
{
    CRect line = box;
    if (line.Width() <= 0 || line.Height() < 2 * line.Width() || !IsWavyBoxInsideImage(image, line))
        return false;
    // The line must be three times as tall as its core is wide: the margin
    // added for the waves' swing does not count, or a zigzag of slanted
    // strokes, whose every column is core, would need twice the height.
    int nCoreWidth = 0;
    if (!FindWavyLineCore(image, line, pBuffer, nCapacity, nCoreWidth))
        return false;
    if (line.Height() < 3 * nCoreWidth)
        return false;
    if (!TrimWavyLine(image, line))
        return false;
    const int H = line.Height();
    if (H < line.Width() || nCapacity / 2 < H)
        return false;

    // Both outlines, the rows without the line filled in between.
    int16_t* pLeft = pBuffer;
    int16_t* pRight = pBuffer + H;
    const int x = line.left + line.Width() / 4;
    for (int r = 0; r < H; ++r) {
        int start = 0;
        int end = 0;
        const bool bHolds = FindWavyLineRun(image, line.top + r, x, line, start, end);
        pLeft[r] = static_cast<int16_t>(bHolds ? start : -1);
        pRight[r] = static_cast<int16_t>(bHolds ? end : -1);
    }
    CleanStemEdgeProfile(pLeft, H, 0, false);
    CleanStemEdgeProfile(pRight, H, 0, false);

    // The outlines move by comparable amounts.
    const int m = H / 10;
    const int leftSpread = ProfileSpread(pLeft, m, H - m);
    const int rightSpread = ProfileSpread(pRight, m, H - m);
    if (leftSpread > 2 * rightSpread || rightSpread > 2 * leftSpread)
        return false;

    // Both wave at least twice, regularly, over most of the height.
    TWaveExtremes waves[2];
    const int spreads[2] = {leftSpread, rightSpread};
    const int16_t* edges[2] = {pLeft, pRight};
    for (int e = 0; e < 2; ++e) {
        const int G = spreads[e] / 4;
        if (G <= 0)
            return false;
        waves[e] = FindWaveExtremes(edges[e], H, std::max(G, 2));
        if (waves[e].peaks < 3 || waves[e].valleys < 3)
            return false;
    }
    const TWaveInterval leftPeaks{waves[0].peakSpan, waves[0].peaks - 1};
    const TWaveInterval leftValleys{waves[0].valleySpan, waves[0].valleys - 1};
    const TWaveInterval rightPeaks{waves[1].peakSpan, waves[1].peaks - 1};
    const TWaveInterval rightValleys{waves[1].valleySpan, waves[1].valleys - 1};
    if (!AreWavePeriodsAlike(leftPeaks, rightValleys) || !AreWavePeriodsAlike(leftValleys, rightPeaks))
        return false;
    for (const TWaveInterval& mean : {leftPeaks, leftValleys, rightPeaks, rightValleys})
        if (!IsRegularWavePeriod(mean, nPeriodLimit, H))
            return false;
    box = line;
    return true;
}

} // namespace tv
