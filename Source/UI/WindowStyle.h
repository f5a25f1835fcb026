#pragma once
// The frame and title bar of the document windows (MDI sub-windows): a light
// grey frame, the window icon, the title and picture buttons for minimise,
// maximise, restore and close. Installed on each sub-window, never
// application-wide; everything else goes to the application's style.

#include <QProxyStyle>

class QStyleOptionTitleBar;

namespace tv {

class TVQtWindowStyle : public QProxyStyle {
public:
    TVQtWindowStyle();

    // A title bar 28 pixels high and a frame 6 pixels wide.
    int pixelMetric(PixelMetric metric, const QStyleOption* pOption = nullptr,
                    const QWidget* pWidget = nullptr) const override;
    // The frame's left, right and bottom strips with their edge lines.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* pOption, QPainter* pPainter,
                       const QWidget* pWidget = nullptr) const override;
    // The title bar: background, system menu, label, then the visible buttons.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* pOption, QPainter* pPainter,
                            const QWidget* pWidget = nullptr) const override;
    // The title bar's parts; the visible buttons are packed against the right
    // edge in button order.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* pOption, SubControl subControl,
                         const QWidget* pWidget = nullptr) const override;

    virtual void DrawTitleBarBackground(const QStyleOptionTitleBar* pOption, QPainter* pPainter) const;
    // The system menu, a button or the label; nothing where its rectangle is
    // empty.
    virtual void DrawTitleBarSubControl(SubControl subControl, const QStyleOptionTitleBar* pOption,
                                        QPainter* pPainter, const QWidget* pWidget) const;
};

// A new window style, for the framework's sub-window style factory.
QStyle* NewWindowStyle();

} // namespace tv
