#pragma once
// The console's value controls: they drive an attached scroll-bar window
// object (a CScrollBar over the form's slider) and give it its pictures.
// They have no widget of their own; mouse, keys and drawing belong to the
// slider.

#include "Mac/MacMFC/Wnd.h"

namespace tv {

class CScrollBar;

// The auto-repeat side of a value control; the slider widget repeats by
// itself, so the step only names what a repeat would do.
class CMCRepetition {
public:
    virtual ~CMCRepetition() = default;
    virtual void OnRepeatStep() = 0;
};

class CMCScrollBar : public CWnd, public CMCRepetition {
    DECLARE_DYNCREATE(CMCScrollBar)
public:
    CMCScrollBar() = default;
    // Destroys the slider only when it owns it, which Attach never gives.
    ~CMCScrollBar() override;

    // Takes the bar as the driven slider (not owned) and doubles its
    // control id, so that the slider's own id is free for this control. 1.
    BOOL Attach(CScrollBar* pBar);
    CScrollBar* GetSlider() const { return m_pSlider; }

    // The slider's value; 0 without a slider.
    int GetPos() const;
    // Minimum and maximum into the non-null pointers; nothing without a slider.
    void GetRange(int* pMin, int* pMax) const;
    // Sets the value without any value-changed signal; 1, or 0 without a slider.
    int SetPos(int nPos, BOOL bRedraw = TRUE);
    // The range, without signals.
    void SetRange(int nMin, int nMax);
    void SetPageSize(int nPage);
    void SetLineSize(int nLine);

    // The slider repeats its own steps.
    void OnRepeatStep() override {}

private:
    CScrollBar* m_pSlider = nullptr;
    bool m_bOwnsSlider = false;
};

class CLScroll : public CMCScrollBar {
    DECLARE_DYNCREATE(CLScroll)
public:
    CLScroll() = default;

    // A QSlider gets the slider sheet of the groove and handle pictures, any
    // other widget an empty sheet; attach first. 1.
    BOOL SetImages(int nGroove, int nHandle, int nPressed, int nHover, int nDisabled);
};

} // namespace tv
