/*
 * Sets up the window object for tree widgets, adding little to CWnd beyond the kind tag and the
 * window class name.
 */
#include "Mac/MacMFC/Controls/TreeCtrl.h"

#include "Mac/MacMFC/WinApi/ControlID.h"

namespace tv {

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BEGIN_MESSAGE_MAP(CTreeCtrl, CWnd)
    ON_MESSAGE_SIG(WM_DESTROY, AfxSig_vv, OnDestroy)
END_MESSAGE_MAP()

CTreeCtrl::CTreeCtrl()
{
    m_nKindTag = CONTROL_KIND_TREE;
}

CTreeCtrl::~CTreeCtrl()
{
    // Torn down while this class is still whole, before the base destructor runs.
    DestroyWindow();
}

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("SysTreeView32", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CTreeCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!Create(dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // A failed Create returns before this, leaving the extended style untouched.
    ModifyStyleEx(0, dwExStyle);
    return TRUE;
}

void CTreeCtrl::OnDestroy()
{
    CWnd::OnDestroy();
}

} // namespace tv
