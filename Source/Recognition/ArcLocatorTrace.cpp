// Arc tracing: from a long run to the two ends of the tie or slur it tops.
#include "Recognition/ArcLocator.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/RecogList.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"
#include "Resources/ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tv {

namespace {

// Whether the pixel is black; paper outside the page.
bool IsArcInkAt(const CRunLengthImage& image, int x, int y)
{
    // The bounds test has to come before the run lookup. It also ends open loops such as the line
    // walk in ExtendArcEnd, which stops at the first pixel that is not ink.
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return false;
    int start = x;
    int end = 0;
    return image.GetRowRunAt(start, end, y) == RUN_BLACK;
}

// The row run holding (x, y) as [start, end); its kind, RUN_WHITE with an
// empty run outside the page.
int ArcRowRunAt(const CRunLengthImage& image, int x, int y, int& start, int& end)
{
    if (y < 0 || y >= image.GetHeight() || x < 0 || x >= image.GetWidth()) {
        // An empty run tells the page edge from real paper: both are RUN_WHITE, and callers test
        // end <= start to know they have left the page.
        start = end = x;
        return RUN_WHITE;
    }
    // GetRowRunAt takes the column to look at in start and writes the run's bounds back into start
    // and end.
    start = x;
    return image.GetRowRunAt(start, end, y);
}

// Where the stall of an end began: a reference run and the stalled rows
// counted against it.
struct TArcStall {
    // Once bSet is true, [q0, q1) is the run just before the stall, row is its row, and count is
    // the number of stalled rows, the first one included.
    bool bSet = false;
    int q0 = 0;
    int q1 = 0;
    int row = 0;
    int count = 0;

    // Counts the row [c0, c1) after [p0, p1) at row pRow; true when it has
    // stalled for more than nLimit rows.
    bool Count(int p0, int p1, int pRow, int c0, int c1, int nLimit)
    {
        // A row counts as stalled when at least one edge moved by less than 2 pixels. A row where
        // both edges moved returns early and leaves the reference and its count as they are.
        if (std::abs(p1 - c1) >= 2 && std::abs(p0 - c0) >= 2)
            return false;
        // The comparison is with the reference run, not the previous row, so a slow drift of one
        // pixel per row does not count as a stall for long. With nLimit 3, the fourth stalled row
        // returns true.
        if (bSet && (std::abs(q1 - c1) < 2 || std::abs(q0 - c0) < 2))
            return ++count > nLimit;
        bSet = true;
        q0 = p0;
        q1 = p1;
        row = pRow;
        count = 1;
        return false;
    }
    // Runs are half-open, so the outermost ink pixel on the right is q1 - 1.
    POINT Point(bool bLeft) const { return POINT{bLeft ? q0 : q1 - 1, row}; }
};

} // namespace

// Walks row by row from start in the direction of way.dy, following the outer edge of the stroke,
// and leaves the last accepted pixel in end. It returns 0, with end untouched, when start is not
// on ink. Every other way out returns 1, even if the walk made no progress.
int CArcLocator::FollowArcEnd(TArcWay way, POINT start, POINT& end, bool bSnap)
{
    const CRunLengthImage& image = *m_pRunImage;
    const bool bLeft = way.dx < 0;
    const bool bDown = way.dy > 0;
    int bandTop = 0;
    int bandBottom = 0;
    GetGapBand(start.x, start.y, bandTop, bandBottom);
    int p0 = 0;
    int p1 = 0;
    if (ArcRowRunAt(image, start.x, start.y, p0, p1) != RUN_BLACK)
        return 0;
    end = start;
    const int L = m_params.plainWidth.mean;
    const int t = m_pStaff->columnInk();
    // A widening counts as flat only if the run before it was still short. Going down with L = 20
    // the limit is 30: a run of 12 followed by one of 25 is flat, while 40 followed by 90 is not,
    // unless the band edge is less than 2 rows away.
    const double flatLength = bDown ? 1.5 * L : L;
    TArcStall stall;
    int previousRow = start.y;
    // The first pass looks at the start row itself, so the start run is compared with itself. It
    // cannot pass the doubling test, and it becomes the reference of the stall count.
    for (int r = start.y; r >= 0 && r < image.GetHeight(); r += way.dy) {
        // Rows left to the band edge ahead of the walk; negative once the walk has passed it.
        const int d = bDown ? bandBottom - r : r - bandTop;
        int c0 = 0;
        int c1 = 0;
        // The probe is the column of the previous run's outer pixel, which a connected stroke
        // should still cover on this row. If it is white, c0 and c1 describe the gap instead.
        if (ArcRowRunAt(image, bLeft ? p0 : p1 - 1, r, c0, c1) == RUN_WHITE) {
            if (c1 <= c0)
                return 1;
            // The stroke goes on past a short gap on the same row.
            if (bLeft ? c1 - p0 > 3 : p1 - c0 > 3)
                return 1;
            if (ArcRowRunAt(image, bLeft ? c1 : c0 - 1, r, c0, c1) != RUN_BLACK || c1 <= c0)
                return 1;
        }
        const int cw = c1 - c0;
        const int pw = p1 - p0;
        const bool bPastBand = bDown ? bandBottom < r : r < bandTop;
        // Two cases end the walk: a run over 3 L wide close to or beyond the band edge, or a run
        // more than twice as wide as the previous one when that was short or the edge is within a
        // row.
        if ((cw > 3 * L && (std::abs(d) < t / 5 || bPastBand)) || ((pw < flatLength || std::abs(d) < 2) && cw > 2 * pw)) {
            // The stroke turned flat (or left the gap): straighten the end.
            ExtendArcEnd(way, false, POINT{bLeft ? p0 : p1 - 1, r - way.dy}, end, start.x, bSnap);
            return 1;
        }
        // An edge that stops moving sideways no longer belongs to a curve, so end goes back to the
        // point where the stall began, not to the current row.
        if (stall.Count(p0, p1, previousRow, c0, c1, m_params.beamThickness.mean / 2)) {
            end = stall.Point(bLeft);
            return 1;
        }
        // end moves only after the row has passed the tests above, so whichever return follows
        // leaves it on accepted ink.
        end = POINT{bLeft ? c0 : c1 - 1, r};
        p0 = c0;
        p1 = c1;
        previousRow = r;
    }
    return 1;
}

// Tries to carry an end further out along a straight line once the row walk can no longer follow
// it. It returns false with end unchanged if there is no gain worth taking, so callers may ignore
// the result.
bool CArcLocator::ExtendArcEnd(TArcWay way, bool bInStaff, POINT start, POINT& end, int nRunEnd, bool bSnap)
{
    const CRunLengthImage& image = *m_pRunImage;
    const bool bLeft = way.dx < 0;
    const bool bDown = way.dy > 0;
    int a0 = 0;
    int a1 = 0;
    if (ArcRowRunAt(image, start.x, start.y, a0, a1) != RUN_BLACK)
        return false;
    const int y = start.y;
    const int m = (a0 + a1) / 2;
    // The column, walking in from the far end of the flat run towards its
    // middle, where the stroke comes in from the arc.
    int e = -1;
    for (int c = bLeft ? a1 - 1 : a0; bLeft ? c >= m : c <= m; c -= way.dx) {
        int top = y;
        int bottom = 0;
        if (image.GetColumnRunAt(c, top, bottom) != RUN_BLACK)
            return false;
        // The column's ink must reach beyond row y on the side the walk came from, above it when
        // going down and below it when going up. e is the far row of that ink and gives the line
        // its slope.
        if (bDown ? top < y : bottom - 1 > y) {
            e = bDown ? top : bottom - 1;
            int f0 = c;
            int f1 = 0;
            ArcRowRunAt(image, c, e, f0, f1);
            int f = (f0 + f1) / 2;
            // When the end of the original run lies further out than f and has ink on row e, it
            // replaces f as the inner point of the line.
            if (bSnap && (bLeft ? nRunEnd < f : nRunEnd > f) && IsArcInkAt(image, nRunEnd, e))
                f = nRunEnd;
            // Along the line from (f, e) through (m, y), outwards past m.
            POINT moved = end;
            // The loop has no bound of its own; it ends because IsArcInkAt is false outside the
            // page.
            for (int x = m + way.dx;; x += way.dx) {
                // With (f, e) = (100, 50) and (m, y) = (90, 54), column 85 gives row 50 + 4 *
                // (-15) / (-10) = 56. If m equals f the division is impossible, so the line stays
                // on row e.
                const int yl = m == f ? e : static_cast<int>(e + double(y - e) * (x - f) / (m - f));
                if (!IsArcInkAt(image, x, yl))
                    break;
                moved = POINT{x, yl};
            }
            const int down = bDown ? moved.y - end.y : end.y - moved.y;
            const int out = bLeft ? end.x - moved.x : moved.x - end.x;
            // The new point must gain at least 2 pixels both vertically and outwards. If no ink
            // was met, moved is still end, the gain is 0, and this returns false.
            if (down < 2 || out < 2)
                return false;
            int r0 = 0;
            int r1 = 0;
            ArcRowRunAt(image, moved.x, moved.y, r0, r1);
            const bool bShort = r1 - r0 < m_params.plainWidth.mean;
            // Within a staff the point is accepted only on a short run, and the walk does not
            // resume, since a long run there could be part of another line.
            if (bInStaff) {
                if (!bShort)
                    return false;
                end = moved;
                return true;
            }
            end = moved;
            // FollowArcEnd and ExtendArcEnd call each other here. The recursion ends because the
            // walk restarts at least 2 rows further on, and it continues without snapping.
            if (bShort)
                FollowArcEnd(way, moved, end, false);
            return true;
        }
    }
    return false;
}

// Returns the run's rectangle with one side moved to the ink near its two ends: the bottom for an
// arc above, the top for one below. If all columns are T thick or more, or not black, the run
// comes back unchanged.
CRect CArcLocator::FitArcEndRows(const CRect& run, bool bOver) const
{
    CRect rect(run);
    const int T = m_params.beamThickness.mean;
    const auto fit = [&](int from, int to, int step, bool bFirst) {
        for (int x = from; x != to; x += step) {
            int top = run.top;
            int bottom = 0;
            // Columns as thick as a beam are passed over, because something else is joined to the
            // stroke there.
            if (m_pRunImage->GetColumnRunAt(x, top, bottom) != RUN_BLACK || bottom - top >= T)
                continue;
            if (bOver)
                rect.bottom = bFirst ? bottom - 1 : std::max<int>(rect.bottom, bottom - 1);
            else
                rect.top = bFirst ? top : std::min<int>(rect.top, top);
            return;
        }
    };
    // The left scan must run first, as it replaces the run's own edge and the right scan only
    // widens the result. For an arc above, last ink rows 45 on the left and 47 on the right give a
    // bottom of 47.
    fit(run.left, run.right, 1, true);
    fit(run.right - 1, run.left - 1, -1, false);
    return rect;
}

bool CArcLocator::TraceOverArc(const CRect& run)
{
    const POINT P{run.left, run.top};
    const POINT Q{run.right - 1, run.top};
    POINT EL = P;
    POINT ER = Q;
    if (FollowArcEnd(ARC_DOWN_LEFT, P, EL, true) == 0 || FollowArcEnd(ARC_DOWN_RIGHT, Q, ER, true) == 0)
        return false;
    // An end that did not get beyond the run falls back to the run's corner in both coordinates,
    // so it also adds no depth to the tests in FinishOuterArc.
    if (run.left <= EL.x)
        EL = P;
    if (ER.x <= run.right - 1)
        ER = Q;
    return FinishOuterArc(run, EL, ER, true);
}

bool CArcLocator::TraceUnderArc(const CRect& run)
{
    const POINT P{run.left, run.top};
    const POINT Q{run.right - 1, run.top};
    POINT EL = P;
    POINT ER = Q;
    if (FollowArcEnd(ARC_UP_LEFT, P, EL, true) == 0 || FollowArcEnd(ARC_UP_RIGHT, Q, ER, true) == 0)
        return false;
    // Here only the column is held to the run; the row the walk reached is kept.
    EL.x = std::min<int>(EL.x, run.left);
    ER.x = std::max<int>(ER.x, run.right - 1);
    return FinishOuterArc(run, EL, ER, false);
}

// Puts the traced ends through the tests and either stores an arc or drops it. A true result means
// that AddArc was called.
bool CArcLocator::FinishOuterArc(const CRect& run, POINT EL, POINT ER, bool bOver)
{
    SnapArcEnds(CRect(run.left, run.top, run.right, run.top + 1), EL, ER, bOver);
    if (IsFlatArc(run, EL, ER, bOver)) {
        if (bOver)
            return false;
        // A flat stroke under a staff may be a pedal line.
        CRect rect(run.left, std::min(EL.y, ER.y), run.right - 1, std::max(EL.y, ER.y));
        const int s = m_pStaff->lineSpacing();
        // The strip of a flat stroke can be a row or less in height, so it is grown upwards to one
        // line spacing, then shifted down if that took it over the top of the page.
        if (rect.Height() < s)
            rect.top = rect.bottom - s;
        if (rect.top < 0)
            rect.OffsetRect(0, -rect.top);
        TryLongPedal(rect, m_nCurrentStaff);
        return false;
    }
    if (!ReachesFarEnough(run, EL, ER, bOver))
        return false;
    CArcheInfo arc = MakeArc(run, EL, ER, bOver);
    // MakeArc files the arc under the current staff. The final staff must be set before the pedal
    // and tuplet tests, which both use it.
    arc.m_nStaff = ChooseStaff(m_nCurrentStaff, bOver ? -1 : 1, arc.m_bounds.left,
                               (arc.m_bounds.top + arc.m_bounds.bottom) / 2);
    if (!bOver && TryLongPedal(CRect(arc.m_span), arc.m_nStaff))
        return false;
    if (DuplicatesArc(arc) || arc.IsRejectedArc(m_params) || IsFilledArc(arc))
        return false;
    // ArcToTuplet may store a tuplet, so it runs after the tests that drop an arc; otherwise a
    // rejected stroke could leave a tuplet behind.
    if (RecogSettingBool(SETTING_RECOGNIZE_TUPLETS) && ArcToTuplet(arc, bOver))
        return false;
    AddArc(arc);
    return true;
}

bool CArcLocator::IsFlatArc(const CRect& run, const POINT& EL, const POINT& ER, bool bOver) const
{
    const int row = run.top;
    const int dL = bOver ? EL.y - row : row - EL.y;
    const int dR = bOver ? ER.y - row : row - ER.y;
    // The deeper end decides, so one bent end is enough. With a thickness of 10, depths of 3 and 5
    // are flat, while 3 and 7 are not.
    return std::max(dL, dR) < 0.6 * m_params.beamThickness.mean;
}

bool CArcLocator::ReachesFarEnough(const CRect& run, const POINT& EL, const POINT& ER, bool bOver) const
{
    const int row = run.top;
    const int dL = bOver ? EL.y - row : row - EL.y;
    const int dR = bOver ? ER.y - row : row - ER.y;
    // A page-wide stroke that hardly bends is a line, not an arc.
    if (ER.x - EL.x > PageWidth() / 2 && std::min(dL, dR) < m_params.beamThickness.mean)
        return false;
    // Measures how far both ends together reach beyond the run. A run over columns 100 to 180 with
    // ends at 90 and 195 gives 105 - 80 = 25.
    return (ER.x - EL.x) - (run.right - 1 - run.left) >= m_nMinExtension;
}

CArcheInfo CArcLocator::MakeArc(const CRect& run, const POINT& EL, const POINT& ER, bool bOver) const
{
    CArcheInfo arc(m_pRunImage, m_pSet);
    arc.m_bounds = FitArcEndRows(run, bOver);
    // Ends at nearly the same height make a tie, others a slur.
    arc.m_nKind = std::abs(EL.y - ER.y) < m_params.beamThickness.mean ? TOOL_TIE : TOOL_LEGATO;
    arc.m_nCurveDown = bOver ? 0 : 1;
    arc.m_first = EL;
    arc.m_second = ER;
    // The span must be refreshed after both end points are set.
    arc.UpdateSpanRect();
    arc.m_nStaff = m_nCurrentStaff;
    return arc;
}

// The stricter counterpart of FollowArcEnd for strokes inside a staff: it bridges no gaps and uses
// no gap band. end stays as the caller set it when start is not on ink.
void CArcLocator::WalkArcEndInStaff(TArcWay way, POINT start, POINT& end)
{
    const CRunLengthImage& image = *m_pRunImage;
    const bool bLeft = way.dx < 0;
    int p0 = 0;
    int p1 = 0;
    if (ArcRowRunAt(image, start.x, start.y, p0, p1) != RUN_BLACK)
        return;
    end = start;
    TArcStall stall;
    int previousRow = start.y;
    // Starts one row past start, so the start run is not counted as stalled against itself.
    for (int r = start.y + way.dy; r >= 0 && r < image.GetHeight(); r += way.dy) {
        int c0 = 0;
        int c1 = 0;
        if (ArcRowRunAt(image, bLeft ? p0 : p1 - 1, r, c0, c1) != RUN_BLACK || c1 <= c0)
            return;
        if (c1 - c0 > 2 * (p1 - p0)) {
            // With snapping off, the start.x passed here has no effect.
            ExtendArcEnd(way, true, POINT{bLeft ? p0 : p1 - 1, previousRow}, end, start.x, false);
            return;
        }
        if (stall.Count(p0, p1, previousRow, c0, c1, m_params.beamThickness.mean / 2)) {
            end = stall.Point(bLeft);
            return;
        }
        end = POINT{bLeft ? c0 : c1 - 1, r};
        p0 = c0;
        p1 = c1;
        previousRow = r;
    }
}

bool CArcLocator::TraceOverArcInStaff(const CRect& run)
{
    // Thick runs are refused before any walking is done.
    if (IsThickRun(run))
        return false;
    const POINT P{run.left, run.top};
    const POINT Q{run.right - 1, run.top};
    POINT EL = P;
    POINT ER = Q;
    WalkArcEndInStaff(ARC_DOWN_LEFT, P, EL);
    WalkArcEndInStaff(ARC_DOWN_RIGHT, Q, ER);
    if (run.left <= EL.x)
        EL = P;
    if (ER.x <= run.right - 1)
        ER = Q;
    return FinishArcInStaff(run, EL, ER, true);
}

bool CArcLocator::TraceUnderArcInStaff(const CRect& run)
{
    if (IsThickRun(run))
        return false;
    const POINT P{run.left, run.top};
    const POINT Q{run.right - 1, run.top};
    POINT EL = P;
    POINT ER = Q;
    WalkArcEndInStaff(ARC_UP_LEFT, P, EL);
    WalkArcEndInStaff(ARC_UP_RIGHT, Q, ER);
    EL.x = std::min<int>(EL.x, run.left);
    ER.x = std::max<int>(ER.x, run.right - 1);
    return FinishArcInStaff(run, EL, ER, false);
}

// Unlike FinishOuterArc this keeps the current staff and tries neither pedals nor tuplets.
bool CArcLocator::FinishArcInStaff(const CRect& run, POINT EL, POINT ER, bool bOver)
{
    SnapArcEnds(CRect(run.left, run.top, run.right, run.top + 1), EL, ER, bOver);
    if (IsFlatArc(run, EL, ER, bOver) || !ReachesFarEnough(run, EL, ER, bOver))
        return false;
    const CArcheInfo arc = MakeArc(run, EL, ER, bOver);
    // When either test is true no new record is added. They come last because they need the
    // finished arc.
    if (MergeWithArc(arc) || LooksLikeBeam(arc))
        return false;
    AddArc(arc);
    return true;
}

} // namespace tv
