#pragma once
// The score structure table: four columns of rows (documents, score parts,
// parts, voices), each row a child of a row of the column to its left. A
// row holds one line per joined object: the id of the initial row the line
// stands for (its source, -1 for none) and the line's display name. Rows
// sit at vertical slots; the editor draws and edits them, the structure
// model builds the table from the open documents and turns it into new
// ones. No widget here.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Mac/MacMFC/WinApi/WinUser.h"

#include <array>
#include <vector>

namespace tv {

struct CScrStrucRow {
    static constexpr WORD FLAG_SELECTED = 0x1;
    // Set and cleared inside one arrangement pass only.
    static constexpr WORD FLAG_MARK = 0x2;

    // Unique within its column, never reused; -1 in a blank row.
    short id = -1;
    // One entry per line, parallel to names.
    std::vector<short> sources;
    short parent = -1;
    short slot = 0;
    WORD flags = 0;
    COLORREF textColour = 0;
    std::vector<CString> names;

    int GetLineCount() const { return static_cast<int>(sources.size()); }
    // Slots the row covers for hit tests, room-making and packing.
    int GetSpan() const { return static_cast<int>(names.size()); }
    BOOL IsSelected() const { return (flags & FLAG_SELECTED) != 0; }
    // The names joined with " / ".
    CString JoinNames() const;
};

// A row's place: column and index in the column's list; (-1, -1) for none.
struct tagScrStrucPos {
    int nColumn = -1;
    int nIndex = -1;

    bool operator==(const tagScrStrucPos&) const = default;
};

class CScrStrucTable {
public:
    static constexpr int COLUMN_DOCUMENTS = 0;
    static constexpr int COLUMN_SCORE_PARTS = 1;
    static constexpr int COLUMN_PARTS = 2;
    static constexpr int COLUMN_VOICES = 3;
    static constexpr int COLUMN_COUNT = 4;
    static constexpr int MAX_SLOT = 0x3FFF;
    static constexpr int MAX_MOVE = 0x4000;
    // Most children a document, a score part and a part may have.
    static constexpr int MAX_SCORE_PARTS = 32;
    static constexpr int MAX_PARTS = 100;
    static constexpr int MAX_VOICES = 4;

    // Validation results; the editor turns them into messages.
    enum ValidationCode {
        validOk = 0,
        validNoParent = 1,
        validNoChild = 2,
        validTooManyScoreParts = 3,
        validTooManyParts = 4,
        validTooManyVoices = 5,
        validMixedVoices = 6,
    };

    struct NameCount {
        CString name;
        int count = 0;
    };
    struct Column {
        std::vector<CScrStrucRow> rows;
        int nextId = 0;
    };

    // Occurrence counters of joined part names; never cleared while the
    // table lives, so counts carry over from one join to the next.
    std::vector<NameCount> nameCounts;
    // Leading columns shown and edited: 3, or 4 with voices.
    int columnCount = 3;
    int totalSlots = 0;
    std::array<Column, COLUMN_COUNT> columns;

    // The rows and id counters of the other table; columnCount, totalSlots
    // and the name counters stay.
    void CopyColumnsFrom(const CScrStrucTable& other);

    CScrStrucRow* GetRow(const tagScrStrucPos& pos);
    const CScrStrucRow* GetRow(const tagScrStrucPos& pos) const;
    int GetRowCount(int nColumn) const;

    void RecountSlots();

    // Selection.
    int CountSelected() const;
    tagScrStrucPos FirstSelected() const;
    // From pos.nIndex on in pos's column; pos becomes the row found, or
    // (-1, -1).
    bool NextSelected(tagScrStrucPos& pos) const;
    bool NextUnselected(tagScrStrucPos& pos) const;
    void ClearSelection(int nKeepColumn);
    bool SelectRange(const tagScrStrucPos& a, const tagScrStrucPos& b);
    static void SetSelected(CScrStrucRow& row, bool bSelected);

    // Lookups.
    bool GetRowSlot(const tagScrStrucPos& pos, int& nSlot) const;
    bool RowAtSlot(int nColumn, int nSlot, bool bSpanning, tagScrStrucPos& pos) const;
    bool FindParent(const tagScrStrucPos& pos, tagScrStrucPos& parent) const;
    bool HasChildren(const tagScrStrucPos& pos) const;
    int CountChildren(const tagScrStrucPos& pos) const;
    CScrStrucRow* FindRowById(int nColumn, int nId);
    const CScrStrucRow* FindRowById(int nColumn, int nId) const;
    int IndexOfRowId(int nColumn, int nId) const;

    // Editing.
    int InsertRow(int nColumn, int nSlot);
    bool MakeRoom(int nColumn, int nSlot);
    int CopySubtree(const tagScrStrucPos& source, int nSlot);
    int RemoveSubtree(const tagScrStrucPos& pos);
    void EraseRow(int nColumn, int nIndex);
    bool MoveSelected(int nColumn, int nDelta);
    bool StepRow(int nColumn, int nSlot, int nDirection);
    int SortColumn(int nColumn);
    void SortAll();
    void Arrange();
    void PackChildren(int nColumn);

    // Checks.
    int Validate();
    int CheckVoiceSources(const CScrStrucTable& initial);
    void PruneScoreParts();
    void PruneDocuments();

    // Joining.
    void CountName(const CString& name);
    tagScrStrucPos FindNamedChild(const tagScrStrucPos& parent, const CString& name, int k) const;
    tagScrStrucPos FindVoiceByColour(const tagScrStrucPos& parent, COLORREF colour) const;
    int CopyAsChild(const tagScrStrucPos& source, int nSlot, int nLines);
    void PadRow(const tagScrStrucPos& pos, int nLines);
    void PadChildren(const tagScrStrucPos& pos, int nLines);
    enum MergeMode { mergeByName, mergeByColour };
    int MergeInto(const tagScrStrucPos& source, int nSlot, const tagScrStrucPos& target, int nLines,
                  MergeMode mode);

private:
    // Indexes of the rows of the next column whose parent is the row.
    std::vector<int> ChildIndexes(const tagScrStrucPos& pos) const;
    // The first row in list order whose top slot is the slot, or -1.
    int IndexAtTopSlot(int nColumn, int nSlot) const;
    void PruneChildless(int nColumn);
};

} // namespace tv
