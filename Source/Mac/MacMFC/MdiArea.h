#pragma once
// The MDI area of the main frame and the arrangements of its sub-windows.

#include <QMdiArea>

#include <QList>

class QMenu;

namespace tv {

// Settings the arrangements read and write.
constexpr unsigned PROPERTY_TABBED_DOCUMENTS = 8350;
constexpr unsigned PROPERTY_WINDOW_ARRANGEMENT = 8376;

class TVQtMdiArea : public QMdiArea {
public:
    // The standard next-child keys and Ctrl+Shift+Tab step through the
    // sub-windows.
    explicit TVQtMdiArea(QWidget* pParent = nullptr);
};

// The visible sub-windows in the area's order.
QList<QMdiSubWindow*> VisibleSubWindows(const QMdiArea* pArea);
// Sub-windows exist and the area is not tabbed.
bool HasTiledSubWindows(const QMdiArea* pArea);
// By the window-arrangement setting: 0 side by side, 1 stacked, 2 tiled,
// 3 cascaded.
void ArrangeSubWindows(QMdiArea* pArea);
// Full height, width / n each, left to right from x = 0.
void TileSideBySide(QMdiArea* pArea);
// Full width, height / n each, top to bottom from y = 0.
void TileStacked(QMdiArea* pArea);
void TileSubWindows(QMdiArea* pArea);
void CascadeSubWindows(QMdiArea* pArea);
bool IsTabbedView(const QMdiArea* pArea);
// Stores the choice in the tabbed-documents setting; tabs are closable.
void SetTabbedView(QMdiArea* pArea, bool bTabbed);
// The window list at the end of the menu: a separator, then one item per
// visible sub-window in the order they were made, "&1 " and its title for
// the first, the active one checked; choosing an item activates its
// window. A later fill replaces the items of the last.
void FillWindowList(QMenu* pMenu, QMdiArea* pArea);

} // namespace tv
