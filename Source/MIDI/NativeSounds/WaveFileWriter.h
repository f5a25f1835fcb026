#pragma once
// Audio export by recording a real playback: while the writer is installed
// in a wave output device, every chunk played is copied into its pool of
// buffers; Run drains the filled buffers into a 16-bit PCM WAVE file until
// the playback stops and nothing is left, then completes the header.
// Chunks come on the device's worker thread, Run on the progress thread;
// the pool, the finished flag and the format are shared under one lock,
// the file is the run's alone.

#include "MIDI/NativeSounds/AudioFileWriter.h"

#include "Mac/MacMFC/String.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class QFile;

namespace tv {

class CWaveFileWriter : public CAudioFileWriter {
public:
    explicit CWaveFileWriter(const CString& strPath);
    ~CWaveFileWriter() override;
    CWaveFileWriter(const CWaveFileWriter&) = delete;
    CWaveFileWriter& operator=(const CWaveFileWriter&) = delete;

    // The wave device, when it installs the writer.
    void CreateBuffers(int nCount, int nSize);
    void SetFormat(uint16_t nChannels, uint32_t nSampleRate, uint16_t nBitsPerSample);
    // The wave device's worker: copies the chunk into the first free
    // buffer; dropped when there is none or it is too small.
    void WriteChunk(const void* pBytes, int nLength);
    // No more chunks will come.
    void MarkFinished();

    // Start and stop the document's playback through the installed
    // recorded playback; Prepare is false without one.
    bool Prepare(CDocument* pDocument) override;
    bool Finish(CDocument* pDocument) override;
    // Writes the file. A format that does not come within FORMAT_WAIT, or a
    // file that cannot be made, cancels the task; a cancelled run leaves
    // no file.
    void Run(CProgressInterface* pProgress) override;

    // Silence appended after the recorded data, counted in its size.
    static constexpr int TRAILING_SILENCE_BYTES = 91728;
    static constexpr int HEADER_BYTES = 44;
    static constexpr std::chrono::milliseconds FORMAT_POLL{50};
    static constexpr std::chrono::seconds FORMAT_WAIT{10};

private:
    struct Buffer {
        std::vector<char> data;
        int nLength = 0;
    };
    struct Format {
        uint16_t nChannels = 0;
        uint32_t nSampleRate = 0;
        uint16_t nBitsPerSample = 0;
    };

    // Polls for the format until it comes, the wait runs out or the task
    // is cancelled; nChannels 0 when it did not come.
    Format WaitForFormat(CProgressInterface* pProgress) const;
    // Writes the filled buffers until the playback has stopped and none is
    // left, or a cancel.
    void DrainBuffers(QFile& file, CProgressInterface* pProgress);
    std::unique_ptr<Buffer> TakeFilled(std::chrono::milliseconds wait);
    void ReturnFree(std::unique_ptr<Buffer> pBuffer);

    CString m_strPath;
    mutable std::mutex m_lock;
    std::condition_variable m_filledSignal;
    std::deque<std::unique_ptr<Buffer>> m_free;
    std::deque<std::unique_ptr<Buffer>> m_filled;
    bool m_bFinished = false;
    Format m_format;
    uint32_t m_nDataSize = 0;
};

} // namespace tv
