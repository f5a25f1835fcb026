// Which outer line a group of more than five lines gives up: a long level
// beam one spacing beside a staff looks like a sixth line of it.

#include "Recognition/PageRecognizer.h"

#include "Recognition/Median.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tv {

namespace {

constexpr int LINE_INK_SAMPLES = 64;

} // namespace

int CPageRecognizer::GroupLineInk(const TGroupLine& line, int left, int right) const
{
    if (right <= left || line.PointCount() == 0)
        return 0;
    // A line's row is its top row; a turned line wanders a little between
    // its points.
    const int reach = std::max(unit / 2, 1);
    int inked = 0;
    for (int i = 0; i < LINE_INK_SAMPLES; ++i) {
        const int x = left + (right - left) * (2 * i + 1) / (2 * LINE_INK_SAMPLES);
        const int y = GetGroupLineY(x, line);
        for (int row = y - reach; row <= y + reach; ++row) {
            if (CRunLengthImage::CountBlackInRange(runs.GetRowRecord(row, runs.m_pRowData), x, x + 1) > 0) {
                ++inked;
                break;
            }
        }
    }
    return inked;
}

int CPageRecognizer::FindMisfitOuterLine(const TStaffGroup& group) const
{
    const int top = group.firstLine();
    const int bottom = group.endLine() - 1;
    if (bottom - top < 5)
        return 0;
    // The inner lines are the staff's for sure: their common span, their
    // usual gap in its middle and the ink of the weakest of them.
    std::vector<int> lefts;
    std::vector<int> rights;
    for (int e = top + 1; e < bottom; ++e) {
        lefts.push_back(group.entries[e].X(0));
        rights.push_back(group.entries[e].LastX());
    }
    const int left = MedianOf(lefts);
    const int right = MedianOf(rights);
    if (right - left < 4 * sixth)
        return 0;
    const int middle = (left + right) / 2;
    auto rowOf = [&](int e) { return GetGroupLineY(middle, group.entries[e]); };
    std::vector<int> gaps;
    int innerInk = LINE_INK_SAMPLES;
    for (int e = top + 1; e < bottom; ++e) {
        if (e + 1 < bottom)
            gaps.push_back(rowOf(e + 1) - rowOf(e));
        innerInk = std::min(innerInk, GroupLineInk(group.entries[e], left, right));
    }
    const int gap = MedianOf(gaps);
    const int tolerance = std::max<int>(unit, gap / 8);
    auto misfits = [&](int e, int neighbour) {
        const bool bUneven = std::abs(std::abs(rowOf(e) - rowOf(neighbour)) - gap) > tolerance;
        return bUneven || 8 * GroupLineInk(group.entries[e], left, right) < 7 * innerInk;
    };
    const bool bTopMisfits = misfits(top, top + 1);
    const bool bBottomMisfits = misfits(bottom, bottom - 1);
    if (bTopMisfits == bBottomMisfits)
        return 0;
    return bTopMisfits ? -1 : 1;
}

} // namespace tv
