#pragma once
// "Tuplet Properties": a tuplet's division and value, whether it prints
// the division alone and whether its symbol shows, each choice for this
// tuplet or further ones. The opener fills the members and records the
// answer.

#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/Dialog.h"

namespace tv {

struct tagTupletDialog;

class CTupletPropertiesDlg : public CDialog {
public:
    static constexpr UINT IDD = 353;
    static constexpr int IDC_DIVISION_EDIT = 1185;
    static constexpr int IDC_DIVISION_SPIN = 1168;
    static constexpr int IDC_VALUE_EDIT = 1162;
    static constexpr int IDC_VALUE_SPIN = 1170;
    static constexpr int IDC_VALUE_NUMBER_HIDDEN = 1158;
    static constexpr int IDC_VALUE_NUMBER_SCOPE = 2036;
    static constexpr int IDC_SYMBOL_SHOWN = 1182;
    static constexpr int IDC_SYMBOL_SCOPE = 2037;
    static constexpr int MAX_NUMBER = 100;

    explicit CTupletPropertiesDlg(CWnd* pParent = nullptr);
    ~CTupletPropertiesDlg() override;

    // Runs the dialog over the editing context's record: the division alone
    // printed is !bShowSecond, the symbol shown !bHidden; the scopes start
    // at 0. On OK the record holds the answer (its text stays the opener's).
    static int Run(tagTupletDialog& tuplet);

    BOOL OnInitDialog() override;

    int m_nDivision = 0;
    int m_nValue = 0;
    int m_nValueNumberHidden = 0;
    // 0 only this symbol, 1 all symbols.
    int m_nValueNumberScope = 0;
    int m_nSymbolShown = 0;
    // 0 only this symbol, 1 all subsequent symbols.
    int m_nSymbolScope = 0;
    CSpinButtonCtrl m_spinDivision;
    CSpinButtonCtrl m_spinValue;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace tv
