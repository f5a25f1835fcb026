#pragma once
// A lock that is taken with a deadline and may be released by another
// thread than the one that took it: a state (free or held) under a mutex,
// with a condition that waiters sleep on.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tv {

class CTimedLock {
public:
    // True when the lock was taken before the time-out passed.
    bool Acquire(std::chrono::milliseconds timeout);
    void Release();

private:
    std::mutex m_mutex;
    std::condition_variable m_freed;
    int m_nState = 0;   // 0 free, -1 held
};

} // namespace tv
