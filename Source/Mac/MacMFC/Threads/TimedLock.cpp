/*
 * Passes one free-or-held state between threads: waiters sleep until Release frees it or their
 * time-out passes, and one is woken per release.
 */
#include "Mac/MacMFC/Threads/TimedLock.h"

namespace tv {

bool CTimedLock::Acquire(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(m_mutex);
    if (!m_freed.wait_for(guard, timeout, [this] { return m_nState == 0; }))
        return false;
    m_nState = -1;
    return true;
}

void CTimedLock::Release()
{
    {
        std::lock_guard guard(m_mutex);
        m_nState = 0;
    }
    m_freed.notify_one();
}

} // namespace tv
