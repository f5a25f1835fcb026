#pragma once
// Menus: QMenus whose items are the shared command actions, built from menu
// templates, with the Win32-style item operations older code uses.

#include "Mac/MacMFC/String.h"

#include <QMenu>
#include <QString>
#include <QWidgetAction>

#include <functional>
#include <variant>
#include <vector>

namespace tv {

constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MENU_ITEM_NOT_FOUND = 0xFFFFFFFF;

// One node of a menu template: a command, a separator or a popup.
struct CMenuTemplateItem {
    enum : int { kCommand = 0, kSeparator = 1, kPopup = 2 };

    int type = kCommand;
    // A command's id or the callable it runs; a popup's context-menu
    // template id, 0 when its children are its contents.
    std::variant<UINT, std::function<void()>> action = UINT(0);
    QString text;   // "&" marks the mnemonic; a tab precedes the key hint
    std::vector<CMenuTemplateItem> children;
};

class CMenu : public QMenu {
public:
    explicit CMenu(QWidget* pParent = nullptr);

    // Builds the context-menu template of the id into this menu; FALSE for
    // an id without a template.
    BOOL LoadMenu(int nMenuId);
    // Titles the menu with the popup's text and adds its children; false
    // when the item is not a popup.
    static bool BuildFromTemplate(QMenu* pMenu, const CMenuTemplateItem& item);
    // Schedules the menu for deletion; FALSE when it was already destroyed.
    BOOL DestroyMenu();
    // Runs the menu at the screen point; the chosen item's action has run
    // when it returns.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y);

    // A title line above the menu's first action.
    static void AddTitle(QWidget* pMenu, const CString& strTitle);
    // With MF_BYPOSITION the action at the position, else the first command
    // action of the id; null when there is none.
    static QAction* FindMenuAction(QWidget* pMenu, int nIDOrPosition, UINT nFlags);
    // The item's previous check (MF_CHECKED or 0), MENU_ITEM_NOT_FOUND
    // without the item.
    static UINT CheckMenuItem(QWidget* pMenu, int nIDOrPosition, UINT nFlags);
    // 0 when the item was enabled, 3 when disabled, MENU_ITEM_NOT_FOUND
    // without the item.
    static UINT EnableMenuItem(QWidget* pMenu, int nIDOrPosition, UINT nFlags);
    // Takes the item out of the menu; its action lives on.
    static BOOL RemoveMenu(QWidget* pMenu, int nIDOrPosition, UINT nFlags);
    static int GetMenuItemCount(QWidget* pMenu);
    // The item's data as id; MENU_ITEM_NOT_FOUND for items without data,
    // which every built menu item is.
    static UINT GetMenuItemID(QWidget* pMenu, int nPosition);
    // The item's text and its length; 0 and strText untouched without it.
    static int GetMenuString(QWidget* pMenu, int nIDOrPosition, CString& strText, UINT nFlags);
    // Inserts a separator or the command's action before the found item;
    // FALSE when there is no item to insert before.
    static BOOL InsertMenu(QWidget* pMenu, int nIDOrPosition, UINT nFlags, UINT_PTR nIDNewItem,
                           const char* lpszNewItem);

    QWidget* m_hMenu;   // what the item operations act on; null once destroyed
};

// The style sheet of context-menu title lines; the theme above the framework
// installs the builder, without one the titles keep the menu's look.
using MenuTitleStyleBuilder = QString (*)();
void SetMenuTitleStyleBuilder(MenuTitleStyleBuilder pfnBuilder);

// A context menu's title line.
class TVQtContextMenuTitleAction : public QWidgetAction {
public:
    TVQtContextMenuTitleAction(const QString& strTitle, QObject* pParent);

protected:
    QWidget* createWidget(QWidget* pParent) override;
    void deleteWidget(QWidget* pWidget) override;

private:
    QString m_strTitle;
};

// Shows the top-level menus that the main frame keeps for the menu id in
// the main window's menu bar, in place of those shown before.
BOOL SetMainMenuBar(int nMenuId);

} // namespace tv
