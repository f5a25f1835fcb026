/*
 * Decides whether a box on a staff holds a rest, and which one. The block rest test runs first, on
 * the box nearly as given; if it declines, the box is fitted to its ink, checked for place and
 * size, and offered to the shape scorers until one accepts. The fitting steps follow black and
 * white runs in the run-length image and compare them with the staff lines, so that line ink does
 * not pass for ink of the symbol. SetStaff has to come before all of this, because the spacing,
 * the staff height and the line positions come from the copy it makes.
 */
#include "Recognition/RestClassifier.h"

#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffPosition.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// The line count the classifier reads on every knot.
constexpr int REST_STAFF_LINES = 5;

} // namespace

CRestClassifier::CRestClassifier(CLocMgrSet* pSet, CRunLengthImage* pRunImage, TStaffTable* const* ppStaffTable,
                                 TRecogPageInfo* pPageInfo, TStaffTable* pStaffTable, int16_t* pProfile)
    : m_pRunImage(pRunImage), m_pStaffTableRef(ppStaffTable), m_pStaffTable(pStaffTable), m_pPageInfo(pPageInfo),
      m_pSet(pSet), m_pProfile(pProfile)
{
}

TStaffKnot CRestClassifier::LinesAt(int x) const
{
    TStaffKnot lines{};
    lines.x() = x;
    GetStaffLinesAt(&lines, &m_staff);
    return lines;
}

bool CRestClassifier::IsOnLine(const TStaffKnot& lines, int y) const
{
    int nearest = m_staffHeight;
    for (int i = 0; i < REST_STAFF_LINES; ++i)
        nearest = std::min(nearest, std::abs(y - lines.lineY(i)));
    // With a spacing of 20 the limit is 6 rows: a row 5 away from a line counts as on it, a row 6
    // away does not.
    return nearest < 0.3 * Spacing();
}

bool CRestClassifier::SetStaff(const CRect& box, int staff)
{
    if (staff < 0 || staff > maxStaff || m_pStaffTable == nullptr)
        return false;
    // A copy, because the knots are changed below while the shared table keeps its real line
    // counts.
    m_staff = m_pStaffTable->records[staff];
    // Every test reads five lines; a staff of fewer lines goes on by its own
    // pattern instead of reading whatever the record holds past its lines.
    for (int k = 0; k < m_staff.knotCount(); ++k) {
        TStaffKnot& knot = m_staff.knots[k];
        // The unchanged knot supplies the pattern while the new line positions are written. A knot
        // without lines has no pattern, so its positions stay as they are.
        const TStaffKnot own = knot;
        if (own.lineCount() >= 1)
            for (int j = own.lineCount(); j < REST_STAFF_LINES; ++j)
                knot.lineY(j) = StaffLineY(own, j);
        knot.lineCount() = REST_STAFF_LINES;
        knot.spacingHint() = 0;
    }
    m_height = box.Height();
    m_width = box.Width();
    // Four gaps between five lines plus the column ink: spacing 20 and ink 3 give 83. The fitting
    // steps also use this as their search limit.
    m_staffHeight = m_staff.columnInk() + 4 * Spacing();
    return true;
}

bool CRestClassifier::PassesSizeGates() const
{
    const int s = Spacing();
    // With spacing 20 and staff height 83, heights of 21 to 82 and widths of 11 to 82 pass.
    return m_height < m_staffHeight && m_width < m_staffHeight && m_height > s && m_width > 0.5 * s;
}

bool CRestClassifier::Classify(CRect& box, int staff, int* code, int* confidence)
{
    *code = 0;
    *confidence = 0;
    // The work is done on a copy, so the caller's box changes only when a scorer accepts. A block
    // rest leaves it as given, with confidence 0.
    CRect B = box;
    if (!SetStaff(B, staff))
        return false;
    if (IsBlockRest(B)) {
        *code = m_hangs != 0 ? restCodeHanging : restCodeSitting;
        return true;
    }
    WidenAcrossSpaces(B);
    // The second pass fits the rows again over the columns the first one added, which can bring in
    // ink above or below the earlier box.
    WidenAcrossSpaces(B);
    TrimLineColumns(B);
    B.right += 1;
    // Measures the fitted box; otherwise the size gates below would judge the original one.
    SetStaff(B, staff);
    const int s = Spacing();
    const TStaffKnot lines = LinesAt((B.left + B.right) / 2);
    if (B.bottom < lines.lineY(0) - 4 * s || B.top > lines.lineY(REST_STAFF_LINES - 1) + 4 * s)
        return false;
    if (!PassesSizeGates())
        return false;
    struct TScorer {
        bool (CRestClassifier::*score)(CRect&, int*);
        int code;
    };
    // The order matters, since the first scorer to accept decides the code and the later ones are
    // not asked.
    static constexpr TScorer scorers[] = {
        {&CRestClassifier::ScoreOneHook, restCodeOneHook},
        {&CRestClassifier::ScoreTwoHooks, restCodeTwoHooks},
        {&CRestClassifier::ScoreThreeHooks, restCodeThreeHooks},
        {&CRestClassifier::ScoreQuarterRest, restCodeQuarter},
    };
    for (const TScorer& scorer : scorers)
        if ((this->*scorer.score)(B, confidence)) {
            box = B;
            *code = scorer.code;
            return true;
        }
    return false;
}

bool CRestClassifier::IsBlockRest(CRect& B)
{
    m_hangs = 0;
    m_sits = 0;
    const int s = Spacing();
    const int c = m_staff.columnInk();
    if (B.Height() > 5 * s)
        return false;
    const TStaffKnot lines = LinesAt((B.left + B.right) / 2);
    const int cy = (B.top + B.bottom) / 2;
    const int l = static_cast<int>(0.5 * s);
    // The slack at the line grows with the column ink. Ink 4 gives 0, so the block's centre must
    // lie at least one row past the line; ink 10 gives -1, so a centre exactly on the line passes
    // too. With spacing 20 the centre may be up to 9 rows away.
    const int m = -((c / 5 + 2) / 4);
    if (m < cy - lines.lineY(1) && cy - lines.lineY(1) < l)
        m_hangs = 1;
    if (m < lines.lineY(2) - cy && lines.lineY(2) - cy < l)
        m_sits = 1;

    // Widened over the columns the block goes on through.
    while (B.Height() > 0) {
        // For a box 12 high a black run of 11 carries on and one of 10 stops. The wider right edge
        // stays in the box even if the answer is no, and the later fitting starts from it.
        const TRun run = ColumnRun(B.right, cy);
        if (!run.black || double(run.Length()) / B.Height() <= 0.85)
            break;
        ++B.right;
    }

    if (m_hangs == 0 && m_sits == 0) {
        // Outside the staff: a ledger line above or below the block.
        const double reach = 0.5 * s + B.Width();
        for (int i = -static_cast<int>(0.2 * s); i < 0.2 * s; ++i) {
            // The row's run must outreach the block by more than half a spacing: with spacing 20
            // and a block 30 wide, it has to be longer than 40. Such a line above means hanging,
            // below means sitting, and both together rule the rest out.
            const TRun above = RowRun(B.left, B.top - i);
            if (above.black && above.Length() > reach)
                m_hangs = 1;
            const TRun below = RowRun(B.left, B.bottom + i);
            if (below.black && below.Length() > reach)
                m_sits = 1;
        }
        if (m_hangs != 0 && m_sits != 0)
            return false;
    }

    const int h = B.Height();
    const int w = B.Width();
    if (h <= 0 || w <= 0 || s <= 0)
        return false;
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    TShortRect rect;
    SetShortRect(rect, B.left, B.top, B.right, B.bottom);
    m_pRunImage->GetRowProfile(rect, nMin, nMax, nMean, m_pProfile, m_pRunImage->m_pRowData);
    long black = 0;
    if (nMax > 0)
        for (int i = 0; i < h; ++i)
            black += m_pProfile[i];
    m_blockHeight = double(h) / s;
    m_blockWidth = double(w) / s;
    m_blockDensity = double(black) / (double(w) * h);
    // Height 0.6, width 1.4 and density 0.95 give (0.95 + 0.90 + 0.95) / 3, about 0.93. One value
    // outside its bounds adds nothing and caps the score at 2/3, so all three must lie inside to
    // pass 0.85.
    const TRestFuzzyEntry entries[] = {
        {m_blockHeight, 0.44, 0.91, 0.65},
        {m_blockWidth, 0.923, 1.96, 1.5},
        {m_blockDensity, 0.89, 1.01, 1.0},
    };
    m_blockScore = RestFuzzyScore(entries, 3);
    return m_blockScore > 0.85 && (m_hangs != 0 || m_sits != 0);
}

void CRestClassifier::FitRows(CRect& B, int x1, int x2) const
{
    const TStaffKnot lines = LinesAt((B.left + B.right) / 2);
    const auto coversSpan = [&](const TRun& run) { return run.start <= x1 && run.end >= x2; };
    const auto coversBox = [&](const TRun& run) { return run.start <= B.left && run.end >= B.right; };

    int bottom = B.top;
    // Drops rows from the bottom that are white or staff line right across. A row broken by a
    // little ink goes too if the row above it is such a row over the whole box. If no row is kept,
    // the box collapses to its top and grows again below.
    for (int r = B.bottom; r > B.top; --r) {
        const TRun run = RowRun(x1, r);
        bool bDrop = false;
        if (coversSpan(run)) {
            bDrop = !run.black || IsOnLine(lines, r);
        } else {
            const TRun above = RowRun(x1, r - 1);
            bDrop = coversBox(above) && (!above.black || IsOnLine(lines, r));
        }
        if (!bDrop) {
            bottom = r;
            break;
        }
    }
    int top = bottom;
    for (int r = B.top; r < bottom; ++r) {
        const TRun run = RowRun(x1, r);
        bool bDrop = false;
        if (!coversBox(run)) {
            const TRun below = RowRun(x1, r + 1);
            bDrop = coversSpan(below) && (!below.black || IsOnLine(lines, r));
        } else {
            bDrop = !run.black || IsOnLine(lines, r);
        }
        if (!bDrop) {
            top = r;
            break;
        }
    }
    // Grows back over rows with a break between x1 and x2, up to a staff height. A row of one
    // colour across the span ends the growth, whether white or black.
    while (bottom + 1 <= top + m_staffHeight && !coversSpan(RowRun(x1, bottom + 1)))
        ++bottom;
    // So far this was the last row kept; from here on it is one past it.
    ++bottom;
    while (top - 1 > bottom - m_staffHeight && !coversSpan(RowRun(x1, top - 1)))
        --top;
    B.top = top;
    B.bottom = bottom;
}

void CRestClassifier::WidenToWhiteColumns(CRect& B, int y1, int y2) const
{
    // A band the box does not reach comes in empty or reversed and must not move the edges.
    if (y1 >= y2)
        return;
    const auto isWhiteColumn = [&](int x) {
        const TRun run = ColumnRun(x, y1);
        return !run.black && run.start <= y1 && run.end >= y2;
    };
    // Both limits count from the left edge as it was on entry. If no white column turns up, the
    // edge stops at its limit, and a box already wider than that is not widened to the right.
    const int limitRight = B.left + m_staffHeight;
    const int limitLeft = B.left - m_staffHeight;
    int x = B.right;
    while (x < limitRight && !isWhiteColumn(x))
        ++x;
    B.right = x;
    x = B.left;
    while (x > limitLeft && !isWhiteColumn(x))
        --x;
    B.left = x;
}

void CRestClassifier::WidenAcrossSpaces(CRect& B) const
{
    FitRows(B, B.left, B.right);
    const TStaffKnot lines = LinesAt((B.left + B.right) / 2);
    const int e = static_cast<int>(0.3 * Spacing());
    const int first = lines.lineY(0);
    const int last = lines.lineY(REST_STAFF_LINES - 1);
    if (B.bottom <= first - e || B.top >= last + e) {
        WidenToWhiteColumns(B, B.top, B.bottom);
    } else {
        // Rows within e of a line take no part: the line is black across.
        if (B.top < first)
            WidenToWhiteColumns(B, B.top, first - e);
        // With lines at 100 and 120 and e at 6, the band runs from 106 to 114, cut to the box.
        // Each call starts from the edges the previous one left, so the box keeps the widest reach
        // found.
        for (int i = 0; i + 1 < REST_STAFF_LINES; ++i)
            WidenToWhiteColumns(B, std::max(lines.lineY(i) + e, static_cast<int>(B.top)),
                                std::min(lines.lineY(i + 1) - e, static_cast<int>(B.bottom)));
        if (last < B.bottom)
            WidenToWhiteColumns(B, last + e, B.bottom);
    }
    // The left search stops on the white column itself, so the box starts one further in. The
    // right edge is exclusive and can stay on its white column.
    B.left += 1;
}

void CRestClassifier::TrimLineColumns(CRect& B) const
{
    const TStaffKnot lines = LinesAt((B.left + B.right) / 2);
    const int a = static_cast<int>(0.35 * Spacing());
    const auto isEmpty = [&](int x) {
        for (int y = B.top; y < B.bottom;) {
            const TRun run = ColumnRun(x, y);
            const int start = std::max(run.start, static_cast<int>(B.top));
            const int end = std::min(run.end, static_cast<int>(B.bottom));
            // A run that does not get past y would keep the loop here for good, so the column
            // counts as empty.
            if (end <= y)
                return true;
            if (run.black) {
                // More than 10 black rows in one run count as ink of the symbol even on a staff
                // line.
                if (end - start > 10)
                    return false;
                bool bOnLine = false;
                // With spacing 10 the margin is 3, so for a line at 100 the run must lie within
                // rows 97 to 103.
                for (int i = 0; i < REST_STAFF_LINES && !bOnLine; ++i)
                    bOnLine = start >= lines.lineY(i) - a && end - 1 <= lines.lineY(i) + a;
                if (!bOnLine)
                    return false;
            }
            y = end;
        }
        return true;
    };
    // Only outer columns go; the first one with ink off the lines ends the trimming on its side. A
    // box holding nothing but staff lines shrinks to no width.
    while (B.left < B.right && isEmpty(B.left))
        ++B.left;
    while (B.right > B.left && isEmpty(B.right - 1))
        --B.right;
}

} // namespace tv
