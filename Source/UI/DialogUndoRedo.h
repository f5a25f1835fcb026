#pragma once
// The drop-down list under the Undo or Redo button of a mode page: one row
// per step the command would take back or apply again, newest first, and a
// label that counts the steps from the top to the row under the pointer. A
// click on a row runs that many steps through the active score view; a
// click outside closes the list without a change. The main frame makes one
// at start-up and reuses it for both commands.

#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Dialog.h"
#include "Undo/OperationNameList.h"

namespace tv {

class CDialogUndoRedo;
class CMainFrame;

// The list of the drop-down: the pointer moving down selects every row from
// the top to the one under it, and letting the button go there applies.
class CMenuListBox : public CListBox, public COperationNameList {
public:
    CMenuListBox() = default;

    void SetOwner(CDialogUndoRedo* pOwner) { m_pOwner = pOwner; }
    // The row that ends the selected range; -1 before the pointer has been
    // over a row.
    int GetLastRow() const { return m_nLastRow; }
    void SetLastRow(int nRow) { m_nLastRow = nRow; }

    // COperationNameList
    void ResetContent() override;
    int AddString(const CString& strText) override;

    // Points in the list's viewport. Over or below the rows: rows 0 to the
    // row under the point are selected and the owner's label follows.
    // Above them nothing is selected and the label is empty.
    void OnMouseMove(UINT nFlags, CPoint point) override;
    // Over or below the rows the row under the point ends the range and
    // the owner applies it; above them nothing is applied.
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    // The row under a viewport point at or below the list's top: the row
    // height's multiple from the top row, the last row for a point below
    // them; -1 for an empty list.
    int RowAtPoint(CPoint point) const;

private:
    // Rows 0 to nRow selected, the rest not; -1 deselects all.
    void SelectUpTo(int nRow);

    CDialogUndoRedo* m_pOwner = nullptr;
    int m_nLastRow = -1;
};

class CDialogUndoRedo : public CDialog {
public:
    static constexpr UINT IDD = 25003;
    static constexpr int IDC_STEP_LIST = 35018;
    static constexpr int IDC_STEP_COUNT = 35019;
    // The drop-down's width and the room of its label, in pixels, and the
    // most rows it shows at once.
    static constexpr int LIST_WIDTH = 200;
    static constexpr int LABEL_HEIGHT = 19;
    static constexpr int MAX_SHOWN_ROWS = 31;

    explicit CDialogUndoRedo(CMainFrame* pOwnerFrame);
    ~CDialogUndoRedo() override;

    // Creates the window hidden.
    BOOL CreateModeless();
    BOOL OnInitDialog() override;

    // The command the list shows: 57643 undo steps, 57644 redo steps.
    void SetCommand(UINT nCommand) { m_nCommand = nCommand; }
    UINT GetCommand() const { return m_nCommand; }
    CMenuListBox& GetList() { return m_list; }
    // The window under the button (its rectangle in screen coordinates),
    // 200 wide and as high as nSteps + 1 rows, at most 31, and the label.
    void PlaceBelow(const CRect& rectButton, int nSteps);
    // The label counts the steps up to the row: one, or "%i"; -1 empties it.
    void ShowStepCount(int nLastRow);
    // Hides, then runs the steps up to the list's last row through the
    // main frame's score view; nothing runs without a view or a row.
    void Apply();
    bool IsShown() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CMainFrame* m_pOwnerFrame;
    CMenuListBox m_list;
    UINT m_nCommand = 0;
};

} // namespace tv
