/*
 * Drives the progress dialogs in two ways: without an event loop, by moving the start time back
 * and calling OnTimer by hand, and modally, where a ModalDriver callback reads or clicks the shown
 * form and returns true once it has finished. Multi-part runs hand the dialog a task function and
 * a user-data pointer; the task reports back through shared atomics, and its return value is
 * expected from Run. The tests that show a form set up a ModalFailSafe first and expect afterwards
 * that it has not fired. The grace test counts forms through an event filter on the application.
 */
#include "Mac/MacMFC/Controls/ProgressDlg.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/TimeFunctions.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "../ModalDriver.h"
#include "../../../TestWait.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace tv {
namespace {

using namespace std::chrono_literals;

// Puts the clock's start the given time into the past.
void Backdate(CProgressDlg& dlg, DWORD dwMilliseconds)
{
    // The subtraction is unsigned and may wrap when the machine has been up for less time than
    // asked for, such as the 100 hours used below. The elapsed time still comes out right as long
    // as it is also taken as a DWORD difference.
    dlg.m_dwStartTime = GetTickCount() - dwMilliseconds;
}

TEST(ProgressDlgTick, ShowsElapsedAndLinearEstimates)
{
    struct Case {
        double dPos;
        DWORD dwElapsedMs;
        const char* elapsed;
        const char* remaining;
        const char* total;
    };
    // The total is the elapsed time divided by the position, and the remainder is what is left of
    // it: 30 s at 0.25 give 120 s in total and 90 s to go. Hours are not folded into days, so
    // 360,000 s read as 100:00:00.
    const Case cases[] = {
        {0.0, 5'000, "00:00:05", "", ""},
        {0.01, 5'000, "00:00:05", "", ""},   // estimates only above 0.01
        {0.5, 60'000, "00:01:00", "00:01:00", "00:02:00"},
        {0.25, 30'000, "00:00:30", "00:01:30", "00:02:00"},
        {1.0, 3'725'000, "01:02:05", "00:00:00", "01:02:05"},
        {0.0, 360'000'000, "100:00:00", "", ""},
    };
    for (const Case& c : cases) {
        CProgressDlg dlg;
        dlg.m_dPos = c.dPos;
        Backdate(dlg, c.dwElapsedMs);
        dlg.OnTimer(CProgressDlg::TIMER_ID);
        EXPECT_EQ(dlg.m_strElapsed, c.elapsed) << c.dPos << " " << c.dwElapsedMs;
        EXPECT_EQ(dlg.m_strRemaining, c.remaining) << c.dPos << " " << c.dwElapsedMs;
        EXPECT_EQ(dlg.m_strTotal, c.total) << c.dPos << " " << c.dwElapsedMs;
    }
}

TEST(ProgressDlgTick, RestartClockKeepsTheEstimatesUntilTheNextOnes)
{
    CProgressDlg dlg;
    dlg.m_dPos = 0.5;
    Backdate(dlg, 60'000);
    dlg.OnTimer(CProgressDlg::TIMER_ID);
    dlg.RestartClock();
    EXPECT_EQ(dlg.m_dPos, 0.0);
    // The restart has put the position back to 0, which is too low for an estimate. This tick
    // therefore renews the elapsed text only, and the other two texts still come from the tick at
    // 0.5.
    dlg.OnTimer(CProgressDlg::TIMER_ID);
    EXPECT_EQ(dlg.m_strElapsed, "00:00:00");
    EXPECT_EQ(dlg.m_strRemaining, "00:01:00");
    EXPECT_EQ(dlg.m_strTotal, "00:02:00");
}

TEST(ProgressDlgModal, ATaskDoneAtOnceStillShowsTheFormUntilTheFirstTick)
{
    CProgressDlg dlg;
    // Set before the dialog opens, so the loop can only end at the tick that notices the flag.
    // Until then the form has to be up for the driver to read.
    dlg.m_bDone = true;
    dlg.SetStatusText("Loading");
    ModalFailSafe failSafe;
    // Filled inside the callback because the expectations run after DoModal, when the dialog has
    // let go of its window. The -1 defaults tell a callback that never ran from a bar that really
    // starts at 0.
    struct Seen {
        QString title;
        QSize size;
        int nBarMinimum = -1;
        int nBarMaximum = -1;
        int nBarMinimumWidth = 0;
        QString status;
        std::vector<bool> tagged;
        QString current;
    } seen;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        seen.title = pDialog->windowTitle();
        seen.size = pDialog->size();
        const auto* pBar = pDialog->findChild<QProgressBar*>("progressBar");
        seen.nBarMinimum = pBar->minimum();
        seen.nBarMaximum = pBar->maximum();
        seen.nBarMinimumWidth = pBar->minimumWidth();
        seen.status = pDialog->findChild<QLabel*>("messageLabel")->text();
        seen.current = pDialog->findChild<QLabel*>("label")->text();
        // Each control is looked up by number and kind together. One that is missing puts a false
        // into the vector, which then differs from the six trues expected below.
        for (const ControlID& id : {ControlID{2052, CONTROL_KIND_STATIC}, ControlID{2042, CONTROL_KIND_PROGRESS},
                                    ControlID{2049, CONTROL_KIND_STATIC}, ControlID{2050, CONTROL_KIND_STATIC},
                                    ControlID{2051, CONTROL_KIND_STATIC}, ControlID{2, CONTROL_KIND_BUTTON}})
            seen.tagged.push_back(FindChildControl(pDialog, id) != nullptr);
        return true;
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(dlg.DoModal(), 0);
    // The bound lies 100 ms under the tick to allow for timer inaccuracy, yet a dialog that closed
    // at once would still fail it.
    EXPECT_GE(clock.elapsed(), 400) << "the first tick comes after 500 ms";
    EXPECT_EQ(seen.title, "Please wait");
    EXPECT_EQ(seen.nBarMinimum, 0);
    EXPECT_EQ(seen.nBarMaximum, 1000);
    EXPECT_EQ(seen.nBarMinimumWidth, 490);
    EXPECT_EQ(seen.status, "Loading");
    EXPECT_EQ(seen.current, "Current");
    EXPECT_EQ(seen.tagged, std::vector<bool>(6, true));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_FALSE(failSafe.Fired());
}

TEST(ProgressDlgModal, CancelAndEscapeGreyTheButtonAndKeepTheWindow)
{
    for (const bool bByEscape : {false, true}) {
        CProgressDlg dlg;
        ModalFailSafe failSafe;
        bool bCancelled = false;
        bool bGreyed = false;
        bool bShownAfterTick = false;
        int nStep = 0;
        QElapsedTimer sinceCancel;
        ModalDriver driver([&](TVQtDialog* pDialog) {
            QPushButton* pCancel = pDialog->buttonBox()->button(QDialogButtonBox::Cancel);
            // The driver calls back until it gets true: the first call cancels, the later ones
            // only wait and watch.
            if (nStep++ == 0) {
                // Escape is played by emitting the shortcut's own signal, so the outcome does not
                // depend on which window has the keyboard focus.
                if (bByEscape)
                    Q_EMIT pDialog->findChild<QShortcut*>()->activated();
                else
                    pCancel->click();
                bCancelled = dlg.m_bCancel;
                bGreyed = !pCancel->isEnabled();
                sinceCancel.start();
                return false;
            }
            // Ticks come and go; the dialog waits for the done flag.
            if (sinceCancel.elapsed() < 700)
                return false;
            // 700 ms span at least one 500 ms tick after the cancel. Being visible here shows that
            // a tick with only the cancel flag set leaves the dialog open; the done flag set next
            // is what closes it.
            bShownAfterTick = pDialog->isVisible();
            dlg.m_bDone = true;
            return true;
        });
        EXPECT_EQ(dlg.DoModal(), 0) << bByEscape;
        EXPECT_TRUE(bCancelled) << bByEscape;
        EXPECT_TRUE(bGreyed) << bByEscape;
        EXPECT_TRUE(bShownAfterTick) << bByEscape;
        EXPECT_FALSE(failSafe.Fired()) << bByEscape;
    }
}

// The part positions of a multi-part dialog: each given as steps of a range.
void SetPartPosition(CProgressInterface& part, int nStep, int nSteps)
{
    // The number of steps has to be known before the step, since the position is their ratio: step
    // 1 of 4 puts the part at 0.25.
    part.BeginSubRange(nSteps);
    part.SetStep(nStep);
}

int NoTask(CMultithreadProgressDlg*, void*)
{
    return 0;
}

TEST(MultithreadProgress, OverallPositionSumsUnitsAndParts)
{
    struct Case {
        int nCompleted;
        std::vector<std::pair<int, int>> parts;   // step of steps
        int nTotal;
        double dOverall;
    };
    // The overall position is the finished units plus the parts' fractions, divided by the total.
    // The first row gives (2 + 0.5 + 0.25) / 10 = 0.275. A dialog without parts counts whole units
    // only, 3 / 4 = 0.75, and a total of 0 gives 0 instead of a division by zero.
    const Case cases[] = {
        {2, {{1, 2}, {1, 4}}, 10, 0.275},
        {4, {{1, 2}, {1, 2}}, 10, 0.5},
        {3, {}, 4, 0.75},
        {0, {{0, 3}}, 5, 0.0},
        {1, {{1, 2}}, 0, 0.0},   // no units: nothing to divide
    };
    for (const Case& c : cases) {
        CMultithreadProgressDlg dlg(static_cast<int>(c.parts.size()), c.nTotal, &NoTask, nullptr);
        dlg.m_nCompleted = c.nCompleted;
        for (size_t i = 0; i < c.parts.size(); ++i)
            SetPartPosition(*dlg.GetPart(static_cast<int>(i)), c.parts[i].first, c.parts[i].second);
        EXPECT_DOUBLE_EQ(dlg.GetOverallPosition(), c.dOverall) << c.nCompleted << " of " << c.nTotal;
        dlg.OnTimer(CProgressDlg::TIMER_ID);
        EXPECT_DOUBLE_EQ(dlg.m_dPos, c.dOverall) << "the tick shows the overall position";
    }
}

TEST(MultithreadProgress, PartsAreResetAndCancelledTogether)
{
    CMultithreadProgressDlg dlg(2, 4, &NoTask, nullptr);
    EXPECT_EQ(dlg.m_nParts, 2);
    // Valid indices run from 0 to the number of parts less one; on either side of that the answer
    // is null, so callers with a computed index have to check it.
    EXPECT_EQ(dlg.GetPart(-1), nullptr);
    EXPECT_EQ(dlg.GetPart(2), nullptr);
    SetPartPosition(*dlg.GetPart(1), 1, 2);
    dlg.ResetPart(1);
    // An index without a part behind it is accepted here and does nothing to the others.
    dlg.ResetPart(5);
    EXPECT_DOUBLE_EQ(dlg.GetPart(1)->GetPosition(), 0.0);

    dlg.CancelAll();
    EXPECT_TRUE(dlg.m_bCancel);
    EXPECT_TRUE(dlg.GetPart(0)->IsCancelled());
    EXPECT_TRUE(dlg.GetPart(1)->IsCancelled());

    // The dialog alone keeps its own position.
    CMultithreadProgressDlg alone(3);
    alone.m_dPos = 0.3;
    alone.OnTimer(CProgressDlg::TIMER_ID);
    EXPECT_DOUBLE_EQ(alone.m_dPos, 0.3);
    // This dialog was given no task, and Run then answers 0.
    EXPECT_EQ(alone.Run(), 0);
}

// Shared between the test and the task of a multi-part run.
struct SharedRun {
    // Atomic because two threads meet here: the driver sets bSeen on the GUI thread while the task
    // polls it, and the task sets bCancelSeen for the test to read.
    std::atomic<bool> bSeen{false};
    std::atomic<bool> bCancelSeen{false};
};

// Two workers each do half a unit on top of four finished units of ten,
// then wait until the bar has shown 500.
int TwoWorkersTask(CMultithreadProgressDlg* pDlg, void* pUserData)
{
    auto* pShared = static_cast<SharedRun*>(pUserData);
    pDlg->SetStatusText(258u);
    std::vector<std::thread> workers;
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value, because the loop goes on changing its variable while the
        // threads are already running. Together the workers reach (2 + 2 + 0.5 + 0.5) / 10 = 0.5,
        // which is 500 on a bar from 0 to 1000.
        workers.emplace_back([pDlg, i] {
            pDlg->ResetPart(i);
            pDlg->m_nCompleted += 2;
            SetPartPosition(*pDlg->GetPart(i), 1, 2);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    // Returning ends the dialog, so the task holds on until the driver has seen the bar. The -1
    // makes a wait that ran out visible in the result of Run.
    return WaitFor([&] { return pShared->bSeen.load(); }) ? 42 : -1;
}

TEST(MultithreadProgress, TheBarShowsTheWorkersTogether)
{
    SharedRun shared;
    CMultithreadProgressDlg dlg(2, 10, &TwoWorkersTask, &shared);
    ModalFailSafe failSafe;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        // The form may lag behind the workers, so the driver is asked again until the bar and the
        // status text have both caught up. The same flag then releases the task.
        shared.bSeen = pDialog->findChild<QProgressBar*>("progressBar")->value() == 500
                    && pDialog->findChild<QLabel*>("messageLabel")->text() == "Recognition process, please wait...";
        return shared.bSeen.load();
    });
    EXPECT_EQ(dlg.Run(), 42);
    EXPECT_TRUE(shared.bSeen);
    EXPECT_FALSE(failSafe.Fired());
}

int WaitForCancelTask(CMultithreadProgressDlg* pDlg, void* pUserData)
{
    auto* pShared = static_cast<SharedRun*>(pUserData);
    // Both parts have to report the cancel in the same check; one button click must reach them all
    // without the task passing it on.
    pShared->bCancelSeen = WaitFor([pDlg] { return pDlg->GetPart(0)->IsCancelled() && pDlg->GetPart(1)->IsCancelled(); });
    return pShared->bCancelSeen ? 0 : 1;
}

TEST(MultithreadProgress, CancelReachesEveryPart)
{
    SharedRun shared;
    CMultithreadProgressDlg dlg(2, 10, &WaitForCancelTask, &shared);
    ModalFailSafe failSafe;
    ModalDriver driver([](TVQtDialog* pDialog) {
        pDialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
        return true;
    });
    EXPECT_EQ(dlg.Run(), 0);
    // Run also gives 0 for a task that throws, so this flag is the proof that the task really saw
    // the cancel.
    EXPECT_TRUE(shared.bCancelSeen);
    EXPECT_TRUE(dlg.m_bCancel);
    EXPECT_FALSE(failSafe.Fired());
}

int QuickTask(CMultithreadProgressDlg*, void* pUserData)
{
    auto* pClock = static_cast<std::pair<QElapsedTimer, std::atomic<qint64>>*>(pUserData);
    // Taken as the task's last act, so the test can measure how long Run goes on after it.
    // Anything under 300 ms means that the end of the task closed the dialog, not a tick.
    pClock->second = pClock->first.elapsed();
    return 7;
}

TEST(MultithreadProgress, TheDialogEndsWithItsTaskNotAtTheNextTick)
{
    std::pair<QElapsedTimer, std::atomic<qint64>> clock;
    clock.first.start();
    clock.second = -1;
    CMultithreadProgressDlg dlg(1, 1, &QuickTask, &clock);
    ModalFailSafe failSafe;
    EXPECT_EQ(dlg.Run(), 7);
    // The tick would come up to 500 ms after the task's end.
    EXPECT_LT(clock.first.elapsed() - clock.second, 300);
    EXPECT_FALSE(failSafe.Fired());
}

// Counts the "Please wait" forms shown while it lives.
class ProgressFormShowCounter : public QObject {
public:
    ProgressFormShowCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~ProgressFormShowCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int Count() const { return m_nShown; }

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        // A filter on the application sees the events of all objects in its thread, so the object
        // name picks out the form. Returning false lets every event go on to its receiver.
        if (pEvent->type() == QEvent::Show && pObject->objectName() == "CProgressDlg")
            ++m_nShown;
        return false;
    }

private:
    int m_nShown = 0;
};

int SleepingTask(CMultithreadProgressDlg*, void* pUserData)
{
    // The duration belongs to the caller and is passed by address, so it has to live until Run
    // returns.
    std::this_thread::sleep_for(*static_cast<std::chrono::milliseconds*>(pUserData));
    return 5;
}

// Building and showing the form would cost more than a short task: the
// task runs on its worker while the caller waits, and only one that
// outlasts the grace gets the form, where the run asks for the grace. Both
// runners, with their results.
TEST(ProgressRunGrace, OnlyATaskThatOutlastsTheGraceShowsTheForm)
{
    struct Case {
        std::chrono::milliseconds taskTime;
        int nForms;
    };
    // A quarter of the grace and three times the grace stay well clear of the limit, so that a
    // slow scheduler does not decide the outcome.
    const Case cases[] = {{0ms, 0}, {CProgressDlg::TASK_GRACE_MS / 4, 0}, {CProgressDlg::TASK_GRACE_MS * 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taskTime.count());
        ModalFailSafe failSafe;
        {
            ProgressFormShowCounter forms;
            std::thread::id taskThread;
            CProgressInterface progress([&](CProgressInterface*) {
                taskThread = std::this_thread::get_id();
                std::this_thread::sleep_for(c.taskTime);
                return false;
            });
            progress.ShowOnlyAfterGrace();
            EXPECT_FALSE(progress.RunTask());
            EXPECT_TRUE(progress.m_bDone);
            // The id is a plain variable written by the task, so reading it here relies on RunTask
            // having waited for the task to end.
            EXPECT_NE(taskThread, std::this_thread::get_id());
            // Delivers events still in the queue, so that a form shown late is counted too.
            QCoreApplication::processEvents();
            EXPECT_EQ(forms.Count(), c.nForms);
        }
        {
            // A fresh counter in its own scope keeps the forms of the first runner out of this
            // count.
            ProgressFormShowCounter forms;
            std::chrono::milliseconds taskTime = c.taskTime;
            CMultithreadProgressDlg dlg(1, 1, &SleepingTask, &taskTime);
            dlg.ShowOnlyAfterGrace();
            EXPECT_EQ(dlg.Run(), 5);
            QCoreApplication::processEvents();
            EXPECT_EQ(forms.Count(), c.nForms);
        }
        EXPECT_EQ(ActiveModalDialog(), nullptr);
        EXPECT_FALSE(failSafe.Fired());
    }
    // A run not asked to wait shows its form however short the task.
    ModalFailSafe failSafe;
    ProgressFormShowCounter forms;
    CProgressInterface progress([](CProgressInterface*) { return true; });
    EXPECT_TRUE(progress.RunTask());
    QCoreApplication::processEvents();
    EXPECT_EQ(forms.Count(), 1);
    EXPECT_FALSE(failSafe.Fired());
}

int ThrowingTask(CMultithreadProgressDlg*, void*)
{
    throw std::runtime_error("broken");
}

TEST(MultithreadProgress, AThrowingTaskGivesZero)
{
    CMultithreadProgressDlg dlg(1, 1, &ThrowingTask, nullptr);
    ModalFailSafe failSafe;
    // An exception that left the worker thread would end the whole process. It has to be caught
    // there, and the done flag still has to be set, or the modal loop would never finish.
    EXPECT_EQ(dlg.Run(), 0);
    EXPECT_TRUE(dlg.m_bDone);
    EXPECT_FALSE(failSafe.Fired());
}

} // namespace
} // namespace tv
