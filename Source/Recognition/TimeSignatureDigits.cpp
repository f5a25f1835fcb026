// The rule-based digit reader of time signatures: the box split at the
// middle line, each half trimmed and read from black-pixel profiles, the
// looped digits by the holes that the row runs trace.

#include "Recognition/TimeSignatureReader.h"

#include "Recognition/StaffTable.h"

#include <algorithm>

namespace tv {

namespace {

// Two-digit halves come in as 11 to 19, of which only 12 passes; 7 is refused as well.
bool IsAllowedNumerator(int n)
{
    for (int allowed : {1, 2, 3, 4, 5, 6, 8, 9, 12})
        if (n == allowed)
            return true;
    return false;
}

// 16 arrives as a two-digit half, a 1 followed by a 6.
bool IsAllowedDenominator(int n)
{
    return n == 2 || n == 4 || n == 8 || n == 16;
}

// w ≥ 1.15 h in integers.
bool IsWideDigitBox(int w, int h)
{
    return 100 * w >= 115 * h;
}

} // namespace

// Both ends belong to the range and are clipped to the profile, and a range left empty gives 0.
// The mean is rounded to the nearest: 7 over two entries gives 4.
int TDigitProfile::Mean(int a, int b) const
{
    a = std::max(a, 0);
    b = std::min(b, static_cast<int>(v.size()) - 1);
    if (b < a)
        return 0;
    int sum = 0;
    for (int i = a; i <= b; ++i)
        sum += v[i];
    const int n = b - a + 1;
    return (sum + n / 2) / n;
}

int TDigitProfile::Min(int a, int b) const
{
    a = std::max(a, 0);
    b = std::min(b, static_cast<int>(v.size()) - 1);
    return b < a ? 0 : *std::min_element(v.begin() + a, v.begin() + b + 1);
}

int TDigitProfile::Max(int a, int b) const
{
    a = std::max(a, 0);
    b = std::min(b, static_cast<int>(v.size()) - 1);
    return b < a ? 0 : *std::max_element(v.begin() + a, v.begin() + b + 1);
}

// The first of equal maxima wins. An empty range returns a itself, which may lie outside the
// profile, so a caller must check before indexing with it.
int TDigitProfile::ArgMax(int a, int b) const
{
    const int from = std::max(a, 0);
    b = std::min(b, static_cast<int>(v.size()) - 1);
    return b < from ? a : static_cast<int>(std::max_element(v.begin() + from, v.begin() + b + 1) - v.begin());
}

// Same rules as ArgMax: the first of equals, and a itself for an empty range.
int TDigitProfile::ArgMin(int a, int b) const
{
    const int from = std::max(a, 0);
    b = std::min(b, static_cast<int>(v.size()) - 1);
    return b < from ? a : static_cast<int>(std::min_element(v.begin() + from, v.begin() + b + 1) - v.begin());
}

// Expects the rows of the box's right half: ink at the top, ink at the foot and one thin row
// between them. For h = 40 and a half width of 12 the means must exceed 2 and 3, and the thinnest
// row may hold at most 5.
bool IsTwoShape(const TDigitProfile& V)
{
    const int h = V.h;
    const int hw = V.w / 2;
    const int g = (7 * h + 4) / 8;
    return V.Mean(0, (h + 2) / 4) > (hw + 4) / 8 && V.Mean(g, h - 1) > (hw + 2) / 4 &&
           V.Min(V.m + h / 64, g) <= (3 * hw + 4) / 8;
}

// The rows next to the top, the middle and the bottom are left out of the means, so strokes lying
// there do not stand in for a flank.
bool IsRoundRightHalf(const TDigitProfile& V)
{
    const int h = V.h;
    const int hw = V.w / 2;
    const int f = (hw + 2) / 4;
    return V.Mean(2, V.m - 2) >= f && V.Mean(V.m + 2, h - 2) >= f && V.Mean((3 * h + 2) / 4, h - 2) > (hw + 4) / 8;
}

// Takes the tallest column of each half and the lowest one between them. For h = 40 the tallest
// must reach 32, each pillar may fall short of it by 16, and the valley must lie at least 12 below
// the shorter pillar.
bool HasTwoPillars(const TDigitProfile& C)
{
    const int w = C.w;
    const int h = C.h;
    const int M = C.Max(0, w - 1);
    const int nFull = static_cast<int>(std::count(C.v.begin(), C.v.end(), static_cast<int16_t>(h)));
    if (nFull > (2 * w + 2) / 4 + 1 || M < (4 * h + 2) / 5)
        return false;
    const int i = C.ArgMax(0, w / 2);
    const int j = C.ArgMax(w / 2 + 1, w - 1);
    // For a box one or two columns wide the right range is empty and ArgMax answers w / 2 + 1,
    // which is past the profile.
    if (j >= w)
        return false;
    const int k = C.ArgMin(i, j);
    const int pillar = std::min(C.v[i], C.v[j]);
    return M - pillar <= (2 * h + 2) / 5 && pillar - C.v[k] >= (3 * h + 5) / 10;
}

// Expects the rows of the left half. One thin stretch, above or below the middle, is enough for
// the first test. The darkest rows must then lie far apart: for h = 40, at row 15 or higher up and
// at row 25 or lower down.
bool IsFiveShape(const TDigitProfile& V)
{
    const int h = V.h;
    const int m = V.m;
    const int hw = V.w / 2;
    const int wide = (3 * hw + 4) / 8;
    if (V.Min(h / 4, m) > wide && V.Min(m, (3 * h + 2) / 4) > wide)
        return false;
    if (V.ArgMax(h / 8, m - h / 8) > (3 * h + 4) / 8)
        return false;
    return V.ArgMax(m + h / 8, (7 * h + 4) / 8) >= (5 * h + 4) / 8;
}

bool PrefersFour(const TDigitProfile& V)
{
    const int h = V.h;
    const int w = V.w;
    const int m = V.m;
    const int c = (h + 4) / 8;
    const int i = m + c;
    const int e = h - c - 1;
    // Refused only if both bands are weak, the one below the middle and the one starting at it.
    if (V.Mean(i, e) < (h + 2) / 4 && V.Mean(m, m + c - 1) < (h + 1) / 2)
        return false;
    // The bottom stem of a 4 is of moderate width.
    const auto moderate = [&](int width) { return width > (w + 4) / 8 && width <= (3 * w + 2) / 4; };
    // One of the three bands near the foot is enough. For w = 24 a moderate width is 4 to 18.
    if (!moderate(V.Mean(7 * h / 8, 11 * h / 12)) && !moderate(V.Mean(5 * h / 6, 7 * h / 8)) &&
        !moderate(V.Min(h - 5, h - 1)))
        return false;
    // The crossbar: some row below the middle must hold about 5/9 of the width, 13 columns for w =
    // 24.
    return V.Max(i, e) >= (5 * w + 4) / 9;
}

// The upper part must average more ink than the stem below it, by more than half of nUnit. The
// stem must also keep its width: for w = 24 its rows may differ by 3 at most.
bool IsOneShape(const TDigitProfile& V, int nUnit)
{
    const int h = V.h;
    const int m = V.m;
    const int e = (h + 5) / 10;
    const int b = (h + 4) / 8;
    const int f = V.Mean(e, m - e);
    const int g = V.Mean(m + e, h - e - 1);
    if (f < b || g < b || f <= g + nUnit / 2)
        return false;
    return V.w / 8 >= V.Max(m + e, h - e - 1) - V.Min(m + e, h - e - 1);
}

bool CTimeSignatureReader::ReadTimeSignatureDigits(const TShortRect& box, int& numerator, int& denominator)
{
    numerator = 0;
    denominator = 0;
    const TStaffKnot a = LinesAt(box.left);
    const TStaffKnot b = LinesAt(box.right - 1);
    int y[5] = {};
    for (int k = 0; k < 5; ++k)
        y[k] = (a.lineY(k) + b.lineY(k)) / 2;
    // Both halves keep the middle line's row: with y[2] = 120 the upper ends before 121 and the
    // lower starts at 120.
    TShortRect upper{box.left, box.top, box.right, static_cast<int16_t>(y[2] + 1)};
    TShortRect lower{box.left, static_cast<int16_t>(y[2]), box.right, box.bottom};
    bool bOnLine[2] = {};
    for (int k = 0; k < 2; ++k) {
        TShortRect& half = k == 0 ? upper : lower;
        // Columns come first, because the row trimming asks whether a run spans the whole width of
        // the box.
        TrimDigitColumns(half);
        bOnLine[k] = TrimDigitRows(half);
    }
    // RecognizeLoopedDigit reads this flag deep inside ReadDigitHalf, so it must be set for each
    // half just before the call.
    m_bClosedOnLine = bOnLine[0];
    numerator = ReadDigitHalf(upper, y[1]);
    m_bClosedOnLine = bOnLine[1];
    denominator = ReadDigitHalf(lower, y[3]);
    m_bClosedOnLine = false;
    if (!IsAllowedNumerator(numerator))
        numerator = 0;
    // A printed 8 is often read as 3, 6 or 9.
    if (denominator == 3 || denominator == 6 || denominator == 9)
        denominator = 8;
    // On a false return one of the two numbers may still be set, so the result has to be tested
    // before either is used.
    if (!IsAllowedDenominator(denominator)) {
        denominator = 0;
        return false;
    }
    return numerator != 0;
}

// Counts the rows to drop at each end, line rows first and white rows after them. True means that
// the rows dropped at the bottom were all line rows, with no white between the line and the digit.
bool CTimeSignatureReader::TrimDigitRows(TShortRect& box)
{
    const int L = box.left;
    const int R = box.right;
    const int h = box.bottom - box.top;
    if (R <= L || h <= 0)
        return false;
    const int centre = (L + R) / 2;
    // Rows crossed by a line through the whole box (a tenth of the height
    // at most), then empty rows.
    const auto count = [&](int from, int step, int* pLineRows) {
        int n = 0;
        int row = from;
        while (n < (h + 5) / 10 && n < h) {
            const Run run = RowRun(centre, row);
            if (!run.bBlack || run.start > L || run.end < R)
                break;
            ++n;
            row += step;
        }
        *pLineRows = n;
        while (n < h) {
            const Run run = RowRun(centre, row);
            if (run.bBlack || run.start > L || run.end < R)
                break;
            ++n;
            row += step;
        }
        return n;
    };
    int nTopLine = 0;
    int nBottomLine = 0;
    const int nTop = count(box.top, 1, &nTopLine);
    const int nBottom = count(box.bottom - 1, -1, &nBottomLine);
    // Both ends are trimmed or neither: for h = 40 each may lose 6 rows at most. Beyond that the
    // box stays as it was.
    if (nTop < (h + 3) / 6 && nBottom < (h + 3) / 6 && nTop + nBottom < h) {
        box.top = static_cast<int16_t>(box.top + nTop);
        box.bottom = static_cast<int16_t>(box.bottom - nBottom);
        return nBottomLine > 0 && nBottomLine == nBottom;
    }
    return false;
}

// Moves each side to the edge of the ink, judged by column runs at a quarter of the height from
// the top and from the bottom. n is the net number of columns gained, over both sides.
void CTimeSignatureReader::TrimDigitColumns(TShortRect& box)
{
    const int L = box.left;
    const int T = box.top;
    const int R = box.right;
    const int B = box.bottom;
    const int w = R - L;
    const int h = B - T;
    if (w <= 0 || h <= 0)
        return;
    const int f = (h + 4) / 8;
    const int g = (T + B) / 2;
    const int yA = T + h / 4;
    const int yB = B - h / 4;
    // White from near the top to near the middle, with an eighth of the height allowed at each end
    // for the lines' ink.
    const auto clearAbove = [&](int x) {
        const Run run = ColumnRun(x, yA);
        return !run.bBlack && run.start < T + f && run.end > g - f;
    };
    const auto clearBelow = [&](int x) {
        const Run run = ColumnRun(x, yB);
        return !run.bBlack && run.start < g + f && run.end > B - f;
    };
    // The inward walks stop at the box's other edge and the outward ones
    // at the page's edges, where every column would answer as not clear.
    int n = 0;
    int x = L;
    while (x < R - 1 && clearAbove(x))
        ++x, --n;
    while (x < R - 1 && clearBelow(x))
        ++x, --n;
    // The second inward walk may pass columns with ink above, as it looks only below; the outward
    // walks take them back.
    while (x > 0 && !clearAbove(x - 1))
        --x, ++n;
    while (x > 0 && !clearBelow(x - 1))
        --x, ++n;
    const int left = x;
    x = R - 1;
    while (x > left && clearAbove(x))
        --x, --n;
    while (x > left && clearBelow(x))
        --x, --n;
    while (x + 1 < m_nPageWidth && !clearAbove(x + 1))
        ++x, ++n;
    while (x + 1 < m_nPageWidth && !clearBelow(x + 1))
        ++x, ++n;
    const int right = x + 1;
    const int limit = (w + 2) / 5;
    // For w = 24 a net change of up to 5 columns is accepted either way. Larger growth passes only
    // if the new box is no wider than high; otherwise the box is left alone.
    if ((n >= -limit && n <= limit) || (n > 0 && right - left <= h)) {
        box.left = static_cast<int16_t>(left);
        box.right = static_cast<int16_t>(right);
    }
}

// Tries the half as one digit and, if that fails or it is too wide, as a 1 followed by a second
// digit. The box is a copy, so tightening it does not reach the caller.
int CTimeSignatureReader::ReadDigitHalf(TShortRect box, int yMid)
{
    int w = box.right - box.left;
    const int h = box.bottom - box.top;
    if (w <= 0 || h <= 0)
        return 0;
    if (IsWideDigitBox(w, h)) {
        // Tightened to the ink of the rows away from the lines.
        const int e = (h + 5) / 10;
        int l = box.right - 1;
        int r = box.left;
        for (int y = box.top; y < box.bottom; ++y) {
            const bool bInside = (y > box.top + e && y < yMid - e) || (y > yMid + e && y < box.bottom - e);
            if (!bInside)
                continue;
            const Run first = RowRun(box.left, y);
            // Only rows that are white at the box's edge vote. If none do, l stays right of r and
            // the box is kept.
            if (!first.bBlack && first.start <= box.left)
                l = std::min(l, first.end);
            const Run last = RowRun(box.right - 1, y);
            if (!last.bBlack && last.end >= box.right)
                r = std::max(r, last.start);
        }
        if (l < r) {
            box.left = static_cast<int16_t>(l);
            box.right = static_cast<int16_t>(r + 1);
            w = box.right - box.left;
        }
    }
    // At exactly 1.15, such as 46 by 40, a box has been tightened as wide and is still tried as
    // one digit.
    if (100 * w <= 115 * h) {
        const int digit = RecognizeDigit(box, yMid);
        if (digit > 0)
            return digit;
    }
    // Two digits: a tall narrow 1 in the first third, the second digit
    // from the thinnest column after it.
    const TDigitProfile C = DigitColumns(box, box.top, box.bottom, yMid);
    const int third = (w + 1) / 3;
    const int k = C.ArgMax(0, third);
    // The empty test has to come first, since ArgMax gives an index even for an empty profile. For
    // h = 40 the 1 needs a column of 32 black pixels.
    if (C.v.empty() || C.v[k] < (4 * h + 2) / 5)
        return 0;
    const int c = C.ArgMin(k, k + third);
    // The cut must fall in a column at most half black, or the two digits are not taken as
    // separate.
    if (C.v[c] > h / 2)
        return 0;
    const TShortRect second{static_cast<int16_t>(box.left + c), box.top, box.right, box.bottom};
    if (IsWideDigitBox(second.right - second.left, h))
        return 0;
    const int digit = RecognizeDigit(second, yMid);
    return digit > 0 ? 10 + digit : 0;
}

// The first reader with an answer wins, so their order matters: the tests for 1 and 4 come last
// and see only what the others refused. 0 means unread.
int CTimeSignatureReader::RecognizeDigit(const TShortRect& box, int yMid)
{
    const int L = box.left;
    const int T = box.top;
    const int R = box.right;
    const int B = box.bottom;
    const int w = R - L;
    const int h = B - T;
    if (w <= 0 || h <= 0)
        return 0;
    if (const int two = RecognizeTwo(box, yMid); two > 0)
        return two;
    if (const int looped = RecognizeLoopedDigit(box, yMid); looped > 0)
        return looped;
    if (const int five = RecognizeFive(box, yMid); five > 0)
        return five;

    // One or four.
    const int m = yMid - T;
    const TDigitProfile leftQuarter = DigitRows(box, L, (L + (L + R) / 2) / 2, yMid);
    // Neither a 1 nor a 4 has much ink at the upper left: for w = 24 the mean there may be 3 at
    // most.
    if (leftQuarter.Mean((h + 4) / 8, m / 2) > (w / 4 + 1) / 2)
        return 0;
    const TDigitProfile C = DigitColumns(box, T, B, yMid);
    if (C.Max(0, w - 1) < (3 * h + 2) / 4)
        return 0;
    const TDigitProfile V = DigitRows(box, L, R, yMid);
    // PrefersFour settles the choice. If IsFourShape then refuses, the digit stays unread and a 1
    // is not tried.
    if (PrefersFour(V))
        return IsFourShape(box, yMid);
    return IsOneShape(V, m_nUnit) ? 1 : 0;
}

int CTimeSignatureReader::RecognizeTwo(const TShortRect& box, int yMid)
{
    const int L = box.left;
    const int T = box.top;
    const int R = box.right;
    const int B = box.bottom;
    const int w = R - L;
    const int h = B - T;
    const int hw = w / 2;
    if (!IsTwoShape(DigitRows(box, (L + R) / 2, R, yMid)))
        return 0;
    const int g = (3 * h + 2) / 4;
    if (DigitRows(box, L, R, yMid).Mean(g, h - 1) < (3 * w + 4) / 8)
        return 0;
    const TDigitProfile leftHalf = DigitRows(box, L, (L + R) / 2, yMid);
    if (leftHalf.Mean(1, (h + 2) / 4) < (hw + 2) / 4 || leftHalf.Mean(g, h - 2) < (hw + 2) / 4 - 1)
        return 0;
    const TDigitProfile lowerColumns = DigitColumns(box, (T + B) / 2, B, yMid);
    // A column standing far above the mean of the middle ones is an upright stem, which a 2 lacks
    // below the middle. For h = 40 the limit is 8.
    if (lowerColumns.Max(0, w - 1) - lowerColumns.Mean(w / 4, 3 * w / 4) > ((h / 2) * 2) / 5)
        return 0;
    // The diagonal of a 2: below the middle line its ink starts further
    // left row by row.
    int nLeft = 0;
    int nRight = 0;
    int previous = -1;
    int nRows = 0;
    for (int y = yMid + 2; y < B && nRows < DIGIT_TRACE_ROWS; ++y, ++nRows) {
        const Run run = RowRun(L, y);
        // Rows that begin black are skipped until a white one gives the first start to compare
        // with.
        if (previous < 0 && run.bBlack)
            continue;
        // Ink at the left edge counts as 0, left of any other start. Starts of 30, 28, 27 and 27
        // make two moves left and read as a 2.
        const int start = run.bBlack ? 0 : run.end;
        if (previous >= 0) {
            if (start < previous)
                ++nLeft;
            else if (start > previous)
                ++nRight;
        }
        previous = start;
    }
    // Twice as often, and at least twice: a 1's foot moves the start left
    // once.
    return nLeft >= 2 && nLeft >= 2 * nRight ? 2 : 0;
}

// ClassifyRoundDigit makes a first guess from the holes, and the ink measured on both flanks then
// confirms or changes it among 3, 6, 8 and 9.
int CTimeSignatureReader::RecognizeLoopedDigit(const TShortRect& box, int yMid)
{
    const int L = box.left;
    const int T = box.top;
    const int R = box.right;
    const int B = box.bottom;
    const int w = R - L;
    const int h = B - T;
    const int hw = w / 2;
    const int m = yMid - T;
    const int mid = (L + R) / 2;
    const TDigitProfile rightHalf = DigitRows(box, mid, R, yMid);
    if (!HasTwoPillars(DigitColumns(box, T, B, yMid)) || !IsRoundRightHalf(rightHalf))
        return 0;
    const int thinR = rightHalf.Min(h / 4, m);
    const int tA = (hw + 2) / 5;
    const int u = (h + 2) / 4;
    const int l = (3 * h + 2) / 4;

    const TDigitProfile rightQuarter = DigitRows(box, (mid + R) / 2, R, yMid);
    const int P = rightQuarter.Mean(0, h - 1);
    // The right flank runs on without a gap: its thinnest middle row lacks no more than half of
    // the flank's mean ink. This later favours a 9.
    bool bFlagA = w / 4 - rightQuarter.Min(u, l) <= (P + 1) / 2;
    const TDigitProfile third = DigitRows(box, mid, (mid + R) / 2, yMid);
    int nRises = 0;
    int nFalls = 0;
    bool bNormalEnd = true;
    for (int i = u; i < l - 1 && i + 2 < h; ++i) {
        const int a = third.v[i];
        const int b = third.v[i + 1];
        const int c = third.v[i + 2];
        if (a < b && b < c) {
            // A rise after a fall means more than one bulge, so the counts are not used.
            if (nFalls > 0) {
                bNormalEnd = false;
                break;
            }
            ++nRises;
        } else if (a > b && b > c) {
            ++nFalls;
        }
    }
    // One clear bulge of ink beside the centre, as where the strokes of an 8 meet, takes the sign
    // for a 9 back.
    if (bNormalEnd && nRises >= 3 && nFalls >= 3)
        bFlagA = false;

    const TDigitProfile leftHalf = DigitRows(box, L, mid, yMid);
    const int minL = leftHalf.Min(u, l);
    const int p = (hw + 4) / 8;
    const TDigitProfile leftQuarter = DigitRows(box, L, (L + mid) / 2, yMid);
    bool bFallen = false;
    bool bValley = false;
    // A valley is ink on the left flank that shrinks and then grows again, the waist of an 8; a 6
    // has none.
    for (int i = u; i < l && i + 1 < h; ++i) {
        if (leftQuarter.v[i + 1] < leftQuarter.v[i])
            bFallen = true;
        else if (bFallen && leftQuarter.v[i + 1] > leftQuarter.v[i])
            bValley = true;
    }
    // A closing stroke that lay on the line went with it: the left flank
    // then reaches the box's last row.
    const int lowEnd = m_bClosedOnLine ? h - 1 : h - 2;
    if (leftHalf.Mean(2, u) < (hw + 2) / 4 || leftHalf.Mean(l, lowEnd) < (hw + 2) / 4)
        return 0;
    auto [c, bFlag] = ClassifyRoundDigit(box);
    if (c == 6) {
        // A 6 needs a thin place at the upper right: for a half width of 12, a row with 2 black
        // pixels or fewer. Without it a flagged 6 is given up, and the others go through the tests
        // for 8 below.
        if (tA >= thinR)
            return 6;
        c = bFlag ? 0 : 8;
    }
    if (c == 8) {
        // An almost empty row on the left means that the loops are open there, which makes a 3.
        if (p >= minL)
            return 3;
        if (!bValley)
            return 6;
        return bFlagA ? 9 : 8;
    }
    if (c == 9)
        return bFlagA ? 9 : 3;
    return c;
}

int CTimeSignatureReader::RecognizeFive(const TShortRect& box, int yMid)
{
    const int L = box.left;
    const int T = box.top;
    const int R = box.right;
    const int B = box.bottom;
    const int w = R - L;
    const int h = B - T;
    const int m = yMid - T;
    const int mid = (L + R) / 2;
    if (!IsFiveShape(DigitRows(box, L, mid, yMid)))
        return 0;
    // Some row of the upper right must be almost empty, at most 3 pixels for w = 24.
    if (DigitRows(box, mid, R, yMid).Min(h / 4, m - h / 64) > (w / 2 + 2) / 4)
        return 0;
    // The upper part is open on the right.
    const int probe = (L + R + 1) / 2 - 1;
    bool bOpen = false;
    // Five rows around a quarter of the height, T + 8 to T + 12 for h = 40. One is enough where
    // the white starts after ink on the left and runs on to the right edge.
    for (int y = T + (h + 2) / 4 - 2; y <= T + (h + 2) / 4 + 2 && !bOpen; ++y) {
        const Run run = RowRun(probe, y);
        bOpen = !run.bBlack && run.start > L && run.end > R - 1;
    }
    if (!bOpen)
        return 0;
    const TShortRect lower{box.left, static_cast<int16_t>((T + B) / 2 + 1), box.right, box.bottom};
    const int code = TraceDigitLoop(lower, B - 1, false);
    // The same bit fields as in DigitLoopLeftType and DigitLoopRightType: the lower bowl must be
    // marked on its left side and not on its right.
    return code != DIGIT_LOOP_NONE && ((code >> 8) & 3) != 0 && (code & 3) == 0 ? 5 : 0;
}

} // namespace tv
