#pragma once
// An event filter whose handling of each event type is a callable.

#include <QEvent>
#include <QObject>

#include <functional>
#include <map>

class QAbstractSpinBox;
class QWidget;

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

// Keeps the filler widget covering the watched widget: each resize gives the
// filler the watched widget's new size at (0, 0). The filter is a child of
// the watched object.
void InstallLambdaEventFilter(QObject* pWatched, QWidget* pFiller);

// Steps a spin box by wheel turns (up for a turn away from the user) and by
// the Up and Down keys, through the box's own step operation; other keys go
// on.
class TVQtStepSpinFilter : public LambdaEventFilter {
public:
    TVQtStepSpinFilter(QAbstractSpinBox* pBox, QObject* pParent);

private:
    QAbstractSpinBox* m_pBox;   // not owned
};

} // namespace tv
