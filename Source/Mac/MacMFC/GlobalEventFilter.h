#pragma once
// The application-wide event filter: runs the task events posted to the
// GUI thread.

#include <QObject>

namespace tv {

class GlobalEventFilter : public QObject {
public:
    explicit GlobalEventFilter(QObject* pParent = nullptr) : QObject(pParent) {}

protected:
    // Runs a task event and consumes it; a task that throws is logged, so
    // that no exception unwinds through the event loop. Other events go on.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
};

} // namespace tv
