/*
 * Searches a box beside a staff for whole notes and keeps the found heads with their staff
 * position codes. FindWholeNotes copies the staff's record, cuts the box into slices and gives
 * each to VerifyHead, which fits a box to the ink and has Classify judge it; a hit makes
 * LookAround try the places beside it. Classify leaves its measurements in members that later
 * tests read, so the search for a staff line through the head must come first, then the hole, then
 * the position, size, moment and ledger tests. Accepted heads gather in two parallel arrays, which
 * ConfirmByNet thins out at the end. Their running mean width in turn serves as the start width
 * for later boxes that are too narrow.
 */
#include "Recognition/WholeNoteFinder.h"

#include "Recognition/LedgerLines.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/NoteheadCheck.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/ShapeMoments.h"
#include "Recognition/WholeNoteSet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tv {

namespace {

// Slices are this many line spacings high.
constexpr double WHOLE_SLICE_SPACINGS = 0.9;
// LookAround's shift of a rejected neighbour box, in head widths.
constexpr double WHOLE_NEIGHBOUR_SHIFT = 0.7;
// The crossing count of a black run inside the hole.
constexpr int WHOLE_CROSSINGS_IN_HOLE = 9;

// Strictly between the two bounds.
bool WholeInside(double value, double low, double high)
{
    return value > low && value < high;
}

} // namespace

// The five lines set on the knots here last only until SetStaff overwrites the whole staff record
// with one from the table.
CWholeNoteFinder::CWholeNoteFinder(CRunLengthImage* pRunImage, TStaffTable* const* ppStaffTable,
                                   TStaffTable* pStaffTable, int16_t* pProfile, CLocMgrSet* pSet)
    : m_pRunImage(pRunImage), m_pStaffTableRef(ppStaffTable), m_pStaffTable(pStaffTable), m_pProfile(pProfile),
      m_pSet(pSet)
{
    for (TStaffKnot& knot : m_staff.knots)
        knot.lineCount() = 5;
}

// The knot is both question and answer: its x must be set before the call, which works out the
// lines at that column.
TStaffKnot CWholeNoteFinder::LinesAt(int x) const
{
    TStaffKnot lines{};
    lines.x() = x;
    GetStaffLinesAt(&lines, &m_staff);
    return lines;
}

// A full list drops the head silently, and VerifyHead still reports success. The index must stay
// below maxHeads because Classify uses the two code slots from there on for its test values.
void CWholeNoteFinder::AddHead(const CRect& box, int nCode)
{
    if (m_nHeads >= maxHeads)
        return;
    m_heads[m_nHeads] = box;
    m_codes[m_nHeads] = nCode;
    ++m_nHeads;
}

// Copies at most LOC_STEM_NOTES heads in the order found; any beyond that are left out.
void CWholeNoteFinder::FillCandidate(TWholeNoteCandidate& candidate) const
{
    candidate.count = std::min<int>(m_nHeads, LOC_STEM_NOTES);
    for (int i = 0; i < candidate.count; ++i) {
        candidate.positions[i] = m_codes[i];
        candidate.boxes[i] = m_heads[i];
    }
}

bool CWholeNoteFinder::HasCode(int nCode) const
{
    return std::find(m_codes, m_codes + m_nHeads, nCode) != m_codes + m_nHeads;
}

bool CWholeNoteFinder::FindWholeNotes(const CRect& given, int nStaff)
{
    Clear();
    if (!SetStaff(nStaff))
        return false;
    const int s = Spacing();
    CRect box = given;
    // The slice count comes from the height before the white rows are cut off, the slice height
    // from what remains. With a spacing of 20 a slice is nominally 18 rows: a box of 60 gives 3
    // slices, and after losing 6 white rows they are 54 / 3 = 18 high.
    m_nSlices = static_cast<int16_t>(box.Height() / (WHOLE_SLICE_SPACINGS * s));
    // White rows across the whole box at its top go.
    while (box.top <= box.bottom) {
        const TRun run = RowRun(box.left, box.top);
        if (run.black || run.start > box.left || run.end <= box.right)
            break;
        ++box.top;
    }
    // A box lower than 0.9 spacings yields no slice; leaving here also keeps the division below
    // from dividing by zero.
    if (m_nSlices <= 0)
        return false;
    // The division rounds down, so up to m_nSlices - 1 rows at the bottom fall in no slice: 56
    // rows in 3 slices make 18 each and leave 2 over.
    const int e = box.Height() / m_nSlices;
    for (int i = 0; i < m_nSlices; ++i) {
        CRect slice(box.left, box.top + i * e, box.right, box.top + (i + 1) * e);
        // VerifyHead moves the sides of the slice it is given, even when it rejects it. LookAround
        // therefore starts from the fitted head, and the second try below from the already altered
        // slice.
        if (VerifyHead(slice)) {
            LookAround(slice);
            continue;
        }
        if (box.Width() <= 2 || slice.IsRectEmpty() || slice.left < 0 || slice.top < 0 ||
            slice.right > m_pRunImage->GetWidth() || slice.bottom > m_pRunImage->GetHeight())
            continue;
        // Once more from just past the slice's palest column.
        TShortRect rect;
        SetShortRect(rect, slice.left, slice.top, slice.right, slice.bottom);
        int nMin = 0, nMax = 0, nMean = 0;
        m_pRunImage->GetColumnProfile(rect, nMin, nMax, nMean, m_pProfile, m_pRunImage->m_pColumnData);
        // Of equally pale columns the first one wins. The left side moves at least one column, the
        // right side stays: a minimum at index 4 moves the left side by 5.
        const int16_t* pMin = std::min_element(m_pProfile, m_pProfile + slice.Width());
        slice.left += static_cast<int>(pMin - m_pProfile) + 1;
        if (VerifyHead(slice))
            LookAround(slice);
    }
    // The net is asked only once all slices are done, so a head it drops has until then still
    // blocked its staff position for other boxes.
    ConfirmByNet();
    return m_nHeads > 0;
}

// Works on a copy of the record, so later changes to the table do not reach a running search. A
// spacing of zero or less is refused because nearly all limits here are scaled by it.
bool CWholeNoteFinder::SetStaff(int nStaff)
{
    if (nStaff < 0 || nStaff > maxStaff || m_pStaffTable == nullptr)
        return false;
    m_staff = m_pStaffTable->records[nStaff];
    return Spacing() > 0;
}

void CWholeNoteFinder::ConfirmByNet()
{
    ordivo::Ordivo* pEngine = m_pSet->GetNetEngine();
    // The index advances only when a head stays; after a removal the next head has slid into the
    // same place. Without an engine, a head whose square lies inside the page is removed.
    for (int i = 0; i < m_nHeads;) {
        const TBox square = MakeNetBoxAroundRect(XYWHFromRect(m_heads[i]), Spacing());
        // A head too near the page's edge for the net stays unasked.
        if (!m_pSet->IsInsidePage(square) ||
            (pEngine != nullptr && pEngine->RecognizeWholeNote(square).label == WHOLE_NOTE_NET_LABEL)) {
            ++i;
            continue;
        }
        // Both arrays close up by the same step, so that a box and its code keep the same index
        // and the order found is preserved.
        std::copy(m_heads + i + 1, m_heads + m_nHeads, m_heads + i);
        std::copy(m_codes + i + 1, m_codes + m_nHeads, m_codes + i);
        --m_nHeads;
    }
}

// Looks for the other heads of a cluster, whose neighbours sit to the side and about one staff
// position higher or lower. Both lower tries run whatever they find; the upper left is tried only
// after a hit at the upper right, and the result tells of that upper right try alone.
bool CWholeNoteFinder::LookAround(const CRect& head)
{
    const int W = head.Width();
    const int h = head.Height();
    const int shift = static_cast<int>(WHOLE_NEIGHBOUR_SHIFT * W);
    // Each try: the box beside the head (dx -1 left, +1 right) half a head
    // lower (dy +1) or higher, else the head itself moved 0.7 W that way.
    const auto attempt = [&](int dx, int dy) {
        CRect beside = dx < 0 ? CRect(head.left - W, head.top, head.left, head.bottom)
                              : CRect(head.right, head.top, head.right + W, head.bottom);
        beside.OffsetRect(0, dy * (h / 2));
        if (VerifyHead(beside))
            return true;
        // Starts again from the untouched head, since VerifyHead has altered the box beside it.
        // For a head 40 wide the shift is 28 columns, so this box overlaps the head and catches
        // neighbours that stand closer than a full width.
        CRect moved = head;
        moved.OffsetRect(dx * shift, dy * (h / 2));
        return VerifyHead(moved);
    };
    attempt(-1, 1);
    attempt(1, 1);
    if (!attempt(1, -1))
        return false;
    attempt(-1, -1);
    return true;
}

// Fits the box to the ink and adds it to the list if Classify accepts it. The order matters:
// RefineSides reads the middle row, which the row steps move, and TrimRows measures against the
// width, which the side steps change, so both are run twice around ExtendRows. The caller's box
// stays altered after a failure too.
bool CWholeNoteFinder::VerifyHead(CRect& box)
{
    const double s = Spacing();
    if (s <= 0)
        return false;
    // A box too narrow for a head is widened to the right before fitting. With a spacing of 20, a
    // box 22 wide (1.1 spacings) becomes 40 wide, or as wide as the mean of the heads accepted so
    // far.
    if (box.Width() / s < 1.3)
        box.right = box.left + (m_nAccepted > 0 ? static_cast<int>(m_meanWidth) : static_cast<int>(2 * s));
    TrimRows(box);
    RefineSides(box);
    TrimRows(box);
    ExtendRows(box);
    RefineSides(box);
    // The size limits stand before Classify so that a box that has collapsed in the fitting is
    // never measured.
    if (box.Height() <= 0.5 * s || box.Width() <= 0.5 * s || !Classify(box))
        return false;
    AddHead(box, GetTestCode());
    return true;
}

// Cuts off rows at the top and bottom that are white over more than half the width from one side.
// The last qualifying row decides, not the first gap: if rows 0, 1 and 4 qualify, five rows go,
// including rows 2 and 3. The right side is consulted only when the left finds nothing.
void CWholeNoteFinder::TrimRows(CRect& box) const
{
    // Whether the row's white run from the left (or the right) side
    // reaches over half the box.
    const auto qualifies = [&](int row, bool bFromLeft) {
        const TRun run = RowRun(bFromLeft ? box.left : box.right, row);
        return !run.black && (bFromLeft ? run.end - box.left : box.right - run.start) > 0.5 * box.Width();
    };
    // 1 + the last of the first half rows (counted by row(i)) that
    // qualifies from the left, else from the right; 0 when none does.
    const auto trim = [&](auto row) {
        const int half = box.Height() / 2;
        for (const bool bFromLeft : {true, false}) {
            int n = 0;
            for (int i = 0; i < half; ++i)
                if (qualifies(row(i), bFromLeft))
                    n = i + 1;
            if (n > 0)
                return n;
        }
        return 0;
    };
    box.top += trim([&](int i) { return box.top + i; });
    // Uses the height left after the top was trimmed: of 20 rows with 5 gone at the top, at most
    // 15 / 2 = 7 can go here.
    box.bottom -= trim([&](int j) { return box.bottom - j; });
}

// Moves the two sides to the ends of the ink along the middle row, judging each column by its run
// through that row. Each side first walks outwards while the runs shrink or stay, then inwards
// past white and thin columns such as those of a staff line.
void CWholeNoteFinder::RefineSides(CRect& box) const
{
    const int mid = (box.top + box.bottom) / 2;
    const double s = Spacing();
    // The growth per column that counts as steep, never under 2 pixels so that small staves do not
    // react to single-pixel jitter.
    const double t = std::max(0.1 * s, 2.0);
    const auto run = [&](int x) { return ColumnRun(x, mid); };
    const auto len = [&](int x) { return ColumnRun(x, mid).Length(); };
    const int pageWidth = m_pRunImage->GetWidth();

    // Left, outwards while the column runs through the middle do not grow.
    int prev = box.Width();
    while (box.left > 0) {
        const TRun r = run(box.left);
        if (!r.black || r.Length() > prev)
            break;
        // After an equal run the walk goes on only if the next column is shorter. That length
        // becomes the limit, which the next pass meets as equal again, so from then on the runs
        // must keep shrinking. Lengths 12, 10, 10, 8, 8 stop at the first 8, the start of a level
        // stretch.
        if (r.Length() == prev) {
            if (len(box.left - 1) >= prev)
                break;
            prev = len(box.left - 1);
        } else {
            prev = r.Length();
        }
        --box.left;
    }
    // Left, inwards past white columns and past thin ones that do not
    // open into a steeply growing side.
    while (!run(box.left).black && box.left < box.right)
        ++box.left;
    const int thin = static_cast<int>(std::ceil(0.4 * s));
    while (len(box.left) <= thin && box.left <= box.right) {
        // Two steep steps in a row mark the head's own edge, where even a thin column belongs to
        // the ring. With a spacing of 20, thin means up to 8 and steep more than 2: lengths 3, 6,
        // 9 stop at the 3.
        if (len(box.left + 1) > len(box.left) + t && len(box.left + 2) > len(box.left + 1) + t)
            break;
        ++box.left;
    }

    // Right, outwards over the columns of the box's rows; equal short runs
    // (a staff line) are followed at most three columns.
    prev = box.Height();
    int k = 0;
    while (box.right + 1 < pageWidth) {
        TRun r = run(box.right + 1);
        // Only ink within the box's rows counts on this side, so a stroke running on above or
        // below does not make the column look longer.
        r.start = std::max(r.start, int(box.top));
        r.end = std::min(r.end, int(box.bottom));
        const int n = std::max(r.Length(), 0);
        if (!r.black || n > prev)
            break;
        if (n != prev || n >= 0.5 * s) {
            ++box.right;
            prev = n;
            k = 0;
            continue;
        }
        // The fourth short step in a row takes back the three before it. From 100 the side has
        // come to 103, goes to 99 here, and the increment after the loop makes it 100 again.
        if (++k > 3) {
            box.right -= k;
            break;
        }
        if (len(box.right + 2) > prev)
            break;
        // The length of the column after next becomes the limit, so the next pass usually meets it
        // as equal and keeps counting the short steps.
        prev = len(box.right + 2);
        ++box.right;
    }
    ++box.right;
    while (!run(box.right).black && box.right > box.left)
        --box.right;
    // Right, inwards past thin columns.
    while (len(box.right) < 0.4 * s && box.right >= box.left) {
        if (len(box.right - 1) > len(box.right) + t && len(box.right - 2) > len(box.right - 1) + t)
            break;
        --box.right;
    }
}

// Grows a box lower than one spacing, as when a slice has cut through the hole, until it takes in
// the ring. Only runs strictly between the sides are followed, so white that leaks out past the
// head ends the growth.
void CWholeNoteFinder::ExtendRows(CRect& box) const
{
    const int s = Spacing();
    if (box.Height() / s >= 1)
        return;
    // Whether the run lies strictly between the box's sides.
    const auto inside = [&](const TRun& r) { return r.start > box.left && r.end < box.right; };
    // Bottom: the hole's white rows, then the ring's black rows under them.
    int x = (box.left + box.right) / 2;
    TRun r = RowRun(x, box.bottom);
    if (!r.black && inside(r) && r.Length() > 0) {
        while (!r.black && inside(r) && r.Length() > 0) {
            ++box.bottom;
            // The column follows the middle of each run, which keeps it inside a slanted hole.
            x = (r.start + r.end) / 2;
            r = RowRun(x, box.bottom);
        }
        r = RowRun(x, box.bottom + 1);
        while (r.black && inside(r) && r.Length() > 0) {
            ++box.bottom;
            x = (r.start + r.end) / 2;
            r = RowRun(x, box.bottom + 1);
        }
    }
    if (box.Height() / s >= 1)
        return;
    // Top: the hole's white rows.
    x = (box.left + box.right) / 2;
    r = RowRun(x, box.top);
    while (!r.black && inside(r) && r.Length() > 0) {
        --box.top;
        x = (r.start + r.end) / 2;
        r = RowRun(x, box.top);
    }
}

// Runs the tests in turn and gives up at the first failure. Width, height and other measurements
// are overwritten even for a rejected box; m_result becomes 1 and the means change only when
// everything has passed.
bool CWholeNoteFinder::Classify(const CRect& box)
{
    m_result = 0;
    m_width = static_cast<int16_t>(box.Width());
    m_height = static_cast<int16_t>(box.Height());
    // Must come before the rest: the hole, the position code, the crossings and the limits all
    // depend on whether a line runs through the head.
    FindLineThrough(box);
    // Every inner row holds ink.
    if (box.left < 0 || box.right > m_pRunImage->GetWidth() || box.top + 1 < 0 ||
        box.bottom - 1 > m_pRunImage->GetHeight() || box.Width() <= 0 || box.Height() <= 2)
        return false;
    TShortRect inner;
    // The top and bottom rows are left out, as the fitting may leave them without ink; a blank row
    // further in means the box does not hold one connected ring.
    SetShortRect(inner, box.left, box.top + 1, box.right, box.bottom - 1);
    int nMin = 0, nMax = 0, nMean = 0;
    m_pRunImage->GetRowProfile(inner, nMin, nMax, nMean, nullptr, m_pRunImage->m_pRowData);
    if (nMin == 0)
        return false;
    if (!MeasureHole(box))
        return false;
    const int code = StaffPositionCode(box);
    // One head per staff position: this also turns away a neighbour try that has drifted back onto
    // a head already found.
    if (HasCode(code))
        return false;
    const int crossings = CountCrossings(box);
    // These two slots past the end of the list hold the values of the latest test and are not part
    // of the found heads.
    m_codes[maxHeads] = code;
    m_codes[maxHeads + 1] = crossings;
    if (!PassesSizeTests(box, code, crossings))
        return false;
    CShapeMoments moments(m_pRunImage);
    moments.Compute(box);
    m_moment1 = moments.Phi1();
    m_moment2 = moments.Phi2();
    if (!PassesMomentTests() || !CheckLedgers(box, code))
        return false;
    const double n = m_nAccepted;
    // Running mean without a stored sum: two heads of mean 40 and a new one of 46 give 40 * 2 / 3
    // + 46 / 3 = 42. A head that ConfirmByNet drops later stays counted.
    m_meanHeight = m_meanHeight * n / (n + 1) + box.Height() / (n + 1);
    m_meanWidth = m_meanWidth * n / (n + 1) + box.Width() / (n + 1);
    ++m_nAccepted;
    m_result = 1;
    return true;
}

bool CWholeNoteFinder::PassesSizeTests(const CRect& box, int nCode, int nCrossings) const
{
    const double s = Spacing();
    const double width = box.Width() / s;
    return nCode >= 117 && nCode <= 145 && nCrossings < 3 && WholeInside(m_holeHeight / s, 0.49, 1.01) &&
           (m_bOnLine != 0 || m_meanHoleWidth > 3) && m_holeRise < 0.4 && WholeInside(m_holeWidth / s, 0.24, 0.91) &&
           WholeInside(width, m_bOnLine != 0 ? 1.29 : 1.32, 2.51) && WholeInside(box.Height() / s, 0.49, 1.51);
}

bool CWholeNoteFinder::PassesMomentTests() const
{
    if (m_bOnLine == 0)
        return WholeInside(m_moment1, 0.31, 0.422) && WholeInside(m_moment2, 0.02, 0.236);
    // The line through the head stretches the ink sideways: engraved heads
    // on a line read up to about 0.21.
    return WholeInside(m_moment1, 0.24, 0.37) && WholeInside(m_moment2, 0.06, 0.23);
}

// Looks for a staff line through the middle part of the box, going outwards from the middle row,
// upwards first, within a quarter of the height. A row counts only when a single black run spans
// the full width. An m_lineY of 0 means none was found.
void CWholeNoteFinder::FindLineThrough(const CRect& box)
{
    m_bOnLine = 0;
    m_lineY = 0;
    const int my = (box.top + box.bottom) / 2;
    const auto covers = [&](int row) {
        const TRun r = RowRun(box.left, row);
        return r.black && r.start <= box.left && r.end >= box.right;
    };
    for (int i = 0; i < box.Height() / 4 && m_lineY == 0; ++i)
        for (const int dir : {-1, 1}) {
            const int row = my + dir * i;
            if (!covers(row))
                continue;
            // The first covering row is the line's edge nearest the middle:
            // move outwards by half the covering rows from it. The middle
            // row itself stays.
            int n = 1;
            while (i > 0 && covers(row + dir * n))
                ++n;
            // With the middle at 50 and covering rows 52 to 55, the search hits 52, counts n = 4
            // and sets 52 + 2 = 54.
            m_lineY = i > 0 ? row + dir * (n / 2) : row;
            break;
        }
    // The line must lie at least as near the middle as the nearer edge. In a box from 40 to 60 a
    // line at 54 passes (4 against 6), one at 56 does not (6 against 4); m_lineY keeps its value
    // either way.
    if (m_lineY != 0 && std::abs(m_lineY - my) <= std::min(box.bottom - m_lineY, m_lineY - box.top))
        m_bOnLine = 1;
}

bool CWholeNoteFinder::MeasureHole(const CRect& box)
{
    m_holeWidth = 0;
    m_holeHeight = 0;
    m_holeRise = 0;
    if (m_bOnLine != 0)
        return MeasureHoleOnLine(box);
    int width = 0;
    int mean = 0;
    MeasureHoleWidth(box, width, mean);
    m_holeWidth = static_cast<int16_t>(width);
    m_meanHoleWidth = mean;
    int height = 0;
    MeasureHolePart(box, height, m_holeRise);
    m_holeHeight = static_cast<int16_t>(height);
    // A broad white run just inside the top or bottom means the ring is missing there, so the
    // white is no closed hole.
    if (IsOpenAt(box, box.top + 1) || IsOpenAt(box, box.bottom - 1)) {
        m_holeWidth = -1;
        return false;
    }
    return true;
}

// The run must end inside both sides and cover more than 0.4 of the width: over 16 columns in a
// box 40 wide.
bool CWholeNoteFinder::IsOpenAt(const CRect& box, int y) const
{
    const TRun r = RowRun((box.left + box.right) / 2, y);
    return !r.black && r.start > box.left && r.end < box.right && r.Length() > 0.4 * box.Width();
}

// Takes the hole's width as the longest white run through the middle column over the hole's rows,
// and also gives the mean.
void CWholeNoteFinder::MeasureHoleWidth(const CRect& box, int& nWidth, int& nMean) const
{
    nWidth = 0;
    nMean = 0;
    const int x = (box.left + box.right) / 2;
    const int mid = (box.top + box.bottom) / 2;
    // The hole's rows: the union of the column runs through the middle row
    // from the middle column rightwards, until a column's run lies
    // strictly inside what the union covers.
    const auto clipped = [&](int c) {
        TRun r = ColumnRun(c, mid);
        r.start = std::max(r.start, int(box.top) + 1);
        r.end = std::min(r.end, int(box.bottom) - 1);
        // A run that misses the inner rows counts as the full height of the box, which opens the
        // union to all rows.
        if (r.end <= r.start) {
            r.start = box.top;
            r.end = box.bottom;
        }
        return r;
    };
    TRun first = clipped(x);
    int f = first.start;
    int e = first.end;
    for (int c = x + 1; c < box.right; ++c) {
        const TRun r = clipped(c);
        if (r.start > f && r.end < e)
            break;
        f = std::min(f, r.start);
        e = std::max(e, r.end);
    }
    if (e <= f)
        return;
    int sum = 0;
    int thinSides = 0;
    for (int row = f; row < e; ++row) {
        const TRun r = RowRun(x, row);
        if (r.black)
            continue;
        nWidth = std::max(nWidth, r.Length());
        sum += r.Length();
        const TRun side = RowRun(r.start - 1, row);
        if (side.black && side.Length() < 5)
            ++thinSides;
    }
    // Black rows count as zero: white runs of 10, 12 and 8 in a union of 5 rows give a mean of 6.
    nMean = sum / (e - f);
    // A ring whose left side is thin on many rows is a half note's.
    if (thinSides > 5)
        nWidth = 0;
}

// Measures the hole's greatest height over the columns of its first white row at or below the
// middle. dRise is the share of those columns whose top lies higher than the one before, so it
// grows with the slant: 6 rises in 20 columns give 0.3. With no white row both stay 0, a height
// that the callers' tests reject.
void CWholeNoteFinder::MeasureHolePart(const CRect& box, int& nHeight, double& dRise) const
{
    nHeight = 0;
    dRise = 0;
    const int x = (box.left + box.right) / 2;
    int row = (box.top + box.bottom) / 2;
    TRun hole{.start = 0, .end = 0, .black = true};
    for (; row < box.bottom; ++row) {
        hole = RowRun(x, row);
        if (!hole.black)
            break;
    }
    if (hole.black || row >= box.bottom)
        return;
    int rising = 0;
    int previousStart = 0;
    for (int j = hole.start; j < hole.end; ++j) {
        TRun r = ColumnRun(j, row);
        r.start = std::max(r.start, int(box.top));
        r.end = std::min(r.end, int(box.bottom));
        nHeight = std::max(nHeight, r.Length());
        if (j > hole.start && r.start < previousStart)
            ++rising;
        previousStart = r.start;
    }
    dRise = hole.Length() > 0 ? double(rising) / hole.Length() : 1.0;
}

// Measures a hole that a staff line cuts in two. From the middle column outwards, right before
// left, it seeks a column where the line is thin, then measures the white above and below as
// separate parts, which may come from different columns.
bool CWholeNoteFinder::MeasureHoleOnLine(const CRect& box)
{
    const double s = Spacing();
    const int w = m_staff.columnInk();
    // The thickest run still taken for the line: a column ink of 40 allows 10 pixels, smaller
    // values at least 9.
    const int maxLine = std::max(9, w / 5 + 2);
    const int cx = (box.left + box.right) / 2;
    CRect columns = box;
    bool bUpper = false;
    bool bLower = false;
    double riseUpper = 0;
    double riseLower = 0;
    int lineThickness = 0;
    // One part of the hole over the white run, its columns those of the
    // box as they are now; false rejects.
    const auto takePart = [&](const TRun& white, double& dRise) {
        const CRect part(columns.left, white.start, columns.right, white.end);
        int width = 0;
        int mean = 0;
        MeasureHoleWidth(part, width, mean);
        m_meanHoleWidth = mean;
        m_holeWidth = static_cast<int16_t>(std::max<int>(m_holeWidth, width));
        int height = 0;
        MeasureHolePart(part, height, dRise);
        if (height < 0.3 * s)
            dRise = 0;
        // A part that is missing or higher than 0.8 spacings (over 16 at a spacing of 20) rejects
        // the whole head, since half a hole cannot be that high.
        if (height == 0 || height > 0.8 * s) {
            m_holeHeight = 0;
            return false;
        }
        m_holeHeight = static_cast<int16_t>(m_holeHeight + height);
        return true;
    };
    // The columns become symmetric about c, the far side moving in.
    const auto narrowAbout = [&](int c) {
        // The part measurements start from the middle column of their box, so centring the columns
        // on c makes the other part be measured there. Columns 100 to 140 about 125 become 110 to
        // 140. This also shortens the outer loop.
        const int d = std::min(c - columns.left, columns.right - c);
        columns.left = c - d;
        columns.right = c + d;
    };
    for (int n = 0; cx + n < columns.right && !(bUpper && bLower); ++n) {
        for (const bool bRightHand : {true, false}) {
            if (bUpper && bLower)
                break;
            const int c = bRightHand ? cx + n : cx - 1 - n;
            TRun line = ColumnRun(c, m_lineY);
            if (bRightHand && !line.black) {
                // On the right the line may have drifted off m_lineY; the black run just below the
                // white one is tried first, then the one above.
                const TRun below = ColumnRun(c, line.end);
                line = below.black ? below : ColumnRun(c, line.start - 1);
            }
            if (!line.black || line.Length() > maxLine || line.start <= box.top || line.end >= box.bottom)
                continue;
            lineThickness = line.Length();
            if (!bUpper) {
                const TRun white = ColumnRun(c, line.start - 1);
                if (!white.black && white.start >= box.top) {
                    bUpper = true;
                    if (!takePart(white, riseUpper))
                        return false;
                    narrowAbout(c);
                }
            }
            if (!bLower) {
                const TRun white = ColumnRun(c, line.end);
                if (!white.black && white.end <= box.bottom) {
                    bLower = true;
                    if (!takePart(white, riseLower))
                        return false;
                    narrowAbout(c);
                }
            }
        }
    }
    // The line's own thickness belongs to the hole only when both parts exist: 7 above, 4 of line
    // and 6 below make 17. If neither was found the height stays 0, and PassesSizeTests turns the
    // head down.
    if (bUpper && bLower)
        m_holeHeight = static_cast<int16_t>(m_holeHeight + lineThickness);
    m_holeRise = std::max(riseUpper, riseLower);
    return true;
}

// Counts half spacings upwards from the bottom line, then makes the result agree with m_bOnLine:
// heads on a line have even steps, heads between lines odd ones. With a spacing of 20 and the
// bottom line at 180, a middle at 141 gives 3.9, rounded to 4, the middle line.
int CWholeNoteFinder::StaffPositionCode(const CRect& box) const
{
    const TStaffKnot lines = LinesAt((box.left + box.right) / 2);
    const int n = std::clamp<int>(lines.lineCount(), 1, STAFF_KNOT_MAX_LINES);
    const double s = Spacing();
    const double my = (box.top + box.bottom) / 2;
    const double d = (lines.lineY(n - 1) - my) / (0.5 * s);
    int p = static_cast<int>(d);
    if (d - std::trunc(d) > 0.5)
        ++p;
    const bool bOdd = std::abs(p) % 2 == 1;
    if (m_bOnLine != 0 ? bOdd : !bOdd) {
        const int lineCount = std::min(n, 5);
        // Outside the staff the step goes down by one. Below it, truncation towards zero has left
        // p too high: a head on a ledger line at -1.7 gets -1, which is odd, and becomes -2.
        int corrected = p - 1;
        if (my > lines.lineY(0) - 0.5 * s && my < lines.lineY(n - 1) + 0.5 * s) {
            if (m_bOnLine != 0) {
                for (int i = 0; i < lineCount; ++i)
                    if (std::abs(my - lines.lineY(i)) < 0.5 * s) {
                        corrected = 8 - 2 * i;
                        break;
                    }
            } else {
                for (int i = 0; i + 1 < lineCount; ++i)
                    if (lines.lineY(i) < my && my < lines.lineY(i + 1)) {
                        corrected = 7 - 2 * i;
                        break;
                    }
            }
        }
        p = corrected;
    }
    return WHOLE_NOTE_BOTTOM_LINE + p;
}

// Counts the ink strokes a row meets inside the box; a ring gives two. At a spacing of 20, a run
// under 3 wide counts only if its column run is longer than 4.
int CWholeNoteFinder::CountRowCrossings(const CRect& box, int y) const
{
    const int v = static_cast<int>(0.2 * Spacing());
    int count = 0;
    for (int x = box.left; x < box.right;) {
        const TRun r = RowRun(x, y);
        if (r.black) {
            const int a = std::max(r.start, int(box.left));
            const int b = std::min(r.end, int(box.right));
            // A thin run counts only as a stroke down the column.
            if (b - a >= 3 || ColumnRun((a + b) / 2, y).Length() > v)
                ++count;
        }
        // Also stops on a run that does not advance, which would otherwise loop for ever.
        if (r.end >= box.right || r.end <= x)
            break;
        x = r.end;
    }
    return count;
}

int CWholeNoteFinder::CountMiddleCrossings(const CRect& box, int y) const
{
    const int v = static_cast<int>(0.2 * Spacing());
    const int c = (box.left + box.right) / 2;
    int count = 0;
    for (int x = box.left; x < box.right;) {
        const TRun r = RowRun(x, y);
        if (r.black) {
            const int a = std::max(r.start, int(box.left));
            const int b = std::min(r.end, int(box.right));
            // Thin runs and, on a line, the line's own stretches are no
            // crossings.
            const bool bCounts = b - a >= 3 && !(m_bOnLine != 0 && ColumnRun((a + b) / 2, y).Length() <= v);
            if (bCounts) {
                // D is the run's outer end as seen from the middle. In a box from 100 to 140, a
                // run from 112 to 116 has D = 112, which is 8 from the middle and 12 from the
                // side, so it lies in the hole. The left ring side from 100 to 108 has D = 100 and
                // is merely counted.
                const int D = a > c ? b : a;
                if (std::abs(D - c) < std::min(box.right - D, D - box.left))
                    return WHOLE_CROSSINGS_IN_HOLE;
                ++count;
            }
        }
        if (r.end >= box.right || r.end <= x)
            break;
        x = r.end;
    }
    return count;
}

// Samples the rows at a quarter, half and three quarters of the height and returns the largest
// count, stopping early once one exceeds 2, as PassesSizeTests accepts no more than that.
int CWholeNoteFinder::CountCrossings(const CRect& box) const
{
    const int mid = (box.top + box.bottom) / 2;
    const int y1 = (mid + box.top) / 2;
    const int y3 = (mid + box.bottom) / 2;
    const int n1 = CountRowCrossings(box, y1);
    if (n1 > 2)
        return n1;
    const int n2 = CountMiddleCrossings(box, mid);
    if (n2 > 2)
        return std::max(n1, n2);
    return std::max({n1, n2, CountRowCrossings(box, y3)});
}

// A head outside the staff needs exactly the ledger lines its position calls for; one too many
// rejects it as well.
bool CWholeNoteFinder::CheckLedgers(const CRect& box, int nCode)
{
    m_nLedgers = 0;
    m_nLedgersExpected = 0;
    if (nCode >= WHOLE_NOTE_BOTTOM_LINE && nCode <= WHOLE_NOTE_TOP_LINE)
        return true;
    const int k = nCode > WHOLE_NOTE_TOP_LINE ? nCode - WHOLE_NOTE_TOP_LINE : WHOLE_NOTE_BOTTOM_LINE - nCode;
    m_nLedgers = static_cast<int16_t>(CountHeadLedgerLines(*m_pRunImage, m_staff, nCode, box));
    // A ledger line comes at every second step: 2 or 3 steps beyond the outer line need one, 4 or
    // 5 need two.
    m_nLedgersExpected = static_cast<int16_t>(k / 2);
    // Just outside the staff no line is needed.
    if (k == 1)
        return true;
    return m_nLedgers > 0 && m_nLedgers == m_nLedgersExpected;
}

} // namespace tv
