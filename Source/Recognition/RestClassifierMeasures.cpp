// The rest classifier's measurements: the main stroke, the hooks, the
// column and row shares, and the quarter rest's steady run and zigzag.

#include "Recognition/RestClassifier.h"

#include "Recognition/RunLengthImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tv {

namespace {

// The staff lines CountOffLineRows keeps full rows off.
constexpr int REST_MEASURE_LINES = 5;

// One row of the table MeasureHook works from. The band searched starts k spacings below the box
// top and is phi spacings high, and entry is the slot of m_partBoxes that receives the hook. With
// a spacing of 20, k 1 and phi 0.6 give the rows from top + 20 up to, but not including, top + 32.
struct TRestHookSteps {
    int k;
    double phi;
    int entry;
    unsigned steps;   // bit n: step n runs
    int above;        // the entry of the hook above, -1 for none
};

// Folds step numbers into a bit mask at compile time, so {1, 3} gives 2 + 8 = 10. A step number
// has to stay below the bit width of unsigned.
constexpr unsigned RestSteps(std::initializer_list<int> steps)
{
    unsigned bits = 0;
    for (int step : steps)
        bits |= 1u << step;
    return bits;
}

// MeasureHook indexes this table with the variant itself, so the rows must stay in the order of
// the TRestHookVariant values. Entry 0 belongs to the stroke, which leaves 1 to 3 for the hooks. A
// row that names an entry above relies on that hook having been measured first.
constexpr TRestHookSteps REST_HOOK_STEPS[] = {
    {0, 0.7, 3, RestSteps({1, 3, 5, 6, 7, 8, 12, 14}), -1},
    {1, 0.6, 1, RestSteps({1, 2, 3, 6, 7, 8, 9, 10, 13, 14}), 3},
    {0, 0.7, 3, RestSteps({1, 3, 5, 6, 7, 8, 14}), -1},
    {1, 0.6, 2, RestSteps({1, 2, 3, 5, 6, 7, 8, 9, 11, 14}), 3},
    {2, 0.6, 1, RestSteps({1, 2, 3, 4, 6, 7, 8, 9, 11, 14}), 2},
};

} // namespace

// The gate in front of both profile readers. An empty box or one that leaves the page is refused,
// which the readers pass on as a null pointer. Right and bottom are exclusive, so they may equal
// the page width and height.
bool CRestClassifier::ProfileRect(const CRect& box, TShortRect& rect) const
{
    if (box.left >= box.right || box.top >= box.bottom || box.left < 0 || box.top < 0 ||
        box.right > m_pRunImage->GetWidth() || box.bottom > m_pRunImage->GetHeight())
        return false;
    SetShortRect(rect, box.left, box.top, box.right, box.bottom);
    return true;
}

// Gives the ink of each row, with index 0 at box.top. The result lives in m_pProfile, which
// ColumnProfile fills too, so the next profile or CountBlack call overwrites it. Copy what is
// still needed before making such a call.
const int16_t* CRestClassifier::RowProfile(const CRect& box) const
{
    TShortRect rect;
    if (!ProfileRect(box, rect))
        return nullptr;
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    m_pRunImage->GetRowProfile(rect, nMin, nMax, nMean, m_pProfile, m_pRunImage->m_pRowData);
    return m_pProfile;
}

const int16_t* CRestClassifier::ColumnProfile(const CRect& box) const
{
    TShortRect rect;
    if (!ProfileRect(box, rect))
        return nullptr;
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    m_pRunImage->GetColumnProfile(rect, nMin, nMax, nMean, m_pProfile, m_pRunImage->m_pColumnData);
    return m_pProfile;
}

// A refused box counts as 0, because the null profile keeps the loop from starting. The call
// overwrites the shared profile buffer.
int CRestClassifier::CountBlack(const CRect& box) const
{
    const int16_t* p = RowProfile(box);
    int black = 0;
    for (int i = 0; p != nullptr && i < box.Height(); ++i)
        black += p[i];
    return black;
}

// Follows the stem upwards from a black run in one of the lowest rows and stores its box in entry
// 0. It reads m_height, so the caller must set that to the height of B first. The first stroke
// longer than 0.4 and narrower than 0.5 spacings is returned at once; failing that, the last one
// measured is returned.
TRestStroke CRestClassifier::TraceStroke(CRect B)
{
    const int s = Spacing();
    const int c = m_staff.columnInk();
    const int h = m_height;
    const int L = B.left;
    const int T = B.top;
    const int R = B.right;
    // One tolerance with three uses: how many bottom rows are tried as a start, how many pixels a
    // run may widen, and how far past the right edge a widened run still ends the stroke. A
    // columnInk of 10 gives 5, one of 20 gives 6.
    const int e = std::max(5, c / 5 + 2);
    int X = L;
    // Without a start run the stroke has no features, not a former box's.
    TRestStroke stroke;
    m_partBoxes[0] = CRect();
    for (int f = 1; f <= e; ++f) {
        const int row = T + h - f;
        for (int x = X; x <= R;) {
            const TRun start = RowRun(x, row);
            // A run that does not end beyond x would leave the scan standing still.
            if (start.end <= x)
                break;
            // White runs are stepped over, and so are black ones that begin 0.3 spacings or more
            // left of X, since those come in from outside the box.
            if (!start.black || start.start <= X - 0.3 * s) {
                x = start.end;
                continue;
            }
            // Trace the stroke upwards from the start run.
            TRun reference = start;
            int sum = 0;
            int count = 0;
            int g = 1;
            // The walk probes each row at the middle of the last accepted run, so it can follow a
            // slanting stroke. If nothing stops it, g stays 1 and the stroke reaches the top of
            // the box.
            for (int k = h - 2; k >= 2; --k) {
                const int m = (reference.start + reference.end) / 2;
                TRun run = RowRun(m, T + k - 1);
                if (!run.black) {
                    // White under the probe gets one more chance: the next run to the right if it
                    // begins inside the box, otherwise the row above. If that is white too, the
                    // stroke ends here.
                    if (run.end < R) {
                        run = RowRun(run.end, T + k - 1);
                    } else {
                        --k;
                        run = RowRun(m, T + k - 1);
                    }
                }
                if (!run.black) {
                    g = k;
                    break;
                }
                const int d = reference.Length();
                const int d2 = run.Length();
                // A row counts as widened by any of four tests. With d 6 and e 5, a run of 10 is
                // widened because it reaches 1.6 × 6 = 9.6, while a run of 9 is not. The last test
                // compares with the mean width once more than five rows have been summed.
                const bool bWidened = d2 > d + e || (d > 1 && d2 >= 2 * d) || (d > 4 && d2 >= 1.6 * d) ||
                                      (count > 5 && d >= 2.0 * sum / count);
                if (!bWidened) {
                    sum += d2;
                    ++count;
                    // The reference moves on only with unwidened rows. A widened run that goes
                    // well past the right edge, as a staff line does, is passed over, and the next
                    // row is compared with the stroke as it was below it.
                    reference = run;
                } else if (run.end - R < e) {
                    g = k;
                    break;
                }
            }
            // The mean width rounded up: a sum of 13 over 4 rows gives 16 / 4 = 4.
            const int l = count > 0 ? (sum + count - 1) / count : 0;
            if (count > 0 && h - g < 0.8 * s) {
                // A short stroke goes on upwards over thin rows and rows a
                // long horizontal run crosses, down to the hook below.
                X = start.start;
                const int16_t* p = RowProfile(CRect(start.start, T, R, B.bottom));
                const CRect& hook = m_partBoxes[1];
                // The climb stops at the middle row of the box in entry 1. With that entry empty
                // it may go on to the row just below the top.
                const int G = hook.IsRectEmpty() ? 0 : std::abs((hook.top + hook.bottom) / 2 - T);
                int weak = 0;
                for (int k = g; p != nullptr && k > G && k < h; --k) {
                    const int J = p[k];
                    if (0 < J && J <= l)
                        --g;
                    if (J >= R - start.start) {
                        const TRun across = RowRun(start.start, T + k);
                        if (across.black && across.start < L && across.end > R && across.Length() > 2 * (R - L))
                            --g;
                    }
                    // Empty rows, and in strokes over 5 wide those with at most half the stroke's
                    // ink, are tolerated up to 0.2 spacings in total. At a spacing of 20 the fifth
                    // such row ends the climb.
                    if (J == 0 || (l > 5 && J <= l / 2)) {
                        ++weak;
                        if (weak > 0.2 * s)
                            break;
                    }
                }
            }
            stroke.length = double(h - g - 1) / s;
            // A long stroke may have its top on a line that crosses the whole box. The top then
            // moves down until neither its row nor the next one is crossed. If rows g + 1 and g +
            // 2 are crossed, g first gains 2, then 1, and ends at g + 3.
            if (stroke.length >= 1.5) {
                const auto crossed = [&](int y) {
                    const TRun run = RowRun((X + R) / 2, y);
                    return run.black && run.start < X && run.end > R && run.Length() > 2 * (R - L);
                };
                for (;;) {
                    if (crossed(T + g))
                        g += 1;
                    else if (crossed(T + g + 1))
                        g += 2;
                    else
                        break;
                }
                stroke.length = double(h - g - 1) / s;
            }
            stroke.width = count > 0 ? double(sum) / count / s : 0.0;
            m_partBoxes[0] = CRect(start.start, T + g, start.start + l, B.bottom);
            // An implausible stroke does not end the search, but its numbers and its box stay in
            // place until another start run replaces them.
            if (stroke.length > 0.4 && stroke.width < 0.5)
                return stroke;
            x = start.end;
        }
    }
    return stroke;
}

// Runs the numbered steps its table row switches on, in ascending order, each refining the edges
// left by the one before. The entry is emptied first and filled only at the end, so a hook given
// up at step 8 leaves an empty box behind.
TRestHook CRestClassifier::MeasureHook(CRect B, TRestHookVariant variant)
{
    const TRestHookSteps& v = REST_HOOK_STEPS[variant];
    const auto runs = [&](int step) { return (v.steps & (1u << step)) != 0; };
    const int s = Spacing();
    const int S = m_staffHeight;
    const int L = B.left;
    const int R = B.right;
    m_partBoxes[v.entry] = CRect();
    TRestHook hook;

    CRect band(L, B.top + v.k * s, R, B.top + v.k * s + static_cast<int>(v.phi * s));
    if (runs(1))
        FitRows(band, L, (L + R) / 2);
    // A band that starts on the same row as the hook above has found that hook again. It is moved
    // one spacing down, cut to 0.6 spacings and fitted anew.
    if (runs(2) && v.above >= 0 && band.top == m_partBoxes[v.above].top) {
        band.top += s;
        band.bottom = band.top + static_cast<int>(0.6 * s);
        FitRows(band, L, (L + R) / 2);
    }
    int top = band.top;
    int bottom = band.bottom;
    // Step 3 drops the top row if it is white from the left edge to at least the middle.
    if (runs(3)) {
        const TRun run = RowRun(L, top);
        if (!run.black && run.start <= L && run.end >= (L + R) / 2)
            ++top;
    }
    // Step 4 takes rows off the bottom while they are white over at least the first 15% of the
    // width, 6 pixels of 40. The top row is kept in any case.
    if (runs(4))
        for (int row = bottom - 1; row > top; --row) {
            const TRun run = RowRun(L, row);
            if (run.black || run.start > L || run.end < L + 0.15 * (R - L))
                break;
            --bottom;
        }
    int H = bottom - top;
    int left = L;
    // Step 5 puts the left edge on the first column with ink in at least half the rows. If there
    // is none, left ends up at R.
    if (runs(5)) {
        const int16_t* q = ColumnProfile(CRect(L, top, R, bottom));
        left = R;
        for (int i = 0; q != nullptr && i < R - L; ++i)
            if (q[i] >= 0.5 * H) {
                left = L + i;
                break;
            }
    }
    int right = R;
    // Step 6 follows the runs at the left edge downwards. The right edge is the end of the last
    // run before the next row turns white or reaches more than 2 pixels further, which keeps a
    // line or the stroke from stretching the hook.
    if (runs(6))
        for (int i = 1; i < H; ++i) {
            const TRun run = RowRun(left, top + i);
            if (!run.black)
                continue;
            right = run.end;
            const TRun next = RowRun(left, top + i + 1);
            if (!next.black || next.end > right + 2)
                break;
        }
    // Step 7 gives a hook still a spacing wide or more another right edge, from the first black
    // run one column further in.
    if (runs(7) && right - left >= s)
        for (int row = top; row < bottom; ++row) {
            const TRun run = RowRun(left + 1, row);
            if (run.black) {
                right = run.end;
                break;
            }
        }
    // Step 8 gives up on a zone larger than the staff height or without any width. The scorers
    // then find the entry empty.
    if (runs(8) && (H > S || right - left > S || right - left <= 0))
        return hook;
    // Step 9 replaces the height of a very flat hook by the mean reach of the column runs through
    // its bottom row. Runs of a spacing or more are left out, as they belong to something taller.
    // Reaches of 12 and 15 give 27 / 2 = 13 rows.
    if (runs(9) && H < 0.3 * s && left < right) {
        int sum = 0;
        int count = 0;
        for (int j = left; j < right; ++j) {
            const TRun run = ColumnRun(j, bottom);
            if (run.black && run.Length() < s) {
                sum += run.end - std::min(top, run.start);
                ++count;
            }
        }
        if (count > 0)
            bottom = top + sum / count;
        H = bottom - top;
    }
    if (runs(10) && H > 0) {
        const int16_t* p = RowProfile(CRect(left, top, right, bottom));
        if (p != nullptr) {
            // Going upwards through the lower half, the highest row with more than 1.5 times the
            // ink of the row above becomes the bottom: 13 after 8 cuts, 12 does not. An empty row
            // found by the next loop overrides this.
            for (int i = H - 1; i >= H / 2 + 1; --i)
                if (p[i] > 1.5 * p[i - 1])
                    bottom = top + i;
            for (int i = 0; i < H; ++i)
                if (p[i] == 0) {
                    bottom = top + i;
                    break;
                }
        }
        H = bottom - top;
    }
    // Step 11 looks for a gap only from the eleventh row on, so gaps nearer the top do not cut the
    // hook.
    if (runs(11) && H > 10) {
        const int16_t* p = RowProfile(CRect(left, top, right, bottom));
        for (int i = 10; p != nullptr && i < H; ++i)
            if (p[i] == 0) {
                bottom = top + i;
                break;
            }
        H = bottom - top;
    }
    const auto wideAt = [&](int y) {
        const TRun run = RowRun((left + right) / 2, y);
        return run.black && run.Length() > s;
    };
    // Step 12 grows a flat hook upwards over rows whose middle run is longer than a spacing. At a
    // spacing of 20 this applies up to 9 rows, since 0.47 × 20 is 9.4. The height is tested once,
    // not after each added row.
    if (runs(12) && double(H) / s < 0.47) {
        while (top > 0 && wideAt(top - 1))
            --top;
        H = bottom - top;
    }
    // Step 13 does the same downwards. If the hook is still flat after the wide rows, it goes on
    // over black rows of at most a spacing, until a white or a wide one.
    if (runs(13) && double(H) / s < 0.47) {
        const int pageHeight = m_pRunImage->GetHeight();
        while (bottom + 1 < pageHeight && wideAt(bottom + 1))
            ++bottom;
        H = bottom - top;
        if (double(H) / s < 0.47) {
            while (bottom + 1 < pageHeight) {
                const TRun run = RowRun((left + right) / 2, bottom + 1);
                if (!run.black || run.Length() > s)
                    break;
                ++bottom;
            }
            H = bottom - top;
        }
    }
    const CRect box(left, top, right, bottom);
    hook.height = double(H) / s;
    hook.width = double(right - left) / s;
    const int black = CountBlack(box);
    hook.density = black > 0 && H > 0 && right > left ? double(black) / (double(H) * (right - left)) : 0.0;
    // The entry is read again later: by the variant below through its above index, and by the
    // scorers' position checks.
    m_partBoxes[v.entry] = box;
    return hook;
}

// Finds the single hook by starting from a small zone in the upper left of the box and moving its
// edges out to the ink. The zone goes into entry 1, which TraceStroke reads, so this has to run
// before it. With a spacing of 22 and a width of 30, the zone starts at rows T + 5 to T + 11 and
// is 17 columns wide.
TRestHook CRestClassifier::MeasureOneHook(CRect B)
{
    const int s = Spacing();
    const int S = m_staffHeight;
    const int L = B.left;
    const int T = B.top;
    const int R = B.right;
    const int Bt = B.bottom;
    const int W = R - L;
    TRestHook hook;
    m_partBoxes[1] = CRect();

    int Zl = L;
    int Zr = R - static_cast<int>(0.45 * W);
    const int y7 = T + static_cast<int>(0.7 * s);
    int Zt = T + static_cast<int>(0.35 * (y7 - T));
    int Zb = y7 - static_cast<int>(0.45 * (y7 - Zt));

    // Bottom: the first row from which the zone's row widens beyond it.
    const int m0 = Zr - L;
    // The width is clipped at the zone's right edge, so it can exceed m0 only if the run starts
    // left of the box.
    const auto clippedWidth = [&](int row) {
        const TRun run = RowRun((Zl + Zr) / 2, row);
        return std::min(Zr - run.start, run.Length());
    };
    // Two wide rows in succession are needed, so a single ragged row does not set the bottom.
    for (int row = Zb; row + 1 < Bt; ++row)
        if (clippedWidth(row) > m0 && clippedWidth(row + 1) > m0) {
            Zb = row;
            break;
        }
    // Top: up over the black rows that narrow towards the hook's tip.
    int m = m0;
    int row = Zt;
    for (; row >= 0; --row) {
        const TRun run = RowRun((Zl + Zr) / 2, row);
        if (!run.black || std::min({Zr - run.start, run.Length(), run.end - Zl}) > m)
            break;
        m = std::min(Zr - run.start, run.Length());
    }
    Zt = row == Zt ? Zt + 1 : row + 1;

    // An empty row splits the zone and the larger part is kept. Of 10 rows, a gap at 3 moves the
    // top down by 3, and a gap at 6 makes that row the bottom. The loop must stop there, because p
    // is indexed from the old top.
    if (const int16_t* p = RowProfile(CRect(Zl, Zt, Zr, Zb)))
        for (int i = 0; i < Zb - Zt; ++i)
            if (p[i] == 0) {
                if (i < (Zb - Zt) - i)
                    Zt += i;
                else
                    Zb = Zt + i;
                break;
            }
    int n = Zb - Zt;
    // Both sides move in by a fifth, the left one by a fifth of what remains: a width of 21 loses
    // 4, then 3, and leaves 14.
    Zr -= static_cast<int>(0.2 * (Zr - Zl));
    Zl += static_cast<int>(0.2 * (Zr - Zl));

    // Left edge: out along the column runs while they stay inside the hook.
    int E = std::min(Zb - T, Bt - T);
    const int yc = (Zt + Zb) / 2;
    // Each column run may be no longer than the one to its right, so the walk ends where the ink
    // grows again or the box ends. The increment after the loop steps back from the column that
    // stopped it.
    for (;;) {
        const TRun run = ColumnRun(Zl, yc);
        if (std::min({Zb - run.start, run.Length(), run.end - Zt}) > E)
            break;
        E = std::min(Zb - run.start, run.Length());
        --Zl;
        if (Zr - Zl > S) {
            Zl = 0;
            Zr = 0;
            break;
        }
        if (Zl < L)
            break;
    }
    ++Zl;

    // The right edge follows the runs down as in step 6 of MeasureHook.
    for (int i = 1; i < n; ++i) {
        const TRun run = RowRun(Zl, Zt + i);
        if (!run.black)
            continue;
        Zr = run.end;
        const TRun next = RowRun(Zl, Zt + i + 1);
        if (!next.black || next.end > Zr + 2)
            break;
    }
    // A zone still a spacing wide is measured again from one and then two columns further in,
    // until the width changes.
    if (Zr - Zl >= s) {
        const int before = Zr - Zl;
        for (int column = Zl + 1; column <= Zl + 2; ++column) {
            for (int y = Zt; y < Zb; ++y) {
                const TRun run = RowRun(column, y);
                if (run.black) {
                    Zr = run.end;
                    break;
                }
            }
            if (Zr - Zl != before)
                break;
        }
    }
    int F = Zr - Zl;
    // A zone over half the staff height either way is no hook. Entry 1 stays empty, and
    // ScoreOneHook then refuses the box, since no stroke is narrower than a width of 0.
    if (n > S / 2 || F > S / 2)
        return hook;
    // A hook as wide as the box has the stroke in it and must be cut. If the zone starts well
    // below the box top, the row above it shows where the hook ends. Otherwise the cut goes to the
    // first column in the right half holding the zone's least ink, or to the box width if there is
    // none.
    if (F >= W) {
        if (Zt > T + 0.2 * s) {
            const TRun above = RowRun((Zl + Zr) / 2, Zt - 1);
            if (!above.black && above.start > Zl && above.end < Zr) {
                Zr = above.start;
            } else if (above.black && above.end < Zr && RowRun(above.end, Zt - 1).end < Zr) {
                Zr = above.end;
                const TRun column = ColumnRun((Zl + Zr) / 2, Zb);
                if (column.black)
                    Zt = std::max(column.start, T);
            }
        } else {
            const int16_t* q = ColumnProfile(CRect(Zl, Zt, Zr, Zb));
            int i = W;
            if (q != nullptr) {
                const int least = *std::min_element(q, q + (Zr - Zl));
                for (int j = W / 2; j < W && j < Zr - Zl; ++j)
                    if (q[j] == least) {
                        i = j;
                        break;
                    }
            }
            Zr = Zl + i;
        }
        // The cut may have moved the right edge and the top, so both sizes are taken again.
        F = Zr - Zl;
        n = Zb - Zt;
    }
    const CRect zone(Zl, Zt, Zr, Zb);
    m_partBoxes[1] = zone;
    hook.height = double(n) / s;
    hook.width = double(F) / s;
    const int black = CountBlack(zone);
    hook.density = black > 0 && F > 0 && n > 0 ? double(black) / (double(F) * n) : 0.0;
    return hook;
}

// Compares neighbouring columns only, so a slow slope is never a hump. A rise beyond b opens one
// and a fall beyond b closes it. At a spacing of 24, b is 7 and a is 18: ink of 3, 12, 3, 12 has
// two rises and gives true. One jump beyond a, up or down, is enough by itself.
bool CRestClassifier::HasTwoHumps(const CRect& B) const
{
    const int s = Spacing();
    const int W = B.Width();
    if (W <= 1)
        return false;
    const int16_t* q = ColumnProfile(B);
    if (q == nullptr)
        return false;
    const int a = s >= 20 ? static_cast<int>(0.75 * s) : s;
    const int b = static_cast<int>(0.3 * s);
    int rises = 0;
    bool bOpen = false;
    for (int j = 1; j < W; ++j) {
        const int u = q[j - 1];
        const int v = q[j];
        if (std::abs(u - v) > a)
            return true;
        if (!bOpen && u < v - b) {
            ++rises;
            bOpen = true;
        } else if (bOpen && u > v + b) {
            bOpen = false;
        }
    }
    return rises > 1;
}

// Returns a share, not a count: the part of the columns that are not black from top to bottom.
// With 2 full columns of 20 it is 0.9, and a refused box gives 1.0.
double CRestClassifier::CountFullColumns(const CRect& B) const
{
    const int w = B.Width();
    const int h = B.Height();
    const int16_t* q = ColumnProfile(B);
    if (q == nullptr)
        return 1.0;
    int full = 0;
    for (int i = 0; i < w; ++i)
        if (q[i] >= h)
            ++full;
    return 1.0 - double(full) / w;
}

// The share of rows that are not black right across, where full rows close to a staff line do not
// count against the box. At a spacing of 20, close means less than 6 rows away. A box without
// height gives 0.0, one the profile refuses gives 1.0.
double CRestClassifier::CountOffLineRows(const CRect& B) const
{
    const int h = B.Height();
    const int w = B.Width();
    if (h <= 0)
        return 0.0;
    const TStaffKnot lines = LinesAt((B.left + B.right) / 2);
    const int16_t* p = RowProfile(B);
    if (p == nullptr)
        return 1.0;
    int full = 0;
    for (int i = 0; i < h; ++i) {
        if (p[i] < w)
            continue;
        bool bNearLine = false;
        for (int j = 0; j < REST_MEASURE_LINES && !bNearLine; ++j)
            bNearLine = std::abs(B.top + i - lines.lineY(j)) < 0.3 * Spacing();
        if (!bNearLine)
            ++full;
    }
    return 1.0 - double(full) / h;
}

// Measures in spacings how long the stroke runs straight down. A row breaks the run only if both
// its ends have moved beyond the tolerance, so one steady edge is enough.
double CRestClassifier::LongestSteadyRun(const CRect& B) const
{
    const int s = Spacing();
    const int L = B.left;
    const int R = B.right;
    const int T = B.top;
    const int Bt = B.bottom;
    TRun first = RowRun(L, T);
    if (!first.black)
        first = RowRun(first.end, T);
    TRun previous = first;
    TRun reference = first;
    int open = 0;
    int best = 0;
    const double tolerance = std::max(1.0, 0.05 * s);
    for (int j = 1; j < Bt - T; ++j) {
        const int y = T + j;
        TRun found = RowRun((previous.start + previous.end) / 2, y);
        if (!found.black) {
            found = RowRun(L, y);
            if (!found.black)
                found = RowRun(found.end, y);
        }
        // A run that sticks out of the box, such as a staff line, is replaced by the run before it
        // and does not break the count.
        const TRun run = found.start < L || found.end > R ? previous : found;
        const bool bMoved =
            std::abs(run.start - reference.start) > tolerance && std::abs(run.end - reference.end) > tolerance;
        if (bMoved) {
            // A finished run counts only if it ends in the lower half. The one still open at the
            // bottom is compared after the loop.
            if (open > best && y >= (T + Bt) / 2)
                best = open;
            reference = found;
            open = 0;
        } else if (open > 0 || run.Length() <= 0.3 * s) {
            ++open;
        }
        previous = run;
    }
    return double(std::max(best, open)) / s;
}

// Reads three places from the bottom up: the strongest row of the lower part, the thinnest row in
// the spacing above it, and the strongest row above that. Each search starts where the last one
// ended. If one cannot be made, the fields it would fill keep the caller's values.
void CRestClassifier::MeasureZigzag(const CRect& B, TRestZigzag& zigzag) const
{
    const int s = Spacing();
    const int L = B.left;
    const int R = B.right;
    const int T = B.top;
    const int Bt = B.bottom;
    const int yb = T + static_cast<int>(1.5 * s);
    if (Bt - yb < 1)
        return;
    const int rows = Bt - yb;
    const int16_t* p = RowProfile(CRect(L, yb, R, Bt));
    if (p == nullptr)
        return;
    int e = -1;
    int d = -1;
    // Rows whose middle run reaches 1.3 spacings are left out, so a staff line cannot win. On
    // equal ink the lowest row stays. At a spacing of 20, a row 10 above the bottom gives 10 / 40
    // = 0.25.
    for (int i = rows - 1; i >= 0; --i)
        if (p[i] > d && RowRun((L + R) / 2, yb + i).Length() < 1.3 * s) {
            d = p[i];
            e = i;
        }
    if (e < 0)
        return;
    zigzag.lowerDistance = double(Bt - yb - e) / (2 * s);
    zigzag.lowerCount = double(d) / s;

    const int g = yb + e;
    // This call overwrites the lower profile, whose result is already held in d and e. The
    // position counts from the top of the strip, so row 8 at a spacing of 20 gives 0.2.
    if (const int16_t* waist = RowProfile(CRect(L, g - s, R, g))) {
        int i = 0;
        for (int k = 1; k < s; ++k)
            if (waist[k] < waist[i])
                i = k;
        zigzag.waistPosition = double(i) / (2 * s);
        zigzag.waistCount = double(waist[i]) / s;
    }

    const int upperTop = T + static_cast<int>(0.3 * s);
    // With no rows left above the waist strip, the profile is refused and the upper fields are not
    // written.
    const int v = g - s - upperTop;
    const int16_t* upper = RowProfile(CRect(L, upperTop, R, g - s));
    if (upper == nullptr)
        return;
    int A = -1;
    int u = -1;
    for (int i = v - 1; i >= 0; --i) {
        TRun run = RowRun(L, upperTop + i);
        if (!run.black)
            run = RowRun(run.end, upperTop + i);
        if (upper[i] > u && run.Length() < 1.3 * s) {
            u = upper[i];
            A = i;
        }
    }
    if (A < 0)
        return;
    zigzag.upperDistance = double(v - A) / (2 * s);
    zigzag.upperCount = double(u) / s;
}

} // namespace tv
