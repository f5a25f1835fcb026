/*
 * Puts a counting semaphore and a recursive lock behind one Lock/Unlock interface. The semaphore
 * counts units in use, not units free, and its waiters sleep until that count is below the
 * maximum. The critical section forwards to a recursive mutex, so the thread that locked it must
 * unlock it, once per successful lock.
 */
#include "Mac/MacMFC/Threads/SyncObject.h"

#include <algorithm>
#include <chrono>
#include <climits>

namespace tv {

IMPLEMENT_DYNAMIC(CSyncObject, CObject)
IMPLEMENT_DYNAMIC(CSemaphore, CSyncObject)
IMPLEMENT_DYNAMIC(CCriticalSection, CSyncObject)

CSyncObject::~CSyncObject() = default;

BOOL CSyncObject::Lock(DWORD)
{
    return FALSE;
}

BOOL CSyncObject::Unlock(LONG, LONG*)
{
    return TRUE;
}

CSemaphore::CSemaphore(LONG lInitialCount, LONG lMaxCount)
    : m_nMaximum(lMaxCount)
{
    // Subtracted in 64 bits so that extreme counts cannot overflow. Initial 2 of maximum 5 gives 3
    // in use, so two more Locks pass at once.
    const int64_t inUse = int64_t{lMaxCount} - lInitialCount;
    m_nInUse = static_cast<int>(std::clamp<int64_t>(inUse, 0, std::max<LONG>(lMaxCount, 0)));
}

CSemaphore::~CSemaphore() = default;

BOOL CSemaphore::Lock(DWORD)
{
    std::unique_lock lock(m_mutex);
    m_released.wait(lock, [this] { return m_nInUse < m_nMaximum; });
    ++m_nInUse;
    return TRUE;
}

BOOL CSemaphore::Unlock(LONG lCount, LONG* lpPrevCount)
{
    // Notified under the lock: a waiter that wakes may destroy the semaphore
    // at once, as a job does after its last worker's release.
    std::lock_guard lock(m_mutex);
    if (lpPrevCount)
        *lpPrevCount = m_nInUse;
    m_nInUse = static_cast<int>(std::clamp<int64_t>(int64_t{m_nInUse} - lCount, 0, INT_MAX));
    // One call may free several units, so every waiter rechecks the count.
    m_released.notify_all();
    return TRUE;
}

BOOL CSemaphore::Unlock()
{
    return Unlock(1, nullptr);
}

CCriticalSection::CCriticalSection() = default;

CCriticalSection::~CCriticalSection() = default;

BOOL CCriticalSection::Lock(DWORD)
{
    m_mutex.lock();
    return TRUE;
}

BOOL CCriticalSection::TryLock(DWORD dwTimeout)
{
    if (dwTimeout == 0)
        return m_mutex.try_lock();
    return m_mutex.try_lock_for(std::chrono::milliseconds(dwTimeout));
}

BOOL CCriticalSection::Unlock(LONG, LONG*)
{
    return TRUE;
}

BOOL CCriticalSection::Unlock()
{
    m_mutex.unlock();
    return TRUE;
}

} // namespace tv
