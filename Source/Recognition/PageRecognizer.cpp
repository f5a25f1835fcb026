// The recogniser's blocks and page units, and the line candidates of the
// classic staff finder.

#include "Recognition/PageRecognizer.h"

#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Recognition/NonstandardStaveFinder.h"
#include "Recognition/RecogList.h"
#include "Recognition/ocr/TextOcr.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace tv {

namespace {

// Turns a page's packed bits into a staff table. FindStaves builds row and column run lists, then
// hands over to the nonstandard finder or, by setting, to the classic one, which traces long black
// stretches through the page centre, extends, merges and filters them, and passes the list to
// BuildStaves. SetResolution and SetPageSize must come first, since dpi, unit, sixth and the
// bitmap sizes scale every threshold and block. Results stay in global memory blocks with raw
// pointers kept beside them, so a block and its pointer have to be set and dropped together.
constexpr int16_t SMALL_PROJECTION_BYTES = 2500;

// "Memory" with no caption: a block of staff finding could not be had.
void ShowStaffFindingMemoryBox()
{
    MessageBoxA(nullptr, LoadStringResource(IDS_RECOGNITION_MEMORY), "", MB_ICONHAND);
}

// Rows of the candidate search walk the records by their lengths.
const TRunRecord* NextRunRecord(const TRunRecord* pRecord)
{
    // Record lengths count 16-bit words, not bytes, hence the step through a uint16_t pointer.
    return reinterpret_cast<const TRunRecord*>(reinterpret_cast<const uint16_t*>(pRecord) + pRecord->length);
}

// Works because each record also stores the length of the one before it; the first row has no
// predecessor to step to.
const TRunRecord* PreviousRunRecord(const TRunRecord* pRecord)
{
    return reinterpret_cast<const TRunRecord*>(reinterpret_cast<const uint16_t*>(pRecord) -
                                               pRecord->previousLength);
}

// Moves a row cursor (a record with its row) to the row.
const TRunRecord* MoveRowCursor(const TRunRecord*& pCursor, int& cursorRow, int row)
{
    // The cursor and its row change together, so nearby rows cost only a few steps. There is no
    // bounds check: the caller keeps the row inside the page.
    for (; cursorRow < row; ++cursorRow)
        pCursor = NextRunRecord(pCursor);
    for (; cursorRow > row; --cursorRow)
        pCursor = PreviousRunRecord(pCursor);
    return pCursor;
}

// Vertical distance of two neighbouring candidates at both ends.
int CandidateEndDistance(const TLineCandidate& upper, const TLineCandidate& lower)
{
    // This is a sum over two ends, so callers halve it for a mean distance or add the reference
    // row and divide by three.
    return lower.leftY - upper.leftY + lower.rightY - upper.rightY;
}

// The same at both ends and the reference row, rounded mean.
int CandidateDistance(const TLineCandidate& upper, const TLineCandidate& lower)
{
    // Ends 20 and 22 apart with reference rows 21 apart give (42 + 21 + 1) / 3 = 21.
    return (CandidateEndDistance(upper, lower) + lower.row - upper.row + 1) / 3;
}

} // namespace

CPageRecognizer::CPageRecognizer(TRecogWorkerContext* pContext)
    : runs(bitmap, sixth, unit), m_pContext(pContext), m_locMgrs(&runs, &pStaffTable, this)
{
}

CPageRecognizer::~CPageRecognizer() = default;

CPageScoreBuilder* CPageRecognizer::GetBuilder() const
{
    return m_pContext != nullptr ? m_pContext->pBuilder : nullptr;
}

// Every block goes through here so that m_nHeldBlocks stays right: only a successful allocation is
// counted, and the block gets the counter's address along with its handle. Callers test the
// returned block for failure.
CGlobalBlock CPageRecognizer::AllocateBlock(UINT nFlags, size_t nBytes)
{
    HGLOBAL hBlock = m_allocator ? m_allocator(nFlags, nBytes) : GlobalAlloc(nFlags, nBytes);
    if (hBlock != nullptr)
        ++m_nHeldBlocks;
    return CGlobalBlock(hBlock, &m_nHeldBlocks);
}

size_t CPageRecognizer::GetHeldBlockBytes() const
{
    size_t nBytes = 0;
    for (const CGlobalBlock* pBlock : {&hRowRuns, &hColumnRuns, &hLongRuns, &hBarlines, &hSpaceBarlines,
                                       &hStaffTable, &hStaffGroups, &hSmallProjection})
        nBytes += pBlock->Size();
    return nBytes;
}

// Reuses a block that is already held and allocates only when there is none, then clears it, so no
// data of an earlier page survives. The size of a held block is not compared with nBytes, so each
// block must be asked for with the same size every time. The block stays locked for the returned
// pointer; null means that the user has already been told.
template <typename T>
T* CPageRecognizer::HoldPageBlock(CGlobalBlock& hBlock, size_t nBytes, UINT nFlags)
{
    if (!hBlock)
        hBlock = AllocateBlock(nFlags, nBytes);
    void* pData = hBlock.Lock<void>();
    if (pData == nullptr) {
        ShowStaffFindingMemoryBox();
        return nullptr;
    }
    std::memset(pData, 0, nBytes);
    return static_cast<T*>(pData);
}

// Like HoldPageBlock, but a failed allocation and a failed lock give different messages, the
// latter with the caller's text and buttons.
BYTE* CPageRecognizer::HoldBarlineTable(CGlobalBlock& hBlock, UINT nLockText, UINT nLockFlags)
{
    if (!hBlock)
        hBlock = AllocateBlock(GMEM_ZEROINIT, STAFF_BARLINE_TABLE_BYTES);
    if (!hBlock) {
        ShowStaffFindingMemoryBox();
        return nullptr;
    }
    auto* pData = hBlock.Lock<BYTE>();
    if (pData == nullptr) {
        MessageBoxA(nullptr, LoadStringResource(nLockText), LoadStringResource(IDS_RECOGNITION_MESSAGE), nLockFlags);
        return nullptr;
    }
    std::memset(pData, 0, STAFF_BARLINE_TABLE_BYTES);
    return pData;
}

// Half the bitmap for a run block, as the builders start it.
bool CPageRecognizer::AllocateRunBlock(CGlobalBlock& hBlock, uint16_t*& pData, size_t nBytes)
{
    const CString caption = LoadStringResource(IDS_RECOGNITION_MESSAGE);
    // The handle is stored in the member before the lock is tried, so after a failed lock the
    // block is still held and FreeRunBlocks can release it.
    hBlock = AllocateBlock(0, nBytes);
    if (!hBlock) {
        MessageBoxA(nullptr, LoadStringResource(IDS_RUN_LIST_ALLOCATION_FAILED), caption, MB_ICONHAND);
        return false;
    }
    pData = hBlock.Lock<uint16_t>();
    if (pData == nullptr) {
        MessageBoxA(nullptr, LoadStringResource(IDS_RUN_LIST_LOCK_FAILED), caption, MB_YESNO);
        return false;
    }
    return true;
}

void CPageRecognizer::FreeRunBlocks()
{
    // The pointers go first so that nothing can reach into a block once it is freed.
    runs.m_pRowData = nullptr;
    runs.m_pColumnData = nullptr;
    hRowRuns.Free();
    hColumnRuns.Free();
}

void CPageRecognizer::SetResolution(int nDpi)
{
    // A resolution of 0 means unknown and is taken as 300 dpi.
    dpi = static_cast<int16_t>(nDpi == 0 ? 300 : nDpi);
    // At 300 dpi unit is 4 and sixth is 50 pixels. The floor of 1 keeps unit usable as a tolerance
    // below 64 dpi, where the shift gives 0.
    unit = static_cast<int16_t>(std::max(dpi >> 6, 1));
    sixth = static_cast<int16_t>(dpi / 6);
}

void CPageRecognizer::SetPageSize(int nWidth, int nHeight)
{
    bitmap.width = static_cast<uint16_t>(nWidth);
    bitmap.height = static_cast<uint16_t>(nHeight);
    // Uses the narrowed 16-bit width, so the row size agrees with the stored width rather than
    // with the argument.
    bitmap.rowBytes = PageRowBytes(bitmap.width);
    // Widened before the multiplication, since a large page exceeds 16 bits many times over.
    bitmap.imageBytes = static_cast<uint32_t>(bitmap.rowBytes) * bitmap.height;
    bitmap.flag = 1;
}

// Answers 1 when the grown rectangle fits the page unchanged and 0 when it had to be clipped. With
// left = 3 and dx = 5 the left edge becomes -2, is clipped to 0, and the answer is 0. Negative
// amounts shrink the rectangle; one that ends up empty answers 1 and is left unclipped.
int InflateRectInPage(const CPageRecognizer& recognizer, TShortRect& rect, int dx, int dy)
{
    rect.left = static_cast<int16_t>(rect.left - dx);
    rect.right = static_cast<int16_t>(rect.right + dx);
    rect.top = static_cast<int16_t>(rect.top - dy);
    rect.bottom = static_cast<int16_t>(rect.bottom + dy);
    if (IsShortRectEmpty(rect))
        return 1;
    // Kept from before the clipping, as the comparison at the end is what tells whether anything
    // was cut.
    const TShortRect inflated = rect;
    rect.left = std::max<int16_t>(rect.left, 0);
    rect.top = std::max<int16_t>(rect.top, 0);
    rect.right = static_cast<int16_t>(std::min<int>(rect.right, recognizer.GetBitmap().width));
    rect.bottom = static_cast<int16_t>(std::min<int>(rect.bottom, recognizer.GetBitmap().height));
    return rect == inflated ? 1 : 0;
}

// Drops the page's results as well as the working blocks. Any staff table or barline pointer taken
// earlier is invalid afterwards.
void CPageRecognizer::FreePageBlocks()
{
    pStaffTable = nullptr;
    hStaffTable.Free();
    pStaffGroups = nullptr;
    hStaffGroups.Free();
    FreeRunBlocks();
    pLongRuns = nullptr;
    hLongRuns.Free();
    pBarlines = nullptr;
    hBarlines.Free();
    pSpaceBarlines = nullptr;
    hSpaceBarlines.Free();
    hSmallProjection.Free();
    nSmallProjectionSize = 0;
}

// Answers 1 on success and 0 on any failure. A failed run keeps the blocks it had already
// obtained; they are reused or replaced by the next call, or released by FreePageBlocks.
int16_t CPageRecognizer::FindStaves(const BYTE* pBits)
{
    // Run lists of the page, each block starting at half the bitmap; those
    // of an earlier page go first.
    FreeRunBlocks();
    // Half the bitmap is only a starting size. The builders get the handle together with the
    // pointer and the size, so that they can work on the block itself.
    const size_t nHalf = bitmap.imageBytes >> 1;
    size_t nRowBytes = nHalf;
    size_t nColumnBytes = nHalf;
    if (!AllocateRunBlock(hRowRuns, runs.m_pRowData, nRowBytes) ||
        !AllocateRunBlock(hColumnRuns, runs.m_pColumnData, nColumnBytes))
        return 0;
    if (BuildRowRuns(bitmap, pBits, hRowRuns.Handle(), runs.m_pRowData, nRowBytes) == 0 ||
        BuildColumnRuns(bitmap, pBits, hColumnRuns.Handle(), runs.m_pColumnData, nColumnBytes) == 0)
        return 0;

    pStaffTable = HoldPageBlock<TStaffTable>(hStaffTable, sizeof(TStaffTable), GMEM_MOVEABLE);
    if (pStaffTable == nullptr)
        return 0;
    pBarlines = HoldBarlineTable(hBarlines, IDS_BARLINE_TABLE_LOCK_FAILED, MB_ICONHAND);
    if (pBarlines == nullptr)
        return 0;
    pSpaceBarlines = HoldBarlineTable(hSpaceBarlines, IDS_SPACE_BARLINE_TABLE_LOCK_FAILED, MB_YESNO);
    if (pSpaceBarlines == nullptr)
        return 0;
    // Both paths need the run lists, the staff table and both barline tables, so these are
    // prepared before the choice.
    if (!RecogSettingBool(SETTING_NONSTANDARD_STAVES))
        return FindStavesClassic();

    // The builders may have moved the run blocks.
    runs.m_pRowData = hRowRuns.Lock<uint16_t>();
    runs.m_pColumnData = hColumnRuns.Lock<uint16_t>();
    // The finder's lists and buffers go with it on every way out.
    const auto pFinder = std::make_unique<CNonstandardStaveFinder>(runs, bitmap);
    if (!pFinder->Run())
        return 0;
    pFinder->WriteStaffTable(*pStaffTable);
    // Needs the finished staff table, because the skew is voted from the knots of its staves.
    pStaffTable->skew() = EstimateSkew();
    // Staves without their system flags would mislead every later stage.
    const bool bSystemsFailed = GetSystems() == 0 && pStaffTable->staffCount() > 0;
    // EstimateSkew moves the table's current staff along as it walks, so the selection is put back
    // to the first one for later users.
    pStaffTable->SetCurrent(0);
    return bSystemsFailed ? 0 : 1;
}

// Expects the run lists and the cleared staff table from FindStaves. The staff group store, the
// candidate list and the small projection serve only this search and are released at its end,
// while the staff table and the barline tables stay for later stages.
int16_t CPageRecognizer::FindStavesClassic()
{
    pStaffGroups = HoldPageBlock<BYTE>(hStaffGroups, STAFF_GROUP_STORE_BYTES, GMEM_MOVEABLE);
    if (pStaffGroups == nullptr)
        return 0;
    if (!hLongRuns)
        hLongRuns = AllocateBlock(GMEM_ZEROINIT, sizeof(TLineCandidateList));
    pLongRuns = hLongRuns.Lock<TLineCandidateList>();
    if (pLongRuns == nullptr) {
        MessageBoxA(nullptr, LoadStringResource(IDS_LONG_RUNS_ALLOCATION_FAILED),
                    LoadStringResource(IDS_RECOGNITION_MESSAGE), MB_OK);
        return 0;
    }
    hSmallProjection = AllocateBlock(GMEM_ZEROINIT, SMALL_PROJECTION_BYTES);
    if (!hSmallProjection) {
        ShowStaffFindingMemoryBox();
        return 0;
    }
    nSmallProjectionSize = SMALL_PROJECTION_BYTES;

    // The builders may have moved the run blocks.
    runs.m_pRowData = hRowRuns.Lock<uint16_t>();
    runs.m_pColumnData = hColumnRuns.Lock<uint16_t>();
    // No line through the centre still leaves the bands beside it, where a
    // page of short staves has them all; only a page without any staff fails.
    const int candidates = CollectLineCandidates(*pLongRuns);
    // Negative means that the candidate list overflowed, which unlike an empty centre band gives
    // nothing to go on with.
    if (candidates < 0)
        return 0;
    // Staves without their system flags would mislead every later stage.
    const bool bSystemsFailed = BuildStaves(*pLongRuns) == 0 && pStaffTable->staffCount() > 0;
    const bool bNoLine = candidates == 0 && pStaffTable->staffCount() == 0;

    // From here on the working blocks are wound down. The two result flags were taken before this
    // point because they depend on BuildStaves and the staff count.
    pStaffGroups[0] = 0;
    pStaffGroups[1] = 0;
    pLongRuns->header.searchCount = 0;
    pStaffTable->currentIndex() = 0;
    hSmallProjection.Free();
    nSmallProjectionSize = 0;
    pStaffGroups = nullptr;
    hStaffGroups.Free();
    pLongRuns = nullptr;
    hLongRuns.Free();
    return bSystemsFailed || bNoLine ? 0 : 1;
}

// Refines the raw search result in stages: extend, drop fragments, merge duplicates, extend again,
// drop by a stricter limit, then measure the spacings. The answer is the count from the search,
// not what is left after the drops, so a positive value does not promise a non-empty list.
int CPageRecognizer::CollectLineCandidates(TLineCandidateList& list)
{
    const uint16_t* pRowData = runs.m_pRowData;
    const int found = FindLineCandidates(list, pRowData);
    if (found <= 0)
        return found;
    ExtendCandidates(list, pRowData, 3);
    // A mild limit, an eighth of the mean, clears specks before merging, so that they cannot stand
    // between two real lines.
    DropShortCandidates(list, list.header.meanLength >> 3);
    MergeCandidates(list);
    // Merging keeps one candidate of each group, whose ends may now be followed further; the
    // second round starts from the ends and rows the first one reached.
    ExtendCandidates(list, pRowData, 3);
    ExtendCandidates(list, pRowData, 3);
    const int mean = list.header.meanLength;
    const int width = bitmap.width;
    // The longer the lines are against the page, the stricter the limit. On a page 2400 wide, a
    // mean of 1000 drops lengths up to 200, a mean of 1400 those up to 466, and a mean of 2000
    // those up to 1000.
    const int divisor = mean < width / 2 ? 5 : mean < width * 2 / 3 ? 3 : 2;
    DropShortCandidates(list, mean / divisor);
    MeasureSpacings(list);
    return found;
}

// Scans downwards for rows with enough ink and lets TraceLineCandidate turn each into a candidate.
// Answers 0 when nothing was found, -1 when the list overflowed, otherwise the stored header
// count.
int CPageRecognizer::FindLineCandidates(TLineCandidateList& list, const uint16_t* pRowData)
{
    const int width = bitmap.width;
    const int height = bitmap.height;
    // Three quarters of the width: a row blacker than this near the top or bottom edge is taken
    // for a dark margin, not for a line.
    const int mostlyBlack = width / 4 + width / 2;
    int y = 4 * unit;
    const TRunRecord* pCursor = runs.GetRowRecord(y, pRowData);
    int cursorRow = y;
    if (pCursor == nullptr)
        return 0;
    auto blackOf = [&](int row) { return static_cast<int>(MoveRowCursor(pCursor, cursorRow, row)->blackCount); };
    // A black margin at the top.
    while (y < sixth + 2 * unit && y < height && blackOf(y) > mostlyBlack)
        ++y;

    // The centre band runs from b to b + 2a, four sixths wide about the middle. At 300 dpi and a
    // width of 2400, a is 100 and b is 1100, so the band covers columns 1100 to 1299.
    const int a = 2 * sixth;
    const int b = width / 2 - 2 * sixth;
    list.header.count = 0;
    auto scan = [&](int limit, bool bSkipBlack) {
        while (y < limit) {
            const int black = blackOf(y);
            // A row with less black than one sixth in all cannot hold a line, so the costlier
            // trace is skipped.
            if (black < sixth || (bSkipBlack && black > mostlyBlack)) {
                ++y;
                continue;
            }
            const int used = TraceLineCandidate(y, pCursor, cursorRow, list, a, b);
            if (used < 0)
                return false;
            // Moves past the traced rows and the row that ended the trace, which was already
            // judged. With nothing used this still advances by one, so the loop ends.
            y += used + 1;
        }
        return true;
    };
    // The second scan continues from the row where the first stopped. Only in this bottom strip
    // are mostly black rows skipped; higher up they are still traced.
    if (!scan(std::max(height - 2 * unit - sixth, 0), false) || !scan(height - unit, true))
        return -1;
    // Candidates are numbered from 1, and the finished count is one past the last index: three
    // candidates give 4. Zero stays zero and means an empty list.
    if (list.header.count > 0)
        ++list.header.count;
    list.header.searchCount = list.header.count;
    UpdateMeanCandidateLength(list);
    return list.header.count;
}

// Follows one line down from row r through at most sixth / 8 rows, 6 at 300 dpi, and adds at most
// one candidate. Answers the rows it consumed, 0 if the first row does not qualify, or -1 with the
// list emptied when there is no room. The cursor is shared with the caller and is left on the last
// row read.
int CPageRecognizer::TraceLineCandidate(int r, const TRunRecord*& pCursor, int& cursorRow, TLineCandidateList& list,
                                        int a, int b)
{
    const int height = bitmap.height;
    auto recordOf = [&](int row) { return MoveRowCursor(pCursor, cursorRow, row); };
    TLineCandidate* pCandidate = nullptr;
    bool bShifted = false;
    int used = 0;
    for (int y = r; y < r + sixth / 8 && y < height; ++y) {
        const TRunRecord* pRecord = recordOf(y);
        int o = CRunLengthImage::CountBlackInRange(pRecord, b, b + 2 * a);
        // The centre band widened by a on both sides, so twice its width. Comparing t with o shows
        // whether the ink lies mainly outside the centre.
        const int t = o + CRunLengthImage::CountBlackInRange(pRecord, b + 2 * a, b + 3 * a) +
                      CRunLengthImage::CountBlackInRange(pRecord, b - a, b);
        // A line that leaves the centre band sideways still counts.
        if (o <= a && 2 * o < t)
            bShifted = true;
        // A row needs more than half the centre band black. Failing that, once the line has
        // shifted, half the ink of the wide band stands in: with a = 100, o = 40 and t = 110 the
        // row counts as 55.
        if (o <= a) {
            if (!bShifted || t <= a)
                break;
            o = t / 2;
        }
        // The stretch is not measured but centred in the band with a width equal to the ink: with
        // a = 100 and o = 160, w is 20 and the stretch runs from b + 20 to b + 180.
        const int w = (2 * a - o) / 2;
        const auto left = static_cast<int16_t>(b + w);
        const auto right = static_cast<int16_t>(b + 2 * a - w);
        const auto row = static_cast<int16_t>(y);
        if (pCandidate == nullptr) {
            const int index = list.header.count + 1;
            if (index > LINE_CANDIDATES_MAX) {
                // The count is cleared so that no caller works on a partly filled list.
                list.header.count = 0;
                return -1;
            }
            list.header.count = static_cast<int16_t>(index);
            pCandidate = &list[index];
            *pCandidate = TLineCandidate{left, row, right, row, left, right, row, row, {0, 0}};
        } else if (right - left > pCandidate->stretchRight - pCandidate->stretchLeft) {
            // The row with the widest stretch sets the position, while firstRow keeps the top row
            // of the line, where the search for the ends begins.
            pCandidate->leftX = pCandidate->stretchLeft = left;
            pCandidate->rightX = pCandidate->stretchRight = right;
            pCandidate->leftY = pCandidate->rightY = pCandidate->row = row;
        }
        ++used;
    }
    if (pCandidate == nullptr)
        return used;

    // The ends: runs longer than the half band just outside the centre band.
    TLineCandidate& c = *pCandidate;
    // Tries up to three columns and stops at the first run longer than a; otherwise the longest
    // wins, and 0 is returned if even that is too short. The exclusive right end comes back in
    // end, so the run starts at end - length.
    auto longRunNear = [&](const TRunRecord* pRecord, int x0, int x1, int x2, int& end) {
        int length = GetBridgedRunAt(pRecord, x0, end);
        for (int x : {x1, x2}) {
            if (length > a)
                break;
            int otherEnd = 0;
            const int other = GetBridgedRunAt(pRecord, x, otherEnd);
            if (other > length) {
                length = other;
                end = otherEnd;
            }
        }
        return length > a ? length : 0;
    };
    // How far into the band the runs found on each side reach.
    int inkRight = 0;
    int inkLeft = INT_MAX;
    for (int y = c.firstRow; y <= c.row + unit && y < height; ++y) {
        const TRunRecord* pRecord = recordOf(y);
        // One unit outside the band on either side, with fallbacks a / 4 and a / 2 further out to
        // get over a break in the line right at the edge.
        for (int x : {b - unit, b + 2 * a + unit}) {
            const int outward = x < b ? -1 : 1;
            int end = 0;
            const int length = longRunNear(pRecord, x, x + outward * (a / 4), x + outward * (a / 2), end);
            if (length == 0)
                continue;
            if (outward < 0)
                inkRight = std::max(inkRight, end);
            else
                inkLeft = std::min(inkLeft, end - length);
            // Either side may move either end, because a run found on one side can cross the whole
            // band.
            if (end - length < c.leftX) {
                c.leftX = static_cast<int16_t>(end - length);
                c.leftY = static_cast<int16_t>(y);
            }
            if (end > c.rightX) {
                c.rightX = static_cast<int16_t>(end);
                c.rightY = static_cast<int16_t>(y);
            }
        }
    }
    // A line that ends inside the band has no run beyond it on that side:
    // its end is where its ink ends, not where the band's stretch put it.
    if (c.rightX == c.stretchRight && inkRight > 0 && inkRight < c.rightX)
        c.rightX = static_cast<int16_t>(inkRight);
    // The mirror case: still at the stretch's own left end, so no run reached further left, and
    // the ink found from the right side starts inside the band.
    if (c.leftX == c.stretchLeft && inkLeft < c.leftX)
        c.leftX = static_cast<int16_t>(inkLeft);
    // The product is positive only when both ends lie on the same side of the traced rows. With
    // both rows at 100 and both ends at 103 it is 9, at least unit = 4, so the row moves to 103. A
    // tilted line, with one end above and one below, keeps its row.
    if ((c.rightY - c.firstRow) * (c.leftY - c.row) >= unit)
        c.firstRow = c.row = static_cast<int16_t>((c.rightY + c.leftY) / 2);
    return used;
}

// Length of the black run at x, with narrow white breaks counted in when the ink beside them is
// long enough. The exclusive right end goes to end; 0 means no usable run at x or a column off the
// page.
int CPageRecognizer::GetBridgedRunAt(const TRunRecord* pRecord, int x, int& end) const
{
    const int width = bitmap.width;
    end = 0;
    if (pRecord == nullptr || x < 0 || x >= width)
        return 0;
    const uint16_t* ends = pRecord->Ends();
    // Black piece k is [ends[2k], ends[2k + 1]), clipped to the page.
    const int pieces = pRecord->EndCount() / 2;
    auto start = [&](int k) { return std::min<int>(ends[2 * k], width); };
    auto stop = [&](int k) { return std::min<int>(ends[2 * k + 1], width); };
    auto size = [&](int k) { return stop(k) - start(k); };
    int k = 0;
    // Afterwards x lies either inside piece k or in the white just before it.
    while (k < pieces && stop(k) <= x)
        ++k;
    if (k == pieces)
        return 0;
    // At 300 dpi this is 37 pixels; the gap limits below are a half or a quarter of it, 18 and 9.
    const int bridge = dpi >> 3;
    if (x < start(k)) {
        // A white gap: both sides count when the gap is narrow between
        // pieces that are long beside it.
        if (k == 0)
            return 0;
        // With pieces 100 to 140 and 145 to 180 and x = 142, the gap of 5 is under 9 and both
        // pieces are at least 10 long, so the answer is 80 with end 180.
        const int gap = start(k) - stop(k - 1);
        if (gap >= bridge / 4 || size(k - 1) < 2 * gap || size(k) < 2 * gap ||
            size(k - 1) + size(k) < 3 * gap)
            return 0;
        end = stop(k);
        return stop(k) - start(k - 1);
    }
    end = stop(k);
    const int length = size(k);
    // A run longer than the bridge needs no help from its neighbours. The first piece of a row,
    // and the second of only two, are also returned as they are.
    if (k == 0 || (pieces == 2 && k == 1) || length > bridge)
        return length;
    int first = start(k);
    int last = stop(k);
    int black = length;
    int gaps = 0;
    // A gap joins two pieces only if it is under the limit and under twice the length of each
    // piece, so specks cannot carry a run across wide white.
    auto joins = [&](int gap, int limit, int near, int far) { return gap < limit && gap < 2 * near && gap < 2 * far; };
    const int gapLeft = start(k) - stop(k - 1);
    if (joins(gapLeft, bridge / 2, length, size(k - 1))) {
        first = start(k - 1);
        black += size(k - 1);
        gaps += gapLeft;
        // A second hop to the left is tried only when the piece just joined is itself substantial.
        if (size(k - 1) >= bridge / 2 && k >= 2) {
            const int gapFar = start(k - 1) - stop(k - 2);
            if (joins(gapFar, bridge / 2, size(k - 1), size(k - 2))) {
                first = start(k - 2);
                black += size(k - 2);
                gaps += gapFar;
            }
        }
    }
    // A piece at or beyond the page's right edge is clipped to size 0 and must not be joined.
    if (k + 1 < pieces && size(k + 1) > 0) {
        const int gapRight = start(k + 1) - stop(k);
        if (joins(gapRight, bridge / 4, length, size(k + 1))) {
            last = stop(k + 1);
            black += size(k + 1);
            gaps += gapRight;
            if (k + 2 < pieces && size(k + 2) >= bridge / 2) {
                const int gapFar = start(k + 2) - stop(k + 1);
                if (joins(gapFar, bridge / 2, size(k + 1), size(k + 2))) {
                    last = stop(k + 2);
                    black += size(k + 2);
                    gaps += gapFar;
                }
            }
        }
    }
    // Each gap may pass by itself while together they outweigh the ink. Pieces of 9, 9 and 5 with
    // gaps of 17 and 8 hold 23 black against 25 white, so only the middle 9 is returned; end still
    // has that piece's own right end.
    if (gaps >= black)
        return length;
    end = last;
    return last - first;
}

// Bit 1 of flags follows the right ends and bit 2 the left ones, so 3 does both. Answers whether
// any end moved sideways; a change of row alone does not count.
bool CPageRecognizer::ExtendCandidates(TLineCandidateList& list, const uint16_t* pRowData, int flags)
{
    bool bMoved = false;
    for (int i = 1; i <= list.CandidateCount(); ++i) {
        TLineCandidate& c = list[i];
        const TLineCandidate before = c;
        if (flags & 1)
            FollowCandidateEnd(c, runs.GetRowRecord(c.rightY, pRowData), 2);
        if (flags & 2)
            FollowCandidateEnd(c, runs.GetRowRecord(c.leftY, pRowData), 0);
        bMoved = bMoved || c.leftX != before.leftX || c.rightX != before.rightX;
    }
    // The mean length feeds the drop limits in CollectLineCandidates, so it is refreshed whenever
    // lengths have changed.
    if (bMoved)
        UpdateMeanCandidateLength(list);
    return bMoved;
}

// Pushes one end outwards, once drifting up and once drifting down, and keeps the attempt that
// reached further. Side 2 is the right end and any other value the left. Without a record the
// candidate is left alone.
void CPageRecognizer::FollowCandidateEnd(TLineCandidate& candidate, const TRunRecord* pRecord, int side) const
{
    if (pRecord == nullptr)
        return;
    const bool bRight = side == 2;
    const int outward = bRight ? 1 : -1;
    const int x0 = bRight ? candidate.rightX : candidate.leftX;
    const int y0 = bRight ? candidate.rightY : candidate.leftY;
    const int width = bitmap.width;
    // A black run at x that is long enough and reaches past the end.
    auto reaching = [&](const TRunRecord* pRow, int x, int current, int minimum, int& farEnd) {
        if (x < 0 || x >= width)
            return false;
        int start = 0;
        int end = 0;
        // Only a black run longer than the minimum counts, and it must also reach strictly past
        // the current end. That strictness is what lets the repeated probing on one row come to a
        // stop.
        if (CRunLengthImage::FindRunInRecord(pRow, x, width, start, end) != RUN_BLACK || end - start <= minimum)
            return false;
        farEnd = bRight ? end : start;
        return bRight ? end > current : start < current;
    };
    std::pair<int, int> found[2];
    for (int pass = 0; pass < 2; ++pass) {
        const int step = pass == 0 ? -1 : 1;
        const TRunRecord* pRow = pRecord;
        int y = y0;
        int endX = x0;
        int endY = y0;
        // The step count is not reset after a success, so the line may drift at most unit rows
        // over the whole pass, 4 at 300 dpi.
        for (int steps = 0;;) {
            int farEnd = 0;
            // Probes at the end itself, then half a sixth and a full sixth beyond it, to get over
            // breaks in the line. The furthest probe asks for a run twice as long, as it is the
            // likeliest to hit something else.
            if (reaching(pRow, endX, endX, sixth / 2, farEnd) ||
                reaching(pRow, endX + outward * (sixth / 2), endX, sixth / 2, farEnd) ||
                reaching(pRow, endX + outward * sixth, endX, sixth, farEnd)) {
                endX = farEnd;
                endY = y;
                continue;
            }
            // The row is checked before the record pointer moves, so the walk never steps off the
            // first or last record.
            if (++steps > unit || y + step < 0 || y + step >= bitmap.height)
                break;
            y += step;
            pRow = step < 0 ? PreviousRunRecord(pRow) : NextRunRecord(pRow);
        }
        found[pass] = {endX, endY};
    }
    // The comparison is strict, so of two equal reaches the downward one is kept.
    const bool bUpward = bRight ? found[0].first > found[1].first : found[0].first < found[1].first;
    const std::pair<int, int> best = bUpward ? found[0] : found[1];
    if (bRight) {
        candidate.rightX = static_cast<int16_t>(best.first);
        candidate.rightY = static_cast<int16_t>(best.second);
    } else {
        candidate.leftX = static_cast<int16_t>(best.first);
        candidate.leftY = static_cast<int16_t>(best.second);
    }
}

// Compacts the list in place, keeping the order; a candidate exactly as long as the minimum is
// dropped. The count is again one past the last index, or 0 when nothing is left.
int CPageRecognizer::DropShortCandidates(TLineCandidateList& list, int minimum) const
{
    int kept = 0;
    for (int i = 1; i <= list.CandidateCount(); ++i)
        if (list[i].Length() > minimum)
            list[++kept] = list[i];
    list.header.count = static_cast<int16_t>(kept > 0 ? kept + 1 : 0);
    return list.header.count;
}

// Finds the commonest distance between neighbouring long candidates and answers about three
// quarters of it as a merge distance, or 0 when no pair qualifies. Only the first 20 distinct
// values are gathered.
int CPageRecognizer::EstimateCandidateSpacing(const TLineCandidateList& list) const
{
    const int quarterWidth = bitmap.width / 4;
    std::pair<int, int> values[20];   // value, count
    int stored = 0;
    for (int i = 1; i < list.CandidateCount() && stored < 20; ++i) {
        if (list[i].Length() <= quarterWidth || list[i + 1].Length() <= quarterWidth)
            continue;
        const int v = CandidateEndDistance(list[i], list[i + 1]) / 2;
        // Outside this range the pair is either one thick line seen twice or lines too far apart:
        // at 300 dpi values from 5 to 36 pass.
        if (v <= unit || v >= dpi / 8)
            continue;
        auto* pSame = std::find_if(values, values + stored,
                                   [&](const auto& s) { return std::abs(s.first - v) <= (unit + 1) / 2; });
        if (pSame != values + stored) {
            // Values within half a unit share an entry whose value moves halfway to each newcomer,
            // so later ones weigh more than in a true mean.
            pSame->first = (pSame->first + v + 1) / 2;
            ++pSame->second;
        } else {
            values[stored++] = {v, 1};
        }
    }
    // Sorted upwards so that, with the strict comparison below, the smaller of two equally common
    // distances wins.
    std::stable_sort(values, values + stored, [](const auto& l, const auto& r) { return l.first < r.first; });
    int best = 0;
    int bestCount = 0;
    for (int i = 0; i < stored; ++i)
        if (values[i].second > bestCount && values[i].first + (values[i].first + 1) / 2 > unit) {
            best = values[i].first;
            bestCount = values[i].second;
        }
    // A distance of 20 gives 20 - 22 / 4 = 15; with nothing found, 0 - 2 / 4 stays 0.
    return best - (best + 2) / 4;
}

// Joins runs of neighbouring candidates that are one line seen several times, keeping the longest
// of each group. Relies on the list being in order from top to bottom, as the search leaves it.
int CPageRecognizer::MergeCandidates(TLineCandidateList& list) const
{
    int d = EstimateCandidateSpacing(list);
    if (d > 0) {
        list.header.mergeSpacing = static_cast<int16_t>(d);
        // The header keeps the full estimate; only the local threshold is tightened by a unit.
        d -= unit;
    } else {
        int correction = -2;
        if (dpi > 512)
            correction = (dpi >> 6) & ~7;
        else if (dpi >= 306)
            correction = (dpi >> 6) & ~3;
        else if (dpi >= 206)
            correction = 0;
        // Without an estimate the distance comes from the resolution alone: 300 dpi gives 9 + 2 -
        // 0 = 11, and 200 dpi gives 6 + 1 + 2 = 9.
        d = dpi / 32 + dpi / 128 - correction;
        list.header.mergeSpacing = static_cast<int16_t>(d);
    }
    const int c = std::max(d - d / 4, 5);
    // With d = 11, c is 9: offsets up to 8 score 0, 9 and 10 score 1, and 11 or more score 2.
    auto score = [&](int offset) { return std::abs(offset) < c ? 0 : std::abs(offset) < d ? 1 : 2; };
    const int count = list.CandidateCount();
    int kept = 0;
    int current = 1;
    // Runs one past the last candidate so that the final group is written out too.
    for (int j = 2; j <= count + 1; ++j) {
        if (j <= count) {
            const TLineCandidate& cur = list[current];
            const TLineCandidate& next = list[j];
            const int sum = score(next.leftY - cur.leftY) + score(next.rightY - cur.rightY) + score(next.row - cur.row);
            // The highest sum is 6, so two candidates stay separate only if at least two of the
            // three offsets reach d and the third reaches c. Otherwise the longer one goes on to
            // represent the group.
            if (sum < 5) {
                if (next.Length() > cur.Length())
                    current = j;
                continue;
            }
        }
        list[++kept] = list[current];
        current = j;
    }
    list.header.count = static_cast<int16_t>(kept > 0 ? kept + 1 : 0);
    return list.header.count;
}

// Groups the distances between neighbours to find the main staff spacing and a second one, stores
// both in the header, and then removes isolated candidates.
void CPageRecognizer::MeasureSpacings(TLineCandidateList& list) const
{
    const int tolerance = std::max<int>(unit, 3);
    std::pair<int, int> distances[10];   // distance, count
    int stored = 0;
    const int count = list.CandidateCount();
    for (int i = 1; i < count; ++i) {
        const int distance = CandidateDistance(list[i], list[i + 1]);
        auto* pSame = std::find_if(distances, distances + stored,
                                   [&](const auto& s) { return std::abs(s.first - distance) <= tolerance; });
        if (pSame != distances + stored) {
            // A weighted mean, so that one outlying distance hardly moves a well-filled group.
            pSame->first = (pSame->first * pSame->second + distance) / (pSame->second + 1);
            ++pSame->second;
            continue;
        }
        if (stored == 10) {
            // With all ten groups in use, the rarest makes room; the rest close up in their order,
            // on which the tie rule below depends.
            auto* pRarest = std::min_element(distances, distances + stored,
                                             [](const auto& l, const auto& r) { return l.second < r.second; });
            std::move(pRarest + 1, distances + stored, pRarest);
            --stored;
        }
        distances[stored++] = {distance, 1};
    }
    // Most frequent first; of equal counts the later entry ranks higher.
    int first = -1;
    int second = -1;
    for (int i = 0; i < stored; ++i) {
        if (first < 0 || distances[i].second >= distances[first].second) {
            second = first;
            first = i;
        } else if (second < 0 || distances[i].second >= distances[second].second) {
            second = i;
        }
    }
    auto usable = [&](int i) { return unit < distances[i].first && distances[i].first < sixth; };
    // A spacing must occur at least five times and lie between unit and sixth; otherwise it is
    // stored as 0, meaning none was found.
    const int g = first >= 0 && distances[first].second >= 5 && usable(first) ? distances[first].first : 0;
    // The smaller of the two common spacings, whichever is the more frequent: 20 and 15 store 15.
    // When the first was rejected, g is 0 and so is this.
    if (second >= 0 && distances[second].second > 4 && usable(second))
        list.header.smallerSpacing = static_cast<int16_t>(std::min(g, distances[second].first));
    list.header.spacing = static_cast<int16_t>(g);

    // Candidates far from both neighbours are not staff lines.
    const int isolation = std::max(g + dpi / 16, dpi / 16 + dpi / 8);
    int i = 1;
    // Leading candidates have no kept neighbour above, so they are skipped until one has a close
    // neighbour below.
    while (i < count && CandidateDistance(list[i], list[i + 1]) > isolation)
        ++i;
    // No two neighbours are close together, or there are fewer than two candidates, so nothing
    // here can be a staff.
    if (i >= count) {
        list.header.count = 0;
        return;
    }
    int kept = 0;
    for (; i <= count; ++i) {
        // Measured against the last candidate kept, not the last one seen, so a dropped stray
        // cannot vouch for the next. The last candidate has nobody below and depends on this test
        // alone.
        const bool bFarAbove = kept > 0 && CandidateDistance(list[kept], list[i]) > isolation;
        const bool bFarBelow = i == count || CandidateDistance(list[i], list[i + 1]) > isolation;
        if (kept > 0 && bFarAbove && bFarBelow)
            continue;
        list[++kept] = list[i];
    }
    list.header.count = static_cast<int16_t>(kept > 0 ? kept + 1 : 0);
}

void CPageRecognizer::UpdateMeanCandidateLength(TLineCandidateList& list) const
{
    int sum = 0;
    for (int i = 1; i <= list.CandidateCount(); ++i)
        sum += list[i].Length();
    // An empty list gets a mean of 0 instead of a division by zero.
    list.header.meanLength = static_cast<int16_t>(list.header.count > 0 ? sum / list.header.count : 0);
}

// Lets the staves vote on which way the page leans and answers the skew as horizontal pixels per
// pixel of drop, positive when lines fall to the right. Larger values therefore mean a flatter
// page, and 0 means level or undecided. The current staff is left on the last one visited.
int CPageRecognizer::EstimateSkew()
{
    TStaffTable& table = *pStaffTable;
    const int staves = std::clamp(table.staffCount(), 0, STAFF_TABLE_MAX_STAVES);
    // Staves by drift: steeply and mildly down to the right, flat, mildly
    // and steeply down to the left.
    int p1 = 0, p2 = 0, flat = 0, n2 = 0, n1 = 0;
    for (int i = 0; i < staves; ++i) {
        table.SetCurrent(i);
        TStaffRecord& staff = *table.currentRecord;
        // Only staves wider than 16 sixths, 800 pixels at 300 dpi, are measured here, from the top
        // line's height at the first and last knot. Narrower ones vote with a drift they already
        // carry.
        if (staff.rightX() - staff.leftX() > 16 * sixth) {
            // At least 1, so that the last index is never negative; a single knot gives a drift of
            // 0.
            const int knots = std::clamp(staff.knotCount(), 1, STAFF_RECORD_MAX_KNOTS);
            staff.drift() = staff.knots[knots - 1].lineY(0) - staff.knots[0].lineY(0);
        } else if (staff.drift() == 0) {
            // Too narrow to show the skew (a short last system, a coda): a
            // drift nobody measured is no vote for a level page.
            continue;
        }
        const int d = staff.drift();
        if (d > 40)
            ++p1;
        else if (d >= 16)
            ++p2;
        else if (d >= -15)
            ++flat;
        else if (d >= -40)
            ++n2;
        else
            ++n1;
    }
    const int p = p1 + p2;
    const int n = n1 + n2;
    int direction = 0;
    // Leaning needs a clear majority: no dissent at all, at most one against four or more, or at
    // most two against seven or more. Flat staves count as dissent for both directions.
    if (flat + p == 0 && n > 0)
        direction = -1;
    else if (flat + n == 0 && p > 0)
        direction = 1;
    else if ((flat + p <= 1 && n > 3) || (flat + p <= 2 && n > 6))
        direction = -1;
    else if ((flat + n <= 1 && p > 3) || (flat + n <= 2 && p > 6))
        direction = 1;
    int skew = 0;
    if (direction != 0) {
        int sum = 0;
        int count = 0;
        for (int i = 0; i < staves; ++i) {
            TStaffRecord& staff = table.records[i];
            const int d = staff.drift();
            // Only staves that voted for the winning direction enter the mean, which also rules
            // out a division by a zero drift.
            if (direction * d <= 15)
                continue;
            // Width over drift, rounded: a width of 2000 with a drift of 20 gives 2010 / 20 = 100,
            // and a drift of -20 gives -100.
            sum += (std::abs(d >> 1) + staff.rightX() - staff.leftX()) / d;
            ++count;
        }
        if (count > 0)
            skew = (sum + direction * (count / 2)) / count;
    }
    table.skew() = skew;
    return skew;
}

} // namespace tv
