#include "Recognition/BeamTrace.h"

#include "Recognition/BeamLine.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"
#include "Recognition/StaveParams.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace tv {

namespace {

// Traces of this many columns or fewer keep their slope unfitted.
constexpr int TRACE_MIN_FIT_COLUMNS = 16;
constexpr int TRACE_FIT_WINDOW = 5;
// A stacked count must be seen in more than this many columns.
constexpr int TRACE_MIN_COUNT_COLUMNS = 4;
constexpr int TRACE_MAX_COUNT = 4;
// The most probes ProbeBeamBand takes.
constexpr int PROBE_COUNT = 21;

// The staff's line count at its first knot.
int StaffLines(const TStaveParams& params)
{
    return params.pStaff->knots[0].lineCount();
}

// The black run of column x holding y: its first and last row; false when
// y is white or outside the page.
bool BlackRunAt(const CRunLengthImage& image, int x, int y, int& top, int& bottom)
{
    if (x < 0 || x >= image.GetWidth() || y < 0 || y >= image.GetHeight())
        return false;
    int start = y;
    int end = 0;
    if (image.GetColumnRunAt(x, start, end) != RUN_BLACK || end <= start)
        return false;
    top = start;
    bottom = end - 1;
    return true;
}

// From white row y of column x, the nearest black run downward (bDown) or
// upward; false when there is none.
bool NextBlackRun(const CRunLengthImage& image, int x, int y, bool bDown, int& top, int& bottom)
{
    int start = y;
    int end = 0;
    if (image.GetColumnRunAt(x, start, end) == RUN_BLACK)
        return BlackRunAt(image, x, y, top, bottom);
    const int next = bDown ? end : start - 1;
    return BlackRunAt(image, x, next, top, bottom);
}

struct TEdgeWalk {
    const CRunLengthImage& image;
    int direction;
    bool bUpper;   // the upper edge is traced; the beam lies below it
    int thinnest;
    int jump;
};

// The edge row of the beam at column x near the previous row; false when no
// black run is there.
bool EdgeAt(const TEdgeWalk& walk, int x, int previousY, int& y)
{
    int top = 0;
    int bottom = 0;
    // From white the beam lies toward its body: below an upper edge.
    if (!BlackRunAt(walk.image, x, previousY, top, bottom) &&
        !NextBlackRun(walk.image, x, previousY, walk.bUpper, top, bottom))
        return false;
    if (bottom - top + 1 < walk.thinnest) {
        // A staff line: look once past the white beyond it.
        const int beyond = walk.bUpper ? bottom + 1 : top - 1;
        if (!NextBlackRun(walk.image, x, beyond, walk.bUpper, top, bottom))
            return false;
    }
    y = walk.bUpper ? top : bottom;
    return true;
}

// The traced edge rows into pY from x0 on; the columns traced.
int FollowBeamEdge(const TEdgeWalk& walk, int x0, int y0, int16_t* pY, int nCapacity)
{
    const CRunLengthImage& image = walk.image;
    if (x0 < 0 || x0 >= image.GetWidth() || y0 < 0 || y0 >= image.GetHeight())
        return 0;
    int y = y0;
    int start = y0;
    int end = 0;
    if (image.GetColumnRunAt(x0, start, end) == RUN_WHITE) {
        const int above = start - 1;
        const int below = end;
        y = above >= 0 && (y0 - above <= below - y0 || below >= image.GetHeight()) ? above : below;
    }
    int n = 0;
    int previousStep = 0;
    int previousY = y;
    for (int x = x0; x >= 0 && x < image.GetWidth() && n < nCapacity; x += walk.direction) {
        int edge = previousY;
        if (n > 0 && !EdgeAt(walk, x, previousY, edge))
            break;
        if (n == 0)
            edge = y;
        if (edge <= 0 || edge >= image.GetHeight() - 1)
            break;
        if (n > 0 && (std::abs(edge - previousY) > walk.jump || std::abs(previousY + previousStep - edge) > walk.jump))
            break;
        if (n > 0)
            previousStep = edge - previousY;
        pY[n++] = static_cast<int16_t>(edge);
        previousY = edge;
    }
    return n;
}

struct TBeamStack {
    int count = 0;
    int thickness = 0;
};

// The beams stacked under the traced edge; n is cut where the edge loses
// them. False when the stack is refused.
bool MeasureBeamStack(const TEdgeWalk& walk, const TStaveParams& params, int x0, const int16_t* pY, int& n,
                      TBeamStack& stack)
{
    const CRunLengthImage& image = walk.image;
    const int k = std::min((params.pStaff->columnInk() + 3) / 5, 4);
    const int c = std::max(params.beamThickness.mean, 1);
    std::array<int, TRACE_MAX_COUNT + 1> sums{};
    std::array<int, TRACE_MAX_COUNT + 1> columns{};
    int misses = 0;
    int streak = 0;
    int kept = n;
    for (int i = 1; i < n; ++i) {
        const int x = x0 + walk.direction * i;
        int top = 0;
        int bottom = 0;
        if (!BlackRunAt(image, x, pY[i], top, bottom))
            return false;
        // The run from the edge into the beam.
        int r = walk.bUpper ? bottom - pY[i] + 1 : pY[i] - top + 1;
        if (r < (3 * k + 1) / 2) {
            const int gapFrom = walk.bUpper ? bottom + 1 : top - 1;
            int nextTop = 0;
            int nextBottom = 0;
            if (NextBlackRun(image, x, gapFrom, walk.bUpper, nextTop, nextBottom)) {
                const int gap = walk.bUpper ? nextTop - bottom - 1 : top - nextBottom - 1;
                if (gap <= 2)
                    r += gap + nextBottom - nextTop + 1;
            }
        }
        const int count = r >= walk.thinnest ? CountStackedBeams(r, c) : 0;
        if (count >= 1 && count <= TRACE_MAX_COUNT) {
            sums[count] += r;
            ++columns[count];
            streak = 0;
        } else if (count == 0) {
            ++misses;
            if (++streak == 3) {
                kept = i;
                break;
            }
        }
    }
    n = kept;
    if (misses > n / 16)
        return false;
    for (int count = 1; count <= TRACE_MAX_COUNT; ++count) {
        if (columns[count] > TRACE_MIN_COUNT_COLUMNS) {
            stack.count = count;
            stack.thickness = (sums[count] + columns[count] / 2) / columns[count] / count;
            if (count >= 2 && count * stack.thickness <= (params.staffHeight + 2) / 4) {
                stack.thickness *= count;
                stack.count = 1;
            }
            return true;
        }
    }
    return false;
}

// Fits the traced rows (per trace column) over 5-column windows; n may be
// cut where the windows disagree and at a last column off the line.
void FitBeamLine(const int16_t* pY, int& n, int c, double& slope, double& intercept)
{
    if (n <= TRACE_MIN_FIT_COLUMNS)
        return;
    double first = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    double slopeSum = 0.0;
    double interceptSum = 0.0;
    int accepted = 0;
    int refusals = 0;
    int fitted = n;
    for (int start = 2; start <= n - 12; start += 2) {
        const int width = n - start < 7 ? n - start : TRACE_FIT_WINDOW;
        double s = 0.0;
        double b = 0.0;
        LeastSquaresLine(start, 1.0, width, pY + start, s, b);
        if (accepted > 0 && (std::fabs(s - first) > 1.0 || std::fabs(s - lo) > 1.0 || std::fabs(s - hi) > 1.0)) {
            if (++refusals == 3) {
                fitted = start + 3;
                break;
            }
            continue;
        }
        refusals = 0;
        if (accepted == 0)
            first = lo = hi = s;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
        slopeSum += s;
        interceptSum += b;
        ++accepted;
    }
    if (accepted == 0)
        return;
    slope = slopeSum / accepted;
    intercept = interceptSum / accepted;
    n = std::min(fitted, n);
    // The end stops at the first column near the line through column 2.
    for (int i = n - 1; i >= std::max(n - 6, 2); --i)
        if (std::fabs(pY[2] + slope * (i - 2) - pY[i]) <= (c + 1) / 2) {
            n = i + 1;
            break;
        }
}

} // namespace

int CountStackedBeams(int nRun, int nMean)
{
    const int c = std::max(nMean, 1);
    const int count = (nRun + (nRun < c ? c / 3 + 1 : c / 2)) / c;
    return count > 2 ? (4 * nRun + 3 * c) / (5 * c) : count;
}

void LeastSquaresLine(double x0, double dx, int n, const int16_t* pValues, double& slope, double& intercept)
{
    double sx = 0.0, sy = 0.0, sxy = 0.0, sxx = 0.0;
    for (int i = 0; i < n; ++i) {
        const double x = x0 + i * dx;
        const double y = pValues[i];
        sx += x;
        sy += y;
        sxy += x * y;
        sxx += x * x;
    }
    const double d = n * sxx - sx * sx;
    if (std::fabs(d) < 0.000001) {
        slope = intercept = 0.0;
        return;
    }
    slope = (n * sxy - sy * sx) / d;
    intercept = (sy * sxx - sxy * sx) / d;
}

int TraceBeam(TBeamLine& line, int x0, int y0, int xToward, int yToward, TStaveParams& params)
{
    const CRunLengthImage& image = *line.pLocSet->GetRunImage();
    const int direction = x0 < xToward ? 1 : -1;
    const TEdgeWalk walk{image, direction, y0 < yToward, params.GetMinBeamThickness(), 0};
    const int lines = StaffLines(params);
    const int s = params.pStaff->lineSpacing();
    const int h = params.staffHeight;
    TEdgeWalk limited = walk;
    limited.jump = lines < 4 ? (s + 1) / 2 : (h + lines - 1) / (2 * lines - 2);
    int16_t* pY = params.GetWorkBuffer(5);
    const int capacity = std::max(image.GetWidth(), image.GetHeight());
    int n = FollowBeamEdge(limited, x0, y0, pY, capacity);
    if (n < h / 3)
        return 0;
    TBeamStack stack;
    if (!MeasureBeamStack(limited, params, x0, pY, n, stack) || n < h / 3)
        return 0;
    double slope = 0.0;
    double intercept = 0.0;
    FitBeamLine(pY, n, params.beamThickness.mean, slope, intercept);
    if (n < h / 3)
        return 0;
    const int reach = lines < 3 ? 2 * s : h / std::max((lines - 1) / 2, 1);
    if (n > reach)
        params.AddBeamThickness(stack.thickness, stack.count);
    // The fit ran along the trace; the page slope has the trace's sign.
    line.x1 = x0;
    line.y1 = y0;
    line.x2 = x0 + direction * (n - 1);
    line.y2 = (y0 + pY[n - 1] + static_cast<int>(slope * (n - 1) + 0.5) + 1) / 2;
    line.slope = direction * slope;
    line.intercept = intercept;
    line.thickness = walk.bUpper ? stack.thickness : -stack.thickness;
    line.count = stack.count;
    line.valid = 1;
    return 1;
}

int MeasureSlantedBand(POINT start, int nWidth, int nHeight, double dSlope, int16_t* pCounts, int& nMin, int& nMax,
                       int& nMean, const CRunLengthImage& image)
{
    nMin = nMax = nMean = 0;
    if (nWidth <= 0 || nHeight <= 0)
        return 0;
    int columns = 0;
    int sum = 0;
    for (int i = 0; i < nWidth && start.x + i < image.GetWidth(); ++i) {
        const int x = start.x + i;
        const int top = start.y + static_cast<int>(i * dSlope + 0.5);
        const int bottom = std::min(top + nHeight, image.GetHeight());
        int count = 0;
        if (x >= 0)
            for (int y = std::max(top, 0); y < bottom;) {
                int runStart = y;
                int runEnd = 0;
                const int kind = image.GetColumnRunAt(x, runStart, runEnd);
                const int stop = std::min(runEnd, bottom);
                if (kind == RUN_BLACK)
                    count += stop - y;
                if (runEnd <= y)
                    break;
                y = stop;
            }
        pCounts[columns++] = static_cast<int16_t>(count);
        nMin = columns == 1 ? count : std::min(nMin, count);
        nMax = std::max(nMax, count);
        sum += count;
    }
    if (columns > 0)
        nMean = (sum + columns / 2) / columns;
    return columns;
}

int ProbeBeamBand(int& y1, int& y2, int& nOutY, int xa, int xb, double dSlope, const TStaveParams& params,
                  const CRunLengthImage& image)
{
    if (std::abs(y2 - y1) < 4 || std::abs(xb - xa) < 4)
        return 0;
    int16_t* pCounts = params.GetWorkBuffer(4);
    const int x = std::min(xa, xb);
    const int shift = xb < xa ? static_cast<int>(std::lround((xb - xa) * dSlope)) : 0;
    const int startY = std::clamp(y1 + shift, 0, image.GetHeight() - 1);
    const int d = y2 - y1 + (y1 < y2 ? 4 : 0) - 2;
    const int q = d / 4;
    const int height = std::abs(q);
    const int width = std::abs(xb - xa);
    std::array<int, PROBE_COUNT> means{};
    bool bPassed = false;
    for (int i = 0; i < PROBE_COUNT; ++i) {
        const int y = startY - (q < 0 ? height : 0) + (i % 2 != 0 ? d / 8 : 0) + q * (i / 2);
        int nMin = 0, nMax = 0;
        MeasureSlantedBand(POINT{x, y}, width, height, dSlope, pCounts, nMin, nMax, means[i], image);
        const bool bPass = i >= 4 && means[i - 4] + means[i - 2] + means[i] >= (12 * height + 4) / 5;
        if (bPass && !bPassed) {
            bPassed = true;
            // The probes run from the smaller x; the rows given back are
            // xa's, as the rows given in.
            nOutY = y + (q > 0 ? height : 0) - shift;
            const int moved = y - (q < 1 ? 3 * q : 2 * q) - shift - y1;
            y1 += moved;
            y2 += moved;
        } else if (!bPass && bPassed) {
            break;
        }
    }
    if (!bPassed)
        return 0;
    // Along the band, from xa's side: once thin, it must stay thin.
    const int bandHeight = std::abs(y2 - y1);
    const int from = std::min(xa, 2 * xb - xa);
    const int length = std::abs(2 * xb - 2 * xa);
    int nMin = 0, nMax = 0, nMean = 0;
    const int bandY = std::min(y1, y2) + static_cast<int>(std::lround((from - xa) * dSlope));
    const int measured = MeasureSlantedBand(POINT{std::max(from, 0), bandY}, length, bandHeight, dSlope, pCounts,
                                            nMin, nMax, nMean, image);
    const bool bFromLeft = xa <= from;
    int thin = 0;
    int thick = 0;
    for (int j = 0; j < measured; ++j) {
        const int count = pCounts[bFromLeft ? j : measured - 1 - j];
        if (thin < 2) {
            if (count < bandHeight / 2 && ++thin == 2 && j < length / 3)
                return 0;
        } else if (count > bandHeight / 2 && ++thick > (length + 4) / 8) {
            return 0;
        }
    }
    return 1;
}

} // namespace tv
