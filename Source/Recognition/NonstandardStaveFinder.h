#pragma once
// The staff finder for pages whose staves need not have five lines: every
// thin horizontal stroke of the page becomes a segment, segments are chained
// into lines and lines grouped into staves of one to six lines (percussion
// lines, tablature), which may stand side by side as fragments of a split
// system. It lives for one staff search of one page and owns everything it
// makes.
//
// Rectangles are page pixels with right and bottom exclusive; a "row" of a
// stroke is its middle row, (top + last row) / 2.

#include "Mac/MacMFC/Rect.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tv {

class CRunLengthImage;
struct TPageBitmap;
struct TStaffRecord;
struct TStaffTable;
struct TNsfStaff;

// The last row of a stroke, its middle row, and the union of two strokes.
inline int NsfLastRow(const CRect& r) { return r.bottom - 1; }
inline int NsfMidRow(const CRect& r) { return (r.top + r.bottom - 1) / 2; }
inline CRect NsfUnion(const CRect& a, const CRect& b)
{
    return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}
// The mean row of a line: the sum of its segments' top and last rows over
// twice their count; 0 without segments.
inline int NsfMeanRow(const std::vector<CRect>& segments)
{
    long long sum = 0;
    for (const CRect& s : segments)
        sum += s.top + NsfLastRow(s);
    return segments.empty() ? 0 : static_cast<int>(sum / (2 * static_cast<long long>(segments.size())));
}

// A chain of segments that makes one staff line (or a rule, a beam ...).
struct TNsfLine {
    // Ordered by left x; neighbours do not overlap once normalised.
    std::vector<CRect> segments;
    // The union of the segments; empty when it must be recomputed.
    CRect rect;
    int meanRow = 0;
    // The staff holding the line, null when free.
    TNsfStaff* pOwner = nullptr;
    // Deleted lines wait in the list until the step that deleted them ends.
    bool bDeleted = false;
};

struct TNsfStaff {
    CRect rect;
    // In mean-row order; the finder owns them.
    std::vector<TNsfLine*> lines;
    // How many staves lie wholly above it.
    int rowIndex = 0;
    int system = 0;
    // The STAFF_SPLIT_ bits of the staff record.
    int splitFlags = 0;
    bool bDeleted = false;

    int LineCount() const { return static_cast<int>(lines.size()); }
    // The line becomes the staff's: the rectangle grows by its segments.
    void AddLine(TNsfLine* pLine);
};

class CNonstandardStaveFinder {
public:
    // Work buffers: content area, band check, three of segment search,
    // two strip profiles, lone-line check, end trimming.
    static constexpr int WORK_BUFFERS = 9;
    static constexpr int STRIPS = 16;

    CNonstandardStaveFinder(const CRunLengthImage& runs, const TPageBitmap& bitmap);
    ~CNonstandardStaveFinder();
    CNonstandardStaveFinder(const CNonstandardStaveFinder&) = delete;
    CNonstandardStaveFinder& operator=(const CNonstandardStaveFinder&) = delete;

    // Finds the staves; false when the page has no content or no staff of
    // five lines or more.
    bool Run();
    // The first 36 staves into the cleared table's header and records.
    void WriteStaffTable(TStaffTable& table) const;

    // Steps of Run, segments and lines.
    void FindContentArea();
    void FindSegments();
    void FindSegmentsInBox(const CRect& box);
    bool IsThinBand(const CRect& stroke, int thickness);
    void BuildLines();
    void LinkSegments();
    void NormalizeLine(TNsfLine& line) const;
    static void DropCoveredSegments(std::vector<CRect>& segments);
    void JoinLines(TNsfLine& a, TNsfLine& b) const;
    static void UpdateLineBox(TNsfLine& line);
    void ComputeLineRows();

    // Steps of Run, staves and systems.
    void GroupLinesIntoStaves();
    bool SplitStaffAtGap(TNsfStaff& staff);
    bool CleanStaves();
    void RepairStaves();
    bool FillLargestGap(TNsfStaff& staff);
    bool ExtendStaff(TNsfStaff& staff);
    TNsfLine* FindFreeLine(int left, int right, int wantedRow, int endTolerance, int rowTolerance, int lowestRow,
                           int highestRow);
    void MergeStaves();
    void AssignSystems();
    void DropLoneLines();
    bool HasMarksAbove(const TNsfStaff& staff);
    void SetStaffBox(TNsfStaff& staff, const CRect& rect);
    void FillStaffRecord(const TNsfStaff& staff, TStaffRecord& record, int spacing) const;
    static void FillLineRows(int j, TStaffRecord& record, const TNsfLine& line);

    // Buffer i with room for at least n values; it only grows.
    int16_t* GetWorkBuffer(int i, int n);

    const CRect& GetContentRect() const { return m_content; }
    const std::vector<CRect>& GetSegments() const { return m_segments; }
    std::vector<CRect>& Segments() { return m_segments; }
    // The lines and staves alive (deleted ones are purged between steps).
    const std::vector<std::unique_ptr<TNsfLine>>& GetLines() const { return m_lines; }
    const std::vector<std::unique_ptr<TNsfStaff>>& GetStaves() const { return m_staves; }
    double GetMeanThickness() const { return m_meanThickness; }
    int GetMeanSpacing() const { return m_meanSpacing; }

    // A new line of the segments, or a staff of the lines, for the steps'
    // callers (and tests that start from lines).
    TNsfLine* AddLine(std::vector<CRect> segments);
    TNsfStaff* AddStaff(const std::vector<TNsfLine*>& lines);
    // Sets the content rectangle as FindContentArea would.
    void SetContentRect(const CRect& rect) { m_content = rect; }
    void SetMeanSpacing(int spacing) { m_meanSpacing = spacing; }
    // Removes what was deleted from the lists.
    void Purge();

private:
    // Whether a staff may take n more lines: a knot holds at most 12.
    static bool CanTakeLines(const TNsfStaff& staff, int n);
    // Deleting a staff frees its lines; deleting a line takes it out of its
    // staff. Both stay in their lists until the next Purge.
    void DeleteStaff(TNsfStaff& staff);
    void DeleteLine(TNsfLine& line);
    // Takes the line out of its owner's list (the owner stays).
    static void DetachLine(TNsfLine& line);
    // The line joins the staff, leaving the one-line staff it came from.
    void MoveLineInto(TNsfLine& line, TNsfStaff& staff);
    static void SortStaffLines(TNsfStaff& staff);
    // Whether the line is free: no staff, or a one-line staff.
    static bool IsFreeLine(const TNsfLine& line);
    // The row (column) profile of the rectangle into buffer i; false when
    // it is not on the page.
    bool Profile(bool bColumns, const CRect& rect, int i, int& nMin, int& nMax, int& nMean, int16_t*& pProfile);
    bool RowProfile(const CRect& rect, int i, int& nMin, int& nMax, int& nMean, int16_t*& pProfile);
    bool ColumnProfile(const CRect& rect, int i, int& nMin, int& nMax, int& nMean, int16_t*& pProfile);
    CRect ClipToPage(const CRect& rect) const;
    void SplitTallSegments();
    void DropNarrowLines();
    void SplitWideStaves();
    void MarkSplitEnds();
    void TrimStaffEnds();
    void ComputeMeanSpacing();

    const CRunLengthImage& m_runs;
    const TPageBitmap& m_bitmap;
    std::array<std::vector<int16_t>, WORK_BUFFERS> m_buffers;
    CRect m_content;
    int m_strips = STRIPS;
    std::vector<CRect> m_segments;
    std::vector<std::unique_ptr<TNsfLine>> m_lines;
    std::vector<std::unique_ptr<TNsfStaff>> m_staves;
    double m_meanThickness = -1.0;
    int m_meanSpacing = -1;
};

} // namespace tv
