#pragma once
// "Paste Special": how the MIDI clipboard goes into a part: the start time,
// the repetitions, how the pasted events meet the ones there and which
// track takes them. The dialog changes nothing itself.

#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CMidiPart;
class CMidiTrack;

class CMidiPasteDialog : public CDialog {
public:
    static constexpr UINT IDD = 20610;
    // The paste modes, in the order of the dialog's choices.
    enum Mode { modeNewTrack = 0, modeAdd = 1, modeReplace = 2, modeMoveToMakeRoom = 3 };
    // Into the tracks from the chosen one on, or all into it.
    enum TrackChoice { choiceStartFromTrack = 0, choiceAllToTrack = 1 };

    CMidiPasteDialog(CMidiPart* pPart, CWnd* pParent);
    ~CMidiPasteDialog() override;

    // The start tick begins as the proposed one.
    BOOL OnInitDialog() override;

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

private:
    CMidiPart* m_pPart;   // not owned
};

} // namespace tv
