#include "Mac/MacMFC/Threads/MacThread.h"

#include <latch>

namespace tv {

CMacThread::~CMacThread()
{
    Join();
}

void CMacThread::Join()
{
    if (!m_thread.joinable())
        return;
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

bool CMacThread::Start()
{
    if (m_thread.joinable()) {
        if (m_pRunning->load())
            return false;
        m_thread.join();
    }
    auto pRunning = std::make_shared<std::atomic<bool>>(true);
    // Run may delete the object, whose destructor joins or detaches the
    // thread: it starts only once this call has stored the thread and
    // touches the object no more.
    auto pStored = std::make_shared<std::latch>(1);
    m_thread = std::thread([this, pRunning, pStored] {
        pStored->wait();
        Run();
        // The object may be gone by now; touch only the shared flag.
        pRunning->store(false);
    });
    m_pRunning = std::move(pRunning);
    pStored->count_down();
    return true;
}

} // namespace tv
