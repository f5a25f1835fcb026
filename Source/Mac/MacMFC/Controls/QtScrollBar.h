#pragma once
// The slider that a form uses where the design has a scroll bar: a QSlider
// that the framework tags as a scroll bar ('Scrl'), so that a CScrollBar
// binds it and its images come from the slider style sheet.

#include <QSlider>

namespace tv {

class TVQtScrollBar : public QSlider {
    Q_OBJECT

public:
    explicit TVQtScrollBar(Qt::Orientation orientation, QWidget* pParent = nullptr);
};

} // namespace tv
