#pragma once
// A scroll area that asks for its content's size and may shrink to nothing
// along its scrolling direction, where the wheel scrolls it.

#include <QScrollArea>

namespace tv {

class TVQtAutoSizeScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit TVQtAutoSizeScrollArea(Qt::Orientation orientation, QWidget* pParent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The wheel always moves the bar of the area's direction.
    void wheelEvent(QWheelEvent* pEvent) override;

private:
    Qt::Orientation m_orientation;
};

} // namespace tv
