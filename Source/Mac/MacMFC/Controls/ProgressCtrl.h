#pragma once
// Progress-bar control: a window object over a QProgressBar of a form.
// Unlike the other controls its changes do not block the widget's signals.

#include "Mac/MacMFC/Wnd.h"

namespace tv {

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    // Stands for progress bars ('PrBr') until it is bound.
    CProgressCtrl();
    ~CProgressCtrl() override;

    // A "msctls_progress32" child window; the progress control makes no
    // widget of its own, so only bound ones exist.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Create, then the extended style bits; Create's result.
    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Sets the bar's value; 1, whatever the previous position was. An
    // unbound control changes nothing.
    int SetPos(int nPos);
    // Sets the minimum, then the maximum.
    void SetRange(int nLower, int nUpper);
};

} // namespace tv
