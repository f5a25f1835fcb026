/*
 * Finds ottava lines by their ink. Run takes the staves in order, and SearchStaff keeps the
 * current one in m_params and searches the strip above it and the strip below. In each strip, low
 * pieces of ink are collected, sorted by left edge, chained into rows of similar pieces and read
 * by the text engine; a chain whose text begins with 8 or g goes into m_ottavas. Finish then
 * discards finds that contradict their hook or overlap a neighbour's. Run only appends, so Reset
 * has to empty the list before another page.
 */
#include "Recognition/OttavaLocator.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/ShortRect.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"
#include "Recognition/ocr/TextOcr.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>

namespace tv {

void COttavaLocator::Reset()
{
    m_ottavas.clear();
    m_components.clear();
    m_clusters.clear();
}

bool COttavaLocator::IsInOttava(const CRect& rect) const
{
    return std::any_of(m_ottavas.begin(), m_ottavas.end(), [&](const TOttava& ottava) {
        CRect common;
        return common.IntersectRect(ottava.rect, rect) != FALSE;
    });
}

void COttavaLocator::Transfer(CPageScoreBuilder* pBuilder, int nCursor)
{
    if (pBuilder == nullptr)
        return;
    for (const TOttava& ottava : m_ottavas) {
        // AddOttava is given no staff, so the selection has to come first; where it fails, that
        // ottava is left out and the rest still go in.
        if (pBuilder->SelectStaffByIndex(nCursor, ottava.staff))
            pBuilder->AddOttava(nCursor, ottava.rect);
    }
}

// Follows the slope from the staff's left edge and cuts the offset to whole pixels: slope 0.01,
// 250 pixels in from the edge and a first line at 400 give 2.5, cut to 2, and so 402.
int COttavaLocator::TopLineAt(const TStaveParams& params, int x)
{
    return static_cast<int>((x - params.pStaff->leftX()) * params.slope) + params.pStaff->knots[0].lineY(0);
}

// Null stands both for an index outside the set and for a stave without a staff record, so a
// non-null result has the pStaff that TopLineAt dereferences.
const TStaveParams* COttavaLocator::ParamsOf(int nStaff) const
{
    if (nStaff < 0 || nStaff >= m_pSet->GetStaveCount())
        return nullptr;
    const TStaveParams& params = m_pSet->GetStaveData(nStaff)->params;
    return params.pStaff != nullptr ? &params : nullptr;
}

void COttavaLocator::Run(TStaffTable& table, CProgressInterface* pProgress)
{
    m_nStaffCount = std::min(table.staffCount(), STAFF_TABLE_MAX_STAVES);
    if (pProgress != nullptr)
        pProgress->BeginSubRange(m_nStaffCount);
    for (int c = 0; c < m_nStaffCount; ++c) {
        SearchStaff(table, c);
        if (pProgress != nullptr) {
            pProgress->AdvanceStep(1);
            if (pProgress->IsCancelled())
                break;
        }
    }
    if (pProgress != nullptr)
        pProgress->EndSubRange();
    // Reached after a cancel too, so what was found up to then is still checked.
    Finish();
}

void COttavaLocator::SearchStaff(const TStaffTable& table, int c)
{
    const TStaveParams* pParams = ParamsOf(c);
    if (pParams == nullptr)
        return;
    // The later steps read the staff from these two members, so both are set before the first
    // FindInRegion.
    m_params = *pParams;
    m_nCurrent = c;
    const TStaffRecord& staff = *m_params.pStaff;
    const int left = staff.leftX();
    const int right = staff.rightX();
    const int h = m_params.staffHeight;
    const int middleTop = TopLineAt(m_params, (left + right) / 2);
    const int leftTop = TopLineAt(m_params, left);

    // A split staff ends the region: its neighbour's music is not this one's.
    const TStaveParams* pPrevious = c > 0 && table.records[c].splitFlags() == 0 ? ParamsOf(c - 1) : nullptr;
    // The strip ends at the top line in mid-staff. It starts at the bottom line of the staff
    // before or, without one, two staff heights up: with h 80 and leftTop 300 that is row 140.
    CRect above(left, 0, right, middleTop);
    above.top = pPrevious != nullptr ? TopLineAt(*pPrevious, left) + pPrevious->staffHeight
                                     : std::max(0, leftTop - 2 * h);
    if (above.Height() > 0)
        FindInRegion(above);

    // The flag of record c + 1 marks the boundary towards staff c. The count is tested first, so
    // no record past the last is read.
    const bool bLast = c + 1 >= m_nStaffCount || table.records[c + 1].splitFlags() != 0;
    const TStaveParams* pNext = bLast ? nullptr : ParamsOf(c + 1);
    CRect below(left, middleTop + h, right, 0);
    // Without a staff below, the strip reaches two heights under the bottom line: with h 80 and
    // leftTop 300 from about 380 to 540. A gap between two staves is searched once from each of
    // them, which is why Finish has to settle overlaps.
    below.bottom = pNext != nullptr ? TopLineAt(*pNext, left) : std::min(m_pRunImage->GetHeight(), leftTop + 3 * h);
    if (below.Height() > 0)
        FindInRegion(below);
}

void COttavaLocator::FindInRegion(const CRect& region)
{
    CollectComponents(region);
    // GroupComponents compares a piece only with the last one of each cluster, so the pieces have
    // to come from left to right.
    std::stable_sort(m_components.begin(), m_components.end(),
                     [](const CRect& a, const CRect& b) { return a.left < b.left; });
    GroupComponents();
    ReadClusters();
    // Collecting and grouping only append, so the next region needs both lists empty; the ottavas
    // hold their own copies in parts.
    m_clusters.clear();
    m_components.clear();
}

void COttavaLocator::CollectComponents(const CRect& region)
{
    const int w = region.Width();
    const int h = region.Height();
    if (w <= 0 || h <= 0 || region.left < 0 || region.top < 0 || region.right > m_pRunImage->GetWidth() ||
        region.bottom > m_pRunImage->GetHeight())
        return;
    // One bit per pixel; the region's last column stays clear.
    std::vector<bool> mask(static_cast<size_t>(w) * h, false);
    const auto at = [w](int x, int y) { return static_cast<size_t>(y) * w + x; };
    for (int y = 0; y < h; ++y) {
        int x = region.left;
        while (x < region.right - 1) {
            int start = x;
            int end = 0;
            const int kind = m_pRunImage->GetRowRunAt(start, end, region.top + y);
            // A run that ends no further than x would keep the loop from advancing.
            if (end <= x)
                break;
            if (kind == RUN_BLACK) {
                for (int p = std::max<int>(start, region.left); p < std::min<int>(end, region.right - 1); ++p)
                    mask[at(p - region.left, y)] = true;
            }
            x = end;
        }
    }

    const int s = m_params.pStaff->lineSpacing();
    static constexpr int NEIGHBOURS[8][2] = {{-1, 0}, {0, -1}, {-1, -1}, {1, 0}, {0, 1}, {1, 1}, {1, -1}, {-1, 1}};
    std::deque<std::pair<int, int>> queue;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!mask[at(x, y)])
                continue;
            // Flood fill over the eight neighbours. A pixel is cleared as it enters the queue, so
            // it enters once, and what stays in the mask belongs to components not yet reached.
            mask[at(x, y)] = false;
            CRect box(x, y, x + 1, y + 1);
            queue.emplace_back(x, y);
            while (!queue.empty()) {
                const auto [px, py] = queue.front();
                queue.pop_front();
                for (const auto& step : NEIGHBOURS) {
                    const int nx = px + step[0];
                    const int ny = py + step[1];
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || !mask[at(nx, ny)])
                        continue;
                    mask[at(nx, ny)] = false;
                    box.left = std::min(box.left, nx);
                    box.top = std::min(box.top, ny);
                    box.right = std::max(box.right, nx + 1);
                    box.bottom = std::max(box.bottom, ny + 1);
                    queue.emplace_back(nx, ny);
                }
            }
            // Lower than half a spacing and one, and clear of the region's
            // first and last rows.
            if (2 * box.Height() < s + 2 && box.top > 0 && box.bottom < h) {
                // With a spacing of 20, a box 10 rows high gets here and one of 11 does not. It
                // was measured from the region's corner and now moves to page coordinates.
                box.OffsetRect(region.left, region.top);
                m_components.push_back(box);
            }
        }
    }
}

void COttavaLocator::GroupComponents()
{
    const int s = m_params.pStaff->lineSpacing();
    for (const CRect& c : m_components) {
        const int w = c.Width();
        const int h = c.Height();
        if (w < 2 || h < 2 || w * h < 5)
            continue;
        bool bJoined = false;
        for (std::vector<CRect>& cluster : m_clusters) {
            const CRect& last = cluster.back();
            const int lw = last.Width();
            const int lh = last.Height();
            const int gap = c.left - last.right;
            // Neither size may be much over twice the other: beside a last piece 4 high, heights
            // from 2 to 9 pass. The gap must be positive and below both limits: with s 20 and w 8
            // it is at most 23. The first cluster that fits takes the piece.
            if (h + 2 < 2 * lh + 4 && lh + 2 < 2 * h + 4 && w + 2 < 2 * lw + 4 && lw + 2 < 2 * w + 4 &&
                std::abs(last.top - c.top) < lh && gap > 0 && gap < 2 * s && gap < 3 * w) {
                cluster.push_back(c);
                bJoined = true;
                break;
            }
        }
        if (!bJoined)
            m_clusters.push_back({c});
    }
    std::erase_if(m_clusters, [](const std::vector<CRect>& cluster) { return cluster.size() < 2; });
}

void COttavaLocator::ReadClusters()
{
    const int s = m_params.pStaff->lineSpacing();
    const int t = m_params.pStaff->columnInk();
    for (const std::vector<CRect>& cluster : m_clusters) {
        // Only the surroundings of the leftmost piece are read, with the wider margin on the left:
        // t 3 gives 18 pixels there and 9 on the other sides.
        CRect region = cluster.front();
        region.left -= 6 * t;
        region.top -= 3 * t;
        region.right += 3 * t;
        region.bottom += 3 * t;
        m_pRunImage->ClipRectToPage(region);
        std::unique_ptr<CTextOcr> pOcr = CTextOcr::Create(m_pSet->GetNetEngine(), nullptr);
        pOcr->RecognizeRegion(m_pSet->GetOcrPageImages(), region);
        for (const COcrSymbolResult& symbol : pOcr->GetSymbolResults()) {
            // Empty text is ruled out before its first character is read. The first symbol that
            // fits makes the cluster's one ottava.
            if (symbol.Recognized.GetLength() == 0 || (symbol.Recognized[0] != '8' && symbol.Recognized[0] != 'g'))
                continue;
            TOttava ottava;
            ottava.rect = symbol.Rect;
            ottava.rect.right = cluster.back().right - s;
            ottava.staff = m_nCurrent;
            ottava.parts = cluster;
            ottava.direction = FindHook(cluster);
            m_ottavas.push_back(std::move(ottava));
            break;
        }
    }
}

int COttavaLocator::FindHook(const std::vector<CRect>& cluster)
{
    const int s = m_params.pStaff->lineSpacing();
    const CRect& m = cluster.size() < 3 ? cluster.back() : cluster[cluster.size() - 2];
    // The line ends where its ink does: a last dash joined to the hook is
    // no component of the cluster but carries the line on within a gap.
    int r = cluster.back().right;
    const int row = (cluster.back().top + cluster.back().bottom) / 2;
    // The reach moves along with r, but the limit for a run's start stays fixed: with s 20 and a
    // last piece ending at 300, a black run from 310 to 325 moves r to 325, and one starting at
    // 340 ends the walk.
    for (int x = r; x < r + 2 * s && x < m_pRunImage->GetWidth();) {
        int start = x;
        int end = 0;
        const int kind = m_pRunImage->GetRowRunAt(start, end, row);
        if (end <= x)
            break;
        if (kind == RUN_BLACK) {
            if (start >= cluster.back().right + 2 * s)
                break;
            r = end;
        }
        x = end;
    }
    // The highest black count among the box's columns. A box with nothing left after clipping
    // counts as 0, so that side shows no hook. The buffer needs one entry per column and only
    // grows.
    const auto largestCount = [this](int left, int top, int right, int bottom) {
        TShortRect box{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                       static_cast<int16_t>(bottom)};
        m_pRunImage->ClipShortRectToPage(box);
        if (IsShortRectEmpty(box))
            return 0;
        if (m_work.size() < static_cast<size_t>(box.right - box.left))
            m_work.resize(static_cast<size_t>(box.right - box.left));
        int nMin = 0;
        int nMax = 0;
        int nMean = 0;
        m_pRunImage->GetColumnProfile(box, nMin, nMax, nMean, m_work.data(), m_pRunImage->m_pColumnData);
        return nMax;
    };
    const int a = largestCount(r - s / 2, m.top - 2 * s, r + s / 2, m.top);
    const int b = largestCount(r - s / 2, m.bottom, r + s / 2, m.bottom + 2 * s);
    // With s 20, k is 13, so a side needs a column count of at least 14.
    const int k = (2 * s) / 3;
    const bool bAbove = a > k;
    const bool bBelow = b > k;
    // With ink on both sides the greater count decides, and a tie gives +1.
    if (bAbove && bBelow)
        return b >= a ? 1 : -1;
    if (bBelow)
        return 1;
    return bAbove ? -1 : 0;
}

void COttavaLocator::Finish()
{
    const auto dropMarked = [this] {
        std::erase_if(m_ottavas, [](const TOttava& ottava) { return ottava.staff < 0; });
    };
    // A line over the staff hooks down, one under it hooks up.
    for (TOttava& ottava : m_ottavas) {
        const TStaveParams* pParams = ParamsOf(ottava.staff);
        if (pParams == nullptr) {
            ottava.staff = -1;
            continue;
        }
        // Rows grow downward: a hook up needs the box to start at the bottom line or lower, a hook
        // down needs it to end at the top line or higher. Direction 0 is not tested.
        const int top = TopLineAt(*pParams, ottava.rect.left);
        if ((ottava.direction == -1 && ottava.rect.top < top + pParams->staffHeight) ||
            (ottava.direction == 1 && ottava.rect.bottom > top))
            ottava.staff = -1;
    }
    // Has to come before the overlap test, because distance dereferences ParamsOf and counts on
    // the remaining entries having parameters.
    dropMarked();

    // Of two that overlap between two staves, the nearer to its staff stays.
    const auto distance = [this](const TOttava& ottava) {
        const TStaveParams& params = *ParamsOf(ottava.staff);
        // With the top line at 100 and a height of 80 the middle is 140, so a box from 40 to 60 is
        // 90 away.
        const int middle = (2 * TopLineAt(params, ottava.rect.left) + params.staffHeight) / 2;
        return std::abs((ottava.rect.top + ottava.rect.bottom) / 2 - middle);
    };
    for (size_t i = 0; i < m_ottavas.size(); ++i) {
        for (size_t j = i + 1; j < m_ottavas.size() && m_ottavas[i].staff >= 0; ++j) {
            TOttava& first = m_ottavas[i];
            TOttava& second = m_ottavas[j];
            CRect common;
            if (second.staff < 0 || first.staff == second.staff || !common.IntersectRect(first.rect, second.rect))
                continue;
            // At equal distances the earlier find goes, which also ends the inner loop for it.
            if (distance(first) >= distance(second))
                first.staff = -1;
            else
                second.staff = -1;
        }
    }
    dropMarked();
}

} // namespace tv
