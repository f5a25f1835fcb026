// The net search for time signatures along one staff: digit pairs where
// every space holds ink, C shapes where only the two middle spaces do,
// each box handed to its net.

#include "Recognition/LocMgrTimeSign.h"

#include "Recognition/InkComponentFinder.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/Ordivo/SymbolKinds.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffPosition.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <array>

namespace tv {

namespace {

// The net labels of common and cut time.
constexpr int SEMICIRCLE_LABEL_COMMON = 125;
constexpr int SEMICIRCLE_LABEL_CUT = 126;
// Spaces a window marks at most.
constexpr int SEARCH_SPACES_MAX = 12;
// The C search gives up after this many columns.
constexpr int SEMICIRCLE_SCAN_MAX = 20000;

// The column goes in through the knot's x, and the lines come back in the same knot, so x must be
// set before the call.
TStaffKnot TimeSignLinesAt(const TStaffRecord& staff, int x)
{
    TStaffKnot lines{};
    lines.x() = x;
    GetStaffLinesAt(&lines, &staff);
    return lines;
}

int TimeSignCentreColumn(const TBox& box)
{
    // The middle of the inclusive columns: x 10 and width 5 cover 10 to 14 and give 12; width 4
    // gives 11, the left one of the middle two.
    return (2 * box.x + box.width - 1) / 2;
}

bool TimeSignBoxesMeet(const TBox& a, const TBox& b)
{
    return BoxOverlapArea(a, b) > 0;
}

bool TimeSignBoxMeetsEntries(const TBox& box, const CLocMgr& manager)
{
    const CRect rect = RectFromXYWH(box);
    for (int i = 0; i < manager.GetCount(); ++i) {
        CRect common;
        if (common.IntersectRect(rect, manager.GetAt(i).m_rc))
            return true;
    }
    return false;
}

} // namespace

// Odd positions are spaces and even ones lines, 0 being the top line. The box runs from the line
// above to the line below, both included, and its share of black in per mille is held against a
// threshold: the staff's own for a narrow probe, a fixed 500 for a wide one.
bool CLocMgrTimeSign::SpaceHasInk(const CLocStaveData& stave, const TStaffKnot& lines, int x, int position,
                                  bool bWide) const
{
    const CRunLengthImage* pRuns = GetSet()->GetRunImage();
    if (pRuns == nullptr)
        return false;
    const int columns = bWide ? 3 : 2;
    const int top = StaffPositionY(lines, position - 1);
    const int bottom = StaffPositionY(lines, position + 1);
    const int rows = bottom - top + 1;
    // Also keeps the density below from dividing by zero.
    if (rows <= 0)
        return false;
    const TShortRect rect{static_cast<int16_t>(x), static_cast<int16_t>(top), static_cast<int16_t>(x + columns),
                          static_cast<int16_t>(bottom + 1)};
    std::array<int16_t, 3> profile{};
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    int nBlack = 0;
    pRuns->GetColumnProfile(rect, nMin, nMax, nMean, profile.data(), pRuns->m_pColumnData, &nBlack);
    if (nBlack <= 0)
        return false;
    // Two columns over 21 rows are 42 pixels; 10 black ones give 238, enough for a threshold of
    // 200 but not for 250.
    const int density = nBlack * 1000 / (columns * rows);
    return bWide ? density > 500 : density > InkThreshold(stave.params.GetLineWeight());
}

bool CLocMgrTimeSign::ColumnHasInk(const CLocStaveData& stave, int x) const
{
    const TStaffKnot lines = TimeSignLinesAt(*stave.params.pStaff, x);
    // A space needs two lines around it; with fewer the column counts as empty, which ends the
    // walks in FindDigitsBox.
    if (lines.lineCount() < 2)
        return false;
    const int spaces = std::min<int>(lines.lineCount(), STAFF_KNOT_MAX_LINES) - 1;
    for (int j = 0; j < spaces; ++j)
        if (SpaceHasInk(stave, lines, x, 2 * j + 1, false))
            return true;
    return false;
}

// Slides a five-column window along the staff in steps of 3, so neighbouring windows share two
// columns. Digit pairs are classified during the walk, while C boxes are collected and classified
// at its end, because several start columns can yield boxes for one symbol and these must be
// grouped first.
void CLocMgrTimeSign::SearchStaff(CLocStaveData& stave, std::vector<TTimeSignData>& candidates) const
{
    if (stave.params.pStaff == nullptr)
        return;
    const TStaffRecord& staff = *stave.params.pStaff;
    const int s = staff.lineSpacing();
    const int xEnd = staff.rightX();
    std::vector<TBox> symbols;
    int lastSymbolRight = -1;
    TBox lastUpper{};
    TBox lastLower{};
    for (int x = staff.leftX() + 10; x < xEnd; x += 3) {
        const TStaffKnot lines = TimeSignLinesAt(staff, x);
        // The clamp keeps j inside the marked array and gives 0 spaces where fewer than two lines
        // are known.
        const int spaces = std::clamp<int>(lines.lineCount() - 1, 0, SEARCH_SPACES_MAX);
        std::array<bool, SEARCH_SPACES_MAX> marked{};
        for (int c = x - 2; c <= x + 2; ++c)
            for (int j = 0; j < spaces; ++j)
                if (!marked[j] && SpaceHasInk(stave, lines, c, 2 * j + 1, false))
                    marked[j] = true;
        // all_of is true for an empty range; without the first test a place with no spaces would
        // count as full.
        const bool bFull = spaces > 0 && std::all_of(marked.begin(), marked.begin() + spaces, [](bool b) { return b; });

        if (lines.lineCount() == 5) {
            std::array<bool, 4> wide{};
            for (int c = x - 2; c <= x + 2; ++c)
                for (int j = 0; j < 4; ++j)
                    if (!wide[j] && SpaceHasInk(stave, lines, c, 2 * j + 1, true))
                        wide[j] = true;
            // The pattern of a C: ink in the two middle spaces and none dense enough in the outer
            // two.
            if (!wide[0] && wide[1] && wide[2] && !wide[3]) {
                const TBox box = FindSemicircleBox(x, stave);
                const int right = box.x + box.width - 1;
                if (box.width > 0 && right != lastSymbolRight) {
                    const bool bVeto = staff.knots[0].lineCount() == 5 && IsStemThroughSemicircle(stave, box);
                    if (!bVeto && static_cast<int>(symbols.size()) < SEMICIRCLE_BOXES_MAX)
                        symbols.push_back(box);
                    // Noted for a vetoed box as well, so the next windows that end at the same
                    // column do not test it again.
                    lastSymbolRight = right;
                }
            }
        }

        if (!bFull)
            continue;
        const TBox digits = FindDigitsBox(x, stave);
        if (digits.width <= 0)
            continue;
        // A quarter spacing of margin around each half. With s 20, u is 5; digits in rows 100 to
        // 180 with the middle line at 140 give an upper box of rows 95 to 145 and a lower one of
        // 135 to 185, overlapping around the middle line.
        const int u = (s + 1) / 4;
        const int m = StaffPositionY(TimeSignLinesAt(staff, TimeSignCentreColumn(digits)), 4);
        const TBox upper{digits.x - u, digits.y - u, digits.width + 2 * u, m + 2 * u - digits.y + 1};
        const TBox lower{digits.x - u, m - u, digits.width + 2 * u, digits.y + digits.height + 2 * u - m};
        // Neighbouring windows often find the same digits; comparing with the last pair saves
        // running the net on them again.
        if (upper == lastUpper && lower == lastLower)
            continue;
        lastUpper = upper;
        lastLower = lower;
        ClassifyDigits(stave, digits, upper, lower, candidates);
    }

    std::vector<TBox> groups;
    GroupSemicircleBoxes(symbols, groups);
    ClassifySemicircles(stave, groups, candidates);
}

void CLocMgrTimeSign::ClassifyDigits(const CLocStaveData& stave, const TBox& digits, const TBox& upper,
                                     const TBox& lower, std::vector<TTimeSignData>& candidates) const
{
    ordivo::Ordivo* pEngine = GetSet()->GetNetEngine();
    if (pEngine == nullptr)
        return;
    const int numerator = ordivo::NumberFromKind(pEngine->RecognizeTimeSignNumber(upper).label);
    const int denominator = ordivo::NumberFromKind(pEngine->RecognizeTimeSignNumber(lower).label);
    // Both halves must read as numbers, and the pair must be a meter the kind table knows;
    // otherwise nothing is added.
    if (numerator <= 0 || denominator <= 0 || ordivo::KindFromTimeSignature(numerator, denominator) == 0)
        return;
    // The candidate gets the digits' own box, not the padded halves given to the net.
    AddCandidate(numerator, denominator, digits, stave, candidates);
}

void CLocMgrTimeSign::ClassifySemicircles(const CLocStaveData& stave, const std::vector<TBox>& groups,
                                          std::vector<TTimeSignData>& candidates) const
{
    const CLocMgrSet& set = *GetSet();
    ordivo::Ordivo* pEngine = set.GetNetEngine();
    if (pEngine == nullptr)
        return;
    for (const TBox& group : groups) {
        // Relies on the clef and key-signature entries being in place before this search runs.
        if (TimeSignBoxMeetsEntries(group, set.m_clef) || TimeSignBoxMeetsEntries(group, set.m_keySign))
            continue;
        int top = 0;
        int bottom = 0;
        StaffExtentAt(*stave.params.pStaff, TimeSignCentreColumn(group), top, bottom);
        TBox test{group.x, top, group.width, bottom - top + 1};
        // The shorter side grows about its centre to make a square: width 50 and height 81 give d
        // 31, so x moves left by 15 and the width becomes 81.
        if (test.height > test.width) {
            const int d = test.height - test.width;
            test.x -= d / 2;
            test.width += d;
        } else if (test.width > test.height) {
            const int d = test.width - test.height;
            test.y -= d / 2;
            test.height += d;
        }
        // Must come before the net call; at a page edge the box may lose its square shape or
        // vanish, which the next test catches.
        set.ClipBoxToPage(test);
        if (test.width <= 0 || test.height <= 0)
            continue;
        const int label = pEngine->RecognizeSemicircleTimeSign(test).label;
        // Only the common-time label is checked against the outer spaces; a cut-time label is
        // taken as it is.
        if (label == SEMICIRCLE_LABEL_COMMON && !ReachesOuterSpaces(stave, group))
            AddCandidate(0, 4, group, stave, candidates);
        else if (label == SEMICIRCLE_LABEL_CUT)
            AddCandidate(0, 2, group, stave, candidates);
    }
}

bool CLocMgrTimeSign::ReachesOuterSpaces(const CLocStaveData& stave, const TBox& box) const
{
    const CRunLengthImage* pRuns = GetSet()->GetRunImage();
    const TStaffRecord& staff = *stave.params.pStaff;
    const TStaffKnot lines = TimeSignLinesAt(staff, TimeSignCentreColumn(box));
    // Without five lines or an image there is nothing to measure, and the answer false lets the C
    // stand.
    if (pRuns == nullptr || lines.lineCount() != 5)
        return false;
    const int s = staff.lineSpacing();
    // Rows this far from a line's centre may hold the line's own ink.
    const int margin = (s + 3) / 6 + 1;
    const auto inkedRows = [&](int top, int bottom) {
        int rows = 0;
        // A row counts once however much ink it holds, and the inked rows need not be adjacent.
        for (int y = top; y <= bottom; ++y)
            rows += pRuns->CountBlackInBox(TBox{box.x, y, box.width, 1}, nullptr) > 0 ? 1 : 0;
        return rows;
    };
    const int above = inkedRows(lines.lineY(0) + margin, lines.lineY(1) - margin);
    const int below = inkedRows(lines.lineY(3) + margin, lines.lineY(4) - margin);
    // With s 20, 7 inked rows in one outer space give 21 and reach the limit, 6 give 18 and do
    // not. The two spaces are not added together.
    return 3 * std::max(above, below) >= s;
}

bool CLocMgrTimeSign::IsStemThroughSemicircle(const CLocStaveData& stave, const TBox& box) const
{
    const TStaffRecord& staff = *stave.params.pStaff;
    const int s = staff.lineSpacing();
    // Looks half a spacing to the left of the box too, so a stem just before the curve can veto
    // it.
    const int w0 = box.x - s / 2;
    // A fifth of the spacing, rounded: 4 for a spacing of 20.
    const int H = (2 * s + 5) / 10;
    // Rightmost stem first: the walk ends at the first stem left of w0.
    for (int i = 0; i < stave.stemCount; ++i) {
        const CRect& stem = stave.stems[i].stemRect;
        if (stem.right <= w0)
            return false;
        const bool bSharesRows = stem.top < box.y + box.height && box.y < stem.bottom;
        const bool bMeetsColumns = stem.left < box.x + box.width && w0 < stem.right;
        if (!bSharesRows || !bMeetsColumns)
            continue;
        int top = 0;
        int bottom = 0;
        StaffExtentAt(staff, (stem.left + stem.right - 1) / 2, top, bottom);
        // Only a stem that leaves the staff by more than H vetoes; one that stays within the staff
        // rows does not. The bottom edge is exclusive, hence the - 1.
        if (stem.top < top - H || stem.bottom - 1 > bottom + H)
            return true;
    }
    return false;
}

// Takes a as the left edge and looks for the right one between one and two spacings further on,
// where the ink in the space below the second line falls off sharply. The box then spans the
// second to the fourth line.
TBox CLocMgrTimeSign::FindSemicircleBox(int a, const CLocStaveData& stave) const
{
    const CRunLengthImage* pRuns = GetSet()->GetRunImage();
    const TStaffRecord& staff = *stave.params.pStaff;
    const int s = staff.lineSpacing();
    const int limit = std::min(a + 2 * s + 1, staff.rightX() - 3);
    if (pRuns == nullptr || limit <= a + s)
        return {};
    std::vector<int> sums;
    std::array<int16_t, 2> counts{};
    // Each sum covers two columns, so sums[k] belongs to columns a + s + 2k and the one after it.
    // The lines are looked up anew at each step to follow a sloping staff.
    for (int c = a + s; c < limit - 1; c += 2) {
        if (c - (a + s) >= SEMICIRCLE_SCAN_MAX)
            return {};
        const TStaffKnot lines = TimeSignLinesAt(staff, c);
        const int y2 = StaffPositionY(lines, 2);
        sums.push_back(pRuns->CountBlackByColumns(TBox{c, y2, 2, StaffPositionY(lines, 4) - y2 + 1}, counts.data()));
    }
    // One sum alone has no neighbour to drop to.
    if (sums.size() < 2)
        return {};
    std::vector<int> drops(sums.size() - 1);
    for (size_t k = 0; k + 1 < sums.size(); ++k)
        drops[k] = sums[k] - sums[k + 1];
    // The expected width is four thirds of the spacing, or s where that would pass the limit. For
    // s 20 it is 27, which makes k0 4, so the first try starts at column a + 28.
    const int w = a + (8 * s + 3) / 6 < limit - 2 ? (8 * s + 3) / 6 : s;
    const int k0 = std::max((w - s + 1) / 2, 0);
    const int H = 2 * ((2 * s + 5) / 10);
    // A fall of H counts in one step or spread over two, so a slanting end is still found. For s
    // 20, H is 8 pixels over a column pair.
    const auto taken = [&](int k) { return drops[k] >= H || (k > 0 && sums[k - 1] - sums[k + 1] >= H); };
    int found = -1;
    if (k0 < static_cast<int>(drops.size())) {
        const int k = static_cast<int>(std::max_element(drops.begin() + k0, drops.end()) - drops.begin());
        if (taken(k))
            found = k;
    }
    // The second try takes the steepest drop anywhere in the range, for a C narrower than
    // expected.
    if (found < 0) {
        const int k = static_cast<int>(std::max_element(drops.begin(), drops.end()) - drops.begin());
        if (taken(k))
            found = k;
    }
    if (found < 0)
        return {};
    // The first column after the pair where the ink fell, thus exclusive: a 100, s 20 and found 4
    // give 130 and a width of 30.
    const int right = a + s + 2 * found + 2;
    const TStaffKnot lines = TimeSignLinesAt(staff, (a + right) / 2);
    const int y2 = StaffPositionY(lines, 2);
    return {a, y2, right - a, StaffPositionY(lines, 6) - y2 + 1};
}

// Grows left and right from a while some space of the column holds ink, then checks the width,
// adds ink above and below the staff, and rejects boxes with gaps or a crossing stem.
TBox CLocMgrTimeSign::FindDigitsBox(int a, const CLocStaveData& stave) const
{
    const TStaffRecord& staff = *stave.params.pStaff;
    const int s = staff.lineSpacing();
    const int xStart = staff.leftX();
    const int xEnd = staff.rightX();
    int left = a;
    for (int x = a - 1;; --x) {
        if (x < xStart + 10) {
            // The first ten columns of the staff are kept out, as in the walk of SearchStaff.
            left = xStart + 10;
            break;
        }
        if (!ColumnHasInk(stave, x))
            break;
        left = x;
    }
    int right = a + 1;
    for (;; ++right) {
        if (right > xEnd) {
            right = xEnd - 10;
            break;
        }
        if (!ColumnHasInk(stave, right))
            break;
    }
    const int width = right - left + 1;
    // Between one and three spacings: 20 to 60 columns for a spacing of 20.
    if (width < s || width > 3 * s)
        return {};
    const TStaffKnot lines = TimeSignLinesAt(staff, a);
    const int y0 = StaffPositionY(lines, 0);
    TBox box = ExtendDigitsBox(TBox{left, y0, width, StaffPositionY(lines, 8) - y0 + 1}, stave);
    // Tests the extended box, so a stem that meets only the added rows is considered as well.
    if (HasDigitGap(stave, box) || IsStemThroughDigits(stave, box))
        return {};
    return box;
}

bool CLocMgrTimeSign::HasDigitGap(const CLocStaveData& stave, const TBox& box) const
{
    const TStaffRecord& staff = *stave.params.pStaff;
    const int cx = TimeSignCentreColumn(box);
    const TStaffKnot lines = TimeSignLinesAt(staff, cx);
    // Four fifths of the spacing, rounded: 16 columns for a spacing of 20.
    const int t = (4 * staff.lineSpacing() + 2) / 5;
    // SpaceHasInk reads c and c + 1, so the last probe starts one column before the box's end.
    const int last = box.x + box.width - 2;
    for (int position : {1, 3, 5, 7}) {
        int runStart = -1;
        for (int c = box.x; c <= last + 1; ++c) {
            // The extra step past last counts as ink to close a gap that runs to the edge.
            const bool bInk = c > last || SpaceHasInk(stave, lines, c, position, false);
            if (!bInk) {
                if (runStart < 0)
                    runStart = c;
                continue;
            }
            // In the two upper spaces any gap of t columns rejects the box; in the two lower ones
            // only a gap that spans the centre column does.
            if (runStart >= 0 && c - runStart >= t && (position <= 3 || (runStart <= cx && cx < c)))
                return true;
            runStart = -1;
        }
    }
    return false;
}

bool CLocMgrTimeSign::IsStemThroughDigits(const CLocStaveData& stave, const TBox& box) const
{
    const TStaffRecord& staff = *stave.params.pStaff;
    const CRect rect = RectFromXYWH(box);
    for (int i = 0; i < stave.stemCount; ++i) {
        const CRect& stem = stave.stems[i].stemRect;
        CRect common;
        if (!common.IntersectRect(stem, rect))
            continue;
        const int centre = (stem.left + stem.right - 1) / 2;
        int top = 0;
        int bottom = 0;
        StaffExtentAt(staff, centre, top, bottom);
        // A stem wholly above or below the staff does not count, even if it meets the extended
        // box.
        if (stem.top > bottom || stem.bottom <= top)
            continue;
        const TStaffKnot lines = TimeSignLinesAt(staff, centre);
        const int above = StaffPositionY(lines, -2);
        const int below = StaffPositionY(lines, 10);
        // Positions -2 and 10 lie one space outside the top and bottom lines; a stem that crosses
        // either row reaches too far to be part of a digit.
        if ((stem.top <= above && above < stem.bottom) || (stem.top <= below && below < stem.bottom))
            return true;
    }
    return false;
}

TBox CLocMgrTimeSign::ExtendDigitsBox(const TBox& box, const CLocStaveData& stave) const
{
    const CLocMgrSet& set = *GetSet();
    CInkComponentFinder* pFinder = set.GetComponentFinder();
    if (pFinder == nullptr)
        return box;
    const int s = stave.params.pStaff->lineSpacing();
    pFinder->SetSizeLimit(0, 0);
    TBox result = box;
    // The window overlaps the box by three rows, so ink that joins the digit can seed the search.
    // With s 20 and box rows 100 to 180 it covers rows 80 to 102.
    TBox upper{box.x, box.y - s, box.width, s + 3};
    set.ClipBoxToPage(upper);
    if (upper.width > 0) {
        const POINT seed = pFinder->FindInkFromBottom(upper);
        if (seed.x >= 0) {
            const TBox part = pFinder->FindComponentBox(seed, &upper);
            if (part.width > 0 && part.y < result.y) {
                // The height must grow before y moves, because the difference is taken from the
                // old top.
                result.height += result.y - part.y;
                result.y = part.y;
            }
        }
    }
    // Overlaps the box by four rows: for box rows 100 to 180 and s 20 it covers 177 to 199. It is
    // placed from the original box, whatever the upper step added.
    TBox lower{box.x, box.y + box.height - 4, box.width, s + 3};
    set.ClipBoxToPage(lower);
    if (lower.width > 0) {
        const POINT seed = pFinder->FindInkFromTop(lower);
        if (seed.x >= 0) {
            const TBox part = pFinder->FindComponentBox(seed, &lower);
            if (part.width > 0 && part.y + part.height > result.y + result.height)
                result.height = part.y + part.height - result.y;
        }
    }
    return result;
}

// Each box is compared only with the union of the current group, so the result depends on the list
// running along the staff; a box that misses it closes the group for good.
void CLocMgrTimeSign::GroupSemicircleBoxes(const std::vector<TBox>& boxes, std::vector<TBox>& groups)
{
    std::vector<TBox> group;
    TBox united{};
    for (const TBox& box : boxes) {
        if (!group.empty() && TimeSignBoxesMeet(box, united)) {
            group.push_back(box);
            united = BoxUnion(united, box);
            continue;
        }
        if (!group.empty())
            groups.push_back(PickSemicircleBox(group));
        group.assign(1, box);
        united = box;
    }
    if (!group.empty())
        groups.push_back(PickSemicircleBox(group));
}

TBox PickSemicircleBox(const std::vector<TBox>& group)
{
    // Counted for any size of group: the search may hand up to its whole
    // table of boxes as one group.
    int best = -1;
    int bestCount = -1;
    for (size_t k = 0; k < group.size(); ++k) {
        const int end = group[k].x + group[k].width;
        int count = 0;
        // Only later boxes are counted: right ends 130, 131, 130 and 140 score 2, 1, 0 and 0, so
        // the first box is picked.
        for (size_t j = k + 1; j < group.size(); ++j)
            if (std::abs(group[j].x + group[j].width - end) <= 2)
                ++count;
        // Starting from -1 lets a lone box with a count of 0 win, and the strict comparison keeps
        // the earlier box on ties.
        if (count > bestCount) {
            bestCount = count;
            best = static_cast<int>(k);
        }
    }
    return best >= 0 ? group[best] : TBox{};
}

} // namespace tv
