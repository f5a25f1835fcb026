/*
 * Runs an owner's progress task on a worker thread and leaves the outcome in the owner. Both Run
 * methods send the task through CallTask, which turns whatever is thrown into a log entry, then
 * write the result, raise the done flag and notify, in that order. The owner must outlive the
 * thread, which reaches it through a plain pointer.
 */
#include "Mac/MacMFC/Threads/ProgressThread.h"

#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/ProgressInterface.h"

#include <exception>

namespace tv {

namespace {

// Calls the task; what it throws is logged and goes no further.
template <typename F>
void CallTask(F&& fnTask)
{
    try {
        fnTask();
    } catch (CException* e) {
        char szMessage[256] = "";
        e->GetErrorMessage(szMessage, sizeof szMessage);
        LOG(ERROR) << "A progress task failed: " << e->GetRuntimeClass()->m_lpszClassName << " " << szMessage;
        // Framework exceptions arrive as pointers, so the object is released here, after its text
        // has been read.
        e->Delete();
    } catch (const std::exception& e) {
        LOG(ERROR) << "A progress task failed: " << e.what();
    } catch (HRESULT hr) {
        LOG(ERROR) << "A progress task failed with error 0x" << std::hex << static_cast<uint32_t>(hr) << ".";
    } catch (...) {
        LOG(ERROR) << "A progress task failed with an unknown exception.";
    }
}

} // namespace

CMacProgressThread::CMacProgressThread(CProgressInterface* pOwner)
    : m_pOwner(pOwner)
{
}

CMacProgressThread::~CMacProgressThread()
{
    Join();
}

void CMacProgressThread::Run()
{
    CProgressInterface* pOwner = m_pOwner;
    // Stays false when the task throws, which reports the failure to the owner.
    bool bResult = false;
    CallTask([&] { bResult = pOwner->m_task(pOwner); });
    pOwner->m_bResult = bResult;
    pOwner->m_bDone = true;
    pOwner->NotifyTaskEnded();
}

CMProgressThread::CMProgressThread(CMultithreadProgressDlg* pOwner)
    : m_pOwner(pOwner)
{
}

CMProgressThread::~CMProgressThread()
{
    Join();
}

void CMProgressThread::Run()
{
    CMultithreadProgressDlg* pOwner = m_pOwner;
    int nResult = 0;
    if (pOwner->m_pfnTask != nullptr)
        CallTask([&] { nResult = pOwner->m_pfnTask(pOwner, pOwner->m_pUserData); });
    else
        LOG(ERROR) << "A multi-part progress task without task function failed.";
    // Stored before the done flag, so that whoever sees the flag finds the result in place.
    pOwner->m_nResult = nResult;
    pOwner->m_bDone = true;
    pOwner->NotifyTaskEnded();
}

} // namespace tv
