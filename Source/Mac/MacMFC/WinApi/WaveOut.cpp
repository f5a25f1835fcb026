/*
 * Plays the caller's PCM buffers through ALSA, with one thread for each open handle. waveOutOpen
 * checks the format, opens the PCM and starts PlaybackLoop; waveOutWrite queues a prepared header
 * and wakes that thread, which writes the bytes, marks the header done and notifies the callback.
 * The calling threads and the playback thread share the queue, the stop and drop flags, the byte
 * count and the header flags under the handle's lock, which is released before a callback runs. A
 * header is prepared, written, returned and then unprepared, and the queue must be empty before a
 * close.
 */
#include "Mac/MacMFC/WinApi/WaveOut.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApp.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace tv {

// The lock guards the queue, both flags, the byte count and the dwFlags of the headers. The other
// fields that the thread reads are filled in before it starts and stay unchanged until it is
// joined, so they need no lock. The queue holds the caller's own pointers, so a header and its
// data must stay alive until returned.
struct HWAVEOUT__ {
    snd_pcm_t* pPcm = nullptr;
    WAVEFORMATEX format{};
    LPWAVEOUTPROC pCallback = nullptr;
    DWORD_PTR dwInstance = 0;
    std::mutex lock;
    std::condition_variable wake;
    // Written and not yet returned, in order; the front one may be playing.
    std::deque<WAVEHDR*> queue;
    bool bStop = false;
    // Cleared by a reset so that the header being played is not written on.
    bool bDropCurrent = false;
    // Bytes that ALSA has accepted, which runs ahead of what has been heard by the frames still in
    // its buffer.
    uint64_t nBytesPlayed = 0;
    std::thread thread;
};

namespace {

// In microseconds, so 0.1 s: at 44.1 kHz in 16-bit stereo that is 4410 frames or 17640 bytes.
constexpr unsigned PCM_LATENCY_US = 100000;

std::mutex g_nameLock;
std::string g_strPcmName;

snd_pcm_t* OpenPcm()
{
    snd_pcm_t* pPcm = nullptr;
    // Mode 0 opens the PCM as blocking, so the writes in PlayBytes wait for room. The name is read
    // here only, so a new name leaves handles that are already open on their PCM.
    if (snd_pcm_open(&pPcm, waveOutGetPcmName().c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return nullptr;
    return pPcm;
}

// Call this without the handle's lock: the callback may call waveOutWrite, which takes it, and a
// std::mutex cannot be locked twice by one thread.
void Notify(HWAVEOUT hwo, UINT uMsg, DWORD_PTR dwParam1)
{
    if (hwo->pCallback != nullptr)
        hwo->pCallback(hwo, uMsg, hwo->dwInstance, dwParam1, 0);
}

// Writes the header's bytes, recovering from an underrun; false when the
// PCM fails or a reset asked to stop.
bool PlayBytes(HWAVEOUT hwo, const WAVEHDR* pwh)
{
    const snd_pcm_uframes_t nFrameBytes = hwo->format.nBlockAlign;
    const char* pData = pwh->lpData;
    // ALSA counts in frames, one sample for each channel. At 4 bytes a frame, 4096 bytes give 1024
    // frames; 4098 bytes give 1024 too, as the division drops the last 2. waveOutOpen has ensured
    // that the divisor is not zero.
    snd_pcm_uframes_t nLeft = pwh->dwBufferLength / nFrameBytes;
    while (nLeft > 0) {
        {
            // The flags are tested between writes, not during one, as the lock is not held while
            // snd_pcm_writei blocks.
            std::lock_guard guard(hwo->lock);
            if (hwo->bDropCurrent || hwo->bStop)
                return false;
        }
        snd_pcm_sframes_t nWritten = snd_pcm_writei(hwo->pPcm, pData, nLeft);
        if (nWritten < 0) {
            // After a recovery the same data is tried again, since pData and nLeft have not moved.
            if (snd_pcm_recover(hwo->pPcm, static_cast<int>(nWritten), 1) < 0)
                return false;
            continue;
        }
        pData += nWritten * nFrameBytes;
        nLeft -= static_cast<snd_pcm_uframes_t>(nWritten);
        std::lock_guard guard(hwo->lock);
        hwo->nBytesPlayed += static_cast<uint64_t>(nWritten) * nFrameBytes;
    }
    return true;
}

void ReturnHeader(HWAVEOUT hwo, WAVEHDR* pwh)
{
    {
        std::lock_guard guard(hwo->lock);
        // The flags change before the callback is told, so that it can unprepare or rewrite the
        // header at once. A queued header goes from 0x12 to 0x03: in-queue cleared, done set,
        // prepared kept.
        pwh->dwFlags = (pwh->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    }
    Notify(hwo, WOM_DONE, reinterpret_cast<DWORD_PTR>(pwh));
}

// Body of the handle's thread. The lock is released while a header plays and while a callback
// runs. The header being played stays at the front of the queue, so waveOutClose still finds the
// queue occupied.
void PlaybackLoop(HWAVEOUT hwo)
{
    Notify(hwo, WOM_OPEN, 0);
    std::unique_lock guard(hwo->lock);
    for (;;) {
        hwo->wake.wait(guard, [hwo] { return hwo->bStop || !hwo->queue.empty(); });
        // An empty queue here means that bStop ended the wait.
        if (hwo->queue.empty())
            break;
        WAVEHDR* pwh = hwo->queue.front();
        hwo->bDropCurrent = false;
        guard.unlock();
        // The result is not used: a header that failed to play is still returned as done, so the
        // caller gets its buffer back.
        PlayBytes(hwo, pwh);
        guard.lock();
        // A reset may have returned it already.
        if (!hwo->queue.empty() && hwo->queue.front() == pwh) {
            hwo->queue.pop_front();
            guard.unlock();
            ReturnHeader(hwo, pwh);
            guard.lock();
        }
        hwo->wake.notify_all();
    }
    guard.unlock();
    Notify(hwo, WOM_CLOSE, 0);
}

bool IsOpenHandle(HWAVEOUT hwo)
{
    // Reads through the handle, which must be null or one that waveOutClose has not deleted.
    return hwo != nullptr && hwo->pPcm != nullptr;
}

} // namespace

void waveOutSetPcmName(const std::string& strName)
{
    std::lock_guard guard(g_nameLock);
    g_strPcmName = strName;
}

std::string waveOutGetPcmName()
{
    {
        std::lock_guard guard(g_nameLock);
        if (!g_strPcmName.empty())
            return g_strPcmName;
    }
    if (CWinApp* pApp = AfxGetApp()) {
        const CString strName = pApp->GetProfileString("Sound", "Wave Output PCM", "");
        if (!strName.IsEmpty())
            return strName.GetString();
    }
    return "default";
}

UINT waveOutGetNumDevs()
{
    snd_pcm_t* pPcm = OpenPcm();
    if (pPcm == nullptr)
        return 0;
    snd_pcm_close(pPcm);
    return 1;
}

MMRESULT waveOutGetDevCapsA(UINT_PTR uDeviceID, WAVEOUTCAPSA* pwoc, UINT cbwoc)
{
    if (pwoc == nullptr || cbwoc < sizeof(WAVEOUTCAPSA))
        return MMSYSERR_INVALPARAM;
    // WAVE_MAPPER is the 32-bit 0xFFFFFFFF, while -1 as a 64-bit UINT_PTR is a different value, so
    // both are tested. Any other value but 0 is taken for a handle.
    const bool bHandle = uDeviceID != 0 && uDeviceID != WAVE_MAPPER && uDeviceID != static_cast<UINT_PTR>(-1);
    if (bHandle ? !IsOpenHandle(reinterpret_cast<HWAVEOUT>(uDeviceID)) : waveOutGetNumDevs() == 0)
        return MMSYSERR_BADDEVICEID;
    WAVEOUTCAPSA caps{};
    caps.vDriverVersion = 0x0100;
    // At most 31 characters are copied; caps was zeroed, so the 32nd byte remains as the
    // terminator.
    std::strncpy(caps.szPname, ("ALSA " + waveOutGetPcmName()).c_str(), MAXPNAMELEN - 1);
    // 11.025 to 44.1 kHz, mono and stereo, 8 and 16 bits.
    caps.dwFormats = 0xFFF;
    caps.wChannels = 2;
    *pwoc = caps;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen)
{
    if (phwo == nullptr || pwfx == nullptr)
        return MMSYSERR_INVALPARAM;
    const DWORD dwMode = fdwOpen & CALLBACK_TYPEMASK;
    if (dwMode != CALLBACK_FUNCTION && dwMode != CALLBACK_NULL)
        return MMSYSERR_INVALFLAG;
    if (uDeviceID != 0 && uDeviceID != WAVE_MAPPER)
        return MMSYSERR_BADDEVICEID;
    const bool bBits = pwfx->wBitsPerSample == 8 || pwfx->wBitsPerSample == 16;
    // The block size must agree with the other fields: 2 channels of 16 bits need 2 * 16 / 8 = 4.
    // PlayBytes divides by it and steps through the data with it.
    if (pwfx->wFormatTag != WAVE_FORMAT_PCM || !bBits || pwfx->nChannels < 1 || pwfx->nChannels > 2 ||
        pwfx->nSamplesPerSec == 0 || pwfx->nBlockAlign != pwfx->nChannels * pwfx->wBitsPerSample / 8)
        return WAVERR_BADFORMAT;
    snd_pcm_t* pPcm = OpenPcm();
    if (pPcm == nullptr)
        return MMSYSERR_NODRIVER;
    const snd_pcm_format_t sampleFormat = pwfx->wBitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    if (snd_pcm_set_params(pPcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED, pwfx->nChannels, pwfx->nSamplesPerSec, 1,
                           PCM_LATENCY_US) < 0) {
        snd_pcm_close(pPcm);
        return WAVERR_BADFORMAT;
    }
    auto hwo = std::make_unique<HWAVEOUT__>();
    hwo->pPcm = pPcm;
    hwo->format = *pwfx;
    hwo->pCallback = dwMode == CALLBACK_FUNCTION ? reinterpret_cast<LPWAVEOUTPROC>(dwCallback) : nullptr;
    hwo->dwInstance = dwInstance;
    HWAVEOUT pHandle = hwo.get();
    try {
        // The thread uses the handle at once, so its fields are set first. WOM_OPEN comes from
        // that thread and may arrive before *phwo is filled in; the callback gets the handle as
        // its first argument.
        hwo->thread = std::thread(PlaybackLoop, pHandle);
    } catch (const std::system_error&) {
        // The unique_ptr frees the handle, but the PCM is a plain pointer and has to be closed
        // here.
        snd_pcm_close(pPcm);
        return MMSYSERR_NOMEM;
    }
    *phwo = hwo.release();
    return MMSYSERR_NOERROR;
}

// Must not be called from a callback on the playback thread, which would then join itself. The
// thread sends WOM_CLOSE before it ends, so the handle still exists during that callback.
MMRESULT waveOutClose(HWAVEOUT hwo)
{
    if (!IsOpenHandle(hwo))
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard guard(hwo->lock);
        if (!hwo->queue.empty())
            return WAVERR_STILLPLAYING;
        hwo->bStop = true;
    }
    hwo->wake.notify_all();
    hwo->thread.join();
    snd_pcm_drop(hwo->pPcm);
    snd_pcm_close(hwo->pPcm);
    hwo->pPcm = nullptr;
    delete hwo;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT hwo)
{
    if (!IsOpenHandle(hwo))
        return MMSYSERR_INVALHANDLE;
    std::deque<WAVEHDR*> returned;
    {
        std::lock_guard guard(hwo->lock);
        // The swap empties the queue in one step, the header being played included. The callbacks
        // then run below without the lock, on the thread that asked for the reset.
        returned.swap(hwo->queue);
        hwo->bDropCurrent = true;
    }
    for (WAVEHDR* pwh : returned)
        ReturnHeader(hwo, pwh);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetID(HWAVEOUT hwo, UINT* puDeviceID)
{
    if (puDeviceID == nullptr)
        return MMSYSERR_INVALPARAM;
    if (!IsOpenHandle(hwo))
        return MMSYSERR_INVALHANDLE;
    *puDeviceID = 0;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutMessage(HWAVEOUT hwo, UINT, DWORD_PTR, DWORD_PTR)
{
    return IsOpenHandle(hwo) ? MMSYSERR_NOTSUPPORTED : MMSYSERR_INVALHANDLE;
}

MMRESULT waveOutGetPosition(HWAVEOUT hwo, MMTIME* pmmt, UINT cbmmt)
{
    if (pmmt == nullptr || cbmmt < sizeof(MMTIME))
        return MMSYSERR_INVALPARAM;
    if (!IsOpenHandle(hwo))
        return MMSYSERR_INVALHANDLE;
    uint64_t nBytes = 0;
    {
        std::lock_guard guard(hwo->lock);
        nBytes = hwo->nBytesPlayed;
    }
    if (pmmt->wType == TIME_SAMPLES) {
        pmmt->u.sample = static_cast<DWORD>(nBytes / hwo->format.nBlockAlign);
    } else {
        // The type is rewritten to tell the caller which unit it got. The value is cut to 32 bits:
        // at 176400 bytes a second it starts again from 0 after about 6.8 hours.
        pmmt->wType = TIME_BYTES;
        pmmt->u.cb = static_cast<DWORD>(nBytes);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh)
{
    if (pwh == nullptr || cbwh < sizeof(WAVEHDR) || pwh->lpData == nullptr)
        return MMSYSERR_INVALPARAM;
    if (!IsOpenHandle(hwo))
        return MMSYSERR_INVALHANDLE;
    std::lock_guard guard(hwo->lock);
    pwh->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh)
{
    if (pwh == nullptr || cbwh < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    if (!IsOpenHandle(hwo))
        return MMSYSERR_INVALHANDLE;
    std::lock_guard guard(hwo->lock);
    if ((pwh->dwFlags & WHDR_INQUEUE) != 0)
        return WAVERR_STILLPLAYING;
    pwh->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh)
{
    if (pwh == nullptr || cbwh < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    if (!IsOpenHandle(hwo))
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard guard(hwo->lock);
        // The tests and the change share one lock, so a header already in the queue is not queued
        // again. A header being reused goes from 0x03 (done, prepared) to 0x12 (prepared, in
        // queue).
        if ((pwh->dwFlags & WHDR_PREPARED) == 0)
            return WAVERR_UNPREPARED;
        if ((pwh->dwFlags & WHDR_INQUEUE) != 0)
            return WAVERR_STILLPLAYING;
        pwh->dwFlags = (pwh->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
        hwo->queue.push_back(pwh);
    }
    hwo->wake.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetErrorTextA(MMRESULT mmrError, char* pszText, UINT cchText)
{
    if (pszText == nullptr || cchText == 0)
        return MMSYSERR_INVALPARAM;
    const char* lpszText = nullptr;
    switch (mmrError) {
    case MMSYSERR_NOERROR: lpszText = "The command was carried out."; break;
    case MMSYSERR_ERROR: lpszText = "An unknown error occurred."; break;
    case MMSYSERR_BADDEVICEID: lpszText = "The device identifier is out of range."; break;
    case MMSYSERR_ALLOCATED: lpszText = "The device is already in use."; break;
    case MMSYSERR_INVALHANDLE: lpszText = "The device handle is not valid."; break;
    case MMSYSERR_NODRIVER: lpszText = "The sound output cannot be opened."; break;
    case MMSYSERR_NOMEM: lpszText = "There is not enough memory."; break;
    case MMSYSERR_NOTSUPPORTED: lpszText = "The function is not supported."; break;
    case MMSYSERR_INVALFLAG: lpszText = "A flag is not valid."; break;
    case MMSYSERR_INVALPARAM: lpszText = "A parameter is not valid."; break;
    case WAVERR_BADFORMAT: lpszText = "The wave format is not supported."; break;
    case WAVERR_STILLPLAYING: lpszText = "Buffers are still playing."; break;
    case WAVERR_UNPREPARED: lpszText = "The header is not prepared."; break;
    default: return MMSYSERR_BADERRNUM;
    }
    // strncpy adds no terminator when the text fills the space, so the last byte is set by hand.
    // With cchText 4 the caller gets "The".
    std::strncpy(pszText, lpszText, cchText - 1);
    pszText[cchText - 1] = '\0';
    return MMSYSERR_NOERROR;
}

} // namespace tv
