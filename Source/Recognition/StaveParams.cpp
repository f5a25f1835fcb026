/*
 * Derives a staff's working measurements, such as its height, slope, line ink and expected widths
 * and beam thickness, and answers geometric questions from them. Init fills them from the staff
 * record and keeps pointers to the record and page; AddBeamThickness then shifts the beam estimate
 * as beams are measured. Methods that need the staff, page or work buffers throw when the pointer
 * is null, and Init does not set the buffers. TrapezoidScore stands apart and rates a table of
 * values by weighted fuzzy membership.
 */
#include "Recognition/StaveParams.h"

#include "Recognition/LocExc.h"
#include "Recognition/PageBitmap.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

// Below this a trapezoid's side counts as upright.
constexpr double TRAPEZOID_MIN_SIDE = 0.00001;

// The line count of a knot, kept within what the knot can hold.
int KnotLineCount(const TStaffKnot& knot)
{
    return std::clamp<int>(knot.lineCount(), 0, STAFF_KNOT_MAX_LINES);
}

// How far the value lies in the row's trapezoid, 0 to 1.
double TrapezoidMembership(const double* row)
{
    const double v = row[trapezoidValue];
    const double lowerFoot = row[trapezoidLowerFoot];
    const double upperFoot = row[trapezoidUpperFoot];
    const double lowerShoulder = row[trapezoidLowerShoulder];
    const double upperShoulder = row[trapezoidUpperShoulder];
    // With feet at 0 and 10 and shoulders at 4 and 6, a value of 1 gives 0.25, 5 gives 1 and 8
    // gives 0.5.
    if (v < lowerFoot || v > upperFoot)
        return 0.0;
    if (v >= lowerShoulder && v <= upperShoulder)
        return 1.0;
    if (v < lowerShoulder) {
        const double side = lowerShoulder - lowerFoot;
        // A side with almost no width has no usable slope, so a value on it gets one half instead
        // of a division by nearly zero.
        return side < TRAPEZOID_MIN_SIDE ? 0.5 : (v - lowerFoot) / side;
    }
    const double side = upperFoot - upperShoulder;
    return side < TRAPEZOID_MIN_SIDE ? 0.5 : (upperFoot - v) / side;
}

} // namespace

void TRunningMean::Start(int v, int weight)
{
    count = weight;
    sum = v * weight;
    mean = v;
}

void TRunningMean::Add(int v, int weight)
{
    count += weight;
    sum += v * weight;
    // Half the count is added so that the division rounds positive sums to nearest: count 4 and
    // sum 40, plus 13 at weight 2, give (3 + 66) / 6 = 11. The new count must not be zero.
    mean = (count / 2 + sum) / count;
}

void TStaveParams::Init(const TStaffRecord* pRecord, const TPageBitmap* pPageBitmap, int nFirstWidth,
                        int nSecondWidth, int nLineInk)
{
    valid = 1;
    pStaff = pRecord;
    pPage = pPageBitmap;
    // A missing record reads as one without knots, lines or ink, so that
    // every field is written before the throw.
    static const TStaffRecord noRecord{};
    const TStaffRecord& record = pRecord != nullptr ? *pRecord : noRecord;
    const int knots = std::clamp<int>(record.knotCount(), 0, STAFF_RECORD_MAX_KNOTS);

    if (knots == 0) {
        staffHeight = 4 * nFirstWidth;
    } else {
        const TStaffKnot& middle = record.knots[knots / 2];
        const int lines = std::max(KnotLineCount(middle), 1);
        staffHeight = middle.lineY(lines - 1) - middle.lineY(0);
        // Staves of three lines or fewer are raised by two spacings, which brings a three-line
        // staff to the height of a five-line one.
        if (lines <= 3)
            staffHeight += 2 * middle.spacingHint();
    }
    flaggedWidth.Start(nFirstWidth);
    plainWidth.Start(nSecondWidth);

    const int k = record.columnInk();
    const int n = KnotLineCount(record.knots[0]);
    const int spacing = record.lineSpacing();
    int f = 0;
    int g = 0;
    // From three lines on, f and g come from the measured height, otherwise from the recorded
    // spacing. With five lines, height 80 and ink 3, h is 8, f is 5 and g is 10, about half a
    // spacing, so the beam estimate starts at 17 / 2 = 8.
    if (n >= 3) {
        const int h = (staffHeight + n) / (2 * n);
        f = (3 * std::max(k, h) + 2) / 5;
        g = (staffHeight - 1 + n) / (2 * n - 2);
    } else {
        const int h = (2 * spacing) / 5;
        f = (3 * std::max(k, h) + 2) / 5;
        g = (spacing + 1) / 2;
    }
    beamThickness.Start((f + g + 2) / 2);

    lineInk = nLineInk;
    slope = 0.0;
    if (knots >= 2 && record.leftX() < record.rightX())
        slope = double(record.knots[knots - 1].lineY(0) - record.knots[0].lineY(0)) /
                double(record.rightX() - record.leftX());
    // The check comes last so that a caller catching the exception still finds the measurements
    // filled in.
    if (pRecord == nullptr || knots < 2)
        throw CLocExc_BadStaveParamsCut();
}

void TStaveParams::Reset()
{
    *this = TStaveParams{};
}

void TStaveParams::AddBeamThickness(int t, int nBeams)
{
    // Fewer beams weigh more: one beam counts three times, two twice, three once, and four or more
    // leave the mean unchanged.
    if (nBeams < 4)
        beamThickness.Add(t, 4 - nBeams);
}

const TStaffRecord& TStaveParams::Staff() const
{
    if (pStaff == nullptr)
        throw CLocExc_BadStaveParams();
    return *pStaff;
}

const TPageBitmap& TStaveParams::Page() const
{
    if (pPage == nullptr)
        throw CLocExc_BadStaveParams();
    return *pPage;
}

int TStaveParams::GetMinBeamThickness() const
{
    const TStaffRecord& record = Staff();
    const int n = KnotLineCount(record.knots[0]);
    const int quarter = n >= 3 ? (staffHeight + 2 * n - 2) / (4 * n - 4) : (record.lineSpacing() + 2) / 4;
    // The largest of a quarter spacing, three tenths of the column ink and half the mean beam
    // thickness wins. Five lines, height 80, ink 3 and mean 8 give 5, 1 and 4, so the minimum is
    // 5.
    return std::max({quarter, (3 * record.columnInk() + 5) / 10, (beamThickness.mean + 1) / 2});
}

int TStaveParams::GetLineWeight() const
{
    const TStaffRecord& record = Staff();
    const int divisor = KnotLineCount(record.knots[0]) * record.lineSpacing();
    return divisor > 0 ? record.columnInk() * 1000 / divisor : 0;
}

void TStaveParams::ClipToPage(CRect& rect) const
{
    const TPageBitmap& page = Page();
    // Right and bottom are also limited to the last pixel, not one past it, and a rectangle wholly
    // off the page collapses onto its edge.
    const int right = std::max(page.width - 1, 0);
    const int bottom = std::max(page.height - 1, 0);
    rect.left = std::clamp<LONG>(rect.left, 0, right);
    rect.right = std::clamp<LONG>(rect.right, 0, right);
    rect.top = std::clamp<LONG>(rect.top, 0, bottom);
    rect.bottom = std::clamp<LONG>(rect.bottom, 0, bottom);
}

CPoint TStaveParams::GetOrigin() const
{
    if (pStaff == nullptr || pStaff->knotCount() < 2)
        throw CLocExc_BadStaveParamsCut();
    return CPoint(pStaff->leftX(), pStaff->knots[0].lineY(0));
}

int16_t* TStaveParams::GetWorkBuffer(int n) const
{
    if (ppBuffers == nullptr)
        throw CLocExc_BadStaveParamsTrBuf();
    // The unsigned cast turns a negative number into a huge one, so one comparison rejects both
    // ends.
    if (static_cast<unsigned>(n) >= static_cast<unsigned>(STAVE_WORK_BUFFERS))
        throw CLocExc_BadStaveParamsTrBufNum(n);
    return ppBuffers[n];
}

double TrapezoidScore(double (*pTable)[trapezoidColumns], int nRows)
{
    if (pTable == nullptr || nRows <= 0)
        return 0.0;
    double weights = 0.0;
    double weighted = 0.0;
    // The last row is left out of the sum because it receives the score. Weights 2 and 1 with
    // memberships 1 and 0.5 score 2.5 / 3, about 0.83; a table of one row scores 0.
    for (int r = 0; r < nRows - 1; ++r) {
        double* row = pTable[r];
        row[trapezoidMembership] = TrapezoidMembership(row);
        weights += row[trapezoidWeight];
        weighted += row[trapezoidWeight] * row[trapezoidMembership];
    }
    const double score = weights <= TRAPEZOID_MIN_SIDE ? 0.0 : weighted / weights;
    pTable[nRows - 1][trapezoidValue] = score;
    pTable[nRows - 1][trapezoidMembership] = score;
    return score;
}

} // namespace tv

namespace tv {

int TStaveParams::PitchAt(const CRect& rect) const
{
    TStaffKnot lines{};
    lines.x() = (rect.left + rect.right) / 2;
    GetStaffLinesAt(&lines, &Staff());
    const int n = std::clamp(lines.lineCount(), 1, STAFF_KNOT_MAX_LINES);
    const int yRow = (rect.top + rect.bottom) / 2;
    const float y = static_cast<float>(yRow);
    const float f = static_cast<float>(Staff().lineSpacing()) / 2.0f;
    const float top = static_cast<float>(lines.lineY(0));
    const float bottom = static_cast<float>(lines.lineY(n - 1));
    if (y < top - f)
        return n + static_cast<int>((top + f - y) / f) + 130;
    if (y > bottom + f)
        return 132 - n - static_cast<int>((y - bottom - f / 2.0f) / f);
    int r = 132 - n;
    float h = std::abs(y - bottom);
    for (int i = n - 1; i >= 0; --i) {
        const float line = static_cast<float>(lines.lineY(i));
        const float m = std::abs(y - line);
        if (h < m)
            break;
        // The space above line i.
        h = std::abs(y - line + f);
        r += 2;
        if (m < h)
            return r - 1;
    }
    return r;
}

void TStaveParams::HeadSizeAt(const TStaffKnot& lines, CSize& size) const
{
    size.cx = 9 * flaggedWidth.mean / 8;
    const int n = std::clamp(lines.lineCount(), 0, STAFF_KNOT_MAX_LINES);
    // The height is the rounded mean spacing less 2: five lines spanning 80 give 82 / 4 - 2 = 18.
    // A single line has no gap to measure, so the spacing hint stands in.
    size.cy = n < 2 ? lines.spacingHint() - 2 : (lines.lineY(n - 1) - lines.lineY(0) + 2) / (n - 1) - 2;
}

} // namespace tv
