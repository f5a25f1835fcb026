// The classic finder's look beside the centre band: staves that never cross
// the middle of the page (a short last system, a coda, an indented fragment)
// are found in bands left and right of it, where no found staff lies.

#include "Recognition/PageRecognizer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tv {

namespace {

// The rows a staff's lines take up at its knots.
void StaffRowRange(const TStaffRecord& staff, int& top, int& bottom)
{
    top = INT_MAX;
    bottom = INT_MIN;
    const int knots = std::clamp(staff.knotCount(), 1, STAFF_RECORD_MAX_KNOTS);
    for (int k = 0; k < knots; ++k) {
        const TStaffKnot& knot = staff.knots[k];
        const int lines = std::clamp(knot.lineCount(), 1, STAFF_KNOT_MAX_LINES);
        top = std::min(top, knot.lineY(0));
        bottom = std::max(bottom, knot.lineY(lines - 1));
    }
}

// How far a candidate's nearer end lies beyond its centre stretch.
int StretchMargin(const TLineCandidate& c)
{
    return std::min(c.stretchLeft - c.leftX, c.rightX - c.stretchRight);
}

// Whether two staves share rows: they stand side by side.
bool StavesShareRows(const TStaffRecord& a, const TStaffRecord& b)
{
    int topA = 0;
    int bottomA = 0;
    int topB = 0;
    int bottomB = 0;
    StaffRowRange(a, topA, bottomA);
    StaffRowRange(b, topB, bottomB);
    return topA <= bottomB && topB <= bottomA;
}

// Whether two staves share rows and columns: one staff found twice.
bool StavesOverlap(const TStaffRecord& a, const TStaffRecord& b)
{
    return StavesShareRows(a, b) && std::min(a.rightX(), b.rightX()) > std::max(a.leftX(), b.leftX());
}

// Whether staff b continues the fragment of staff a downwards: the same
// columns within two spacings at both ends.
bool StaffContinuesFragment(const TStaffRecord& a, const TStaffRecord& b)
{
    const int reach = 2 * std::max(a.lineSpacing(), b.lineSpacing());
    return std::abs(a.leftX() - b.leftX()) <= reach && std::abs(a.rightX() - b.rightX()) <= reach;
}

// Whether one of the first n staves stands in the rows between staff a and
// staff b below it: they are no fragment of one system then.
bool StaffStandsBetween(const TStaffTable& table, int n, const TStaffRecord& a, const TStaffRecord& b)
{
    int unused = 0;
    int above = 0;   // a's bottom row
    int below = 0;   // b's top row
    StaffRowRange(a, unused, above);
    StaffRowRange(b, below, unused);
    return std::any_of(table.records, table.records + n, [&](const TStaffRecord& staff) {
        int top = 0;
        int bottom = 0;
        StaffRowRange(staff, top, bottom);
        return top > above && bottom < below;
    });
}

} // namespace

bool CPageRecognizer::IsCoveredByStaff(int x, int y) const
{
    const TStaffTable& table = *pStaffTable;
    const int staves = std::clamp(table.staffCount(), 0, STAFF_TABLE_MAX_STAVES);
    for (int i = 0; i < staves; ++i) {
        const TStaffRecord& staff = table.records[i];
        if (x < staff.leftX() || x > staff.rightX())
            continue;
        TStaffKnot at{};
        at.x() = x;
        GetStaffLinesAt(&at, &staff);
        const int lines = std::clamp(at.lineCount(), 1, STAFF_KNOT_MAX_LINES);
        const int margin = 2 * staff.lineSpacing();
        if (y >= at.lineY(0) - margin && y <= at.lineY(lines - 1) + margin)
            return true;
    }
    return false;
}

bool CPageRecognizer::CollectSideLineCandidates(TLineCandidateList& list, int side)
{
    const uint16_t* pRowData = runs.m_pRowData;
    const int width = bitmap.width;
    const int height = bitmap.height;
    const int a = 2 * sixth;
    const int step = side == 0 ? -2 * a : 2 * a;
    std::memset(&list, 0, sizeof(list));
    // Each band reads the same rows; a row with no more ink than half a
    // band holds no line through one.
    std::vector<const TRunRecord*> rows(std::max(height, 0));
    for (int y = 0; y < height; ++y) {
        const TRunRecord* pRecord = runs.GetRowRecord(y, pRowData);
        rows[y] = pRecord != nullptr && pRecord->blackCount > a ? pRecord : nullptr;
    }
    // Bands of the centre band's width, side by side outwards from it.
    for (int b = width / 2 - 2 * sixth + step; a > 0 && b >= 0 && b + 2 * a <= width; b += step) {
        for (int y = 4 * unit; y < height - unit;) {
            const TRunRecord* pCursor = rows[y];
            if (pCursor == nullptr) {
                ++y;
                continue;
            }
            int cursorRow = y;
            const int before = list.header.count;
            const int used = TraceLineCandidate(y, pCursor, cursorRow, list, a, b);
            if (used < 0)
                return false;
            if (list.header.count > before) {
                // Only a line that runs through the band's middle: the
                // stretch of one that merely reaches into the band is
                // placed in its middle whether there is ink or not, and
                // an end never moved off the stretch goes back to the ink.
                TLineCandidate& c = list[list.header.count];
                int runEnd = 0;
                const int run = GetBridgedRunAt(runs.GetRowRecord(c.row, pRowData), b + a, runEnd);
                if (c.leftX == c.stretchLeft)
                    c.leftX = static_cast<int16_t>(std::max(c.leftX, static_cast<int16_t>(runEnd - run)));
                if (c.rightX == c.stretchRight)
                    c.rightX = static_cast<int16_t>(std::min(c.rightX, static_cast<int16_t>(runEnd)));
                // A line of a found staff, or one that an earlier band gave:
                // of two, the one whose ends lie farther beyond its stretch
                // stays, as an end at the stretch is pushed out a sixth.
                bool bKnown = run <= a || IsCoveredByStaff(b + a, c.row);
                for (int i = 1; !bKnown && i < list.header.count; ++i) {
                    TLineCandidate& known = list[i];
                    if (std::abs(known.row - c.row) > unit || known.leftX > c.stretchRight ||
                        known.rightX < c.stretchLeft)
                        continue;
                    if (StretchMargin(c) > StretchMargin(known))
                        known = c;
                    bKnown = true;
                }
                if (bKnown)
                    --list.header.count;
            }
            y += used + 1;
        }
    }
    if (list.header.count == 0)
        return false;
    // The bands were searched one after the other; the cleaning wants rows
    // in order.
    std::stable_sort(&list[1], &list[1] + list.header.count,
                     [](const TLineCandidate& l, const TLineCandidate& r) { return l.row < r.row; });
    ++list.header.count;
    list.header.searchCount = list.header.count;
    ExtendCandidates(list, pRowData, 3);
    DropShortCandidates(list, list.header.meanLength >> 3);
    MergeCandidates(list);
    ExtendCandidates(list, pRowData, 3);
    ExtendCandidates(list, pRowData, 3);
    // No staff narrower than an eighth of the page is written.
    DropShortCandidates(list, width / 10);
    MeasureSpacings(list);
    return list.CandidateCount() > 2;
}

int CPageRecognizer::FindSideStaves(TLineCandidateList& list, int staffNumber)
{
    TStaffTable& table = *pStaffTable;
    const int centreSpacing = list.header.spacing;
    const int centreStaves = table.staffCount();
    for (int side = 0; side < 2 && staffNumber <= STAFF_TABLE_MAX_STAVES; ++side) {
        if (!CollectSideLineCandidates(list, side))
            continue;
        // One or two staves give too few gaps for their own estimate.
        if (list.header.spacing == 0)
            list.header.spacing = static_cast<int16_t>(centreSpacing);
        const int before = table.staffCount();
        staffNumber = AssembleStaves(list, staffNumber);
        // A staff whose lines were followed into a found staff is that one.
        for (int i = before; i < table.staffCount();) {
            bool bDouble = false;
            for (int j = 0; j < before && !bDouble; ++j)
                bDouble = StavesOverlap(table.records[i], table.records[j]);
            if (!bDouble) {
                ++i;
                continue;
            }
            std::memmove(&table.records[i], &table.records[i + 1],
                         sizeof(TStaffRecord) * (table.staffCount() - i - 1));
            std::memset(&table.records[table.staffCount() - 1], 0, sizeof(TStaffRecord));
            --table.staffCount();
            --staffNumber;
        }
    }
    // The new staves go in as fragments (runs of staves in the same
    // columns), each before the first staff found before that lies wholly
    // below it or beside it on its right: a coda follows its system, an
    // indented fragment precedes the staves beside it, a short last
    // system comes after the staves above it.
    for (int first = centreStaves; first < table.staffCount();) {
        int end = first + 1;
        while (end < table.staffCount() && StaffContinuesFragment(table.records[end - 1], table.records[end]) &&
               !StaffStandsBetween(table, first, table.records[end - 1], table.records[end]))
            ++end;
        int lastTop = 0;
        int bottom = 0;
        StaffRowRange(table.records[end - 1], lastTop, bottom);
        int at = 0;
        for (; at < first; ++at) {
            const TStaffRecord& staff = table.records[at];
            int staffTop = 0;
            int staffBottom = 0;
            StaffRowRange(staff, staffTop, staffBottom);
            if (staffTop > bottom)
                break;
            bool bBesideOnRight = false;
            for (int i = first; i < end && !bBesideOnRight; ++i)
                bBesideOnRight = StavesShareRows(staff, table.records[i]) && staff.leftX() > table.records[i].leftX();
            if (bBesideOnRight)
                break;
        }
        std::rotate(&table.records[at], &table.records[first], &table.records[end]);
        first = end;
    }
    table.SetCurrent(table.staffCount());
    return staffNumber;
}

void CPageRecognizer::MarkSideFragments()
{
    TStaffTable& table = *pStaffTable;
    const int staves = std::clamp(table.staffCount(), 0, STAFF_TABLE_MAX_STAVES);
    for (int first = 0; first < staves;) {
        int end = first + 1;
        while (end < staves && (table.records[end - 1].leftEdgeFlags() & STAFF_JOINS_BELOW) != 0)
            ++end;
        const int size = end - first;
        const int left = first - size;
        bool bBeside = left >= 0;
        for (int k = 0; bBeside && k < size; ++k) {
            const TStaffRecord& leftStaff = table.records[left + k];
            const TStaffRecord& rightStaff = table.records[first + k];
            bBeside = leftStaff.splitFlags() == 0 && rightStaff.splitFlags() == 0 &&
                      StavesShareRows(leftStaff, rightStaff) && leftStaff.rightX() < rightStaff.leftX();
        }
        if (bBeside) {
            for (int k = 0; k < size; ++k) {
                const bool bTop = k == 0;
                const bool bBottom = k == size - 1;
                table.records[left + k].splitFlags() |= STAFF_SPLIT_LEFT | (bTop ? STAFF_SPLIT_LEFT_TOP : 0) |
                                                        (bBottom ? STAFF_SPLIT_LEFT_BOTTOM : 0);
                table.records[first + k].splitFlags() |= STAFF_SPLIT_RIGHT | (bTop ? STAFF_SPLIT_RIGHT_TOP : 0) |
                                                         (bBottom ? STAFF_SPLIT_RIGHT_BOTTOM : 0);
            }
        }
        first = end;
    }
}

} // namespace tv
