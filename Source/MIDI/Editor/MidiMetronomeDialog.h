#pragma once
// "Metronome Settings": the metronome that sounds while recording: on or
// off, its port and channel, the key and velocity of its primary and
// secondary beats, the lead-in measures and whether recording waits for the
// first external message. The values are the application's settings; OK
// writes them once the form reads without fault, Cancel writes nothing.

#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CMidiMetronomeDialog : public CDialog {
public:
    static constexpr int IDC_CHANNEL = 20905;
    static constexpr int IDC_METRONOME = 21032;
    static constexpr int IDC_STEP = 21033;
    static constexpr int IDC_PORT = 21034;
    static constexpr int IDC_SYNCHRO = 21035;
    static constexpr int IDC_LEAD_IN = 21036;
    static constexpr int IDC_LEAD_IN_SPIN = 21037;
    static constexpr int IDC_PRIMARY_ON = 21038;
    static constexpr int IDC_PRIMARY_PITCH = 21039;
    static constexpr int IDC_PRIMARY_VOLUME = 21040;
    static constexpr int IDC_PRIMARY_VOLUME_SPIN = 21041;
    static constexpr int IDC_SECONDARY_ON = 21042;
    static constexpr int IDC_SECONDARY_PITCH = 21043;
    static constexpr int IDC_SECONDARY_VOLUME = 21044;
    static constexpr int IDC_SECONDARY_VOLUME_SPIN = 21045;

    // Reads the settings; the lead-in reads 0 while synchro start is on.
    explicit CMidiMetronomeDialog(CWnd* pParent);
    ~CMidiMetronomeDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    virtual void OnChannelChanged();
    virtual void OnPortChanged();
    virtual void OnPrimaryPitchChanged();
    virtual void OnSecondaryPitchChanged();
    virtual void OnSynchroClicked();
    virtual void OnStepClicked();
    virtual void OnMetronomeClicked();
    // The lead-in spin box's new value: a lead-in clears synchro start.
    void OnLeadInChanged(int nMeasures);

    int m_bMetronomeOn = 0;
    int m_bPrimaryOn = 0;
    int m_bSecondaryOn = 0;
    int m_bSynchroOn = 0;
    int m_bStepOn = 0;
    int m_nLeadIn = 0;
    int m_nPrimaryVelocity = 0;
    int m_nSecondaryVelocity = 0;
    // 0-based.
    int m_nChannel = 0;
    // The engine slot of the port.
    int m_nPort = 0;
    int m_nPrimaryKey = 0;
    int m_nSecondaryKey = 0;

private:
    // Whether the channel plays percussion on the port: drum names then.
    bool IsPercussionOnPort() const;
    void FillKeyLists();
    void FillKeyList(CComboBox& combo, int nKey);
    void SetCheckShown(int nID, int bChecked);
    // Toggles the value; when it is now on, the other goes off. The boxes
    // show both.
    void ToggleExcluding(int& bValue, int nID, int& bExcluded, int nExcludedID);

    CComboBox m_portCombo;
    CComboBox m_channelCombo;
    CComboBox m_primaryCombo;
    CComboBox m_secondaryCombo;
    CSpinButtonCtrl m_leadInSpin;
    CSpinButtonCtrl m_primarySpin;
    CSpinButtonCtrl m_secondarySpin;
};

// "Metronome Settings..." of a document: the dialog, run modally.
void RunMetronomeSettings();

} // namespace tv
