#include "ImageEditor/Scanning/ScanDlg.h"

#include "Recognition/ImageToolkit/DibImage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace tv {

namespace {

constexpr int SKEW_STRIP_WIDTH = 16;
constexpr int SKEW_STRIP_STEP = 17;
constexpr int SKEW_MIN_DARK_PIXELS = 9;
constexpr int SKEW_MAX_LINES = 32;
constexpr int SKEW_MAX_POINTS = 20;
constexpr int SKEW_MAX_STRIPS = 20;
constexpr int SKEW_MAX_WINDOW_ROWS = 1024;
constexpr int SKEW_HISTOGRAM_SIZE = 150;
constexpr int SKEW_GAP_TOLERANCE = 3;
constexpr int SKEW_TRACK_REACH = 16;
constexpr int SKEW_MIN_TRACK_POINTS = 5;
constexpr double SKEW_DEGREES_PER_RADIAN = 57.29577950560105;
constexpr int SCAN_TARGET_SPACING = 23;
constexpr int SCAN_SPACING_TOLERANCE = 5;

struct SkewStrip {
    int x = 0;   // the strip's first pixel
    int nPoints = 0;
    std::array<int, SKEW_MAX_POINTS> rows{};
};

struct SkewStripList {
    int nCount = 0;
    std::array<SkewStrip, SKEW_MAX_STRIPS> strips;
};

// The rows of the window whose 16 strip pixels are mostly ink (bit 0),
// reduced to lines: runs of at most nMaxRun rows that end inside the window.
int FindStripLines(const DibImage* pImage, int x, int nStart, int nEnd, int nMaxRun,
                   std::array<int, SKEW_MAX_LINES>& lines)
{
    const int nFirstByte = x >> 3;
    const int nSecondByte = (x + 8) >> 3;
    int nLines = 0;
    int nRunStart = -1;
    for (int y = nStart; y < nEnd && nLines < SKEW_MAX_LINES; ++y) {
        const BYTE* pRow = GetImageRow(pImage, y);
        const int nInk = SKEW_STRIP_WIDTH - std::popcount(static_cast<unsigned>(pRow[nFirstByte]))
                         - std::popcount(static_cast<unsigned>(pRow[nSecondByte]));
        if (nInk >= SKEW_MIN_DARK_PIXELS) {
            if (nRunStart < 0)
                nRunStart = y;
            continue;
        }
        if (nRunStart >= 0 && y - nRunStart <= nMaxRun)
            lines[nLines++] = (nRunStart + y - 1) / 2;
        nRunStart = -1;
    }
    return nLines;
}

// Lines k whose next two gaps match the gap before them, within 3 pixels.
void AddStaffEvidence(const std::array<int, SKEW_MAX_LINES>& lines, int nLines, SkewStrip& strip)
{
    for (int k = 1; k + 2 < nLines && strip.nPoints < SKEW_MAX_POINTS; ++k) {
        const int nGap = lines[k] - lines[k - 1];
        if (std::abs(lines[k + 1] - lines[k] - nGap) <= SKEW_GAP_TOLERANCE
            && std::abs(lines[k + 2] - lines[k + 1] - nGap) <= SKEW_GAP_TOLERANCE)
            strip.rows[strip.nPoints++] = lines[k];
    }
}

// The points of the track from one start point: leftwards from its strip
// to the first, then rightwards from the next strip to the last; each
// strip gives the point nearest the track's current row when it lies within
// reach. Calls take(x, row) for each point and returns their count.
template <typename Take>
int FollowSkewTrack(const SkewStripList& list, int nReference, int nStartRow, Take take)
{
    int nPoints = 0;
    const auto visit = [&](int nStrip, int& nRow) {
        const SkewStrip& strip = list.strips[nStrip];
        int nBest = -1;
        for (int i = 0; i < strip.nPoints; ++i) {
            if (nBest < 0 || std::abs(strip.rows[i] - nRow) < std::abs(strip.rows[nBest] - nRow))
                nBest = i;
        }
        if (nBest >= 0 && std::abs(strip.rows[nBest] - nRow) < SKEW_TRACK_REACH) {
            nRow = strip.rows[nBest];
            take(strip.x, nRow);
            ++nPoints;
        }
    };
    int nRow = nStartRow;
    for (int s = nReference; s >= 0; --s)
        visit(s, nRow);
    nRow = nStartRow;
    for (int s = nReference + 1; s < list.nCount; ++s)
        visit(s, nRow);
    return nPoints;
}

// The first distance with the greatest count, each count smoothed with its
// two neighbours on either side.
int MostFrequentSpacing(const std::array<int, SKEW_HISTOGRAM_SIZE>& histogram)
{
    int nBest = 0;
    int nBestValue = -1;
    for (int d = 0; d < SKEW_HISTOGRAM_SIZE; ++d) {
        int nValue = histogram[d];
        for (int j = std::max(1, d - 2); j <= std::min(SKEW_HISTOGRAM_SIZE - 1, d + 2); ++j)
            nValue += histogram[j];
        if (nValue > nBestValue) {
            nBest = d;
            nBestValue = nValue;
        }
    }
    return nBest;
}

} // namespace

double MeasureSkew(const DibImage* pImage, bool bWantSpacing, int* pSpacing)
{
    if (pImage == nullptr)
        return 0;
    int nUnused = 0;
    int& nSpacing = pSpacing != nullptr ? *pSpacing : nUnused;
    nSpacing = 0;
    const int nWidth = GetImageWidth(pImage);
    const int nHeight = GetImageHeight(pImage);
    const int nMaxRun = GetYResolution(pImage) / 5 + 1;
    const int nWindow = std::min(nHeight / 2, SKEW_MAX_WINDOW_ROWS);
    const int nFirstStrip = (nWidth / 4) & ~7;
    const int nStripsEnd = nWidth - nWidth / 4;

    std::array<int, SKEW_HISTOGRAM_SIZE> histogram{};
    std::array<int, SKEW_MAX_LINES> lines{};
    SkewStripList list;
    int nStart = nHeight / 8;
    int nEnd = nStart + nWindow;
    for (;;) {
        list.nCount = 0;
        for (int x = nFirstStrip; x + SKEW_STRIP_WIDTH < nStripsEnd && list.nCount < SKEW_MAX_STRIPS;
             x += SKEW_STRIP_STEP) {
            const int nLines = FindStripLines(pImage, x, nStart, nEnd, nMaxRun, lines);
            for (int k = 1; k < nLines; ++k) {
                const int d = lines[k] - lines[k - 1];
                if (d >= 1 && d < SKEW_HISTOGRAM_SIZE)
                    ++histogram[d];
            }
            if (nLines >= 2)
                nSpacing = lines[nLines - 1] - lines[nLines - 2];
            SkewStrip& strip = list.strips[list.nCount];
            strip.x = x;
            strip.nPoints = 0;
            AddStaffEvidence(lines, nLines, strip);
            if (strip.nPoints > 0)
                ++list.nCount;
        }
        if (list.nCount > 4)
            break;
        nStart = (nStart + nEnd) / 2;
        nEnd = nStart + nWindow;
        if (nEnd >= nHeight - nHeight / 8)
            return 0;
    }

    int nReference = 0;
    for (int s = 1; s < list.nCount; ++s) {
        if (list.strips[s].nPoints > list.strips[nReference].nPoints)
            nReference = s;
    }
    int nWinningRow = 0;
    int nWinningPoints = -1;
    const SkewStrip& reference = list.strips[nReference];
    for (int i = 0; i < reference.nPoints; ++i) {
        const int nPoints = FollowSkewTrack(list, nReference, reference.rows[i], [](int, int) {});
        if (nPoints > nWinningPoints) {
            nWinningPoints = nPoints;
            nWinningRow = reference.rows[i];
        }
    }
    if (bWantSpacing)
        nSpacing = MostFrequentSpacing(histogram);
    if (nWinningPoints < SKEW_MIN_TRACK_POINTS)
        return 0;

    double dSumX = 0, dSumY = 0, dSumXY = 0, dSumXX = 0;
    const int n = FollowSkewTrack(list, nReference, nWinningRow, [&](int x, int y) {
        dSumX += x;
        dSumY += y;
        dSumXY += double(x) * y;
        dSumXX += double(x) * x;
    });
    if (n < SKEW_MIN_TRACK_POINTS)
        return 0;
    const double dSlope = (n * dSumXY - dSumX * dSumY) / (n * dSumXX - dSumX * dSumX);
    return -std::atan(dSlope) * SKEW_DEGREES_PER_RADIAN;
}

int EstimateScanResolution(const DibImage* pImage)
{
    if (pImage == nullptr)
        return 0;
    int nSpacing = 0;
    MeasureSkew(pImage, true, &nSpacing);
    if (nSpacing <= 0 || std::abs(nSpacing - SCAN_TARGET_SPACING) < SCAN_SPACING_TOLERANCE)
        return GetXResolution(pImage);
    const int r = GetYResolution(pImage) * SCAN_TARGET_SPACING / nSpacing / 10;
    return r < 15 ? 150 : std::min(r * 10, 600);
}

} // namespace tv
