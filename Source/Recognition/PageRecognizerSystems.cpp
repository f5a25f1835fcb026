// Systems of the staff table: the vertical lines at the staves' left ends
// and between neighbouring staves, grand-staff pairs and systems split at a
// white gap into side-by-side fragments.

#include "Recognition/PageRecognizer.h"

#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Recognition/ProfileHistogram.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tv {

namespace {

// In bytes, which gives room for 10000 int16_t profile entries.
constexpr size_t SPLIT_WORK_BYTES = 20000;

int TopLineY(const TStaffKnot& knot)
{
    return knot.lineY(0);
}

int BottomLineY(const TStaffKnot& knot)
{
    return knot.lineY(std::max(knot.lineCount(), 1) - 1);
}

// Line j of the knot, the bottom line for a staff with fewer lines.
int KnotLineY(const TStaffKnot& knot, int j)
{
    return knot.lineY(std::clamp(j, 0, std::max(knot.lineCount(), 1) - 1));
}

const TStaffKnot& LastKnot(const TStaffRecord& record)
{
    return record.knots[std::clamp(record.knotCount(), 1, STAFF_RECORD_MAX_KNOTS) - 1];
}

// Moves the staff's left end (and its first knot) to x.
void SetStaffLeft(TStaffRecord& record, int x)
{
    // leftX and the first knot are moved together, so that the interpolated lines begin where the
    // staff does.
    record.knots[0].x() = x;
    record.leftX() = x;
}

} // namespace

// The rectangle is both input and output: it is clipped to the page, and profile[0] belongs to the
// clipped left or top edge. Callers must therefore index relative to the rectangle after the call.
// A rectangle that cannot be clipped returns false with zeroed statistics and an untouched
// profile.
bool CPageRecognizer::ProfileOf(bool bColumns, TShortRect& rect, int16_t* pProfile, int& nMin, int& nMax,
                                int& nMean) const
{
    nMin = nMax = nMean = 0;
    TShortRect clipped{};
    if (!runs.ClipShortRectToPageCopy(clipped, rect))
        return false;
    rect = clipped;
    if (bColumns)
        runs.GetColumnProfile(rect, nMin, nMax, nMean, pProfile, runs.m_pColumnData);
    else
        runs.GetRowProfile(rect, nMin, nMax, nMean, pProfile, runs.m_pRowData);
    return true;
}

// Refines each staff in a fixed order: line rows at the first knot, left end, inner knots, last
// knot, right end. Only when all staves are done does it look for a solid block at the right,
// since one staff's result decides whether the others are searched again.
void CPageRecognizer::ImproveStaffEnds(TStaffTable& table)
{
    const CString text = LoadStringResource(IDS_LONG_RUNS_ALLOCATION_FAILED);
    const CString caption = LoadStringResource(IDS_RECOGNITION_MESSAGE);
    // Space for an int16_t per page row, or per column of a 4 * sixth window if that is more, plus
    // one per page column, so row and column profiles share the buffer.
    const CGlobalBlock hProfile =
        AllocateBlock(0, size_t(2) * std::max(int(bitmap.height), 4 * sixth) + 2 * bitmap.width);
    if (!hProfile) {
        MessageBoxA(nullptr, text, caption, MB_ICONHAND);
        return;
    }
    auto* profile = hProfile.Lock<int16_t>();
    if (profile == nullptr) {
        MessageBoxA(nullptr, text, caption, MB_YESNO);
        return;
    }
    const int count = std::min(table.staffCount(), STAFF_TABLE_MAX_STAVES);
    int mn = 0;
    int mx = 0;
    int mean = 0;
    for (int i = 0; i < count; ++i) {
        table.SetCurrent(i);
        TStaffRecord& staff = table.records[i];
        const int s = staff.lineSpacing();
        const int knots = std::clamp(staff.knotCount(), 1, STAFF_RECORD_MAX_KNOTS);
        // Four units of margin above and below leave room for lines that lie somewhat off the
        // knot's stored rows.
        auto rowsOf = [&](const TStaffKnot& knot, int left, int right) {
            TShortRect r;
            SetShortRect(r, left, TopLineY(knot) - 4 * unit, right, BottomLineY(knot) + 4 * unit);
            return r;
        };
        TStaffKnot& first = staff.knots[0];
        TShortRect r = rowsOf(first, first.x(), first.x() + 2 * sixth);
        if (ProfileOf(false, r, profile, mn, mx, mean))
            RefineKnotLines(r, mx, s, first, profile);

        // The lines start after the white gap beside a bracket.
        r = rowsOf(first, first.x() - 8 * unit, first.x() + 2 * sixth);
        if (ProfileOf(true, r, profile, mn, mx, mean)) {
            // A column within about half a unit of the tallest counts as the bracket or line. The
            // four searches then follow it, its falling edge, the white gap and the first ink
            // after it. With unit 3 the profile 30, 30, 2, 0, 0, 8 gives E = 28 and a start at the
            // sixth column.
            const int E = mx - (unit + 1) / 2;
            auto next = [&](int from, auto test) {
                int x = from;
                while (x < r.right && !test(profile[x - r.left]))
                    ++x;
                return x;
            };
            const int tall = next(r.left, [E](int v) { return v >= E; });
            const int lower = next(tall, [E](int v) { return v < E; });
            const int empty = next(lower, [](int v) { return v == 0; });
            const int start = next(empty, [](int v) { return v != 0; });
            // A search that finds nothing returns the right edge, and the later ones then stay
            // there. The test then fails and the left end is kept.
            if (start < r.right - 1)
                SetStaffLeft(staff, start);
        }
        for (int k = 1; k < knots - 1; ++k) {
            TStaffKnot& knot = staff.knots[k];
            r = rowsOf(knot, knot.x() - sixth, knot.x() + sixth);
            // An inner knot is refined only if some row is black over more than half of the
            // window; otherwise there is no line to measure against.
            if (ProfileOf(false, r, profile, mn, mx, mean) && mx > (r.right - r.left) / 2)
                RefineKnotLines(r, mx, s, knot, profile);
        }
        TStaffKnot& last = staff.knots[knots - 1];
        r = rowsOf(last, last.x() - 2 * sixth, last.x());
        if (ProfileOf(false, r, profile, mn, mx, mean))
            RefineKnotLines(r, mx, s, last, profile);
        // The column window takes in little beyond the outer lines, so notes and text above or
        // below the staff hardly count towards its end.
        const int reach = unit > 4 ? (unit + 1) / 2 : 2;
        SetShortRect(r, last.x() - 2 * sixth, TopLineY(last) - reach, last.x() + 8 * unit, BottomLineY(last) + reach);
        if (ProfileOf(true, r, profile, mn, mx, mean))
            FindStaffRightEnd(r, mx, staff, profile);
    }
    bool bAny = false;
    for (int i = 0; i < count; ++i) {
        table.SetCurrent(i);
        // The bitwise form calls ReachRightBarline for every staff even after one has succeeded,
        // as each call also updates its staff.
        bAny |= ReachRightBarline(table.records[i], profile, 0) != 0;
    }
    if (bAny) {
        for (int i = 0; i < count; ++i) {
            table.SetCurrent(i);
            // Once one staff has met a block, those without one are searched again with the window
            // reaching 2 * sixth further right.
            if (table.records[i].solidBlockX() == 0)
                ReachRightBarline(table.records[i], profile, 2 * sixth);
        }
    }
}

// Moves the stored lines onto the dark bands of a row profile. Each line is sought one spacing
// below the line before it, already refined if that succeeded, so corrections carry downwards. A
// line that is not found keeps its old row.
void CPageRecognizer::RefineKnotLines(const TShortRect& rect, int maximum, int spacing, TStaffKnot& knot,
                                      const int16_t* profile) const
{
    const int f = maximum - 4 * unit;
    const int rows = rect.bottom - rect.top;
    auto above = [&](int y) { return y >= rect.top && y < rect.bottom && profile[y - rect.top] >= f; };
    const int lines = std::min(5, STAFF_KNOT_MAX_LINES);
    for (int j = 0; j < lines && spacing >= 4 && rows > 0; ++j) {
        const int start = j == 0 ? knot.lineY(0) : knot.lineY(j - 1) + spacing;
        int found = -1;
        // Searches alternately down and up, stopping short of half a spacing so that the
        // neighbouring line cannot be caught.
        for (int step = 0; step <= spacing / 2 - 1 && found < 0; ++step) {
            if (above(start + step) && profile[start + step - rect.top] > f)
                found = start + step;
            else if (above(start - step) && profile[start - step - rect.top] > f)
                found = start - step;
        }
        if (found < 0)
            continue;
        int a = found;
        int b = found;
        while (above(a - 1))
            --a;
        while (above(b + 1))
            ++b;
        // The line goes to the middle of its band, so rows 98 to 100 give 99. A band two units
        // thick or more is something other than a single line and is ignored.
        if (b - a + 1 < 2 * unit)
            knot.lineY(j) = (a + b) / 2;
    }
}

// Walks left from the right edge: f is the rightmost dense column, e the start of a calmer stretch
// left of it, and d the first white column further on. The staff ends left of that white gap, or
// at the dense part if there is no gap.
void CPageRecognizer::FindStaffRightEnd(const TShortRect& rect, int maximum, TStaffRecord& staff,
                                        const int16_t* profile) const
{
    // A little less than the tallest column: a maximum of 40 with unit 4 gives 37.
    const int a = maximum + (unit + 2) / 4 - unit;
    auto at = [&](int x) { return int(profile[x - rect.left]); };
    int f = rect.right - 1;
    while (f >= rect.left && at(f) < a)
        --f;
    if (f < rect.left)
        return;
    // Four low columns in a row are asked for, so one light column inside the dense part does not
    // pass for a gap.
    auto lowFrom = [&](int x) {
        for (int k = 0; k < 4; ++k)
            if (x - k < rect.left || at(x - k) >= a)
                return false;
        return true;
    };
    int e = f - 1;
    while (e >= rect.left && !lowFrom(e))
        --e;
    int d = e - 1;
    while (d >= rect.left && at(d) != 0)
        --d;
    TStaffKnot& last = staff.knots[std::clamp(staff.knotCount(), 1, STAFF_RECORD_MAX_KNOTS) - 1];
    auto setEnd = [&](int x) {
        last.x() = x;
        staff.rightX() = x;
    };
    if (e >= rect.left && d >= rect.left) {
        const int thin = unit >= 3 ? (unit + 1) / 2 : 1;
        int n = d - 1;
        int sum = 0;
        // Thin columns left of the gap are skipped. The walk stops once the thicker ones add up to
        // more than two units of ink, so specks beside the gap do not pass for the staff's lines.
        for (; n > rect.left; --n) {
            if (at(n) <= thin)
                continue;
            if (sum + at(n) > 2 * unit)
                break;
            sum += at(n);
        }
        // The end is set only if the landmarks come out in their proper order; otherwise the staff
        // keeps its old one.
        if (rect.left < n && n < d && d <= e && e < f)
            setEnd(n);
        return;
    }
    if (e < rect.left)
        return;
    // No gap before the dense part: the lines run into it.
    const int thin = std::max<int>(unit, (staff.lineSpacing() + 2) / 4);
    int x = rect.left;
    while (x + 1 < rect.right && !(at(x) <= thin && at(x + 1) <= thin))
        ++x;
    // The end is never set left of f, the rightmost dense column.
    setEnd(x + 1 < rect.right && x >= f ? x : f);
}

// Looks for a solid black block at the staff's right end and pulls the end back in front of it.
// Returns 1 when solidBlockX and linesRightX were set, otherwise 0. A positive extra marks the
// second pass, which records the window's right edge if no block shows.
int CPageRecognizer::ReachRightBarline(TStaffRecord& staff, int16_t* profile, int extra)
{
    const int s = staff.lineSpacing();
    TStaffKnot& last = staff.knots[std::clamp(staff.knotCount(), 1, STAFF_RECORD_MAX_KNOTS) - 1];
    const int x = last.x();
    int mn = 0;
    int mx = 0;
    int mean = 0;
    TShortRect rows;
    SetShortRect(rows, x - 4 * sixth, TopLineY(last) - 2 * s, x, BottomLineY(last) + 2 * s);
    if (!ProfileOf(false, rows, profile, mn, mx, mean))
        return 0;
    // Rows that are black almost throughout mean the window lies inside the block, so it is
    // extended to the left, at most twice, until white paper comes into the average.
    for (int k = 0; k < 2 && (rows.right - rows.left) - mean < (s + 1) / 2; ++k) {
        rows.left = static_cast<int16_t>(rows.left - 4 * sixth);
        if (!ProfileOf(false, rows, profile, mn, mx, mean))
            return 0;
    }
    // Kept aside because the column profile below overwrites mn, mx and mean.
    const int rowMin = mn;
    const int rowMean = mean;
    TShortRect cols = rows;
    cols.right = static_cast<int16_t>(x + extra);
    staff.ints[15] = staff.solidBlockX() = staff.linesRightX() = 0;
    if (!ProfileOf(true, cols, profile, mn, mx, mean))
        return 0;
    const int height = cols.bottom - cols.top;
    auto at = [&](int column) { return int(profile[column - cols.left]); };
    // How many columns must fail to be solid before the scan from the right stops: 2 for unit 4, 3
    // for unit 8. A single damaged column does not end the block.
    const int N = unit > 6 ? 3 : (unit + 1) / 2;
    int column = cols.right - 1;
    for (int met = 0; column >= cols.left; --column)
        if (at(column) + 1 < height && ++met >= N)
            break;
    // More than two spacings passed before that point make a block.
    if (cols.right - 1 - column > 2 * s && column >= cols.left) {
        staff.solidBlockX() = column;
        // Steps left down the block's edge until a column stands higher than the three to its
        // right; the staff's end goes just after that column.
        auto higherThanRight = [&](int c) {
            int right = 0;
            for (int k = 1; k <= 3 && c + k < cols.right; ++k)
                right = std::max(right, at(c + k));
            return at(c) > right;
        };
        while (column > cols.left && !higherThanRight(column))
            --column;
        last.x() = staff.linesRightX() = staff.rightX() = column + 1;
        return 1;
    }
    if (extra > 0) {
        staff.linesRightX() = staff.rightX();
        staff.solidBlockX() = cols.right;
        return 1;
    }
    // Without solid columns, a block is considered only if the shortest row is over two spacings
    // of black or the average row over four.
    if (rowMin <= 2 * s && rowMean <= 4 * s)
        return 0;
    // A block fills the rows at the right: narrow the window to it.
    const int right = cols.right;
    TShortRect block = rows;
    block.left = static_cast<int16_t>(right - rowMean);
    block.right = static_cast<int16_t>(right);
    if (!ProfileOf(false, block, profile, mn, mx, mean))
        return 0;
    const int width = block.right - block.left;
    // The window grows left by the white it still holds beyond one spacing, and gives up one
    // spacing at the right, where the edge may be ragged.
    block.left = static_cast<int16_t>(block.left - std::max(0, width - mean - s));
    block.right = static_cast<int16_t>(right - s);
    if (!ProfileOf(false, block, profile, mn, mx, mean))
        return 0;
    const int W = block.right - block.left;
    // The block must fill more than about seven eighths of the window: at a width of 80 the
    // average row needs more than 70 black pixels.
    if (W - (W + 4) / 8 >= mean)
        return 0;
    // The block's edges come from the shortest and longest rows, each averaged with the mean. As
    // the longest row reaches furthest left, linesRightX never lies right of solidBlockX.
    staff.solidBlockX() = right - (mn + mean + 1) / 2;
    staff.linesRightX() = right - (mx + mean + 1) / 2;
    // The staff ends two spacings before the block, but is never lengthened and never ends before
    // its own left edge.
    const int end = std::max(staff.leftX(), std::min(staff.linesRightX() - 2 * s, staff.rightX()));
    last.x() = staff.rightX() = end;
    return 1;
}

// Finds strokes at the staves' left edges, confirms or cancels the joins in the gaps between
// neighbours, then looks for joins at the right, and last derives groups and pairs. The order
// matters: JoinRightEnds takes a barline only between staves already joined at the left. Returns 0
// after a message if memory fails or a search window would span the page.
int CPageRecognizer::GetSystems()
{
    TStaffTable& table = *pStaffTable;
    const CString text = LoadStringResource(IDS_GET_SYSTEMS_NO_MEMORY);
    const CString caption = LoadStringResource(IDS_RECOGNITION_ERROR);
    const int width = bitmap.width;
    const CGlobalBlock hProfile = AllocateBlock(GMEM_ZEROINIT, size_t(2) * std::max(width, int(bitmap.height)));
    auto* profile = hProfile.Lock<int16_t>();
    if (profile == nullptr) {
        MessageBoxA(nullptr, text, caption, MB_ICONHAND);
        return 0;
    }
    const int count = std::min(table.staffCount(), STAFF_TABLE_MAX_STAVES);
    int mn = 0;
    int mx = 0;
    int mean = 0;
    auto columns = [&](TShortRect& rect) { return ProfileOf(true, rect, profile, mn, mx, mean); };
    auto rect = [](int left, int top, int right, int bottom) {
        TShortRect r;
        SetShortRect(r, left, top, right, bottom);
        return r;
    };

    // Left edges: a stroke at the staff's start, reaching up or down.
    for (int i = 0; i < count; ++i) {
        table.SetCurrent(i);
        TStaffRecord& staff = table.records[i];
        const int s = staff.lineSpacing();
        staff.leftEdgeFlags() = staff.rightEndFlags() = staff.passFlags() = 0;
        const TStaffKnot& k0 = staff.knots[0];
        // The window runs from two spacings above the staff to its fourth line, five spacings in
        // all on a five-line staff. With a spacing of 20, a stroke that stays within the staff
        // gives about 60, above the limit of 50; one over 80 must extend well above the top line
        // and so suggests a join.
        TShortRect r = rect(k0.x() - s, TopLineY(k0) - 2 * s, k0.x() + s, KnotLineY(k0, 3));
        if (columns(r)) {
            if (mx < 2 * s + s / 2) {
                const int x = FindLastBelow(std::max<int>(unit, 2), r, profile);
                // A result left of the window means that no column qualified, and the old edge
                // stays.
                if (x >= r.left)
                    staff.leftX() = x;
            } else {
                staff.leftEdgeFlags() = mx > 4 * s ? STAFF_LEFT_LINE | STAFF_JOINS_ABOVE : STAFF_LEFT_LINE;
                SetStaffLeft(staff, FindLastAtLeast(2 * s + s / 2, r, profile) - unit);
            }
        }
        // The mirrored window, from the second line to two spacings below the bottom line.
        r = rect(staff.leftX() - s, KnotLineY(k0, 1), staff.leftX() + s, BottomLineY(k0) + 2 * s);
        if (columns(r) && mx > 4 * s) {
            // The left end moves only if the upper window found no stroke, so an edge already set
            // is kept.
            if (staff.leftEdgeFlags() == 0)
                SetStaffLeft(staff, FindLastAtLeast(4 * s, r, profile) - unit);
            staff.leftEdgeFlags() |= STAFF_JOINS_BELOW;
        }
    }
    if (count > 0) {
        // The outermost staves have no neighbour on that side, and group loops rely on these flags
        // to stay inside the table.
        table.records[0].leftEdgeFlags() &= ~STAFF_JOINS_ABOVE;
        table.records[count - 1].leftEdgeFlags() &= ~STAFF_JOINS_BELOW;
    }

    // Neighbours joined by a line at their left ends.
    int run = 1;
    // The columns of the last two joins in the current run; they show whether a join is out of
    // line with the ones before it.
    int lastJoin = 0;
    int joinBefore = 0;
    for (int i = 0; i + 1 < count; ++i) {
        TStaffRecord& a = table.records[i];
        TStaffRecord& b = table.records[i + 1];
        const int S = std::max(a.lineSpacing(), b.lineSpacing());
        const int gapTop = BottomLineY(a.knots[0]);
        const int gapBottom = TopLineY(b.knots[0]);
        // Cuts the ends off the gap so that notes and marks next to the staves are not counted. A
        // gap of 200 rows with S 20 loses 40 at each end and leaves 120.
        const int quarter = std::max(0, (gapBottom - gapTop - 2 * S) / 4);
        const int left = std::max<int>(unit, std::min(a.leftX(), b.leftX()) - 2 * S);
        const int right = std::min(width, std::max(a.leftX(), b.leftX()) + 2 * S);
        if (right - left >= width) {
            MessageBoxA(nullptr, text, caption, MB_ICONHAND);
            return 0;
        }
        TShortRect r = rect(left, gapTop + quarter, right, gapBottom - quarter);
        const bool bProfiled = columns(r);
        const int D = r.bottom - r.top;
        int x = FindLastAtLeast(3 * D / 4, r, profile) - unit;
        // The line has to cover more than five eighths of the rows, 75 out of 120, and must not
        // lie at the window's left border.
        if (bProfiled && mx > D / 2 + D / 8 && x > r.left + unit && x - r.left < 4 * D) {
            ++run;
            // A join well left of both staves may be a bracket, so a weaker column further right
            // is tried. The opposite case below asks for a nearly unbroken column instead, as ink
            // inside the staves is likelier to be something else.
            if (x + 2 * unit < a.leftX() && x + 2 * unit < b.leftX()) {
                const int other = FindLastAtLeast(D / 2, r, profile) - unit;
                if (other < r.right - 2 * unit)
                    x = other;
            }
            if (x - 2 * unit > a.leftX() && x - 2 * unit > b.leftX()) {
                const int other = FindLastAtLeast(D - D / 8, r, profile) - unit;
                if (other > r.left + 2 * unit)
                    x = other;
            }
            // Records that an end lay well to the right of the join, more than 15 columns for 120
            // rows. This has to happen before the two SetStaffLeft calls, which overwrite leftX.
            if ((D + 4) / 8 < a.leftX() - x || (D + 4) / 8 < b.leftX() - x) {
                a.leftPullFlags() |= 8;
                b.leftPullFlags() |= 4;
            }
            SetStaffLeft(a, x);
            SetStaffLeft(b, x);
            const int e = unit < 3 ? 4 : 2 * unit;
            // From the third joined staff on, a column that differs from the last join but agrees
            // with the one before it suggests the last join was the outlier, so the staff above is
            // moved to x. With just three staves there is no earlier join to compare with.
            if (run > 2 && i > 0 && std::abs(x - lastJoin) > e && (run == 3 || std::abs(x - joinBefore) <= e)) {
                TStaffRecord& above = table.records[i - 1];
                if (above.leftX() >= x - 2 * unit) {
                    SetStaffLeft(above, x);
                    above.leftPullFlags() = 4;
                }
            }
            a.leftEdgeFlags() |= STAFF_JOINS_BELOW;
            b.leftEdgeFlags() |= STAFF_JOINS_ABOVE;
            // Each staff's own stroke, when it stands close to the join.
            for (TStaffRecord* pStaff : {&a, &b}) {
                const int s = pStaff->lineSpacing();
                TShortRect own = rect(x - s, TopLineY(pStaff->knots[0]), x + s, BottomLineY(pStaff->knots[0]) + 1);
                if (!columns(own))
                    continue;
                const int stroke = FindLastAtLeast(3 * s, own, profile) - unit;
                // The staff's own stroke is preferred to the join's column if it is within two
                // units, which keeps a slanted line exact on both staves.
                if (stroke >= own.left - unit && std::abs(stroke - pStaff->leftX()) <= 2 * unit)
                    SetStaffLeft(*pStaff, stroke);
            }
            joinBefore = lastJoin;
            lastJoin = x;
        } else {
            // The gap decides: joins guessed from the staff edges alone are taken back when no
            // line crosses between the staves.
            a.leftEdgeFlags() &= ~STAFF_JOINS_BELOW;
            b.leftEdgeFlags() &= ~STAFF_JOINS_ABOVE;
            run = 1;
            lastJoin = joinBefore = 0;
        }
    }

    // Neighbours joined by a barline at their right ends.
    for (int i = 0; i + 1 < count; ++i)
        JoinRightEnds(i, profile);

    // Groups joined at the left.
    for (int first = 0; first < count;) {
        // Follows the downward joins, so first to last is one group; an unjoined staff gives last
        // == first and skips the loops over pairs.
        int last = first;
        while (last + 1 < count && (table.records[last].leftEdgeFlags() & STAFF_JOINS_BELOW) != 0)
            ++last;
        bool bUnconfirmed = false;
        bool bAllJoined = true;
        for (int i = first; i < last; ++i) {
            bUnconfirmed |= (table.records[i].rightEndFlags() & STAFF_RIGHT_BARLINE) == 0;
            bAllJoined &= (table.records[i].rightEndFlags() & STAFF_JOINS_BELOW) != 0;
        }
        // If any staff but the last lacks a right barline, the left join is trusted and the whole
        // group is marked as joined at the right too. STAFF_RIGHT_SYSTEM_JOIN makes
        // ConfirmGroupBarlines check such joins against the traced barlines.
        if (bUnconfirmed) {
            for (int i = first; i <= last; ++i) {
                if (i < last)
                    table.records[i].rightEndFlags() |= STAFF_RIGHT_SYSTEM_JOIN | STAFF_JOINS_BELOW;
                if (i > first)
                    table.records[i].rightEndFlags() |= STAFF_RIGHT_SYSTEM_JOIN | STAFF_JOINS_ABOVE;
            }
        }
        if (last - first + 1 > 2 && bAllJoined)
            for (int i = first; i <= last; ++i)
                table.records[i].rightEndFlags() |= STAFF_RIGHT_SYSTEM_JOIN;
        first = last + 1;
    }
    if (count % 2 == 0)
        PairGrandStaves();
    return 1;
}

// Looks for a stroke through the gap near the right ends of staves i and i + 1, then checks it on
// both staves. The second attempt reaches eight spacings further left with its own threshold. If
// neither finds a stroke, no flag or end is changed.
void CPageRecognizer::JoinRightEnds(int i, int16_t* profile)
{
    TStaffTable& table = *pStaffTable;
    TStaffRecord& a = table.records[i];
    TStaffRecord& b = table.records[i + 1];
    const int sa = a.lineSpacing();
    const int sb = b.lineSpacing();
    const int S = std::max(sa, sb);
    int mn = 0;
    int mx = 0;
    int mean = 0;
    int left = std::min(a.rightX(), b.rightX()) - 4 * S;
    int right = std::max(a.rightX(), b.rightX()) + S / 2;
    for (TStaffRecord* pStaff : {&a, &b})
        if (pStaff->solidBlockX() != 0 && pStaff->linesRightX() != 0)
            right = std::min(right, (pStaff->solidBlockX() + pStaff->linesRightX()) / 2);
    const TStaffKnot& ka = LastKnot(a);
    const TStaffKnot& kb = LastKnot(b);
    const int gapTop = BottomLineY(ka);
    const int gapBottom = TopLineY(kb);
    const int G = gapBottom - gapTop;
    const bool bFine = dpi > 192;
    const bool bJoinedLeft =
        (a.leftEdgeFlags() & STAFF_JOINS_BELOW) != 0 && (b.leftEdgeFlags() & STAFF_JOINS_ABOVE) != 0;

    // The stroke through the gap: [strokeLeft, strokeRight] around x.
    int x = 0;
    int strokeLeft = 0;
    int strokeRight = 0;
    bool bTaken = false;
    for (int attempt = 0; attempt < 2 && !bTaken; ++attempt) {
        if (attempt == 1)
            left -= 8 * S;
        TShortRect upper;
        // The stroke must also show in the lower part of the upper staff and the upper part of the
        // lower one; a mark that floats in the gap fails this.
        SetShortRect(upper, left, KnotLineY(ka, 3), right, KnotLineY(ka, 3) + 3 * sa);
        const bool bUpper = ProfileOf(true, upper, profile, mn, mx, mean) && mx > (upper.bottom - upper.top) / 2;
        TShortRect lower;
        SetShortRect(lower, left, KnotLineY(kb, 1) - 3 * sb, right, KnotLineY(kb, 1));
        const bool bLower = ProfileOf(true, lower, profile, mn, mx, mean) && mx > (lower.bottom - lower.top) / 2;
        TShortRect gap;
        SetShortRect(gap, left, gapTop, right, gapBottom);
        if (!ProfileOf(true, gap, profile, mn, mx, mean))
            continue;
        // The black needed in the gap. For 160 rows at high resolution it is 90 at first and 120
        // in the wider window; at low resolution it is 80 both times.
        const int E = attempt == 0 ? G / 2 + (bFine ? G / 16 : 0) : G - (bFine ? G / 4 : G / 2);
        if (!bUpper || !bLower || mx <= E || !bJoinedLeft)
            continue;
        x = FindLastAtLeast(3 * E / 4, gap, profile);
        if (x < gap.left)
            continue;
        const int leftFloor = attempt == 0 ? std::max(mx - (mx - mean) / 3, 2 * sb) : 2 * sb;
        strokeRight = x;
        // To the right one spacing of black keeps a column in the stroke, while the left side asks
        // for more, so staff ink or notes leading up to the barline are not drawn in.
        while (strokeRight + 1 < gap.right && profile[strokeRight + 1 - gap.left] >= sb)
            ++strokeRight;
        strokeLeft = x;
        while (strokeLeft - 1 >= gap.left && profile[strokeLeft - 1 - gap.left] >= leftFloor)
            --strokeLeft;
        // Something wider than a spacing plus a unit is no barline, and the attempt counts as
        // failed.
        if (strokeRight - strokeLeft + 1 >= sb + unit)
            continue;
        bTaken = true;
        const int beside = b.rightX() - (strokeRight + 1);
        // A lower staff that overshoots the stroke by between one unit and a spacing plus a unit
        // is cut back to just after it, and its last knot follows.
        if (beside >= unit && beside <= sb + unit) {
            b.rightX() = strokeRight + 1;
            b.knots[std::clamp(b.knotCount(), 1, STAFF_RECORD_MAX_KNOTS) - 1].x() = strokeRight + 1;
        }
    }
    if (!bTaken)
        return;

    int accepted = 0;
    for (int k = 0; k < 2; ++k) {
        TStaffRecord& staff = table.records[i + k];
        // Needed before GetCurrentStaffLinesAt, which works on the table's current staff.
        table.SetCurrent(i + k);
        TStaffKnot at{};
        at.x() = x;
        GetCurrentStaffLinesAt(&pStaffTable, &at);
        TShortRect around;
        SetShortRect(around, std::min(strokeLeft - unit / 2, x - 2 * unit), TopLineY(at),
                     std::max(strokeRight + unit / 2, x + 2 * unit), BottomLineY(at));
        if (CheckColumnSurroundings(staff, around, staff.columnInk() / 8 + staff.lineSpacing()) > 0) {
            staff.rightEndFlags() |= STAFF_RIGHT_BARLINE;
            ++accepted;
        }
    }
    // The join needs both staves to accept the stroke; a staff that accepts it alone keeps just
    // its own barline flag.
    if (accepted == 2) {
        a.rightEndFlags() |= STAFF_JOINS_BELOW;
        b.rightEndFlags() |= STAFF_JOINS_ABOVE;
    }
    // Lines that stop short of the joining barline reach it.
    for (int k = i == 0 ? 0 : 1; k < 2; ++k) {
        TStaffRecord& staff = table.records[i + k];
        if (staff.rightX() >= x)
            continue;
        const int s = staff.lineSpacing();
        const TStaffKnot& last = LastKnot(staff);
        TShortRect beyond;
        SetShortRect(beyond, staff.rightX(), TopLineY(last), staff.rightX() + 2 * s, BottomLineY(last) + 1);
        if (!ProfileOf(true, beyond, profile, mn, mx, mean))
            continue;
        // Only a column black over seven eighths of the staff height counts as the barline, so the
        // staff is not stretched to a note or a stem.
        const int end = FindLastAtLeast(7 * (beyond.bottom - beyond.top) / 8, beyond, profile);
        if (end >= beyond.left)
            staff.rightX() = end;
    }
}

// Treats the page as grand staves only if every pair is joined at the left and to nothing else;
// the first exception returns with nothing changed. Pairs count from staff 0, which is why
// GetSystems calls this for an even number of staves.
void CPageRecognizer::PairGrandStaves()
{
    TStaffTable& table = *pStaffTable;
    const int count = std::min(table.staffCount(), STAFF_TABLE_MAX_STAVES);
    auto upperJoined = [](int flags) { return (flags & STAFF_JOINS_BELOW) != 0 && (flags & STAFF_JOINS_ABOVE) == 0; };
    auto lowerJoined = [](int flags) { return (flags & STAFF_JOINS_BELOW) == 0 && (flags & STAFF_JOINS_ABOVE) != 0; };
    int b = 0;
    int c = 0;
    for (int i = 0; i + 1 < count; i += 2) {
        table.SetCurrent(i);
        const TStaffRecord& upper = table.records[i];
        const TStaffRecord& lower = table.records[i + 1];
        if (!upperJoined(upper.leftEdgeFlags()) || !lowerJoined(lower.leftEdgeFlags()))
            return;
        b += 2;
        c += int(upperJoined(upper.rightEndFlags())) + int(lowerJoined(lower.rightEndFlags()));
    }
    // b counts the staves and c those already joined properly at the right. Of eight staves, five
    // joined leave three missing and the rest are completed; four joined leave four missing and
    // nothing is changed.
    if (b - c >= b / 2)
        return;
    for (int i = 0; i + 1 < count; i += 2) {
        table.records[i].rightEndFlags() |= STAFF_JOINS_BELOW;
        table.records[i + 1].rightEndFlags() |= STAFF_JOINS_ABOVE;
    }
}

// Works in two passes. Wide windows first locate a stretch where no row is black right across,
// then the column profile of that stretch gives the exact white gap. On success gapLeft is the
// first white column and gapRight the start of the ink after it; on 0 both are left untouched.
int CPageRecognizer::FindSystemGap(int left, int right, int top, int bottom, int16_t* profile, int& gapLeft,
                                   int& gapRight) const
{
    const int window = 4 * sixth;
    int mn = 0;
    int mx = 0;
    int mean = 0;
    bool bOpen = false;
    int remembered = 0;
    int rangeLeft = 0;
    int rangeRight = -1;
    for (int x = left; x < right && rangeRight < 0; x += window) {
        TShortRect r;
        SetShortRect(r, x, top, std::min(x + window, right), bottom);
        if (!ProfileOf(false, r, profile, mn, mx, mean))
            break;
        const int w = r.right - r.left;
        // Two neighbouring windows must together lack at least 8 * unit of black in their best
        // rows. With w 100 and unit 4, maxima of 60 and 100 lack 40, enough for 32; as the second
        // window is full, the range ends at its left edge.
        if (bOpen && 2 * w - remembered - mx >= 8 * unit) {
            rangeRight = mx > w - unit ? r.left : r.right;
            break;
        }
        // A window counts as open when even its longest row falls short by a unit, so no staff
        // line runs right through it.
        bOpen = mx <= w - unit;
        if (bOpen) {
            rangeLeft = r.left;
            remembered = mx;
        }
    }
    if (rangeRight < 0)
        return 0;

    TShortRect r;
    SetShortRect(r, rangeLeft, top, rangeRight, bottom);
    if (!ProfileOf(true, r, profile, mn, mx, mean))
        return 0;
    const int H = mx;
    auto at = [&](int column) { return int(profile[column - r.left]); };
    int from = r.left;
    for (;;) {
        // J is the first white column, K the next one with ink, and dense the first column above
        // three quarters of the maximum, taken as the stroke that opens the next fragment.
        int J = from;
        while (J < r.right && at(J) != 0)
            ++J;
        int K = J;
        while (K < r.right && at(K) == 0)
            ++K;
        int dense = K;
        while (dense < r.right && at(dense) <= H - H / 4)
            ++dense;
        if (J >= r.right || K >= r.right || dense >= r.right)
            return 0;
        // Ink that takes 16 units or more to become dense is not the start of a new fragment, so
        // the search goes on from there.
        if (dense - K >= 16 * unit) {
            from = dense;
            continue;
        }
        // Steps back from the dense column to the left edge of its stroke, which becomes the end
        // of the gap.
        K = dense;
        while (K - 1 > J && at(K - 1) > H / 2)
            --K;
        if (K - J < 2 * unit) {
            from = K;
            continue;
        }
        gapLeft = J;
        gapRight = K;
        return 1;
    }
}

// Turns a system divided by a white gap into two groups of records, the left fragments followed by
// the right ones. Returns 0 only if the work buffer cannot be had; finding nothing to split is
// still a success.
int CPageRecognizer::SplitSystems()
{
    TStaffTable& table = *pStaffTable;
    const CGlobalBlock hWork = AllocateBlock(GMEM_ZEROINIT, SPLIT_WORK_BYTES);
    auto* profile = hWork.Lock<int16_t>();
    if (profile == nullptr)
        return 0;
    // The staff count is read again on every turn, because each split adds records.
    for (int first = 0; first < std::min(table.staffCount(), STAFF_TABLE_MAX_STAVES);) {
        int last = first;
        while (last + 1 < table.staffCount() && (table.records[last].leftEdgeFlags() & STAFF_JOINS_BELOW) != 0)
            ++last;
        const TStaffRecord& top = table.records[first];
        const TStaffRecord& bottom = table.records[last];
        // Only the columns shared by the top and bottom staves are searched, so an uneven end does
        // not look like a gap.
        const int left = std::max(top.leftX(), bottom.leftX());
        const int right = std::min(top.rightX(), bottom.rightX());
        int y0 = bitmap.height;
        for (int k = 0; k < top.knotCount(); ++k)
            y0 = std::min(y0, TopLineY(top.knots[k]));
        int y1 = 0;
        for (int k = 0; k < bottom.knotCount(); ++k)
            y1 = std::max(y1, BottomLineY(bottom.knots[k]));
        const int size = last - first + 1;
        int J = 0;
        int K = 0;
        // A split past the table's 36 records is left undone.
        if (table.staffCount() + size > STAFF_TABLE_MAX_STAVES ||
            !FindSystemGap(left, right, std::max(y0 - unit, 0), std::min(y1 + unit + 1, int(bitmap.height)),
                           profile, J, K) ||
            J < left + 4 * sixth || K > right - 4 * sixth || K - J < 2 * sixth) {
            first = last + 1;
            continue;
        }
        TStaffRecord* records = table.records;
        // Opens a hole behind the group; memmove is needed since source and target can overlap.
        // With staves 2 and 3 split in a table of 6, records 4 and 5 move to 6 and 7, and copies
        // of 2 and 3 fill 4 and 5. The count is raised afterwards, as the move is sized by the old
        // one.
        std::memmove(&records[last + 1 + size], &records[last + 1],
                     sizeof(TStaffRecord) * (table.staffCount() - last - 1));
        std::memcpy(&records[last + 1], &records[first], sizeof(TStaffRecord) * size);
        table.staffCount() += size;
        for (int i = 0; i < size; ++i) {
            TStaffRecord& leftPart = records[first + i];
            TStaffRecord& rightPart = records[first + size + i];
            const bool bTop = i == 0;
            const bool bBottom = i == size - 1;
            leftPart.rightX() = J;
            // The first knot at or beyond J becomes the new last knot. Knots at 100, 500 and 900
            // cut at 400 leave 100 and 400. The rest are cleared before the count is lowered,
            // because that loop runs up to the old count.
            int k = 0;
            while (k < leftPart.knotCount() - 1 && leftPart.knots[k].x() < J)
                ++k;
            leftPart.knots[k].x() = J;
            for (int z = k + 1; z < leftPart.knotCount(); ++z)
                std::memset(&leftPart.knots[z], 0, sizeof(TStaffKnot));
            leftPart.knotCount() = k + 1;
            leftPart.splitFlags() |= STAFF_SPLIT_LEFT | (bTop ? STAFF_SPLIT_LEFT_TOP : 0) |
                                     (bBottom ? STAFF_SPLIT_LEFT_BOTTOM : 0);

            rightPart.leftX() = K;
            k = 0;
            while (k < rightPart.knotCount() - 1 && rightPart.knots[k].x() < K)
                ++k;
            if (k == 0) {
                rightPart.knots[0].x() = K;
            } else {
                // The knots from k on move to slot 1 and the first of them is copied to slot 0 as
                // the new start. Knots at 100, 500 and 900 with K 650 become 650 and 900, both
                // with the line rows of the 900 knot. As k is at least 1, the list cannot grow.
                const int kept = rightPart.knotCount() - k;
                std::memmove(&rightPart.knots[1], &rightPart.knots[k], sizeof(TStaffKnot) * kept);
                rightPart.knots[0] = rightPart.knots[1];
                rightPart.knots[0].x() = K;
                for (int z = kept + 1; z < STAFF_RECORD_MAX_KNOTS; ++z)
                    std::memset(&rightPart.knots[z], 0, sizeof(TStaffKnot));
                rightPart.knotCount() = kept + 1;
            }
            rightPart.splitFlags() |= STAFF_SPLIT_RIGHT | (bTop ? STAFF_SPLIT_RIGHT_TOP : 0) |
                                      (bBottom ? STAFF_SPLIT_RIGHT_BOTTOM : 0);
        }
        // Moves on to the right fragments, not past them, so a system with more than one gap is
        // split again.
        first += size;
    }
    return 1;
}

} // namespace tv
