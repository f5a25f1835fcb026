/*
 * Lays out the search rectangles of a measure or a whole staff, and finds candidate objects in
 * them from ink profiles. The rectangles are a band around the staff lines, an area above and an
 * area below, cut back where a neighbouring staff or the page edge is near.
 * FindMeasureStartObjects then turns the dark columns of the three areas into runs, merges these
 * by x into one object list and refines that list into vertical segments. The lists hold entries
 * of four values from index 4 on, with the end index in v[0]. One profile buffer serves all the
 * steps, so its runs must be taken before the next area is measured.
 */
#include "Recognition/MeasureAreas.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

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
        // This gives a one-line staff a height: a line at 100 with a hint of 10 becomes 90 to 110.
        first -= lines.spacingHint();
        last += lines.spacingHint();
    }
}

// The staff's lines at x into the query.
void StaffLinesAt(const TStaffRecord& record, int x, TStaffKnot& lines)
{
    // The query is both input and output: x must be set before the call, and the reset drops what
    // an earlier column left.
    lines = TStaffKnot{};
    lines.x() = x;
    GetStaffLinesAt(&lines, &record);
}

// A neighbour's last line (bLast) or first line, the mean of its ends at
// columns L and R.
int NeighbourLineMean(const TStaffRecord& record, int L, int R, bool bLast)
{
    TStaffKnot lines{};
    int first = 0;
    int last = 0;
    int sum = 0;
    for (const int x : {L, R}) {
        StaffLinesAt(record, x, lines);
        // A neighbour is measured by its real lines, without the extension for short staves.
        MeasureStaffEnd(lines, false, first, last);
        sum += bLast ? last : first;
    }
    return sum >> 1;
}

} // namespace

// Returns 0, with the areas unset, for an n outside the barline slots or when no room is left
// after the barline before the measure. Otherwise it fills the three areas and the staff lines at
// both ends.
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
    // The measure numbered in v[2] of the first entry starts at the staff's own left edge, others
    // at the right edge of barline n - 1. If that barline lies within one line spacing of the
    // staff's right end, no measure follows it.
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
    // The centre c is taken from the real lines, the height t from the extended ones. A five-line
    // staff from 100 to 140 gives c 120, t 40 and half 20; a single line at 100 with a hint of 10
    // gives c 100 and t 20.
    const int c = (firstL + firstR + lastL + lastR) >> 2;
    MeasureStaffEnd(leftLines, true, firstL, lastL);
    MeasureStaffEnd(rightLines, true, firstR, lastR);
    const int t = ((lastR - firstR) + (lastL - firstL)) >> 1;
    const int half = t >> 1;

    auto neighbourLine = [&](int index, bool bLast) { return NeighbourLineMean(table.records[index], L, R, bLast); };
    auto previousLast = [&](int index) { return neighbourLine(index, true); };
    auto nextFirst = [&](int index) { return neighbourLine(index, false); };

    int top = c - t;
    int bottom = c + t;
    if (neighbours.previous >= 0) {
        // A is the distance from the previous staff's last line to this staff's first, and the
        // band may start no higher than a quarter of it below that last line. With c 120, t 40 and
        // a last line at 90, A is 10 and the top moves from 80 to 92.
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

    // The area above reaches two staff heights up from the top line, here from 100 to 20 for c 120
    // and t 40. Staves with an ossia mark are passed over, so they don't cut it short; the walk
    // stops at index 0 whatever its mark.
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
        // When the next staff is so close that the bottom lands above the start row, the top
        // follows it, leaving an empty area and not an inverted one.
        top = std::min(top, bottom);
    } else {
        bottom = std::min(bottom, pageHeight);
    }
    SetShortRect(areas.m_below, L, top, R, bottom);
    return 1;
}

// Does for the full staff width what GetMeasureAreas does for one measure, but without the side
// margins and without extending short staves.
int GetStaffAreas(const CPageRecognizer& recognizer, const TStaffTable& table, const TStaffNeighbours& neighbours,
                  TStaffKnot& leftLines, TStaffKnot& rightLines, TMeasureAreas& areas)
{
    const TStaffRecord& staff = table.records[neighbours.current];
    const int pageHeight = recognizer.GetBitmap().height;
    const int L = staff.leftX();
    const int R = staff.rightX();
    StaffLinesAt(staff, L, leftLines);
    StaffLinesAt(staff, R, rightLines);
    int firstL = 0, lastL = 0, firstR = 0, lastR = 0;
    MeasureStaffEnd(leftLines, false, firstL, lastL);
    MeasureStaffEnd(rightLines, false, firstR, lastR);
    const int t = ((lastR + lastL) - firstL - firstR) >> 1;
    const int c = (lastR + lastL + firstL + firstR) >> 2;
    const int u = t >> 1;

    auto neighbourLine = [&](int index, bool bLast) { return NeighbourLineMean(table.records[index], L, R, bLast); };
    const int previous = neighbours.previous;
    // The next staff is simply the following table index, not neighbours.next, and -1 when the
    // table ends.
    const int next = neighbours.current + 1 < std::min(table.staffCount(), STAFF_TABLE_MAX_STAVES)
                         ? neighbours.current + 1
                         : -1;

    // On a slanted staff the band starts from the higher first line and ends from the lower last
    // line. Ends of 100 to 140 and 106 to 146 give t 40 and a band from 80 to 166.
    int top = std::min(firstR, firstL) - u;
    int bottom = std::max(lastR, lastL) + u;
    if (previous >= 0) {
        const auto A = static_cast<int16_t>(top + (t >> 1) - neighbourLine(previous, true));
        top = std::max(top, top + (t >> 1) + (A >> 2) - A);
    } else {
        top = std::max(0, top);
    }
    if (next >= 0) {
        const auto A = static_cast<int16_t>(neighbourLine(next, false) - bottom);
        bottom = std::min(bottom, bottom + A - (t >> 1) - (A >> 2));
    } else {
        bottom = std::min(bottom, pageHeight);
    }
    SetShortRect(areas.m_band, L, top, R, bottom);

    top = c - u - 2 * t;
    top = previous >= 0 ? std::max(top, (t >> 2) + neighbourLine(previous, true)) : std::max(0, top);
    SetShortRect(areas.m_above, L, top, R, c - u);

    bottom = c + u + 2 * t;
    bottom = next >= 0 ? std::min(bottom, neighbourLine(next, false) - (t >> 2)) : std::min(bottom, pageHeight);
    SetShortRect(areas.m_below, L, c + u, R, bottom);
    return 1;
}

namespace {

// The column profile of the area into the buffer (all 0 off the page): its
// mean, and its largest count into pMax when given.
int MeasureColumnProfile(const CPageRecognizer& recognizer, const TShortRect& area, int16_t* pProfile,
                         int* pMax = nullptr)
{
    std::fill_n(pProfile, std::max(area.right - area.left, 0), int16_t{0});
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    const CRunLengthImage& runs = recognizer.GetRuns();
    runs.GetColumnProfile(area, nMin, nMax, nMean, pProfile, runs.m_pColumnData);
    if (pMax != nullptr)
        *pMax = nMax;
    return nMean;
}

// The runs of one area appended as a new batch, each carrying the area's
// middle row.
void AppendAreaRuns(int nThreshold, const TShortRect& area, const int16_t* pProfile, TShortBoxList& list)
{
    // The batch must be opened before the runs are added, so that the loop below sets the middle
    // row on the new entries alone.
    list.BeginBatch();
    AppendColumnRuns(static_cast<int16_t>(nThreshold), area, pProfile, list);
    const auto middle = static_cast<int16_t>((area.top + area.bottom) >> 1);
    for (int i = list.Start(); i < list.End(); i += 4)
        list.v[i + 3] = middle;
}

} // namespace

int FindMeasureStartObjects(const CPageRecognizer& recognizer, const TStaffRecord& staff,
                            TMeasureStartBuffers& buffers, const TMeasureAreas& areas)
{
    if (IsShortRectEmpty(areas.m_above))
        return 0;
    const int s = staff.lineSpacing();
    const int w = staff.columnInk();
    // Above and below the staff the threshold follows the area's mean: with s 10 and a mean of 4
    // it is 19. In the band the staff's columnInk takes the place of the mean.
    int m = MeasureColumnProfile(recognizer, areas.m_above, buffers.pProfile);
    AppendAreaRuns(m + s + (s >> 1), areas.m_above, buffers.pProfile, buffers.above);
    MeasureColumnProfile(recognizer, areas.m_band, buffers.pProfile);
    AppendAreaRuns(s + (s >> 1) + w, areas.m_band, buffers.pProfile, buffers.band);
    m = MeasureColumnProfile(recognizer, areas.m_below, buffers.pProfile);
    AppendAreaRuns(m + s + (s >> 1), areas.m_below, buffers.pProfile, buffers.below);
    buffers.objects.BeginBatch();
    MergeColumnRuns(recognizer, buffers.objects, buffers.above, buffers.band, buffers.below);
    RefineMeasureStartObjects(recognizer, staff, buffers, areas);
    return 1;
}

// Adds an entry of left, width, largest count and 0 for each unbroken stretch at or over the
// threshold. With area.left 50, threshold 5 and counts 0, 5, 7, 0, the entry is 51, 2, 7, 0. The
// result counts the entries of the whole list, not just the new ones.
int AppendColumnRuns(int nThreshold, const TShortRect& area, const int16_t* pProfile, TShortBoxList& list)
{
    const int width = area.right - area.left;
    int end = list.End();
    int j = 0;
    while (j < width) {
        if (pProfile[j] < nThreshold) {
            ++j;
            continue;
        }
        const int first = j;
        int largest = 0;
        while (j < width && pProfile[j] >= nThreshold)
            largest = std::max<int>(largest, pProfile[j++]);
        // In a full list further runs are dropped; j is already past the run, so the scan still
        // ends.
        if (end >= SHORT_BOX_LIST_LIMIT)
            continue;
        int16_t* pEntry = list.v + end;
        pEntry[0] = static_cast<int16_t>(area.left + first);
        pEntry[1] = static_cast<int16_t>(j - first);
        pEntry[2] = static_cast<int16_t>(largest);
        pEntry[3] = 0;
        end += 4;
    }
    list.v[0] = static_cast<int16_t>(end);
    return (end - 4) / 4;
}

int MergeColumnRuns(const CPageRecognizer& recognizer, TShortBoxList& objects, TShortBoxList& above,
                    TShortBoxList& band, TShortBoxList& below)
{
    const int u = recognizer.GetUnit();
    // Band before below before above on equal x.
    TShortBoxList* lists[3] = {&band, &below, &above};
    int cursors[3];
    for (int k = 0; k < 3; ++k) {
        // This writes one place past the last entry, so the arrays need room at End().
        lists[k]->v[lists[k]->End()] = 32767;   // an exhausted list never wins
        cursors[k] = lists[k]->Start();
    }
    int end = objects.End();
    for (;;) {
        int best = -1;
        for (int k = 0; k < 3; ++k) {
            if (cursors[k] >= lists[k]->End())
                continue;
            if (best < 0 || lists[k]->v[cursors[k]] < lists[best]->v[cursors[best]])
                best = k;
        }
        if (best < 0 || end >= SHORT_BOX_LIST_LIMIT)
            break;
        const int16_t* pRun = lists[best]->v + cursors[best];
        cursors[best] += 4;
        const int x = pRun[0];
        const int width = pRun[1];
        const int peak = pRun[2];
        const int evenUnit = u & ~1;
        int16_t* pLast = end > 4 ? objects.v + end - 4 : nullptr;
        // Stored entries are already padded, which the test allows for. With u 8, a run from 100
        // to 110 is stored as left 96, width 18; a next run at 110 gives 4 and joins, one at 111
        // gives 5 and starts a new object. The entry joined may also come from an earlier batch.
        if (pLast == nullptr || x - (pLast[0] + pLast[1]) + u > std::max(2, u >> 1)) {
            int16_t* pNew = objects.v + end;
            pNew[0] = static_cast<int16_t>(x - (u >> 1));
            pNew[1] = static_cast<int16_t>(width + evenUnit);
            pNew[2] = static_cast<int16_t>(std::max(peak >> 2, 2 * u));
            pNew[3] = pRun[3];
            end += 4;
        } else {
            pLast[0] = static_cast<int16_t>(std::min<int>(pLast[0], x - (u >> 1)));
            pLast[1] = static_cast<int16_t>(std::max<int>(pLast[1], x + width + evenUnit - pLast[0]));
            pLast[2] = static_cast<int16_t>(std::max<int>(pLast[2], peak >> 2));
        }
    }
    objects.v[0] = static_cast<int16_t>(end);
    return (end - 4) / 4;
}

int RefineMeasureStartObjects(const CPageRecognizer& recognizer, const TStaffRecord& staff,
                              TMeasureStartBuffers& buffers, const TMeasureAreas& areas)
{
    const int s = staff.lineSpacing();
    const int w = staff.columnInk();
    TShortRect U{};
    SetShortRect(U, std::min(areas.m_above.left, areas.m_below.left), std::min(areas.m_above.top, areas.m_below.top),
                 std::max(areas.m_above.right, areas.m_below.right),
                 std::max(areas.m_above.bottom, areas.m_below.bottom));
    int16_t* pProfile = buffers.pProfile;
    int M = 0;
    const int m = MeasureColumnProfile(recognizer, U, pProfile, &M);
    const int I = std::max<int>(static_cast<int16_t>(w + s), m + ((M - m) >> 2));
    const int uWidth = U.right - U.left;

    // Widen over the dark columns beside each new object, then join it
    // into the entry before it when they overlap.
    TShortBoxList& list = buffers.objects;
    int i = list.Start();
    while (i < list.End()) {
        int16_t* pEntry = list.v + i;
        int j = pEntry[0] - U.left;
        int k = j + pEntry[1];
        // k ends one past the last dark column, while j ends on the first column that isn't dark,
        // which becomes the left edge.
        while (k >= 0 && k < uWidth && pProfile[k] >= I)
            ++k;
        while (j >= 0 && j < uWidth && pProfile[j] >= I)
            --j;
        pEntry[0] = static_cast<int16_t>(U.left + j);
        pEntry[1] = static_cast<int16_t>(k - j);
        if (i > 4) {
            int16_t* pPrevious = pEntry - 4;
            const int left = pEntry[0];
            const int end = pEntry[0] + pEntry[1];
            const int previousEnd = pPrevious[0] + pPrevious[1];
            const bool bLeftInside = pPrevious[0] <= left && left < previousEnd;
            const bool bEndInside = pPrevious[0] <= end && end < previousEnd;
            // An entry from 110 to 130 after one from 96 to 114 turns the earlier one into left
            // 96, width 34. The tail then closes over the joined entry, so i stays put to look at
            // the next one.
            if (bLeftInside || bEndInside) {
                const int joinedLeft = std::min<int>(pPrevious[0], left);
                pPrevious[0] = static_cast<int16_t>(joinedLeft);
                pPrevious[1] = static_cast<int16_t>(std::max(previousEnd, end) - joinedLeft);
                std::copy(pEntry + 4, list.v + list.End(), pEntry);
                list.v[0] = static_cast<int16_t>(list.End() - 4);
                continue;
            }
        }
        i += 4;
    }

    // Each object gives way to its vertical segments; one-row gaps are
    // bridged.
    const CRunLengthImage& runs = recognizer.GetRuns();
    // Half a spacing rounded up: for s 11 it is 6, and a segment needs at least 7 rows.
    const int nShortest = s - (s >> 1);
    const int height = U.bottom - U.top;
    std::vector<int16_t> rows(size_t(std::max(height, 0)));
    i = list.Start();
    while (i < list.End() && i < SHORT_BOX_LIST_LIMIT) {
        const int16_t x = list.v[i];
        const int16_t width = list.v[i + 1];
        TShortRect strip{};
        SetShortRect(strip, x, U.top, x + width, U.bottom);
        std::fill(rows.begin(), rows.end(), int16_t{0});
        int nMin = 0;
        int nMax = 0;
        int nMean = 0;
        runs.GetRowProfile(strip, nMin, nMax, nMean, rows.data(), runs.m_pRowData);
        int r = 0;
        while (r < height) {
            if (rows[r] <= 0) {
                ++r;
                continue;
            }
            const int first = r;
            // A blank row is crossed if the next one has ink. Ink in rows 3, 4 and 6 makes one
            // segment with first 3 and r 7; two blank rows end it.
            while (r < height && (rows[r] > 0 || (r + 1 < height && rows[r + 1] > 0)))
                ++r;
            if (r - first > nShortest && list.End() < SHORT_BOX_LIST_LIMIT) {
                int16_t* pAt = list.v + i;
                // The segment goes in before the object it comes from, and i then steps along with
                // that object. The segments so stay in order from top to bottom, and x and width
                // must be copies because the entries shift.
                std::copy_backward(pAt, list.v + list.End(), list.v + list.End() + 4);
                pAt[0] = x;
                pAt[1] = width;
                pAt[2] = static_cast<int16_t>(r - first);
                pAt[3] = static_cast<int16_t>((U.top + first + U.top + r) >> 1);
                list.v[0] = static_cast<int16_t>(list.End() + 4);
                i += 4;
            }
        }
        // The object itself is removed once its segments are in, so one without a long enough
        // segment vanishes. i then already points at the next object.
        std::copy(list.v + i + 4, list.v + list.End(), list.v + i);
        list.v[0] = static_cast<int16_t>(list.End() - 4);
    }
    return 1;
}

// Keeps the list ordered by left edge, then width, with a new entry going before an equal one.
// Returns 0 and changes nothing when the list is full. Later entries are shifted before the new
// one is written, so pEntry must not point into them. The place taken is left in v[1].
int InsertSortedEntry(const int16_t* pEntry, TShortBoxList& list)
{
    const int end = list.End();
    if (end >= SHORT_BOX_LIST_CLEF_LIMIT)
        return 0;
    int slot = end;
    while (slot > 4) {
        const int16_t* pBefore = list.v + slot - 4;
        if (!(pEntry[0] < pBefore[0] || (pEntry[0] == pBefore[0] && pEntry[1] <= pBefore[1])))
            break;
        std::copy(pBefore, pBefore + 4, list.v + slot);
        slot -= 4;
    }
    std::copy(pEntry, pEntry + 4, list.v + slot);
    list.v[0] = static_cast<int16_t>(end + 4);
    list.v[1] = static_cast<int16_t>(slot);
    return 1;
}

} // namespace tv
