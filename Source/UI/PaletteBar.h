#pragma once
// The three palette tool bars on the left of the main window (rests,
// notes, recently used tools) and the functions that fill them. Every
// button is a tool button of a palette command.

#include "Score/ToolPaletteState.h"

#include <QToolBar>

#include <functional>
#include <memory>
#include <vector>

class QMainWindow;

namespace tv {

class CPalCustomDlg;
class CTVToolBtn;
class CWnd;

class CPaletteBar : public QToolBar, public IPaletteBar {
public:
    // Fixed in the left tool-bar area with the theme's tool-bar sheet.
    explicit CPaletteBar(QWidget* pParent);

    // IPaletteBar: the bar's actions, the spacer included.
    int GetItemCount() const override;
    int GetItemCommand(int nIndex) const override;
    void SetItemCommand(int nIndex, int nCommand) override;
};

// The bars' contents, top to bottom (64349 "Symbol Selection").
const std::vector<int>& RestPaletteCommands();
const std::vector<int>& NotePaletteCommands();
// Bar 2: a spacer, the "Show Last Used Symbols" button, then the slots.
constexpr int RECENT_BAR_SPACER_HEIGHT = 15;

// A palette button (icon set 1, tool tip shown) at the end of the bar.
CTVToolBtn* AddPaletteButton(QToolBar* pBar, int nID, const QSize& size);
void AddPaletteButtons(QToolBar* pBar, const std::vector<int>& ids, const QSize& size);
// The button of the bar's action at the index; null past the end or for
// an action that is no tool button.
CTVToolBtn* GetPaletteBarButton(const QToolBar* pBar, int nIndex);
// Gives the bar's button of the command a drop-down list; the button must
// exist.
void AttachPaletteDropDown(QToolBar* pBar, int nID, const std::vector<int>& ids);

// Makes the bars and the custom dialogs of a main window; the window owns
// the bars as their parent and the dialogs through the list it hands in. A
// click on a palette-bar tool (not 64349 or 64703) calls onToolClicked.
class CPaletteWidgetFactory : public IPaletteWidgetFactory {
public:
    CPaletteWidgetFactory(QMainWindow* pMainWindow, CWnd* pMainWnd,
                          std::vector<std::unique_ptr<CPalCustomDlg>>& dialogs, std::function<void()> onToolClicked);

    std::vector<IPaletteBar*> MakePaletteBars() override;
    std::vector<IPaletteCustomDialog*> MakeCustomDialogs() override;

private:
    QMainWindow* m_pMainWindow;
    CWnd* m_pMainWnd;
    std::vector<std::unique_ptr<CPalCustomDlg>>& m_dialogs;
    std::function<void()> m_onToolClicked;
};

} // namespace tv
