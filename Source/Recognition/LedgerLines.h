#pragma once
// The ledger-line finder: short thin horizontal lines above or below a
// staff, one line spacing apart, counted in a note's box or collected in
// groups along a stretch of the staff.

#include "Mac/MacMFC/Box.h"
#include "Mac/MacMFC/Rect.h"

#include <vector>

namespace tv {

class CRunLengthImage;
struct TStaffKnot;
struct TStaffRecord;
struct TStaveParams;

// The ledger lines in the box, which lies above or below the staff whose
// lines at the box are given: lines that cross three quarters of the box,
// at most a third of a spacing thick, counted from the staff outward while
// each lies about a spacing beyond the one before; at most nMax.
int CountLedgerLinesInBox(const CRunLengthImage& image, const CRect& box, const TStaffKnot& lines, int nSpacing,
                          int nMax);

// The ledger lines beside a head of the staff at the pitch code (128 the
// bottom line, 136 the top line of five): counted in the head's box
// widened by a tenth on each side, from half a spacing outside the staff's
// outer line to 0.3 spacings short of the box's far edge; 0 inside the
// staff, else at most half the steps outside it plus 2 (never over 20).
int CountHeadLedgerLines(const CRunLengthImage& image, const TStaffRecord& staff, int nCode, const CRect& box);

// Appends the groups of ledger lines above (bAbove) or below the staff
// between columns xFrom and xTo: each group the lines (x, y, width, height)
// stacked a spacing apart outward from the staff, nearest first.
void CollectLedgerRuns(const CRunLengthImage& image, int xFrom, int xTo, bool bAbove, const TStaveParams& params,
                       std::vector<std::vector<TBox>>& groups);

} // namespace tv
