#pragma once
// The engine that plays a VST instrument chain: MIDI messages are queued
// with their engine time; every 20 ms a multimedia-timer tick posts a
// render job to the worker thread, which hands the queued messages to the
// plug-ins as VST events, runs the chain over the block and writes the
// result to the wave device.
//
// Threads: the timer posts jobs under the job lock (1 s deadline, a busy
// worker drops the job); the worker renders under each plug-in's buffer
// lock; any thread queues messages under the queue lock. The plug-in list
// is fixed while the engine runs.

#include "MIDI/NativeSounds/VstInterface.h"
#include "MIDI/NativeSounds/WaveDevice.h"

#include "Mac/MacMFC/Threads/SyncObject.h"
#include "Mac/MacMFC/Threads/TimedLock.h"
#include "Mac/MacMFC/WinApi/TimeFunctions.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tv {

class CVstHost;
class CVstPlayerEngine;
class CVstPluginState;

class CPlayerEngineTimer {
public:
    explicit CPlayerEngineTimer(CVstPlayerEngine& engine) : m_engine(engine) {}
    virtual ~CPlayerEngineTimer();

    // Posts a job once more than the period has passed since the last.
    virtual void Tick();

    bool ReadCaps();
    bool Start(UINT uPeriod);
    bool Stop();
    UINT GetPeriod() const { return m_uPeriod; }

private:
    static void TimerProc(UINT_PTR uTimerId, UINT uMsg, UINT_PTR dwUser, UINT_PTR dw1, UINT_PTR dw2);

    CVstPlayerEngine& m_engine;
    UINT_PTR m_uTimerId = 0;
    TIMECAPS m_caps{};
    UINT m_uPeriod = 0;
    bool m_bPeriodBegun = false;
    DWORD m_dwCarry = 0;
    DWORD m_dwLastJob = 0;
    UINT m_uResolution = 0;
};

class CVstPlayerWorker {
public:
    explicit CVstPlayerWorker(CVstPlayerEngine& engine) : m_engine(engine) {}
    ~CVstPlayerWorker();

    bool Start();
    // Asks the thread to end and joins it.
    bool Stop();
    // Dropped (false) when the worker is busy or the job lock cannot be
    // taken within 1 s.
    bool PostJob(const float* const* ppBuffers, int nFrames, DWORD dwStart, int nChannels);

    static constexpr std::chrono::milliseconds JOB_LOCK_WAIT{1000};

private:
    void Run();

    CVstPlayerEngine& m_engine;
    std::atomic<bool> m_bStop{false};
    struct Job {
        const float* const* ppBuffers = nullptr;
        int nFrames = 0;
        DWORD dwStart = 0;
        int nChannels = 0;
    } m_job;
    bool m_bJobPending = false;
    bool m_bBusy = false;
    std::mutex m_workMutex;
    std::condition_variable m_work;
    std::thread m_thread;
    CTimedLock m_jobLock;
};

class CVstPlayerEngine {
public:
    CVstPlayerEngine();
    ~CVstPlayerEngine();
    CVstPlayerEngine(const CVstPlayerEngine&) = delete;
    CVstPlayerEngine& operator=(const CVstPlayerEngine&) = delete;

    // Takes the plug-in list, allocates the buffers, opens the wave device
    // and starts the worker; any failure stops the engine again.
    bool Start(CVstHost* pHost, const std::vector<CVstPluginState*>& plugins);
    bool Stop();
    // The timer runs from device open to close; jobs are rendered only
    // while it does.
    bool StartTimer();
    bool StopTimer();
    // Queues a message with the engine time; false when the queue is full.
    bool QueueEvent(DWORD dwWord);
    bool QueueEvent(DWORD dwWord, DWORD dwTime);
    // The worker's job: the plug-in chain over one block, played.
    void RenderJob(const float* const* ppBuffers, int nFrames, int nChannels, DWORD dwStart);

    bool IsRunning() const { return m_bRunning.load(); }
    // Running without the timer, for rendering blocks by hand.
    void SetRunning(bool bRunning) { m_bRunning = bRunning; }
    VstTimeInfo* GetTimeInfo() { return &m_timeInfo; }
    CVstOutWaveDevice& GetWaveDevice() { return *m_pWaveDevice; }
    const float* const* GetSilentBuffers() const { return m_silent; }
    const float* GetOutput(int nChannel) const { return m_output[nChannel].get(); }

    static constexpr int QUEUE_VALUES = 2000;
    static constexpr int SILENT_FLOATS = 44100;
    static constexpr int OUTPUT_FLOATS = 32000;
    static constexpr int MAX_FRAMES = 4410;
    static constexpr UINT DEFAULT_PERIOD = 10;

private:
    friend class CPlayerEngineTimer;

    void ResetTimeInfo();
    void UpdateTimeInfo();
    std::unique_ptr<char[]> BuildEvents(int nValues, int nFrames, DWORD dwStart) const;
    void ProcessPlugin(CVstPluginState& state, float* const* ppInputs, int nFrames, int nChannels,
                       const VstEvents* pEvents);

    CVstHost* m_pHost = nullptr;
    std::vector<CVstPluginState*> m_plugins;
    std::atomic<bool> m_bRunning{false};
    CVstPlayerWorker m_worker;
    CCriticalSection m_queueLock;
    CPlayerEngineTimer m_timer;
    VstTimeInfo m_timeInfo{};
    std::vector<DWORD> m_queue;
    std::unique_ptr<float[]> m_silentBlocks[2];
    const float* m_silent[2] = {nullptr, nullptr};
    std::unique_ptr<float[]> m_output[2];
    std::unique_ptr<float[]> m_scratch;
    std::unique_ptr<CVstOutWaveDevice> m_pWaveDevice;
};

} // namespace tv
