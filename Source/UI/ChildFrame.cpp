#include "UI/ChildFrame.h"

#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QWidget>

namespace tv {
IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

CChildFrame::~CChildFrame() = default;

BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    return CMDIChildWnd::PreCreateWindow(cs) != 0;
}

int CChildFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    return CMDIChildWnd::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

void CChildFrame::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    CMDIChildWnd::OnUpdateFrameTitle(bAddToTitle);
    if (!bAddToTitle || IsSpecialHandle(m_hWnd))
        return;
    CDocument* pDocument = GetActiveDocument();
    const bool bModified = pDocument != nullptr && pDocument->IsModified();
    m_hWnd->setWindowTitle(m_hWnd->windowTitle() + m_strTitleSuffix.ToQString() + (bModified ? "*" : ""));
}

} // namespace tv
