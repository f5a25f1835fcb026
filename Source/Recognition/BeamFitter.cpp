/*
 * Looks for a beam at either end of a stem by laying slanted bars over the page image and
 * measuring how black they are. FindBeamAtSide tries several thicknesses; for each, a level start
 * bar is found, tilted, extended at both ends, joined and checked for white beyond it, and the
 * best candidate is kept. Ink is in per mille of the bar's area, and a negative ink stands for no
 * bar or no measurement. The steps share m_ink, which FindBeamAtSide fills for the stem's
 * surroundings before measuring, and the same work buffer.
 */
#include "Recognition/BeamFitter.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"
#include "Recognition/StaveParams.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace tv {

namespace {

using ordivo::TSlantBar;

// Per mille of band ink a beam bar must hold, and the most the band just
// outside a finished bar may hold.
constexpr int BEAM_BAR_INK = 800;
constexpr int BEAM_OUTSIDE_INK = 400;
// A start bar must hold this many per mille of a staff-line segment's ink.
constexpr int BEAM_START_OVER_LINE = 1600;
// Inks within this many per mille are equal when candidates are compared.
constexpr int BEAM_INK_MARGIN = 100;
// The narrower margin used while extending an end, where the copies compared are neighbouring rows
// of one beam.
constexpr int BEAM_EXTEND_MARGIN = 10;

// The tangents of 0° to 38° in steps of 2°, single precision as the rises
// are computed.
constexpr std::array<float, 20> BEAM_SLOPES = {0.0f,    0.0349f, 0.0699f,   0.1051f,    0.1405f,    0.1763f,  0.2126f,
                                               0.2493f, 0.2867f, 0.3249f,   0.364f,     0.404f,     0.4452f,  0.4877f,
                                               0.5317f, 0.57735f, 0.624869f, 0.6745085f, 0.7265425f, 0.781285f};

TBeamFitter::Bar NoBar()
{
    return TBeamFitter::Bar{};
}

// The bar moved by dx columns along its own line and dy rows.
TSlantBar ShiftedBar(const TSlantBar& bar, int dx, int dy)
{
    // The rows are read off the bar's line at the new columns, so the slope is kept: (0, 0) to
    // (10, 5) moved by 10 columns and 1 row becomes (10, 6) to (20, 11).
    return TSlantBar().Set(bar.x1 + dx, SlantBarYAt(bar, bar.x1 + dx) + dy, bar.x2 + dx,
                           SlantBarYAt(bar, bar.x2 + dx) + dy, bar.thickness);
}

// The bar's columns xa .. xb on its line.
TSlantBar SubBar(const TSlantBar& bar, int xa, int xb)
{
    return TSlantBar().Set(xa, SlantBarYAt(bar, xa), xb, SlantBarYAt(bar, xb), bar.thickness);
}

} // namespace

int SlantBarYAt(const TSlantBar& bar, int x)
{
    const int w = bar.x2 - bar.x1;
    if (w == 0)
        return bar.y1;
    // Widened before multiplying so that long bars cannot overflow. x may lie outside the bar,
    // which ShiftedBar relies on.
    const long long delta = static_cast<long long>(bar.y2 - bar.y1) * (x - bar.x1);
    const long long sign = delta > 0 ? 1 : delta < 0 ? -1 : 0;
    // Rounds to the nearest row, halves away from zero: a rise of 5 over 10 columns gives 2.5 at
    // the middle, computed as (50 + 10) / 20 = 3, and a fall of 5 gives -3.
    return bar.y1 + static_cast<int>((2 * delta + sign * w) / (2LL * w));
}

int TBeamFitter::LineSpacing() const
{
    return m_pParams->pStaff->lineSpacing();
}

const CRunLengthImage& TBeamFitter::Image() const
{
    return *m_pSet->GetRunImage();
}

bool TBeamFitter::IsBarInPage(const TSlantBar& bar) const
{
    const TBox box = bar.GetBoundingBox();
    return box.x >= 0 && box.y >= 0 && box.x + box.width <= m_pSet->GetPageWidth() &&
           box.y + box.height <= m_pSet->GetPageHeight();
}

int TBeamFitter::BarInk(const TSlantBar& bar) const
{
    // Checked before the image is touched; the callers treat -1 as a bar to skip, and it also
    // loses every comparison for the best ink.
    if (bar.thickness <= 0 || bar.x2 < bar.x1 || !IsBarInPage(bar))
        return -1;
    const int pixels = Image().CountBandPixels(bar, m_pParams->GetWorkBuffer(4), &m_ink);
    if (pixels < 0)
        return -1;
    // 51 black pixels in a bar of 12 columns and thickness 5 give 51000 / 60 = 850.
    return static_cast<int>(pixels * 1000LL / ((bar.x2 - bar.x1 + 1) * static_cast<long long>(bar.thickness)));
}

void TBeamFitter::FindBeams(TBeamLine& top, TBeamLine& bottom) const
{
    top.Clear();
    bottom.Clear();
    const Bar upper = FindBeamAtSide(0);
    const Bar lower = FindBeamAtSide(1);
    if (upper.ink >= 0)
        top.FromSlantBar(upper.bar, m_pSet);
    if (lower.ink >= 0)
        bottom.FromSlantBar(lower.bar, m_pSet);
    // A stem keeps one beam at most: the longer one, or the bottom one when both are equally long.
    if (top.valid && bottom.valid) {
        if (top.x2 - top.x1 <= bottom.x2 - bottom.x1)
            top.Clear();
        else
            bottom.Clear();
    }
}

TBeamFitter::Bar TBeamFitter::FindBeamAtSide(int nSide) const
{
    const int s = LineSpacing();
    const int thinnest = m_pParams->GetMinBeamThickness();
    const int m = std::max(s / 3, thinnest);
    const int d = (4 * s + 3) / 6;
    // Four steps from a third to two thirds of the line spacing. With a spacing of 12 and a
    // minimum thickness of 3, m is 4 and d is 8, which gives 4, 5, 7 and 8.
    const std::array<int, 4> thicknesses = {m, m + ((d - m) * 2 + 3) / 6, m + ((d - m) * 4 + 3) / 6, d};
    const CRect& box = m_pStem->box;
    const int end = nSide == 0 ? box.top : box.bottom;
    // Has to precede the loop, since BarInk and TrimEnd hand this table to the pixel count. It
    // covers three spacings, plus two columns, on either side of the stem and three spacings above
    // and below its end.
    Image().FillColumnInkTable(m_ink, TBox{box.left - 3 * s - 2, end - 3 * s, box.Width() + 6 * s + 4, 6 * s});
    Bar chosen = NoBar();
    bool bAny = false;
    for (int t : thicknesses) {
        // When the minimum thickness exceeds two thirds of the spacing, the later entries fall
        // below it, so each is raised again here.
        const Bar start = FindStartBar(std::max(t, thinnest), nSide);
        if (start.ink < 0)
            continue;
        const Bar fitted = FitAngle(start, nSide);
        if (fitted.ink < BEAM_BAR_INK)
            continue;
        // Each end grows from its own short piece, so a slight error in the fitted angle does not
        // carry the far ends off the beam. Only the outer point of each result is used, and the
        // joined bar takes its slope from those two points.
        const Bar left = ExtendEnd(TakeEndPiece(fitted, -1), nSide, -1);
        const Bar right = ExtendEnd(TakeEndPiece(fitted, +1), nSide, +1);
        Bar joined;
        joined.bar.Set(left.bar.x1, left.bar.y1, right.bar.x2, right.bar.y2,
                       (left.bar.thickness + right.bar.thickness) / 2);
        // With a spacing of 12, a joined bar of fewer than 24 columns is dropped.
        if (joined.bar.x2 - joined.bar.x1 + 1 < 2 * s)
            continue;
        const Bar candidate = CheckOutside(joined, nSide);
        if (candidate.ink < 0)
            continue;
        if (!bAny) {
            chosen = candidate;
            bAny = true;
            continue;
        }
        if (IsBetterCandidate(chosen, candidate, s))
            chosen = candidate;
    }
    return chosen;
}

// r is the bar held so far and p the newcomer. White outside decides first, then a clear lead in
// ink, then length, then thickness. With s 12, a held bar with ink 850, length 60 and thickness 5
// loses to one with ink 800, length 58 and thickness 7: the inks are within 100, the length is
// within s, and the newcomer is thicker.
bool TBeamFitter::IsBetterCandidate(const Bar& r, const Bar& p, int s)
{
    if (r.outside > BEAM_OUTSIDE_INK)
        return p.outside <= BEAM_OUTSIDE_INK;
    if (p.outside > BEAM_OUTSIDE_INK)
        return false;
    if (p.ink > r.ink + BEAM_INK_MARGIN)
        return true;
    if (std::abs(p.ink - r.ink) > BEAM_INK_MARGIN)
        return false;
    const int pLength = p.bar.x2 - p.bar.x1;
    const int rLength = r.bar.x2 - r.bar.x1;
    return pLength > rLength + s || (pLength >= rLength - s && p.bar.thickness > r.bar.thickness);
}

TBeamFitter::Bar TBeamFitter::FindStartBar(int nThickness, int nSide) const
{
    const CRect& box = m_pStem->box;
    const int s = LineSpacing();
    const int r = s / 3;
    // y is the bar's upper row, so at the stem's bottom the thickness is subtracted. With a
    // spacing of 12 and the stem's top at 100, rows 96, 98, 100 and 102 are tried.
    const int yFrom = nSide == 0 ? box.top - r : box.bottom - nThickness - r - 2;
    const int yTo = nSide == 0 ? box.top + r : box.bottom - nThickness + r;
    // One bar ends at the stem's right edge and the other starts at its left edge, so a beam
    // leaving to either side is met.
    const std::array<int, 2> starts = {box.right - s, box.left};
    Bar best = NoBar();
    for (int y = yFrom; y < yTo; y += 2)
        for (int x : starts) {
            const TSlantBar bar = TSlantBar().Set(x, y, x + s - 1, y, nThickness);
            const int ink = BarInk(bar);
            if (ink >= BEAM_BAR_INK && ink > best.ink) {
                best.bar = bar;
                best.ink = ink;
            }
        }
    if (best.ink < 0)
        return best;
    const int lineInk = m_pParams->lineInk;
    // Without a measured line ink there is no yardstick, and a staff line could pass for a beam.
    if (lineInk == 0)
        return NoBar();
    const TBox bounds = best.bar.GetBoundingBox();
    // With a line ink of 20 the bar needs 32 black pixels; 31 give 1550 and are refused.
    if (IsBarInPage(best.bar) &&
        Image().CountBlackInBox(bounds, m_pParams->GetWorkBuffer(4)) * 1000 / lineInk < BEAM_START_OVER_LINE)
        return NoBar();
    return best;
}

TBeamFitter::Bar TBeamFitter::FitAngle(const Bar& start, int nSide) const
{
    const CRect& box = m_pStem->box;
    const int s = LineSpacing();
    const int d = (2 * s + 3) / 6;
    const int t = start.bar.thickness;
    const int yFrom = nSide == 0 ? box.top : box.bottom - t - d;
    const int yTo = nSide == 0 ? box.top + d : box.bottom - t;
    // Twice the start bar's length, because a longer bar separates neighbouring angles better.
    const int a = 2 * (start.bar.x2 - start.bar.x1) + 2;
    // Tells on which side of the stem the start bar lies, and so which end is held fixed while the
    // other tilts.
    const bool bLeftward = (start.bar.x1 + start.bar.x2) / 2 < (box.left + box.right) / 2;
    Bar best = NoBar();
    for (int y = yFrom; y <= yTo; y += 2)
        for (float tangent : BEAM_SLOPES)
            for (int sign : {-1, 1}) {
                // Level, both signs give the same bar.
                if (tangent == 0.0f && sign < 0)
                    continue;
                // The rise over the whole length, rounded: 24 columns at 0.1051 give 2.52, so 3
                // rows.
                const int u = static_cast<int>(static_cast<float>(a * sign) * tangent + 0.5f);
                TSlantBar bar;
                if (bLeftward)
                    bar.Set(start.bar.x2 - a + 1, y - u, start.bar.x2, y, t);
                else
                    bar.Set(start.bar.x1, y, start.bar.x1 + a - 1, y + u, t);
                const int ink = BarInk(bar);
                // Only a strictly higher ink replaces the best, so among equals the first row and
                // the flattest angle tried stay.
                if (ink > best.ink) {
                    best.bar = bar;
                    best.ink = ink;
                }
            }
    if (best.ink < 0)
        return start;
    Bar cut;
    // Cut back to the start bar's columns: the extra length served to find the angle and may run
    // past the beam's end.
    cut.bar = bLeftward ? SubBar(best.bar, start.bar.x1, best.bar.x2) : SubBar(best.bar, best.bar.x1, start.bar.x2);
    if (!IsBarInPage(cut.bar))
        return start;
    cut.ink = BarInk(cut.bar);
    return cut;
}

TBeamFitter::Bar TBeamFitter::TakeEndPiece(const Bar& bar, int nEnd) const
{
    // Two thirds of the spacing, 8 columns for a spacing of 12, but no more than the bar has.
    const int d = std::min((4 * LineSpacing() + 3) / 6, bar.bar.x2 - bar.bar.x1 + 1);
    Bar piece;
    piece.bar = nEnd > 0 ? SubBar(bar.bar, bar.bar.x2 - d + 1, bar.bar.x2) : SubBar(bar.bar, bar.bar.x1, bar.bar.x1 + d - 1);
    if (d <= 0 || piece.bar.thickness <= 0)
        return NoBar();
    piece.ink = BarInk(piece.bar);
    return piece;
}

TBeamFitter::Bar TBeamFitter::ExtendEnd(const Bar& piece, int nSide, int nDirection) const
{
    if (piece.ink < BEAM_BAR_INK)
        return piece;
    // Half the piece's length, so each copy overlaps the one before: 8 columns advance by 4. The
    // result is at least 1, so the walk moves on and stops at the page edge at the latest, where
    // BarInk gives -1.
    const int l = nDirection * ((piece.bar.x2 - piece.bar.x1 + 2) / 2);
    const int g = std::max(1, (LineSpacing() + 5) / 10);
    Bar current = piece;
    Bar result;
    for (;;) {
        Bar best;
        best.ink = 0;
        bool bFound = false;
        // Small row shifts let the walk follow a beam whose angle was fitted slightly off; with a
        // spacing of 12, one row up or down per step.
        for (int k = -g; k <= g; ++k) {
            const TSlantBar copy = ShiftedBar(current.bar, l, k);
            const int ink = BarInk(copy);
            if (ink < 0)
                continue;
            // Within the margin the copy further out wins: lower for the
            // stem's bottom; for its top the earlier (higher) copy stays.
            const bool bFurtherOut = nSide == 1 && bFound;
            if (ink > best.ink + BEAM_EXTEND_MARGIN || (std::abs(ink - best.ink) <= BEAM_EXTEND_MARGIN && bFurtherOut)) {
                best.bar = copy;
                best.ink = ink;
                bFound = true;
            }
        }
        if (bFound && best.ink >= BEAM_BAR_INK) {
            current = best;
            continue;
        }
        // The last copy is only partly black, so the beam ends somewhere inside it. The result
        // reaches over that copy, and TrimEnd finds the column.
        if (bFound && best.ink > 0) {
            result.bar = nDirection > 0 ? TSlantBar().Set(current.bar.x1, current.bar.y1, best.bar.x2, best.bar.y2,
                                                          piece.bar.thickness)
                                        : TSlantBar().Set(best.bar.x1, best.bar.y1, current.bar.x2, current.bar.y2,
                                                          piece.bar.thickness);
            result.ink = 0;
        } else {
            result = current;
        }
        break;
    }
    return TrimEnd(result, piece, current, nDirection);
}

TBeamFitter::Bar TBeamFitter::TrimEnd(const Bar& extended, const Bar& piece, const Bar& lastAccepted,
                                      int nDirection) const
{
    const TSlantBar& p = piece.bar;
    const TSlantBar& e = extended.bar;
    // An end that did not move has nothing to trim.
    if (e.x1 == p.x1 && e.x2 == p.x2 && e.y1 == p.y1 && e.y2 == p.y2)
        return extended;
    int16_t* pBuffer = m_pParams->GetWorkBuffer(4);
    const CRunLengthImage& image = Image();
    // The mean ink of the given piece's 2-column slices.
    long long sum = 0;
    int nSlices = 0;
    for (int i = 0; i <= p.x2 - p.x1 - 2; ++i, ++nSlices)
        sum += image.CountBandPixels(SubBar(p, p.x1 + i, p.x1 + i + 1), pBuffer, &m_ink);
    const long long reference = nSlices > 0 ? sum / nSlices : 0;
    // Also keeps the division in the scan below from dividing by zero.
    if (reference == 0)
        return lastAccepted;
    // The scan goes outwards from the middle, since the inner part belongs to an accepted copy.
    // Until a weak slice turns up, cutX keeps the full end.
    const int centre = (e.x1 + e.x2) / 2 - 1;
    int cutX = nDirection > 0 ? e.x2 : e.x1;
    for (int x = centre; nDirection > 0 ? x + 1 <= e.x2 : x >= e.x1; x += nDirection) {
        const int xa = nDirection > 0 ? x : x - 1;
        const int count = image.CountBandPixels(SubBar(e, xa, xa + 1), pBuffer, &m_ink);
        // With a reference of 12, a slice of 10 pixels gives 833 and passes, while 9 give 750 and
        // end the beam there.
        if (count * 1000 / reference < BEAM_BAR_INK) {
            cutX = x;
            break;
        }
    }
    Bar cut;
    cut.bar = nDirection > 0 ? SubBar(e, e.x1, std::max(cutX, e.x1)) : SubBar(e, std::min(cutX, e.x2), e.x2);
    // Not measured here: the caller uses only the geometry, and CheckOutside measures the joined
    // bar.
    cut.ink = -1;
    return cut;
}

TBeamFitter::Bar TBeamFitter::CheckOutside(const Bar& bar, int nSide) const
{
    Bar checked = bar;
    // Measured afresh, because the joined bar runs on a new line with an averaged thickness.
    checked.ink = BarInk(bar.bar);
    if (checked.ink < 0)
        return NoBar();
    const int t = bar.bar.thickness;
    // The same bar moved by its own thickness away from the stem: up at the top, down at the
    // bottom. A real beam has mostly white there, while a bar laid inside a larger black shape
    // does not.
    const TSlantBar outer = ShiftedBar(bar.bar, 0, nSide == 0 ? -t : t);
    if (!IsBarInPage(outer))
        return NoBar();
    const TBox bounds = outer.GetBoundingBox();
    const int cx = bounds.x + bounds.width / 2;
    const int leftInk = BarInk(SubBar(outer, outer.x1, std::max(cx - 1, outer.x1)));
    const int rightInk = BarInk(SubBar(outer, std::min(cx, outer.x2), outer.x2));
    // The halves are measured apart so that one dark half is not averaged away: 600 and 100 would
    // average 350 and pass, but the larger value, 600, is refused.
    checked.outside = std::max(leftInk, rightInk);
    if (checked.outside > BEAM_OUTSIDE_INK)
        return NoBar();
    return checked;
}

} // namespace tv
