// The trace of one candidate system barline: carried from the system's
// first staff down to every staff, looked for there, written into the same
// slot of every staff's barline block, and accepted or rejected for the
// whole system; with the tests of a stroke found on a staff.

#include "Recognition/PageRecognizer.h"

#include "Recognition/SystemBarlineGeometry.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tv {

namespace {

// The staff's top and bottom rows for the trace at x: a staff of three
// lines or fewer counts one spacing higher and lower.
struct TTraceStaffRows {
    int topLine = 0;
    int top = 0;
    int bottom = 0;
};

// GetStaffLinesAt supplies the lines at column x, and the count is clamped to at least one so that
// lineY(n - 1) keeps a valid index. With one line at row 100 and a spacing of 10 the result is
// topLine 100, top 90 and bottom 110; topLine stays unwidened because the slope shift is measured
// from it.
TTraceStaffRows TraceStaffRowsAt(const TStaffRecord& staff, int x)
{
    TStaffKnot lines{};
    lines.x() = x;
    GetStaffLinesAt(&lines, &staff);
    const int n = std::clamp(lines.lineCount(), 1, STAFF_KNOT_MAX_LINES);
    const int extra = n <= 3 ? staff.lineSpacing() : 0;
    return TTraceStaffRows{lines.lineY(0), lines.lineY(0) - extra, lines.lineY(n - 1) + extra};
}

} // namespace

// Works in three steps: find a stroke on each staff, check that the strokes line up, then verify
// them staff by staff. The slot is written before the outcome is known; only acceptance advances
// the headers' slot number, so a rejected trace is simply overwritten by the next one.
// SelectBarlineStaff must come before any use of m_staffPass.pCurrentBlock.
void CPageRecognizer::TraceSystemBarline(int j, int first, int end, int d, int nKeep)
{
    const int u = unit;
    const bool bHigh = dpi > 192;
    const int width = bitmap.width;
    const int height = bitmap.height;
    const TBarlineEntry* M = GetBarlineBlock(pSpaceBarlines, first);
    // The count includes the header in slot 0, so candidates run from 1 to nCandidates - 1.
    const int nCandidates = M[0].SlotCount();
    const bool bHasNext = j + 1 < nCandidates;
    const int x = M[j].left();
    const int xr = M[j].right();
    // The first staff's header gives the next free slot for the whole system. The staves' headers
    // must advance together, or one barline would land in different slots on different staves.
    const int nSlot = GetBarlineBlock(pBarlines, first)[0].v[0];
    if (nSlot < 1 || nSlot >= STAFF_BARLINE_SLOTS)
        return;
    const int mode = pStaffTable->records[first].alignmentMode();
    std::vector<int16_t> columns(size_t(std::max(width, height)) + 1, 0);
    // The staves on which a stroke was found: only their slots are measured
    // against the others and verified.
    bool bStroke[STAFF_TABLE_MAX_STAVES] = {};
    int* deviations = m_staffPass.deviations;
    // Staves that leave phase 1 early keep a deviation of zero.
    std::fill_n(deviations, STAFF_TABLE_MAX_STAVES, 0);
    // The distance of the last fully tested stroke from its predicted column; it moves the next
    // staff's window, so a drift is followed downwards.
    int correction = 0;
    int sLast = pStaffTable->records[first].lineSpacing();

    // Phase 1: the stroke on every staff near where the candidate is carried.
    for (int i = first; i < end; ++i) {
        SelectBarlineStaff(i);
        TStaffRecord& staff = pStaffTable->records[i];
        if (nKeep == 0)
            staff.passFlags() |= STAFF_PASS_TRACED;
        TBarlineEntry& slot = m_staffPass.pCurrentBlock[nSlot];
        const int s = staff.lineSpacing();
        const int Lx = staff.leftX();
        const int Rx = staff.rightX();
        sLast = s;
        const TTraceStaffRows rows = TraceStaffRowsAt(staff, x);

        // The column where the candidate should cross this staff. Close to the staff's left end it
        // is that end itself. In slope mode, a staff whose top line lies 400 rows below d with an
        // inverse slope of 200 gets x - 2; otherwise the shift is interpolated from the staff's
        // end offsets.
        int v = x;
        if (x - Lx < s)
            v = Lx;
        else if (mode == STAFF_ALIGN_BY_SLOPE)
            v = staff.inverseSlope() == 0 ? x : x - RoundedQuotient(rows.topLine - d, staff.inverseSlope());
        else
            v = x + InterpolatedEndOffset(staff, x);

        // The window, kept clear of the neighbouring candidates.
        int left = std::max(std::min(v + correction - s / 2, x), 0);
        // Half a spacing is allowed on either side, and the candidate's own columns stay inside.
        // With x 500, xr 506, a corrected v of 503 and s 20 the window is 493 to 519.
        int right = std::min(std::max(xr, v + correction + (xr - x) + s / 2), width);
        if (bHasNext && right > M[j + 1].left()) {
            // The whole window moves left by half the overlap, rounded up, so it keeps its width
            // unless it meets the page edge. A right edge of 519 against a neighbour at 512 moves
            // both edges by 4.
            const int J = (right - M[j + 1].left() + 1) >> 1;
            left = std::max(left - J, 0);
            right = std::max(right - J, 0);
        } else if (j > 1 && left < M[j - 1].right()) {
            // The right edge moves by half of the overlap that remains after the left edge has
            // moved. For a left edge of 489 and a previous right edge of 495, left goes to 492 and
            // right gains 2.
            const int newLeft = std::min(left + ((M[j - 1].right() - left + 1) >> 1), width);
            right = std::min(right + ((M[j - 1].right() - newLeft + 1) >> 1), width);
            left = newLeft;
        }
        const int y0 = std::max(rows.top - u, 0);
        const int y1 = std::min(rows.bottom + u, height);
        const int middle = (left + right) >> 1;
        // Where no stroke is found the slot holds the window's middle
        // column, so no earlier trace's rectangle is left in it.
        slot = TBarlineEntry{{int16_t(middle), int16_t(rows.top - u), int16_t(middle), int16_t(rows.bottom + u), 0}};
        // The placeholder stays in the slot with kind 0, and bStroke stays false, so this staff is
        // neither measured nor verified.
        if (left >= right || y0 >= y1)
            continue;
        const int Mx = ProbeStaffPassRect(runs, true, left, y0, right, y1, columns.data()).nMax;
        // The black count a column needs to belong to the stroke. One and a half spacings is the
        // base; a tall maximum raises it to just under that maximum. At high resolution with s 20,
        // u 3 and Mx 96 it becomes 96 - 6 - 3 = 87.
        int K = s + (s >> 1);
        if ((bHigh && Mx > 2 * s + s / 2) || (!bHigh && Mx > 2 * s - s / 2))
            K = Mx - Mx / 16 - u;
        const int e = right - left;
        auto at = [&](int c) { return int(columns[c]); };
        int found = -1;
        // Searches outwards from the window's middle, so the nearest tall column wins and not the
        // tallest; at equal distance the left one is taken.
        for (int dist = 0; found < 0 && (middle - left - dist >= 0 || middle - left + dist < e); ++dist) {
            const int a = middle - left - dist;
            const int b = middle - left + dist;
            if (a >= 0 && a < e && at(a) >= K)
                found = a;
            else if (b >= 0 && b < e && at(b) >= K)
                found = b;
        }
        if (found < 0)
            continue;
        // The stroke is the half-open column range from a to b, relative to the window's left
        // edge.
        int a = found;
        int b = found + 1;
        while (a > 0 && at(a - 1) >= K)
            --a;
        while (b < e && at(b) >= K)
            ++b;
        // At low resolution the threshold drops by a sixteenth, for example from 87 to 82, and the
        // two loops below widen the stroke again. At high resolution K is unchanged and they add
        // nothing.
        if (!bHigh)
            K -= K / 16;
        while (a > 0 && at(a - 1) >= K)
            --a;
        while (b < e && at(b) >= K)
            ++b;
        int w = b - a;
        int xs = left + a;
        // With u 3, X is 6: up to 6 columns count as thin, up to 15 as thick, and more as a wide
        // object.
        const int X = std::max(2 * u, 4);
        int kind = w <= X ? BARLINE_THIN : w <= std::max(u, 3) + 2 * X ? BARLINE_THICK : BARLINE_WIDE_OBJECT;
        // Set before the early exits below, so strokes kept without a staff-column test, and those
        // that fail it, still take part in phase 2 and the verification.
        bStroke[i - first] = true;
        // Captures by reference, so it stores xs, w and kind as they are at the moment of the
        // call.
        auto writeSlot = [&]() {
            slot = TBarlineEntry{{int16_t(xs), int16_t(rows.top - u), int16_t(xs + w), int16_t(rows.bottom + u),
                                  int16_t(kind)}};
        };
        // A short thick stroke, or the line of the previous barline again:
        // kept as found, without the staff-column test or a new correction.
        if ((kind == BARLINE_THICK && Mx < 4 * s - s / 2) ||
            (nSlot > 1 && std::abs(xs - m_staffPass.pCurrentBlock[nSlot - 1].left()) < u / 2)) {
            writeSlot();
            continue;
        }
        // A stroke starting more than u left of the staff is replaced by a thin one placed on the
        // staff's left end.
        if (xs + u < Lx) {
            kind = BARLINE_THIN;
            xs = Lx;
            w = std::max(u, 3);
        }
        writeSlot();
        const bool bIsolated = (j <= 1 || M[j].left() - M[j - 1].right() >= 2 * u) &&
                               (!bHasNext || M[j + 1].left() - M[j].right() >= 2 * u);
        // CheckStaffColumn is asked only about strokes at least one spacing inside both ends, on a
        // staff without right-end joins and with no candidate closer than 2 * u. Elsewhere a
        // joining line or a neighbour's ink could be taken for part of this stroke.
        if (xs - Lx >= s && Rx - w - xs >= s && (staff.rightEndFlags() & (STAFF_JOINS_BELOW | STAFF_JOINS_ABOVE)) == 0 &&
            bIsolated) {
            TShortRect stroke{};
            SetShortRect(stroke, xs, rows.top, xs + w, rows.bottom);
            const int r = CheckStaffColumn(staff, stroke);
            if (r <= 0) {
                // The rectangle stays in the slot, but the correction is not updated, so a stroke
                // that failed the test cannot steer the search on the staves below.
                slot.kind() = 0;
                continue;
            }
            kind |= r;
        }
        if (xs - 2 * u < Lx && kind != 0)
            kind = BARLINE_STAFF_START;
        // The slot was written before the test, so the final kind has to be stored again.
        slot.kind() = static_cast<int16_t>(kind);
        correction = xs - v;
        deviations[i] = correction;
    }

    // Phase 2: the strokes must lie on one line through the system.
    const int n = end - first;
    int sum = 0;
    for (int i = first + 1; i < end; ++i)
        sum += deviations[i];
    for (int i = first + 1; i < end; ++i)
        deviations[i] -= sum / n;
    const TBarlineEntry& head = GetBarlineBlock(pBarlines, first)[nSlot];
    // The largest distance, in columns, between a stroke carried back to the first staff's frame
    // and the first staff's stroke, after allowing for that staff's deviation.
    int o = 0;
    for (int i = first + 1; i < end; ++i) {
        const TBarlineEntry& slot = GetBarlineBlock(pBarlines, i)[nSlot];
        if (slot.left() == 0 || !bStroke[i - first])
            continue;
        const TStaffRecord& staff = pStaffTable->records[i];
        sLast = staff.lineSpacing();
        const int mapped = MapToFirstStaffFrame(staff, mode, slot.left(), slot.v[1], head.v[1]);
        o = std::max(o, std::abs(mapped - head.left() - deviations[i]));
    }
    const int sStar = sLast;
    // Three quarters of a spacing is the limit: with a spacing of 20, a distance of 15 ends the
    // trace. No header has been touched yet, so the next candidate reuses the slot.
    if (o >= (sStar >> 1) + (sStar >> 2))
        return;

    // Verification of every staff's stroke, within two budgets.
    bool bAllPassed = true;
    // b1 pays for strokes with bad ends or an unclear core, b2 for strokes hardly darker than the
    // staff lines. A budget rejects only below zero: four staves start with 1 and tolerate one
    // failure, while two or three staves start with 0 and tolerate none.
    int b1 = n >> 2;
    int b2 = n >> 2;
    bool bBudgetWidened = false;
    auto columnsMax = [&](int x0, int y0, int x1, int y1) {
        return ProbeStaffPassRect(runs, true, std::max(x0, 0), std::max(y0, 0), std::min(x1, width),
                                  std::min(y1, height))
            .nMax;
    };
    for (int i = first; i < end; ++i) {
        SelectBarlineStaff(i);
        TBarlineEntry* pBlock = m_staffPass.pCurrentBlock;
        // Entries 3 and 4 of the header are marks for this trace alone: the stroke stops short
        // above, or below. They are cleared before the skip, so a staff without a stroke adds
        // nothing to the totals.
        pBlock[0].v[3] = pBlock[0].v[4] = 0;
        if (!bStroke[i - first])
            continue;
        const TStaffRecord& staff = pStaffTable->records[i];
        const TBarlineEntry& slot = pBlock[nSlot];
        const int x0 = slot.v[0];
        const int y0 = slot.v[1];
        const int x1 = slot.v[2];
        const int y1 = slot.v[3];
        const int k = staff.columnInk();
        // A quarter more than the staff's column ink; ClassifyCoreWidth counts columns reaching
        // this level as part of the stroke's foot.
        const int level = k + (k >> 2);
        const int Lx = staff.leftX();
        const int Rx = staff.rightX();
        const int f2 = staff.passFlags();
        // The stroke's columns with half a spacing either side over the rows.
        auto coreWidthOver = [&](int ya, int yb, int& nMax) {
            TShortRect rect{};
            SetShortRect(rect, std::max(x0 - sStar / 2, 0), std::max(ya, 0), std::min(x1 + sStar / 2, width),
                         std::min(yb, height));
            // An empty rectangle, or one wider than the shared profile buffer, counts as no line;
            // the width test keeps the probe from writing past the buffer.
            if (rect.left >= rect.right || rect.top >= rect.bottom || rect.right - rect.left > STAFF_PASS_PROFILE_LENGTH) {
                nMax = 0;
                return 0;
            }
            nMax = ProbeStaffPassRect(runs, true, rect.left, rect.top, rect.right, rect.bottom, m_staffPass.profile)
                       .nMax;
            return ClassifyCoreWidth(rect, level, nMax, m_staffPass.profile);
        };
        // A line within u of the previous slot has that line's ink in its profile, which can spoil
        // the core width, so strokeFills waives the core test for it.
        const bool bCloseToPrevious = nSlot > 2 && slot.v[0] - pBlock[nSlot - 1].right() <= u;
        // A stroke that fills the rows to within the slack and is a line.
        auto strokeFills = [&](int ya, int yb, int slack) {
            int nMax = 0;
            const int core = coreWidthOver(ya, yb, nMax);
            const int rowsOf = std::min(yb, height) - std::max(ya, 0);
            return nMax > rowsOf - slack && (core != 0 || Rx - x0 < 4 * sStar || bCloseToPrevious);
        };
        if ((staff.rightEndFlags() & STAFF_RIGHT_SYSTEM_JOIN) != 0) {
            // The larger budget, 3 for four staves, is set only at the first such staff; setting
            // it again would wipe out failures charged since.
            if (!bBudgetWidened) {
                b1 = (n >> 1) + (n >> 2);
                bBudgetWidened = true;
            }
            int nMax = 0;
            // A stroke of nearly full height without a clear core costs one unit here, but does
            // not clear bAllPassed.
            if (coreWidthOver(y0, y1, nMax) == 0 && y1 - 2 * u - y0 < nMax)
                --b1;
        }
        // Strokes within two spacings of the staff's left end skip the end tests, and their marks
        // stay zero.
        if (std::abs(x0 - Lx) <= 2 * sStar)
            continue;
        // The stroke is probed one spacing beyond the staff, first upwards and then downwards. A
        // mark of 1 means it does not carry on towards that neighbour; ConfirmGroupBarlines cuts
        // joins by the totals of these marks.
        pBlock[0].v[3] = strokeFills(y0 - sStar, y1, u / 2 + u) ? 0 : 1;
        pBlock[0].v[4] = strokeFills(y0, y1 + sStar, u / 2 + u) ? 0 : 1;

        // The ends of the stroke at the staff's top and bottom.
        const int s = sStar;
        auto nothingIn = [&](int ya, int yb) { return columnsMax(x0 - s / 2, ya, x1 + s / 2, yb) < u; };
        const int slack = u + u / 2;
        bool bPassed = false;
        // On a staff joined on both sides the line must run on for a spacing past both ends, with
        // fewer than u rows missing.
        if ((f2 & STAFF_JOINS_BELOW) != 0 && (f2 & STAFF_JOINS_ABOVE) != 0) {
            int nMax = 0;
            const int ya = std::max(y0 - u - s, 0);
            const int yb = std::min(y1 + u + s, height);
            bPassed = coreWidthOver(ya, yb, nMax) != 0 && nMax > (yb - ya) - u;
        }
        const bool bNothingAbove = nothingIn(std::max(y0 - u - s, 0), std::max(y0 - u, 0));
        const bool bNothingBelow = nothingIn(std::min(y1 + u, height), std::min(y1 + u + s, height));
        // With no join above and white paper there, the stroke must either reach on towards the
        // staff below or, if nothing lies below either, fill just this staff. The next block is
        // the mirror case.
        if (!bPassed && (f2 & STAFF_JOINS_ABOVE) == 0 && bNothingAbove) {
            if ((f2 & STAFF_JOINS_BELOW) != 0)
                bPassed = strokeFills(y0, std::min(y1 + s, height), slack);
            else if (bNothingBelow)
                bPassed = strokeFills(std::max(y0 - u, 0), std::min(y1 + u, height), slack);
        }
        if (!bPassed && (f2 & STAFF_JOINS_BELOW) == 0 && bNothingBelow) {
            if ((f2 & STAFF_JOINS_ABOVE) != 0)
                bPassed = strokeFills(std::max(y0 - s, 0), y1, slack);
            else if (bNothingAbove)
                bPassed = strokeFills(std::max(y0 - u, 0), std::min(y1 + u, height), slack);
        }
        if (!bPassed) {
            TShortRect stroke{};
            SetShortRect(stroke, x0, y0, x1, y1);
            const bool bTop = (f2 & STAFF_JOINS_ABOVE) != 0 || CheckBarlineEndAbove(stroke);
            // An end on a joined side needs no closing test, because the line is expected to run
            // on there.
            const bool bFails = (f2 & STAFF_JOINS_BELOW) != 0 ? !bTop : !bTop || !CheckBarlineEndBelow(stroke);
            if (bFails) {
                --b1;
                bAllPassed = false;
            }
        }
        // At high resolution a stroke hardly darker than the staff's lines.
        if (bHigh &&
            columnsMax(x0 - u, y0, x1 + u, y1) <= (k + 2 * staff.lineSpacing()) * staff.knots[0].lineCount() / 5)
            --b2;
    }
    // An overdrawn b1 rejects only when some stroke also failed its end test; an overdrawn b2
    // rejects on its own.
    const bool bReject = (!bAllPassed && b1 < 0) || b2 < 0;
    for (int i = first; i < end; ++i) {
        TBarlineEntry& header = GetBarlineBlock(pBarlines, i)[0];
        if (!bReject) {
            // The slot number advances on staves without a stroke too, which keeps slot n the same
            // barline throughout the system.
            ++header.v[0];
            header.v[1] = static_cast<int16_t>(header.v[1] + header.v[3]);
            header.v[2] = static_cast<int16_t>(header.v[2] + header.v[4]);
        }
        header.v[3] = header.v[4] = 0;
    }
}

// Finds the stroke's core near the middle of the profile, then measures how far its foot spreads
// at the lower nLevel. A result of 0 means the ink is no clean line. With u 3, a foot under 6
// columns is thin, 6 to 11 is thick, and 12 or more gives 0.
int CPageRecognizer::ClassifyCoreWidth(const TShortRect& rect, int nLevel, int nMax, const int16_t* pProfile) const
{
    const int u = unit;
    const int e = rect.right - rect.left;
    if (e <= 0)
        return 0;
    const int core = nMax - 2 * u;
    int found = -1;
    // Looks through the whole right half, but on the left no further than the first quarter, where
    // a neighbouring stroke may stand. For 20 columns that is 10 to 19 and 9 down to 5.
    for (int dist = 0; found < 0; ++dist) {
        const int i = e / 2 + dist;
        const int j = e / 2 - dist;
        if (i >= e && j < e / 4)
            break;
        if (i < e && pProfile[i] >= core)
            found = i;
        else if (dist > 0 && j >= e / 4 && j < e && pProfile[j] >= core)
            found = j;
    }
    if (found < 0)
        return 0;
    int a = found;
    int b = found + 1;
    while (a > 0 && pProfile[a - 1] >= core)
        --a;
    while (b < e && pProfile[b] >= core)
        ++b;
    int a2 = a;
    int b2 = b;
    while (a2 > 0 && pProfile[a2 - 1] >= nLevel)
        --a2;
    while (b2 < e && pProfile[b2] >= nLevel)
        ++b2;
    // A foot wider than the core by one and a half units or more means that other ink is attached,
    // for example 4 extra columns with u 3.
    if ((b2 - a2) - (b - a) >= u + (u >> 1))
        return 0;
    if (b2 - a2 < 2 * u)
        return BARLINE_THIN;
    return b2 - a2 < 4 * u ? BARLINE_THICK : 0;
}

} // namespace tv
