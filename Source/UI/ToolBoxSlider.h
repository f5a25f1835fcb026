#pragma once
// A horizontal slider with a handle, drawn from the theme's images of its
// command and triggering the command's action when its value changes or
// the handle is let go. The mini console's tempo control springs back to
// the middle.

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/Wnd.h"

#include <QWidget>

#include <array>

namespace tv {

class TVQtAction;

class CTVToolBoxSlider : public QWidget, public CWnd {
    Q_OBJECT
public:
    explicit CTVToolBoxSlider(QWidget* pParent = nullptr);
    ~CTVToolBoxSlider() override;

    // Binds the command's images and action and fixes the widget's size.
    void Init(int nCommandId, const CSize& sizeHandle, const CSize& sizeSlider);
    // Clamped to the range; a change is announced unless silent and
    // triggers the action in any case. Nothing while a change is under way.
    void SetPos(int nValue, bool bSilent);
    int GetPos() const { return m_nPosition; }
    virtual int GetCommandId() const { return m_nCommandId; }

    // The range, written directly by the owner; it does not move the
    // position.
    int m_nMinimum = 0;
    int m_nMaximum = 100;

    // CWnd
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;

    // The handle's left edge for the position; at the left end for an empty
    // range.
    int GetHandleX() const;
    // The value of a drag to x; the minimum for an empty range or a handle
    // as wide as the slider.
    int ValueAtX(int nX) const;

Q_SIGNALS:
    void ValueChanged(int nOld, int nNew);

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    // SetPos's steps under the busy guard.
    void ApplyPosition(int nValue, bool bSilent);
    void TriggerAction();

    CSize m_sizeHandle = CSize(29, 20);
    std::array<CBitmap, 4> m_handleImages;       // normal, hover, disabled, pressed
    std::array<CBitmap, 2> m_backgroundImages;   // enabled, disabled
    bool m_bBusy = false;
    int m_nCommandId = 0;
    bool m_bPressed = false;
    bool m_bHover = false;
    int m_nPosition = 50;
    TVQtAction* m_pAction = nullptr;
};

// The mini console's tempo slider: released, it springs back to the middle.
class CTVMiniConsoleSlider : public CTVToolBoxSlider {
    Q_OBJECT
public:
    using CTVToolBoxSlider::CTVToolBoxSlider;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
};

} // namespace tv
