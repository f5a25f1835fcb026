// How evenly playback keeps time through the real timer. Records due every
// 7 ms play for 30 s (--seconds=N to change) into a capture device that
// stamps each send on the steady clock, with the engine idle and with
// another thread holding the engine lock 2 ms in every 20, at tick periods
// of 10 ms and 1 ms. Per case:
//   jitter_*  the tick's wake-up against the timer's grid (µs);
//   late_*    each record's send time minus its due time (ms);
//   skipped   turns that found the engine lock held, of all turns;
//   cpu_pct   the timer thread's CPU time over the run's wall time.

#include "Playback/CaptureMidiDevices.h"
#include "TimingSupport.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

namespace tv {
namespace {

using playback_test::CaptureMidiDevices;
using Clock = std::chrono::steady_clock;
using timing::Mean;
using timing::Percentile;

constexpr int32_t RECORD_SPACING_MS = 7;
constexpr DWORD SLOT_MASK = 0x2;
int g_nSeconds = 30;

// What the measured tick writes on the timer thread; read after the timer
// is gone.
struct TickLog {
    std::vector<Clock::time_point> wakes;
    std::vector<Clock::time_point> returns;
    long nSkipped = 0;
    clockid_t cpuClock{};
    // Set once cpuClock holds the timer thread's CPU clock.
    std::atomic<bool> bHaveCpuClock{false};
};
TickLog* g_pTickLog = nullptr;

// The engine's tick with a stopwatch round it. It tries the lock itself,
// as the tick does, so that a skipped turn is seen.
void MeasuredTick(UINT_PTR uTimerID, UINT uMsg, UINT_PTR dwUser, UINT_PTR dw1, UINT_PTR dw2)
{
    TickLog& log = *g_pTickLog;
    log.wakes.push_back(Clock::now());
    if (!log.bHaveCpuClock && pthread_getcpuclockid(pthread_self(), &log.cpuClock) == 0)
        log.bHaveCpuClock = true;
    if (tv::TryLockMidiEngine()) {
        tv::Timer16Tick(uTimerID, uMsg, dwUser, dw1, dw2);
        tv::UnlockMidiEngine();
    } else {
        ++log.nSkipped;
    }
    log.returns.push_back(Clock::now());
}

// Clears the pending flags as the playback window does.
class DrainingWindow : public tv::IEngineNotificationWindow {
public:
    explicit DrainingWindow(tv::HCIRCBUF16 hBuffer) : m_hBuffer(hBuffer) { tv::RegisterPlaybackWindow(this); }
    ~DrainingWindow() { tv::UnregisterPlaybackWindow(this); }
    LRESULT OnPeriodMsg(WPARAM, LPARAM) override
    {
        tv::SetPending_WM_PERIOD16(m_hBuffer, 0);
        return 0;
    }
    LRESULT OnTakenEventMsg(WPARAM, LPARAM) override
    {
        tv::SetPending_WM_TAKENEVENT16(m_hBuffer, 0);
        return 0;
    }
    LRESULT OnBufferEmptyMsg(WPARAM, LPARAM) override { return 0; }
    LRESULT OnInputEventMsg(WPARAM, LPARAM) override { return 0; }

private:
    tv::HCIRCBUF16 m_hBuffer;
};

// Each wake against the deadline the timer waited for: deadlines step by
// the period from the first wake and skip the ones already passed when a
// turn returned, as the timer does; the grid's phase is that of the
// earliest wake.
std::vector<double> WakeJitterMicroseconds(const TickLog& log, DWORD dwPeriod)
{
    std::vector<double> offsets;
    if (log.wakes.empty())
        return offsets;
    const Clock::duration period = std::chrono::milliseconds(dwPeriod);
    Clock::time_point deadline = log.wakes[0];
    for (size_t i = 0; i < log.wakes.size(); ++i) {
        if (i > 0) {
            deadline += period;
            if (deadline <= log.returns[i - 1])
                deadline += ((log.returns[i - 1] - deadline) / period + 1) * period;
        }
        offsets.push_back(std::chrono::duration<double, std::micro>(log.wakes[i] - deadline).count());
    }
    const double dEarliest = *std::min_element(offsets.begin(), offsets.end());
    for (double& offset : offsets)
        offset -= dEarliest;
    return offsets;
}

// Holds the engine lock 2 ms at the start of every 20 ms.
void HoldLockPeriodically(const std::atomic<bool>& bStop)
{
    Clock::time_point next = Clock::now();
    while (!bStop) {
        next += std::chrono::milliseconds(20);
        tv::LockMidiEngine();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        tv::UnlockMidiEngine();
        std::this_thread::sleep_until(next);
    }
}

void BM_EngineTiming(benchmark::State& state, DWORD dwPeriod, bool bLockHeld)
{
    for (auto _ : state) {
        CaptureMidiDevices devices(1);
        devices.bCountOnly = true;
        devices.bStampSends = true;
        const int32_t nRecords = g_nSeconds * 1000 / RECORD_SPACING_MS;
        devices.stamps.reserve(static_cast<size_t>(nRecords) + 16);
        TickLog log;
        const size_t nTurns = static_cast<size_t>(g_nSeconds + 5) * 1000 / dwPeriod;
        log.wakes.reserve(nTurns);
        log.returns.reserve(nTurns);
        g_pTickLog = &log;
        tv::EngineState().clock.lpTickProc = MeasuredTick;

        // One tick per ms, so that a record's tick is its due time.
        tv::MidiMessage16(tv::MakeValueCommand(tv::ENGINE_TICKS_PER_SECOND, 1000 << 8), 0);
        const tv::HCIRCBUF16 hBuffer = tv::AllocCircularBuffer16(4 * static_cast<DWORD>(nRecords + 16));
        for (int32_t i = 0; i < nRecords; ++i) {
            const tv::EngineEventRecord record{RECORD_SPACING_MS * i, tv::MakeShortMessage(1, 0x90, 1 + i % 120, 100),
                                               0, nullptr, nullptr};
            tv::PutEvent16(hBuffer, &record);
        }
        DrainingWindow window(hBuffer);
        std::atomic<bool> bStop{false};
        std::thread holder;
        if (bLockHeld)
            holder = std::thread(HoldLockPeriodically, std::cref(bStop));

        const Clock::time_point start = Clock::now();
        tv::StartTimer16(dwPeriod, 0, 0, 0, 0, nullptr, hBuffer, 0, SLOT_MASK);
        int32_t nOrigin;
        {
            tv::CMidiEngineLockTurn lock;
            nOrigin = tv::EngineState().clock.nOrigin;
        }
        const Clock::time_point end = start + std::chrono::seconds(g_nSeconds + 2);
        for (bool bDone = false; !bDone && Clock::now() < end;) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            tv::CMidiEngineLockTurn lock;
            bDone = static_cast<int32_t>(devices.stamps.size()) >= nRecords;
        }
        timespec cpu{};
        if (log.bHaveCpuClock)
            clock_gettime(log.cpuClock, &cpu);
        const double dWallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        tv::StopTimer16();
        bStop = true;
        if (holder.joinable())
            holder.join();
        QCoreApplication::processEvents();

        // Due times on the steady clock: the engine time started at the
        // first record, origin ms of the wrapping tick count.
        const int64_t nOriginMs = timing::EngineOriginOnSteadyClock(nOrigin);
        std::vector<double> lateness;
        for (size_t i = 0; i < devices.stamps.size(); ++i) {
            const double dSentMs =
                std::chrono::duration<double, std::milli>(devices.stamps[i].when.time_since_epoch()).count();
            lateness.push_back(dSentMs - static_cast<double>(nOriginMs + RECORD_SPACING_MS * static_cast<int64_t>(i)));
        }
        const std::vector<double> jitter = WakeJitterMicroseconds(log, dwPeriod);
        state.counters["records"] = static_cast<double>(devices.stamps.size());
        state.counters["jitter_mean_us"] = Mean(jitter);
        state.counters["jitter_p99_us"] = Percentile(jitter, 0.99);
        state.counters["jitter_max_us"] = timing::Max(jitter);
        state.counters["late_mean_ms"] = Mean(lateness);
        state.counters["late_p99_ms"] = Percentile(lateness, 0.99);
        state.counters["late_max_ms"] = timing::Max(lateness);
        state.counters["turns"] = static_cast<double>(log.wakes.size());
        state.counters["skipped"] = static_cast<double>(log.nSkipped);
        state.counters["cpu_pct"] =
            100.0 * (static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9) / dWallSeconds;
        tv::FreeCircularBuffer16(hBuffer);
        g_pTickLog = nullptr;
    }
}

} // namespace
} // namespace tv

// The engine is started as the program starts it, so that the tick's lock
// exists; a Qt application carries the notifications to the window.
int main(int argc, char** argv)
{
    qputenv("TV_NOT_IMPLEMENTED", "ignore");
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            tv::g_nSeconds = std::max(1, std::atoi(argv[i] + 10));
        else
            arguments.push_back(argv[i]);
    }
    int nArguments = static_cast<int>(arguments.size());
    QCoreApplication app(nArguments, arguments.data());
    if (!tv::InitMidiEngine(nullptr))
        return 1;
    for (tv::DWORD dwPeriod : {10u, 1u}) {
        for (bool bLockHeld : {false, true}) {
            const std::string name = "engine_timing/period:" + std::to_string(dwPeriod) + "ms/"
                                   + (bLockHeld ? "lock_held_2_of_20ms" : "idle");
            benchmark::RegisterBenchmark(name.c_str(), tv::BM_EngineTiming, dwPeriod, bLockHeld)
                ->Iterations(1)
                ->UseRealTime()
                ->Unit(benchmark::kSecond);
        }
    }
    benchmark::Initialize(&nArguments, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
