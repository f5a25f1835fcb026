/*
 * Passes orientation and parent to QSlider and adds no behaviour.
 */
#include "Mac/MacMFC/Controls/QtScrollBar.h"

namespace tv {

TVQtScrollBar::TVQtScrollBar(Qt::Orientation orientation, QWidget* pParent)
    : QSlider(orientation, pParent)
{
}

} // namespace tv
