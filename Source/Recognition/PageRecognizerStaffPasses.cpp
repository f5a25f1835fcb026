// Staff-level passes over the staff table: the tests that tell barlines
// from other vertical strokes between and on the staves.

#include "Recognition/PageRecognizer.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tv {

int CPageRecognizer::CheckColumnSurroundings(const TStaffRecord& staff, const TShortRect& rect, int /*spacing*/)
{
    const int u = unit;
    const int s = staff.lineSpacing();
    const int ink = staff.columnInk();
    const int width = bitmap.width;
    const int height = bitmap.height;
    std::vector<int16_t> profile(std::max(width, height) + 1);
    int mn = 0;
    int M = 0;
    int A = 0;
    TShortRect r = rect;
    if (!ProfileOf(true, r, profile.data(), mn, M, A))
        return 0;
    const int T = (A + 1 + M) >> 1;
    auto count = [&](int x) { return int(profile[x - r.left]); };

    // The stroke's core: the tallest column nearest the middle, widened to
    // the columns above the core threshold.
    const int middle = (r.left + r.right) >> 1;
    int peak = middle;
    for (int d = 0; d < r.right - r.left; ++d) {
        if (middle + d < r.right && count(middle + d) >= M) {
            peak = middle + d;
            break;
        }
        if (d > 0 && middle - d >= r.left && count(middle - d) >= M) {
            peak = middle - d;
            break;
        }
    }
    int i = peak;
    while (i < r.right && count(i) >= T)
        ++i;
    int n = std::min<int>(peak, r.right - 1);
    while (n > r.left && count(n) >= T)
        --n;
    const int c = (n + 1 + i) >> 1;
    const int nearRight = 2 * u + (u >> 1);
    const int nearLeft = u + (u >> 1);
    for (const int x : {n, i, c})
        if (std::abs(x - staff.rightX()) <= nearRight || std::abs(x - staff.leftX()) <= nearLeft)
            return 1;

    // The least column count of [x0, x1) over rows [y0, y1); the most with bMax.
    std::vector<int16_t> side(std::max(width, height) + 1);
    auto extreme = [&](int x0, int x1, int y0, int y1, bool bMax) {
        TShortRect band;
        SetShortRect(band, x0, y0, x1, y1);
        int low = 0;
        int high = 0;
        int mean = 0;
        if (x0 >= x1 || !ProfileOf(true, band, side.data(), low, high, mean))
            return 0;
        return bMax ? high : low;
    };
    const int bandTop = std::max(rect.top + u, 0);
    const int bandBottom = std::min(rect.bottom - u, height);
    const int mL = extreme(std::max(n - 2 * u, 0), std::max(n, 0), bandTop, bandBottom, false);
    const int mR = extreme(std::min(i, width), std::min(i + 2 * u, width), bandTop, bandBottom, false);
    const int larger = std::max(mL, mR);
    const int difference = std::abs(mL - mR);
    // Something dense on one side only: a note head beside a stem.
    if (larger > std::max(s, ink) + u && difference > (u + 1) >> 1)
        return larger < s + ((s + 2) >> 2) ? -2 : -1;
    if (difference >= std::max(u, std::min(mL, mR)) && 2 * difference > 3 * u && larger > s - difference / 4 - u)
        return 0;

    // Both halves of the stroke must stand out from even surroundings.
    const int half = (rect.top + rect.bottom) >> 1;
    auto standsOut = [&](int y0, int y1) {
        const int left = extreme(std::max(n - 4 * u, 0), std::max(n, 0), y0, y1, false);
        const int core = extreme(n, i, y0, y1, true);
        const int right = extreme(std::min(i, width), std::min(i + 4 * u, width), y0, y1, false);
        return std::abs(left - right) <= s / 2 && core > std::max(left, right) + s / 2;
    };
    if (!standsOut(rect.top, half))
        return 0;
    return standsOut(half, rect.bottom) ? 1 : 0;
}

int CPageRecognizer::GetBarlines()
{
    // The passes that find the barlines on the staves are still to come:
    // the tables stay as staff finding cleared them, so each line of
    // staves becomes one system without barlines.
    return 1;
}

} // namespace tv
