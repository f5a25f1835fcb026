/*
 * Queues task events on the application object and marks both ends of the hand-over for the thread
 * sanitizer.
 */
#include "Mac/MacMFC/TaskEvent.h"

#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/Logging/LoggingSetup.h"

#include <QCoreApplication>

#if defined(__SANITIZE_THREAD__)
#define TV_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TV_THREAD_SANITIZER 1
#endif
#endif

#ifdef TV_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* pAddress);
extern "C" void __tsan_release(void* pAddress);
#endif

namespace tv {

void PostTaskEvent(std::unique_ptr<TVQtTaskEvent> pEvent)
{
    QCoreApplication* pApp = QCoreApplication::instance();
    if (pApp == nullptr) {
        LOG(WARNING) << "A task was posted without an application; it is dropped.";
        // Returning destroys the event and its callable, so a PostTaskAndWait caller gets a broken
        // promise instead of waiting forever.
        return;
    }
    // Must precede postEvent: once queued, the event may already be run and deleted by the
    // receiving thread.
    MarkEventPosted(pEvent.get());
    QCoreApplication::postEvent(pApp, pEvent.release(), Qt::NormalEventPriority);
}

void MarkEventPosted([[maybe_unused]] const QEvent* pEvent)
{
#ifdef TV_THREAD_SANITIZER
    __tsan_release(const_cast<QEvent*>(pEvent));
#endif
}

void MarkEventReceived([[maybe_unused]] const QEvent* pEvent)
{
#ifdef TV_THREAD_SANITIZER
    __tsan_acquire(const_cast<QEvent*>(pEvent));
#endif
}

bool IsGuiThread()
{
    return GetCurrentThreadIdValue() == GetMainThreadId();
}

} // namespace tv
