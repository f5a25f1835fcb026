#include "Mac/MacMFC/MDIFrameWnd.h"

#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/MDIChildWnd.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace tv {

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

CMDIFrameWnd::~CMDIFrameWnd() = default;

QMdiArea* CMDIFrameWnd::GetMDIArea()
{
    return nullptr;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized)
{
    QMdiArea* pArea = GetMDIArea();
    QMdiSubWindow* pSubWindow = pArea != nullptr ? pArea->activeSubWindow() : nullptr;
    auto* pChild = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandle(pSubWindow));
    if (pChild != nullptr && pbMaximized != nullptr)
        *pbMaximized = pSubWindow->isMaximized();
    return pChild;
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    if (CMDIChildWnd* pChild = MDIGetActive())
        return pChild;
    return this;
}

BOOL CMDIFrameWnd::CreateView(CCreateContext*)
{
    return TRUE;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    CMDIChildWnd* pChild = MDIGetActive();
    if (pChild != nullptr && pChild->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    BOOL bMaximized = FALSE;
    CMDIChildWnd* pChild = MDIGetActive(&bMaximized);
    if (!bAddToTitle || pChild == nullptr || bMaximized) {
        UpdateFrameTitleForDocument(nullptr);
        return;
    }
    CDocument* pDocument = GetActiveDocument();
    if (pDocument == nullptr)
        pDocument = pChild->GetActiveDocument();
    if (pDocument != nullptr) {
        UpdateFrameTitleForDocument(pDocument->GetTitle());
        return;
    }
    const CString strTitle = pChild->GetTitle();
    UpdateFrameTitleForDocument(strTitle.IsEmpty() ? nullptr : static_cast<LPCSTR>(strTitle));
}

} // namespace tv
