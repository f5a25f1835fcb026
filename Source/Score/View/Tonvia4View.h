#pragma once
// The view of score documents in their windows. For now a plain view that
// fills its pane; the score is drawn by the score view that replaces it.

#include "Mac/MacMFC/View.h"

namespace tv {

class CTonvia4View : public CView {
    DECLARE_DYNCREATE(CTonvia4View)
public:
    CTonvia4View() = default;
    ~CTonvia4View() override;

    // Makes the view's widget in its parent window, then joins the document.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
};

} // namespace tv
