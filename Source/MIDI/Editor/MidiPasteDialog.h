#pragma once
// "Paste Special": how the MIDI clipboard goes into a part: the start time,
// the repetitions, how the pasted events meet the ones there and which
// track takes them. The dialog changes nothing itself.

#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"

namespace tv {

class CMidiPart;
class CMidiTrack;

class CMidiPasteDialog : public CDialog {
public:
    static constexpr UINT IDD = 20610;
    static constexpr int IDC_START_TIME = 20993;
    static constexpr int IDC_START_FROM_TRACK = 20994;
    static constexpr int IDC_ALL_TO_TRACK = 20995;
    static constexpr int IDC_TRACK = 20996;
    static constexpr int IDC_MODE_ADD = 20997;
    static constexpr int IDC_MODE_REPLACE = 20998;
    static constexpr int IDC_MODE_MOVE = 20999;
    static constexpr int IDC_START_TIME_ARROWS = 21000;
    static constexpr int IDC_REPETITIONS = 21001;
    static constexpr int IDC_REPETITIONS_ARROWS = 21002;
    static constexpr int IDC_MODE_NEW_TRACK = 21007;
    // The repetitions the arrows and OK allow.
    static constexpr int REPETITIONS_MIN = 1;
    static constexpr int REPETITIONS_MAX = 100;
    // The paste modes, in the order of the dialog's choices.
    enum Mode { modeNewTrack = 0, modeAdd = 1, modeReplace = 2, modeMoveToMakeRoom = 3 };
    // Into the tracks from the chosen one on, or all into it.
    enum TrackChoice { choiceStartFromTrack = 0, choiceAllToTrack = 1 };

    CMidiPasteDialog(CMidiPart* pPart, CWnd* pParent);
    ~CMidiPasteDialog() override;

    // The start tick begins as the proposed one.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The track of the list's selection, then the exchange.
    void OnOK() override;
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    virtual void OnSetFocusRepetitions();
    virtual void OnSetFocusStartTime();
    virtual void OnChangeRepetitions();
    virtual void OnChangeStartTime();
    virtual void OnKillFocusStartTime();
    virtual void OnTrackChoice(int nID);

    void SetInitialTick(int nTick) { m_nInitialTick = nTick; }
    void SetTrack(CMidiTrack* pTrack) { m_pTrack = pTrack; }
    void SetTrackChoice(int nChoice) { m_nTrackChoice = nChoice; }
    void SetMode(int nMode) { m_nMode = nMode; }
    void SetTrackControlsEnabled(BOOL bEnabled) { m_byTrackControlsEnabled = bEnabled ? 1 : 0; }

    CMidiPart* GetPart() const { return m_pPart; }
    int GetInitialTick() const { return m_nInitialTick; }
    int GetStartTick() const { return m_nStartTick; }
    UINT GetRepetitions() const { return m_nRepetitions; }
    int GetMode() const { return m_nMode; }
    int GetTrackChoice() const { return m_nTrackChoice; }
    BOOL AreTrackControlsEnabled() const { return m_byTrackControlsEnabled; }
    CMidiTrack* GetTrack() const { return m_pTrack; }

    UINT m_nRepetitions = 1;
    int m_nStartTick = 0;
    int m_nInitialTick = 0;
    int m_nMode = modeAdd;
    int m_nTrackChoice = choiceStartFromTrack;
    BYTE m_byTrackControlsEnabled = 1;
    CMidiTrack* m_pTrack = nullptr;   // not owned
    CString m_strStartTime;

private:
    // The start tick shown in its edit.
    void ShowStartTick(int nTick);

    CMidiPart* m_pPart;   // not owned
    CScrollBar m_scrollStartTime;
    CScrollBar m_scrollRepetitions;
    CEdit m_editStartTime;
    CEdit m_editRepetitions;
    CComboBox m_comboTrack;
};

} // namespace tv
