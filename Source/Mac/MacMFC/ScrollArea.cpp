/*
 * Draws a view in the viewport of a Qt scroll area and sends the actions of its scroll bars to a
 * window. Both start from the area's owner pointer: once that is null, painting and attaching do
 * nothing.
 */
#include "Mac/MacMFC/ScrollArea.h"

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/View.h"

#include <QPainter>
#include <QScrollBar>

namespace tv {

TVQtScrollArea::TVQtScrollArea(QWidget* pParent, CView* pOwner) : QAbstractScrollArea(pParent), m_pOwner(pOwner)
{
    setMouseTracking(true);
    // The viewport is a widget of its own that lies over the area, so it needs its own tracking
    // flag.
    viewport()->setMouseTracking(true);
    setAttribute(Qt::WA_InputMethodEnabled);
}

void TVQtScrollArea::paintEvent(QPaintEvent* pEvent)
{
    if (m_pOwner == nullptr)
        return;
    // The paint event of a scroll area belongs to its viewport, so the painter has to open there
    // and not on the area.
    CDC dc(m_pOwner, new QPainter(viewport()), pEvent);
    m_pOwner->OnDraw(&dc);
}

void AttachViewScrollBars(TVQtScrollArea* pArea, CObject* pTarget)
{
    CView* pView = pArea != nullptr ? pArea->GetOwner() : nullptr;
    if (pView == nullptr)
        return;
    CWnd* pTargetWnd = pView;
    if (pTarget != nullptr)
        pTargetWnd = pTarget->IsKindOf(RUNTIME_CLASS(CWnd)) ? static_cast<CWnd*>(pTarget) : nullptr;
    for (const int nBar : {SB_HORZ, SB_VERT}) {
        CScrollBar* pControl = pView->GetScrollBarCtrl(nBar);
        auto* pWidget = qobject_cast<QScrollBar*>(pControl != nullptr ? pControl->m_hWnd : nullptr);
        if (pWidget == nullptr)
            continue;
        if (nBar == SB_HORZ)
            pArea->setHorizontalScrollBar(pWidget);
        else
            pArea->setVerticalScrollBar(pWidget);
        // The bar is already in place here; only the routing is left out.
        if (pTargetWnd == nullptr)
            continue;
        // With the area as context the connection ends when the area goes. The target is captured
        // as a plain pointer and has to stay valid until then.
        QObject::connect(pControl, &CScrollBar::scrollActionTriggered, pArea,
                         [pTargetWnd, nBar](UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
                             if (nBar == SB_VERT)
                                 pTargetWnd->OnVScroll(nSBCode, nPos, pScrollBar);
                             else
                                 pTargetWnd->OnHScroll(nSBCode, nPos, pScrollBar);
                         });
    }
}

} // namespace tv
