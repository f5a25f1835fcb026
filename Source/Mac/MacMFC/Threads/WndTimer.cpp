/*
 * Turns QTimer ticks into OnTimer calls made later from the event loop. Queued ticks hold weak
 * references to m_pWndRef, so they expire when this object is destroyed, while Stop only prevents
 * new ones.
 */
#include "Mac/MacMFC/Threads/WndTimer.h"

#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/Wnd.h"

#include <QTimer>

#include <algorithm>
#include <climits>

namespace tv {

CWndTimer::CWndTimer(CWnd* pWnd, int nIDEvent)
    : m_pWnd(pWnd)
    , m_nIDEvent(nIDEvent)
    , m_pWndRef(pWnd, [](CWnd*) {})
{
}

CWndTimer::~CWndTimer() = default;

bool CWndTimer::SetTimer(UINT uElapse, TIMERPROC lpTimerFunc)
{
    m_lpTimerFunc = lpTimerFunc;
    return Start(uElapse);
}

bool CWndTimer::Start(UINT uElapse)
{
    // Replacing the old QTimer also ends its connection, so a restart does not tick twice.
    m_pTimer = std::make_unique<QTimer>();
    connect(m_pTimer.get(), &QTimer::timeout, this, [this] { Fire(); });
    m_pTimer->start(static_cast<int>(std::min<UINT>(uElapse, INT_MAX)));
    return true;
}

BOOL CWndTimer::Stop()
{
    m_pTimer.reset();
    return TRUE;
}

void CWndTimer::Fire()
{
    if (!m_pWnd)
        return;
    const std::weak_ptr<CWnd> wnd = m_pWndRef;
    const UINT_PTR nIDEvent = static_cast<UINT_PTR>(m_nIDEvent);
    PostTask([wnd, nIDEvent] {
        if (const std::shared_ptr<CWnd> pWnd = wnd.lock())
            pWnd->OnTimer(nIDEvent);
    });
}

} // namespace tv
