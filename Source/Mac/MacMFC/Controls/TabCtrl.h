#pragma once
// Tab control: a window object over a QTabWidget of a form.

#include "Mac/MacMFC/Wnd.h"

namespace tv {

// The private message that would carry a tab selection notice.
constexpr UINT WM_TAB_SELCHANGE_NOTICE = 0x3F4;
constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);

class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
    DECLARE_MESSAGE_MAP()
public:
    // Stands for tab widgets ('Tabs') until it is bound.
    CTabCtrl();
    ~CTabCtrl() override;

    // A "SysTabControl32" child window; the tab control makes no widget of
    // its own, so only bound ones exist.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Create, then the extended style bits; Create's result.
    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Owner drawing; nothing here.
    virtual void DrawItem(void* lpDrawItemStruct);

    // WM_DRAWITEM goes to DrawItem.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnDestroy() override;

protected:
    // Lets Qt go on and sends TCN_SELCHANGE to the parent (which, as every
    // sent message, reaches no handler); 0.
    LRESULT OnSelChangeNotice(WPARAM wParam, LPARAM lParam);
};

} // namespace tv
