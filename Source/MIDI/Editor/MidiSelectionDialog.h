#pragma once
// "Select": marks events of the MIDI model by time range, tracks and
// voices (or channels without a score). The marks replace the previous
// selection; no undo step is recorded.

#include "Mac/MacMFC/Controls/Button.h"
#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"
#include "MIDI/Editor/ColorCombo.h"

namespace tv {

class CMidi;
class CMidiView;

class CMidiSelectionDialog : public CDialog {
public:
    static constexpr UINT IDD = 20611;

    // The view is the parent window when it is one.
    CMidiSelectionDialog(CMidi* pMidi, CMidiView* pView);
    ~CMidiSelectionDialog() override;

    CMidi* GetMidi() const { return m_pMidi; }
    CMidiView* GetView() const { return m_pView; }
    int GetFrom() const { return m_nFrom; }
    int GetTo() const { return m_nTo; }

    virtual void OnAllButton();
    virtual void OnFromFocusIn();
    virtual void OnFromTextChanged();
    virtual void OnFromFocusOut();
    virtual void OnToFocusIn();
    virtual void OnToTextChanged();
    virtual void OnToFocusOut();
    virtual void OnFullTimeToggled();
    virtual void OnTracksAllToggled();
    virtual void OnTracksSelChange();
    virtual void OnVoicesSelChange();
    virtual void OnVoicesAllToggled();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;

private:
    // Shows the value in its edit and brings the track rows in line with
    // the range.
    void ShowTime(BOOL bFrom);
    // A typed text: stored when it reads, else taken back with a beep.
    void TakeTypedTime(BOOL bFrom);
    // Leaving an edit: the value snapped and clamped; the other end follows.
    void SettleTime(BOOL bFrom);
    int Clamp(int nTick) const;
    void SelectAllTracks(BOOL bSelect);

    CMidi* m_pMidi;        // not owned
    CMidiView* m_pView;    // not owned
    int m_nFrom = -1;
    int m_nTo = -1;
    int m_nMinimum = -1;
    int m_nMaximum = -1;
    DWORD m_dwVoiceMask = 0xFFFFFFFF;
    int m_nTracksAll = 0;
    int m_nFullTime = 0;
    int m_nVoicesAll = 0;
    CString m_strFrom;
    CString m_strTo;
    CString m_strLastGoodText[2];

    CButton m_tracksAll;
    CButton m_fullTime;
    CButton m_voicesAll;
    CColorListBox m_voices;
    CListBox m_tracks;
    CEdit m_editFrom;
    CEdit m_editTo;
    CScrollBar m_arrowsFrom;
    CScrollBar m_arrowsTo;
};

} // namespace tv
