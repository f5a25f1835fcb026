// Time-signature entries: how readings enter, merge, and leave for the
// page score.

#include "Recognition/LocMgrTimeSign.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/PageEraser.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/StaffTable.h"

#include <algorithm>

namespace tv {

namespace {

// Keeps the page's time signatures as entries made of one rectangle per reading. Staff-wise
// readings go straight into the list, and because a later staff can only join the last entry, the
// staves of a system must be reported one after another. Net readings gather in a separate
// candidate vector, which has to be added to the list before MergeEntries can weigh both kinds
// against each other. Emit and PaintRects then read the surviving entries, and only Emit leaves
// out a courtesy signature at the staff end.
bool TimeSignRectsMeet(const CRect& a, const CRect& b)
{
    CRect common;
    return common.IntersectRect(a, b) != FALSE;
}

// Right edges are exclusive: spans 10 to 20 and 20 to 30 do not overlap.
bool TimeSignRectsOverlapInX(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right;
}

// One staff-wise part is enough, so an entry that mixes both sources counts as staff-wise in
// CompareEntries.
bool HasStaffWiseTimePart(const TTimeSignData& entry)
{
    return std::any_of(entry.m_parts.begin(), entry.m_parts.end(),
                       [](const TTimeSignPart& part) { return part.m_bFromNets == 0; });
}

} // namespace

void TTimeSignData::AddPart(const CRect& rect, bool bFromNets)
{
    m_parts.push_back({rect, static_cast<uint8_t>(bFromNets ? 1 : 0)});
    // The first part replaces whatever m_rc held; later parts can only widen it.
    if (m_parts.size() == 1)
        m_rc = rect;
    else
        m_rc.UnionRect(m_rc, rect);
}

void CLocMgrTimeSign::AddFromStaffSearch(bool bFirst, int nStaff, const CRect& rect, int numerator, int denominator)
{
    // With an empty list even a later staff starts an entry, as there is nothing to join.
    if (!bFirst && !m_entries.empty()) {
        TTimeSignData& last = GetEntry(GetCount() - 1);
        if (last.m_numerator == numerator && last.m_denominator == denominator)
            last.AddPart(rect, false);
        return;
    }
    auto pEntry = std::make_unique<TTimeSignData>();
    pEntry->m_staff = nStaff;
    pEntry->m_numerator = numerator;
    pEntry->m_denominator = denominator;
    pEntry->AddPart(rect, false);
    AddRecord(std::move(pEntry));
}

void CLocMgrTimeSign::AddCandidate(int numerator, int denominator, const TBox& box, const CLocStaveData& stave,
                                   std::vector<TTimeSignData>& candidates) const
{
    const CRect rect = RectFromXYWH(box);
    const int nSystem = stave.GetSystemIndex();
    // The overlap is tested against the candidate's union, so each part that joins can widen the
    // span that later readings may meet.
    for (TTimeSignData& candidate : candidates)
        if (SystemOfStaff(candidate.m_staff) == nSystem && TimeSignRectsOverlapInX(candidate.m_rc, rect) &&
            candidate.m_numerator == numerator && candidate.m_denominator == denominator) {
            candidate.AddPart(rect, true);
            return;
        }
    TTimeSignData candidate;
    candidate.m_staff = stave.staffNo;
    candidate.m_numerator = numerator;
    candidate.m_denominator = denominator;
    candidate.AddPart(rect, true);
    candidates.push_back(std::move(candidate));
}

int CLocMgrTimeSign::SystemOfStaff(int nStaff) const
{
    return GetSet()->GetOrCreateStaveData(nStaff)->GetSystemIndex();
}

// Null when there is no table or the index is outside it. The second upper bound keeps the index
// inside the records array whatever staffCount reports.
const TStaffRecord* CLocMgrTimeSign::StaffRecordOf(int nStaff) const
{
    TStaffTable* const* ppTable = GetSet()->GetStaffTableRef();
    if (ppTable == nullptr || *ppTable == nullptr || nStaff < 0 || nStaff >= (*ppTable)->staffCount() ||
        nStaff >= STAFF_TABLE_MAX_STAVES)
        return nullptr;
    return &(*ppTable)->records[nStaff];
}

void CLocMgrTimeSign::MergeEntries()
{
    for (int i = 0; i < GetCount(); ++i) {
        for (int j = i + 1; j < GetCount();) {
            const int r = CompareEntries(GetEntry(i), GetEntry(j));
            if (r == -1) {
                // The next entry slides into place i, so its comparisons start afresh. With A, B,
                // C and A losing to C, the list becomes B, C and B is compared with C next.
                RemoveAt(i);
                j = i + 1;
            } else if (r == 1) {
                // The following entry moves into place j, so j stays where it is.
                RemoveAt(j);
            } else {
                ++j;
            }
        }
    }
}

int CLocMgrTimeSign::CompareEntries(TTimeSignData& a, const TTimeSignData& b) const
{
    if (SystemOfStaff(a.m_staff) != SystemOfStaff(b.m_staff))
        return 0;
    if (!TimeSignRectsOverlapInX(a.m_rc, b.m_rc))
        return 0;
    if (a.m_numerator == b.m_numerator && a.m_denominator == b.m_denominator) {
        // Only b's parts that stand apart from every part of a are new.
        std::vector<TTimeSignPart> fresh;
        for (const TTimeSignPart& part : b.m_parts)
            if (std::none_of(a.m_parts.begin(), a.m_parts.end(),
                             [&](const TTimeSignPart& mine) { return TimeSignRectsMeet(mine.m_rc, part.m_rc); }))
                fresh.push_back(part);
        // Added only after all of b's parts were tested; adding at once would let one part of b
        // hide another that overlaps it.
        for (const TTimeSignPart& part : fresh)
            a.AddPart(part.m_rc, part.m_bFromNets != 0);
        return 1;
    }
    const bool bStaffWiseA = HasStaffWiseTimePart(a);
    const bool bStaffWiseB = HasStaffWiseTimePart(b);
    // Between different meters, an entry read by the nets alone beats one with a staff-wise part,
    // whatever their part counts.
    if (bStaffWiseA && !bStaffWiseB)
        return -1;
    if (bStaffWiseB && !bStaffWiseA)
        return 1;
    // With equal backing the larger number of parts wins: 2 against 3 removes a, while 2 against 2
    // keeps a, the earlier entry.
    return a.m_parts.size() >= b.m_parts.size() ? 1 : -1;
}

bool CLocMgrTimeSign::IsCourtesyAtStaffEnd(const TTimeSignData& entry) const
{
    const int nSystem = SystemOfStaff(entry.m_staff);
    const TTimeSignData* pRightmost = nullptr;
    for (int i = 0; i < GetCount(); ++i) {
        const TTimeSignData& other = GetEntry(i);
        if (SystemOfStaff(other.m_staff) == nSystem &&
            (pRightmost == nullptr || other.m_rc.right > pRightmost->m_rc.right))
            pRightmost = &other;
    }
    const TStaffRecord* pStaff = StaffRecordOf(entry.m_staff);
    // Compares addresses, so the entry must be a reference into this list; a copy would not be
    // recognised as the rightmost.
    if (pRightmost != &entry || pStaff == nullptr)
        return false;
    const int xEnd = pStaff->rightX();
    int top = 0;
    int bottom = 0;
    StaffExtentAt(*pStaff, xEnd - 10, top, bottom);
    const int H = bottom - top;
    // Touching the square by any overlap is enough. With a right end of 1000 and staff rows 200 to
    // 280, H is 80 and the square runs from 920 to 1000.
    return TimeSignRectsMeet(entry.m_rc, CRect(xEnd - H, top, xEnd, top + H));
}

void CLocMgrTimeSign::Emit(int i, CPageScoreBuilder* pBuilder, int nCursor)
{
    if (m_entries.empty() || pBuilder == nullptr)
        return;
    // An index out of range falls back to the first entry.
    const TTimeSignData& entry = GetEntry(i >= 0 && i < GetCount() ? i : 0);
    if (!IsCourtesyAtStaffEnd(entry))
        pBuilder->AddTimeSignature(nCursor, entry.m_rc, entry.m_numerator, entry.m_denominator);
}

void CLocMgrTimeSign::PaintRects(CPageEraser& eraser) const
{
    for (int i = 0; i < GetCount(); ++i)
        for (const TTimeSignPart& part : GetEntry(i).m_parts)
            eraser.EraseRect(part.m_rc);
}

void CLocMgrTimeSign::StaffExtentAt(const TStaffRecord& staff, int x, int& top, int& bottom)
{
    TStaffKnot lines{};
    lines.x() = x;
    GetStaffLinesAt(&lines, &staff);
    // At least one line is assumed, so that lineY(n - 1) stays a valid index.
    const int n = std::clamp<int>(lines.lineCount(), 1, STAFF_KNOT_MAX_LINES);
    top = lines.lineY(0);
    bottom = lines.lineY(n - 1);
    if (lines.lineCount() <= 3) {
        top -= lines.spacingHint();
        bottom += lines.spacingHint();
    }
}

int CLocMgrTimeSign::InkThreshold(int nLineWeight)
{
    // Upper bounds are exclusive: 109 gives 200, 110 gives 250, 140 gives 350 and 230 gives 450.
    // Heavier lines need a higher threshold because SpaceHasInk counts the rows of the bounding
    // lines too.
    return nLineWeight < 110 ? 200 : nLineWeight < 140 ? 250 : nLineWeight < 230 ? 350 : 450;
}

} // namespace tv
