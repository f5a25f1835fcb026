/*
 * Runs one task and turns its step reports into a position, normally from 0 to 1. RunTask chooses
 * the thread; the task then moves the position with SetStep, AdvanceStep and nested sub-ranges,
 * whose outer fields wait on a stack. Each BeginSubRange needs its EndSubRange before steps count
 * in the outer range again.
 */
#include "Mac/MacMFC/ProgressInterface.h"

#include "Mac/MacMFC/TaskEvent.h"

#include <utility>

namespace tv {

std::atomic<bool> CProgressInterface::s_bNoProgressDialog{false};

CProgressInterface::CProgressInterface(Task task, BYTE nFlags)
    : m_nFlags(nFlags)
    , m_task(std::move(task))
{
}

CProgressInterface::CProgressInterface(TaskFunc pfnTask, void* pUserData, BYTE nFlags)
    : m_nFlags(nFlags)
{
    // A null function stays an empty task, which fails when run.
    if (pfnTask != nullptr)
        m_task = [pfnTask, pUserData](CProgressInterface* pProgress) { return pfnTask(pProgress, pUserData) != 0; };
}

CProgressInterface::~CProgressInterface()
{
    m_thread.Wait();
}

bool CProgressInterface::RunTask()
{
    m_thread.m_pOwner = this;
    if (s_bNoProgressDialog || !IsGuiThread()) {
        m_thread.Run();
        return m_bResult;
    }
    m_bModalTask = true;
    if (!m_thread.Start())
        return false;
    if (m_bGrace && WaitUntilDone(TASK_GRACE_MS))
        return m_bResult;
    DoModal();
    // The dialog ends at the done flag, unless its event loop was told to
    // quit: the task is then asked to stop, and its result read only once
    // its thread has ended.
    if (!m_bDone) {
        Cancel();
        m_thread.Wait();
    }
    return m_bResult;
}

void CProgressInterface::Recompute()
{
    // Stored twice: m_dPosition answers GetPosition and is the base of the next sub-range, while
    // m_dPos is the value the bar shows.
    const double dPosition = m_nStep * m_dScale + m_dBase;
    m_dPosition = dPosition;
    m_dPos = dPosition;
}

void CProgressInterface::SetStatusText(const char* lpszText)
{
    // Qualified because the overloads of this class hide the base class's method.
    CProgressDlg::SetStatusText(CString(lpszText));
    Recompute();
}

void CProgressInterface::SetStatusText(UINT nID)
{
    CString strText;
    strText.LoadString(nID);
    CProgressDlg::SetStatusText(strText);
    Recompute();
}

double CProgressInterface::SetStep(int n)
{
    m_nStep = n;
    Recompute();
    return m_dPosition;
}

double CProgressInterface::AdvanceStep(int n)
{
    m_nStep += n;
    Recompute();
    return m_dPosition;
}

void CProgressInterface::BeginSubRange(int n)
{
    m_savedRanges.push_back({m_dPosition, m_dScale, m_dBase, m_nRangeSteps, m_nStep});
    m_nRangeSteps = n;
    // From a fresh start, BeginSubRange(4) makes a step worth 0.25 and SetStep(2) gives 0.5;
    // BeginSubRange(5) then starts at 0.5 with steps of 0.05, so its step 3 is at 0.65.
    m_dScale = n > 0 ? m_dScale / n : 0.0;
    m_dBase = m_dPosition;
    m_nStep = 0;
    Recompute();
}

void CProgressInterface::EndSubRange()
{
    if (m_savedRanges.empty())
        return;
    const SavedRange& saved = m_savedRanges.back();
    // Back to the value before the sub-range, which itself doesn't count as a step: the task still
    // has to advance the outer range.
    m_dPosition = saved.dPosition;
    m_dScale = saved.dScale;
    m_dBase = saved.dBase;
    m_nRangeSteps = saved.nRangeSteps;
    m_nStep = saved.nStep;
    // Last, because saved refers to the element removed here.
    m_savedRanges.pop_back();
}

void CProgressInterface::Reset()
{
    CProgressDlg::SetStatusText(CString());
    // Uses the step, scale and base, so it must run before they are cleared.
    m_dPos = m_nStep * m_dScale + m_dBase;
    m_dPosition = 0.0;
    m_dScale = 1.0;
    m_dBase = 0.0;
    m_nRangeSteps = 1;
    m_nStep = 0;
    m_savedRanges.clear();
}

} // namespace tv
