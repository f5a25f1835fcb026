// The classic finder's staff assembly: groups of line candidates one
// spacing apart become staves, their lines followed to common ends and
// written into the staff table.

#include "Recognition/PageRecognizer.h"

#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tv {

namespace {

// Slope in 1/1024 of a rise over a run.
int AssemblySlope(int dy, int dx)
{
    // Two points in the same column count as level, which also keeps the division below from
    // dividing by zero.
    if (dx == 0)
        return 0;
    // The scaling by 65536 comes before the division to keep the fraction, and the shift takes it
    // down to 1/1024. A rise of 3 over a run of 300 gives 196608 / 300 = 655, shifted to 10.
    return (dy * 65536 / dx) >> 6;
}

int CandidateSlope(const TLineCandidate& c)
{
    return AssemblySlope(c.rightY - c.leftY, c.rightX - c.leftX);
}

// The vertical shift of a slope over a horizontal distance, rounded away from zero.
int SlopeShift(int dx, int slope)
{
    // dx is twice the real distance, because the caller passes the difference of two sums of
    // stretch ends. That is why the shift below is 11 and not 10: a dx of 400 (middles 200 apart)
    // at slope 10 gives (4000 + 1024) >> 11 = 2 rows.
    const int product = dx * slope;
    return (product + (product < 0 ? -1024 : 1024)) >> 11;
}

} // namespace

// Turns a candidate into a line of four points: the left end, the two ends of the centre stretch
// on the candidate's row, and the right end. The index is the candidate's place in the list, or -1
// for a line that was traced or copied rather than listed.
void CPageRecognizer::SetGroupLineFromCandidate(TGroupLine& line, const TLineCandidate& c, int index) const
{
    std::memset(&line, 0, sizeof(line));
    // first and end are positions in the array s, with end one past the last. A point takes two
    // shorts, so eight shorts make four points. The room before GROUP_LINE_FIRST_POINT lets
    // ExtendLineEnds put points in front.
    line.first() = GROUP_LINE_FIRST_POINT;
    line.end() = GROUP_LINE_FIRST_POINT + 8;
    line.candidate() = static_cast<int16_t>(index);
    line.slope() = static_cast<int16_t>(CandidateSlope(c));
    int left = c.leftX;
    int right = c.rightX;
    // An end that never left the centre stretch is pushed out for the end
    // following to pull back; one inside the stretch is where the line's
    // ink ends.
    if (left >= c.stretchLeft - sixth / 2 && left <= c.stretchLeft)
        left = std::max(left - sixth, 0);
    // The same on the right. With a sixth of 200 and the stretch ending at 1400, an end from 1400
    // to 1500 moves out by 200, but not past the page.
    if (right <= c.stretchRight + sixth / 2 && right >= c.stretchRight)
        right = std::min(right + sixth, static_cast<int>(bitmap.width));
    const int16_t points[8] = {static_cast<int16_t>(left), c.leftY, c.stretchLeft, c.row,
                               c.stretchRight, c.row, static_cast<int16_t>(right), c.rightY};
    std::memcpy(line.s + GROUP_LINE_FIRST_POINT, points, sizeof(points));
}

// Looks for one line in a window of rows, going down from fromRow, and takes the first hit. The
// band searched is centred on the page and reaches one sixth to either side. GroupStaffLines uses
// it to fill in lines that the candidate list lacks.
bool CPageRecognizer::TraceGroupLine(int fromRow, int rows, TLineCandidate& found)
{
    const int height = bitmap.height;
    if (fromRow < 0)
        fromRow = 0;
    const TRunRecord* pCursor = runs.GetRowRecord(fromRow, runs.m_pRowData);
    if (pCursor == nullptr)
        return false;
    int cursorRow = fromRow;
    TLineCandidateList scratch{};
    for (int row = fromRow; row < fromRow + rows && row < height; ++row) {
        // The count is reset for every row so that a hit lands in scratch[1]. A negative result
        // from the trace is a failure, not a miss, and ends the search.
        scratch.header.count = 0;
        if (TraceLineCandidate(row, pCursor, cursorRow, scratch, sixth, bitmap.width / 2 - sixth) < 0)
            return false;
        if (scratch.header.count > 0) {
            found = scratch[1];
            return true;
        }
    }
    return false;
}

// Builds a group from candidate c downwards and returns how many list positions it covers, or 0
// when no staff starts there. The candidates are read from pLongRuns, while AssembleStaves counts
// them in the list it was given, so both must be the same list.
int CPageRecognizer::GroupStaffLines(int c, TStaffGroup& group)
{
    TLineCandidateList& list = *pLongRuns;
    const int n = list.CandidateCount();
    if (c + 1 > n)
        return 0;
    // w and limit are the smallest and largest line distance accepted. With spacing 20, w 16 and
    // 300 dpi, limit is the larger of 20 + 4 and 32 + 4, so 36.
    int w = list.header.smallerSpacing != 0 ? list.header.smallerSpacing : list.header.mergeSpacing;
    int limit = std::max(list.header.spacing + std::max(3, dpi >> 6), 2 * w + (dpi >> 6));

    // The usual gap below this candidate.
    struct Gap {
        int value;
        int count;
    };
    std::vector<Gap> gaps;
    int lastGap = 0;
    // Gaps that agree within one unit are counted together. The search ends at five gaps of one
    // size, at twenty different sizes, or after a gap of twice the limit, which already belongs to
    // the space below the staff.
    for (int i = c + 1; i <= n && gaps.size() < 20 && lastGap < 2 * limit; ++i) {
        lastGap = list[i].leftY - list[i - 1].leftY;
        auto it = std::find_if(gaps.begin(), gaps.end(),
                               [&](const Gap& g) { return std::abs(g.value - lastGap) <= unit; });
        if (it == gaps.end()) {
            gaps.push_back({lastGap, 1});
            continue;
        }
        const int k = ++it->count;
        // A running mean with rounding: a value of 20 from two gaps and a third gap of 23 give (40
        // + 2 + 23) / 3 = 21.
        it->value = ((k - 1) * it->value + (k + 1) / 2 + lastGap) / k;
        if (k >= 5)
            break;
    }
    const auto most = std::max_element(gaps.begin(), gaps.end(),
                                       [](const Gap& a, const Gap& b) { return a.count < b.count; });
    // Four like gaps are what five lines make, so from there on the measured gap is trusted to
    // tighten the range. It can raise w and lower limit but not widen them: a gap of 20 with unit
    // 3 turns the range 12 to 36 into 17 to 23.
    if (most != gaps.end() && most->count > 3) {
        w = std::max(w, most->value - unit);
        if (most->value + unit <= limit)
            limit = most->value + unit;
    }

    const TLineCandidate& c0 = list[c];
    const TLineCandidate& c1 = list[c + 1];
    const int s0 = CandidateSlope(c0);
    const int s1 = CandidateSlope(c1);
    // A slope of 63/1024 is about 3.5 degrees; steeper candidates are not taken as staff lines.
    if (std::abs(s0) > 63 || std::abs(s1) > 63)
        return 0;
    // Lines whose ends lie far apart were measured over different columns, so their slopes may
    // differ by twice as much.
    const bool bFarApart = std::abs(c0.leftX - c1.leftX) > 4 * sixth || std::abs(c0.rightX - c1.rightX) > 4 * sixth;
    if (std::abs(s0 - s1) > (bFarApart ? 8 : 4))
        return 0;
    const int slope = (s0 + s1) / 2;
    // Row distance as if both lines were measured at the same column. Without the correction, two
    // lines of a skewed staff whose stretches lie at different columns would seem too close or too
    // far apart.
    auto correctedDistance = [&](const TLineCandidate& upper, const TLineCandidate& lower) {
        const int shift = (lower.stretchLeft + lower.stretchRight) - (upper.stretchLeft + upper.stretchRight);
        return lower.row - SlopeShift(shift, slope) - upper.row;
    };
    const int reference = correctedDistance(c0, c1);
    if (reference < w || reference > limit + (unit + 2) / 4)
        return 0;

    // The first two lines go into entries 4 and 5, which leaves entries 1 to 3 free for lines
    // found above them later.
    std::memset(&group, 0, sizeof(group));
    SetGroupLineFromCandidate(group.entries[4], c0, c);
    SetGroupLineFromCandidate(group.entries[5], c1, c + 1);
    int end = 6;
    int b = reference;
    int lastUsed = c + 1;
    TLineCandidate last = c1;
    auto addLine = [&](const TLineCandidate& line, int index) {
        SetGroupLineFromCandidate(group.entries[end++], line, index);
        last = line;
    };
    for (int j = c + 2; j <= n && end < 14; ++j) {
        const TLineCandidate& next = list[j];
        const int nextSlope = CandidateSlope(next);
        // The next candidate may lie up to two spacings and a quarter of w below the last line, so
        // one missing line can be bridged but not two.
        if (next.row > last.row + w / 4 + 2 * b || std::abs(nextSlope) > 63)
            break;
        const int d = correctedDistance(last, next);
        const int plain = next.row - last.row;
        // The regular case. The spacing b is averaged with each accepted distance, so it follows
        // the staff's true spacing instead of staying at the first gap.
        if (std::abs(nextSlope - slope) < 16 && std::abs(d - b) <= w / 4 + 1) {
            addLine(next, j);
            b = (b + d) / 2;
            lastUsed = j;
        } else if (std::abs(d - 2 * b) > w / 4 + 2) {
            // Neither one nor two spacings after correction: the slope may be off, so the plain
            // row distance gets a chance. A candidate that fails here too is skipped, and the
            // search goes on from the same last line.
            if (std::abs(plain - b) <= w / 2 + 1) {
                addLine(next, j);
                b = (b + d) / 2;
                lastUsed = j;
            }
        } else {
            // A line is missing in between: look for it.
            TLineCandidate traced{};
            // The window is centred one spacing below the last line: with b 20, w 16 and the last
            // line on row 500, it covers rows 516 to 524.
            if (TraceGroupLine(last.row + b - w / 4, w / 2 + 1, traced)) {
                addLine(traced, -1);
                // The traced line may have taken the last free entry, so the limit is tested
                // again.
                if (end < 14)
                    addLine(next, j);
                // Here d spans two gaps, so b + d holds three spacings: 20 and 41 give 20.
                b = (b + d) / 3;
                lastUsed = j;
            } else if (d - b <= w / 2 + 1) {
                addLine(next, j);
                b = (b + d) / 2;
                lastUsed = j;
            }
        }
    }
    // No line joined the first two, and two lines are no staff.
    if (end == 6)
        return 0;

    // Up to three lines are sought above the first, one spacing at a time, ending at the first
    // miss or at the page's top margin. This matters when c was not the staff's top line because
    // that line gave no candidate.
    int first = 4;
    for (int k = 0; k < 3; ++k) {
        const int row = group.entries[first].Y(1) - w / 4 - b;
        TLineCandidate traced{};
        if (row < unit || !TraceGroupLine(row, w / 2 + 2, traced))
            break;
        SetGroupLineFromCandidate(group.entries[--first], traced, -1);
    }
    // The same downwards, until entries 4 to 10 are filled. Together with the three above, the
    // group may have more lines than a staff; TrimStaffGroup chooses among them.
    while (end <= 10) {
        const int row = group.entries[end - 1].Y(1) + b - w / 4;
        TLineCandidate traced{};
        if (row + w + 4 > bitmap.height || !TraceGroupLine(row, w / 2 + 2, traced))
            break;
        SetGroupLineFromCandidate(group.entries[end++], traced, -1);
    }
    group.firstLine() = static_cast<int16_t>(first);
    group.endLine() = static_cast<int16_t>(end);
    group.spacing() = static_cast<int16_t>(b);
    // Counts list positions from c to the last one used, skipped strays included, so that the
    // caller can go on behind them. Traced lines do not count: fewer than three positions means no
    // staff.
    const int used = lastUsed - c + 1;
    return used < 3 ? 0 : used;
}

// Sorts the line ends of one side into two clusters, the outermost at 0 to 2 and the next one
// inwards at 4 to 6. Both hold the x of their first member, the number of ends and the last entry
// that joined. With unit 3 (tolerance 3), left ends at 100, 101, 90 and 100 give 90 with one end
// and 100 with three.
void CPageRecognizer::FindEndClusters(TStaffGroup& group, int side) const
{
    const int tolerance = (unit + 1) / 2 + 1;
    // Outward is smaller x on the left.
    auto outward = [side](int a, int b) { return side == 0 ? b - a : a - b; };
    int16_t* cluster = group.Clusters(side);
    std::fill(cluster, cluster + 7, int16_t{0});
    bool bSecond = false;
    for (int e = group.firstLine(); e < group.endLine(); ++e) {
        const TGroupLine& line = group.entries[e];
        const int x = side == 0 ? line.X(0) : line.LastX();
        if (e == group.firstLine()) {
            cluster[0] = static_cast<int16_t>(x);
            cluster[1] = 1;
            cluster[2] = static_cast<int16_t>(e);
            continue;
        }
        const int beyond = outward(x, cluster[0]);
        if (std::abs(beyond) <= tolerance) {
            ++cluster[1];
            cluster[2] = static_cast<int16_t>(e);
        } else if (beyond > tolerance) {
            // An end farther out starts a new outermost cluster. The former one moves to second
            // place, and what stood there is dropped.
            std::copy(cluster, cluster + 3, cluster + 4);
            cluster[0] = static_cast<int16_t>(x);
            cluster[1] = 1;
            cluster[2] = static_cast<int16_t>(e);
            bSecond = true;
        } else if (bSecond && std::abs(x - cluster[4]) <= tolerance) {
            ++cluster[5];
            // An end between the two clusters replaces the second; one still farther in than the
            // second is left out.
            cluster[6] = static_cast<int16_t>(e);
        } else if (!bSecond || outward(x, cluster[4]) > tolerance) {
            cluster[4] = static_cast<int16_t>(x);
            cluster[5] = 1;
            cluster[6] = static_cast<int16_t>(e);
            bSecond = true;
        }
    }
}

// Cuts the group to five lines and, when asked, fills it up again towards seven with copies one
// spacing outside. Those copies let the following of the ends show which outer lines have ink; a
// second call without copies then cuts back to five.
int CPageRecognizer::TrimStaffGroup(TStaffGroup& group, bool bAddOuterLines) const
{
    while (group.LineCount() > 5) {
        // The sign tells the side: negative drops the top line, positive the bottom one. Length
        // decides only once neither outer line is a misfit.
        if (const int misfit = FindMisfitOuterLine(group); misfit != 0) {
            if (misfit < 0)
                ++group.firstLine();
            else
                --group.endLine();
            continue;
        }
        const int top = group.entries[group.firstLine()].Length();
        const int bottom = group.entries[group.endLine() - 1].Length();
        // With more than seven lines, equally long outer lines go together, which still leaves at
        // least six. With six or seven the bottom one goes.
        if (top == bottom && group.LineCount() > 7) {
            ++group.firstLine();
            --group.endLine();
        } else if (top < bottom) {
            ++group.firstLine();
        } else {
            --group.endLine();
        }
    }
    if (!bAddOuterLines)
        return group.LineCount();

    const int s = group.spacing();
    const int width = bitmap.width;
    // Copies a line dy rows away as four points, repeating the last point if the source has fewer.
    // The index -1 marks it as no listed candidate.
    auto copyLine = [&](const TGroupLine& from, TGroupLine& to, int dy) {
        std::memset(&to, 0, sizeof(to));
        to.first() = GROUP_LINE_FIRST_POINT;
        to.end() = GROUP_LINE_FIRST_POINT + 8;
        to.candidate() = -1;
        to.slope() = from.s[3];
        for (int p = 0; p < 4; ++p) {
            to.X(p) = from.X(std::min(p, from.PointCount() - 1));
            to.Y(p) = static_cast<int16_t>(from.Y(std::min(p, from.PointCount() - 1)) + dy);
        }
        int lo = to.Y(0);
        int hi = lo;
        for (int p = 1; p < 4; ++p) {
            lo = std::min<int>(lo, to.Y(p));
            hi = std::max<int>(hi, to.Y(p));
        }
        // A flat copy shrinks to a stub four spacings wide, so that its length comes from ink that
        // StepLineEnd finds and not from its neighbour. With spacing 20 and centre 1200 the points
        // are 1160, 1180, 1220 and 1240.
        if (hi - lo <= unit) {
            // Around the middle of the band the line was found in: the
            // page's centre, or a band beside it for a side staff.
            const int centre = from.PointCount() >= 3 ? (from.X(1) + from.X(2)) / 2 : width / 2;
            const int xs[4] = {centre - 2 * s, centre - s, centre + s, centre + 2 * s};
            for (int p = 0; p < 4; ++p)
                to.X(p) = static_cast<int16_t>(xs[p]);
        } else {
            // A sloping copy keeps its inner points, and its ends are drawn in to one unit beyond
            // them, for the same reason.
            to.Y(0) = to.Y(1);
            to.X(0) = static_cast<int16_t>(to.X(1) - unit);
            to.Y(3) = to.Y(2);
            to.X(3) = static_cast<int16_t>(to.X(2) + unit);
        }
    };
    // Lines that could not be added above at the record's top count as if
    // they had been, so the group can still reach seven.
    int counted = group.LineCount();
    while (counted < 7) {
        const int before = counted;
        const int top = group.firstLine();
        if (top <= 1) {
            ++counted;
        } else if (group.entries[top].Y(1) > unit + s) {
            copyLine(group.entries[top], group.entries[top - 1], -s);
            --group.firstLine();
            ++counted;
        }
        const int bottom = group.endLine() - 1;
        // The limit on bottom keeps the copy within entry 12.
        if (counted < 7 && group.entries[bottom].Y(1) + s < bitmap.height - unit && bottom < 12) {
            copyLine(group.entries[bottom], group.entries[bottom + 1], s);
            ++group.endLine();
            ++counted;
        }
        // A page barely taller than the staff has no room either way.
        if (counted == before)
            break;
    }
    return group.LineCount();
}

// Looks for the next place outwards that a line's end can move to, and leaves the line itself
// unchanged. It climbs from the end's row once upwards and once downwards, then picks the result
// that fits the line's direction. The line needs at least two points.
bool CPageRecognizer::StepLineEnd(const TGroupLine& line, int side, int& x, int& y) const
{
    const bool bRight = side == 1;
    const int outward = bRight ? 1 : -1;
    const int x0 = bRight ? line.LastX() : line.X(0);
    const int y0 = bRight ? line.LastY() : line.Y(0);
    const int width = bitmap.width;
    const int reach = dpi >> 6;
    // Tests the run at one column: it must be longer than the minimum and reach more than `reach`
    // columns past the current end. Since each hit moves the end outwards by more than that, the
    // loop below comes to an end.
    auto farEndOf = [&](const TRunRecord* pRow, int at, int minimum, bool bBridged, int current, int& farEnd) {
        if (at < 0 || at >= width)
            return false;
        int start = 0;
        int end = 0;
        if (bBridged) {
            const int length = GetBridgedRunAt(pRow, at, end);
            start = end - length;
            if (length <= minimum)
                return false;
        } else if (CRunLengthImage::FindRunInRecord(pRow, at, width, start, end) != RUN_BLACK ||
                   end - start <= minimum) {
            return false;
        }
        farEnd = bRight ? end : start;
        return bRight ? end > current + reach : start < current - reach;
    };
    // At 300 dpi this is 9 - 2 = 7 rows beyond the end's own row.
    const int rows = (dpi >> 5) - (dpi >> 7);
    int found[2][2];
    for (int pass = 0; pass < 2; ++pass) {
        const int step = pass == 0 ? -1 : 1;
        int endX = x0;
        int endY = y0;
        // endX is carried from row to row, so a slanting line is followed like a stair: along one
        // row as far as it goes, then on from there in the next.
        for (int k = 0, row = y0; k <= rows && row >= 0 && row < bitmap.height; ++k, row += step) {
            const TRunRecord* pRow = runs.GetRowRecord(row, runs.m_pRowData);
            for (;;) {
                int farEnd = 0;
                // The first probe, two columns inside the end, follows unbroken ink. The others
                // jump ahead by an eighth of a sixth, half a sixth and a whole sixth to cross
                // breaks; the farthest jump asks for the longest run.
                if (farEndOf(pRow, endX - 2 * outward, reach, false, endX, farEnd) ||
                    farEndOf(pRow, endX + outward * (sixth / 8), sixth / 2, true, endX, farEnd) ||
                    farEndOf(pRow, endX + outward * (sixth / 2), sixth / 2, true, endX, farEnd) ||
                    farEndOf(pRow, endX + outward * sixth, sixth, true, endX, farEnd)) {
                    endX = farEnd;
                    endY = row;
                    continue;
                }
                break;
            }
        }
        found[pass][0] = endX;
        found[pass][1] = endY;
    }
    // The line's last segment, from its end inwards.
    const int n = line.PointCount();
    const int innerX = bRight ? line.X(n - 2) : line.X(1);
    const int innerY = bRight ? line.Y(n - 2) : line.Y(1);
    const int segment = AssemblySlope(y0 - innerY, x0 - innerX);
    // The step must keep the slope of the last segment within 15/1024, or within 62/1024 if it is
    // longer than two sixths. A move of no more than one unit gets 4095, since a slope over so few
    // columns means nothing, and so fails.
    auto acceptable = [&](const int* p) {
        const int dx = p[0] - x0;
        const int slope = std::abs(dx) <= unit ? 4095 : AssemblySlope(p[1] - y0, dx);
        const int difference = std::abs(slope - segment);
        return difference < 15 || (difference <= 62 && std::abs(dx) > 2 * sixth);
    };
    const bool up = acceptable(found[0]);
    const bool down = acceptable(found[1]);
    // Multiplying by the direction makes the larger value the one farther out on both sides. If
    // both results fit, the farther wins; if one fits, it must also be the farther.
    const int reachUp = outward * found[0][0];
    const int reachDown = outward * found[1][0];
    const int* best = nullptr;
    if (up && down)
        best = reachUp > reachDown ? found[0] : found[1];
    else if (up && reachUp > reachDown)
        best = found[0];
    else if (down && reachDown > reachUp)
        best = found[1];
    if (best == nullptr)
        return false;
    x = best[0];
    y = best[1];
    return true;
}

// Moves each line's end outwards in up to nine steps, storing every step before the next is
// sought, since StepLineEnd starts from the stored end and last segment.
void CPageRecognizer::ExtendLineEnds(TStaffGroup& group, int side) const
{
    const int margin = dpi / 64 + dpi / 128;
    for (int e = group.firstLine(); e < group.endLine(); ++e) {
        TGroupLine& line = group.entries[e];
        if (side == 0 && line.X(0) <= margin)
            continue;
        for (int step = 0; step < 9; ++step) {
            int x = 0;
            int y = 0;
            if (!StepLineEnd(line, side, x, y))
                break;
            if (side == 1) {
                // On the right, a step of at least one unit is kept as a new point while there is
                // room, so bends survive. Smaller steps, or steps in a full line, move the last
                // point.
                if (x - line.LastX() >= unit && line.end() < GROUP_LINE_SHORTS) {
                    line.s[line.end()] = static_cast<int16_t>(x);
                    line.s[line.end() + 1] = static_cast<int16_t>(y);
                    line.end() = static_cast<int16_t>(line.end() + 2);
                } else {
                    line.s[line.end() - 2] = static_cast<int16_t>(x);
                    line.s[line.end() - 1] = static_cast<int16_t>(y);
                }
                continue;
            }
            bool bNewPoint = line.X(0) - x > sixth && line.PointCount() > 2 && line.first() > 4;
            if (bNewPoint) {
                // Keep the old end as a knee only when the line bends there.
                const double m1 = double(line.Y(1) - line.Y(0)) / std::max(1, line.X(1) - line.X(0));
                const double m2 = double(line.Y(0) - y) / std::max(1, line.X(1) - x);
                bNewPoint = std::abs(m1) > std::abs(m1 - m2);
            }
            // Lowering first turns the old end into point 1, and the assignments below then fill
            // the new point 0. Without it they overwrite the old end.
            if (bNewPoint)
                line.first() = static_cast<int16_t>(line.first() - 2);
            line.X(0) = static_cast<int16_t>(x);
            line.Y(0) = static_cast<int16_t>(y);
        }
    }
}

// Finds a line's band of rows near an expected place in a row profile, returning its height, or 0
// when there is none. The threshold starts just under the maximum and falls by half a spacing a
// round, so strong rows are found before weak ones. With maximum 150, s 20, unit 3 and floor 40 it
// runs 144, 134 and so on down to 54.
int CPageRecognizer::FindProfileBand(const int16_t* profile, int rows, int expected, int s, int maximum, int floor,
                                     int& first, int& strength) const
{
    first = 0;
    strength = 0;
    int t = maximum - std::max(4, 2 * unit);
    // expected is the top of a window one spacing high; the search starts in its middle.
    const int centre = expected + (s + 1) / 2;
    const int steps = (s + 1) / 2;
    auto above = [&](int row) { return row >= 0 && row < rows && profile[row] > t; };
    while (8 * s >= t && t > floor + s / 2) {
        for (int k = 0; k <= steps; ++k) {
            // Rows are tried nearest to the centre first, the lower one before the upper at equal
            // distance.
            for (const int direction : {1, -1}) {
                const int row = centre + direction * k;
                if (!above(row))
                    continue;
                // The band of rows above t from there.
                int a = row;
                int b = row;
                // The band grows away from the centre: rows nearer to it were tried before at this
                // threshold and did not pass.
                if (direction > 0) {
                    while (above(b + 1))
                        ++b;
                } else {
                    while (above(a - 1))
                        --a;
                }
                first = a;
                for (int r = a; r <= b; ++r)
                    strength = std::max<int>(strength, profile[r]);
                return b - a + 1;
            }
        }
        if (s / 2 >= t)
            break;
        t -= s / 2;
    }
    return 0;
}

// Seeks the white gap at the staff's end and moves the common end there. Returns 1 when a gap is
// found and 0 otherwise; in both cases it leaves a window for ReachStaveEnds to profile, so the
// caller must use the changed window and end.
int CPageRecognizer::ImproveEnds(TStaffGroup& group, int side, TShortRect& window, int& end)
{
    const int s = group.spacing();
    auto* projection = hSmallProjection.Lock<int16_t>();
    if (projection == nullptr) {
        MessageBoxA(nullptr, LoadStringResource(IDS_RECOGNITION_MEMORY), LoadStringResource(IDS_IMPROVE_ENDS_LOCK),
                    MB_ICONHAND);
        return 0;
    }
    const TGroupLine& top = group.entries[group.firstLine()];
    const TGroupLine& bottom = group.entries[group.endLine() - 1];
    const int topY = side == 0 ? top.Y(0) : top.LastY();
    const int bottomY = side == 0 ? bottom.Y(0) : bottom.LastY();
    window.top = static_cast<int16_t>(topY - s / 4);
    window.bottom = static_cast<int16_t>(bottomY + s / 4 + 1);
    // The size is in bytes and the counts are 16 bit. The window is cut to what the buffer holds
    // before the profile is written.
    const int capacity = nSmallProjectionSize / 2;
    if (window.right - window.left > capacity)
        window.right = static_cast<int16_t>(window.left + capacity);
    int mn = 0;
    int mx = 0;
    int mean = 0;
    const bool bProfiled = ProfileOf(true, window, projection, mn, mx, mean);
    auto widen = [&]() {
        window.top = static_cast<int16_t>(std::max(window.top - s / 2, 0));
        window.bottom = static_cast<int16_t>(std::min(window.bottom + s / 2, int(bitmap.height)));
    };
    int16_t* cluster = group.Clusters(side);
    const int outward = side == 0 ? -1 : 1;
    end = side == 0 ? window.left : window.right - 1;
    // When even the emptiest column holds a unit of ink, there is no gap to find.
    if (!bProfiled || mn >= unit) {
        widen();
        return 0;
    }
    // From inside the lines outwards to the first nearly empty column: the
    // white gap between the lines and what stands beyond them.
    const int low = std::max<int>(unit, 2);
    // The walk starts one spacing inside the common end, where the lines should still have ink.
    int x = cluster[0] - outward * s;
    while (x >= window.left && x < window.right && projection[x - window.left] >= low)
        x += outward;
    if (x < window.left || x >= window.right) {
        widen();
        return 0;
    }
    // The gap lies inside the outermost cluster, so those ends ran into something beyond the
    // staff. The second cluster, if there is one, takes its place before the x is set.
    if (outward * (cluster[0] - x) > 0 && cluster[5] > 0)
        std::copy(cluster + 4, cluster + 7, cluster);
    cluster[0] = static_cast<int16_t>(x);
    TGroupLine& line = group.entries[cluster[2]];
    if (side == 0)
        line.X(0) = static_cast<int16_t>(x);
    else
        line.s[line.end() - 2] = static_cast<int16_t>(x);
    end = x;
    // The new window reaches two spacings inwards and eight outwards from the gap.
    const int inner = x - outward * 2 * s;
    const int outer = x + outward * 8 * s;
    window.left = static_cast<int16_t>(std::max(std::min(inner, outer), 0));
    window.right = static_cast<int16_t>(std::min(std::max(inner, outer), int(bitmap.width)));
    widen();
    return 1;
}

// Checks by a row profile near the common end that the lines are there, and sets the ends of those
// found to one column. ReachGroupEnds reads the result: 0 allows another round, anything above 0
// ends the rounds.
int CPageRecognizer::ReachStaveEnds(TStaffGroup& group, bool bImprove, int side)
{
    const int s = group.spacing();
    if (s <= 0 || group.LineCount() <= 0)
        return 1;
    auto* projection = hSmallProjection.Lock<int16_t>();
    if (projection == nullptr) {
        MessageBoxA(nullptr, LoadStringResource(IDS_RECOGNITION_MEMORY),
                    LoadStringResource(IDS_REACH_STAVE_ENDS_LOCK), MB_ICONHAND);
        return 0;
    }
    const int16_t* cluster = group.Clusters(side);
    // The entry noted in the cluster may have been trimmed off since, so it is brought back into
    // the group.
    const int endEntry = std::clamp<int>(cluster[2], group.firstLine(), group.endLine() - 1);
    TGroupLine& endLine = group.entries[endEntry];
    const int xe = side == 0 ? endLine.X(0) : endLine.LastX();
    const int ye = side == 0 ? endLine.Y(0) : endLine.LastY();
    TShortRect window;
    // The window reaches two spacings above the group's first line and two below its last, counted
    // from the row of the end line.
    SetShortRect(window, xe - 4 * s, ye - s * (endEntry - group.firstLine() + 2), xe + 4 * s,
                 ye + s * (group.endLine() - endEntry + 1));
    runs.ClipShortRectToPage(window);
    int improved = 0;
    int R = xe;
    if (bImprove) {
        improved = ImproveEnds(group, side, window, R);
    } else {
        const int shift = side == 0 ? 2 * s : -2 * s;
        window.left = static_cast<int16_t>(window.left + shift);
        window.right = static_cast<int16_t>(window.right + shift);
    }
    std::vector<int16_t> rows(std::max(int(bitmap.height), 1));
    int mn = 0;
    int mx = 0;
    int mean = 0;
    if (!ProfileOf(false, window, rows.data(), mn, mx, mean))
        return 1;
    const int height = window.bottom - window.top;
    const int floor = mean - mn / 4;

    // The bands of the lines, from the end line's one outwards.
    struct Band {
        int line;
        int row;
        int strength;
    };
    std::vector<Band> bands;
    // FindProfileBand adds the half spacing again, so its search is centred on the end line's row.
    const int expected = ye - s / 2 - window.top;
    auto findBand = [&](int row, int line) {
        int first = 0;
        int strength = 0;
        if (FindProfileBand(rows.data(), height, row, s, mx, floor, first, strength) == 0)
            return false;
        bands.push_back({line, window.top + first, strength});
        return true;
    };
    findBand(expected, endEntry);
    for (int k = 1; expected - k * s >= 0; ++k)
        findBand(expected - k * s, endEntry - k);
    for (int k = 1; expected + k * s + s < height; ++k)
        findBand(expected + k * s, endEntry + k);
    // The bands were found outwards from the end line; the trimming below takes the front as the
    // top and the back as the bottom.
    std::sort(bands.begin(), bands.end(), [](const Band& a, const Band& b) { return a.row < b.row; });
    int K = window.right - window.left;
    // The weakest band decides. If its ink runs unbroken from the window's inner edge, S is where
    // it ends: a left window of 900 to 1060 with K 150 gives 910.
    for (const Band& band : bands)
        K = std::min(K, band.strength);
    if (bImprove) {
        ProfileOf(true, window, projection, mn, mx, mean);
        if (mn > unit + unit / 2)
            K = window.right - window.left;
    }
    const int S = side == 0 ? window.right - K : window.left + K;
    int e = improved;
    // The ends take whichever of R and S lies farther out. Setting e to -1 makes both returns at
    // the end give 0, so the rounds go on from the new end.
    if (std::abs(R - S) > unit) {
        R = side == 0 ? std::min(R, S) : std::max(R, S);
        e = -1;
    }
    const int lines = group.LineCount();
    // Too few lines stand at this left end, so it is drawn back for the next round to try farther
    // in. Long lines lose 16 spacings along their first segment: with s 20, a line from (100, 500)
    // to (1000, 510) now starts at (420, 503). Other lines with more than two points lose their
    // first one.
    if (bImprove && side == 0 && int(bands.size()) < 5) {
        if (endLine.Length() > 16 * s) {
            for (int j = group.firstLine(); j < group.endLine(); ++j) {
                TGroupLine& line = group.entries[j];
                if (line.Length() > 17 * s && line.PointCount() > 1) {
                    const int dx = std::max(1, line.X(1) - line.X(0));
                    const int y = line.Y(0) + 16 * s * (line.Y(1) - line.Y(0)) / dx;
                    line.X(0) = static_cast<int16_t>(line.X(0) + 16 * s);
                    line.Y(0) = static_cast<int16_t>(y);
                } else if (line.PointCount() > 2) {
                    line.first() = static_cast<int16_t>(line.first() + 2);
                }
            }
        }
        return 0;
    }
    if (!bImprove) {
        // Surplus outer bands go, the weaker first, until five remain or the top and bottom ones
        // are about equally strong.
        while (bands.size() > 5) {
            Band& top = bands.front();
            Band& bottom = bands.back();
            if (std::abs(top.strength - bottom.strength) < unit)
                break;
            if (top.strength < bottom.strength)
                bands.erase(bands.begin());
            else
                bands.pop_back();
        }
    }
    int sum = 0;
    for (const Band& band : bands)
        sum += band.strength;
    const int needed = side == 0 ? lines - 2 : lines;
    const bool bAtEdge = !bImprove && ((side == 0 && window.left < unit) ||
                                       (side == 1 && window.right <= bitmap.width - unit));
    // The mean is taken over the group's lines, not the bands found, so a missing line counts as
    // no ink. With s 20 and a window 160 wide, 80 columns per line are needed.
    if (sum / std::max(lines, 1) < (std::min(8 * s, int(window.right - window.left)) + 1) / 2 ||
        int(bands.size()) < needed || bAtEdge)
        return std::max(e + 1, 0);
    for (const Band& band : bands) {
        // The search also steps past the group's outer lines, and those bands have no entry to
        // write to.
        if (band.line < group.firstLine() || band.line >= group.endLine())
            continue;
        TGroupLine& line = group.entries[band.line];
        const int endY = side == 0 ? line.Y(0) : line.LastY();
        // More than half a spacing off, the points added while following the line led elsewhere;
        // the range is set back to drop them.
        if (std::abs(band.row - endY) > (s - 1) / 2) {
            // The line's own points no longer lead to this end.
            if (side == 0 && line.first() < GROUP_LINE_FIRST_POINT)
                line.first() = GROUP_LINE_FIRST_POINT;
            if (side == 1 && line.end() > GROUP_LINE_FIRST_POINT + 8)
                line.end() = GROUP_LINE_FIRST_POINT + 8;
        }
        if (side == 0) {
            line.X(0) = static_cast<int16_t>(R);
            line.Y(0) = static_cast<int16_t>(band.row);
        } else {
            line.s[line.end() - 2] = static_cast<int16_t>(R);
            line.s[line.end() - 1] = static_cast<int16_t>(band.row);
        }
    }
    return std::max(e, 0);
}

// Interpolates between the points on either side of x and stays level beyond both ends. Between
// (100, 50) and (300, 56), x 200 gives 53.
int CPageRecognizer::GetGroupLineY(int x, const TGroupLine& line) const
{
    const int n = line.PointCount();
    if (n == 0)
        return 0;
    if (x <= line.X(0))
        return line.Y(0);
    for (int p = 1; p < n; ++p) {
        if (x <= line.X(p)) {
            const int dx = line.X(p) - line.X(p - 1);
            return dx == 0 ? line.Y(p) : line.Y(p - 1) + (x - line.X(p - 1)) * (line.Y(p) - line.Y(p - 1)) / dx;
        }
    }
    return line.LastY();
}

// Writes the group into the table's current slot and then checks it. A refused staff leaves the
// slot cleared and the index where it was, so the next group uses the same slot.
int CPageRecognizer::WriteStaffRecord(TStaffTable& table, TStaffGroup& group)
{
    const int index = table.currentIndex();
    if (index < 0 || index >= STAFF_TABLE_MAX_STAVES || group.LineCount() <= 0)
        return 0;
    TStaffRecord& record = table.records[index];
    std::memset(&record, 0, sizeof(record));
    const int16_t* leftCluster = group.Clusters(0);
    const int16_t* rightCluster = group.Clusters(1);
    // The cluster shared by more lines gives the staff's edge, so one overlong line does not
    // stretch it. At a tie the inner one is taken.
    const int left = leftCluster[1] > leftCluster[5] ? leftCluster[0] : leftCluster[4];
    const int right = rightCluster[1] > rightCluster[5] ? rightCluster[0] : rightCluster[4];
    const int lines = std::min(group.LineCount(), STAFF_KNOT_MAX_LINES);
    int points = 0;
    for (int e = group.firstLine(); e < group.endLine(); ++e)
        points = std::max(points, group.entries[e].PointCount());
    const int n = std::max(1, std::min(4, points / 2));
    const int knots = 2 * n + 1;
    // Knots crowd towards the ends, their distance doubling inwards. For n 4 and a staff from 0 to
    // 1600, g is 100 and the knots stand at 0, 100, 200, 400, 800, 1200, 1400, 1500 and 1600.
    const int g = (right - left) >> n;
    for (int k = 0; k < knots; ++k) {
        int x = (left + right) / 2;
        if (k == 0)
            x = left;
        else if (k == knots - 1)
            x = right;
        else if (k < n)
            x = left + (g << (k - 1));
        else if (k > n)
            x = right - (g << (knots - 2 - k));
        TStaffKnot& knot = record.knots[k];
        knot.x() = x;
        knot.lineCount() = lines;
        for (int j = 0; j < lines; ++j) {
            const TGroupLine& line = group.entries[group.firstLine() + j];
            // The outer knots take each line's own end row, even if that line ends short of the
            // common column or beyond it.
            knot.lineY(j) = k == 0 ? line.Y(0) : k == knots - 1 ? line.LastY() : GetGroupLineY(x, line);
        }
    }
    record.lineSpacing() = group.spacing();
    record.leftX() = left;
    record.rightX() = right;
    record.knotCount() = knots;

    bool bAccepted = right - left >= bitmap.width / 8;
    const int closest = std::min((group.spacing() + 1) / 2, 2 * unit);
    for (int k = 0; bAccepted && k < knots; ++k)
        for (int j = 1; j < lines; ++j)
            if (record.knots[k].lineY(j) - record.knots[k].lineY(j - 1) < closest)
                bAccepted = false;
    // A solid black block has long straight edges too.
    int blackBoxes = 0;
    for (int k = 1; bAccepted && k < knots - 1; ++k) {
        const TStaffKnot& knot = record.knots[k];
        const int h = knot.lineY(lines - 1) - knot.lineY(0);
        if (h >= 2000) {
            bAccepted = false;
            break;
        }
        // The box reaches the staff's height to either side of the knot, but not past the
        // neighbouring knots. It counts as black when more than nine tenths of it is ink.
        const int x1 = std::max(record.knots[k - 1].x(), knot.x() - h);
        const int x2 = std::min(record.knots[k + 1].x(), knot.x() + h);
        TShortRect box;
        SetShortRect(box, x1, knot.lineY(0), x2, knot.lineY(lines - 1));
        std::vector<int16_t> profile(std::max(h, 1));
        int mn = 0;
        int mx = 0;
        int mean = 0;
        runs.GetRowProfile(box, mn, mx, mean, profile.data(), runs.m_pRowData);
        long total = 0;
        for (int r = 0; r < h; ++r)
            total += profile[r];
        if (total > long(x2 - x1) * h * 9 / 10)
            ++blackBoxes;
    }
    // With five knots one black box of the three tested is enough; with nine it takes five of
    // seven.
    if (bAccepted && blackBoxes > 0 && blackBoxes >= knots - 4)
        bAccepted = false;
    if (!bAccepted) {
        std::memset(&record, 0, sizeof(record));
        return 0;
    }
    table.SetCurrent(index + 1);
    ++table.staffCount();
    return 1;
}

// Brings the ends of a group's lines to a common column on both sides. ReachStaveEnds reads the
// clusters, so they are found again after every step that moves ends or drops lines.
void CPageRecognizer::ReachGroupEnds(TStaffGroup& group)
{
    const int left0 = ReachStaveEnds(group, false, 0);
    ExtendLineEnds(group, 0);
    FindEndClusters(group, 0);
    const int right0 = ReachStaveEnds(group, false, 1);
    ExtendLineEnds(group, 1);
    FindEndClusters(group, 1);
    TrimStaffGroup(group, false);
    FindEndClusters(group, 0);
    FindEndClusters(group, 1);
    for (int side = 0; side < 2; ++side) {
        // On the left the rounds also end once the common end stays put.
        const bool bUntilStill = side == 0;
        // A first result of 0 leaves room to go farther out: the lines are followed and checked in
        // up to five more rounds before the improving rounds begin.
        if ((side == 0 ? left0 : right0) == 0) {
            for (int round = 0; round < 5; ++round) {
                const int before = group.Clusters(side)[0];
                ExtendLineEnds(group, side);
                const int failed = ReachStaveEnds(group, false, side);
                FindEndClusters(group, side);
                if (failed > 0 || (bUntilStill && group.Clusters(side)[0] == before))
                    break;
            }
        }
        for (int round = 0; round < 5; ++round) {
            const int before = group.Clusters(side)[0];
            const int failed = ReachStaveEnds(group, true, side);
            FindEndClusters(group, side);
            if (failed > 0 || (bUntilStill && group.Clusters(side)[0] == before))
                break;
        }
    }
}

// Walks down the candidates, makes a group at each possible start and writes the accepted ones as
// staves. Staff numbers start at 1, and the next free one is returned. FindSideStaves calls it
// again with a new list, so it adds to the table without clearing it.
int CPageRecognizer::AssembleStaves(TLineCandidateList& list, int staffNumber)
{
    TStaffTable& table = *pStaffTable;
    const int n = list.CandidateCount();
    if (n <= 2)
        return staffNumber;
    int previousRow = 0;
    for (int c = 1; c <= n - 2; ++c) {
        // A new staff must start at least three quarters of a sixth below the last line used, or
        // below the start of a refused group.
        if (list[c].row - previousRow < sixth - sixth / 4)
            continue;
        TStaffGroup group{};
        const int used = GroupStaffLines(c, group);
        if (used == 0)
            continue;
        FindEndClusters(group, 0);
        FindEndClusters(group, 1);
        // Here the copies are added, the ends followed, and the group cut back to five lines, in
        // that order: the lengths reached tell which outer lines to keep.
        TrimStaffGroup(group, true);
        for (int side = 0; side < 2; ++side) {
            ExtendLineEnds(group, side);
            FindEndClusters(group, side);
        }
        TrimStaffGroup(group, false);
        ReachGroupEnds(group);
        // The number picks the slot in the group store, so it is tested before the copy is made.
        if (staffNumber > STAFF_TABLE_MAX_STAVES) {
            CString text;
            text.Format(IDS_TOO_MANY_STAVES, STAFF_TABLE_MAX_STAVES);
            MessageBoxA(nullptr, text, LoadStringResource(IDS_RECOGNITION_WARNING), MB_ICONEXCLAMATION);
            break;
        }
        // If the record is refused, the number does not advance and the next group overwrites this
        // slot.
        std::memcpy(pStaffGroups + STAFF_GROUP_SLOT_BYTES * staffNumber, &group, sizeof(group));
        TrimStaffGroup(group, false);
        if (WriteStaffRecord(table, group) != 0) {
            ++staffNumber;
            // Moves to the last candidate used; the loop's own step then goes past it.
            c += used - 1;
        }
        previousRow = list[c].row;
    }
    return staffNumber;
}

// Runs the whole staff search over a cleared table and group store: centre staves, then side
// staves, then ends, systems, skew and splitting. Returns the number of staves, or 0 when
// GetSystems reports none, even if the table holds some.
int CPageRecognizer::BuildStaves(TLineCandidateList& list)
{
    TStaffTable& table = *pStaffTable;
    std::memset(pStaffGroups, 0, STAFF_GROUP_STORE_BYTES);
    std::memset(&table, 0, sizeof(table));
    int staffNumber = AssembleStaves(list, 1);
    staffNumber = FindSideStaves(list, staffNumber);
    ImproveStaffEnds(table);
    const int systemsFound = GetSystems();
    for (int i = 0; i < table.staffCount(); ++i) {
        TStaffRecord& record = table.records[i];
        // Drops knots that do not lie to the right of the one before, so that x rises strictly
        // along the record. k stays put after a removal because the next knot has moved into its
        // place.
        for (int k = 1; k < record.knotCount();) {
            if (record.knots[k].x() > record.knots[k - 1].x()) {
                ++k;
                continue;
            }
            std::memmove(&record.knots[k], &record.knots[k + 1], sizeof(TStaffKnot) * (record.knotCount() - k - 1));
            std::memset(&record.knots[record.knotCount() - 1], 0, sizeof(TStaffKnot));
            --record.knotCount();
        }
        // The last knot may have been among those removed, so the right edge is read again from
        // the one that is last now.
        record.rightX() = record.knots[record.knotCount() - 1].x();
    }
    table.skew() = EstimateSkew();
    SplitSystems();
    MarkSideFragments();
    // Groups are stored from slot 1 on, so the store's first two shorts are free to hold the next
    // free staff number.
    reinterpret_cast<int16_t*>(pStaffGroups)[0] = static_cast<int16_t>(staffNumber);
    reinterpret_cast<int16_t*>(pStaffGroups)[1] = static_cast<int16_t>(staffNumber);
    return systemsFound != 0 ? table.staffCount() : 0;
}

} // namespace tv
