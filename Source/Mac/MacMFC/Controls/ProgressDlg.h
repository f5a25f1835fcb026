#pragma once
// The modal "Please wait" dialogs that long tasks show while a worker
// thread runs them: a status line, a bar from 0 to 1000, the elapsed time,
// estimates of the remaining and the total time, and Cancel. They never do
// the work and never end on their own decision: they read at each 500 ms
// tick what the task side writes, and end at the first tick after the
// worker raised the done flag; a dialog run over its worker is also told
// when the task ends, and ends then without waiting for the tick. A run
// asked to wait for a grace first gives a task that ends within
// TASK_GRACE_MS of its start no dialog at all.

#include "Mac/MacMFC/Controls/Button.h"
#include "Mac/MacMFC/Controls/ProgressCtrl.h"
#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace tv {

class CMProgressThread;
class CProgressInterface;

// The fields that the task side writes and the GUI thread's tick reads are
// atomic; the status text is handed over under a lock.
class CProgressDlg : public CDialog {
public:
    static constexpr UINT IDD = 309;
    static constexpr UINT_PTR TIMER_ID = 17;
    // Building and showing the dialog costs tens of milliseconds: a task
    // that ends sooner runs while the GUI thread waits for it.
    static constexpr std::chrono::milliseconds TASK_GRACE_MS{100};

    // Starts the clock.
    explicit CProgressDlg(CWnd* pParent = nullptr);
    ~CProgressDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    // Starts the 500 ms timer and sets the bar's range to 0..1000.
    BOOL OnInitDialog() override;
    // The tick (any timer id): shows the position and the times, then ends
    // the dialog with 0 when the done flag is up.
    void OnTimer(UINT_PTR nIDEvent) override;
    // Raises the cancel flag and greys the Cancel button; the dialog stays
    // until the task returns.
    void OnCancel() override;
    BOOL DestroyWindow() override;

    // Times start again from zero and the position from 0.0; any thread.
    void RestartClock();
    // The worker calls it after raising the done flag. A dialog that runs
    // modally over the task takes a tick on the GUI thread at once, which
    // ends it; the dialog may be gone by then, and the tick is dropped.
    void NotifyTaskEnded();
    // Waits on the calling thread until the done flag rises, at most the
    // time given; whether it rose.
    bool WaitUntilDone(std::chrono::milliseconds timeout);
    // The run shows its dialog only once the task outlasts TASK_GRACE_MS:
    // for tasks that are mostly short, where the dialog would only flash.
    void ShowOnlyAfterGrace() { m_bGrace = true; }

    // The status line; any thread.
    CString GetStatusText() const;
    void SetStatusText(const CString& strText);

    CProgressCtrl m_progress;
    std::atomic<double> m_dPos{0.0};      // fraction of the task done, 0 to 1
    std::atomic<bool> m_bDone{false};     // the task has returned
    std::atomic<DWORD> m_dwStartTime;     // tick count of the clock's start, in ms
    std::atomic<bool> m_bCancel{false};   // Cancel was pressed; never cleared
    std::atomic<bool> m_bModalTask{false};   // runs modally while its worker works
    bool m_bGrace = false;                   // no dialog for a task within the grace
    CString m_strElapsed;                 // "hh:mm:ss"; GUI thread only
    CString m_strRemaining;               // empty until the position passes 0.01
    CString m_strTotal;                   // as the remaining time
    CButton m_btnCancel;

private:
    mutable std::mutex m_statusMutex;
    CString m_strStatus;
    std::mutex m_doneMutex;
    std::condition_variable m_doneRaised;
    // This dialog while it lives; a tick posted by NotifyTaskEnded finds
    // null once it has gone.
    std::shared_ptr<std::atomic<CProgressDlg*>> m_pSelf;
};

// The dialog over work that several workers share: with its task, the bar
// shows the finished units plus the fractions the parts have done of their
// current units, and Cancel cancels every part.
class CMultithreadProgressDlg : public CProgressDlg {
public:
    using TaskFunc = int (*)(CMultithreadProgressDlg* pDlg, void* pUserData);

    // The dialog alone: the bar shows its own position.
    explicit CMultithreadProgressDlg(int nParts, CWnd* pParent = nullptr);
    // The dialog with its task: nParts parts, each a progress object that
    // one worker reports to, over nTotal work units.
    CMultithreadProgressDlg(int nParts, int nTotal, TaskFunc pfnTask, void* pUserData);
    ~CMultithreadProgressDlg() override;

    // Runs the task on a worker thread while the dialog runs modally, and
    // returns the task's result; 0 when the task threw.
    int Run();

    // (finished units + the parts' positions) / total units; 0 without
    // units.
    double GetOverallPosition() const;
    // Resets part nIndex; an index outside the parts changes nothing.
    void ResetPart(int nIndex);
    // Raises the cancel flag of every part and of the dialog.
    void CancelAll();
    void SetStatusText(UINT nID);
    // Part nIndex, or null outside the parts.
    CProgressInterface* GetPart(int nIndex) const;

    // With a task, the position becomes the overall position first.
    void OnTimer(UINT_PTR nIDEvent) override;
    // With a task, every part is cancelled too.
    void OnCancel() override;

    std::atomic<int> m_nTotal{0};       // work units of the whole job
    const int m_nParts;
    std::atomic<int> m_nCompleted{0};   // finished work units

private:
    friend class CMProgressThread;

    // Whether the task side exists and the bar shows the overall position.
    const bool m_bHasTask;
    std::vector<std::unique_ptr<CProgressInterface>> m_parts;
    TaskFunc m_pfnTask = nullptr;
    void* m_pUserData = nullptr;
    int m_nResult = 0;
    std::unique_ptr<CMProgressThread> m_pThread;
};

} // namespace tv
