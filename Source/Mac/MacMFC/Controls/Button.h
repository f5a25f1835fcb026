#pragma once
// Push-button control: a window object over a button of a form.

#include "Mac/MacMFC/Wnd.h"

namespace tv {

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    // Stands for push buttons ('Bton') until it is bound.
    CButton();
    ~CButton() override;
};

} // namespace tv
