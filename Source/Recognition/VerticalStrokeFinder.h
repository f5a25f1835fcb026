#pragma once
// Finds the vertical strokes (stem candidates) of one staff, measure by
// measure, in the three areas of each measure: columns whose ink rises
// sharply are followed up and down the run-length image, widened, cut at
// the first sharp fall to the right, kept when they belong to this staff
// and do not lie in a clef, a chord grid or a dynamics mark, and merged
// into a list ordered by descending left x, then top.

#include "Mac/MacMFC/ShortRect.h"

#include <cstdint>

namespace tv {

class CLocMgr;
class CLocMgrSet;
class CRunLengthImage;
struct TMeasureAreas;
struct TStaffRecord;
struct TStaffTable;

constexpr int STROKE_FINDER_MAX_STROKES = 1000;

class CVerticalStrokeFinder {
public:
    CVerticalStrokeFinder(CLocMgrSet* pSet, CRunLengthImage* pRunImage) : runImage(pRunImage), set(pSet) {}
    CVerticalStrokeFinder(const CVerticalStrokeFinder&) = delete;
    CVerticalStrokeFinder& operator=(const CVerticalStrokeFinder&) = delete;

    // Empties the list and forgets the buffers and staff records.
    void Clear();
    // A new staff empties the list; the same staff keeps it.
    void SelectStaff(short nStaff);
    // Scans the areas above, in and below the staff; strokes must be
    // narrower than nWidth, or than the width the staff's column ink gives
    // when nWidth is -1. The neighbours may be null. 1.
    int Run(const TStaffRecord* pAbove, const TStaffRecord* pStaff, const TStaffRecord* pBelow, int16_t* pProfileA,
            int16_t* pProfileB, const TMeasureAreas& areas, int nWidth);
    void ScanArea(const TShortRect& area);
    // Drops a stroke that lies inside its neighbour in the list.
    void Compact();

    // The widest default stroke of a staff with this column ink.
    static int DefaultMaxWidth(int nColumnInk);

    CRunLengthImage* runImage;
    CLocMgr* gridManager = nullptr;
    CLocMgr* clefManager = nullptr;
    short staffNo = 0;
    short edgeStep = 1;
    short minHeight = 0;
    short gapTolerance = 0;
    short extraWidth = 2;
    short maxWidth = 0;
    int16_t* profileA = nullptr;
    int16_t* profileB = nullptr;
    const TStaffRecord* staffAbove = nullptr;
    const TStaffRecord* staff = nullptr;
    const TStaffRecord* staffBelow = nullptr;
    const TShortRect* areaAbove = nullptr;
    const TShortRect* areaBand = nullptr;
    const TShortRect* areaBelow = nullptr;
    CLocMgrSet* set;
    short count = 0;
    TShortRect strokes[STROKE_FINDER_MAX_STROKES] = {};

private:
    // The stroke through (x, y), white gaps up to the tolerance bridged:
    // false with the long white run holding y.
    bool FindRun(int x, int y, int& top, int& bottom) const;
    // From the run holding y up to the first long white run and from there
    // down to the next.
    void WalkStroke(int x, int y, int& top, int& bottom) const;
    bool Widen(TShortRect& c) const;
    bool Refine(TShortRect& c) const;
    bool IsNearestStaff(const TShortRect& c) const;
    bool ClipAgainst(TShortRect& c, const CLocMgr* pManager) const;
    // The rest of a candidate's way once Widen has run on it.
    bool Accept(TShortRect& c) const;
    void Add(const TShortRect& c);
    bool Merge(int i, const TShortRect& c);
    void InsertAt(int i, const TShortRect& c);
    void RemoveAt(int i);
};

} // namespace tv
