#pragma once
// The colour swatch of forms: a frame whose background shows a colour.

#include <QFrame>

namespace tv {

class TVQtStaticColor : public QFrame {
    Q_OBJECT

public:
    using QFrame::QFrame;
};

} // namespace tv
