/*
 * Searches the run-length image around a note group for bowings, fermatas, accents, tenuto dashes
 * and staccato dots, and answers with mark bits and boxes. A finder takes the group's columns and
 * a range of rows outside the group, clips that window to the page and hands it to a detector. A
 * detector walks the candidates in its window, drops one at the first failed test and takes the
 * first that passes them all. Work buffers 4 and 5 of the stave parameters are shared scratch, so
 * their contents last only until the next detector runs. Boxes are half-open, and an output box is
 * written only when its mark is found.
 */
#include "Recognition/NoteGroupMarks.h"

#include "Mac/MacMFC/Rect.h"
#include "Recognition/LineRuns.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/StaveParams.h"
#include "Recognition/WedgeFermataFinder.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

TShortRect MarkWindow(const TShortRect& group, int top, int bottom)
{
    // The rows come straight from the caller and may lie off the page, so the window has to be
    // clipped before the image is read through it.
    TShortRect window;
    SetShortRect(window, group.left, top, group.right, bottom);
    return window;
}

// The window cut to the page; an empty one stays as it is and finds nothing.
bool ClipMarkWindow(const CRunLengthImage& image, TShortRect& window)
{
    if (IsShortRectEmpty(window))
        return false;
    image.ClipShortRectToPage(window);
    return !IsShortRectEmpty(window);
}

// A wedge or arch counts only with a positive first thickness: a filled
// wedge reports -1.
template <typename Detector>
int FindTwoStrokeMark(CLocMgrSet& set, TShortRect window, const TMarkSearch& search, const TStaveParams& params,
                      bool bApexAtBottom, TShortRect& out, Detector detector)
{
    const CRunLengthImage* pImage = set.GetRunImage();
    // The window is a by-value copy, so clipping it leaves the caller's rectangle as it was.
    if (pImage == nullptr || !ClipMarkWindow(*pImage, window))
        return 0;
    int t1 = 0;
    int t2 = 0;
    // The detector fills a local box. A hit that fails on its first thickness therefore leaves the
    // caller's box untouched.
    TShortRect box{};
    if (detector(set, window, search.T, search.N, params, bApexAtBottom, box, t1, t2) == 0 || t1 <= 0)
        return 0;
    out = box;
    return 1;
}

// One pair of the accent's stroke lists: the column run's top and bottom
// row (inclusive).
struct TAccentPairs {
    // Borrowed from a work buffer, not owned. Pair i takes the values 2i and 2i + 1, so n pairs
    // need 2n values.
    int16_t* pValues;
    int Top(int i) const { return pValues[2 * i]; }
    int Bottom(int i) const { return pValues[2 * i + 1]; }
    // Rounds down: a run on rows 10 to 13 has its middle at 11.
    int Middle(int i) const { return (Top(i) + Bottom(i)) / 2; }
    void Set(int i, int top, int bottom)
    {
        pValues[2 * i] = static_cast<int16_t>(top);
        pValues[2 * i + 1] = static_cast<int16_t>(bottom);
    }
};

// Follows an accent stroke leftwards from the apex: at column xa - i the
// row between the previous pair's rows (the upper stroke from its top to
// its middle, the lower one from its middle to its bottom) whose row run
// reaches furthest left, then that column's run; the pairs stored, their
// count returned (nLimit + 1 when the list grew past nLimit).
int TraceAccentStroke(const CRunLengthImage& image, int xa, int ya, bool bLower, int nLimit, int nMaxHeight,
                      TAccentPairs& list)
{
    // The pairs are stored without gaps from index 0, so count is also the number of columns
    // followed before the stroke broke off.
    int count = 0;
    for (int i = 0; i <= nLimit; ++i) {
        const int x = xa - i;
        if (x < 0)
            break;
        // The first column has no previous pair to steer by, so only the apex row itself is looked
        // at.
        int from = ya;
        int to = ya;
        if (i > 0) {
            // Upper and lower stroke start from the same column run and part here: each may go on
            // only through its own half of the previous run.
            from = bLower ? list.Middle(i - 1) : list.Top(i - 1);
            to = bLower ? list.Bottom(i - 1) : list.Middle(i - 1);
        }
        int bestRow = -1;
        int bestReach = 0;
        for (int y = from; y <= to; ++y) {
            const TLineRun run = RowRunAt(image, x, y);
            if (!run.black)
                continue;
            const int reach = x - run.start;
            // On equal reach the upper stroke keeps the first row met, the topmost, and the lower
            // stroke takes the last, the lowest, so ties are settled away from the other stroke.
            if (bestRow < 0 || reach > bestReach || (bLower && reach == bestReach)) {
                bestRow = y;
                bestReach = reach;
            }
        }
        if (bestRow < 0)
            break;
        const TLineRun column = ColumnRunAt(image, x, bestRow);
        // A column run of half the window height or more belongs to something taller than a
        // stroke, so the trace ends before it. With a height of 60, a run of 30 rows stops it.
        if (!column.black || 2 * column.Length() >= nMaxHeight)
            break;
        // Run ends are exclusive while the pairs hold inclusive rows, hence the - 1.
        list.Set(i, column.start, column.end - 1);
        count = i + 1;
    }
    return count;
}

// The monotony of a stroke's edge: each step from p to q scores gain per
// pixel the right way, 2 when level, -loss per pixel the wrong way.
int EdgeMonotony(const TAccentPairs& list, bool bBottoms, int L, int nGain, int nLoss)
{
    // Outward means up for the tops and down for the bottoms. With gain 12 and loss 14 the tops
    // 50, 49, 49, 50 score 12 + 2 - 14 = 0.
    int score = 0;
    for (int i = 1; i < L; ++i) {
        const int p = bBottoms ? list.Bottom(i - 1) : list.Top(i - 1);
        const int q = bBottoms ? list.Bottom(i) : list.Top(i);
        const int outward = bBottoms ? q - p : p - q;
        score += outward > 0 ? nGain * outward : outward == 0 ? 2 : nLoss * outward;
    }
    return score;
}

// Whether three quarters of the pairs hold the line from the apex row to
// the mean middle of the last two pairs.
bool IsStraightAccentStroke(const TAccentPairs& list, int ya, int L)
{
    // Reads the pairs L - 2 and L - 1, so L must be at least 2; the caller makes sure of that
    // before it asks.
    const int end = (list.Middle(L - 2) + list.Middle(L - 1)) / 2;
    int hits = 0;
    for (int i = 0; i < L; ++i) {
        // Linear from the apex row: with ya = 50, end = 40 and L = 10, pair 5 is expected to cover
        // row 45. For the lower stroke ya - end is negative and the line runs down the page.
        const int expected = ya - i * (ya - end) / L;
        if (list.Top(i) <= expected && expected <= list.Bottom(i))
            ++hits;
    }
    // In whole numbers: for L = 10, 8 hits pass (32 against 30) and 7 fail.
    return 4 * hits >= 3 * L;
}

// The apex of an accent from the black run [g, e) of the centre column:
// follows the ink right along the rows where the row runs reach furthest.
void TraceAccentApex(const CRunLengthImage& image, int x0, int g, int e, int w, int nWindowHeight, int& xa, int& ya)
{
    // The middle of the run counted with its last row, e - 1.
    int h = (g + e - 1) / 2;
    xa = x0;
    ya = h;
    // xa and ya are stored at the end of a pass, so when a test breaks the loop they still name
    // the last column that passed. If the first column fails, the apex stays at x0 and the middle
    // of the run.
    for (int x = x0; x < image.GetWidth(); ++x) {
        const TLineRun row = RowRunAt(image, x, h);
        if (!row.black || row.Length() > 2 * w)
            break;
        const TLineRun column = ColumnRunAt(image, x, h);
        const int middle = (column.start + column.end - 1) / 2;
        int firstRow = h;
        int lastRow = h;
        int best = -1;
        for (int y = column.start; y < column.end; ++y) {
            const TLineRun run = RowRunAt(image, x, y);
            // Rows whose run is at least twice the window height are left out, so a long
            // horizontal line crossing the ink cannot steer the trace.
            if (!run.black || run.Length() >= 2 * nWindowHeight)
                continue;
            const int reach = run.end - 1 - x;
            if (reach > best) {
                best = reach;
                firstRow = lastRow = y;
            } else if (reach == best) {
                lastRow = y;
            }
        }
        // Of the first and last row with the furthest reach, the one nearer the column's middle is
        // followed next; a tie keeps the first. If every row was skipped, h stays where it was.
        h = std::abs(lastRow - middle) < std::abs(firstRow - middle) ? lastRow : firstRow;
        xa = x;
        ya = middle;
    }
}

// The centre column's first black run at or below y inside the window's
// rows, as [g, e); false when the column ends.
bool NextCentreRun(const CRunLengthImage& image, int x0, int& y, int yEnd, int& g, int& e)
{
    while (y < yEnd) {
        const TLineRun run = ColumnRunAt(image, x0, y);
        // A run without length would leave y in place and the loop would not end.
        if (run.Length() <= 0)
            return false;
        // y moves past the run before it is returned, so a caller that rejects the run can simply
        // ask again and gets the next one.
        y = run.end;
        if (run.black) {
            g = run.start;
            e = run.end;
            return true;
        }
    }
    return false;
}

} // namespace

// Each black run in the window's centre column is tried as a piece of the accent. From it the apex
// is traced to the right, then both strokes back to the left, and the two edge lists are tested
// for length, opening, steady slope and straightness.
int FindAccentShape(CLocMgrSet& set, const TShortRect& window, int T, int N, const TStaveParams& params,
                    TShortRect& out)
{
    const CRunLengthImage* pImage = set.GetRunImage();
    if (pImage == nullptr || IsShortRectEmpty(window))
        return 0;
    const CRunLengthImage& image = *pImage;
    const int x0 = (window.left + window.right) / 2;
    const int w = window.right - window.left;
    const int nHeight = window.bottom - window.top;
    // Caps the stroke at twice the window width, and on small pages so that nLimit + 1 pairs take
    // no more values than the page's longer side. A window 30 wide on a page of 2000 by 3000 gives
    // 60.
    const int nLimit = std::min(2 * w, std::max(image.GetWidth(), image.GetHeight()) / 2 - 1);
    TAccentPairs upper{params.GetWorkBuffer(5)};
    TAccentPairs lower{params.GetWorkBuffer(4)};
    int y = window.top;
    int g = 0;
    int e = 0;
    while (NextCentreRun(image, x0, y, window.bottom, g, e)) {
        // A run may begin above the window, as the whole run through the row is returned. It must
        // start inside, but may hang out below by up to T rows.
        if (g < window.top || e > window.bottom + T)
            continue;
        // A first row more than twice as wide as the window is a long line rather than an accent
        // stroke.
        if (RowRunAt(image, x0, g).Length() > 2 * w)
            continue;
        int xa = 0;
        int ya = 0;
        TraceAccentApex(image, x0, g, e, w, nHeight, xa, ya);
        const int nUpper = TraceAccentStroke(image, xa, ya, false, nLimit, nHeight, upper);
        // The lower trace may go one column further than the upper one. A lower stroke longer than
        // nLimit has no accent end, and the candidate is dropped.
        const int nLower = TraceAccentStroke(image, xa, ya, true, nLimit + 1, nHeight, lower);
        if (nLower > nLimit)
            continue;
        // Strokes of equal length may be one stroke traced twice. Of the 2 * nUpper edges at least
        // a third must differ: with 12 pairs, 8 of 24.
        if (nUpper == nLower) {
            int nDiffer = 0;
            for (int i = 0; i < nUpper; ++i)
                nDiffer += (upper.Top(i) != lower.Top(i) ? 1 : 0) + (upper.Bottom(i) != lower.Bottom(i) ? 1 : 0);
            if (3 * nDiffer < 2 * nUpper)
                continue;
        }
        // The longer stroke may be at most twice the shorter. This also drops a candidate with one
        // empty list.
        if (std::max(nUpper, nLower) > 2 * std::min(nUpper, nLower))
            continue;
        // L is rounded down to even so that L / 2 is the exact middle pair. With N = 20 it has to
        // be 16 to 60, from three quarters of a head up to three heads.
        const int L = std::min(nUpper, nLower) & ~1;
        if (L < 2 || L < N - N / 4 || L > 3 * N)
            continue;
        // The middle column of the mark, not its apex, decides whether it stands in the window.
        if (xa - L / 2 < window.left || xa - L / 2 > window.right || xa - L > window.right)
            continue;
        const int m = L / 2;
        // The upper edge must climb strictly from the apex to the middle and on to the end, and
        // the lower edge must sink likewise. Parallel or closing strokes fail.
        if (!(upper.Top(m) < upper.Top(0) && upper.Top(L - 1) < upper.Top(m)))
            continue;
        if (!(lower.Bottom(m) > lower.Bottom(0) && lower.Bottom(L - 1) > lower.Bottom(m)))
            continue;
        // A level edge earns 2 a step, at most 2 * (L - 1), and so stays under 3 * L. Only an edge
        // with a real outward slope gets over the bar.
        if (EdgeMonotony(upper, false, L, 12, 14) <= 3 * L || EdgeMonotony(lower, true, L, 11, 12) <= 3 * L)
            continue;
        if (!IsStraightAccentStroke(upper, ya, L) || !IsStraightAccentStroke(lower, ya, L))
            continue;
        // Pairs 0 to L - 1 cover the columns from xa down to xa - L + 1, and the box starts one
        // column further left. Right and bottom are exclusive.
        SetShortRect(out, xa - L, upper.Top(L - 1), xa + 1, lower.Bottom(L - 1) + 1);
        return 1;
    }
    return 0;
}

// Looks for a band of well-filled rows, starting at the side next to the group so that the nearest
// band wins. The band's column profile gives the dash's ends, and the runs through it then show
// whether the ink is a free-standing dash.
int FindTenutoDash(CLocMgrSet& set, const TShortRect& window, const TShortRect& group, int T, int N,
                   const TStaveParams& params, TShortRect& out, bool bBelow)
{
    const CRunLengthImage* pImage = set.GetRunImage();
    if (pImage == nullptr || IsShortRectEmpty(window) || N <= 0)
        return 0;
    const CRunLengthImage& image = *pImage;
    TShortRect wide;
    // Half a head is added on each side so that a dash reaching past the group is measured whole.
    // How far it may overhang is tested later.
    SetShortRect(wide, window.left - N / 2, window.top, window.right + N / 2, window.bottom);
    if (!ClipMarkWindow(image, wide))
        return 0;
    const int nWidth = wide.right - wide.left;
    const int nRows = wide.bottom - wide.top;
    int16_t* pRows = params.GetWorkBuffer(5);
    // The column counts follow the row counts in the same buffer. The row counts have to survive,
    // as the search goes on reading them after a band is rejected.
    int16_t* pColumns = pRows + nRows;
    int nMin = 0, nMax = 0, nMean = 0;
    image.GetRowProfile(wide, nMin, nMax, nMean, pRows, image.m_pRowData);
    // Rows inked across the whole window, give or take two pixels, are lines running through it.
    // They are cleared so that they neither form a band nor join one.
    for (int r = 0; r < nRows; ++r)
        if (pRows[r] >= nWidth - 2)
            pRows[r] = 0;
    const int J = N / 3;
    const int I = J + 1;
    const int step = bBelow ? 1 : -1;
    int r = bBelow ? 0 : nRows - 1;
    while (r >= 0 && r < nRows) {
        // A row needs more than N / 2 ink to open a band but exactly N / 2 is enough to continue
        // it. The opening row thus always passes the inner loop, r moves on, and each later
        // continue makes progress.
        if (2 * pRows[r] <= N) {
            r += step;
            continue;
        }
        const int first = r;
        while (r >= 0 && r < nRows && 2 * pRows[r] >= N)
            r += step;
        // The band's own rows, searching below as above: one row higher
        // the band's first row would be paper and fail the row-run test.
        const int bandTop = wide.top + std::min(first, r - step);
        const int bandBottom = wide.top + std::max(first, r - step);
        const int nBand = bandBottom - bandTop + 1;
        // With T = 20 a band of 2 to 13 rows passes.
        if (nBand < 2 || 3 * nBand > 2 * T)
            continue;
        TShortRect band;
        SetShortRect(band, wide.left, bandTop, wide.right, bandBottom + 1);
        // A band that lost columns to clipping would no longer match nWidth and the column indices
        // taken from it.
        if (!ClipMarkWindow(image, band) || band.right - band.left != nWidth)
            continue;
        int cMin = 0, cMax = 0, cMean = 0;
        image.GetColumnProfile(band, cMin, cMax, cMean, pColumns, image.m_pColumnData);
        const int centre = nWidth / 2;
        int peak = -1;
        // Takes the fullest column nearest the centre, trying the left side first at equal
        // distance.
        for (int d = 0; peak < 0 && (centre - d >= 0 || centre + d < nWidth); ++d) {
            if (centre - d >= 0 && pColumns[centre - d] == cMax)
                peak = centre - d;
            else if (centre + d < nWidth && pColumns[centre + d] == cMax)
                peak = centre + d;
        }
        // A quarter of the way from the lowest to the highest count: with cMax = 8 and cMin = 0
        // the dash grows from its peak over columns with more than 2 black pixels.
        const int threshold = (cMax + 3 * cMin) / 4;
        int b = peak;
        while (b > 0 && pColumns[b - 1] > threshold)
            --b;
        int f = peak + 1;
        while (f < nWidth && pColumns[f] > threshold)
            ++f;
        const int B = wide.left + b;
        const int F = wide.left + f;
        // With N = 20 the width must be 15 to 40. F is exclusive, so F - B is the number of
        // columns.
        if (F - B > 2 * N || F - B < N - N / 4)
            continue;
        const int dashCentre = (B + F) / 2;
        if (dashCentre < group.left || dashCentre > group.right)
            continue;
        // The overhang past each side of the group; negative when the dash ends inside it.
        const int leftOver = group.left - B;
        const int rightOver = F - group.right;
        if (leftOver > I || rightOver > I || std::max(leftOver, 0) + std::max(rightOver, 0) > 2 * J + 2)
            continue;
        bool bOk = true;
        // Each row of the band must be black at the dash's centre, and its run may go past the
        // ends by no more than about a third of a head. That rules out ink that is part of a
        // longer line.
        for (int y = bandTop; bOk && y <= bandBottom; ++y) {
            const TLineRun run = RowRunAt(image, dashCentre, y);
            bOk = run.black && run.Length() <= 2 * N && run.start >= B - I && run.end <= F + J + 1;
        }
        const int bandMiddle = (bandTop + bandBottom) / 2;
        // The same test upright: each column must be black at the middle row, and its run must
        // stay short and close to the band. A stem or slur crossing the dash fails it.
        for (int x = B; bOk && x < F; ++x) {
            const TLineRun run = ColumnRunAt(image, x, bandMiddle);
            bOk = run.black && 3 * run.Length() <= 2 * T && run.start >= bandTop - I && run.end <= bandBottom + J + 1;
        }
        // The corners: the row that ends the corner column's run may not
        // run on past the dash.
        for (int corner = 0; bOk && corner < 4; ++corner) {
            // Corners 0 and 1 are the top left and right, 2 and 3 the bottom ones. A corner
            // without ink has nothing running on and passes.
            const bool bTop = corner < 2;
            const bool bLeft = corner % 2 == 0;
            const int x = bLeft ? B : F - 1;
            const TLineRun column = ColumnRunAt(image, x, bTop ? bandTop : bandBottom);
            if (!column.black)
                continue;
            const TLineRun row = RowRunAt(image, x, bTop ? column.start : column.end - 1);
            if (!row.black)
                continue;
            bOk = bLeft ? row.start >= B - I : row.end <= F + I;
        }
        if (!bOk)
            continue;
        TShortRect dash;
        SetShortRect(dash, B, bandTop, F, bandBottom + 1);
        // Profiled again over the dash's own columns, as the paper beside it had lowered the first
        // mean.
        image.GetColumnProfile(dash, cMin, cMax, cMean, pColumns, image.m_pColumnData);
        // The mean column must fill more than two thirds of the band: a band of 6 rows needs a
        // mean of 5.
        if (2 * nBand >= 3 * cMean)
            continue;
        out = dash;
        return 1;
    }
    return 0;
}

// Goes through the window from the bottom up. A band of rows at least half filled is taken as the
// bar, which is then measured sideways and must carry a long run downwards near each end with
// nothing similar between them.
int FindDownBowShape(CLocMgrSet& set, const TShortRect& window, int N, const TStaveParams& params, TShortRect& out)
{
    const CRunLengthImage* pImage = set.GetRunImage();
    if (pImage == nullptr || IsShortRectEmpty(window))
        return 0;
    const CRunLengthImage& image = *pImage;
    const int w = window.right - window.left;
    const int nRows = window.bottom - window.top;
    int16_t* pRows = params.GetWorkBuffer(5);
    int16_t* pColumns = params.GetWorkBuffer(4);
    int nMin = 0, nMax = 0, nMean = 0;
    image.GetRowProfile(window, nMin, nMax, nMean, pRows, image.m_pRowData);
    int r = nRows - 1;
    while (r >= 0) {
        if (2 * pRows[r] < w) {
            --r;
            continue;
        }
        const int last = r;
        // The row that opened the band meets this condition too, so r drops by at least one and
        // the outer loop ends even when every candidate is rejected.
        while (r >= 0 && 2 * pRows[r] >= w)
            --r;
        // The band's rows moved up by one.
        const int barTop = window.top + r;
        const int barBottom = window.top + last - 1;
        // Equal to the number of rows in the band: filled rows 10 to 13 leave r = 9, the bar is
        // set to 9 to 12 and h is 4.
        const int h = barBottom - barTop + 1;
        TShortRect band;
        // Widened by a third of the window on each side, so that a bar longer than the group shows
        // its real ends.
        SetShortRect(band, window.left - w / 3, barTop, window.right + w / 3, barBottom + 1);
        if (!ClipMarkWindow(image, band))
            continue;
        const int nWidth = band.right - band.left;
        int cMin = 0, cMax = 0, cMean = 0;
        image.GetColumnProfile(band, cMin, cMax, cMean, pColumns, image.m_pColumnData);
        const int centre = nWidth / 2;
        if (2 * pColumns[centre] < h)
            continue;
        // The bar spreads from the centre over neighbouring columns that are at least half inked.
        int l = centre;
        while (l > 0 && 2 * pColumns[l - 1] >= h)
            --l;
        int k = centre;
        while (k + 1 < nWidth && 2 * pColumns[k + 1] >= h)
            ++k;
        // A bar that runs to the left edge of the band has no visible end there, and one narrower
        // than a head is too short.
        if (l == 0 || k - l + 1 < N)
            continue;
        const int barLeft = band.left + l;
        const int barRight = band.left + k;
        const int barMiddle = (barTop + barBottom) / 2;
        const int length = barRight - barLeft + 1;
        // A leg reaches more than twice the bar's height below its top.
        auto legEnd = [&](int x) {
            const TLineRun run = ColumnRunAt(image, x, barMiddle);
            // With barTop = 100 and h = 4 the run's last black row must be 109 or lower on the
            // page. The exclusive end doubles as the found flag, 0 meaning no leg.
            return run.black && run.end - 1 - barTop > 2 * h ? run.end : 0;
        };
        int leftLeg = -1;
        int leftEnd = 0;
        // Each leg is sought from a quarter of the bar inwards out to its end, so the innermost
        // match is kept. A leg in the middle half does not count as one.
        for (int x = barLeft + length / 4; x >= barLeft && leftLeg < 0; --x)
            if ((leftEnd = legEnd(x)) > 0)
                leftLeg = x;
        int rightLeg = -1;
        int rightEnd = 0;
        for (int x = barLeft + 3 * length / 4; x <= barRight && rightLeg < 0; ++x)
            if ((rightEnd = legEnd(x)) > 0)
                rightLeg = x;
        if (leftLeg < 0 || rightLeg < 0)
            continue;
        bool bClear = true;
        // Between the legs no column may reach down like a leg, nor rise more than the bar's
        // height above its top.
        for (int x = leftLeg + 1; bClear && x < rightLeg; ++x) {
            const TLineRun run = ColumnRunAt(image, x, barMiddle);
            bClear = legEnd(x) == 0 && !(run.black && barTop - run.start > h);
        }
        if (!bClear)
            continue;
        // The legs may differ in length; the box goes down to the longer one.
        SetShortRect(out, barLeft, barTop, barRight + 1, std::max(leftEnd, rightEnd));
        return 1;
    }
    return 0;
}

int FindFermataMarks(CLocMgrSet& set, const TMarkSearch& search, const TStaveParams& params, TShortRect& outAbove,
                     TShortRect& outBelow)
{
    const TShortRect& g = search.group;
    // The window starts beyond both the group and the staff's outer line, so an arch inside the
    // staff is not found.
    const int above = std::min<int>(search.yTop, g.top);
    const int below = std::max<int>(search.yBottom, g.bottom);
    int marks = 0;
    if (FindTwoStrokeMark(set, MarkWindow(g, above - 6 * search.T, above), search, params, false, outAbove,
                          FindFermataArch))
        marks |= MARK_FERMATA_ABOVE;
    if (FindTwoStrokeMark(set, MarkWindow(g, below, below + 6 * search.T), search, params, true, outBelow,
                          FindFermataArch))
        marks |= MARK_FERMATA_BELOW;
    return marks;
}

// The down-bow is sought above both the group and the top line, the up-bow right down to the
// group. With yTop = 100, g.top = 140 and T = 10 the rows are 40 to 100 and 40 to 140. Both bits
// can be returned together.
int FindBowingMarks(CLocMgrSet& set, const TMarkSearch& search, const TStaveParams& params, TShortRect& outDownBow,
                    TShortRect& outUpBow)
{
    const CRunLengthImage* pImage = set.GetRunImage();
    if (pImage == nullptr)
        return 0;
    const TShortRect& g = search.group;
    const int above = std::min<int>(search.yTop, g.top);
    int marks = 0;
    TShortRect window = MarkWindow(g, above - 6 * search.T, above);
    if (ClipMarkWindow(*pImage, window) && FindDownBowShape(set, window, search.N, params, outDownBow))
        marks |= MARK_DOWN_BOW;
    if (FindTwoStrokeMark(set, MarkWindow(g, above - 6 * search.T, g.top), search, params, true, outUpBow,
                          FindWedgeShape))
        marks |= MARK_UP_BOW;
    return marks;
}

int FindAccentMarks(CLocMgrSet& set, const TMarkSearch& search, const TStaveParams& params, TShortRect& outAbove,
                    TShortRect& outBelow)
{
    const CRunLengthImage* pImage = set.GetRunImage();
    if (pImage == nullptr)
        return 0;
    const TShortRect& g = search.group;
    const int T = search.T;
    int marks = 0;
    // The window runs from the group's own edge to 6 * T past the staff or the group, whichever
    // lies further out, so accents between the staff lines are covered as well.
    TShortRect above = MarkWindow(g, std::min<int>(search.yTop, g.top) - 6 * T, g.top);
    if (ClipMarkWindow(*pImage, above) && FindAccentShape(set, above, T, search.N, params, outAbove))
        marks |= MARK_ACCENT_ABOVE;
    TShortRect below = MarkWindow(g, g.bottom, std::max<int>(search.yBottom, g.bottom) + 6 * T);
    if (ClipMarkWindow(*pImage, below) && FindAccentShape(set, below, T, search.N, params, outBelow))
        marks |= MARK_ACCENT_BELOW;
    return marks;
}

// Shares the accents' rows but looks for a wedge. The apex flag is false above and true below; the
// up-bow search asks for the same wedge above with the flag true, which keeps the two marks apart.
int FindStrongAccentMarks(CLocMgrSet& set, const TMarkSearch& search, const TStaveParams& params,
                          TShortRect& outAbove, TShortRect& outBelow)
{
    const TShortRect& g = search.group;
    const int T = search.T;
    int marks = 0;
    if (FindTwoStrokeMark(set, MarkWindow(g, std::min<int>(search.yTop, g.top) - 6 * T, g.top), search, params,
                          false, outAbove, FindWedgeShape))
        marks |= MARK_STRONG_ACCENT_ABOVE;
    if (FindTwoStrokeMark(set, MarkWindow(g, g.bottom, std::max<int>(search.yBottom, g.bottom) + 6 * T), search,
                          params, true, outBelow, FindWedgeShape))
        marks |= MARK_STRONG_ACCENT_BELOW;
    return marks;
}

int FindTenutoMarks(CLocMgrSet& set, const TMarkSearch& search, const TStaveParams& params, TShortRect& outAbove,
                    TShortRect& outBelow)
{
    const CRunLengthImage* pImage = set.GetRunImage();
    if (pImage == nullptr)
        return 0;
    const TShortRect& g = search.group;
    const int T = search.T;
    int marks = 0;
    // Measured from the group alone and just 3 * T deep, so the window may lie inside the staff.
    // FindTenutoDash clears the rows filled by staff lines.
    TShortRect above = MarkWindow(g, g.top - 3 * T, g.top);
    if (ClipMarkWindow(*pImage, above) && FindTenutoDash(set, above, g, T, search.N, params, outAbove, false))
        marks |= MARK_TENUTO_ABOVE;
    TShortRect below = MarkWindow(g, g.bottom, g.bottom + 3 * T);
    if (ClipMarkWindow(*pImage, below) && FindTenutoDash(set, below, g, T, search.N, params, outBelow, true))
        marks |= MARK_TENUTO_BELOW;
    return marks;
}

int FindStaccatoMarks(CLocMgrSet& set, const TMarkSearch& search, const TStaveParams& params, TShortRect& outAbove,
                      TShortRect& outBelow)
{
    const CRunLengthImage* pImage = set.GetRunImage();
    if (pImage == nullptr)
        return 0;
    const TShortRect& g = search.group;
    const int T = search.T;
    // With T = 20 the window is 30 rows deep and the limits m and M are 4 and 15; with T = 40 they
    // are 60, 5 and 30.
    const int D = T + (T + 1) / 2;
    const int m = T > 35 ? (T + 4) / 8 : 4;
    const int M = T - (T + 2) / 4;
    const auto findDot = [&](TShortRect window, TShortRect& out) {
        // Works on its own copy of the window, and writes out only after a dot was found.
        if (!ClipMarkWindow(*pImage, window))
            return false;
        CRect dot;
        const CRect box(window.left, window.top, window.right, window.bottom);
        if (set.FindSmallDot(box, params.GetWorkBuffer(5), params.GetWorkBuffer(4), m, M, dot, m) == 0)
            return false;
        SetShortRect(out, dot.left, dot.top, dot.right, dot.bottom);
        return true;
    };
    if (findDot(MarkWindow(g, g.bottom, g.bottom + D), outBelow))
        return MARK_STACCATO_BELOW;
    if (findDot(MarkWindow(g, g.top - D, g.top), outAbove))
        return MARK_STACCATO_ABOVE;
    return 0;
}

} // namespace tv
