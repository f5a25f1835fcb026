// Staff-level passes over the staff table: the driver that finds the
// barlines of every staff, the column ink of each staff, the vertical runs
// of a staff band, and the tests that tell barlines from other vertical
// strokes between the staves.

#include "Recognition/PageRecognizer.h"

#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Recognition/ProfileHistogram.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tv {

namespace {

// The rectangle that passes 1 and 3 profile: the staff's lines with u above
// and below, from 4 spacings left of its first knot to 2 spacings past its
// right end. Knots of three lines or fewer count one spacing higher and
// lower; pass 1 widens its ends so only when the first knot has fewer than
// four lines.
TShortRect BarlineStaffBand(const TStaffRecord& staff, int u, int width, int height, bool bColumnInkPass)
{
    const int s = staff.lineSpacing();
    const int nKnots = std::clamp(staff.knotCount(), 1, STAFF_RECORD_MAX_KNOTS);
    const TStaffKnot& first = staff.knots[0];
    const TStaffKnot& last = staff.knots[nKnots - 1];
    auto topOf = [](const TStaffKnot& knot) { return knot.lineY(0); };
    auto bottomOf = [](const TStaffKnot& knot) {
        return knot.lineY(std::clamp(knot.lineCount(), 1, STAFF_KNOT_MAX_LINES) - 1);
    };
    bool bWidenFirst = first.lineCount() <= 3;
    bool bWidenLast = last.lineCount() <= 3;
    if (bColumnInkPass) {
        bWidenFirst = first.lineCount() < 4;
        bWidenLast = bWidenFirst && last.lineCount() <= 3;
    }
    const int firstTop = topOf(first) - (bWidenFirst ? s : 0);
    const int lastTop = topOf(last) - (bWidenLast ? s : 0);
    const int firstBottom = bottomOf(first) + (bWidenFirst ? s : 0);
    const int lastBottom = bottomOf(last) + (bWidenLast ? s : 0);
    TShortRect band{};
    SetShortRect(band, std::max(first.x() - 4 * s, 0), std::max(std::min(firstTop, lastTop) - u, 0),
                 std::min(staff.rightX() + 2 * s, width), std::min(std::max(firstBottom, lastBottom) + u, height));
    return band;
}

} // namespace

int CPageRecognizer::GetBarlines()
{
    const CString text = LoadStringResource(IDS_GET_BARLINES_NO_MEMORY);
    const CString caption = LoadStringResource(IDS_RECOGNITION_ERROR);
    // Without staff finding's tables there is no staff to pass over.
    if (pStaffTable == nullptr || pBarlines == nullptr)
        return 1;
    CGlobalBlock hColumnCounts = AllocateBlock(GMEM_ZEROINIT, size_t(16) * bitmap.rowBytes);
    m_staffPass.pColumnCounts = hColumnCounts.Lock<int16_t>();
    if (m_staffPass.pColumnCounts == nullptr) {
        MessageBoxA(nullptr, text, caption, MB_ICONHAND);
        return 0;
    }
    // The block goes with this call; no pointer to it outlives it.
    struct ColumnCountsEnd {
        TStaffPassWork& work;
        ~ColumnCountsEnd()
        {
            work.pColumnCounts = nullptr;
            work.pCurrentBlock = nullptr;
        }
    } columnCountsEnd{m_staffPass};

    MeasureColumnInk();
    pStaffTable->currentRecord = nullptr;
    FindSpaceBarlines();
    AlignSpaceBarlines();
    ConfirmSystemBarlines();
    FindBarlinesOfSystems();
    FindRepeatMarks();
    FindBrackets();
    return 1;
}

void CPageRecognizer::SelectBarlineStaff(int i)
{
    pStaffTable->SetCurrent(i);
    m_staffPass.pCurrentBlock = GetBarlineBlock(pBarlines, i);
}

void CPageRecognizer::MeasureColumnInk()
{
    const int u = unit;
    const int count = std::clamp(pStaffTable->staffCount(), 0, STAFF_TABLE_MAX_STAVES);
    int16_t* pHistogram = m_staffPass.histogram;
    for (int i = 0; i < count; ++i) {
        SelectBarlineStaff(i);
        TStaffRecord& staff = pStaffTable->records[i];
        staff.columnInk() = std::max(u >> 1, 2);
        TShortRect band = BarlineStaffBand(staff, u, bitmap.width, bitmap.height, true);
        const int bandHeight = band.bottom - band.top;
        if (bandHeight >= STAFF_PASS_PROFILE_LENGTH || band.left >= band.right || bandHeight <= 0)
            continue;
        int nMin = 0;
        int nMax = 0;
        int nMean = 0;
        if (!ProfileOf(true, band, m_staffPass.pColumnCounts, nMin, nMax, nMean))
            continue;
        std::fill_n(pHistogram, bandHeight + HISTOGRAM_FIRST_BIN + 1, int16_t{0});
        const int highest = BuildHistogram(band, m_staffPass.pColumnCounts, pHistogram);
        pHistogram[HISTOGRAM_LOW_REFERENCE] = static_cast<int16_t>(staff.lineSpacing());
        pHistogram[HISTOGRAM_HIGH_REFERENCE] = static_cast<int16_t>(highest);
        const int peak = FindHistogramPeak(pHistogram);
        // A peak the band cannot hold is no black count of it: the default stays.
        if (peak > 0 && peak <= bandHeight)
            staff.columnInk() = peak;
    }
}

void CPageRecognizer::FindBarlinesOfSystems()
{
    const int count = std::clamp(pStaffTable->staffCount(), 0, STAFF_TABLE_MAX_STAVES);
    // F: the first staff of the system, D: F plus its staves examined so far.
    int F = 0;
    int D = 0;
    for (int i = 0; i < count; ++i) {
        SelectBarlineStaff(i);
        TStaffRecord& staff = pStaffTable->records[i];
        if ((staff.leftEdgeFlags() & STAFF_JOINS_ABOVE) == 0)
            F = D = i;
        if ((staff.passFlags() & STAFF_PASS_TRACED) == 0) {
            if (FindStaffBarlines(i) == 0)
                continue;
            ++D;
        }
        if (F < D && (staff.leftEdgeFlags() & STAFF_JOINS_BELOW) == 0) {
            LinkBarlines(*pStaffTable, pBarlines);
            ClassifyBarlineWidths(F, i + 1);
        }
    }
}

void CPageRecognizer::CutVerticalRuns(const int16_t* pProfile, int left, int nColumns, int nThreshold)
{
    TVerticalRunList& list = m_staffPass.runList;
    list.count = 0;
    int i = 0;
    while (i < nColumns && list.count < STAFF_PASS_MAX_RUNS) {
        if (pProfile[i] < nThreshold) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < nColumns && pProfile[i] >= nThreshold)
            ++i;
        list.runs[list.count++] = TVerticalRun{static_cast<int16_t>(left + start), static_cast<int16_t>(i - start)};
        // The column that ended the run belongs to no run.
        ++i;
    }
}

int CPageRecognizer::FindStaffBarlines(int i)
{
    const TStaffRecord& staff = pStaffTable->records[i];
    const int u = unit;
    const int s = staff.lineSpacing();
    const int k = staff.columnInk();
    TShortRect band = BarlineStaffBand(staff, u, bitmap.width, bitmap.height, false);
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    if (band.left >= band.right || band.top >= band.bottom ||
        !ProfileOf(true, band, m_staffPass.pColumnCounts, nMin, nMax, nMean))
        return 0;
    int E = 2 * k - (k >> 3);
    if (dpi > 192)
        E = std::max(E, 2 * s);
    CutVerticalRuns(m_staffPass.pColumnCounts, band.left, band.right - band.left, E);
    const TVerticalRunList& list = m_staffPass.runList;
    if (list.count == 0)
        return 0;

    TBarlineEntry* pBlock = m_staffPass.pCurrentBlock;
    // Entries past the block's last slot are classified into this and dropped.
    TBarlineEntry dropped{};
    int J = 1;
    auto slot = [&]() -> TBarlineEntry& { return J < STAFF_BARLINE_SLOTS ? pBlock[J] : dropped; };
    auto advance = [&J]() {
        if (J < STAFF_BARLINE_SLOTS)
            ++J;
    };
    const int L = staff.leftX();
    const int m = s + (k >> 3);
    int r = 0;
    // Left of the staff: entries of kind 0 that keep their rectangles.
    for (; r < list.count && list.runs[r].start <= L - ((u + 2) >> 2) - 2 * u; ++r) {
        if (list.runs[r].width >= 1000)
            continue;
        TBarlineEntry& entry = slot();
        ClassifyStaffRun(r, J, m, entry, false, false);
        entry.kind() = 0;
        advance();
    }
    // At the staff's start: the system's opening line.
    for (; r < list.count && list.runs[r].start < L + u + (u >> 1) && list.runs[r].width < 4 * u; ++r) {
        TBarlineEntry& entry = slot();
        const int kind = ClassifyStaffRun(r, J, m, entry, false, false);
        if (kind == 0)
            continue;
        if (kind != 1) {
            entry.kind() = BARLINE_STAFF_START;
            if (list.runs[r].width > 2 * u) {
                entry.left() = static_cast<int16_t>(L);
                entry.right() = static_cast<int16_t>(L + u);
            }
        }
        advance();
    }
    // Inside the staff.
    const bool bSystem = (staff.leftEdgeFlags() & (STAFF_JOINS_BELOW | STAFF_JOINS_ABOVE)) != 0;
    for (; r < list.count; ++r) {
        if (list.runs[r].width >= 4 * u)
            continue;
        // The staff's last run may go on into the neighbours its right end joins.
        const bool bLast = r == list.count - 1;
        const bool bTop = bLast && (staff.rightEndFlags() & STAFF_RIGHT_BARLINE) != 0;
        const bool bBottom = bLast && (staff.rightEndFlags() & STAFF_JOINS_BELOW) != 0;
        TBarlineEntry& entry = slot();
        const int kind =
            bSystem ? ClassifyStaffRun(r, J, m, entry, bTop, bBottom) : ClassifyLoneStaffRun(r, J, m, entry);
        if (kind != 0)
            advance();
    }
    pBlock[0].left() = static_cast<int16_t>(J);
    return list.count;
}

int CPageRecognizer::CheckColumnSurroundings(const TStaffRecord& staff, const TShortRect& rect, int /*spacing*/)
{
    const int u = unit;
    const int s = staff.lineSpacing();
    const int ink = staff.columnInk();
    const int width = bitmap.width;
    const int height = bitmap.height;
    std::vector<int16_t> profile(std::max(width, height) + 1);
    int mn = 0;
    int M = 0;
    int A = 0;
    TShortRect r = rect;
    if (!ProfileOf(true, r, profile.data(), mn, M, A))
        return 0;
    const int T = (A + 1 + M) >> 1;
    auto count = [&](int x) { return int(profile[x - r.left]); };

    // The stroke's core: the tallest column nearest the middle, widened to
    // the columns above the core threshold.
    const int middle = (r.left + r.right) >> 1;
    int peak = middle;
    for (int d = 0; d < r.right - r.left; ++d) {
        if (middle + d < r.right && count(middle + d) >= M) {
            peak = middle + d;
            break;
        }
        if (d > 0 && middle - d >= r.left && count(middle - d) >= M) {
            peak = middle - d;
            break;
        }
    }
    int i = peak;
    while (i < r.right && count(i) >= T)
        ++i;
    int n = std::min<int>(peak, r.right - 1);
    while (n > r.left && count(n) >= T)
        --n;
    const int c = (n + 1 + i) >> 1;
    const int nearRight = 2 * u + (u >> 1);
    const int nearLeft = u + (u >> 1);
    for (const int x : {n, i, c})
        if (std::abs(x - staff.rightX()) <= nearRight || std::abs(x - staff.leftX()) <= nearLeft)
            return 1;

    // The least column count of [x0, x1) over rows [y0, y1); the most with bMax.
    std::vector<int16_t> side(std::max(width, height) + 1);
    auto extreme = [&](int x0, int x1, int y0, int y1, bool bMax) {
        TShortRect band;
        SetShortRect(band, x0, y0, x1, y1);
        int low = 0;
        int high = 0;
        int mean = 0;
        if (x0 >= x1 || !ProfileOf(true, band, side.data(), low, high, mean))
            return 0;
        return bMax ? high : low;
    };
    const int bandTop = std::max(rect.top + u, 0);
    const int bandBottom = std::min(rect.bottom - u, height);
    const int mL = extreme(std::max(n - 2 * u, 0), std::max(n, 0), bandTop, bandBottom, false);
    const int mR = extreme(std::min(i, width), std::min(i + 2 * u, width), bandTop, bandBottom, false);
    const int larger = std::max(mL, mR);
    const int difference = std::abs(mL - mR);
    // Something dense on one side only: a note head beside a stem.
    if (larger > std::max(s, ink) + u && difference > (u + 1) >> 1)
        return larger < s + ((s + 2) >> 2) ? -2 : -1;
    if (difference >= std::max(u, std::min(mL, mR)) && 2 * difference > 3 * u && larger > s - difference / 4 - u)
        return 0;

    // Both halves of the stroke must stand out from even surroundings.
    const int half = (rect.top + rect.bottom) >> 1;
    auto standsOut = [&](int y0, int y1) {
        const int left = extreme(std::max(n - 4 * u, 0), std::max(n, 0), y0, y1, false);
        const int core = extreme(n, i, y0, y1, true);
        const int right = extreme(std::min(i, width), std::min(i + 4 * u, width), y0, y1, false);
        return std::abs(left - right) <= s / 2 && core > std::max(left, right) + s / 2;
    };
    if (!standsOut(rect.top, half))
        return 0;
    return standsOut(half, rect.bottom) ? 1 : 0;
}

} // namespace tv
