#include "Recognition/WedgeFermataFinder.h"

#include "Mac/MacMFC/Rect.h"
#include "Recognition/LineRuns.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/StaveParams.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// How far the black column run of column x through row y reaches beyond y
// in the direction (+1 down, -1 up); 0 for white and for runs of nMaxRun
// or more.
int ColumnReach(const CRunLengthImage& image, int x, int y, int nDirection, int nMaxRun)
{
    const TLineRun run = ColumnRunAt(image, x, y);
    if (!run.black || run.Length() >= nMaxRun)
        return 0;
    return nDirection > 0 ? run.end - 1 - y : y - run.start;
}

int FindFurthestColumn(const CRunLengthImage& image, int x1, int x2, int y, int nMode, int nMaxRun, int nDirection)
{
    if (x2 < x1)
        return x1;
    int best = nMode > 0 ? x2 : x1;
    int bestReach = -1;
    if (nMode == 0) {
        const int mid = (x1 + x2) / 2;
        for (int d = 0; mid - d >= x1 || mid + d <= x2; ++d) {
            for (int x : {mid - d, mid + d}) {
                if (x < x1 || x > x2)
                    continue;
                const int reach = ColumnReach(image, x, y, nDirection, nMaxRun);
                if (reach > bestReach) {
                    bestReach = reach;
                    best = x;
                }
            }
        }
        return best;
    }
    for (int x = x1; x <= x2; ++x) {
        const int reach = ColumnReach(image, x, y, nDirection, nMaxRun);
        if (reach > bestReach || (nMode > 0 && reach == bestReach)) {
            bestReach = reach;
            best = x;
        }
    }
    return best;
}

// One traced row of a stroke: the black row run's first and last column.
struct TStrokePair {
    int16_t* pValues;
    int Left(int i) const { return pValues[2 * i]; }
    int Right(int i) const { return pValues[2 * i + 1]; }
    int Middle(int i) const { return (Left(i) + Right(i)) / 2; }
    void Set(int i, int left, int right)
    {
        pValues[2 * i] = static_cast<int16_t>(left);
        pValues[2 * i + 1] = static_cast<int16_t>(right);
    }
};

// What the common tracing leaves for the final tests of a candidate.
struct TTwoStrokeCandidate {
    int xa = 0;
    int ya = 0;
    int n = 0;
    TStrokePair left{nullptr};
    TStrokePair right{nullptr};
};

// Traces one stroke from the apex, row by row away from the tip (nStep
// +1 down, -1 up), following the column of the run's left (bRightSide
// false) or right third that reaches furthest on; the pairs stored.
int TraceStroke(const CRunLengthImage& image, int xa, int ya, int nStep, bool bRightSide, int N, int nLimit,
                TStrokePair& list)
{
    int x = xa;
    int count = 0;
    for (int i = 0; i <= nLimit; ++i) {
        const int y = ya + nStep * i;
        if (y < 0 || y >= image.GetHeight())
            break;
        const TLineRun run = RowRunAt(image, x, y);
        if (!run.black)
            break;
        int left = run.start;
        int right = run.end - 1;
        if (run.Length() > 2 * N) {
            if (i == 0)
                break;
            left = list.Left(i - 1);
            right = list.Right(i - 1);
        }
        list.Set(i, left, right);
        count = i + 1;
        const int width = right - left + 1;
        x = bRightSide ? FindFurthestColumn(image, left + 2 * width / 3, right, y, +1, 3 * N, nStep)
                       : FindFurthestColumn(image, left, left + width / 3, y, -1, 3 * N, nStep);
    }
    return count;
}

// The step of one monotony sum: good moves outwards, bad ones inwards.
int OutwardStep(int nOutward)
{
    return nOutward > 0 ? 8 * nOutward : nOutward == 0 ? 1 : 10 * nOutward;
}

// The common tracing of both detectors; each candidate that passes it is
// handed to accept, which returns 1 to end the search.
template <typename Accept>
int TraceTwoStrokeShapes(const CRunLengthImage& image, const TShortRect& window, int T, int N,
                         const TStaveParams& params, bool bApexAtBottom, bool bFermata, Accept accept)
{
    if (IsShortRectEmpty(window) || N <= 0)
        return 0;
    const int x0 = (window.left + window.right) / 2;
    const int inward = bApexAtBottom ? -1 : 1;
    const int capacity = std::max(image.GetWidth(), image.GetHeight()) / 2;
    TTwoStrokeCandidate c;
    c.left.pValues = params.GetWorkBuffer(5);
    c.right.pValues = params.GetWorkBuffer(4);
    const int nLimit = std::min<int>(window.bottom - window.top, capacity - 1);
    int y = window.top;
    while (y < window.bottom) {
        const TLineRun column = ColumnRunAt(image, x0, y);
        if (column.Length() <= 0)
            return 0;
        y = column.end;
        if (!column.black)
            continue;
        // Into the run past rows that are wide bars.
        int row = bApexAtBottom ? column.end - 1 : column.start;
        TLineRun run = RowRunAt(image, x0, row);
        while (run.black && run.Length() >= 3 * N) {
            row += inward;
            run = RowRunAt(image, x0, row);
        }
        if (!run.black)
            continue;
        // Up to the tip.
        int tip = bApexAtBottom ? FindDeepestColumnBelow(image, run.start, run.end - 1, row, 0, 3 * N)
                                : FindHighestColumnAbove(image, run.start, run.end - 1, row, 0, 3 * N);
        for (;;) {
            const TLineRun next = RowRunAt(image, tip, row - inward);
            if (!next.black || next.Length() > 3 * N)
                break;
            row -= inward;
            run = next;
            tip = bApexAtBottom ? FindDeepestColumnBelow(image, run.start, run.end - 1, row, 0, 3 * N)
                                : FindHighestColumnAbove(image, run.start, run.end - 1, row, 0, 3 * N);
        }
        c.ya = row;
        c.xa = (run.start + run.end - 1) / 2;
        const int nApexLimit = bFermata ? N : N / 2;
        if (run.Length() > nApexLimit || c.xa < window.left || c.xa >= window.right)
            continue;

        const int A = TraceStroke(image, c.xa, c.ya, inward, false, N, nLimit, c.left);
        const int B = TraceStroke(image, c.xa, c.ya, inward, true, N, nLimit, c.right);
        if (3 * A < 2 * B || 3 * B < 2 * A)
            continue;
        c.n = std::min(A, B) & ~1;
        if (c.n < 2 || c.n < (bFermata ? T / 2 : T))
            continue;
        const int n = c.n;
        const int endLeft = c.left.Left(n - 1);
        const int endRight = c.right.Right(n - 1);
        const int width = endRight - endLeft;
        if (bFermata ? (width < N || width > 4 * N) : (2 * width < N || width > 3 * N))
            continue;
        if (c.xa <= endLeft || c.xa >= endRight)
            continue;
        const int mid = c.ya + inward * n / 2;
        if (mid < window.top || mid >= window.bottom)
            continue;
        const int centre = bFermata ? (endLeft + endRight) / 2 : c.xa;
        int nSymmetric = 0;
        for (int i = 0; i < n; ++i) {
            const int dl = centre - c.left.Left(i);
            const int dr = c.right.Right(i) - centre;
            if (dl < 2 * dr && dr < 2 * dl)
                ++nSymmetric;
        }
        if (2 * nSymmetric <= n)
            continue;
        int leftSum = 0;
        int rightSum = 0;
        for (int i = 1; i < n; ++i) {
            leftSum += OutwardStep(c.left.Left(i - 1) - c.left.Left(i));
            rightSum += OutwardStep(c.right.Right(i) - c.right.Right(i - 1));
        }
        if (leftSum < 2 * n || rightSum < 2 * n)
            continue;
        if (accept(c))
            return 1;
    }
    return 0;
}

// How many of the 2n values of the two lists differ; the index of the
// first pair that differs (n when none).
int CountDifferingValues(const TTwoStrokeCandidate& c, int& nFirst)
{
    int nDiffer = 0;
    nFirst = c.n;
    for (int i = 0; i < c.n; ++i) {
        const int d = (c.left.Left(i) != c.right.Left(i) ? 1 : 0) + (c.left.Right(i) != c.right.Right(i) ? 1 : 0);
        if (d > 0 && nFirst == c.n)
            nFirst = i;
        nDiffer += d;
    }
    return nDiffer;
}

// The rounded mean width of the stroke's runs from pair nFirst on.
int MeanStrokeThickness(const TStrokePair& list, int nFirst, int n)
{
    int sum = 0;
    for (int i = nFirst; i < n; ++i)
        sum += list.Right(i) - list.Left(i) + 1;
    const int count = n - nFirst;
    return count > 0 ? (2 * sum + 1) / (2 * count) : 0;
}

// The box from the tip to pair n - 1, right edge exclusive.
TShortRect TwoStrokeBox(const TTwoStrokeCandidate& c, bool bApexAtBottom)
{
    TShortRect box;
    const int top = bApexAtBottom ? c.ya - c.n : c.ya;
    SetShortRect(box, c.left.Left(c.n - 1), top, c.right.Right(c.n - 1) + 1, top + c.n + 1);
    return box;
}

// Whether three pairs in two hold the straight line from the apex column
// to the mean middle of the stroke's last two pairs.
bool IsStraightStroke(const TTwoStrokeCandidate& c, const TStrokePair& list)
{
    const int n = c.n;
    const int end = (list.Middle(n - 2) + list.Middle(n - 1)) / 2;
    int hits = 0;
    for (int i = 0; i < n; ++i) {
        const int expected = c.xa + i * (end - c.xa) / n;
        if (list.Left(i) <= expected && expected <= list.Right(i))
            ++hits;
    }
    return 3 * hits >= 2 * n;
}

} // namespace

int FindDeepestColumnBelow(const CRunLengthImage& image, int x1, int x2, int y, int nMode, int nMaxRun)
{
    return FindFurthestColumn(image, x1, x2, y, nMode, nMaxRun, +1);
}

int FindHighestColumnAbove(const CRunLengthImage& image, int x1, int x2, int y, int nMode, int nMaxRun)
{
    return FindFurthestColumn(image, x1, x2, y, nMode, nMaxRun, -1);
}

int FindWedgeShape(CLocMgrSet& set, const TShortRect& window, int T, int N, const TStaveParams& params,
                   bool bApexAtBottom, TShortRect& out, int& nThickness1, int& nThickness2)
{
    const CRunLengthImage* pImage = set.GetRunImage();
    if (pImage == nullptr)
        return 0;
    const int windowWidth = window.right - window.left;
    return TraceTwoStrokeShapes(*pImage, window, T, N, params, bApexAtBottom, false, [&](const TTwoStrokeCandidate& c) {
        if (!IsStraightStroke(c, c.left) || !IsStraightStroke(c, c.right))
            return false;
        const TShortRect box = TwoStrokeBox(c, bApexAtBottom);
        if (2 * (box.right - box.left) > 3 * windowWidth)
            return false;
        out = box;
        int nFirst = 0;
        if (5 * CountDifferingValues(c, nFirst) < 3 * c.n) {
            nThickness1 = nThickness2 = -1;
            return true;
        }
        nThickness1 = MeanStrokeThickness(c.left, nFirst, c.n);
        nThickness2 = MeanStrokeThickness(c.right, nFirst, c.n);
        return true;
    });
}

int FindFermataArch(CLocMgrSet& set, const TShortRect& window, int T, int N, const TStaveParams& params,
                    bool bApexAtBottom, TShortRect& out, int& nThickness1, int& nThickness2)
{
    const CRunLengthImage* pImage = set.GetRunImage();
    if (pImage == nullptr)
        return 0;
    return TraceTwoStrokeShapes(*pImage, window, T, N, params, bApexAtBottom, true, [&](const TTwoStrokeCandidate& c) {
        int nFirst = 0;
        if (5 * CountDifferingValues(c, nFirst) < 3 * c.n)
            return false;
        const int t1 = MeanStrokeThickness(c.left, nFirst, c.n);
        const int t2 = MeanStrokeThickness(c.right, nFirst, c.n);
        if (t1 > 2 * t2 || t2 > 2 * t1)
            return false;
        TShortRect box = TwoStrokeBox(c, bApexAtBottom);
        // The dot lies between the strokes' inner edges, within one arch
        // height of the arch's middle, away from the tip.
        const int n = c.n;
        const int E = (n / 2 + 1) & ~1;
        const int k = std::clamp((n + E) / 2 - 1, 0, n - 1);
        const int mid = (box.top + box.bottom) / 2;
        const int top = bApexAtBottom ? mid - n : mid;
        const CRect dotBox(c.left.Right(k) + 1, top, c.right.Left(k), top + n + 1);
        CRect dot;
        if (set.FindSmallDot(dotBox, params.GetWorkBuffer(5), params.GetWorkBuffer(4), 2, box.right - box.left,
                             dot, 0) == 0)
            return false;
        box.bottom = static_cast<int16_t>(std::max<int>(box.bottom, dot.bottom));
        out = box;
        nThickness1 = t1;
        nThickness2 = t2;
        return true;
    });
}

} // namespace tv
