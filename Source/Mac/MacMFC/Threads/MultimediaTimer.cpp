/*
 * Calls a callback periodically from a worker thread. Start stores the callback and launches the
 * thread, which loops in Run until Stop clears m_bRunning under m_waitMutex and wakes the wait.
 * Stop does not wait for a callback in progress; destroying the timer from another thread does, by
 * joining the worker.
 */
#include "Mac/MacMFC/Threads/MultimediaTimer.h"

#include <chrono>
#include <system_error>

namespace tv {

CMultimediaTimer::CMultimediaTimer() = default;

CMultimediaTimer::~CMultimediaTimer()
{
    Stop();
    m_pThread.reset();
}

bool CMultimediaTimer::Start(UINT uPeriod, UINT, LPTIMECALLBACK lpTimeProc, UINT_PTR dwUser, UINT fuEvent)
{
    // A zero period would spin a core without pause.
    if (fuEvent != TIME_PERIODIC || uPeriod == 0 || m_pThread)
        return false;
    m_lpTimeProc = lpTimeProc;
    m_dwUser = dwUser;
    m_uPeriod = uPeriod;
    // Set here rather than on the thread, so that a Stop right after Start
    // cannot be overwritten by a thread that starts late.
    m_bRunning = true;
    auto pThread = std::make_unique<CMultimediaTimerThread>(this);
    try {
        pThread->Start();
    } catch (const std::system_error&) {
        m_bRunning = false;
        m_lpTimeProc = nullptr;
        m_dwUser = 0;
        return false;
    }
    // Stored only after a successful start, so that a failed one leaves m_pThread empty and Start
    // can be tried again.
    m_pThread = std::move(pThread);
    return true;
}

bool CMultimediaTimer::Run(UINT uDelay, UINT uPeriod)
{
    using Clock = std::chrono::steady_clock;
    const Clock::duration period = std::chrono::milliseconds(uPeriod);
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(uDelay);
    std::unique_lock lock(m_waitMutex);
    for (;;) {
        if (m_stopped.wait_until(lock, deadline, [this] { return !m_bRunning; }))
            break;
        // Released during the callback, which may then call Stop although that locks the same
        // mutex.
        lock.unlock();
        Fire();
        lock.lock();
        deadline += period;
        const Clock::time_point now = Clock::now();
        // After a late tick the missed ones are skipped and the original rhythm is kept: with
        // period 10, deadline 100 and now 125, it adds (2 + 1) * 10 and waits for 130.
        if (deadline <= now && period > Clock::duration::zero())
            deadline += ((now - deadline) / period + 1) * period;
    }
    return true;
}

BOOL CMultimediaTimer::Stop()
{
    {
        std::lock_guard lock(m_waitMutex);
        m_bRunning = false;
    }
    m_stopped.notify_all();
    return TRUE;
}

void CMultimediaTimer::Fire()
{
    if (m_lpTimeProc)
        m_lpTimeProc(GetTimerId(), 0, m_dwUser, 0, 0);
}

CMultimediaTimerThread::CMultimediaTimerThread(CMultimediaTimer* pTimer)
    : m_pTimer(pTimer)
{
}

CMultimediaTimerThread::~CMultimediaTimerThread()
{
    Join();
}

void CMultimediaTimerThread::Run()
{
    m_pTimer->Run(m_pTimer->GetPeriod(), m_pTimer->GetPeriod());
}

} // namespace tv
