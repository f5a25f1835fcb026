#pragma once
// "Thresholding": asks for the grey level at which a grey page is turned
// into black and white.

#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CThresholdDlg : public CDialog {
public:
    static constexpr int IDC_THRESHOLD = 1000;
    static constexpr int MAX_THRESHOLD = 255;

    explicit CThresholdDlg(int nThreshold, CWnd* pParent = nullptr);
    ~CThresholdDlg() override;

    // Shows the dialog with the proposed value (0 to 255) and answers the
    // value set when it closes with OK, else the proposed one. Off the GUI
    // thread nothing is shown and the proposed value stands.
    static int Ask(int nProposed);

    int m_nThreshold;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace tv
