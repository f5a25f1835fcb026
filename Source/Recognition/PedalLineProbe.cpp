/*
 * Decides from the page's run lists whether a box below a staff holds a thin line with acceptable
 * ends, and chains further segments across notches. IsPedalLine goes through GradeBox to Grade,
 * which measures the stroke and probes both ends; FollowNotch then grades the neighbouring segment
 * through CheckSegment, which may call FollowNotch again. These steps share m_line, m_lineAtStart
 * and the end kinds, so a new grading overwrites the last. Runs are half-open, with end one past
 * the last pixel.
 */
#include "Recognition/PedalLineProbe.h"

#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"
#include "Recognition/StaveParams.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace tv {

namespace {

// A line grades at least this (both ends probed, a measure of 0.75).
constexpr double PEDAL_LINE_MIN_GRADE = 0.875;
// A segment past a notch that is no line itself still joins above this.
constexpr double PEDAL_SEGMENT_MIN_MEASURE = 0.2;

} // namespace

int CPedalLineProbe::Spacing() const
{
    return m_pStaveParams->pStaff->lineSpacing();
}

// The clamp keeps the divisor at 1 or more; 15 rows of ink over 5 lines give 3.0. IsBelowStaff has
// to come first, as it turns away a null pStaff.
double CPedalLineProbe::LineThickness() const
{
    const TStaffRecord& staff = *m_pStaveParams->pStaff;
    return double(staff.columnInk()) / std::clamp(staff.knots[0].lineCount(), 1, STAFF_KNOT_MAX_LINES);
}

bool CPedalLineProbe::BlackColumnRun(int x, int y, int& start, int& end) const
{
    if (x < 0 || x >= m_pRunImage->GetWidth() || y < 0 || y >= m_pRunImage->GetHeight())
        return false;
    start = y;
    return m_pRunImage->GetColumnRunAt(x, start, end) == RUN_BLACK && end > start;
}

bool CPedalLineProbe::BlackRowRun(int x, int y, int& start, int& end) const
{
    if (x < 0 || x >= m_pRunImage->GetWidth() || y < 0 || y >= m_pRunImage->GetHeight())
        return false;
    start = x;
    return m_pRunImage->GetRowRunAt(start, end, y) == RUN_BLACK && end > start;
}

bool CPedalLineProbe::IsBelowStaff() const
{
    const TStaffRecord* pStaff = m_pStaveParams->pStaff;
    if (pStaff == nullptr)
        return false;
    const int n = std::clamp(pStaff->knots[0].lineCount(), 1, STAFF_KNOT_MAX_LINES);
    TStaffKnot lines{};
    lines.x() = (m_box.left + m_box.right) / 2;
    lines.lineCount() = n;
    if (GetStaffLinesAt(&lines, pStaff) == 0)
        return false;
    return m_box.top > lines.lineY(n - 1);
}

double CPedalLineProbe::MeasureLine()
{
    const int s = Spacing();
    const int cx = (m_box.left + m_box.right) / 2;
    // The search starts at the row under the box. In white it takes the nearer ink: with a white
    // run from 100 to 130 and y = 101, 1 < 29 picks row 99.
    const int y = m_box.bottom;
    if (s <= 0 || cx < 0 || cx >= m_pRunImage->GetWidth() || y < 0 || y >= m_pRunImage->GetHeight())
        return 0.0;
    int a = y;
    int b = 0;
    if (m_pRunImage->GetColumnRunAt(cx, a, b) != RUN_BLACK || b <= a) {
        // The nearer end of the white run.
        const int near = y - a < b - y ? a - 1 : b;
        if (!BlackColumnRun(cx, near, a, b))
            return 0.0;
    }
    m_line = CRect(cx, a, cx, b);
    int r = a;
    int widest = 0;
    for (int row = a; row < b; ++row) {
        int start = 0;
        int end = 0;
        if (!BlackRowRun(cx, row, start, end))
            continue;
        m_line.left = std::min<int>(m_line.left, start);
        m_line.right = std::max<int>(m_line.right, end);
        if (end - start > widest) {
            widest = end - start;
            r = row;
        }
    }
    // A column counts if its ink on the widest row is thin and also keeps within m_maxThickness of
    // the line's top and bottom, so a tall tick adds nothing.
    int nThin = 0;
    for (int x = m_line.left; x < m_line.right; ++x) {
        int start = 0;
        int end = 0;
        if (BlackColumnRun(x, r, start, end) && end - start <= m_maxThickness &&
            end - m_line.top <= m_maxThickness && m_line.bottom - start <= m_maxThickness)
            ++nThin;
    }
    // With s = 20, 60 thin columns measure 0.75, and two probed ends bring the grade to 0.25 +
    // 0.375 + 0.25 = 0.875, just enough. One failed end caps it at 0.75.
    return std::min(1.0, 0.25 * nThin / s);
}

int CPedalLineProbe::ProbeEnd(int& endX, int& kind, int dir)
{
    const CRect C = m_lineAtStart;
    const int my = (C.top + C.bottom) / 2;
    int rowStart = 0;
    int rowEnd = 0;
    if (!BlackRowRun((C.left + C.right) / 2, my, rowStart, rowEnd))
        return 0;
    // The white beyond the line's middle row, and the first ink past it.
    int x1 = dir < 0 ? rowStart - 1 : rowEnd;
    if (x1 < 0 || x1 >= m_pRunImage->GetWidth())
        return 0;
    int whiteEnd = 0;
    if (m_pRunImage->GetRowRunAt(x1, whiteEnd, my) != RUN_WHITE)
        return 0;
    const int e = dir < 0 ? x1 - 1 : whiteEnd;

    // The stroke leaving the end, column by column, each probed at the
    // middle of the one before.
    const int d = endX;
    int top = INT_MAX;
    int bottom = INT_MIN;
    int probeY = C.top;
    while ((e - endX) * dir > 0) {
        int start = 0;
        int end = 0;
        if (!BlackColumnRun(endX, probeY, start, end))
            break;
        top = std::min(top, start);
        bottom = std::max(bottom, end);
        probeY = (start + end - 1) / 2;
        endX += dir;
    }
    // Ticks and notches rise from the line, so ink hanging below its bottom fails the end.
    if (endX != d && bottom > m_line.bottom) {
        endX = d;
        return 0;
    }
    if (endX == d) {
        kind = endPlain;
        return 1;
    }
    endX -= dir;
    const int height = bottom - top;
    // A notch fills the columns right up to the ink at e and rises above the middle row. Otherwise
    // the stroke must be narrow and tall: with m_maxThickness 7, 3 columns by 18 rows is a tick, 3
    // by 6 fails.
    if (endX == e - dir && top < my && bottom + m_maxThickness >= my && height > m_maxThickness)
        kind = endNotch;
    else if (std::abs(endX - d) >= m_maxThickness || height <= m_maxThickness)
        return 0;
    else
        kind = endTick;
    if (dir > 0)
        ++endX;
    m_line.top = std::min<int>(m_line.top, top);
    m_line.bottom = std::max<int>(m_line.bottom, bottom);
    return 1;
}

double CPedalLineProbe::Grade()
{
    const double x = MeasureLine();
    // Without a stroke there is no line to probe the ends of.
    if (x <= 0.0)
        return 0.0;
    // Both ends are probed from this copy, because a tick or notch on the left can raise
    // m_line.top before the right end is reached.
    m_lineAtStart = m_line;
    int left = m_line.left;
    const int l = ProbeEnd(left, m_leftEnd, -1);
    m_line.left = left;
    int right = m_line.right - 1;
    const int r = ProbeEnd(right, m_rightEnd, +1);
    m_line.right = right + 1;
    return 0.25 * l + 0.5 * x + 0.25 * r;
}

bool CPedalLineProbe::GradeBox(const CRect& box)
{
    m_box = box;
    if (!IsBelowStaff())
        return false;
    // Must be set before Grade, since MeasureLine and ProbeEnd read it; 3.0 rows per line give
    // 7.5, cut to 7.
    m_maxThickness = static_cast<int>(2.5 * LineThickness());
    return Grade() >= PEDAL_LINE_MIN_GRADE;
}

bool CPedalLineProbe::IsPedalLine(const CRect& box)
{
    m_notches.clear();
    if (!GradeBox(box))
        return false;
    // Following the left notch grades another segment and overwrites m_rightEnd, so this line's
    // own value is kept first.
    const int right = m_rightEnd;
    if (m_leftEnd == endNotch)
        FollowNotch(-1);
    if (right == endNotch)
        FollowNotch(+1);
    return !(m_leftEnd == endPlain && m_rightEnd == endPlain && m_notches.empty());
}

// FollowNotch asks only for the side it is heading to, so the chain moves outwards and does not
// turn back over the notch just crossed.
bool CPedalLineProbe::CheckSegment(const CRect& box, bool bFollowLeft, bool bFollowRight)
{
    if (!GradeBox(box))
        return false;
    const int right = m_rightEnd;
    if (bFollowLeft && m_leftEnd == endNotch)
        FollowNotch(-1);
    if (bFollowRight && right == endNotch)
        FollowNotch(+1);
    return true;
}

void CPedalLineProbe::FollowNotch(int dir)
{
    const int x = dir < 0 ? m_line.left - 1 : m_line.right;
    const int y = (m_lineAtStart.top + m_lineAtStart.bottom) / 2;
    int start = 0;
    int end = 0;
    if (!BlackRowRun(x, y, start, end))
        return;
    const CRect segment(start, m_line.top, end, m_line.bottom);
    const CRect savedLine = m_line;
    const CRect savedStart = m_lineAtStart;
    bool bJoined = CheckSegment(segment, dir < 0, dir > 0);
    // A short segment can still join: with s = 20 it needs 17 thin columns instead of 60. Its ends
    // are not probed, so both are set plain.
    if (!bJoined) {
        m_box = segment;
        if (IsBelowStaff()) {
            m_maxThickness = static_cast<int>(2.5 * LineThickness());
            bJoined = MeasureLine() > PEDAL_SEGMENT_MIN_MEASURE;
            if (bJoined)
                m_leftEnd = m_rightEnd = endPlain;
        }
    }
    if (!bJoined) {
        m_line = savedLine;
        m_lineAtStart = savedStart;
        return;
    }
    // A graded segment may have crossed the same notch from its side, so the edges overlap: 301
    // and 280 give 290. Deeper calls push first, which puts farther notches before nearer ones.
    m_notches.push_back(dir < 0 ? (m_line.right + savedLine.left) / 2 : (m_line.left + savedLine.right) / 2);
    m_line.UnionRect(savedLine, m_line);
}

std::vector<CPoint> CPedalLineProbe::NotchPoints() const
{
    std::vector<CPoint> points;
    points.reserve(m_notches.size());
    const int y = (m_line.top + m_line.bottom) / 2;
    for (int x : m_notches)
        points.emplace_back(x, y);
    return points;
}

} // namespace tv
