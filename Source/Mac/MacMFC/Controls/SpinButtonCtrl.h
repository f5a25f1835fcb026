#pragma once
// Spin controls: a window object over a QSpinBox, optionally mirrored in a
// buddy window's text, and its fractional form over a QDoubleSpinBox.

#include "Mac/MacMFC/Wnd.h"

namespace tv {

// The commands that step a spin control by one single step.
constexpr UINT ID_SPIN_STEP_UP = 11024;
constexpr UINT ID_SPIN_STEP_DOWN = 11025;

class CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
    DECLARE_MESSAGE_MAP()
public:
    // Stands for spin boxes ('Spin') until it is bound.
    CSpinButtonCtrl();
    // Forgets the buddy before the window goes.
    ~CSpinButtonCtrl() override;

    // A "msctls_updown32" child window.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Create, then the extended style bits; Create's result.
    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // A spin box of range 0 to 100, step 1, value 0.
    bool CreateWidget(QWidget* pParent, const RECT& rect, DWORD dwStyle, LPCSTR lpszWindowName, UINT nID) override;

    // Without a buddy the value. With one, the buddy's text read as atoi
    // does, which also becomes the value.
    int GetPos();
    // Returns the value before the call. A buddy shows the new value as
    // "%d"; when value and text already agree nothing changes.
    int SetPos(int nPos);
    void GetRange(int* pLower, int* pUpper) const;
    // Both bounds are taken as signed 16-bit values. Upper below lower gives
    // the range (upper, lower) and inverts a TVQtSpinBox; a plain spin box
    // cannot step inverted and just gets the range in order.
    void SetRange(int nLower, int nUpper);
    // As SetRange with full 32-bit bounds.
    void SetRange32(int nLower, int nUpper);
    // Returns the previous buddy; the buddy is not owned.
    CWnd* SetBuddy(CWnd* pWndBuddy);
    CWnd* GetBuddy() const { return m_pBuddy; }

protected:
    void OnStepUp();
    void OnStepDown();

private:
    void StepBy(int nSteps);

    CWnd* m_pBuddy = nullptr;   // mirrors the value in its text
};

// A spin control of fractional values.
class CDoubleSpinButtonCtrl : public CSpinButtonCtrl {
    DECLARE_DYNAMIC(CDoubleSpinButtonCtrl)
public:
    // Stands for fractional spin boxes ('SpiD') until it is bound.
    CDoubleSpinButtonCtrl();
    ~CDoubleSpinButtonCtrl() override;

    // A fractional spin box of range 0 to 100, step 1, value 0.
    bool CreateWidget(QWidget* pParent, const RECT& rect, DWORD dwStyle, LPCSTR lpszWindowName, UINT nID) override;

    // The fractional value; 0 without a widget. Hides the whole-number
    // positions of the base.
    double GetPos() const;
    // Silent; returns the previous value cut to a whole number.
    double SetPos(double dValue);
    void SetRange(double dMinimum, double dMaximum);
};

} // namespace tv
