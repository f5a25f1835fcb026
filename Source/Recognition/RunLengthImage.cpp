/*
 * Turns a one-bit page bitmap into run lists, one by rows and one by columns, and answers
 * questions about black and white stretches from those lists instead of from pixels. BuildRunLists
 * must succeed first: it frees the old blocks, allocates new ones and has the two builders fill
 * them through RunListEncoder. Queries then find a line's record through an offset table, either
 * to read the run at a position or to count black pixels in a range. Profiles, band counts,
 * rectangle growth and line tracing are built on those two steps. The fitting and clipping methods
 * at the end work on plain values and rectangles.
 */
#include "Recognition/RunLengthImage.h"

#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Recognition/Ordivo/SlantBar.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tv {

namespace {

// Free entries kept before each row (each group of sixteen columns), and
// the steps the blocks grow by, in bytes.
constexpr size_t ROW_RUN_HEAD_ROOM = 40000;
constexpr size_t COLUMN_RUN_HEAD_ROOM = 160000;
// One step adds 320,000 entries, eight times the head room kept before a row, so a single growth
// restores the room as long as the used part lies inside the block.
constexpr size_t ROW_RUN_BLOCK_GROWTH = 640000;
constexpr size_t COLUMN_RUN_BLOCK_GROWTH = 2560000;

// The widest bar CountBandPixels measures; its y table lives on the stack.
constexpr int BAND_MAX_COLUMNS = 10000;

// One row or column being encoded: the open run and the ends written.
struct RunListEncoder {
    // Where the ends are written: straight into the block behind the header for rows, into a
    // scratch slot for columns. Nothing here checks the space, so the caller must provide line
    // length + 2 entries.
    uint16_t* pEnds = nullptr;
    int nEnds = 0;
    // Every line starts as white, so the first end written is a white one. A line that begins with
    // black gets a first end of 0, an empty white run.
    bool bBlack = false;
    int nOpen = 0;
    int nLastEnd = 0;
    int nBlackCount = 0;

    void Feed(bool black, int nPixels)
    {
        if (black != bBlack) {
            Close();
            bBlack = black;
        }
        nOpen += nPixels;
    }
    // Appends the open run's end; the next run starts empty.
    void Close()
    {
        nLastEnd += nOpen;
        // Ends are exclusive and cumulative, not lengths: 3 white, 5 black and 8 white pixels are
        // written as 3, 8, 16.
        pEnds[nEnds++] = static_cast<uint16_t>(nLastEnd);
        if (bBlack)
            nBlackCount += nOpen;
        nOpen = 0;
    }
    // A line always ends with a black run, empty when it ends white.
    void Finish()
    {
        const bool bEndedWhite = !bBlack;
        Close();
        // Repeating the last end adds the empty black run, so 3, 8, 16 becomes 3, 8, 16, 16. The
        // readers depend on this: they walk the ends as pairs of white end and black end.
        if (bEndedWhite)
            pEnds[nEnds++] = static_cast<uint16_t>(nLastEnd);
    }
    // Counted in 16-bit entries, not bytes, because the walk from record to record adds it to a
    // uint16_t pointer.
    int RecordLength() const { return TRunRecord::HEADER + nEnds; }
};

void ShowRunListError(UINT nTextId)
{
    MessageBoxA(nullptr, LoadStringResource(nTextId), LoadStringResource(IDS_RECOGNITION_ERROR), MB_ICONHAND);
}

// Run ends are 16-bit: a longer line would wrap.
bool RunListsHoldPage(const TPageBitmap& bitmap)
{
    // The row length in bytes is tested as well as the width, because BuildRowRuns encodes the
    // padding bits at the end of a row too, and their ends must also fit.
    if (bitmap.width <= RUN_LIST_MAX_LINE && bitmap.height <= RUN_LIST_MAX_LINE &&
        bitmap.rowBytes <= PageRowBytes(RUN_LIST_MAX_LINE))
        return true;
    LOG(WARNING) << "A page of " << bitmap.width << " x " << bitmap.height
                 << " pixels is too large for run lists of at most " << RUN_LIST_MAX_LINE << " pixels a line.";
    ShowRunListError(IDS_IMAGE_NOT_RECOGNIZABLE);
    return false;
}

// Enlarges the block by nGrowth bytes, zero-filling the growth; the data
// pointer moves.
bool GrowRunBlock(HGLOBAL& hBlock, uint16_t*& pData, size_t& nBlockBytes, size_t nGrowth)
{
    // The result goes into its own variable, so that after a failure hBlock still names the old
    // block, which stays valid and can still be freed.
    HGLOBAL hGrown = GlobalReAlloc(hBlock, nBlockBytes + nGrowth, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (hGrown == nullptr) {
        ShowRunListError(IDS_RUN_LIST_NO_MEMORY);
        return false;
    }
    hBlock = hGrown;
    // Any pointer taken into the block before this point is stale after the move, so callers have
    // to derive theirs from pData again.
    pData = static_cast<uint16_t*>(GlobalLock(hBlock));
    nBlockBytes += nGrowth;
    return true;
}

// Grows the block until nNeeded entries fit.
bool MakeRunBlockRoom(HGLOBAL& hBlock, uint16_t*& pData, size_t& nBlockBytes, size_t nNeeded, size_t nGrowth)
{
    // The block size is in bytes while the need is in 16-bit entries, hence the halving. One step
    // may not be enough, so this repeats.
    while (nBlockBytes / 2 < nNeeded) {
        if (!GrowRunBlock(hBlock, pData, nBlockBytes, nGrowth))
            return false;
    }
    return true;
}

// An offset is 32 bits wide and takes two entries of the table at the start of the block: group 3
// lies in entries 6 and 7. It counts entries from the start of the block.
void WriteRunOffset(uint16_t* pData, int nGroup, size_t nOffset)
{
    const auto value = static_cast<uint32_t>(nOffset);
    std::memcpy(pData + 2 * nGroup, &value, sizeof value);
}

// The header of an encoded line at pRecord; answers the record's length.
uint16_t WriteRunHeader(uint16_t* pRecord, const RunListEncoder& line, uint16_t previousLength)
{
    const auto length = static_cast<uint16_t>(line.RecordLength());
    // The block's first allocation is not zero-filled, so header entries that get no value below
    // have to be cleared here.
    std::fill_n(pRecord, TRunRecord::HEADER, uint16_t{0});
    pRecord[0] = length;
    // The first record of a block gets 0 here, as nothing precedes it.
    pRecord[1] = previousLength;
    pRecord[2] = static_cast<uint16_t>(line.nBlackCount);
    return length;
}

// Record index of a block: the offset table gives every sixteenth, the
// record lengths lead to the others.
const TRunRecord* LocateRunRecord(const uint16_t* pData, int index)
{
    if (pData == nullptr)
        return nullptr;
    uint32_t offset = 0;
    std::memcpy(&offset, pData + 2 * (index >> 4), sizeof offset);
    const uint16_t* pRecord = pData + offset;
    for (int i = 0; i < (index & 15); ++i)
        pRecord += pRecord[0];
    return reinterpret_cast<const TRunRecord*>(pRecord);
}

// The record of line index + 1 after pRecord, that of line index: within
// a group of sixteen the next record follows the lengths, a new group
// starts at its offset. Saves LocateRunRecord's walk on line-by-line scans.
const TRunRecord* NextRunRecord(const uint16_t* pData, const TRunRecord* pRecord, int index)
{
    if (pRecord == nullptr || ((index + 1) & 15) == 0)
        return LocateRunRecord(pData, index + 1);
    return reinterpret_cast<const TRunRecord*>(reinterpret_cast<const uint16_t*>(pRecord) + pRecord->length);
}

// The y of the line from (x1, y1) to (x2, y2) at every x, x1 ≤ x2, into
// pY[x − x1]; a column the line climbs through keeps its last y.
void TraceBandLineY(int x1, int y1, int x2, int y2, int* pY)
{
    // An integer Bresenham walk, where e holds the error between the two axes. From (0, 0) to (3,
    // 1) the table becomes 0, 0, 1, 1. From (0, 0) to (1, 3) column 0 is written twice and column
    // 1 twice, leaving 1, 3. With x1 > x2 the index would turn wrong, so callers sort that out
    // first.
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    const int sy = y1 < y2 ? 1 : -1;
    int e = dx - dy;
    int x = x1;
    int y = y1;
    for (;;) {
        pY[x - x1] = y;
        if (x == x2 && y == y2)
            return;
        const int e2 = 2 * e;
        if (e2 > -dy) {
            e -= dy;
            ++x;
        }
        if (e2 < dx) {
            e += dx;
            y += sy;
        }
    }
}

// The squared misses of a x² + b x + c at x = 1 … m − 1 over the m points
// of a fit (the origin, its first point, is not measured).
float FitMeanSquaredError(const int16_t* pValues, int m, double a, double b, double c)
{
    double error = 0;
    for (int x = 1; x < m; ++x) {
        const double r = pValues[x] - ((a * x + b) * x + c);
        error += r * r;
    }
    return static_cast<float>(error / m);
}

} // namespace

CRunLengthImage::CRunLengthImage(const TPageBitmap& bitmap, const int16_t& sixth, const int16_t& unit)
    : m_bitmap(bitmap), m_sixth(sixth), m_unit(unit)
{
}

CRunLengthImage::~CRunLengthImage()
{
    FreeRunLists();
}

void CRunLengthImage::FreeRunLists()
{
    // The data pointers lead into the blocks, so they are dropped before the blocks go. GlobalFree
    // answers null on success, which clears the handle in the same step, and gives the handle back
    // on failure.
    m_pRowData = nullptr;
    m_pColumnData = nullptr;
    m_hRowBlock = GlobalFree(m_hRowBlock);
    m_hColumnBlock = GlobalFree(m_hColumnBlock);
}

const TRunRecord* CRunLengthImage::LineRecord(bool bColumns, int line, const uint16_t* pData) const
{
    // LocateRunRecord does no range check, so this is where lines outside the page are turned into
    // null.
    return line < 0 || line >= LineCount(bColumns) ? nullptr : LocateRunRecord(pData, line);
}

const TRunRecord* CRunLengthImage::GetRowRecord(int y, const uint16_t* pRowData) const
{
    return LineRecord(false, y, pRowData);
}

const TRunRecord* CRunLengthImage::GetColumnRecord(int x, const uint16_t* pColumnData) const
{
    return LineRecord(true, x, pColumnData);
}

// Finds the run holding pixel p by walking the end pairs; pRecord must not be null. With ends 3,
// 8, 16, 16, p = 5 gives black 3 to 8, and p = 10 skips the first pair and gives white 8 to 16.
// The end is exclusive. Both results are cut to length because a row's record also covers its
// padding bits.
int CRunLengthImage::FindRunInRecord(const TRunRecord* pRecord, int p, int length, int& start, int& end)
{
    const uint16_t* pEnds = pRecord->Ends();
    const int nPairs = pRecord->EndCount() / 2;
    for (int k = 0; k < nPairs; ++k) {
        const int whiteEnd = pEnds[2 * k];
        const int blackEnd = pEnds[2 * k + 1];
        if (p >= blackEnd)
            continue;
        if (p >= whiteEnd) {
            start = std::min(whiteEnd, length);
            end = std::min(blackEnd, length);
            return RUN_BLACK;
        }
        start = k == 0 ? 0 : std::min<int>(pEnds[2 * k - 1], length);
        end = std::min(whiteEnd, length);
        return RUN_WHITE;
    }
    // Position p lies behind the last recorded run: the answer is an empty black run, so callers
    // that care test the length as well as the kind.
    start = end = std::min(pRecord->LastEnd(), length);
    return RUN_BLACK;
}

CRunLengthImage::Run CRunLengthImage::RunOnLine(bool bColumns, int line, int pos) const
{
    Run run;
    const int length = LineLength(bColumns);
    if (line < 0 || line >= LineCount(bColumns) || pos < 0)
        return run;
    // A position at or past the end yields an empty run at length. Scanning loops compare run.end
    // with their position, see no progress and stop.
    if (pos >= length) {
        run.start = run.end = length;
        return run;
    }
    const TRunRecord* pRecord = LineRecord(bColumns, line, bColumns ? m_pColumnData : m_pRowData);
    if (pRecord != nullptr)
        run.kind = FindRunInRecord(pRecord, pos, length, run.start, run.end);
    return run;
}

// x goes in as the position asked about and comes back as the start of the run found there; the
// caller's value is overwritten even when the position is off the page.
int CRunLengthImage::GetRowRunAt(int& x, int& end, int y) const
{
    const Run run = RunOnLine(false, y, x);
    x = run.start;
    end = run.end;
    return run.kind;
}

int CRunLengthImage::GetColumnRunAt(int x, int& y, int& end) const
{
    const Run run = RunOnLine(true, x, y);
    y = run.start;
    end = run.end;
    return run.kind;
}

// Looks at each column from a up to but not including end that is black at row y, and finds the
// one whose black reaches farthest from y. nDir becomes 0 for up and 1 for down. A run from 10 to
// 30 with y = 15 reaches 5 up and 15 down, so it counts as 15 down. Without any black the result
// is a, with a length of 0.
int CRunLengthImage::FindLongestVerticalRun(int a, int end, int y, int& nLongest, int& nDir) const
{
    nLongest = 0;
    nDir = 1;
    int result = a;
    for (int x = a; x < end; ++x) {
        int start = y;
        int stop = 0;
        if (GetColumnRunAt(x, start, stop) != RUN_BLACK)
            continue;
        // A hook drawn a little slanted continues in a neighbouring column.
        const int row = nDir == 0 ? start - 1 : stop;
        for (const int neighbour : {x - 1, x + 1}) {
            int nStart = row;
            int nStop = 0;
            if (GetColumnRunAt(neighbour, nStart, nStop) == RUN_BLACK) {
                start = std::min(start, nStart);
                stop = std::max(stop, nStop);
            }
        }
        const int down = stop - y;
        const int up = y - start;
        // Equal reaches up and down count as down, and a later column has to be strictly longer to
        // replace an earlier one.
        if (down < up && up > nLongest) {
            nLongest = up;
            nDir = 0;
            result = x;
        } else if (down > nLongest) {
            nLongest = down;
            nDir = 1;
            result = x;
        }
    }
    return result;
}

// Counts black pixels from a up to but not including b. With ends 3, 8, 16, 16 and the range 5 to
// 20, the first pair gives 8 - 5 = 3 and the empty closing run gives 0.
int CRunLengthImage::CountBlackInRange(const TRunRecord* pRecord, int a, int b)
{
    if (pRecord == nullptr || a >= b)
        return 0;
    const uint16_t* pEnds = pRecord->Ends();
    const int nPairs = pRecord->EndCount() / 2;
    // Leaves early when the range ends before the first black run or begins behind the last one.
    // The second test also ensures that the search below has a pair to find.
    if (nPairs == 0 || b <= pEnds[0] || a >= pEnds[2 * nPairs - 1])
        return 0;
    // The first black run that ends after a.
    int lo = 0;
    int hi = nPairs - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (pEnds[2 * mid + 1] > a)
            hi = mid;
        else
            lo = mid + 1;
    }
    int count = 0;
    // The sum stops at the first black run starting past b. The max with 0 keeps a run without
    // overlap from subtracting.
    for (int k = lo; k < nPairs && pEnds[2 * k] <= b; ++k)
        count += std::max(0, std::min<int>(b, pEnds[2 * k + 1]) - std::max<int>(a, pEnds[2 * k]));
    return count;
}

// Counts the black pixels of each row or column of the rectangle, whose right and bottom are
// exclusive, and answers the difference between the largest and smallest count. pProfile, when
// given, needs one entry per line. A rectangle that is empty or leaves the page is refused, not
// clipped: all results are 0 and the profile stays untouched.
int CRunLengthImage::LineProfile(bool bColumns, const TShortRect& rect, int& nMin, int& nMax, int& nMean,
                                 int16_t* pProfile, const uint16_t* pData, int* pSum) const
{
    nMin = nMax = nMean = 0;
    if (pSum != nullptr)
        *pSum = 0;
    if (rect.top < 0 || rect.left < 0 || rect.bottom > GetHeight() || rect.right > GetWidth() ||
        rect.top >= rect.bottom || rect.left >= rect.right)
        return 0;
    const int first = bColumns ? rect.left : rect.top;
    const int nLines = bColumns ? rect.right - rect.left : rect.bottom - rect.top;
    const int from = bColumns ? rect.top : rect.left;
    const int to = bColumns ? rect.bottom : rect.right;
    // The smallest count starts at the full line extent, the largest value a line could reach, so
    // the first line lowers it or equals it.
    nMin = to - from;
    int sum = 0;
    const TRunRecord* pRecord = nullptr;
    for (int i = 0; i < nLines; ++i) {
        pRecord = i == 0 ? LineRecord(bColumns, first, pData) : NextRunRecord(pData, pRecord, first + i - 1);
        const int count = CountBlackInRange(pRecord, from, to);
        if (pProfile != nullptr)
            pProfile[i] = static_cast<int16_t>(count);
        nMin = std::min(nMin, count);
        nMax = std::max(nMax, count);
        sum += count;
    }
    // Adding half the line count rounds to the nearest whole number: 7 pixels on 2 lines give (7 +
    // 1) / 2 = 4.
    nMean = (sum + nLines / 2) / nLines;
    if (pSum != nullptr)
        *pSum = sum;
    return nMax - nMin;
}

int CRunLengthImage::GetRowProfile(const TShortRect& rect, int& nMin, int& nMax, int& nMean, int16_t* pProfile,
                                   const uint16_t* pRowData) const
{
    return LineProfile(false, rect, nMin, nMax, nMean, pProfile, pRowData, nullptr);
}

int CRunLengthImage::GetColumnProfile(const TShortRect& rect, int& nMin, int& nMax, int& nMean, int16_t* pProfile,
                                      const uint16_t* pColumnData, int* pSum) const
{
    return LineProfile(true, rect, nMin, nMax, nMean, pProfile, pColumnData, pSum);
}

int CRunLengthImage::CountBlackByColumns(const TBox& box, int16_t* pCounts) const
{
    return CountBlackInBox(true, box, pCounts);
}

int CRunLengthImage::CountBlackInBox(const TBox& box, int16_t* pCounts) const
{
    // Reads along the longer side, so fewer records are visited. The meaning of pCounts changes
    // with it: one entry per column for a box taller than wide, otherwise one per row.
    return CountBlackInBox(box.width < box.height, box, pCounts);
}

int CRunLengthImage::CountBlackInBox(bool bColumns, const TBox& box, int16_t* pCounts) const
{
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    int sum = 0;
    LineProfile(bColumns, ShortRectFromXYWH(box), nMin, nMax, nMean, pCounts, bColumns ? m_pColumnData : m_pRowData,
                &sum);
    return sum;
}

int CRunLengthImage::CountBandPixels(const ordivo::TSlantBar& bar, int16_t* pCounts) const
{
    return CountBandPixels(bar, pCounts, nullptr);
}

void CRunLengthImage::FillColumnInkTable(TColumnInkTable& table, const TBox& box) const
{
    // Clip to the table's size around the centre, then to the page.
    int x0 = box.x + std::max(0, box.width - TColumnInkTable::MAX_COLUMNS) / 2;
    int y0 = box.y + std::max(0, box.height - TColumnInkTable::MAX_ROWS) / 2;
    int x1 = x0 + std::min(box.width, TColumnInkTable::MAX_COLUMNS);
    int y1 = y0 + std::min(box.height, TColumnInkTable::MAX_ROWS);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, GetWidth());
    y1 = std::min(y1, GetHeight());
    // Emptied before the test, so that after an early return the table covers no column and
    // CountBandPixels goes to the records.
    table.box = TBox{};
    if (x1 <= x0 || y1 <= y0 || m_pColumnData == nullptr)
        return;
    table.box = TBox{x0, y0, x1 - x0, y1 - y0};
    const TRunRecord* pRecord = nullptr;
    for (int x = x0; x < x1; ++x) {
        pRecord = x == x0 ? GetColumnRecord(x, m_pColumnData) : NextRunRecord(m_pColumnData, pRecord, x - 1);
        const uint16_t* pEnds = pRecord->Ends();
        const int nPairs = pRecord->EndCount() / 2;
        // Entry r of a column holds the black pixels in its first r rows, so any vertical slice is
        // one subtraction. With the table starting at row 2 and black in rows 3 to 7, rows 4 and 5
        // give entry 4 minus entry 2, 3 - 1 = 2.
        int16_t* pPrefix = table.prefix[x - x0];
        int k = 0;
        int count = 0;
        pPrefix[0] = 0;
        for (int y = y0; y < y1; ++y) {
            // k moves forward with y and is not reset within a column, so each run list is walked
            // once.
            while (k < nPairs && pEnds[2 * k + 1] <= y)
                ++k;
            if (k < nPairs && y >= pEnds[2 * k])
                ++count;
            pPrefix[y - y0 + 1] = static_cast<int16_t>(count);
        }
    }
}

// Sums the black under a slanted bar: in each column, the t pixels from the traced y downwards.
// pCounts needs x2 - x1 + 1 entries. A reversed bar answers 0 and one too wide for the y table
// answers -1, both without touching pCounts.
int CRunLengthImage::CountBandPixels(const ordivo::TSlantBar& bar, int16_t* pCounts,
                                     const TColumnInkTable* pTable) const
{
    if (bar.x2 < bar.x1)
        return 0;
    // Widened before subtracting, since the difference of two extreme int coordinates could
    // overflow.
    if (static_cast<long long>(bar.x2) - bar.x1 + 1 > BAND_MAX_COLUMNS)
        return -1;
    std::array<int, BAND_MAX_COLUMNS> ys;
    TraceBandLineY(bar.x1, bar.y1, bar.x2, bar.y2, ys.data());
    const int t = bar.thickness;
    int sum = 0;
    const TRunRecord* pRecord = nullptr;
    int recordX = -1;
    for (int i = 0; i <= bar.x2 - bar.x1; ++i) {
        const int x = bar.x1 + i;
        const int y = ys[i];
        int count = 0;
        // The table serves a slice that lies wholly inside it; others are counted from the
        // records. A slice partly off the page is not clipped but counts as 0.
        if (pTable != nullptr && t > 0 && x >= pTable->box.x && x < pTable->box.x + pTable->box.width &&
            y >= pTable->box.y && y + t <= pTable->box.y + pTable->box.height) {
            const int16_t* pPrefix = pTable->prefix[x - pTable->box.x];
            count = pPrefix[y + t - pTable->box.y] - pPrefix[y - pTable->box.y];
        } else if (y >= 0 && x >= 0 && y + t <= GetHeight() && x < GetWidth() && t > 0) {
            // Stepping to the next record works if the last one read belongs to the column just
            // before. Columns answered from the table break that chain, and recordX shows it.
            pRecord = recordX >= 0 && recordX == x - 1 ? NextRunRecord(m_pColumnData, pRecord, recordX)
                                                       : GetColumnRecord(x, m_pColumnData);
            recordX = x;
            count = CountBlackInRange(pRecord, y, y + t);
        }
        pCounts[i] = static_cast<int16_t>(count);
        sum += count;
    }
    return sum;
}

// Lists the runs of one kind that meet the intervals on row y. nStored goes in as the capacity of
// pRuns and comes back as the number stored; the answer is 0 if the room ran out. Runs are stored
// whole, not cut to the interval, and their last pixel is inclusive.
BOOL CRunLengthImage::CollectRowRuns(const TRunSpan* pIntervals, int nIntervals, int y, TRunSpan* pRuns, int& nStored,
                                     int nKind) const
{
    const int nCapacity = nStored;
    nStored = 0;
    if (nIntervals <= 0)
        return 1;
    int b = static_cast<int16_t>(pIntervals[0].first);
    for (int i = 0; i < nIntervals; ++i) {
        // b carries over between intervals, so a run meeting two of them is stored once. For black
        // 3 to 8, interval 5 to 6 stores 3 to 7 and leaves b at 8, and interval 7 to 7 is then
        // skipped. This needs the intervals in ascending order.
        b = std::max(b, pIntervals[i].first);
        while (pIntervals[i].last >= b) {
            const Run run = RunOnLine(false, y, b);
            // Outside the page the position would not advance.
            if (run.end <= b)
                return 1;
            if (run.kind == nKind) {
                if (nStored == nCapacity)
                    return 0;
                pRuns[nStored++] = TRunSpan{run.start, run.end - 1};
            }
            b = run.end;
        }
    }
    return 1;
}

void CRunLengthImage::CollectColumnRuns(const std::vector<TRunSpan>& intervals, int x, std::vector<TRunSpan>& runs,
                                        const TBox& clip, int nKind, bool bWiden) const
{
    if (intervals.empty())
        return;
    // A clip box of zero width or height means no clipping beyond the page itself. Otherwise just
    // its vertical extent matters here.
    const bool bClipBox = clip.width != 0 && clip.height != 0;
    const int clipTop = bClipBox ? clip.y : 0;
    const int clipBottom = bClipBox ? clip.y + clip.height - 1 : GetHeight() - 1;
    const auto widened = [&](TRunSpan span) {
        // Widening takes one more pixel at each end, so runs that touch an interval diagonally are
        // found too. The edges stay within the page rows.
        if (bWiden) {
            span.first = span.first < 2 ? 0 : span.first - 1;
            span.last = std::min(span.last + 1, GetHeight() - 1);
        }
        return span;
    };
    int d = widened(intervals.front()).first;
    for (const TRunSpan& interval : intervals) {
        const TRunSpan span = widened(interval);
        const int lo = std::max(span.first, clipTop);
        const int hi = std::min(span.last, clipBottom);
        if (lo > hi)
            continue;
        d = std::max(d, lo);
        for (;;) {
            const Run run = RunOnLine(true, x, d);
            // Outside the page the position would not advance.
            if (run.end <= d)
                return;
            if (run.kind == nKind) {
                // Runs are cut to the clip range but not to the interval, and are added behind
                // whatever the vector already holds.
                const TRunSpan part{std::max(run.start, clipTop), std::min(run.end - 1, clipBottom)};
                if (part.first <= part.last)
                    runs.push_back(part);
            }
            if (hi < run.end)
                break;
            d = run.end;
        }
    }
}

bool CRunLengthImage::LineHasBlack(bool bColumns, int line, int first, int last) const
{
    first = std::max(first, 0);
    last = std::min(last, LineLength(bColumns) - 1);
    if (first > last)
        return false;
    const Run run = RunOnLine(bColumns, line, first);
    // A white run at first that ends by last must be followed by black within the range. As last
    // is at most length - 1, a white run reaching the page edge does not pass.
    return run.kind == RUN_BLACK ? run.end > run.start : run.end <= last;
}

// Here the rectangle's edges are inclusive, unlike in LineProfile: the columns next to right and
// left are tested over rows top to bottom, both included. Growth on each side stops at the first
// column without black.
int CRunLengthImage::ExtendToTouchingColumns(TShortRect& rect) const
{
    while (rect.right < GetWidth() - 1 && LineHasBlack(true, rect.right + 1, rect.top, rect.bottom))
        ++rect.right;
    while (rect.left > 0 && LineHasBlack(true, rect.left - 1, rect.top, rect.bottom))
        --rect.left;
    return 1;
}

// Grows right, left, up and down in that order, once each, so the rows are tested across the
// columns already gained. Answers true if both extents stayed below nLimit. With a limit of 20, a
// rectangle growing from left 10 to right 30 stops there and gives false.
bool CRunLengthImage::GrowToBlack(TShortRect& rect, int nLimit) const
{
    while (rect.right - rect.left < nLimit && rect.right < GetWidth() - 1 &&
           LineHasBlack(true, rect.right + 1, rect.top, rect.bottom))
        ++rect.right;
    while (rect.right - rect.left < nLimit && rect.left > 0 && LineHasBlack(true, rect.left - 1, rect.top, rect.bottom))
        --rect.left;
    while (rect.bottom - rect.top < nLimit && rect.top > 0 && LineHasBlack(false, rect.top - 1, rect.left, rect.right))
        --rect.top;
    while (rect.bottom - rect.top < nLimit && rect.bottom < GetHeight() - 1 &&
           LineHasBlack(false, rect.bottom + 1, rect.left, rect.right))
        ++rect.bottom;
    return rect.right - rect.left < nLimit && rect.bottom - rect.top < nLimit;
}

// Adds rows below as long as the first black run in the columns is at least nLength long or a
// second one starts within them. With columns 10 to 40 and nLength 15, black at 12 to 18 alone
// ends the growth, while further black starting at 25 lets it go on.
int CRunLengthImage::ExtendDownAlongStrokes(TShortRect& rect, int nLength) const
{
    while (rect.bottom < GetHeight() - 1) {
        const int y = rect.bottom + 1;
        Run run = RunOnLine(false, y, rect.left);
        if (run.kind == RUN_WHITE) {
            if (run.end > rect.right || run.end >= GetWidth())
                break;
            run = RunOnLine(false, y, run.end);
        }
        // A long stroke goes on, or another one starts within the columns.
        const Run after = RunOnLine(false, y, run.end);
        const bool bAnotherStroke = after.kind == RUN_WHITE && after.end <= rect.right && after.end < GetWidth();
        if (run.Length() < nLength && !bAnotherStroke)
            break;
        ++rect.bottom;
    }
    return 1;
}

// The two ends of a traced line, free of direction: a position runs along the line and a line
// number across it. For rows that is x and y, for columns y and x.
struct CRunLengthImage::LineEnds {
    int startPos = 0;
    int startLine = 0;
    int endPos = 0;   // one past the last pixel
    int endLine = 0;
};

// Starts from the longest black run found in the given lines, bridges at most one gap on each
// side, then follows both ends onto neighbouring lines. Without any black it answers an empty line
// at from on firstLine.
CRunLengthImage::LineEnds CRunLengthImage::TraceLine(bool bColumns, int firstLine, int lastLine, int from, int to,
                                                     int nGap) const
{
    LineEnds line{from, firstLine, from, firstLine};
    int nLongest = 0;
    for (int l = firstLine; l < lastLine; ++l) {
        for (int pos = from; pos < to;) {
            const Run run = RunOnLine(bColumns, l, pos);
            if (run.end <= pos)
                break;
            // The run counts with its full length, even where it reaches beyond from or to. Among
            // equals the first one found stays.
            if (run.kind == RUN_BLACK && run.Length() > nLongest) {
                nLongest = run.Length();
                line = LineEnds{run.start, l, run.end, l};
            }
            pos = run.end;
        }
    }
    if (nLongest == 0)
        return line;
    if (nGap >= 1) {
        // Each side bridges one short gap to a run of some length.
        const auto bridgeable = [&](const Run& gap, const Run& beyond) {
            // The run beyond has to be longer than a quarter of the line, or of two units if that
            // is more: with a unit of 20 and a line of 200 it needs more than 50 pixels. The left
            // side is handled first, so the right side is measured against the line already
            // lengthened.
            return gap.kind == RUN_WHITE && gap.Length() > 0 && gap.Length() < nGap && beyond.kind == RUN_BLACK &&
                   beyond.Length() > std::max(2 * m_unit, line.endPos - line.startPos) / 4;
        };
        const int y0 = line.startLine;
        if (line.startPos > 0) {
            const Run gap = RunOnLine(bColumns, y0, line.startPos - 1);
            const Run beyond = RunOnLine(bColumns, y0, gap.start - 1);
            if (gap.start > 0 && bridgeable(gap, beyond))
                line.startPos = beyond.start;
        }
        const Run gap = RunOnLine(bColumns, y0, line.endPos);
        const Run beyond = RunOnLine(bColumns, y0, gap.end);
        if (gap.end < LineLength(bColumns) && bridgeable(gap, beyond))
            line.endPos = beyond.end;
    }
    FollowLineEnd(bColumns, line, false);
    FollowLineEnd(bColumns, line, true);
    return line;
}

// Moves one end of the line along a slant, one or two lines at a time, while a neighbouring run
// carries it farther. Each accepted step moves the end strictly outwards, so the loop has to end.
void CRunLengthImage::FollowLineEnd(bool bColumns, LineEnds& line, bool bForward) const
{
    // Three quarters of the sixth, rounded up: 13 gives 13 - 3 = 10. The negated start below lets
    // both directions compare with a plain greater-than.
    const int nStep = m_sixth - (m_sixth >> 2);
    // How far a run reaches in the direction followed.
    const auto reach = [bForward](int start, int end) { return bForward ? end : -start; };
    struct Candidate {
        Run run;
        int nLines = 0;   // signed: lines up (negative) or down
    };
    for (;;) {
        const int pos = bForward ? line.endPos - 1 : line.startPos;
        const int at = bForward ? line.endLine : line.startLine;
        const auto candidate = [&](int direction) {
            Candidate found;
            const Run one = RunOnLine(bColumns, at + direction, pos);
            if (one.kind != RUN_BLACK || one.Length() == 0)
                return found;
            // The second line is considered if the first is black at this position too, and it is
            // preferred if it reaches more than nStep farther.
            const Run two = RunOnLine(bColumns, at + 2 * direction, pos);
            if (two.kind == RUN_BLACK && two.Length() > 0 &&
                reach(two.start, two.end) > reach(one.start, one.end) + nStep)
                return Candidate{two, 2 * direction};
            return Candidate{one, direction};
        };
        const Candidate up = candidate(-1);
        const Candidate down = candidate(1);
        // With runs on both sides the longer one wins, and the upper one on a tie.
        const Candidate& chosen =
            up.nLines != 0 && (down.nLines == 0 || up.run.Length() >= down.run.Length()) ? up : down;
        if (chosen.nLines == 0)
            return;
        // Two lines at once need double the length. With nStep 10, one line needs a run over 10
        // pixels overlapping by more than 2, and two lines need over 20 overlapping by more than
        // 5.
        const int nMinLength = nStep << (std::abs(chosen.nLines) - 1);
        const int overlap = std::min(chosen.run.end, line.endPos) - std::max(chosen.run.start, line.startPos);
        const bool bFarther = bForward ? chosen.run.end > line.endPos : chosen.run.start < line.startPos;
        if (!bFarther || chosen.run.Length() <= nMinLength || overlap <= nMinLength / 4)
            return;
        if (bForward) {
            line.endPos = chosen.run.end;
            line.endLine += chosen.nLines;
        } else {
            line.startPos = chosen.run.start;
            line.startLine += chosen.nLines;
        }
    }
}

int CRunLengthImage::TraceHorizontalLine(const TShortRect& rect, int nGap, POINT& leftEnd, POINT& rightEnd) const
{
    const LineEnds line = TraceLine(false, rect.top, rect.bottom, rect.left, rect.right, nGap);
    leftEnd = POINT{line.startPos, line.startLine};
    // The right end's x is one past the last black pixel, while the left end's x is the first one.
    rightEnd = POINT{line.endPos, line.endLine};
    return 1;
}

int CRunLengthImage::TraceVerticalLine(const TShortRect& rect, int nGap, POINT& topEnd, POINT& bottomEnd) const
{
    // Same trace on the column lists: the line number becomes x and the position y, so the bottom
    // end's y is exclusive.
    const LineEnds line = TraceLine(true, rect.left, rect.right, rect.top, rect.bottom, nGap);
    topEnd = POINT{line.startLine, line.startPos};
    bottomEnd = POINT{line.endLine, line.endPos};
    return 1;
}

// Counts the points up to the first zero after index 0, which is itself not looked at. Too few
// points answer 0: with n = 200 and a unit of 20, at least max(40, 50) = 50 are needed.
int CRunLengthImage::CountFitPoints(const int16_t* pValues, int n) const
{
    int m = 1;
    while (m < n && pValues[m] != 0)
        ++m;
    return m < std::max(2 * m_unit, n >> 2) ? 0 : m;
}

// Least squares over m points with (0, 0) standing for the first; pValues[0] is not read. Values 2
// and 4 at x = 1 and 2 give m = 3, d = 15 - 9 = 6, slope 12 / 6 = 2 and intercept 0. On a result
// of 0 the outputs stay unchanged.
int CRunLengthImage::FitLine(const int16_t* pValues, int n, float& slope, float& intercept,
                             float& meanSquaredError) const
{
    const int m = CountFitPoints(pValues, n);
    if (m == 0)
        return 0;
    // The origin is the m-th point; it adds nothing to the sums.
    double sx = 0;
    double sxx = 0;
    double sy = 0;
    double sxy = 0;
    for (int x = 1; x < m; ++x) {
        sx += x;
        sxx += double(x) * x;
        sy += pValues[x];
        sxy += double(x) * pValues[x];
    }
    const double d = m * sxx - sx * sx;
    if (std::fabs(d) < 1e-10)
        return 0;
    const double b = (m * sxy - sy * sx) / d;
    const double c = (sy * sxx - sxy * sx) / d;
    slope = static_cast<float>(b);
    intercept = static_cast<float>(c);
    meanSquaredError = FitMeanSquaredError(pValues, m, 0, b, c);
    return m;
}

int CRunLengthImage::FitParabola(const int16_t* pValues, int n, float& a, float& b, float& c,
                                 float& meanSquaredError) const
{
    const int m = CountFitPoints(pValues, n);
    if (m == 0)
        return 0;
    double s1 = 0;
    double s2 = 0;
    double s3 = 0;
    double s4 = 0;
    double sy = 0;
    double sxy = 0;
    double sxxy = 0;
    for (int x = 1; x < m; ++x) {
        const double v = pValues[x];
        const double xx = double(x) * x;
        s1 += x;
        s2 += xx;
        s3 += xx * x;
        s4 += xx * xx;
        sy += v;
        sxy += x * v;
        sxxy += xx * v;
    }
    // Normal equations [s4 s3 s2; s3 s2 s1; s2 s1 m] (a b c) = (sxxy sxy sy).
    const auto det3 = [](double a11, double a12, double a13, double a21, double a22, double a23, double a31,
                         double a32, double a33) {
        return a11 * (a22 * a33 - a23 * a32) - a12 * (a21 * a33 - a23 * a31) + a13 * (a21 * a32 - a22 * a31);
    };
    // Solved by Cramer's rule: each coefficient's determinant has its own column replaced by the
    // right-hand side. Fewer than three points make d zero, which the next test catches before the
    // division.
    const double d = det3(s4, s3, s2, s3, s2, s1, s2, s1, m);
    if (std::fabs(d) < 1e-10)
        return 0;
    const double fa = det3(sxxy, s3, s2, sxy, s2, s1, sy, s1, m) / d;
    const double fb = det3(s4, sxxy, s2, s3, sxy, s1, s2, sy, m) / d;
    const double fc = det3(s4, s3, sxxy, s3, s2, sxy, s2, s1, sy) / d;
    a = static_cast<float>(fa);
    b = static_cast<float>(fb);
    c = static_cast<float>(fc);
    meanSquaredError = FitMeanSquaredError(pValues, m, fa, fb, fc);
    return m;
}

// A rectangle wholly off the page collapses to zero width or height on the page border. There is
// no return value, so the caller has to test for that.
void CRunLengthImage::ClipRectToPage(CRect& rect) const
{
    rect.left = std::clamp<LONG>(rect.left, 0, GetWidth());
    rect.right = std::clamp<LONG>(rect.right, 0, GetWidth());
    rect.top = std::clamp<LONG>(rect.top, 0, GetHeight());
    rect.bottom = std::clamp<LONG>(rect.bottom, 0, GetHeight());
}

void CRunLengthImage::ClipShortRectToPage(TShortRect& rect) const
{
    const auto clamp = [](int16_t& edge, int limit) { edge = static_cast<int16_t>(std::clamp<int>(edge, 0, limit)); };
    clamp(rect.left, GetWidth());
    clamp(rect.right, GetWidth());
    clamp(rect.top, GetHeight());
    clamp(rect.bottom, GetHeight());
}

// An empty input leaves out untouched. Low edges are just raised and high edges just lowered, so a
// rectangle off the page ends up inverted or empty and answers false, though out has been written
// by then.
bool CRunLengthImage::ClipShortRectToPageCopy(TShortRect& out, const TShortRect& in) const
{
    if (IsShortRectEmpty(in))
        return false;
    out = in;
    out.left = std::max<int16_t>(out.left, 0);
    out.top = std::max<int16_t>(out.top, 0);
    out.right = static_cast<int16_t>(std::min<int>(out.right, GetWidth()));
    out.bottom = static_cast<int16_t>(std::min<int>(out.bottom, GetHeight()));
    return !IsShortRectEmpty(out);
}

size_t BuildRowRuns(const TPageBitmap& bitmap, const BYTE* pBits, HGLOBAL& hBlock, uint16_t*& pData,
                    size_t& nBlockBytes)
{
    if (!RunListsHoldPage(bitmap))
        return 0;
    const int height = bitmap.height;
    const int rowBytes = bitmap.rowBytes;
    // The records start behind the offset table. A page of 100 rows has seven groups, which take
    // 14 entries, and the records begin at entry 16. As this is above 0, a result of 0 can stand
    // for failure.
    size_t nUsed = 2 * size_t(height >> 4) + 4;
    uint16_t previousLength = 0;
    for (int y = 0; y < height; ++y) {
        if (nBlockBytes / 2 < nUsed + ROW_RUN_HEAD_ROOM &&
            !GrowRunBlock(hBlock, pData, nBlockBytes, ROW_RUN_BLOCK_GROWTH))
            return 0;
        if ((y & 15) == 0)
            WriteRunOffset(pData, y >> 4, nUsed);
        // Rows are stored bottom-up.
        const BYTE* pRow = pBits + size_t(height - 1 - y) * rowBytes;
        // The encoder writes directly into the block, so it is set up after the growth above; the
        // head room lets the row finish without the block moving.
        RunListEncoder row{pData + nUsed + TRunRecord::HEADER};
        for (int i = 0; i < rowBytes; ++i) {
            // After this a 0 bit means black for either bitmap flag. Bytes of a single colour are
            // fed as eight pixels at once, the others bit by bit from the left, the highest bit.
            const BYTE byte = bitmap.flag != 0 ? pRow[i] : static_cast<BYTE>(~pRow[i]);
            if (byte == 0xFF || byte == 0x00) {
                row.Feed(byte == 0x00, 8);
                continue;
            }
            for (int bit = 7; bit >= 0; --bit)
                row.Feed(((byte >> bit) & 1) == 0, 1);
        }
        row.Finish();
        // Written last, since the record length and the black count are known once the row is
        // finished.
        previousLength = WriteRunHeader(pData + nUsed, row, previousLength);
        nUsed += previousLength;
    }
    return nUsed;
}

size_t BuildColumnRuns(const TPageBitmap& bitmap, const BYTE* pBits, HGLOBAL& hBlock, uint16_t*& pData,
                       size_t& nBlockBytes)
{
    if (!RunListsHoldPage(bitmap))
        return 0;
    const int height = bitmap.height;
    const int rowBytes = bitmap.rowBytes;
    // Sixteen columns are encoded side by side, then appended one by one.
    const size_t nColumnRoom = size_t(height) + TRunRecord::HEADER + 2;
    // All sixteen columns grow together while the rows are read, and their lengths are unknown
    // until the last row, so they cannot go straight into consecutive records.
    std::vector<uint16_t> scratch;
    try {
        scratch.resize(16 * nColumnRoom);
    } catch (const std::bad_alloc&) {
        ShowRunListError(IDS_RUN_LIST_ALLOCATION_FAILED);
        return 0;
    }
    size_t nUsed = 2 * size_t(bitmap.width >> 4) + 8;
    uint16_t previousLength = 0;
    // g is a byte offset and two bytes hold sixteen columns, so g >> 1 is the group number. The
    // loop runs over the stored row length, so padding columns get records too.
    for (int g = 0; g + 1 < rowBytes; g += 2) {
        if (nBlockBytes / 2 < nUsed + COLUMN_RUN_HEAD_ROOM &&
            !GrowRunBlock(hBlock, pData, nBlockBytes, COLUMN_RUN_BLOCK_GROWTH))
            return 0;
        WriteRunOffset(pData, g >> 1, nUsed);
        std::array<RunListEncoder, 16> columns;
        for (int j = 0; j < 16; ++j)
            columns[j].pEnds = scratch.data() + j * nColumnRoom;
        for (int y = 0; y < height; ++y) {
            const BYTE* pWord = pBits + size_t(height - 1 - y) * rowBytes + g;
            // The first byte forms the upper half, which makes bit 15 the leftmost column of the
            // group.
            unsigned word = (unsigned(pWord[0]) << 8) | pWord[1];
            if (bitmap.flag == 0)
                word = ~word & 0xFFFF;
            for (int j = 0; j < 16; ++j)
                columns[j].Feed(((word >> (15 - j)) & 1) == 0, 1);
        }
        for (RunListEncoder& column : columns) {
            column.Finish();
            // The head room covers sixteen columns of up to 9,990 pixels;
            // taller pages need the room checked per column.
            if (!MakeRunBlockRoom(hBlock, pData, nBlockBytes, nUsed + column.RecordLength(), COLUMN_RUN_BLOCK_GROWTH))
                return 0;
            previousLength = WriteRunHeader(pData + nUsed, column, previousLength);
            std::copy_n(column.pEnds, column.nEnds, pData + nUsed + TRunRecord::HEADER);
            nUsed += previousLength;
        }
    }
    return nUsed;
}

// Answers 1 if both lists were built and 0 on failure, after a message to the user. The lists of
// the previous page are gone in either case.
int BuildRunLists(CRunLengthImage& image, const TPageBitmap& bitmap, const BYTE* pBits)
{
    image.FreeRunLists();
    size_t nRowBytes = bitmap.imageBytes / 2;
    size_t nColumnBytes = nRowBytes;
    image.m_hRowBlock = GlobalAlloc(GMEM_MOVEABLE, nRowBytes);
    image.m_hColumnBlock = GlobalAlloc(GMEM_MOVEABLE, nColumnBytes);
    // If just one allocation worked, its handle stays in the image and is released by the next
    // FreeRunLists, at the latest in the destructor.
    if (image.m_hRowBlock == nullptr || image.m_hColumnBlock == nullptr) {
        ShowRunListError(IDS_RUN_LIST_ALLOCATION_FAILED);
        return 0;
    }
    image.m_pRowData = static_cast<uint16_t*>(GlobalLock(image.m_hRowBlock));
    image.m_pColumnData = static_cast<uint16_t*>(GlobalLock(image.m_hColumnBlock));
    // An empty block has no data until the builder enlarges it.
    if (nRowBytes != 0 && (image.m_pRowData == nullptr || image.m_pColumnData == nullptr)) {
        ShowRunListError(IDS_RUN_LIST_LOCK_FAILED);
        return 0;
    }
    // The image's own handle and pointer are passed by reference, so they follow each move of the
    // block, even when the builder fails later on.
    if (BuildRowRuns(bitmap, pBits, image.m_hRowBlock, image.m_pRowData, nRowBytes) == 0)
        return 0;
    return BuildColumnRuns(bitmap, pBits, image.m_hColumnBlock, image.m_pColumnData, nColumnBytes) != 0 ? 1 : 0;
}

} // namespace tv
