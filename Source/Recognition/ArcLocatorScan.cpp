// The long-run scan of a staff's band and the staff geometry the searches share.
#include "Recognition/ArcLocator.h"

#include "Mac/MacMFC/ShortRect.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/RecogList.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tv {

// Scans the band around a staff for long black row runs and offers each one to the searches for
// endings, tuplets, hairpins and arcs, in that order. ScanStaffBand goes down the band and then up
// again, and ExamineLongRun filters out staff lines and arcs already found, so what one run adds
// to m_arcs affects later runs. The other methods answer geometry questions about the staff lines
// and neighbouring staves. LinesAt supplies the line rows at a column; its buffer must hold
// STAFF_KNOT_MAX_LINES entries, the limit its count is clamped to.
int CArcLocator::LinesAt(int x, int* pLines) const
{
    TStaffKnot knot{};
    knot.x() = x;
    GetStaffLinesAt(&knot, m_pStaff);
    const int n = std::clamp<int>(knot.lineCount(), 0, STAFF_KNOT_MAX_LINES);
    for (int j = 0; j < n; ++j)
        pLines[j] = knot.lineY(j);
    return n;
}

void CArcLocator::ScanStaffBand(const CRect& staffBand)
{
    CRect band(staffBand);
    m_pRunImage->ClipRectToPage(band);
    const int rows = band.bottom - band.top;
    if (rows <= 0 || band.right <= band.left)
        return;
    // The buffer only grows, so it may be longer than this band; entries are indexed from
    // band.top.
    if (m_rowProfile.size() < static_cast<size_t>(rows))
        m_rowProfile.resize(static_cast<size_t>(rows));
    TShortRect rect;
    SetShortRect(rect, band.left, band.top, band.right, band.bottom);
    int nMin = 0, nMax = 0, nMean = 0;
    m_pRunImage->GetRowProfile(rect, nMin, nMax, nMean, m_rowProfile.data(), m_pRunImage->m_pRowData);
    const int L = m_params.plainWidth.mean;
    // Rows whose profile value is at most L are skipped without walking their runs. A run may
    // begin left of the band, since start moves back to the run's true beginning.
    const auto scanRow = [&](int row, int nPass) {
        if (m_rowProfile[static_cast<size_t>(row - band.top)] <= L)
            return;
        for (int x = band.left; x < band.right;) {
            int start = x;
            int end = 0;
            const int kind = m_pRunImage->GetRowRunAt(start, end, row);
            // A run that does not advance would keep the loop at the same x for ever.
            if (end <= x)
                break;
            if (kind == RUN_BLACK && end - start > L) {
                m_nMinExtension = L / 2;
                ExamineLongRun(CRect(start, row, end, row), nPass);
            }
            x = end;
        }
    };
    // Going down meets the top of an arch first, and going up meets the bottom of a bowl first;
    // nPass tells the searches which case to trace. The upward pass leaves out the band's top row.
    for (int row = band.top; row < band.bottom; ++row)
        scanRow(row, 1);
    for (int row = band.bottom - 1; row > band.top; --row)
        scanRow(row, 0);
}

bool CArcLocator::ExamineLongRun(const CRect& run, int nPass)
{
    const int row = run.top;
    int lines[STAFF_KNOT_MAX_LINES];
    const int n = std::min(LinesAt((run.left + run.right) / 2, lines), 5);
    const int t = m_pStaff->columnInk();
    // Half of a line's thickness plus a margin, taking columnInk as the ink of five lines: t = 20
    // gives (4 + 2) / 2 = 3 rows either side.
    const int tolerance = (t / 5 + 2) / 2;
    for (int j = 0; j < n; ++j) {
        if (std::abs(row - lines[j]) <= tolerance)
            return false;
    }
    for (const auto& pArc : m_arcs) {
        const RECT& b = pArc->m_bounds;
        if (row >= b.top && row <= b.bottom && run.left <= b.right && b.left <= run.right - 1)
            return false;
    }
    if (nPass == 1) {
        FindEnding(run);
        const int cx = (run.left + run.right) / 2;
        if (RecogSettingBool(SETTING_RECOGNIZE_TUPLETS) && (row < TopAt(cx) || row > BottomAt(cx)))
            FindTupletBracket(run);
    }
    // An arc is traced only when neither hairpin search succeeds. The true returned below means
    // the run was examined, not that something was found.
    if (!FindCrescendo(run) && !FindDecrescendo(run))
        ClassifyArcRun(run, nPass);
    return true;
}

// Measures the full column run through each column of the row, and calls the run thick when over
// 40% of them exceed the limit. With width 50, 21 tall columns give 0.42 and pass; 15 give 0.3 and
// do not.
bool CArcLocator::IsThickRun(const CRect& run) const
{
    const int width = run.right - run.left;
    if (width <= 0)
        return false;
    const int limit = static_cast<int>(0.8 * m_params.beamThickness.mean);
    double sum = 0.0;
    for (int x = run.left; x < run.right; ++x) {
        int y = run.top;
        int end = 0;
        if (m_pRunImage->GetColumnRunAt(x, y, end) == RUN_BLACK && end - y > limit)
            sum += 1.0 / width;
    }
    return sum > 0.4;
}

// Returns 1 only when an arc was traced. Inside the staff a clef at the run rules it out; outside,
// a thick run does.
int CArcLocator::ClassifyArcRun(const CRect& run, int nPass)
{
    const int row = run.top;
    const int cx = (run.left + run.right) / 2;
    for (const auto& pTuplet : m_tuplets) {
        if (pTuplet->IsCompleteAround(run))
            return 0;
    }
    if (row >= TopAt(cx) && row <= BottomAt(cx)) {
        CRect clef(run);
        if (m_pSet->FindClefAt(clef))
            return 0;
        return (nPass == 1 ? TraceOverArcInStaff(run) : TraceUnderArcInStaff(run)) ? 1 : 0;
    }
    if (IsThickRun(run))
        return 0;
    return (nPass == 1 ? TraceOverArc(run) : TraceUnderArc(run)) ? 1 : 0;
}

// Gives the free rows between this staff and its neighbour, or the page edge where there is none.
// A y within the staff gets the band above. Staves closer than both margins leave top beyond
// bottom.
void CArcLocator::GetGapBand(int x, int y, int& top, int& bottom) const
{
    const int m = static_cast<int>(0.1 * m_pStaff->lineSpacing());
    if (y > BottomAt(x)) {
        top = BottomAt(x) + m;
        bottom = m_nCurrentStaff + 1 < m_nStaffCount ? SpannerTopLineAt(StaffParams(m_nCurrentStaff + 1), x) - m
                                                      : PageHeight();
    } else {
        if (m_nCurrentStaff > 0) {
            const TStaveParams& previous = StaffParams(m_nCurrentStaff - 1);
            top = SpannerTopLineAt(previous, x) + previous.staffHeight + m;
        } else {
            top = 0;
        }
        bottom = TopAt(x) - m;
    }
}

// Returns the row of the staff line that the inclusive span y0..y1 touches, or -1. A line just
// outside the span counts only if it is broken at x and the span borders the gap.
int CArcLocator::FindStaffLineAt(int y0, int y1, int x) const
{
    int lines[STAFF_KNOT_MAX_LINES];
    const int n = LinesAt(x, lines);
    for (int j = 0; j < n; ++j) {
        if (lines[j] >= y0 && lines[j] <= y1)
            return lines[j];
    }
    int nearest = -1;
    int distance = 0;
    for (int j = 0; j < n; ++j) {
        const int d = std::min(std::abs(y0 - lines[j]), std::abs(y1 - lines[j]));
        if (nearest < 0 || d < distance) {
            nearest = lines[j];
            distance = d;
        }
    }
    const int b = std::max(3, (m_pStaff->lineSpacing() + 2) / 5);
    if (nearest < 0 || distance >= b)
        return -1;
    int w0 = nearest;
    int w1 = 0;
    if (m_pRunImage->GetColumnRunAt(x, w0, w1) == RUN_BLACK)
        return -1;
    // The line is broken here: the stroke touches it only when it reaches
    // across the gap.
    if ((w0 - 1 < y0 || w0 - 1 > y1) && std::abs(w0 - 1 - nearest) <= b)
        return -1;
    // With spacing 18, b is 4. For a line at 100, a span 102..106 and white from 90 to 101, the
    // ink above the gap is 11 rows off and w1 = 102 lies in the span, so 100 is returned.
    if ((w1 >= y0 && w1 <= y1) || std::abs(w1 - nearest) > b)
        return nearest;
    return -1;
}

// Moves k one staff up (d > 0) or down (d < 0) when y lies beyond staff k on that side and a
// quarter of the distance to the neighbour is less than the distance to k. With e = 30, f = 100
// moves (25 < 30) but f = 120 stays.
int CArcLocator::ChooseStaff(int k, int d, int x, int y) const
{
    if (k > 0 && d > 0 && y < SpannerTopLineAt(StaffParams(k), x)) {
        const TStaveParams& above = StaffParams(k - 1);
        const int e = SpannerTopLineAt(StaffParams(k), x) - y;
        const int f = y - (SpannerTopLineAt(above, x) + above.staffHeight);
        if (f / 4 < e)
            k -= 1;
    } else if (k < m_nStaffCount - 1 && d < 0) {
        const TStaveParams& own = StaffParams(k);
        const int bottom = SpannerTopLineAt(own, x) + own.staffHeight;
        if (y > bottom) {
            const int e = y - bottom;
            const int f = SpannerTopLineAt(StaffParams(k + 1), x) - y;
            if (f / 4 < e)
                k += 1;
        }
    }
    k = std::max(k, 0);
    if (k >= m_nStaffCount)
        k = std::max(m_pSet->GetStaveCount() - 1, 0);
    return k;
}

} // namespace tv
