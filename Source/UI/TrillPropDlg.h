#pragma once
// "Trill Properties": a trill's permutation level, on a slider and a spin
// box that follow each other, with the number of subnotes it gives notes of
// five lengths; for this trill or all, and the user's default level of new
// trills, which the dialog stores itself.

#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Dialog.h"

namespace tv {

struct tagTrillDialog;

class CTrillPropDlg : public CDialog {
public:
    static constexpr UINT IDD = 277;
    static constexpr int IDC_LEVEL_LABEL = 1186;
    static constexpr int IDC_LEVEL_EDIT = 1185;
    static constexpr int IDC_SLIDER = 1156;
    static constexpr int IDC_WHOLE_COUNT = 2101;
    static constexpr int IDC_HALF_COUNT = 2102;
    static constexpr int IDC_QUARTER_COUNT = 2103;
    static constexpr int IDC_EIGHTH_COUNT = 2104;
    static constexpr int IDC_SIXTEENTH_COUNT = 2105;
    static constexpr int IDC_APPLY_TO_ALL = 1182;
    static constexpr int IDC_APPLY_TO_FUTURE_FILES = 1178;
    static constexpr int IDC_BACK_TO_DEFAULT = 1164;
    static constexpr int IDC_RESET_DEFAULTS = 1165;
    static constexpr int MIN_LEVEL = 1;
    static constexpr int MAX_LEVEL = 32;

    explicit CTrillPropDlg(CWnd* pParent = nullptr);
    ~CTrillPropDlg() override;

    // Runs the dialog over the editing context's record; on OK it holds the
    // level chosen and the apply-to-all choice.
    static int Run(tagTrillDialog& trill);

    BOOL OnInitDialog() override;
    // With "for all future files" ticked, the level becomes the default.
    void OnOK() override;
    // The slider moved: the spin box and the examples follow.
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    // The level goes to the stored default.
    virtual void OnBackToDefault();
    // The stored default goes back to its factory value at once; the
    // level stays.
    virtual void OnResetDefaults();
    // The spin box changed to nValue: the slider and the examples follow.
    void OnSpinChanged(int nValue);

    // The example numbers of the level.
    void ComputeExamples();

    int m_nLevel = 4;
    int m_nField = 4;
    int m_nWholeCount = 0;
    int m_nHalfCount = 0;
    int m_nQuarterCount = 0;
    int m_nEighthCount = 0;
    int m_nSixteenthCount = 0;
    int m_nApplyToFutureFiles = 0;
    int m_nApplyToAll = 0;
    CSliderCtrl m_slider;
    CEdit m_edit;
    CStatic m_label;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The level taken from the slider into the spin box and the examples.
    void FollowSlider();

    // The form is up, and no exchange of ours runs.
    bool m_bReady = false;
};

} // namespace tv
