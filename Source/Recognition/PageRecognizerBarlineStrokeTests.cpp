// The tests of a stroke that a system barline trace found on a staff: a
// barline rather than a stem beside its head, and a clean end at the
// staff's top and bottom.

#include "Recognition/PageRecognizer.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// A stroke test's rectangle with its page and staff sizes, and the
// stroke's columns with u either side on the page.
struct TStrokeGeometry {
    // Order matters: StrokeGeometry fills these fields by position and the tests unpack them by
    // position, so a moved or added field has to be matched in both. x1 and y1 serve as exclusive
    // ends: the strip to the right of the stroke starts at x1.
    int u, s, W, H, x0, y0, x1, y1, cx0, cx1;
};

// Only cx0 and cx1 are clipped to the page; the corners come straight from the rectangle, and
// clipping them is left to the tests.
TStrokeGeometry StrokeGeometry(const TShortRect& rect, int u, int s, int W, int H)
{
    return {u, s, W, H, rect.left, rect.top, rect.right, rect.bottom, std::max(rect.left - u, 0),
            std::min(rect.right + u, W)};
}

// Whether every row of the rectangle holds ink.
bool StrokeRowsAllBlack(const CRunLengthImage& runs, int xa, int ya, int xb, int yb)
{
    // An empty rectangle, such as a band cut away at the page edge, counts as not black. One inked
    // pixel per row is enough, since only the emptiest row is compared with 0.
    return ya < yb && xa < xb && ProbeStaffPassRect(runs, false, xa, ya, xb, yb).nMin > 0;
}

} // namespace

// Gives -1 when the stroke has no blank row near one of its ends, 0 when a later test rejects it,
// and 1 when it passes. The tests run in order and the first failure decides.
int CPageRecognizer::CheckStaffColumn(const TStaffRecord& staff, const TShortRect& rect)
{
    const int k = staff.columnInk();
    const auto [u, s, W, H, x0, y0, x1, y1, cx0, cx1] =
        StrokeGeometry(rect, unit, staff.lineSpacing(), bitmap.width, bitmap.height);
    auto probe = [this](bool bColumns, int xa, int ya, int xb, int yb) {
        return ProbeStaffPassRect(runs, bColumns, xa, ya, xb, yb);
    };
    auto hasEmptyRow = [&](int xa, int ya, int xb, int yb) { return probe(false, xa, ya, xb, yb).nMin == 0; };

    // 1. The stroke must end above and below the staff.
    const int xr = std::min(x1 + std::max(u >> 1, 2), W);
    // One blank row is enough at each end, searched from 8u outside the stroke to u inside it, so
    // an end that is slightly misplaced still passes.
    if (!hasEmptyRow(cx0, std::max(y0 - 8 * u, 0), xr, y0 + u) ||
        !hasEmptyRow(cx0, y1 - u, xr, std::min(y1 + 8 * u, H)))
        return -1;
    // At low resolution the blank rows alone decide; the finer measurements below are skipped.
    if (dpi <= 192)
        return 1;
    // 3. White above and below the stroke's own columns.
    const int ya = std::max(y0 - u - s, 0);
    // The white left in the fullest of the stroke's columns. With u = 4, s = 20 and y0 = 100 the
    // band is rows 76 to 100; a column with 5 inked pixels leaves a gap of 19, which exceeds u. A
    // band that the page edge cuts to u rows or fewer can't pass.
    const int gapAbove = (std::max(y0, 0) - ya) - probe(true, std::max(x0, 0), ya, std::min(x1, W), std::max(y0, 0)).nMax;
    const int yb = std::min(y1 + u + s, H);
    const int gapBelow = (yb - std::min(y1, H)) - probe(true, std::max(x0, 0), std::min(y1, H), std::min(x1, W), yb).nMax;
    if (u >= std::min(gapAbove, gapBelow))
        return 0;
    // 4.
    const int r = CheckStaffColumnSides(staff, rect, s);
    // The negative results of the side test become 0 here, because -1 from this method means a
    // stroke without a blank row at an end.
    if (r <= 0)
        return 0;
    // 5, 6. Uneven sides must be explained by white just beyond the stroke.
    auto sideDifference = [&](int ya2, int yb2) {
        const int mL = probe(true, cx0, ya2, x0, yb2).nMin;
        const int mR = probe(true, x1, ya2, cx1, yb2).nMin;
        return std::abs(mL - mR);
    };
    // Half a line spacing below the centre, and shared by both checks, so the upper and lower
    // parts meet without overlapping.
    const int middle = (y0 + y1) / 2 + s / 2;
    if (2 * sideDifference(std::max(y0 - s, 0), middle) > 3 * k &&
        !hasEmptyRow(cx0, std::max(y0 - s / 2, 0), cx1, y0 + u))
        return 0;
    if (sideDifference(middle, std::min(y1 + s, H)) > u &&
        !hasEmptyRow(cx0, y1, cx1, std::min(y1 + s, H)))
        return 0;
    // 7. The stroke's quarters at its ends.
    const int g = gapBelow;
    // A quarter more than 2u longer than the gap scores its own length without a probe. Otherwise
    // the score is the spread between the fullest and emptiest column around the stroke, which is
    // small when ink fills the surroundings evenly. With u = 4 and a quarter of 20, a gap of 10
    // scores 20, while a gap of 15 leads to the probe.
    auto quarterScore = [&](int qa, int qb) {
        const int q = qb - qa;
        if (q - g > 2 * u)
            return q;
        const TStaffPassProbe quarter = probe(true, std::max(x0 - u / 2, 0), qa, std::min(x1 + u / 2, W), qb);
        return quarter.nMax - quarter.nMin;
    };
    const int lower = quarterScore(y1 - (y1 - y0) / 4, y1);
    const int upper = quarterScore(y0, y0 + (y1 - y0) / 4);
    if (lower < u || upper < u)
        return 0;
    return lower + upper >= u ? r : 0;
}

// Gives 1 for a stroke that stands out from its sides, and 0, -1 or -2 otherwise. Each side is
// judged by its emptiest column, so a high value means that ink runs through the whole strip.
int CPageRecognizer::CheckStaffColumnSides(const TStaffRecord& staff, const TShortRect& rect, int spacing)
{
    const int k = staff.columnInk();
    const int Rx = staff.rightX();
    const auto [u, s, W, H, x0, y0, x1, y1, cx0, cx1] = StrokeGeometry(rect, unit, spacing, bitmap.width, bitmap.height);
    auto columns = [this](int xa, int ya, int xb, int yb) { return ProbeStaffPassRect(runs, true, xa, ya, xb, yb); };

    // 1, 2. Something dense beside the stroke.
    const int ra = std::max(y0 + u, 0);
    const int rb = std::min(y1 - u, H);
    const int mL = columns(std::max(x0 - 2 * u, 0), ra, std::max(x0, 0), rb).nMin;
    const int mR = columns(std::min(x1, W), ra, std::min(x1 + 2 * u, W), rb).nMin;
    const int mx = std::max(mL, mR);
    const int D = std::abs(mL - mR);
    // With k = 10 and u = 4, a denser side of 12 gives -2, as it is below 15. A side of 18 gives
    // -1 if the other is within 3 of it; a larger difference goes on to the uneven-side test.
    if (mx > k) {
        if (mx < k + (k + 1) / 2)
            return -2;
        if (D < u)
            return -1;
    }
    // 3. Uneven sides: at the staff's right end a tall stroke is a barline.
    if (D >= u) {
        // Within 2u of the staff's right end the height alone decides: with s = 20 and k = 10 the
        // fullest column needs more than 35 inked pixels.
        if (std::abs(x1 - Rx) < 2 * u)
            return 2 * columns(std::max(x0 - u / 2, 0), std::max(y0, 0), std::min(x1 + u / 2, W), std::min(y1, H)).nMax >
                           2 * s + 3 * k
                       ? 1
                       : 0;
        if (2 * D > 3 * u && k - D / 4 - u < mx)
            return 0;
    }
    // 4. The upper half stands out from its sides.
    const int half = (y0 + y1) / 2;
    int upperLeft = columns(cx0, y0, x0, half).nMin;
    const int upperRight = columns(x1, y0, cx1, half).nMin;
    const int upperCore = columns(x0, y0, x1, half).nMax;
    if (std::abs(upperLeft - upperRight) > 3 * u)
        return 0;
    // Moderately uneven sides pass only if the tallest column is within u of four line spacings.
    // The left value is then replaced by the emptiest column of the wider, taller strip before the
    // contrast test.
    if (std::abs(upperLeft - upperRight) > 2 * u) {
        const TStaffPassProbe whole = columns(std::max(x0 - u / 2, 0), std::max(y0 - 2 * u, 0),
                                              std::min(x1 + u / 2, W), std::min(y1 + 2 * u, H));
        if (std::abs(whole.nMax - 4 * s) > u)
            return 0;
        upperLeft = whole.nMin;
    }
    if (upperCore - std::max(upperLeft, upperRight) < 2 * u)
        return 0;
    // 5. And so does the lower half, with even sides.
    const int lowerLeft = columns(cx0, half, x0, y1).nMin;
    const int lowerRight = columns(x1, half, cx1, y1).nMin;
    const int lowerCore = columns(x0, half, x1, y1).nMax;
    // The limits here depend on k, not on u as in the upper half.
    return std::abs(lowerLeft - lowerRight) <= k / 2 && lowerCore - std::max(lowerLeft, lowerRight) > k / 2 ? 1 : 0;
}

// True when the stroke ends acceptably at the staff's bottom. It reads the table's current record,
// so the caller must have selected the stroke's staff first.
bool CPageRecognizer::CheckBarlineEndBelow(const TShortRect& rect)
{
    const TStaffRecord& staff = *pStaffTable->currentRecord;
    const auto [u, s, W, H, x0, y0, x1, y1, cx0, cx1] =
        StrokeGeometry(rect, unit, staff.lineSpacing(), bitmap.width, bitmap.height);
    auto columns = [this](int xa, int ya, int xb, int yb) { return ProbeStaffPassRect(runs, true, xa, ya, xb, yb); };
    auto rowsAllBlack = [this](int xa, int ya, int xb, int yb) { return StrokeRowsAllBlack(runs, xa, ya, xb, yb); };
    if (dpi <= 192) {
        const int yb = std::min(y1 + u + 2 * s, H);
        return !(rowsAllBlack(std::max(x0 - s, 0), y1 + u, std::min(x1 + s, W), std::min(y1 + 2 * u, H)) &&
                 4 * columns(cx0, y1 + u, cx1, yb).nMax > yb - (y1 + u));
    }
    // More than half of each band below the staff.
    auto overHalf = [&](int ya, int yb) { return 2 * columns(cx0, ya, cx1, yb).nMax > yb - ya; };
    // All three bands must be over half inked in some column, so a short blot below the staff
    // doesn't count as a continuing line.
    const bool bGoesOn = overHalf(y1, std::min(y1 + s, H)) &&
                         overHalf(std::min(y1 + u, H), std::min(y1 + u + 2 * s, H)) &&
                         overHalf(y1 + u, std::min(y1 + u + 4 * s, H));
    if (!bGoesOn) {
        if ((staff.passFlags() & STAFF_JOINS_ABOVE) == 0)
            return true;
        const int ya = std::max(y0 - 3 * s, 0);
        // For a staff joined to the one above, a column about five eighths full going upwards is
        // enough: a band of 100 needs 100 - 13 - 25 = 62.
        const int band = (y1 - s) - ya;
        if (columns(std::max(x0 - 2 * u, 0), ya, cx1, y1 - s).nMax >=
            band - ((band + 4) >> 3) - ((band + 2) >> 2))
            return true;
    }
    const int ya = std::max(y0 - 4 * s, 0);
    const int yb = std::min(y1 + u, H);
    const int band = yb - ya;
    // Reached when the line goes on below or the looser upward test failed. The stroke must then
    // be almost solid from 4s above the staff: a band of 164 allows 10 white pixels.
    return columns(cx0, ya, cx1, yb).nMax >= band - (band >> 4);
}

// The counterpart at the staff's top, with the same need for a current record; here a join to the
// staff below is what matters.
bool CPageRecognizer::CheckBarlineEndAbove(const TShortRect& rect)
{
    const TStaffRecord& staff = *pStaffTable->currentRecord;
    const auto [u, s, W, H, x0, y0, x1, y1, cx0, cx1] =
        StrokeGeometry(rect, unit, staff.lineSpacing(), bitmap.width, bitmap.height);
    auto columns = [this](int xa, int ya, int xb, int yb) { return ProbeStaffPassRect(runs, true, xa, ya, xb, yb); };
    auto rowsAllBlack = [this](int xa, int ya, int xb, int yb) { return StrokeRowsAllBlack(runs, xa, ya, xb, yb); };
    if (dpi <= 192) {
        const int ya = std::max(y0 - 2 * s - u, 0);
        return !rowsAllBlack(std::max(x0 - s, 0), std::max(y0 - 2 * u, 0), std::min(x1 + s, W), y0) ||
               4 * columns(cx0, ya, cx1, y0 - u).nMax <= (y0 - u) - ya;
    }
    auto overHalf = [&](int ya, int yb) { return 2 * columns(cx0, ya, cx1, yb).nMax > yb - ya; };
    // Unlike the test below the staff, this also needs ink in every row around the top edge, over
    // a strip widened by s on both sides.
    const bool bGoesOn = overHalf(std::max(y0 - s, 0), y0) && overHalf(std::max(y0 - 2 * s - u, 0), y0 - u) &&
                         overHalf(std::max(y0 - 4 * s - u, 0), y0 - u) &&
                         rowsAllBlack(std::max(x0 - s, 0), std::max(y0 - 2 * u, 0), std::min(x1 + s, W), y0 + 2 * u);
    // These stay 0 when the line goes on above, so the balance check then passes and the
    // solid-column test decides.
    int mLeft = 0;
    int mRight = 0;
    if (!bGoesOn) {
        if ((staff.passFlags() & STAFF_JOINS_BELOW) == 0)
            return true;
        const int yb = std::min(y1 + 3 * s, H);
        const int band = yb - (y0 + s);
        if (columns(cx0, y0 + s, cx1, yb).nMax >= band - ((band + 4) >> 3) - ((band + 2) >> 2))
            return true;
        const int ra = std::max(y0 - s / 2, 0);
        const int rb = std::min(y1 + s / 2, H);
        // Each strip takes in half of the stroke itself, and its emptiest column is compared with
        // that of the other half.
        mLeft = columns(std::max(x0 - 2 * u, 0), ra, (x0 + x1) / 2, rb).nMin;
        mRight = columns((x0 + x1) / 2, ra, std::min(x1 + 2 * u, W), rb).nMin;
    }
    if (std::abs(mLeft - mRight) > 4 * u)
        return false;
    const int ya = std::max(y0 - u, 0);
    const int yb = std::min(y1 + 4 * s, H);
    const int band = yb - ya;
    return columns(cx0, ya, cx1, yb).nMax >= band - (band >> 4);
}

} // namespace tv
