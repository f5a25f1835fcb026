/*
 * Builds Qt menus from template trees and gives them Win32-style item operations. A template's
 * commands resolve either to a callable wrapped in a new action or to the action registered under
 * the id, which other menus may show too, so a text, check or enabled state set through one menu
 * shows in the others. The item operations find their target through one lookup by id or position
 * and report a missing item by return value. Title lines and the main menu bar are handled at the
 * end.
 */
#include "Mac/MacMFC/Menu.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/MainFrameServices.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/Wnd.h"
#include "Resources/MenuTemplates.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPoint>

namespace tv {

namespace {

// Both bits together, 1 | 2 = 3, are the answer for an item that was disabled, whichever of the
// two flags disabled it.
constexpr UINT kItemWasDisabled = MF_GRAYED | MF_DISABLED;

MenuTitleStyleBuilder g_pfnMenuTitleStyleBuilder = nullptr;   // GUI thread only

TVQtAction* NewSeparator(QWidget* pMenu)
{
    auto* pSeparator = new TVQtAction(pMenu);
    pSeparator->setSeparator(true);
    return pSeparator;
}

} // namespace

// The handle starts as the menu itself, so DestroyMenu works on a menu that was never loaded.
CMenu::CMenu(QWidget* pParent)
    : QMenu(pParent)
    , m_hMenu(this)
{
}

// Items are appended, not replaced: loading twice into one menu leaves both sets in it. An unknown
// id changes nothing.
BOOL CMenu::LoadMenu(int nMenuId)
{
    const MenuTemplateLookup lookup = GetContextMenuTemplate(nMenuId);
    if (!lookup.found)
        return FALSE;
    BuildFromTemplate(this, lookup.item);
    m_hMenu = this;
    return TRUE;
}

// Recurses once per nested popup. The type test comes first, so a rejected item leaves the menu's
// title and actions as they were.
bool CMenu::BuildFromTemplate(QMenu* pMenu, const CMenuTemplateItem& item)
{
    if (item.type != CMenuTemplateItem::kPopup)
        return false;
    pMenu->setTitle(item.text);
    for (const CMenuTemplateItem& child : item.children) {
        switch (child.type) {
        case CMenuTemplateItem::kSeparator:
            pMenu->addAction(NewSeparator(pMenu));
            break;
        case CMenuTemplateItem::kPopup: {
            auto* pSubMenu = new CMenu(pMenu);
            const UINT* pId = std::get_if<UINT>(&child.action);
            // A non-zero id takes title and children from the template looked up, and the child's
            // own text is not used. If the lookup fails, the submenu is still added, empty and
            // untitled. Id 0, or a callable in the variant, builds from the child itself.
            if (pId != nullptr && *pId != 0) {
                const MenuTemplateLookup lookup = GetContextMenuTemplate(static_cast<int>(*pId));
                if (lookup.found)
                    BuildFromTemplate(pSubMenu, lookup.item);
            } else {
                BuildFromTemplate(pSubMenu, child);
            }
            pMenu->addMenu(pSubMenu);
            break;
        }
        case CMenuTemplateItem::kCommand:
            if (const auto* pCallback = std::get_if<std::function<void()>>(&child.action)) {
                auto* pAction = new TVQtAction(pMenu);
                pAction->setText(child.text);
                // The callable is copied into the lambda, so the action does not depend on the
                // template's lifetime. The inner test matters because calling an empty
                // std::function throws.
                QObject::connect(pAction, &QAction::triggered, pAction, [callback = *pCallback] {
                    if (callback)
                        callback();
                });
                pMenu->addAction(pAction);
            } else if (TVQtAction* pAction =
                           TVQtActionManager::Instance()->FindAction(static_cast<int>(std::get<UINT>(child.action)))) {
                // The registered action is shared, so the text of the menu built last is the one
                // every menu holding it shows.
                pAction->setText(child.text);
                pMenu->addAction(pAction);
            } else {
                // A command still to be built keeps its place and name, greyed.
                QAction* pPlaceholder = pMenu->addAction(child.text);
                pPlaceholder->setEnabled(false);
            }
            break;
        default:
            break;
        }
    }
    return true;
}

BOOL CMenu::DestroyMenu()
{
    // The handle doubles as the destroyed mark: it is cleared below, so a second call returns
    // FALSE and does not schedule another deletion.
    if (m_hMenu == nullptr)
        return FALSE;
    // Deletion waits for the event loop, so the menu may be destroyed from a handler of one of its
    // own actions.
    m_hMenu->deleteLater();
    m_hMenu = nullptr;
    return TRUE;
}

BOOL CMenu::TrackPopupMenu(UINT, int x, int y)
{
    // Blocks in a nested event loop until the menu closes. The result is 1 even when the user
    // dismisses the menu without choosing.
    exec(QPoint(x, y));
    return 1;
}

void CMenu::AddTitle(QWidget* pMenu, const CString& strTitle)
{
    if (pMenu == nullptr)
        return;
    auto* pTitle = new TVQtContextMenuTitleAction(strTitle.ToQString(), pMenu);
    const QList<QAction*> actions = pMenu->actions();
    // A null "before" makes Qt append, which covers the empty menu. A second title lands above the
    // first.
    pMenu->insertAction(actions.isEmpty() ? nullptr : actions.front(), pTitle);
}

QAction* CMenu::FindMenuAction(QWidget* pMenu, int nIDOrPosition, UINT nFlags)
{
    if (pMenu == nullptr)
        return nullptr;
    const QList<QAction*> actions = pMenu->actions();
    // Positions count from 0 and include separators and title lines. With 3 actions, 0 to 2 are
    // found, while -1 and 3 give null.
    if ((nFlags & MF_BYPOSITION) != 0)
        return nIDOrPosition >= 0 && nIDOrPosition < actions.size() ? actions[nIDOrPosition] : nullptr;
    for (QAction* pAction : actions) {
        // Submenu entries and greyed placeholders are plain QActions, so the cast fails and a
        // search by id passes over them; they can be reached by position only.
        const auto* pCommand = dynamic_cast<TVQtAction*>(pAction);
        if (pCommand != nullptr && pCommand->GetID() == nIDOrPosition)
            return pAction;
    }
    return nullptr;
}

UINT CMenu::CheckMenuItem(QWidget* pMenu, int nIDOrPosition, UINT nFlags)
{
    QAction* pAction = FindMenuAction(pMenu, nIDOrPosition, nFlags);
    if (pAction == nullptr)
        return MENU_ITEM_NOT_FOUND;
    // Read before the change below, since the caller gets the earlier state.
    const bool bWasChecked = pAction->isChecked();
    const bool bCheck = (nFlags & MF_CHECKED) != 0;
    // Qt ignores setChecked(true) on an action that is not checkable. Unchecking needs no such
    // step, as a non-checkable action is already unchecked.
    if (bCheck && !pAction->isCheckable())
        pAction->setCheckable(true);
    pAction->setChecked(bCheck);
    return bWasChecked ? MF_CHECKED : MF_UNCHECKED;
}

UINT CMenu::EnableMenuItem(QWidget* pMenu, int nIDOrPosition, UINT nFlags)
{
    QAction* pAction = FindMenuAction(pMenu, nIDOrPosition, nFlags);
    if (pAction == nullptr)
        return MENU_ITEM_NOT_FOUND;
    const bool bWasEnabled = pAction->isEnabled();
    // MF_ENABLED is 0 and cannot be tested for, so enabling means that neither disabling bit is
    // present.
    pAction->setEnabled((nFlags & (MF_GRAYED | MF_DISABLED)) == 0);
    return bWasEnabled ? MF_ENABLED : kItemWasDisabled;
}

BOOL CMenu::RemoveMenu(QWidget* pMenu, int nIDOrPosition, UINT nFlags)
{
    QAction* pAction = FindMenuAction(pMenu, nIDOrPosition, nFlags);
    if (pAction == nullptr)
        return FALSE;
    pMenu->removeAction(pAction);
    return TRUE;
}

int CMenu::GetMenuItemCount(QWidget* pMenu)
{
    return pMenu != nullptr ? static_cast<int>(pMenu->actions().size()) : 0;
}

UINT CMenu::GetMenuItemID(QWidget* pMenu, int nPosition)
{
    const auto* pAction = dynamic_cast<TVQtAction*>(FindMenuAction(pMenu, nPosition, MF_BYPOSITION));
    // Data is tested before the separator case, so 0 is returned only for a separator that carries
    // data; one without data reports not found.
    if (pAction == nullptr || !pAction->data().isValid())
        return MENU_ITEM_NOT_FOUND;
    if (pAction->isSeparator())
        return 0;
    return pAction->data().toUInt();
}

int CMenu::GetMenuString(QWidget* pMenu, int nIDOrPosition, CString& strText, UINT nFlags)
{
    const QAction* pAction = FindMenuAction(pMenu, nIDOrPosition, nFlags);
    if (pAction == nullptr)
        return 0;
    strText = CString(pAction->text());
    return strText.GetLength();
}

BOOL CMenu::InsertMenu(QWidget* pMenu, int nIDOrPosition, UINT nFlags, UINT_PTR nIDNewItem, const char* lpszNewItem)
{
    // The flags serve twice: MF_BYPOSITION steers this lookup, MF_SEPARATOR the kind of item
    // inserted. An empty menu has no item to find, so nothing can be inserted into it.
    QAction* pBefore = FindMenuAction(pMenu, nIDOrPosition, nFlags);
    if (pBefore == nullptr)
        return FALSE;
    if ((nFlags & MF_SEPARATOR) != 0) {
        pMenu->insertAction(pBefore, NewSeparator(pMenu));
        return TRUE;
    }
    // Only registered commands can be inserted: an id without an action has
    // nothing to run.
    TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(static_cast<int>(nIDNewItem));
    if (pAction == nullptr)
        return FALSE;
    // When the found item already is this command's action, it keeps its place and only its text
    // changes.
    if (pAction != pBefore)
        pMenu->insertAction(pBefore, pAction);
    pAction->setText(QString::fromUtf8(lpszNewItem != nullptr ? lpszNewItem : ""));
    return TRUE;
}

void SetMenuTitleStyleBuilder(MenuTitleStyleBuilder pfnBuilder)
{
    g_pfnMenuTitleStyleBuilder = pfnBuilder;
}

TVQtContextMenuTitleAction::TVQtContextMenuTitleAction(const QString& strTitle, QObject* pParent)
    : QWidgetAction(pParent)
    , m_strTitle(strTitle)
{
}

// Qt calls this for each menu that shows the action. The style is fetched here, so a builder
// installed later affects only labels created after it.
QWidget* TVQtContextMenuTitleAction::createWidget(QWidget* pParent)
{
    auto* pLabel = new QLabel(m_strTitle, pParent);
    if (g_pfnMenuTitleStyleBuilder != nullptr)
        pLabel->setStyleSheet(g_pfnMenuTitleStyleBuilder());
    return pLabel;
}

void TVQtContextMenuTitleAction::deleteWidget(QWidget* pWidget)
{
    pWidget->deleteLater();
}

BOOL SetMainMenuBar(int nMenuId)
{
    IMainFrameServices* pServices = AfxGetMainFrameServices();
    CWnd* pMainWnd = AfxGetMainWnd();
    // Special handle values are sorted out first because qobject_cast reads the object it is
    // given. A main window that is not a QMainWindow ends as null.
    auto* pWindow = pMainWnd != nullptr && !IsSpecialHandle(pMainWnd->m_hWnd)
                        ? qobject_cast<QMainWindow*>(pMainWnd->m_hWnd)
                        : nullptr;
    if (pServices == nullptr || pWindow == nullptr)
        return FALSE;
    QMenuBar* pBar = pWindow->menuBar();
    // Reached only after both checks, so a failed call leaves the current bar in place. An id with
    // no menus empties the bar.
    pBar->clear();
    for (CMenu* pMenu : pServices->GetMenus(nMenuId))
        pBar->addMenu(pMenu);
    return TRUE;
}

} // namespace tv
