// The row-run tracers of the digit reader: the slanted stroke of a 4, the
// white hole of a looped half digit, and the round digits they tell apart.

#include "Recognition/TimeSignatureReader.h"

#include <algorithm>
#include <array>

namespace tv {

namespace {

// One recorded row of a hole: its outer left, hole start, hole end and
// outer right.
struct TDigitLoopRow {
    int outerLeft = 0;
    int holeStart = 0;
    int holeEnd = 0;
    int outerRight = 0;
};

int DigitLoopLeftType(int code)
{
    return (code >> 8) & 3;
}

int DigitLoopRightType(int code)
{
    return code & 3;
}

} // namespace

int CTimeSignatureReader::IsFourShape(const TShortRect& box, int yMid)
{
    const int L = box.left;
    const int T = box.top;
    const int R = box.right;
    const int B = box.bottom;
    const int w = R - L;
    const int h = B - T;
    if (w <= 0 || h <= 0)
        return 0;

    // 1: the row near the top whose white run at the right edge reaches
    // furthest left.
    int i = T;
    int best = R - 1;
    for (int r = T; r <= T + (h + 5) / 10; ++r) {
        const Run run = RowRun(R - 1, r);
        if (run.bBlack)
            continue;
        if (run.start > best)
            break;
        if (run.start < best) {
            best = run.start;
            i = r;
        }
    }

    // 2: the first row down whose ink at the right edge starts right of
    // L + d.
    const int d = (3 * w + 4) / 8;
    int found = -1;
    for (int r = i; r < yMid; ++r) {
        const Run run = RowRun(R - 1, r);
        int e = 0;
        if (!run.bBlack) {
            e = run.start;
        } else {
            if (run.start <= L + d || run.end > R + (w + 2) / 4)
                continue;
            e = RowRun(run.start - 1, r).start;
        }
        if (e > L + d) {
            found = r;
            break;
        }
    }
    if (found < 0)
        return 0;
    i = found;

    // 3: rows that are empty across the box or crossed by a staff line are
    // passed over.
    const int probe = L + (3 * w + 2) / 4;
    int r = i + 1;
    for (; r < yMid; ++r) {
        const Run run = RowRun(probe, r);
        const bool bEmpty = !run.bBlack && run.start <= L && run.end >= R;
        const bool bLine =
            run.bBlack && (run.start <= L || run.end >= R + w / 4) && (run.end >= R || run.start <= L - w / 4);
        if (!bEmpty && !bLine)
            break;
    }
    if (r >= yMid)
        return 0;
    const int start = r - i > 1 ? r : i;

    // 4: the right trace follows the ink's left edge from the right.
    std::array<int, DIGIT_TRACE_ROWS> right{};
    int K = 0;
    int x = R - 1;
    for (int row = start; row < yMid && K < DIGIT_TRACE_ROWS; ++row) {
        Run run = RowRun(x, row);
        if (run.bBlack) {
            if (x - run.start >= (w + 2) / 4 && run.end - x >= (w + 2) / 4)
                break;
            x = x - run.start >= run.end - x ? run.end : run.start - 1;
            run = RowRun(x, row);
        }
        if (run.start < L) {
            right[K++] = L;
        } else {
            right[K++] = run.start;
            x = run.start;
        }
    }

    // 5: the left trace records where the ink begins from the left edge.
    std::array<int, DIGIT_TRACE_ROWS> left{};
    int M = 0;
    for (int row = start; row < yMid && M < DIGIT_TRACE_ROWS; ++row) {
        const Run run = RowRun(L, row);
        left[M++] = run.bBlack || run.end >= R ? R : run.end;
    }

    // 6: mostly leftward moves make the slant of a 4.
    if (K <= 3)
        return 0;
    const int N = K + M;
    int nLeft = 0;
    int nRight = 0;
    int reference = right[0];
    for (int k = 1; k < K; ++k) {
        if (right[k] == L || right[k] > reference)
            ++nRight;
        else
            ++nLeft;
        if (right[k] != L)
            reference = right[k];
    }
    for (int k = 1; k < M; ++k) {
        if (left[k] < left[k - 1])
            ++nLeft;
        else if (left[k] > left[k - 1])
            ++nRight;
    }
    const bool bSlant =
        nLeft > (N + 4) / 8 && nRight < (N + 2) / 4 && nLeft >= nRight + std::max(2, (N + 8) / 16);
    return bSlant ? 4 : 0;
}

int CTimeSignatureReader::TraceDigitLoop(const TShortRect& box, int a, bool bUpper)
{
    const int L = box.left;
    const int T = box.top;
    const int R = box.right;
    const int B = box.bottom;
    const int h = B - T;
    if (R <= L || h <= 0)
        return DIGIT_LOOP_NONE;

    // 1: the hole's column, in the middle row of the half.
    const int c = a - h / 2;
    int b = (L + R) / 2;
    const Run middle = RowRun(b, c);
    if (middle.bBlack) {
        const int bs = middle.start;
        const int be = middle.end;
        if (bs <= L + 1) {
            if (be >= R - 1)
                return DIGIT_LOOP_NONE;
            const Run after = RowRun(be, c);
            if (after.end >= R)
                return DIGIT_LOOP_NONE;
            b = (after.start + after.end) / 2;
        } else {
            const Run before = RowRun(bs - 1, c);
            if (before.start > L) {
                b = (before.start + bs) / 2;
            } else if (bs < R - 1) {
                if (be >= R)
                    return DIGIT_LOOP_NONE;
                b = (bs + be) / 2;
            } else {
                return DIGIT_LOOP_NONE;
            }
        }
    }

    // 2: up over the white below the bottom stroke (a quarter of the
    // height at most), then over the stroke.
    int r = a;
    while (r > T && !IsBlack(b, r) && a - r < h / 4)
        --r;
    if (a - r >= h / 4)
        r = a;
    while (r > T && IsBlack(b, r))
        --r;

    // 3: up through the hole to the stroke above it.
    int x = b;
    int lastWhiteStart = -1;
    while (r > T) {
        const Run run = RowRun(x, r);
        if (run.bBlack)
            break;
        if (run.start < L)
            return DIGIT_LOOP_OPEN_LEFT;
        if (run.end > R)
            return DIGIT_LOOP_OPEN_RIGHT;
        lastWhiteStart = run.start;
        x = (run.start + run.end) / 2;
        --r;
    }
    const int top = r + 1;
    if (top >= B)
        return DIGIT_LOOP_NONE;

    // 4: down through the hole, recording its edges and the ink around.
    std::array<TDigitLoopRow, DIGIT_TRACE_ROWS> rows{};
    int m = 0;
    int nClipped = 0;
    x = lastWhiteStart >= 0 ? lastWhiteStart : b;
    for (int row = top; row < B && m < DIGIT_TRACE_ROWS; ++row) {
        const Run hole = RowRun(x, row);
        if (hole.bBlack)
            break;
        if (hole.start <= L)
            return DIGIT_LOOP_OPEN_LEFT;
        if (hole.end >= R)
            return DIGIT_LOOP_OPEN_RIGHT;
        if (!IsBlack(hole.start - 1, row))
            return DIGIT_LOOP_NONE;
        TDigitLoopRow& rec = rows[m++];
        rec.holeStart = hole.start;
        rec.holeEnd = hole.end;
        const Run inkLeft = RowRun(hole.start - 1, row);
        rec.outerLeft = inkLeft.start;
        const Run gapLeft = RowRun(inkLeft.start - 1, row);
        if (!gapLeft.bBlack && gapLeft.start > L)
            rec.outerLeft = RowRun(gapLeft.start - 1, row).start;
        if (rec.outerLeft < L) {
            rec.outerLeft = L;
            ++nClipped;
        }
        const Run inkRight = RowRun(hole.end, row);
        rec.outerRight = inkRight.end;
        const Run gapRight = RowRun(inkRight.end, row);
        if (!gapRight.bBlack && gapRight.end < R)
            rec.outerRight = RowRun(gapRight.end, row).end;
        rec.holeEnd = std::clamp(rec.holeEnd, L, R);
        rec.outerRight = std::clamp(rec.outerRight, L, R);
        x = (hole.start + hole.end) / 2;
    }

    // 5: too short a hole, or one whose left ink lies outside the box.
    if (nClipped >= m || m <= 3)
        return DIGIT_LOOP_NONE;

    // 6: the stroke widths on both sides of the hole nearer the digit's
    // middle.
    const int first = bUpper ? std::max(m / 2 - 1, 0) : 0;
    const int last = bUpper ? m - 1 : std::min(m / 2 + 1, m - 1);
    const int N = last - first + 1;
    int sumLeft = 0;
    int sumRight = 0;
    int A = 0;
    int v = 0;
    for (int k = first; k <= last; ++k) {
        const TDigitLoopRow& row = rows[k];
        const int leftWidth = row.holeStart - row.outerLeft;
        const int rightWidth = row.outerRight - row.holeEnd;
        sumLeft += leftWidth;
        sumRight += rightWidth;
        int leftMin = leftWidth;
        int rightMin = rightWidth;
        if (k > first) {
            const TDigitLoopRow& prev = rows[k - 1];
            leftMin = std::min(leftMin, bUpper ? prev.holeStart - row.outerLeft : row.holeStart - prev.outerLeft);
            rightMin = std::min(rightMin, bUpper ? row.outerRight - prev.holeEnd : prev.outerRight - row.holeEnd);
        }
        A = k == first ? leftMin : std::min(A, leftMin);
        v = k == first ? rightMin : std::min(v, rightMin);
    }
    const int D = (sumLeft + N / 2) / N;
    const int E = (sumRight + N / 2) / N;
    const int mx = std::max(2, ((D + E) / 2 + 1) / 3);
    int code = DIGIT_LOOP_BALANCED;
    if (A < v - mx || D <= E - mx)
        code = DIGIT_LOOP_THIN_LEFT;
    else if (v < A - mx || E <= D - mx)
        code = DIGIT_LOOP_THIN_RIGHT;

    // 7: the hole widens down to its middle and narrows after it.
    int nConvex = 0;
    int nConcave = 0;
    for (int k = 0; k + 1 < m; ++k) {
        const TDigitLoopRow& p = rows[k];
        const TDigitLoopRow& q = rows[k + 1];
        const bool bUpperPart = k < m / 2;
        const std::array<int, 4> outward = {p.outerLeft - q.outerLeft, p.holeStart - q.holeStart,
                                            q.holeEnd - p.holeEnd, q.outerRight - p.outerRight};
        for (int move : outward) {
            if (move == 0)
                continue;
            if ((move > 0) == bUpperPart)
                ++nConvex;
            else
                ++nConcave;
        }
    }
    return nConvex >= nConcave ? code : DIGIT_LOOP_NONE;
}

std::pair<int, bool> CTimeSignatureReader::ClassifyRoundDigit(const TShortRect& box)
{
    const int middle = (box.top + box.bottom) / 2;
    const TShortRect upper{box.left, box.top, box.right, static_cast<int16_t>(middle)};
    const TShortRect lower{box.left, static_cast<int16_t>(middle + 1), box.right, box.bottom};
    const int a = TraceDigitLoop(upper, middle - 1, true);
    const int b = TraceDigitLoop(lower, box.bottom - 1, false);
    if (a == DIGIT_LOOP_NONE || b == DIGIT_LOOP_NONE)
        return {0, false};
    const int lta = DigitLoopLeftType(a);
    const int rta = DigitLoopRightType(a);
    const int ltb = DigitLoopLeftType(b);
    const int rtb = DigitLoopRightType(b);
    if (lta != 0 && ltb != 0 && rta == 0 && rtb == 0)
        return {3, lta == 3 && ltb == 3};
    if (lta == 3 && ltb == 0 && rta == 0 && rtb == 0)
        return {3, false};
    if (a == 0 && b == 0)
        return {8, true};
    if (rta == 2 && ltb == 2 && lta == 0 && rtb == 0)
        return {8, false};
    if (rta != 0 && lta != 3 && rtb != 3 && ltb != 3)
        return {6, rta == 3};
    if (ltb != 0 && rtb == 0 && a == 0)
        return {9, ltb == 3};
    return {0, false};
}

} // namespace tv
