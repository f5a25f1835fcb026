#pragma once
// What the application's main frame offers the command and menu layer. The
// main frame lives above the framework and implements this; the framework
// finds it as the main window.

#include <vector>

namespace tv {

class CMenu;
class CString;

class IMainFrameServices {
public:
    virtual ~IMainFrameServices() = default;

    // Shows the command's prompt in the status bar.
    virtual void ShowCommandPrompt(int nID) = 0;
    // Shows the idle text there again once a command has been chosen.
    virtual void ShowIdlePrompt() = 0;
    // Shows a line of the program's own there, such as the progress of a
    // wait, until a prompt or the idle text replaces it.
    virtual void ShowStatusText(const CString& strText) = 0;
    // The top-level menus of the menu id, built once and kept by the frame.
    virtual std::vector<CMenu*> GetMenus(int nMenuId) = 0;
};

// The main window's services, or null while it has none.
IMainFrameServices* AfxGetMainFrameServices();

} // namespace tv
