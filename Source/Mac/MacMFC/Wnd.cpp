#include "Mac/MacMFC/Wnd.h"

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

BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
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

BOOL ReleaseCapture()
{
    g_pCaptureWnd = nullptr;
    return TRUE;
}

} // namespace tv
