#pragma once
// The base of the tool dialogs that work on a score system by system from a
// score view's editing context: six step buttons that move the context to
// another part, page or system and make the dialog reload, the rule for
// changes not yet applied when the user steps away, and in-place editing
// of the cells of an owner-drawn list.

#include "Mac/MacMFC/Controls/Button.h"
#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"

#include <QPointer>

#include <array>
#include <memory>

class QWidget;

namespace tv {

class CListBox;
class CScoreContext;

// A dialog over a score document.
class CScoreDialog : public CDialog {
public:
    using CDialog::CDialog;
};

// A list cell: its column and row.
struct tagListCell {
    int nColumn = 0;
    int nRow = 0;
};

// The generated form of the step buttons.
struct CScorePrevNextWidget;

class CScorePrevNextDialog : public CScoreDialog {
public:
    static constexpr int IDC_PREV_PART = 1029;
    static constexpr int IDC_PREV_PAGE = 1030;
    static constexpr int IDC_PREV_SYSTEM = 1031;
    static constexpr int IDC_NEXT_SYSTEM = 1032;
    static constexpr int IDC_NEXT_PAGE = 1033;
    static constexpr int IDC_NEXT_PART = 1034;
    // Cell editors by control id.
    static constexpr int IDC_CELL_EDIT_FIRST = 1152;
    static constexpr int IDC_CELL_EDIT_LAST = 1167;
    static constexpr int IDC_CELL_COMBO_FIRST = 1136;
    static constexpr int IDC_CELL_COMBO_LAST = 1151;
    static constexpr int IDC_CELL_SPIN_FIRST = 2061;
    static constexpr int IDC_CELL_SPIN_LAST = 2065;
    static constexpr int IDC_CELL_STATIC_FIRST = 1113;
    static constexpr int IDC_CELL_STATIC_LAST = 1115;
    // Application int property: what a step does with changes not yet
    // applied (0 ask, 1 apply, 2 discard).
    static constexpr UINT PROPERTY_STEP_RULE = 769;

    CScorePrevNextDialog(UINT nIDTemplate, CWnd* pParent);
    ~CScorePrevNextDialog() override;

    // The widget of the six step buttons, for the derived dialog's form to
    // put into its layout (which takes it over); made anew for a run after
    // an earlier run's form took the previous one with it.
    QWidget* GetStepWidget();
    // TRUE: each button by whether its move is possible (the context must
    // be set); FALSE: all six disabled.
    void EnableStepButtons(BOOL bEnable);
    // The context's view and its partner pane show the score anew.
    void RedrawViews();
    // The cell of the list's selected row under the cursor (bByCursor) or
    // in the cell's column, its rectangle in the dialog's client
    // coordinates; columns end at the list's tab stops, the last one at the
    // row's right edge. The column found (bByCursor) or the cell's column;
    // -1 without a selected row.
    int HitTestCell(CListBox* pList, tagListCell* pCell, RECT* pRect, BOOL bByCursor);

    // The editor control nID over the rectangle (dialog client
    // coordinates), in the coordinates of pParent (null: the editor's
    // parent widget), 3 pixels deeper; shown,
    // raised and given the focus. Ids outside the editor ranges change
    // nothing.
    virtual void BeginCellEdit(CWnd* pParent, int nID, const RECT& rect);
    // The cell's row takes GetRowText anew and loses its editing mark; an
    // edit, combo box or static editor is hidden, any other stays.
    virtual void EndCellEdit(CListBox* pList, int nID, tagListCell cell);
    virtual CString GetRowText(int nRow);
    // Steps: PrepareStep decides; then the context moves, the views and
    // the dialog follow, and the buttons are set anew.
    virtual void OnPrevPart();
    virtual void OnPrevPage();
    virtual void OnPrevSystem();
    virtual void OnNextSystem();
    virtual void OnNextPage();
    virtual void OnNextPart();
    virtual BOOL PrepareStep();
    // With changes pending, by property 769: 1 applies them, 0 asks
    // (Apply, Discard or Cancel, which refuses the step; a ticked box
    // keeps Apply as 1 and Discard as 2), any other value steps on and
    // keeps them pending.
    virtual BOOL QueryLeaveChanges();
    virtual void ReloadFromContext();
    virtual void ApplyChanges();

    BOOL OnInitDialog() override;

    // The opening view's context; not owned.
    CScoreContext* m_pContext = nullptr;
    std::array<CButton, 6> m_stepButtons;
    // Non-zero while changes wait to be written into the score.
    int m_nModified = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // A press on the list's rows reaches OnLButtonDown, in the dialog's
    // coordinates, once the list has taken it (and made the row current);
    // nothing once the dialog's window is gone.
    void ForwardListPresses(CListBox& list);
    // Commands 1029 to 1034 run their steps.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    enum class StepMove { prevPart, prevPage, prevSystem, nextSystem, nextPage, nextPart };
    void Step(StepMove move);
    void MakeStepWidget();

    std::unique_ptr<CScorePrevNextWidget> m_pForm;
    QPointer<QWidget> m_pStepWidget;
};

} // namespace tv
