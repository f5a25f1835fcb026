#include "Mac/MacMFC/Wnd.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/Threads/WinThread.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QVariant>
#include <QWidget>

namespace tv {

namespace {
CWnd* g_pCaptureWnd = nullptr;   // GUI thread only
} // namespace

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

CWnd::~CWnd()
{
    if (g_pCaptureWnd == this)
        g_pCaptureWnd = nullptr;
}

CWnd* CWnd::FromWidget(QWidget* pWidget)
{
    if (IsSpecialHandle(pWidget))
        return nullptr;
    return static_cast<CWnd*>(pWidget->property("CWnd").value<void*>());
}

BOOL CWnd::AttachWidget()
{
    if (IsSpecialHandle(m_hWnd))
        return FALSE;
    m_hWnd->setProperty("CWnd", QVariant::fromValue(static_cast<void*>(this)));
    return TRUE;
}

void CWnd::DetachWidget()
{
    if (!IsSpecialHandle(m_hWnd))
        m_hWnd->setProperty("CWnd", QVariant());
}

BOOL CWnd::SetWindowPos(const CWnd*, int x, int y, int cx, int cy, UINT nFlags)
{
    if (IsSpecialHandle(m_hWnd))
        return FALSE;
    if (!(nFlags & SWP_NOMOVE))
        m_hWnd->move(x, y);
    if (!(nFlags & SWP_NOSIZE))
        m_hWnd->resize(cx, cy);
    return TRUE;
}

BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

LRESULT CWnd::WindowProc(UINT, WPARAM, LPARAM)
{
    return 0;
}

CWnd* CWnd::GetTopLevelParent() const
{
    if (IsSpecialHandle(m_hWnd))
        return nullptr;
    CWnd* pTop = nullptr;
    for (QWidget* pWidget = m_hWnd->parentWidget(); pWidget != nullptr; pWidget = pWidget->parentWidget()) {
        if (CWnd* pWnd = FromWidget(pWidget))
            pTop = pWnd;
    }
    return pTop;
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    if (pMsg == nullptr || IsSpecialHandle(pMsg->hwnd))
        return FALSE;
    for (QWidget* pWidget = pMsg->hwnd; pWidget != nullptr; pWidget = pWidget->parentWidget()) {
        CWnd* pWnd = FromWidget(pWidget);
        if (pWnd != nullptr && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (pWidget == hWndStop)
            break;
    }
    return FALSE;
}

CWnd* CWnd::GetCapture()
{
    return g_pCaptureWnd;
}

CWnd* CWnd::SetCapture()
{
    CWnd* pPrevious = g_pCaptureWnd;
    g_pCaptureWnd = this;
    return pPrevious;
}

void CWnd::OnTimer(UINT_PTR)
{
}

BOOL CWnd::IsFrameWnd() const
{
    return FALSE;
}

CFrameWnd* CWnd::GetParentFrame() const
{
    if (IsSpecialHandle(m_hWnd))
        return nullptr;
    for (CWnd* pParent = m_pParentWnd; pParent != nullptr; pParent = pParent->m_pParentWnd) {
        if (pParent->IsFrameWnd())
            return static_cast<CFrameWnd*>(pParent);
    }
    return nullptr;
}

BOOL CWnd::IsWindowVisible() const
{
    return !IsSpecialHandle(m_hWnd) && m_hWnd->isVisible();
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    if (IsSpecialHandle(m_hWnd))
        return FALSE;
    QWidget* pWidget = m_hWnd;
    switch (nCmdShow) {
    case SW_HIDE:
        pWidget->setVisible(false);
        return TRUE;
    case SW_SHOWNORMAL:
    case SW_SHOW:
        pWidget->setVisible(true);
        return TRUE;
    case SW_SHOWMINIMIZED:
        pWidget->setVisible(true);
        pWidget->showMinimized();
        return TRUE;
    case SW_MINIMIZE:
        pWidget->showMinimized();
        return TRUE;
    case SW_SHOWMAXIMIZED:
        pWidget->showMaximized();
        return TRUE;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        pWidget->setVisible(true);
        pWidget->activateWindow();
        return TRUE;
    case SW_SHOWMINNOACTIVE:
        pWidget->activateWindow();
        return TRUE;
    case SW_RESTORE:
        pWidget->showNormal();
        pWidget->activateWindow();
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (IsSpecialHandle(m_hWnd))
        return FALSE;
    OnDestroy();
    BOOL bResult = FALSE;
    if (m_bOwnsWidget && !IsSpecialHandle(m_hWnd)) {
        m_hWnd->deleteLater();
        bResult = TRUE;
    }
    Detach();
    return bResult;
}

HWND CWnd::Detach()
{
    DetachWidget();
    HWND hWnd = m_hWnd;
    m_hWnd = nullptr;
    m_bOwnsWidget = FALSE;
    return hWnd;
}

int CWnd::OnCreate(LPCREATESTRUCT)
{
    AttachControls();
    return 0;
}

void CWnd::OnDestroy()
{
}

void CWnd::OnClose()
{
    DestroyWindow();
}

void CWnd::OnNcDestroy()
{
    if (CWinThread* pThread = AfxGetThread()) {
        if (pThread->m_pMainWnd == this)
            pThread->m_pMainWnd = nullptr;
        if (pThread->m_pActiveWnd == this)
            pThread->m_pActiveWnd = nullptr;
    }
    if (AfxGetModuleState()->m_pMainWnd == this)
        AfxGetModuleState()->m_pMainWnd = nullptr;
    Detach();
    PostNcDestroy();
}

void CWnd::PostNcDestroy()
{
}

BOOL ReleaseCapture()
{
    g_pCaptureWnd = nullptr;
    return TRUE;
}

} // namespace tv
