// The letter tests of the dynamics marks: the three stems of an m, the stem
// and bowl of a p, the head of a trailing f, the letter s of sf, and the
// tests of pp, fp, f and ff built from them. Thresholds are multiples of
// the staff's line spacing s, computed in double.

#include "Recognition/DynamicSymbol.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// The count at k, 0 beyond the n profiled values.
int ShapeCount(const int16_t* pCounts, int n, int k)
{
    // Peak tests look two columns to either side, so their window can run past the last profiled
    // column. Reading 0 there lets a peak stand at the edge of the profile.
    return k >= 0 && k < n ? pCounts[k] : 0;
}

} // namespace

// Profiles the columns of the left half and walks them for peaks, each a stem: a count of at least
// 0.8 s, no smaller than its two neighbours on either side and more than 0.3 s from the stem
// before. With s = 10 that is 8 black pixels and a distance of 4 columns. Exactly three peaks
// pass.
bool CDynamicSymbol::HasThreeStems(const CRect& box, int nStaff)
{
    const double s = Spacing(nStaff);
    const int L = box.left;
    const int T = box.top;
    const int W = box.Width();
    const int cx = (box.left + box.right) / 2;
    if (W / 2 <= 2)
        return false;
    TSymbolProfile profile;
    if (!ColumnProfile(L, T, cx + 1, box.bottom, profile))
        return false;
    const int16_t* pCounts = m_pBuffer;
    const int n = profile.nCount;
    int nStems = 0;
    int previous = 0;
    int y1 = 0;
    for (int k = 2; k <= W / 2 - 1; ++k) {
        const int count = ShapeCount(pCounts, n, k);
        // Arches join the stems of an m, so an empty column between the first and the third stem
        // means separate marks. Paper before the first stem or after the third does no harm.
        if (nStems >= 1 && nStems < 3 && count == 0)
            return false;
        bool bPeak = count >= static_cast<int>(0.8 * s) && (nStems == 0 || k - previous > 0.3 * s);
        for (int j = k - 2; bPeak && j <= k + 2; ++j)
            bPeak = count >= ShapeCount(pCounts, n, j);
        if (!bPeak)
            continue;
        if (++nStems > 3)
            return false;
        int start = 0;
        int end = 0;
        if (nStems == 1) {
            // The first black run down the stem's column from the top.
            y1 = ColumnRun(L + k, T, start, end) ? end : T;
        } else {
            // Midway between two stems the arch is the first ink at or below the first stem's top.
            // It may lie at most 0.3 s lower, which refuses strokes that are joined only further
            // down.
            const int x = L + (k + previous) / 2;
            const int y = ColumnRun(x, y1, start, end) ? end : y1;
            if (std::abs(y - y1) > 0.3 * s)
                return false;
        }
        previous = k;
    }
    return nStems == 3;
}

// Finds a stem and one bowl side in the column counts, then follows black and white runs to check
// the bowl, the paper below it, the counter and the stem's left edge. The box is narrowed in
// place, so a caller that needs its box afterwards must pass a copy.
bool CDynamicSymbol::IsLetterP(CRect& box, int nStaff)
{
    const double s = Spacing(nStaff);
    const int L = box.left;
    const int T = box.top;
    const int B = box.bottom;
    const int H = box.Height();
    const int cy = (box.top + box.bottom) / 2;
    int c = static_cast<int>(0.8 * s);
    TSymbolProfile profile;
    if (!ColumnProfile(L + 2, T, box.right, B, profile))
        return false;
    const int16_t* pCounts = m_pBuffer;
    for (int k = 0; k < profile.nCount; ++k) {
        // The first empty column ends the letter; ink behind the gap belongs to something else.
        if (pCounts[k] == 0) {
            box.right = L + k;
            break;
        }
    }
    const int W = box.Width();
    // Counts beyond the shortened box now read as 0, so ink behind the gap cannot outweigh a peak
    // in the neighbour test.
    const int n = std::min(profile.nCount, std::max(W - 2, 0));
    int stem = -1;
    int q = -1;
    int lastPeak = 0;
    for (int k = 2; k <= W - 3; ++k) {
        const int count = ShapeCount(pCounts, n, k);
        if (stem < 0) {
            // The stem is the first column from index 2 on that holds the maximum. That maximum
            // was taken before the box was cut, so if it lies only behind the gap no stem is found
            // and the letter is refused.
            if (count != profile.nMax)
                continue;
            if (count < c)
                return false;
            // The bowl's side may be shorter than the stem, so the threshold drops once the stem
            // is known. With s = 20 the stem needs 16 pixels and the side only 12, as 0.8 * 16 is
            // cut to a whole number.
            c = static_cast<int>(0.8 * c);
            stem = lastPeak = k;
            continue;
        }
        if (count < c || k - lastPeak <= 0.5 * s)
            continue;
        // The last two columns have no right neighbours to be tested against.
        const int right = k >= W - 4 ? k : k + 2;
        bool bPeak = true;
        for (int j = k - 2; bPeak && j <= right; ++j)
            bPeak = count >= ShapeCount(pCounts, n, j);
        if (!bPeak)
            continue;
        // A p has one peak right of its stem. A second one, as in two letters side by side,
        // refuses the box.
        if (count > ShapeCount(pCounts, n, stem) || q >= 0)
            return false;
        q = lastPeak = k;
    }
    if (stem < 0 || q < 0)
        return false;

    // The bowl's right side: the black run at the centre row, or the one
    // just above a white run there; the bowl ends at ya.
    const int xq = L + q;
    int start = 0;
    int end = 0;
    if (ColumnRun(xq, cy, start, end)) {
        if (start - 1 < T || ColumnRun(xq, start - 1, start, end))
            return false;
    }
    const int ya = end;
    // The bowl has to end no lower than a quarter of the height below the centre. In a box of rows
    // 100 to 140 the centre is 120 and ya may be at most 130.
    if (ya > H / 4 + cy)
        return false;
    // Below the bowl the right side stays white to near the bottom.
    if (!ColumnRun(xq, ya, start, end) || end < B - 0.3 * s)
        return false;
    if (T >= ya)
        return false;

    // The bowl's counter in its middle row, between stem and right side.
    const int row = (T + ya) / 2;
    int x = L + (stem + q) / 2;
    // The midpoint may fall on ink. It then moves off that stroke, to the right when the stroke
    // lies nearer the stem and to the left otherwise, and must land on paper.
    if (!RowRun(x, row, start, end)) {
        const bool bNearStem = std::abs((start + end) / 2 - (L + stem)) < std::abs((start + end) / 2 - xq);
        x = bNearStem ? end : start - 1;
        if (!RowRun(x, row, start, end))
            return false;
    }
    // The white run has to be closed on both sides: starting right of the stem column and ending
    // inside the box.
    if (start <= L + stem || end > box.right)
        return false;
    const int xm = (start + end) / 2;

    // Up through the counter from the bowl's bottom: a counter that opens
    // to the left, widens too often or jumps in width is no p.
    int nWhite = 0;
    int nWidening = 0;
    int nSum = 0;
    int prevStart = 0;
    int prevEnd = 0;
    bool bPrevWhite = false;
    for (int y = ya; y > T; --y) {
        if (RowRun(xm, y, start, end)) {
            if (start < L)
                return false;
            // A row counts as widening when neither edge has moved inward, so rows of equal width
            // count too. The total is kept across black rows; with s = 20 the thirteenth such row
            // refuses the letter.
            if (bPrevWhite && start <= prevStart && end >= prevEnd && ++nWidening > 0.6 * s)
                return false;
            const int width = end - start;
            // Once four rows are summed, a row may exceed their mean width by at most 3.3. After
            // widths 8, 8, 9 and 9 the mean is 8.5, so 11 still passes and 12 does not.
            if (nWhite > 3 && width > double(nSum) / nWhite + 3.3)
                return false;
            ++nWhite;
            nSum += width;
            prevStart = start;
            prevEnd = end;
            bPrevWhite = true;
            if (nWhite > 0.8 * s)
                break;
        } else {
            // Black after three or more white rows is the top of the counter. After fewer it is
            // taken for the bowl's own bottom stroke or a speck, and the measuring starts again
            // above it.
            if (nWhite > 2)
                break;
            nWhite = 0;
            nSum = 0;
            bPrevWhite = false;
        }
    }
    // With three white rows or fewer there is too little counter to judge, and the letter is
    // accepted on the tests passed so far.
    if (nSum == 0 || nWhite <= 3)
        return true;
    // The stem's left edge below the centre may not step right often.
    int nRight = 0;
    int previousEdge = -1;
    for (int y = cy; y < B; ++y) {
        // The edge is the first ink from the box's left side, or the side itself when that is
        // black. Only steps to the right are counted; with s = 20 four are allowed.
        const int edge = RowRun(L, y, start, end) ? end : L;
        if (previousEdge >= 0 && edge > previousEdge && ++nRight > 0.2 * s)
            return false;
        previousEdge = edge;
    }
    return true;
}

// Checks that the ink right of the first quarter has no empty row, that the top rows are nearly
// bare on the left, and that the f's head has enough weight. The letter before the f is lower than
// the f, so its half should be almost empty at the top.
bool CDynamicSymbol::HasTrailingF(const CRect& box, int nStaff)
{
    const double s = Spacing(nStaff);
    const int L = box.left;
    const int T = box.top;
    const int R = box.right;
    const int B = box.bottom;
    const int cx = (box.left + box.right) / 2;
    TSymbolProfile profile;
    if (!RowProfile((L + cx) / 2, T, R, B, profile) || profile.nMin == 0)
        return false;

    int nBad = 0;
    for (int y = T; y < T + 0.5 * s && y < B; ++y) {
        int start = 0;
        int end = 0;
        bool bGood = false;
        // A top row is good when the white from the left passes the centre, with at most one
        // stroke thinner than 0.3 s in the way. If that stroke stands away from the left side, the
        // white behind it must also end more than 0.5 s before the right edge.
        if (!RowRun(L, y, start, end)) {
            const int blackWidth = end - start;
            bGood = blackWidth < 0.3 * s && RowRun(end, y, start, end) && end > cx;
        } else if (end > cx) {
            bGood = true;
        } else if (!RowRun(end, y, start, end) && end - start < 0.3 * s) {
            bGood = RowRun(end, y, start, end) && end > cx && end < R - 0.5 * s;
        }
        if (!bGood && ++nBad > 0.3 * s)
            return false;
    }

    // Only a right part with some thin row has its head measured. Column R lies just outside the
    // box, so the white run found there leads back to the rightmost ink of the top row.
    if (profile.nMin < 0.3 * s) {
        // The head's stroke from the top right corner down.
        int start = 0;
        int end = 0;
        if (RowRun(R, T, start, end) && !RowRun(start - 1, T, start, end)) {
            int nSum = 0;
            int nRows = 0;
            int nWidest = 0;
            for (int y = T; y < B; ++y) {
                if (y > T) {
                    const int previousStart = start;
                    const int middle = (start + end) / 2;
                    // The stroke is followed down through the run under its previous left end, or
                    // else under its previous middle. White at both places ends it.
                    if (RowRun(previousStart, y, start, end) && RowRun(middle, y, start, end))
                        break;
                }
                nSum += end - start;
                nWidest = std::max(nWidest, end - start);
                ++nRows;
            }
            if (nRows == 0 || nSum / nRows < static_cast<int>(0.3 * s) || nWidest < static_cast<int>(0.4 * s))
                return false;
        }
    }
    return true;
}

bool CDynamicSymbol::IsLetterPOnRightHalf(const CRect& box, int nStaff)
{
    // IsLetterP narrows the box it is given, so it works on this temporary half and the caller's
    // box stays whole.
    CRect half((box.left + box.right) / 2, box.top, box.right, box.bottom);
    return IsLetterP(half, nStaff);
}

// Tests the right half for a p first, then looks for the cut between the letters and tests what
// lies left of it. The cut is the leftmost column with least ink in the third quarter of the
// width, counted over the upper three quarters of the height: for a box 60 wide, in columns 30 to
// 44.
bool CDynamicSymbol::PassesPPTest(const CRect& box, int nStaff)
{
    if (!IsLetterPOnRightHalf(box, nStaff))
        return false;
    const int cx = (box.left + box.right) / 2;
    const int cy = (box.top + box.bottom) / 2;
    TSymbolProfile profile;
    if (!ColumnProfile(cx, box.top, (box.right + cx) / 2, (box.bottom + cy) / 2, profile))
        return false;
    int x1 = cx;
    for (int k = 0; k < profile.nCount; ++k) {
        if (m_pBuffer[k] == profile.nMin) {
            x1 = cx + k;
            break;
        }
    }
    CRect first(box.left, box.top, x1, box.bottom);
    return IsLetterP(first, nStaff);
}

bool CDynamicSymbol::PassesFPTest(const CRect& box, int nStaff)
{
    const double s = Spacing(nStaff);
    const int cx = (box.left + box.right) / 2;
    CRect p = box;
    int start = 0;
    int end = 0;
    // On the bottom row the first ink right of the centre is taken as the foot of the p's stem.
    // Without such ink the centre itself is the p's left side.
    p.left = RowRun(cx, box.bottom - 1, start, end) && end < box.right ? end : cx;
    // The f rises above the p, so the p's top is the first row whose ink comes within 0.1 s of the
    // right edge.
    for (p.top = box.top; p.top < box.bottom; ++p.top) {
        if (!RowRun(box.right, p.top, start, end) || box.right - start <= 0.1 * s)
            break;
    }
    // Rows of paper under the p go.
    while (p.bottom - 1 > p.top && RowRun(p.left, p.bottom - 1, start, end) && end >= p.right)
        --p.bottom;
    if (!IsLetterP(p, nStaff))
        return false;
    TSymbolProfile profile;
    if (!ColumnProfile(box.left, box.top, p.left, box.bottom, profile))
        return true;
    // Left of the p the ink may grow by at most s from one column to the next. An upright stem
    // there would make a larger jump.
    for (int k = 1; k < profile.nCount; ++k)
        if (m_pBuffer[k] - m_pBuffer[k - 1] > s)
            return false;
    return true;
}

bool CDynamicSymbol::PassesFTest(const CRect& box, int nStaff, int)
{
    const double s = Spacing(nStaff);
    TSymbolProfile profile;
    // The column maximum has to be tested before the row profile is taken, since both use the same
    // profile and buffer. A column black over the full height is a straight bar and no f.
    if (!ColumnProfile(box.left, box.top, box.right, box.bottom, profile) || profile.nMax >= box.Height())
        return false;
    if (!RowProfile(box.left, box.top, box.right, box.bottom, profile) || profile.nMin == 0 ||
        profile.nMax < 0.5 * s)
        return false;
    int nThin = 0;
    for (int k = 0; k < profile.nCount; ++k)
        if (m_pBuffer[k] < 0.2 * s)
            ++nThin;
    return nThin <= s;
}

bool CDynamicSymbol::PassesFFTest(const CRect& box, int, int nInk)
{
    TSymbolProfile profile;
    if (!RowProfile(box.left, box.top, box.right, box.bottom, profile) || profile.nMin == 0)
        return false;
    if (!ColumnProfile(box.left, box.top, box.right, box.bottom, profile) || profile.nMin == 0 ||
        profile.nMax >= box.Height() - 2)
        return false;
    const double area = double(box.Width()) * box.Height();
    // At least a fifth of the box must be ink: 320 pixels in a box of 40 by 40.
    return area > 0 && nInk / area >= 0.2;
}

// Narrows S step by step from the left half to the letter s, then compares its stroke widths and
// proportions. Each step searches inside the edges found before it, so their order matters.
bool CDynamicSymbol::PassesSFTest(const CRect& box, int nStaff)
{
    const double s = Spacing(nStaff);
    const int L = box.left;
    const int B = box.bottom;
    CRect S(L, box.top, (box.left + box.right) / 2, B);
    int start = 0;
    int end = 0;

    // 1: the top of the s.
    TSymbolProfile profile;
    if (!RowProfile(S.left, S.top, S.right, S.bottom, profile))
        return false;
    const int middle = (S.left + S.right) / 2;
    int k = 0;
    // Rows with little ink, or whose first ink lies past the middle, belong to the f's head and
    // are skipped. If no row qualifies, S.top reaches the box's bottom and step 2 refuses the box.
    for (; k < profile.nCount; ++k) {
        if (m_pBuffer[k] <= 0.2 * s)
            continue;
        const int y = S.top + k;
        if (!RowRun(L, y, start, end) || end <= middle)
            break;
    }
    S.top += k;

    // 2: the bottom, where the s opens to the left past its middle.
    int farthest = -1;
    int farthestRow = B;
    int bottom = -1;
    for (int y = S.top + static_cast<int>(0.5 * s); y < B; ++y) {
        const int reach = RowRun(L, y, start, end) ? end : L;
        if (reach > middle && bottom < 0 && B - y >= 0.2 * s)
            bottom = y;
        if (reach > farthest) {
            farthest = reach;
            farthestRow = y;
        }
    }
    S.bottom = bottom >= 0 ? bottom : farthestRow;
    if (S.bottom <= S.top)
        return false;

    // 3: the right edge at the narrowest column near the middle.
    S.left = S.right - static_cast<int>(0.3 * s);
    if (!ColumnProfile(S.left, S.top, S.right, S.bottom, profile))
        return false;
    for (k = profile.nCount - 1; k >= 0; --k) {
        if (m_pBuffer[k] != profile.nMin)
            continue;
        S.right = S.left + k;
        if (k > 0 && m_pBuffer[k - 1] > m_pBuffer[k])
            break;
    }

    // 4: a gap between the s and the f cuts it there.
    const int gapLeft = (L + S.right) / 2;
    if (ColumnProfile(gapLeft, S.top, S.right, S.bottom, profile) && profile.nMin == 0) {
        for (k = 0; k < profile.nCount; ++k) {
            if (m_pBuffer[k] >= S.Height())
                return false;
            if (m_pBuffer[k] == 0) {
                S.right = gapLeft + k;
                break;
            }
        }
    }

    // 5: the left edge, out to where the ink stops.
    S.left = L;
    // The s may begin left of the box. The edge moves out until a column is white over all rows of
    // the s, the width exceeds 2 s or the page ends.
    while (S.Width() <= 2 * s && S.left > 0 && !(ColumnRun(S.left - 1, S.top, start, end) && end >= S.bottom))
        --S.left;

    // 6: the stroke widths, top, middle and bottom.
    int E = 0;
    int D = 0;
    int M = 0;
    for (int y = S.top; y < S.bottom; ++y) {
        int x = S.left;
        if (RowRun(x, y, start, end)) {
            x = end;
            // White again after a white run means the row ran off the page without meeting ink.
            if (RowRun(x, y, start, end))
                continue;
        }
        // A first stroke reaching well past the s has run into the f. That ends the measuring, but
        // only once the bottom stroke has been seen.
        if (end > S.right + 0.2 * s) {
            if (D == 0)
                return false;
            break;
        }
        const int width = end - start;
        if (y - S.top < 0.3 * s)
            E = std::max(E, width);
        else if (S.bottom - y <= 0.3 * s)
            D = std::max(D, width);
        else {
            if (width >= E)
                return false;
            M = std::max(M, width);
        }
    }
    // The middle must be thinner than both the top, tested in the loop, and the bottom.
    return M < D && HasTrailingF(box, nStaff) && S.Width() <= 1.4 * s && S.Width() >= 0.8 * s &&
           S.Height() <= 1.5 * s && S.Height() >= 0.8 * s;
}

} // namespace tv
