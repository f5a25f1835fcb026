// The stroke services of the tuplet and ending searches: a thin line
// followed to its ends, and the short dense strokes beside a staff.
#include "Recognition/ArcLocator.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"

#include <algorithm>

namespace tv {

namespace {

// Gaps narrower than these are stepped over at the left and right ends.
constexpr int LINE_GAP_LEFT = 3;
constexpr int LINE_GAP_RIGHT = 5;
// A pair of rows denser than this is part of a stroke.
constexpr int DENSE_ROW_PER_MILLE = 700;

// A band of dense rows beside a staff: its box, the mean row m of its dense
// rows and the row l of the line it lies beyond.
struct TStrokeBand {
    CRect box;
    int m = 0;
    int l = 0;
};

// Joins the dense part into the last band when they overlap both ways,
// else starts a band; the mean rows are averaged, rounding up.
void JoinStrokeBand(std::vector<TStrokeBand>& bands, size_t nFirst, const CRect& dense, int m, int l)
{
    if (bands.size() > nFirst) {
        TStrokeBand& last = bands.back();
        if (dense.left <= last.box.right && last.box.left <= dense.right && dense.top <= last.box.bottom &&
            last.box.top <= dense.bottom) {
            last.box.UnionRect(last.box, dense);
            last.m = (last.m + m + 1) / 2;
            last.l = (last.l + l + 1) / 2;
            return;
        }
    }
    bands.push_back({dense, m, l});
}

} // namespace

void CArcLocator::ExtendLineEnds(CRect& rect, bool bGaps, POINT& left, POINT& right) const
{
    const int limit = 2 * m_pStaff->columnInk() / 5 + 2;
    // The short black column run through row o of column x.
    const auto thinAt = [&](int x, int o) {
        if (x < 0 || x >= PageWidth())
            return false;
        int y0 = o;
        int y1 = 0;
        return m_pRunImage->GetColumnRunAt(x, y0, y1) == RUN_BLACK && y1 - y0 < limit;
    };
    const auto follow = [&](int dir, int nGap, POINT& end) {
        int x = dir < 0 ? rect.left : rect.right - 1;
        int o = rect.bottom;
        while (thinAt(x, o)) {
            int y0 = o;
            int y1 = 0;
            m_pRunImage->GetColumnRunAt(x, y0, y1);
            int best = x;
            int bestRow = o;
            for (int j = y0; j < y1; ++j) {
                int start = x;
                int stop = 0;
                m_pRunImage->GetRowRunAt(start, stop, j);
                const int far = dir < 0 ? start : stop - 1;
                if (dir < 0 ? far < best : far > best) {
                    best = far;
                    bestRow = j;
                }
            }
            const bool bMoved = best != x;
            x = best;
            o = bestRow;
            int w = 1;
            while (bGaps && w < nGap && !thinAt(x + dir * (w + 1), o))
                ++w;
            if (bGaps && w < nGap) {
                x += dir * (w + 1);
                continue;
            }
            if (!bMoved)
                break;
        }
        end = POINT{x, o};
    };
    follow(-1, LINE_GAP_LEFT, left);
    follow(1, LINE_GAP_RIGHT, right);
    right.y += 1;
    rect.left = left.x;
    rect.right = right.x + 1;
}

int CArcLocator::MeasureDenseRows(const TBox& box, CRect& dense) const
{
    dense.SetRectEmpty();
    if (box.width <= 0 || box.height < 2)
        return 0;
    // One count per row: the box is measured as rows however narrow.
    std::vector<int16_t> counts(static_cast<size_t>(box.height));
    for (int r = 0; r < box.height; ++r) {
        const TBox row{box.x, box.y + r, box.width, 1};
        int16_t count = 0;
        m_pRunImage->CountBlackInBox(row, &count);
        counts[static_cast<size_t>(r)] = count;
    }
    long sum = 0;
    int n = 0;
    int top = -1;
    int bottom = -1;
    for (int r = 0; r + 1 < box.height; ++r) {
        const int pair = counts[static_cast<size_t>(r)] + counts[static_cast<size_t>(r) + 1];
        if (pair * 1000 / (2 * box.width) <= DENSE_ROW_PER_MILLE)
            continue;
        for (int k = std::max(r, bottom + 1); k <= r + 1; ++k) {
            sum += box.y + k;
            ++n;
        }
        if (top < 0)
            top = r;
        bottom = r + 1;
    }
    if (n == 0)
        return 0;
    dense = CRect(box.x, box.y + top, box.x + box.width, box.y + bottom + 1);
    return static_cast<int>(sum / n);
}

void CArcLocator::CollectLineSegments(int x0, int x1, int nSide, const TStaveParams& params,
                                      std::vector<std::vector<TBox>>& groups) const
{
    if (params.pStaff == nullptr)
        return;
    const int s = params.pStaff->lineSpacing();
    const int e = (3 * s + 1) / 2;
    const int f = (s + 2) / 4;
    const auto clipped = [this](TBox box) {
        const int left = std::max(box.x, 0);
        const int top = std::max(box.y, 0);
        const int right = std::min(box.x + box.width, PageWidth());
        const int bottom = std::min(box.y + box.height, PageHeight());
        return TBox{left, top, std::max(0, right - left), std::max(0, bottom - top)};
    };
    std::vector<TStrokeBand> bands;
    for (int x = x0; x < x1 - e + 1; x += 2) {
        const int line = nSide == 1 ? SpannerTopLineAt(params, x) : SpannerTopLineAt(params, x) + params.staffHeight;
        const int row = nSide == 1 ? line - s : line + s;
        CRect dense;
        const int m = MeasureDenseRows(clipped(TBox{x, row - f, e, 2 * f + 1}), dense);
        if (m != 0)
            JoinStrokeBand(bands, 0, dense, m, line);
    }

    // The staves beside this one bound the mirrored search.
    const CLocStaveData* pOwn = m_pSet->FindStaveData(&params);
    const int nStaff = pOwn != nullptr ? pOwn->staffNo : -1;
    const TStaveParams* pAbove = nStaff > 0 ? &StaffParams(nStaff - 1) : nullptr;
    const TStaveParams* pBelow =
        nStaff >= 0 && nStaff + 1 < m_pSet->GetStaveCount() ? &StaffParams(nStaff + 1) : nullptr;
    const int nMinDistance = (s + 1) / 2;
    for (size_t i = 0; i < bands.size(); ++i) {
        const TStrokeBand band = bands[i];
        const int centre = 2 * band.m - band.l;
        const size_t nFirst = bands.size();
        for (int x = band.box.left; x < band.box.right - e + 1; x += 2) {
            const TBox box = clipped(TBox{x, centre - f, e, 2 * f + 1});
            CRect dense;
            const int m = MeasureDenseRows(box, dense);
            if (m == 0 || std::abs(m - band.m) < nMinDistance)
                continue;
            if (m > band.m && pBelow != nullptr && dense.bottom > SpannerTopLineAt(*pBelow, x))
                continue;
            if (m < band.m && pAbove != nullptr &&
                dense.top < SpannerTopLineAt(*pAbove, x) + pAbove->staffHeight)
                continue;
            JoinStrokeBand(bands, nFirst, dense, m, band.m);
        }
    }

    std::vector<std::vector<TBox>> found;
    for (const TStrokeBand& band : bands) {
        const TBox segment{band.box.left, band.m, band.box.Width(), 1};
        const auto overlaps = [&segment](const std::vector<TBox>& group) {
            return std::any_of(group.begin(), group.end(), [&segment](const TBox& b) {
                return b.x < segment.x + segment.width && segment.x < b.x + b.width;
            });
        };
        const auto it = std::find_if(found.begin(), found.end(), overlaps);
        if (it != found.end())
            it->push_back(segment);
        else
            found.push_back({segment});
    }
    groups.insert(groups.end(), found.begin(), found.end());
}

} // namespace tv
