#pragma once
// The geometry of one beam: a straight slanted band from the left end to the
// right end with its thickness, stacked beam count and slope. The beam
// fitter, the per-stem end beams and the beam records all use it.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace ordivo {
struct TSlantBar;
}

namespace tv {

class CLocMgrSet;
struct TStaveParams;

struct TBeamLine {
    int valid = 0;   // 1 when the line holds a beam
    // The band's edge at x1 and x2; a trace that runs leftward has x2 < x1
    // until Normalize.
    int x1 = 0, y1 = 0;
    int x2 = 0, y2 = 0;
    // Negative while the traced edge is the band's lower edge.
    int thickness = 0;
    int count = 0;   // beams stacked in the band
    double slope = 0.0;
    double intercept = 0.0;
    CLocMgrSet* pLocSet = nullptr;   // not owned

    // Not valid, every value 0, owned by the set.
    void Init(CLocMgrSet* pSet)
    {
        Clear();
        pLocSet = pSet;
    }
    // Not valid and every value 0; the owner stays.
    void Clear()
    {
        CLocMgrSet* pSet = pLocSet;
        *this = TBeamLine{};
        pLocSet = pSet;
    }

    // A valid single beam over the bar; a bar without width has slope 0.
    void FromSlantBar(const ordivo::TSlantBar& bar, CLocMgrSet* pSet);
    // The edge's row at column x, rounded along the slope from the left end.
    int GetYAt(int x) const;
    // Moves the ends to columns xa and xb along the line; an end that stays
    // keeps its row.
    void SetSpan(int xa, int xb);
    // dy/dx of the ends; unchanged for a line without width.
    void UpdateSlope();
    // Ends left to right and the thickness positive, the rows moved up onto
    // the upper edge (not above row 0) when it was the lower one.
    void Normalize();
    // Slope and intercept become the mean of this line's and the other's,
    // weighted by their x extents.
    void BlendSlope(const TBeamLine& other);
    // Corrects a count of 2 or more by one when the band's total thickness
    // is clearly off the staff's mean beam thickness times the count.
    void AdjustBeamCount(const TStaveParams& params);
    // This line becomes the join of the traces leftward and rightward from
    // one stem: one of them when only it is valid, else the band from the
    // left trace's far end to the right one's when both agree in slope and
    // edge; whether the result is valid.
    BOOL Join(const TBeamLine& left, const TBeamLine& right);
};

// The row of the line through point with the slope at column x.
int BeamLineYAt(const POINT& point, double slope, int x);
// The vertical distance of p from the line through q with the slope.
int BeamLineDistance(const POINT& p, const POINT& q, double slope);

} // namespace tv
