/*
 * Creates a form view inside a parent window and keeps track of which of its controls had the
 * focus. Create holds the creation context in a member just long enough for OnCreate to pass it
 * on, then sets the scroll range, position and visibility. The activation handlers share
 * SaveFocusControl, which records the focused control in a QPointer that turns null when the
 * control is destroyed.
 */
#include "Mac/MacMFC/FormView.h"

#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/WinApi/WinUser.h"

#include <QApplication>
#include <QWidget>

namespace tv {

IMPLEMENT_DYNAMIC(CFormView, CScrollView)

CFormView::CFormView(UINT nIDTemplate) : m_nIDTemplate(nIDTemplate)
{
}

BOOL CFormView::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwRequestedStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    m_pCreateContext = pContext;
    const DWORD dwStyle = dwRequestedStyle == 0 ? WS_CHILD | WS_VISIBLE | WS_BORDER : dwRequestedStyle;
    CREATESTRUCT cs = MakeCreateStruct(lpszClassName, lpszWindowName, dwStyle, rect,
                                       pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr,
                                       reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(nID)), pContext);
    // PreCreateWindow may edit cs as well as refuse. Both ways out of here clear the context, so
    // the member does not outlive the call.
    if (!PreCreateWindow(cs)) {
        m_pCreateContext = nullptr;
        return FALSE;
    }
    if (pParentWnd != nullptr) {
        pParentWnd->AddChild(static_cast<int>(nID), this);
        m_pOuterWidget = pParentWnd->m_pOuterWidget;
    }
    m_pParent = pParentWnd;
    OnCreate(&cs);
    m_pCreateContext = nullptr;

    // Clears the caption bits and puts back those that cs still has, so PreCreateWindow's decision
    // counts; the next line does the same for the client edge.
    ModifyStyle(WS_CAPTION, static_cast<DWORD>(cs.style) & WS_CAPTION);
    ModifyStyleEx(WS_EX_CLIENTEDGE, cs.dwExStyle & WS_EX_CLIENTEDGE);
    SetDlgCtrlID(static_cast<int>(nID));
    CRect rectWindow;
    // The size is read before SetWindowPos changes it. A form of 600 by 400 put into a rectangle
    // of 300 by 200 thus scrolls over 600 by 400.
    GetWindowRect(&rectWindow);
    SetScrollSizes(MM_TEXT, CSize(rectWindow.Width(), rectWindow.Height()));
    SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (dwRequestedStyle == 0 || (dwRequestedStyle & WS_VISIBLE) != 0)
        ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

int CFormView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    lpCreateStruct->lpCreateParams = m_pCreateContext;
    return CScrollView::OnCreate(lpCreateStruct);
}

void CFormView::OnInitialUpdate()
{
    UpdateData(FALSE);
    CView::OnInitialUpdate();
}

bool CFormView::SaveFocusControl()
{
    QWidget* pFocus = QApplication::focusWidget();
    // isAncestorOf is false for the widget itself, so focus on the bare form does not count and
    // the control remembered earlier stays.
    if (pFocus == nullptr || m_hWnd == nullptr || !m_hWnd->isAncestorOf(pFocus))
        return false;
    m_pLastFocus = pFocus;
    return true;
}

void CFormView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    // SaveFocusControl stands first so that it runs on deactivation too, when the focus is about
    // to leave.
    if (SaveFocusControl() && bActivate)
        return;
    CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CFormView::OnActivateFrame(UINT nState, CFrameWnd*)
{
    if (nState == WA_INACTIVE)
        SaveFocusControl();
}

BOOL CFormView::PreTranslateMessage(MSG* pMsg)
{
    // GetParentFrame on a frame gives the next one outwards, and the first frame that takes the
    // message ends the walk.
    for (CFrameWnd* pFrame = GetParentFrame(); pFrame != nullptr; pFrame = pFrame->GetParentFrame()) {
        if (pFrame->PreTranslateMessage(pMsg))
            return TRUE;
    }
    return FALSE;
}

void CFormView::OnDraw(CDC*)
{
}

} // namespace tv
