/*
 * Plays PCM sound through the waveOut API. The base device owns the handle, a copy of the format
 * and the cached capabilities, and turns driver callbacks into OnOpen, OnClose and OnDone. The VST
 * device adds a pool of buffers: WriteBlock cuts a block into chunks, converts each into a free
 * buffer and queues it, and OnDone gives the buffer back once the driver has finished with it. The
 * lock covers queueing, unpreparing and the optional file writer, which gets the same bytes as the
 * device; the in-use flags are atomic and read without it.
 */
#include "MIDI/NativeSounds/WaveDevice.h"

#include "MIDI/NativeSounds/WaveFileWriter.h"

#include <cmath>
#include <cstring>

namespace tv {

CWaveDevice::~CWaveDevice() = default;

COutWaveDevice::~COutWaveDevice()
{
    if (m_hWaveOut != nullptr)
        waveOutClose(m_hWaveOut);
}

UINT COutWaveDevice::GetDeviceCount()
{
    return waveOutGetNumDevs();
}

bool COutWaveDevice::Open(const WAVEFORMATEX& format, UINT uDeviceId, LPWAVEOUTPROC pCallback, DWORD_PTR dwInstance,
                          DWORD dwFlags)
{
    // A copy is kept, as buffer sizes and sample conversion read the format long after this call.
    m_pFormat = std::make_unique<WAVEFORMATEX>(format);
    if ((dwFlags & CALLBACK_TYPEMASK) != CALLBACK_FUNCTION)
        return false;
    // With no instance given, the callback gets this object. WaveOutProc casts the value to
    // COutWaveDevice, so an instance of another type needs a callback of its own.
    const MMRESULT nResult = waveOutOpen(&m_hWaveOut, uDeviceId, m_pFormat.get(),
                                         reinterpret_cast<DWORD_PTR>(pCallback != nullptr ? pCallback : WaveOutProc),
                                         dwInstance != 0 ? dwInstance : reinterpret_cast<DWORD_PTR>(this), dwFlags);
    if (nResult != MMSYSERR_NOERROR) {
        m_hWaveOut = nullptr;
        Close();
        return false;
    }
    return true;
}

// A refused close, as waveOutClose gives while buffers are queued, keeps the handle for another
// try; the format and capabilities go in either case.
bool COutWaveDevice::Close()
{
    MMRESULT nResult = MMSYSERR_NOERROR;
    if (m_hWaveOut != nullptr) {
        nResult = waveOutClose(m_hWaveOut);
        if (nResult == MMSYSERR_NOERROR)
            m_hWaveOut = nullptr;
    }
    m_pCaps.reset();
    m_pFormat.reset();
    return nResult == MMSYSERR_NOERROR;
}

bool COutWaveDevice::Reset()
{
    return m_hWaveOut != nullptr && waveOutReset(m_hWaveOut) == MMSYSERR_NOERROR;
}

// -2 marks failure, since -1 is what WAVE_MAPPER becomes as an int.
int COutWaveDevice::GetDeviceId()
{
    UINT uId = 0;
    return waveOutGetID(m_hWaveOut, &uId) == MMSYSERR_NOERROR ? static_cast<int>(uId) : -2;
}

// Asks once and keeps the answer until Close; a failed query is not kept, so the next call asks
// again. The open handle stands in for a device number, which waveOut allows.
const WAVEOUTCAPSA* COutWaveDevice::GetCaps()
{
    if (!m_pCaps) {
        auto pCaps = std::make_unique<WAVEOUTCAPSA>();
        if (waveOutGetDevCapsA(reinterpret_cast<UINT_PTR>(m_hWaveOut), pCaps.get(), sizeof(WAVEOUTCAPSA)) !=
            MMSYSERR_NOERROR)
            return nullptr;
        m_pCaps = std::move(pCaps);
    }
    return m_pCaps.get();
}

WORD COutWaveDevice::GetManufacturerId()
{
    const WAVEOUTCAPSA* pCaps = GetCaps();
    return pCaps != nullptr ? pCaps->wMid : 0;
}

WORD COutWaveDevice::GetProductId()
{
    const WAVEOUTCAPSA* pCaps = GetCaps();
    return pCaps != nullptr ? pCaps->wPid : 0;
}

UINT COutWaveDevice::GetDriverVersion()
{
    const WAVEOUTCAPSA* pCaps = GetCaps();
    return pCaps != nullptr ? pCaps->vDriverVersion : 0;
}

// Points into the cached capabilities, so it is valid only until Close.
const char* COutWaveDevice::GetProductName()
{
    const WAVEOUTCAPSA* pCaps = GetCaps();
    return pCaps != nullptr ? pCaps->szPname : nullptr;
}

DWORD COutWaveDevice::GetFormats()
{
    const WAVEOUTCAPSA* pCaps = GetCaps();
    return pCaps != nullptr ? pCaps->dwFormats : 0;
}

WORD COutWaveDevice::GetChannels()
{
    const WAVEOUTCAPSA* pCaps = GetCaps();
    return pCaps != nullptr ? pCaps->wChannels : 0;
}

MMRESULT COutWaveDevice::Message(UINT uMsg, DWORD_PTR dw1, DWORD_PTR dw2)
{
    return waveOutMessage(m_hWaveOut, uMsg, dw1, dw2);
}

// The caller sets the wanted unit in time.wType and must read it back, as the driver may answer in
// another.
bool COutWaveDevice::GetPosition(MMTIME& time)
{
    return waveOutGetPosition(m_hWaveOut, &time, sizeof(MMTIME)) == MMSYSERR_NOERROR;
}

bool COutWaveDevice::PrepareHeader(WAVEHDR* pHeader)
{
    return waveOutPrepareHeader(m_hWaveOut, pHeader, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
}

bool COutWaveDevice::UnprepareHeader(WAVEHDR* pHeader)
{
    return waveOutUnprepareHeader(m_hWaveOut, pHeader, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
}

// pszText must have room for ERROR_TEXT_SIZE characters.
bool COutWaveDevice::GetErrorText(MMRESULT nCode, char* pszText)
{
    return waveOutGetErrorTextA(nCode, pszText, ERROR_TEXT_SIZE) == MMSYSERR_NOERROR;
}

void COutWaveDevice::OnMessage(UINT uMsg, DWORD_PTR dwParam1, DWORD_PTR)
{
    switch (uMsg) {
    case WOM_OPEN: OnOpen(); break;
    case WOM_CLOSE: OnClose(); break;
    case WOM_DONE: OnDone(reinterpret_cast<WAVEHDR*>(dwParam1)); break;
    default: break;
    }
}

bool COutWaveDevice::WriteHeader(WAVEHDR* pHeader)
{
    return waveOutWrite(m_hWaveOut, pHeader, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
}

void COutWaveDevice::WaveOutProc(HWAVEOUT, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1, DWORD_PTR dwParam2)
{
    reinterpret_cast<COutWaveDevice*>(dwInstance)->OnMessage(uMsg, dwParam1, dwParam2);
}

CVstOutWaveDevice::~CVstOutWaveDevice()
{
    Close();
    m_pWriter.reset();
}

bool CVstOutWaveDevice::Open(const WAVEFORMATEX& format, UINT uDeviceId, LPWAVEOUTPROC pCallback, DWORD_PTR dwInstance,
                             DWORD dwFlags)
{
    if (!COutWaveDevice::Open(format, uDeviceId, pCallback, dwInstance, dwFlags))
        return false;
    // Comes after the base Open, because the buffer size follows from the format stored there.
    if (!AllocateBuffers()) {
        Close();
        return false;
    }
    return true;
}

bool CVstOutWaveDevice::Close()
{
    FinishWriter();
    // Buffers still queued come back first: their memory goes below.
    if (m_hWaveOut != nullptr)
        waveOutReset(m_hWaveOut);
    const bool bClosed = COutWaveDevice::Close();
    FreeBuffers();
    return bClosed;
}

// A tenth of a second in frames, rounded up, then a fifth of its bytes: at 44100 Hz and 4 bytes a
// frame, 4410 * 4 / 5 = 3528 bytes, or 20 ms.
int CVstOutWaveDevice::GetBufferBytes() const
{
    if (!m_pFormat)
        return 0;
    return static_cast<int>((m_pFormat->nSamplesPerSec + 9) / 10 * m_pFormat->nBlockAlign / 5);
}

bool CVstOutWaveDevice::AllocateBuffers()
{
    FreeBuffers();
    const int nBytes = GetBufferBytes();
    try {
        for (int i = 0; i < BUFFER_COUNT; ++i) {
            auto pBuffer = std::make_unique<Buffer>();
            pBuffer->data.assign(static_cast<size_t>(nBytes), 0);
            pBuffer->header.lpData = pBuffer->data.data();
            pBuffer->header.dwBufferLength = static_cast<DWORD>(nBytes);
            // Taken before the move; the header lies inside the heap block, so its address stays
            // valid and OnDone can look the buffer up by it.
            const WAVEHDR* pKey = &pBuffer->header;
            m_buffers.emplace(pKey, std::move(pBuffer));
        }
    } catch (const std::bad_alloc&) {
        FreeBuffers();
        return false;
    }
    return true;
}

void CVstOutWaveDevice::FreeBuffers()
{
    m_buffers.clear();
}

// Does not mark the buffer; WriteBlock does so before queueing it.
CVstOutWaveDevice::Buffer* CVstOutWaveDevice::FindFree()
{
    for (auto& [pKey, pBuffer] : m_buffers) {
        if (!pBuffer->bInUse.load())
            return pBuffer.get();
    }
    return nullptr;
}

int CVstOutWaveDevice::GetBuffersInUse() const
{
    int nCount = 0;
    for (const auto& [pKey, pBuffer] : m_buffers)
        nCount += pBuffer->bInUse.load() ? 1 : 0;
    return nCount;
}

// The halved difference of absolute values clamps x to -1..1 without a branch. 1 and 2 both give
// 32767, -1 gives -32768, and 0 gives -0.5, which the cast cuts to 0.
int CVstOutWaveDevice::ToSample(float x)
{
    return static_cast<int>((std::fabs(x + 1.0f) - std::fabs(x - 1.0f)) * 0.5 * 32767.505859375 - 0.5);
}

void CVstOutWaveDevice::FillChunk(Buffer& buffer, const float* pLeft, const float* pRight, int nFrames) const
{
    const int nAlign = m_pFormat->nBlockAlign;
    const int nSampleBytes = m_pFormat->wBitsPerSample / 8;
    const int nLength = static_cast<int>(buffer.data.size());
    const float* channels[2] = {pLeft, pRight};
    for (int i = 0; i < nFrames; ++i) {
        for (int j = 0; j < 2 && j < m_pFormat->nChannels; ++j) {
            // Channels interleave: at 16 bits stereo, the right sample of frame 3 lies at 3 * 4 +
            // 1 * 2 = 14.
            const int nOffset = i * nAlign + j * nSampleBytes;
            if (i * nAlign > nLength)
                continue;
            const int s = ToSample(channels[j][i]);
            if (m_pFormat->wBitsPerSample == 8 && nOffset < nLength) {
                // 8-bit PCM is unsigned around 128: -32768 becomes 0 and 32767 becomes 255.
                buffer.data[static_cast<size_t>(nOffset)] = static_cast<char>(s / 256 + 128);
            } else if (m_pFormat->wBitsPerSample == 16 && nOffset + 1 < nLength) {
                buffer.data[static_cast<size_t>(nOffset)] = static_cast<char>(s & 0xFF);
                buffer.data[static_cast<size_t>(nOffset) + 1] = static_cast<char>((s >> 8) & 0xFF);
            }
        }
    }
}

bool CVstOutWaveDevice::WriteBlock(const float* pLeft, const float* pRight, int nFrames)
{
    if (!m_pFormat || m_buffers.empty())
        return false;
    // With ten buffers, 44109 / 10 / 5 = 882 frames, which is 3528 bytes at 4 bytes a frame; a
    // block of 1000 frames goes out as 882 and 118.
    const int nChunkFrames = (GetBufferCount() + 44099) / GetBufferCount() / 5;
    // A NaN counts as sound, as anything but an exact zero does.
    const bool bRecord = !(pLeft[0] == 0.0f);
    for (int nDone = 0; nDone < nFrames;) {
        const int nFramesNow = std::min(nChunkFrames, nFrames - nDone);
        Buffer* pBuffer = FindFree();
        // With every buffer still queued, the rest of the block is dropped rather than waited for.
        if (pBuffer == nullptr)
            return false;
        FillChunk(*pBuffer, pLeft + nDone, pRight + nDone, nFramesNow);
        // Set before the write: OnDone can run on another thread as soon as the buffer is queued,
        // and a later store would undo its release.
        pBuffer->bInUse = true;
        const DWORD nBytes = static_cast<DWORD>(nFramesNow * m_pFormat->nBlockAlign);
        // Keeps a short last chunk from playing old data behind it: 118 frames set 472 bytes.
        pBuffer->header.dwBufferLength = nBytes;
        pBuffer->header.dwBytesRecorded = nBytes;
        // Counted before the lock is tried, so that the continue below skips the chunk instead of
        // repeating it.
        nDone += nFramesNow;
        if (!m_lock.Acquire(LOCK_WAIT)) {
            // Not played: the buffer goes back at once rather than staying
            // in use for ever.
            pBuffer->bInUse = false;
            continue;
        }
        if (m_pWriter && bRecord)
            m_pWriter->WriteChunk(pBuffer->data.data(), static_cast<int>(nBytes));
        const bool bWritten = PrepareHeader(&pBuffer->header) && WriteHeader(&pBuffer->header);
        if (!bWritten) {
            pBuffer->bInUse = false;
            m_lock.Release();
            return false;
        }
        m_lock.Release();
    }
    return true;
}

void CVstOutWaveDevice::OnDone(WAVEHDR* pHeader)
{
    const auto it = m_buffers.find(pHeader);
    if (m_lock.Acquire(DONE_LOCK_WAIT)) {
        UnprepareHeader(pHeader);
        m_lock.Release();
    }
    // The buffer is released even when the lock was not had in time, or the pool would shrink. The
    // flag is cleared last, since WriteBlock may refill the buffer from then on.
    pHeader->dwFlags |= WHDR_DONE;
    if (it != m_buffers.end())
        it->second->bInUse = false;
}

// Returns the writer it replaced, marked finished, or null if there was none; a null argument just
// removes the current one. If the lock cannot be taken, the given writer comes back and the old
// one stays.
std::unique_ptr<CWaveFileWriter> CVstOutWaveDevice::InstallWriter(std::unique_ptr<CWaveFileWriter> pWriter)
{
    // Set up before the lock is taken, so that playback does not wait for it.
    if (pWriter) {
        pWriter->CreateBuffers(WRITER_BUFFER_COUNT, GetBufferBytes());
        if (m_pFormat)
            pWriter->SetFormat(m_pFormat->nChannels, m_pFormat->nSamplesPerSec, m_pFormat->wBitsPerSample);
        else
            pWriter->SetFormat(0, 0, 0);
    }
    if (!m_lock.Acquire(LOCK_WAIT))
        return pWriter;
    if (m_pWriter)
        m_pWriter->MarkFinished();
    std::swap(m_pWriter, pWriter);
    m_lock.Release();
    return pWriter;
}

// Marks the writer but leaves it installed, until InstallWriter replaces it or the device is
// destroyed.
void CVstOutWaveDevice::FinishWriter()
{
    if (m_lock.Acquire(LOCK_WAIT)) {
        if (m_pWriter)
            m_pWriter->MarkFinished();
        m_lock.Release();
    }
}

} // namespace tv
