#include "Recognition/MeasureAreas.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// The first and last line of a staff end; staves of three lines or fewer
// reach an extension further out when bExtend is set.
void MeasureStaffEnd(const TStaffKnot& lines, bool bExtend, int& first, int& last)
{
    const int count = std::clamp(lines.lineCount(), 1, STAFF_KNOT_MAX_LINES);
    first = lines.lineY(0);
    last = lines.lineY(count - 1);
    if (bExtend && lines.lineCount() <= 3) {
        first -= lines.spacingHint();
        last += lines.spacingHint();
    }
}

// The staff's lines at x into the query.
void StaffLinesAt(const TStaffRecord& record, int x, TStaffKnot& lines)
{
    lines = TStaffKnot{};
    lines.x() = x;
    GetStaffLinesAt(&lines, &record);
}

} // namespace

int GetMeasureAreas(const CPageRecognizer& recognizer, int n, const TStaffTable& table,
                    const TStaffNeighbours& neighbours, TStaffKnot& leftLines, TStaffKnot& rightLines,
                    TMeasureAreas& areas, const TBarlineEntry* pBlock)
{
    if (n < 1 || n >= STAFF_BARLINE_SLOTS)
        return 0;
    const TStaffRecord& staff = table.records[neighbours.current];
    const int s = staff.lineSpacing();
    const int u = recognizer.GetUnit();
    const int pageHeight = recognizer.GetBitmap().height;
    int L = staff.leftX() + u;
    if (n != pBlock[0].v[2]) {
        const int p = pBlock[n - 1].right();
        if (std::abs(staff.rightX() - p) <= s)
            return 0;
        L = std::max(p + u, areas.minLeft() + u);
    }
    const int R = (n == pBlock[0].v[4] ? staff.rightX() : pBlock[n].left()) - u;

    StaffLinesAt(staff, L, leftLines);
    StaffLinesAt(staff, R, rightLines);
    int firstL = 0, lastL = 0, firstR = 0, lastR = 0;
    MeasureStaffEnd(leftLines, false, firstL, lastL);
    MeasureStaffEnd(rightLines, false, firstR, lastR);
    const int c = (firstL + firstR + lastL + lastR) >> 2;
    MeasureStaffEnd(leftLines, true, firstL, lastL);
    MeasureStaffEnd(rightLines, true, firstR, lastR);
    const int t = ((lastR - firstR) + (lastL - firstL)) >> 1;
    const int half = t >> 1;

    // A neighbour's last line (bLast) or first line, the mean of both ends.
    auto neighbourLine = [&](int index, bool bLast) {
        TStaffKnot lines{};
        int first = 0;
        int last = 0;
        int sum = 0;
        for (const int x : {L, R}) {
            StaffLinesAt(table.records[index], x, lines);
            MeasureStaffEnd(lines, false, first, last);
            sum += bLast ? last : first;
        }
        return sum >> 1;
    };
    auto previousLast = [&](int index) { return neighbourLine(index, true); };
    auto nextFirst = [&](int index) { return neighbourLine(index, false); };

    int top = c - t;
    int bottom = c + t;
    if (neighbours.previous >= 0) {
        const auto A = static_cast<int16_t>(top + (t >> 1) - previousLast(neighbours.previous));
        top = std::max(top, top + (t >> 1) + (A >> 2) - A);
    } else {
        top = std::max(0, top);
    }
    if (neighbours.next >= 0) {
        const auto A = static_cast<int16_t>(nextFirst(neighbours.next) - bottom);
        bottom = std::min(bottom, bottom + A - (t >> 1) - (A >> 2));
    } else {
        bottom = std::min(bottom, pageHeight);
    }
    SetShortRect(areas.m_band, L, top, R, bottom);

    top = c - half - 2 * t;
    int previous = neighbours.previous;
    while (previous > 0 && table.records[previous].ossiaMark() != 0)
        --previous;
    top = previous >= 0 ? std::max(top, (t >> 2) + previousLast(previous)) : std::max(0, top);
    SetShortRect(areas.m_above, L, top, R, c - half);

    top = c + half;
    bottom = c + half + 2 * t;
    if (neighbours.next >= 0) {
        bottom = std::min(bottom, nextFirst(neighbours.next) - (t >> 2));
        top = std::min(top, bottom);
    } else {
        bottom = std::min(bottom, pageHeight);
    }
    SetShortRect(areas.m_below, L, top, R, bottom);
    return 1;
}

} // namespace tv
