/*
 * Finds the numbers printed on the lines of tablature staves and hands them to the page score as
 * stems with notes. Read drives the work: the staff scan fills m_numbers with unread boxes, the
 * text engine gives each a value, split digits are joined, and the survivors are copied into
 * m_chords. OverlapsNumber and Transfer look at m_chords alone, so they have nothing to offer
 * before Read has finished. Read appends to both lists without emptying them, so Reset must come
 * between two pages.
 */
#include "Recognition/TabNumberReader.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/ShortRect.h"
#include "Recognition/LocMgr.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"
#include "Recognition/ocr/TextOcr.h"
#include "Score/Measure.h"
#include "Score/TabulatureStemChunk.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

namespace tv {

namespace {

// The duration code of a tablature stem read from the page.
constexpr int TAB_STEM_DURATION = 9;

// The casts narrow to 16 bits without a check, so page coordinates must stay within 32767.
TShortRect TabShortRect(int left, int top, int right, int bottom)
{
    return TShortRect{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                      static_cast<int16_t>(bottom)};
}

} // namespace

void CTabNumberReader::Reset()
{
    m_numbers.clear();
    m_chords.clear();
}

bool CTabNumberReader::OverlapsNumber(const CRect& rect) const
{
    for (const TTabChord& chord : m_chords)
        for (const TTabNumber& member : chord.members)
            if (OverlapsHalfOfSmaller(rect, member.rect))
                return true;
    return false;
}

void CTabNumberReader::Read(TRecogPageInfo*, TStaffTable& table, BYTE* pBarlines, CProgressInterface* pProgress)
{
    m_pStaffTable = &table;
    // Capped at the table's capacity, since the scan indexes its records by staff number.
    m_nStaffCount = std::min(table.staffCount(), STAFF_TABLE_MAX_STAVES);
    if (pProgress != nullptr)
        pProgress->BeginSubRange(3);
    ScanStaves(pBarlines, pProgress);
    if (pProgress != nullptr)
        pProgress->AdvanceStep(1);
    ReadNumbers();
    if (pProgress != nullptr)
        pProgress->AdvanceStep(1);
    // Joining must precede grouping: the chords hold copies, so a later change to m_numbers would
    // not reach them.
    JoinDigits();
    GroupChords();
    if (pProgress != nullptr) {
        pProgress->AdvanceStep(1);
        pProgress->EndSubRange();
    }
}

void CTabNumberReader::ScanStaves(BYTE* pBarlines, CProgressInterface* pProgress)
{
    if (pBarlines == nullptr)
        return;
    if (pProgress != nullptr)
        pProgress->BeginSubRange(m_nStaffCount);
    for (int c = 0; c < m_nStaffCount; ++c) {
        m_nCurrent = c;
        const TStaffRecord& staff = m_pStaffTable->records[c];
        const int nLines = staff.knots[0].lineCount();
        // The line count is tested first, so stems are collected just for staves that could be
        // tablature.
        if ((nLines == 4 || nLines == 6) && !HoldsLocatedNotes(c)) {
            const int block = std::min(CPageRecognizer::BarlineBlockOfStaff(*m_pStaffTable, c), STAFF_TABLE_MAX_STAVES - 1);
            const TBarlineEntry* pBlock = GetBarlineBlock(pBarlines, block);
            const int count = pBlock[0].SlotCount();
            // Entry 0 supplies the slot count and measures start at entry 1: a count of 4 gives
            // the pairs 1-2 and 2-3.
            for (int i = 1; i + 1 < count; ++i) {
                TStaffKnot at0{};
                TStaffKnot at1{};
                at0.x() = pBlock[i].right();
                at1.x() = pBlock[i + 1].left();
                const int x0 = at0.x();
                const int x1 = at1.x();
                GetStaffLinesAt(&at0, &staff);
                GetStaffLinesAt(&at1, &staff);
                // Mean line spacing plus one: hints of 20 and 22 give 22, and a gap between
                // barlines under 44 columns is passed over.
                const int w = (at0.spacingHint() + at1.spacingHint()) / 2 + 1;
                if (x1 - x0 < 2 * w)
                    continue;
                const int n = std::clamp(at0.lineCount(), 0, STAFF_KNOT_MAX_LINES);
                for (int j = 0; j < n; ++j) {
                    const int a = at0.lineY(j);
                    const int b = at1.lineY(j);
                    // The band takes in the line's slope: with a = 100, b = 104 and w = 22 it runs
                    // from row 89 to row 115.
                    ReadLine(CRect(x0, std::min(a, b) - w / 2, x1, std::max(a, b) + w / 2), a, j);
                }
            }
        }
        if (pProgress != nullptr) {
            pProgress->AdvanceStep(1);
            // Leaves the loop rather than the method, so the progress range opened above is still
            // closed.
            if (pProgress->IsCancelled())
                break;
        }
    }
    if (pProgress != nullptr)
        pProgress->EndSubRange();
}

// Splits the band into ink blobs by column, drops the faint ones, merges the pieces of one digit
// and stores each result unread. A band that is empty or reaches over the page's edge yields
// nothing.
void CTabNumberReader::ReadLine(const CRect& region, int y, int j)
{
    if (region.IsRectEmpty() || region.left < 0 || region.top < 0 || region.right > m_pRunImage->GetWidth() ||
        region.bottom > m_pRunImage->GetHeight())
        return;
    const int width = region.Width();
    // Half the height of the strip left out around the line, so that the line's own ink does not
    // fill every column. A band 26 rows high gives 5.
    const int m = region.Height() / 6 + 1;
    m_profileA.assign(static_cast<size_t>(width), 0);
    m_profileB.assign(static_cast<size_t>(width), 0);
    int nMin = 0;
    int nMax = 0;
    int meanA = 0;
    int meanB = 0;
    m_pRunImage->GetColumnProfile(TabShortRect(region.left, region.top, region.right, y - m), nMin, nMax, meanA,
                                  m_profileA.data(), m_pRunImage->m_pColumnData);
    m_pRunImage->GetColumnProfile(TabShortRect(region.left, y + m, region.right, region.bottom), nMin, nMax, meanB,
                                  m_profileB.data(), m_pRunImage->m_pColumnData);
    const int o = meanA + meanB;

    // Columns above the strips' summed means; a blob still open at the
    // right edge runs into the barline and is not read.
    std::vector<CRect> blobs;
    int start = -1;
    for (int x = 0; x < width; ++x) {
        const bool bInk = m_profileA[static_cast<size_t>(x)] + m_profileB[static_cast<size_t>(x)] > o;
        if (bInk && start < 0) {
            start = x;
        } else if (!bInk && start >= 0) {
            const CRect blob(region.left + start, region.top, region.left + x, region.bottom);
            std::vector<int16_t> rows(static_cast<size_t>(blob.Height()), 0);
            // meanA is only scratch here, as o has already taken its value.
            m_pRunImage->GetRowProfile(TabShortRect(blob.left, blob.top, blob.right, blob.bottom), nMin, nMax, meanA,
                                       rows.data(), m_pRunImage->m_pRowData);
            const auto empty = std::count(rows.begin(), rows.end(), int16_t{0});
            // Blobs with half their rows or more empty are dropped: of 26 rows, 12 empty ones pass
            // and 13 do not.
            if (2 * empty < static_cast<long>(rows.size()))
                blobs.push_back(blob);
            start = -1;
        }
    }
    for (size_t k = 1; k < blobs.size(); ++k) {
        CRect& previous = blobs[k - 1];
        CRect& next = blobs[k];
        // Pieces of one digit: a small gap, and together narrower than the band is high. The right
        // piece takes over the left one's start, so a third piece can still join it at the next
        // step.
        if (next.left - previous.right <= m && next.right - previous.left < region.Height()) {
            next.left = previous.left;
            previous.SetRectEmpty();
        }
    }
    for (CRect& blob : blobs) {
        if (blob.IsRectEmpty())
            continue;
        FindDigitExtent(blob);
        m_numbers.push_back(TTabNumber{blob, m_nCurrent, j, -1});
    }
}

// Looks for the edges in a box grown by half its height both ways, clipped to the page. Row k of
// the profile is page row grown.top + k.
void CTabNumberReader::FindDigitExtent(CRect& digit)
{
    const int a = digit.Height();
    CRect grown(digit.left, std::max(0, digit.top - a / 2), digit.right,
                std::min(m_pRunImage->GetHeight(), digit.bottom + a / 2));
    const int height = grown.Height();
    std::vector<int16_t> p(static_cast<size_t>(std::max(height, 0)), 0);
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    m_pRunImage->GetRowProfile(TabShortRect(grown.left, grown.top, grown.right, grown.bottom), nMin, nMax, nMean,
                               p.data(), m_pRunImage->m_pRowData);
    const auto at = [&p](int k) { return static_cast<int64_t>(p[static_cast<size_t>(k)]); };
    // Squares both the ink and the distance from the old edge plus one: ink 2 at distance 3 costs
    // 4 * 16 = 64. A white row costs 0 at any distance, and the first one met wins.
    const auto cost = [&at](int k, int distance) {
        const int64_t d = std::abs(distance) + 1;
        return at(k) * at(k) * d * d;
    };
    // Lets both scans start a third of the way from the old edge to the middle. For a box of rows
    // 89 to 115, grown to 76 to 128, g is -126, so the scans start at rows 17 and 34 of the
    // profile.
    const int g = height / 2 - 2 * grown.top;

    // Top: the cheapest row where the ink falls going up.
    int best = -1;
    int64_t bestCost = std::numeric_limits<int64_t>::max();
    for (int k = std::min((g + 2 * digit.top) / 3, height - 2); k >= 3; --k) {
        if (at(k) < at(k + 1) && at(k - 1) >= at(k)) {
            const int64_t c = cost(k, grown.top + k - digit.top);
            if (c < bestCost) {
                bestCost = c;
                best = k;
            }
        }
    }
    const int oldBottom = digit.bottom;
    // The row chosen is left outside the box; without a candidate the top just moves down one row.
    digit.top = best >= 0 ? grown.top + best + 1 : digit.top + 1;

    // Bottom: the cheapest row where it falls going down.
    best = -1;
    bestCost = std::numeric_limits<int64_t>::max();
    for (int k = std::max((g + 2 * oldBottom) / 3, 1); k <= height - 3; ++k) {
        if (at(k) < at(k - 1) && at(k + 1) >= at(k)) {
            const int64_t c = cost(k, grown.top + k - oldBottom);
            if (c < bestCost) {
                bestCost = c;
                best = k;
            }
        }
    }
    if (best >= 0)
        digit.bottom = grown.top + best;
}

bool CTabNumberReader::HoldsLocatedNotes(int nStaff) const
{
    if (nStaff >= m_pSet->GetStaveCount())
        return false;
    CLocStaveData* pData = m_pSet->GetStaveData(nStaff);
    if (pData == nullptr)
        return false;
    // allStems is read right after this call, which has to gather the stems first. Staves unknown
    // to the set answered false above and are therefore scanned.
    pData->CollectAllStems();
    return std::any_of(pData->allStems.begin(), pData->allStems.end(),
                       [](const CLocStem* pStem) { return pStem->noteCount > 0; });
}

void CTabNumberReader::ReadNumbers()
{
    if (m_numbers.empty())
        return;
    std::unique_ptr<CTextOcr> pOcr = CTextOcr::Create(m_pSet->GetNetEngine(), nullptr);
    const TOcrPageImages images = m_pSet->GetOcrPageImages();
    for (TTabNumber& number : m_numbers)
        number.value = pOcr->ReadNumber(images, number.rect);
}

void CTabNumberReader::JoinDigits()
{
    const auto dropUnread = [this] {
        std::erase_if(m_numbers, [](const TTabNumber& number) { return number.value < 0; });
    };
    // Unread boxes go first, so that one lying between two digits cannot keep them from being
    // neighbours in the list.
    dropUnread();
    // Only a leading 1 takes the digit after it: 12, never 21.
    for (size_t k = 1; k < m_numbers.size(); ++k) {
        TTabNumber& previous = m_numbers[k - 1];
        TTabNumber& next = m_numbers[k];
        // A 1 at columns 100 to 106 and a 2 at 109 to 119 have a gap of 3, less than the wider
        // box's 10, and become 12. The digit taken over gets -1, so it cannot lead another join.
        if (previous.value == 1 && next.value != -1 && previous.staff == next.staff && previous.line == next.line &&
            next.rect.left - previous.rect.right < std::max(previous.rect.Width(), next.rect.Width())) {
            previous.rect.right = next.rect.right;
            previous.value = 10 + next.value;
            next.value = -1;
        }
    }
    dropUnread();
}

void CTabNumberReader::GroupChords()
{
    for (const TTabNumber& number : m_numbers) {
        const CRect& e = number.rect;
        auto found = std::find_if(m_chords.begin(), m_chords.end(), [&](const TTabChord& chord) {
            const CRect& c = chord.rect;
            // The number must start left of the chord's 7/8 point and end right of its 1/8 point.
            // For a chord from 100 to 116 these are 114 and 102. The chord's box then grows, which
            // moves both points for the numbers that follow.
            return chord.staff == number.staff && 8 * e.left < 7 * c.right + c.left &&
                   7 * c.left + c.right < 8 * e.right;
        });
        if (found == m_chords.end()) {
            m_chords.push_back(TTabChord{e, number.staff, {number}});
        } else {
            found->rect.UnionRect(found->rect, e);
            found->members.push_back(number);
        }
    }
}

void CTabNumberReader::Transfer(CPageScoreBuilder* pBuilder, int nCursor)
{
    m_nCurrent = -1;
    if (pBuilder == nullptr)
        return;
    for (const TTabChord& chord : m_chords) {
        if (!pBuilder->SelectStaffByIndex(nCursor, chord.staff))
            continue;
        CTabulatureStemChunk* pStem = pBuilder->AddTabStem(nCursor, chord.rect, TAB_STEM_DURATION, 0);
        if (pStem == nullptr)
            continue;
        const CMeasure* pMeasure = pStem->GetMeasure();
        const int nLines = pMeasure != nullptr ? pMeasure->GetStaffLineCount() : 0;
        for (const TTabNumber& member : chord.members)
            pBuilder->AddTabNote(pStem, member.value, nLines - member.line - 1, member.rect);
    }
}

} // namespace tv
