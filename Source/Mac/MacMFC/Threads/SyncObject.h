#pragma once
// Synchronisation objects over the standard library's mutexes and condition
// variables.

#include "Mac/MacMFC/Object.h"

#include <condition_variable>
#include <mutex>

namespace tv {

class CSyncObject : public CObject {
    DECLARE_DYNAMIC(CSyncObject)
public:
    ~CSyncObject() override;

    // The time-out is in milliseconds, 0xFFFFFFFF (INFINITE) by default.
    // The base locks nothing: FALSE.
    virtual BOOL Lock(DWORD dwTimeout = 0xFFFFFFFF);
    // The base releases nothing: TRUE.
    virtual BOOL Unlock(LONG lCount, LONG* lpPrevCount = nullptr);
    virtual BOOL Unlock() = 0;
};

// Counting semaphore. Lock waits for a free unit without a time-out.
class CSemaphore : public CSyncObject {
    DECLARE_DYNAMIC(CSemaphore)
public:
    // The units in use start at maximum - initial, kept within 0..maximum.
    CSemaphore(LONG lInitialCount, LONG lMaxCount);
    ~CSemaphore() override;

    // Takes one unit, waiting as long as it takes (the time-out is not used);
    // TRUE.
    BOOL Lock(DWORD dwTimeout = 0xFFFFFFFF) override;
    // Returns lCount units (the count in use never drops below 0) and wakes
    // every waiter; *lpPrevCount gets the units in use before. TRUE.
    BOOL Unlock(LONG lCount, LONG* lpPrevCount = nullptr) override;
    BOOL Unlock() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    int m_nMaximum;
    int m_nInUse;
};

// Recursive lock. Lock waits without a time-out; TryLock serves callers that
// must not block (or block only for a while).
class CCriticalSection : public CSyncObject {
    DECLARE_DYNAMIC(CCriticalSection)
public:
    CCriticalSection();
    ~CCriticalSection() override;

    // Locks (the time-out is not used); TRUE.
    BOOL Lock(DWORD dwTimeout = 0xFFFFFFFF) override;
    // TRUE when the lock was taken within dwTimeout milliseconds (0: at once).
    BOOL TryLock(DWORD dwTimeout = 0);
    // Has no effect: TRUE.
    BOOL Unlock(LONG lCount, LONG* lpPrevCount = nullptr) override;
    // Releases one level of the lock; TRUE.
    BOOL Unlock() override;

private:
    std::recursive_timed_mutex m_mutex;
};

} // namespace tv
