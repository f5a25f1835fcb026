#pragma once
// The areas of one measure of a staff: above the staff, the staff's band
// and below it, bounded by the measure's barlines and clamped against the
// neighbouring staves and the page.

#include "Mac/MacMFC/ShortRect.h"

#include <cstdint>

namespace tv {

class CPageRecognizer;
struct TBarlineEntry;
struct TStaffKnot;
struct TStaffNeighbours;
struct TStaffTable;

struct TMeasureAreas {
    int16_t head[4];   // written by the caller; only minLeft() is read
    TShortRect m_above;
    TShortRect m_band;
    TShortRect m_below;

    // The smallest left edge a measure other than the staff's first may take.
    int16_t& minLeft() { return head[2]; }
};

// Measure n of the neighbours' current staff lies between barline slots
// n − 1 and n of the staff's block, whose header names the first measure
// (value 2) and the measure count (value 4). Fills the areas and the
// staff's lines at the measure's left and right edge: 1, or 0 with the
// areas untouched when the measure starts within a line spacing of the
// staff's right end.
int GetMeasureAreas(const CPageRecognizer& recognizer, int n, const TStaffTable& table,
                    const TStaffNeighbours& neighbours, TStaffKnot& leftLines, TStaffKnot& rightLines,
                    TMeasureAreas& areas, const TBarlineEntry* pBlock);

} // namespace tv
