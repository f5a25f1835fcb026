#pragma once
// Whether a box under a staff holds a pedal line: a thin horizontal line
// ending in short upright ticks, possibly broken by pedal-change notches
// (a small inverted V) into further segments, which are followed and
// joined. The spanner locator asks one probe per flat stroke it meets
// under a staff and files the line with its notches as a long pedal.
//
// Sizes of the staff: s its line spacing, T its line thickness (column
// ink per line of its first knot). A column of the line is thin up to
// trunc(2.5 T) rows. The probe reads the page only through its run lists
// and keeps no state beyond its members.

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/Rect.h"

#include <vector>

namespace tv {

class CRunLengthImage;
struct TStaveParams;

class CPedalLineProbe {
public:
    // How a line ends.
    enum EndKind {
        endTick = 0,    // a short upright tick
        endPlain = 1,   // nothing beyond the line's top row
        endNotch = 2,   // a notch to a further segment
    };

    CPedalLineProbe(CRunLengthImage* pRunImage, const TStaveParams* pStaveParams)
        : m_pRunImage(pRunImage), m_pStaveParams(pStaveParams)
    {
    }

    // Below the staff, measuring at least 0.75, both ends probed and not
    // both of them plain unless a notch joined a further segment; the line
    // and its notches then stand in m_line and m_notches.
    bool IsPedalLine(const CRect& box);
    // A further segment graded like a line, then its own notches followed
    // on the sides asked; false only when the segment fails as a line.
    bool CheckSegment(const CRect& box, bool bFollowLeft, bool bFollowRight);
    // Whether the top of m_box lies below the staff's last line at its
    // middle column, within the staff.
    bool IsBelowStaff() const;
    // m_line from the stroke at the bottom of m_box; min(1, 0.25 n / s)
    // with n its thin columns, 0 when no stroke is there.
    double MeasureLine();
    // 0.25 per end probed and 0.5 of the line's measure.
    double Grade();
    // The end of m_line at endX followed outwards (dir -1 left, +1 right)
    // over a tick or a notch: 1 with the end's kind, endX moved to where
    // the end stands; 0 when it is neither.
    int ProbeEnd(int& endX, int& kind, int dir);
    // The segment beyond the notch at the line's end in direction dir,
    // joined when it is a line or measures more than 0.2.
    void FollowNotch(int dir);

    // Notch points: each notch's x at the line's middle row.
    std::vector<CPoint> NotchPoints() const;

    CRect m_box;
    CRect m_lineAtStart;
    CRect m_line;
    std::vector<int> m_notches;
    int m_leftEnd = endPlain;
    int m_rightEnd = endPlain;
    int m_maxThickness = 0;

private:
    // The column (row) run through the point, black and not empty.
    bool BlackColumnRun(int x, int y, int& start, int& end) const;
    bool BlackRowRun(int x, int y, int& start, int& end) const;
    // Steps 1 to 3 of IsPedalLine on the box.
    bool GradeBox(const CRect& box);
    int Spacing() const;
    double LineThickness() const;

    CRunLengthImage* m_pRunImage;
    const TStaveParams* m_pStaveParams;
};

} // namespace tv
