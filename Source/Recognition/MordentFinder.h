#pragma once
// The zigzag ornament straight above or below a note group, or beyond the
// end of its stem: the candidate's outline is measured column by column
// and scored on the count and the order of its peaks and dips. A zigzag
// crossed by a vertical stroke in its middle is the mordent, one without
// the inverted mordent; the stroke is erased from the outline before the
// score, so both kinds score alike.

#include "Mac/MacMFC/Rect.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tv {

class CRunLengthImage;
struct TStaveParams;

class CMordentTracer {
public:
    enum { stateZigzag = 0, stateWithStroke = 2, stateNone = 3 };

    // Acceptance of ScoreZigzag.
    static constexpr double ACCEPT = 0.89;

    CMordentTracer(const CRunLengthImage& image, const TStaveParams& params);

    // Above the group, then below it, then (when the stem runs on beyond
    // its box's end on the stem's side: -1 up, +1 down) from the stem's
    // end; true when a zigzag was accepted (state, above and box tell it).
    bool FindAtGroupOrStem(const CRect& group, const CRect& stem, int nStemSide);
    // Above the group, then below it.
    bool FindAtGroup(const CRect& group);
    // The candidates met going from (x, y) up (nDirection -1) or down
    // within 2.7 line spacings; true at the first that scores ACCEPT.
    bool TraceFrom(int x, int y, int nDirection);

    // The outline score of the columns, 0 .. 1.
    double ScoreZigzag() const;
    // Erases a vertical stroke that spans the box between 35 % and 60 % of
    // its width; whether there was one.
    bool RemoveVerticalStroke();

    int state = stateNone;
    CRect box;
    int above = 0;
    // The candidate's black column run per column, left to right: top row
    // and bottom row (exclusive).
    std::vector<std::pair<int16_t, int16_t>> columns;

private:
    // Grows the candidate column by column to the left (-1) or right;
    // false when it became too large.
    bool GrowSideways(int nDirection);
    // Whether a run of column x is a piece of a staff line.
    bool IsStaffLineRun(int x, int top, int bottom) const;
    bool WasTried(const CRect& rect) const;

    const CRunLengthImage& m_image;
    const TStaveParams& m_params;
    int m_spacing;
    std::vector<CRect> m_tried;
};

} // namespace tv
