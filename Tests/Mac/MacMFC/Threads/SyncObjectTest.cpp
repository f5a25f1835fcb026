#include "Mac/MacMFC/Threads/SyncObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace tv {
namespace {

using namespace std::chrono_literals;

// A fault makes waiters hang; every wait here is bounded instead.
constexpr auto kSyncLimit = 10s;
// Long enough for a waiter that should block to have got through if it could.
constexpr auto kBlockedFor = 50ms;

// Threads waiting in Lock. On the way out, however the test ends, it frees
// every waiter still blocked, so that a failing test cannot hang the run.
class CWaiters {
public:
    explicit CWaiters(CSemaphore& semaphore) : m_semaphore(semaphore) {}
    ~CWaiters()
    {
        for (auto& waiter : m_waiters) {
            while (waiter.valid() && waiter.wait_for(0s) != std::future_status::ready) {
                m_semaphore.Unlock(1000);
                waiter.wait_for(1ms);
            }
        }
    }

    // Starts a thread that takes one unit (the callable runs afterwards).
    std::future<BOOL>& Add(DWORD dwTimeout = 0xFFFFFFFF, std::function<void()> then = {})
    {
        m_waiters.push_back(std::async(std::launch::async, [this, dwTimeout, then] {
            const BOOL bLocked = m_semaphore.Lock(dwTimeout);
            if (then)
                then();
            return bLocked;
        }));
        return m_waiters.back();
    }

private:
    CSemaphore& m_semaphore;
    std::deque<std::future<BOOL>> m_waiters;   // references stay valid
};

bool Blocked(std::future<BOOL>& waiter)
{
    return waiter.wait_for(kBlockedFor) == std::future_status::timeout;
}

bool Finishes(std::future<BOOL>& waiter)
{
    return waiter.wait_for(kSyncLimit) == std::future_status::ready;
}

LONG UnitsInUse(CSemaphore& semaphore)
{
    LONG nInUse = -1;
    semaphore.Unlock(0, &nInUse);
    return nInUse;
}

TEST(SyncObject, RuntimeClasses)
{
    CSemaphore semaphore(1, 1);
    CCriticalSection section;
    EXPECT_STREQ(semaphore.GetRuntimeClass()->m_lpszClassName, "CSemaphore");
    EXPECT_STREQ(section.GetRuntimeClass()->m_lpszClassName, "CCriticalSection");
    EXPECT_TRUE(semaphore.IsKindOf(RUNTIME_CLASS(CSyncObject)));
    EXPECT_TRUE(section.IsKindOf(RUNTIME_CLASS(CSyncObject)));
    EXPECT_FALSE(section.IsKindOf(RUNTIME_CLASS(CSemaphore)));
}

TEST(Semaphore, UnitsInUseAtConstruction)
{
    struct Case {
        LONG initial;
        LONG maximum;
        LONG inUse;
    };
    const Case cases[] = {
        {0, 2, 2}, {2, 2, 0}, {1, 3, 2},
        {-1, 2, 2},   // a negative initial count takes every unit
        {5, 2, 0},    // never more free units than the maximum
    };
    for (const Case& c : cases) {
        CSemaphore semaphore(c.initial, c.maximum);
        EXPECT_EQ(UnitsInUse(semaphore), c.inUse) << c.initial << ", " << c.maximum;
    }
}

TEST(Semaphore, FirstLockOfAnEmptySemaphoreWaitsForUnlock)
{
    CSemaphore semaphore(0, 2);
    CWaiters waiters(semaphore);
    auto& first = waiters.Add();
    EXPECT_TRUE(Blocked(first));
    EXPECT_EQ(semaphore.Unlock(), TRUE);
    ASSERT_TRUE(Finishes(first));
    EXPECT_EQ(first.get(), TRUE);
}

TEST(Semaphore, FullSemaphoreLetsMaximumThroughAndBlocksTheNext)
{
    CSemaphore semaphore(2, 2);
    CWaiters waiters(semaphore);
    ASSERT_TRUE(Finishes(waiters.Add()));
    ASSERT_TRUE(Finishes(waiters.Add()));
    auto& third = waiters.Add();
    EXPECT_TRUE(Blocked(third));
    semaphore.Unlock();
    EXPECT_TRUE(Finishes(third));
}

TEST(Semaphore, ZeroTimeOutStillWaits)
{
    CSemaphore semaphore(0, 1);
    CWaiters waiters(semaphore);
    auto& waiter = waiters.Add(0);
    EXPECT_TRUE(Blocked(waiter));
    semaphore.Unlock();
    ASSERT_TRUE(Finishes(waiter));
    EXPECT_EQ(waiter.get(), TRUE);
}

TEST(Semaphore, UnlockReportsUnitsInUseAndNeverGoesBelowZero)
{
    CSemaphore semaphore(0, 3);
    LONG nPrevious = -1;
    EXPECT_EQ(semaphore.Unlock(5, &nPrevious), TRUE);
    EXPECT_EQ(nPrevious, 3);
    EXPECT_EQ(UnitsInUse(semaphore), 0);

    // Exactly the three units are free again: three pass, the fourth waits.
    CWaiters waiters(semaphore);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Finishes(waiters.Add()));
    EXPECT_TRUE(Blocked(waiters.Add()));
}

TEST(Semaphore, EachReleaseLetsExactlyOneWaiterThrough)
{
    constexpr int kWaiters = 8;
    CSemaphore semaphore(0, kWaiters);
    std::atomic<int> nAcquired{0};
    CWaiters waiters(semaphore);
    std::vector<std::future<BOOL>*> started;
    for (int i = 0; i < kWaiters; ++i)
        started.push_back(&waiters.Add(0xFFFFFFFF, [&] { ++nAcquired; }));
    std::this_thread::sleep_for(kBlockedFor);
    EXPECT_EQ(nAcquired, 0);

    // The producer releases one unit at a time; a unit lets one waiter in.
    for (int i = 1; i <= kWaiters; ++i) {
        semaphore.Unlock();
        const auto deadline = std::chrono::steady_clock::now() + kSyncLimit;
        while (nAcquired < i && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(nAcquired, i);
    }
    for (std::future<BOOL>* pWaiter : started) {
        ASSERT_TRUE(Finishes(*pWaiter));
        EXPECT_EQ(pWaiter->get(), TRUE);
    }
    EXPECT_EQ(UnitsInUse(semaphore), kWaiters);
}

// Whether another thread could take the lock at this moment.
bool FreeForOtherThread(CCriticalSection& section, DWORD dwTimeout = 0)
{
    auto other = std::async(std::launch::async, [&section, dwTimeout] {
        const BOOL bTaken = section.TryLock(dwTimeout);
        if (bTaken)
            section.Unlock();
        return bTaken == TRUE;
    });
    return other.wait_for(kSyncLimit) == std::future_status::ready && other.get();
}

TEST(CriticalSection, RecursiveLockingHoldsUntilTheLastUnlock)
{
    CCriticalSection section;
    EXPECT_TRUE(FreeForOtherThread(section));
    EXPECT_EQ(section.Lock(), TRUE);
    EXPECT_EQ(section.Lock(0), TRUE);   // the time-out is not used
    EXPECT_EQ(section.TryLock(), TRUE);
    EXPECT_FALSE(FreeForOtherThread(section));

    EXPECT_EQ(section.Unlock(), TRUE);
    EXPECT_EQ(section.Unlock(), TRUE);
    EXPECT_FALSE(FreeForOtherThread(section));
    EXPECT_EQ(section.Unlock(), TRUE);
    EXPECT_TRUE(FreeForOtherThread(section));
}

TEST(CriticalSection, UnlockWithCountHasNoEffect)
{
    CCriticalSection section;
    section.Lock();
    LONG nPrevious = 77;
    EXPECT_EQ(section.Unlock(5, &nPrevious), TRUE);
    EXPECT_EQ(nPrevious, 77);
    EXPECT_FALSE(FreeForOtherThread(section));
    section.Unlock();
    EXPECT_TRUE(FreeForOtherThread(section));
}

TEST(CriticalSection, TimedTryLockWaitsAtMostItsTimeOut)
{
    CCriticalSection section;
    section.Lock();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(FreeForOtherThread(section, 30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);

    // Released while the other thread waits: it gets the lock.
    auto other = std::async(std::launch::async, [&section] {
        const BOOL bTaken = section.TryLock(10000);
        if (bTaken)
            section.Unlock();
        return bTaken;
    });
    std::this_thread::sleep_for(kBlockedFor);
    section.Unlock();
    ASSERT_EQ(other.wait_for(kSyncLimit), std::future_status::ready);
    EXPECT_EQ(other.get(), TRUE);
}

} // namespace
} // namespace tv
