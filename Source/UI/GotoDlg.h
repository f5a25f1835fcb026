#pragma once
// "Go To ...": a score part, a page or a measure, chosen by kind and number.
// The kind chosen last is kept for the whole run of the program, and every
// kind keeps its own number while the dialog is open. The opener fills the
// ranges and the current numbers and reads the answer on OK.

#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CGotoDlg;
struct tagGoToDialog;

// The line in the frame between the radio buttons and the number: from the
// frame's right middle to its left edge at the height of the chosen kind.
class CGoToCtrl : public CStatic {
public:
    explicit CGoToCtrl(const CGotoDlg& dialog) : m_dialog(dialog) {}

    void OnDraw(CDC* pDC) override;
    // The line's two ends in a frame of the rectangle for a kind 0-2.
    static void GetLineEnds(const CRect& rect, int nKind, CPoint& ptFrom, CPoint& ptTo);

private:
    const CGotoDlg& m_dialog;
};

class CGotoDlg : public CDialog {
public:
    static constexpr UINT IDD = 158;
    static constexpr int IDC_NEW_VIEW = 1040;
    static constexpr int IDC_PART = 1056;
    static constexpr int IDC_PAGE = 1057;
    static constexpr int IDC_MEASURE = 1058;
    static constexpr int IDC_NUMBER_LABEL = 1088;
    static constexpr int IDC_RANGE = 1089;
    static constexpr int IDC_CONNECTOR = 1090;
    static constexpr int IDC_NUMBER = 1152;
    static constexpr int IDC_NUMBER_SPIN = 1168;
    static constexpr int KIND_COUNT = 3;

    explicit CGotoDlg(CWnd* pParent = nullptr);
    ~CGotoDlg() override;

    // The opener's runner: the dialog over the target; on OK the target
    // holds the kind, its number and whether a new view was asked for.
    static int Run(tagGoToDialog& target);

    // The kind the next dialog opens with: 2 (measure) at start, then the
    // last one chosen.
    static int GetRememberedKind();
    static void SetRememberedKind(int nKind);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // A radio button 1056-1058 was clicked.
    void OnKindClicked(int nID);

    int GetChosenKind() const { return m_nChosenKind; }

    int m_nMaximum[KIND_COUNT] = {1, 1, 1};
    int m_nMinimum[KIND_COUNT] = {1, 1, 1};
    int m_nValue[KIND_COUNT] = {1, 1, 1};
    // In: 0 disables the new-view check box. Out: whether it was ticked.
    int m_nNewView = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The range label and the spin control's range of the remembered kind.
    void ShowRange();
    // The number field and the spin control show the remembered kind's value.
    void ShowValue();
    // The field's number, clamped, becomes the remembered kind's value; the
    // check box gives the new-view flag.
    void StoreValue();

    CGoToCtrl m_connector;
    CSpinButtonCtrl m_spin;
    int m_nChosenKind = 0;
};

} // namespace tv
