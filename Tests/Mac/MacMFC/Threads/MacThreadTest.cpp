#include "Mac/MacMFC/Threads/MacThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <semaphore>
#include <thread>

namespace tv {
namespace {

using namespace std::chrono_literals;

// Every wait in these tests is bounded, so that a fault fails the test
// instead of hanging the run.
constexpr auto kLimit = 10s;

// Runs until released (or the limit passes), counting its runs.
class CGateThread : public CMacThread {
public:
    ~CGateThread() override
    {
        Release();
        Join();
    }

    void Run() override
    {
        runThread = std::this_thread::get_id();
        started.release();
        gate.try_acquire_for(kLimit);
        ++runs;
    }
    void Release() { gate.release(); }

    std::binary_semaphore started{0};
    std::binary_semaphore gate{0};
    std::atomic<int> runs{0};
    std::thread::id runThread;
};

// Outlive the thread object, so that they can be read after it is gone.
struct RunRecord {
    std::binary_semaphore started{0};
    std::atomic<bool> finished{false};
    std::thread::id thread;
};

class CSlowThread : public CMacThread {
public:
    explicit CSlowThread(RunRecord& record) : m_record(record) {}
    // Run uses this object's members, so the object waits for it before
    // they go.
    ~CSlowThread() override { Join(); }
    void Run() override
    {
        m_record.thread = std::this_thread::get_id();
        m_record.started.release();
        std::this_thread::sleep_for(50ms);
        m_record.finished = true;
    }

private:
    RunRecord& m_record;
};

TEST(MacThread, RunsOnItsOwnThreadAndTheDestructorJoins)
{
    RunRecord record;
    {
        CSlowThread thread(record);
        ASSERT_TRUE(thread.Start());
        ASSERT_TRUE(record.started.try_acquire_for(kLimit));
        // Run is under way and still sleeping: the destructor must wait.
    }
    EXPECT_TRUE(record.finished);
    EXPECT_NE(record.thread, std::this_thread::get_id());
}

TEST(MacThread, DerivedObjectJoiningItselfMayBeDestroyedRightAfterStart)
{
    RunRecord record;
    {
        CSlowThread thread(record);
        ASSERT_TRUE(thread.Start());
    }
    EXPECT_TRUE(record.finished);
}

TEST(MacThread, NeverStartedObjectIsDestroyedAtOnce)
{
    const auto start = std::chrono::steady_clock::now();
    {
        CGateThread thread;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(MacThread, StartIsRefusedWhileRunningAndAllowedAfterRunEnded)
{
    CGateThread thread;
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(thread.started.try_acquire_for(kLimit));
    EXPECT_NE(thread.runThread, std::this_thread::get_id());

    EXPECT_FALSE(thread.Start());

    thread.Release();
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (thread.runs < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(thread.runs, 1);

    // Run has returned; the thread may still be winding down, and Start
    // joins it before starting the next one.
    bool restarted = false;
    while (!(restarted = thread.Start()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(restarted);
    ASSERT_TRUE(thread.started.try_acquire_for(kLimit));
    thread.Release();
}

TEST(MacThread, RunMayDeleteItsOwnObject)
{
    std::promise<void> destroyed;
    struct CSelfDeletingThread : CMacThread {
        explicit CSelfDeletingThread(std::promise<void>& p) : destroyed(p) {}
        ~CSelfDeletingThread() override { destroyed.set_value(); }
        void Run() override { delete this; }
        std::promise<void>& destroyed;
    };
    auto* pThread = new CSelfDeletingThread(destroyed);
    ASSERT_TRUE(pThread->Start());
    EXPECT_EQ(destroyed.get_future().wait_for(kLimit), std::future_status::ready);
}

} // namespace
} // namespace tv
