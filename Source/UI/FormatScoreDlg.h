#pragma once
// "Format Score": the first system's indent, bars per system, staff and
// system spacing, a scale for the whole score and note spacing, each group
// behind its own check box. It only collects values.

#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/Dialog.h"
#include "Score/Pagging/EditDialogHooks.h"

namespace tv {

class CFormatScoreDlg : public CDialog {
public:
    static constexpr UINT IDD = 346;
    static constexpr int IDC_MEASURES_EDIT = 1185;
    static constexpr int IDC_SET_MEASURES = 1158;
    static constexpr int IDC_APPLY_PUNCTUATION = 1182;
    static constexpr int IDC_SETUP_INDENTS = 2008;
    static constexpr int IDC_SETUP_SPACING = 2009;
    static constexpr int IDC_SCALE_SCORE = 2010;
    static constexpr int IDC_INDENT = 1162;
    static constexpr int IDC_OVER_STAFF = 1163;
    static constexpr int IDC_BELOW_STAFF = 1164;
    static constexpr int IDC_BETWEEN_SYSTEMS = 1165;
    static constexpr int IDC_SCALE_EDIT = 1186;
    static constexpr int IDC_FIND_OPTIMAL = 2012;
    static constexpr int IDC_OPEN_PAGE_SETUP = 2191;
    static constexpr int IDC_LABEL_INDENT = 2078;
    static constexpr int IDC_UNIT_INDENT = 2079;
    static constexpr int IDC_UNIT_OVER_STAFF = 2080;
    static constexpr int IDC_UNIT_BELOW_STAFF = 2081;
    static constexpr int IDC_UNIT_BETWEEN_SYSTEMS = 2082;
    static constexpr int IDC_LABEL_OVER_STAFF = 2083;
    static constexpr int IDC_LABEL_BELOW_STAFF = 2084;
    static constexpr int IDC_LABEL_BETWEEN_SYSTEMS = 2085;
    static constexpr int IDC_LABEL_PERCENT = 2128;
    static constexpr int IDC_MEASURES_SPIN = 1168;
    static constexpr int IDC_SCALE_SPIN = 1169;
    static constexpr int MIN_MEASURES = 1;
    static constexpr int MAX_MEASURES = 10;
    static constexpr int MIN_SCALE = 10;
    static constexpr int MAX_SCALE = 300;
    // The dialog's answer for "Fit to page".
    static constexpr int RESULT_FIT_TO_PAGE = FORMAT_SCORE_RESULT_FIT_TO_PAGE;
    // The document page setup, opened from the dialog.
    static constexpr UINT ID_PAGE_SETUP_COMMAND = 32818;

    explicit CFormatScoreDlg(CWnd* pParent = nullptr);
    ~CFormatScoreDlg() override;

    // Runs the dialog over the record; on OK it holds the answer. With
    // bFit the dialog stays hidden, chooses the optimal scale and answers
    // OK.
    static int Run(tagFormatScore& format, BOOL bFit);

    BOOL OnInitDialog() override;
    void OnCheckToggled();
    void OnFindOptimal();
    void OnOpenPageSetup();
    // Ticks "Scale entire score" and presses "Find Optimal".
    void SelectOptimalScale();

    tagFormatScore m_format;
    CSpinButtonCtrl m_spinMeasures;
    CSpinButtonCtrl m_spinScale;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void UpdateEnables();
    void EnableItems(std::initializer_list<int> ids, BOOL bEnable);
};

} // namespace tv
