#pragma once
// The worker threads of progress tasks. Each runs its owner's task once,
// stores the result and raises the owner's done flag. A task that throws
// (a framework exception, a standard exception, the integer 0x80000003 or
// anything else) is logged and reported as failed; nothing escapes the
// thread.

#include "Mac/MacMFC/Threads/MacThread.h"

namespace tv {

class CMultithreadProgressDlg;
class CProgressInterface;

class CMacProgressThread : public CMacThread {
public:
    explicit CMacProgressThread(CProgressInterface* pOwner);
    // Waits for the thread.
    ~CMacProgressThread() override;

    void Run() override;
    // Waits until a started thread has ended.
    void Wait() { Join(); }

    CProgressInterface* m_pOwner;
};

class CMProgressThread : public CMacThread {
public:
    explicit CMProgressThread(CMultithreadProgressDlg* pOwner);
    // Waits for the thread.
    ~CMProgressThread() override;

    void Run() override;
    // Waits until a started thread has ended.
    void Wait() { Join(); }

    CMultithreadProgressDlg* m_pOwner;
};

} // namespace tv
