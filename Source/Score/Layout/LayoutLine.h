#pragma once
// One line of music on a layout page: a run of consecutive systems side by
// side and one staff row per staff shown in the line. The line fixes the
// space for clef, key and time signature at each column's start and for
// courtesy signatures at its end, stretches the systems to the usable
// width, stacks its rows and gives every staff of the part a vertical
// slot, hidden staves included.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/Direction.h"

#include <memory>
#include <vector>

namespace tv {

class CLayoutPage;
class CLayoutStaffRow;
class COperationManager;
class CPaintContext;
class CStaff;
class CSystem;
class ILayoutContext;
struct CLayoutPools;
struct CStaffSlot;

// The horizontal arrangement of one system of the line; x from the
// measure's left edge.
struct tagLayoutColumn {
    CSystem* pSystem = nullptr;
    int nStartPad = 0;
    int nClefEnd = 0;
    int nKeyEnd = 0;
    int nTimeEnd = 0;
    int nNotesStart = 0;
    int nCourtesyTime = 0;
    int nCourtesyKeyEnd = 0;
    int nEndPad = 0;
    int nRightReserve = 0;
};

class CLayoutLine {
public:
    // Property: how staff names are shown (0..5), default 5 "Don't show".
    static constexpr UINT PROPERTY_STAFF_NAMES = 8240;
    enum StaffNames {
        namesFullThenAbbreviated,
        namesFullOnFirstLine,
        namesAbbreviated,
        namesAbbreviatedOnFirstLine,
        namesNumbers,
        namesNone
    };
    // Property: lyrics 0 "Show and Print", 1 "Don't show or print".
    static constexpr UINT PROPERTY_LYRICS = 8247;

    explicit CLayoutLine(CLayoutPools& pools);
    // Deletes the rows and returns the slot records.
    ~CLayoutLine();
    CLayoutLine(const CLayoutLine&) = delete;
    CLayoutLine& operator=(const CLayoutLine&) = delete;

    // Building.
    void AddSystem(CSystem* pSystem);
    void SetWidth(int nWidth);
    void BuildRows();
    void Compress(int nExcess);
    void ComputeStartOffsets();
    void ComputeEndOffsets();
    void ComputeOffsets();
    void PrepareRows(BOOL bLyricsOnly);
    // Builds the items of every row that has none yet, top to bottom as
    // drawing does; rows build lazily, when drawn or first asked for them.
    void BuildRowItems();
    void ClearRowItems();
    void BuildStaffSlots();

    // Drawing.
    void Layout(CPaintContext& context);
    void Draw(CPaintContext& context, ILayoutContext* pEditing, const RECT* pClip);
    void DrawHighlight(CPaintContext& context);
    // Bars along the edges of each row's extent, first row to last.
    void DrawStaffBands(CPaintContext& context);
    void DrawMarker(CPaintContext& context);

    // Queries.
    CLayoutPage* GetPage() const { return m_pPage; }
    void SetPage(CLayoutPage* pPage) { m_pPage = pPage; }
    int GetHeight();
    int GetTotalWidth() const { return m_nTotalWidth; }
    int GetUsableWidth() const { return m_nUsableWidth; }
    // Usable width plus both indents: the width the line was given.
    int GetWidth() const { return m_nUsableWidth + m_nLeftIndent + m_nRightIndent; }
    int GetLeftIndent() const { return m_nLeftIndent; }
    int GetRightIndent() const { return m_nRightIndent; }
    int GetNameOffset() const { return m_nNameOffset; }
    int GetVerticalPadding() const { return m_nVerticalPadding; }
    int GetSpaceAbove() const { return m_nSpaceAbove; }
    const std::vector<tagLayoutColumn>& GetColumns() const { return m_columns; }
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    const std::vector<std::unique_ptr<CLayoutStaffRow>>& GetRows() const { return m_rows; }
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    BOOL IsStaffShown(int nStaff) const;
    CSystem* GetFirstSystem() const;
    CSystem* GetLastSystem() const;
    CSystem* GetSystemAt(int i) const;
    CLayoutStaffRow* GetFirstRow() const;
    CLayoutStaffRow* GetLastRow() const;
    CLayoutStaffRow* GetFirstRegularRow() const;
    CLayoutStaffRow* GetRegularRow(int n) const;
    int CountRegularRows() const;
    int IndexOfRow(const CLayoutStaffRow* pRow) const;
    CLayoutStaffRow* FindRowOfStaff(const CStaff* pStaff) const;
    CStaffSlot* FindSlotOfStaff(const CStaff* pStaff) const;
    CStaffSlot* FindSlotAt(POINT point) const;
    const std::vector<int>& GetSlots() const { return m_slots; }
    // The row nearest to the point (the first on ties) and its distance
    // score; null without rows.
    CLayoutStaffRow* FindNearestRow(POINT point, CPaintContext& context, long long* pDistance) const;
    CLayoutStaffRow* HitTestRow(POINT point, CPaintContext& context) const;
    int GetTop() const;
    int GetRowsTop() const;
    int GetRowTop(const CLayoutStaffRow* pRow) const;
    BOOL IsFirstOnPage() const;
    BOOL IsLastOnPage() const;
    BOOL IsFirstLineOfScore() const;
    // The previous line, across pages; null for the part's first line.
    CLayoutLine* GetPrevLine() const;
    CLayoutLine* GetNextLine() const;

    // Editing, each change an undoable operation of the manager.
    void SetVerticalPadding(COperationManager* pRecorder, int nValue, BOOL bAllFollowing);
    // The first system's indents, once the other columns took the line
    // start's parameters (RestoreColumns).
    void SetLeftIndent(COperationManager* pRecorder, int nValue);
    void SetRightIndent(COperationManager* pRecorder, int nValue);
    void SetNameOffset(COperationManager* pRecorder, int nValue);
    void SetSpaceAbove(COperationManager* pRecorder, int nValue, BOOL bAllColumns);
    void SetRowMeasureSpacing(COperationManager* pRecorder, int nRow, int nAbove, int nBelow, int nLineSpacing,
                              BOOL bAllFollowing);
    void ScaleWidths(COperationManager* pRecorder, int nDelta);
    void FreezeWidths(COperationManager* pRecorder);
    // The system's measure parameters and layout parameters 0 to 4 go to
    // every column but the first.
    void CopyColumnParameters(COperationManager* pRecorder, const CSystem* pSystem);
    // CopyColumnParameters with the system after the line, or with the
    // line's first system when the line ends the part.
    void RestoreColumns(COperationManager* pRecorder);
    // The staff's measures in the line (or from the line on) are shown.
    void ShowStaff(COperationManager* pRecorder, int nStaff, BOOL bAllFollowing);
    // The staff and the ossia staves above and below it are cleared and
    // hidden in the line (or from the line on).
    void ClearOssiaGroup(COperationManager* pRecorder, int nStaff, BOOL bAllFollowing);
    // Table: 100 staves x 4 voices.
    void CollectVoiceUsage(int table[100][4]) const;
    // Every voice the table marks unused goes from the row's measures, or
    // from the line to the end of the part.
    void DeleteUnusedVoices(COperationManager* pRecorder, const int table[100][4], BOOL bToEnd);
    // Every column's system reorders its rows; a system that carries the
    // order on to the part's end (CSystem::ROWS_TO_PART_END) does so for
    // the columns after it.
    void ApplyStaffOrder(COperationManager* pRecorder, const std::vector<int>& order, int nCount, int nMode);
    BOOL CanMergeWithNext() const;
    BOOL CanMergeWithPrev() const;
    // Column by column the systems of the next line move their shown rows
    // into this line's (of this line into the previous line's) and go;
    // FALSE at the first column that cannot.
    BOOL MergeStavesWithNext(COperationManager* pRecorder);
    BOOL MergeStavesWithPrev(COperationManager* pRecorder);
    // A staff of the kind next to the row's, above or below it, shown in
    // this line: a staff that exists but has no row here is reused, else
    // the part inserts one modelled on the row's staff. x (relative to the
    // rows' left) decides whether an ossia staff already used there is
    // reused. Null when none could be had.
    CStaff* AddStaffNear(COperationManager* pRecorder, const CLayoutStaffRow* pRow, BOOL bBelow, int nKind, int x);
    void SplitAtBarline(COperationManager* pRecorder, CSystem* pBefore, CSystem* pAfter, int x);

private:
    BOOL MergeStaves(COperationManager* pRecorder, Direction direction);
    // The line's systems, or its first system and every one after it.
    std::vector<CSystem*> SystemsFrom(BOOL bAllFollowing) const;
    // The index at which AddStaffNear inserts a staff, or the staff it
    // reuses (then the index is -1).
    int FindStaffPlace(const CLayoutStaffRow& row, BOOL bBelow, int nKind, int x, CStaff*& pReused) const;
    // The rows with their items, lyrics and overlays, and the line items.
    void DrawRows(CPaintContext& context, ILayoutContext* pEditing, const RECT* pClip);
    void DrawBracketsAndBraces(CPaintContext& context);
    void DrawStaffNames(CPaintContext& context);
    // Shows the message and answers FALSE when the lines differ in columns.
    BOOL CanMergeWith(const CLayoutLine* pOther) const;

    std::vector<std::unique_ptr<CLayoutStaffRow>> m_rows;
    std::vector<tagLayoutColumn> m_columns;
    CLayoutPage* m_pPage = nullptr;
    CLayoutPools& m_pools;
    std::vector<int> m_slots;
    int m_nHeight = 0;
    int m_nTotalWidth = 0;
    int m_nUsableWidth = 0;
    int m_nLeftIndent = 0;
    int m_nRightIndent = 0;
    int m_nNameOffset = -100;
    int m_nVerticalPadding = 0;
    int m_nSpaceAbove = 0;
    std::vector<bool> m_shownStaves;
};

} // namespace tv
