#pragma once
// "Automatic Drum Track": edits a copy of a score's drum track. The library
// of patterns (built-in and the user's files) is on the left, the ranges of
// the track on the right. The dialog also copies built-in patterns under a
// new name, deletes the user's patterns and hands a pattern over for
// editing; those file changes happen at once, whatever the result. The
// caller copies the score's track into m_drumTrack first and applies
// m_drumTrack with m_pPart on IDOK.

#include "Mac/MacMFC/Controls/Button.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Controls/ListCtrl.h"
#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Dialog.h"
#include "Score/AutoDrumTrack.h"

#include <vector>

namespace tv {

class CPart;
class CScore;

// The message for a pattern name that cannot be a file name; both pattern
// dialogs refuse such names.
CString DrumPatternNameRule();

// One row of the pattern library.
struct DrumPatternInfo {
    CString strName;
    int nBeats = 1;
    int nMeasures = 1;
    int nStyle = 0;
    bool bBuiltIn = false;
};

class CSelectAutoDrumPtrn : public CDialog {
public:
    static constexpr UINT IDD = 275;
    static constexpr int IDC_PATTERN_TABLE = 1173;
    static constexpr int IDC_DELETE_ALL = 1306;
    static constexpr int IDC_INSERT = 2012;
    static constexpr int IDC_INSERT_SILENTS = 2015;
    static constexpr int IDC_SWAP_PREV = 2016;
    static constexpr int IDC_SWAP_NEXT = 2017;
    static constexpr int IDC_RANGES = 2019;
    static constexpr int IDC_MEASURE_EDIT = 2022;
    static constexpr int IDC_MEASURE_SPIN = 2026;
    static constexpr int IDC_BEGIN_EDIT = 2027;
    static constexpr int IDC_END_EDIT = 2028;
    static constexpr int IDC_BEGIN_SPIN = 2029;
    static constexpr int IDC_END_SPIN = 2030;
    static constexpr int IDC_PART = 2076;
    static constexpr int IDC_PART_LABEL = 2077;
    static constexpr int IDC_SILENCE_RANGE = 3;
    // The Delete button's id of this form alone.
    static constexpr int IDC_DELETE_PATTERN = 2124;
    // Results besides IDOK and IDCANCEL, the ids of their buttons.
    static constexpr int RESULT_MODIFY = 2125;
    static constexpr int RESULT_NEW_PATTERN = 2126;
    static constexpr int MAX_MEASURE_NO = 999;

    // The chosen part starts as the score's drum-track part, else its first.
    explicit CSelectAutoDrumPtrn(CScore* pScore, CWnd* pParent = nullptr);
    ~CSelectAutoDrumPtrn() override;

    BOOL OnInitDialog() override;

    void OnInsert();
    void OnInsertSilents();
    void OnSilenceRange();
    void OnDeleteAll();
    void OnSwapNext();
    void OnSwapPrev();
    void OnSelchangeRanges();
    void OnChangeBegin();
    void OnChangeEnd();
    void OnSelchangePart();
    void OnSelchangeTable();
    void OnClone();
    void OnDeletePattern();
    void OnModify();
    void OnNewPattern();

    CAutoDrumTrack m_drumTrack;
    CPart* m_pPart = nullptr;
    std::vector<DrumPatternInfo> m_library;
    // Filled by Modify, with its hits.
    CDrumData m_editPattern;
    unsigned int m_nMeasureNo = 1;
    int m_nBegin = 0;
    int m_nEnd = 0;

    CListCtrl m_table;
    CListBox m_listRanges;
    CComboBox m_comboPart;
    CStatic m_labelPart;
    CSpinButtonCtrl m_spinMeasure;
    CSpinButtonCtrl m_spinBegin;
    CSpinButtonCtrl m_spinEnd;
    CButton m_btnModify;
    CButton m_btnDelete;
    CButton m_btnSwapPrev;
    CButton m_btnSwapNext;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // Header-only loads of every "*.tvd" of the three folders; the names
    // whose file could not be read.
    std::vector<CString> LoadLibrary();
    void FillTable();
    void RefreshRanges(int nOffset);
    void UpdateRangeControls();
    void FillPartCombo();
    // The name in the selected table row; empty without one.
    CString SelectedPatternName() const;
    DrumPatternInfo* FindPattern(const CString& strName);
    // Writes the members into the controls without their handlers running.
    void WriteControls();
    // A bound's edit by the user: the controls read, the selected entry;
    // null while the dialog writes them itself or nothing is selected.
    CDrumData* ReadBoundEdit();

    CScore* m_pScore;
    bool m_bInitialized = false;
    bool m_bWriting = false;
};

} // namespace tv
