#include "Mac/MacMFC/View.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CreateContext.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QWidget>

namespace tv {

IMPLEMENT_DYNAMIC(CView, CWnd)

CView::~CView()
{
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
}

BOOL CView::IsView() const
{
    return TRUE;
}

BOOL CView::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                   UINT nID, CCreateContext* pContext)
{
    m_pParent = pParentWnd;
    CREATESTRUCT cs = MakeCreateStruct(lpszClassName, lpszWindowName, dwStyle, rect,
                                       pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr,
                                       reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(nID)), pContext);
    return OnCreate(&cs) != -1;
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    const auto* pContext = static_cast<const CCreateContext*>(lpCreateStruct->lpCreateParams);
    if (pContext != nullptr && pContext->m_pCurrentDoc != nullptr)
        pContext->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame != nullptr && pFrame->GetActiveView() == this)
        pFrame->SetActiveView(nullptr);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy()
{
    delete this;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (m_pDocument == nullptr)
        return FALSE;
    CPushRoutingView scope(this);
    return m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnActivateView(BOOL, CView*, CView*)
{
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    if (!IsSpecialHandle(m_hWnd))
        m_hWnd->update();
}

} // namespace tv
