#pragma once
// "Spacing": the vertical distances of the current system line, shown live
// in the score. Each staff row has a top, bottom and staff-line distance
// (edited in place in the row list), the line a spacing below it and a top
// offset. One "Change spacing" step stays open for the line: every edit
// rolls it back and records the dialog's values anew, so it always holds
// the line's whole difference; a step to another line, "Copy" or OK closes
// it and Cancel rolls it back. "Copy" carries the distances and the
// spacing (never the top offset) to the following or to all systems.

#include "UI/ScorePrevNextDialog.h"
#include "UI/ScrollListBox.h"

#include <array>

namespace tv {

class CLayoutLine;
class CLayoutStaffRow;
class COperationManager;
class CSystem;

class CScoreSpacingDlg : public CScorePrevNextDialog {
public:
    static constexpr UINT IDD = 312;
    static constexpr int IDC_COPY = 1028;
    static constexpr int IDC_TOP_DISTANCE_CELL = 1113;
    static constexpr int IDC_BOTTOM_DISTANCE_CELL = 1114;
    static constexpr int IDC_LINE_DISTANCE_CELL = 1115;
    static constexpr int IDC_ROW_LIST = 1120;
    static constexpr int IDC_COPY_TARGET = 1138;
    static constexpr int IDC_TOP_DISTANCE = 1152;
    static constexpr int IDC_BOTTOM_DISTANCE = 1153;
    static constexpr int IDC_LINE_DISTANCE = 1154;
    static constexpr int IDC_SYSTEM_SPACING = 1155;
    static constexpr int IDC_TOP_OFFSET = 1156;
    static constexpr int IDC_TOP_DISTANCE_SPIN = 2061;
    static constexpr int IDC_BOTTOM_DISTANCE_SPIN = 2062;
    static constexpr int IDC_LINE_DISTANCE_SPIN = 2063;
    static constexpr int IDC_SYSTEM_SPACING_SPIN = 2064;
    static constexpr int IDC_TOP_OFFSET_SPIN = 2065;
    // Copy targets.
    static constexpr int COPY_NEXT_SYSTEMS = 0;
    static constexpr int COPY_ALL_SYSTEMS = 1;
    // List columns of the three distances.
    static constexpr int COLUMN_TOP_DISTANCE = 3;
    static constexpr int COLUMN_BOTTOM_DISTANCE = 4;
    static constexpr int COLUMN_LINE_DISTANCE = 5;
    // The spin sits in the cell's right-most pixels.
    static constexpr int CELL_SPIN_WIDTH = 15;

    explicit CScoreSpacingDlg(CWnd* pParent = nullptr);
    ~CScoreSpacingDlg() override;

    // The score view's runner: the dialog on the context.
    static int Run(CScoreContext& context);

    // Lengths in the display unit: millimetres under metric page units
    // (application property 48), else tenths of an inch; back to units
    // truncated toward zero.
    static double UnitsToDisplay(int nUnits);
    static int DisplayToUnits(double dValue);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // CScorePrevNextDialog.
    BOOL PrepareStep() override;
    BOOL QueryLeaveChanges() override;
    void ReloadFromContext() override;

    virtual void OnDistanceEdited();
    virtual void OnSystemValueEdited();
    virtual void OnCopySettings();
    virtual void OnSpinChanged(int nSpinID);

    void FillRowList();
    void UpdateTabStops();
    void OpenCellEditor();
    void CloseCellEditor();
    BOOL IsCellEditorOpen();
    void SyncSpinPositions();
    // The dialog's values as the open step's content: the line's systems,
    // or with bToFollowing its first system and every later one.
    void ApplySpacing(BOOL bToFollowing);

    CScrollListBox m_list;
    tagListCell m_clickedCell;
    double m_dTopOffset = 0;
    double m_dTopDistance = 10.0;
    double m_dBottomDistance = 10.0;
    double m_dLineDistance = 10.0;
    double m_dSystemSpacing = 0;
    int m_nEditedRow = -1;
    int m_nCopyTarget = COPY_ALL_SYSTEMS;
    COperationManager* m_pManager = nullptr;
    bool m_bReady = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;

private:
    // A row's three distances in units, as its staff's measure in the
    // line's first system keeps them.
    struct RowDistances {
        int nTop;
        int nBottom;
        int nLine;
    };
    static RowDistances ReadRowDistances(const CLayoutStaffRow& row);
    // The line being edited: the one holding the anchor system. A change of
    // distances may move it to another page, where the context, which keeps
    // its page and line number, would lose it: the context follows it.
    CLayoutLine* GetCurrentLine();
    void BeginSpacingStep();
    void EndSpacingStep();
    void RedrawAfterEdit();

    // Shared by every instance: the list's column stops.
    static std::array<int, 6> s_tabStops;
    CSystem* m_pAnchor = nullptr;
    bool m_bStepOpen = false;
    // Set while the dialog writes its own edits.
    bool m_bWriting = false;
};

} // namespace tv
