/*
 * Selects the current staff and computes its line positions at a given x, which the caller stores
 * in the result knot beforehand.
 */
#include "Recognition/StaffTable.h"

#include <algorithm>

namespace tv {

void TStaffTable::SetCurrent(int index)
{
    currentIndex() = index;
    // An index outside the table is still stored, but the record pointer becomes null.
    currentRecord = index >= 0 && index < STAFF_TABLE_MAX_STAVES ? &records[index] : nullptr;
}

int GetStaffLinesAt(TStaffKnot* pResult, const TStaffRecord* pRecord)
{
    const int x = pResult->x();
    // A damaged count must not reach past the nine knots.
    const int knots = std::clamp(pRecord->knotCount(), 1, STAFF_RECORD_MAX_KNOTS);
    // Copying the end knot also replaces the caller's x with the knot's own.
    if (x <= pRecord->leftX()) {
        *pResult = pRecord->knots[0];
        return 0;
    }
    if (x >= pRecord->rightX() || knots == 1) {
        *pResult = pRecord->knots[knots - 1];
        return 0;
    }
    int i = 1;
    while (i < knots - 1 && x > pRecord->knots[i].x())
        ++i;
    const TStaffKnot& k0 = pRecord->knots[i - 1];
    const TStaffKnot& k1 = pRecord->knots[i];
    const int lines = std::clamp(k0.lineCount(), 0, STAFF_KNOT_MAX_LINES);
    const int32_t dx = k1.x() - k0.x();
    pResult->lineCount() = k0.lineCount();
    pResult->spacingHint() = k0.spacingHint();
    for (int j = 0; j < lines; ++j) {
        const int32_t y0 = k0.lineY(j);
        // Knots at x 100 and 200 with y 50 and 54 give 52 at x 150; two knots sharing one x would
        // otherwise divide by zero.
        pResult->lineY(j) = dx == 0 ? y0 : y0 + (x - k0.x()) * (k1.lineY(j) - y0) / dx;
    }
    return 1;
}

int GetCurrentStaffLinesAt(TStaffTable* const* ppTable, TStaffKnot* pResult)
{
    const TStaffTable* pTable = *ppTable;
    // An index of -1 therefore reads staff 0.
    const int index = std::clamp(pTable->currentIndex(), 0, STAFF_TABLE_MAX_STAVES - 1);
    return GetStaffLinesAt(pResult, &pTable->records[index]);
}

} // namespace tv
