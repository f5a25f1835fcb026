#pragma once
// "Re-link parts": which staves of the current part the shown rows of the
// current system line belong to. Every non-ossia staff of the part is a
// row with a check box; the checked ones, top to bottom, take the line's
// rows when the change is applied ("Relink parts", in this system or on to
// the part's end). With "Merge with" checked the system steps merge the
// line with the next or previous one instead ("Merge systems").

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Score/Direction.h"
#include "UI/ScorePrevNextDialog.h"
#include "UI/ScrollListBox.h"

#include <array>
#include <memory>

namespace tv {

class CLayoutLine;
class COperationManager;
class CPart;
class CSystemManager;

class CRelinkDlg : public CScorePrevNextDialog {
public:
    static constexpr UINT IDD = 183;
    static constexpr int IDC_ROW_CHECK = 1040;   // + row: a row's check box changed
    static constexpr int IDC_STAFF_LIST = 1120;
    static constexpr int IDC_APPLY_TO = 1136;
    static constexpr int IDC_HIDDEN_COMBO = 1137;
    static constexpr int IDC_HIDDEN_EDIT = 1152;
    static constexpr int IDC_MERGE = 1165;
    static constexpr int IDC_LIST_SCROLL = 1168;
    // "Apply to" by index: this system, this and the following systems.
    static constexpr std::array<int, 2> APPLY_CODES = {128, 8};
    static constexpr int MAX_LINKS = 100;
    // Rows the list shows at once; the scroll bar ranges over the rest.
    static constexpr int VISIBLE_ROWS = 10;

    explicit CRelinkDlg(CWnd* pParent = nullptr);
    ~CRelinkDlg() override;

    // The score view's runner: the dialog on the context.
    static int Run(CScoreContext& context);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // CScorePrevNextDialog.
    CString GetRowText(int nRow) override;
    // With "Merge with" checked the line merges instead of stepping.
    void OnPrevSystem() override;
    void OnNextSystem() override;
    BOOL PrepareStep() override;
    void ReloadFromContext() override;
    void ApplyChanges() override;

    virtual void OnRowCheckToggled(int nRow);

    // The staff list from the current line: one row per non-ossia staff,
    // checked where the line shows it.
    void FillLinkList();
    // Writes the checks into the score as one step; refused with message
    // 78 or 79 (FALSE, nothing changed) while the number of checked staves
    // differs from the line's rows.
    BOOL ApplyLinks();
    // The abbreviation column starts under the "Abbr" header.
    void UpdateTabStops();

    int m_nApplyIndex = -1;
    CString m_strComboText;
    CString m_strEditText;
    int m_nRequiredCount = 0;
    int m_nStaffCount = 0;
    std::array<int, MAX_LINKS> m_linked{};
    int m_nCheckedCount = 0;

    CCheckScrollListBox m_list;
    CScrollBar m_scrollBar;
    CButton m_mergeBox;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    // The line's merge toward the direction (CLayoutLine::MergeStavesWith*);
    // FALSE when it stopped part-way.
    virtual BOOL MergeLine(CLayoutLine& line, Direction direction, COperationManager* pManager);

private:
    // With "Merge with" checked: the line merges toward the direction, one
    // step that a failed merge rolls back.
    void MergeOrStep(Direction direction);
    CPart* GetPart() const;
    CSystemManager* GetSystemManager() const;
    COperationManager* GetManager() const;

    int m_nScrollPos = 0;
    bool m_bFilling = false;
    std::shared_ptr<CRelinkDlg*> m_pSelf;
};

} // namespace tv
