#pragma once
// "Tempo": a base note (eighth, quarter, dotted quarter or half) and the
// beats of it per minute, set with a spin box or a slider in steps of 10
// and shown as a metronome mark; changing the base note keeps the speed.

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/Dialog.h"
#include "Score/TempoMarkChunk.h"
#include "UI/TempoCtrl.h"

namespace tv {

class CTempoDlg : public CDialog {
public:
    static constexpr UINT IDD = 171;
    static constexpr int IDC_DISPLAY = 1088;
    static constexpr int IDC_SLIDER = 1169;
    static constexpr int IDC_TEMPO_SPIN = 1168;
    static constexpr int IDC_TEMPO_EDIT = 1152;
    static constexpr int IDC_BASE_NOTE = 1136;
    static constexpr int IDC_MARK_VISIBLE = 1040;
    static constexpr int MIN_TEMPO = 30;
    static constexpr int MAX_TEMPO = 200;

    // A quarter-note beat at 120.
    explicit CTempoDlg(CWnd* pParent = nullptr);
    ~CTempoDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    // The paint frame draws through the display.
    void AttachControls() override;
    // The slider's report: the edit shows its position x 10.
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;

    // The edit's value, clamped, becomes the tempo; the slider and the
    // display follow.
    virtual void OnTempoChanged();
    // The tempo is converted to the selected base note at the same speed.
    virtual void OnBaseNoteChanged();
    // "Metronome Mark Visibility": nothing reads it.
    virtual void OnMarkVisibilityClicked();

    // The dialog over the mark's values, which take the answer on IDOK.
    static int RunForMark(tagTempoMarkValues& values);

    // Set by the caller before DoModal and read back after IDOK.
    int m_nDuration = 4;   // duration code: 3 half, 4 quarter, 5 eighth
    int m_nDotted = 0;
    int m_nTempo = 120;

    CTempoCtrl m_display;
    CSliderCtrl m_slider;
    CSpinButtonCtrl m_spin;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The slider's position moved by the user.
    void OnSliderMoved(int nPosition);
    // The base note of the selected item into the members; false without a
    // selection.
    bool TakeSelectedBaseNote();
    void RefreshDisplay();

    // The dialog and its edit, list and check box exist.
    BOOL m_bReady = FALSE;
};

} // namespace tv
