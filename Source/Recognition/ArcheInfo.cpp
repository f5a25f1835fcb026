/*
 * Tests, places, merges and hands on one arc or hairpin candidate, in page pixels with y growing
 * downwards. A tie or slur carries three linked shapes: its flat middle stretch in m_bounds, its
 * two ends, and m_span, which UpdateSpanRect derives from the other two and which must be current
 * before IsRejectedArc or Absorb reads it. Hairpins go through the wedge scans, which sample the
 * run-length image column by column between the two edge lines. Emit selects m_nStaff in the
 * builder, so AssignStaff has to settle a hairpin's staff first.
 */
#include "Recognition/ArcheInfo.h"

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/ShortRect.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"
#include "Recognition/StaveParams.h"
#include "Resources/ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tv {

namespace {

// The y at x of the line through a and b.
int ArcLineYAt(const POINT& a, const POINT& b, int x)
{
    // A vertical pair has no slope; the formula below would divide by zero.
    if (a.x == b.x)
        return b.y;
    // Works back from b and also extends past both points: a (0, 10), b (10, 20) and x 5 give 20 +
    // 1 * -5 = 15.
    return static_cast<int>(b.y + double(a.y - b.y) / (a.x - b.x) * (x - b.x));
}

// Black pixels per pixel of columns [left, right) over rows top .. bottom;
// 1 without area.
double ArcAreaDensity(const CRunLengthImage& image, int left, int right, int top, int bottom)
{
    // right is exclusive but bottom inclusive, hence the + 1 in the height and in the rectangle:
    // left 10, right 14 and rows 5 to 7 make 4 * 3 = 12 pixels.
    const int width = right - left;
    const int height = bottom - top + 1;
    if (width <= 0 || height <= 0)
        return 1.0;
    TShortRect rect;
    SetShortRect(rect, left, top, right, bottom + 1);
    int nMin = 0, nMax = 0, nMean = 0, sum = 0;
    image.GetColumnProfile(rect, nMin, nMax, nMean, nullptr, image.m_pColumnData, &sum);
    return double(sum) / (double(width) * height);
}

// The y of the staff's bottom line at x.
int ArcStaffBottomAt(const TStaveParams& params, int x)
{
    return SpannerTopLineAt(params, x) + params.staffHeight;
}

int ArcIntersectionArea(const RECT& a, const RECT& b)
{
    CRect common;
    if (!common.IntersectRect(a, b))
        return 0;
    return common.Width() * common.Height();
}

int ArcArea(const RECT& r)
{
    // Each side is clamped before multiplying, or a rectangle inverted both ways would get a
    // positive area.
    return std::max(0, int(r.right - r.left)) * std::max(0, int(r.bottom - r.top));
}

bool ArcPointsEqual(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

int SpannerTopLineAt(const TStaveParams& params, int x)
{
    const TStaffRecord& staff = *params.pStaff;
    return staff.knots[0].lineY(0) + static_cast<int>((x - staff.leftX()) * params.slope);
}

bool CArcheInfo::IsHairpin() const
{
    return m_nKind == TOOL_HAIRPIN_CRESCENDO || m_nKind == TOOL_HAIRPIN_DECRESCENDO;
}

bool CArcheInfo::IsTieOrSlur() const
{
    return m_nKind == TOOL_TIE || m_nKind == TOOL_LEGATO;
}

int CArcheInfo::GetUpperLineY(int x) const
{
    return ArcLineYAt(m_upperLine[0], m_upperLine[1], x);
}

int CArcheInfo::GetLowerLineY(int x) const
{
    return ArcLineYAt(m_lowerLine[0], m_lowerLine[1], x);
}

void CArcheInfo::UpdateSpanRect()
{
    // The span is a derived copy, so this has to run again whenever an end, the bounds or the
    // curve direction changes, as Absorb does after extending an arc. With ends at y 100 and 104
    // and bounds over rows 110 to 120, a downward bow spans rows 100 to 120.
    m_span.left = m_first.x;
    m_span.right = m_second.x;
    if (m_nCurveDown != 0) {
        m_span.top = std::min(m_first.y, m_second.y);
        m_span.bottom = m_bounds.bottom;
    } else {
        m_span.top = m_bounds.top;
        m_span.bottom = std::max(m_first.y, m_second.y);
    }
}

int CArcheInfo::Emit(CPageScoreBuilder* pBuilder, int nCursor, BOOL bSlurAllowed,
                     const std::vector<tagImageLine>& others)
{
    // The staff comes first because both additions below work through the same cursor.
    pBuilder->SelectStaffByIndex(nCursor, m_nStaff);
    if (IsHairpin()) {
        CRect rect(m_bounds);
        pBuilder->AddHairpin(nCursor, rect, m_nKind == TOOL_HAIRPIN_CRESCENDO);
        m_nEmitted = 1;
    } else if (IsTieOrSlur()) {
        int nTool = m_nKind;
        // The builder may change nTool, so it gets a local that is copied back afterwards. Whether
        // anything was made shows in m_nEmitted, not in the return value, which is 1 on every
        // path.
        m_nEmitted = pBuilder->AddTieOrSlur(nCursor, *this, bSlurAllowed, nTool, others);
        m_nKind = nTool;
    }
    return 1;
}

double CArcheInfo::MeanEndDensity() const
{
    const CRunLengthImage& image = *m_pRunImage;
    // The rows are widened to the end's own y because an end may lie above or below the bounds.
    const double left = ArcAreaDensity(image, m_first.x, m_bounds.left, std::min<int>(m_bounds.top, m_first.y),
                                       std::max<int>(m_bounds.bottom, m_first.y));
    const double right = ArcAreaDensity(image, m_bounds.right, m_second.x, std::min<int>(m_bounds.top, m_second.y),
                                        std::max<int>(m_bounds.bottom, m_second.y));
    return (left + right) / 2.0;
}

double CArcheInfo::InkAlongArc() const
{
    const int x0 = m_first.x;
    const int x1 = m_second.x;
    if (m_pRunImage == nullptr || x1 <= x0)
        return 0.0;
    const CRunLengthImage& image = *m_pRunImage;
    const double farEdge = m_nCurveDown != 0 ? m_bounds.bottom : m_bounds.top;
    // Signed: positive when the far edge lies below the ends, negative when it lies above, so one
    // formula serves both bow directions.
    const double depth = farEdge - (m_first.y + m_second.y) / 2.0;
    const int tolerance = 2 + static_cast<int>(std::abs(depth)) / 4;
    int inked = 0;
    for (int x = x0; x <= x1; ++x) {
        const double u = double(x - x0) / (x1 - x0);
        // 4u(1 - u) is 0 at both ends and 1 in the middle. With both ends at y 100 and the far
        // edge at 120 the depth is 20, the curve passes y 115 at a quarter of the way and 120
        // halfway, and the tolerance is 2 + 20 / 4 = 7 rows.
        const int y = static_cast<int>(std::lround(m_first.y + (m_second.y - m_first.y) * u + depth * 4 * u * (1 - u)));
        int start = std::max(0, y - tolerance);
        int end = 0;
        const int kind = image.GetColumnRunAt(x, start, end);
        // Black at the band's top, or a white run that ends inside it.
        if (kind == RUN_BLACK ? end > start : end <= y + tolerance && end < image.GetHeight())
            ++inked;
    }
    return double(inked) / (x1 - x0 + 1);
}

bool CArcheInfo::IsRejectedArc(const TStaveParams& params)
{
    // The tests run from cheap geometry to image work. The grid search comes late because it
    // overwrites m_bounds, from which dl, dr and boundsWidth were taken.
    const double B = params.plainWidth.mean;
    const double C = params.beamThickness.mean;
    const int boundsWidth = m_bounds.right - m_bounds.left;
    // A flat bar.
    if (m_span.right - m_span.left > 10 * B && m_span.bottom - m_span.top <= 1.2 * C)
        return true;

    // How far each end reaches beyond the flat stretch; 0 or less when the end lies within it.
    const int dl = m_bounds.left - m_first.x;
    const int dr = m_second.x - m_bounds.right;
    const auto nearerEdge = [this](const POINT& p) {
        return std::min(std::abs(p.y - m_bounds.bottom), std::abs(p.y - m_bounds.top));
    };
    // One end stays within the bounds: the other must climb enough for its
    // reach. A reach of 0 or less has no ratio to test.
    if (dl <= 0 || dr <= 0) {
        const double a = dl <= 0 ? dr : dl;
        const double b = dl <= 0 ? nearerEdge(m_second) : nearerEdge(m_first);
        // b / a is the climb per column of reach, and a short reach must climb more steeply. With
        // B 12, a reach of 10 climbing 7 fails (0.7 < 0.75), a reach of 20 climbing 7 fails (0.35
        // < 0.4), and a reach of 20 climbing 9 passes.
        if (a > 0 && ((a < B && b / a < 0.75) || b / a < 0.4))
            return true;
    }
    const auto staysLevel = [this, C](const POINT& p) {
        // Being close to both edges at once is possible only while the bounds are less than 2 * C
        // high, so a tall arc does not fail here.
        return std::abs(p.y - m_bounds.top) < C && std::abs(p.y - m_bounds.bottom) < C;
    };
    if (dr > 2 * B && staysLevel(m_second))
        return true;
    if (dl > 2 * B && staysLevel(m_first))
        return true;
    // A wide flat stretch whose ends together add less than B has no real curve: with B 12, bounds
    // 40 wide and reaches of 6 and 5 are dropped.
    if (boundsWidth > 3 * B && dl + dr < B)
        return true;
    if (m_pSet != nullptr) {
        CRect grid(m_bounds);
        if (m_pSet->FindGuitarGridAt(grid)) {
            m_bounds = grid;
            return true;
        }
    }
    // Ends that together are as long as the flat stretch are accepted without measuring their
    // density.
    if (dl + dr >= boundsWidth)
        return false;
    // An empty stretch counts as 1, so with one end inside the bounds the other stretch must stay
    // at or below 0.8 to pass.
    return MeanEndDensity() > 0.9;
}

bool CArcheInfo::AssignStaff(const TStaveParams& params, int nStaff, int nStaffCount)
{
    // The staves may slope, so the distances are compared at the box's middle column. Returning
    // true means the hairpin touches a staff and m_nStaff is left as it was.
    const int x = (m_bounds.left + m_bounds.right) / 2;
    const double margin = 0.1 * params.pStaff->lineSpacing();
    const double centreY = (m_bounds.top + m_bounds.bottom) / 2.0;
    const int top = SpannerTopLineAt(params, x);
    const int bottom = ArcStaffBottomAt(params, x);
    const auto paramsOf = [this](int i) -> const TStaveParams& { return m_pSet->GetStaveData(i)->params; };

    if (bottom < m_bounds.bottom) {
        // Below the staff.
        if (bottom + margin >= m_bounds.top)
            return true;
        // The last staff has no neighbour below, so the index stays and no parameters are fetched
        // past the end.
        if (nStaff + 1 != nStaffCount) {
            const double nextTop = SpannerTopLineAt(paramsOf(nStaff + 1), x) - margin;
            if (m_bounds.bottom >= nextTop)
                return true;
            // With the bottom line at 100, a margin of 1 and the next top line at 200, a centre at
            // 160 is 59 from this staff and 39 from the next, so it moves down. Equal distances
            // also go to the lower staff.
            if (std::abs(bottom + margin - centreY) >= std::abs(nextTop - centreY))
                nStaff += 1;
        }
    } else if (nStaff > 0) {
        const int previousBottom = ArcStaffBottomAt(paramsOf(nStaff - 1), x);
        if (previousBottom + margin >= m_bounds.top)
            return true;
        if (m_bounds.bottom >= top - margin)
            return true;
        // Strictly nearer is required, so here too a tie leaves the hairpin with the lower staff.
        if (std::abs(centreY - previousBottom) < std::abs(top - centreY))
            nStaff -= 1;
    } else {
        if (m_bounds.bottom >= top - margin)
            return true;
        nStaff = 0;
    }
    m_nStaff = nStaff;
    return false;
}

bool CArcheInfo::Absorb(CArcheInfo& existing) const
{
    // True tells the caller that this candidate needs no record of its own, even when existing was
    // overwritten with it. Spans that share no area are unrelated, which also limits the joining
    // further down to arcs whose spans overlap.
    const int common = ArcIntersectionArea(m_span, existing.m_span);
    if (common == 0)
        return false;
    if (ArcPointsEqual(m_first, existing.m_first) || ArcPointsEqual(m_second, existing.m_second))
        return true;
    // An end that never left the flat stretch.
    if (std::abs(m_first.x - m_bounds.left) <= 1 || std::abs(m_second.x - m_bounds.right) <= 1)
        return true;
    if (std::abs(existing.m_first.x - existing.m_bounds.left) <= 1 ||
        std::abs(existing.m_second.x - existing.m_bounds.right) <= 1) {
        existing = *this;
        return true;
    }
    // Two arcs bowing opposite ways over the same place are taken as one symbol, and the larger
    // span wins. With an existing area of 200, a new one of 400 and 150 in common, l is 0.75 and m
    // 0.375, so the new arc replaces the stored one.
    if ((m_nCurveDown != 0) != (existing.m_nCurveDown != 0)) {
        const int existingArea = ArcArea(existing.m_span);
        const int newArea = ArcArea(m_span);
        const double l = existingArea > 0 ? double(common) / existingArea : 0.0;
        const double m = newArea > 0 ? double(common) / newArea : 0.0;
        if (std::max(l, m) > 0.5) {
            if (l > m)
                existing = *this;
            return true;
        }
    }
    // From here on the two may be pieces of one broken arc. With an existing height of 20 their
    // centres must differ by less than 4 rows and the gap between their bounds must be under 6
    // columns.
    const double height = existing.m_bounds.bottom - existing.m_bounds.top;
    const double centre = (m_bounds.top + m_bounds.bottom) / 2.0;
    const double existingCentre = (existing.m_bounds.top + existing.m_bounds.bottom) / 2.0;
    if (std::abs(centre - existingCentre) >= 0.2 * height)
        return false;
    if (m_bounds.left > existing.m_bounds.right && m_bounds.left - existing.m_bounds.right < 0.3 * height) {
        // The edge and the end move together, and the span depends on both, so it is rebuilt
        // before returning.
        existing.m_bounds.right = m_bounds.right;
        existing.m_second = m_second;
        existing.UpdateSpanRect();
        return true;
    }
    if (m_bounds.right < existing.m_bounds.left && existing.m_bounds.left - m_bounds.right < 0.3 * height) {
        existing.m_bounds.left = m_bounds.left;
        existing.m_first = m_first;
        existing.UpdateSpanRect();
        return true;
    }
    return false;
}

bool CArcheInfo::IsCrescendoWedge(const TStaveParams& params) const
{
    return ScanWedge(params, true);
}

bool CArcheInfo::IsDecrescendoWedge(const TStaveParams& params) const
{
    return ScanWedge(params, false);
}

bool CArcheInfo::ScanWedge(const TStaveParams& params, bool bCrescendo) const
{
    const int B = params.plainWidth.mean;
    const double C = params.beamThickness.mean;
    const int width = m_bounds.right - m_bounds.left;
    // Guards the last step as well: with no columns, first and last would lie outside the bounds.
    if (width <= 0)
        return false;
    const int step = bCrescendo ? -1 : 1;
    const int first = bCrescendo ? m_bounds.right - 1 : m_bounds.left;
    const int last = bCrescendo ? m_bounds.left : m_bounds.right - 1;
    const CRunLengthImage& image = *m_pRunImage;

    // Columns whose middle is white with ink near both edge lines are open and count as good. The
    // others collect in streaks, which are folded into the totals when the streak breaks.
    int blackStreak = 0, whiteStreak = 0, blackTotal = 0, whiteTotal = 0, scanned = 0;
    bool bOpened = false;
    int x = first;
    for (;; x += step) {
        ++scanned;
        const int upper = GetUpperLineY(x);
        const int lower = GetLowerLineY(x);
        int y = (upper + lower) / 2;
        int end = 0;
        const bool bBlack = image.GetColumnRunAt(x, y, end) == RUN_BLACK;
        // Near the closed end of an open wedge a black middle is its tip.
        const bool bNarrow = bOpened && width > 3 * B && lower - upper <= 2.0 / 3.0 * C;
        if (bBlack) {
            if (bNarrow)
                break;
            ++blackStreak;
            whiteTotal += whiteStreak;
            whiteStreak = 0;
        } else {
            blackTotal += blackStreak;
            blackStreak = 0;
            if (y >= upper - C / 2 && end - 1 <= lower + C / 2) {
                // Ink above and below: the wedge is open here.
                whiteTotal += whiteStreak;
                whiteStreak = 0;
                bOpened = true;
            } else {
                ++whiteStreak;
            }
        }
        // One solid or unbounded stretch longer than B rules the wedge out, however good the
        // remaining columns are.
        if (blackStreak > B || whiteStreak > B)
            return false;
        if (x == last)
            break;
    }
    // The streaks still running have not been folded in yet. With 12 bad columns out of 40 the
    // share is 0.3, which passes as a crescendo but fails as a decrescendo.
    const int counted = blackTotal + whiteTotal + blackStreak + whiteStreak;
    if (double(counted) / scanned > (bCrescendo ? 0.45 : 0.25))
        return false;
    // On to where the lines meet.
    while (x != last && GetLowerLineY(x) > GetUpperLineY(x))
        x += step;
    // The columns left between the closing point and the far edge of the bounds. For a width of
    // 40, a crescendo may close up to 10 columns early and a decrescendo up to 14; a scan that
    // reached the far edge leaves 0 and passes.
    const int left = std::abs(last - x);
    return left <= (bCrescendo ? 0.25 : 0.35) * width;
}

} // namespace tv
