#pragma once
// The outline of slurs, ties and curved brackets: a cubic Bezier thin at
// its ends and thick in its middle.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CDC;

// Draws the curve P0..P3 (device units) w thick with the selected pen: one
// Bezier of pen width w on a printer, a plain Bezier for w <= 1, otherwise
// a band of short lines (its two edges, or hatched when filled).
void DrawSlurOutline(CDC* pDC, const POINT points[4], int nThickness, BOOL bFilled);

} // namespace tv
