#pragma once
// The custom palette entries' tool windows: the measure count of the
// multiple-measure rest, the custom time signature and the custom rhythmic
// group. Each is shown while its tool is selected and writes its numbers
// into the palette's custom values, where the editing context finds them.

#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/Dialog.h"
#include "Score/ToolPaletteState.h"

namespace tv {

// What the three windows share: one or two spin boxes, each with its line
// edit, and no OK or Cancel button.
class CPalCustomDlg : public CDialog, public IPaletteCustomDialog {
public:
    static constexpr int IDC_FIRST_EDIT = 1152;
    static constexpr int IDC_SECOND_EDIT = 1153;
    static constexpr int IDC_FIRST_SPIN = 1168;
    static constexpr int IDC_SECOND_SPIN = 1169;

    // A tool window with the spin ranges and their buddies.
    BOOL OnInitDialog() override;

    // IPaletteCustomDialog
    void CreateHidden() override;
    void ShowDialog(bool bShow) override;

    // A spin box changed: the form into the members, and the members into
    // the custom values unless a restore is under way.
    void OnSpinChanged();

    CSpinButtonCtrl m_spinFirst;
    CSpinButtonCtrl m_spinSecond;
    // Run modally as a question: with OK and Cancel, a plain window, and
    // the palette's custom values left alone.
    bool m_bAsking = false;

protected:
    CPalCustomDlg(UINT nIDTemplate, CWnd* pParent, int nSpinCount, int nMaximum);

    int m_nSpinCount;
    int m_nMaximum;
};

class CPalCustomRestDlg : public CPalCustomDlg {
public:
    static constexpr UINT IDD = 146;
    explicit CPalCustomRestDlg(CWnd* pParent);
    ~CPalCustomRestDlg() override;

    // Asks for a multiple-measure rest's count, starting at nCount; on OK it
    // holds the answer, within the spin box's range.
    static int AskCount(int& nCount);

    void StoreCustomValues() override;
    void LoadCustomValues() override;

    int m_nMeasureCount = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CPalCustomTimeSignatureDlg : public CPalCustomDlg {
public:
    static constexpr UINT IDD = 147;
    explicit CPalCustomTimeSignatureDlg(CWnd* pParent);
    ~CPalCustomTimeSignatureDlg() override;

    void StoreCustomValues() override;
    void LoadCustomValues() override;
    // Only 1 and even denominators: an odd step moves on in its direction.
    void OnDenominatorChanged(int nValue);

    int m_nNumerator = 0;
    int m_nDenominator = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CPalCustomRhytmicGroupDlg : public CPalCustomDlg {
public:
    static constexpr UINT IDD = 148;
    explicit CPalCustomRhytmicGroupDlg(CWnd* pParent);
    ~CPalCustomRhytmicGroupDlg() override;

    void StoreCustomValues() override;
    void LoadCustomValues() override;

    int m_nDivisions = 0;
    int m_nValue = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace tv
