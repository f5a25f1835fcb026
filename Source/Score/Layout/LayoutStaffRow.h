#pragma once
// One staff inside one layout line: the staff's measure in each column of
// the line, its vertical range and spacing, and the display items, drag
// handles and overlay points that its measures' chunks registered. The row
// keeps only indices into the score's layout pools.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace tv {

class CChunk;
class CChunkHandle;
class CDisplayItem;
class CLayoutLine;
class CMeasure;
class CMeasureChunk;
class COperationManager;
class CPaintContext;
class CStaff;
class CVerticalEventChunk;
class ILayoutContext;
class ILayoutSelection;
struct CLayoutPools;
struct tagLayoutColumn;

// Where an ossia staff is shown, relative to the row's left; the value is
// the ossia's object id.
struct tagOssiaRange {
    int nFrom = 0;
    int nTo = 0;
    int nValue = 0;
};

class CLayoutStaffRow {
public:
    // Staff steps are biased by 0x8000: a five-line staff spans 0x8000 to
    // 0x8008.
    static constexpr int STEP_BOTTOM_LINE = 0x8000;
    static constexpr int STEP_TOP_LINE = 0x8008;
    // Row flag beside the staff's group flags: the row exists.
    static constexpr int FLAG_ROW = 0x1;
    // Document setting "Lyric": 0 shows and prints lyrics, 1 does not.
    static constexpr UINT PROPERTY_LYRICS = 8247;
    // The band of levels the velocity and tempo overlays draw in.
    static constexpr int LEVEL_LOW = 0x7ff900;
    static constexpr int LEVEL_HIGH = 0x800f00;
    // Level units per velocity step.
    static constexpr int VELOCITY_SCALE = 44;

    // Empty lists, steps 0x8004, left/top 0, right/middle 1, flags the
    // staff's group flags with bit 1.
    CLayoutStaffRow(CStaff* pStaff, CLayoutLine* pLine, CLayoutPools& pools);
    // Releases every record it holds.
    ~CLayoutStaffRow();
    CLayoutStaffRow(const CLayoutStaffRow&) = delete;
    CLayoutStaffRow& operator=(const CLayoutStaffRow&) = delete;

    // Building.
    void AddMeasure(CMeasure* pMeasure);
    // A row is never lower than a five-line staff, and its spaces above
    // and below hold the chords and rests that reach beyond its staff.
    void FinishRange();
    // Closes a group whose first or last staff is hidden in the line at the
    // first or last shown staff; pAbove and pBelow are the staves of the
    // neighbouring rows (null at the line's ends).
    void FixGroupFlags(const CStaff* pAbove, const CStaff* pBelow);
    // Registers the items of the row's measures at their x in the row (the
    // sum of the display widths before them) with each column's offsets;
    // with bLyricsOnly only the lyric items are rebuilt.
    void BuildItems(const std::vector<tagLayoutColumn>& columns, BOOL bLyricsOnly);
    // Each item's chunk adds its drag handles at the item's x.
    void BuildHandles();
    // One point per vertical event with notes.
    void BuildVelocityPoints();
    // One point per tempo mark, tempo word and rubato mark of every row of
    // the line, in x order.
    void BuildTempoPoints();
    // bKeepOrdinary keeps the ordinary and line items (only the lyric
    // items go).
    void ClearItems(BOOL bKeepOrdinary);
    void ClearHandles();
    void ClearVelocityPoints();
    void ClearTempoPoints();
    // Drops the index from the row's item lists (the pool calls it).
    void RemoveItemIndex(int nIndex);
    void RemoveHandleIndex(int nIndex);

    // Geometry and drawing.
    void RegisterGeometry(CPaintContext& context);
    // Makes the row current and takes its top, left and middle from the
    // place it registered.
    void SetGeometry(CPaintContext& context);
    void Draw(CPaintContext& context, ILayoutContext* pEditing);
    void DrawItems(CPaintContext& context, ILayoutContext* pEditing, const RECT* pClip);
    void DrawLineItems(CPaintContext& context, const RECT* pClip);
    void DrawLyrics(CPaintContext& context);
    void DrawHandles(CPaintContext& context);
    // A bar per event with notes at the level of its velocity; an event
    // at the default velocity under a hairpin or crescendo line takes the
    // velocity the line gives it there.
    void DrawVelocityOverlay(CPaintContext& context);
    // The tempo curve over the row's width, starting at the level where
    // the previous line's row (null for none) ended.
    void DrawTempoOverlay(CPaintContext& context, const std::vector<tagLayoutColumn>& columns,
                          CLayoutStaffRow* pPrevious);
    // Overlay level of a relative tempo value (clamped to -150..150).
    static int TempoToY(int nValue);
    // The colour flags of the row's drawing: print, active, nudge and
    // show-hidden states.
    int GetColorFlags(const CPaintContext& context, const ILayoutContext* pEditing) const;

    // Queries.
    CStaff* GetStaff() const { return m_pStaff; }
    CLayoutLine* GetLine() const { return m_pLine; }
    const std::vector<CMeasure*>& GetMeasures() const { return m_measures; }
    CMeasure* GetFirstMeasure() const { return m_measures.empty() ? nullptr : m_measures.front(); }
    CMeasure* GetLastMeasure() const { return m_measures.empty() ? nullptr : m_measures.back(); }
    int GetSpaceAbove() const { return m_nSpaceAbove; }
    int GetSpaceBelow() const { return m_nSpaceBelow; }
    int GetLineSpacing() const { return m_nLineSpacing; }
    int GetTopStep() const { return m_nTopStep; }
    int GetBottomStep() const { return m_nBottomStep; }
    int GetLeft() const { return m_nLeft; }
    int GetTop() const { return m_nTop; }
    int GetRight() const { return m_nRight; }
    // The right end hit tests take: as the last draw set it, or where the
    // measures end for a row not drawn since it was placed (rows outside
    // the clip are not drawn).
    int GetExtentRight() const { return m_nRight > m_nLeft ? m_nRight : m_nLeft + GetWidth(); }
    int GetMiddle() const { return m_nMiddle; }
    int GetFlags() const { return m_nFlags; }
    // (top step - bottom step) x line spacing / 2.
    int GetStaffHeight() const;
    // The display widths of the row's measures together.
    int GetWidth() const;
    // Scales the two spaces (the line's compression).
    void ScaleSpaces(double dFactor);
    int GetIndexOfStaff() const;
    // The staff's number in the score: staves of earlier parts count first.
    int GetStaffNumber() const;
    BOOL IsOssia() const;
    BOOL IsTablature() const;
    int GetClefWidth(int nColumn) const;
    int GetKeyWidth(int nColumn) const;
    // The measure whose span holds x (a page x; the row's left is taken off)
    // and the offset inside it; with bClamp an x before the first or after
    // the last measure gives that measure. Null when none.
    CMeasure* MeasureAtX(int x, BOOL bClamp, int* pOffset) const;
    // Page x as an offset from the measure's left edge.
    int OffsetInMeasure(const CMeasure* pMeasure, int x) const;
    // x of the measure's left edge relative to the row's left; -1 when the
    // measure is not in the row.
    int GetMeasureX(const CMeasure* pMeasure) const;
    // The first ordinary, then the first line item holding the point (page
    // x, staff step with its 0x80000 flag) that matches the filter.
    CDisplayItem* HitTestItem(int x, int nStep, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) const;
    // The first handle within 3 units of the point (x relative to the row).
    CChunkHandle* FindHandleAt(POINT point) const;
    CChunkHandle* FindHandle(const CChunk* pChunk, UINT nKind, UINT nId) const;
    CChunkHandle* FindHandleByKeys(UINT nKind, UINT nId) const;
    // Pool index of the chunk's lyric item; -1 when none.
    int FindLyricItem(const CChunk* pChunk) const;
    CVerticalEventChunk* FirstVerticalEvent() const;
    // The next chunk with the tag after pChunk (from the row's start when
    // null) across the row's measures; null at the row's end or when pChunk
    // is not in the row.
    CMeasureChunk* NextChunk(const CMeasureChunk* pChunk, LONG tag) const;
    // The value of the ossia range holding x (relative to the row); 0.
    int OssiaValueAt(int x) const;
    // The highest staff step that the symbols of the row's own staff reach
    // between two x (relative to the row): the tops of their items, and of
    // a clef the symbol it draws; at least the top line.
    int GetHighestStepBetween(int xFrom, int xTo) const;
    BOOL IsLyricLineEmpty(int nLine) const;
    int GetMaxLyricLines() const;
    BOOL HasLyricLines() const;
    int GetLyricsLevel() const;
    const std::vector<tagOssiaRange>& GetOssiaRanges() const { return m_ossiaRanges; }
    const std::vector<int>& GetItems() const { return m_items; }
    const std::vector<int>& GetLineItems() const { return m_lineItems; }
    const std::vector<int>& GetLyricItems() const { return m_lyricItems; }
    const std::vector<int>& GetHandles() const { return m_handles; }
    const std::vector<int>& GetVelocityPoints() const { return m_velocityPoints; }
    const std::vector<int>& GetTempoPoints() const { return m_tempoPoints; }
    BOOL AreTempoPointsBuilt() const { return m_bTempoBuilt; }
    BOOL AreItemsBuilt() const { return m_bItemsBuilt; }
    // A row of a line builds its items (and those of its line) when first
    // asked for something that needs them; the item lists themselves are
    // read as they are.
    void EnsureItemsBuilt() const;
    BOOL AreHandlesBuilt() const { return m_bHandlesBuilt; }
    CLayoutPools& GetPools() const { return m_pools; }
    int GetCachedTempo() const { return m_nCachedTempo; }
    void SetCachedTempo(int nTempo) { m_nCachedTempo = nTempo; }

    // Editing, each change an undoable operation of the manager.
    void SetSpaceAbove(COperationManager* pRecorder, int nValue);
    void SetSpaceBelow(COperationManager* pRecorder, int nValue);
    void SetLineSpacing(COperationManager* pRecorder, int nValue);
    void MoveHandle(COperationManager* pRecorder, int dx, int dy, UINT nKind, UINT nId);
    // Velocity points between the two ends take the velocity of the line
    // through them (levels); FALSE when nothing changed.
    BOOL SetVelocityRamp(COperationManager* pRecorder, int x1, int y1, int x2, int y2);
    void InsertLyricLine(COperationManager* pRecorder, int nLine);
    void DeleteLyricLine(COperationManager* pRecorder, int nLine);
    // The staff deletes the voice over the row's measures, or from the
    // row's first measure to the end of the part.
    void DeleteVoice(COperationManager* pRecorder, int nVoice, BOOL bToEnd);
    // Step "Delete staff": tempo marks and texts go to the nearest regular
    // row below (above for the last), the ossia rows right above and below
    // are cleared and hidden, the start key and clef move on to the
    // staff's next measure, the row's measures are cleared and hidden and
    // the part's voices reordered.
    void DeleteStaff(COperationManager* pRecorder);
    // Each measure takes the parameters of the other row's measure in the
    // same column.
    void CopyMeasuresFrom(COperationManager* pRecorder, const std::vector<CMeasure*>& measures);
    // Every measure's selected voice chunks take the duration parameter.
    void ApplyToSelectedDurations(COperationManager* pRecorder, int nParam, int nValue);
    // Every measure's selected voice chunks move by the steps and by the
    // staves (+1 towards the staff below).
    void MoveSelectionBy(COperationManager* pRecorder, int nSteps, int nStaffShift);
    // The rectangle is in document units (as the row's left and top): the
    // measures whose box (the staff's five lines) it meets, and the
    // ordinary items that it meets and that match the filter.
    void SelectMeasuresInRect(ILayoutSelection& selection, const RECT& rect) const;
    void SelectItemsInRect(ILayoutSelection& selection, const RECT& rect, DWORD dwToolFlags, int nToolId,
                           DWORD dwModifiers) const;

private:
    static int GetMeasureWidth(const CMeasure* pMeasure);
    BOOL IsFirstRowOfLine() const;
    int GetIndexInLine() const;
    // Sorts freshly registered item indices into the row's lists.
    void AdoptItems(const std::vector<int>& registered);
    // The ranges of the row's ossia marks, then every other item outside
    // them goes.
    void RebuildOssiaRanges();
    void ReleaseItemsOutsideOssia();
    // The level the tempo curve ends at; the middle of the band without
    // points.
    int GetLastTempoLevel();
    // The rectangle in the row's item units: x from the row's left, y in
    // 1/256 staff steps with the step flag.
    RECT ToItemUnits(const RECT& rect) const;
    // Makes the row current at its own x origin.
    void SelectRow(CPaintContext& context) const;

    std::vector<CMeasure*> m_measures;
    std::vector<tagOssiaRange> m_ossiaRanges;
    CLayoutPools& m_pools;
    CStaff* m_pStaff;
    int m_nSpaceAbove = 0;
    int m_nSpaceBelow = 0;
    int m_nLineSpacing = 1;
    int m_nTopStep = 0x8004;
    int m_nBottomStep = 0x8004;
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nRight = 1;
    int m_nMiddle = 1;
    CLayoutLine* m_pLine;
    int m_nFlags;
    std::vector<int> m_velocityPoints;
    std::vector<int> m_tempoPoints;
    std::vector<int> m_items;
    std::vector<int> m_lineItems;
    std::vector<int> m_lyricItems;
    BOOL m_bItemsBuilt = FALSE;
    BOOL m_bTempoBuilt = FALSE;
    BOOL m_bVelocityBuilt = FALSE;
    BOOL m_bHandlesBuilt = FALSE;
    std::vector<int> m_handles;
    int m_nCachedTempo = -1;
};

} // namespace tv
