#pragma once
// Beams followed along their outer edge from a stem, and the slanted-band
// measures that the flag and beam checks take between two columns.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <cstdint>

namespace tv {

class CRunLengthImage;
struct TBeamLine;
struct TStaveParams;

// Follows the beam's outer edge from (x0, y0) away from the stem toward
// xToward (the upper edge when y0 < yToward), measures its thickness and
// stacked count and fits its line into the line (left end at (x0, y0),
// thickness negative for the lower edge). 1 when a beam was traced; the
// staff's beam-thickness mean learns from long traces. The trace uses the
// staff's work buffers 4 to 6.
int TraceBeam(TBeamLine& line, int x0, int y0, int xToward, int yToward, TStaveParams& params);

// The beams a run of nRun pixels down from a beam's edge holds, for the
// staff's mean beam thickness nMean.
int CountStackedBeams(int nRun, int nMean);

// Whether a solid band lies between rows y1 and y2 over xa .. xb along the
// slope: y1 and y2 move onto it and nOutY takes its row.
int ProbeBeamBand(int& y1, int& y2, int& nOutY, int xa, int xb, double dSlope, const TStaveParams& params,
                  const CRunLengthImage& image);

// The black pixels of each column of the band that starts at the point and
// runs along the slope, nHeight rows deep, clipped to the page: counts into
// pCounts (one per column up to the page's right edge), their minimum,
// maximum and rounded mean; the columns measured.
int MeasureSlantedBand(POINT start, int nWidth, int nHeight, double dSlope, int16_t* pCounts, int& nMin, int& nMax,
                       int& nMean, const CRunLengthImage& image);

// The least-squares line through (x0 + i dx, pValues[i]), i < n; slope and
// intercept 0 when the points are degenerate.
void LeastSquaresLine(double x0, double dx, int n, const int16_t* pValues, double& slope, double& intercept);

} // namespace tv
