/*
 * Holds the beam records in one vector ordered by left x and serves them to the rest of the
 * recognition. Sort fills and settles the vector first; the lookups, Transfer and PaintRects then
 * work from its lines and references. A reference names a note group by staff and index and the
 * end the beam meets, so ForgetStem and ShiftStems must run whenever a staff's groups are
 * renumbered. Transfer thins out the records as it emits them, while PaintRects leaves them as
 * they are.
 */
#include "Recognition/LocMgrBeam.h"

#include "Recognition/LocExc.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/PageEraser.h"
#include "Recognition/PageScoreBuilder.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tv {

namespace {

// Whether some end of the group counts a beam.
bool HasCountedBeams(const CLocStem& stem)
{
    return std::any_of(std::begin(stem.ends), std::end(stem.ends),
                       [](const TStemEnd& end) { return end.leftBeams > 0 || end.rightBeams > 0; });
}

} // namespace

void CLocMgrBeam::RemoveAll()
{
    CLocMgr::RemoveAll();
    m_pages.clear();
}

int CLocMgrBeam::GetLeftEnd(int i, POINT& point) const
{
    if (i < 0 || i >= GetPageCount())
        return -1;
    point = POINT{m_pages[i].line.x1, m_pages[i].line.y1};
    return 0;
}

int CLocMgrBeam::GetRightEnd(int i, POINT& point) const
{
    if (i < 0 || i >= GetPageCount())
        return -1;
    point = POINT{m_pages[i].line.x2, m_pages[i].line.y2};
    return 0;
}

const CLocBeamPage& CLocMgrBeam::GetPage(int i) const
{
    if (i < 0 || i >= GetPageCount())
        throw CLocExc_BadNum(i);
    return m_pages[i];
}

// The reference leads into the set's own staff data, so a write through it, as in
// AverageBeamThickness, is seen by later readers.
TStaveParams& CLocMgrBeam::ParamsOf(int nStaff) const
{
    return GetSet()->GetStaveData(nStaff)->params;
}

// A staff without pStaff yields 0, which shrinks the tolerances derived from the spacing to 0 as
// well.
int CLocMgrBeam::SpacingOf(int nStaff) const
{
    const TStaveParams& params = ParamsOf(nStaff);
    return params.pStaff != nullptr ? params.pStaff->lineSpacing() : 0;
}

// A rounded mean in which the staff's estimate weighs twice the record's own thickness: estimate 6
// and thickness 8 give (12 + 8 + 1) / 3 = 7.
int CLocMgrBeam::AttachWidth(const CLocBeamPage& page, int nStaff) const
{
    return (2 * ParamsOf(nStaff).beamThickness.mean + page.line.thickness + 1) / 3;
}

// One insertion step, which needs the other records to be in order already. With left ends 10, 40,
// 25 and k = 2, the record swaps once with 40 and 1 is returned. Records with equal left ends are
// not swapped.
int CLocMgrBeam::PlaceRecord(int k)
{
    const int x = m_pages[k].line.x1;
    if (k > 0 && m_pages[k - 1].line.x1 > x) {
        while (k > 0 && m_pages[k - 1].line.x1 > x) {
            std::swap(m_pages[k - 1], m_pages[k]);
            --k;
        }
        return k;
    }
    while (k + 1 < GetPageCount() && m_pages[k + 1].line.x1 < x) {
        std::swap(m_pages[k], m_pages[k + 1]);
        ++k;
    }
    return k;
}

void CLocMgrBeam::ForgetStem(int nStaff, int i)
{
    // Both loops run downwards because removing a reference or a record moves the later ones down.
    // Deleting group 4 turns references 3, 4, 6 into 3, 5.
    for (int k = GetPageCount() - 1; k >= 0; --k) {
        CLocBeamPage& page = m_pages[k];
        bool bRemoved = false;
        for (int j = page.stemCount - 1; j >= 0; --j) {
            TBeamStemEntry& entry = page.stems[j];
            if (entry.staff != nStaff)
                continue;
            if (entry.stem == i) {
                page.RemoveStem(j);
                bRemoved = true;
            } else if (entry.stem > i) {
                --entry.stem;
            }
        }
        // A record that was empty before this call stays; it goes only when this removal took its
        // last reference.
        if (bRemoved && page.stemCount == 0)
            EraseRecord(k);
    }
}

void CLocMgrBeam::ShiftStems(int nStaff, int i, bool bOnlyEnd1)
{
    for (CLocBeamPage& page : m_pages) {
        for (int j = 0; j < page.stemCount; ++j) {
            TBeamStemEntry& entry = page.stems[j];
            if (entry.staff != nStaff)
                continue;
            // With i = 2 and bOnlyEnd1, a reference to group 2 at side 0 keeps its number, one at
            // side 1 becomes 3, and group 3 becomes 4 at either side.
            if (entry.stem > i || (entry.stem == i && (!bOnlyEnd1 || entry.side == 1)))
                ++entry.stem;
        }
    }
}

void CLocMgrBeam::FixMinorityEnds()
{
    for (CLocBeamPage& page : m_pages) {
        try {
            int nStaff = 0;
            int nMajority = 0;
            page.GetMainStaff(nStaff, nMajority);
            for (int j = 0; j < page.stemCount; ++j) {
                const TBeamStemEntry& entry = page.stems[j];
                if (entry.side != nMajority)
                    page.GetStem(j)->CountBeamsBeyond(entry.side, ParamsOf(entry.staff));
            }
        } catch (const CLocExc&) {
            // The rest of this record keeps its counts.
        }
    }
}

bool CLocMgrBeam::FindBeamAt(CRect& rect, int nMinLength) const
{
    for (const CLocBeamPage& page : m_pages) {
        const TBeamLine& line = page.line;
        // A sloping beam may have its left end above or below its right end, so the rows are put
        // in order first.
        const CRect box(std::min(line.x1, line.x2), std::min(line.y1, line.y2), std::max(line.x1, line.x2),
                        std::max(line.y1, line.y2));
        if (nMinLength > 0 && box.Width() < nMinLength)
            continue;
        // Compared by hand with inclusive edges because a level beam's box has no height and an
        // ordinary rectangle intersection would come out empty.
        if (box.top <= rect.bottom && rect.top <= box.bottom && rect.left <= box.right && box.left <= rect.right) {
            rect = box;
            return true;
        }
    }
    return false;
}

bool CLocMgrBeam::IsOnBeam(const CRect& rect, int nMinLength) const
{
    for (const CLocBeamPage& page : m_pages) {
        if (nMinLength >= 1 && page.line.x2 - page.line.x1 + 1 < nMinLength)
            continue;
        try {
            int nStaff = page.FindStaff();
            // FindStaff gives a negative number when no one staff fits; the main staff then
            // supplies the parameters.
            if (nStaff < 0) {
                int nSide = 0;
                page.GetMainStaff(nStaff, nSide);
            }
            if (page.IsRectOnBeam(rect, ParamsOf(nStaff)))
                return true;
        } catch (const CLocExc&) {
            // A record without a staff to measure it by holds nothing.
        }
    }
    return false;
}

void CLocMgrBeam::Transfer(CPageScoreBuilder* pBuilder, int nCursor)
{
    for (int k = 0; k < GetPageCount();) {
        CLocBeamPage& page = m_pages[k];
        try {
            int nMain = 0;
            int nMajority = 0;
            // Main staff and majority end are settled before the uncounted groups are removed, so
            // those groups still have a say in them.
            page.GetMainStaff(nMain, nMajority);
            // A record on a staff the builder lacks is skipped on its own;
            // its groups go out unbeamed with the rest.
            if (!pBuilder->SelectStaffByIndex(nCursor, nMain)) {
                ++k;
                continue;
            }
            for (int j = page.stemCount - 1; j >= 0; --j) {
                if (!HasCountedBeams(*page.GetStem(j)))
                    page.RemoveStem(j);
            }
            if (page.stemCount <= 1) {
                // A lone group's end is cleared and the group is not marked as emitted, which
                // leaves it to be written without a beam.
                for (int j = 0; j < page.stemCount; ++j)
                    page.GetStem(j)->ClearEnd(page.stems[j].side);
                // The next record slides into position k, so k must not advance here.
                EraseRecord(k);
                continue;
            }
            page.pChunk = pBuilder->AddBeamData(nCursor, page.line.y1, page.line.y2);
            TStaveParams& params = ParamsOf(nMain);
            for (int j = 0; j < page.stemCount; ++j) {
                const TBeamStemEntry& entry = page.stems[j];
                CLocStem& stem = *page.GetStem(j);
                // The staff goes out relative to the main one: main staff 1 and a reference on
                // staff 2 give 1. The index k stays valid for records already emitted, since later
                // erasures happen at or behind the current position.
                stem.Emit(pBuilder, nCursor, params, entry.staff - nMain, k, nMajority, entry.side, &page);
                // Set after Emit returns, so a group whose Emit throws stays unmarked.
                stem.emitted = 1;
            }
        } catch (const CLocExc&) {
            // The rest of this record is dropped.
        }
        ++k;
    }
}

void CLocMgrBeam::PaintRects(CPageEraser& eraser) const
{
    for (const CLocBeamPage& page : m_pages) {
        if (page.stemCount == 0)
            continue;
        try {
            // The references are sorted in local copies because the record itself is const here;
            // both arrays are swapped together so that entry j always describes group j.
            std::array<TBeamStemEntry, LOC_BEAM_STEMS> entries{};
            std::array<const CLocStem*, LOC_BEAM_STEMS> groups{};
            const int n = page.stemCount;
            for (int j = 0; j < n; ++j) {
                entries[j] = page.stems[j];
                groups[j] = page.GetStem(j);
            }
            for (int p = 0; p < n - 1; ++p) {
                int best = p;
                for (int j = p + 1; j < n; ++j)
                    if (groups[j]->stemRect.left < groups[best]->stemRect.left)
                        best = j;
                std::swap(entries[p], entries[best]);
                std::swap(groups[p], groups[best]);
            }
            // A third of the beam thickness is added above and below, so a mean of 7 widens the
            // erased strip by 2 rows on either side. The leftmost group's staff supplies the mean.
            const int h = ParamsOf(entries[0].staff).beamThickness.mean / 3;
            for (int j = 0; j + 1 < n; ++j) {
                int x1 = 0, top1 = 0, bottom1 = 0, x2 = 0, top2 = 0, bottom2 = 0;
                // A missing span skips just this gap; the remaining neighbours are still erased.
                if (!groups[j]->GetBeamSpan(entries[j].side, 1, x1, top1, bottom1) ||
                    !groups[j + 1]->GetBeamSpan(entries[j + 1].side, 0, x2, top2, bottom2))
                    continue;
                eraser.EraseQuad(x1, top1 - h, bottom1 + h, x2, top2 - h, bottom2 + h);
            }
        } catch (const CLocExc&) {
            // The rest of this record stays on the page.
        }
    }
}

} // namespace tv
