// Hairpins: two straight strokes meeting at a tip, followed from a long run
// of one of them.
#include "Recognition/ArcLocator.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"
#include "Resources/ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tv {

namespace {

// Finds hairpins by walking down the page from a long row run that forms the top of one stroke.
// FindCrescendo and FindDecrescendo follow this upper stroke to the tip and then the lower stroke
// back to the open side, using one follower for strokes that lean left and its mirror for those
// that lean right. THairpinStall ends a walk whose edges hardly move. The four line ends then go
// to KeepHairpin, which trims the box, applies the last tests and adds the arc. Runs end one past
// their last pixel, while line ends are inclusive points.
double HairpinLineLength(const POINT& a, const POINT& b)
{
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

// The row run holding (x, y) as [start, end); RUN_WHITE and an empty run
// outside the page.
int HairpinRowRunAt(const CRunLengthImage& image, int x, int y, int& start, int& end)
{
    if (y < 0 || y >= image.GetHeight() || x < 0 || x >= image.GetWidth()) {
        start = end = x;
        return RUN_WHITE;
    }
    start = x;
    return image.GetRowRunAt(start, end, y);
}

// The stall count of a wedge follower: rows in which the stroke's edges
// barely move against a reference row.
struct THairpinStall {
    // Zero also means that refLeft and refRight hold no valid reference yet.
    int count = 0;
    int refLeft = 0;
    int refRight = 0;

    // Counts the row [left, right] after [prevLeft, prevRight]; false when
    // the follower is to give up.
    bool Count(int left, int right, int prevLeft, int prevRight, int g, double limit)
    {
        // Both edges have to move for the count to restart. With g = 3, going from 40..60 to
        // 36..57 restarts it (4 and 3), but 38..57 does not, as the left edge moved only 2.
        if (std::abs(left - prevLeft) >= g && std::abs(right - prevRight) >= g) {
            count = 0;
            return true;
        }
        // The reference is the row before the first slow one and stays fixed, so a slow drift adds
        // up against it instead of vanishing in row-by-row differences.
        if (count == 0) {
            refLeft = prevLeft;
            refRight = prevRight;
            count = 1;
            return true;
        }
        const bool bNearLeft = std::abs(left - refLeft) <= g;
        const bool bNearRight = std::abs(right - refRight) <= g;
        if (!bNearLeft && !bNearRight) {
            count = 0;
            return true;
        }
        ++count;
        // A row narrower than 2 * g that is still near the reference on both sides ends the walk
        // early, as an upright stroke would; a wider one may go on until count passes limit.
        return !((right - left < 2 * g && bNearLeft && bNearRight) || count > limit);
    }
};

} // namespace

// The allowed difference is L or 40% of the shorter line, whichever is larger. With L = 20,
// lengths 100 and 135 match (35 against 40), while 100 and 145 do not.
bool HairpinLinesMatch(double first, double second, int L)
{
    const double shorter = std::min(first, second);
    return std::abs(first - second) <= std::max(double(L), 0.4 * shorter);
}

// Moves P down a stroke that leans left, one row at a time, tracking the left edge. P and Q must
// start on the same row, because the result P.y != Q.y means that at least one row was gained.
// Running out of stroke is a normal end; a stall returns false and leaves P part of the way, so
// callers must drop it then.
bool CArcLocator::FollowWedgeUpper(POINT& P, const POINT& Q)
{
    const CRunLengthImage& image = *m_pRunImage;
    const int g = static_cast<int>(0.2 * m_params.plainWidth.mean);
    int left = P.x;
    int right = Q.x;
    int start = 0;
    int end = 0;
    if (HairpinRowRunAt(image, P.x, P.y, start, end) == RUN_BLACK) {
        left = start;
        right = end - 1;
    }
    THairpinStall stall;
    for (int r = P.y + 1; r < image.GetHeight(); ++r) {
        int c0 = 0;
        int c1 = 0;
        if (HairpinRowRunAt(image, left, r, c0, c1) == RUN_WHITE) {
            // White under the left edge is accepted only when the next black run starts less than
            // g columns to the right; otherwise the stroke has ended at the previous row.
            if (c1 - left >= g || c1 <= c0)
                return P.y != Q.y;
            if (HairpinRowRunAt(image, c1, r, c0, c1) != RUN_BLACK)
                return P.y != Q.y;
        } else {
            int w0 = 0;
            int w1 = 0;
            // A white gap narrower than g to the left is bridged: c0 moves to the start of the run
            // beyond it while c1 stays, so both pieces count as one row of the stroke.
            if (c0 > 0 && HairpinRowRunAt(image, c0 - 1, r, w0, w1) == RUN_WHITE && w1 - w0 < g && w0 > 0) {
                int b1 = 0;
                HairpinRowRunAt(image, w0 - 1, r, c0, b1);
            }
        }
        const int newLeft = c0;
        const int newRight = c1 - 1;
        if (!stall.Count(newLeft, newRight, left, right, g, 0.6 * m_params.beamThickness.mean))
            return false;
        left = newLeft;
        right = newRight;
        P = POINT{left, r};
    }
    return P.y != Q.y;
}

// Mirror of FollowWedgeUpper: moves Q down a stroke that leans right, tracking the right edge,
// with the same starting condition and result. Its stall limit is lower, half the beam thickness
// instead of 0.6 of it.
bool CArcLocator::FollowWedgeLower(POINT& Q, const POINT& P)
{
    const CRunLengthImage& image = *m_pRunImage;
    const int g = static_cast<int>(0.2 * m_params.plainWidth.mean);
    int left = P.x;
    int right = Q.x;
    int start = 0;
    int end = 0;
    if (HairpinRowRunAt(image, Q.x, Q.y, start, end) == RUN_BLACK) {
        left = start;
        right = end - 1;
    }
    THairpinStall stall;
    for (int r = Q.y + 1; r < image.GetHeight(); ++r) {
        int c0 = 0;
        int c1 = 0;
        if (HairpinRowRunAt(image, right, r, c0, c1) == RUN_WHITE) {
            // With c0 at 0 the white run reaches the page's left edge, so there is no black run
            // before it to continue with.
            if (right - c0 >= g || c1 <= c0 || c0 == 0)
                return Q.y != P.y;
            if (HairpinRowRunAt(image, c0 - 1, r, c0, c1) != RUN_BLACK)
                return Q.y != P.y;
        } else {
            int w0 = 0;
            int w1 = 0;
            // Outside the page the run comes back empty, so w1 > w0 keeps the page edge from
            // passing as a narrow gap.
            if (HairpinRowRunAt(image, c1, r, w0, w1) == RUN_WHITE && w1 > w0 && w1 - w0 < g &&
                w1 < image.GetWidth()) {
                int b0 = 0;
                HairpinRowRunAt(image, w1, r, b0, c1);
            }
        }
        const int newLeft = c0;
        const int newRight = c1 - 1;
        if (!stall.Count(newLeft, newRight, left, right, g, m_params.beamThickness.mean / 2.0))
            return false;
        left = newLeft;
        right = newRight;
        Q = POINT{right, r};
    }
    return Q.y != P.y;
}

bool CArcLocator::IsBetweenStaffLines(const CRect& run) const
{
    // Judged at the run's middle column only, and strictly: a run on the outer line itself is not
    // between.
    const int cx = (run.left + run.right) / 2;
    return run.top > TopAt(cx) && run.top < BottomAt(cx);
}

// The run is taken as the open, right-hand top of the wedge. The upper stroke is followed down and
// left to the tip, then the lower stroke down and right from there.
bool CArcLocator::FindCrescendo(const CRect& run)
{
    if (IsBetweenStaffLines(run))
        return false;
    const int L = m_params.plainWidth.mean;
    const int row = run.top;
    const POINT Q{run.right - 1, row};
    POINT tip{run.left, row};
    if (!FollowWedgeUpper(tip, Q))
        return false;
    CRect rect(tip.x, row, run.right, tip.y);
    if (rect.Height() < 1 || rect.Width() < 2 * L)
        return false;

    // The lower stroke leaves the tip's column run rightwards.
    POINT lowerStart{};
    POINT lowerEnd{};
    bool bFound = false;
    int top = tip.y;
    int bottom = 0;
    m_pRunImage->GetColumnRunAt(tip.x, top, bottom);
    int lastTried = tip.y;
    // Strokes may merge near the tip, so each black row of the tip's column run is tried as a
    // start, down to 0.8 of a beam thickness below the tip, and the one reaching furthest right
    // wins.
    for (int r = top; r < bottom && r - tip.y <= 0.8 * m_params.beamThickness.mean; ++r) {
        int a0 = 0;
        int a1 = 0;
        if (HairpinRowRunAt(*m_pRunImage, tip.x, r, a0, a1) != RUN_BLACK)
            continue;
        lastTried = r;
        const POINT from{tip.x, r};
        POINT to{a1 - 1, r};
        if (FollowWedgeLower(to, from) && (!bFound || to.x > lowerEnd.x)) {
            lowerStart = from;
            lowerEnd = to;
            bFound = true;
        }
    }
    if (!bFound) {
        // The second attempt covers strokes that do not touch at the tip. It needs a column run
        // ending at most one row below the tip and a wedge wider than 3 * L.
        if (bottom - 1 > tip.y + 1 || rect.Width() <= 3 * L)
            return false;
        // Skips one row below the last one tried, to land beyond a thin gap; the lower stroke must
        // then begin within L columns of the tip.
        const int r = lastTried + 2;
        int a0 = 0;
        int a1 = 0;
        int kind = HairpinRowRunAt(*m_pRunImage, tip.x, r, a0, a1);
        if (a1 - tip.x > L)
            return false;
        if (kind == RUN_WHITE)
            kind = HairpinRowRunAt(*m_pRunImage, a1, r, a0, a1);
        lowerStart = POINT{a0, r};
        lowerEnd = lowerStart;
        if (kind != RUN_BLACK || !FollowWedgeLower(lowerEnd, lowerStart))
            return false;
    }
    return KeepHairpin(rect, POINT{tip}, Q, lowerStart, lowerEnd, true);
}

// Mirror of FindCrescendo: the run is the open, left-hand top, so FollowWedgeLower finds the tip
// and FollowWedgeUpper then follows the lower stroke back to the left.
bool CArcLocator::FindDecrescendo(const CRect& run)
{
    if (IsBetweenStaffLines(run))
        return false;
    const int L = m_params.plainWidth.mean;
    const int row = run.top;
    const POINT P{run.left, row};
    POINT tip{run.right - 1, row};
    if (!FollowWedgeLower(tip, P))
        return false;
    CRect rect(run.left, row, tip.x + 1, tip.y);
    if (rect.Height() < 1 || rect.Width() < 2 * L)
        return false;

    // The lower stroke leaves the tip's column run leftwards.
    POINT lowerStart{};
    POINT lowerEnd{};
    bool bFound = false;
    int top = tip.y;
    int bottom = 0;
    m_pRunImage->GetColumnRunAt(tip.x, top, bottom);
    int lastTried = tip.y;
    for (int r = top; r < bottom && r - tip.y <= 0.8 * m_params.beamThickness.mean; ++r) {
        int a0 = 0;
        int a1 = 0;
        if (HairpinRowRunAt(*m_pRunImage, tip.x, r, a0, a1) != RUN_BLACK)
            continue;
        lastTried = r;
        const POINT from{tip.x, r};
        POINT to{a0, r};
        if (FollowWedgeUpper(to, from) && (!bFound || to.x < lowerEnd.x)) {
            lowerStart = from;
            lowerEnd = to;
            bFound = true;
        }
    }
    if (!bFound) {
        if (bottom - 1 > tip.y + 1 || rect.Width() <= 3 * L)
            return false;
        const int r = lastTried + 2;
        int a0 = 0;
        int a1 = 0;
        int kind = HairpinRowRunAt(*m_pRunImage, tip.x, r, a0, a1);
        if (tip.x - a0 > L)
            return false;
        if (kind == RUN_WHITE) {
            if (a0 == 0)
                return false;
            kind = HairpinRowRunAt(*m_pRunImage, a0 - 1, r, a0, a1);
        }
        lowerStart = POINT{a1 - 1, r};
        lowerEnd = lowerStart;
        if (kind != RUN_BLACK || !FollowWedgeUpper(lowerEnd, lowerStart))
            return false;
    }
    // The lower stroke was followed from right to left, so its ends are swapped here to keep the
    // left point first.
    return KeepHairpin(rect, P, POINT{tip}, lowerEnd, lowerStart, false);
}

// Expects each line's left point first, whichever way it was followed. The arc is added only after
// every test has passed.
bool CArcLocator::KeepHairpin(CRect rect, const POINT& upperLeft, const POINT& upperRight, const POINT& lowerLeft,
                              const POINT& lowerRight, bool bCrescendo)
{
    const int L = m_params.plainWidth.mean;
    CArcheInfo hairpin(m_pRunImage, m_pSet);
    hairpin.m_nKind = bCrescendo ? TOOL_HAIRPIN_CRESCENDO : TOOL_HAIRPIN_DECRESCENDO;
    hairpin.m_upperLine[0] = upperLeft;
    hairpin.m_upperLine[1] = upperRight;
    hairpin.m_lowerLine[0] = lowerLeft;
    hairpin.m_lowerLine[1] = lowerRight;
    // The wedge ends where its shorter stroke ends.
    if (bCrescendo) {
        // Top and bottom are read from the two lines at the trimmed column, so the box height is
        // the opening at the point where both strokes still exist.
        rect.right = std::min<int>(rect.right, lowerRight.x);
        rect.top = hairpin.GetUpperLineY(rect.right);
        rect.bottom = hairpin.GetLowerLineY(rect.right);
    } else {
        rect.left = std::max<int>(rect.left, lowerLeft.x);
        rect.top = hairpin.GetUpperLineY(rect.left);
        rect.bottom = hairpin.GetLowerLineY(rect.left);
    }
    hairpin.m_bounds = hairpin.m_span = rect;
    hairpin.m_nStaff = m_nCurrentStaff;
    if (rect.Width() < 2 * L || rect.Height() < 0.6 * m_pStaff->columnInk())
        return false;
    if (hairpin.AssignStaff(m_params, m_nCurrentStaff, m_nStaffCount))
        return false;
    if (!HairpinLinesMatch(HairpinLineLength(upperLeft, upperRight), HairpinLineLength(lowerLeft, lowerRight), L))
        return false;
    if (bCrescendo ? !hairpin.IsCrescendoWedge(m_params) : !hairpin.IsDecrescendoWedge(m_params))
        return false;
    // A decrescendo with the same kind, staff and box as a listed arc is dropped as a duplicate.
    if (!bCrescendo) {
        for (const auto& pArc : m_arcs) {
            if (pArc->m_nKind == hairpin.m_nKind && pArc->m_nStaff == hairpin.m_nStaff &&
                CRect(pArc->m_bounds) == rect)
                return false;
        }
    }
    AddArc(hairpin);
    return true;
}

} // namespace tv
