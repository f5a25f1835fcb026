/*
 * Checks the timing functions against std::chrono::steady_clock. GetTickCount follows that clock
 * directly, while timeGetTime counts from its own first call. The waiting tests set a firm lower
 * limit and a generous upper one, since a busy machine may wake a thread late. The rest covers the
 * multimedia timer calls, which answer fixed values.
 */
#include "Mac/MacMFC/WinApi/TimeFunctions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace tv {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

DWORD SteadyMilliseconds()
{
    // The cast keeps the low 32 bits, so the count starts again at 0 after about 49.7 days.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

TEST(TimeFunctions, SleepWaitsAtLeastTheTime)
{
    for (DWORD ms : {0u, 1u, 30u}) {
        const auto start = Clock::now();
        Sleep(ms);
        const auto elapsed = Clock::now() - start;
        EXPECT_GE(elapsed, std::chrono::milliseconds(ms));
        EXPECT_LT(elapsed, std::chrono::milliseconds(ms) + 2s);
    }
}

TEST(TimeFunctions, TickCountIsTheSteadyClockInMilliseconds)
{
    // The tick count is read between two readings of the clock, so it must lie within them
    // whatever the delay.
    const DWORD before = SteadyMilliseconds();
    const DWORD ticks = GetTickCount();
    const DWORD after = SteadyMilliseconds();
    EXPECT_GE(ticks, before);
    EXPECT_LE(ticks, after);

    DWORD previous = GetTickCount();
    for (int i = 0; i < 1000; ++i) {
        const DWORD now = GetTickCount();
        ASSERT_GE(now, previous);
        previous = now;
    }
    const DWORD start = GetTickCount();
    Sleep(30);
    // The unsigned difference stays right across the wrap: from 0xFFFFFFF0 to 0x10 it is 32.
    EXPECT_GE(GetTickCount() - start, 30u);
}

TEST(TimeFunctions, TimeGetTimeCountsFromItsFirstCall)
{
    const DWORD first = timeGetTime();
    // The origin is the first call in the process: far below the steady
    // clock's own count, which starts at boot.
    EXPECT_LT(first, GetTickCount());
    Sleep(20);
    const DWORD later = timeGetTime();
    EXPECT_GE(later - first, 20u);
    EXPECT_LT(later - first, 10000u);
}

TEST(TimeFunctions, DevCapsReportTenMillisecondsAndTheNotImplementedLine)
{
    const char* old = std::getenv("TV_NOT_IMPLEMENTED");
    const std::string saved = old ? old : "";
    unsetenv("TV_NOT_IMPLEMENTED");

    // Start values that differ from the answers show that the good call writes both fields and
    // that the refused ones below write neither.
    TIMECAPS caps{1, 2};
    testing::internal::CaptureStderr();
    EXPECT_EQ(timeGetDevCaps(&caps, sizeof(caps)), TIMERR_NOERROR);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(caps.wPeriodMin, 10u);
    EXPECT_EQ(caps.wPeriodMax, 0xFFFFFFFFu);
    EXPECT_EQ(report.rfind("NOT_IMPLEMENTED_WARN: Audio Time at ", 0), 0u) << report;

    setenv("TV_NOT_IMPLEMENTED", "ignore", 1);
    testing::internal::CaptureStderr();
    TIMECAPS small{1, 2};
    EXPECT_EQ(timeGetDevCaps(nullptr, sizeof(TIMECAPS)), TIMERR_NOCANDO);
    // A size of one UINT is too small for the two fields of TIMECAPS, so the call fails before
    // writing.
    EXPECT_EQ(timeGetDevCaps(&small, sizeof(UINT)), TIMERR_NOCANDO);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(small.wPeriodMin, 1u);
    EXPECT_EQ(small.wPeriodMax, 2u);

    if (old)
        setenv("TV_NOT_IMPLEMENTED", saved.c_str(), 1);
    else
        unsetenv("TV_NOT_IMPLEMENTED");
}

TEST(TimeFunctions, TimerPeriodRequestsAlwaysSucceed)
{
    EXPECT_EQ(timeBeginPeriod(10), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(10), TIMERR_NOERROR);
}

} // namespace
} // namespace tv
