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
struct TStaffRecord;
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

// A list of 4-value entries in a work buffer of 16-bit values: element 0
// the end index (4 when empty), element 1 the start of the newest batch or
// the index of the last inserted entry, entries from element 4.
struct TShortBoxList {
    int16_t* v;

    int End() const { return v[0]; }
    int Start() const { return v[1]; }
    void Clear() { v[0] = v[1] = 4; }
    // A new batch starts after the present entries.
    void BeginBatch() { v[1] = v[0]; }
    int Count() const { return (v[0] - 4) / 4; }
    int16_t* EntryAt(int index) const { return v + index; }
};

// The run and object lists end at element 1000, the clef-box list at 3000.
constexpr int SHORT_BOX_LIST_LIMIT = 1000;
constexpr int SHORT_BOX_LIST_CLEF_LIMIT = 3000;

// The pipeline's buffers of the measure-start search, all caller-owned:
// the object list, the three run lists, and a profile of one count per
// page column.
struct TMeasureStartBuffers {
    TShortBoxList objects;
    TShortBoxList above;
    TShortBoxList band;
    TShortBoxList below;
    int16_t* pProfile;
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
// The same three areas over the whole width of the neighbours' current
// staff, the next staff being the table's following record. 1.
int GetStaffAreas(const CPageRecognizer& recognizer, const TStaffTable& table, const TStaffNeighbours& neighbours,
                  TStaffKnot& leftLines, TStaffKnot& rightLines, TMeasureAreas& areas);

// The tall narrow objects at a measure start (accidentals of a key change,
// clef or time-signature strokes) as object entries {x, width, height,
// middle row} appended to the object list; the runs of the three areas go
// to their run lists as {x, width, largest count, middle row}. 0 when the
// area above is empty, else 1.
int FindMeasureStartObjects(const CPageRecognizer& recognizer, const TStaffRecord& staff,
                            TMeasureStartBuffers& buffers, const TMeasureAreas& areas);
// Each maximal run of profile columns of the area at or above the
// threshold appended as {x, width, largest count, 0} while the list ends
// below element 1000: the list's entry count.
int AppendColumnRuns(int nThreshold, const TShortRect& area, const int16_t* pProfile, TShortBoxList& list);
// The runs of the three lists' newest batches, by x (band, below, above on
// a tie), joined into objects appended to the object list: its entry count.
int MergeColumnRuns(const CPageRecognizer& recognizer, TShortBoxList& objects, TShortBoxList& above,
                    TShortBoxList& band, TShortBoxList& below);
// Widens the newest objects over the dark columns of the strip from the
// area above to the area below, joins overlapping ones and replaces each
// by its vertical segments longer than half a line spacing. 1.
int RefineMeasureStartObjects(const CPageRecognizer& recognizer, const TStaffRecord& staff,
                              TMeasureStartBuffers& buffers, const TMeasureAreas& areas);
// Inserts the entry after the last one it does not sort before (by first
// value, then second; equal entries go first): 1, or 0 when the list
// reaches element 3000.
int InsertSortedEntry(const int16_t* pEntry, TShortBoxList& list);

} // namespace tv
