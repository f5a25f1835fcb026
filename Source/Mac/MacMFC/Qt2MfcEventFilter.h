#pragma once
// The bridge from Qt events to window handlers: one filter per hooked
// widget turns the Qt events its window asked for into handler calls with
// Win32 arguments, and the program's own events that carry the cursor and
// character steps.

#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <initializer_list>
#include <iterator>
#include <set>
#include <utility>

namespace tv {

class CWnd;

// Asks the window to set its cursor after a mouse move.
class TVQtSetCursorEvent : public TVQtEvent {
public:
    static constexpr int kType = 1001;

    explicit TVQtSetCursorEvent(QPoint ptGlobal) : TVQtEvent(kType), m_ptGlobal(ptGlobal) {}

    QPoint m_ptGlobal;   // the global mouse position of the move
};

// Typed or committed text, delivered to OnChar one code point at a time.
class TVQtCharEvent : public TVQtEvent {
public:
    static constexpr int kType = 1002;

    explicit TVQtCharEvent(QString strText) : TVQtEvent(kType), m_strText(std::move(strText)) {}

    QString m_strText;
};

// MK_ flags of mouse events.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;
constexpr UINT MK_META = 0x4000;
// Added to the flags of a horizontal wheel turn.
constexpr UINT MK_HWHEEL = 0x8000;

class Qt2MfcEventFilter : public QObject {
public:
    // Filters nothing until event types are added.
    explicit Qt2MfcEventFilter(CWnd* pWnd);

    void AddEventTypes(std::initializer_list<int> types);
    template <class Range>
    void AddEventTypes(const Range& types)
    {
        m_types.insert(std::begin(types), std::end(types));
    }

    // Installs the filter on the widget and remembers it.
    void Watch(QObject* pWidget);
    // Uninstalls the filter from the widget it watches, when that still
    // exists.
    void Unwatch();
    // A filter without a window passes every event on.
    void ClearWindow() { m_pWnd = nullptr; }
    // The channel through which handlers say whether they consumed the
    // event being dispatched.
    void SetConsumed(bool bConsumed) { m_bConsumed = bConsumed; }

    // Dispatches an event of the registered types to the window's handlers;
    // true keeps it from the widget.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    // Calls the handlers of the event; false when no handler maps the type.
    bool Dispatch(QObject* pWatched, QEvent* pEvent, bool& bRefreshActions);

    std::set<int> m_types;
    bool m_bConsumed = true;
    CWnd* m_pWnd;   // not owned
    QPointer<QObject> m_pWatched;
};

} // namespace tv
