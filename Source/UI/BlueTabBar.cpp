#include "UI/BlueTabBar.h"

#include "Mac/MacMFC/ActionManager.h"
#include "UI/Theme.h"
#include "UI/ToolBtnStyle.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace tv {
namespace {

// The width of the vertical lines between groups of buttons; they are as
// high as a standard button.
constexpr int SEPARATOR_WIDTH = 2;

// The pages in tab order; the symbol locator is never shown.
const std::pair<int, const char*> kPages[] = {
    {PAGE_INPUT_OUTPUT, QT_TRANSLATE_NOOP("CBlueTabBar", "Input/Output")},
    {PAGE_NOTE_EDITOR, QT_TRANSLATE_NOOP("CBlueTabBar", "Note Editor")},
    {PAGE_TOOLS, QT_TRANSLATE_NOOP("CBlueTabBar", "Tools")},
    {PAGE_PLAYBACK, QT_TRANSLATE_NOOP("CBlueTabBar", "Playback")},
    {PAGE_IMAGE_EDITOR, QT_TRANSLATE_NOOP("CBlueTabBar", "Image Editor")},
    {PAGE_PRINT_PREVIEW, QT_TRANSLATE_NOOP("CBlueTabBar", "Print Preview")},
};

QHBoxLayout* PageLayout(QWidget* pPage)
{
    return static_cast<QHBoxLayout*>(pPage->layout());
}

} // namespace

CBlueTabBar::CBlueTabBar(QWidget* pParent)
    : QToolBar(pParent)
    , m_pTabs(new QTabWidget(this))
{
    setObjectName("CBlueTabBar");
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    QFont tabFont = m_pTabs->tabBar()->font();
    tabFont.setPointSizeF(tabFont.pointSizeF() * 1.2);
    tabFont.setBold(true);
    m_pTabs->tabBar()->setFont(tabFont);
    const CTheme* pTheme = GetCurrentTheme();
    if (pTheme != nullptr) {
        setStyleSheet(pTheme->GetTabBarStyleSheet());
        m_pTabs->setStyleSheet(pTheme->GetTabWidgetStyleSheet());
    }
    for (const auto& [nBit, pszTitle] : kPages) {
        auto* pPage = new QWidget(m_pTabs);
        if (pTheme != nullptr)
            pPage->setStyleSheet(pTheme->GetTabPageStyleSheet());
        auto* pLayout = new QHBoxLayout(pPage);
        pLayout->setContentsMargins(4, 2, 4, 2);
        pLayout->setSpacing(2);
        m_pTabs->addTab(pPage, QCoreApplication::translate("CBlueTabBar", pszTitle));
        m_pages.emplace_back(nBit, pPage);
    }
    addWidget(m_pTabs);
}

QToolButton* CBlueTabBar::AddCommandButton(int nPageBit, int nCommandId, QSize size)
{
    QWidget* pPage = GetPage(nPageBit);
    if (pPage == nullptr)
        return nullptr;
    auto* pButton = new QToolButton(pPage);
    pButton->setObjectName(QString::number(nCommandId));
    pButton->setFixedSize(size);
    pButton->setAutoRaise(true);
    // The picture says what the button does; the command's name is its tool tip.
    pButton->setToolTip(GetCommandStrings(nCommandId).strToolTip.ToQString());
    ApplyToolButtonStyle(pButton, nCommandId, false);
    TVQtActionManager* pManager = TVQtActionManager::Instance();
    TVQtAction* pAction = pManager != nullptr ? pManager->FindAction(nCommandId) : nullptr;
    pButton->setEnabled(pAction != nullptr && pAction->isEnabled());
    if (pAction != nullptr) {
        connect(pButton, &QToolButton::clicked, pAction, &QAction::trigger);
        connect(pAction, &QAction::changed, pButton, [pButton, pAction] { pButton->setEnabled(pAction->isEnabled()); });
    }
    PageLayout(pPage)->addWidget(pButton);
    return pButton;
}

void CBlueTabBar::AddButtonGroup(int nPageBit, const std::vector<std::pair<int, QSize>>& buttons)
{
    QWidget* pPage = GetPage(nPageBit);
    if (pPage == nullptr)
        return;
    auto* pGroup = new QWidget(pPage);
    auto* pGroupLayout = new QHBoxLayout(pGroup);
    pGroupLayout->setSpacing(3);
    pGroupLayout->setContentsMargins(0, 0, 0, 0);
    PageLayout(pPage)->addWidget(pGroup);
    for (const auto& [nCommandId, size] : buttons) {
        QToolButton* pButton = AddCommandButton(nPageBit, nCommandId, size);
        pButton->setParent(pGroup);
        pGroupLayout->addWidget(pButton);
    }
}

void CBlueTabBar::AddSeparator(int nPageBit)
{
    QWidget* pPage = GetPage(nPageBit);
    if (pPage == nullptr)
        return;
    auto* pLine = new QFrame(pPage);
    pLine->setFrameShape(QFrame::VLine);
    pLine->setFrameShadow(QFrame::Sunken);
    if (const CTheme* pTheme = GetCurrentTheme())
        pLine->setStyleSheet(pTheme->GetSeparatorStyleSheet(SEPARATOR_WIDTH, kStandardButton.height()));
    PageLayout(pPage)->addWidget(pLine);
}

void CBlueTabBar::AddStretch(int nPageBit)
{
    if (QWidget* pPage = GetPage(nPageBit))
        PageLayout(pPage)->addStretch(1);
}

void CBlueTabBar::InsertWidget(int nPageBit, QWidget* pWidget, int nIndex)
{
    if (QWidget* pPage = GetPage(nPageBit))
        PageLayout(pPage)->insertWidget(nIndex, pWidget);
}

QToolButton* CBlueTabBar::FindCommandButton(int nPageBit, int nCommandId) const
{
    QWidget* pPage = GetPage(nPageBit);
    return pPage != nullptr ? pPage->findChild<QToolButton*>(QString::number(nCommandId)) : nullptr;
}

int CBlueTabBar::GetCurrentPageBit() const
{
    const int nIndex = m_pTabs->currentIndex();
    return nIndex >= 0 && nIndex < static_cast<int>(m_pages.size()) ? m_pages[nIndex].first : 0;
}

void CBlueTabBar::SelectModePage(int nPageBit)
{
    const int nIndex = IndexOf(nPageBit);
    if (nIndex >= 0)
        m_pTabs->setCurrentIndex(nIndex);
}

void CBlueTabBar::ShowPage(int nPageBit, bool bShow)
{
    const int nIndex = IndexOf(nPageBit);
    if (nIndex >= 0)
        m_pTabs->setTabVisible(nIndex, bShow);
}

void CBlueTabBar::EnablePages(int nMask, bool bEnable)
{
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if ((nMask & m_pages[i].first) != 0)
            m_pTabs->setTabEnabled(static_cast<int>(i), bEnable);
    }
}

bool CBlueTabBar::IsPageEnabled(int nPageBit) const
{
    const int nIndex = IndexOf(nPageBit);
    return nIndex >= 0 && m_pTabs->isTabEnabled(nIndex);
}

bool CBlueTabBar::IsPageShown(int nPageBit) const
{
    const int nIndex = IndexOf(nPageBit);
    return nIndex >= 0 && m_pTabs->isTabVisible(nIndex);
}

QWidget* CBlueTabBar::GetPage(int nPageBit) const
{
    const int nIndex = IndexOf(nPageBit);
    return nIndex >= 0 ? m_pages[nIndex].second : nullptr;
}

int CBlueTabBar::IndexOf(int nPageBit) const
{
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i].first == nPageBit)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace tv
