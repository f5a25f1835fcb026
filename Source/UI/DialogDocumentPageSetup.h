#pragma once
// Document Page Setup: a part's page mode, paper, orientation and the four
// page-role layouts, chosen from the user's library of page layouts, which
// the dialog also edits. It works on a copy of the part's page list and on
// its own copy of the library: OK and Apply store the choices into the copy
// and write the library file; the opener applies the copy to the score.

#include "Mac/MacMFC/Controls/Button.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Dialog.h"
#include "Score/Pagging/PageSetupDialogHook.h"
#include "Score/ScorePageList.h"
#include "UI/PageLayoutsFile.h"

namespace tv {

class CDialogDocumentPageSetup : public CDialog {
public:
    static constexpr UINT IDD = 336;
    static constexpr int IDC_ALL_PARTS = 1158;
    static constexpr int IDC_PAPER = 2036;
    static constexpr int IDC_MODE = 2038;
    static constexpr int IDC_ALL_PAGES = 2049;
    static constexpr int IDC_ORIENTATION = 2055;
    static constexpr int IDC_LAYOUT_LIST = 2056;
    static constexpr int IDC_ADD = 2060;
    static constexpr int IDC_EDIT = 2061;
    static constexpr int IDC_REMOVE = 2062;
    static constexpr int IDC_GROUP_MODE = 2063;
    static constexpr int IDC_GROUP_PAPER = 2064;
    static constexpr int IDC_GROUP_AVAILABLE = 2065;
    static constexpr int IDC_GROUP_ROLES = 2066;
    static constexpr int IDC_LABEL_FRONT = 2067;
    static constexpr int IDC_LABEL_ALL_PAGES = 2068;
    static constexpr int IDC_FRONT = 2069;
    static constexpr int IDC_LEFT = 2070;
    static constexpr int IDC_LABEL_LEFT = 2071;
    static constexpr int IDC_LABEL_RIGHT = 2072;
    static constexpr int IDC_RIGHT = 2073;
    static constexpr int IDC_GROUP_ORIENTATION = 2074;
    static constexpr int ID_APPLY = 3;
    static constexpr int ID_FORMAT_SCORE_BUTTON = 2187;
    // The command the Format Score button posts to the main window.
    static constexpr UINT ID_FORMAT_SCORE = 32947;

    // Results besides IDOK and IDCANCEL.
    static constexpr int RESULT_APPLY = PAGE_SETUP_RESULT_APPLY;
    static constexpr int RESULT_FIT_TO_PAGE = PAGE_SETUP_RESULT_FIT_TO_PAGE;

    explicit CDialogDocumentPageSetup(CWnd* pParent = nullptr);
    ~CDialogDocumentPageSetup() override;

    // Runs the dialog over the page list of a score of nPartCount parts.
    // On OK or Apply the list holds the choices and bAllParts the check
    // box; otherwise both stay as they were. Answers the result. With
    // bAutomatic the dialog stays hidden and centres a list of recognised
    // pages in the recognition mode on its paper (OK); it answers Cancel for
    // any other list.
    static int Run(CScorePageList& pageList, int nPartCount, BOOL& bAllParts, BOOL bAutomatic = FALSE);

    // 2 when the page list holds recognised page records, else 1.
    int GetRecognizedPageState() const;
    // Centres the first recognised page on the chosen paper and ends with
    // OK; for a dialog made and initialised but not shown. Answers 1.
    int ApplyCenterOnPage();

    void LoadPageLayouts();
    // False when the file could not be written; the user has been told.
    bool SavePageLayouts();
    void CreateDefaultPageLayouts();
    tagScorePage* FindLayout(const CString& strDescription);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelchangeMargins();
    void OnSelchangePaper();
    void OnAddLayout();
    void OnEditLayout();
    void OnRemoveLayout();
    void UpdateLayoutButtons();
    void OnApply();
    void OnFormatScore();
    void OnFitToPage();

    CScorePageList m_pageList;
    PageLayoutLibrary m_layouts;
    int m_nPartCount = 1;
    CComboBox m_comboMode;
    CComboBox m_comboPaper;
    CComboBox m_comboOrientation;
    CButton m_btnAdd;
    CButton m_btnEdit;
    CButton m_btnRemove;
    CComboBox m_comboFront;
    CComboBox m_comboAllPages;
    CComboBox m_comboLeft;
    CComboBox m_comboRight;
    CListBox m_listLayouts;
    int m_bAllParts = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void InitPageCombos();
    void FillPaperCombo();
    void FillOrientationCombo();
    void SelectPaper(int nPaper);
    void SelectOrientation(int nOrientation);
    void UpdateControlStates();
    void FillLayoutLists();
    void SelectCurrentLayouts();
    // False when a role combo names no layout: nothing further is stored.
    bool StorePageSettings();
    // Store, save and say so when the save failed.
    void StoreAndSave();
    // The selected item's text; empty without a selection.
    static CString SelectedText(const CComboBox& combo);
    // Select the paper and orientation of the layout without their change
    // handling.
    void SelectLayoutPaper(const tagScorePage& page);
};

} // namespace tv
