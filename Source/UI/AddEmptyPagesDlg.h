#pragma once
// "Add empty pages": how many systems of how many empty measures to append
// to the current part. The caller presets both and applies the result.

#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CAddEmptyPagesDlg : public CDialog {
public:
    static constexpr UINT IDD = 345;
    static constexpr int IDC_SYSTEMS_SPIN = 1168;
    static constexpr int IDC_SYSTEMS_EDIT = 1185;
    static constexpr int IDC_MEASURES_SPIN = 1170;
    static constexpr int IDC_MEASURES_EDIT = 1162;
    static constexpr int MAX_SYSTEMS = 100;
    static constexpr int MAX_MEASURES = 10;

    explicit CAddEmptyPagesDlg(CWnd* pParent = nullptr);
    ~CAddEmptyPagesDlg() override;

    // Runs the dialog with the presets; on OK they hold the answer, which
    // is within the spins' ranges. Answers the result.
    static int Run(int& nSystems, int& nMeasures);

    BOOL OnInitDialog() override;

    int m_nSystems = 3;
    int m_nMeasures = 3;
    CSpinButtonCtrl m_spinSystems;
    CSpinButtonCtrl m_spinMeasures;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace tv
