/*
 * Keeps the stems one beam joins and decides by geometry and ink which stem boxes and other beams
 * belong to it. A stem is held only as staff, number and end; its note group is looked up through
 * the line's manager set each time its rectangles are needed, so the entries must stay in step
 * with that set's tables. MatchStemBox and Merge add no stems themselves, which is left to AddStem
 * and AddStemsOf. Narrow, Widen and Refit change the line alone. The ink tests of ReachesBox,
 * MatchStemBox and Merge share work buffer 4 of the staff parameters, so nothing kept there
 * survives them.
 */
#include "Recognition/LocBeamPage.h"

#include "Mac/MacMFC/ShortRect.h"
#include "Recognition/LocExc.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tv {

namespace {

// Slopes this far apart are not one beam.
constexpr double BEAM_MERGE_MAX_SLOPE_GAP = 0.9;
// Per mille of a box that FindStaff gives to the staff above the boundary,
// and below which the box is left to the next staff.
constexpr int BEAM_STAFF_SURE = 650;
constexpr int BEAM_STAFF_UNSURE = 350;
// Per mille of black a square on the way from a beam to a box must hold.
constexpr int BEAM_REACH_SOLID = 650;

// Whether at least five eighths of the box are black.
bool IsSolidBox(const CRunLengthImage& image, const TBox& box, int16_t* pBuffer)
{
    // Five eighths rounded to the nearest pixel: a box of 3 by 3 needs (45 + 4) / 8 = 6 black
    // pixels.
    return image.CountBlackInBox(box, pBuffer) >= (box.height * box.width * 5 + 4) / 8;
}

} // namespace

CLocBeamPage::CLocBeamPage(CLocMgrSet* pSet)
{
    line.Init(pSet);
    Reset();
}

// Leaves line, savedCount and pChunk as they are; only the entries and the two flags start anew.
void CLocBeamPage::Reset()
{
    stemCount = 0;
    for (TBeamStemEntry& entry : stems)
        entry = TBeamStemEntry{};
    spanFlagA = spanFlagB = 1;
}

// Finds the lowest and highest staff of the entries and one between them. Entries on staves 1, 2
// and 3 in this order give lo 1, mid 2 and hi 3. With entries on one staff only, all three are
// that staff.
bool CLocBeamPage::AcceptsStaff(int nStaff) const
{
    if (stemCount == 0 || (spanFlagA != 0 && spanFlagB != 0))
        return true;
    int lo = stems[0].staff;
    int hi = lo;
    int mid = lo;
    for (int i = 1; i < stemCount; ++i) {
        const int staff = stems[i].staff;
        if (staff > hi) {
            mid = hi;
            hi = staff;
        } else if (staff < lo) {
            lo = staff;
        } else if (staff > lo && staff < hi) {
            mid = staff;
        }
    }
    // Once three different staves are spanned, the range is closed: with 1, 2 and 3 held, staff 4
    // is refused. With only 1 and 2 held, mid equals lo and this test lets staff 3 through.
    if ((nStaff < lo || nStaff > hi) && lo < mid && mid < hi)
        return false;
    // A zero spanFlagA is the stricter rule: only the staff in mid is let in, so a beam whose
    // stems are all on staff 4 takes no stem of another staff.
    return !(nStaff != mid && spanFlagA == 0);
}

// Does not look for duplicates; a caller that may meet the same stem twice has to ask HasStem or
// FindStem first.
int CLocBeamPage::AddStem(int nStaff, int nStem, int nSide)
{
    if (stemCount >= LOC_BEAM_STEMS || !AcceptsStaff(nStaff))
        return -1;
    stems[stemCount] = TBeamStemEntry{nStaff, nStem, nSide};
    return stemCount++;
}

// HasStem ignores the side, so a stem held at its upper end is not added again for its lower end.
// Stems that AddStem refuses are dropped without notice.
void CLocBeamPage::AddStemsOf(const CLocBeamPage& other)
{
    for (int i = 0; i < other.stemCount; ++i) {
        const TBeamStemEntry& entry = other.stems[i];
        if (!HasStem(entry.staff, entry.stem))
            AddStem(entry.staff, entry.stem, entry.side);
    }
}

bool CLocBeamPage::HasStem(int nStaff, int nStem) const
{
    return std::any_of(stems, stems + stemCount,
                       [&](const TBeamStemEntry& e) { return e.staff == nStaff && e.stem == nStem; });
}

int CLocBeamPage::FindStem(int nStaff, int nStem, int nSide) const
{
    for (int i = 0; i < stemCount; ++i)
        if (stems[i].staff == nStaff && stems[i].stem == nStem && stems[i].side == nSide)
            return i;
    return -1;
}

// CLocExc_BadNumStem is not a CLocExc, so a bad index passes through handlers that skip over a
// single failed item.
void CLocBeamPage::CheckIndex(int i) const
{
    if (i < 0 || i >= stemCount)
        throw CLocExc_BadNumStem(i);
}

CLocStem* CLocBeamPage::GetStem(int i) const
{
    const TBeamStemEntry& entry = GetStemEntry(i);
    return line.pLocSet->GetStem(entry.staff, entry.stem);
}

const TBeamStemEntry& CLocBeamPage::GetStemEntry(int i) const
{
    CheckIndex(i);
    return stems[i];
}

TBeamStemEntry& CLocBeamPage::StemEntryAt(int i)
{
    CheckIndex(i);
    return stems[i];
}

void CLocBeamPage::SetStemEntry(int i, int nStaff, int nStem, int nSide)
{
    CheckIndex(i);
    stems[i] = TBeamStemEntry{nStaff, nStem, nSide};
}

// Later entries move down one place, so an index above i names another stem afterwards, and a loop
// that removes entry i must look at i again.
void CLocBeamPage::RemoveStem(int i)
{
    CheckIndex(i);
    std::copy(stems + i + 1, stems + stemCount, stems + i);
    --stemCount;
    stems[stemCount] = TBeamStemEntry{};
}

void CLocBeamPage::SortStems()
{
    for (int place = 0; place < stemCount; ++place) {
        int best = place;
        for (int i = place + 1; i < stemCount; ++i) {
            const TBeamStemEntry& e = stems[i];
            const TBeamStemEntry& b = stems[best];
            // Numbers run right to left within a staff, so the higher number stands further left
            // and goes first.
            if (e.staff < b.staff || (e.staff == b.staff && e.stem > b.stem))
                best = i;
        }
        std::swap(stems[place], stems[best]);
    }
}

// Counts for each entry how many share its staff. With staves 3, 4, 4, 3 both reach 2, and the
// strict comparison keeps 3, the first met.
void CLocBeamPage::GetMainStaff(int& nStaff, int& nSide) const
{
    if (stemCount == 0)
        throw CLocExc_NoStemsInBeam();
    int bestCount = 0;
    int lowerSides = 0;
    for (int i = 0; i < stemCount; ++i) {
        int n = 0;
        for (int j = 0; j < stemCount; ++j)
            n += stems[j].staff == stems[i].staff ? 1 : 0;
        if (n > bestCount) {
            bestCount = n;
            nStaff = stems[i].staff;
        }
        lowerSides += stems[i].side != 0 ? 1 : 0;
    }
    nSide = 2 * lowerSides >= stemCount ? 1 : 0;
}

// Walks the staves from the top and measures how much of the box lies above the boundary to the
// next staff. The last staff has no such boundary and takes the page's last row instead.
int CLocBeamPage::FindStaff() const
{
    CLocMgrSet* pSet = line.pLocSet;
    const int nStaves = pSet->GetStaveCount();
    if (nStaves == 1)
        return 0;
    if (nStaves == 0)
        return -1;
    CRect box(std::min(line.x1, line.x2), std::min(line.y1, line.y2), std::max(line.x1, line.x2),
              std::max(line.y1, line.y2) + std::abs(line.thickness));
    for (int i = 0; i < stemCount; ++i)
        box.UnionRect(box, GetStem(i)->box);
    const int cx = (box.left + box.right) / 2;
    const long long area = static_cast<long long>(box.Width()) * box.Height();
    for (int l = 0; l < nStaves; ++l) {
        const int y = l + 1 < nStaves ? pSet->GetGapMidY(l, cx) : pSet->GetPageHeight() - 1;
        if (y >= box.bottom)
            return l;
        if (y > box.top && area > 0) {
            // The widths cancel out, so q is the per mille of the box height above y. For rows 100
            // to 200, a boundary at 170 gives 700 and staff l, one at 150 gives 500 and no
            // decision, and one at 130 gives 300 and leaves the box to the next staff.
            const long long q = 1000LL * box.Width() * (y - box.top) / area;
            if (q >= BEAM_STAFF_SURE)
                return l;
            if (q > BEAM_STAFF_UNSURE)
                return -1;
        }
    }
    return -1;
}

bool CLocBeamPage::IsMostlyBlack(const TBox& box, int16_t* pBuffer) const
{
    if (box.width <= 2 || box.height <= 2)
        return true;
    return IsSolidBox(*line.pLocSet->GetRunImage(), box, pBuffer);
}

// Looks at the beam's row in the box's left column and walks from there in squares one spacing
// wide. A box that crosses this row gives an empty walk and counts as reached.
int CLocBeamPage::ReachesBox(const TBox& box, const TStaveParams& params) const
{
    if (line.x2 < box.x || line.x1 >= box.x + box.width)
        return 0;
    const CLocMgrSet& set = *line.pLocSet;
    const int a = line.GetYAt(box.x);
    const int s = params.pStaff->lineSpacing();
    const int bottom = box.y + box.height;
    const bool bBelow = box.y >= a;
    const int gap = bBelow ? box.y - a : a - bottom;
    if (gap > 2 * s || s <= 0)
        return 0;
    // Below the beam the walk runs on through the box to its bottom; above the beam it covers only
    // the space between the box and the line.
    const int start = bBelow ? a : bottom;
    const int end = std::min(bBelow ? bottom : a, set.GetPageHeight() - 1);
    int16_t* pBuffer = params.GetWorkBuffer(4);
    const CRunLengthImage& image = *set.GetRunImage();
    // Squares overlap by half. With s = 20, the beam at row 100 and a box from 130 to 170, they
    // start at 100, 110, 120, 130 and 140, and each must hold at least 260 of its 400 pixels in
    // black. A way no longer than one spacing has no square to test and passes.
    for (int y = start; y + s < end; y += std::max(s / 2, 1)) {
        int nMin = 0, nMax = 0, nMean = 0, sum = 0;
        image.GetColumnProfile(ShortRectFromXYWH(TBox{box.x, y, s, s}), nMin, nMax, nMean, pBuffer,
                               image.m_pColumnData, &sum);
        if (sum * 1000 / (s * s) < BEAM_REACH_SOLID)
            return 0;
    }
    return 1;
}

// Works in three steps: a box beyond the beam's end must be joined to it by ink, then the rows
// decide which stem end meets the beam, and last the side must agree with the stems already held.
// nSide may be set even when 0 is returned, so it counts only with a result of 1.
int CLocBeamPage::MatchStemBox(const CRect& box, int nReach, int& nSide, const TStaveParams& params) const
{
    if (box.right < line.x1 - nReach || box.left > line.x2 + nReach)
        return 0;
    const CLocMgrSet& set = *line.pLocSet;
    const int h = params.staffHeight;
    // A twentieth of the staff height, at least 4 columns, may separate box and beam end before
    // ink is asked for.
    const int f = std::max(4, (h + 10) / 20);
    const int g = line.GetYAt((box.left + box.right) / 2);
    const int t = std::abs(line.thickness);
    const bool bRightOfBeam = box.left > line.x2 + f;
    if (bRightOfBeam || box.right < line.x1 - f) {
        const int endX = bRightOfBeam ? line.x2 : line.x1;
        const int endY = bRightOfBeam ? line.y2 : line.y1;
        // The strip between the end and the box covers the rows of both the end and the line
        // carried on to the box's middle, so a sloping beam stays inside it.
        CRect gap(bRightOfBeam ? endX : box.right, std::min(g, endY), bRightOfBeam ? box.left : endX,
                  std::max(g, endY) + t);
        set.ClipRectToPage(gap);
        if (gap.IsRectEmpty() || !IsMostlyBlack(TBox{gap.left, gap.top, gap.Width(), gap.Height()},
                                                params.GetWorkBuffer(4)))
            return 0;
    }
    const int o = (t + 1) / 2;
    // A box shorter than the staff is allowed twice the slack on the side where the beam would
    // stand off from it.
    const int u = box.Height() < h ? 2 * o : o;
    if (box.top >= g - o && box.top <= g + t + u) {
        nSide = 0;
    } else if (box.bottom >= g - u && box.bottom <= g + t + o) {
        nSide = 1;
    } else if (g >= box.top && g + t <= box.bottom) {
        // The beam crosses the box, so the end nearer to the beam's middle is taken; at equal
        // distance it is the lower one.
        const int middle = g + t / 2;
        nSide = middle - box.top >= box.bottom - middle ? 1 : 0;
    } else {
        // The box stands clear of the beam. Up to one staff height is bridged, provided that few
        // of the rows between them are empty.
        if (box.top > g + t + h || box.bottom < g - h)
            return 0;
        const bool bBeamAbove = g + t <= box.top;
        const int top = bBeamAbove ? g + t : box.bottom;
        const int bottom = bBeamAbove ? box.top : g;
        CRect rows(box.left, top, box.right, bottom);
        set.ClipRectToPage(rows);
        const int height = rows.Height();
        int16_t* pRows = params.GetWorkBuffer(4);
        int nMin = 0, nMax = 0, nMean = 0;
        const CRunLengthImage& image = *set.GetRunImage();
        if (height > 0)
            image.GetRowProfile(TShortRect{int16_t(rows.left), int16_t(rows.top), int16_t(rows.right),
                                           int16_t(rows.bottom)},
                                nMin, nMax, nMean, pRows, image.m_pRowData);
        // With 30 rows between and u = 6, the limit is max(6, 32 / 3) = 10 empty rows. No rows at
        // all count as no empty row, and the buffer is not read.
        const int empty = static_cast<int>(std::count(pRows, pRows + std::max(height, 0), int16_t{0}));
        if (empty > std::max(u, (height + 2) / 3))
            return 0;
        nSide = bBeamAbove ? 0 : 1;
    }
    if (g < box.bottom && g + t > box.top && line.x1 <= box.right && line.x2 >= box.left)
        return 1;
    // A box that does not touch the beam's own band must meet it with the same stem end as the
    // entries do. A beam with stems at both ends, or with none yet, sets no such condition.
    bool bUpper = false;
    bool bLower = false;
    for (int i = 0; i < stemCount; ++i)
        (stems[i].side == 0 ? bUpper : bLower) = true;
    if (bUpper && bLower)
        return 1;
    return (nSide == 1 && !bUpper) || (nSide == 0 && !bLower) ? 1 : 0;
}

// All tests come before the first change, so a result of 0 leaves the line as it was. Only the
// line is taken over; the other beam's stems have to be added by AddStemsOf.
int CLocBeamPage::Merge(const CLocBeamPage& other, int nReach, const TStaveParams& params)
{
    const TBeamLine& b = other.line;
    TBeamLine& a = line;
    if (b.x1 > a.x2 + nReach || a.x1 > b.x2 + nReach)
        return 0;
    const int ta = std::abs(a.thickness);
    const int tb = std::abs(b.thickness);
    // The middle of the shared columns, or of the gap when there are none: 10 to 50 with 40 to 90
    // gives 45, and 10 to 50 with 60 to 90 gives 55. The two bands must touch there.
    const int xm = (std::max(a.x1, b.x1) + std::min(a.x2, b.x2)) / 2;
    const int ya = a.GetYAt(xm);
    const int yb = b.GetYAt(xm);
    if (ya + ta < yb || yb + tb < ya)
        return 0;
    if (2 * ta < tb || 2 * tb < ta)
        return 0;
    if (std::fabs(a.slope - b.slope) >= BEAM_MERGE_MAX_SLOPE_GAP)
        return 0;
    // Each end of either beam must lie this near to the other's line: 7.5 for a thickness of 8.
    // This catches lines that merely cross in the middle.
    const double limit = 0.75 * ta + 1.5;
    const POINT aEnds[2] = {{a.x1, a.y1}, {a.x2, a.y2}};
    const POINT bEnds[2] = {{b.x1, b.y1}, {b.x2, b.y2}};
    for (int k = 0; k < 2; ++k)
        if (BeamLineDistance(aEnds[k], bEnds[0], b.slope) > limit || BeamLineDistance(bEnds[k], aEnds[0], a.slope) > limit)
            return 0;
    if (a.x2 < b.x1 || b.x2 < a.x1) {
        const TBeamLine& left = a.x2 < b.x1 ? a : b;
        const TBeamLine& right = a.x2 < b.x1 ? b : a;
        TBox gap{left.x2, std::min(left.y2, right.y1), std::max(right.x1 - left.x2, 1),
                 std::abs(left.thickness) + std::abs(right.y1 - left.y2)};
        // A gap of 3 columns or less is widened to 5, reaching into the beams on both sides, so
        // that the test does not rest on a sliver.
        if (gap.width <= 3) {
            gap.x -= (5 - gap.width) / 2;
            gap.width = 5;
        }
        line.pLocSet->ClipBoxToPage(gap);
        if (gap.width > 2 && gap.height > 2 &&
            !IsSolidBox(*line.pLocSet->GetRunImage(), gap, params.GetWorkBuffer(4)))
            return 0;
    }
    a.BlendSlope(b);
    if (b.x1 < a.x1) {
        a.x1 = b.x1;
        a.y1 = b.y1;
    }
    if (b.x2 > a.x2) {
        a.x2 = b.x2;
        a.y2 = b.y2;
    }
    a.thickness = (a.thickness + b.thickness + 1) / 2;
    return 1;
}

// Leaves both results untouched when it returns false.
bool CLocBeamPage::GetStemExtent(int& nLeft, int& nRight) const
{
    if (stemCount == 0)
        return false;
    nLeft = GetStem(0)->stemRect.left;
    nRight = GetStem(0)->stemRect.right;
    for (int i = 1; i < stemCount; ++i) {
        const CRect& stem = GetStem(i)->stemRect;
        nLeft = std::min(nLeft, stem.left);
        nRight = std::max(nRight, stem.right);
    }
    return true;
}

void CLocBeamPage::Narrow(int xa, int xb)
{
    const int x1 = std::max(line.x1, xa);
    const int x2 = std::min(line.x2, xb);
    // A range that misses the beam altogether changes nothing: a line from 100 to 200 cut to 250
    // to 300 would get x1 = 250 and x2 = 200.
    if (x1 <= x2)
        line.SetSpan(x1, x2);
}

void CLocBeamPage::Widen(int xa, int xb)
{
    line.SetSpan(std::min(line.x1, xa), std::max(line.x2, xb));
}

void CLocBeamPage::Refit()
{
    // Least squares through the rows each stem's own beam gives at its
    // centre column.
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < stemCount; ++i) {
        const CLocStem& stem = *GetStem(i);
        const TBeamLine& own = stem.beams[stems[i].side];
        if (own.valid == 0)
            continue;
        // The right edge is exclusive, hence the 1 taken off.
        const int cx = (stem.stemRect.left + stem.stemRect.right - 1) / 2;
        const double x = cx;
        const double y = own.GetYAt(cx);
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    // Zero when the stems share one column, which determines no slope; the line then stays as it
    // is.
    const double d = n * sxx - sx * sx;
    if (n < 2 || d <= 0)
        return;
    // For stems at columns 10 and 30 with rows 100 and 110, d is 2 * 1000 - 40 * 40 = 400, the
    // slope (8600 - 8400) / 400 = 0.5 and the intercept (210 - 20) / 2 = 95. The columns x1 and x2
    // stay, and only their rows are computed anew.
    line.slope = (n * sxy - sx * sy) / d;
    line.intercept = (sy - line.slope * sx) / n;
    line.y1 = static_cast<int>(std::lround(line.intercept + line.slope * line.x1));
    line.y2 = static_cast<int>(std::lround(line.intercept + line.slope * line.x2));
}

bool CLocBeamPage::IsRectOnBeam(const CRect& rect, const TStaveParams& params) const
{
    const int cx = (rect.left + rect.right) / 2;
    if (cx < line.x1 || cx > line.x2)
        return false;
    const int cy = (rect.top + rect.bottom) / 2;
    const int y = line.GetYAt(cx);
    // Allowed both above and below, whichever way the further beams are stacked. Three beams at a
    // spacing of 20 give 2 * 3 * 20 / 4 = 30 rows; a count of 0 is taken as 1.
    const int reach = (std::max(line.count, 1) - 1) * 3 * params.pStaff->lineSpacing() / 4;
    return cy >= y - reach && cy <= y + std::abs(line.thickness) + reach;
}

} // namespace tv
