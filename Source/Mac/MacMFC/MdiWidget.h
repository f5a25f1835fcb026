#pragma once
// The widget inside a document frame's MDI sub-window.

#include <QWidget>

namespace tv {

class TVQtMdiWidget : public QWidget {
public:
    // The shares of the MDI area's width and height the widget asks for.
    TVQtMdiWidget(double dWidthScale, double dHeightScale, QWidget* pParent = nullptr);

    // Inside a sub-window of an MDI area each dimension is at least the
    // area's times its share; elsewhere the base hint.
    QSize sizeHint() const override;

protected:
    // The pointer entering a document window activates it, as long as the
    // program is the active application.
    void enterEvent(QEnterEvent* pEvent) override;

private:
    double m_dWidthScale;
    double m_dHeightScale;
};

} // namespace tv
