#pragma once
// "Custom tabulature": the number of strings of a tablature staff and the
// key of each open string, with the name of the template the tuning
// matches; templates are loaded and saved from here.

#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Dialog.h"
#include "Score/TabTemplates.h"

#include <array>

namespace tv {

class CCustTabDlg : public CDialog {
public:
    static constexpr UINT IDD = 366;
    static constexpr int IDC_STRING_COUNT_EDIT = 2172;
    static constexpr int IDC_STRING_COUNT_SPIN = 2173;
    static constexpr int IDC_SAVE_TEMPLATE = 2174;
    static constexpr int IDC_LOAD_TEMPLATE = 2178;
    static constexpr int IDC_TEMPLATE_NAME = 1172;
    static constexpr int IDC_STRING_PITCH_FIRST = 12101;   // string n: 12100 + n
    static constexpr int IDC_STRING_LABEL_FIRST = 12201;   // string n: 12200 + n
    static constexpr UINT_PTR TIMER_PITCH_CHANGED = 1;
    static constexpr UINT PITCH_CHANGED_DELAY = 200;
    // Item i of a pitch list stands for key PITCH_ITEMS - 1 - i.
    static constexpr int PITCH_ITEMS = 128;

    // The default tuning.
    CCustTabDlg();
    ~CCustTabDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR nIDEvent) override;

    // The spin box or its edit changed: rows and name follow.
    void OnNumStringsChanged();
    // A pitch list changed: the name follows once the lists rest.
    void OnStringPitchChanged();
    void OnLoadTemplate();
    void OnSaveTemplate();

    // Rows 1 to the number of strings shown, the others hidden.
    void ShowStringRows();
    // The first template in name order with this tuning names it.
    void ShowMatchingTemplateName();

    std::array<CComboBox, TAB_MAX_STRINGS> m_stringPitches;
    std::array<CStatic, TAB_MAX_STRINGS> m_stringLabels;
    CSpinButtonCtrl m_stringCountSpin;
    bool m_bInitialised = false;
    // The caller's in and out value.
    TabTuning m_tuning;
    TabTemplateList m_templates;
    CStatic m_templateName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace tv
