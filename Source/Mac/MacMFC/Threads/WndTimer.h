#pragma once
// Window timers: a QTimer on the GUI thread whose ticks reach the window's
// OnTimer handler through the event loop.

#include "Mac/MacMFC/Threads/MacTimer.h"
#include "Mac/MacMFC/WinApi/WinUser.h"

#include <QObject>

#include <memory>

class QTimer;

namespace tv {

class CWnd;

// Lives on the GUI thread.
class CWndTimer : public QObject, public CMacTimer {
public:
    CWndTimer(CWnd* pWnd, int nIDEvent);
    // Ticks still waiting in the event queue are dropped.
    ~CWndTimer() override;

    // Keeps the procedure, which is never called (ticks always go to
    // OnTimer), and starts the timer.
    bool SetTimer(UINT uElapse, TIMERPROC lpTimerFunc);
    // (Re)starts the QTimer with the period in milliseconds; true.
    bool Start(UINT uElapse);
    // Deletes the QTimer; TRUE.
    BOOL Stop() override;
    // Posts a task that calls the window's OnTimer with the id, unless the
    // timer is gone by the time the event loop runs it.
    void Fire() override;

private:
    CWnd* m_pWnd;
    int m_nIDEvent;
    TIMERPROC m_lpTimerFunc = nullptr;
    std::unique_ptr<QTimer> m_pTimer;
    // Never deletes the window: posted ticks hold weak references to it, so
    // that they expire with this timer.
    std::shared_ptr<CWnd> m_pWndRef;
};

} // namespace tv
