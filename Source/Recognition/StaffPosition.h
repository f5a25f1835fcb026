#pragma once
// Staff positions over the lines found at one column: position 0 is the
// top line, each step down half a line spacing (even positions are lines,
// odd ones spaces, negative ones above the staff). Outside the staff the
// staff's own line pattern repeats, the whole staff being the period.

#include "Recognition/StaffTable.h"

namespace tv {

// The y of line i, i also outside 0 .. n - 1.
int StaffLineY(const TStaffKnot& lines, int i);
// The y of staff position p; a space lies halfway between its lines.
int StaffPositionY(const TStaffKnot& lines, int p);
// The position whose y is nearest to y; of two equally near the lower
// position number. A one-line staff answers 0.
int NearestStaffPosition(const TStaffKnot& lines, int y);

} // namespace tv
