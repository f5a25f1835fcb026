/*
 * Searches a run-length page image upwards and downwards from a given box, or from a stem's end,
 * for a compact piece of ink whose upper and lower outlines zigzag. The find methods start
 * TraceFrom, which steps from ink to ink along one column and lets GrowSideways collect one black
 * run per column into columns and box. RemoveVerticalStroke then flattens a crossing stroke, and
 * it has to run before ScoreZigzag turns the outlines into peaks and dips and rates their number
 * and order. columns lives for one attempt, m_tried for one find call, while box, state and above
 * carry the result.
 */
#include "Recognition/MordentFinder.h"

#include "Recognition/LineRuns.h"
#include "Recognition/StaffTable.h"
#include "Recognition/StaveParams.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// A plateau of equal outline values from column x1 to x2 (page columns).
struct TZigzagExtremum {
    // Both ends are inclusive, so a plateau of one column has x1 equal to x2.
    int16_t x1;
    int16_t x2;
    // An image row, which grows downwards: a minimum is therefore a high point on the page.
    int value;

    int Mid() const { return (x1 + x2) / 2; }
};
using TZigzagExtrema = std::vector<TZigzagExtremum>;

// The plateaus of the values that are no larger (minima) or no smaller
// (maxima) than their neighbours; an end plateau has one neighbour.
void CollectZigzagExtrema(const std::vector<int>& values, int nLeft, TZigzagExtrema& minima, TZigzagExtrema& maxima)
{
    // Equal neighbours are joined first so that a flat peak counts once. Values 5, 5, 3, 4 give
    // plateaus 5, 3, 4: the minimum is 3 and the maxima are 5 and 4.
    TZigzagExtrema plateaus;
    for (size_t i = 0; i < values.size(); ++i) {
        const int16_t x = static_cast<int16_t>(nLeft + static_cast<int>(i));
        if (!plateaus.empty() && plateaus.back().value == values[i])
            plateaus.back().x2 = x;
        else
            plateaus.push_back({x, x, values[i]});
    }
    // A flat outline is a single plateau without neighbours; it would pass as minimum and maximum
    // at once, so it yields neither.
    if (plateaus.size() < 2)
        return;
    for (size_t i = 0; i < plateaus.size(); ++i) {
        const int v = plateaus[i].value;
        const bool bHasLeft = i > 0;
        const bool bHasRight = i + 1 < plateaus.size();
        // A plateau on a continuing slope, lower than one neighbour and higher than the other,
        // lands in neither list.
        const bool bMin = (!bHasLeft || v < plateaus[i - 1].value) && (!bHasRight || v < plateaus[i + 1].value);
        const bool bMax = (!bHasLeft || v > plateaus[i - 1].value) && (!bHasRight || v > plateaus[i + 1].value);
        if (bMin)
            minima.push_back(plateaus[i]);
        if (bMax)
            maxima.push_back(plateaus[i]);
    }
}

// Removes one entry of list that lies too near an entry of other (in x, or
// in y with bByY), joining its two neighbours in other; whether one went.
bool RemoveZigzagNoise(TZigzagExtrema& list, TZigzagExtrema& other, bool bByY, int nLimitX, int nLimitY,
                       int nFirstColumn, int nLastColumn)
{
    for (size_t idx = 0; idx < list.size(); ++idx) {
        const TZigzagExtremum e = list[idx];
        // A plateau wider than one column is never taken as noise itself, though it can still be
        // the near neighbour of one.
        if (e.x2 > e.x1)
            continue;
        // Indices of the last entry of other that ends before e and the first that starts after
        // it; -1 where there is none.
        int left = -1;
        int right = -1;
        for (size_t k = 0; k < other.size(); ++k) {
            if (other[k].x2 < e.x1)
                left = static_cast<int>(k);
            else if (other[k].x1 > e.x2 && right < 0)
                right = static_cast<int>(k);
        }
        const auto near = [&](int k) {
            if (k < 0)
                return false;
            const TZigzagExtremum& o = other[k];
            // With a y limit of 0 this is never true, so the y pass then removes nothing.
            if (bByY)
                return std::abs(o.value - e.value) < nLimitY;
            // The columns between the two plateaus.
            return (o.x2 < e.x1 ? e.x1 - o.x2 : o.x1 - e.x2) - 1 < nLimitX;
        };
        if (!near(left) && !near(right))
            continue;
        // At the box's edges the other list's end plateau is the noise.
        if (idx == 0 && e.x1 == nFirstColumn + 1 && !other.empty() && other.front().x2 + 1 == e.x1) {
            other.erase(other.begin());
            return true;
        }
        // The same case mirrored at the right edge, where the last plateau of other is just the
        // final column.
        if (idx + 1 == list.size() && e.x2 == nLastColumn - 1 && !other.empty() && other.back().x1 - 1 == e.x2) {
            other.pop_back();
            return true;
        }
        // Without e its two neighbours would follow each other with no opposite extremum between
        // them. They become one plateau from the left one's x1 to the right one's x2, keeping the
        // value farther from e's: around e = 10, values 4 and 7 leave 4.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(idx));
        if (left >= 0 && right >= 0) {
            const bool bKeepLeft = std::abs(other[left].value - e.value) >= std::abs(other[right].value - e.value);
            TZigzagExtremum& keep = other[bKeepLeft ? left : right];
            keep.x1 = other[left].x1;
            keep.x2 = other[right].x2;
            other.erase(other.begin() + (bKeepLeft ? right : left));
        }
        return true;
    }
    return false;
}

// Settles the x criterion completely before the y criterion. A successful removal changes indices
// in both lists, so the scan starts afresh; it ends because each one leaves fewer entries in
// total.
void MergeZigzagNoise(TZigzagExtrema& a, TZigzagExtrema& b, int nLimitX, int nLimitY, int nFirstColumn,
                      int nLastColumn)
{
    for (bool bByY : {false, true}) {
        while (RemoveZigzagNoise(a, b, bByY, nLimitX, nLimitY, nFirstColumn, nLastColumn) ||
               RemoveZigzagNoise(b, a, bByY, nLimitX, nLimitY, nFirstColumn, nLastColumn)) {
        }
    }
}

// Three extrema score full marks, two or four score half, and other counts score 0, which makes
// ScoreZigzag reject the shape.
double ZigzagCountScore(const TZigzagExtrema& list)
{
    return list.size() == 3 ? 1.0 : list.size() == 2 || list.size() == 4 ? 0.5 : 0.0;
}

// Compares middle columns strictly, so extrema centred on the same column are not in order.
bool ZigzagBefore(const TZigzagExtremum& a, const TZigzagExtremum& b)
{
    return a.Mid() < b.Mid();
}

// True when an end of q falls within r. The strict comparisons make it false for an r of a single
// column.
bool ZigzagOverlap(const TZigzagExtremum& q, const TZigzagExtremum& r)
{
    return (r.x1 <= q.x1 && q.x1 < r.x2) || (r.x1 < q.x2 && q.x2 <= r.x2);
}

// How well the peaks and dips of the two outlines alternate from left to
// right: Q upper peaks, P upper dips, S lower highs, R lower lows.
double ZigzagOrderScore(const TZigzagExtrema& Q, const TZigzagExtrema& P, const TZigzagExtrema& S,
                        const TZigzagExtrema& R)
{
    // The steps below walk the expected sequence R, S, Q, R, P, S, Q, R, P, S, Q. Full order adds
    // up to 1.0; with just two lower lows the walk jumps from step 8 to 11 and can reach 0.7 at
    // most.
    const size_t q = Q.size(), p = P.size(), s = S.size(), r = R.size();
    double score = 0.0;
    if (p > 0 && q > 0 && ZigzagBefore(P[0], Q[0]))
        score += 0.05;
    int step = 2;
    // A continue inside the switch jumps to the step just set, whereas a break goes on to the
    // increment. Jumps lead forwards only, so the loop ends.
    while (step <= 11) {
        switch (step) {
        case 2:
            if (r > 0 && s > 0 && ZigzagBefore(R[0], S[0]))
                score += 0.1;
            if (s > 0 && q > 0 && ZigzagBefore(S[0], Q[0])) {
                score += 0.1;
                step = 4;
                continue;
            }
            break;
        // Reached when the first lower high does not precede the first upper peak; it loses that
        // 0.1 but the walk goes on.
        case 3:
            if (q == 0 && r >= 2) {
                step = 5;
                continue;
            }
            break;
        case 4:
            if (r >= 2) {
                if (q > 0 && ZigzagBefore(Q[0], R[1]))
                    score += 0.1;
                else if (q > 0 && ZigzagOverlap(Q[0], R[1]))
                    score += 0.05;
            } else if (p >= 2) {
                step = 6;
                continue;
            }
            break;
        // The size tests that jump away also guard the indexing: P[1] is read here only once p is
        // at least 2.
        case 5:
            if (p < 2) {
                step = s < 2 ? 6 : 7;
                continue;
            }
            if (r >= 2 && ZigzagBefore(R[1], P[1]))
                score += 0.1;
            break;
        case 6:
            if (s < 2) {
                step = q >= 2 ? 8 : 9;
                continue;
            }
            if (p >= 2 && ZigzagBefore(P[1], S[1]))
                score += 0.1;
            break;
        case 7:
            if (q < 2) {
                step = 9;
                continue;
            }
            if (s >= 2 && ZigzagBefore(S[1], Q[1]))
                score += 0.1;
            break;
        case 8:
            if (r < 3) {
                step = 11;
                continue;
            }
            if (q >= 2 && ZigzagBefore(Q[1], R[2]))
                score += 0.1;
            else if (q >= 2 && ZigzagOverlap(Q[1], R[2]))
                score += 0.05;
            break;
        // Lets the walk on to step 10 only with three lower lows, which is what makes R[2] valid
        // there.
        case 9:
            if (r < 3) {
                step = 11;
                continue;
            }
            break;
        case 10:
            if (p >= 3 && ZigzagBefore(R[2], P[2]))
                score += 0.1;
            if (s >= 3 && ZigzagBefore(R.back(), S.back()))
                score += 0.1;
            break;
        case 11:
            if (p >= 3 && q >= 3 && ZigzagBefore(P.back(), Q.back()))
                score += 0.05;
            break;
        default:
            break;
        }
        ++step;
    }
    return score;
}

} // namespace

// Without a staff the spacing is 0, and TraceFrom then refuses every search.
CMordentTracer::CMordentTracer(const CRunLengthImage& image, const TStaveParams& params)
    : m_image(image), m_params(params),
      m_spacing(params.pStaff != nullptr ? params.pStaff->lineSpacing() : 0)
{
    box.SetRectEmpty();
}

// Tries upwards from the group's top first and downwards only if that fails, so a match above
// wins. The tried boxes are shared by both directions and dropped at the end, since they hold for
// this search alone.
bool CMordentTracer::FindAtGroup(const CRect& group)
{
    const int xc = (group.left + group.right) / 2;
    if (TraceFrom(xc, group.top, -1))
        above = 1;
    else if (TraceFrom(xc, group.bottom, +1))
        above = 0;
    m_tried.clear();
    return state < stateNone;
}

// Works like FindAtGroup, with the stem's end as a third starting point when both sides of the
// group fail. A negative nStemSide selects the stem's top end, other values its bottom end.
bool CMordentTracer::FindAtGroupOrStem(const CRect& group, const CRect& stem, int nStemSide)
{
    const int xc = (group.left + group.right) / 2;
    if (TraceFrom(xc, group.top, -1)) {
        above = 1;
    } else if (TraceFrom(xc, group.bottom, +1)) {
        above = 0;
    } else {
        // The stem's ink may run on past its box.
        const int ym = (stem.top + stem.bottom) / 2;
        // Follows the black run through the stem's middle row in each of its columns and keeps the
        // farthest end. With a stem top of 100 and a run starting at 96, the search goes upwards
        // from row 96.
        int end = nStemSide < 0 ? stem.top : stem.bottom;
        for (int x = stem.left; x < stem.right; ++x) {
            const TLineRun run = ColumnRunAt(m_image, x, ym);
            if (!run.black)
                continue;
            end = nStemSide < 0 ? std::min(end, run.start) : std::max(end, run.end);
        }
        // Traces from the stem only if its ink does run past the box; otherwise the stem gives no
        // new starting point.
        if (end != (nStemSide < 0 ? stem.top : stem.bottom) &&
            TraceFrom((stem.left + stem.right) / 2, end, nStemSide < 0 ? -1 : +1))
            above = nStemSide < 0 ? 1 : 0;
    }
    m_tried.clear();
    return state < stateNone;
}

// Moves along column x from row y in steps of nDirection (-1 up, +1 down) and tests the pieces of
// ink it meets. True leaves the match in box and state; false means the reach or the image ended
// first. box is overwritten by each attempt, so it describes a match only after true.
bool CMordentTracer::TraceFrom(int x, int y, int nDirection)
{
    if (m_spacing <= 0 || x < 0 || x >= m_image.GetWidth())
        return false;
    // The search stays within 2.7 line spacings of the start: 54 rows for a spacing of 20.
    const int reach = static_cast<int>(2.7 * m_spacing);
    const int lo = std::max(y - reach, 0);
    const int hi = std::min(y + reach, m_image.GetHeight() - 1);
    const auto inRange = [&](int row) { return row >= lo && row <= hi; };
    int cur = y;
    for (;;) {
        cur += nDirection;
        if (!inRange(cur))
            return false;
        TLineRun run = ColumnRunAt(m_image, x, cur);
        // Ink under the current row is the start's own or a piece just rejected, so it is passed
        // over before looking for the next one.
        if (run.black) {
            cur = nDirection < 0 ? run.start - 1 : run.end;
            if (!inRange(cur))
                return false;
            run = ColumnRunAt(m_image, x, cur);
        }
        if (!run.black) {
            // Crosses the white gap. A run's end is exclusive, so run.end is already the first row
            // below it, while upwards start - 1 is needed.
            cur = nDirection < 0 ? run.start - 1 : run.end;
            if (!inRange(cur))
                return false;
            run = ColumnRunAt(m_image, x, cur);
            if (!run.black)
                return false;
        }
        // The black run found seeds the shape as its first column. During growth box.right is the
        // last column itself, not one past it, hence the + 1 in the width test.
        columns.assign(1, {static_cast<int16_t>(run.start), static_cast<int16_t>(run.end)});
        box.SetRect(x, run.start, x, run.end);
        if (!GrowSideways(-1) || !GrowSideways(+1) || box.right - box.left + 1 < m_spacing) {
            columns.clear();
            continue;
        }
        // From here right is exclusive like bottom, so the rectangles in m_tried are comparable
        // with each other.
        ++box.right;
        // Other starting points or a second branch of the same ink can lead to an identical box,
        // which needs no second scoring.
        if (WasTried(box)) {
            columns.clear();
            continue;
        }
        m_tried.push_back(box);
        const bool bStroke = RemoveVerticalStroke();
        const double score = ScoreZigzag();
        columns.clear();
        if (score >= ACCEPT) {
            state = bStroke ? stateWithStroke : stateZigzag;
            return true;
        }
    }
}

bool CMordentTracer::GrowSideways(int nDirection)
{
    const int maxWidth = static_cast<int>(2.5 * m_spacing);
    const int maxHeight = static_cast<int>(2.1 * m_spacing);
    for (int x = nDirection < 0 ? box.left - 1 : box.right + 1;; x += nDirection) {
        if (x < 0 || x >= m_image.GetWidth())
            return true;
        const std::pair<int16_t, int16_t> previous = nDirection < 0 ? columns.front() : columns.back();
        const auto inPrevious = [&](int row) { return row >= previous.first && row < previous.second; };
        // Probes the previous run's middle row: a run of 10 to 15, end exclusive, is probed at row
        // 12. If that is white, the ink just above the gap is preferred to the ink below it,
        // provided it still touches the previous run.
        TLineRun run = ColumnRunAt(m_image, x, (previous.first + previous.second - 1) / 2);
        if (!run.black) {
            int row = 0;
            if (inPrevious(run.start - 1))
                row = run.start - 1;
            else if (inPrevious(run.end))
                row = run.end;
            else
                return true;
            run = ColumnRunAt(m_image, x, row);
            if (!run.black)
                return true;
        }
        // Stopping here keeps the shape from spreading along a staff line it touches.
        if (IsStaffLineRun(x, run.start, run.end))
            return true;
        const std::pair<int16_t, int16_t> column{static_cast<int16_t>(run.start), static_cast<int16_t>(run.end)};
        if (nDirection < 0) {
            columns.insert(columns.begin(), column);
            box.left = x;
        } else {
            columns.push_back(column);
            box.right = x;
        }
        box.top = std::min<int>(box.top, run.start);
        box.bottom = std::max<int>(box.bottom, run.end);
        if (box.right - box.left + 1 > maxWidth || box.bottom - box.top > maxHeight)
            return false;
    }
}

// A run counts as staff line when it is thin enough and covers the row of one of the lines at
// column x. A thicker run is kept as part of the shape even where it crosses a line.
bool CMordentTracer::IsStaffLineRun(int x, int top, int bottom) const
{
    const TStaffRecord* pStaff = m_params.pStaff;
    if (pStaff == nullptr)
        return false;
    TStaffKnot lines{};
    lines.x() = x;
    GetStaffLinesAt(&lines, pStaff);
    // The clamp keeps the loop within the knot's lines, and the zero test protects the division
    // below.
    const int count = std::clamp<int>(lines.lineCount(), 0, STAFF_KNOT_MAX_LINES);
    if (count == 0)
        return false;
    // The column's ink shared among the lines, plus a tolerance: ink 15 over 5 lines at spacing 20
    // allows 3 + 1 = 4 rows.
    const int thickness = pStaff->columnInk() / count + static_cast<int>(0.05 * m_spacing);
    if (bottom - top > thickness)
        return false;
    for (int j = 0; j < count; ++j)
        if (top <= lines.lineY(j) && lines.lineY(j) < bottom)
            return true;
    return false;
}

bool CMordentTracer::WasTried(const CRect& rect) const
{
    return std::find(m_tried.begin(), m_tried.end(), rect) != m_tried.end();
}

// Finds a column near the middle that spans the box and replaces the stroke around it by the
// neighbouring outline, so that it adds no false peak and dip. The number of columns stays the
// same, which keeps index i at page column box.left + i.
bool CMordentTracer::RemoveVerticalStroke()
{
    const int n = static_cast<int>(columns.size());
    if (n == 0)
        return false;
    const int a = static_cast<int>(0.05 * box.Height());
    int found = -1;
    // Only the middle part is examined: for 40 columns, indices 14 to 24. The first spanning
    // column ends the search.
    for (int i = static_cast<int>(0.35 * n); i <= std::min(static_cast<int>(0.6 * n), n - 1) && found < 0; ++i) {
        const auto& c = columns[i];
        // One end must meet the box exactly; the other may fall short by 5 % of the height, or 2
        // rows of 40.
        if ((c.first == box.top && c.second >= box.bottom - a) || (c.first <= box.top + a && c.second == box.bottom))
            found = i;
    }
    if (found < 0)
        return false;
    const std::pair<int16_t, int16_t> stroke = columns[found];
    // Neighbours within the spanning test's tolerance belong to the stroke.
    const auto continues = [&](const std::pair<int16_t, int16_t>& c) {
        return c.first <= box.top + a || c.second >= box.bottom - a || c == stroke;
    };
    int l = found;
    while (l > 0 && continues(columns[l - 1]))
        --l;
    int r = found;
    while (r + 1 < n && continues(columns[r + 1]))
        ++r;
    // The columns beside the stroke give the outline under it.
    const auto& outerLeft = columns[std::max(l - 1, 0)];
    const auto& outerRight = columns[std::min(r + 1, n - 1)];
    // Taken before the loop overwrites columns, because outerLeft and outerRight refer into it.
    // Runs 10 to 20 and 14 to 26 give 12 to 23.
    const std::pair<int16_t, int16_t> mean{static_cast<int16_t>((outerLeft.first + outerRight.first) / 2),
                                           static_cast<int16_t>((outerLeft.second + outerRight.second) / 2)};
    for (int i = l; i <= r; ++i)
        columns[i] = mean;
    return true;
}

// Returns 0 for a rejected shape, otherwise a value from 0.5 to 1.0, half from the order and half
// from the counts.
double CMordentTracer::ScoreZigzag() const
{
    std::vector<int> tops;
    std::vector<int> bottoms;
    tops.reserve(columns.size());
    bottoms.reserve(columns.size());
    for (const auto& c : columns) {
        tops.push_back(c.first);
        bottoms.push_back(c.second);
    }
    TZigzagExtrema Q, P, S, R;
    // Rows grow downwards, so the minima of the tops are the upper peaks Q and the maxima of the
    // bottoms the lower lows R.
    CollectZigzagExtrema(tops, box.left, Q, P);
    CollectZigzagExtrema(bottoms, box.left, S, R);
    const int limitY = static_cast<int>(0.05 * m_spacing);
    // At least 1, so that extrema in directly adjoining columns are still merged at small
    // spacings, where limitY is 0.
    const int limitX = std::max(1, limitY);
    const int lastColumn = box.left + static_cast<int>(columns.size()) - 1;
    MergeZigzagNoise(Q, P, limitX, limitY, box.left, lastColumn);
    MergeZigzagNoise(S, R, limitX, limitY, box.left, lastColumn);
    const double counts[] = {ZigzagCountScore(Q), ZigzagCountScore(P), ZigzagCountScore(S), ZigzagCountScore(R)};
    double mean = 0.0;
    for (double c : counts) {
        // A single outline list with fewer than two or more than four extrema is enough to reject
        // the shape.
        if (c < 0.5)
            return 0.0;
        mean += c / 4;
    }
    if (mean < 0.5)
        return 0.0;
    const double order = ZigzagOrderScore(Q, P, S, R);
    if (order < 0.5)
        return 0.0;
    // Counts of 3, 3, 3 and 2 give a mean of 0.875; with an order of 0.7 the score is 0.7875.
    return 0.5 * order + 0.5 * mean;
}

} // namespace tv
