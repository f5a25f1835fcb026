#pragma once
// Progress tasks. A long task is a function that takes a progress object
// and returns whether it succeeded. The progress object is at once the
// modal progress dialog and the record the task reports to: RunTask runs
// the task on a worker thread while the dialog runs on the GUI thread.
//
// A task divides its share of the bar into nested ranges: BeginSubRange(n)
// splits the current step of the enclosing range into n steps, SetStep and
// AdvanceStep move within the innermost range, EndSubRange returns to the
// enclosing one. The range fields are the worker's alone; the position,
// status text and flags are handed to the dialog's tick safely.

#include "Mac/MacMFC/Controls/ProgressDlg.h"
#include "Mac/MacMFC/Threads/ProgressThread.h"

#include <atomic>
#include <functional>
#include <vector>

namespace tv {

class CProgressInterface : public CProgressDlg {
public:
    using Task = std::function<bool(CProgressInterface* pProgress)>;
    using TaskFunc = BOOL (*)(CProgressInterface* pProgress, void* pUserData);

    // The task may be empty; running it then fails.
    explicit CProgressInterface(Task task, BYTE nFlags = 0);
    // A non-zero result of the function is success.
    CProgressInterface(TaskFunc pfnTask, void* pUserData, BYTE nFlags = 0);
    // Waits for the worker first.
    ~CProgressInterface() override;

    // Runs the task and returns its result: on a worker thread under the
    // modal dialog (once the task outlasts TASK_GRACE_MS where the run was
    // asked to wait for the grace), or at once on the calling thread while
    // s_bNoProgressDialog is set or when the caller is not the GUI thread
    // (no dialog can run there). Called once per object.
    bool RunTask();

    // Whether Cancel was pressed; the task polls it.
    BOOL IsCancelled() const { return m_bCancel; }
    void Cancel() { m_bCancel = true; }

    // Set the status line and recompute the position.
    void SetStatusText(const char* lpszText);
    void SetStatusText(UINT nID);
    // Move to step n of the current range; the new position.
    double SetStep(int n);
    double AdvanceStep(int n);
    // Divides the current step into n steps. A count of 0 or less opens an
    // empty range: its steps do not move the position.
    void BeginSubRange(int n);
    // Returns to the enclosing range; the displayed position stays until the
    // next change. Without an open sub-range nothing changes.
    void EndSubRange();
    // Empties the status text and starts over with one range of one step;
    // the bar keeps the last position until the next report.
    void Reset();

    // The last computed position; any thread.
    double GetPosition() const { return m_dPosition; }

    // While set, RunTask runs tasks at once on the calling thread.
    static std::atomic<bool> s_bNoProgressDialog;

    BYTE m_nFlags;   // as given to the constructor

private:
    friend class CMacProgressThread;

    struct SavedRange {
        double dPosition;
        double dScale;
        double dBase;
        int nRangeSteps;
        int nStep;
    };

    void Recompute();

    Task m_task;
    bool m_bResult = false;
    std::atomic<double> m_dPosition{0.0};
    double m_dScale = 1.0;   // the fraction of the whole task one step is worth
    double m_dBase = 0.0;    // where the current range starts
    int m_nRangeSteps = 1;
    int m_nStep = 0;
    std::vector<SavedRange> m_savedRanges;   // newest last
    // Last, so that the worker is joined before the fields it uses go.
    CMacProgressThread m_thread{this};
};

} // namespace tv
