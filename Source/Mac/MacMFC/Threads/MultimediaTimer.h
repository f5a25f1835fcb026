#pragma once
// The periodic multimedia timer: a thread of its own that calls a callback
// once per period, on a steady clock.

#include "Mac/MacMFC/Threads/MacThread.h"
#include "Mac/MacMFC/Threads/MacTimer.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tv {

// Called with (timer id, 0, user value, 0, 0) on the timer's thread.
using LPTIMECALLBACK = void (*)(UINT_PTR uTimerID, UINT uMsg, UINT_PTR dwUser, UINT_PTR dw1, UINT_PTR dw2);

constexpr UINT TIME_ONESHOT = 0;
constexpr UINT TIME_PERIODIC = 1;

class CMultimediaTimerThread;

// The timer id is the object's address. Stop or destroy a timer from another
// thread than its own: destroying it inside its callback is not allowed.
class CMultimediaTimer : public CMacTimer {
public:
    CMultimediaTimer();
    // Stops the timer and waits until a callback under way has returned.
    ~CMultimediaTimer() override;

    // Starts the timer thread; the first call comes one period after the
    // start. Only TIME_PERIODIC is accepted and the resolution is not used.
    // False for any other type, a period of 0, a timer started before, or a
    // thread that cannot be started.
    bool Start(UINT uPeriod, UINT uResolution, LPTIMECALLBACK lpTimeProc, UINT_PTR dwUser, UINT fuEvent);

    // The timer loop, run on the timer thread: after the delay, one call per
    // period until stopped. Deadlines lie on a fixed grid (start + delay +
    // k × period), so the callback's own running time does not shift later
    // calls; deadlines that already passed are skipped rather than made up.
    bool Run(UINT uDelay, UINT uPeriod);

    // Ends the loop, cutting its current wait short; TRUE.
    BOOL Stop() override;
    void Fire() override;

    UINT_PTR GetTimerId() const { return reinterpret_cast<UINT_PTR>(this); }
    UINT GetPeriod() const { return m_uPeriod; }

private:
    std::unique_ptr<CMultimediaTimerThread> m_pThread;
    LPTIMECALLBACK m_lpTimeProc = nullptr;
    UINT_PTR m_dwUser = 0;
    UINT m_uPeriod = 0;
    std::atomic<bool> m_bRunning{false};
    std::mutex m_waitMutex;
    std::condition_variable m_stopped;
};

class CMultimediaTimerThread : public CMacThread {
public:
    explicit CMultimediaTimerThread(CMultimediaTimer* pTimer);
    ~CMultimediaTimerThread() override;

    // The timer's loop with delay and period both the timer's period.
    void Run() override;

private:
    CMultimediaTimer* m_pTimer;
};

} // namespace tv
