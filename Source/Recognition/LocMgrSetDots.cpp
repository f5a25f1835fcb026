// Small round dots in a search box: staccato, fermata, clef and
// augmentation dots, by their outline's shape, and the dot net's verdict.

#include "Recognition/LocMgrSet.h"

#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"
#include "Recognition/StaveParams.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// IsDotByNet and CheckDotCandidate compare the label that RecognizeDot returns with this one; any
// other label means no dot.
constexpr int SMALL_DOT_NET_LABEL = 15;
// The most augmentation dots a rest or note carries.
constexpr int MAX_DOTS_RIGHT_OF = 3;

// The black run of row y through column x as [start, end); false when the
// pixel is white or off the page.
bool SmallDotRunAt(const CRunLengthImage& image, int x, int y, int& start, int& end)
{
    // GetRowRunAt is reached only with a pixel on the page, so callers may probe any column or row
    // and read false as white.
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return false;
    start = x;
    return image.GetRowRunAt(start, end, y) == RUN_BLACK && end > start;
}

// Follows the blob from the seed row one row at a time (nStep -1 up, +1
// down): the last row that still holds a run wider than m / 2 along the
// extent; the extent follows the runs between m and M wide.
int TraceSmallDotRows(const CRunLengthImage& image, int nSeedRow, int nStep, int nLimit, int a, int b, int m, int M,
                      int& nRight)
{
    // The seed row is not tested here; a blob that ends right beside it returns nSeedRow itself.
    int last = nSeedRow;
    for (int y = nSeedRow + nStep; nStep < 0 ? y >= nLimit : y <= nLimit; y += nStep) {
        bool bFound = false;
        for (int x = a; x <= b && !bFound;) {
            int start = x;
            int end = 0;
            // With m = 6 a run of 4 keeps the trace going (4 > 3) but leaves the extent alone, and
            // a run of 3 does not. A run wider than M, such as a staff line through the dot, also
            // keeps it going without widening the extent, so the trace does not wander off along
            // the line.
            if (image.GetRowRunAt(start, end, y) == RUN_BLACK && end - start > 2) {
                const int w = end - start;
                if (w >= m && w <= M) {
                    a = start;
                    b = end - 1;
                    nRight = std::max(nRight, b);
                }
                bFound = w > m / 2;
            }
            // The x + 1 guarantees progress even when the run lookup leaves end at 0.
            x = std::max(end, x + 1);
        }
        if (!bFound)
            break;
        last = y;
    }
    return last;
}

// The second smallest of the values (the smallest when only one).
int SecondSmallest(const int16_t* pValues, int n, int nStride)
{
    // An equal value falls through to the second test, so 5, 5, 7 gives 5 while 3, 5, 7 gives 5 as
    // well: one stray row cannot set the blob's left edge, two can. The stride of 2 lets the
    // caller pick the left edges out of the pairs in pEdges.
    int a = 0x7FFF, b = 0x7FFF;
    for (int i = 0; i < n; ++i) {
        const int v = pValues[i * nStride];
        if (v < a) {
            b = a;
            a = v;
        } else if (v < b) {
            b = v;
        }
    }
    return n < 2 ? a : b;
}

int SecondLargest(const int16_t* pValues, int n, int nStride)
{
    // Mirror of SecondSmallest for the right edges: 9, 9, 4 gives 9 and 12, 9, 4 gives 9. A single
    // row returns its own value.
    int a = -0x8000, b = -0x8000;
    for (int i = 0; i < n; ++i) {
        const int v = pValues[i * nStride];
        if (v > a) {
            b = a;
            a = v;
        } else if (v > b) {
            b = v;
        }
    }
    return n < 2 ? a : b;
}

// The outline counts of the blob's columns from c0 towards c1 (bRightHalf:
// the rows reaching a column are those whose right edge does).
void CountSmallDotColumns(const int16_t* pEdges, int nRows, int c0, int c1, bool bRightHalf, int& nConcave,
                          int& nConvex)
{
    // The first column reached only sets the reference, since there is nothing to compare it with.
    // The two halves are counted by separate calls, so the step across the centre column is not
    // counted.
    int prevTop = -1, prevBottom = -1;
    for (int c = c0; c <= c1; ++c) {
        int top = -1, bottom = -1;
        for (int r = 0; r < nRows; ++r) {
            // Only the first and last row reaching the column matter. With left edges 12, 10, 10,
            // 12 column 10 spans rows 1 to 2 and column 12 rows 0 to 3: the top rose and the
            // bottom sank, which gives two convex steps.
            const bool bReaches = bRightHalf ? pEdges[2 * r + 1] >= c : pEdges[2 * r] <= c;
            if (!bReaches)
                continue;
            if (top < 0)
                top = r;
            bottom = r;
        }
        if (top < 0) {
            nConcave += 2;
            continue;
        }
        if (prevTop >= 0) {
            // Left half: a convex outline rises at the top and sinks at the
            // bottom going right; the right half mirrors it.
            const int dTop = bRightHalf ? prevTop - top : top - prevTop;
            // A concave step counts by its size in rows, a convex one counts once however large,
            // so one deep notch outweighs several smooth steps.
            const int dBottom = bRightHalf ? bottom - prevBottom : prevBottom - bottom;
            if (dTop > 0)
                nConcave += dTop;
            else if (dTop < 0)
                ++nConvex;
            if (dBottom > 0)
                nConcave += dBottom;
            else if (dBottom < 0)
                ++nConvex;
        }
        prevTop = top;
        prevBottom = bottom;
    }
}

} // namespace

// Finds the first dot-like blob in the box, bands of inked rows from top to bottom and each band
// from left to right, and returns the rightmost column of its measured rows, or 0 for none. Sizes
// run from m to M pixels. pProfile needs one entry per row of the box, and pEdges two per measured
// row, at most 2 * max(M - 1, 1). The dot rectangle is written only on success.
int CLocMgrSet::FindSmallDot(const CRect& box, int16_t* pProfile, int16_t* pEdges, int m, int M, CRect& dot,
                             int nRightMargin)
{
    const CRunLengthImage* pImage = m_pRunImage;
    if (pImage == nullptr || m <= 0 || M < m || box.Width() <= 0 || box.Height() <= 0)
        return 0;
    const CRunLengthImage& image = *pImage;
    const TShortRect rect{static_cast<int16_t>(box.left), static_cast<int16_t>(box.top),
                          static_cast<int16_t>(box.right), static_cast<int16_t>(box.bottom)};
    int nMin = 0, nMax = 0, nMean = 0;
    image.GetRowProfile(rect, nMin, nMax, nMean, pProfile, image.m_pRowData);
    if (nMax == 0)
        return 0;
    const int nBoxHeight = box.Height();
    // The trace may leave the box by one box height either way, within the page, so a blob cut by
    // the box's top or bottom edge is still measured beyond it.
    const int nTraceTop = std::max(0, box.top - nBoxHeight);
    const int nTraceBottom = std::min(image.GetHeight() - 1, box.bottom - 1 + nBoxHeight);

    for (int y = 0; y < nBoxHeight;) {
        if (pProfile[y] < m) {
            ++y;
            continue;
        }
        const int bandTop = y;
        while (y < nBoxHeight && pProfile[y] >= m)
            ++y;
        // A band of fewer than m rows cannot hold a dot at least m high. Only the middle row of a
        // band is seeded: rows 4 to 9 of the box give row 6.
        if (y - bandTop < m)
            continue;
        const int mid = box.top + (bandTop + y - 1) / 2;
        int previousStart = -1;
        // Steps of m columns leave gaps of m - 1, so a run at least m wide cannot slip between two
        // seeds. A wide run can be hit several times; previousStart keeps it from being traced
        // again.
        for (int x = box.left + m - 1; x < box.right - m;) {
            int start = 0, end = 0;
            if (!SmallDotRunAt(image, x, mid, start, end) || start == previousStart) {
                x += m;
                continue;
            }
            previousStart = start;
            // The seed run is clipped to the box for tracing and for the centre column J, while
            // start and end keep the full width, which the proportion test after the trim uses.
            const int a = std::max<int>(start, box.left);
            const int b = std::min<int>(end, box.right) - 1;
            const int J = (a + b) / 2;
            int nBlobRight = b;
            int top = TraceSmallDotRows(image, mid, -1, nTraceTop, a, b, m, M, nBlobRight);
            int bottom = TraceSmallDotRows(image, mid, +1, nTraceBottom, a, b, m, M, nBlobRight);
            // A rejected blob is passed over as a whole. The next seed lies m columns beyond its
            // right edge, so a run of m pixels starting right after the blob is still hit.
            const int nNext = std::max(x, nBlobRight) + m;

            // Rows white at the seed column or wider than a dot come off
            // both ends.
            const auto bad = [&](int row) {
                int s = 0, e = 0;
                return !SmallDotRunAt(image, J, row, s, e) || e - s > M;
            };
            // The trim may take off every row; top then stands one past bottom, h is 0, and the
            // height test rejects the blob because m is at least 1.
            while (top <= bottom && bad(top))
                ++top;
            while (bottom >= top && bad(bottom))
                --bottom;
            const int h = bottom - top + 1;
            // The seed run may be at most a quarter wider than the blob is high: for h = 8 a run
            // of 10 passes and one of 11 does not.
            if (h < m || h > M || end - start > h + h / 4) {
                x = nNext;
                continue;
            }

            const int nRows = h - 1;
            // The outline covers the rows from top to bottom - 1. The trim can move top or bottom
            // past the seed row, so the middle is clamped into the measured rows; otherwise the
            // lookup of its edges in pEdges would fall outside the entries written.
            const int middle = std::clamp(mid, top, std::max(top, bottom - 1));
            int nConcave = 0, nConvex = 0, nTooWide = 0;
            bool bWhite = false;
            for (int r = 0; r < std::max(nRows, 1) && !bWhite; ++r) {
                const int row = top + r;
                int s = 0, e = 0;
                if (!SmallDotRunAt(image, J, row, s, e)) {
                    bWhite = true;
                    break;
                }
                // A row crossed by something wide takes over the edges of the row above and so
                // adds no step to either count. The top row cannot be such a row after the trim.
                // Once these rows reach half the height, too little of the outline is left and the
                // blob is dropped.
                if (e - s > M && r > 0) {
                    pEdges[2 * r] = pEdges[2 * r - 2];
                    pEdges[2 * r + 1] = pEdges[2 * r - 1];
                    ++nTooWide;
                } else {
                    pEdges[2 * r] = static_cast<int16_t>(s);
                    pEdges[2 * r + 1] = static_cast<int16_t>(e - 1);
                }
                if (r == 0)
                    continue;
                const int dLeft = pEdges[2 * r - 2] - pEdges[2 * r];    // > 0: outwards
                const int dRight = pEdges[2 * r + 1] - pEdges[2 * r - 1];   // > 0: outwards
                for (const int d : {dLeft, dRight}) {
                    // Down to the middle row a round outline moves outwards, below it inwards, so
                    // the sign flips there. Above the middle, a left edge going from 20 to 18 adds
                    // one convex step, while 20 to 23 adds 3 to the concave count.
                    const int outward = row <= middle ? d : -d;
                    if (outward > 0)
                        ++nConvex;
                    else if (outward < 0)
                        nConcave += -outward;
                }
            }
            const int nEdgeRows = std::max(nRows, 1);
            if (bWhite || nTooWide >= h / 2) {
                x = nNext;
                continue;
            }
            // The second extremes keep one stray row from stretching the box. L2 = 20 and R2 = 29
            // give a width V of 10 and a centre column W of 24.
            const int L2 = SecondSmallest(pEdges, nEdgeRows, 2);
            const int R2 = SecondLargest(pEdges + 1, nEdgeRows, 2);
            const int V = R2 - L2 + 1;
            const int W = L2 + (R2 - L2) / 2;
            const int dl = W - pEdges[2 * (middle - top)];
            const int dr = pEdges[2 * (middle - top) + 1] - W;
            // Width and height must differ by less than a factor of 2, the two arms of the middle
            // row by at most 2, and V must stay under one and a half times the middle row's width.
            // Arms of 4 and 5 make a row of 10 and a limit of 15, so V = 10 passes; a middle row
            // of 6 has a limit of 9 and fails it.
            const bool bShape = std::max(V, h) < 2 * std::min(V, h) && 2 * std::min(dl, dr) >= std::max(dl, dr) &&
                                V < (dl + dr + 1) / 2 + dl + dr + 1;
            const bool bSize = V >= m && R2 - L2 < M && (nRightMargin <= 0 || R2 < box.right - nRightMargin);
            if (!bShape || !bSize) {
                x = nNext;
                continue;
            }
            // The column steps are added to the row steps already counted, so both directions
            // weigh in the ratios that follow.
            CountSmallDotColumns(pEdges, nEdgeRows, L2, W, false, nConcave, nConvex);
            CountSmallDotColumns(pEdges, nEdgeRows, W + 1, R2, true, nConcave, nConvex);
            // P is the perimeter of the blob's box, 2 * (h + V). For h = 8 and V = 10 it is 36, so
            // a blob with concave steps needs at most 10 of them, at least 6 convex ones and a
            // surplus of at least 2. Without concave steps it passes at once, even a plain square
            // with no steps at all.
            const double P = 2.0 * ((bottom - top) + (R2 - L2) + 2);
            const bool bDot = nConcave == 0 || (nConcave / P <= 0.3 && nConvex / P >= 0.16 &&
                                                (nConvex - nConcave) / P >= 0.05);
            if (!bDot) {
                x = nNext;
                continue;
            }
            dot = CRect(L2, top, R2, bottom + 1);
            int nRight = 0;
            // The result takes the largest right edge and not R2, so a caller going on from it
            // clears even the one row that sticks out.
            for (int r = 0; r < nEdgeRows; ++r)
                nRight = std::max<int>(nRight, pEdges[2 * r + 1]);
            return nRight;
        }
    }
    return 0;
}

namespace {

// The square of side nSize centred on the box.
TBox DotNetSquare(const TBox& box, int nSize)
{
    // For x = 10 and width 5 the centre is column 12, and a square of 20 starts at 2. Nothing is
    // clipped here, so callers test the square against the page.
    return TBox{(2 * box.x + box.width - 1) / 2 - nSize / 2, (2 * box.y + box.height - 1) / 2 - nSize / 2, nSize,
                nSize};
}

// The staff's mean line thickness: column ink per line of the first knot;
// 0 without lines.
int AugmentationDotLineThickness(const TStaveParams& params)
{
    const TStaffRecord& staff = *params.pStaff;
    const int n = staff.knots[0].lineCount();
    return n > 0 ? staff.columnInk() / n : 0;
}

int AugmentationDotMin(const TStaveParams& params)
{
    // One and a half line thicknesses, rounded, but at least 4: thickness 3 gives 5, and thickness
    // 2 or no lines gives 4.
    return std::max(4, (3 * AugmentationDotLineThickness(params) + 1) / 2);
}

int AugmentationDotMax(const TStaveParams& params)
{
    // Two thirds of the line spacing, rounded: spacing 20 gives 13, spacing 10 gives 7.
    return (4 * params.pStaff->lineSpacing() + 3) / 6;
}

bool BoxesMeet(const TBox& a, const TBox& b)
{
    // The boxes must share a pixel column and a pixel row; boxes that only lie edge to edge do not
    // meet.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace

bool CLocMgrSet::IsDotByNet(const CRect& dot, int nSize)
{
    if (nSize <= 0 || m_pEngine == nullptr)
        return false;
    const TBox square = DotNetSquare(TBox{dot.left, dot.top, dot.Width(), dot.Height()}, nSize);
    // A square reaching over the page edge means no dot, and the net is not asked.
    return IsInsidePage(square) && m_pEngine->RecognizeDot(square).label == SMALL_DOT_NET_LABEL;
}

// Adds rows to the seed run in one direction and returns the last blob that lay within the search
// box and was at most the largest dot size each way; an empty box when the seed itself fails.
// bClosed is set when the blob ends by itself and is never cleared here, so it must come in false.
TBox CLocMgrSet::GrowBlobVertically(const TRunSpan& seed, int y, const TBox& search, int nDirection,
                                    const TStaveParams& params, bool& bClosed)
{
    const int dmax = AugmentationDotMax(params);
    TBox result{};
    if (seed.last - seed.first + 1 > dmax || m_pRunImage == nullptr)
        return result;
    TBox blob{seed.first, y, seed.last - seed.first + 1, 1};
    constexpr int MAX_RUNS = 32;
    // The two arrays swap roles at each row: one holds the runs of the row just added, the other
    // receives those of the next. nStored goes in as the capacity, so it is reset before each
    // call.
    TRunSpan runs[2][MAX_RUNS];
    int nRuns = 1;
    int cur = 0;
    runs[cur][0] = seed;
    for (int row = y + nDirection; blob.height <= dmax; row += nDirection) {
        if (blob.x < search.x || blob.y < search.y || blob.x + blob.width > search.x + search.width ||
            blob.y + blob.height > search.y + search.height)
            break;
        result = blob;
        int nStored = MAX_RUNS;
        if (row < 0 || row >= m_pRunImage->GetHeight() ||
            !m_pRunImage->CollectRowRuns(runs[cur], nRuns, row, runs[1 - cur], nStored, RUN_BLACK) || nStored == 0) {
            bClosed = true;
            break;
        }
        cur = 1 - cur;
        nRuns = nStored;
        const int left = std::min(blob.x, runs[cur][0].first);
        const int right = std::max(blob.x + blob.width - 1, runs[cur][nRuns - 1].last);
        blob.x = left;
        blob.width = right - left + 1;
        if (nDirection < 0)
            blob.y = row;
        ++blob.height;
        // A row that makes the blob too wide ends the growth with bClosed still false, and result
        // keeps the blob as it was before that row. A dot sitting on a staff line ends this way on
        // the line's side.
        if (blob.width > dmax)
            break;
    }
    return result;
}

TBox CLocMgrSet::CheckDotCandidate(const TRunSpan& seed, int y, const TBox& search, const TBox* pObstacles,
                                   int nObstacles, TStaveParams& params)
{
    bool bClosedUp = false, bClosedDown = false;
    const TBox up = GrowBlobVertically(seed, y, search, -1, params, bClosedUp);
    const TBox down = GrowBlobVertically(seed, y, search, +1, params, bClosedDown);
    TBox blob = up;
    if (blob.width <= 0 || blob.height <= 0) {
        blob = down;
    } else if (down.width > 0 && down.height > 0) {
        // Both halves contain the seed row, so the union counts it once: rows 40 to 44 and 44 to
        // 48 give a height of 9.
        const int left = std::min(up.x, down.x);
        const int top = std::min(up.y, down.y);
        const int right = std::max(up.x + up.width, down.x + down.width);
        const int bottom = std::max(up.y + up.height, down.y + down.height);
        blob = TBox{left, top, right - left, bottom - top};
    }
    if (blob.width <= 0 || blob.height <= 0)
        return blob;
    const TBox none{};
    for (int i = 0; i < nObstacles; ++i)
        if (BoxesMeet(blob, pObstacles[i]))
            return none;
    const int W = blob.width;
    const int H = blob.height;
    const int dmin = AugmentationDotMin(params);
    const int dmax = AugmentationDotMax(params);
    // The shorter side must be at least 0.6 of the longer: 6 by 10 gives exactly 600 and passes, 5
    // by 9 gives 555 and fails.
    if (std::min(W, H) * 1000 / std::max(W, H) < 600 || W < dmin || H < dmin || W > dmax || H > dmax)
        return none;
    // A blob free at both ends is judged by its ink alone, at least three quarters of its box; a
    // full disc fills about 0.785. An 8 by 8 box needs 48 black pixels.
    if (bClosedUp && bClosedDown) {
        const int nBlack = m_pRunImage->CountBlackInBox(blob, params.GetWorkBuffer(4));
        return nBlack * 1000 / (W * H) > 749 ? blob : none;
    }
    if (!bClosedUp && !bClosedDown)
        return none;
    const int S = params.staffHeight;
    if (S <= 0 || m_pEngine == nullptr)
        return none;
    // With just one end closed the blob hangs on to something else and its ink proves little, so
    // the net decides on a square of one staff height.
    const TBox square = DotNetSquare(blob, S);
    return IsInsidePage(square) && m_pEngine->RecognizeDot(square).label == SMALL_DOT_NET_LABEL ? blob : none;
}

TBox CLocMgrSet::FindAugmentationDot(const TBox& searchBox, const TBox* pObstacles, int nObstacles,
                                     TStaveParams& params)
{
    TBox search = searchBox;
    ClipBoxToPage(search);
    if (search.width <= 0 || search.height <= 0 || m_pRunImage == nullptr || params.pStaff == nullptr ||
        params.pStaff->knots[0].lineCount() == 0)
        return TBox{};
    // Rows one smallest dot height apart cannot miss a dot of accepted size between them. The
    // search goes outwards from the middle, so the dot nearest the middle row tends to win.
    const int step = AugmentationDotMin(params);
    const int middle = (2 * search.y + search.height - 1) / 2;
    for (int k = 0;; ++k) {
        // middle, middle + step, middle - step, middle + 2 step, ...
        const int row = middle + (k % 2 == 1 ? 1 : -1) * ((k + 1) / 2) * step;
        // With y = 100, height 20 and step 5 the rows are 109, 114, 104 and 119; 99 ends the
        // search. Stopping at the first row outside skips none, as the two halves differ by at
        // most one row and the step is at least 4.
        if (row < search.y || row >= search.y + search.height)
            break;
        for (int x = search.x; x < search.x + search.width;) {
            int start = x;
            int end = 0;
            const int kind = m_pRunImage->GetRowRunAt(start, end, row);
            if (end <= x)
                break;
            if (kind == RUN_BLACK) {
                const TBox dot = CheckDotCandidate(TRunSpan{start, end - 1}, row, search, pObstacles, nObstacles, params);
                if (dot.width > 0 && dot.height > 0)
                    return dot;
            }
            x = end;
        }
    }
    return TBox{};
}

int CLocMgrSet::CountDotsRightOf(const CRect& box, const TStaveParams& params, int nNetSize)
{
    const int s = params.pStaff->lineSpacing();
    // For a line spacing of 20 the search starts 6 pixels right of the box, ends 24 right of it
    // and begins 6 above its top; dots of 4 to 14 pixels are looked for.
    CRect search(box.right + static_cast<int>(0.3 * s), box.top - static_cast<int>(0.3 * s),
                 box.right + static_cast<int>(1.2 * s), box.bottom);
    int nDots = 0;
    while (nDots < MAX_DOTS_RIGHT_OF) {
        CRect dot;
        const int x = FindSmallDot(search, params.GetWorkBuffer(5), params.GetWorkBuffer(4), static_cast<int>(0.2 * s),
                                   static_cast<int>(0.7 * s), dot);
        // The first blob the net refuses ends the count, even when dots might follow further
        // right.
        if (x == 0 || !IsDotByNet(dot, nNetSize))
            break;
        ++nDots;
        // On from the dot's right edge: from its x the same dot would be
        // found again.
        search.left = std::max(x, int(dot.right));
        search.right = search.left + static_cast<int>(1.2 * s);
    }
    return nDots;
}

} // namespace tv
