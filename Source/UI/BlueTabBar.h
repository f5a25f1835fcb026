#pragma once
// The mode tab bar under the main window's menu bar: one page of tool
// buttons per kind of work. Pages are named by a bit; masks of pages use
// these bits.

#include <QSize>
#include <QToolBar>

#include <utility>
#include <vector>

class QTabWidget;
class QToolButton;

namespace tv {

constexpr int PAGE_INPUT_OUTPUT = 1;
constexpr int PAGE_NOTE_EDITOR = 2;
constexpr int PAGE_TOOLS = 4;
constexpr int PAGE_PLAYBACK = 8;
constexpr int PAGE_IMAGE_EDITOR = 16;
constexpr int PAGE_PRINT_PREVIEW = 32;

class CBlueTabBar : public QToolBar {
public:
    static constexpr QSize kStandardButton{44, 44};

    explicit CBlueTabBar(QWidget* pParent);

    // A button that runs the command's action and shows its pictures, the
    // command's name as tool tip; without an action it is disabled.
    QToolButton* AddCommandButton(int nPageBit, int nCommandId, QSize size = kStandardButton);
    // Buttons side by side with a spacing of 3 and no margins.
    void AddButtonGroup(int nPageBit, const std::vector<std::pair<int, QSize>>& buttons);
    void AddSeparator(int nPageBit);
    // Ends the page with an expanding spacer.
    void AddStretch(int nPageBit);
    // At the index of the page's layout; -1 appends.
    void InsertWidget(int nPageBit, QWidget* pWidget, int nIndex);
    QToolButton* FindCommandButton(int nPageBit, int nCommandId) const;

    // The bit of the current page; 0 when the current page has none.
    int GetCurrentPageBit() const;
    void SelectModePage(int nPageBit);
    // Puts the page into the tab row or takes it out.
    void ShowPage(int nPageBit, bool bShow);
    // The pages of the mask; bits without a page are passed over.
    void EnablePages(int nMask, bool bEnable);
    bool IsPageEnabled(int nPageBit) const;
    bool IsPageShown(int nPageBit) const;
    QWidget* GetPage(int nPageBit) const;

private:
    int IndexOf(int nPageBit) const;

    QTabWidget* m_pTabs;
    std::vector<std::pair<int, QWidget*>> m_pages;   // bit, page, in tab order
};

} // namespace tv
