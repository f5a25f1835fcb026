/*
 * Checks that a CWndTimer delivers its ticks to the window's OnTimer through the Qt event loop.
 * The window collects the ids it receives, and a helper pumps events until enough have come or a
 * limit passes. Fire only queues a tick, so nothing arrives until events are processed.
 */
#include "Mac/MacMFC/Threads/WndTimer.h"
#include "Mac/MacMFC/Wnd.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <vector>

namespace tv {
namespace {

using namespace std::chrono_literals;

class CTickedWnd : public CWnd {
public:
    void OnTimer(UINT_PTR nIDEvent) override { ids.push_back(nIDEvent); }
    std::vector<UINT_PTR> ids;
};

// Runs the event loop until the condition holds or the time is up.
template <class Condition>
void ProcessTimerEventsUntil(Condition done, std::chrono::milliseconds limit)
{
    // A steady clock keeps the limit right even if the system time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool g_timerProcCalled = false;
void TimerProc(HWND, UINT, UINT_PTR, DWORD)
{
    g_timerProcCalled = true;
}

TEST(WndTimer, TicksReachOnTimerWithTheIdAndNotTheProcedure)
{
    CTickedWnd wnd;
    CWndTimer timer(&wnd, 42);
    ASSERT_TRUE(timer.SetTimer(5, &TimerProc));
    ProcessTimerEventsUntil([&] { return wnd.ids.size() >= 3; }, 10s);
    ASSERT_GE(wnd.ids.size(), 3u);
    // The number of ticks may exceed three, so the expected vector takes its length from the
    // result.
    EXPECT_EQ(wnd.ids, std::vector<UINT_PTR>(wnd.ids.size(), 42));
    EXPECT_FALSE(g_timerProcCalled);
}

TEST(WndTimer, TickRunsFromTheEventLoopNotInsideFire)
{
    CTickedWnd wnd;
    CWndTimer timer(&wnd, 7);
    timer.Fire();
    EXPECT_TRUE(wnd.ids.empty());
    ProcessTimerEventsUntil([&] { return !wnd.ids.empty(); }, 10s);
    EXPECT_EQ(wnd.ids, std::vector<UINT_PTR>{7});
}

TEST(WndTimer, QueuedTickOfADestroyedTimerIsDropped)
{
    CTickedWnd wnd;
    auto pTimer = std::make_unique<CWndTimer>(&wnd, 1);
    pTimer->Fire();
    // Destroyed between queuing and delivery, the one moment this test is about.
    pTimer.reset();
    // The condition never holds, so the full 50 ms pass and a late tick would be noticed.
    ProcessTimerEventsUntil([] { return false; }, 50ms);
    EXPECT_TRUE(wnd.ids.empty());
}

TEST(WndTimer, StoppedTimerTicksNoMore)
{
    CTickedWnd wnd;
    CWndTimer timer(&wnd, 3);
    ASSERT_TRUE(timer.Start(1));
    EXPECT_EQ(timer.Stop(), TRUE);
    ProcessTimerEventsUntil([] { return false; }, 50ms);
    EXPECT_TRUE(wnd.ids.empty());
}

} // namespace
} // namespace tv
