/*
 * Finds fretboard grids in the strip above a staff by looking for evenly spaced vertical lines. A
 * column profile of the strip gives runs of tall columns, these are cut into single lines, and
 * only then is each line traced for its top and length, which the grouping compares. Grouping
 * strikes out misfits in the shared line list without erasing them, so indices stay valid while
 * later groups no longer see those lines. A group with the right number of gaps goes to the
 * reader, which may change its box before it is stored.
 */
#include "Recognition/ChordDiagramLocator.h"

#include "Recognition/ChordDiagramReader.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/MeasureAreas.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/RecogList.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace tv {

namespace {

// The line list keeps at most this many entries (1,000 values of four).
constexpr int CHORD_LINE_LIMIT = 249;
// The distance classes of the gap estimate.
constexpr int CHORD_GAP_CLASSES = 20;

// The casts to 16 bits do not clamp, so callers must pass coordinates that fit.
TShortRect ChordRect(int left, int top, int right, int bottom)
{
    return TShortRect{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                      static_cast<int16_t>(bottom)};
}

// The x has to be set before GetStaffLinesAt, which works out the line positions for that column.
int ChordFirstLineAt(const TStaffRecord& staff, int x)
{
    TStaffKnot knot{};
    knot.x() = x;
    GetStaffLinesAt(&knot, &staff);
    return knot.lineY(0);
}

// Gives the list's size when no line is left; callers test for that before using the index.
int NextChordLine(const std::vector<TChordStringLine>& lines, int i)
{
    int j = i + 1;
    while (j < static_cast<int>(lines.size()) && lines[static_cast<size_t>(j)].IsRemoved())
        ++j;
    return j;
}

} // namespace

// Each run is replaced by the first single line found in it, and what lies to its right goes back
// into the list as a new run for the next round. Tops and lengths are set to 0 here and filled in
// later by tracing.
int SplitStringRuns(const CPageRecognizer& recognizer, int s, int nFirst, const TShortRect& search,
                    std::vector<TChordStringLine>& lines, const int16_t* pProfile)
{
    const int u = recognizer.GetUnit();
    const int d = 2 * s / 3;
    // Columns outside the search area count as 0, so the differences below may look past either
    // edge, and a line at the edge still gets its rise and fall.
    const auto c = [&](int x) { return x >= search.left && x < search.right ? int{pProfile[x - search.left]} : 0; };
    for (size_t e = static_cast<size_t>(nFirst); e < lines.size();) {
        const int runX = lines[e].x;
        const int runEnd = lines[e].x + lines[e].width;
        // The rise that starts the piece.
        int k = std::max<int>(runX - 2, search.left);
        // The rise is measured over two columns, so an edge spread over both still counts. With s
        // = 30, d is 20, and the counts 0, 0, 100 rise at the third column.
        while (k < runEnd && c(k) - c(k - 2) <= d)
            ++k;
        int start = k;
        int width = 0;
        int f = k;
        if (k < runEnd) {
            // When at least half of the rise came one column earlier, the line starts there.
            if (c(k) - c(k - 1) <= c(k - 1) - c(k - 2)) {
                start = k - 1;
                width = 1;
            }
            // The fall that ends it.
            int x = k + 1;
            while (x < search.right + 2 && c(x - 2) - c(x) <= d) {
                ++width;
                ++x;
            }
            // If the last step of the fall is the larger one, column x - 1 is still part of the
            // line. Counts 0, 0, 100, 100, 0 from column 10 on give start 12, x 14 and width 2.
            if (c(x - 1) - c(x) > c(x - 2) - c(x - 1))
                ++width;
            f = x;
            // The rest begins where the fall has levelled off, so the same edge is not scanned
            // twice.
            while (f + 1 < search.right && c(f) - c(f + 1) > d)
                ++f;
        }
        // The index stays as it is, since erasing moves the next run into this place.
        if (width == 0) {
            lines.erase(lines.begin() + static_cast<long>(e));
            continue;
        }
        // A piece wider than a line keeps its core around the peak.
        if (width > std::max(u, d >> 1)) {
            int peak = start;
            for (int x = start; x < start + width; ++x)
                if (c(x) > c(peak))
                    peak = x;
            const int b = c(peak);
            // An eighth of the peak, rounded: a peak of 100 keeps the adjoining columns that count
            // at least 87.
            const int tolerance = (b + 4) >> 3;
            int right = peak;
            while (right + 1 < start + width && std::abs(c(right + 1) - b) <= tolerance)
                ++right;
            if (right + 1 < start + width)
                ++right;
            int left = peak;
            while (left - 1 >= start && std::abs(c(left - 1) - b) <= tolerance)
                --left;
            if (left - 1 >= start)
                --left;
            start = left;
            width = right - left + 1;
            // A core that is too thin grows on both sides until its start reaches the start of the
            // run, and after that only to the right.
            const int least = std::max(2, (u + 1) >> 1);
            while (width < least) {
                if (start > runX) {
                    --start;
                    width += 2;
                } else {
                    ++width;
                }
            }
        }
        // The rest of the run, when the piece ends short of it, is scanned
        // next; a rest that would start no further right stays with it.
        lines[e] = TChordStringLine{start, width, 0, 0};
        // Because f must lie right of runX, each new run starts further right than the one it came
        // from, and the loop comes to an end.
        if (f + width < runEnd && f > runX && static_cast<int>(lines.size()) < CHORD_LINE_LIMIT)
            lines.insert(lines.begin() + static_cast<long>(e) + 1, TChordStringLine{f, runEnd - f, 0, 0});
        ++e;
    }
    return 1;
}

// Sorts the distances between line centres into classes of nearly equal values and picks the
// fullest. A distance across one line in between counts too when it is under one and a half s, so
// a stray line between two strings does not hide their true gap.
int EstimateStringGap(const CPageRecognizer& recognizer, const std::vector<TChordStringLine>& lines, int s, int nFirst)
{
    const int u = recognizer.GetUnit();
    struct Class {
        int value = 0;
        int count = 0;
    };
    std::vector<Class> classes;
    const auto join = [&classes, u](int e) {
        for (Class& c : classes) {
            // The first class within half a unit takes the distance, and its value moves to the
            // rounded mean. With u = 4, a class of 20 seen twice that meets 22 becomes (22 + 40 +
            // 1) / 3 = 21.
            if (std::abs(e - c.value) <= ((u + 1) >> 1)) {
                c.value = (e + c.count * c.value + (c.count + 1) / 2) / (c.count + 1);
                ++c.count;
                return;
            }
        }
        classes.push_back(Class{e, 1});
    };
    const auto centre = [](const TChordStringLine& line) { return line.x + (line.width + 1) / 2; };
    int k = 0;
    int before = -1;
    int i = nFirst < static_cast<int>(lines.size()) && lines[static_cast<size_t>(nFirst)].IsRemoved()
                ? NextChordLine(lines, nFirst)
                : nFirst;
    for (int j = NextChordLine(lines, i); j < static_cast<int>(lines.size());
         before = i, i = j, j = NextChordLine(lines, j)) {
        const int e = centre(lines[static_cast<size_t>(j)]) - centre(lines[static_cast<size_t>(i)]);
        // A distance beyond two s ends the count, so lines of a grid further right have no say in
        // this gap.
        if (e > 2 * s || static_cast<int>(classes.size()) >= CHORD_GAP_CLASSES)
            break;
        if (e > 0)
            join(e);
        if (before >= 0) {
            const int two = centre(lines[static_cast<size_t>(j)]) - centre(lines[static_cast<size_t>(before)]);
            if (2 * two < 3 * s) {
                join(two);
                ++k;
            }
        }
    }
    if (classes.empty())
        return 0;
    Class winner = classes.front();
    for (size_t c = 1; c < classes.size(); ++c) {
        const Class& other = classes[c];
        // A class wins with more hits at a value over two units, with equal hits at a larger value
        // if k is below that count, or with one hit less when the winner so far is narrower than
        // two units.
        if ((other.count > winner.count && other.value > 2 * u) ||
            (other.count == winner.count && other.value > winner.value && k < other.count) ||
            (other.count >= winner.count - 1 && winner.value < 2 * u && other.value > 2 * u))
            winner = other;
    }
    // A distance met only once is no evidence; the caller falls back on s when it gets 0.
    return winner.count >= 2 && winner.value >= 2 * u ? winner.value : 0;
}

// From each line still standing, a group grows to the right while c counts its gaps. Lines struck
// out on the way stay out even if the group fails. A failed group is tried again from the next
// line; after a complete one the search goes on behind its last line.
int GroupChordDiagrams(CPageRecognizer& recognizer, int nCursor, int s, std::vector<TChordStringLine>& lines,
                       TShortBoxList& grids, BYTE* const* ppBuffers)
{
    const int u = recognizer.GetUnit();
    const CRunLengthImage& image = recognizer.GetRuns();
    const TStaffTable* pTable = recognizer.GetStaffTable();
    if (pTable == nullptr)
        return 1;
    const TStaffRecord& staff = pTable->records[std::clamp(pTable->currentIndex(), 0, STAFF_TABLE_MAX_STAVES - 1)];
    const int gaps = RecogSettingInt(SETTING_FRETBOARD_STRINGS) - 1;
    const int n = static_cast<int>(lines.size());
    const auto line = [&lines](int i) -> TChordStringLine& { return lines[static_cast<size_t>(i)]; };
    std::vector<int16_t> profile;

    for (int i = 0; i < n;) {
        if (line(i).IsRemoved()) {
            ++i;
            continue;
        }
        int g = EstimateStringGap(recognizer, lines, s, i);
        // An estimate well over s gives way to s itself: with s = 20 the limit is 20 + 5 + 10 =
        // 35.
        if (g <= 0 || g > s + (s >> 2) + (s >> 1))
            g = s;
        int c = 0;
        int top = INT_MAX;
        int bottom = INT_MIN;
        int e = i;
        std::vector<int> members{i};
        int j = NextChordLine(lines, i);
        while (j < n) {
            // The pair test; a rejected line goes and the next one within
            // two gaps is tried.
            const auto passes = [&](int jj) {
                // A line much too close is out; one about a gap away, or two gaps and more, is in.
                // For distances between these, the two lines must share rows or, once two gaps are
                // counted, both keep within a unit of the rows covered so far.
                const TChordStringLine& a = line(e);
                const TChordStringLine& b = line(jj);
                const int dx = b.x - a.x;
                if (std::abs(dx - g) > std::max(g >> 1, u) && dx < g)
                    return false;
                if (dx >= 2 * g || std::abs(dx - g) < u)
                    return true;
                if (a.top < b.top + b.length && b.top < a.top + a.length)
                    return true;
                const int low = std::max(0, top - u);
                const int high = std::min(bottom + u, image.GetHeight());
                return c >= 2 && a.top >= low && b.top >= low && a.top + a.length <= high &&
                       b.top + b.length <= high;
            };
            while (j < n && !passes(j)) {
                line(j).Remove();
                j = NextChordLine(lines, j);
                if (j < n && line(j).x - line(e).x > 2 * g + 2 * u)
                    break;
            }
            if (j >= n)
                break;
            // A line that ends more than a unit above the top of the last one is too high to be
            // its neighbour.
            if (c >= 2 && line(j).top + line(j).length < line(e).top - u) {
                line(j).Remove();
                j = NextChordLine(lines, j);
                continue;
            }
            const int after = NextChordLine(lines, j);
            if (after < n) {
                const int expected = line(e).x + g;
                const int dj = std::abs(line(j).x - expected);
                const int dn = std::abs(line(after).x - expected);
                const int lengthJ = std::abs(line(j).length - line(e).length);
                const int lengthN = std::abs(line(after).length - line(e).length);
                // If the following line lies close to the expected place and beats this one in
                // position or in likeness of length, this one is struck out. With g = 20 and u =
                // 4, close means within 7 columns.
                if (dn < std::min(2 * u, g >> 1) && (dn < dj || lengthN < lengthJ)) {
                    line(j).Remove();
                    j = after;
                    continue;
                }
            }
            const int dx = line(j).x - line(e).x;
            int step = 1;
            // A distance of two gaps stands for a string that was not found and counts as two:
            // with g = 20 and u = 4, distances from 36 to 44.
            if (c < 4 && std::abs(dx - 2 * g) <= u) {
                step = 2;
            } else {
                if ((c == gaps || c == 0) && dx - g > std::max((g + 1) / 3, u))
                    break;
                if (c >= 5 && std::abs(dx - g) > std::max((g + 2) / 4, u))
                    break;
                // A line past two gaps never belongs to the grid.
                if (dx > 2 * g + u)
                    break;
            }
            // From the sixth gap on, fret lines have to cross the space between the two lines. In
            // a space of 15 columns, five without ink end the group, as 10 >> 1 is 5; four do so
            // only if the distance is off as well.
            if (c + step >= 6) {
                const int left = line(e).x + line(e).width;
                const int w = line(j).x - left;
                if (w <= std::min(2 * g / 3, g - u) || w <= 0)
                    break;
                const int boxTop = std::min(line(e).top, line(j).top);
                const int boxBottom =
                    std::max(line(e).top + line(e).length, line(j).top + line(j).length);
                profile.assign(static_cast<size_t>(w), 0);
                int nMin = 0;
                int nMax = 0;
                int nMean = 0;
                image.GetColumnProfile(ChordRect(left, boxTop, line(j).x, boxBottom), nMin, nMax, nMean,
                                       profile.data(), image.m_pColumnData);
                const int empty = static_cast<int>(std::count(profile.begin(), profile.end(), int16_t{0}));
                if (empty >= ((w - empty) >> 1) || (empty > 0 && std::abs(dx - g) >= ((u + 1) >> 2)))
                    break;
            }
            c += step;
            // These take in the line before the newest one, so they hold no real rows until a
            // first gap is accepted.
            top = std::min(top, line(e).top);
            bottom = std::max(bottom, line(e).top + line(e).length);
            e = j;
            members.push_back(j);
            j = NextChordLine(lines, j);
        }

        // Only an exact count passes. With six strings set, a group that ran on to a sixth gap
        // fails here and is tried again from its second line.
        if (c != gaps) {
            i = NextChordLine(lines, i);
            continue;
        }
        std::erase_if(members, [&](int m) { return line(m).IsRemoved(); });
        const TChordStringLine& first = line(members.front());
        const TChordStringLine& last = line(members.back());
        int gridTop = INT_MAX;
        int gridBottom = INT_MIN;
        for (int m : members) {
            gridTop = std::min(gridTop, line(m).top);
            gridBottom = std::max(gridBottom, line(m).top + line(m).length);
        }
        // Ends the box one and a half units above the staff, six rows with u = 4, so that staff
        // lines are not read as fret lines.
        gridBottom = std::min(gridBottom, ChordFirstLineAt(staff, first.x) - (u >> 1) - u);
        TShortRect grid = ChordRect(first.x, gridTop, last.x + last.width, gridBottom);
        // The reader writes the final box back into grid, so the entry is made only after it.
        // Value 0 of the list is its end index and moves on by four for each box.
        if (ReadChordDiagram(recognizer, nCursor, grid, g, ppBuffers) != 0 && grids.End() + 4 <= SHORT_BOX_LIST_LIMIT) {
            int16_t* pEntry = grids.EntryAt(grids.End());
            pEntry[0] = grid.left;
            pEntry[1] = grid.top;
            pEntry[2] = grid.right;
            pEntry[3] = grid.bottom;
            grids.v[0] = static_cast<int16_t>(grids.End() + 4);
        }
        i = NextChordLine(lines, members.back());
    }
    return 1;
}

// Returns 1 on every path, so the result does not tell whether a grid was found.
int FindChordDiagrams(CPageRecognizer& recognizer, int nCursor, const TStaffNeighbours& neighbours,
                      BYTE* const* ppBuffers, const TMeasureAreas& areas)
{
    const TStaffTable* pTable = recognizer.GetStaffTable();
    if (pTable == nullptr || neighbours.current < 0 || neighbours.current >= STAFF_TABLE_MAX_STAVES)
        return 1;
    const CRunLengthImage& image = recognizer.GetRuns();
    const int u = recognizer.GetUnit();
    const TStaffRecord& staff = pTable->records[neighbours.current];
    const int s = staff.lineSpacing();

    // 1: from above the staff's area down to a unit over its top line.
    TStaffKnot atLeft{};
    TStaffKnot atRight{};
    const int left = staff.leftX();
    const int right = std::min(image.GetWidth(), staff.rightX() + s);
    atLeft.x() = left;
    atRight.x() = right;
    GetStaffLinesAt(&atLeft, &staff);
    GetStaffLinesAt(&atRight, &staff);
    int bottom = ((atLeft.lineY(0) + atRight.lineY(0)) >> 1) - u;
    // Reaches up at least two staff heights where the page allows it. Top lines at 300 and 304
    // with u = 4 give a bottom of 298, and a staff 80 high then puts the top at 138 or higher.
    int top = std::max(0, std::min<int>(areas.m_above.top, bottom - 2 * (atLeft.bottomLineY() - atLeft.lineY(0))));
    if (neighbours.previous >= 0 && neighbours.previous < STAFF_TABLE_MAX_STAVES) {
        const TStaffRecord& previous = pTable->records[neighbours.previous];
        const TStaffKnot& last = previous.knots[std::clamp(previous.knotCount(), 1, STAFF_RECORD_MAX_KNOTS) - 1];
        // Both ends of the previous staff are taken, so a sloping one does not reach into the
        // strip at either end.
        top = std::max({top, previous.knots[0].bottomLineY(), last.bottomLineY()});
    }
    if (bottom <= top || right <= left)
        return 1;
    TShortRect search = ChordRect(left, top, right, bottom);

    // 2, 3: the runs of tall columns, cut into single lines.
    auto* pProfile = reinterpret_cast<int16_t*>(ppBuffers[4]);
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    image.GetColumnProfile(search, nMin, nMax, nMean, pProfile, image.m_pColumnData);
    std::vector<TChordStringLine> lines;
    // With s = 20 a column needs 45 rows of ink to be part of a string.
    const int threshold = 2 * s + (s >> 2);
    for (int x = left; x < right && static_cast<int>(lines.size()) < CHORD_LINE_LIMIT;) {
        if (pProfile[x - left] < threshold) {
            ++x;
            continue;
        }
        int end = x;
        while (end < right && pProfile[end - left] >= threshold)
            ++end;
        lines.push_back(TChordStringLine{x, end - x, 0, 0});
        x = end;
    }
    SplitStringRuns(recognizer, s, 0, search, lines, pProfile);
    // The bottom so far came from the mean of both ends. Tracing needs the higher end, or a line
    // could be followed into a sloping staff.
    search.bottom = static_cast<int16_t>(std::min<int>(search.bottom, std::min(atLeft.lineY(0), atRight.lineY(0)) - u));

    // 4: each line traced and widened over its dark columns.
    std::vector<int16_t> columns;
    for (TChordStringLine& line : lines) {
        POINT upper{};
        POINT lower{};
        image.TraceVerticalLine(ChordRect(line.x, search.top, line.x + line.width, search.bottom), u, upper, lower);
        line.top = upper.y;
        line.length = lower.y - upper.y;
        const TShortRect box =
            ChordRect(std::max(0, line.x - 4 * u), std::max(0, line.top - (u >> 1)),
                      std::min(image.GetWidth(), line.x + line.width + 4 * u),
                      std::min(image.GetHeight(), line.top + line.length + (u >> 1)));
        if (IsShortRectEmpty(box))
            continue;
        columns.assign(static_cast<size_t>(box.right - box.left), 0);
        image.GetColumnProfile(box, nMin, nMax, nMean, columns.data(), image.m_pColumnData);
        // Columns within about a sixteenth of the highest count join the line: at 80 the limit is
        // 75, so 76 is enough. The box holds this to four units on each side.
        const int limit = nMax - ((nMax + 8) >> 4);
        const auto dark = [&](int x) { return x >= box.left && x < box.right && columns[static_cast<size_t>(x - box.left)] > limit; };
        while (dark(line.x - 1)) {
            --line.x;
            ++line.width;
        }
        while (dark(line.x + line.width))
            ++line.width;
    }

    // 5, 6
    if (RecogSettingBool(SETTING_SUPPRESS_CHORD_SYMBOLS))
        return 1;
    TShortBoxList grids{reinterpret_cast<int16_t*>(ppBuffers[6])};
    // Entries start at value 4, so a smaller end index means a list not yet set up.
    if (grids.End() < 4)
        grids.Clear();
    GroupChordDiagrams(recognizer, nCursor, s, lines, grids, ppBuffers);
    for (int index = grids.End() - 4; index >= 4; index -= 4) {
        const int16_t* pEntry = grids.EntryAt(index);
        recognizer.GetLocMgrs().AddGuitarGrid(-1, CRect(pEntry[0], pEntry[1], pEntry[2], pEntry[3]));
    }
    return 1;
}

} // namespace tv
