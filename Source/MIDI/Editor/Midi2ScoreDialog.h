#pragma once
// "MIDI To ZUZ": the options of turning a MIDI model into a score. The grid
// of note starts and the grid of note ends (or durations) follow each
// other so that the start grid is never finer than the end grid, triplet
// grids pairing with their plain neighbours; "None" puts both on the
// finest grid. The dialog changes no model data: the caller reads the
// values after IDOK.

#include "Mac/MacMFC/Dialog.h"

class QComboBox;

namespace tv {

class CMidi;
struct MidiToScoreOptions;

class CMidi2ScoreDialog : public CDialog {
public:
    static constexpr UINT IDD = 178;
    static constexpr int IDC_NONE = 1040;
    static constexpr int IDC_INTERPRET_TUPLETS = 1041;
    static constexpr int IDC_BY_CHANNEL = 1042;
    static constexpr int IDC_DIVIDE_BY_BEATS = 1043;
    static constexpr int IDC_SMOOTH_VOICES = 1044;
    static constexpr int IDC_QUANTIZE_NOTE_OFF = 1059;
    static constexpr int IDC_QUANTIZE_NOTE_DURATION = 1060;
    static constexpr int IDC_SHORTEN = 1061;
    static constexpr int IDC_LENGTHEN = 1062;
    static constexpr int IDC_JUSTIFY = 1063;
    static constexpr int IDC_END_LABEL = 1088;
    static constexpr int IDC_START_LABEL = 1089;
    static constexpr int IDC_START_GRID = 1136;
    static constexpr int IDC_END_GRID = 1137;
    static constexpr int IDC_MEASURES_PER_SYSTEM = 1138;
    static constexpr int IDC_SYSTEMS_PER_PAGE = 1139;
    static constexpr int IDC_MAXIMUM_VOICES = 1140;

    // The grid entries: 0 "1/128", 1 "1/1" ... 9 "1/32 Triplet".
    static constexpr int GRID_COUNT = 10;
    static constexpr int GRID_128TH = 0;
    static constexpr int GRID_16TH = 6;
    static bool IsTripletGrid(int nIndex) { return nIndex == 5 || nIndex == 7 || nIndex == 9; }

    CMidi2ScoreDialog(CMidi* pMidi, CWnd* pParent);
    ~CMidi2ScoreDialog() override;

    // The entry's grid in ticks of the model (an index outside the list
    // counts as "1/128"); at least 1, also where a small division rounds a
    // fine grid to nothing.
    int GetGridTicks(int nIndex) const;
    int GetStartGridTicks() const { return GetGridTicks(m_nStartGrid); }
    int GetEndGridTicks() const { return GetGridTicks(m_nEndGrid); }
    // The conversion's options from the values read at OK: the two grids,
    // the rounding, quantisation by measure for "NoteOn / NoteDuration",
    // the voices, the channel split and the measures per system.
    MidiToScoreOptions GetConversionOptions() const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    virtual void OnNoQuantization();
    virtual void OnSelChangeStartGrid();
    virtual void OnSelChangeEndGrid();
    virtual void OnQuantizeMode(int nID);
    virtual void OnDurationMode(int nID);

    // Exchanged with the form; read by the MIDI-to-score command.
    int m_bSmoothVoices = 1;
    int m_bSplitByChannel = 0;
    int m_bInterpretTuplets = 0;
    int m_bDivideByBeats = 1;
    int m_bNoQuantization = 0;
    int m_nStartGrid = -1;
    int m_nEndGrid = -1;
    // Index n allows n + 1 voices.
    int m_nMaximumVoices = -1;
    // 0 NoteOn / NoteOff (track by track), 1 NoteOn / NoteDuration (measure
    // by measure).
    int m_nQuantizeMode = -1;
    // 0 Shorten, 1 Lengthen, 2 Justify.
    int m_nDurationMode = 2;
    // 0 "Auto", n: n measures a system.
    int m_nMeasuresPerSystem = -1;
    int m_nSystemsPerPage = -1;
    int m_nExtraSystemsPerPage = 0;

private:
    QComboBox* GridList(int nID) const;
    void SelectGrid(int nID, int nIndex);
    void EnableItem(int nID, bool bEnable);
    void SetTupletsCheck(bool bChecked);

    CMidi* m_pMidi;   // not owned
};

} // namespace tv
