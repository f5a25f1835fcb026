/*
 * Marks each event it sees as received, then runs posted tasks on the spot and hands the rest to
 * QObject.
 */
#include "Mac/MacMFC/GlobalEventFilter.h"

#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/TaskEvent.h"

#include <exception>

namespace tv {

bool GlobalEventFilter::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    MarkEventReceived(pEvent);
    if (pEvent->type() != TVQtTaskEvent::kType)
        return QObject::eventFilter(pWatched, pEvent);
    // Qt's own user events share the type number.
    auto* pTask = dynamic_cast<TVQtTaskEvent*>(pEvent);
    if (pTask == nullptr)
        return QObject::eventFilter(pWatched, pEvent);
    try {
        pTask->Run();
    } catch (const std::exception& e) {
        LOG(ERROR) << "A posted task failed: " << e.what();
    } catch (CException* e) {
        // Starts empty, so the log line stays readable if no message is written.
        char szMessage[256] = "";
        e->GetErrorMessage(szMessage, sizeof szMessage);
        LOG(ERROR) << "A posted task failed: " << e->GetRuntimeClass()->m_lpszClassName << " " << szMessage;
        // MFC exceptions are thrown as pointers, and whoever catches one has to free it.
        e->Delete();
    } catch (...) {
        LOG(ERROR) << "A posted task failed with an unknown exception.";
    }
    // A failed task counts as handled too and is not delivered further.
    return true;
}

} // namespace tv
