#pragma once
// The playback value dialog: one start/end pair or one value of a symbol in
// a range, on sliders and spin boxes that follow each other. It edits the
// velocity range of hairpins and text crescendos, the tempo range of tempo
// lines, the volume of dynamic marks, the legato of slurs and the tempo of
// tempo words. The opener sets it up (texts, range, which rows show, the
// coupling of the pair, the user's stored and the factory defaults), reads
// the answer and writes the settings; the dialog itself changes nothing.

#include "Mac/MacMFC/Controls/Button.h"
#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"

namespace tv {

struct tagValueDialog;

class CDynaChunkPropDlg : public CDialog {
public:
    static constexpr UINT IDD = 270;
    static constexpr int IDC_START_SLIDER = 1156;
    static constexpr int IDC_END_SLIDER = 1157;
    static constexpr int IDC_APPLY_TO_ALL = 1158;
    static constexpr int IDC_START_LABEL = 1159;
    static constexpr int IDC_END_LABEL = 1160;
    static constexpr int IDC_START_EDIT = 1162;
    static constexpr int IDC_END_EDIT = 1163;
    static constexpr int IDC_BACK_TO_DEFAULT = 1164;
    static constexpr int IDC_RESET_DEFAULTS = 1165;
    static constexpr int IDC_APPLY_TO_FUTURE_FILES = 1178;
    static constexpr int IDC_NAME = 1185;
    static constexpr int IDC_NONE = 1197;
    static constexpr int IDC_NAME_LABEL = 2075;
    static constexpr int IDC_NAME_NOTE = 2076;
    // The range and the defaults of a dialog that its opener leaves unset.
    static constexpr int DEFAULT_MINIMUM = 0;
    static constexpr int DEFAULT_MAXIMUM = 400;
    static constexpr int DEFAULT_VALUE = 100;

    explicit CDynaChunkPropDlg(CWnd* pParent = nullptr);
    ~CDynaChunkPropDlg() override;

    // Runs the dialog over the editing context's record: two labels make a
    // start/end pair, one label a single value; a single value with the
    // record's reset text shows the None box as the tempo word's "default",
    // one without a name row shows it as the slur's "off" (a negative
    // value). Unless cancelled the record holds the answer.
    static int Run(tagValueDialog& values);

    BOOL OnInitDialog() override;
    // The name loses its outer blanks.
    void OnOK() override;
    // A slider moved: under the coupling the other one follows it.
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    // The values go to the stored defaults.
    virtual void OnBackToDefault();
    // The stored defaults become the factory ones; the controls stay.
    virtual void OnResetDefaults();
    // The end slider is enabled exactly while None is not checked.
    virtual void OnNoneToggled();
    // A spin box changed to nValue: its slider moves there first.
    void OnStartSpinChanged(int nValue);
    void OnEndSpinChanged(int nValue);

    // Set by the opener.
    CString m_strTitle;
    CString m_strStartLabel;
    CString m_strEndLabel;
    CString m_strApplyAllText;
    CString m_strNoneText;
    int m_nMinimum = DEFAULT_MINIMUM;
    int m_nMaximum = DEFAULT_MAXIMUM;
    int m_nStoredStart = DEFAULT_VALUE;
    int m_nStoredEnd = DEFAULT_VALUE;
    int m_nFactoryStart = DEFAULT_VALUE;
    int m_nFactoryEnd = DEFAULT_VALUE;
    BYTE m_nStoredNone = 0;
    BYTE m_nFactoryNone = 0;
    bool m_bEndNotBelowStart = false;
    bool m_bStartNotBelowEnd = false;
    bool m_bHideStartRow = false;
    bool m_bHideEndRow = false;
    bool m_bHideNone = true;
    bool m_bShowNameRow = false;
    bool m_bShowPercent = false;
    bool m_bShowApplyAll = true;
    bool m_bShowApplyFuture = true;
    bool m_bShowReset = true;

    // Exchanged with the controls; read back after the dialog.
    int m_nStartValue = 0;
    int m_nEndValue = 0;
    int m_nStartField = 0;
    int m_nEndField = 0;
    int m_nNone = 0;
    int m_nApplyToAll = 0;
    int m_nApplyToFutureFiles = 0;
    CString m_strName;
    bool m_bResetRequested = false;

    CButton m_none;
    CSliderCtrl m_startSlider;
    CSliderCtrl m_endSlider;
    CEdit m_startEdit;
    CEdit m_endEdit;
    CButton m_applyToAll;
    CEdit m_nameEdit;
    CStatic m_nameLabel;
    CStatic m_nameNote;
    CButton m_applyToFutureFiles;
    CButton m_resetDefaults;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // Fields := values, then into the controls without the spin boxes'
    // echo coming back as a change.
    void ShowValues();
    // The pair put back in order after one side moved to its new value.
    void KeepCoupling(bool bEndMoved);

    // The form is up, and no exchange of ours runs.
    bool m_bReady = false;
};

} // namespace tv
