#include "Mac/MacMFC/Threads/WinThread.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/Wnd.h"

#include <QCoreApplication>
#include <QWidget>

namespace tv {

namespace {

// The message to the window objects of the widget's descendants, parents
// before their children.
void SendToDescendants(QWidget* pWidget, UINT message, WPARAM wParam, LPARAM lParam)
{
    for (QWidget* pChild : pWidget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (CWnd* pWnd = CWnd::FromHandle(pChild))
            pWnd->WindowProc(message, wParam, lParam);
        SendToDescendants(pChild, message, wParam, lParam);
    }
}

// The idle command update to a window with a widget and to its descendants.
void SendIdleUpdate(CWnd* pWnd)
{
    pWnd->WindowProc(WM_IDLEUPDATECMDUI, TRUE, 0);
    SendToDescendants(pWnd->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
}

} // namespace

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread()
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    pState->m_pRoutingFrame = nullptr;
    pState->m_nMsgLast = 0;
    GetCursorPos(&pState->m_ptCursorLast);
    TV_NOT_IMPLEMENTED_WARN_SHORT();
}

CWinThread::~CWinThread()
{
    TV_NOT_IMPLEMENTED_WARN("tags: event loop message timer");
}

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

int CWinThread::Run()
{
    QCoreApplication::exec();
    return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    return AfxInternalPreTranslateMessage(pMsg);
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount > 0)
        return FALSE;
    if (m_pMainWnd != nullptr && !IsSpecialHandle(m_pMainWnd->m_hWnd))
        SendIdleUpdate(m_pMainWnd);
    // The other frames: a pending hide comes first, a pending show after the
    // update, and a frame that is hidden with nothing pending is left alone.
    for (CFrameWnd* pFrame = CFrameWnd::GetFirstFrame(); pFrame != nullptr; pFrame = pFrame->m_pNextFrameWnd) {
        if (pFrame == m_pMainWnd || IsSpecialHandle(pFrame->m_hWnd))
            continue;
        if (pFrame->m_nShowDelay == SW_HIDE)
            pFrame->ShowWindow(SW_HIDE);
        if (pFrame->IsWindowVisible() || pFrame->m_nShowDelay >= 0)
            SendIdleUpdate(pFrame);
        if (pFrame->m_nShowDelay > SW_HIDE)
            pFrame->ShowWindow(pFrame->m_nShowDelay);
        pFrame->m_nShowDelay = -1;
    }
    return lCount < 0;
}

BOOL CWinThread::IsIdleMessage(MSG*)
{
    return FALSE;
}

int CWinThread::ExitInstance()
{
    return 0;
}

CWnd* CWinThread::GetMainWnd()
{
    if (m_pActiveWnd != nullptr)
        return m_pActiveWnd;
    if (m_pMainWnd != nullptr)
        return m_pMainWnd;
    return CWnd::FromHandle(GetActiveWindow());
}

void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

BOOL CWinThread::DispatchThreadMessage(MSG* pMsg)
{
    if (pMsg == nullptr)
        return FALSE;
    const AFX_MSGMAP_ENTRY* lpEntry = AfxFindWindowMessageEntry(GetMessageMap(), pMsg->message);
    // Thread rows are of the one handler form.
    if (lpEntry == nullptr || lpEntry->nSig != AfxSig_vwl)
        return FALSE;
    (this->*lpEntry->pfn.pfn_v_w_l)(pMsg->wParam, pMsg->lParam);
    return TRUE;
}

BOOL PumpOneMessage()
{
    TV_NOT_IMPLEMENTED_WARN_SHORT();
    return TRUE;
}

} // namespace tv
