/*
 * Sizes a document widget as a share of the MDI area around it and activates its window when the
 * pointer enters.
 */
#include "Mac/MacMFC/MdiWidget.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace tv {

TVQtMdiWidget::TVQtMdiWidget(double dWidthScale, double dHeightScale, QWidget* pParent)
    : QWidget(pParent)
    , m_dWidthScale(dWidthScale)
    , m_dHeightScale(dHeightScale)
{
}

QSize TVQtMdiWidget::sizeHint() const
{
    const QSize base = QWidget::sizeHint();
    auto* pSubWindow = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* pArea = pSubWindow != nullptr ? pSubWindow->mdiArea() : nullptr;
    if (pArea == nullptr)
        return base;
    const QSize area = pArea->size();
    // The product is cut to whole pixels: an area 1001 wide at share 0.5 gives 500, used unless
    // the base hint is larger.
    return QSize(std::max(base.width(), static_cast<int>(area.width() * m_dWidthScale)),
                 std::max(base.height(), static_cast<int>(area.height() * m_dHeightScale)));
}

void TVQtMdiWidget::enterEvent(QEnterEvent* pEvent)
{
    // A non-null result from either call counts as the program being active.
    if (QApplication::activeWindow() != nullptr || QApplication::focusWidget() != nullptr)
        activateWindow();
    QWidget::enterEvent(pEvent);
}

} // namespace tv
