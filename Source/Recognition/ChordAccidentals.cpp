// The accidental search before the heads of a chord and its detectors.

#include "Recognition/ChordAccidentals.h"

#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffPosition.h"
#include "Recognition/StaffTable.h"
#include "Recognition/StaveParams.h"
#include "Recognition/StrokesThroughRow.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// The staff's work buffers the search measures in; the shape scores use
// the key reader's own.
constexpr int ACCIDENTAL_COLUMN_BUFFER = 8;
constexpr int ACCIDENTAL_LENGTH_BUFFER = 9;
constexpr int ACCIDENTAL_SPARE_BUFFER = 10;
// Points a double sharp can score, and the least it needs.
constexpr int DOUBLE_SHARP_POINTS = 22;
// The total must exceed this. The five symmetries give 2 points each and the four notches 3 each,
// so three notches with every symmetry (9 + 10 = 19) pass, while two notches (6 + 10 = 16) fail.
constexpr int DOUBLE_SHARP_NEEDED = 17;
constexpr int SHARP_LEAST_SCORE = 150;
// Permille of the first box's area; the quotient is truncated, so an overlap of exactly half (500)
// is no conflict yet.
constexpr int ACCIDENTAL_CONFLICT_PERMILLE = 501;
// Passes end when nothing changes; origins only move left, this bounds
// the passes all the same.
constexpr int ACCIDENTAL_PASSES_MAX = 2 * CHORD_ACCIDENTAL_HEADS;

// The search state of one head.
struct TAccidentalHead {
    // Set while the head still has to be searched from its present origin. A pass clears it, and
    // it is set again when the origin moves.
    bool bTodo = true;
    int origin = 0;   // the search's right bound, the head's left at first
    int row = 0;
    TShortRect best{};
    int bestCode = 0;
    // 0 means the head holds no sign; best and bestCode count only while this is nonzero, because
    // a head that loses its sign keeps the old box in best.
    int bestScore = 0;
};

int ShortRectWidth(const TShortRect& r)
{
    return r.right - r.left;
}

int ShortRectHeight(const TShortRect& r)
{
    return r.bottom - r.top;
}

} // namespace

// The shared area as permille of a's own area, so the order of the arguments matters: with a 10 x
// 20, b 20 x 20 and 6 x 20 in common the result is 120 * 1000 / 200 = 600, with the two swapped
// 300.
int BoxOverlapPermille(const TShortRect& a, const TShortRect& b)
{
    TShortRect common;
    if (!IntersectShortRects(common, a, b))
        return 0;
    const long area = static_cast<long>(ShortRectWidth(a)) * ShortRectHeight(a);
    return static_cast<int>(static_cast<long>(ShortRectWidth(common)) * ShortRectHeight(common) * 1000 / area);
}

// Scans from start down to index 0. A value equal to key is returned at once; otherwise the first
// stretch at or above key - nTolerance gives its lowest index. For {1, 7, 9, 8, 2} from index 4
// with tolerance 3, key 9 gives index 2 and key 10 gives index 1. The result is -1 when no value
// comes near key.
int FindProfilePeakFromEnd(const int16_t* pValues, int start, int key, int nTolerance)
{
    int riseEnd = -1;
    bool bRisen = false;
    for (int i = start; i >= 0; --i) {
        if (pValues[i] == key)
            return i;
        if (pValues[i] >= key - nTolerance) {
            bRisen = true;
            riseEnd = i;
        } else if (bRisen) {
            // The stretch has ended, so a higher peak further left is not looked at.
            return riseEnd;
        }
    }
    return riseEnd;
}

// Distances in the detectors are fractions of m_o, the height from the first to the fifth staff
// line at the staff's first knot, so o / 4 is one line spacing. m_o is computed from m_nTop and
// m_nBottom, and m_scores from m_o, so the class must declare them in this order.
CChordAccidentalFinder::CChordAccidentalFinder(const CRunLengthImage& runs, const TStaffRecord& staff,
                                               const TStaveParams& params)
    : m_runs(runs),
      m_staff(staff),
      m_nTop(StaffLineY(staff.knots[0], 0)),
      m_nBottom(StaffLineY(staff.knots[0], 4)),
      m_o(m_nBottom - m_nTop),
      m_scores(runs, std::max(1, m_o / 4), staff, params),
      m_pColumns(params.GetWorkBuffer(ACCIDENTAL_COLUMN_BUFFER)),
      m_pLengths(params.GetWorkBuffer(ACCIDENTAL_LENGTH_BUFFER)),
      m_pSpare(params.GetWorkBuffer(ACCIDENTAL_SPARE_BUFFER))
{
}

// Rejects a rectangle that is empty or leaves the page instead of clipping it, so profile indices
// keep their fixed distance from the left or top asked for. Right and bottom are exclusive and may
// equal the page size.
bool CChordAccidentalFinder::ProfileRect(int left, int top, int right, int bottom, TShortRect& rect) const
{
    if (left < 0 || top < 0 || right > m_runs.GetWidth() || bottom > m_runs.GetHeight() || left >= right ||
        top >= bottom)
        return false;
    SetShortRect(rect, left, top, right, bottom);
    return true;
}

// Entry i of pOut belongs to column left + i, so pOut needs right - left entries. For a rejected
// rectangle pOut keeps its former content, which is why callers test n for 0 before they read the
// buffer.
CChordAccidentalFinder::Profile CChordAccidentalFinder::Columns(int left, int top, int right, int bottom,
                                                                int16_t* pOut) const
{
    Profile profile;
    TShortRect rect;
    if (!ProfileRect(left, top, right, bottom, rect))
        return profile;
    m_runs.GetColumnProfile(rect, profile.nMin, profile.nMax, profile.nMean, pOut, m_runs.m_pColumnData);
    profile.n = right - left;
    return profile;
}

// The same contract as Columns, with entry i for row top + i and n the height.
CChordAccidentalFinder::Profile CChordAccidentalFinder::Rows(int left, int top, int right, int bottom,
                                                             int16_t* pOut) const
{
    Profile profile;
    TShortRect rect;
    if (!ProfileRect(left, top, right, bottom, rect))
        return profile;
    m_runs.GetRowProfile(rect, profile.nMin, profile.nMax, profile.nMean, pOut, m_runs.m_pRowData);
    profile.n = bottom - top;
    return profile;
}

// On entry the row travels in through y; top is then both the query and the result of the lookup.
// Bottom is the first row after the run. Off the page the two outputs stay untouched.
bool CChordAccidentalFinder::ColumnRun(int x, int y, int& top, int& bottom) const
{
    if (x < 0 || x >= m_runs.GetWidth() || y < 0 || y >= m_runs.GetHeight())
        return false;
    top = y;
    return m_runs.GetColumnRunAt(x, top, bottom) == RUN_BLACK;
}

// Joins the black runs of columns x and x + 1 that touch, so that a stroke leaning across two
// columns is measured whole. With column x black in rows 10 to 19, column x + 1 in rows 18 to 29
// and y = 12, the first round gives 10 to 20, the second finds row 20 black in x + 1 and gives 10
// to 30, the third adds nothing and ends. False, with top and bottom equal to y, when both columns
// are white at y.
bool CChordAccidentalFinder::StrokeRun(int x, int y, int& top, int& bottom) const
{
    top = y;
    bottom = y;
    // Grow by the runs that meet the rows just outside the run so far.
    for (;;) {
        // The length at the start of the round tells whether the round has added anything; while
        // it is 0 the row probed is y itself.
        const int length = bottom - top;
        const int rows[2] = {length == 0 ? y : top - 1, length == 0 ? y : bottom};
        for (int column = x; column <= x + 1; ++column) {
            for (const int row : rows) {
                int a = 0, b = 0;
                if (ColumnRun(column, row, a, b)) {
                    top = length == 0 && bottom == top ? a : std::min(top, a);
                    bottom = std::max(bottom, b);
                }
            }
        }
        if (bottom - top == length)
            return length > 0;
    }
}

// Looks in a window one line spacing high around y0, from half a staff left of the head up to its
// left edge. Candidates must pass size and ink tests, then collect points for symmetry and
// notches. Returns 0 or a score from 818 (18 of 22 points) to 1000; out is written on success
// alone.
int CChordAccidentalFinder::FindDoubleSharp(const TShortRect& head, int y0, TShortRect& out)
{
    const int o = m_o;
    const int x0 = head.left;
    const int top = y0 - o / 8;
    const int bottom = y0 + o / 8 + 1;
    const int left = x0 - o / 2 - 1;
    Profile p = Columns(left, top, x0 + 1, bottom, m_pColumns);
    if (p.n == 0)
        return 0;
    // 1. The ink around the column a quarter staff left of the right end.
    const int start = p.n - 1 - o / 4;
    if (start < 0 || m_pColumns[start] <= o / 16)
        return 0;
    // Spread from the starting column to both sides while the columns hold more than o / 16 black
    // pixels; a and b end as the first and last column of the sign.
    int a = start;
    int b = start;
    while (a > 0 && m_pColumns[a - 1] > o / 16)
        --a;
    while (b + 1 < p.n && m_pColumns[b + 1] > o / 16)
        ++b;
    const int w = b - a + 1;
    // For o = 64 the sign must be 8 to 24 columns wide.
    if (w < o / 8 || w > o / 8 + o / 4)
        return 0;
    const int xl = left + a;
    const int xr = xl + w;
    const int h = bottom - top;
    // 2. A full middle, and a profile that is not flat.
    const Profile inner = Columns(xl + w / 4, top + h / 3, xr - w / 4, bottom - h / 3, m_pSpare);
    // The middle third must be at least half black on average, as the strokes cross there. With h
    // = 17 it has 7 rows and needs a mean of 4.
    if (inner.n == 0 || 2 * inner.nMean < bottom - h / 3 - (top + h / 3))
        return 0;
    // Taken again over the trimmed columns, so that index 0 is the sign's left edge and the
    // mirrored index is w - 1 - i.
    p = Columns(xl, top, xr, bottom, m_pColumns);
    if (!(p.nMin < p.nMean && p.nMean < p.nMax))
        return 0;
    const Profile rows = Rows(xl, top, xr, bottom, m_pLengths);
    if (rows.n == 0)
        return 0;
    // 3. Points for its symmetries and its four notches.
    int points = 0;
    int alike = 0;
    // Left against right: about two thirds of the pairs must agree within one pixel. With w = 15
    // there are 7 pairs and 5 must agree.
    for (int i = 0; i < w / 2; ++i)
        alike += std::abs(m_pColumns[i] - m_pColumns[w - 1 - i]) <= 1 ? 1 : 0;
    points += 3 * alike >= w ? 2 : 0;
    alike = 0;
    for (int i = 0; i < h / 2; ++i)
        alike += std::abs(m_pLengths[i] - m_pLengths[h - 1 - i]) <= 1 ? 1 : 0;
    points += 3 * alike >= h ? 2 : 0;
    // The longest black run allowed downward from a diagonal, 24 rows for o = 64. A longer one
    // belongs to a stem or bar and rejects the sign outright, whatever its points.
    const int longest = o / 8 + o / 4;
    alike = 0;
    int16_t mainRuns[64];
    int16_t anti[64];
    // Must come before the loops that fill the two arrays. Since w is at most o / 8 + o / 4, it
    // takes effect from a staff height of 176.
    if (w > 64)
        return 0;
    // One diagonal falls from the top left, the other rises from the bottom left. At each column
    // the black run is measured from the diagonal's row down to the run's end, 0 on white.
    for (int i = 0; i < w; ++i) {
        const int yMain = top + i * h / w;
        const int yAnti = top + (w - 1 - i) * h / w;
        int t = 0, e = 0;
        mainRuns[i] = static_cast<int16_t>(ColumnRun(xl + i, yMain, t, e) ? e - yMain : 0);
        anti[i] = static_cast<int16_t>(ColumnRun(xl + i, yAnti, t, e) ? e - yAnti : 0);
        if (mainRuns[i] > longest || anti[i] > longest)
            return 0;
    }
    // mainRuns[i] and anti[w - 1 - i] lie in the same row at mirrored columns, so this compares
    // the strokes left and right of the centre.
    for (int i = 0; i < w; ++i)
        alike += std::abs(mainRuns[i] - anti[w - 1 - i]) <= 5 ? 1 : 0;
    // Nearly all columns must agree: 13 of 16.
    const int wNeeded = w - w / 8 - 1;
    points += alike >= wNeeded ? 2 : 0;
    const Profile upper = Columns(xl, top, xr, top + h / 2, m_pSpare);
    alike = 0;
    // The upper half's counts move to mainRuns because the lower half's profile overwrites
    // m_pSpare. The diagonal values are no longer needed by then.
    for (int i = 0; i < upper.n; ++i)
        mainRuns[i] = m_pSpare[i];
    const Profile lower = Columns(xl, bottom - h / 2, xr, bottom, m_pSpare);
    for (int i = 0; i < std::min(upper.n, lower.n); ++i)
        alike += std::abs(mainRuns[i] - m_pSpare[i]) <= 3 ? 1 : 0;
    points += alike >= wNeeded ? 2 : 0;
    const Profile leftRows = Rows(xl, top, xl + w / 2, bottom, m_pSpare);
    int16_t leftCounts[64];
    // Guards the copy into leftCounts, which takes h entries.
    if (h > 64)
        return 0;
    std::copy(m_pSpare, m_pSpare + leftRows.n, leftCounts);
    // Both halves are w / 2 wide, so with an odd w the centre column belongs to neither.
    const Profile rightRows = Rows(xr - w / 2, top, xr, bottom, m_pSpare);
    alike = 0;
    for (int i = 0; i < std::min(leftRows.n, rightRows.n); ++i)
        alike += std::abs(leftCounts[i] - m_pSpare[i]) <= 3 ? 1 : 0;
    points += alike >= h - h / 8 - 1 ? 2 : 0;
    // The notches: a short white run at the centre column from the top and
    // the bottom, at the centre row from the left and the right.
    const int cx = xl + w / 2;
    const int cy = top + h / 2;
    const auto rowNotch = [&](int y) {
        int x = cx, end = 0;
        // A white run that spans three quarters of the width or more is open background, not a
        // notch between two strokes.
        return m_runs.GetRowRunAt(x, end, y) == RUN_WHITE && end - x < w - w / 4;
    };
    const auto columnNotch = [&](int x) {
        // Seven rows around the centre are tried, so a crossing slightly off the middle still
        // shows its side notches.
        for (int y = cy - 3; y <= cy + 3; ++y) {
            int t = y, end = 0;
            if (m_runs.GetColumnRunAt(x, t, end) == RUN_WHITE && end - t < h - h / 4)
                return true;
        }
        return false;
    };
    bool bTop = false, bBottom = false, bLeft = false, bRight = false;
    for (int y = top; y < top + h / 3; ++y)
        bTop = bTop || rowNotch(y);
    for (int y = bottom - h / 3; y < bottom; ++y)
        bBottom = bBottom || rowNotch(y);
    for (int x = xl; x < xl + w / 3; ++x)
        bLeft = bLeft || columnNotch(x);
    for (int x = xr - w / 3; x < xr; ++x)
        bRight = bRight || columnNotch(x);
    // A notch counts once however many rows or columns of its outer third show it.
    points += 3 * ((bTop ? 1 : 0) + (bBottom ? 1 : 0) + (bLeft ? 1 : 0) + (bRight ? 1 : 0));
    // 4. The score.
    if (points <= DOUBLE_SHARP_NEEDED)
        return 0;
    SetShortRect(out, xl, top, xr, bottom);
    return points * 1000 / DOUBLE_SHARP_POINTS;
}

// Finds a flat by its stem and then the bowl to the right of it. The variable left moves right at
// steps 1 and 2, and the profile is taken again after each move, so column indices hold for the
// latest left alone. Returns the shape score or 0; out is written on a positive score.
int CChordAccidentalFinder::FindFlat(const TShortRect& head, int y0, TShortRect& out)
{
    const int o = m_o;
    const int x0 = head.left;
    int left = x0 - o / 2;
    const int right = x0 - 2;
    // 1. Right of a barline or stem in the way.
    Profile p = Columns(left, m_nTop, right, m_nBottom + 1, m_pColumns);
    if (p.n == 0)
        return 0;
    // A column black over almost the whole staff height is taken for a barline or stem.
    if (p.nMax >= o - 2) {
        int i = FindProfilePeakFromEnd(m_pColumns, p.n - 1, p.nMax, 2);
        // The peak search returns the left end of the tall stretch, so the walk goes right until
        // the ink falls to the mean, and the window restarts one column after it. If nothing is
        // left before the head, the next profile is rejected and the search ends.
        while (i + 1 < p.n && m_pColumns[i + 1] > p.nMean)
            ++i;
        left += i + 1;
    }
    const int edge = x0 - 3;
    // 2. The flat's stem: the tallest column from the right.
    p = Columns(left, y0 - o / 2, edge, y0 + o / 4, m_pColumns);
    if (p.n == 0)
        return 0;
    int stem = FindProfilePeakFromEnd(m_pColumns, p.n - 1, p.nMax, o / 8);
    if (stem < 0)
        return 0;
    // Takes in the stem's full thickness, so that left becomes its left edge.
    while (stem > 0 && m_pColumns[stem - 1] >= p.nMean)
        --stem;
    left += stem;
    // 3. The bowl right of it.
    const int bowlRight = std::min(x0, left + o / 2 + o / 8);
    p = Columns(left, y0 - o / 4, bowlRight, y0 + o / 4, m_pColumns);
    if (p.n == 0 || !(p.nMin + 1 < p.nMean && p.nMean < p.nMax - 1))
        return 0;
    const int threshold = (p.nMin + p.nMean) / 2;
    // The first o / 8 + o / 32 columns are taken as part of the sign without a test; after them it
    // grows while the columns stay above the threshold. For o = 64 it starts at 10 columns, and
    // the result must lie between 4 and 24.
    int width = std::min(o / 8 + o / 32, p.n);
    while (width < p.n && m_pColumns[width] > threshold)
        ++width;
    if (width == 0 || width < o / 16 || width > o / 8 + o / 4)
        return 0;
    // 4. A bowl of some height and a stem of a flat's length.
    p = Columns(left, y0 - o / 4, left + width, y0 + o / 4, m_pColumns);
    if (p.nMax <= o / 4)
        return 0;
    TShortRect columns;
    SetShortRect(columns, left, y0 - o / 2, left + width, y0 + o / 4);
    TStrokeLengths lengths = MeasureStrokesThroughRow(m_runs, columns, y0, 3, o / 8, m_pLengths);
    // For o = 64 the longest stroke must measure 16 to 48 rows.
    if (lengths.nMax < o / 4 || lengths.nMax > o / 2 + o / 4)
        return 0;
    // 5. Through the middle row the bowl's right side, lower than the stem.
    lengths = MeasureStrokesThroughRow(m_runs, columns, y0, m_pLengths);
    int sum = 0;
    for (int i = 0; i < width; ++i)
        sum += m_pLengths[i];
    // Halfway between the average and the shortest stroke, the level the bowl's right side has to
    // exceed.
    const int mean = (sum / width + lengths.nMin) / 2;
    bool bSide = false;
    for (int i = 0; i < width; ++i) {
        // A column in the right half at least three quarters as long as the longest would be a
        // second stroke, as in a sharp or natural.
        if (i >= width / 2 && 4 * m_pLengths[i] >= 3 * lengths.nMax)
            return 0;
        // One column of the last quarter must rise above the level, which shows the bowl closing.
        // Below a width of 4 that quarter is empty and the flat is refused.
        bSide = bSide || (i >= width - width / 4 && m_pLengths[i] > mean);
    }
    if (!bSide)
        return 0;
    // 6. Its shape scored.
    TShortRect flat;
    SetShortRect(flat, left, y0 - o / 4, left + width, y0 + o / 4);
    const int score = AccidentalConfidence(m_scores.ScoreFlat(flat, y0), 18, 9);
    // The box handed out reaches o / 4 higher than the one scored, to cover the stem.
    if (score > 0)
        SetShortRect(out, left, y0 - o / 2, left + width, y0 + o / 4);
    return score;
}

// Finds the right stroke first, bounds the sign around it, checks for two strokes with a gap
// between them, and lets the two shape scores choose the kind. The box handed out is 2n rows high
// around y0, with n = 25 for o = 64. Both out and nCode are set on success alone.
int CChordAccidentalFinder::FindSharpOrNatural(const TShortRect& head, int y0, TShortRect& out, int& nCode)
{
    const int o = m_o;
    const int n = 2 * o / 5;
    const int x0 = head.left;
    int bound = x0 - 3 * o / 4;
    // 1. Right of a barline or stem in the way.
    Profile p = Columns(bound, m_nTop, x0 - 2, m_nBottom + 1, m_pColumns);
    if (p.n == 0)
        return 0;
    if (p.nMax >= o)
        bound += FindProfilePeakFromEnd(m_pColumns, p.n - 1, p.nMax, 1) + 2;
    // 2. The right stroke.
    p = Columns(bound, y0 - n, x0 - 2, y0 + n, m_pColumns);
    if (p.n == 0 || !(p.nMin < p.nMean - 2 && p.nMax > p.nMean + 2))
        return 0;
    const int v = bound + FindProfilePeakFromEnd(m_pColumns, p.n - 1, p.nMax, o / 8);
    // The sign is sought within n columns on either side of the right stroke, without crossing the
    // barline on the left or the head on the right.
    int left = std::max(bound, v - n);
    int right = std::min(x0, v + n);
    // 3. The strokes' extent in the upper and the lower quarter: on each
    // side of v the strokes end at the column where the profile falls to
    // its level, the box spanning from one such column to the other.
    int ends[2][2] = {};
    for (int q = 0; q < 2; ++q) {
        const int top = q == 0 ? y0 - o / 4 : y0;
        p = Columns(left, top, right, top + o / 4, m_pColumns);
        if (p.n == 0 || !(p.nMin < p.nMean - 1 || p.nMax > p.nMean + 1))
            return 0;
        const int c = v - left;
        const int leftMin = c > 0 ? ProfileMinimum(m_pColumns, 0, c) : m_pColumns[0];
        // Halfway between the lowest column on this side and the mean, so the level follows the
        // ink actually present, staff lines included.
        const int leftLevel = (leftMin + p.nMean) / 2;
        const int reach = q == 1 ? std::max(0, c - n) : 0;
        int a = c;
        while (a > reach && m_pColumns[a] > leftLevel)
            --a;
        // In the lower quarter the ink must fall off before the window's first column; in the
        // upper quarter the walk may end there.
        if (q == 1 && a == 0)
            return 0;
        const int rightMin = c + 1 < p.n ? ProfileMinimum(m_pColumns, c + 1, p.n) : m_pColumns[c];
        const int rightLevel = (rightMin + p.nMean) / 2;
        int b = c;
        while (b < p.n && m_pColumns[b] > rightLevel)
            ++b;
        ends[q][0] = left + a;
        ends[q][1] = left + b;
    }
    // Keeps the columns common to both quarters. If they share none, width is zero or negative and
    // the next test refuses it.
    left = std::max(ends[0][0], ends[1][0]);
    right = std::min(ends[0][1], ends[1][1]);
    const int width = right - left;
    // For n = 25 the width must lie between 11 and 50.
    if (16 * width < 7 * n || width > 2 * n)
        return 0;
    // 4. Strokes above and below the row, two of them through it.
    for (int q = 0; q < 2; ++q) {
        p = Columns(left, q == 0 ? y0 - n : y0, right, q == 0 ? y0 : y0 + n, m_pColumns);
        if (p.n == 0 || 2 * p.nMax < n)
            return 0;
    }
    TShortRect columns;
    SetShortRect(columns, left, y0 - n, right, y0 + n);
    const TStrokeLengths lengths = MeasureStrokesThroughRow(m_runs, columns, y0, o / 8, o / 8, m_pLengths);
    const int M = lengths.nMax;
    // For o = 64 the longest stroke must measure 16 to 60 rows; beyond that it is more likely a
    // stem or barline.
    if (M < o / 4 || 16 * M > 15 * o)
        return 0;
    const int first = FindPeakStart(m_pLengths, width, M, M / 4);
    const int last = FindProfilePeakFromEnd(m_pLengths, width - 1, M, M / 4);
    // The outermost strokes must differ, the first starting in the left half and the last lying in
    // the right half.
    if (first < 0 || last <= first || 2 * first >= width || 2 * last < width)
        return 0;
    bool bGap = false;
    // Some column between the strokes must fall below three quarters of the longest, or the ink is
    // one solid block.
    for (int i = first + 1; i < last; ++i)
        bGap = bGap || 4 * m_pLengths[i] < 3 * M;
    if (!bGap)
        return 0;
    // 5. Sharp or natural, by their shape scores.
    const int sharp = AccidentalConfidence(m_scores.ScoreSharp(columns, y0, std::max(1, width / 2), o / 5), 33, 27);
    // A weak sharp counts as none, so that it cannot stand in the way of a natural or pass by
    // itself.
    const int sharpScore = sharp >= SHARP_LEAST_SCORE ? sharp : 0;
    const int natural = ScoreNaturalShape(columns, y0);
    if (sharpScore == 0 && natural == 0)
        return 0;
    out = columns;
    // On equal scores the sharp is chosen.
    if (natural > sharpScore) {
        nCode = ACCIDENTAL_NATURAL;
        return natural;
    }
    nCode = ACCIDENTAL_SHARP;
    return sharpScore;
}

// Scores how far the right stroke is shifted down against the left one, from 500 to 1000, or 0
// when either shift is too small. It uses the box's columns and the row y; the box's top and
// bottom play no part.
int CChordAccidentalFinder::ScoreNaturalShape(const TShortRect& box, int y)
{
    const int o = m_o;
    const int width = ShortRectWidth(box);
    if (width < 3 || o < 8)
        return 0;
    // The two strokes: the tallest runs through the row in each half.
    int strokes[2][2] = {};
    for (int side = 0; side < 2; ++side) {
        int best = 0;
        const int from = box.left + side * width / 2;
        const int to = side == 0 ? box.left + width / 2 : box.right;
        for (int x = from; x < to; ++x) {
            // Each run that meets the rows around y is looked up once.
            for (int row = y - o / 16; row <= y + o / 16;) {
                int top = 0, bottom = 0;
                if (StrokeRun(x, row, top, bottom) && bottom - top > best) {
                    best = bottom - top;
                    strokes[side][0] = top;
                    strokes[side][1] = bottom;
                }
                // Continues below the run just measured. On white StrokeRun leaves bottom at the
                // row itself, so the + 1 keeps the loop moving.
                row = std::max(row + 1, bottom);
            }
        }
        if (best < o / 4)
            return 0;
    }
    // A natural's left stroke starts higher and its right stroke ends lower,
    // each by about a line spacing; a sharp's strokes span alike.
    const int above = strokes[1][0] - strokes[0][0];
    const int below = strokes[1][1] - strokes[0][1];
    const int unit = std::max(1, o / 8);
    // Both shifts must reach o / 8, half a line spacing, which a sharp with level strokes does
    // not.
    if (above < unit || below < unit)
        return 0;
    // The smaller shift decides, and a whole line spacing gives full score. For o = 64, unit is 8;
    // shifts of 12 and 20 give 12 * 1000 / 16 = 750.
    return std::min(1000, std::min(above, below) * 1000 / (2 * unit));
}

// On entry pBoxes holds the heads, on return the signs found, with their codes in pCodes. Each
// pass searches the open heads, settles signs claimed twice and moves the origins of heads without
// a sign to the left, which reopens them. It ends when a pass changes nothing or the limit is
// reached.
bool CChordAccidentalFinder::FindChordAccidentals(TShortRect* pBoxes, const int* pPositions, int* pCodes,
                                                  int nCount)
{
    // Heads beyond the limit are not searched, and their entries in pBoxes and pCodes stay as they
    // were.
    nCount = std::clamp(nCount, 0, CHORD_ACCIDENTAL_HEADS);
    TAccidentalHead heads[CHORD_ACCIDENTAL_HEADS];
    for (int i = 0; i < nCount; ++i) {
        heads[i].origin = pBoxes[i].left;
        heads[i].row = (pBoxes[i].top + pBoxes[i].bottom) / 2;
    }
    const auto tallest = [&](const TShortRect& r) {
        return Columns(r.left, r.top, r.right, r.bottom, m_pSpare).nMax;
    };
    bool bChanged = true;
    for (int pass = 0; bChanged && pass < ACCIDENTAL_PASSES_MAX; ++pass) {
        bChanged = false;
        for (int i = 0; i < nCount; ++i) {
            TAccidentalHead& h = heads[i];
            if (!h.bTodo || h.bestScore != 0)
                continue;
            h.bTodo = false;
            TShortRect from = pBoxes[i];
            // The detectors read just the left edge of this rectangle; the row stays that of the
            // head while the origin moves.
            from.left = static_cast<int16_t>(h.origin);
            // Each kind by its own detector.
            TShortRect doubleBox{}, snBox{}, flatBox{};
            const int doubleScore = FindDoubleSharp(from, h.row, doubleBox);
            int snCode = 0;
            int snScore = FindSharpOrNatural(from, h.row, snBox, snCode);
            int flatScore = FindFlat(from, h.row, flatBox);
            int flatCode = ACCIDENTAL_FLAT;
            if (flatScore > 0) {
                // Left of the flat a second flat or another sign.
                TShortRect further = from;
                further.left = static_cast<int16_t>(flatBox.left - 1);
                const int near = ShortRectWidth(flatBox) / 4;
                TShortRect second{};
                int nSecond = FindFlat(further, h.row, second);
                // The second sign must end no further than a quarter of the flat's width before
                // it: a flat 12 wide at column 100 needs it to reach column 97.
                if (nSecond > 0 && second.right >= flatBox.left - near) {
                    flatCode = ACCIDENTAL_DOUBLE_FLAT;
                    flatScore = std::max(flatScore, nSecond);
                    UnionShortRects(flatBox, flatBox, second);
                } else {
                    int code = 0;
                    nSecond = FindSharpOrNatural(further, h.row, second, code);
                    if (nSecond > 0 && second.right >= flatBox.left - near) {
                        // A sharp or natural before the flat widens the box and is averaged into
                        // the score, but the code remains a flat.
                        flatScore = (flatScore + nSecond) / 2;
                        UnionShortRects(flatBox, flatBox, second);
                    }
                }
            }
            if (snScore == 0 && flatScore > 0 && flatCode == ACCIDENTAL_FLAT) {
                // A flat whose right stroke ends a space below its stem is
                // a natural the sharp and natural detector missed.
                TShortRect natural = flatBox;
                // The flat's columns are kept and the rows set to the height the sharp and natural
                // detector uses.
                natural.top = static_cast<int16_t>(h.row - 2 * m_o / 5);
                natural.bottom = static_cast<int16_t>(h.row + 2 * m_o / 5);
                const int naturalScore = ScoreNaturalShape(natural, h.row);
                if (naturalScore > 0) {
                    snScore = naturalScore;
                    snCode = ACCIDENTAL_NATURAL;
                    snBox = natural;
                    flatScore = 0;
                }
            }
            if (snScore > 0 && flatScore > 0 && flatCode == ACCIDENTAL_FLAT) {
                // A stroke through both: the flat was the sign's upper part.
                const int top = flatBox.bottom - ShortRectHeight(flatBox) / 4;
                const Profile span = Columns(std::min(flatBox.left, snBox.left), top,
                                             std::max(flatBox.right, snBox.right), snBox.bottom, m_pSpare);
                // For o = 64 the strip runs from y0 + 4 to y0 + 25; a column with 16 of its 21
                // rows black removes the flat.
                if (span.n > 0 && 4 * span.nMax >= 3 * (snBox.bottom - top))
                    flatScore = 0;
            }
            // A double sharp wins whatever the other scores are. Between the rest a flat needs the
            // strictly higher score, so a tie goes to the sharp or natural.
            if (doubleScore > 0) {
                h.bestCode = ACCIDENTAL_DOUBLE_SHARP;
                h.bestScore = doubleScore;
                h.best = doubleBox;
            } else if (flatScore > snScore) {
                h.bestCode = flatCode;
                h.bestScore = flatScore;
                h.best = flatBox;
            } else if (snScore > 0) {
                h.bestCode = snCode;
                h.bestScore = snScore;
                h.best = snBox;
            }
            bChanged = bChanged || h.bestScore != 0;
        }
        // Two heads claiming one sign: the weaker looks further left.
        for (int i = 0; i < nCount; ++i) {
            for (int j = i + 1; j < nCount; ++j) {
                TAccidentalHead& a = heads[i];
                TAccidentalHead& b = heads[j];
                // The overlap is measured against the box of the head with the lower index.
                if (a.bestScore == 0 || b.bestScore == 0 ||
                    BoxOverlapPermille(a.best, b.best) < ACCIDENTAL_CONFLICT_PERMILLE)
                    continue;
                bool bLaterLoses = b.bestScore < a.bestScore;
                // On equal scores the box with the taller column wins; if these are equal too, the
                // later head keeps the sign.
                if (a.bestScore == b.bestScore)
                    bLaterLoses = tallest(b.best) < tallest(a.best);
                TAccidentalHead& winner = bLaterLoses ? a : b;
                TAccidentalHead& loser = bLaterLoses ? b : a;
                loser.bestScore = 0;
                loser.bestCode = 0;
                loser.bTodo = true;
                // The loser searches again from the left edge of the sign it lost, so it cannot
                // simply find the same one.
                loser.origin = winner.best.left;
                bChanged = true;
            }
        }
        // Neighbours within two places and five positions share how far
        // left the search has gone.
        for (int i = 0; i < nCount; ++i) {
            for (int j = std::max(0, i - 2); j <= std::min(nCount - 1, i + 2); ++j) {
                TAccidentalHead& other = heads[j];
                if (j == i || other.bestScore != 0 || std::abs(pPositions[i] - pPositions[j]) > 5)
                    continue;
                // A head with a sign passes on the column just before it, a head without one its
                // own origin. If a sign starts at column 120, a neighbour still searching from 150
                // moves to 119 and is searched again in the next pass.
                const int origin = heads[i].bestScore == 0 ? heads[i].origin : heads[i].best.left - 1;
                if (origin < other.origin) {
                    other.origin = origin;
                    other.bTodo = true;
                    bChanged = true;
                }
            }
        }
    }
    bool bAny = false;
    for (int i = 0; i < nCount; ++i) {
        pCodes[i] = heads[i].bestScore != 0 ? heads[i].bestCode : 0;
        // A head without a sign keeps its own box, so callers must look at the code to know what
        // the box holds.
        if (pCodes[i] != 0)
            pBoxes[i] = heads[i].best;
        bAny = bAny || pCodes[i] != 0;
    }
    return bAny;
}

} // namespace tv
