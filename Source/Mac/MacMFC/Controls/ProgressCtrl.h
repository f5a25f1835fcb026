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

    // Sets the bar's value; 1, whatever the previous position was. An
    // unbound control changes nothing.
    int SetPos(int nPos);
    // Sets the minimum, then the maximum.
    void SetRange(int nLower, int nUpper);
};

} // namespace tv
