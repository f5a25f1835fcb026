#pragma once
// The MIDI console: the mixer tool window of one MIDI document. Its top row
// sets tempo, global transposition, master volume and play position and
// runs the transport; below it one track strip per instrument. At most one
// console exists; it follows the active document. Its changes are no undo
// steps; they go into the document, the port table and the engine.

#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Dialog.h"
#include "MIDI/Editor/MCButton.h"
#include "MIDI/Editor/MCScrollBar.h"
#include "MIDI/Editor/TrPlDlg.h"

#include <functional>
#include <memory>

namespace tv {

class CDocument;
class CMidi;
class CMidiConsoleViewProxy;
class CScoreDocument;
class TVQtMidiConsoleChannelsWidget;

class CMidiConsole : public CDialog {
public:
    static constexpr UINT IDD = 20609;
    // The form's control ids.
    static constexpr int IDC_POSITION_LABEL = 1128;
    static constexpr int IDC_VOLUME_LABEL = 1118;
    static constexpr int IDC_TEMPO_BUTTON = 2109;
    static constexpr int IDC_TEMPO_LABEL = 1125;
    static constexpr int IDC_REWIND = 20983;
    static constexpr int IDC_STOP = 20984;
    static constexpr int IDC_PLAY = 20985;
    static constexpr int IDC_VOLUME_SLIDER = 20888;
    static constexpr int IDC_POSITION_SLIDER = 21103;
    static constexpr int IDC_TRANSPOSITION = 21129;
    static constexpr int IDC_RESTORE_DEFAULTS = 20994;
    static constexpr int IDC_LOCK_ALL = 21033;
    static constexpr int IDC_PART_NAMES = 32819;
    // The saved screen position.
    static constexpr UINT PROPERTY_LEFT = 1280;
    static constexpr UINT PROPERTY_TOP = 1281;
    // "Keep Playback Console open".
    static constexpr UINT PROPERTY_KEEP_OPEN = 83;
    // Caption and system menu go: style AND this.
    static constexpr DWORD STYLE_MASK = 0xFF37FFFF;
    static constexpr int TRANSPOSE_LIMIT = 24;

    // Becomes the console; a MIDI document's owning document gets the view
    // proxy.
    CMidiConsole(CMidi* pMidi, CWnd* pParent);
    // No longer the console; deferred calls find nothing.
    ~CMidiConsole() override;

    // The console, or null.
    static CMidiConsole* GetConsole();
    // Hints and positions of any document reach the console; once a frame
    // of another document is active it follows that document.
    static void OnMidiHintOfConsole(CScoreDocument* pDocument, int nHint, void* pData);
    static void UpdateMidiConsolePositionOfConsole(CMidi* pMidi);
    static void FollowDocument(CScoreDocument* pDocument);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Cancels, destroys the window and deletes the console; a MIDI-only
    // document is then offered the conversion. Touch nothing of the console
    // after the call.
    void OnClose() override;
    // A window that is still the active one hands that on first: its widget
    // is deleted later, and a dialog opened meanwhile must not take it as
    // its parent.
    BOOL DestroyWindow() override;
    void OnDestroy() override;
    void OnMove(int x, int y) override;
    void OnShowWindow(BOOL bShow, UINT nStatus) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    // Escape runs the document's Show/Hide Playback Console (which deletes
    // the console).
    BOOL PreTranslateMessage(MSG* pMsg) override;

    virtual void OnPlay();
    virtual void OnRewind();
    virtual void OnStop();
    // Closes, destroys and deletes the console.
    virtual void CloseConsole();
    virtual void OnTransposeAll();
    virtual void OnRestoreDefaults();
    virtual void OnSetDefaultTempo();
    virtual void OnLockAll();

    // Shows another document: the view proxy moves to it.
    void SetMidi(CMidi* pMidi);
    CMidi* GetMidi() const { return m_pMidi; }
    void OnMidiHint(CScoreDocument* pDocument, int nHint, void* pData);

    void RebuildFromMidi();
    void UpdatePosition();
    void UpdateTempo();
    void ShowTempo();
    void UpdatePlayState();
    void UpdateMasterVolume();
    void SetMasterVolume(int nPercent);
    // The engine slot of the one enabled port; -1 for several (with the
    // flag) or none.
    static int GetSingleOutputPortSlot(BOOL bOnlyOne);
    // The one enabled port, else every enabled port.
    static void ForEachMasterPort(const std::function<void(int)>& fn);

    // Runs fn on the console later, from the event loop, while it exists.
    void PostDeferred(std::function<void(CMidiConsole&)> fn);

    CTrPlDlg& GetStrips() { return m_strips; }
    TVQtMidiConsoleChannelsWidget* GetChannelsWidget() const;
    double GetMasterVolume() const { return m_dMasterVolume; }
    int GetTransposition() const { return m_nTranspose; }
    double GetTempo() const { return m_dTempo; }
    BOOL IsReady() const { return m_bReady; }

    BYTE m_bOfferConversion = 1;
    BYTE m_bFollowDocument = 1;

private:
    void ConnectControls();
    void SetTransportImages();
    void ShowPosition(int nTick);
    void OnPositionScroll(UINT nSBCode, int nPosition);
    void OnVolumeScroll(UINT nSBCode, int nPosition);
    // Moves the window into the work area, keeping its size where it fits.
    void ClampIntoWorkArea();
    void SavePosition();
    // Runs the owning document's handler of the command.
    BOOL RunDocumentCommand(UINT nID) const;
    CDocument* GetOwningDocument() const;
    void AttachProxy();
    void DetachProxy();
    static void RefreshAllStrips(int nFirst, int nLast);

    CStatic m_positionLabel;
    CStatic m_volumeLabel;
    CButton m_tempoButton;
    CStatic m_tempoLabel;
    CMCButton m_stopButton;
    CMCButton m_rewindButton;
    CMCButton m_playButton;
    CLScroll m_position;
    CScrollBar m_volumeBar;
    CLScroll m_volume;
    CScrollBar m_positionBar;
    CComboBox m_transposition;
    CButton m_lockAll;
    CMidi* m_pMidi = nullptr;
    CTrPlDlg m_strips;
    int m_bTracking = 0;
    signed char m_nTranspose = 0;
    double m_dMasterVolume = 0.0;
    double m_dTempo = 0.0;
    BOOL m_bPlaying = FALSE;
    BOOL m_bPaused = FALSE;
    BOOL m_bRecordArmed = FALSE;
    int m_bReady = 0;
    std::unique_ptr<CMidiConsoleViewProxy> m_pProxy;
    std::shared_ptr<CMidiConsole> m_pSelf;
};

// Opens the console for the document's MIDI document (retargeting an
// existing one) and shows it; null without a MIDI document.
CMidiConsole* OpenMidiConsole(CMidi* pMidi);

} // namespace tv
