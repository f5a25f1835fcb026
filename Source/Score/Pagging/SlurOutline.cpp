/*
 * Draws a cubic Bezier as a band that swells from its ends to its middle. A printer gets one thick
 * pen stroke, and a thickness of 1 or less gets a plain curve. Otherwise the curve is walked in
 * small steps, and where it has moved on and also turned or changed width enough, a cross-section
 * of two corners is laid across it. Each cross-section is joined to the previous one by two edge
 * lines or by hatching, so corners, centre, direction and width are carried from step to step.
 */
#include "Score/Pagging/SlurOutline.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tv {

namespace {

// Rounds halves up.
int Rnd(double v)
{
    // The distances to the whole numbers on either side are compared: 2.5 is 0.5 from both and
    // gives 3, 2.4 gives 2.
    const double r = std::trunc(v);
    return (r + 1 - v) <= (v - r) ? static_cast<int>(r) + 1 : static_cast<int>(r);
}

struct Vec {
    double x = 0, y = 0;
};

// Moves the corner one unit along the side its unrounded value lies on,
// outward (away from the centre) or inward.
int Nudge(int nCorner, double dExact, double dCentre, bool bOutward)
{
    const int nSide = dExact >= dCentre ? 1 : -1;
    return nCorner + (bOutward ? nSide : -nSide);
}

// Keeps the rounded distance of the two corners on one axis at the
// rounded width: the nearer corner moves out, or the farther in.
void EnforceWidth(int& a, int& b, double dA, double dB, double dCentre, int nWidth)
{
    // Corners rounded separately can end up a unit too close or too far apart. With centre 10 and
    // exact corners 11.3 and 8.7 they round to 11 and 9, two apart, while the width 2.6 rounds to
    // 3, so one corner moves out by one.
    const bool bANearer = std::abs(dA - dCentre) < std::abs(dB - dCentre);
    if (std::abs(a - b) < nWidth) {
        if (bANearer)
            a = Nudge(a, dA, dCentre, true);
        else
            b = Nudge(b, dB, dCentre, true);
    } else if (std::abs(a - b) > nWidth) {
        if (bANearer)
            b = Nudge(b, dB, dCentre, false);
        else
            a = Nudge(a, dA, dCentre, false);
    }
}

void Line(CDC* pDC, int x1, int y1, int x2, int y2)
{
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

// One-unit lines filling the strip between two cross-sections, first
// stepping along one axis (bY) then the other.
void Hatch(CDC* pDC, POINT prevA, POINT prevB, POINT a, POINT b, bool bY)
{
    auto along = [bY](const POINT& p) { return bY ? p.y : p.x; };
    auto moved = [bY](POINT p, int d) {
        (bY ? p.y : p.x) += d;
        return p;
    };
    const int s = along(prevA) < along(prevB) ? 1 : -1;
    // The narrower cross-section sets the number of passes, so lines start from both edges to
    // cover the wider one: from 10..13 to 10..15 there are four passes, side A ending on 10 to 13
    // and side B on 15 down to 12. The test comes last, so the edges are drawn even at zero width.
    for (int n = 0;; ++n) {
        const POINT pa = moved(prevA, s * n), ca = moved(a, s * n);
        const POINT pb = moved(prevB, -s * n), cb = moved(b, -s * n);
        Line(pDC, pa.x, pa.y, ca.x, ca.y);
        Line(pDC, pb.x, pb.y, cb.x, cb.y);
        const bool bMore = s > 0 ? (along(prevA) + n + 1 <= along(prevB) && along(a) + n + 1 <= along(b))
                                 : (along(prevB) + n + 1 <= along(prevA) && along(b) + n + 1 <= along(a));
        if (!bMore)
            break;
    }
}

} // namespace

void DrawSlurOutline(CDC* pDC, const POINT points[4], int nThickness, BOOL bFilled)
{
    const POINT p0 = points[0], p1 = points[1], p2 = points[2], p3 = points[3];
    if (pDC == nullptr || (p0.x == p3.x && p0.y == p3.y))
        return;
    if (pDC->IsPrinting()) {
        CPen* pOld = pDC->GetCurrentPen();
        LOGPEN logPen{};
        if (pOld != nullptr)
            pOld->GetLogPen(&logPen);
        // Only the width differs from the selected pen; its style and colour carry over.
        logPen.lopnWidth.x = logPen.lopnWidth.y = nThickness;
        CPen pen;
        pen.CreatePenIndirect(&logPen);
        pDC->SelectPen(&pen);
        pDC->PolyBezier(points, 4);
        // The local pen has to leave the context before it goes out of scope.
        pDC->SelectPen(pOld);
        return;
    }
    if (nThickness <= 1) {
        pDC->PolyBezier(points, 4);
        return;
    }

    // Thicker bands get finer steps: a thickness of 10 takes 200, one of 5 or less the minimum of
    // 100.
    const int n = std::max(100, 20 * nThickness);
    const double h = 1.0 / n;
    const double w = nThickness;
    // B(t) = P0 + c1 t + c2 t^2 + c3 t^3, stepped by forward differences.
    const Vec c1{3.0 * (p1.x - p0.x), 3.0 * (p1.y - p0.y)};
    const Vec c2{3.0 * (p2.x - 2 * p1.x + p0.x), 3.0 * (p2.y - 2 * p1.y + p0.y)};
    const Vec c3{3.0 * (p1.x - p2.x) + p3.x - p0.x, 3.0 * (p1.y - p2.y) + p3.y - p0.y};
    // d1 is B(h) - B(0). Adding d2 to d1 and the constant d3 to d2 after a step gives the next
    // differences without evaluating the cubic again.
    Vec d1{((c3.x * h + c2.x) * h + c1.x) * h, ((c3.y * h + c2.y) * h + c1.y) * h};
    Vec d2{(6 * h * c3.x + 2 * c2.x) * h * h, (6 * h * c3.y + 2 * c2.y) * h * h};
    const Vec d3{6 * h * h * h * c3.x, 6 * h * h * h * c3.y};
    Vec q{double(p0.x), double(p0.y)};

    pDC->MoveTo(p0.x, p0.y);
    POINT prevA = p0, prevB = p0, last = p0;
    double r = 0;
    Vec dirPrev;
    // Lies at least 1 below every real width, so the first cross-section cannot be left out as
    // straight.
    double wPrev = -1;
    Vec o;
    const double half = n / 2.0;
    for (int i = 0; i <= n; ++i) {
        // The factor rises linearly between a floor of 0.25 and a cap of 0.8, where the width is
        // full. A thickness of 8 gives 2.5 at the ends and 8 from 40% to 60% of the steps.
        const double t = std::min(0.8, std::max(n / 8.0, half - std::abs(half - i)) / half);
        const double wi = t * w / 0.8;
        const double len = std::hypot(d1.x, d1.y);
        if (len < 0.0001)
            continue;
        const Vec d{d1.x / len, d1.y / len};
        const Vec normal{d.y * wi / 2, -d.x * wi / 2};
        const Vec c = q;
        q = {q.x + d1.x, q.y + d1.y};
        d1 = {d1.x + d2.x, d1.y + d2.y};
        d2 = {d2.x + d3.x, d2.y + d3.y};
        if (dirPrev.x == 0 && dirPrev.y == 0)
            dirPrev = d;

        // The cross product of two unit directions is the sine of the turn since the last
        // cross-section; 0.03 is a little under 2 degrees. The last two steps are exempt from both
        // skips so that the band reaches its end.
        const bool bStraight = std::abs(dirPrev.y * d.x - dirPrev.x * d.y) < 0.03 && i < n - 1 && std::abs(wi - wPrev) < 1;
        const bool bNear = std::abs(Rnd(c.x) - last.x) <= 1 && std::abs(Rnd(c.y) - last.y) <= 1 && i < n - 1;
        if (!bStraight && !bNear) {
            // The centre, its y error-diffused so shallow curves do not jitter.
            POINT centre{Rnd(c.x), 0};
            // The remainder r pulls the next centre back towards the row just used: 10.4 goes to
            // row 10 and leaves r = -0.4, so a following 10.6 counts as 10.2 and stays on row 10.
            const int k = static_cast<int>(std::trunc(c.y));
            if ((k + 1) - (c.y + r) > (c.y + r) - k) {
                centre.y = k;
                r = k - c.y;
            } else {
                centre.y = k + 1;
                r = k + 1 - c.y;
            }
            POINT a = centre, b = centre;
            if (wi > 0.3) {
                a = {Rnd(c.x + o.x), Rnd(c.y + o.y)};
                b = {Rnd(c.x - o.x), Rnd(c.y - o.y)};
                // Both edges close on P3; the width rule below can still part them by a unit.
                if (i == n)
                    a = b = p3;
                EnforceWidth(a.x, b.x, c.x + o.x, c.x - o.x, c.x, Rnd(std::abs(2 * o.x)));
                EnforceWidth(a.y, b.y, c.y + o.y, c.y - o.y, c.y, Rnd(std::abs(2 * o.y)));
            }
            if (!bFilled) {
                Line(pDC, prevA.x, prevA.y, a.x, a.y);
                Line(pDC, prevB.x, prevB.y, b.x, b.y);
                if (i == n)
                    Line(pDC, b.x, b.y, a.x, a.y);
            } else {
                Hatch(pDC, prevA, prevB, a, b, true);
                Hatch(pDC, prevA, prevB, a, b, false);
                Line(pDC, (prevA.x + prevB.x) / 2, (prevA.y + prevB.y) / 2, (a.x + b.x) / 2, (a.y + b.y) / 2);
                Line(pDC, last.x, last.y, centre.x, centre.y);
            }
            prevA = a;
            prevB = b;
            last = centre;
            wPrev = wi;
            dirPrev = d;
        }
        // Used by the next step, so a cross-section takes its offset from the step before it, and
        // the offset is zero at the start.
        o = normal;
    }
}

} // namespace tv
