#pragma once
// The working arrays of the staff-level barline passes. Each page
// recogniser holds one set, so no two workers share them, and the passes
// allocate nothing per staff or stroke.

#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"

#include <cstdint>

namespace tv {

// Kinds of a barline-table entry; the thickness and repeat bits combine.
constexpr int BARLINE_UNDECIDED = 0x1;
constexpr int BARLINE_THIN = 0x2;
constexpr int BARLINE_THICK = 0x4;
// The system's opening line at the staff's start; no other bit with it.
constexpr int BARLINE_STAFF_START = 0x8;
constexpr int BARLINE_REPEAT_DOTS = 0x10;
// A vertical object wider than a thick barline.
constexpr int BARLINE_WIDE_OBJECT = 0x20;

// Pass flags (staff record int 2): the staff's barlines were found by
// tracing the system's barlines, and pass 3 leaves it alone.
constexpr int32_t STAFF_PASS_TRACED = 0x2;

// Kinds of a space-barline entry besides the classifier's codes: a line
// left of the staff's start, and a merged candidate of a system.
constexpr int SPACE_BARLINE_LEFT_OF_STAFF = 0x20;
constexpr int SPACE_BARLINE_SYSTEM_CANDIDATE = 0x4;

// A bracket-pass segment list: (left x, right x) pairs stored from index 8
// down, value 0 the index of the first stored value, value 1 the first index
// of the second search (0 none).
constexpr int BRACKET_SEGMENT_VALUES = 10;

// The vertical runs a column profile is cut into.
constexpr int STAFF_PASS_MAX_RUNS = 99;
// The longest profile of a classifier and the tallest band whose column
// histogram is built.
constexpr int STAFF_PASS_PROFILE_LENGTH = 2000;

// A maximal sequence of columns at or above a threshold.
struct TVerticalRun {
    int16_t start = 0;   // page x
    int16_t width = 0;   // columns
};

struct TVerticalRunList {
    int count = 0;
    TVerticalRun runs[STAFF_PASS_MAX_RUNS];

    // The end of run r's predecessor and the start of its successor, when
    // it has them.
    bool HasPrevious(int r) const { return r > 0; }
    bool HasNext(int r) const { return r + 1 < count; }
    int PreviousEnd(int r) const { return runs[r - 1].start + runs[r - 1].width; }
    int NextStart(int r) const { return runs[r + 1].start; }
};

struct TStaffPassWork {
    TVerticalRunList runList;
    // The column profile of the rectangle a classifier examines.
    int16_t profile[STAFF_PASS_PROFILE_LENGTH];
    // Column-count histogram of pass 1: the band, two reference counts,
    // then one bin per black count 0 .. band height.
    int16_t histogram[STAFF_PASS_PROFILE_LENGTH + 9];
    // The staves whose space barlines are merged into their system's first.
    bool mergeSources[STAFF_TABLE_MAX_STAVES];
    // Per staff, how far a traced system barline lies from where it was carried.
    int deviations[STAFF_TABLE_MAX_STAVES];
    // The bracket pass: the profile of the area left of a gap and a height
    // histogram; per staff the segment lists left of the staff and left of
    // the gap above it, and whether each area shows a curved shape.
    int16_t gapProfile[STAFF_PASS_PROFILE_LENGTH];
    int16_t heights[STAFF_PASS_PROFILE_LENGTH];
    int16_t staffSegments[STAFF_TABLE_MAX_STAVES][BRACKET_SEGMENT_VALUES];
    int16_t gapSegments[STAFF_TABLE_MAX_STAVES][BRACKET_SEGMENT_VALUES];
    bool staffBraces[STAFF_TABLE_MAX_STAVES];
    bool gapBraces[STAFF_TABLE_MAX_STAVES];
    // The wavy-line test of a barline candidate: its profiles and outlines,
    // kept apart from the classifier's profile, which the pass reads after it.
    int16_t wavyLine[STAFF_PASS_PROFILE_LENGTH];
    // One count per page column: the column-count block while the passes run.
    int16_t* pColumnCounts = nullptr;
    // The barline block of the staff the passes work on.
    TBarlineEntry* pCurrentBlock = nullptr;
};

// Minimum, maximum and mean of the column (or row) counts of [x0, x1) ×
// [y0, y1), which the caller clamps where it must; a rectangle that leaves
// the page or is empty gives 0s. The counts go into pProfile when given.
struct TStaffPassProbe {
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
};

inline TStaffPassProbe ProbeStaffPassRect(const CRunLengthImage& runs, bool bColumns, int x0, int y0, int x1, int y1,
                                          int16_t* pProfile = nullptr)
{
    TStaffPassProbe probe;
    TShortRect rect{};
    SetShortRect(rect, x0, y0, x1, y1);
    if (bColumns)
        runs.GetColumnProfile(rect, probe.nMin, probe.nMax, probe.nMean, pProfile, runs.m_pColumnData);
    else
        runs.GetRowProfile(rect, probe.nMin, probe.nMax, probe.nMean, pProfile, runs.m_pRowData);
    return probe;
}

} // namespace tv
