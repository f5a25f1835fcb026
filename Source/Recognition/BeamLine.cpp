/*
 * Does the arithmetic on one beam's line: reading rows along it, moving its ends, correcting its
 * stacked count and merging two traces. Rows are read from (x1, y1) along the stored slope, so
 * that slope must match the ends before GetYAt or SetSpan is used. Join needs the left trace still
 * running leftward, so it has to come before Normalize.
 */
#include "Recognition/BeamLine.h"

#include "Recognition/Ordivo/SlantBar.h"
#include "Recognition/StaveParams.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace tv {

namespace {

// Slopes this far apart belong to different beams.
constexpr double BEAM_JOIN_MAX_SLOPE_GAP = 0.9;

} // namespace

int BeamLineYAt(const POINT& point, double slope, int x)
{
    return static_cast<int>((x - point.x) * slope + 0.5) + point.y;
}

int BeamLineDistance(const POINT& p, const POINT& q, double slope)
{
    return std::abs(BeamLineYAt(q, slope, p.x) - p.y);
}

void TBeamLine::FromSlantBar(const ordivo::TSlantBar& bar, CLocMgrSet* pSet)
{
    pLocSet = pSet;
    valid = 1;
    x1 = bar.x1;
    y1 = bar.y1;
    x2 = bar.x2;
    y2 = bar.y2;
    thickness = bar.thickness;
    count = 1;
    intercept = 0.0;
    slope = x1 < x2 ? double(y2 - y1) / (x2 - x1) : 0.0;
}

int TBeamLine::GetYAt(int x) const
{
    return BeamLineYAt(POINT{x1, y1}, slope, x);
}

void TBeamLine::SetSpan(int xa, int xb)
{
    // Both rows are worked out before either end changes, because GetYAt reads x1 and y1.
    const int newY1 = xa == x1 ? y1 : GetYAt(xa);
    const int newY2 = xb == x2 ? y2 : GetYAt(xb);
    x1 = xa;
    y1 = newY1;
    x2 = xb;
    y2 = newY2;
}

void TBeamLine::UpdateSlope()
{
    if (x1 != x2)
        slope = double(y2 - y1) / (x2 - x1);
}

void TBeamLine::Normalize()
{
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (thickness < 0) {
        // A lower edge at row 50 with thickness -8 becomes an upper edge at row 42 with thickness
        // 8.
        y1 = std::max(y1 + thickness, 0);
        y2 = std::max(y2 + thickness, 0);
        thickness = -thickness;
    }
}

void TBeamLine::BlendSlope(const TBeamLine& other)
{
    const int a = std::abs(x2 - x1);
    const int r = std::abs(other.x2 - other.x1);
    double w = r <= 0 ? 1.0 : double(a) / (a + r);
    // Without width of its own this line takes the other's values, even when both widths are 0.
    if (a == 0)
        w = 0.0;
    slope = w * slope + (1.0 - w) * other.slope;
    intercept = w * intercept + (1.0 - w) * other.intercept;
}

void TBeamLine::AdjustBeamCount(const TStaveParams& params)
{
    if (!valid || count < 2 || thickness == 0)
        return;
    const int c = params.beamThickness.mean;
    // With a mean of 10, two beams of 7 total 14, and 14 + 5 < 20 makes them one beam of 14; two
    // of 13 total 26 and become three of 9.
    const int total = count * std::abs(thickness);
    int n = count;
    if (total + c / 2 < count * c)
        --n;
    else if (total - c / 2 > count * c)
        ++n;
    if (n == count || n <= 0)
        return;
    count = n;
    thickness = (total + n / 2) / n;
}

BOOL TBeamLine::Join(const TBeamLine& left, const TBeamLine& right)
{
    CLocMgrSet* pSet = pLocSet;
    if (!left.valid || !right.valid) {
        if (left.valid)
            *this = left;
        else if (right.valid)
            *this = right;
        else
            Clear();
        // The copy brought the source's owner along, so this line's own is put back.
        pLocSet = pSet;
        return valid;
    }
    // Clearing comes before the traces are read, so neither may be this line itself.
    Clear();
    if (std::fabs(left.slope - right.slope) >= BEAM_JOIN_MAX_SLOPE_GAP)
        return FALSE;
    TBeamLine blended = left;
    blended.BlendSlope(right);
    slope = blended.slope;
    intercept = blended.intercept;
    const bool bSameEdge = (left.thickness < 0) == (right.thickness < 0);
    if (left.x2 < left.x1 && right.x1 <= right.x2 && bSameEdge) {
        x1 = left.x2;
        y1 = left.y2;
        x2 = right.x2;
        y2 = right.y2;
        thickness = (left.thickness + right.thickness + 1) / 2;
        count = std::max(left.count, right.count);
        valid = 1;
    }
    return valid;
}

} // namespace tv
