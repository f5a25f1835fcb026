/*
 * Checks that work posted from other threads runs on the GUI thread, in order, and that its result
 * or exception reaches a waiting caller. The tests run on the GUI thread, so a posted task runs
 * only once they serve the event loop through ProcessEventsUntil. Tests that need a blocked caller
 * put it on a worker through RunOnWorker, which serves events meanwhile. State is shared by
 * shared_ptr where a thread may outlive the test body.
 */
#include "Mac/MacMFC/TaskEvent.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/Exception.h"
#include "../../TestWinApp.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tv {
namespace {

// Runs the body on a worker thread while the GUI thread serves events;
// false when it did not end in time (the worker is then left behind, so
// the body keeps what it uses in shared state).
bool RunOnWorker(std::function<void()> body)
{
    // Held by shared_ptr because a detached worker may still set it after this function has
    // returned.
    auto pDone = std::make_shared<std::atomic<bool>>(false);
    std::thread worker([body = std::move(body), pDone] {
        // An exception that leaves the body would end the process through std::terminate, so
        // bodies catch what they expect.
        body();
        *pDone = true;
    });
    // Events must be served before the join: a body blocked in PostTaskAndWait needs this thread
    // to run its task, and joining first would deadlock.
    if (!ProcessEventsUntil([&] { return pDone->load(); })) {
        worker.detach();
        return false;
    }
    worker.join();
    return true;
}

TEST(TaskEvent, RunGivesTheCallablesResult)
{
    EXPECT_EQ(TVQtTaskEvent::kType, 1000);
    TVQtTaskEventTmpl<long long> number([] { return 7LL; });
    EXPECT_EQ(number.type(), static_cast<QEvent::Type>(1000));
    EXPECT_EQ(std::any_cast<long long>(number.Run()), 7);

    TVQtTaskEventTmpl<bool> flag([] { return true; });
    EXPECT_TRUE(std::any_cast<bool>(flag.Run()));

    int nCalls = 0;
    TVQtTaskEventTmpl<void> action([&] { ++nCalls; });
    // A void callable still yields a value, an int of 0. any_cast throws on a different type, so
    // the stored type is checked too.
    EXPECT_EQ(std::any_cast<int>(action.Run()), 0);
    EXPECT_EQ(nCalls, 1);

    TVQtTaskEventTmpl<void> empty(nullptr);
    EXPECT_THROW(empty.Run(), std::bad_function_call);
}

TEST(TaskEvent, TasksFromSeveralThreadsRunOnTheGuiThreadInPostingOrder)
{
    constexpr int kThreads = 4;
    constexpr int kTasksPerThread = 50;
    struct Shared {
        // Guards nNextTicket and the post. The vector needs no lock, as tasks fill it on the GUI
        // thread, which also reads it.
        std::mutex postLock;
        int nNextTicket = 0;
        std::vector<int> ran;           // tickets in running order
        std::atomic<int> nOffGuiThread{0};
    };
    auto pShared = std::make_shared<Shared>();

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([pShared] {
            for (int i = 0; i < kTasksPerThread; ++i) {
                // The ticket and the post happen together, so tickets give
                // the order in which the tasks entered the queue.
                std::lock_guard lock(pShared->postLock);
                const int nTicket = pShared->nNextTicket++;
                PostTask([pShared, nTicket] {
                    if (!IsGuiThread())
                        ++pShared->nOffGuiThread;
                    pShared->ran.push_back(nTicket);
                });
            }
        });
    }
    for (std::thread& poster : posters)
        poster.join();

    EXPECT_TRUE(pShared->ran.empty()) << "tasks run only from the event loop";
    ASSERT_TRUE(ProcessEventsUntil([&] { return pShared->ran.size() == kThreads * kTasksPerThread; }));
    // Tickets run from 0 to 199 (4 threads of 50 tasks), so ran[i] == i rules out lost, repeated
    // and swapped tasks at once.
    for (int i = 0; i < kThreads * kTasksPerThread; ++i)
        ASSERT_EQ(pShared->ran[static_cast<size_t>(i)], i);
    EXPECT_EQ(pShared->nOffGuiThread, 0);
}

TEST(TaskEvent, AFailingTaskIsConsumedAndTheLoopGoesOn)
{
    bool bLaterTaskRan = false;
    PostTaskEvent(std::make_unique<TVQtTaskEventTmpl<void>>(nullptr));
    PostTask([]() -> bool { throw std::runtime_error("task failure"); });
    // Thrown as a pointer, so a handler for std::exception would not match it.
    PostTask([] { throw new CUserException; });
    // Posted last, so its run shows that the three failing tasks before it did not stop the loop.
    PostTask([&] { bLaterTaskRan = true; });
    EXPECT_TRUE(ProcessEventsUntil([&] { return bLaterTaskRan; }));
}

TEST(TaskEvent, PostTaskAndWaitRunsDirectlyOnTheGuiThread)
{
    ASSERT_TRUE(IsGuiThread());
    EXPECT_EQ(PostTaskAndWait([] { return 42; }), 42);
}

TEST(TaskEvent, WorkerWaitsForAMessageBoxAnsweredOnTheGuiThread)
{
    struct Shared {
        std::atomic<bool> bHookOnGuiThread{false};
        std::atomic<int> nAnswer{0};
        // Starts at the failing value, so the check passes only if the worker really wrote it.
        std::atomic<bool> bWorkerOnGuiThread{true};
    };
    auto pShared = std::make_shared<Shared>();
    SetMessageBoxHook([pShared](QMessageBox& box) {
        pShared->bHookOnGuiThread = IsGuiThread() && box.text() == "Overwrite the file?";
        return static_cast<int>(QMessageBox::No);
    });

    const bool bEnded = RunOnWorker([pShared] {
        pShared->bWorkerOnGuiThread = IsGuiThread();
        pShared->nAnswer = PostTaskAndWait([] { return AfxMessageBox("Overwrite the file?", MB_YESNO); });
    });
    // Removed before the assertions, because a failed ASSERT returns at once and would leave the
    // hook set for later tests.
    SetMessageBoxHook({});

    ASSERT_TRUE(bEnded);
    EXPECT_FALSE(pShared->bWorkerOnGuiThread);
    EXPECT_TRUE(pShared->bHookOnGuiThread);
    EXPECT_EQ(pShared->nAnswer, IDNO);
}

TEST(TaskEvent, PostTaskAndWaitHandsTheTasksExceptionToTheWorker)
{
    auto pCaught = std::make_shared<std::atomic<bool>>(false);
    auto pVoidRan = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(RunOnWorker([pCaught, pVoidRan] {
        try {
            PostTaskAndWait([]() -> int { throw std::runtime_error("no"); });
        } catch (const std::runtime_error&) {
            *pCaught = true;
        }
        // A second call, now with a void task, shows that the worker can go on posting after a
        // failure.
        PostTaskAndWait([pVoidRan] { *pVoidRan = IsGuiThread(); });
    }));
    EXPECT_TRUE(*pCaught);
    EXPECT_TRUE(*pVoidRan);
}

} // namespace
} // namespace tv
