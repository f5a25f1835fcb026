#pragma once
// Worker threads: an object whose virtual Run executes on a standard thread.

#include <atomic>
#include <memory>
#include <thread>

namespace tv {

class CMacThread {
public:
    CMacThread() = default;
    // Joins the thread, so a derived class must have made Run return (by a
    // flag of its own) before it is destroyed.
    virtual ~CMacThread();

    CMacThread(const CMacThread&) = delete;
    CMacThread& operator=(const CMacThread&) = delete;

    // Starts a thread that calls Run once. False while an earlier thread of
    // this object is still running; a finished one is joined first. Raises
    // std::system_error when the system cannot start a thread.
    bool Start();

    // The body of the thread; callers may also run it on their own thread.
    virtual void Run() = 0;

protected:
    // Waits for the thread to end. A derived class whose object may be
    // destroyed right after Start calls it in its own destructor: by the
    // time the base destructor runs, the derived part is gone, and a thread
    // that had not yet entered Run would call the pure virtual. Called on
    // the thread itself (Run deleting its object), it detaches instead.
    void Join();

private:
    std::thread m_thread;
    // Shared with the thread, which may outlive the object when detached.
    std::shared_ptr<std::atomic<bool>> m_pRunning;
};

} // namespace tv
