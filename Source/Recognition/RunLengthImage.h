#pragma once
// The two run-length copies of a 1-bit page that every recognition stage
// reads: one record per pixel row and one per pixel column, each the
// cumulative ends of alternating white and black runs, and the queries over
// them (runs at a point, black counts and profiles, runs across intervals,
// region growing, line tracing and fits of profiles).

#include "Mac/MacMFC/Box.h"
#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/ShortRect.h"
#include "Mac/MacMFC/WinApi/GlobalMemory.h"
#include "Recognition/PageBitmap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ordivo {
struct TSlantBar;
}

namespace tv {

// Run kinds as the lookups answer them.
constexpr int RUN_BLACK = 0;
constexpr int RUN_WHITE = 1;

// The longest row or column the 16-bit run lists hold.
constexpr int RUN_LIST_MAX_LINE = 32767;

// One row or column in a run block: an eight-entry header, then the
// cumulative run ends, starting with the end of the first (maybe empty)
// white run and always closing with a (maybe empty) black run. The last end
// is the line's stored length: row bytes × 8 for a row, the height for a
// column.
struct TRunRecord {
    uint16_t length;           // entries, header included
    uint16_t previousLength;   // the previous record's length, 0 for the first
    uint16_t blackCount;
    uint16_t reserved[5];      // zero; the last one is the first run's start

    static constexpr int HEADER = 8;

    const uint16_t* Ends() const noexcept { return reinterpret_cast<const uint16_t*>(this) + HEADER; }
    int EndCount() const noexcept { return length - HEADER; }
    int LastEnd() const noexcept { return Ends()[EndCount() - 1]; }
};
static_assert(sizeof(TRunRecord) == 2 * TRunRecord::HEADER);

// An inclusive range of pixels along a row or a column.
struct TRunSpan {
    int first = 0;
    int last = 0;

    friend constexpr bool operator==(const TRunSpan&, const TRunSpan&) = default;
};

// Running black counts down each column of a box of the page, filled once
// for many band counts over one stretch of it: prefix[c][r] is the black
// pixels of column box.x + c in rows box.y .. box.y + r - 1. Large: lives
// inside the object that repeats the counts.
struct TColumnInkTable {
    static constexpr int MAX_COLUMNS = 192;
    static constexpr int MAX_ROWS = 192;

    TBox box{};   // empty until filled
    int16_t prefix[MAX_COLUMNS][MAX_ROWS + 1];
};

class CRunLengthImage {
public:
    // The size units are referenced so that the image sees the values of
    // the page being recognised.
    CRunLengthImage(const TPageBitmap& bitmap, const int16_t& sixth, const int16_t& unit);
    // Frees the run blocks still held.
    ~CRunLengthImage();
    CRunLengthImage(const CRunLengthImage&) = delete;
    CRunLengthImage& operator=(const CRunLengthImage&) = delete;

    // Clears both data pointers, then frees both blocks.
    void FreeRunLists();

    int GetWidth() const noexcept { return m_bitmap.width; }
    int GetHeight() const noexcept { return m_bitmap.height; }

    // The record of row y (column x), null outside the page.
    const TRunRecord* GetRowRecord(int y, const uint16_t* pRowData) const;
    const TRunRecord* GetColumnRecord(int x, const uint16_t* pColumnData) const;

    // The run holding p (0 ≤ p < length) with its ends clipped to length;
    // RUN_WHITE or RUN_BLACK. Past the last end the empty black run there.
    static int FindRunInRecord(const TRunRecord* pRecord, int p, int length, int& start, int& end);
    // The run of row y holding x: x becomes its start. Outside the page the
    // empty white run [0, 0), or [width, width) to the right.
    int GetRowRunAt(int& x, int& end, int y) const;
    // The run of column x holding y: y becomes its start.
    int GetColumnRunAt(int x, int& y, int& end) const;
    // The column of [a, end) whose black run through row y, widened by its
    // neighbours' runs at its far end, reaches farthest from y; nLongest is
    // that reach and nDir its direction (0 up, 1 down). a when no column
    // has black at y.
    int FindLongestVerticalRun(int a, int end, int y, int& nLongest, int& nDir) const;

    // Black pixels of [a, b) in the record's line.
    static int CountBlackInRange(const TRunRecord* pRecord, int a, int b);
    // Each row's black count between left and right into pProfile (when
    // given); the minimum, maximum and rounded mean; maximum − minimum. A
    // rectangle not inside the page gives all 0.
    int GetRowProfile(const TShortRect& rect, int& nMin, int& nMax, int& nMean, int16_t* pProfile,
                      const uint16_t* pRowData) const;
    // The same per column between top and bottom; the total into pSum.
    int GetColumnProfile(const TShortRect& rect, int& nMin, int& nMax, int& nMean, int16_t* pProfile,
                         const uint16_t* pColumnData, int* pSum = nullptr) const;
    // Per-column black counts of the box; their sum, 0 for a box not inside
    // the page.
    int CountBlackByColumns(const TBox& box, int16_t* pCounts) const;
    // Black pixels of the box, per column when it is taller than wide and
    // per row otherwise, the per-line counts into pCounts.
    int CountBlackInBox(const TBox& box, int16_t* pCounts) const;
    // Per column from x1 to x2 (pCounts[x − x1]) the black pixels from the
    // bar's upper edge down over its thickness; their sum, 0 when x2 < x1,
    // -1 for a bar over more than 10,000 columns.
    int CountBandPixels(const ordivo::TSlantBar& bar, int16_t* pCounts) const;
    // The same, reading the columns inside the table from it.
    int CountBandPixels(const ordivo::TSlantBar& bar, int16_t* pCounts, const TColumnInkTable* pTable) const;
    // Fills the table for the box clipped to the page, and to the table's
    // size around the box's centre.
    void FillColumnInkTable(TColumnInkTable& table, const TBox& box) const;

    // The runs of the wanted kind in row y that meet the intervals (in
    // increasing order), as inclusive spans. nStored: in the capacity, out
    // the number stored; 0 when the array filled up before the end.
    BOOL CollectRowRuns(const TRunSpan* pIntervals, int nIntervals, int y, TRunSpan* pRuns, int& nStored,
                        int nKind) const;
    // The runs of the wanted kind in column x that meet the intervals,
    // clipped to the clip box's rows (the page's when the box has no
    // width or no height), appended to runs. bWiden widens every interval
    // by one pixel each way first.
    void CollectColumnRuns(const std::vector<TRunSpan>& intervals, int x, std::vector<TRunSpan>& runs,
                           const TBox& clip, int nKind, bool bWiden) const;

    // Region growing over rectangles with inclusive right and bottom.
    // Widens the rectangle over the columns beside it that have black in
    // its rows; 1.
    int ExtendToTouchingColumns(TShortRect& rect) const;
    // Grows right, left, up, then down over lines with black while the
    // extent stays below nLimit; true when both extents end below it.
    bool GrowToBlack(TShortRect& rect, int nLimit) const;
    // Moves the bottom down while the next row continues strokes from the
    // rectangle's columns; 1.
    int ExtendDownAlongStrokes(TShortRect& rect, int nLength) const;

    // The longest horizontal black run in the rectangle, bridged over gaps
    // shorter than nGap and followed through neighbouring rows: the left
    // end and the right end (one past its last pixel) with their rows; 1.
    int TraceHorizontalLine(const TShortRect& rect, int nGap, POINT& leftEnd, POINT& rightEnd) const;
    // The same down the columns: the top and the bottom end as (x, y).
    int TraceVerticalLine(const TShortRect& rect, int nGap, POINT& topEnd, POINT& bottomEnd) const;

    // Least squares over the profile from the origin up to its first zero:
    // the number of points used, 0 when too few or degenerate.
    int FitLine(const int16_t* pValues, int n, float& slope, float& intercept, float& meanSquaredError) const;
    // y = a x² + b x + c over the same points.
    int FitParabola(const int16_t* pValues, int n, float& a, float& b, float& c, float& meanSquaredError) const;

    // Every edge clamped into the page.
    void ClipRectToPage(CRect& rect) const;
    void ClipShortRectToPage(TShortRect& rect) const;
    // out = in with left and top raised to 0 and right and bottom lowered
    // to the page size; false for an empty input or an empty result.
    bool ClipShortRectToPageCopy(TShortRect& out, const TShortRect& in) const;

    HGLOBAL m_hRowBlock = nullptr;
    uint16_t* m_pRowData = nullptr;
    HGLOBAL m_hColumnBlock = nullptr;
    uint16_t* m_pColumnData = nullptr;

private:
    struct Run {
        int start = 0;
        int end = 0;
        int kind = RUN_WHITE;
        int Length() const { return end - start; }
    };
    struct LineEnds;

    const TRunRecord* LineRecord(bool bColumns, int line, const uint16_t* pData) const;
    int LineProfile(bool bColumns, const TShortRect& rect, int& nMin, int& nMax, int& nMean, int16_t* pProfile,
                    const uint16_t* pData, int* pSum) const;
    int CountBlackInBox(bool bColumns, const TBox& box, int16_t* pCounts) const;
    // The run at position pos along row (bColumns false) or column line.
    Run RunOnLine(bool bColumns, int line, int pos) const;
    // Whether the line has black between first and last (inclusive).
    bool LineHasBlack(bool bColumns, int line, int first, int last) const;
    int LineLength(bool bColumns) const { return bColumns ? GetHeight() : GetWidth(); }
    int LineCount(bool bColumns) const { return bColumns ? GetWidth() : GetHeight(); }
    // Line tracing with the lines being rows (bColumns false) or columns.
    LineEnds TraceLine(bool bColumns, int firstLine, int lastLine, int from, int to, int nGap) const;
    void FollowLineEnd(bool bColumns, LineEnds& line, bool bForward) const;
    // The points x = 1 … up to the first zero of the profile, with the
    // minimum count; 0 when too few.
    int CountFitPoints(const int16_t* pValues, int n) const;

    const TPageBitmap& m_bitmap;
    const int16_t& m_sixth;
    const int16_t& m_unit;
};

// The row runs of the page into the block, which grows when needed (block,
// data and size in bytes are updated). The entries used, offset table
// included; 0 after a message box when the block cannot grow or the page
// is too large for 16-bit run lists.
size_t BuildRowRuns(const TPageBitmap& bitmap, const BYTE* pBits, HGLOBAL& hBlock, uint16_t*& pData,
                    size_t& nBlockBytes);
// The same for the column runs.
size_t BuildColumnRuns(const TPageBitmap& bitmap, const BYTE* pBits, HGLOBAL& hBlock, uint16_t*& pData,
                       size_t& nBlockBytes);
// Both lists into new blocks of the image, each started at half the bitmap
// bytes; 1 when both were built.
int BuildRunLists(CRunLengthImage& image, const TPageBitmap& bitmap, const BYTE* pBits);

} // namespace tv
