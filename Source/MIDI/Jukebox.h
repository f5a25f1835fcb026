#pragma once
// The jukebox: plays a list of files one after the other, each as a
// document of its own. It opens the next file while the current one plays,
// waits a pause between songs (window timer 23) and tells its listeners
// (the jukebox windows) through posted calls. There is one in the process;
// it owns itself through a shared pointer, and every call posted to it
// holds the weak one, so that a call that runs after it is gone does
// nothing. GUI thread only.
//
// The documents are the application's: the jukebox makes, plays and closes
// them through the IJukeboxDocuments the application installs.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/Wnd.h"
#include "MIDI/MidiPlayback.h"

#include <memory>
#include <optional>
#include <vector>

namespace tv {

class CTonvia4Doc;

// The application's side of the jukebox's documents.
class IJukeboxDocuments {
public:
    virtual ~IJukeboxDocuments() = default;
    // The file opened as a new document that the jukebox deletes itself,
    // without page-image association and with long tasks run in place; null
    // when it does not open (the failed document is already closed).
    virtual CTonvia4Doc* OpenSong(const CString& strPath) = 0;
    // The document's play/pause command.
    virtual void PlayPauseSong(CTonvia4Doc* pDoc) = 0;
    // Closes and deletes the document.
    virtual void CloseSong(CTonvia4Doc* pDoc) = 0;
};

// Puts the documents' side in place (null: none) and answers the one before.
IJukeboxDocuments* SetJukeboxDocuments(IJukeboxDocuments* pDocuments);

// A window that follows the jukebox; each slot is called through a posted
// task, one per notification code (slot = code - JUKEBOX_NOTIFY_FIRST).
class CJukeboxListener {
public:
    virtual void OnJukeboxNotify0() {}
    virtual void OnJukeboxNotify1() {}
    virtual void OnJukeboxNotify2() {}
    // A song started playing, or the list ended.
    virtual void OnJukeboxChanged() {}
    virtual void OnLoadingStarted() {}
    virtual void OnLoadingFinished() {}

protected:
    ~CJukeboxListener() = default;
};

constexpr UINT JUKEBOX_NOTIFY_FIRST = 1026;
constexpr UINT JUKEBOX_CHANGED = 1029;
constexpr UINT JUKEBOX_LOADING_STARTED = 1030;
constexpr UINT JUKEBOX_LOADING_FINISHED = 1031;

class CJukebox;

// The process-wide jukebox, made (pause 2 s) on the first call with
// bCreate; null before.
CJukebox* GetJukebox(bool bCreate);
// Whether the jukebox has a song and the playback window plays: a
// document's own Play then does nothing.
bool IsJukeboxPlaying();

class CJukebox : public CWnd, public CMidiPlaybackListener {
public:
    static constexpr UINT_PTR PAUSE_TIMER = 23;
    static constexpr int DEFAULT_PAUSE_SECONDS = 2;

    ~CJukebox() override;

    // The songs' paths, in order; the jukebox windows fill it.
    std::vector<CString>& GetFiles() { return m_files; }
    void SetPauseSeconds(int nSeconds) { m_nPauseSeconds = nSeconds; }
    int GetPauseSeconds() const { return m_nPauseSeconds; }
    UINT GetPlayingIndex() const { return m_nPlayingIndex; }
    UINT GetNextIndex() const { return m_nNextIndex; }
    CTonvia4Doc* GetCurrent() const { return m_pCurrent; }
    CTonvia4Doc* GetNext() const { return m_pNext; }
    bool IsLoading() const { return m_bLoading; }
    // Paused, or waiting between songs.
    bool HasHold() const { return m_hold.has_value(); }

    // The entry's text after its last "/", or the whole entry without one.
    CString GetFileName(UINT nIndex) const;
    // Adds the listener (when not null) and posts Start.
    void AddListenerAndStart(CJukeboxListener* pListener);
    // Removes every occurrence of the listener and posts Stop.
    void RemoveListenerAndStop(CJukeboxListener* pListener);
    // Posts TogglePause; true when the jukebox was not paused.
    bool PostTogglePause();

    // Plays the list from its first file; nothing while a song is current.
    virtual void Start();
    // Stops and closes both documents.
    virtual void Stop();
    // Pauses or resumes the current song; during the wait between songs
    // it ends the wait without starting the next.
    virtual void TogglePause();
    virtual void OnPlaybackStarted(bool bStarted) override;
    virtual void OnPlaybackStopped() override;
    // Timer 23: the pause between songs is over.
    void OnTimer(UINT_PTR nIDEvent) override;

    // The jukebox goes, as at the end of the process.
    static void DestroyJukebox();

private:
    friend CJukebox* GetJukebox(bool bCreate);
    CJukebox();

    // Posts the member's call, which runs only while the jukebox lives.
    void PostCall(void (CJukebox::*pMember)());
    void NotifyListeners(UINT nCode);
    // Opens the next index's file, skipping those that fail; null when the
    // list is exhausted.
    CTonvia4Doc* LoadNext();
    // Without a current song: waits the pause, then plays the next song or
    // ends the list.
    void Advance();
    void PlaySong(CTonvia4Doc* pDoc);
    void CloseSong(CTonvia4Doc*& pDoc);
    void StopAndClose();

    std::vector<CString> m_files;
    UINT m_nPlayingIndex = 0;
    UINT m_nNextIndex = 0;
    CTonvia4Doc* m_pCurrent = nullptr;
    CTonvia4Doc* m_pNext = nullptr;
    std::vector<CJukeboxListener*> m_listeners;
    bool m_bLoading = false;
    int m_nPauseSeconds = DEFAULT_PAUSE_SECONDS;
    // 1 while waiting between songs or paused; 0 once the wait is over.
    std::optional<BYTE> m_hold;
    std::shared_ptr<CJukebox> m_pSelf;
    std::weak_ptr<CJukebox> m_pWeakSelf;
};

} // namespace tv
