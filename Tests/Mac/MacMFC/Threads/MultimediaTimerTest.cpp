/*
 * Checks the periodic timer through both its interfaces, the timeSetEvent and timeKillEvent
 * functions and the CMultimediaTimer class. The callbacks run on a timer thread and record what
 * they see, in a Ticks object passed as the user value or in g_lastUser. The test thread polls
 * that record with a time limit, stops the timer and then examines the ticks. A Ticks object must
 * outlive its timer, so it is declared first and destroyed last. Timing checks rely mainly on
 * lower bounds, which a busy machine cannot break.
 */
#include "Mac/MacMFC/Threads/MultimediaTimer.h"
#include "Mac/MacMFC/WinApi/TimeFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace tv {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the callback saw, shared with the timer thread.
struct Ticks {
    // Guards the four recorded members below. work and pStopInCallback are set before the timer
    // starts and then left alone, so the callback reads them without the lock.
    std::mutex mutex;
    std::vector<Clock::time_point> times;
    std::vector<UINT_PTR> ids;
    std::thread::id thread;
    bool argumentsAsSent = true;
    std::chrono::milliseconds work{0};   // time each callback spends
    CMultimediaTimer* pStopInCallback = nullptr;

    size_t Count()
    {
        std::lock_guard lock(mutex);
        return times.size();
    }
};

constexpr UINT_PTR kUser = 0x7FFFFFFF;

void RecordTick(UINT_PTR uTimerID, UINT uMsg, UINT_PTR dwUser, UINT_PTR dw1, UINT_PTR dw2)
{
    // dwUser carries the record; the fixed value is checked separately.
    auto* pTicks = reinterpret_cast<Ticks*>(dwUser);
    {
        // The lock ends with this block, before the sleep and the Stop call, so the test thread
        // can count ticks while the callback is still busy.
        std::lock_guard lock(pTicks->mutex);
        pTicks->times.push_back(Clock::now());
        pTicks->ids.push_back(uTimerID);
        pTicks->thread = std::this_thread::get_id();
        if (uMsg != 0 || dw1 != 0 || dw2 != 0)
            pTicks->argumentsAsSent = false;
    }
    if (pTicks->work > 0ms)
        std::this_thread::sleep_for(pTicks->work);
    if (pTicks->pStopInCallback)
        pTicks->pStopInCallback->Stop();
}

// Atomic because the timer thread writes it while the test thread polls it.
std::atomic<UINT_PTR> g_lastUser{0};
void RecordUser(UINT_PTR, UINT, UINT_PTR dwUser, UINT_PTR, UINT_PTR)
{
    g_lastUser = dwUser;
}

// Waits (bounded) until the callback has run n times.
bool WaitForTicks(Ticks& ticks, size_t n, std::chrono::milliseconds limit = 10s)
{
    const auto deadline = Clock::now() + limit;
    while (ticks.Count() < n && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    // Counts once more, so a tick that arrives just as the limit passes still succeeds.
    return ticks.Count() >= n;
}

TEST(MultimediaTimer, OnlyPeriodicTimersStart)
{
    struct Case {
        UINT period;
        UINT flags;
    };
    // The flags must match TIME_PERIODIC exactly: 0x101 contains that bit plus another and is
    // refused. A period of 0 is refused even with the right flags.
    const Case refused[] = {{10, TIME_ONESHOT}, {10, 2}, {10, 0x101}, {0, TIME_PERIODIC}};
    for (const Case& c : refused)
        EXPECT_EQ(timeSetEvent(c.period, 1, &RecordUser, 0, c.flags), 0u) << c.period << " " << c.flags;

    CMultimediaTimer timer;
    EXPECT_TRUE(timer.Start(1000, 1, &RecordUser, 0, TIME_PERIODIC));
    // A running timer refuses a second start.
    EXPECT_FALSE(timer.Start(1000, 1, &RecordUser, 0, TIME_PERIODIC));
}

TEST(MultimediaTimer, KillOfNullIsInvalidParameter)
{
    EXPECT_EQ(timeKillEvent(0), MMSYSERR_INVALPARAM);
}

TEST(MultimediaTimer, CallbackGetsTimerIdAndUserValueOnItsOwnThread)
{
    const UINT_PTR id = timeSetEvent(10, 1, &RecordUser, kUser, TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    const auto deadline = Clock::now() + 10s;
    while (g_lastUser != kUser && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_NOERROR);
    EXPECT_EQ(g_lastUser, kUser);

    Ticks ticks;
    CMultimediaTimer timer;
    ASSERT_TRUE(timer.Start(10, 0, &RecordTick, reinterpret_cast<UINT_PTR>(&ticks), TIME_PERIODIC));
    ASSERT_TRUE(WaitForTicks(ticks, 2));
    // Stopped before the lock is taken, so that a callback still under way is not kept waiting for
    // the mutex.
    timer.Stop();
    std::lock_guard lock(ticks.mutex);
    // The id of a timer object is its own address, both in the callback and from GetTimerId.
    EXPECT_EQ(ticks.ids[0], reinterpret_cast<UINT_PTR>(&timer));
    EXPECT_EQ(timer.GetTimerId(), reinterpret_cast<UINT_PTR>(&timer));
    EXPECT_TRUE(ticks.argumentsAsSent);
    EXPECT_NE(ticks.thread, std::this_thread::get_id());
}

TEST(MultimediaTimer, TicksOncePerPeriodAndNeverFaster)
{
    Ticks ticks;
    // Taken before the timer is created, and the elapsed time after the kill, so the measured span
    // covers the timer's whole life. At 204 ms, for example, at most 20 ticks are allowed.
    const auto start = Clock::now();
    const UINT_PTR id = timeSetEvent(10, 1, &RecordTick, reinterpret_cast<UINT_PTR>(&ticks), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(timeKillEvent(id), MMSYSERR_NOERROR);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);

    const size_t nTicks = ticks.Count();
    // The first tick comes one period after the start, later ones one period
    // apart: never more than elapsed / period. A loaded machine may miss some.
    EXPECT_LE(nTicks, static_cast<size_t>(elapsed.count() / 10));
    // About 20 ticks are due in 200 ms; asking for 5 leaves room for a loaded machine.
    EXPECT_GE(nTicks, 5u);
    // Stops the test here if there are no ticks, since times[0] is read next.
    ASSERT_GE(nTicks, 1u);
    EXPECT_GE(ticks.times[0] - start, 10ms);

    // No callback after the kill returned.
    std::this_thread::sleep_for(30ms);
    // The 30 ms pause spans three periods, so a timer still running would have added ticks.
    EXPECT_EQ(ticks.Count(), nTicks);
}

TEST(MultimediaTimer, FirstTickComesOnePeriodAfterStart)
{
    Ticks ticks;
    const auto start = Clock::now();
    CMultimediaTimer timer;
    ASSERT_TRUE(timer.Start(100, 1, &RecordTick, reinterpret_cast<UINT_PTR>(&ticks), TIME_PERIODIC));
    ASSERT_TRUE(WaitForTicks(ticks, 1));
    timer.Stop();
    std::lock_guard lock(ticks.mutex);
    EXPECT_GE(ticks.times[0] - start, 100ms);
}

TEST(MultimediaTimer, CallbackTimeDoesNotStretchThePeriod)
{
    // Each callback works 6 ms of a 20 ms period. Counting the period from
    // the callback's end would space the ticks 26 ms apart; deadlines on the
    // start's grid keep them 20 ms apart. The median shrugs off the odd
    // tick that a busy machine delays.
    Ticks ticks;
    ticks.work = 6ms;
    CMultimediaTimer timer;
    ASSERT_TRUE(timer.Start(20, 1, &RecordTick, reinterpret_cast<UINT_PTR>(&ticks), TIME_PERIODIC));
    // 16 ticks give at least 15 intervals for the median.
    ASSERT_TRUE(WaitForTicks(ticks, 16));
    timer.Stop();
    std::vector<Clock::duration> intervals;
    {
        std::lock_guard lock(ticks.mutex);
        for (size_t i = 1; i < ticks.times.size(); ++i)
            intervals.push_back(ticks.times[i] - ticks.times[i - 1]);
    }
    // Only the middle element needs its sorted place: with 15 intervals that is index 7, with
    // seven no larger before it and seven no smaller after it.
    std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
    const Clock::duration median = intervals[intervals.size() / 2];
    // 23 ms lies halfway between the 20 ms of a fixed grid and the 26 ms of a stretched period.
    // The lower bound leaves 1 ms for jitter.
    EXPECT_LT(median, 23ms);
    EXPECT_GE(median, 19ms);
}

TEST(MultimediaTimer, StopEndsTheWaitAtOnce)
{
    Ticks ticks;
    auto pTimer = std::make_unique<CMultimediaTimer>();
    // With a 2000 ms period stopped after about 20 ms, nearly two seconds of waiting remain.
    // Finishing within 1 s shows that Stop interrupts the wait, and no tick may have come.
    ASSERT_TRUE(pTimer->Start(2000, 1, &RecordTick, reinterpret_cast<UINT_PTR>(&ticks), TIME_PERIODIC));
    std::this_thread::sleep_for(20ms);
    const auto start = Clock::now();
    EXPECT_EQ(pTimer->Stop(), TRUE);
    // Destroying the timer after Stop is part of the measured time, so it must not wait out the
    // period either.
    pTimer.reset();
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_EQ(ticks.Count(), 0u);
}

TEST(MultimediaTimer, StopFromTheCallbackEndsTheLoop)
{
    Ticks ticks;
    CMultimediaTimer timer;
    // Makes the callback call Stop on the timer's own thread. A thread cannot join itself, so this
    // path cannot wait for the thread to end.
    ticks.pStopInCallback = &timer;
    ASSERT_TRUE(timer.Start(10, 1, &RecordTick, reinterpret_cast<UINT_PTR>(&ticks), TIME_PERIODIC));
    ASSERT_TRUE(WaitForTicks(ticks, 1));
    // Five periods pass; the count stays at 1 only if the first tick's Stop ended the loop.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(ticks.Count(), 1u);
}

} // namespace
} // namespace tv
