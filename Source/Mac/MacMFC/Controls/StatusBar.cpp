/*
 * Builds a status bar that is a Qt widget and a CWnd in one object, with its panes held as tool
 * buttons in index order. Create must run first, since it makes the panes, the search box and the
 * click connections; before it the accessors find nothing and do nothing. Clicks on the navigation
 * and page-setup panes end in TriggerCommand, which looks up the action by command id. The
 * navigation panes first leave their number in the application's flag word for that command to
 * read.
 */
#include "Mac/MacMFC/Controls/StatusBar.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/Menu.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/WinApp.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include <array>

namespace tv {

namespace {

// Read while Create builds the bar, so makers installed later affect just the bars created after
// that.
StatusBarWidgetMakers g_makers;

// The indices fix the layout: 0 is the text, 1 to 3 navigation, 4 page setup, 5 to 9 the view
// modes and 10 the zoom menu. Moving one means adjusting kViewCommands and the loops in Create as
// well.
constexpr int kTextPane = 0;
constexpr int kPageSetupPane = 4;
constexpr int kFirstViewPane = 5;
constexpr int kZoomPane = 10;
constexpr int kPaneLimit = 11;
constexpr int kTextPaneMinWidth = 50;
constexpr int kSearchMaxWidth = 250;
constexpr QSize kViewButtonSize(30, 20);
// The view-mode panes 5 to 9.
constexpr std::array<UINT, 5> kViewCommands = {ID_ADD_EMPTY_PAGES, ID_VIEW_HORIZONTAL, ID_VIEW_VERTICAL,
                                               ID_VIEW_FACING, ID_VIEW_LONG};

const char* const kPaneStyle = "QToolButton { border: none; }";
const char* const kZoomPaneStyle = "QToolButton { border: none; padding-right: 5px;}";
const char* const kZoomArrowPicture = ":icons/midiconsole/arrow_up.svg";
const char* const kZoomArrowStyle =
    "QToolButton::menu-indicator {image: url(:icons/midiconsole/arrow_up.svg);width: 6px; height: 5px;"
    "subcontrol-origin: padding;right: 1px}"
    "QToolButton::menu-indicator:hover {image: url(:icons/midiconsole/arrow_over.svg);}"
    "QToolButton::menu-indicator:pressed, QToolButton::menu-indicator:open "
    "{image: url(:icons/midiconsole/arrow_down.svg);}"
    "QToolButton::menu-indicator:disabled {image: url(:icons/midiconsole/arrow_grey.svg);}";

// The zoom pane draws its drop-down arrow from the console's arrow pictures
// once the resources hold them; until then the style's own arrow serves, as
// a missing picture would be reported at every repaint.
QString ZoomPaneStyle()
{
    QString strStyle = kZoomPaneStyle;
    if (QFile::exists(kZoomArrowPicture))
        strStyle += kZoomArrowStyle;
    return strStyle;
}

void TriggerCommand(UINT nID)
{
    // A command without a registered action is dropped silently.
    if (TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(static_cast<int>(nID)))
        pAction->trigger();
}

QToolButton* MakeViewButton(UINT nID, QWidget* pParent)
{
    // Create connects no click handler to the view panes, so the link from button to command has
    // to come from the maker.
    if (g_makers.pfnToolButton != nullptr)
        return g_makers.pfnToolButton(kViewButtonSize, static_cast<int>(nID), pParent);
    auto* pButton = new QToolButton(pParent);
    pButton->setFixedSize(kViewButtonSize);
    return pButton;
}

QWidget* MakeSearchBox(QWidget* pParent)
{
    return g_makers.pfnSearchBox != nullptr ? g_makers.pfnSearchBox(pParent) : new QLineEdit(pParent);
}

} // namespace

void SetStatusBarWidgetMakers(const StatusBarWidgetMakers& makers)
{
    g_makers = makers;
}

CStatusBarMac::CStatusBarMac() = default;

CStatusBarMac::~CStatusBarMac()
{
    // The widget is this object: it must not be deleted later by the window.
    Detach();
}

BOOL CStatusBarMac::Create(CFrameWnd* pFrame, int nCount)
{
    // The object acts as its own window, which is why the destructor has to detach it before the
    // base classes go.
    m_hWnd = this;
    m_pOwnWidget = this;
    AttachWidget();
    m_pOuterWidget = pFrame != nullptr ? pFrame->m_pOuterWidget : nullptr;
    m_pParent = pFrame;
    SetWindowControlId(this, ControlID{static_cast<int32_t>(AFX_IDW_STATUS_BAR), CONTROL_KIND_GROUP_BOX});
    m_nCount = nCount;
    setObjectName(QStringLiteral("CStatusBarMac"));

    // The count is clamped for the buttons while m_nCount keeps the number asked for: 20 makes 11
    // buttons, and a negative count makes none.
    const int nPanes = std::clamp(nCount, 0, kPaneLimit);
    for (int i = 0; i < nPanes; ++i) {
        QToolButton* pPane = nullptr;
        if (i < kFirstViewPane) {
            pPane = new QToolButton(this);
            pPane->setStyleSheet(kPaneStyle);
        } else if (i < kZoomPane) {
            // Pane 5 takes entry 0 of kViewCommands and pane 9 entry 4, so this branch stays
            // inside the five-entry array.
            pPane = MakeViewButton(kViewCommands[static_cast<size_t>(i - kFirstViewPane)], this);
        } else {
            pPane = new QToolButton(this);
            pPane->setPopupMode(QToolButton::InstantPopup);
            pPane->setStyleSheet(ZoomPaneStyle());
        }
        m_panes.push_back(pPane);
    }

    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(2, 0, 2, 0);
    QWidget* pSearchBox = MakeSearchBox(this);
    pSearchBox->setMaximumWidth(kSearchMaxWidth);
    pLayout->addWidget(pSearchBox);
    // A maker may return a compound widget, in which case the line edit is found as its focus
    // proxy. If neither is a line edit the pointer stays null, and the search methods test for
    // that.
    m_pSearch = qobject_cast<QLineEdit*>(pSearchBox);
    if (m_pSearch == nullptr)
        m_pSearch = qobject_cast<QLineEdit*>(pSearchBox->focusProxy());
    if (nPanes > kTextPane) {
        m_panes[kTextPane]->setMinimumWidth(kTextPaneMinWidth);
        pLayout->addWidget(m_panes[kTextPane]);
    }
    // The stretch takes the spare width, which keeps the search box and the text at the left and
    // pushes the remaining panes to the right edge.
    pLayout->addStretch();
    for (int i = kTextPane + 1; i < nPanes; ++i)
        pLayout->addWidget(m_panes[static_cast<size_t>(i)]);

    // The pane number sits in bits 8 and 9 of the flag word: pane 1 is 0x100, pane 2 is 0x200 and
    // pane 3 is 0x300, which is both bits together.
    constexpr std::array<UINT, 3> kNavigationBits = {0x100, 0x200, 0x300};
    for (int i = 1; i < nPanes && i <= 3; ++i) {
        const UINT nBits = kNavigationBits[static_cast<size_t>(i - 1)];
        QObject::connect(m_panes[static_cast<size_t>(i)], &QToolButton::clicked, this,
                         [this, nBits] { OnNavigationPane(nBits); });
    }
    if (nPanes > kPageSetupPane)
        QObject::connect(m_panes[kPageSetupPane], &QToolButton::clicked, this, [] { TriggerCommand(ID_PAGE_SETUP); });
    if (nPanes > kZoomPane) {
        // The zoom button is the menu's parent and so deletes it at the end. A menu that fails to
        // load is deleted at once, leaving the button without a popup.
        auto* pMenu = new CMenu(m_panes[kZoomPane]);
        if (pMenu->LoadMenu(IDM_STATUS_ZOOM))
            m_panes[kZoomPane]->setMenu(pMenu);
        else
            delete pMenu;
    }
    return TRUE;
}

void CStatusBarMac::OnNavigationPane(UINT nPaneBits)
{
    // The pane's value replaces the bits of an earlier click, so that pane 1
    // after pane 2 does not read as pane 3.
    if (CWinApp* pApp = AfxGetApp())
        pApp->m_nAppFlags = (pApp->m_nAppFlags & ~APP_FLAGS_GOTO_PANES) | nPaneBits;
    // This must follow the flag update, because the command reads the pane bits when it runs.
    TriggerCommand(ID_GOTO_PAGE);
}

QToolButton* CStatusBarMac::GetPane(int nIndex) const
{
    // The test uses the number of buttons made, not m_nCount, which can be larger. The negative
    // check comes before the cast, which would turn -1 into a huge index.
    return nIndex >= 0 && nIndex < static_cast<int>(m_panes.size()) ? m_panes[static_cast<size_t>(nIndex)] : nullptr;
}

void CStatusBarMac::SetPaneWidth(int nIndex, int nWidth)
{
    if (nIndex >= m_nCount)
        return;
    QToolButton* pPane = GetPane(nIndex);
    if (pPane == nullptr)
        return;
    pPane->setMinimumWidth(nWidth);
    if (nWidth <= 0)
        pPane->hide();
}

void CStatusBarMac::SetPaneText(int nIndex, const CString& strText, BOOL bUpdate)
{
    if (nIndex >= m_nCount)
        return;
    QToolButton* pPane = GetPane(nIndex);
    if (pPane == nullptr)
        return;
    pPane->setText(strText.ToQString());
    if (bUpdate) {
        InvalidateRect(nullptr);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE);
    }
}

void CStatusBarMac::EnableViewButtons(BOOL bAddPages, BOOL bHorizontal, BOOL bVertical, BOOL bFacing, BOOL bLong)
{
    // The order must match panes 5 to 9 and kViewCommands. With fewer panes GetPane returns null
    // and the surplus flags are ignored.
    const std::array<BOOL, 5> enabled = {bAddPages, bHorizontal, bVertical, bFacing, bLong};
    for (size_t i = 0; i < enabled.size(); ++i) {
        if (QToolButton* pPane = GetPane(kFirstViewPane + static_cast<int>(i)))
            pPane->setEnabled(enabled[i] != FALSE);
    }
}

CString CStatusBarMac::GetSearchText() const
{
    return m_pSearch != nullptr ? CString(m_pSearch->text()) : CString();
}

void CStatusBarMac::SetSearchText(const CString& strText)
{
    // QLineEdit reports this through textChanged but not textEdited, so listeners can tell it from
    // typing.
    if (m_pSearch != nullptr)
        m_pSearch->setText(strText.ToQString());
}

void CStatusBarMac::FocusSearch()
{
    if (m_pSearch == nullptr)
        return;
    m_pSearch->setFocus();
    // With the old text selected, the next typed character replaces it.
    m_pSearch->selectAll();
}

} // namespace tv
