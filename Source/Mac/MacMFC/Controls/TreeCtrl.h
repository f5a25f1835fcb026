#pragma once
// Tree control: a window object over a QTreeWidget of a form.

#include "Mac/MacMFC/Wnd.h"

namespace tv {

class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
    DECLARE_MESSAGE_MAP()
public:
    // Stands for tree widgets ('TCtr') until it is bound.
    CTreeCtrl();
    ~CTreeCtrl() override;

    // A "SysTreeView32" child window; the tree control makes no widget of
    // its own, so only bound ones exist.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Create, then the extended style bits; Create's result.
    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    void OnDestroy() override;
};

} // namespace tv
