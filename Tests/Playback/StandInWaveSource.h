#pragma once
// Stands in for the wave output device and the playback it records: once
// started it plays 20 ms blocks of 16-bit stereo at 44100 Hz into the
// installed WAVE writer from a worker thread, as the device does (a block
// whose first left sample is 0 is not handed on), and publishes the play
// position and the playing flag.

#include "MIDI/NativeSounds/RecordedPlayback.h"
#include "MIDI/NativeSounds/WaveFileWriter.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace tv::playback_test {

class StandInWaveSource : public CRecordedPlayback {
public:
    static constexpr int RATE = 44100;
    static constexpr int BLOCK_FRAMES = RATE / 50;
    static constexpr int BLOCK_BYTES = BLOCK_FRAMES * 4;
    static constexpr int TICKS_PER_BLOCK = 20;

    // Blocks of a 440 Hz tone at the amplitude (0 plays silence).
    StandInWaveSource(int nBlocks, double dAmplitude) : m_nBlocks(nBlocks), m_dAmplitude(dAmplitude)
    {
        SetRecordedPlayback(this);
    }
    ~StandInWaveSource() override
    {
        Join();
        SetRecordedPlayback(nullptr);
    }
    StandInWaveSource(const StandInWaveSource&) = delete;
    StandInWaveSource& operator=(const StandInWaveSource&) = delete;

    // The device's installation: the pool and the format.
    void Install(CWaveFileWriter& writer)
    {
        writer.CreateBuffers(100, BLOCK_BYTES);
        writer.SetFormat(2, RATE, 16);
        m_pWriter = &writer;
    }
    // The ends published at the start: a play range without an end.
    void SetEnds(int nRangeEnd, int nPieceEnd)
    {
        m_nRangeEnd = nRangeEnd;
        m_nPieceEnd = nPieceEnd;
    }
    // Real time by default; 0 as fast as the writer drains.
    void SetBlockPause(std::chrono::milliseconds pause) { m_pause = pause; }

    bool Start(CDocument*) override
    {
        Join();
        PublishEnds(m_nRangeEnd, m_nPieceEnd);
        Publish(true, 0);
        m_bStop = false;
        m_thread = std::thread([this] { Play(); });
        return true;
    }
    void Stop(CDocument*) override
    {
        m_bStop = true;
        Join();
    }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    int EndTick() const { return m_nBlocks * TICKS_PER_BLOCK; }

private:
    void Play()
    {
        std::vector<int16_t> block(BLOCK_FRAMES * 2);
        long long nFrame = 0;
        for (int b = 0; b < m_nBlocks && !m_bStop; ++b) {
            for (int i = 0; i < BLOCK_FRAMES; ++i, ++nFrame) {
                const double dValue = m_dAmplitude * std::cos(2 * M_PI * 440.0 * static_cast<double>(nFrame) / RATE);
                block[2 * i] = block[2 * i + 1] = static_cast<int16_t>(std::lround(dValue * 32767));
            }
            if (m_pWriter != nullptr && block[0] != 0)
                m_pWriter->WriteChunk(block.data(), BLOCK_BYTES);
            Publish(true, (b + 1) * TICKS_PER_BLOCK);
            std::this_thread::sleep_for(m_pause);
        }
        Publish(false, EndTick());
    }

    int m_nBlocks;
    double m_dAmplitude;
    int m_nRangeEnd = 0;
    int m_nPieceEnd = 0;
    std::chrono::milliseconds m_pause{20};
    CWaveFileWriter* m_pWriter = nullptr;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

} // namespace tv::playback_test
