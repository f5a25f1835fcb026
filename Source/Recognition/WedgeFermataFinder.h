#pragma once
// The two-stroke shapes above and below a note group: a straight wedge
// (the strong accent, the up-bow) and the arch of a fermata with its dot.
// Both trace two strokes from a tip (apex) and open away from it; they
// differ in their limits and final tests. The stroke lists live in the
// staff's work buffers 5 (left stroke) and 4 (right stroke).

#include "Mac/MacMFC/ShortRect.h"

namespace tv {

class CLocMgrSet;
class CRunLengthImage;
struct TStaveParams;

// Of the columns x1 .. x2, the one whose black column run through row y
// reaches furthest below y (FindHighestColumnAbove: above y). Runs of
// nMaxRun pixels or more count as reaching nowhere. nMode -1 keeps the
// first maximum from the left, +1 the last, 0 searches outwards from the
// middle (left first at each distance) and keeps the first strict maximum.
int FindDeepestColumnBelow(const CRunLengthImage& image, int x1, int x2, int y, int nMode, int nMaxRun);
int FindHighestColumnAbove(const CRunLengthImage& image, int x1, int x2, int y, int nMode, int nMaxRun);

// A wedge in the window, its tip at the top (bApexAtBottom false) or the
// bottom: 1 with its box and the two strokes' mean thicknesses, both -1
// when the strokes are mostly one run (a filled wedge); else 0. T is the
// staff's column ink, N its filled-head width.
int FindWedgeShape(CLocMgrSet& set, const TShortRect& window, int T, int N, const TStaveParams& params,
                   bool bApexAtBottom, TShortRect& out, int& nThickness1, int& nThickness2);
// A fermata's open arch with its dot inside: 1 with the box (reaching down
// to the dot) and the strokes' thicknesses; else 0.
int FindFermataArch(CLocMgrSet& set, const TShortRect& window, int T, int N, const TStaveParams& params,
                    bool bApexAtBottom, TShortRect& out, int& nThickness1, int& nThickness2);

} // namespace tv
