#pragma once
// "Repeats": which alternative endings begin at a barline, one check box a
// number. The palette's ending tool fills the mask and records the answer.

#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CAltEndRepDlg : public CDialog {
public:
    static constexpr UINT IDD = 215;
    // Check box of ending 1; ending n has IDC_FIRST_ENDING + n - 1.
    static constexpr int IDC_FIRST_ENDING = 1040;
    static constexpr int ENDING_COUNT = 8;

    explicit CAltEndRepDlg(CWnd* pParent = nullptr);
    ~CAltEndRepDlg() override;

    // Runs the dialog over the barline's endings; on OK they hold the
    // answer, bits above the eighth kept.
    static int Run(DWORD& dwEndings);

    BOOL OnInitDialog() override;

    // Bit i set: ending i + 1 begins here.
    int m_nEndingMask = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace tv
