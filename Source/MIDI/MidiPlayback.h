#pragma once
// The process-wide playback hub: it holds the current play controller,
// starts and stops the sequencer engine with the controller's feeder,
// receives the engine's notifications (posted to the GUI thread) and passes
// them to the current controller, sounds single preview events and tells
// its listeners when playback starts and stops. A Play while the SoundFont
// synthesizers' SoundFonts still load waits for them, with a progress line
// in the status bar; a Play without an audio output for them tells the user
// so, once in the hub's life. GUI thread only.

#include "MIDI/Timer/Timer16.h"

#include <chrono>
#include <memory>
#include <vector>

class QTimer;

namespace tv {

class CMidi;
class CMidiPlayController;
class CMidiTrackEvent;
class CWnd;

// Told, through posted tasks, when playback starts and stops.
class CMidiPlaybackListener {
public:
    virtual void OnPlaybackStarted(bool bStarted) = 0;
    virtual void OnPlaybackStopped() = 0;

protected:
    ~CMidiPlaybackListener() = default;
};

// The application's start-up hook: the engine on the main window's widget,
// and the port table, which opens the enabled ports. Their synthesizers
// are thus made at start-up and their SoundFonts start loading in the
// background, instead of in the first open of a score.
bool InitMidiPlayback(CWnd* pMainWnd);
// The application's exit: the playback window goes, stopping what plays.
void ExitMidiPlayback();

class CMidiPlayback : public IEngineNotificationWindow {
public:
    // The preview timer's id.
    static constexpr UINT_PTR PREVIEW_TIMER = 22;

    // Registers itself as the engine's playback window.
    CMidiPlayback();
    virtual ~CMidiPlayback();
    CMidiPlayback(const CMidiPlayback&) = delete;
    CMidiPlayback& operator=(const CMidiPlayback&) = delete;

    // The playback object, or null before its first use.
    static CMidiPlayback* GetInstance();
    // The playback object, made when there is none yet.
    static CMidiPlayback& EnsureInstance();

    // Whether the engine plays (between a successful Play or PrepareTimer
    // and StopEngine), or a Play waits for the SoundFonts.
    bool IsPlaying() const { return m_bPlaying; }
    // A Play waits for the SoundFonts to load before the engine starts.
    bool IsWaitingForSoundFonts() const;
    // The play position of the current controller in play ticks; -1
    // without one.
    int GetPlayTick() const;
    CMidiPlayController* GetController() const { return m_pCurrent; }
    CMidi* GetCurrentMidi() const;
    // Stops a running playback and makes the controller current.
    void SetController(CMidiPlayController* pController);

    bool Play(int nStartTick);
    // As Play, storing the timing without starting the timer (scrub mode).
    bool PrepareTimer(int nStartTick);
    void StopEngine();
    // When playing: StopEngine, then the controller's OnStopped.
    void Stop();
    void StartFromPosition();
    void GoToTime(int nPlayTick);

    void AddListener(CMidiPlaybackListener* pListener);
    void RemoveListener(CMidiPlaybackListener* pListener);
    bool HasListener(const CMidiPlaybackListener* pListener) const;

    // Sends the message word now to the ports of the mask.
    void SendEventNow(DWORD dwWord, DWORD dwPortMask);
    // A word to the ports of the port table's enabled mask.
    void SendEngineWord(DWORD dwWord);
    // Messages of an event: from the first index (first, or step when first
    // is 0) in steps of step; a count of 0 or less is the event's own.
    // Negative indexes undo (a note-on's note-off).
    void SendEventMessages(const CMidiTrackEvent* pEvent, int nStep, int nFirst, int nCount);
    // Sounds the event now; without bHeld it ends after its length.
    void StartPreview(CMidiTrackEvent* pEvent, bool bHeld);
    void StopPreview(CMidiTrackEvent* pEvent);
    CMidiTrackEvent* GetPreview() const { return m_pPreview; }
    bool StartEcho();
    bool StopEcho();
    // Timer 22 ends the sounding preview; other ids do nothing.
    void OnTimer(UINT_PTR nId);
    bool IsPreviewTimerActive() const;

    // The engine's notifications; each answers 1.
    LRESULT OnPeriodMsg(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnTakenEventMsg(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnBufferEmptyMsg(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnInputEventMsg(WPARAM wParam, LPARAM lParam) override;

private:
    // Steps 1 to 3 of Play: the ports enabled and their levels sent, and
    // the current bar's length and beat in milliseconds.
    void PrepareEngine(DWORD& dwBarMs, DWORD& dwBeatMs);
    void PostStarted(bool bStarted);
    void PostStopped();
    HCIRCBUF16 CurrentBuffer() const;
    // Checks the SoundFonts every SOUNDFONT_POLL_MS and plays from the tick
    // once they are in; a stop ends the wait.
    void WaitForSoundFonts(int nStartTick);
    void OnSoundFontPoll();
    void EndSoundFontWait();
    // A message box, posted, when enabled SoundFont slots did not open for
    // want of an audio output, naming them and the drivers tried; once.
    void TellMissingAudioOutput();

    bool m_bPlaying = false;
    CMidiPlayController* m_pCurrent = nullptr;
    std::vector<CMidiPlaybackListener*> m_listeners;
    CMidiTrackEvent* m_pPreview = nullptr;
    std::unique_ptr<QTimer> m_pPreviewTimer;
    std::unique_ptr<QTimer> m_pSoundFontPoll;
    int m_nWaitingStartTick = 0;
    std::chrono::steady_clock::time_point m_waitStart;
    bool m_bToldMissingAudioOutput = false;
};

} // namespace tv
