/*
 * Holds the process-wide module and thread records and gives out pointers to them, so callers
 * change the shared state directly. The routing functions keep a linked stack in scope records
 * owned by the caller: a push saves the current target and top scope there, and a pop restores
 * them.
 */
#include "Mac/MacMFC/AfxState.h"

#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/WinApp.h"

namespace tv {

namespace {
AFX_MODULE_STATE g_moduleState;
_AFX_THREAD_STATE g_threadState;
} // namespace

void PushRoutingFrame(AFX_ROUTING_FRAME_SCOPE* pScope, CFrameWnd* pNewFrame)
{
    pScope->m_pOldRoutingFrame = g_threadState.m_pRoutingFrame;
    pScope->m_pOldScope = g_threadState.m_pPushRoutingFrame;
    g_threadState.m_pRoutingFrame = pNewFrame;
    g_threadState.m_pPushRoutingFrame = pScope;
}

// Scopes must be popped in reverse order and stay alive until then. With A and then B pushed,
// popping A first would let B's pop put A back after its scope had ended.
void PopRoutingFrame(AFX_ROUTING_FRAME_SCOPE* pScope)
{
    g_threadState.m_pRoutingFrame = pScope->m_pOldRoutingFrame;
    g_threadState.m_pPushRoutingFrame = pScope->m_pOldScope;
}

void PushRoutingView(AFX_ROUTING_VIEW_SCOPE* pScope, CView* pNewView)
{
    pScope->m_pOldRoutingView = g_threadState.m_pRoutingView;
    pScope->m_pOldScope = g_threadState.m_pPushRoutingView;
    g_threadState.m_pRoutingView = pNewView;
    g_threadState.m_pPushRoutingView = pScope;
}

void PopRoutingView(AFX_ROUTING_VIEW_SCOPE* pScope)
{
    g_threadState.m_pRoutingView = pScope->m_pOldRoutingView;
    g_threadState.m_pPushRoutingView = pScope->m_pOldScope;
}

AFX_MODULE_STATE* AfxGetModuleState()
{
    return &g_moduleState;
}

_AFX_THREAD_STATE* AfxGetThreadState()
{
    return &g_threadState;
}

AFX_EXCEPTION_LINK* AfxGetExceptionContext()
{
    return AfxGetExceptionChainTop();
}

CWnd* AfxGetMainWnd()
{
    return g_moduleState.m_pMainWnd;
}

CWinApp* AfxGetApp()
{
    return g_moduleState.m_pCurrentWinApp;
}

CWinThread* AfxGetThread()
{
    return g_moduleState.m_pCurrentWinApp;
}

} // namespace tv
