/*
 * Turns the column ink of three areas around a staff into an ordered list of narrow strokes. Run
 * stores the staff records, areas and buffers and derives the limits. ScanArea then goes through
 * an area from right to left and passes what it finds through FindRun, Widen, Refine,
 * IsNearestStaff and ClipAgainst to Add, dropping it at the first test it fails. These helpers
 * read their limits, the staff and the scratch profile from the object, so Run must have set them
 * first. Run adds to the list, so strokes from several calls gather there until Clear or a change
 * of staff empties it.
 */
#include "Recognition/VerticalStrokeFinder.h"

#include "Recognition/LocMgr.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/MeasureAreas.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// The first and last line of the staff at column x; false without a staff
// or where the staff has no lines.
bool StrokeStaffLinesAt(const TStaffRecord* pStaff, int x, int& first, int& last)
{
    if (pStaff == nullptr)
        return false;
    TStaffKnot lines{};
    lines.x() = x;
    GetStaffLinesAt(&lines, pStaff);
    // At least one line is assumed and the index stays within the knot; with one line, first and
    // last are equal.
    const int n = std::clamp(lines.lineCount(), 1, STAFF_KNOT_MAX_LINES);
    first = lines.lineY(0);
    last = lines.lineY(n - 1);
    return true;
}

bool StrokeInside(const TShortRect& inner, const TShortRect& outer)
{
    return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
           inner.bottom <= outer.bottom;
}

// Whether stroke a goes before stroke b in the list: the greater left x,
// then the greater top.
bool StrokeBefore(const TShortRect& a, const TShortRect& b)
{
    return a.left > b.left || (a.left == b.left && a.top > b.top);
}

} // namespace

void CVerticalStrokeFinder::Clear()
{
    // Only the count is reset: entries of strokes from count on are stale and must not be read.
    // The managers, the image and staffNo are kept.
    count = 0;
    profileA = profileB = nullptr;
    staffAbove = staff = staffBelow = nullptr;
    areaAbove = areaBand = areaBelow = nullptr;
}

void CVerticalStrokeFinder::SelectStaff(short nStaff)
{
    if (nStaff == staffNo)
        return;
    staffNo = nStaff;
    Clear();
}

int CVerticalStrokeFinder::DefaultMaxWidth(int nColumnInk)
{
    // The ink is divided as an integer and the product truncated: ink 23 gives (4 + 2) * 1.3 =
    // 7.8, so 7; ink 10 gives 5.2, which the floor raises to 6.
    return std::max(6, static_cast<int>((nColumnInk / 5 + 2) * 1.3));
}

int CVerticalStrokeFinder::Run(const TStaffRecord* pAbove, const TStaffRecord* pStaff, const TStaffRecord* pBelow,
                               int16_t* pProfileA, int16_t* pProfileB, const TMeasureAreas& areas, int nWidth)
{
    staffAbove = pAbove;
    staff = pStaff;
    staffBelow = pBelow;
    profileA = pProfileA;
    profileB = pProfileB;
    // Pointers to the caller's areas, buffers and records stay in the object after the call, so
    // these must live as long as the finder may still use them.
    areaAbove = &areas.m_above;
    areaBand = &areas.m_band;
    areaBelow = &areas.m_below;
    if (staff == nullptr)
        return 1;
    const int s = staff->lineSpacing();
    extraWidth = 4;
    // Both limits scale with the line spacing and are truncated: spacing 24 gives a gap of 7 rows
    // and a height of 9.
    gapTolerance = static_cast<short>(0.3 * s);
    minHeight = static_cast<short>(0.4 * s);
    maxWidth = static_cast<short>(nWidth == -1 ? DefaultMaxWidth(staff->columnInk()) : nWidth);
    ScanArea(*areaAbove);
    ScanArea(*areaBand);
    ScanArea(*areaBelow);
    return 1;
}

// The downward pass starts again at the top found, so both ends come from the same gap rule. An
// empty run (start equal to end) means that the column has ended.
void CVerticalStrokeFinder::WalkStroke(int x, int y, int& top, int& bottom) const
{
    int start = y;
    int end = 0;
    runImage->GetColumnRunAt(x, start, end);
    // Up: black runs and short white runs are passed.
    for (;;) {
        int above = start - 1;
        int aboveEnd = 0;
        const int kind = runImage->GetColumnRunAt(x, above, aboveEnd);
        if (above == aboveEnd) {
            top = above + 2;
            break;
        }
        if (kind == RUN_WHITE && aboveEnd - above > gapTolerance) {
            // The stroke begins on the row just below the long white run, so that run is left out.
            top = aboveEnd;
            break;
        }
        start = above;
    }
    // Down from the top the same way.
    int next = top;
    for (;;) {
        int nextEnd = 0;
        const int kind = runImage->GetColumnRunAt(x, next, nextEnd);
        if (next == nextEnd) {
            bottom = next - 2;
            break;
        }
        if (kind == RUN_WHITE && nextEnd - next > gapTolerance) {
            // The first row of the long white run becomes the bottom, which is therefore exclusive
            // here.
            bottom = next;
            break;
        }
        next = nextEnd;
    }
}

bool CVerticalStrokeFinder::FindRun(int x, int y, int& top, int& bottom) const
{
    int start = y;
    int end = 0;
    if (runImage->GetColumnRunAt(x, start, end) == RUN_WHITE && end - start > gapTolerance) {
        // The white run's own ends are handed back, so that ScanArea can jump straight to its end.
        top = start;
        bottom = end;
        return false;
    }
    WalkStroke(x, y, top, bottom);
    return true;
}

// Slanted or ragged strokes leave their first column, so the extent is united with those of the
// next extraWidth columns. Each column is entered at the middle of the extent so far: 100 to 140
// is entered at 120, and if that column spans 96 to 150, the next is entered at 123. The extent is
// written back even on failure, because ScanArea continues below it.
bool CVerticalStrokeFinder::Widen(TShortRect& c) const
{
    int top = c.top;
    int bottom = c.bottom;
    FindRun(c.left, c.top, top, bottom);
    for (int x = c.left; x <= c.left + extraWidth; ++x) {
        const int middle = (top + bottom) / 2;
        int start = middle;
        int end = 0;
        if (runImage->GetColumnRunAt(x, start, end) == RUN_WHITE && end - start > gapTolerance)
            continue;
        int columnTop = 0;
        int columnBottom = 0;
        WalkStroke(x, middle, columnTop, columnBottom);
        top = std::min(top, columnTop);
        bottom = std::max(bottom, columnBottom);
    }
    c.top = static_cast<int16_t>(top);
    c.bottom = static_cast<int16_t>(bottom);
    return staff != nullptr && bottom - top > staff->lineSpacing();
}

bool CVerticalStrokeFinder::Refine(TShortRect& c) const
{
    // Without a sharp fall the right side stays at the band's edge, which normally makes the
    // stroke too wide for the last test.
    c.right = areaBand->right;
    // Only a fall within the first maxWidth columns can give a stroke
    // narrow enough; the columns beyond it are not profiled.
    TShortRect window = c;
    window.right = static_cast<int16_t>(std::min<int>(c.right, c.left + maxWidth));
    const int nColumns = std::max(window.right - window.left, 0);
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    // A stroke reaching off the page reads as no ink.
    std::fill_n(profileB, nColumns, int16_t{0});
    runImage->GetColumnProfile(window, nMin, nMax, nMean, profileB, runImage->m_pColumnData);
    for (int i = 0; i < nColumns - 1; ++i) {
        // The right side is exclusive. With minHeight 9 and a profile of 40, 41, 39, 5, the fall
        // is at i = 2 and the stroke is 3 columns wide.
        if (profileB[i] >= profileB[i + 1] + minHeight) {
            c.right = static_cast<int16_t>(c.left + i + 1);
            break;
        }
    }
    // Columns to the left that are black over the whole stroke join it.
    for (;;) {
        int start = c.top;
        int end = 0;
        const int kind = runImage->GetColumnRunAt(c.left - 1, start, end);
        if (start == end || kind != RUN_BLACK || start > c.top || end < c.bottom)
            break;
        --c.left;
    }
    // Columns gained on the left count towards the width too, so they can still make a stroke
    // fail.
    return c.left < c.right && c.right - c.left < maxWidth;
}

// Compares the stroke's distance d to this staff with those to its neighbours; a tie goes to this
// staff. With lines from 200 to 240, a stroke from 260 to 290 and a lower staff starting at 320, d
// is 20 and b is 30, so the stroke is kept.
bool CVerticalStrokeFinder::IsNearestStaff(const TShortRect& c) const
{
    const int x = (c.left + c.right) / 2;
    int T = 0;
    int B = 0;
    if (!StrokeStaffLinesAt(staff, x, T, B))
        return false;
    int d = 0;
    if (c.bottom < T) {
        d = T - c.bottom;
    } else if (c.bottom > B) {
        // A stroke starting within the staff gets a distance of zero or less; one crossing the
        // whole staff takes the shorter of its two overhangs.
        d = c.top >= T ? c.top - B : std::min(c.bottom - B, T - c.top);
    } else {
        if (c.top >= T)
            return true;
        d = T - c.bottom;
    }
    // A missing neighbour counts as 1000 rows away, so with no neighbours a stroke further than
    // that from the staff is still refused.
    int a = 1000;
    int aboveFirst = 0;
    int aboveLast = 0;
    if (StrokeStaffLinesAt(staffAbove, x, aboveFirst, aboveLast))
        a = aboveFirst < c.top ? c.top - aboveLast : aboveFirst - c.top;
    int b = 1000;
    int belowFirst = 0;
    int belowLast = 0;
    if (StrokeStaffLinesAt(staffBelow, x, belowFirst, belowLast))
        b = c.bottom < belowLast ? belowFirst - c.bottom : c.bottom - belowLast;
    return std::min(a, b) >= d;
}

// Cuts the stroke at the first entry that meets it and then stops, so one call makes at most one
// cut. The mark test is reached only if no entry of the manager made a cut.
bool CVerticalStrokeFinder::ClipAgainst(TShortRect& c, const CLocMgr* pManager) const
{
    // The manager's entries, then the first pedal or dynamics mark at C.
    const int nEntries = pManager != nullptr ? pManager->GetCount() : 0;
    for (int i = 0; i <= nEntries; ++i) {
        CRect e;
        if (i < nEntries) {
            e = pManager->GetAt(i).m_rc;
        } else {
            e = CRect(c.left, c.top, c.right, c.bottom);
            if (set == nullptr || !set->IsDynamicOrPedal(e))
                break;
        }
        const bool bLeftIn = e.left <= c.left && c.left <= e.right;
        const bool bRightIn = e.left <= c.right && c.right <= e.right;
        if (!bLeftIn && !bRightIn)
            continue;
        if (e.left <= c.left && c.right <= e.right && e.top <= c.top && c.bottom <= e.bottom)
            return false;
        if (e.top <= c.bottom && c.bottom <= e.bottom) {
            // If the top lies in the entry as well, this leaves no positive height and the last
            // test refuses the stroke.
            c.bottom = static_cast<int16_t>(e.top);
        } else if (e.top <= c.top && c.top <= e.bottom) {
            c.top = static_cast<int16_t>(e.bottom);
        } else if (c.top > e.bottom || c.bottom < e.top) {
            // What remains after this test is an entry lying between the stroke's ends, and the
            // longer part is kept: a stroke from 100 to 200 with an entry from 120 to 140 becomes
            // 140 to 200.
            continue;
        } else if (c.bottom - e.bottom >= e.top - c.top) {
            c.top = static_cast<int16_t>(e.bottom);
        } else {
            c.bottom = static_cast<int16_t>(e.top);
        }
        break;
    }
    // The height is tested even when nothing was cut, so a null manager does not let a short
    // stroke through.
    return staff != nullptr && staff->lineSpacing() < c.bottom - c.top;
}

bool CVerticalStrokeFinder::Accept(TShortRect& c) const
{
    return Refine(c) && IsNearestStaff(c);
}

void CVerticalStrokeFinder::ScanArea(const TShortRect& area)
{
    const int width = area.right - area.left;
    if (width <= 0 || area.bottom <= area.top || profileA == nullptr || profileB == nullptr ||
        runImage->m_pColumnData == nullptr)
        return;
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    runImage->GetColumnProfile(area, nMin, nMax, nMean, profileA, runImage->m_pColumnData);
    // A start needs a rise or a column above minHeight, so an area whose fullest column is lower
    // has none.
    if (nMax < minHeight)
        return;
    for (int n = width - 1; n >= 0; --n) {
        // Ink at the area's left edge has no emptier column before it to rise from, hence the
        // separate test for the first two columns. Otherwise, with minHeight 9 and a profile of 3,
        // 4, 5, 30, the rise at n = 2 puts x at left + 3.
        const bool bStart = (n <= 1 && profileA[n] > minHeight) ||
                            (n + 1 < width && profileA[n + 1] - profileA[n] > minHeight);
        if (!bStart)
            continue;
        const int x = area.left + n + 1;
        int y = area.top;
        while (y < area.bottom) {
            int top = 0;
            int bottom = 0;
            int next = 0;
            if (!FindRun(x, y, top, bottom)) {
                next = bottom;
            } else {
                TShortRect c{};
                SetShortRect(c, x, top, x, top == bottom ? bottom + 1 : bottom);
                // Widen and Refine change c, so the second attempt needs the box as it was found.
                const TShortRect candidate = c;
                if (!Widen(c)) {
                    next = c.bottom + 2;
                } else if (Refine(c)) {
                    if (IsNearestStaff(c)) {
                        // Clipping works on a copy: the search must go on below the whole stroke,
                        // not below the part that was kept.
                        TShortRect clipped = c;
                        if (ClipAgainst(clipped, gridManager) && ClipAgainst(clipped, clefManager))
                            Add(clipped);
                    }
                    next = c.bottom + 2;
                } else {
                    // Too wide: once more without bridging gaps.
                    const short savedGap = gapTolerance;
                    // The helpers read the tolerance from the object, so it is changed there and
                    // must be restored before the next candidate. At 0 any white pixel ends a
                    // stroke.
                    gapTolerance = 0;
                    TShortRect retry = candidate;
                    if (Widen(retry) && Accept(retry) && ClipAgainst(retry, gridManager) &&
                        ClipAgainst(retry, clefManager))
                        Add(retry);
                    gapTolerance = savedGap;
                    next = c.bottom + 2;
                }
            }
            // At least one row is gained each time, so the loop ends even if a stroke's bottom
            // lies above y.
            y = std::max(next, y + 1);
        }
    }
}

void CVerticalStrokeFinder::InsertAt(int i, const TShortRect& c)
{
    // The ranges overlap, so the copy runs from the back. There must be room for one more stroke;
    // Add checks this, and Merge removes one first.
    std::copy_backward(strokes + i, strokes + count, strokes + count + 1);
    strokes[i] = c;
    ++count;
}

void CVerticalStrokeFinder::RemoveAt(int i)
{
    std::copy(strokes + i + 1, strokes + count, strokes + i);
    --count;
}

bool CVerticalStrokeFinder::Merge(int i, const TShortRect& c)
{
    TShortRect& s = strokes[i];
    if (s.right < c.left || c.right < s.left || s.bottom < c.top || c.bottom < s.top)
        return false;
    // The floor of 1 avoids a division by zero. Strokes from 100 to 200 and from 110 to 195 differ
    // by 0.1 and 0.05 of the height, so they become one.
    const double h = std::max({s.bottom - s.top, c.bottom - c.top, 1});
    if (std::abs(s.bottom - c.bottom) / h < 0.2 && std::abs(s.top - c.top) / h < 0.2) {
        const int16_t oldLeft = s.left;
        // The union is built as a separate value because RemoveAt shifts the array, after which s
        // would refer to another stroke.
        TShortRect joined{std::min(s.left, c.left), std::min(s.top, c.top), std::max(s.right, c.right),
                          std::max(s.bottom, c.bottom)};
        s = joined;
        if (joined.left < oldLeft) {
            // Further left: the stroke moves towards the list's end.
            RemoveAt(i);
            int k = i;
            while (k < count && !StrokeBefore(joined, strokes[k]))
                ++k;
            InsertAt(k, joined);
        }
        return true;
    }
    // Pieces of one stroke in nearly the same columns are joined end to end, however much their
    // heights differ. The left side stays, so the order by left x holds.
    if (std::abs(s.left - c.left) <= 1 && std::abs(s.right - c.right) <= 1) {
        s.top = std::min(s.top, c.top);
        s.bottom = std::max(s.bottom, c.bottom);
        return true;
    }
    return false;
}

void CVerticalStrokeFinder::Add(const TShortRect& c)
{
    // Once the list is full, new strokes are dropped silently, even those that could have merged.
    if (count >= STROKE_FINDER_MAX_STROKES)
        return;
    // Areas are scanned from right to left, so a new stroke usually belongs near the end and the
    // search starts there. Strokes it passes on the way are first offered for merging.
    for (int i = count - 1; i >= 0; --i) {
        if (Merge(i, c))
            return;
        if (c.left < strokes[i].left || (c.left == strokes[i].left && c.top < strokes[i].top)) {
            InsertAt(i + 1, c);
            return;
        }
    }
    InsertAt(0, c);
}

void CVerticalStrokeFinder::Compact()
{
    int i = 0;
    while (i + 1 < count) {
        if (StrokeInside(strokes[i], strokes[i + 1])) {
            // The index stays, so the stroke that moves up is compared with its next neighbour
            // too. Of two equal boxes the first is removed.
            RemoveAt(i);
        } else if (StrokeInside(strokes[i + 1], strokes[i])) {
            RemoveAt(i + 1);
            ++i;
        } else {
            ++i;
        }
    }
}

} // namespace tv
