#include "Mac/MacMFC/ScrollArea.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/View.h"

#include <QPainter>

namespace tv {

TVQtScrollArea::TVQtScrollArea(QWidget* pParent, CView* pOwner) : QAbstractScrollArea(pParent), m_pOwner(pOwner)
{
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setAttribute(Qt::WA_InputMethodEnabled);
}

void TVQtScrollArea::paintEvent(QPaintEvent* pEvent)
{
    if (m_pOwner == nullptr)
        return;
    CDC dc(m_pOwner, new QPainter(viewport()), pEvent);
    m_pOwner->OnDraw(&dc);
}

} // namespace tv
