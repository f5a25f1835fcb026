// Pass 2 of the staff-level passes: the vertical runs in the gap above every
// staff joined to the staff above it, classified as lines between staves
// into the staves' space-barline blocks.

#include "Recognition/PageRecognizer.h"
#include "Recognition/WavyVerticalLine.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

const TStaffKnot& LastKnotOf(const TStaffRecord& staff)
{
    return staff.knots[std::clamp(staff.knotCount(), 1, STAFF_RECORD_MAX_KNOTS) - 1];
}

} // namespace

void CPageRecognizer::FindSpaceBarlines()
{
    const int count = std::clamp(pStaffTable->staffCount(), 0, STAFF_TABLE_MAX_STAVES);
    for (int i = 1; i < count; ++i)
        if ((pStaffTable->records[i].rightEndFlags() & STAFF_JOINS_ABOVE) != 0)
            FindSpaceBarlinesAbove(i);
}

bool CPageRecognizer::IsWavyBarlineCandidate(const TShortRect& rect)
{
    CRect box(rect.left, rect.top, rect.right, rect.bottom);
    return IsWavyVerticalLine(runs, box, m_staffPass.wavyLine, STAFF_PASS_PROFILE_LENGTH, box.Height() / 5);
}

void CPageRecognizer::FindSpaceBarlinesAbove(int i)
{
    const int u = unit;
    const bool bHigh = dpi > 192;
    TStaffRecord& staff = pStaffTable->records[i];
    TStaffRecord& above = pStaffTable->records[i - 1];
    const int s = staff.lineSpacing();
    const int L = staff.leftX();
    SelectBarlineStaff(i);

    // The gap from the lowest line of the staff above to the top line of
    // this one, at both ends of each.
    const int upperBottom = std::max(above.knots[0].bottomLineY(), LastKnotOf(above).bottomLineY());
    const int lowerTop = std::min(staff.knots[0].lineY(0), LastKnotOf(staff).lineY(0));
    TShortRect gap{};
    int top = std::max(std::min(above.knots[0].bottomLineY(), LastKnotOf(above).bottomLineY()) - u, 0);
    int bottom = std::min(std::max(staff.knots[0].lineY(0), LastKnotOf(staff).lineY(0)) + u, int(bitmap.height));
    // A wide gap at high resolution: only its middle part is looked at.
    if (bHigh && lowerTop - upperBottom > 2 * s && bottom - top > 4 * s) {
        top += (bottom - 4 * s - top) >> 2;
        bottom -= (bottom - 4 * s - top) >> 2;
    }
    SetShortRect(gap, std::max(staff.knots[0].x() - 4 * s, 0), top, std::min(staff.rightX() + 2 * s, int(bitmap.width)),
                 bottom);
    if (gap.left >= gap.right || gap.top >= gap.bottom)
        return;
    const TStaffPassProbe probe =
        ProbeStaffPassRect(runs, true, gap.left, gap.top, gap.right, gap.bottom, m_staffPass.pColumnCounts);
    const int h = gap.bottom - gap.top;
    const int threshold = bHigh ? h >> 1 : ((h >> 1) + probe.nMean) >> 1;
    CutVerticalRuns(m_staffPass.pColumnCounts, gap.left, gap.right - gap.left, threshold);

    TVerticalRunList& list = m_staffPass.runList;
    TBarlineEntry* pBlock = GetBarlineBlock(pSpaceBarlines, i);
    // Entries past the block's last slot are classified into this and dropped.
    TBarlineEntry dropped{};
    int l = 1;
    auto next = [&](int r) -> TBarlineEntry& {
        TBarlineEntry& entry = l < STAFF_BARLINE_SLOTS ? pBlock[l] : dropped;
        entry = TBarlineEntry{{list.runs[r].start, gap.top, int16_t(list.runs[r].start + list.runs[r].width),
                               gap.bottom, 0}};
        return entry;
    };
    int r = 0;
    // Left of the staff: lines of a bracket or of the system's opening.
    for (; r < list.count && list.runs[r].start + list.runs[r].width <= L - (u >> 1); ++r) {
        TBarlineEntry& entry = next(r);
        const int code = ClassifySpaceRun(r, l, s, entry);
        entry.kind() = static_cast<int16_t>(code == 2 || code == 4 ? SPACE_BARLINE_LEFT_OF_STAFF : 0);
        ++l;
    }
    // At the staff's start: the opening line, a wide run narrowed to it.
    if (r < list.count && list.runs[r].start <= L + u) {
        const int F = std::max(2 * u, 6);
        if (list.runs[r].width > F) {
            list.runs[r].width = static_cast<int16_t>(F);
            list.runs[r].start = static_cast<int16_t>(L - F / 2);
        }
        TBarlineEntry& entry = next(r);
        const int code = ClassifySpaceRun(r, l, s, entry);
        entry.kind() = static_cast<int16_t>(code == 0 ? 1 : code);
        ++l;
        ++r;
    }
    // Inside the staff: the runs narrower than a spacing.
    for (; r < list.count; ++r) {
        if (list.runs[r].width >= s)
            continue;
        TBarlineEntry& entry = next(r);
        const int code = ClassifySpaceRun(r, l, s, entry);
        entry.kind() = static_cast<int16_t>(code);
        if (code != 0 && entry.left() > L + u)
            ++l;
    }
    l = std::min(l, STAFF_BARLINE_SLOTS);
    pBlock[0].left() = static_cast<int16_t>(l);
    if (l > 2) {
        above.passFlags() |= STAFF_JOINS_BELOW;
        staff.passFlags() |= STAFF_JOINS_ABOVE;
    }
}

int CPageRecognizer::ClassifySpaceRun(int r, int /*nEntry*/, int s, TBarlineEntry& entry)
{
    const TVerticalRunList& list = m_staffPass.runList;
    const int u = unit;
    const int width = bitmap.width;
    const int index = pStaffTable->currentIndex();
    if (index < 1 || index >= STAFF_TABLE_MAX_STAVES)
        return 0;
    const TStaffRecord& staff = pStaffTable->records[index];
    const TStaffRecord& above = pStaffTable->records[index - 1];
    const int S = list.runs[r].start;
    const int W = list.runs[r].width;

    // 1. The run with half a spacing either side, not into its neighbours.
    int left = std::max(S - s / 2, 0);
    if (list.HasPrevious(r))
        left = std::max(left, list.PreviousEnd(r));
    int right = std::min(S + W + s / 2, width);
    if (list.HasNext(r))
        right = std::min(right, list.NextStart(r));
    if (right - left < 1) {
        const int c = std::max(u >> 1, 1);
        const int oldLeft = left;
        left = std::max(right - c, 0);
        right = std::min(oldLeft + c, width);
    }
    // 2. The rows between the two staves at the run.
    TStaffKnot lines{};
    lines.x() = S;
    GetStaffLinesAt(&lines, &above);
    const int top = lines.bottomLineY() + u;
    lines = TStaffKnot{};
    lines.x() = S;
    GetCurrentStaffLinesAt(&pStaffTable, &lines);
    const int bottom = lines.lineY(0) - u;
    if (left >= right || top >= bottom)
        return 0;
    TShortRect R{};
    SetShortRect(R, left, top, right, bottom);

    // 3, 4. A run close to a neighbour is a piece of a broken stroke; any
    // other must have the even surroundings of a barline.
    const bool bBroken = (list.HasPrevious(r) && S - list.PreviousEnd(r) < 3) ||
                         (list.HasNext(r) && list.NextStart(r) - (S + W) < 3);
    if (!bBroken && CheckColumnSurroundings(staff, R, (above.lineSpacing() + s) >> 1) <= 0)
        return 0;
    // 5. An arpeggio crossing the gap.
    int16_t* pProfile = m_staffPass.profile;
    if (right - left > STAFF_PASS_PROFILE_LENGTH)
        return 0;
    const TStaffPassProbe probe = ProbeStaffPassRect(runs, true, left, top, right, bottom, pProfile);
    const int Mn = probe.nMin;
    const int M = probe.nMax;
    const int A = probe.nMean;
    if (IsWavyBarlineCandidate(R))
        return 0;
    // 6.
    entry.left() = static_cast<int16_t>(S);
    entry.top() = static_cast<int16_t>(top);
    entry.right() = static_cast<int16_t>(S + W);
    entry.bottom() = static_cast<int16_t>(top + M);
    // 7. Too short, too even or too heavy for a line.
    const int H = bottom - top;
    if (M < H >> 2 || Mn > M >> 1 || (A > 2 * Mn && A > (3 * M) / 4) || (dpi > 192 && M < (H >> 1) + (H >> 3)))
        return 0;
    const int J = std::max(2 * u, 4);
    auto count = [&](int x) { return int(pProfile[x - left]); };
    // The columns around the run's start above the floor, walking right from
    // S + 1 and left from S, each walk ending at the first column at or
    // below it; bCount tells which columns are counted.
    auto walk = [&](int floor, auto bCount) {
        int n = 0;
        for (int x = std::max(S + 1, left); x < right && count(x) > floor; ++x)
            n += bCount(count(x)) ? 1 : 0;
        for (int x = std::min(S, right - 1); x >= left && count(x) > floor; --x)
            n += bCount(count(x)) ? 1 : 0;
        return n;
    };
    // 9. A line that fills the gap: narrow or thick.
    if (H - M < H >> 2) {
        const int n = walk(M >> 1, [](int) { return true; });
        if (n <= J)
            return 2;
        return n <= std::max(u, 3) + 2 * J ? 4 : 0;
    }
    // 10. A line that fills most of the gap.
    const int E = M - 2 * u;
    if (E - 2 * u < 2 * u)
        return 0;
    const int n = walk(2 * u, [](int) { return true; });
    const int c2 = walk(2 * u, [M](int v) { return v > M >> 1; });
    const int c3 = walk(2 * u, [E](int v) { return v > E; });
    if (n - c3 > u || std::abs(c2 - n) + std::abs(c3 - c2) + std::abs(c3 - n) > 2 * u)
        return 5;
    if (c3 > 2 * u) {
        if (c2 <= 2 * u || n <= 2 * u || c3 > 4 * u || c2 > 4 * u || n > 4 * u)
            return 6;
        return W > 4 * u ? 3 : 2;
    }
    if (c2 > 2 * u || n > 2 * u)
        return 6;
    return W > 4 * u ? 3 : 1;
}

} // namespace tv
