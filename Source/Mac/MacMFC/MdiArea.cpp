/*
 * Adds keyboard switching to QMdiArea and supplies the functions that arrange, tab and list its
 * sub-windows. The arranging functions first ask HasTiledSubWindows and so do nothing on an empty
 * area or in tabbed view. ArrangeSubWindows replays the stored arrangement, and SetTabbedView
 * changes the setting and the area together. FillWindowList rebuilds its own part of a menu at
 * each call.
 */
#include "Mac/MacMFC/MdiArea.h"

#include "Settings/PropertiesOwner.h"

#include <QKeySequence>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QShortcut>

namespace tv {

namespace {

// Marks the actions FillWindowList adds, so that the next fill finds them.
constexpr const char* WINDOW_LIST_PROPERTY = "tvWindowList";

// Places each visible sub-window, shown normal, on its share of the area.
void TileInLine(QMdiArea* pArea, bool bStacked)
{
    if (!HasTiledSubWindows(pArea))
        return;
    const QList<QMdiSubWindow*> windows = VisibleSubWindows(pArea);
    // The test above counts hidden sub-windows too, so the visible list can still be empty; this
    // keeps the division below from dividing by zero.
    if (windows.isEmpty())
        return;
    const QSize area = pArea->viewport()->size();
    const int n = static_cast<int>(windows.size());
    // Whole pixels only: three windows side by side in a width of 1000 get 333 each, at 0, 333 and
    // 666, and one pixel stays free at the right.
    const int nShare = (bStacked ? area.height() : area.width()) / n;
    int nAt = 0;
    for (QMdiSubWindow* pWindow : windows) {
        // Leaves a maximised or minimised state first, so the geometry applies to a normal window.
        pWindow->showNormal();
        pWindow->setGeometry(bStacked ? QRect(0, nAt, area.width(), nShare) : QRect(nAt, 0, nShare, area.height()));
        nAt += nShare;
    }
}

} // namespace

TVQtMdiArea::TVQtMdiArea(QWidget* pParent) : QMdiArea(pParent)
{
    auto* pNext = new QShortcut(QKeySequence(QKeySequence::NextChild), this);
    // Works while the focus is on the area or on a widget inside it, not in the rest of the main
    // window.
    pNext->setContext(Qt::WidgetWithChildrenShortcut);
    connect(pNext, &QShortcut::activated, this, &QMdiArea::activateNextSubWindow);
    auto* pPrevious = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Tab")), this);
    pPrevious->setContext(Qt::WidgetWithChildrenShortcut);
    connect(pPrevious, &QShortcut::activated, this, &QMdiArea::activatePreviousSubWindow);
}

// Keeps creation order, the default of subWindowList, so tiles and menu numbers do not change
// places when another window is activated.
QList<QMdiSubWindow*> VisibleSubWindows(const QMdiArea* pArea)
{
    QList<QMdiSubWindow*> visible;
    for (QMdiSubWindow* pWindow : pArea->subWindowList()) {
        if (pWindow->isVisible())
            visible.append(pWindow);
    }
    return visible;
}

bool HasTiledSubWindows(const QMdiArea* pArea)
{
    return !pArea->subWindowList().isEmpty() && !IsTabbedView(pArea);
}

void ArrangeSubWindows(QMdiArea* pArea)
{
    const IPropertiesOwner* pSettings = GetSettings();
    // Without settings, -1 matches no case and the windows stay where they are, as they do for an
    // unknown stored value.
    switch (pSettings != nullptr ? pSettings->GetInt(PROPERTY_WINDOW_ARRANGEMENT) : -1) {
    case 0:
        TileSideBySide(pArea);
        break;
    case 1:
        TileStacked(pArea);
        break;
    case 2:
        TileSubWindows(pArea);
        break;
    case 3:
        CascadeSubWindows(pArea);
        break;
    default:
        break;
    }
}

void TileSideBySide(QMdiArea* pArea)
{
    TileInLine(pArea, false);
}

void TileStacked(QMdiArea* pArea)
{
    TileInLine(pArea, true);
}

void TileSubWindows(QMdiArea* pArea)
{
    if (HasTiledSubWindows(pArea))
        pArea->tileSubWindows();
}

void CascadeSubWindows(QMdiArea* pArea)
{
    if (HasTiledSubWindows(pArea))
        pArea->cascadeSubWindows();
}

bool IsTabbedView(const QMdiArea* pArea)
{
    return pArea->viewMode() == QMdiArea::TabbedView;
}

void SetTabbedView(QMdiArea* pArea, bool bTabbed)
{
    if (IPropertiesOwner* pSettings = GetSettings())
        pSettings->SetBool(PROPERTY_TABBED_DOCUMENTS, bTabbed);
    pArea->setViewMode(bTabbed ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
    if (bTabbed)
        pArea->setTabsClosable(true);
}

void FillWindowList(QMenu* pMenu, QMdiArea* pArea)
{
    // actions() returns a copy of the list, so removing entries inside the loop does not disturb
    // it.
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->property(WINDOW_LIST_PROPERTY).toBool()) {
            pMenu->removeAction(pAction);
            // removeAction only detaches the action; without the delete, old entries would pile up
            // until their owner is destroyed.
            delete pAction;
        }
    }
    const QList<QMdiSubWindow*> windows = VisibleSubWindows(pArea);
    if (windows.isEmpty())
        return;
    // The separator is marked as well, so the next fill removes it with the entries.
    pMenu->addSeparator()->setProperty(WINDOW_LIST_PROPERTY, true);
    const QMdiSubWindow* pActive = pArea->activeSubWindow();
    int nNumber = 0;
    for (QMdiSubWindow* pWindow : windows) {
        ++nNumber;
        // The first nine take their digit as the mnemonic; a title's own '&'
        // is shown, not taken as one.
        const QString strNumber = nNumber <= 9 ? QStringLiteral("&%1").arg(nNumber) : QString::number(nNumber);
        QString strTitle = pWindow->windowTitle();
        strTitle.replace('&', QStringLiteral("&&"));
        QAction* pItem = pMenu->addAction(strNumber + ' ' + strTitle);
        pItem->setProperty(WINDOW_LIST_PROPERTY, true);
        pItem->setCheckable(true);
        pItem->setChecked(pWindow == pActive);
        // With pArea as context the connection ends when the area is destroyed. The QPointer
        // becomes null if the sub-window is destroyed while the menu still lists it, and choosing
        // the entry then does nothing.
        QObject::connect(pItem, &QAction::triggered, pArea,
                         [pArea, pWindow = QPointer<QMdiSubWindow>(pWindow)] {
                             if (pWindow != nullptr)
                                 pArea->setActiveSubWindow(pWindow);
                         });
    }
}

} // namespace tv
