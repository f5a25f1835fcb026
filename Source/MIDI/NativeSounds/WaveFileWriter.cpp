/*
 * Collects PCM chunks from one thread and writes them to a WAVE file on another. Buffers circulate
 * between two queues: WriteChunk moves one from m_free to m_filled, and DrainBuffers takes it,
 * writes it and hands it back, so the pool does not grow while recording. CreateBuffers and
 * SetFormat have to come before the first chunk, since WriteChunk uses only buffers that exist and
 * Run writes nothing until a channel count is set. Both sizes in the header are known only at the
 * end and are patched in then.
 */
#include "MIDI/NativeSounds/WaveFileWriter.h"

#include "MIDI/NativeSounds/RecordedPlayback.h"

#include "Mac/MacMFC/ProgressInterface.h"

#include <QFile>

#include <array>
#include <cstring>
#include <thread>

namespace tv {

namespace {

constexpr UINT IDS_SAVING_PLAYBACK_AS_WAVE = 63067;
constexpr int PERMILLE = 1000;
// How long the drain waits for a chunk before it looks at the playback
// again.
constexpr std::chrono::milliseconds DRAIN_WAIT{10};

void PutWord(char* p, uint16_t nValue)
{
    p[0] = static_cast<char>(nValue & 0xFF);
    p[1] = static_cast<char>(nValue >> 8);
}

// Low byte first, as WAVE fields need whatever the host's own byte order is: 44100 (0xAC44)
// becomes 44 AC 00 00.
void PutLong(char* p, uint32_t nValue)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((nValue >> (8 * i)) & 0xFF);
}

// The header with the sizes as placeholders: 36 at offset 4, 0 at 40.
std::array<char, CWaveFileWriter::HEADER_BYTES> MakeHeader(uint16_t nChannels, uint32_t nSampleRate, uint16_t nBits)
{
    std::array<char, CWaveFileWriter::HEADER_BYTES> header{};
    std::memcpy(header.data(), "RIFF", 4);
    // 36 is what follows this field while there is no data: the 44 header bytes less the first 8.
    PutLong(header.data() + 4, 36);
    std::memcpy(header.data() + 8, "WAVEfmt ", 8);
    PutLong(header.data() + 16, 16);
    PutWord(header.data() + 20, 1);
    PutWord(header.data() + 22, nChannels);
    PutLong(header.data() + 24, nSampleRate);
    // Bytes per second: 16 bits, 2 channels and 44100 Hz give 16 * 2 * 44100 / 8 = 176400. The
    // frame size after it is 16 * 2 / 8 = 4.
    PutLong(header.data() + 28, nBits * nChannels * nSampleRate / 8);
    PutWord(header.data() + 32, static_cast<uint16_t>(nBits * nChannels / 8));
    PutWord(header.data() + 34, nBits);
    std::memcpy(header.data() + 36, "data", 4);
    return header;
}

void WriteLongAt(QFile& file, qint64 nOffset, uint32_t nValue)
{
    std::array<char, 4> bytes{};
    PutLong(bytes.data(), nValue);
    // The seek leaves the file position just behind the patched field, so this is for use after
    // the last of the data.
    file.seek(nOffset);
    file.write(bytes.data(), bytes.size());
}

} // namespace

CWaveFileWriter::CWaveFileWriter(const CString& strPath) : m_strPath(strPath) {}

CWaveFileWriter::~CWaveFileWriter() = default;

void CWaveFileWriter::CreateBuffers(int nCount, int nSize)
{
    const std::lock_guard guard(m_lock);
    for (int i = 0; i < nCount; ++i) {
        auto pBuffer = std::make_unique<Buffer>();
        pBuffer->data.resize(static_cast<size_t>(std::max(nSize, 0)));
        m_free.push_back(std::move(pBuffer));
    }
}

void CWaveFileWriter::SetFormat(uint16_t nChannels, uint32_t nSampleRate, uint16_t nBitsPerSample)
{
    const std::lock_guard guard(m_lock);
    m_format = {nChannels, nSampleRate, nBitsPerSample};
}

void CWaveFileWriter::WriteChunk(const void* pBytes, int nLength)
{
    {
        // DrainBuffers writes to the file outside this lock, so a slow disk costs chunks here
        // instead of holding up the player.
        const std::lock_guard guard(m_lock);
        if (m_free.empty() || nLength < 0)
            return;
        std::unique_ptr<Buffer> pBuffer = std::move(m_free.front());
        m_free.pop_front();
        // The refused buffer goes to the back of the queue, which keeps the pool complete for
        // later, shorter chunks.
        if (pBuffer->data.size() < static_cast<size_t>(nLength)) {
            m_free.push_back(std::move(pBuffer));
            return;
        }
        std::memcpy(pBuffer->data.data(), pBytes, static_cast<size_t>(nLength));
        pBuffer->nLength = nLength;
        m_filled.push_back(std::move(pBuffer));
    }
    // Signalled after the lock is released, so that the woken drain can take it at once.
    m_filledSignal.notify_one();
}

void CWaveFileWriter::MarkFinished()
{
    {
        const std::lock_guard guard(m_lock);
        m_bFinished = true;
    }
    m_filledSignal.notify_one();
}

bool CWaveFileWriter::Prepare(CDocument* pDocument)
{
    CRecordedPlayback* pPlayback = GetRecordedPlayback();
    return pPlayback != nullptr && pPlayback->Start(pDocument);
}

bool CWaveFileWriter::Finish(CDocument* pDocument)
{
    if (CRecordedPlayback* pPlayback = GetRecordedPlayback())
        pPlayback->Stop(pDocument);
    return true;
}

void CWaveFileWriter::Run(CProgressInterface* pProgress)
{
    if (pProgress == nullptr)
        return;
    pProgress->SetStatusText(IDS_SAVING_PLAYBACK_AS_WAVE);
    pProgress->BeginSubRange(PERMILLE);
    QFile file(m_strPath.ToQString());
    // A Format with nChannels 0 stands for both failures, no file and no format, and the wait is
    // not entered without a file.
    const Format format = file.open(QIODevice::WriteOnly | QIODevice::Truncate) ? WaitForFormat(pProgress) : Format{};
    if (format.nChannels == 0) {
        // The task fails: no file, or no format to write it in.
        if (file.isOpen()) {
            file.close();
            file.remove();
        }
        pProgress->Cancel();
        pProgress->EndSubRange();
        return;
    }
    const auto header = MakeHeader(format.nChannels, format.nSampleRate, format.nBitsPerSample);
    file.write(header.data(), header.size());
    m_nDataSize = 0;
    DrainBuffers(file, pProgress);
    const std::vector<char> silence(TRAILING_SILENCE_BYTES, 0);
    file.write(silence.data(), static_cast<qint64>(silence.size()));
    m_nDataSize += TRAILING_SILENCE_BYTES;
    // With 1000 recorded bytes the data size is 1000 + 91728 = 92728, and the field at offset 4
    // gets 92764.
    WriteLongAt(file, 4, m_nDataSize + 36);
    WriteLongAt(file, 40, m_nDataSize);
    file.close();
    pProgress->EndSubRange();
    if (pProgress->IsCancelled())
        file.remove();
}

CWaveFileWriter::Format CWaveFileWriter::WaitForFormat(CProgressInterface* pProgress) const
{
    const auto deadline = std::chrono::steady_clock::now() + FORMAT_WAIT;
    for (;;) {
        {
            const std::lock_guard guard(m_lock);
            if (m_format.nChannels != 0)
                return m_format;
        }
        if (pProgress->IsCancelled() || std::chrono::steady_clock::now() >= deadline)
            return {};
        // The guard's scope has ended before the sleep, so SetFormat can get the lock between two
        // polls.
        std::this_thread::sleep_for(FORMAT_POLL);
    }
}

// The inner loop runs while chunks keep coming and ends on an empty wait or a cancel; the outer
// one then tests whether the recording is over. The finished flag is also set here once the
// playback has stopped, so the end does not depend on a call of MarkFinished.
void CWaveFileWriter::DrainBuffers(QFile& file, CProgressInterface* pProgress)
{
    const CRecordedPlayback* pPlayback = GetRecordedPlayback();
    const long long nTotal = pPlayback != nullptr ? pPlayback->GetTotalTicks() : 1;
    int nReported = 0;
    for (;;) {
        {
            const std::lock_guard guard(m_lock);
            // The flag alone is not enough: chunks queued before it was set still have to reach
            // the file.
            if (m_bFinished && m_filled.empty())
                return;
        }
        if (pProgress->IsCancelled())
            return;
        for (;;) {
            std::unique_ptr<Buffer> pBuffer = TakeFilled(DRAIN_WAIT);
            const bool bTaken = pBuffer != nullptr;
            if (bTaken) {
                file.write(pBuffer->data.data(), pBuffer->nLength);
                m_nDataSize += static_cast<uint32_t>(pBuffer->nLength);
                ReturnFree(std::move(pBuffer));
            }
            if (pPlayback != nullptr) {
                // In thousandths of the whole: tick 4800 of 9600 gives step 500. The step is
                // passed on only when it changes, not for each chunk.
                const int nPermille = static_cast<int>(pPlayback->GetPlayTick() * PERMILLE / nTotal);
                if (nPermille != nReported) {
                    nReported = nPermille;
                    pProgress->SetStep(nPermille);
                }
            }
            if (pPlayback == nullptr || !pPlayback->IsPlaying()) {
                const std::lock_guard guard(m_lock);
                m_bFinished = true;
            }
            if (!bTaken || pProgress->IsCancelled())
                break;
        }
    }
}

std::unique_ptr<CWaveFileWriter::Buffer> CWaveFileWriter::TakeFilled(std::chrono::milliseconds wait)
{
    std::unique_lock guard(m_lock);
    // Once finished there is nothing to wait for, so the rest of the queue drains without pauses.
    // A wait that ends with the queue still empty gives null, and the outer loop of DrainBuffers
    // tries again.
    if (m_filled.empty() && !m_bFinished)
        m_filledSignal.wait_for(guard, wait);
    if (m_filled.empty())
        return nullptr;
    std::unique_ptr<Buffer> pBuffer = std::move(m_filled.front());
    m_filled.pop_front();
    return pBuffer;
}

void CWaveFileWriter::ReturnFree(std::unique_ptr<Buffer> pBuffer)
{
    const std::lock_guard guard(m_lock);
    m_free.push_back(std::move(pBuffer));
}

} // namespace tv
