#pragma once
// "Staff properties": visibility, line spacing, staff type (normal,
// tablature, percussion, with the custom tuning and the percussion map),
// measures per line, and the range they apply to. The dialog only
// collects the choices; its opener applies them.

#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/Dialog.h"
#include "Score/Pagging/PropertyDialogHooks.h"
#include "Score/PercussionMap.h"
#include "Score/TabTemplates.h"

namespace tv {

// Whether hiding a staff asks first (a visible bool setting).
constexpr UINT PROPERTY_ASK_BEFORE_HIDING_STAFF = 1063;

class CStaffPropDlg : public CDialog {
public:
    static constexpr UINT IDD = 314;
    static constexpr int IDC_MEASURES = 2008;
    static constexpr int IDC_APPLY_STAFF_TYPE = 2009;
    static constexpr int IDC_PERCUSSION_MAP = 2012;
    static constexpr int IDC_CUSTOM_TAB = 2013;
    static constexpr int IDC_OPEN_SPACING = 2014;
    static constexpr int IDC_STAFF_TYPE = 2047;
    static constexpr int IDC_APPLY_TO = 2053;
    static constexpr int IDC_STAFF_NAME = 2054;
    static constexpr int IDC_VISIBILITY = 1158;
    static constexpr int IDC_HIDE_STAFF = 1179;
    static constexpr int IDC_SHOW_STAFF = 1180;
    static constexpr int IDC_LINE_SPACING = 1182;
    static constexpr int IDC_MEASURES_SPIN = 1168;
    static constexpr int IDC_MEASURES_EDIT = 1185;
    static constexpr int IDC_CONVERT_FINGERINGS = 2179;
    // The result of "Open Line/Staff Spacing".
    static constexpr int RESULT_OPEN_SPACING = IDC_OPEN_SPACING;

    static constexpr int KIND_NORMAL = 0;
    static constexpr int KIND_PERCUSSION = 1;
    static constexpr int KIND_TABLATURE = 2;
    static constexpr int TYPE_NORMAL = 0;
    static constexpr int TYPE_GUITAR_TAB = 1;   // "6-string Guitar TAB"
    static constexpr int TYPE_CUSTOM_TAB = 4;
    static constexpr int TYPE_COUNT = 10;
    static constexpr int APPLY_TO_ALL_PARTS = 0;
    static constexpr int APPLY_TO_ENTIRE_PART = 1;
    static constexpr int MIN_MEASURES = 1;
    static constexpr int MAX_MEASURES = 20;

    // One staff type: its lines (-1: from the tuning), the step of its top
    // line (biased by 0x8000), the measure's hidden-lines value and kind.
    struct StaffType {
        const char* pszText;
        int nLines;
        int nTopStep;
        int nHiddenLines;
        int nKind;
    };
    static const StaffType STAFF_TYPES[TYPE_COUNT];

    CStaffPropDlg();
    ~CStaffPropDlg() override;

    // The staff properties runner: the dialog shows the record and, on OK,
    // writes its answer back.
    static int Run(tagStaffPropertiesDialog& staff);

    BOOL OnInitDialog() override;
    // Hiding a staff asks first while the setting says so; No keeps the
    // dialog open.
    void OnOK() override;

    virtual void OnVisibilityChanged();
    virtual void OnLineSpacingChanged();
    virtual void OnSetMeasuresChanged();
    virtual void OnApplyToChanged();
    virtual void OnStaffTypeChanged();
    virtual void OnApplyStaffTypeChanged();
    virtual void OnHideStaffClicked();
    virtual void OnShowStaffClicked();
    virtual void OnPercussionMap();
    virtual void OnCustomTab();
    virtual void OnOpenSpacing();

    // The first type with the four values becomes the selection; false,
    // changing nothing, when none has them.
    bool SelectStaffType(int nLines, int nTopStep, int nHiddenLines, int nKind);
    void GetStaffType(int& nLines, int& nTopStep, int& nHiddenLines, int& nKind) const;

    BYTE m_bApplyToChanged = 0;
    BYTE m_bWasTablature = 0;
    TabTuning m_tuning;
    int m_nMeasures = 0;
    int m_nApplyTo = APPLY_TO_ENTIRE_PART;
    int m_bVisibility = 0;
    int m_bApplyLineSpacing = 0;
    int m_bSetMeasures = 0;
    int m_nShowStaff = 0;
    int m_bDrumMapChanged = 0;
    int m_bApplyStaffType = 0;
    int m_bConvertFingerings = 1;
    PercussionMap m_drumMap;
    int m_nStaffType = TYPE_NORMAL;
    BYTE m_bLineSpacingAllowed = 0;
    CString m_strStaffName;

    CSpinButtonCtrl m_measuresSpin;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // Enables the controls by the current choices.
    void UpdateControls();
    int SelectedKind() const;
};

} // namespace tv
