#include "Mac/MacMFC/TaskEvent.h"

#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/Logging/LoggingSetup.h"

#include <QCoreApplication>

namespace tv {

void PostTaskEvent(std::unique_ptr<TVQtTaskEvent> pEvent)
{
    QCoreApplication* pApp = QCoreApplication::instance();
    if (pApp == nullptr) {
        LOG(WARNING) << "A task was posted without an application; it is dropped.";
        return;
    }
    QCoreApplication::postEvent(pApp, pEvent.release(), Qt::NormalEventPriority);
}

bool IsGuiThread()
{
    return GetCurrentThreadIdValue() == GetMainThreadId();
}

} // namespace tv
