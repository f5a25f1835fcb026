// The classifiers of the vertical runs that cross one staff: black counts
// of small rectangles beside, above, below and inside a run tell a barline
// from stems, note heads, clefs, brackets and letters.

#include "Recognition/PageRecognizer.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// The stroke of a column profile (see MeasureStroke); -1 when no column
// reaches the threshold.
int MeasureStrokeOfProfile(const TShortRect& rect, int T, int M, int A, const int16_t* pProfile, int& x, int& width,
                           int u, bool bHighResolution)
{
    // Both outputs are zeroed first, so a caller that gets -1 finds a position and width of 0.
    x = 0;
    width = 0;
    const int e = rect.right - rect.left;
    if (e <= 0)
        return -1;
    // Rectangles one or two columns wide skip the search and take column e / 2 as the seed without
    // testing it against T.
    int found = e / 2;
    if (e / 2 < e - 1) {
        // From the middle outwards, the right side first.
        found = -1;
        // The search stops as soon as either side runs out. With e = 9 it tries 4, 3, 5, 2, 6, 1,
        // 7, 0; the last column is not tried as a seed, but the widening below can still take it
        // in.
        for (int d = 0; found < 0; ++d) {
            const int i = e / 2 + d;
            if (i >= e - 1)
                break;
            if (pProfile[i] >= T) {
                found = i;
                break;
            }
            const int j = e / 2 - d - 1;
            if (j < 0)
                break;
            if (pProfile[j] >= T)
                found = j;
        }
        if (found < 0)
            return -1;
    }
    // The stroke is the half-open range [a, b) of neighbouring columns that reach T around the
    // seed.
    int a = found;
    int b = found + 1;
    while (a > 0 && pProfile[a - 1] >= T)
        --a;
    while (b < e && pProfile[b] >= T)
        ++b;
    const int height = rect.bottom - rect.top;
    // c1 counts the columns almost as tall as M, c2 those at least u above A. When c2 exceeds c1
    // by more than u / 2, the many half-tall columns speak against a line, and the width handed
    // back is the count c2, not the extent of [a, b).
    if (M < height / 2 + 4 * u) {
        // A low stroke with a wide skirt: not a line.
        int c1 = 0;
        int c2 = 0;
        for (int i = 0; i < e; ++i) {
            c1 += pProfile[i] >= M - u / 2 ? 1 : 0;
            c2 += pProfile[i] >= A + u ? 1 : 0;
        }
        if (c2 - c1 > u / 2) {
            x = rect.left + a;
            width = c2;
            return 0;
        }
    }
    // The edges may now move out over slightly lighter columns. With T = 64 the limit is 60 at
    // high resolution and 3 at low resolution, so a low-resolution stroke also takes in its faint
    // edge columns.
    const int lowered = T - T / 16;
    const int widening = bHighResolution ? lowered : lowered / 16;
    while (a > 0 && pProfile[a - 1] >= widening)
        --a;
    while (b < e && pProfile[b] >= widening)
        ++b;
    x = rect.left + a;
    width = b - a;
    // Widths below 2u are thin and widths from 4u up are no line. Between them a thick line must
    // be solid: with u = 4, a stroke 8 to 15 columns wide needs at least 7 columns within 12 rows
    // of the full height, and their number may differ from the width by at most 4.
    if (width < 2 * u)
        return BARLINE_THIN;
    if (width >= 4 * u)
        return 0;
    int tall = 0;
    for (int i = a; i < b; ++i)
        tall += pProfile[i] >= height - 3 * u ? 1 : 0;
    return std::abs(width - tall) <= u && tall > 2 * u - u / 2 ? BARLINE_THICK : 0;
}

} // namespace

// Returns -1 when no column reaches T, 0 for a stroke that is no line by its shape, else the thin
// or thick kind. x is in page columns, not relative to rect.
int CPageRecognizer::MeasureStroke(const TShortRect& rect, int T, int M, int A, const int16_t* pProfile, int& x,
                                   int& w) const
{
    return MeasureStrokeOfProfile(rect, T, M, A, pProfile, x, w, unit, dpi > 192);
}

// As MeasureStroke, but -1 becomes 0, so a lone run is not rejected at once; it goes on to the
// line traces with x and w still 0.
int CPageRecognizer::MeasureStrokeLone(const TShortRect& rect, int T, int M, int A, const int16_t* pProfile, int& x,
                                       int& w) const
{
    return std::max(MeasureStrokeOfProfile(rect, T, M, A, pProfile, x, w, unit, dpi > 192), 0);
}

// bTop and bBottom say that a neighbour's line joins on that side. Each switches off the blank-row
// test there, and either one switches off the test of the stroke's own columns just outside the
// staff.
int CPageRecognizer::ClassifyStaffRun(int r, int J, int m, TBarlineEntry& entry, bool bTop, bool bBottom)
{
    return ClassifyRunOnStaff(r, J, m, entry, bTop, bBottom, false);
}

// With no neighbour to join, both outward tests apply, and the lone flag adds the traces and some
// different limits.
int CPageRecognizer::ClassifyLoneStaffRun(int r, int J, int m, TBarlineEntry& entry)
{
    return ClassifyRunOnStaff(r, J, m, entry, false, false, true);
}

// Runs a chain of tests, each of which may reject the run, and returns the same kind that it
// leaves in the entry. The entry's box is written before the later tests, so after a rejection it
// may hold a measured box with kind 0: go by the kind. The shared profile buffer is filled twice,
// first by the quick test and then by the main probe, so nothing may rely on it across the two.
int CPageRecognizer::ClassifyRunOnStaff(int r, int J, int m, TBarlineEntry& entry, bool bTop, bool bBottom,
                                        bool bLone)
{
    const TVerticalRunList& list = m_staffPass.runList;
    const TStaffRecord& staff = *pStaffTable->currentRecord;
    int16_t* pProfile = m_staffPass.profile;
    const int u = unit;
    const int s = staff.lineSpacing();
    const int k = staff.columnInk();
    const int width = bitmap.width;
    const int height = bitmap.height;
    const int L = staff.leftX();
    const int Rx = staff.rightX();
    const int S = list.runs[r].start;
    const int W = list.runs[r].width;
    // One and a half units rounded up, while P below rounds down: u = 5 gives 8 here and 7 there.
    // A side without a neighbouring run counts as isolated.
    const int isolation = u + (u + 1) / 2;
    const bool bIsolatedLeft = !list.HasPrevious(r) || S - list.PreviousEnd(r) >= isolation;
    const bool bIsolatedRight = !list.HasNext(r) || list.NextStart(r) - (S + W) >= isolation;
    const int P = u + (u >> 1);   // 1.5u
    auto reject = [&entry]() {
        entry.kind() = 0;
        return 0;
    };
    auto columns = [this](int x0, int y0, int x1, int y1, int16_t* pInto = nullptr) {
        return ProbeStaffPassRect(runs, true, x0, y0, x1, y1, pInto);
    };
    auto rowsHaveGap = [this](int x0, int y0, int x1, int y1) {
        return ProbeStaffPassRect(runs, false, x0, y0, x1, y1).nMin == 0;
    };

    // 1. The staff's lines at the run and the rectangle around it.
    TStaffKnot lines{};
    lines.x() = S;
    GetCurrentStaffLinesAt(&pStaffTable, &lines);
    const int Y0 = lines.lineY(0);
    const int Yn = lines.lineY(std::clamp(lines.lineCount(), 1, STAFF_KNOT_MAX_LINES) - 1);
    // The margin of m / 2 is cut at the neighbouring runs, so that their ink does not enter the
    // profile.
    int left = std::max(S - m / 2, 0);
    if (list.HasPrevious(r))
        left = std::max(left, list.PreviousEnd(r));
    int right = std::min(S + W + m / 2, width);
    if (list.HasNext(r))
        right = std::min(right, list.NextStart(r));
    // The cuts can leave nothing. The bounds then change places and widen by half a unit: left =
    // 100, right = 98 and u = 6 become 95 to 103.
    if (left >= right) {
        const int h = std::max(u >> 1, 1);
        const int oldLeft = left;
        left = std::max(right - h, 0);
        right = std::min(oldLeft + h, width);
    }
    const int top = std::max(Y0 - u, 0);
    const int bottom = std::min(Yn + u, height);
    const int H = bottom - top;

    // 2. The quick test of a clean line well inside the staff.
    if (S > L + 4 * m) {
        const int qx0 = std::max(S - m / 2, 0);
        const int qx1 = std::min(S + W + m / 2, width);
        const int M1 = columns(qx0, std::max(Y0, 0), qx1, std::min(Yn, height)).nMax;
        const TStaffPassProbe outer = columns(qx0, std::max(Y0 - m, 0), qx1, std::min(Yn + m, height), pProfile);
        const int M2 = outer.nMax;
        // The tallest column must nearly fill the staff yet stop soon beyond it. With u = 4 and
        // outer lines at 100 and 180, H is 88, so M2 must lie in 82 to 94 and M1 in 76 to 84.
        if (qx1 > qx0 && H - P <= M2 && M2 <= H + P && H - 3 * u <= M1 && M1 <= H - u) {
            const int core = M2 - 2 * u;
            const int w = qx1 - qx0;
            int found = -1;
            // The search covers the whole right half but goes left no further than a quarter of
            // the width.
            for (int d = 0; found < 0; ++d) {
                const int i = w / 2 + d;
                const int j = w / 2 - d;
                if (i >= w && j < w / 4)
                    break;
                if (i < w && pProfile[i] >= core)
                    found = i;
                else if (d > 0 && j >= w / 4 && pProfile[j] >= core)
                    found = j;
            }
            if (found >= 0) {
                int i = found;
                int j = found + 1;
                while (i > 0 && pProfile[i - 1] >= core)
                    --i;
                while (j < w && pProfile[j] >= core)
                    ++j;
                // The core is measured at a high threshold and its skirt at a low one. A skirt
                // wider by P or more means ink beside the line. With u = 4, a core of 5 and a
                // skirt of 9 pass, and their mean 7 becomes the stroke's width, a thin line.
                const int wide = bLone ? k + (k >> 2) : std::max(outer.nMean, k + (k >> 2));
                int i2 = i;
                int j2 = j;
                while (i2 > 0 && pProfile[i2 - 1] >= wide)
                    --i2;
                while (j2 < w && pProfile[j2] >= wide)
                    ++j2;
                const int c = j - i;
                const int d = j2 - i2;
                const int a = (c + d) >> 1;
                if (d - c < P && a < 4 * u) {
                    entry.left() = static_cast<int16_t>(qx0 + i);
                    entry.right() = static_cast<int16_t>(qx0 + i + a);
                    entry.top() = static_cast<int16_t>(top);
                    entry.bottom() = static_cast<int16_t>(bottom);
                    entry.kind() = static_cast<int16_t>(a < 2 * u ? BARLINE_THIN : BARLINE_THICK);
                    // One stroke split by a light column: its second run is no line of its own.
                    const TBarlineEntry* pBlock = m_staffPass.pCurrentBlock;
                    // The clamp keeps the slot index below STAFF_BARLINE_SLOTS even when J has run
                    // past it.
                    if (J > 1 && std::abs(entry.left() - pBlock[std::min(J, STAFF_BARLINE_SLOTS) - 1].left()) < u)
                        entry.kind() = 0;
                    return entry.kind();
                }
            }
        }
    }

    // 3.-5. The stroke in the rectangle.
    if (right - left >= STAFF_PASS_PROFILE_LENGTH)
        return reject();
    const TStaffPassProbe probe = columns(left, top, right, bottom, pProfile);
    const int M = probe.nMax;
    // The threshold is about 1.75 times the staff's column ink, so the staff lines alone do not
    // reach it: k = 12 gives 21. Above 192 dpi it is at least two line spaces, 40 with s = 20.
    int T = 2 * k - (k >> 2) + (k > s ? u >> 1 : 0);
    if (dpi > 192)
        T = std::max(T, 2 * s);
    TShortRect rect{};
    SetShortRect(rect, left, top, right, bottom);
    int x = 0;
    int w = 0;
    const int code = bLone ? MeasureStrokeLone(rect, T, M, probe.nMean, pProfile, x, w)
                           : MeasureStroke(rect, T, M, probe.nMean, pProfile, x, w);
    if (code < 0)
        return reject();
    entry.left() = static_cast<int16_t>(x);
    entry.top() = static_cast<int16_t>(top);
    entry.right() = static_cast<int16_t>(x + w);
    // The bottom comes from the black count of the tallest column, so a stroke with gaps gets a
    // box shorter than its true extent.
    entry.bottom() = static_cast<int16_t>(top + M);
    int kind = code;
    if (bLone) {
        // A lone staff's line runs at least most of the staff's height.
        POINT topEnd{};
        POINT bottomEnd{};
        TShortRect traced{};
        SetShortRect(traced, std::max(x - u, 0), entry.top(), std::min(x + w + u, width), std::min(Yn + u, height));
        runs.TraceVerticalLine(traced, s / 2, topEnd, bottomEnd);
        // With s = 20 the trace must span at least 70 rows, and the stricter one below must come
        // within 5 rows of both outer lines.
        if (bottomEnd.y - topEnd.y < 4 * s - (s >> 1))
            return reject();
        // Without bridging half a space it still reaches both outer lines:
        // the stem of a note on the top line, half a space short of the
        // bottom line, is bridged to it by the trace above.
        runs.TraceVerticalLine(traced, std::max(s / 4, 2), topEnd, bottomEnd);
        if (topEnd.y > Y0 + s / 4 || bottomEnd.y < Yn - s / 4)
            return reject();
    }

    // 6.-7. At the staff's start.
    if (bLone ? x - 2 * u < L && w >= 4 * u : x - 4 * u < L)
        kind = bLone ? BARLINE_THICK : (w < std::max(2 * u, k >> 1) ? BARLINE_THIN : BARLINE_THICK);
    else if (code == 0)
        return reject();
    // Within 2u of the start the decision is final here. A run between 2u and 4u keeps the kind
    // just set but must still pass the tests below.
    if (x - 2 * u < L) {
        entry.kind() = static_cast<int16_t>(M < k + 2 * s ? BARLINE_UNDECIDED : kind);
        return entry.kind();
    }

    // 8.-9. Tall enough, and not just right of the staff's start.
    if (M < k + s + (s >> 1)) {
        if (kind != BARLINE_THIN)
            return reject();
        kind = BARLINE_UNDECIDED;
    }
    // The height floor is three eighths of H, 33 for H = 88. The second condition keeps out what
    // stands between half a space and two spaces right of the start.
    if (M < (H >> 1) - (H >> 3) || (L + (s >> 1) < x && x < L + 2 * s))
        return reject();

    // 10. Nothing goes on above or below, unless a neighbour's line joins there.
    const int ax0 = std::max(x - u, 0);
    const int ax1 = std::min(x + w + std::max(u >> 1, 2), width);
    // One row without black across the strip is enough to show that nothing goes on. The strips
    // reach 8u outward and one unit into the staff.
    const bool bAboveClear = bTop || rowsHaveGap(ax0, std::max(Y0 - 8 * u, 0), ax1, Y0 + u);
    const bool bBelowClear = bBottom || rowsHaveGap(ax0, Yn - u, ax1, std::min(Yn + 8 * u, height));
    if (!bAboveClear || !bBelowClear)
        return reject();

    // 11. At low resolution the kind stands.
    if (dpi <= 192) {
        entry.kind() = static_cast<int16_t>(kind);
        return kind;
    }

    // 12.1 The stroke does not go on both above and below the staff.
    if (!bTop && !bBottom) {
        const int ay0 = std::max(Y0 - u - s, 0);
        const int ay1 = std::max(Y0, 0);
        const int by0 = std::min(Yn, height);
        const int by1 = std::min(Yn + u + s, height);
        const int gapAbove = ay1 - ay0 - columns(std::max(x, 0), ay0, std::min(x + w, width), ay1).nMax;
        const int gapBelow = by1 - by0 - columns(std::max(x, 0), by0, std::min(x + w, width), by1).nMax;
        // A small gap on either side is enough to reject. With s = 20 and u = 4 each zone has 24
        // rows: a column with 20 black ones leaves a gap of 4 and fails, one with 19 passes.
        if (u >= std::min(gapAbove, gapBelow))
            return reject();
    }

    // 12.2 Light side bands.
    const int sy0 = bLone ? Y0 + u : std::max(Y0 - (u + 1) / 2, 0);
    const int sy1 = bLone ? Yn - u : std::min(Yn + (u + 1) / 2, height);
    // The minimum is the lightest column of a band two units wide, so one light column beside the
    // stroke satisfies the limits below even if the rest of the band is dark.
    const TStaffPassProbe leftBand = columns(std::max(x - 2 * u, 0), sy0, std::max(x, 0), sy1);
    const TStaffPassProbe rightBand = columns(std::min(x + w, width), sy0, std::min(x + w + 2 * u, width), sy1);
    const int Lmin = leftBand.nMin;
    const int Rmin = rightBand.nMin;
    const int Lmax = leftBand.nMax;
    const int Rmax = rightBand.nMax;
    if (bLone) {
        if (std::max(Lmin, Rmin) > k + (k >> 1))
            return reject();
    } else {
        // With s = 20 and k = 12, an isolated side may hold up to 16 black rows in its lightest
        // column, a side with a near neighbour up to 20.
        const int t1 = std::max((4 * s + 3) / 5, (6 * k + 3) / 5);
        const int t2 = std::max(k, s);
        if (Lmin > (bIsolatedLeft ? t1 : t2) || Rmin > (bIsolatedRight ? t1 : t2))
            return reject();
    }

    // 12.3 Sides that differ: a note head beside a stem.
    const int D = std::abs(Lmin - Rmin);
    // At the staff's right end the line must be dark over the staff.
    auto endOfStaffTest = [&]() {
        const int dark =
            columns(std::max(x - u / 2, 0), std::max(Y0, 0), std::min(x + w + u / 2, width), std::min(Yn, height)).nMax;
        if (dark > k + (k >> 1) + s) {
            entry.kind() = static_cast<int16_t>(kind);
            return kind;
        }
        return reject();
    };
    const bool bIsolated = bLone || (bIsolatedLeft && bIsolatedRight);
    if (bIsolated) {
        if (!bLone) {
            const int U = k < 1 || k > (s + 1) / 2 ? 2 * u : (k + 3) / 5;
            // Runs whose start or end lies within a unit of the staff's right end are spared this
            // test; the darkness test may settle them instead.
            if (D >= std::max(U, P) && std::abs(S - Rx) >= u && std::abs(S + W - Rx) >= u)
                return reject();
        }
        if (D >= u) {
            // Close to the right end the darkness test has the last word, and the tests from 12.4
            // on are skipped.
            if (std::abs(x + w - Rx) < 2 * u)
                return endOfStaffTest();
            if (D <= P) {
                if (std::max(Lmax, Rmax) < (Yn - Y0) / 2)
                    kind = BARLINE_UNDECIDED;
            } else if (k - D / 4 - u < std::max(Lmin, Rmin)) {
                return reject();
            }
        }
    } else if (bIsolatedLeft) {
        if (Rmin < Lmin && Lmin - Rmin < s && D >= u)
            return reject();
    } else if (Lmin < Rmin && Rmin - Lmin < s && D >= u) {
        return reject();
    }

    // 12.4 Both halves stand alike on their two sides.
    const int mid = (Y0 + Yn) / 2;
    auto sideMinimaDiffer = [&](int y0, int y1) {
        const int a = columns(std::max(x - u, 0), y0, x, y1).nMin;
        const int b = columns(x + w, y0, std::min(x + w + u, width), y1).nMin;
        return std::abs(a - b);
    };
    // Uneven sides are excused when a blank row crosses the strip around the outer line. For a
    // lone staff the lower half has no such excuse and the tighter limit u.
    if (sideMinimaDiffer(std::max(Y0 - s, 0), mid + s / 2) > k / 2 &&
        !rowsHaveGap(std::max(x - u, 0), std::max(Y0 - s / 2, 0), std::min(x + w + u, width), Y0 + u))
        return reject();
    if (bLone) {
        if (sideMinimaDiffer(mid + s / 2, std::min(Yn + s, height)) > u)
            return reject();
    } else if (sideMinimaDiffer(mid - s / 2, std::min(Yn + s, height)) > k / 2 &&
               !rowsHaveGap(std::max(x - u, 0), std::max(Yn - u, 0), std::min(x + w + u, width),
                            std::min(Yn + s / 2, height))) {
        return reject();
    }

    // 12.5 The core stands out from its sides in both halves. The core
    // height of the lower half is the reference of the quarter bands; a
    // staff's last run at its right end, which skips this, takes the
    // tallest column of the stroke's rectangle.
    int h = M;
    if (bLone || !(!list.HasNext(r) && std::abs(S + W - Rx) <= u)) {
        struct CoreSides {
            int leftMin, core, rightMin;
        };
        auto coreSides = [&](int y0, int y1) {
            return CoreSides{columns(std::max(x - u, 0), y0, x, y1).nMin, columns(x, y0, x + w, y1).nMax,
                             columns(x + w, y0, std::min(x + w + u, width), y1).nMin};
        };
        const CoreSides upper = coreSides(Y0, mid);
        if (std::abs(upper.leftMin - upper.rightMin) > u ||
            upper.core - std::max(upper.leftMin, upper.rightMin) < 2 * u)
            return reject();
        const CoreSides lower = coreSides(mid, Yn);
        h = lower.core;
        if (std::abs(lower.leftMin - lower.rightMin) > k / 2 ||
            lower.core - std::max(lower.leftMin, lower.rightMin) <= k / 2) {
            if (bLone)
                return reject();
            // A lower half that fails gets a second try on its bottom quarter, where only the
            // evenness of the sides is tested. h keeps the value of the whole lower half.
            const CoreSides retry = coreSides((mid + Yn) / 2, Yn);
            if (std::abs(retry.leftMin - retry.rightMin) > k / 2)
                return reject();
        }
    }

    // 12.6 Quarter bands at the ends of the staff.
    const int q = (Yn - Y0) / 4;
    int total = 0;
    for (const int y0 : {Yn - q, Y0}) {
        int score = q;
        // The band is probed unless h falls short of q by more than 2u; with q = 20 and u = 4 that
        // means for h of 12 and up. The spread between darkest and lightest column must reach u,
        // so the stroke has to stand out at both ends of the staff.
        if (q - h <= 2 * u) {
            const TStaffPassProbe quarter = columns(std::max(x - u / 2, 0), y0, std::min(x + w + u / 2, width), y0 + q);
            score = quarter.nMax - quarter.nMin;
            if (score < u)
                return reject();
        }
        total += score;
    }
    if (total < u)
        return reject();
    entry.kind() = static_cast<int16_t>(kind);
    return kind;
}

} // namespace tv
