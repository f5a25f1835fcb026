/*
 * Sizes the area after its content widget and sends wheel events to one scroll bar, chosen by the
 * orientation fixed at construction.
 */
#include "Mac/MacMFC/AutoSizeScrollArea.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace tv {

TVQtAutoSizeScrollArea::TVQtAutoSizeScrollArea(Qt::Orientation orientation, QWidget* pParent)
    : QScrollArea(pParent)
    , m_orientation(orientation)
{
}

QSize TVQtAutoSizeScrollArea::sizeHint() const
{
    return widget() != nullptr ? widget()->sizeHint() : QScrollArea::sizeHint();
}

QSize TVQtAutoSizeScrollArea::minimumSizeHint() const
{
    // Only the scrolling direction drops to 0; the other keeps the base class's minimum.
    QSize size = QScrollArea::minimumSizeHint();
    if (m_orientation == Qt::Horizontal)
        size.setWidth(0);
    else
        size.setHeight(0);
    return size;
}

void TVQtAutoSizeScrollArea::wheelEvent(QWheelEvent* pEvent)
{
    QScrollBar* pBar = m_orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    // Handled before sendEvent returns, so the caller's event object can be passed on.
    QCoreApplication::sendEvent(pBar, pEvent);
}

} // namespace tv
