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

CProgressCtrl::~CProgressCtrl() = default;

int CProgressCtrl::SetPos(int nPos)
{
    if (QProgressBar* pBar = Bar(m_hWnd))
        pBar->setValue(nPos);
    return 1;
}

void CProgressCtrl::SetRange(int nLower, int nUpper)
{
    if (QProgressBar* pBar = Bar(m_hWnd)) {
        pBar->setMinimum(nLower);
        pBar->setMaximum(nUpper);
    }
}

} // namespace tv
