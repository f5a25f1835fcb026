#pragma once
// The mode tab bar under the main window's menu bar: one page of tool
// buttons per kind of work, each a row that scrolls sideways by arrow
// buttons when the window is too narrow for it. Pages are named by a bit;
// masks of pages use these bits, and any other value names no page.

#include <QSize>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include <map>
#include <utility>
#include <vector>

class QHBoxLayout;
class QScrollArea;

namespace tv {

class CTVToolBtn;

constexpr int PAGE_INPUT_OUTPUT = 1;
constexpr int PAGE_NOTE_EDITOR = 2;
constexpr int PAGE_TOOLS = 4;
constexpr int PAGE_PLAYBACK = 8;
constexpr int PAGE_IMAGE_EDITOR = 16;
constexpr int PAGE_PRINT_PREVIEW = 32;

// Every tab is as wide as the widest tab seen so far.
class TVQtBlueTabBar : public QTabBar {
public:
    explicit TVQtBlueTabBar(QWidget* pParent);

protected:
    QSize tabSizeHint(int nIndex) const override;

private:
    mutable int m_nWidest = 0;
    mutable int m_nWidestIndex = -1;
};

class TVQtBlueTabWidget : public QTabWidget {
public:
    explicit TVQtBlueTabWidget(QWidget* pParent);
};

// One mode page: a row of buttons in a scroll area without scroll bars,
// with a left and a right arrow that show while the row does not fit.
class TVQtBluePageWidget : public QWidget {
public:
    explicit TVQtBluePageWidget(QWidget* pParent);

    // The layout the page's buttons go into.
    QHBoxLayout* GetRow() const { return m_pRow; }
    QScrollArea* GetScrollArea() const { return m_pScrollArea; }
    CTVToolBtn* GetLeftButton() const { return m_pLeftButton; }
    CTVToolBtn* GetRightButton() const { return m_pRightButton; }

private:
    void OnRangeChanged(int nMinimum, int nMaximum);

    QScrollArea* m_pScrollArea;
    QHBoxLayout* m_pRow;
    CTVToolBtn* m_pLeftButton;
    CTVToolBtn* m_pRightButton;
};

class CBlueTabBar : public QToolBar {
public:
    static constexpr QSize STANDARD_BUTTON{44, 44};

    explicit CBlueTabBar(QWidget* pParent);

    // A tool button of the command (the tool-bar pictures, its name as tool
    // tip) appended to the page's row; null for no page.
    CTVToolBtn* AddButton(int nPageBit, int nCommandId, QSize size = STANDARD_BUTTON);
    // Buttons side by side with a spacing of 3 and no margins.
    void AddButtonGroup(int nPageBit, const std::vector<std::pair<int, QSize>>& buttons);
    void AddSeparator(int nPageBit);
    // Ends the page with an expanding spacer.
    void AddStretch(int nPageBit);
    // At the index of the page's row; -1 appends.
    void InsertWidget(int nPageBit, QWidget* pWidget, int nIndex);
    // The first button of the command in the page's row, groups included.
    CTVToolBtn* FindButton(int nPageBit, int nCommandId) const;
    TVQtBluePageWidget* GetPage(int nPageBit) const;

    // The bit of the current tab; 1 when it is none of the six pages.
    int CurrentModeBit() const;
    // A removed page cannot become current.
    void SelectModePage(int nPageBit);
    // Shown, a removed page goes back in at the end of the tab row with its
    // text; hidden, its tab is removed.
    void ShowModePage(int nPageBit, bool bShow);
    void EnableModePages(int nMask, bool bEnable);
    // A page keeps its enabled state while its tab is out.
    bool IsPageEnabled(int nPageBit) const;
    bool IsPageShown(int nPageBit) const;

    TVQtBlueTabWidget* GetTabWidget() const { return m_pTabs; }

private:
    TVQtBlueTabWidget* m_pTabs;
    std::vector<std::pair<int, TVQtBluePageWidget*>> m_pages;   // the six pages by bit
    std::map<int, QString> m_tabTexts;                          // bit -> translated tab text
};

} // namespace tv
