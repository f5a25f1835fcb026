#pragma once
// The program's menu tables: the menus of each main-window menu bar and the
// context menus, as templates built in code with translated texts.

#include "Mac/MacMFC/Menu.h"

#include <memory>
#include <vector>

namespace tv {

struct MenuTemplateLookup {
    CMenuTemplateItem item;
    bool found = false;
};

// New menus, one per menu of the id's menu bar from left to right, filled
// from the templates; none for an id without a menu bar. The texts are
// those of the language installed when the first bar was asked for.
std::vector<std::unique_ptr<CMenu>> GetMainMenuTemplate(int nMenuId);

// The text of the command's first entry in the menu bars (the score
// window's first), without its "&" marks and the key after a tab; empty
// when no menu bar lists the command.
QString FindMenuCommandText(UINT nID);

// A copy of the context menu's template (its root popup); found false and an
// empty command item for an id without one.
MenuTemplateLookup GetContextMenuTemplate(int nMenuId);

} // namespace tv
