/*
 * Holds the symbols found on a page, one list for each kind, and hands them to the page score
 * builder. An entry carries its staff and rectangle plus a value, code or other data of its kind.
 * While the lists fill, the overlap queries tell whether a place is already taken, and PaintRects
 * passes the rectangles to the eraser. Transfer then sorts the list and calls Emit for each entry
 * whose staff the builder could select. The list owns its records through pointers, so sorting
 * moves only the pointers.
 */
#include "Recognition/LocMgr.h"

#include "Recognition/LocExc.h"
#include "Recognition/PageEraser.h"
#include "Recognition/PageScoreBuilder.h"
#include "Score/JumpChunk.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tv {

// Orders by staff ascending, then by left edge descending, so a staff's entries come right to
// left. SortEntries acts on -1 alone; 0 and 1 both mean that i need not go before j.
int CLocMgr::Compare(int i, int j) const
{
    const TLocMgrData& a = *m_entries[i];
    const TLocMgrData& b = *m_entries[j];
    if (a.m_staff < b.m_staff)
        return -1;
    if (a.m_staff == b.m_staff)
        return a.m_rc.left > b.m_rc.left ? -1 : 0;
    return a.m_rc.left == b.m_rc.left ? 0 : 1;
}

void CLocMgr::Swap(int i, int j)
{
    std::swap(m_entries[i], m_entries[j]);
}

// A kind without an Emit of its own hands nothing to the builder.
void CLocMgr::Emit(int, CPageScoreBuilder*, int)
{
}

void CLocMgr::RemoveAll()
{
    m_entries.clear();
}

void CLocMgr::Transfer(CPageScoreBuilder* pBuilder, int nCursor)
{
    // Must come first: the staff is selected only where it differs from the entry before, so each
    // staff's entries have to lie together.
    SortEntries();
    bool bSelected = false;
    for (int i = 0; i < GetCount(); ++i) {
        if (i == 0 || m_entries[i]->m_staff != m_entries[i - 1]->m_staff)
            bSelected = pBuilder->SelectStaffByIndex(nCursor, m_entries[i]->m_staff);
        // A failed selection leaves the cursor on another staff, or on none.
        if (bSelected)
            Emit(i, pBuilder, nCursor);
    }
}

// The largest overlap with a single entry, not the sum over several; 0 for an empty list.
int CLocMgr::MaxOverlap(const TBox& box) const
{
    int nMax = 0;
    for (const std::unique_ptr<TLocMgrData>& pEntry : m_entries)
        nMax = std::max(nMax, BoxOverlapArea(box, XYWHFromRect(pEntry->m_rc)));
    return nMax;
}

void CLocMgr::AddEntry(int nStaff, const CRect& rect, int nValue)
{
    std::unique_ptr<TLocMgrData> pEntry = NewEntry();
    pEntry->m_staff = nStaff;
    pEntry->m_rc = rect;
    pEntry->m_value = nValue;
    m_entries.push_back(std::move(pEntry));
}

// Takes ownership. The reference stays good while the list grows or is sorted, and ends with the
// removal of the record.
CLocMgr::TLocMgrData& CLocMgr::AddRecord(std::unique_ptr<TLocMgrData> pEntry)
{
    m_entries.push_back(std::move(pEntry));
    return *m_entries.back();
}

// The Emit functions cast the result to their kind's record without a check, so a list must hold
// only records of its own kind.
CLocMgr::TLocMgrData& CLocMgr::GetAt(int i) const
{
    if (i < 0 || i >= static_cast<int>(m_entries.size()))
        throw CLocExc_BadNum(i);
    return *m_entries[i];
}

void CLocMgr::RemoveAt(int i)
{
    if (i < 0 || i >= static_cast<int>(m_entries.size()))
        throw CLocExc_BadNum(i);
    m_entries.erase(m_entries.begin() + i);
}

// Selection sort by Compare. Entries that compare as equal may change places, since a swap can
// carry one past another.
void CLocMgr::SortEntries()
{
    const int nCount = GetCount();
    for (int p = 0; p < nCount - 1; ++p) {
        int best = p;
        for (int j = p + 1; j < nCount; ++j) {
            if (Compare(j, best) == -1)
                best = j;
        }
        if (best != p)
            Swap(best, p);
    }
}

// Measures the share of the box that one entry covers, not the share of the entry: in a box of 10
// by 10, an overlap of 70 pixels gives 700. An empty box is never covered, which also avoids
// dividing by zero.
bool CLocMgr::OverlapsAtLeast(const TBox& box, int nPerMille) const
{
    if (box.width == 0 || box.height == 0)
        return false;
    return static_cast<long long>(MaxOverlap(box)) * 1000 / (static_cast<long long>(box.width) * box.height) >=
           nPerMille;
}

// A rectangle is dropped when a single entry covers 70 per cent of it. A small entry inside a much
// larger new rectangle does not keep the new one out.
void CLocMgr::AddUnlessCovered(int nStaff, const CRect& rect)
{
    if (!OverlapsAtLeast(XYWHFromRect(rect), 700))
        AddEntry(nStaff, rect, 0);
}

// Edges that merely touch count as meeting. The first entry in list order wins, and rect is
// overwritten with that entry's rectangle; when none is found it stays unchanged.
int CLocMgr::FindIntersecting(CRect& rect) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const CRect& e = GetAt(i).m_rc;
        if (e.top <= rect.bottom && e.bottom >= rect.top && e.right >= rect.left && e.left <= rect.right) {
            rect = e;
            return i;
        }
    }
    return -1;
}

bool OverlapsHalfOfSmaller(const CRect& a, const CRect& b)
{
    const long long nAreaA = static_cast<long long>(a.Width()) * a.Height();
    const long long nAreaB = static_cast<long long>(b.Width()) * b.Height();
    if (nAreaA <= 0 || nAreaB <= 0)
        return false;
    const long long nOverlap = BoxOverlapArea(XYWHFromRect(a), XYWHFromRect(b));
    // After the truncating division, above 499 means at least half: areas of 100 and 400 need an
    // overlap of 50.
    return nOverlap * 1000 / std::min(nAreaA, nAreaB) > 499;
}


namespace {

void AddCodeEntry(CLocMgr& manager, std::unique_ptr<TLocMgrCodeData> pEntry, int nStaff, const CRect& rect,
                  char code)
{
    pEntry->m_staff = nStaff;
    pEntry->m_rc = rect;
    pEntry->m_code = code;
    manager.AddRecord(std::move(pEntry));
}

} // namespace

// The record has to be a TLocMgrCodeData, because Emit reads the code back through a cast to that
// type.
void CLocMgrJumps::Add(int nStaff, const CRect& rect, char code)
{
    AddCodeEntry(*this, std::make_unique<TLocMgrCodeData>(), nStaff, rect, code);
}

void CLocMgrMeasureRepeat::Add(int nStaff, const CRect& rect, char code)
{
    AddCodeEntry(*this, std::make_unique<TLocMgrCodeData>(), nStaff, rect, code);
}

// Needs a common area of at least one pixel, unlike FindIntersecting, where a shared edge is
// enough.
bool CLocMgrTrill::Intersects(const CRect& rect) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const std::unique_ptr<TLocMgrData>& pEntry) {
        const CRect& e = pEntry->m_rc;
        return std::min(e.right, rect.right) > std::max(e.left, rect.left) &&
               std::min(e.bottom, rect.bottom) > std::max(e.top, rect.top);
    });
}

// Here the share is that of the entry: one of 10 by 20 is covered from 120 pixels on. Empty
// entries are passed over.
bool CLocMgrFingering::CoversEntry(const CRect& rect) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const std::unique_ptr<TLocMgrData>& pEntry) {
        const long long nArea = static_cast<long long>(pEntry->m_rc.Width()) * pEntry->m_rc.Height();
        return nArea > 0 && BoxOverlapArea(XYWHFromRect(rect), XYWHFromRect(pEntry->m_rc)) * 1000LL / nArea >= 600;
    });
}

void CLocMgrLongPedal::Add(int nStaff, const CRect& rect, const std::vector<CPoint>& points)
{
    auto pEntry = std::make_unique<TLongPedalData>();
    pEntry->m_staff = nStaff;
    pEntry->m_rc = rect;
    pEntry->m_points = points;
    AddRecord(std::move(pEntry));
}

void CLocMgr::PaintRects(CPageEraser& eraser) const
{
    for (const std::unique_ptr<TLocMgrData>& pEntry : m_entries)
        eraser.EraseRect(pEntry->m_rc);
}

// Within a staff the left edge ascends, so clefs are emitted left to right, opposite to the
// general order.
int CLocMgrClef::Compare(int i, int j) const
{
    const TLocMgrData& a = GetAt(i);
    const TLocMgrData& b = GetAt(j);
    if (a.m_staff != b.m_staff)
        return a.m_staff < b.m_staff ? -1 : 1;
    return a.m_rc.left < b.m_rc.left ? -1 : 0;
}

void CLocMgrClef::Emit(int i, CPageScoreBuilder* pBuilder, int nCursor)
{
    const TLocMgrData& entry = GetAt(i);
    pBuilder->AddClef(nCursor, entry.m_rc, entry.m_value);
}

void CLocMgrClef::PaintRects(CPageEraser& eraser) const
{
    for (const std::unique_ptr<TLocMgrData>& pEntry : m_entries) {
        CRect rect = pEntry->m_rc;
        const auto kind = static_cast<signed char>(pEntry->m_value & 0xFF);
        // Low bytes from 0x01 to 0x71 whose last hex digit is 1 get a sixth of their height more
        // at top and bottom: 60 rows become 80. The stored rectangle stays as it was, since rect
        // is a copy.
        if (kind >= 0 && (kind & 0x0F) == 1) {
            const int grow = rect.Height() / 6;
            rect.top -= grow;
            rect.bottom += grow;
        }
        eraser.EraseRect(rect);
    }
}

// ---- Emits of the simple kinds

void CLocMgrGuitarChord::Add(int nStaff, const CRect& rect, const CGuitarChunkData& chord)
{
    auto pEntry = std::make_unique<TGuitarChordData>();
    pEntry->m_staff = nStaff;
    pEntry->m_rc = rect;
    pEntry->m_chord = chord;
    AddRecord(std::move(pEntry));
}

void CLocMgrGuitarChord::Emit(int i, CPageScoreBuilder* pBuilder, int nCursor)
{
    const auto& entry = static_cast<const TGuitarChordData&>(GetAt(i));
    pBuilder->AddGuitarChord(nCursor, entry.m_rc, entry.m_chord, FALSE, 0);
}

void CLocMgrJumps::Emit(int i, CPageScoreBuilder* pBuilder, int nCursor)
{
    const auto& entry = static_cast<const TLocMgrCodeData&>(GetAt(i));
    // An entry with another code than these two is passed over.
    if (entry.m_code == 'S')
        pBuilder->AddJump(nCursor, entry.m_rc, CJumpChunk::kindSegno);
    else if (entry.m_code == 'C')
        pBuilder->AddJump(nCursor, entry.m_rc, CJumpChunk::kindCoda);
}

void CLocMgrMeasureRepeat::Emit(int i, CPageScoreBuilder* pBuilder, int nCursor)
{
    const auto& entry = static_cast<const TLocMgrCodeData&>(GetAt(i));
    pBuilder->SetMeasureRepeat(nCursor, entry.m_rc, entry.m_code != 0);
}

void CLocMgrMultiMeasureRests::Emit(int i, CPageScoreBuilder* pBuilder, int nCursor)
{
    const TLocMgrData& entry = GetAt(i);
    // The builder moves the rectangle to its line.
    CRect rect = entry.m_rc;
    pBuilder->SetMultiMeasureRest(nCursor, rect, entry.m_value);
}

void CLocMgrTrill::Emit(int i, CPageScoreBuilder* pBuilder, int nCursor)
{
    pBuilder->AddTrillLine(nCursor, GetAt(i).m_rc);
}

void CLocMgrLongPedal::Emit(int i, CPageScoreBuilder* pBuilder, int nCursor)
{
    const auto& entry = static_cast<const TLongPedalData&>(GetAt(i));
    std::vector<int> steps;
    steps.reserve(entry.m_points.size());
    // Only the columns of the points go on to the builder; their rows are not used.
    for (const CPoint& point : entry.m_points)
        steps.push_back(point.x);
    pBuilder->AddLongPedal(nCursor, entry.m_rc, steps);
}

// Reorders nothing, but keeps or drops the list as a whole. At least three of the digits 1 to 5
// must occur three times or more each: three each of 1, 2 and 3 keep all entries, other digits
// included, while ten 1s and five 2s lose everything.
void CLocMgrFingering::Sort()
{
    std::array<int, 10> counts{};
    for (const std::unique_ptr<TLocMgrData>& pEntry : m_entries) {
        if (pEntry->m_value >= 0 && pEntry->m_value <= 9)
            ++counts[pEntry->m_value];
    }
    const auto nFrequent = std::count_if(counts.begin() + 1, counts.begin() + 6, [](int n) { return n >= 3; });
    if (nFrequent < 3)
        RemoveAll();
}

void CLocMgrFingering::Emit(int i, CPageScoreBuilder* pBuilder, int nCursor)
{
    const TLocMgrData& entry = GetAt(i);
    // The text size is taken from the mean height of all entries on the staff, so its digits come
    // out alike even where single boxes differ.
    int nSum = 0;
    int nCount = 0;
    for (const std::unique_ptr<TLocMgrData>& pEntry : m_entries) {
        if (pEntry->m_staff == entry.m_staff) {
            nSum += pEntry->m_rc.Height();
            ++nCount;
        }
    }
    CString text;
    text.Format("%d", entry.m_value);
    // The entry itself is in the count, so nCount is at least 1. Heights of 10 and 11 give 21 / 2
    // = 10 and a size of 20.
    pBuilder->AddText(nCursor, entry.m_rc, text, 2 * (nSum / nCount), 0);
}

} // namespace tv
