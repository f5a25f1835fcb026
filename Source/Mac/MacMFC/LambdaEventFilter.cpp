/*
 * Routes each event to the callable stored for its type and passes on events without one. The
 * resize helper and the spin box filter are both built by adding handlers to this one map.
 */
#include "Mac/MacMFC/LambdaEventFilter.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QWidget>

#include <utility>

namespace tv {

void LambdaEventFilter::AddHandler(QEvent::Type type, Handler handler)
{
    // try_emplace leaves an existing entry alone, so a later handler for the same type is ignored.
    m_handlers.try_emplace(type, std::move(handler));
}

bool LambdaEventFilter::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const auto it = m_handlers.find(pEvent->type());
    return it != m_handlers.end() && it->second(pWatched, pEvent);
}

void InstallLambdaEventFilter(QObject* pWatched, QWidget* pFiller)
{
    auto* pFilter = new LambdaEventFilter(pWatched);   // a child of the watched object
    // The filler is captured as a bare pointer and must stay alive as long as the watched object
    // can be resized.
    pFilter->AddHandler(QEvent::Resize, [pFiller](QObject*, QEvent* pEvent) {
        const QSize size = static_cast<QResizeEvent*>(pEvent)->size();
        pFiller->setGeometry(0, 0, size.width(), size.height());
        // Not consumed, so the watched object still handles its own resize.
        return false;
    });
    pWatched->installEventFilter(pFilter);
}

TVQtStepSpinFilter::TVQtStepSpinFilter(QAbstractSpinBox* pBox, QObject* pParent)
    : LambdaEventFilter(pParent), m_pBox(pBox)
{
    AddHandler(QEvent::Wheel, [this](QObject*, QEvent* pEvent) {
        if (static_cast<QWheelEvent*>(pEvent)->angleDelta().y() > 0)
            m_pBox->stepUp();
        else
            m_pBox->stepDown();
        pEvent->accept();
        // Consumed, so the box does not step a second time through its own wheel handling.
        return true;
    });
    AddHandler(QEvent::KeyPress, [this](QObject*, QEvent* pEvent) {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        if (nKey == Qt::Key_Up)
            m_pBox->stepUp();
        else if (nKey == Qt::Key_Down)
            m_pBox->stepDown();
        else
            return false;
        pEvent->accept();
        return true;
    });
}

} // namespace tv
