/*
 * Tests a progress reporter that runs a task and turns its nested step counts into one overall
 * position. The range tests drive it without running anything; the inline tests run the task on
 * the caller's own thread, either by the no-dialog flag or by calling from a second thread. The
 * remaining tests let a worker thread run the task while a modal dialog runs in the test's thread:
 * a ModalDriver inspects or clicks it from inside its loop, and a ModalFailSafe, made before the
 * run, ends a dialog that hangs.
 */
#include "Mac/MacMFC/ProgressInterface.h"

#include "Mac/MacMFC/Exception.h"
#include "ModalDriver.h"
#include "../../TestWait.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tv {
namespace {

using namespace std::chrono_literals;

// Sets the process-wide no-dialog flag for one test.
class NoProgressDialog {
public:
    NoProgressDialog() { CProgressInterface::s_bNoProgressDialog = true; }
    // Puts back false, not the earlier value, so two of these must not overlap.
    ~NoProgressDialog() { CProgressInterface::s_bNoProgressDialog = false; }
};

// One operation on the nested ranges: 'B'egin, 'E'nd, 'S'et, 'A'dvance,
// 'R'eset, status 'T'ext.
struct RangeOp {
    char op;
    int n = 0;
};

void Apply(CProgressInterface& progress, const std::vector<RangeOp>& ops)
{
    for (const RangeOp& r : ops) {
        switch (r.op) {
        case 'B': progress.BeginSubRange(r.n); break;
        case 'E': progress.EndSubRange(); break;
        case 'S': progress.SetStep(r.n); break;
        case 'A': progress.AdvanceStep(r.n); break;
        case 'R': progress.Reset(); break;
        case 'T': progress.SetStatusText("text"); break;
        // FAIL returns from the function it stands in, which is why Apply answers nothing.
        default: FAIL() << "unknown op " << r.op;
        }
    }
}

TEST(ProgressRanges, NestedRangesGiveTheOverallPosition)
{
    struct Case {
        const char* name;
        std::vector<RangeOp> ops;
        double dPosition;    // the last computed one
        double dDisplayed;   // what the bar is given
    };
    // In a range of 4, step 2 is at 0.5; a range of 2 inside it covers one quarter, so its step 1
    // adds 0.125 and gives 0.625. Ending that range returns the position to 0.5, but the bar keeps
    // 0.625 until something is reported again. In the three-deep case, advancing after the end
    // moves the middle range to its step 2: 0.25 + 2 * 0.125 = 0.5. The initial range has a count
    // of 1 and is not capped, hence 3.0.
    const Case cases[] = {
        {"nothing reported", {}, 0.0, 0.0},
        {"a step of the initial range is the step itself", {{'S', 3}}, 3.0, 3.0},
        {"advancing by zero recomputes the same position", {{'B', 4}, {'S', 1}, {'A', 0}}, 0.25, 0.25},
        {"a range inside a step", {{'B', 4}, {'S', 2}, {'B', 2}, {'S', 1}}, 0.625, 0.625},
        {"ending restores the enclosing range but not the bar",
         {{'B', 4}, {'S', 2}, {'B', 2}, {'S', 1}, {'E'}}, 0.5, 0.625},
        {"after ending, steps count in the enclosing range",
         {{'B', 4}, {'S', 2}, {'B', 2}, {'S', 1}, {'E'}, {'S', 3}}, 0.75, 0.75},
        {"ending the innermost of three returns to the middle range",
         {{'B', 4}, {'S', 1}, {'B', 2}, {'S', 1}, {'B', 5}, {'S', 2}, {'E'}, {'A', 1}}, 0.5, 0.5},
        {"advancing accumulates", {{'B', 8}, {'A', 1}, {'A', 2}}, 0.375, 0.375},
        {"an empty range (0) does not move the position",
         {{'B', 4}, {'S', 1}, {'B', 0}, {'S', 5}, {'A', 2}}, 0.25, 0.25},
        {"a negative count is an empty range too", {{'B', 4}, {'S', 1}, {'B', -3}, {'S', 7}}, 0.25, 0.25},
        {"the range after an empty one goes on", {{'B', 4}, {'S', 1}, {'B', 0}, {'S', 5}, {'E'}, {'A', 1}}, 0.5, 0.5},
        {"ending without a sub-range changes nothing", {{'S', 2}, {'E'}, {'A', 1}}, 3.0, 3.0},
        {"one end per begin", {{'B', 4}, {'S', 1}, {'E'}, {'E'}, {'A', 1}}, 1.0, 1.0},
        {"a status text shows the restored position",
         {{'B', 4}, {'S', 2}, {'B', 2}, {'S', 1}, {'E'}, {'T'}}, 0.5, 0.5},
        {"reset starts over but the bar keeps the last position", {{'B', 4}, {'S', 3}, {'R'}}, 0.0, 0.75},
        {"after a reset the whole bar is one range again", {{'B', 4}, {'S', 3}, {'B', 2}, {'R'}, {'B', 2}, {'S', 1}}, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        // An empty task is enough, as the range functions work without RunTask.
        CProgressInterface progress(CProgressInterface::Task{});
        Apply(progress, c.ops);
        EXPECT_DOUBLE_EQ(progress.GetPosition(), c.dPosition) << c.name;
        EXPECT_DOUBLE_EQ(progress.m_dPos, c.dDisplayed) << c.name;
    }
}

TEST(ProgressRanges, StepFunctionsAnswerTheNewPosition)
{
    CProgressInterface progress(CProgressInterface::Task{});
    progress.BeginSubRange(4);
    EXPECT_DOUBLE_EQ(progress.SetStep(2), 0.5);
    progress.BeginSubRange(2);
    EXPECT_DOUBLE_EQ(progress.AdvanceStep(1), 0.625);
}

TEST(ProgressStatus, TextsByValueAndByIdAndResetEmptiesThem)
{
    CProgressInterface progress(CProgressInterface::Task{});
    EXPECT_EQ(progress.GetStatusText(), "");
    progress.SetStatusText("Reading parts");
    EXPECT_EQ(progress.GetStatusText(), "Reading parts");
    progress.SetStatusText(258u);
    EXPECT_EQ(progress.GetStatusText(), "Recognition process, please wait...");
    progress.Reset();
    EXPECT_EQ(progress.GetStatusText(), "");
}

BOOL PlainTask(CProgressInterface* pProgress, void* pUserData)
{
    // The pair carries the value to return in and the received progress object out.
    auto* pCase = static_cast<std::pair<int, CProgressInterface*>*>(pUserData);
    pCase->second = pProgress;
    return pCase->first;
}

TEST(ProgressRunInline, PlainFunctionsGetTheirDataAndNonZeroIsSuccess)
{
    NoProgressDialog noDialog;
    for (const auto& [nReturned, bExpected] : {std::pair{1, true}, {7, true}, {0, false}, {-1, true}}) {
        std::pair<int, CProgressInterface*> data{nReturned, nullptr};
        CProgressInterface progress(&PlainTask, &data);
        EXPECT_EQ(progress.RunTask(), bExpected) << nReturned;
        EXPECT_EQ(data.second, &progress);
        // Done means that the run is over, not that it succeeded: it is set for 0 too.
        EXPECT_TRUE(progress.m_bDone);
    }
    CProgressInterface nullFunction(static_cast<CProgressInterface::TaskFunc>(nullptr), nullptr);
    EXPECT_FALSE(nullFunction.RunTask());
}

TEST(ProgressRunInline, NoDialogFlagRunsOnTheCallingThreadWithoutDialog)
{
    NoProgressDialog noDialog;
    std::thread::id taskThread;
    // Starts as true so that the check below also fails if the task never ran.
    bool bDialogShown = true;
    CProgressInterface progress([&](CProgressInterface* p) {
        taskThread = std::this_thread::get_id();
        bDialogShown = QApplication::activeModalWidget() != nullptr;
        p->SetStep(1);
        return true;
    });
    EXPECT_TRUE(progress.RunTask());
    EXPECT_EQ(taskThread, std::this_thread::get_id());
    EXPECT_FALSE(bDialogShown);
    EXPECT_DOUBLE_EQ(progress.GetPosition(), 1.0);
}

TEST(ProgressRunInline, CallersOffTheGuiThreadRunTheTaskThemselves)
{
    // The no-dialog flag stays off here; being off the GUI thread is reason enough to run inline.
    std::thread::id taskThread;
    std::thread::id callerThread;
    bool bResult = false;
    std::thread caller([&] {
        callerThread = std::this_thread::get_id();
        CProgressInterface progress([&](CProgressInterface*) {
            taskThread = std::this_thread::get_id();
            return true;
        });
        bResult = progress.RunTask();
    });
    // The join must come before the checks, which read plain variables written by the other
    // thread.
    caller.join();
    EXPECT_TRUE(bResult);
    EXPECT_EQ(taskThread, callerThread);
}

TEST(ProgressRunUnderDialog, TheWorkerReportsAndTheDialogShowsIt)
{
    ModalFailSafe failSafe;
    // Atomic because the driver sets it on the GUI thread while the worker polls it.
    std::atomic<bool> bSeen{false};
    QString strTitle;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        strTitle = pDialog->windowTitle();
        const auto* pBar = pDialog->findChild<QProgressBar*>("progressBar");
        const auto* pStatus = pDialog->findChild<QLabel*>("messageLabel");
        // Step 1 of 2 is position 0.5, which the bar shows as 500. The step answers false until
        // both values have arrived, so the timer tries again.
        bSeen = pBar->value() == 500 && pStatus->text() == "Half way";
        return bSeen.load();
    });
    std::thread::id taskThread;
    CProgressInterface progress([&](CProgressInterface* p) {
        taskThread = std::this_thread::get_id();
        p->SetStatusText("Half way");
        p->BeginSubRange(2);
        p->SetStep(1);
        // Keeps the task, and with it the dialog, alive until the driver has seen the values.
        return WaitFor([&] { return bSeen.load(); });
    });
    EXPECT_TRUE(progress.RunTask());
    EXPECT_TRUE(bSeen);
    EXPECT_EQ(strTitle, "Please wait");
    EXPECT_NE(taskThread, std::this_thread::get_id());
    EXPECT_EQ(ActiveModalDialog(), nullptr);
    EXPECT_FALSE(failSafe.Fired());
}

TEST(ProgressRunUnderDialog, CancelIsSeenByAPollingTask)
{
    ModalFailSafe failSafe;
    bool bButtonGreyed = false;
    bool bStillShown = false;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        QPushButton* pCancel = pDialog->buttonBox()->button(QDialogButtonBox::Cancel);
        // The click runs its handlers before it returns, so the button and the dialog can be
        // checked at once.
        pCancel->click();
        bButtonGreyed = !pCancel->isEnabled();
        bStillShown = pDialog->isVisible();
        return true;
    });
    bool bSawCancel = false;
    CProgressInterface progress([&](CProgressInterface* p) {
        bSawCancel = WaitFor([&] { return p->IsCancelled() != FALSE; });
        // Giving up after a cancel is reported as failure; without one the task would answer true
        // and the expectation below would fail.
        return !bSawCancel;
    });
    EXPECT_FALSE(progress.RunTask());
    EXPECT_TRUE(bSawCancel);
    EXPECT_TRUE(bButtonGreyed);
    EXPECT_TRUE(bStillShown) << "cancel only raises the flag";
    EXPECT_FALSE(failSafe.Fired());
}

TEST(ProgressRunUnderDialog, ATaskThatNeverPollsRunsToItsEnd)
{
    ModalFailSafe failSafe;
    ModalDriver driver([](TVQtDialog* pDialog) {
        pDialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
        return true;
    });
    QElapsedTimer clock;
    clock.start();
    CProgressInterface progress([](CProgressInterface*) {
        // Long enough for the driver, which ticks every 5 ms, to click cancel while the task
        // sleeps.
        std::this_thread::sleep_for(700ms);
        return true;
    });
    // The task's own answer decides the result; the raised cancel flag does not turn it into a
    // failure.
    EXPECT_TRUE(progress.RunTask());
    EXPECT_GE(clock.elapsed(), 700);
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_FALSE(failSafe.Fired());
}

TEST(ProgressRunUnderDialog, ThrowingTasksAreReportedAsFailed)
{
    struct Case {
        const char* name;
        CProgressInterface::Task task;
    };
    // The explicit return type is needed: a lambda that only throws would be deduced as void and
    // would not convert to a task.
    const Case cases[] = {
        {"framework exception", [](CProgressInterface*) -> bool { AfxThrowFileException(CFileException::fileNotFound); }},
        {"standard exception", [](CProgressInterface*) -> bool { throw std::runtime_error("broken"); }},
        {"invalid argument", [](CProgressInterface*) -> bool { AfxThrowInvalidArgument(); }},
        {"anything else", [](CProgressInterface*) -> bool { throw std::string("odd"); }},
        {"no task at all", {}},
    };
    for (const Case& c : cases) {
        // A new one for each case gives every run the full five seconds.
        ModalFailSafe failSafe;
        CProgressInterface progress(c.task);
        EXPECT_FALSE(progress.RunTask()) << c.name;
        EXPECT_TRUE(progress.m_bDone) << c.name;
        EXPECT_FALSE(failSafe.Fired()) << c.name;
    }
}

} // namespace
} // namespace tv
