#pragma once
// The test for an ossia staff beside a measure: five evenly spaced lines
// across most of a candidate box become a staff record of the page.

#include "Mac/MacMFC/ShortRect.h"

#include <cstdint>

namespace tv {

class CRunLengthImage;
struct TStaffRecord;
struct TStaffTable;

// Looks in the box for the five lines of a staff spaced like one another
// and at least five reference line spacings long. A find becomes a new
// record (at nIndex with nInsert set, the records from there moving down;
// else appended) with the ossia mark, and nRight takes its right edge. A
// full table takes no further staff: nothing changes.
void DetectOssiaStaff(const CRunLengthImage& image, const TStaffRecord& reference, int16_t* pRowBuffer, TShortRect box,
                      int16_t nIndex, int16_t& nRight, TStaffTable& table, int16_t nInsert);

} // namespace tv
