/*
 * Turns the vertical strokes and linked barlines of a page into barline chunks of the score.
 * Strokes wait in m_candidates; Sort joins them by column into long barlines, tests these against
 * each system of the builder and replaces them by one record per crossed system. Entries take
 * another path: AddSorted puts them in order on arrival, since this Sort does not reorder them,
 * and Emit writes the unlinked ones. MaxOverlap and PaintRects read the long barlines as they
 * stand, so their results depend on whether Sort has run.
 */
#include "Recognition/LocMgrBarline.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/PageEraser.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"
#include "Score/BarlineChunk.h"
#include "Score/Part.h"
#include "Score/SystemManager.h"

#include <algorithm>
#include <utility>

namespace tv {

namespace {

// Stretches reported for one interval at most.
constexpr int MAX_STRETCHES = 100;

// The stretches of rows c .. e that the boxes leave uncovered, as
// inclusive (first, last) pairs. A gap between two boxes is reported only
// when it holds c or e: a break inside the interval does not count.
std::vector<std::pair<int, int>> UncoveredStretches(int c, int e, std::vector<TBox> boxes)
{
    // Expects c <= e. For rows 10 .. 50 and boxes on rows 15 .. 24 and 35 .. 60 the result is (10,
    // 14) alone: the gap 25 .. 34 holds neither end and is dropped.
    std::vector<std::pair<int, int>> stretches;
    if (boxes.empty()) {
        stretches.emplace_back(c, e);
        return stretches;
    }
    std::sort(boxes.begin(), boxes.end(),
              [](const TBox& a, const TBox& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    // Boxes whose rows overlap or touch merge; only their rows matter.
    std::vector<std::pair<int, int>> rows;   // [top, end) of each merged box
    for (const TBox& box : boxes) {
        // The end is exclusive, so a box starting on the very next row has box.y equal to it and
        // merges. The max keeps the end when a tall box encloses a shorter one sorted after it.
        if (!rows.empty() && box.y <= rows.back().second)
            rows.back().second = std::max(rows.back().second, box.y + box.height);
        else
            rows.emplace_back(box.y, box.y + box.height);
    }
    auto report = [&](int a, int b) {
        if (static_cast<int>(stretches.size()) < MAX_STRETCHES)
            stretches.emplace_back(a, b);
    };
    if (c < rows.front().first)
        report(c, std::min(rows.front().first - 1, e));
    for (size_t k = 1; k < rows.size(); ++k) {
        const int start = rows[k - 1].second;
        const int end = rows[k].first - 1;
        if (start > end)
            continue;
        const bool bHoldsC = start <= c && c <= end;
        const bool bHoldsE = start <= e && e <= end;
        if (bHoldsC || bHoldsE)
            report(std::max(c, start), std::min(end, e));
    }
    // When all boxes end above c, the max yields c and the whole interval is reported, once: the
    // test before the loop fails in that case.
    if (rows.back().second - 1 < e)
        report(std::max(c, rows.back().second), e);
    return stretches;
}

} // namespace

bool CLocMgrBarline::TLongBarline::Take(const TBox& box)
{
    if (count >= MAX_BOXES)
        return false;
    boxes[static_cast<size_t>(count++)] = box;
    // Bounds without width or height mean no box has been taken yet; uniting with them would
    // stretch the bounds to the page origin.
    if (bounds.width == 0 || bounds.height == 0) {
        bounds = box;
    } else {
        // The far edges must be computed before x and y move, because they derive from the old
        // origin plus the old size.
        const int right = std::max(bounds.x + bounds.width, box.x + box.width);
        const int bottom = std::max(bounds.y + bounds.height, box.y + box.height);
        bounds.x = std::min(bounds.x, box.x);
        bounds.y = std::min(bounds.y, box.y);
        bounds.width = right - bounds.x;
        bounds.height = bottom - bounds.y;
    }
    return true;
}

bool CLocMgrBarline::TLongBarline::TakesByX(const TBox& box) const
{
    // Leaves room for one blank column: bounds on columns 50 .. 53 take a box ending at column 48
    // or starting at 55, but not one ending at 47 or starting at 56.
    return bounds.x < box.x + box.width + 2 && box.x - 2 < bounds.x + bounds.width;
}

// Needs the entries in order already. With lefts 300 and 200 on a staff, a new 200 steps back over
// the old 200, stops at 300 and lands between them.
void CLocMgrBarline::AddSorted(int nStaff, const CRect& rect, bool bLinked, int nValue)
{
    auto pEntry = std::make_unique<TBarlineData>();
    pEntry->m_staff = nStaff;
    pEntry->m_rc = rect;
    pEntry->m_value = nValue;
    pEntry->m_bLinked = bLinked ? 1 : 0;
    // Back past every entry that sorts after the new one or ties with it.
    auto at = m_entries.end();
    while (at != m_entries.begin()) {
        const TLocMgrData& before = **(at - 1);
        if (before.m_staff < nStaff || (before.m_staff == nStaff && before.m_rc.left > rect.left))
            break;
        --at;
    }
    m_entries.insert(at, std::move(pEntry));
}

void CLocMgrBarline::RemoveAll()
{
    CLocMgr::RemoveAll();
    m_candidates.clear();
    m_longBarlines.clear();
}

CLocMgrBarline::TBarlineData& CLocMgrBarline::GetBarlineAt(int i) const
{
    // The cast holds because NewEntry and AddSorted both make TBarlineData; a record handed to
    // AddRecord must be one too.
    return static_cast<TBarlineData&>(GetAt(i));
}

CLocMgrBarline::TLongBarline* CLocMgrBarline::FindLongBarlineByX(const TBox& box)
{
    for (TLongBarline& barline : m_longBarlines)
        if (barline.TakesByX(box))
            return &barline;
    return nullptr;
}

void CLocMgrBarline::Sort()
{
    // m_candidates is left as it is, so a repeated call rebuilds the list from the same strokes
    // instead of adding to it.
    m_longBarlines.clear();
    CLocMgrSet* pSet = GetSet();
    if (pSet == nullptr)
        return;
    std::array<int, LOC_MAX_STAVES> staves{};
    std::vector<TBox> waiting;
    for (const TBox& box : m_candidates) {
        if (pSet->FindStavesOfBox(box, staves) == 0) {
            waiting.push_back(box);
        } else if (TLongBarline* pBarline = FindLongBarlineByX(box)) {
            // A full long barline refuses the box, and its staff must then not drop to that of a
            // stroke it does not hold.
            if (pBarline->Take(box))
                pBarline->staff = std::min(pBarline->staff, staves[0]);
        } else {
            TLongBarline& barline = m_longBarlines.emplace_back();
            barline.Take(box);
            barline.staff = std::min(staves[0], 9999);
        }
    }
    // Strokes on no staff only lengthen what strokes on staves started.
    for (const TBox& box : waiting)
        if (TLongBarline* pBarline = FindLongBarlineByX(box))
            pBarline->Take(box);

    const CPageRecognizer* pRecognizer = pSet->GetRecognizer();
    CPageScoreBuilder* pBuilder = pRecognizer != nullptr ? pRecognizer->GetBuilder() : nullptr;
    std::vector<TLongBarline> systemBarlines;
    if (pBuilder != nullptr)
        for (const TLongBarline& barline : m_longBarlines)
            AddSystemBarlines(barline, *pBuilder, systemBarlines);
    // Long barlines append their systems one after another, giving staves such as 0, 2, 0, 2;
    // sorting groups them by system, and stability keeps the gathering order within each.
    std::stable_sort(systemBarlines.begin(), systemBarlines.end(),
                     [](const TLongBarline& a, const TLongBarline& b) { return a.staff < b.staff; });
    m_longBarlines = std::move(systemBarlines);
}

void CLocMgrBarline::AddSystemBarlines(const TLongBarline& barline, CPageScoreBuilder& builder,
                                       std::vector<TLongBarline>& systemBarlines) const
{
    const CLocMgrSet& set = *GetSet();
    std::array<int, LOC_MAX_STAVES> staves{};
    const int n = set.FindStavesOfBox(barline.bounds, staves);
    std::array<bool, LOC_MAX_STAVES> inS{};
    for (int k = 0; k < n; ++k)
        inS[static_cast<size_t>(staves[k])] = true;
    const int x = barline.CentreX();
    int first = 0;
    // Page staff indexes run on through the systems: with 2 and then 3 staves, l .. h is 0 .. 1,
    // then 2 .. 4. The walk moves the builder's cursor 0.
    for (int line = 0; builder.MoveSystemCursor(0, line) != 0; ++line) {
        const int l = first;
        const int h = first + builder.GetCursorLineStaffCount(0) - 1;
        first = h + 1;
        // Cheap test first: every staff of the system must be among those the bounds meet. The
        // range check comes before it because h would otherwise index past inS.
        bool bCounts = h < LOC_MAX_STAVES;
        for (int m = l; bCounts && m <= h; ++m)
            bCounts = inS[static_cast<size_t>(m)];
        bool bCrossed = bCounts;
        for (int m = l; bCrossed && m <= h; ++m)
            bCrossed = CrossesStaff(barline, m, x);
        if (!bCrossed)
            continue;
        // A staff span is a point used as a pair of rows: x is the top line's row at this column,
        // y the bottom line's.
        const int top = set.GetStaveData(l)->GetStaffSpanAt(x).x;
        const int bottom = set.GetStaveData(h)->GetStaffSpanAt(x).y;
        if (ReachesOutOfSystem(barline, top - set.GetStaveData(l)->params.pStaff->lineSpacing(),
                               bottom + set.GetStaveData(h)->params.pStaff->lineSpacing()))
            continue;
        TLongBarline& record = systemBarlines.emplace_back();
        record.Take(TBox{barline.bounds.x, top, barline.bounds.width, bottom - top + 1});
        record.staff = l;
    }
}

bool CLocMgrBarline::ReachesOutOfSystem(const TLongBarline& barline, int top, int bottom)
{
    // With limits 90 and 310, a box on rows 80 .. 200 disqualifies the system, one on 95 .. 305
    // does not, and one on 20 .. 85 is ignored because it never meets the system.
    for (int k = 0; k < barline.count; ++k) {
        const TBox& box = barline.boxes[static_cast<size_t>(k)];
        const int last = box.y + box.height - 1;
        if (last >= top && box.y <= bottom && (box.y < top || last > bottom))
            return true;
    }
    return false;
}

bool CLocMgrBarline::CrossesStaff(const TLongBarline& barline, int m, int x) const
{
    const CLocMgrSet& set = *GetSet();
    const CLocStaveData& data = *set.GetStaveData(m);
    const CPoint span = data.GetStaffSpanAt(x);
    // A rounded quarter spacing is forgiven at both ends. With spacing 20 and lines on rows 100 ..
    // 180, q is 5 and rows 105 .. 175 must be covered.
    const int q = (data.params.pStaff->lineSpacing() + 2) / 4;
    const int c = span.x + q;
    const int e = span.y - q;
    if (e < c)
        return true;
    const std::vector<TBox> boxes(barline.boxes.begin(), barline.boxes.begin() + barline.count);
    const std::vector<std::pair<int, int>> stretches = UncoveredStretches(c, e, boxes);
    if (stretches.empty())
        return true;
    // Two stretches mean the stroke falls short at both ends, which is not repaired.
    if (stretches.size() != 1)
        return false;
    const auto [a, b] = stretches.front();
    const int height = b - a + 1;
    // The open stretch must be under half the interval: of 71 rows, 35 may be missing but 36 may
    // not.
    if (2 * height >= e - c + 1)
        return false;
    // A stroke that the stem box lost over the short stretch may still be
    // black on the page in a column beside x.
    const CRunLengthImage* pImage = set.GetRunImage();
    if (pImage == nullptr)
        return false;
    const int x0 = std::max(x - 3, 0);
    const int x1 = std::min(x + 3, pImage->GetWidth() - 1);
    if (x1 < x0 || a < 0 || b >= pImage->GetHeight())
        return false;
    std::array<int16_t, 7> counts{};
    pImage->CountBlackByColumns(TBox{x0, a, x1 - x0 + 1, height}, counts.data());
    // A single column must be black over more than nine tenths of the stretch: 19 of 20 rows give
    // 950 and pass, 18 give exactly 900 and fail.
    for (int k = 0; k <= x1 - x0; ++k)
        if (counts[static_cast<size_t>(k)] * 1000 / height > 900)
            return true;
    return false;
}

void CLocMgrBarline::RemoveAtBoxes(const std::vector<CRect>& boxes)
{
    // Each box removes at most one long barline, so two barlines under the same box need two
    // boxes. The -1 terms turn the exclusive ends of the bounds into inclusive ones.
    for (const CRect& box : boxes) {
        const auto meets = [&box](const TLongBarline& barline) {
            const TBox& b = barline.bounds;
            return box.left <= b.x + b.width - 1 && b.x <= box.right && box.top <= b.y + b.height - 1 &&
                   b.y <= box.bottom;
        };
        const auto at = std::find_if(m_longBarlines.begin(), m_longBarlines.end(), meets);
        if (at != m_longBarlines.end())
            m_longBarlines.erase(at);
    }
}

void CLocMgrBarline::Emit(int i, CPageScoreBuilder* pBuilder, int nCursor)
{
    const TBarlineData& entry = GetBarlineAt(i);
    if (entry.m_bLinked != 0)
        return;
    // Near the line's right end the staff's line spacing decides between
    // the closing barline and a new column.
    int nSpacing = -1;
    // Without a set or a staff the spacing stays -1, the value Transfer also passes for system
    // barlines.
    if (GetSet() != nullptr) {
        const CLocStaveData& data = *GetSet()->GetOrCreateStaveData(entry.m_staff);
        if (data.params.pStaff != nullptr)
            nSpacing = data.params.pStaff->lineSpacing();
    }
    // The linking measured x from the staff's left edge and the builder
    // measures it from the line's: one edge where the staves start together.
    if (CBarlineChunk* pBarline = pBuilder->AddBarline(nCursor, entry.m_rc.left, nSpacing))
        pBarline->SetParam(nullptr, CBarlineChunk::paramKind, entry.m_value);
}

void CLocMgrBarline::Transfer(CPageScoreBuilder* pBuilder, int nCursor)
{
    // Entries go first so that their barlines exist, with their kinds, before the system barlines
    // are added.
    CLocMgr::Transfer(pBuilder, nCursor);
    if (m_longBarlines.empty())
        return;
    const CSystemManager& systems = *pBuilder->GetPart()->GetSystemManager();
    // j is the page index of the current line's first staff. Sort stored the same index in each
    // record, so equality finds the line's barlines.
    int j = 0;
    for (int line = 0; pBuilder->MoveSystemCursor(nCursor, line) != 0; ++line) {
        for (const TLongBarline& barline : m_longBarlines) {
            if (barline.staff != j)
                continue;
            // From the line's left edge, as the entries' barlines.
            const int x = barline.CentreX() - pBuilder->GetCursorLine(nCursor)->box.left;
            // A grown system count is the sign that AddBarline cut a new column; without growth
            // the kind already there is kept.
            const int nSystems = systems.GetSystemCount();
            CBarlineChunk* pBarline = pBuilder->AddBarline(nCursor, x, -1);
            if (pBarline != nullptr && systems.GetSystemCount() > nSystems)
                pBarline->SetParam(nullptr, CBarlineChunk::paramKind, barline.value);
        }
        j += pBuilder->GetCursorLineStaffCount(nCursor);
    }
}

int CLocMgrBarline::MaxOverlap(const TBox& box) const
{
    // The result is the largest single overlap, not a sum: several strokes each covering part of
    // the box do not add up.
    int nMax = CLocMgr::MaxOverlap(box);
    for (const TLongBarline& barline : m_longBarlines)
        for (int k = 0; k < barline.count; ++k)
            nMax = std::max(nMax, BoxOverlapArea(box, barline.boxes[static_cast<size_t>(k)]));
    return nMax;
}

void CLocMgrBarline::PaintRects(CPageEraser& eraser) const
{
    CLocMgr::PaintRects(eraser);
    // After Sort each box runs from the system's top line to its bottom line, so the gaps between
    // staves are erased too, while strokes that gave no system barline stay on the page.
    for (const TLongBarline& barline : m_longBarlines)
        for (int k = 0; k < barline.count; ++k)
            eraser.EraseRect(RectFromXYWH(barline.boxes[static_cast<size_t>(k)]));
}

} // namespace tv
