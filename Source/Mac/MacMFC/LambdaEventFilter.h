#pragma once
// An event filter whose handling of each event type is a callable.

#include <QEvent>
#include <QObject>

#include <functional>
#include <map>

namespace tv {

class LambdaEventFilter : public QObject {
public:
    // (watched object, event) -> whether the event is consumed.
    using Handler = std::function<bool(QObject*, QEvent*)>;

    explicit LambdaEventFilter(QObject* pParent = nullptr) : QObject(pParent) {}

    // Keeps the first handler given for a type.
    void AddHandler(QEvent::Type type, Handler handler);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    std::map<QEvent::Type, Handler> m_handlers;
};

} // namespace tv
