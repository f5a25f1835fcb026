#pragma once
// The spacing pass of one system: every vertical event gets an x position
// in its measure so that events sounding together stand in one column
// across the staves, columns spaced by the time between them plus the room
// their notes need; grace events and clefs stand just before what they
// precede, other chunks move with the columns around them. When the
// columns do not fit, the pass may widen the system once and try again.
// Positions are in the 0 .. 0x8000 scale of the measures' layout width.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <climits>
#include <list>
#include <vector>

namespace tv {

class CMeasure;
class CMeasureChunk;
class COperationManager;
class CSystem;
class CVerticalEventChunk;

// The document setting that keeps system widths as they are.
constexpr UINT PROPERTY_CONSTRAIN_MEASURE_WIDTHS = 8352;

struct tagSpacingColumn {
    // The events' time position less their grace offset.
    int nKey = 0;
    // Room needed left and right of the column, the largest over its events.
    int nLeft = 0;
    int nRight = 0;
    // The column's new position.
    int x = 0;
    // Per measure slot, the position the slot's first event of this key
    // had; NO_POSITION where the staff has none.
    std::vector<int> oldX;
};

class CSystemSpacer {
public:
    static constexpr int NO_POSITION = INT_MIN;
    // The first attempt wants this much room beyond the fixed widths.
    static constexpr int MIN_FREE_ROOM = 0x2000;

    CSystemSpacer(CSystem* pSystem, COperationManager* pRecorder, BOOL bMayResize, int nFirstStaff = 0,
                  int nStaffLimit = INT_MAX);

    // Columns, positions, one widening when allowed, and the moves when a
    // computation succeeded.
    void Run();
    void CollectColumns();
    // One column entry per ordinary vertical event of the measure.
    void AddMeasure(const CMeasure& measure);
    // Merged into the column of the key, else a new column in key order.
    void AddColumn(int nKey, int nLeft, int nRight, int nStaff, int x);
    // FALSE when the columns do not fit; the room they needed is kept.
    BOOL ComputePositions();
    void ApplyPositions();

    const std::list<tagSpacingColumn>& GetColumns() const { return m_columns; }
    int GetNeededWidth() const { return m_nNeededWidth; }

private:
    // The slot's measure when it exists and its staff is regular.
    CMeasure* GetProcessedMeasure(int nSlot) const;
    const tagSpacingColumn* FindColumn(int nKey) const;
    // Moves the chunk where it may stand; TRUE when it moved.
    BOOL MoveIfAllowed(CMeasureChunk& chunk, int nPosition, int nContext);
    BOOL PlaceEvents(CMeasure& measure);
    BOOL PlaceGraceEventsAndClefs(CMeasure& measure, int nSlot);
    void PlaceOtherChunks(CMeasure& measure, int nSlot);

    int m_nFirstStaff;
    int m_nLastStaff;
    BOOL m_bMayResize;
    std::list<tagSpacingColumn> m_columns;
    int m_nNeededWidth = 0;
    CSystem* m_pSystem;
    COperationManager* m_pRecorder;
};

} // namespace tv
