#pragma once
// Work handed to the GUI thread: a task event carries a callable, is posted
// to the application object and runs there, in posting order, when the
// event loop delivers it (the application's global event filter runs it).

#include <QEvent>

#include <any>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace tv {

// A program-defined Qt event.
class TVQtEvent : public QEvent {
public:
    explicit TVQtEvent(int nType) : QEvent(static_cast<QEvent::Type>(nType)) {}
};

class TVQtTaskEvent : public TVQtEvent {
public:
    static constexpr int kType = 1000;

    TVQtTaskEvent() : TVQtEvent(kType) {}
    // Runs the carried work on the calling thread and returns its result.
    virtual std::any Run() = 0;
};

template <typename R>
class TVQtTaskEventTmpl : public TVQtTaskEvent {
public:
    explicit TVQtTaskEventTmpl(std::function<R()> fn) : m_fn(std::move(fn)) {}

    // An empty callable throws std::bad_function_call; a void one gives 0.
    std::any Run() override
    {
        if constexpr (std::is_void_v<R>) {
            m_fn();
            return std::any(0);
        } else {
            return std::any(m_fn());
        }
    }

private:
    std::function<R()> m_fn;
};

// Posts the event to the application object at normal priority; Qt owns it
// from then on. Without an application the event is dropped.
void PostTaskEvent(std::unique_ptr<TVQtTaskEvent> pEvent);

// Whether the caller runs on the GUI thread (the one whose id main recorded).
bool IsGuiThread();

// Qt's event queue orders what the posting thread wrote before posting an
// event before what the receiving thread does with it; the thread
// sanitizer cannot see that inside Qt, so in such a build the two ends of
// the hand-over say so. No effect in other builds.
void MarkEventPosted(const QEvent* pEvent);
void MarkEventReceived(const QEvent* pEvent);

// Runs fn later on the GUI thread. Safe from any thread; the result is
// dropped.
template <typename F>
void PostTask(F&& fn)
{
    using R = std::invoke_result_t<std::decay_t<F>&>;
    PostTaskEvent(std::make_unique<TVQtTaskEventTmpl<R>>(std::function<R()>(std::forward<F>(fn))));
}

// Runs fn on the GUI thread and returns its result: directly on the GUI
// thread, else through a posted task while the caller waits. An exception
// of fn reaches the caller; a task dropped unrun (no application, or the
// loop gone) throws std::future_error (broken promise).
template <typename F>
auto PostTaskAndWait(F fn) -> std::invoke_result_t<F&>
{
    using R = std::invoke_result_t<F&>;
    if (IsGuiThread())
        return fn();
    auto pPromise = std::make_shared<std::promise<R>>();
    std::future<R> result = pPromise->get_future();
    PostTask([pPromise, fn = std::move(fn)]() mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                fn();
                pPromise->set_value();
            } else {
                pPromise->set_value(fn());
            }
        } catch (...) {
            pPromise->set_exception(std::current_exception());
        }
    });
    return result.get();
}

} // namespace tv
