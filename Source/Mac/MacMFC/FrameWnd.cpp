#include "Mac/MacMFC/FrameWnd.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/CreateContext.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/Threads/WinThread.h"
#include "Mac/MacMFC/View.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QWidget>

#include <memory>

namespace tv {

namespace {

constexpr DWORD kViewStyle = 0x50800000;   // child, visible, border

// The head of the frame list; GUI thread only.
CFrameWnd* g_pFirstFrame = nullptr;

} // namespace

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(400, 400, 800, 800);

CFrameWnd::CFrameWnd()
{
    CFrameWnd** ppLink = &g_pFirstFrame;
    while (*ppLink != nullptr)
        ppLink = &(*ppLink)->m_pNextFrameWnd;
    *ppLink = this;
}

CFrameWnd::~CFrameWnd()
{
    for (CFrameWnd** ppLink = &g_pFirstFrame; *ppLink != nullptr; ppLink = &(*ppLink)->m_pNextFrameWnd) {
        if (*ppLink == this) {
            *ppLink = m_pNextFrameWnd;
            break;
        }
    }
}

CFrameWnd* CFrameWnd::GetFirstFrame()
{
    return g_pFirstFrame;
}

CFrameWnd* FindFrameByWidget(const QWidget* pWidget)
{
    if (pWidget == nullptr)
        return nullptr;
    for (CFrameWnd* pFrame = g_pFirstFrame; pFrame != nullptr; pFrame = pFrame->m_pNextFrameWnd) {
        if (pFrame->m_hWnd == pWidget)
            return pFrame;
    }
    return nullptr;
}

bool CFrameWnd::ActivatesFrame(int nCmdShow)
{
    switch (nCmdShow) {
    case SW_HIDE:
    case SW_SHOWNOACTIVATE:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWNA:
        return false;
    default:
        return true;
    }
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    pCmdUI->m_bContinueRouting = TRUE;
}

BOOL CFrameWnd::OnBarCheck(UINT)
{
    return FALSE;
}

void CFrameWnd::RegisterCommands(TVQtActionManager& manager)
{
    manager.RegisterCommand<CFrameWnd>(
        kTargetMainFrame, static_cast<int>(ID_VIEW_CONTROL_BAR_TOGGLE),
        [](CFrameWnd* pFrame) { pFrame->OnBarCheck(ID_VIEW_CONTROL_BAR_TOGGLE); },
        [](CFrameWnd* pFrame, CCmdUI* pCmdUI) { pFrame->OnUpdateControlBarMenu(pCmdUI); });
}

BOOL CFrameWnd::IsFrameWnd() const
{
    return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    if (IsSpecialHandle(m_hWnd))
        return FALSE;
    m_hWnd->move(rect.left, rect.top);
    m_hWnd->resize(rect.right - rect.left, rect.bottom - rect.top);
    m_strTitle = lpszWindowName;
    m_dwFrameStyle = dwStyle;
    m_pParent = pParentWnd;

    CREATESTRUCT cs = MakeCreateStruct(lpszClassName, lpszWindowName, dwStyle, rect,
                                       pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr,
                                       const_cast<char*>(lpszMenuName), pContext, dwExStyle);
    OnCreate(&cs);
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    CString strFullString;
    if (strFullString.LoadString(nIDResource))
        AfxExtractSubString(m_strTitle, strFullString, 0);
    CREATESTRUCT cs{};
    cs.style = static_cast<LONG>(dwDefaultStyle);
    PreCreateWindow(cs);
    return Create(nullptr, m_strTitle, dwDefaultStyle, rectDefault, pParentWnd,
                  reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(nIDResource)), 0, pContext);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive != nullptr ? m_pViewActive->GetDocument() : nullptr;
}

CFrameWnd* CFrameWnd::GetActiveFrame()
{
    return this;
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    if (IsSpecialHandle(m_hWnd))
        return;
    if (nCmdShow == -1) {
        if (!m_hWnd->isVisible())
            nCmdShow = SW_SHOWNORMAL;
        else if (m_hWnd->isMinimized())
            nCmdShow = SW_RESTORE;
    }
    const bool bActivates = ActivatesFrame(nCmdShow);
    if (bActivates)
        m_hWnd->raise();
    if (nCmdShow == -1)
        return;
    ShowWindow(nCmdShow);
    if (bActivates)
        m_hWnd->raise();
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    auto* pClientView = dynamic_cast<CView*>(m_pViewClient);
    if (m_pViewActive == nullptr && pClientView != nullptr)
        SetActiveView(pClientView, FALSE);
    if (bMakeVisible) {
        if (pClientView != nullptr)
            pClientView->OnInitialUpdate();
        ActivateFrame(-1);
    }
    if (pDoc != nullptr)
        pDoc->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
}

BOOL CFrameWnd::CreateView(CCreateContext* pContext)
{
    if (pContext == nullptr || pContext->m_pNewViewClass == nullptr)
        return TRUE;
    std::unique_ptr<CObject> pObject(pContext->m_pNewViewClass->CreateObject());
    auto* pView = dynamic_cast<CView*>(pObject.get());
    if (pView == nullptr)
        return FALSE;   // the trace of the failed creation goes nowhere
    pObject.release();
    m_pViewClient = pView;
    if (!pView->Create(nullptr, nullptr, kViewStyle, CRect(), this, AFX_IDW_PANE_FIRST, pContext)) {
        m_pViewClient = nullptr;
        delete pView;
        return FALSE;
    }
    return TRUE;
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!(m_dwFrameStyle & FWS_ADDTOTITLE))
        return;
    CDocument* pDocument = GetActiveDocument();
    if (bAddToTitle && pDocument != nullptr)
        UpdateFrameTitleForDocument(pDocument->GetTitle());
    else
        UpdateFrameTitleForDocument(nullptr);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.style & FWS_ADDTOTITLE)
        cs.style |= FWS_PREFIXTITLE;
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!CreateView(static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams)))
        return -1;
    return 0;
}

void CFrameWnd::OnClose()
{
    CDocument* pDocument = GetActiveDocument();
    if (pDocument != nullptr && !pDocument->CanCloseFrame(this))
        return;
    if (pDocument != nullptr && pDocument->m_bAutoDelete) {
        bool bOtherFrame = false;
        POSITION pos = pDocument->GetFirstViewPosition();
        while (pos != nullptr && !bOtherFrame)
            bOtherFrame = pDocument->GetNextView(pos)->GetParentFrame() != this;
        if (!bOtherFrame) {
            // Closing the document destroys this frame with its views.
            pDocument->OnCloseDocument();
            return;
        }
        pDocument->PreCloseFrame(this);
    }
    DestroyWindow();
}

void CFrameWnd::PostNcDestroy()
{
    delete this;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    CPushRoutingFrame scope(this);
    if (m_pViewActive != nullptr && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinThread* pThread = AfxGetThread();
    return pThread != nullptr && pThread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* pViewOld = m_pViewActive;
    if (pViewNew == pViewOld)
        return;
    m_pViewActive = nullptr;
    if (pViewOld != nullptr) {
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
        if (m_pViewActive != nullptr)
            return;   // the old view chose another one
    }
    m_pViewActive = pViewNew;
    if (bNotify && pViewNew != nullptr)
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCSTR lpszDocName)
{
    if (IsSpecialHandle(m_hWnd))
        return;
    CString strWindowNumber;
    if (m_nWindow > 0)
        strWindowNumber.Format(":%d", m_nWindow);
    CString strText;
    if (m_dwFrameStyle & FWS_PREFIXTITLE) {
        if (lpszDocName != nullptr)
            strText = CString(lpszDocName) + strWindowNumber + " - ";
        strText += m_strTitle;
    } else {
        strText = m_strTitle;
        if (lpszDocName != nullptr)
            strText += " - " + CString(lpszDocName) + strWindowNumber;
    }
    m_hWnd->setWindowTitle(strText.ToQString());
}

} // namespace tv
