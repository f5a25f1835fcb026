/*
 * Turns queued MIDI messages into blocks of sound. The timer fires more often than the block
 * period, and Tick posts a job once enough time has built up; the worker thread then calls
 * RenderJob, which takes the queued messages, runs the plug-ins one after another, each on the
 * output of the one before, and writes the last output to the wave device. Start must succeed
 * before StartTimer, as it reads the timer limits and allocates the buffers, and RenderJob does
 * nothing until the running flag is set. Stop joins the worker before it frees what a job uses.
 */
#include "MIDI/NativeSounds/VstPlayerEngine.h"

#include "MIDI/NativeSounds/VstHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tv {

namespace {

// Holds a CCriticalSection for a scope.
class CSectionGuard {
public:
    explicit CSectionGuard(CCriticalSection& section) : m_section(section) { m_section.Lock(); }
    ~CSectionGuard() { m_section.Unlock(); }
    // A copy would unlock the section a second time.
    CSectionGuard(const CSectionGuard&) = delete;
    CSectionGuard& operator=(const CSectionGuard&) = delete;

private:
    CCriticalSection& m_section;
};

constexpr int SAMPLES_PER_MS = 44;
// Milliseconds shared out over the wave buffers by StartTimer: ten buffers give a period of 20.
constexpr int BUFFER_PERIOD_TOTAL = 200;

} // namespace

// The timer event holds this object's raw address, so it is killed before the object goes.
CPlayerEngineTimer::~CPlayerEngineTimer()
{
    Stop();
}

bool CPlayerEngineTimer::ReadCaps()
{
    return timeGetDevCaps(&m_caps, sizeof(m_caps)) == TIMERR_NOERROR;
}

// Needs ReadCaps first. The event fires at about a tenth of the period and Tick decides when a job
// is due: with a period of 20 and a device minimum of 1, it fires every 2 ms.
bool CPlayerEngineTimer::Start(UINT uPeriod)
{
    if (uPeriod < m_caps.wPeriodMin)
        return false;
    m_uResolution = std::max(uPeriod / 10, m_caps.wPeriodMin);
    if (timeBeginPeriod(uPeriod) != TIMERR_NOERROR)
        return false;
    m_bPeriodBegun = true;
    // Tick's state is set before the event exists, since the first tick can come on another thread
    // before timeSetEvent returns.
    m_uPeriod = uPeriod;
    m_dwLastJob = timeGetTime();
    m_dwCarry = 0;
    m_uTimerId = timeSetEvent(m_uResolution, m_uResolution <= 1 ? 1 : m_uResolution / 2, TimerProc,
                              reinterpret_cast<UINT_PTR>(this), TIME_PERIODIC);
    if (m_uTimerId == 0) {
        Stop();
        return false;
    }
    return true;
}

bool CPlayerEngineTimer::Stop()
{
    bool bDone = true;
    if (m_uTimerId != 0) {
        bDone = timeKillEvent(m_uTimerId) == MMSYSERR_NOERROR;
        m_uTimerId = 0;
    }
    if (m_bPeriodBegun) {
        // timeEndPeriod needs the value timeBeginPeriod got; it stands left of bDone so that it
        // runs even when killing the event failed.
        bDone = timeEndPeriod(m_uPeriod) == TIMERR_NOERROR && bDone;
        m_bPeriodBegun = false;
    }
    return bDone;
}

void CPlayerEngineTimer::TimerProc(UINT_PTR, UINT, UINT_PTR dwUser, UINT_PTR, UINT_PTR)
{
    reinterpret_cast<CPlayerEngineTimer*>(dwUser)->Tick();
}

// Carries the overshoot over, so that late ticks do not slow the average rate. With a period of
// 20, a tick at 22 ms posts a job and carries 2; the next job is due 20 ms later, as 20 + 2 is
// again above 20. PostJob's answer is not used: a dropped job is not posted again.
void CPlayerEngineTimer::Tick()
{
    const DWORD dwNow = timeGetTime();
    DWORD dwElapsed = dwNow - m_dwLastJob;
    // True just when the last job's time lies above the present one, as after the 32-bit
    // millisecond clock wraps; time then counts from zero.
    if (dwElapsed > dwNow) {
        m_dwLastJob = 0;
        dwElapsed = dwNow;
    }
    if (dwElapsed + m_dwCarry <= m_uPeriod)
        return;
    m_dwCarry = dwElapsed + m_dwCarry - m_uPeriod;
    m_dwLastJob = dwNow;
    // In floating point: an integer period / 1000 would give no frames.
    const int nFrames = static_cast<int>(m_uPeriod / 1000.0 * CVstHost::SAMPLE_RATE);
    m_engine.m_worker.PostJob(m_engine.m_silent, nFrames, dwNow, 2);
}

CVstPlayerWorker::~CVstPlayerWorker()
{
    Stop();
}

bool CVstPlayerWorker::Start()
{
    // Clears what an earlier run left, such as a job posted after its thread ended, before the new
    // thread can see it.
    m_bStop = false;
    m_bBusy = false;
    m_bJobPending = false;
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool CVstPlayerWorker::Stop()
{
    if (!m_thread.joinable())
        return true;
    {
        // Set under the mutex, though atomic: otherwise the worker could test the flag, miss the
        // notification and then wait for ever.
        std::lock_guard guard(m_workMutex);
        m_bStop = true;
    }
    m_work.notify_all();
    m_thread.join();
    return true;
}

// The busy flag stays set from here until Run has rendered the job, so a second job is refused
// rather than queued. Only the buffer pointer is stored: the blocks must last until the job is
// done.
bool CVstPlayerWorker::PostJob(const float* const* ppBuffers, int nFrames, DWORD dwStart, int nChannels)
{
    if (!m_jobLock.Acquire(JOB_LOCK_WAIT))
        return false;
    const bool bBusy = m_bBusy;
    m_jobLock.Release();
    if (bBusy || !m_jobLock.Acquire(JOB_LOCK_WAIT))
        return false;
    m_bBusy = true;
    m_jobLock.Release();
    {
        // Kept pending under the work mutex, so that a job posted while
        // the worker is on its way back to waiting is not lost.
        std::lock_guard guard(m_workMutex);
        m_job = Job{ppBuffers, nFrames, dwStart, nChannels};
        m_bJobPending = true;
    }
    m_work.notify_all();
    return true;
}

void CVstPlayerWorker::Run()
{
    std::unique_lock guard(m_workMutex);
    while (!m_bStop) {
        m_work.wait(guard, [this] { return m_bStop || m_bJobPending; });
        if (m_bStop)
            break;
        // Copied, then rendered without the work mutex, so that posting and stopping do not block
        // on it for a whole render.
        const Job job = m_job;
        m_bJobPending = false;
        guard.unlock();
        m_engine.RenderJob(job.ppBuffers, job.nFrames, job.nChannels, job.dwStart);
        const bool bLocked = m_jobLock.Acquire(JOB_LOCK_WAIT);
        if (bLocked) {
            m_bBusy = false;
            m_jobLock.Release();
        }
        guard.lock();
        if (!bLocked)
            break;
    }
    m_bStop = false;
}

CVstPlayerEngine::CVstPlayerEngine()
    : m_worker(*this), m_timer(*this), m_pWaveDevice(std::make_unique<CVstOutWaveDevice>())
{
    ResetTimeInfo();
}

CVstPlayerEngine::~CVstPlayerEngine()
{
    Stop();
}

void CVstPlayerEngine::ResetTimeInfo()
{
    m_timeInfo = VstTimeInfo{};
    m_timeInfo.dSampleRate = CVstHost::SAMPLE_RATE;
    m_timeInfo.dTempo = 120.0;
    m_timeInfo.nTimeSigNumerator = 4;
    m_timeInfo.nTimeSigDenominator = 4;
    // 25 frames per second.
    m_timeInfo.nSmpteFrameRate = 1;
}

// Leaves the timer to StartTimer. Each failure goes through Stop, which copes with a half-made
// state.
bool CVstPlayerEngine::Start(CVstHost* pHost, const std::vector<CVstPluginState*>& plugins)
{
    m_pHost = pHost;
    if (std::find(plugins.begin(), plugins.end(), nullptr) != plugins.end()) {
        Stop();
        return false;
    }
    m_plugins = plugins;
    ResetTimeInfo();
    if (!m_timer.ReadCaps()) {
        Stop();
        return false;
    }
    try {
        m_queue.clear();
        // Room for a full queue, so that QueueEvent need not allocate while it holds the lock.
        m_queue.reserve(QUEUE_VALUES);
        for (int c = 0; c < 2; ++c) {
            m_silentBlocks[c] = std::make_unique<float[]>(SILENT_FLOATS);
            m_silent[c] = m_silentBlocks[c].get();
            m_output[c] = std::make_unique<float[]>(OUTPUT_FLOATS);
        }
        m_scratch = std::make_unique<float[]>(CVstAudioBuffers::BLOCK_FLOATS);
    } catch (const std::bad_alloc&) {
        Stop();
        return false;
    }
    // Stereo at 16 bits: 2 * 2 = 4 bytes a frame, and 44100 * 4 = 176400 bytes a second.
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    if (m_pWaveDevice->GetDeviceCount() < 1 ||
        !m_pWaveDevice->Open(format, WAVE_MAPPER, nullptr, 0, CALLBACK_FUNCTION) || !m_worker.Start()) {
        Stop();
        return false;
    }
    return true;
}

bool CVstPlayerEngine::Stop()
{
    const bool bWorker = m_worker.Stop();
    // Gives queued sound up to 20 * 50 ms = 1 s to play out, as closing the device cuts it off.
    for (int i = 0; i < 20 && m_pWaveDevice->GetBuffersInUse() > 0; ++i)
        Sleep(50);
    const bool bWave = m_pWaveDevice->Close();
    for (int c = 0; c < 2; ++c) {
        m_silentBlocks[c].reset();
        m_silent[c] = nullptr;
        m_output[c].reset();
    }
    m_scratch.reset();
    {
        CSectionGuard guard(m_queueLock);
        m_queue.clear();
    }
    const bool bTimer = StopTimer();
    m_plugins.clear();
    m_pHost = nullptr;
    return bWorker && bWave && bTimer;
}

bool CVstPlayerEngine::StartTimer()
{
    // Also true after SetRunning(true), in which case no timer is started.
    if (m_bRunning)
        return true;
    const int nBuffers = m_pWaveDevice->GetBufferCount();
    const UINT uPeriod = nBuffers > 0 ? static_cast<UINT>(BUFFER_PERIOD_TOTAL / nBuffers) : DEFAULT_PERIOD;
    if (!m_timer.Start(uPeriod))
        return false;
    m_bRunning = true;
    return true;
}

bool CVstPlayerEngine::StopTimer()
{
    // Cleared before the timer goes, so that a job not yet begun returns at once from RenderJob.
    m_bRunning = false;
    return m_timer.Stop();
}

bool CVstPlayerEngine::QueueEvent(DWORD dwWord)
{
    return QueueEvent(dwWord, timeGetTime());
}

// The queue holds pairs, word then time. The test lets the size grow from 1998 to 2000 and refuses
// at 2000, so 1000 messages fit.
bool CVstPlayerEngine::QueueEvent(DWORD dwWord, DWORD dwTime)
{
    CSectionGuard guard(m_queueLock);
    if (static_cast<int>(m_queue.size()) + 1 > QUEUE_VALUES - 1)
        return false;
    m_queue.push_back(dwWord);
    m_queue.push_back(dwTime);
    return true;
}

// At sample 66150 and 44100 Hz, 1.5 s have passed: at tempo 120 that is 3 quarter notes, and the
// half second left over gives 0.5 * 25 * 80 = 1000, counted in 80ths of a frame.
void CVstPlayerEngine::UpdateTimeInfo()
{
    const double dSeconds = m_timeInfo.dSamplePos / m_timeInfo.dSampleRate;
    m_timeInfo.dNanoSeconds = static_cast<double>(static_cast<int64_t>(timeGetTime()) * 1000000);
    m_timeInfo.dPpqPos = dSeconds * m_timeInfo.dTempo / 60.0;
    m_timeInfo.nSmpteOffset = static_cast<int>((dSeconds - std::floor(dSeconds)) * 25 * 80);
}

// The caller holds the queue lock. One allocation holds the pointer list and, behind it, the
// events it points to, so it must outlive their use by the plug-ins. For 3 events the head is 16 +
// 3 * 8 = 40 bytes and the events take 3 * 32 = 96.
std::unique_ptr<char[]> CVstPlayerEngine::BuildEvents(int nValues, int nFrames, DWORD dwStart) const
{
    const int nEvents = nValues / 2;
    const size_t nHead = offsetof(VstEvents, events) + sizeof(VstEvent*) * static_cast<size_t>(std::max(nEvents, 2));
    auto pBlock = std::make_unique<char[]>(nHead + sizeof(VstMidiEvent) * static_cast<size_t>(nEvents));
    auto* pEvents = reinterpret_cast<VstEvents*>(pBlock.get());
    auto* pMidi = reinterpret_cast<VstMidiEvent*>(pBlock.get() + nHead);
    pEvents->nEvents = nEvents;
    for (int i = 0; i < nEvents; ++i) {
        const DWORD dwWord = m_queue[static_cast<size_t>(2 * i)];
        const DWORD dwTime = m_queue[static_cast<size_t>(2 * i + 1)];
        VstMidiEvent& event = pMidi[i];
        event.nType = VST_EVENT_MIDI;
        event.nByteSize = sizeof(VstMidiEvent);
        // An event queued before the block starts wraps round and lands on
        // its last frame.
        uint32_t nDelta = (dwTime - dwStart) * SAMPLES_PER_MS;
        // With 882 frames, 5 ms into the block gives frame 220; 3 ms before it, the unsigned
        // product is 4294967164 and ends as frame 881.
        if (nDelta >= static_cast<uint32_t>(nFrames))
            nDelta = static_cast<uint32_t>(nFrames - 1);
        event.nDeltaFrames = static_cast<int32_t>(nDelta);
        event.nFlags = VST_MIDI_EVENT_REALTIME;
        // Lowest byte first: 0x00643C90 gives 0x90, 0x3C, 0x64, 0.
        for (int b = 0; b < 4; ++b)
            event.midiData[b] = static_cast<char>((dwWord >> (8 * b)) & 0xFF);
        pEvents->events[i] = reinterpret_cast<VstEvent*>(&event);
    }
    return pBlock;
}

void CVstPlayerEngine::RenderJob(const float* const* ppBuffers, int nFrames, int nChannels, DWORD dwStart)
{
    if (!m_bRunning || m_pHost == nullptr || nFrames <= 0)
        return;
    nFrames = std::min(nFrames, MAX_FRAMES);
    UpdateTimeInfo();
    int nValues = 0;
    std::unique_ptr<char[]> pEvents;
    {
        CSectionGuard guard(m_queueLock);
        // Just these values are erased after the chain has run, so messages queued meanwhile stay
        // for the next block.
        nValues = static_cast<int>(m_queue.size()) / 2 * 2;
        if (nValues > 0)
            pEvents = BuildEvents(nValues, nFrames, dwStart);
    }
    float* const* ppInputs = const_cast<float* const*>(ppBuffers);
    CVstPluginState* pLast = nullptr;
    for (CVstPluginState* pState : m_plugins) {
        if (pState->bBypass)
            continue;
        ProcessPlugin(*pState, ppInputs, nFrames, nChannels, reinterpret_cast<const VstEvents*>(pEvents.get()));
        ppInputs = pState->buffers.outputs.data();
        nChannels = std::min(nChannels, pState->buffers.nOutputSlots);
        pLast = pState;
    }
    pEvents.reset();
    {
        CSectionGuard guard(m_queueLock);
        m_queue.erase(m_queue.begin(), m_queue.begin() + nValues);
    }
    if (pLast != nullptr) {
        // Counts bypassed plug-ins too: with four in the list the gain is 0.5, however many of
        // them played.
        const float fGain = std::sqrt(1.0f / static_cast<float>(m_plugins.size()));
        CSectionGuard guard(pLast->buffers.lock);
        for (int c = 0; c < 2; ++c) {
            const float* pSource = c < pLast->buffers.nOutputSlots ? pLast->buffers.outputs[static_cast<size_t>(c)] : nullptr;
            for (int i = 0; i < nFrames; ++i)
                m_output[c][i] = pSource != nullptr ? fGain * pSource[i] : 0.0f;
        }
    } else {
        for (int c = 0; c < 2; ++c)
            std::fill_n(m_output[c].get(), nFrames, 0.0f);
    }
    m_pWaveDevice->WriteBlock(m_output[0].get(), m_output[1].get(), nFrames);
    m_timeInfo.nFlags &= ~1;
    // Moved on after the block, so that the time record holds the position of its first frame
    // while the plug-ins render.
    m_timeInfo.dSamplePos += nFrames;
}

void CVstPlayerEngine::ProcessPlugin(CVstPluginState& state, float* const* ppInputs, int nFrames, int nChannels,
                                     const VstEvents* pEvents)
{
    // The plug-in gets a list of its own: it may keep or change it.
    const int nEvents = pEvents != nullptr ? pEvents->nEvents : 0;
    const size_t nBytes = offsetof(VstEvents, events) + sizeof(VstEvent*) * static_cast<size_t>(std::max(nEvents, 2));
    auto pList = std::make_unique<char[]>(nBytes);
    auto* pOwnList = reinterpret_cast<VstEvents*>(pList.get());
    pOwnList->nEvents = nEvents;
    for (int i = 0; i < nEvents; ++i)
        pOwnList->events[i] = pEvents->events[i];

    CSectionGuard guard(state.buffers.lock);
    AEffect* pEffect = state.pEffect;
    if (pEffect == nullptr)
        return;
    // Sent before the audio call, even with no events, as the frame offsets count from the start
    // of the block rendered next.
    state.Dispatch(effProcessEvents, 0, 0, pOwnList, 0.0f);
    CVstAudioBuffers& buffers = state.buffers;
    for (int i = 0; i < buffers.nInputs; ++i)
        buffers.inputs[static_cast<size_t>(i)] = i < nChannels ? ppInputs[i] : m_scratch.get();
    // pProcess adds to its outputs, so they must start at zero; this also leaves silence when the
    // effect has no process function.
    for (int i = 0; i < pEffect->nOutputs; ++i)
        std::fill_n(buffers.outputs[static_cast<size_t>(i)], nFrames, 0.0f);
    VstProcessProc pProcess =
        (pEffect->nFlags & VST_FLAG_CAN_REPLACE) != 0 ? pEffect->pProcessReplacing : pEffect->pProcess;
    if (pProcess != nullptr)
        pProcess(pEffect, buffers.inputs.data(), buffers.outputs.data(), nFrames);
}

} // namespace tv
