/*
 * Composes the title of a child window from the base class title, a stored suffix and a mark for
 * unsaved changes.
 */
#include "UI/ChildFrame.h"

#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/View.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QWidget>

namespace tv {
IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

CChildFrame::~CChildFrame() = default;

void CChildFrame::SetViewTitleSuffix(CView* pView, const CString& strText)
{
    if (pView == nullptr || strText.IsEmpty())
        return;
    if (auto* pFrame = dynamic_cast<CChildFrame*>(pView->GetParentFrame())) {
        pFrame->SetTitleSuffix(" : " + strText);
        // The stored suffix shows only once the title is rebuilt.
        pFrame->OnUpdateFrameTitle(TRUE);
    }
}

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
    // The base class has to write its title first, because the suffix and the mark are appended to
    // whatever the window then shows.
    CMDIChildWnd::OnUpdateFrameTitle(bAddToTitle);
    if (!bAddToTitle || IsSpecialHandle(m_hWnd))
        return;
    CDocument* pDocument = GetActiveDocument();
    const bool bModified = pDocument != nullptr && pDocument->IsModified();
    m_hWnd->setWindowTitle(m_hWnd->windowTitle() + m_strTitleSuffix.ToQString() + (bModified ? "*" : ""));
}

} // namespace tv
