#pragma once
// "Tempo": the beat's note value and the beats per minute of a new score.

#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CTempoDlg : public CDialog {
public:
    static constexpr UINT IDD = 171;
    static constexpr int IDC_BEAT = 1136;
    static constexpr int IDC_TEMPO_EDIT = 1152;
    static constexpr int IDC_TEMPO_SPIN = 1168;
    static constexpr int MIN_TEMPO = 30;
    static constexpr int MAX_TEMPO = 200;

    // A quarter-note beat at 120.
    explicit CTempoDlg(CWnd* pParent = nullptr);
    ~CTempoDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Note-type code of the beat (8 eighth, 4 quarter, 2 half), its dots
    // and the beats per minute.
    int m_nNote = 4;
    int m_nDots = 0;
    int m_nTempo = 120;
    CSpinButtonCtrl m_spinTempo;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // Index in the beat list: eighth, quarter, dotted quarter, half.
    int m_nBeat = 1;
};

} // namespace tv
