#pragma once
// "Bracketing Options": the grouping of the current part's staves by
// brackets, braces and barlines, edited on a copy of their flags
// (CStaffGroupingSnapshot) with a preview of the three group columns on
// every row. OK refuses a grouping whose groups do not fit together; the
// opener applies the copy.

#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"

#include <vector>

namespace tv {

class CDC;
class CStaffGroupingSnapshot;

// The staff list: each row draws its staff's group columns, number and
// name.
class CBracketListBox : public CListBox {
public:
    static constexpr int ROW_HEIGHT = 24;
    static constexpr COLORREF PREVIEW_BACKGROUND = 0xFFFFFF;

    CStaffGroupingSnapshot* m_pGroups = nullptr;   // not owned

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(void* lpMeasureItemStruct) override;
};

class CBracketDlg : public CDialog {
public:
    static constexpr UINT IDD = 190;
    static constexpr int IDC_BRACKET_SET = 1024;
    static constexpr int IDC_BRACKET_CLEAR = 1025;
    static constexpr int IDC_CLEAR_SELECTED_PARTS = 1026;
    static constexpr int IDC_BARLINE_SET = 1027;
    static constexpr int IDC_BARLINE_CLEAR = 1028;
    static constexpr int IDC_BRACE_SET = 1029;
    static constexpr int IDC_BRACE_CLEAR = 1030;
    static constexpr int IDC_GROUPS_CORRECTION = 1040;
    static constexpr int IDC_BY_BRACKETS = 1041;
    static constexpr int IDC_STAFF_LIST = 1120;
    // Group kinds: the member bit of each family.
    static constexpr int KIND_BARLINE = 0x001;
    static constexpr int KIND_BRACKET = 0x010;
    static constexpr int KIND_BRACE = 0x100;
    // The bracket and brace fields.
    static constexpr int BRACKET_AND_BRACE_BITS = 0x770;
    static constexpr int BARLINE_BITS = 0x007;
    // At most this many selected rows are changed.
    static constexpr int MAX_SELECTED = 100;
    // Field values that draw a shape.
    static constexpr int FIELD_MEMBER = 1;
    static constexpr int FIELD_START = 3;
    static constexpr int FIELD_END = 5;
    static constexpr int FIELD_SINGLE = 7;

    enum GroupAction { actionSet, actionClear, actionClearParts };

    CBracketDlg(CStaffGroupingSnapshot* pGroups, CWnd* pParent = nullptr);

    // The opener's runner: the dialog over the list.
    static int Run(CStaffGroupingSnapshot& groups);

    // The group rules on the list, rows ascending (callers cut them to
    // MAX_SELECTED): a set makes the rows one group of the kind, a clear
    // takes them out of it (barlines: the group above ends at the first
    // row and a new one starts at the last), "Clear Selected Parts" drops
    // their bracket and brace fields.
    static void ChangeGroups(CStaffGroupingSnapshot& groups, GroupAction action, int nKind,
                             const std::vector<int>& rows);
    // Barline groups follow the bracket and brace groups.
    static void BarlinesFromBrackets(CStaffGroupingSnapshot& groups);
    // Every staff ends in exactly one barline group.
    static void NormaliseBarlineGroups(CStaffGroupingSnapshot& groups);
    static void BreakBarlinesByStaff(CStaffGroupingSnapshot& groups);
    // One preview row: background, the bracket, brace and barline columns
    // of the flags, then the staff's number and name.
    static void DrawPreviewRow(CDC* pDC, const RECT& row, int nFlags, int nIndex, const CString& strName,
                               BOOL bSelected);

    BOOL OnInitDialog() override;
    // Refused with message 118 (Retry, Cancel) while a group misfits.
    void OnOK() override;

    // A group button over the selected rows, then the passes the check
    // boxes ask for and a repaint.
    void ApplyGroup(GroupAction action, int nKind);
    void UpdateButtons();
    void OnGroupsCorrection();
    void OnBarlinesByBrackets();
    void OnBreakBarlinesByStaff();

    CStaffGroupingSnapshot* m_pGroups;   // not owned
    CBracketListBox m_list;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<int> SelectedRows() const;
    void RepaintList();
};

} // namespace tv
