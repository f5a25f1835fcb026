#pragma once
// The measures of one staff that the stem, beam, notehead, arc and dot
// passes scale their tests by: staff height and slope, running means of the
// notehead widths and the beam thickness, the staff-line ink and the
// staff's work buffers. Set up once per staff and page before the symbol
// passes, which then feed the means as they find noteheads and beams.

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/Rect.h"

#include <cstdint>

namespace tv {

struct TPageBitmap;
struct TStaffKnot;
struct TStaffRecord;

// The staff work buffers are numbered 0 to 10.
constexpr int STAVE_WORK_BUFFERS = 11;

// A rounded running mean: mean = (count / 2 + sum) / count.
struct TRunningMean {
    int mean = 0;
    int count = 0;
    int sum = 0;

    // Starts over at value v with the weight.
    void Start(int v, int weight = 1);
    // Adds v with the weight (positive).
    void Add(int v, int weight = 1);
};

// A plain record inside the staff's per-staff block, which owns the work
// buffers; the staff record and page descriptor are borrowed.
struct TStaveParams {
    int valid = 0;   // 1 once Init ran, 0 after Reset
    const TStaffRecord* pStaff = nullptr;
    const TPageBitmap* pPage = nullptr;
    // First to last line at the middle knot, in pixels.
    int staffHeight = 0;
    // The staff's median stem width, written by the stem measure.
    int stemWidth = 0;
    // Notehead widths: of heads whose kind flag is set, and of the others.
    TRunningMean flaggedWidth;
    TRunningMean plainWidth;
    // Beam thickness, weighted: the mean's count is the total weight.
    TRunningMean beamThickness;
    // Median black pixels of a line-spacing-wide box on a staff line.
    int lineInk = 0;
    // The table of the staff's STAVE_WORK_BUFFERS buffers, one 16-bit value
    // per page column or row each.
    int16_t* const* ppBuffers = nullptr;
    // dy/dx of the first staff line from the first knot to the last.
    double slope = 0.0;

    // Sets the record up from the staff record, the page, the two initial
    // notehead widths and the line ink. Throws CLocExc_BadStaveParamsCut
    // after everything else is written when the record is missing or has
    // fewer than two knots.
    void Init(const TStaffRecord* pRecord, const TPageBitmap* pPageBitmap, int nFirstWidth, int nSecondWidth,
              int nLineInk);
    // Back to the state of a block just made; the buffer table too.
    void Reset();

    void AddFlaggedNoteWidth(int w) { flaggedWidth.Add(w); }
    void AddPlainNoteWidth(int w) { plainWidth.Add(w); }
    // A thickness measured on a group of fewer than four beams, weighted 4
    // minus the beams; four or more beams are not measured.
    void AddBeamThickness(int t, int nBeams);
    void SetBeamThickness(int t) { beamThickness.Start(t); }
    // The thinnest beam the staff may carry: the largest of a quarter line
    // spacing, three tenths of the column ink and half the mean thickness.
    int GetMinBeamThickness() const;
    // The column ink per line and spacing, per mille; 0 for a staff without
    // lines or spacing.
    int GetLineWeight() const;
    bool HasHeavyLines() const { return GetLineWeight() > 230; }
    bool HasLightLines() const { return GetLineWeight() < 110; }
    // Clamps each side into the page's columns and rows.
    void ClipToPage(CRect& rect) const;
    // The staff's left x at its first knot's top line; throws
    // CLocExc_BadStaveParamsCut without a record of two knots or more.
    CPoint GetOrigin() const;
    // The staff position of the rectangle's vertical centre at its centre
    // column as a pitch: 132 the staff's middle, one more per line or space
    // upwards (133 - n the bottom line of n). Rows down to half a space
    // below the bottom line still count as that line.
    int PitchAt(const CRect& rect) const;
    // The expected notehead size over the lines: 9/8 of the filled heads'
    // mean width, and one spacing less 2 pixels high.
    void HeadSizeAt(const TStaffKnot& lines, CSize& size) const;
    // Buffer n (0 .. 10); throws CLocExc_BadStaveParamsTrBuf without a
    // table and CLocExc_BadStaveParamsTrBufNum(n) for another n.
    int16_t* GetWorkBuffer(int n) const;

private:
    // The staff record or page the queries read; throws
    // CLocExc_BadStaveParams before Init.
    const TStaffRecord& Staff() const;
    const TPageBitmap& Page() const;
};

// Rows of seven values of TrapezoidScore's table.
enum TrapezoidColumn {
    trapezoidWeight,
    trapezoidLowerFoot,
    trapezoidUpperFoot,
    trapezoidLowerShoulder,
    trapezoidUpperShoulder,
    trapezoidValue,
    trapezoidMembership,
    trapezoidColumns
};

// Of the first rows − 1 rows, the membership of each value in its
// trapezoid, stored in the row; their mean weighted by the rows' weights (0
// when the weights add up to nothing), written into the value and
// membership of the last row and returned.
double TrapezoidScore(double (*pTable)[trapezoidColumns], int nRows);

// A rectangle whose right or bottom is 0 was never set.
inline bool IsRectUnset(const CRect& rect)
{
    return rect.right == 0 || rect.bottom == 0;
}

} // namespace tv
