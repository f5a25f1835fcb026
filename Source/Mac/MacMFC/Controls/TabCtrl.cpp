/*
 * Passes a tab widget's selection change on to the parent window as WM_NOTIFY, and turns
 * owner-draw requests into calls of an overridable method.
 */
#include "Mac/MacMFC/Controls/TabCtrl.h"

#include "Mac/MacMFC/WinApi/ControlID.h"

namespace tv {

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BEGIN_MESSAGE_MAP(CTabCtrl, CWnd)
    ON_MESSAGE_SIG(WM_DESTROY, AfxSig_vv, OnDestroy)
    ON_MESSAGE(WM_TAB_SELCHANGE_NOTICE, OnSelChangeNotice)
END_MESSAGE_MAP()

CTabCtrl::CTabCtrl()
{
    m_nKindTag = CONTROL_KIND_TABS;
}

CTabCtrl::~CTabCtrl()
{
    // In the base class destructor, virtual calls no longer reach this class, so the window is
    // torn down here.
    DestroyWindow();
}

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("SysTabControl32", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CTabCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!Create(dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // Added only once the window exists, because Create takes no extended bits.
    ModifyStyleEx(0, dwExStyle);
    return TRUE;
}

void CTabCtrl::DrawItem(void*)
{
}

BOOL CTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<void*>(lParam));
    return TRUE;
}

void CTabCtrl::OnDestroy()
{
    CWnd::OnDestroy();
}

LRESULT CTabCtrl::OnSelChangeNotice(WPARAM, LPARAM)
{
    SetQtEventHandled(FALSE);
    if (CWnd* pParent = GetParent()) {
        const int nID = GetDlgCtrlID();
        // The header is a local, so a receiver may use the pointer only during the SendMessage
        // call below.
        NMHDR header{m_hWnd, static_cast<UINT_PTR>(nID), TCN_SELCHANGE};
        pParent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(nID), reinterpret_cast<LPARAM>(&header));
    }
    return 0;
}

} // namespace tv
