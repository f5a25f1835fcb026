/*
 * Looks for a measure-repeat mark in an offered box and grades it from 0 to 1. After SetContext,
 * Detect places the staff lines at the box's left edge, FitBox moves the edges of m_box to the
 * ink, and Score reads the rows between the second and the fourth line. ReadRow gathers each row's
 * runs through NextRun, and one of two Half objects scores them against the row before. These
 * steps share m_box, m_lines and the run measures, so their order matters.
 */
#include "Recognition/SimileDetector.h"

#include "Recognition/RecogList.h"
#include "Recognition/RunLengthImage.h"

#include <algorithm>

namespace tv {

void CSimileDetector::SetContext(TRecogPageInfo* pPageInfo, CRunLengthImage* pRunImage, TStaffTable* pStaffTable,
                                 TStaffTable* const* ppStaffTableRef)
{
    m_pPageInfo = pPageInfo;
    m_pRunImage = pRunImage;
    m_pStaffTable = pStaffTable;
    m_pStaffTableRef = ppStaffTableRef;
}

// m_staffNumber and m_box change even when the answer is false. m_weak is written only for a mark,
// so after a failure it still holds its earlier value.
bool CSimileDetector::Detect(int nStaff, const CRect& box)
{
    m_staffNumber = nStaff;
    m_box = box;
    if (m_pStaffTable == nullptr || m_pStaffTableRef == nullptr || nStaff < 0 || nStaff >= STAFF_TABLE_MAX_STAVES)
        return false;
    const TStaffRecord& staff = m_pStaffTable->records[nStaff];
    if (staff.knots[0].lineCount() != 5)
        return false;
    m_lines.x() = box.left;
    GetStaffLinesAt(&m_lines, &staff);

    // The box must keep close to the lines it stands between.
    const double margin = 0.15 * (FourthLineY() - SecondLineY());
    // With the lines at 100 and 140 the margin is 6, so the box may reach from 94 to 146.
    if (box.top < SecondLineY() - margin || box.bottom > FourthLineY() + margin)
        return false;
    if (!FitBox())
        return false;
    const double grade = Score();
    if (grade < ACCEPT_GRADE)
        return false;
    m_weak = grade < STRONG_GRADE ? 1 : 0;
    return true;
}

// The vertical fit comes first because ColumnCount reads only the rows of the fitted box. With the
// lines at 100 and 140, t is 20: the top may come down to 110 at most, and the first row from
// below that is not full must not lie above 130.
bool CSimileDetector::FitBox()
{
    const int y1 = SecondLineY();
    const int y3 = FourthLineY();
    if (m_pPageInfo == nullptr || m_pPageInfo->pBitmapHeader == nullptr || m_pPageInfo->pGreyImage == nullptr ||
        m_pPageInfo->pTextPage == nullptr || m_pRunImage == nullptr || y3 <= y1)
        return false;
    const int t = (y3 - y1) / 2;

    // Vertically: off the full rows of the lines at either end.
    const double full = 0.9 * (m_box.right - m_box.left);
    auto isFull = [&](int y) {
        const TRunRecord* pRow = m_pRunImage->GetRowRecord(y, m_pRunImage->m_pRowData);
        return CRunLengthImage::CountBlackInRange(pRow, m_box.left, m_box.right) >= full;
    };
    int top = y1;
    // If every row down to the fourth line is full, the offered top and bottom stay as they were
    // and the test at the end decides on them.
    while (top < y3 && isFull(top))
        ++top;
    if (top < y3) {
        if (top - y1 > t / 2)
            return false;
        m_box.top = top;
        for (int y = y3 - 1; y > top; --y)
            if (!isFull(y)) {
                if (y < y3 - t / 2)
                    return false;
                m_box.bottom = y;
                break;
            }
    }

    // Horizontally: out to where the columns stop changing.
    int reference = ColumnCount(m_box.left);
    WalkLeft(reference, t);
    WalkRight(reference, t);

    return m_box.right - m_box.left > 0.75 * t && m_box.bottom - m_box.top > t && m_box.top < y1 + t / 2 &&
           m_box.bottom > y3 - t / 2;
}

int CSimileDetector::ColumnCount(int x) const
{
    const TRunRecord* pColumn = m_pRunImage->GetColumnRecord(x, m_pRunImage->m_pColumnData);
    return CRunLengthImage::CountBlackInRange(pColumn, m_box.top, m_box.bottom);
}

// Each change of the count refills the budget, so the walk ends after t / 2 steady columns in a
// row or at the image's edge. The reference moves only on a change, so a slow drift adds up:
// against 6 a count of 7 is steady, but a following 8 moves the edge. WalkRight takes the final
// reference as its background.
void CSimileDetector::WalkLeft(int& reference, int t)
{
    // A column within one pixel of the reference counts as steady.
    const int budget = t / 2;
    int steps = budget;
    for (int x = m_box.left - 1; x >= 0 && steps > 0; --x) {
        const int count = ColumnCount(x);
        if (count >= reference - 1 && count <= reference + 1) {
            --steps;
        } else {
            m_box.left = x + 1;
            reference = count;
            steps = budget;
        }
    }
}

void CSimileDetector::WalkRight(int reference, int t)
{
    // Only a column equal to the reference counts as steady, and it uses
    // up a step only at about the count the left walk ended on, that of
    // the lines alone: the equal columns of a straight stroke, which may
    // run wider than the box, are walked over.
    const int background = reference;
    const int budget = t / 2;
    const int width = m_pRunImage->GetWidth();
    int steps = budget;
    for (int x = m_box.right + 1; x < width && steps > 0; ++x) {
        const int count = ColumnCount(x);
        // With a background of 6, columns repeating a count of 14 cost no step, while those
        // repeating 7 or less use up the budget.
        if (count == reference) {
            if (reference <= background + 1)
                --steps;
        } else {
            m_box.right = x - 1;
            reference = count;
            steps = budget;
        }
    }
}

// A distance of 70 gives U = 35 and the measures 3, 5 and 7. The lower limits take over on small
// staves.
void CSimileDetector::SetRunMeasures(int nLineDistance)
{
    const int U = nLineDistance / 2;
    m_minRun = std::max(2, U / 10);
    m_dotTolerance = std::max(2, U / 7);
    m_minDotRows = std::max(3, U / 5);
}

double CSimileDetector::Score()
{
    const int y1 = SecondLineY();
    const int y2 = MiddleLineY();
    const int y3 = FourthLineY();
    if (y3 <= y1 || m_pRunImage == nullptr)
        return 0.0;
    // Has to precede the first ReadRow: NextRun depends on m_minRun, and the halves on the other
    // two measures.
    SetRunMeasures(y3 - y1);
    Half upper(*this, true);
    for (int row = y1 + 1; row <= y2; ++row)
        upper.AddRow(ReadRow(row));
    Half lower(*this, false);
    for (int row = y2 + 1; row <= y3; ++row)
        lower.AddRow(ReadRow(row));
    // The halves take y3 - y1 rows together, each worth at most 1, so the grade cannot pass 1. If
    // the halves are equally high and one never closes, the grade is at most 0.75, accepted but
    // weak; if neither closes it is at most 0.5 and the box is refused.
    return (upper.Value() + lower.Value()) / (y3 - y1);
}

// The last run's end is not cut at the box's right edge, so SpansBox can tell whether a run
// reaches that edge. A -1 from NextRun before the first black run makes the row count as empty; a
// later one ends the reading with the runs found so far.
CSimileDetector::RowRuns CSimileDetector::ReadRow(int row) const
{
    RowRuns runs;
    int x = m_box.left;
    int end = 0;
    int colour = NextRun(x, end, row);
    while (colour == RUN_WHITE && end < m_box.right && end > x) {
        x = end;
        colour = NextRun(x, end, row);
    }
    if (colour != RUN_BLACK || x >= m_box.right || end <= x)
        return runs;
    runs = RowRuns{1, x, end, x, end};
    while (end < m_box.right) {
        x = end;
        colour = NextRun(x, end, row);
        if (colour < 0 || end <= x || x >= m_box.right)
            break;
        if (colour == RUN_BLACK) {
            ++runs.n;
            runs.lastStart = x;
            runs.lastEnd = end;
        }
    }
    return runs;
}

int CSimileDetector::NextRun(int& x, int& end, int row) const
{
    const int width = m_pRunImage->GetWidth();
    int start = x;
    int stop = 0;
    int colour = m_pRunImage->GetRowRunAt(start, stop, row);
    while (stop - start < m_minRun && stop < width && stop > start) {
        start = stop;
        colour = m_pRunImage->GetRowRunAt(start, stop, row);
    }
    x = start;
    end = stop;

    // Joined across a short run of the other colour.
    for (;;) {
        // With m_minRun 3, black 10 to 20, white 20 to 22 and black 22 to 30 become one run 10 to
        // 30. The run behind the gap joins whatever its own length.
        int gapStart = end;
        int gapEnd = 0;
        const int gapColour = m_pRunImage->GetRowRunAt(gapStart, gapEnd, row);
        if (gapEnd <= gapStart)
            break;
        if (gapColour == colour)
            return -1;
        if (gapEnd - gapStart >= m_minRun)
            break;
        int nextStart = gapEnd;
        int nextEnd = 0;
        const int nextColour = m_pRunImage->GetRowRunAt(nextStart, nextEnd, row);
        if (nextEnd <= nextStart)
            break;
        if (nextColour != colour)
            return -1;
        end = nextEnd;
    }
    return colour;
}

// With a tolerance of 2, k = 1 and a previous dot 10 to 20, a row with a dot 9 to 21 and one
// stroke scores 1.0 and makes k 2. A dot 10 to 20 after it turns k to -1 and scores 1.0 again, and
// 11 to 19 then makes k -2. Once negative, k stays negative.
double CSimileDetector::ScoreDotRow(int n, int refStart, int refEnd, int start, int end, int& k) const
{
    const int T = m_dotTolerance;
    // An empty row earns the full score once the dot has narrowed for the tolerance, and nothing
    // before that.
    if (n == 0)
        return k <= -T ? 1.0 : 0.0;
    double score = n == 2 ? 0.25 : 0.0;
    const int middle = (start + end) / 2;
    if (refStart < middle && middle < refEnd)
        score += 0.25;

    // Past the tolerance a dot that stops covering its last row turns to
    // narrowing; that row is the first narrowing one.
    bool bTurned = false;
    if (k > 0 && k >= T && !(start <= refStart && end >= refEnd)) {
        k = -1;
        bTurned = true;
    }
    if (k > 0) {
        const double stay = k >= T ? 0.25 : 0.125;
        bool bNarrowed = false;
        if (start < refStart)
            score += 0.25;
        else if (start == refStart)
            score += stay;
        else
            bNarrowed = true;
        if (end > refEnd)
            score += 0.25;
        else if (end == refEnd)
            score += stay;
        else
            bNarrowed = true;
        // Narrowing before the tolerance is still scored as a widening row, so the side that drew
        // in earns nothing, but the next row is judged as narrowing.
        if (bNarrowed)
            k = -1;
        else if ((start < refStart && end >= refEnd) || (start == refStart && end > refEnd))
            ++k;
        return score;
    }

    const double stay = k <= -T ? 0.25 : 0.125;
    if (start > refStart)
        score += 0.25;
    else if (start == refStart)
        score += stay;
    if (end < refEnd)
        score += 0.25;
    else if (end == refEnd)
        score += stay;
    if (!bTurned && ((start > refStart && end <= refEnd) || (start == refStart && end < refEnd)))
        --k;
    return score;
}

// A row is scored against the references of an earlier row, which are replaced only at the end;
// storing them sooner would compare the row with itself.
void CSimileDetector::Half::AddRow(const RowRuns& runs)
{
    const int slashStart = m_bUpper ? runs.lastStart : runs.firstStart;
    const int slashEnd = m_bUpper ? runs.lastEnd : runs.firstEnd;
    const int dotStart = m_bUpper ? runs.firstStart : runs.lastStart;
    const int dotEnd = m_bUpper ? runs.firstEnd : runs.lastEnd;

    switch (m_phase) {
    case phaseTail:
        m_sum += TailRowScore(runs);
        return;
    case phaseLead:
        m_sum += LeadRowScore(runs);
        if (!SpansBox(runs) && runs.n <= 2) {
            m_phase = phaseMain;
            m_bSlashReference = true;
            m_bDotTracking = runs.n > 1;
        }
        break;
    case phaseMain:
        // The flag still describes the previous row here, so a row counts when the one before it
        // had more than one run.
        if (m_bDotTracking)
            ++m_dotRows;
        m_sum += MainRowScore(runs, slashStart, slashEnd, dotStart, dotEnd);
        // A spanning row before any dot was seen does not end the phase, so the dot can still
        // follow.
        if (SpansBox(runs) && m_bDotSeen) {
            m_phase = phaseTail;
            m_bDotTracking = false;
            m_bSlashReference = false;
        } else {
            m_bDotTracking = runs.n > 1;
        }
        break;
    }

    // The references for the next row.
    if (m_bSlashReference && runs.n > 0) {
        m_slashStart = slashStart;
        m_slashEnd = slashEnd;
    }
    if (m_bDotTracking) {
        m_dotStart = dotStart;
        m_dotEnd = dotEnd;
        m_bDotSeen = true;
    }
}

double CSimileDetector::Half::Value() const
{
    return ReachedTail() && m_dotRows >= m_detector.m_minDotRows ? m_sum : m_sum / 2;
}

double CSimileDetector::Half::LeadRowScore(const RowRuns& runs) const
{
    return runs.n == 0 ? 0.0 : runs.n <= 2 ? 1.0 : 0.25;
}

// While a dot is tracked, stroke and dot are worth half the row each. A stroke moving from 40 to
// 50 to 39 to 49 earns its full share, one standing still three quarters of it.
double CSimileDetector::Half::MainRowScore(const RowRuns& runs, int slashStart, int slashEnd, int dotStart,
                                           int dotEnd)
{
    const double p = m_bDotTracking ? 0.5 : 1.0;
    double slash = 0.0;
    if (runs.n > 0) {
        const int middle = (slashStart + slashEnd) / 2;
        if (m_slashStart < middle && middle < m_slashEnd)
            slash += 0.5;
        // The stroke leans right, so going down it moves left.
        if (slashStart < m_slashStart)
            slash += 0.25;
        else if (slashStart == m_slashStart)
            slash += 0.125;
        if (slashEnd < m_slashEnd)
            slash += 0.25;
        else if (slashEnd == m_slashEnd)
            slash += 0.125;
    }
    double score = p * slash;
    if (m_bDotTracking)
        score += p * m_detector.ScoreDotRow(runs.n, m_dotStart, m_dotEnd, dotStart, dotEnd, m_k);
    return score;
}

// An interrupted line still earns a quarter: several runs, or a single one that touches just one
// side of the box.
double CSimileDetector::Half::TailRowScore(const RowRuns& runs) const
{
    if (SpansBox(runs))
        return 1.0;
    const bool bReachesLeft = runs.firstStart <= m_detector.m_box.left;
    const bool bReachesRight = runs.firstEnd >= m_detector.m_box.right;
    return runs.n >= 2 || (runs.n == 1 && bReachesLeft != bReachesRight) ? 0.25 : 0.0;
}

bool CSimileDetector::Half::SpansBox(const RowRuns& runs) const
{
    return runs.n == 1 && runs.firstStart <= m_detector.m_box.left && runs.firstEnd >= m_detector.m_box.right;
}

} // namespace tv
