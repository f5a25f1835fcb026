#pragma once
// "Thresholding": asks for the grey level at which a grey page is turned
// into black and white. It ends with IDOK, IDCANCEL or ID_PREVIEW; a caller
// that previews shows the result and opens a new dialog at the chosen level
// and at the window rectangle of the last one.

#include "Mac/MacMFC/Controls/Button.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CThresholdDlg : public CDialog {
public:
    static constexpr UINT IDD = 300;
    static constexpr int IDC_SLIDER = 1156;
    static constexpr int IDC_DESCRIPTION = 2033;
    static constexpr int IDC_PERCENT = 2178;
    static constexpr int IDC_APPLY_TO_ALL = 1158;
    static constexpr int ID_PREVIEW = 2012;
    static constexpr int MAX_THRESHOLD = 255;

    explicit CThresholdDlg(int nThreshold = 0, CWnd* pParent = nullptr);
    ~CThresholdDlg() override;

    // Shows the dialog with the proposed value (0 to 255) and answers the
    // value set when it closes with OK, else the proposed one. Preview
    // opens it again at the value chosen. Off the GUI thread nothing is
    // shown and the proposed value stands.
    static int Ask(int nProposed);

    void HideDescription() { m_nShowDescription = 0; }

    BOOL OnInitDialog() override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    // Stores the controls and the window rectangle, then ends with ID_PREVIEW.
    void OnPreview();

    // "%d%%" of the level's share of 255, cut toward zero.
    static int PercentOf(int nThreshold);

    int m_nThreshold;
    CSliderCtrl m_slider;
    CStatic m_description;
    int m_nShowDescription = 1;
    int m_nShowApplyToAll = 1;
    RECT m_windowRect = {0, 0, 0, 0};
    CButton m_applyToAllBox;
    int m_nApplyToAllPages = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ShowPercent(int nThreshold);
};

} // namespace tv
