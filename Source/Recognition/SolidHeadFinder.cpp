// The solid-head finder beside a stem: dark squares at the staff
// positions, cut at a light gap between two heads, overlaps resolved by
// density.

#include "Recognition/SolidHeadFinder.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"
#include "Recognition/StaveParams.h"

#include <algorithm>

namespace tv {

namespace {

// A window's centre this black (per mille) or more makes it a head.
constexpr int SOLID_HEAD_CENTRE_INK = 700;
// The strip beside the stem: each run of columns at least this black.
constexpr int SOLID_HEAD_TOUCH_INK = 334;
// Both parts beside a gap hold a window this black.
constexpr int SOLID_HEAD_GAP_SIDE_INK = 500;
// The part away from the stem is this much darker than the gap.
constexpr int SOLID_HEAD_GAP_CONTRAST = 250;
// A result overlapping a group member by this share of its own area joins
// the group; a subset's members overlap by at most the second.
constexpr int SOLID_HEAD_GROUP_OVERLAP = 150;
// Just below the joining limit, so two results of equal area that joined through each other can
// never be kept together.
constexpr int SOLID_HEAD_SUBSET_OVERLAP = 149;
// Densities this far apart decide between two subsets at once.
constexpr int SOLID_HEAD_DENSITY_LEAD = 100;
// Also the size of the arrays that hold a subset's members, so no larger subset may be tried.
constexpr int SOLID_HEAD_MAX_SUBSET = 4;

// The first window of c columns among counts [from, to) with the smallest
// (bLargest false) or largest sum: its first index and sum.
int ExtremeWindow(const int16_t* pCounts, int from, int to, int c, bool bLargest, int& nSum)
{
    // Keeps a running sum, adding the new count and dropping the one c places back. Counts 3, 5,
    // 5, 1 with c = 2 give 8, 10 and 6, so the largest starts at index 1 and the smallest at 2.
    // Ties go to the first window. With fewer than c counts the result is -1 and nSum stays
    // untouched; c must be positive.
    int best = -1;
    int sum = 0;
    for (int i = from; i < to; ++i) {
        sum += pCounts[i];
        if (i - from >= c)
            sum -= pCounts[i - c];
        if (i - from + 1 < c)
            continue;
        if (best < 0 || (bLargest ? sum > nSum : sum < nSum)) {
            best = i - c + 1;
            nSum = sum;
        }
    }
    return best;
}

struct TSubsetDensities {
    int count = 0;
    int max = 0;
    int min = 0;
    int mean = 0;
};

// The mean is rounded to the nearest whole number. A count of 0 stands for no subset, which
// SubsetWins relies on for its first comparison.
TSubsetDensities SubsetDensities(const CLocNote* pResults, const int* pMembers, int n)
{
    TSubsetDensities d;
    d.count = n;
    if (n == 0)
        return d;
    int sum = 0;
    d.max = d.min = pResults[pMembers[0]].density;
    for (int i = 0; i < n; ++i) {
        const int density = pResults[pMembers[i]].density;
        d.max = std::max(d.max, density);
        d.min = std::min(d.min, density);
        sum += density;
    }
    d.mean = (sum + n / 2) / n;
    return d;
}

// Whether subset s beats the best so far b.
bool SubsetWins(const TSubsetDensities& s, const TSubsetDensities& b)
{
    if (b.count == 0)
        return s.count > 0;
    if (s.count == 0)
        return false;
    // The darkest members decide first, then the count if the larger subset is even, then the
    // mean. A single 950 loses to a pair 900 and 850, whose spread is only 50, but beats a pair
    // 900 and 780, whose spread is 120, by its mean. An equal mean keeps the earlier subset.
    if (b.max - s.max > SOLID_HEAD_DENSITY_LEAD)
        return false;
    if (s.max - b.max > SOLID_HEAD_DENSITY_LEAD)
        return true;
    if (s.count < b.count && b.max - b.min < SOLID_HEAD_DENSITY_LEAD)
        return false;
    if (s.count > b.count && s.max - s.min < SOLID_HEAD_DENSITY_LEAD)
        return true;
    return s.mean > b.mean;
}

} // namespace

CSolidHeadFinder::CSolidHeadFinder(const TBox& stemBox, CLocMgrSet* pSet, TStaveParams* pParams)
    : stem(stemBox), params(pParams), set(pSet)
{
    for (CLocNote& note : results)
        note.Reset();
}

// Positions are first reduced in place to one for each pitch, the earliest winning. The cap at
// MAX_POSITIONS also keeps the results within their array, since a position adds at most one.
void CSolidHeadFinder::Run()
{
    int nKept = 0;
    for (int i = 0; i < std::min(positionCount, MAX_POSITIONS); ++i) {
        bool bRepeated = false;
        for (int j = 0; j < nKept && !bRepeated; ++j)
            bRepeated = positions[j].pitch == positions[i].pitch;
        if (!bRepeated)
            positions[nKept++] = positions[i];
    }
    positionCount = nKept;

    resultCount = 0;
    const int stemCentre = (2 * stem.x + stem.width - 1) / 2;
    for (int i = 0; i < positionCount; ++i) {
        int nBlack = 0;
        const TBox head = FindHeadAt(positions[i], nBlack);
        if (head.width <= 0 || head.height <= 0)
            continue;
        CLocNote& note = results[resultCount++];
        note.Reset();
        note.headBox = CRect(head.x, head.y, head.x + head.width, head.y + head.height);
        note.density = 1000 * nBlack / (head.width * head.height);
        // 1 when the head's centre lies left of the stem's or on it.
        note.left = stemCentre >= (2 * head.x + head.width - 1) / 2 ? 1 : 0;
        note.pitch = positions[i].pitch;
    }
    ResolveOverlaps();
}

// Returns the head's window, one line spacing wide and high, with its black pixels in nBlack; an
// empty box means no head, whatever nBlack holds. With a spacing of 20 and a stem 3 wide at 100,
// the search covers columns 79 to 123.
TBox CSolidHeadFinder::FindHeadAt(const TPosition& position, int& nBlack) const
{
    nBlack = 0;
    const int s = params->pStaff->lineSpacing();
    TBox region{stem.x - s - 1, position.y - s / 2, stem.width + 2 * s + 2, s};
    if (region.width <= 0 || region.height <= 0 || !set->IsInsidePage(region))
        return TBox{};
    int right = region.x + region.width;
    // A side without ink at the stem is cut to one stem width beyond it. With both sides cut, the
    // region is three stem widths wide, which normally is less than a spacing and ends the search.
    if (!TouchesStem(region, 0))
        region.x = std::max(region.x, stem.x - stem.width);
    if (!TouchesStem(region, 1))
        right = std::min(stem.x + 2 * stem.width, right);
    region.width = right - region.x;
    if (region.width < s)
        return TBox{};
    // TouchesStem fills the same work buffer, so the columns may be counted only after both of its
    // calls.
    int16_t* pCounts = params->GetWorkBuffer(4);
    const CRunLengthImage& image = *set->GetRunImage();
    image.CountBlackByColumns(region, pCounts);
    const int countsX = region.x;
    TBox window = BestWindow(region, pCounts, s, nBlack);

    const int gap = FindGap(window, pCounts, countsX);
    if (gap >= 0) {
        bool bMoved = false;
        // The cut keeps the stem's side of the gap, and a gap within the stem's own columns cuts
        // nothing. If less than a spacing remains, the first window and its nBlack stand. The
        // counts still start at countsX, hence the offset into them when the region begins later.
        if (gap < stem.x) {
            region.width -= gap - region.x;
            region.x = gap;
            bMoved = true;
        } else if (gap >= stem.x + stem.width) {
            region.width = gap + 1 - region.x;
            bMoved = true;
        }
        if (bMoved && region.width >= s)
            window = BestWindow(region, pCounts + (region.x - countsX), s, nBlack);
    }

    // The centre is about the middle half each way: a window of 20 by 20 is tested on 10 by 10
    // pixels, of which 70 must be black. Ink along the edges alone does not pass.
    const int halfW = (window.width + 2) / 4;
    const int halfH = (window.height + 2) / 4;
    const TBox centre{window.x + halfW, window.y + halfH, 2 * halfW, 2 * halfH};
    if (centre.width <= 0 || centre.height <= 0)
        return TBox{};
    const int centreBlack = image.CountBlackInBox(centre, params->GetWorkBuffer(5));
    if (1000 * centreBlack < SOLID_HEAD_CENTRE_INK * centre.width * centre.height)
        return TBox{};
    return window;
}

// Tests a strip about a third of the region's height wide beside the stem (nSide 0 left, otherwise
// right) by its lightest group of columns. At height 20 the strip is 7 columns, and any 3
// neighbouring ones need 21 of their 60 pixels black.
bool CSolidHeadFinder::TouchesStem(const TBox& region, int nSide) const
{
    const int h = region.height;
    const int d = (2 * h + 3) / 6;
    int from = 0;
    int to = 0;
    if (nSide == 0) {
        from = std::max(region.x, stem.x - d);
        to = stem.x;
    } else {
        from = stem.x + stem.width;
        to = std::min(region.x + region.width, from + d);
    }
    const int c = (2 * h + 7) / 14;
    // A strip too narrow to judge counts as touching, which leaves that side uncut.
    if (to - from <= 0 || to - from < c || c <= 0)
        return true;
    int16_t* pCounts = params->GetWorkBuffer(4);
    set->GetRunImage()->CountBlackByColumns(TBox{from, region.y, to - from, h}, pCounts);
    int nWeakest = 0;
    ExtremeWindow(pCounts, 0, to - from, c, false, nWeakest);
    return 1000 * nWeakest >= SOLID_HEAD_TOUCH_INK * c * h;
}

// pCounts must begin at the region's first column. The window keeps the region's full height, so
// only its column is searched.
TBox CSolidHeadFinder::BestWindow(const TBox& region, const int16_t* pCounts, int n, int& nSum)
{
    nSum = 0;
    const int first = ExtremeWindow(pCounts, 0, region.width, n, true, nSum);
    if (first < 0)
        return TBox{};
    return TBox{region.x + first, region.y, n, region.height};
}

// Returns the page column of the gap, or -1. In a window of 20 by 20 the gap is the lightest 3
// columns; each side needs 3 columns with at least 30 of 60 pixels black, and against a gap of 400
// per mille the side away from the stem must reach 650.
int CSolidHeadFinder::FindGap(const TBox& window, const int16_t* pCounts, int nCountsX) const
{
    const int n = window.width;
    const int c = (2 * n + 7) / 14;
    if (c <= 0 || window.height <= 0)
        return -1;
    const int from = window.x - nCountsX;
    const int to = from + n;
    int gapSum = 0;
    const int first = ExtremeWindow(pCounts, from, to, c, false, gapSum);
    if (first < 0)
        return -1;
    const int g = first + c / 2;
    const int q = 1000 * gapSum / (c * window.height);
    // Either side of the gap column: at least c columns holding a dark window.
    int leftSum = 0;
    int rightSum = 0;
    // Also makes sure that both searches below find a window, so their sums are valid.
    if (g - from < c || to - (g + 1) < c)
        return -1;
    ExtremeWindow(pCounts, from, g, c, true, leftSum);
    ExtremeWindow(pCounts, g + 1, to, c, true, rightSum);
    if (1000 * leftSum < SOLID_HEAD_GAP_SIDE_INK * c * window.height ||
        1000 * rightSum < SOLID_HEAD_GAP_SIDE_INK * c * window.height)
        return -1;
    // Both centres are compared doubled, which avoids rounding.
    const bool bAwayIsLeft = 2 * window.x + window.width - 1 < 2 * stem.x + stem.width - 1;
    const int e = 1000 * (bAwayIsLeft ? leftSum : rightSum) / (c * window.height);
    if (e - q < SOLID_HEAD_GAP_CONTRAST)
        return -1;
    return g + nCountsX;
}

// Results before placed are final. Each round gathers all results linked to the next one through
// overlaps, even indirectly, keeps the best subset and closes up the list. If B overlaps both A
// and C, which lie apart, all three form a group, and A and C may be kept together.
void CSolidHeadFinder::ResolveOverlaps()
{
    int placed = 0;
    while (placed < resultCount) {
        int group[MAX_POSITIONS];
        bool bInGroup[MAX_POSITIONS] = {};
        int nGroup = 0;
        group[nGroup++] = placed;
        bInGroup[placed] = true;
        for (int j = placed + 1; j < resultCount; ++j) {
            if (bInGroup[j])
                continue;
            const TBox box = XYWHFromRect(results[j].headBox);
            const int area = box.width * box.height;
            bool bJoins = false;
            for (int m = 0; m < nGroup && !bJoins; ++m)
                bJoins = area > 0 && 1000 * BoxOverlapArea(box, XYWHFromRect(results[group[m]].headBox)) >=
                                         SOLID_HEAD_GROUP_OVERLAP * area;
            if (bJoins) {
                group[nGroup++] = j;
                bInGroup[j] = true;
                j = placed;   // the scan starts again from the group's start
            }
        }
        // Rescanning can add members out of order; sorted, they make ChooseBest settle ties by
        // position in the list.
        std::sort(group, group + nGroup);
        int best[SOLID_HEAD_MAX_SUBSET];
        const int nBest = ChooseBest(group, nGroup, best);
        for (int m = 0; m < nGroup; ++m)
            if (std::find(best, best + nBest, group[m]) == best + nBest)
                results[group[m]].density = -1;

        // The kept members first, in the order chosen, then the unplaced rest.
        CLocNote reordered[MAX_POSITIONS];
        int n = 0;
        for (int m = 0; m < nBest; ++m)
            reordered[n++] = results[best[m]];
        for (int j = placed; j < resultCount; ++j)
            if (!bInGroup[j] && results[j].density != -1)
                reordered[n++] = results[j];
        std::copy(reordered, reordered + n, results + placed);
        resultCount = placed + n;
        placed += nBest;
        // A group always yields at least one member, as a single result is a valid subset; without
        // progress the loop would not end.
        if (nBest == 0)
            break;
    }
}

// Writes the chosen indices into results to pBest, which needs room for SOLID_HEAD_MAX_SUBSET of
// them, and returns their number.
int CSolidHeadFinder::ChooseBest(const int* pGroup, int nGroup, int* pBest) const
{
    int nBest = 0;
    TSubsetDensities best;
    bool bFoundLarger = false;
    // A whole group of two or more is not tried, since some of its members overlap too much; a
    // group of one keeps its only member.
    for (int size = std::max(std::min(nGroup - 1, SOLID_HEAD_MAX_SUBSET), 1); size >= 1; --size) {
        bool bFound = false;
        // Subsets of one size in lexicographic order of their members.
        int pick[SOLID_HEAD_MAX_SUBSET];
        for (int i = 0; i < size; ++i)
            pick[i] = i;
        while (true) {
            int members[SOLID_HEAD_MAX_SUBSET];
            for (int i = 0; i < size; ++i)
                members[i] = pGroup[pick[i]];
            bool bValid = true;
            for (int a = 0; a < size && bValid; ++a) {
                const TBox first = XYWHFromRect(results[members[a]].headBox);
                const int area = first.width * first.height;
                for (int b = a + 1; b < size && bValid; ++b)
                    bValid = 1000 * BoxOverlapArea(first, XYWHFromRect(results[members[b]].headBox)) <=
                             SOLID_HEAD_SUBSET_OVERLAP * area;
            }
            if (bValid) {
                bFound = true;
                const TSubsetDensities candidate = SubsetDensities(results, members, size);
                if (SubsetWins(candidate, best)) {
                    best = candidate;
                    nBest = size;
                    std::copy(members, members + size, pBest);
                }
            }
            // Finds the last pick that can still move up and lines the later ones up behind it.
            // Two of four run 0 1, 0 2, 0 3, 1 2, 1 3, 2 3.
            int i = size - 1;
            while (i >= 0 && pick[i] == nGroup - size + i)
                --i;
            if (i < 0)
                break;
            ++pick[i];
            for (int j = i + 1; j < size; ++j)
                pick[j] = pick[j - 1] + 1;
        }
        // After the largest size with a valid subset, just the next smaller size is tried, so that
        // fewer but darker heads can still win.
        if (bFoundLarger)
            break;
        bFoundLarger = bFound;
    }
    return nBest;
}

} // namespace tv
