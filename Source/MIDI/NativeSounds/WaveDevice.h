#pragma once
// Wave output devices over the waveOut functions. COutWaveDevice wraps one
// waveOut handle; CVstOutWaveDevice adds what the VST player engine needs:
// a pool of ten PCM buffers filled from float blocks, the return of played
// buffers from the waveOut callback thread, and a WAVE writer that gets a
// copy of everything played while an audio export runs.
//
// Blocks are written by the engine's worker, played buffers come back on
// the waveOut thread and writers are installed from the export's thread:
// the buffer flags, header preparation and the writer pointer are kept
// under one timed lock, which the callback waits for 1 ms at most.

#include "Mac/MacMFC/Threads/TimedLock.h"
#include "Mac/MacMFC/WinApi/WaveOut.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace tv {

class CWaveFileWriter;

class CWaveDevice {
public:
    CWaveDevice() = default;
    virtual ~CWaveDevice();
    CWaveDevice(const CWaveDevice&) = delete;
    CWaveDevice& operator=(const CWaveDevice&) = delete;

    virtual UINT GetDeviceCount() = 0;
    virtual bool Open(const WAVEFORMATEX& format, UINT uDeviceId, LPWAVEOUTPROC pCallback, DWORD_PTR dwInstance,
                      DWORD dwFlags) = 0;
    virtual bool Close() = 0;
    virtual bool Reset() = 0;
    virtual int GetDeviceId() = 0;
    virtual WORD GetManufacturerId() = 0;
    virtual WORD GetProductId() = 0;
    virtual UINT GetDriverVersion() = 0;
    virtual const char* GetProductName() = 0;
    virtual DWORD GetFormats() = 0;
    virtual WORD GetChannels() = 0;
    virtual MMRESULT Message(UINT uMsg, DWORD_PTR dw1, DWORD_PTR dw2) = 0;
    virtual bool GetPosition(MMTIME& time) = 0;
    virtual bool PrepareHeader(WAVEHDR* pHeader) = 0;
    virtual bool UnprepareHeader(WAVEHDR* pHeader) = 0;
    virtual bool GetErrorText(MMRESULT nCode, char* pszText) = 0;
    virtual void OnMessage(UINT uMsg, DWORD_PTR dwParam1, DWORD_PTR dwParam2) = 0;
    virtual void OnOpen() {}
    virtual void OnClose() {}
    virtual void OnDone(WAVEHDR*) {}

    // The open device's format; null while closed.
    const WAVEFORMATEX* GetFormat() const { return m_pFormat.get(); }

protected:
    std::unique_ptr<WAVEFORMATEX> m_pFormat;
};

class COutWaveDevice : public CWaveDevice {
public:
    ~COutWaveDevice() override;

    UINT GetDeviceCount() override;
    // Only the callback-function mode opens; without a callback the
    // device's own passes the messages to OnMessage.
    bool Open(const WAVEFORMATEX& format, UINT uDeviceId, LPWAVEOUTPROC pCallback, DWORD_PTR dwInstance,
              DWORD dwFlags) override;
    bool Close() override;
    bool Reset() override;
    int GetDeviceId() override;
    WORD GetManufacturerId() override;
    WORD GetProductId() override;
    UINT GetDriverVersion() override;
    const char* GetProductName() override;
    DWORD GetFormats() override;
    WORD GetChannels() override;
    MMRESULT Message(UINT uMsg, DWORD_PTR dw1, DWORD_PTR dw2) override;
    bool GetPosition(MMTIME& time) override;
    bool PrepareHeader(WAVEHDR* pHeader) override;
    bool UnprepareHeader(WAVEHDR* pHeader) override;
    // Fills a buffer of ERROR_TEXT_SIZE bytes.
    bool GetErrorText(MMRESULT nCode, char* pszText) override;
    void OnMessage(UINT uMsg, DWORD_PTR dwParam1, DWORD_PTR dwParam2) override;

    bool WriteHeader(WAVEHDR* pHeader);

    static constexpr UINT ERROR_TEXT_SIZE = 256;

protected:
    HWAVEOUT m_hWaveOut = nullptr;

private:
    static void WaveOutProc(HWAVEOUT hwo, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1, DWORD_PTR dwParam2);
    const WAVEOUTCAPSA* GetCaps();

    std::unique_ptr<WAVEOUTCAPSA> m_pCaps;
};

class CVstOutWaveDevice : public COutWaveDevice {
public:
    // Finishes and deletes an installed writer.
    ~CVstOutWaveDevice() override;

    // The base's open, then the buffers.
    bool Open(const WAVEFORMATEX& format, UINT uDeviceId, LPWAVEOUTPROC pCallback, DWORD_PTR dwInstance,
              DWORD dwFlags) override;
    // Finishes an installed writer, closes and frees the buffers.
    bool Close() override;
    // Unprepares the played buffer and marks it free, even when the lock
    // cannot be taken within 1 ms.
    void OnDone(WAVEHDR* pHeader) override;

    // Converts the two channels to PCM and plays them in chunks of one
    // buffer; false when no buffer is free or a chunk cannot be written.
    bool WriteBlock(const float* pLeft, const float* pRight, int nFrames);
    // Gives the writer its pool and the format, finishes the one installed
    // before and installs it (null: none); answers the one replaced, or the
    // given one back when the lock could not be taken.
    std::unique_ptr<CWaveFileWriter> InstallWriter(std::unique_ptr<CWaveFileWriter> pWriter);
    CWaveFileWriter* GetWriter() const { return m_pWriter.get(); }
    int GetBuffersInUse() const;
    int GetBufferCount() const { return static_cast<int>(m_buffers.size()); }

    // The 16-bit sample of a float sample: clamped to -1..1 and scaled.
    static int ToSample(float x);

    static constexpr int BUFFER_COUNT = 10;
    static constexpr int WRITER_BUFFER_COUNT = 100;
    static constexpr std::chrono::milliseconds LOCK_WAIT{1000};
    static constexpr std::chrono::milliseconds DONE_LOCK_WAIT{1};

private:
    struct Buffer {
        WAVEHDR header{};
        std::vector<char> data;
        std::atomic<bool> bInUse{false};
    };

    int GetBufferBytes() const;
    bool AllocateBuffers();
    void FreeBuffers();
    Buffer* FindFree();
    void FillChunk(Buffer& buffer, const float* pLeft, const float* pRight, int nFrames) const;
    void FinishWriter();

    // Keyed by the header's address, as the callback hands it back.
    std::map<const WAVEHDR*, std::unique_ptr<Buffer>> m_buffers;
    CTimedLock m_lock;
    std::unique_ptr<CWaveFileWriter> m_pWriter;
};

} // namespace tv
