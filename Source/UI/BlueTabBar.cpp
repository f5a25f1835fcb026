/*
 * Builds a tool bar that holds a tab widget with one scrolling row of buttons per mode, and lets
 * callers fill, select, show and enable those pages. The constructor creates the pages from a
 * table and records each one that has a bit in m_pages, where it stays even while its tab is taken
 * out. Calls that name a page go through GetPage, and a bit without a page makes them do nothing
 * or return null or false. Whether a page is shown is not stored apart: it is read from the tab
 * widget, where a removed page has no index.
 */
#include "UI/BlueTabBar.h"

#include "Mac/MacMFC/ActionManager.h"
#include "UI/Theme.h"
#include "UI/ToolBtn.h"
#include "UI/ToolBtnStyle.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace tv {
namespace {

// The pages in tab order; the symbol locator is built and taken out again.
struct tagModePageName {
    int nBit;   // 0: no mode page
    const char* pszObjectName;
    const char* pszText;
};

// The order matters to the constructor: the first FIXED_HEIGHT_PAGES entries get a fixed height,
// FIRST_CURRENT_TAB is a position in this table (3 is Playback), and the last entry is the one
// whose tab is removed. QT_TRANSLATE_NOOP only marks the texts; they are translated when the tabs
// are made, under the same context name.
const tagModePageName MODE_PAGE_NAMES[] = {
    {PAGE_INPUT_OUTPUT, "tabInputOutput", QT_TRANSLATE_NOOP("CBlueTabBar", "Input/Output")},
    {PAGE_NOTE_EDITOR, "tabNoteEditor", QT_TRANSLATE_NOOP("CBlueTabBar", "Note Editor")},
    {PAGE_TOOLS, "tabTools", QT_TRANSLATE_NOOP("CBlueTabBar", "Tools")},
    {PAGE_PLAYBACK, "tabPlayback", QT_TRANSLATE_NOOP("CBlueTabBar", "Playback")},
    {PAGE_IMAGE_EDITOR, "tabImageEditor", QT_TRANSLATE_NOOP("CBlueTabBar", "Image Editor")},
    {PAGE_PRINT_PREVIEW, "tabPrintPreview", QT_TRANSLATE_NOOP("CBlueTabBar", "Print Preview")},
    {0, "tabSymbolLocator", QT_TRANSLATE_NOOP("CBlueTabBar", "Symbol Locator")},
};

// The first five pages are as high as a row of buttons and its margins.
constexpr int FIXED_HEIGHT_PAGES = 5;
// A standard button of 44 with the page's margins of 9 above and 6 below takes 59, which fits into
// 60.
constexpr int MODE_PAGE_HEIGHT = 60;
constexpr int BAND_HEIGHT = 110;
// Together with the spacer of 12 above the tab widget this fills the band: 12 + 98 = 110. Change
// the three together.
constexpr int TAB_WIDGET_HEIGHT = 98;
// The tab that is current until the main frame selects one.
constexpr int FIRST_CURRENT_TAB = 3;

constexpr QSize PAGE_ARROW_SIZE{15, 45};
constexpr int ICON_PAGE_LEFT = 647965;
constexpr int ICON_PAGE_RIGHT = 647966;

// The separator's line is as high as a standard button, with a quarter of
// a button's width free on either side.
constexpr int SEPARATOR_LINE_WIDTH = 2;

// The arrow starts hidden and appears when OnRangeChanged finds that the row does not fit. It
// takes no focus, so a click on it leaves the keyboard focus where it was.
CTVToolBtn* NewArrowButton(QWidget* pParent, const char* pszName, int nIconId)
{
    auto* pButton = new CTVToolBtn(pParent);
    pButton->setObjectName(pszName);
    pButton->setFixedSize(PAGE_ARROW_SIZE);
    pButton->setFocusPolicy(Qt::NoFocus);
    ApplyToolButtonStyle(pButton, nIconId, false);
    pButton->hide();
    return pButton;
}

// A button whose command has no action yet still names its command.
CTVToolBtn* NewPageButton(QWidget* pParent, int nCommandId, QSize size)
{
    auto* pButton = new CTVToolBtn(size, nCommandId, pParent, 0, true);
    if (pButton->toolTip().isEmpty())
        pButton->setToolTip(GetCommandStrings(nCommandId).strToolTip.ToQString());
    return pButton;
}

// Searches depth first in layout order, so a button inside a group is found at the group's place
// in the row. Spacers have no widget, and the cast then gives null; separators are widgets of
// another type. Both are passed over.
CTVToolBtn* FindButtonInLayout(const QLayout* pLayout, int nCommandId)
{
    for (int i = 0; i < pLayout->count(); ++i) {
        QLayoutItem* pItem = pLayout->itemAt(i);
        if (const QLayout* pNested = pItem->layout()) {
            if (CTVToolBtn* pFound = FindButtonInLayout(pNested, nCommandId))
                return pFound;
        } else if (auto* pButton = dynamic_cast<CTVToolBtn*>(pItem->widget())) {
            if (pButton->GetID() == nCommandId)
                return pButton;
        }
    }
    return nullptr;
}

} // namespace

TVQtBlueTabBar::TVQtBlueTabBar(QWidget* pParent) : QTabBar(pParent) {}

// Keeps a running maximum, which is why the members are mutable. Hints of 80, 100 and 70 return
// 80, 100 and 100 on the first pass, and 100 for all three on the next. The width never shrinks,
// even after the widest tab is removed.
QSize TVQtBlueTabBar::tabSizeHint(int nIndex) const
{
    const QSize hint = QTabBar::tabSizeHint(nIndex);
    if (hint.width() > m_nWidest) {
        m_nWidest = hint.width();
        m_nWidestIndex = nIndex;
    }
    return QSize(m_nWidest, hint.height());
}

TVQtBlueTabWidget::TVQtBlueTabWidget(QWidget* pParent) : QTabWidget(pParent)
{
    // The replacement bar has to be set before the first tab is added, as QTabWidget requires. It
    // carries the object name that Qt gives its own tab bar, so a lookup by that name still finds
    // it.
    auto* pTabBar = new TVQtBlueTabBar(this);
    pTabBar->setObjectName("qt_tabwidget_tabbar");
    pTabBar->setDrawBase(false);
    setTabBar(pTabBar);
}

TVQtBluePageWidget::TVQtBluePageWidget(QWidget* pParent) : QWidget(pParent)
{
    resize(786, 84);
    setWindowTitle("Form");
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setObjectName("horizontalLayout");
    pLayout->setSpacing(0);
    // Only the top and bottom margins are fixed; left and right stay as the style gives them.
    const QMargins margins = pLayout->contentsMargins();
    pLayout->setContentsMargins(margins.left(), 9, margins.right(), 6);

    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setObjectName("scrollArea");
    m_pScrollArea->setFrameShape(QFrame::NoFrame);
    // The bars are hidden, but the horizontal one still keeps its range and position, and the
    // arrows work through it.
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setWidgetResizable(true);
    m_pScrollArea->setFocusPolicy(Qt::NoFocus);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    auto* pContents = new QWidget();
    pContents->setObjectName("scrollAreaWidgetContents");
    pContents->setGeometry(0, 0, 710, 69);
    m_pRow = new QHBoxLayout(pContents);
    m_pRow->setObjectName("horizontalLayout_2");
    m_pRow->setSpacing(9);
    m_pRow->setContentsMargins(0, 0, 0, 0);
    m_pScrollArea->setWidget(pContents);
    pLayout->addWidget(m_pScrollArea);

    m_pLeftButton = NewArrowButton(this, "leftButton", ICON_PAGE_LEFT);
    m_pRightButton = NewArrowButton(this, "rightButton", ICON_PAGE_RIGHT);
    pLayout->addWidget(m_pLeftButton);
    pLayout->addWidget(m_pRightButton);

    QScrollBar* pBar = m_pScrollArea->horizontalScrollBar();
    // Connected after both arrows exist, since OnRangeChanged uses the two pointers without a
    // check.
    QObject::connect(pBar, &QScrollBar::rangeChanged, this,
                     [this](int nMinimum, int nMaximum) { OnRangeChanged(nMinimum, nMaximum); });
    // The scroll bar is the context object, so the connection ends with it and the captured
    // pointer is not used afterwards.
    QObject::connect(m_pLeftButton, &QToolButton::clicked, pBar,
                     [pBar] { pBar->triggerAction(QAbstractSlider::SliderSingleStepSub); });
    QObject::connect(m_pRightButton, &QToolButton::clicked, pBar,
                     [pBar] { pBar->triggerAction(QAbstractSlider::SliderSingleStepAdd); });
}

// An empty range, with minimum equal to maximum, means the whole row fits, and both arrows go
// away. They appear and vanish as a pair, whatever the scroll position.
void TVQtBluePageWidget::OnRangeChanged(int nMinimum, int nMaximum)
{
    const bool bScrolls = nMinimum < nMaximum;
    m_pLeftButton->setVisible(bScrolls);
    m_pRightButton->setVisible(bScrolls);
}

CBlueTabBar::CBlueTabBar(QWidget* pParent) : QToolBar(pParent)
{
    setObjectName("CBlueTabBar");
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::PreventContextMenu);

    auto* pForm = new QWidget(this);
    pForm->setObjectName("CBlueTabBar");
    pForm->setWindowTitle("Form");
    pForm->resize(1233, BAND_HEIGHT);
    pForm->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    pForm->setFixedHeight(BAND_HEIGHT);
    auto* pLayout = new QVBoxLayout(pForm);
    pLayout->setObjectName("verticalLayout");
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_pTabs = new TVQtBlueTabWidget(pForm);
    m_pTabs->setObjectName("tabWidget");
    m_pTabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pTabs->setFixedHeight(TAB_WIDGET_HEIGHT);
    pLayout->addWidget(m_pTabs);

    const CTheme* pTheme = GetCurrentTheme();
    // Without a theme the band gets a plain background colour, and the tabs and pages keep the
    // default look.
    pForm->setStyleSheet(pTheme != nullptr ? pTheme->GetTabBarStyleSheet() : QStringLiteral("background: #0b74c3"));
    if (pTheme != nullptr)
        m_pTabs->setStyleSheet(pTheme->GetTabWidgetStyleSheet());
    int nIndex = 0;
    for (const tagModePageName& name : MODE_PAGE_NAMES) {
        auto* pPage = new TVQtBluePageWidget(m_pTabs);
        pPage->setObjectName(name.pszObjectName);
        // The counter is the position in the table, so positions 0 to 4 get the fixed height and
        // the print preview does not.
        if (nIndex++ < FIXED_HEIGHT_PAGES)
            pPage->setFixedHeight(MODE_PAGE_HEIGHT);
        if (pTheme != nullptr) {
            pPage->setStyleSheet(pTheme->GetTabPageStyleSheet());
            pPage->GetScrollArea()->widget()->setStyleSheet(pTheme->GetTabPageStyleSheet());
        }
        const QString strText = QCoreApplication::translate("CBlueTabBar", name.pszText);
        m_pTabs->addTab(pPage, strText);
        // An entry without a bit stays out of both containers, so no call can reach its page. The
        // two are filled together, and ShowModePage relies on finding a text for each page.
        if (name.nBit != 0) {
            m_pages.emplace_back(name.nBit, pPage);
            m_tabTexts[name.nBit] = strText;
        }
    }
    m_pTabs->setCurrentIndex(FIRST_CURRENT_TAB);

    QFont tabFont = m_pTabs->tabBar()->font();
    // The cast cuts the fraction off: 13 points become 15.6 and then 15.
    tabFont.setPointSize(static_cast<int>(tabFont.pointSizeF() * 1.2));
    tabFont.setBold(true);
    m_pTabs->tabBar()->setFont(tabFont);
    // The symbol locator's page stays with the tab widget, out of the row.
    m_pTabs->removeTab(m_pTabs->count() - 1);
    addWidget(pForm);
}

CTVToolBtn* CBlueTabBar::AddButton(int nPageBit, int nCommandId, QSize size)
{
    TVQtBluePageWidget* pPage = GetPage(nPageBit);
    if (pPage == nullptr)
        return nullptr;
    CTVToolBtn* pButton = NewPageButton(pPage->GetScrollArea()->widget(), nCommandId, size);
    pPage->GetRow()->addWidget(pButton);
    return pButton;
}

void CBlueTabBar::AddButtonGroup(int nPageBit, const std::vector<std::pair<int, QSize>>& buttons)
{
    TVQtBluePageWidget* pPage = GetPage(nPageBit);
    if (pPage == nullptr)
        return;
    // The group layout has no parent until addLayout passes it to the row. Its buttons are
    // therefore given the scroll area's contents as their parent from the start.
    auto* pGroup = new QHBoxLayout();
    pGroup->setSpacing(3);
    pGroup->setContentsMargins(0, 0, 0, 0);
    for (const auto& [nCommandId, size] : buttons)
        pGroup->addWidget(NewPageButton(pPage->GetScrollArea()->widget(), nCommandId, size));
    pPage->GetRow()->addLayout(pGroup);
}

void CBlueTabBar::AddSeparator(int nPageBit)
{
    TVQtBluePageWidget* pPage = GetPage(nPageBit);
    if (pPage == nullptr)
        return;
    auto* pHolder = new QWidget(pPage->GetScrollArea()->widget());
    auto* pLayout = new QHBoxLayout(pHolder);
    // A quarter of 44 is 11, so a separator takes 11 + 2 + 11 = 24 of the row's width.
    const int nSide = STANDARD_BUTTON.width() / 4;
    pLayout->setContentsMargins(nSide, 0, nSide, 0);
    auto* pLine = new QFrame(pHolder);
    pLine->setFrameShape(QFrame::VLine);
    pLine->setFrameShadow(QFrame::Sunken);
    pLine->setFixedSize(SEPARATOR_LINE_WIDTH, STANDARD_BUTTON.height());
    if (const CTheme* pTheme = GetCurrentTheme())
        pLine->setStyleSheet(pTheme->GetSeparatorStyleSheet(SEPARATOR_LINE_WIDTH, STANDARD_BUTTON.height()));
    pLayout->addWidget(pLine);
    pPage->GetRow()->addWidget(pHolder);
}

void CBlueTabBar::AddStretch(int nPageBit)
{
    if (TVQtBluePageWidget* pPage = GetPage(nPageBit))
        pPage->GetRow()->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

// The index counts the items of the row, and a button group, a separator or a spacer is one item
// each.
void CBlueTabBar::InsertWidget(int nPageBit, QWidget* pWidget, int nIndex)
{
    if (TVQtBluePageWidget* pPage = GetPage(nPageBit))
        pPage->GetRow()->insertWidget(nIndex, pWidget);
}

CTVToolBtn* CBlueTabBar::FindButton(int nPageBit, int nCommandId) const
{
    const TVQtBluePageWidget* pPage = GetPage(nPageBit);
    return pPage != nullptr ? FindButtonInLayout(pPage->GetRow(), nCommandId) : nullptr;
}

// Compares the whole value, so a mask of several bits finds no page.
TVQtBluePageWidget* CBlueTabBar::GetPage(int nPageBit) const
{
    for (const auto& [nBit, pPage] : m_pages) {
        if (nBit == nPageBit)
            return pPage;
    }
    return nullptr;
}

// Falls back to the input/output page when no tab is current, for instance after all of them have
// been removed.
int CBlueTabBar::CurrentModeBit() const
{
    const QWidget* pCurrent = m_pTabs->currentWidget();
    for (const auto& [nBit, pPage] : m_pages) {
        if (pPage == pCurrent)
            return nBit;
    }
    return PAGE_INPUT_OUTPUT;
}

// Checks for the tab first, because a page whose tab is out is still known to GetPage.
void CBlueTabBar::SelectModePage(int nPageBit)
{
    TVQtBluePageWidget* pPage = GetPage(nPageBit);
    if (pPage != nullptr && m_pTabs->indexOf(pPage) >= 0)
        m_pTabs->setCurrentWidget(pPage);
}

void CBlueTabBar::ShowModePage(int nPageBit, bool bShow)
{
    TVQtBluePageWidget* pPage = GetPage(nPageBit);
    if (pPage == nullptr)
        return;
    const int nIndex = m_pTabs->indexOf(pPage);
    if (bShow) {
        if (nIndex < 0)
            m_pTabs->addTab(pPage, m_tabTexts[nPageBit]);
        pPage->show();
    } else {
        // removeTab does not delete the page, so the pointer in m_pages stays valid and the page
        // returns with its buttons.
        if (nIndex >= 0)
            m_pTabs->removeTab(nIndex);
        pPage->hide();
    }
}

// Takes a mask, unlike the calls for one page: 5 reaches input/output (1) and tools (4). The state
// is set on the page itself, so it also holds for a page without a tab at the moment.
void CBlueTabBar::EnableModePages(int nMask, bool bEnable)
{
    for (const auto& [nBit, pPage] : m_pages) {
        if ((nMask & nBit) == 0)
            continue;
        pPage->setEnabled(bEnable);
        const int nIndex = m_pTabs->indexOf(pPage);
        if (nIndex >= 0)
            m_pTabs->setTabEnabled(nIndex, bEnable);
    }
}

// Qt also reports a widget as disabled while one of its parents is, so this is false too when the
// whole bar is disabled.
bool CBlueTabBar::IsPageEnabled(int nPageBit) const
{
    const TVQtBluePageWidget* pPage = GetPage(nPageBit);
    return pPage != nullptr && pPage->isEnabled();
}

// Tells whether the page has a tab, not whether it is the current one.
bool CBlueTabBar::IsPageShown(int nPageBit) const
{
    const TVQtBluePageWidget* pPage = GetPage(nPageBit);
    return pPage != nullptr && m_pTabs->indexOf(pPage) >= 0;
}

} // namespace tv
