#pragma once
// "Arpeggio properties": how an arpeggio plays, on a slider of five
// spreads from not at all to the chord's full duration, for this arpeggio
// or all; and the user's default spread of new arpeggios. The opener sets
// the position from the arpeggio's value and records the answer.

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Dialog.h"

namespace tv {

struct tagArpeggioDialog;

class CArpeggioPropDlg : public CDialog {
public:
    static constexpr UINT IDD = 340;
    static constexpr int IDC_SLIDER = 1156;
    static constexpr int IDC_APPLY_TO_ALL = 1158;
    static constexpr int IDC_APPLY_TO_FUTURE_FILES = 1178;
    static constexpr int IDC_BACK_TO_DEFAULT = 1164;
    static constexpr int IDC_RESET_DEFAULTS = 1165;
    static constexpr int LAST_POSITION = 4;

    explicit CArpeggioPropDlg(CWnd* pParent = nullptr);
    ~CArpeggioPropDlg() override;

    // Runs the dialog over the editing context's record; on OK it holds the
    // value of the position chosen and the two choices.
    static int Run(tagArpeggioDialog& arpeggio);

    // The slider's position of a spread: 0, 32, 96 and 128 have their own,
    // every other value is "half duration".
    static int PositionOfValue(int nValue);
    // The spread of a position; past the last one the full duration.
    static int ValueOfPosition(int nPosition);

    BOOL OnInitDialog() override;
    // The stored default goes back to its factory value at once; the
    // slider stays.
    virtual void OnResetDefaults();
    // The slider moves to the stored default.
    virtual void OnBackToDefault();

    int GetValue() const;
    void SetValue(int nValue);

    int m_nPosition = 0;
    int m_nApplyToAll = 0;
    int m_nApplyToFutureFiles = 0;
    CSliderCtrl m_slider;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace tv
