/*
 * Lets an owner window draw inside a frame's paint event.
 */
#include "Mac/MacMFC/PaintFrame.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Wnd.h"

#include <QPainter>

namespace tv {

TVQtPaintFrame::TVQtPaintFrame(QWidget* pParent, CWnd* pOwner) : QFrame(pParent), m_pOwner(pOwner)
{
}

void TVQtPaintFrame::paintEvent(QPaintEvent* pEvent)
{
    if (m_pOwner == nullptr)
        return;
    {
        // The inner scope ends the device context before QFrame paints, as Qt allows one active
        // painter per widget.
        CDC dc(m_pOwner, new QPainter(this), pEvent);
        m_pOwner->OnDraw(&dc);
    }
    QFrame::paintEvent(pEvent);
}

} // namespace tv
