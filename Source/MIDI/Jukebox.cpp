/*
 * Runs the song list as a small state machine around two documents, the one playing and the one
 * opened ahead. Start opens and plays the first song that loads; the playback's started callback
 * then opens the next one, and its stopped callback closes the finished song and goes to Advance,
 * which waits and plays the document held ready. m_hold tells a wanted silence, a pause or the
 * wait between songs, from the end of a song. Listener windows send requests and receive
 * notifications as posted tasks.
 */
#include "MIDI/Jukebox.h"

#include "Mac/MacMFC/TaskEvent.h"

#include <algorithm>

namespace tv {

namespace {

IJukeboxDocuments* g_pJukeboxDocuments = nullptr;
CJukebox* g_pJukebox = nullptr;

bool IsPlaybackPlaying()
{
    const CMidiPlayback* pPlayback = CMidiPlayback::GetInstance();
    return pPlayback != nullptr && pPlayback->IsPlaying();
}

void CallJukeboxListenerSlot(CJukeboxListener* pListener, UINT nCode)
{
    // 1026 gives slot 0 and JUKEBOX_CHANGED, 1029, gives slot 3. The subtraction is unsigned, so a
    // code below the first wraps to a huge number and falls into default.
    switch (nCode - JUKEBOX_NOTIFY_FIRST) {
    case 0: pListener->OnJukeboxNotify0(); break;
    case 1: pListener->OnJukeboxNotify1(); break;
    case 2: pListener->OnJukeboxNotify2(); break;
    case 3: pListener->OnJukeboxChanged(); break;
    case 4: pListener->OnLoadingStarted(); break;
    case 5: pListener->OnLoadingFinished(); break;
    default: break;
    }
}

} // namespace

IJukeboxDocuments* SetJukeboxDocuments(IJukeboxDocuments* pDocuments)
{
    IJukeboxDocuments* pPrevious = g_pJukeboxDocuments;
    g_pJukeboxDocuments = pDocuments;
    return pPrevious;
}

CJukebox* GetJukebox(bool bCreate)
{
    if (g_pJukebox == nullptr && bCreate) {
        // The constructor has already set g_pJukebox. The object then holds the only lasting
        // strong reference to itself, and the weak one must be set for PostCall to reach it.
        std::shared_ptr<CJukebox> pJukebox(new CJukebox);
        pJukebox->m_pWeakSelf = pJukebox;
        pJukebox->m_pSelf = std::move(pJukebox);
    }
    return g_pJukebox;
}

bool IsJukeboxPlaying()
{
    return g_pJukebox != nullptr && g_pJukebox->GetCurrent() != nullptr && IsPlaybackPlaying();
}

CJukebox::CJukebox()
{
    g_pJukebox = this;
}

CJukebox::~CJukebox()
{
    StopAndClose();
    if (g_pJukebox == this)
        g_pJukebox = nullptr;
}

void CJukebox::DestroyJukebox()
{
    if (g_pJukebox != nullptr) {
        // The self pointer is the last owner: moving it out ends the jukebox
        // once the local goes.
        const std::shared_ptr<CJukebox> pSelf = std::move(g_pJukebox->m_pSelf);
    }
}

CString CJukebox::GetFileName(UINT nIndex) const
{
    if (nIndex >= m_files.size())
        return CString();
    const CString& strEntry = m_files[nIndex];
    const int nSlash = strEntry.ReverseFind('/');
    return nSlash < 0 ? strEntry : strEntry.Mid(nSlash + 1);
}

void CJukebox::PostCall(void (CJukebox::*pMember)())
{
    // The weak pointer is copied into the task, and the strong one made from it keeps the jukebox
    // alive for the whole call.
    PostTask([pWeak = m_pWeakSelf, pMember] {
        if (const std::shared_ptr<CJukebox> pJukebox = pWeak.lock())
            (pJukebox.get()->*pMember)();
    });
}

void CJukebox::AddListenerAndStart(CJukeboxListener* pListener)
{
    if (pListener != nullptr)
        m_listeners.push_back(pListener);
    PostCall(&CJukebox::Start);
}

void CJukebox::RemoveListenerAndStop(CJukeboxListener* pListener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), pListener), m_listeners.end());
    PostCall(&CJukebox::Stop);
}

bool CJukebox::PostTogglePause()
{
    const bool bWasPlaying = !(m_hold.has_value() && *m_hold == 1);
    PostCall(&CJukebox::TogglePause);
    return bWasPlaying;
}

void CJukebox::NotifyListeners(UINT nCode)
{
    for (CJukeboxListener* pListener : m_listeners) {
        // A listener removed (or a jukebox gone) before the task runs hears
        // nothing.
        PostTask([pWeak = m_pWeakSelf, pListener, nCode] {
            const std::shared_ptr<CJukebox> pJukebox = pWeak.lock();
            if (pJukebox != nullptr
                && std::find(pJukebox->m_listeners.begin(), pJukebox->m_listeners.end(), pListener)
                       != pJukebox->m_listeners.end())
                CallJukeboxListenerSlot(pListener, nCode);
        });
    }
}

CTonvia4Doc* CJukebox::LoadNext()
{
    m_bLoading = true;
    CTonvia4Doc* pDoc = nullptr;
    // Leaves m_nNextIndex on the file that opened, or at m_files.size() when none is left: with
    // files 0 and 1 failing, file 2 is returned and the index is 2.
    while (m_nNextIndex < m_files.size()) {
        if (g_pJukeboxDocuments != nullptr)
            pDoc = g_pJukeboxDocuments->OpenSong(m_files[m_nNextIndex]);
        if (pDoc != nullptr)
            break;
        ++m_nNextIndex;
    }
    m_bLoading = false;
    return pDoc;
}

void CJukebox::PlaySong(CTonvia4Doc* pDoc)
{
    if (g_pJukeboxDocuments != nullptr)
        g_pJukeboxDocuments->PlayPauseSong(pDoc);
}

void CJukebox::CloseSong(CTonvia4Doc*& pDoc)
{
    if (pDoc != nullptr && g_pJukeboxDocuments != nullptr)
        g_pJukeboxDocuments->CloseSong(pDoc);
    pDoc = nullptr;
}

void CJukebox::Start()
{
    if (m_pCurrent != nullptr)
        return;
    CMidiPlayback& playback = CMidiPlayback::EnsureInstance();
    if (!playback.HasListener(this))
        playback.AddListener(this);
    m_hold.reset();
    m_nPlayingIndex = m_nNextIndex = 0;
    NotifyListeners(JUKEBOX_LOADING_STARTED);
    m_pCurrent = LoadNext();
    m_nPlayingIndex = m_nNextIndex;
    NotifyListeners(JUKEBOX_LOADING_FINISHED);
    if (m_pCurrent != nullptr) {
        PlaySong(m_pCurrent);
    } else {
        Stop();
        NotifyListeners(JUKEBOX_CHANGED);
    }
}

void CJukebox::OnPlaybackStarted(bool bStarted)
{
    if (!bStarted) {
        OnPlaybackStopped();
        return;
    }
    NotifyListeners(JUKEBOX_CHANGED);
    // Already set when the current song resumes after a pause: the song opened ahead is kept and
    // the index stays.
    if (m_pNext != nullptr)
        return;
    ++m_nNextIndex;
    m_pNext = LoadNext();
    NotifyListeners(JUKEBOX_LOADING_FINISHED);
    // The current song may have been closed by OnPlaybackStopped during LoadNext; Advance is tried
    // again now that a next document exists.
    if (m_pNext != nullptr && m_pCurrent == nullptr)
        Advance();
}

void CJukebox::OnPlaybackStopped()
{
    // TogglePause sets the hold before it sends the play/pause command, so the stop that this
    // causes leaves the document open for resuming.
    if (m_hold.has_value() && *m_hold == 1)
        return;
    CloseSong(m_pCurrent);
    if (m_bLoading)
        NotifyListeners(JUKEBOX_LOADING_STARTED);
    Advance();
}

void CJukebox::Advance()
{
    if (m_pCurrent != nullptr)
        return;
    // The first pass sets the hold to 1 and starts the timer, 2 seconds becoming 2000 ms; calls
    // during the wait return at the second test. OnTimer sets 0, which passes both tests and lets
    // the song start.
    if (m_nPauseSeconds > 0) {
        if (!m_hold.has_value()) {
            m_hold = 1;
            SetTimer(PAUSE_TIMER, static_cast<UINT>(m_nPauseSeconds) * 1000, nullptr);
            return;
        }
        if (*m_hold == 1)
            return;
    }
    m_hold.reset();
    m_pCurrent = m_pNext;
    m_nPlayingIndex = m_nNextIndex;
    m_pNext = nullptr;
    if (m_pCurrent != nullptr) {
        PlaySong(m_pCurrent);
    } else {
        Stop();
        NotifyListeners(JUKEBOX_CHANGED);
    }
}

void CJukebox::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != PAUSE_TIMER)
        return;
    KillTimer(PAUSE_TIMER);
    m_hold = 0;
    Advance();
}

void CJukebox::TogglePause()
{
    if (!m_hold.has_value()) {
        m_hold = 1;
    } else {
        m_hold.reset();
        KillTimer(PAUSE_TIMER);
    }
    if (m_pCurrent != nullptr)
        PlaySong(m_pCurrent);
}

void CJukebox::Stop()
{
    StopAndClose();
}

void CJukebox::StopAndClose()
{
    KillTimer(PAUSE_TIMER);
    m_hold.reset();
    // The listener goes before the playback is stopped: OnPlaybackStopped would otherwise take the
    // stop for the end of a song and advance to the next.
    if (CMidiPlayback* pPlayback = CMidiPlayback::GetInstance())
        pPlayback->RemoveListener(this);
    CloseSong(m_pNext);
    if (m_pCurrent != nullptr) {
        if (CMidiPlayback* pPlayback = CMidiPlayback::GetInstance(); pPlayback != nullptr && pPlayback->IsPlaying())
            pPlayback->Stop();
        CloseSong(m_pCurrent);
    }
}

} // namespace tv
