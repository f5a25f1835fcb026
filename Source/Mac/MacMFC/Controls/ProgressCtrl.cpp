/*
 * Puts the calls of a Windows progress bar on a form's QProgressBar, found through the window
 * handle; without one, they change nothing.
 */
#include "Mac/MacMFC/Controls/ProgressCtrl.h"

#include "Mac/MacMFC/WinApi/ControlID.h"

#include <QProgressBar>

namespace tv {

namespace {

QProgressBar* Bar(HWND hWnd)
{
    return qobject_cast<QProgressBar*>(hWnd);
}

} // namespace

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

CProgressCtrl::CProgressCtrl()
{
    m_nKindTag = CONTROL_KIND_PROGRESS;
}

CProgressCtrl::~CProgressCtrl()
{
    DestroyWindow();
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("msctls_progress32", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CProgressCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!Create(dwStyle, rect, pParentWnd, nID))
        return FALSE;
    ModifyStyleEx(0, dwExStyle);
    return TRUE;
}

int CProgressCtrl::SetPos(int nPos)
{
    // Qt ignores a value outside the bar's range, so the range has to be set first.
    if (QProgressBar* pBar = Bar(m_hWnd))
        pBar->setValue(nPos);
    return 1;
}

void CProgressCtrl::SetRange(int nLower, int nUpper)
{
    if (QProgressBar* pBar = Bar(m_hWnd)) {
        // Qt keeps the minimum at or below the maximum at each step: from 0..100, asking for
        // 200..300 passes through 200..200.
        pBar->setMinimum(nLower);
        pBar->setMaximum(nUpper);
    }
}

} // namespace tv
