// The page steps of the recogniser: a loaded page through its stages into
// the page score, the barline hand-over and the ossia search.

#include "Recognition/PageRecognizer.h"

#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Recognition/MeasureAreas.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/RecogList.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/ScorePage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace tv {

namespace {

// The ossia search's profile blocks: four small profiles, two of a page
// side in 16-bit values, two more small ones and two single values.
constexpr size_t OSSIA_SMALL_PROFILE_BYTES = 2008;
// Ties the size list, the handles and the locked pointers together; SearchOssia gets the pointers
// in this order, so a block added or moved must change in step with it.
constexpr int OSSIA_BLOCK_COUNT = 10;

} // namespace

// Scans outwards from staff i for the nearest records that count as its neighbours, passing over
// those with an ossia mark; -1 means there is none on that side. With an ossia at 1 between staves
// 0 and 2, staff 2 gets 0 as its previous staff.
TStaffNeighbours StaffWalkNeighbours(const TStaffTable& table, int i)
{
    const int count = std::min(table.staffCount(), STAFF_TABLE_MAX_STAVES);
    TStaffNeighbours neighbours;
    neighbours.current = i;
    int previous = i - 1;
    while (previous >= 0 && table.records[previous].ossiaMark() != 0)
        --previous;
    // A candidate with the left-bottom flag takes the search on past the unbroken run of
    // left-flagged records, starting at the candidate itself. The run may reach the top of the
    // table, which leaves previous at -1.
    if (previous >= 0 && (table.records[previous].splitFlags() & STAFF_SPLIT_LEFT_BOTTOM) != 0)
        while (previous >= 0 && (table.records[previous].splitFlags() & STAFF_SPLIT_LEFT) != 0)
            --previous;
    int next = i + 1;
    while (next < count && table.records[next].ossiaMark() != 0)
        ++next;
    // The same downwards with the right-hand flags. Running off the end leaves next equal to
    // count, which is turned into -1 below.
    if (next < count && (table.records[next].splitFlags() & STAFF_SPLIT_RIGHT_TOP) != 0)
        while (next < count && (table.records[next].splitFlags() & STAFF_SPLIT_RIGHT) != 0)
            ++next;
    neighbours.previous = previous;
    neighbours.next = next < count ? next : -1;
    return neighbours;
}

// Stores the neighbours in the table as well as returning them. A caller that inserts a record
// during its walk has to renew both copies.
TStaffNeighbours SelectWalkStaff(TStaffTable& table, int i)
{
    const TStaffNeighbours neighbours = StaffWalkNeighbours(table, i);
    table.previousIndex() = neighbours.previous;
    table.SetCurrent(i);
    table.nextIndex() = neighbours.next;
    return neighbours;
}

// Prepares a staff's barline block for a walk and returns the first measure number to visit; the
// last one is left in the kind of slot 0. Slots 0 and 2 may be overwritten, so a caller that needs
// the block afterwards must save them.
int CPageRecognizer::BeginMeasureWalk(TBarlineEntry* pBlock, const TStaffRecord& staff) const
{
    pBlock[0].kind() = static_cast<int16_t>(pBlock[0].SlotCount());
    // Slot 0 is counted too, so a count of 1 means no barlines. Slot 2 then becomes a closing
    // barline two units wide at the staff's right end, and the last measure goes from 1 to 2.
    if (pBlock[0].SlotCount() <= 1) {
        pBlock[2] = pBlock[1];
        pBlock[2].left() = static_cast<int16_t>(staff.rightX() - 2 * unit);
        pBlock[2].right() = static_cast<int16_t>(staff.rightX());
        ++pBlock[0].kind();
    }
    // Measure m starts at slot m - 1. A first barline within one line spacing of the staff's left
    // end has no measure before it, so the walk starts at 2.
    return std::abs(pBlock[1].left() - staff.leftX()) <= staff.lineSpacing() ? 2 : 1;
}

bool CPageRecognizer::GetWalkMeasureAreas(int m, const TStaffTable& table, const TStaffNeighbours& neighbours,
                                          const TBarlineEntry* pBlock, TMeasureAreas& areas) const
{
    // The slot number comes from the block's header and is clamped before it is used as an index.
    // The left limit must be in the areas before GetMeasureAreas is called with them.
    const int minLeftSlot = std::clamp<int>(pBlock[0].v[2], 0, STAFF_BARLINE_SLOTS - 1);
    areas.minLeft() = pBlock[minLeftSlot].right();
    TStaffKnot leftLines{};
    TStaffKnot rightLines{};
    return GetMeasureAreas(*this, m, table, neighbours, leftLines, rightLines, areas, pBlock) != 0;
}

int CPageRecognizer::ResolutionOfHeader(const BITMAPINFOHEADER& header)
{
    // Page images come from the image toolkit, whose resolution fields hold dpi x 39
    // (GetXResolution); reading them as pixels per metre would make a 300-dpi page 297.
    const int64_t mean = (int64_t{header.biXPelsPerMeter} + header.biYPelsPerMeter) >> 1;
    // Both directions are averaged first, in 64 bits so that the sum cannot overflow: 11700 and
    // 11700 give 11700, and 11700 / 39 is 300. The division drops any fraction.
    return static_cast<int16_t>(mean / 39);
}

// Returns TRUE only when the symbol pipeline succeeds. Without a context or a builder the page is
// sized but no staves are searched, and the result is FALSE.
BOOL CPageRecognizer::RecognizePage(TRecogPageInfo* pInfo, CProgressInterface* pProgress)
{
    if (pInfo == nullptr || pInfo->pBitmapHeader == nullptr)
        return FALSE;
    if (m_pContext != nullptr) {
        m_pContext->pBitmapHeader = pInfo->pBitmapHeader;
        m_pContext->pGreyImage = pInfo->pGreyImage;
        m_pContext->pTextPage = pInfo->pTextPage;
    }
    CPageScoreBuilder* pBuilder = m_pContext != nullptr ? m_pContext->pBuilder : nullptr;
    FreeRunBlocks();
    // Whatever ends the page, an exception of a pass included, no located
    // symbol and no block of it reaches the next page.
    struct PageEnd {
        CPageRecognizer& recognizer;
        ~PageEnd()
        {
            recognizer.m_locMgrs.Clear();
            recognizer.FreePageBlocks();
        }
    } pageEnd{*this};

    const BITMAPINFOHEADER& header = *pInfo->pBitmapHeader;
    SetResolution(ResolutionOfHeader(header));
    SetPageSize(static_cast<int16_t>(header.biWidth), static_cast<int16_t>(header.biHeight));
    tagScorePage page;
    page.SetSizeFromPixels(bitmap.width, bitmap.height, dpi);

    BOOL bResult = FALSE;
    const BYTE* pBits = PageBitsOf(header);
    if (pBuilder != nullptr && FindStaves(pBits) != 0) {
        // A skewed page that may be retried ends here with FALSE and its skew in pInfo, before
        // anything of it enters the builder. When no retry is allowed, the page is read as it
        // stands.
        if (pStaffTable->skew() != 0 && pInfo->bRetryAllowed != 0) {
            pInfo->nSkew = pStaffTable->skew();
        } else {
            pBuilder->BeginPage(pInfo, static_cast<int>(pInfo->nPage), page, dpi);
            const int nBarlines = GetBarlines();
            pBuilder->AddSystems(*pStaffTable);
            if (nBarlines != 0 && FinishBarlines(*pStaffTable, pBarlines) != 0) {
                // This has to precede the ossia search, which renumbers the staves of the barlines
                // already handed over whenever it inserts a record.
                HandOverBarlines(*pStaffTable);
                if (RecogSettingBool(SETTING_RECOGNIZE_OSSIAS)) {
                    FindOssias(*pStaffTable, pBarlines);
                    pBuilder->ApplyOssias(*pStaffTable);
                }
                bResult = RunSymbolPipeline(*pStaffTable, pBarlines, pInfo, pProgress) != 0;
            }
            pBuilder->FinishPage();
        }
    }
    return bResult;
}

void CPageRecognizer::HandOverBarlines(const TStaffTable& table)
{
    const int count = std::min(table.staffCount(), STAFF_TABLE_MAX_STAVES);
    CLocMgrBarline& manager = m_locMgrs.m_barline;
    auto add = [&manager](int s, const TBarlineEntry& slot) {
        manager.AddSorted(s, CRect(slot.v[0], slot.v[1], slot.v[2], slot.v[3]), true, 1);
    };
    for (int s = 0; s < count; ++s) {
        const TBarlineEntry* pRow = GetBarlineBlock(pBarlines, s);
        const TBarlineEntry* pSpaceRow = GetBarlineBlock(pSpaceBarlines, s);
        for (int j = 1; j < pRow[0].SlotCount(); ++j) {
            add(s, pRow[j]);
            const int left = pRow[j].left();
            // Adds the space barlines whose left edge lies within two units of this barline's:
            // with unit 5 and left 100, those from 90 to 110. The break relies on the row being
            // ordered by left edge.
            for (int k = 1; k < pSpaceRow[0].SlotCount(); ++k) {
                if (pSpaceRow[k].left() > left + 2 * unit)
                    break;
                if (pSpaceRow[k].left() >= left - 2 * unit)
                    add(s, pSpaceRow[k]);
            }
        }
    }
}

// Walks the builder's systems and staves in step with the table and searches above each measure.
// Finds show up as new table records; the return value is 0 on every path, failed allocation
// included.
int CPageRecognizer::FindOssias(TStaffTable& table, BYTE* pBarlineTable)
{
    CPageScoreBuilder* pBuilder = m_pContext != nullptr ? m_pContext->pBuilder : nullptr;
    if (pBuilder == nullptr)
        return 0;
    pBuilder->ClearCursor(0);
    const size_t pageSide = size_t(8) * std::max(bitmap.width, bitmap.height);
    const std::array<size_t, OSSIA_BLOCK_COUNT> sizes = {
        OSSIA_SMALL_PROFILE_BYTES, OSSIA_SMALL_PROFILE_BYTES, OSSIA_SMALL_PROFILE_BYTES, OSSIA_SMALL_PROFILE_BYTES,
        pageSide, pageSide, OSSIA_SMALL_PROFILE_BYTES, OSSIA_SMALL_PROFILE_BYTES, 4, 4};
    std::array<CGlobalBlock, OSSIA_BLOCK_COUNT> handles;
    std::array<BYTE*, OSSIA_BLOCK_COUNT> blocks{};
    for (int b = 0; b < OSSIA_BLOCK_COUNT; ++b) {
        handles[b] = AllocateBlock(GMEM_ZEROINIT, sizes[b]);
        blocks[b] = handles[b].Lock<BYTE>();
        if (blocks[b] == nullptr) {
            MessageBoxA(nullptr, LoadStringResource(IDS_OSSIA_SEARCH_NO_MEMORY),
                        LoadStringResource(IDS_RECOGNITION_ERROR), MB_ICONHAND);
            return 0;
        }
    }

    // i counts table records and k barline blocks. They part once an ossia is inserted, because
    // the blocks do not move: after one find on staff 0, the next staff is record 2 but still
    // block 1.
    int i = 0;
    int k = 0;
    while (pBuilder->MoveSystemCursor(0, CPageScoreBuilder::CURSOR_NEXT) != 0) {
        while (pBuilder->MoveStaffCursor(0, CPageScoreBuilder::CURSOR_NEXT) != 0) {
            if (i >= std::min(table.staffCount(), STAFF_TABLE_MAX_STAVES) || k >= STAFF_TABLE_MAX_STAVES)
                break;
            TStaffNeighbours neighbours = SelectWalkStaff(table, i);

            // The search sees a closing barline on a staff without barlines;
            // the block gets its own back afterwards.
            TBarlineEntry* pBlock = GetBarlineBlock(pBarlineTable, k);
            const std::array<TBarlineEntry, 3> saved = {pBlock[0], pBlock[1], pBlock[2]};
            const int first = BeginMeasureWalk(pBlock, table.records[i]);
            int16_t lastRight = 0;
            for (int m = first; m <= pBlock[0].kind(); ++m) {
                TMeasureAreas areas{};
                if (!GetWalkMeasureAreas(m, table, neighbours, pBlock, areas))
                    break;
                // A full table takes no further staff.
                if (table.staffCount() >= STAFF_TABLE_MAX_STAVES)
                    continue;
                TShortRect box = areas.m_above;
                // Keeps the search clear of what an earlier measure of this staff already covered:
                // with lastRight at 640, a box starting at 600 starts at 641 instead.
                if (box.left < lastRight + 1)
                    box.left = static_cast<int16_t>(lastRight + 1);
                m_locMgrs.SearchOssia(neighbours, blocks.data(), box, i, lastRight, table, 1);
                // A mark at i means that the new record took this place and pushed the staff
                // itself to i + 1.
                if (table.records[i].ossiaMark() != 0) {
                    // The barlines handed over name their staves by table
                    // index: from the new record on, the staves moved down.
                    CLocMgrBarline& barlines = m_locMgrs.m_barline;
                    // Must run while i is still the old index, so that this staff's own barlines
                    // move along with those of the staves below.
                    for (int e = 0; e < barlines.GetCount(); ++e)
                        if (barlines.GetAt(e).m_staff >= i)
                            ++barlines.GetAt(e).m_staff;
                    ++i;
                    neighbours.current = i;
                    // The next staff moved down too, while -1 must stay -1. The previous staff
                    // lies above the insertion and keeps its index.
                    if (neighbours.next >= 0)
                        ++neighbours.next;
                    table.SetCurrent(i);
                    table.nextIndex() = neighbours.next;
                }
            }
            pBlock[0] = saved[0];
            pBlock[1] = saved[1];
            pBlock[2] = saved[2];
            ++i;
            ++k;
        }
    }
    return 0;
}

} // namespace tv
