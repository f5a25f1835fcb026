/*
 * Reads one candidate grid into a guitar chord and records it with its box. Row and column counts
 * of the box give the fret lines and strings, which are checked against the staves and then evened
 * out to a regular spacing. Dots are looked for between the evened fret lines, rings above the nut
 * only on strings without a dot, and last a barre arc above the nut. All these results are kept by
 * string index and become one state word per string, so the line sets must not change once the
 * dots are read.
 */
#include "Recognition/ChordDiagramReader.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"
#include "Score/GuitarChunkData.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tv {

namespace {

// A shape counts its strings and fret lines in four bits each.
constexpr int GRID_MAX_COUNT = 15;
// Bounds the state words written; with at most 15 strings it is not reached.
constexpr int GRID_MAX_STATES = 16;
// The low four bits beside this flag hold the fret space of the dot, counted from 1 at the nut,
// and an open string has the flag alone. A dot in the third space gives 0x13.
constexpr WORD GRID_STATE_PLAYED = 0x10;
// Set on the string where the barre begins; the top four bits of the same word then hold the index
// of the string where it ends.
constexpr WORD GRID_STATE_BARRE = 0x80;

// A horizontal run of one colour. The end is the first column past it, so probing at end or at
// start - 1 lands in the neighbouring run.
struct TGridRun {
    int start = 0;
    int end = 0;
    bool bWhite = true;

    int Width() const { return end - start; }
};

// The start goes in as the column asked for and comes back as the left end of its run, so it has
// to be set before the call.
TGridRun GridRowRun(const CRunLengthImage& image, int x, int y)
{
    TGridRun run;
    run.start = x;
    run.bWhite = image.GetRowRunAt(run.start, run.end, y) == RUN_WHITE;
    return run;
}

// The bounds are tested first, so a point off the page counts as white and no run is looked up
// there.
bool IsGridInk(const CRunLengthImage& image, int x, int y)
{
    return y >= 0 && y < image.GetHeight() && x >= 0 && x < image.GetWidth() && !GridRowRun(image, x, y).bWhite;
}

TShortRect GridRect(int left, int top, int right, int bottom)
{
    return TShortRect{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                      static_cast<int16_t>(bottom)};
}

// Halves round up, 11 over 2 to 6, and a count of 0 gives 0 instead of a division by zero.
int RoundedMean(int sum, int n)
{
    return n > 0 ? (sum + n / 2) / n : 0;
}

// The rows of the nut and the fret lines: runs of rows whose count reaches
// the threshold, the nut taking the rows within 2u of its start, a thick
// run narrowed to its peak, and a band with shoulders on both sides no line.
TChordLineSet ReadFretLines(const std::vector<int16_t>& p, int nWidth, int nMax, int nMean, int u, int h)
{
    TChordLineSet frets;
    const int n = static_cast<int>(p.size());
    // A line's row needs five eighths of the box width in ink, or more where the box is dark. A
    // width of 100 gives 100 - 12 - 25 = 63; a mean of 60 with a peak of 96 raises that to 69.
    const int t = std::max(nWidth - (nWidth >> 3) - (nWidth >> 2), nMean + ((nMax - nMean) >> 2));
    const int shoulderLow = t - (t >> 2);
    int y = 0;
    while (y < n && p[static_cast<size_t>(y)] < t)
        ++y;
    int k = 0;
    bool bFirst = true;
    while (y < n && frets.count < TChordLineSet::MAX_LINES) {
        int start = y;
        int end = y + 1;
        // Only the first run may pass over weaker rows, so a broken nut stays one line. With u = 4
        // it takes at least nine rows if the box has them.
        while (end < n && (p[static_cast<size_t>(end)] >= t || (bFirst && end - start <= 2 * u)))
            ++end;
        bFirst = false;
        const int runEnd = end;
        if (end - start > std::max(2 * u, h >> 1)) {
            const auto peak = std::max_element(p.begin() + start, p.begin() + end);
            const int top = *peak;
            const int from = static_cast<int>(peak - p.begin());
            // Counts the later rows within about an eighth of the peak, whether or not they adjoin
            // it; the end is the peak row plus this number.
            const int later = static_cast<int>(std::count_if(
                peak + 1, p.begin() + end, [&](int16_t v) { return v > top - ((top + 4) >> 3); }));
            start = from;
            end = from + 1 + later;
        }
        // A band that is still too thick is not recorded, but the scan goes on below it. With u =
        // 4 and h = 20 a line has fewer than 12 rows.
        const bool bRecorded = end - start < std::min(3 * u, (h >> 3) + (h >> 1));
        if (bRecorded)
            frets.Append(start, end);

        // Shoulders: rows falling off slowly below the run.
        int l = 0;
        int yy = runEnd;
        // A row counts as long as its ink lies between shoulderLow and t and is more than h less
        // than that of the row two above it.
        while (yy < n && yy >= 2 && p[static_cast<size_t>(yy)] >= shoulderLow && p[static_cast<size_t>(yy)] <= t &&
               p[static_cast<size_t>(yy - 2)] - p[static_cast<size_t>(yy)] > h) {
            ++l;
            ++yy;
        }
        if (yy < n && p[static_cast<size_t>(yy)] > t)
            ++l;
        // The value of k comes from the round before and is 0 in the first, so the nut is never
        // taken out here.
        if (bRecorded && l > (u >> 1) && k > (u >> 1) && k + l - (end - start) >= u)
            frets.RemoveAt(frets.count - 1);
        int next = yy;
        while (next < n && p[static_cast<size_t>(next)] < shoulderLow)
            ++next;
        // Carries the shoulder and the light rows below it over to the next round, where they
        // count as the upper side of the next run.
        k = l + std::min(next, n - 1) - yy + 1;
        y = next;
        while (y < n && p[static_cast<size_t>(y)] < t)
            ++y;
    }
    return frets;
}

// A string needs more than five eighths of the box height in ink. The columns come out in page
// coordinates, whereas the fret rows are relative to the box until the caller shifts them.
TChordLineSet ReadStrings(const std::vector<int16_t>& p, int nHeight, int left)
{
    TChordLineSet strings;
    const int t = nHeight - (nHeight >> 3) - (nHeight >> 2);
    const int n = static_cast<int>(p.size());
    for (int x = 0; x < n;) {
        if (p[static_cast<size_t>(x)] <= t) {
            ++x;
            continue;
        }
        int end = x;
        while (end < n && p[static_cast<size_t>(end)] > t)
            ++end;
        if (!strings.Append(left + x, left + end))
            break;
        x = end;
    }
    return strings;
}

} // namespace

// A full set refuses the line and stays as it was; the string scan stops on that answer.
bool TChordLineSet::Append(int first, int end)
{
    if (count >= MAX_LINES)
        return false;
    lines[static_cast<size_t>(count++)] = Line{first, end};
    return true;
}

// The index must be below count. Later lines move up one place, so a caller that walks the set
// must not step on after a removal.
void TChordLineSet::RemoveAt(int i)
{
    std::copy(lines.begin() + i + 1, lines.begin() + count, lines.begin() + i);
    --count;
}

// The test for a full set comes first because moving the tail needs a free place behind it. A full
// set drops the line without telling the caller.
void TChordLineSet::InsertAt(int i, int first, int end)
{
    if (count >= MAX_LINES)
        return;
    std::copy_backward(lines.begin() + i, lines.begin() + count, lines.begin() + count + 1);
    lines[static_cast<size_t>(i)] = Line{first, end};
    ++count;
}

// Finds the most frequent spacing b, then removes extra lines before it fills in missing ones.
// Lines at 0, 20, 40, 50 and 60 with u = 4 and e = 20 give 20 three times, as 40 to 60 counts too,
// and 10 twice; b is 20 and the line at 50 goes. A set of fewer than two lines is left alone.
void RegulariseLineSet(int u, TChordLineSet& set, int e)
{
    if (set.count < 2)
        return;
    const auto position = [&set](int i) { return set.lines[static_cast<size_t>(i)].first; };
    const auto centre = [&set](int i) {
        const TChordLineSet::Line& line = set.lines[static_cast<size_t>(i)];
        return (line.first + line.end - 1) >> 1;
    };

    // The most frequent spacing, the larger on equal counts.
    struct Class {
        int value = 0;
        int count = 0;
    };
    std::vector<Class> classes;
    const auto join = [&classes, u](int x) {
        for (Class& c : classes) {
            if (std::abs(x - c.value) <= u) {
                c.value = (x + c.count * c.value + ((c.count + 1) >> 1)) / (c.count + 1);
                ++c.count;
                return;
            }
        }
        classes.push_back(Class{x, 1});
    };
    for (int i = 1; i < set.count; ++i) {
        join(centre(i) - centre(i - 1));
        // A stray line splits a true spacing in two, and the distance across it brings the spacing
        // back. The limit of one and a half e keeps ordinary double spacings out.
        if (i >= 2 && centre(i) - centre(i - 2) < e + (e >> 1))
            join(centre(i) - centre(i - 2));
    }
    Class best = classes.front();
    for (const Class& c : classes)
        if (c.count > best.count || (c.count == best.count && c.value > best.value))
            best = c;
    const int b = best.value;
    if (b <= 0)
        return;

    // A nut drawn as several lines.
    if (set.count >= 3 && position(2) - position(0) <= (3 * b) >> 2 && position(1) - position(0) <= (b >> 1) &&
        position(2) - position(1) <= (b >> 1)) {
        // The last of the three stays as the first line. With b = 20, lines at 0, 5 and 10 leave
        // the one at 10.
        set.RemoveAt(0);
        set.RemoveAt(0);
    }
    // A line squeezed between two neighbours a spacing apart.
    for (int i = 1; i + 1 < set.count;) {
        const int before = position(i) - position(i - 1);
        const int after = position(i + 1) - position(i);
        // Tells how far the outer two are from being one spacing apart; the smaller it is, the
        // surer it is that the middle line is extra. After a removal i stays, so the next line is
        // tested against the same left neighbour.
        const int dd = std::abs(position(i + 1) - position(i - 1) - b);
        if ((before < b - u && after < b - u && dd < u) || (before < b && after < b && b - before >= dd && b - after >= dd))
            set.RemoveAt(i);
        else
            ++i;
    }
    // One line missing between two that lie two spacings apart.
    for (int i = 1; i < set.count; ++i) {
        if (std::abs(position(i) - position(i - 1) - 2 * b) < std::min(2 * u, (b + 1) >> 1)) {
            const TChordLineSet::Line& upper = set.lines[static_cast<size_t>(i - 1)];
            const TChordLineSet::Line& lower = set.lines[static_cast<size_t>(i)];
            set.InsertAt(i, (upper.first + lower.first) >> 1, (upper.end + lower.end) >> 1);
            // Steps over the new line, so that the next pair begins with the old lower one.
            ++i;
        }
    }
}

// Works upwards from the foot of a possible ring through its lower stroke, its hole and its upper
// stroke, with 2g rows to spend on the first two together. The rows come back as top, inner top,
// inner bottom and bottom, the columns as outer left, inner left, inner right and outer right. A
// search that breaks off still returns what it has, so the caller must test how the edges nest.
TStringRing FindOpenStringRing(const CRunLengthImage& image, int u, const TShortRect& row, int g)
{
    TStringRing ring;
    POINT left{};
    POINT right{};
    image.TraceHorizontalLine(row, 0, left, right);
    const int p = row.top;
    // A stroke as wide as the gap between strings cannot be the foot of a ring.
    if (right.x - left.x >= g || right.x <= left.x)
        return ring;
    const int wide = g + (g >> 1);
    int outerLeft = left.x;
    int outerRight = right.x;
    int innerLeft = 32767;
    int innerRight = 0;
    int innerBottom = p;
    int innerTop = 0;
    int top = 0;
    int rowsLeft = 2 * g;
    TGridRun last{left.x, right.x, false};
    int y = p;
    // The lower stroke; then the hole from holeRow, or the upper stroke.
    int holeRow = -1;
    TGridRun hole;
    bool bUpper = false;
    for (; rowsLeft > 0; --y, --rowsLeft) {
        if (y < 0) {
            innerTop = y;
            ring.rows = {0, innerTop, innerBottom, p + 1};
            ring.columns = {outerLeft, innerLeft, innerRight, outerRight};
            return ring;
        }
        // Probing under the middle of the last stroke lets the walk follow a mark that leans or
        // widens.
        TGridRun run = GridRowRun(image, (last.start + last.end) >> 1, y);
        if (run.Width() > wide) {
            if (run.bWhite) {
                holeRow = y - 1;
                hole = GridRowRun(image, (last.start + last.end) >> 1, y - 1);
            } else {
                bUpper = true;
            }
            break;
        }
        if (run.bWhite) {
            holeRow = y;
            hole = run;
            break;
        }
        // A black run that no longer covers the whole stroke is one side of the ring. The run next
        // to it, on the side where it falls short, is taken as the hole if it is white.
        if (run.start > outerLeft || run.end < outerRight) {
            run = run.start > outerLeft ? GridRowRun(image, run.start - 1, y) : GridRowRun(image, run.end, y);
            if (run.bWhite) {
                holeRow = y;
                hole = run;
            } else {
                bUpper = true;
            }
            break;
        }
        outerLeft = std::min(outerLeft, run.start);
        outerRight = std::max(outerRight, run.end);
        innerBottom = y;
        last = run;
    }
    if (holeRow < 0 && !bUpper)
        return ring;

    // The hole, open at most a few rows on one side.
    int endRow = y;
    if (holeRow >= 0) {
        const int openLimit = (u + 1) >> 1;
        int kl = 0;
        int kr = 0;
        TGridRun white = hole;
        for (y = holeRow; rowsLeft > 0 && y >= 0; --y, --rowsLeft) {
            TGridRun run = y == holeRow ? white : GridRowRun(image, (white.start + white.end) >> 1, y);
            if (!run.bWhite) {
                // Black across the whole hole but inside the outer edges is the upper stroke. A
                // side that was open in the rows just before need not be covered.
                const bool bClosing =
                    run.start > outerLeft && run.end < outerRight && innerLeft < innerRight &&
                    ((run.start <= innerLeft && (run.end >= innerRight || kr > 0)) || (kl > 0 && run.end >= innerRight));
                if (bClosing)
                    break;
                if (run.start <= outerLeft || run.end >= outerRight)
                    break;
                // Black within the hole that does not close it is passed by going on with the
                // white to its right or left.
                if (run.start > outerLeft && run.start < innerLeft)
                    run = GridRowRun(image, run.end, y);
                else if (run.end > innerRight && run.end < outerRight)
                    run = GridRowRun(image, run.start - 1, y);
                else
                    break;
                if (!run.bWhite)
                    break;
            }
            white = run;
            const int a = white.start > 0 ? GridRowRun(image, white.start - 1, y).start : white.start;
            const int z = GridRowRun(image, white.end, y).end;
            // While the sides are closed the bounds only widen, and the counts of open rows start
            // again from 0.
            if (z - a <= g || (white.start >= outerLeft && white.end <= outerRight)) {
                outerLeft = std::min(outerLeft, a);
                innerLeft = std::min(innerLeft, white.start);
                innerRight = std::max(innerRight, white.end);
                outerRight = std::max(outerRight, z);
                kl = kr = 0;
                continue;
            }
            if (innerBottom - y < openLimit - 1 || kl > openLimit || kr > openLimit)
                break;
            // The white leaks out on one side here, so only the bounds of the other side move;
            // otherwise the page outside would pass for the hole.
            if (white.start < outerLeft) {
                ++kl;
                innerRight = std::max(innerRight, white.end);
                outerRight = std::max(outerRight, z);
            } else {
                ++kr;
                outerLeft = std::min(outerLeft, a);
                innerLeft = std::min(innerLeft, white.start);
            }
        }
        endRow = y;
    }

    // The upper stroke.
    innerTop = endRow;
    // The top is 0 for now and stays so when no upper stroke follows, which makes the ring too
    // high for the caller unless it stands near the top of the page.
    ring.rows = {0, innerTop, innerBottom, p + 1};
    ring.columns = {outerLeft, innerLeft, innerRight, outerRight};
    if (endRow < 0)
        return ring;
    TGridRun run = GridRowRun(image, innerLeft < innerRight ? (innerLeft + innerRight) >> 1 : last.start, endRow);
    // A round ring's upper stroke starts inside its hole's widest row; a
    // run less than half the hole wide there is something else.
    if (run.bWhite || ((run.start < outerLeft || run.start > innerLeft) && 2 * run.Width() <= innerRight - innerLeft))
        return ring;
    int climbed = 0;
    int yy = endRow;
    while (yy >= 0 && climbed < 2 * g) {
        const TGridRun stroke = GridRowRun(image, (run.start + run.end) >> 1, yy);
        if (stroke.bWhite || stroke.Width() > wide || stroke.start < outerLeft || stroke.end > outerRight)
            break;
        run = stroke;
        --yy;
        ++climbed;
    }
    // Now yy is the row above the stroke. A lower stroke in rows 50 and 49, a hole up to 42 and an
    // upper stroke in 41 and 40 give the rows 39, 41, 49 and 51.
    if (climbed >= 1 && climbed < 2 * g)
        top = yy;
    ring.rows[0] = top;
    return ring;
}

// Looks for a bar whose two ends bend down. On success it returns 1 and puts the arc's own bounds
// into box; otherwise it returns -1 and leaves box as it was.
int FindBarre(const CRunLengthImage& image, int u, TShortRect& box, int g)
{
    if (IsShortRectEmpty(box))
        return -1;
    POINT left{};
    POINT right{};
    image.TraceHorizontalLine(box, 0, left, right);
    const int xl = left.x;
    const int xr = right.x;
    // The stroke has to be at least seven eighths of a gap wide, 14 columns at g = 16.
    if (xr - xl < g - (g >> 3))
        return -1;
    const int mid = (xl + xr) >> 1;
    const int y0 = (left.y + right.y) >> 1;
    int y = -1;
    for (int r = y0; r >= std::min(left.y, right.y) && y < 0; --r)
        if (IsGridInk(image, r == y0 ? xl : mid, r))
            y = r;
    // A bar not met going up from the mean row of the two ends is sought going down.
    if (y < 0) {
        y = y0;
        while (y < std::max(left.y, right.y) && !IsGridInk(image, mid, y))
            ++y;
    }
    int n = y;
    while (n >= 0 && IsGridInk(image, mid, n))
        --n;
    int i = y;
    while (i < image.GetHeight() && IsGridInk(image, mid, i))
        ++i;
    // Both n and i are white rows in the middle column, just above and just below the bar, so with
    // u = 4 the bar is at most 7 rows thick.
    if (i - n > 2 * u || i >= image.GetHeight())
        return -1;

    // Both ends bend down from the bar.
    TGridRun leftLeg = GridRowRun(image, xl, i);
    TGridRun rightLeg = GridRowRun(image, xr - 1, i);
    if (leftLeg.bWhite || rightLeg.bWhite)
        return -1;
    int k = i + 1;
    for (; k < image.GetHeight(); ++k) {
        const TGridRun run = GridRowRun(image, leftLeg.start, k);
        // Going down, the left leg may lean outwards but not inwards, and from one row to the next
        // it may at most double its width. The right leg follows the mirrored rule.
        if (run.bWhite || run.end > leftLeg.end || run.Width() > 2 * leftLeg.Width())
            break;
        leftLeg = run;
    }
    int j = i + 1;
    for (; j < image.GetHeight(); ++j) {
        const TGridRun run = GridRowRun(image, rightLeg.end - 1, j);
        if (run.bWhite || run.end < rightLeg.end || run.Width() > 2 * rightLeg.Width())
            break;
        rightLeg = run;
    }
    // Row i is the first row of each leg, and u = 4 asks for two rows.
    if (k - i < ((u + 1) >> 1) || j - i < ((u + 1) >> 1))
        return -1;
    box = GridRect(leftLeg.start, n + 1, rightLeg.end, k);
    return 1;
}

// Returns 1 when the grid was read and recorded, else 0. The chord is added and grid replaced only
// at the very end, so a return of 0 leaves nothing behind.
int ReadChordDiagram(CPageRecognizer& recognizer, int nCursor, TShortRect& grid, int g, BYTE* const*)
{
    const CRunLengthImage& image = recognizer.GetRuns();
    const TRecogWorkerContext* pContext = recognizer.GetContext();
    CPageScoreBuilder* pBuilder = pContext != nullptr ? pContext->pBuilder : nullptr;
    const TStaffTable* pTable = recognizer.GetStaffTable();
    if (pBuilder == nullptr || pTable == nullptr || pBuilder->GetCursorStaff(nCursor) == nullptr ||
        IsShortRectEmpty(grid) || g <= 0)
        return 0;
    const int u = recognizer.GetUnit();
    const TShortRect& staffBox = pBuilder->GetCursorStaff(nCursor)->box;
    const int staffHeight = staffBox.bottom - staffBox.top;
    // A quarter of the staff box's height, rounded, is the line distance the grid is measured
    // against.
    const int h = (staffHeight + 2) >> 2;
    const int width = grid.right - grid.left;
    const int height = grid.bottom - grid.top;

    // 1, 2: the fret lines and the strings.
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    std::vector<int16_t> rows(static_cast<size_t>(height), 0);
    if (image.GetRowProfile(grid, nMin, nMax, nMean, rows.data(), image.m_pRowData) == 0 && nMax == 0)
        return 0;
    TChordLineSet frets = ReadFretLines(rows, width, nMax, nMean, u, h);
    for (int i = 0; i < frets.count; ++i) {
        frets.lines[static_cast<size_t>(i)].first += grid.top;
        frets.lines[static_cast<size_t>(i)].end += grid.top;
    }
    std::vector<int16_t> columns(static_cast<size_t>(width), 0);
    image.GetColumnProfile(grid, nMin, nMax, nMean, columns.data(), image.m_pColumnData);
    TChordLineSet strings = ReadStrings(columns, height, grid.left);

    // 3: what no grid above this staff looks like.
    const TStaffRecord& staff = pTable->records[std::clamp(pTable->currentIndex(), 0, STAFF_TABLE_MAX_STAVES - 1)];
    if (frets.count < 4 || strings.count < 4)
        return 0;
    // This refers to the first place in the set and is no copy. Once the lines are evened out it
    // means whichever line is first by then, and the rings and the barre are measured from that
    // one.
    const TChordLineSet::Line& nut = frets.lines[0];
    if (frets.lines[static_cast<size_t>(frets.count - 1)].end > staff.knots[0].lineY(1))
        return 0;
    const int previous = pTable->header[1];
    if (previous >= 0 && previous < STAFF_TABLE_MAX_STAVES && previous != pTable->currentIndex() &&
        nut.first < pTable->records[previous].knots[0].lineY(3))
        return 0;
    const auto span = [](const TChordLineSet& set) {
        return set.lines[static_cast<size_t>(set.count - 1)].end - set.lines[0].first;
    };
    if (strings.count >= 7 && span(strings) >= 2 * staffHeight)
        return 0;
    // Four strings are the fewest accepted, so their first two gaps are compared as well: at g =
    // 16 the second may be at most 7 columns wider than the first.
    if (strings.count == 4) {
        const int firstGap = strings.lines[1].first - strings.lines[0].first;
        const int secondGap = strings.lines[2].first - strings.lines[1].first;
        if (secondGap - firstGap >= g / 2)
            return 0;
    }

    // 4: strings running on below the last fret line give a line there.
    {
        const TChordLineSet::Line last = frets.lines[static_cast<size_t>(frets.count - 1)];
        // The mean distance between fret lines; at least four lines are left here, so the divisor
        // is not 0.
        const int f = (last.end - nut.end + (frets.count - 1) / 2) / (frets.count - 1);
        const int m = (last.first + last.end + 1) >> 1;
        int over = 0;
        int overSum = 0;
        for (int s = 0; s < strings.count; ++s) {
            const TChordLineSet::Line& string = strings.lines[static_cast<size_t>(s)];
            POINT top{};
            POINT bottom{};
            image.TraceVerticalLine(GridRect(string.first, last.first, string.end, last.end), 0, top, bottom);
            // A string counts when it runs on at least half a fret space past the middle of the
            // last line.
            if (2 * (bottom.y - m) >= f) {
                ++over;
                overSum += bottom.y - m;
            }
        }
        const int b = strings.count + 1;
        // Nearly all strings have to agree. With six, b is 7 and 7 - 2 = 5 are needed; with four,
        // all four are.
        if (over > 0 && over >= b - ((b + 1) >> 2)) {
            const int shift = RoundedMean(overSum, over);
            frets.Append(last.first + shift, last.end + shift);
        }
    }

    // 5
    RegulariseLineSet(u, strings, h);
    RegulariseLineSet(u, frets, h);
    if (frets.count < 2 || strings.count < 2)
        return 0;
    // Each count has four bits in the shape.
    if (frets.count > GRID_MAX_COUNT || strings.count > GRID_MAX_COUNT)
        return 0;

    // 6: dots, the widest traced line of each string's fret spaces.
    int widthSum = 0;
    for (int s = 0; s < strings.count; ++s)
        widthSum += strings.lines[static_cast<size_t>(s)].end - strings.lines[static_cast<size_t>(s)].first;
    int meanWidth = RoundedMean(widthSum, strings.count);
    const int spacing = RoundedMean(strings.lines[static_cast<size_t>(strings.count - 1)].first - strings.lines[0].first,
                                    strings.count - 1);
    struct Trace {
        int width = 0;
        int left = 0;
        int right = 0;
    };
    // One slot for each string and fret space, k being the space above fret line k. Slot 0 and the
    // spaces skipped below keep a width of 0 and so do not pass as dots.
    std::vector<Trace> traces(static_cast<size_t>(strings.count * frets.count));
    const auto traceAt = [&](int s, int k) -> Trace& { return traces[static_cast<size_t>(s * frets.count + k)]; };
    for (int k = 1; k < frets.count; ++k) {
        const TChordLineSet::Line& upper = frets.lines[static_cast<size_t>(k - 1)];
        const TChordLineSet::Line& lower = frets.lines[static_cast<size_t>(k)];
        const int space = lower.first - upper.end;
        int bandTop = 0;
        int bandBottom = 0;
        if (space > 2 * u) {
            // The trimming keeps the fret lines themselves out of the trace. With u = 4, a space
            // from row 100 to 120 is trimmed by 5 to the band from 105 to 115.
            const int shrink = std::max((space + 2) >> 2, (u + 1) >> 1);
            bandTop = upper.end + shrink;
            bandBottom = lower.first - shrink;
        } else {
            if (space <= u && std::abs(lower.first - upper.first) <= 2 * u)
                continue;
            // A narrow space is measured from the outer edges of its two lines, as trimming the
            // space itself would leave little or nothing.
            const int shrink = std::max(u, (lower.end - upper.first + 2) >> 2);
            bandTop = upper.first + shrink;
            bandBottom = lower.end - shrink;
        }
        if (bandBottom <= bandTop)
            continue;
        for (int s = 0; s < strings.count; ++s) {
            const TChordLineSet::Line& string = strings.lines[static_cast<size_t>(s)];
            POINT left{};
            POINT right{};
            image.TraceHorizontalLine(GridRect(string.first, bandTop, string.end, bandBottom), 0, left, right);
            traceAt(s, k) = Trace{static_cast<int>(right.x - left.x), static_cast<int>(left.x), static_cast<int>(right.x)};
        }
    }
    {
        int sum = 0;
        int count = 0;
        for (const Trace& trace : traces) {
            // Traces clearly wider than a string but narrower than the string spacing are taken
            // for dots, and a third of their mean width may replace the string width. Widths of
            // 18, 20 and 22 give (120 + 9 + 1) / 2 = 65, and 65 / 9 is 7; a dot then needs more
            // than 12 columns.
            if (trace.width >= meanWidth + ((meanWidth + 1) >> 1) && trace.width < spacing) {
                sum += trace.width;
                ++count;
            }
        }
        if (count > 1)
            meanWidth = std::max(meanWidth, ((2 * sum + 3 * count + 1) >> 1) / (3 * count));
    }
    std::vector<int> stopped(static_cast<size_t>(strings.count), 0);
    for (int s = 0; s < strings.count; ++s) {
        const TChordLineSet::Line& string = strings.lines[static_cast<size_t>(s)];
        int widest = meanWidth + ((meanWidth + 1) >> 1) + 1;
        for (int k = 1; k < frets.count; ++k) {
            const Trace& trace = traceAt(s, k);
            // Each hit raises the mark to beat, so the widest trace of a string wins, and the
            // upper one on equal widths. A trace that reaches three quarters of the spacing past
            // the string on either side is left out.
            if (trace.width > widest && 4 * (string.first - trace.left) < 3 * spacing &&
                4 * (trace.right - string.end) < 3 * spacing) {
                widest = trace.width;
                stopped[static_cast<size_t>(s)] = k;
            }
        }
    }

    // 7: open strings, a ring above the nut.
    int gridTop = nut.first;
    std::vector<bool> open(static_cast<size_t>(strings.count), false);
    for (int s = 0; s < strings.count; ++s) {
        // A string with a dot is not open, so what stands above it is not looked at.
        if (stopped[static_cast<size_t>(s)] != 0)
            continue;
        const TChordLineSet::Line& string = strings.lines[static_cast<size_t>(s)];
        const TShortRect band = GridRect(std::max(0, string.first - u), std::max(0, nut.first - u - g),
                                         std::min(image.GetWidth(), string.end + u), nut.first);
        const int bandHeight = band.bottom - band.top;
        if (bandHeight <= 0)
            continue;
        std::vector<int16_t> bandRows(static_cast<size_t>(bandHeight), 0);
        image.GetRowProfile(band, nMin, nMax, nMean, bandRows.data(), image.m_pRowData);
        // Climbs from the nut through the rows with ink. More than a unit of them is a mark that
        // touches the nut, and the string counts as open without a ring being measured.
        int r = bandHeight - 1;
        while (r >= 0 && bandRows[static_cast<size_t>(r)] > 0)
            --r;
        if (bandHeight - 1 - r > u) {
            open[static_cast<size_t>(s)] = true;
            continue;
        }
        while (r >= 0 && bandRows[static_cast<size_t>(r)] == 0)
            --r;
        // The foot of the mark must not lie in the top quarter of the band. With g = 16 and u = 4
        // the full band has 20 rows, and r must be at least 5.
        if (r < 0 || r < (bandHeight + 2) >> 2)
            continue;
        const int p = band.top + r;
        const TStringRing ring =
            FindOpenStringRing(image, u, GridRect(band.left, p, band.right, p + 1), g);
        const auto& [top, innerTop, innerBottom, bottom] = ring.rows;
        const auto& [outerLeft, innerLeft, innerRight, outerRight] = ring.columns;
        // The edges must nest strictly; a search that met no hole has 32767 as its inner left and
        // fails. An inner string must lie wholly under its ring, while for the two outer strings
        // it is enough that the ring and the string share columns.
        const bool bRing = outerRight - outerLeft < g + (g >> 1) && bottom - top < g + (g >> 1) &&
                           outerLeft < innerLeft && innerLeft < innerRight && innerRight < outerRight && top < innerTop &&
                           innerTop < innerBottom && innerBottom < bottom && outerLeft < string.end &&
                           string.first < outerRight &&
                           (s == 0 || s == strings.count - 1 || (outerLeft <= string.first && string.end <= outerRight));
        if (bRing) {
            open[static_cast<size_t>(s)] = true;
            gridTop = std::min(gridTop, top);
        }
    }

    // 8, 9: the barre over the strings, then the shape.
    CGuitarChunkData chord{};
    for (int s = 0; s < strings.count && s < GRID_MAX_STATES; ++s) {
        const int k = stopped[static_cast<size_t>(s)];
        // The word stays 0 for a string with neither dot nor ring.
        chord.strings[s] = k != 0 ? static_cast<WORD>(GRID_STATE_PLAYED | k)
                                  : open[static_cast<size_t>(s)] ? GRID_STATE_PLAYED : WORD{0};
    }
    TShortRect barre = GridRect(strings.lines[0].first, std::max(0, nut.first - u - g - (g >> 1)),
                                strings.lines[static_cast<size_t>(strings.count - 1)].end,
                                nut.first <= u ? 0 : nut.first - u);
    // On a hit, barre has been narrowed to the arc itself, and the lookups below depend on that.
    if (FindBarre(image, u, barre, g) == 1) {
        const auto nearest = [&](auto edge, int x) {
            int best = 0;
            for (int s = 1; s < strings.count; ++s)
                if (std::abs(edge(strings.lines[static_cast<size_t>(s)]) - x) <
                    std::abs(edge(strings.lines[static_cast<size_t>(best)]) - x))
                    best = s;
            return best;
        };
        // The arc's left end is matched to the strings' right edges and its right end to their
        // left edges. An arc from string 0, stopped in the first space, to string 5 gives 0x11 |
        // 0x80 | 0x5000 = 0x5091.
        const int o = nearest([](const TChordLineSet::Line& line) { return line.end; }, barre.left);
        const int last = nearest([](const TChordLineSet::Line& line) { return line.first; }, barre.right) + 1;
        chord.strings[o] = static_cast<WORD>(chord.strings[o] | GRID_STATE_BARRE | ((last - 1) << 12));
    }
    // Six strings and five fret lines, the nut among them, give 6 * 16 + 5 = 101, or 0x65.
    chord.shape = static_cast<BYTE>(strings.count * 16 + frets.count);
    // The box now runs from the highest ring, or the nut, to the last fret line, and the caller
    // stores it in this form.
    grid = GridRect(strings.lines[0].first, gridTop, strings.lines[static_cast<size_t>(strings.count - 1)].end,
                    frets.lines[static_cast<size_t>(frets.count - 1)].end);
    recognizer.GetLocMgrs().m_guitarChord.Add(pBuilder->GetCursorStaffPageIndex(nCursor),
                                              CRect(grid.left, grid.top, grid.right, grid.bottom), chord);
    return 1;
}

} // namespace tv
