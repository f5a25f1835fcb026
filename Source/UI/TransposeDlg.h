#pragma once
// "Transpose": one transposition of the score by clef, by key or by a
// number of half steps, limited to the score, the selected area or a
// measure range and to one staff and voice; a thumbnail shows the chosen
// clef and key. The choices are remembered between runs in six settings.
// Each kind of change keeps its own clef or key and its own "Part".

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/Controls/TabCtrl.h"
#include "Mac/MacMFC/Dialog.h"
#include "UI/ThumbKey.h"

#include <utility>

namespace tv {

class CMeasure;
class CScoreContext;
class CScoreSelection;
class CTransposeDlg;

// The remembered choices: settings 784 (flags) to 789.
struct CTransposeSettings {
    static constexpr UINT SETTING_FLAGS = 784;
    static constexpr UINT SETTING_MODE = 785;
    static constexpr UINT SETTING_DIRECTION = 786;
    static constexpr UINT SETTING_HALF_STEPS = 787;
    static constexpr UINT SETTING_OCTAVES = 788;
    static constexpr UINT SETTING_STRATEGY = 789;
    static constexpr int FLAG_ENHARMONIC = 0x1;
    static constexpr int FLAG_ADJUST_STEMS = 0x2;
    static constexpr int FLAG_TRANSPOSE_SYMBOLS = 0x4;
    static constexpr int FLAG_ASK_CHORD = 0x8;
    static constexpr int FLAG_MOVE_RESTS = 0x10;

    int nMode = 1;
    int nDirection = 2;
    int nHalfSteps = 0;
    int bEnharmonic = 0;
    int nOctaves = 0;
    int bAdjustStems = 1;
    int bTransposeSymbols = 1;
    int bAskChord = 0;
    int bMoveRests = 0;
    int nStrategy = 0;

    // A stored strategy above 1 reads as 1.
    void Load();
    void Save() const;
    void ApplyToDialog(CTransposeDlg& dlg) const;
    void ReadFromDialog(CTransposeDlg& dlg);
};

class CTransposeDlg : public CDialog, public IThumbKeySource {
public:
    static constexpr UINT IDD = 156;
    static constexpr int IDC_TABS = 2007;
    static constexpr int IDC_KEY_MAJOR = 1089;
    static constexpr int IDC_KEY_MINOR = 1090;
    static constexpr int IDC_THUMB = 1088;
    static constexpr int IDC_SCROLL = 1168;
    static constexpr int IDC_MOVE_NOTES = 1040;
    static constexpr int IDC_MOVE_CLOSEST = 1061;
    static constexpr int IDC_MOVE_UP = 1062;
    static constexpr int IDC_MOVE_DOWN = 1063;
    static constexpr int IDC_OCTAVES_SPIN = 1170;
    static constexpr int IDC_OCTAVES = 1153;
    static constexpr int IDC_CHANGE_CLEF = 1056;
    static constexpr int IDC_CHANGE_KEY = 1057;
    static constexpr int IDC_STEPS_SPIN = 1169;
    static constexpr int IDC_STEPS = 1152;
    static constexpr int IDC_ENHARMONIC = 1041;
    static constexpr int IDC_MOVE_RESTS = 1045;
    static constexpr int IDC_ADJUST_STEMS = 1042;
    static constexpr int IDC_TRANSPOSE_SYMBOLS = 1043;
    static constexpr int IDC_ASK_CHORD = 1044;
    static constexpr int IDC_STRATEGY = 1136;
    static constexpr int IDC_RANGE_ENTIRE = 1058;
    static constexpr int IDC_RANGE_SELECTED = 1059;
    static constexpr int IDC_RANGE_MEASURES = 1060;
    static constexpr int IDC_FROM_SPIN = 1171;
    static constexpr int IDC_FROM = 1154;
    static constexpr int IDC_THROUGH_SPIN = 1172;
    static constexpr int IDC_THROUGH = 1155;
    static constexpr int IDC_PART = 1138;
    static constexpr int IDC_VOICE = 1137;

    static constexpr int MODE_CLEF = 0;
    static constexpr int MODE_KEY = 1;
    static constexpr int MODE_PITCH = 2;
    static constexpr int RANGE_ENTIRE = 0;
    static constexpr int RANGE_SELECTED = 1;
    static constexpr int RANGE_MEASURES = 2;

    // With bSelection the selection gives the range "Selected Area".
    CTransposeDlg(CScoreContext* pContext, CScoreSelection* pSelection, BOOL bSelection);
    ~CTransposeDlg() override;

    // The score view's "Transpose" on the context: the dialog, then on OK
    // the transposition as one "Transpose" step. The view clears the
    // selections and refreshes afterwards.
    static int Run(CScoreContext& context);
    // What the engine is given for the dialog's kind of change: the new
    // clef and the octaves, the key difference from the starting key and
    // the direction, or the half steps and the direction. Octaves and half
    // steps typed beyond their ranges are clamped.
    static std::pair<int, int> EngineAmount(CTransposeDlg& dlg, int nStartKey);

    // The key and clef found at the measure (or at the selection's first
    // one, or the part's first): they become the score's clef and key.
    void InitFromScore(CMeasure* pMeasure);

    BOOL OnInitDialog() override;
    // The thumbnail paints the preview frame.
    void AttachControls() override;
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnChangeMode();
    void OnRange(int nId);
    void OnMoveNotes();
    void OnPartChange();
    void OnTransposeSymbols();

    // The live controls when the dialog is up, else the members.
    int GetMode() override;
    int GetClef() override;
    int GetKey() override;
    int GetDirection();
    void SetClef(int nClef);
    void SetKey(int nKey);
    void SetDirection(int nDirection);
    void ConfigureScroll(int nMode);
    int SelectCurrentStaff();
    // The names of the key shown in 1089 and 1090.
    void ShowKeyNames();
    void UpdateControls();

    CTabCtrl m_tab;
    CSpinButtonCtrl m_spinFrom;
    CSpinButtonCtrl m_spinThrough;
    CScrollBar m_scrollKey;
    CThumbKey m_thumb;
    CSpinButtonCtrl m_spinSteps;
    CSpinButtonCtrl m_spinOctaves;

    CScoreContext* m_pContext;
    CScoreSelection* m_pSelection = nullptr;
    int m_nRange = RANGE_ENTIRE;
    int m_nFrom = 0;
    int m_nThrough = 0;
    int m_nFirstMeasure = 0;
    int m_nLastMeasure = 0;
    int m_nPart = 0;
    int m_nVoice = 0;
    int m_nHalfSteps = 0;
    int m_bEnharmonic = 0;
    int m_nOctaves = 0;
    int m_bAdjustStems = 1;
    int m_bTransposeSymbols = 1;
    int m_bMoveRests = 0;
    int m_bAskChord = 0;
    int m_nStrategy = 1;
    int m_nMode = MODE_KEY;
    int m_nDirection = 1;
    int m_nKey = 0;
    int m_nClef = 1;
    int m_nStaffClef = 1;
    int m_nStaffKey = 0;
    int m_nKeyModeKey = 0;
    int m_nKeyModePart = 0;
    int m_nClefModeClef = 1;
    int m_nClefModePart = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // Whether the scroll bar holds the clef range (minimum 0) or the key
    // range (minimum -7); neither before the dialog is up.
    bool ScrollHasClefRange() const;
    bool ScrollHasKeyRange() const;
    void EnableItem(int nId, bool bEnable);
};

} // namespace tv
