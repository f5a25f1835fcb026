/*
 * Builds the main window's Qt form, fills its mode tab bar from constant tables and keeps pages,
 * prompt, console and palettes in step with the active document window. The constructor makes only
 * the form; LoadFrame binds the widget and loads the MDI frame, and OnCreate then makes the bars
 * and modeless dialogs. After that, activation signals and view changes lead to SelectMode, which
 * looks a mode up in a table and switches the pages. Most methods test the bar, console, selector
 * or settings for null, since they can be called before OnCreate. The functions at the end swap
 * document status bars and run the start windows.
 */
#include "UI/MainFrame.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/MDIChildWnd.h"
#include "Mac/MacMFC/MdiArea.h"
#include "Mac/MacMFC/Menu.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/WinUser.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/WinApp.h"
#include "Resources/MenuTemplates.h"
#include "Settings/PropertiesOwner.h"
#include "Score/ToolPaletteState.h"
#include "Resources/ResourceIds.h"
#include "Score/View/Tonvia4View.h"
#include "UI/BlueTabBar.h"
#include "UI/DialogUndoRedo.h"
#include "UI/MiniConsole.h"
#include "UI/PalCustomDlg.h"
#include "UI/PaletteBar.h"
#include "UI/PaletteSelectorDlg.h"
#include "UI/Theme.h"
#include "UI/ToolBtn.h"
#include "UI/ToolBtnStyle.h"
#include "UI/ToolSearchModel.h"
#include "UI/ToolSearchWidget.h"
#include "UI/TaskDlg.h"
#include "Undo/OperationHistory.h"
#include "Win/DynamicDataExchange.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollArea>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <string>

namespace tv {
namespace {

// One entry of a mode page: a command button, a pair of a command and its
// history list, a separator, the mini console or the end of the page.
struct PageItem {
    // The kind decides which fields count: kButton reads nCommand, kUndoGroup reads both commands,
    // and the other kinds read neither and leave them 0.
    enum Kind { kButton, kUndoGroup, kSeparator, kConsole, kStretch } kind;
    int nCommand = 0;
    int nListCommand = 0;
};

constexpr PageItem Button(int nCommand) { return {PageItem::kButton, nCommand, 0}; }
constexpr PageItem Group(int nCommand, int nListCommand) { return {PageItem::kUndoGroup, nCommand, nListCommand}; }
constexpr PageItem kSep{PageItem::kSeparator};
constexpr PageItem kConsole{PageItem::kConsole};
constexpr PageItem kEnd{PageItem::kStretch};

// The same pair serves every page that has undo, so its two commands cannot differ from page to
// page.
constexpr PageItem kUndo = Group(ID_EDIT_UNDO, ID_UNDO_LIST);
constexpr PageItem kRedo = Group(ID_EDIT_REDO, ID_REDO_LIST);

struct ModePage {
    // The bit names the page in every tab bar call; a page's place in the table says nothing about
    // its bit.
    int nBit;
    std::vector<PageItem> items;
};

// The pages' contents in their order.
const std::vector<ModePage>& ModePages()
{
    // Built on the first call and shared afterwards. The order of the items is the order in which
    // FillModePages adds them to the page.
    static const std::vector<ModePage> pages = {
        {PAGE_INPUT_OUTPUT,
         {Button(57601), Button(57603), Button(32867), Button(32863), Button(32818), Button(34109), Button(57607), kSep,
          Button(57600), Button(32807), Button(32808), kSep, Button(32925), Button(64719), kSep, kConsole, kSep, kEnd}},
        {PAGE_NOTE_EDITOR,
         {Button(57601), Button(57603), Button(32818), kSep, Button(33186), Button(32855), Button(32872), Button(32935),
          Button(32834), Button(32836), Button(32851), Button(33189), Button(32839), Button(33159), Button(16529),
          Button(16530), kSep, Button(16531), kUndo, kRedo, Button(375), Button(33207), Button(32807), Button(32808),
          kSep, kConsole, kSep, kEnd}},
        {PAGE_TOOLS,
         {Button(57601), Button(57603), Button(32818), kSep, Button(33186), Button(32855), Button(32872), Button(32935),
          Button(32820), Button(32819), Button(32851), Button(33189), Button(32839), Button(33159), Button(32853),
          Button(63505), Button(63506), kUndo, kRedo, Button(375), Button(32807), Button(32808), kSep, kConsole, kSep,
          kEnd}},
        {PAGE_PLAYBACK,
         {Button(57601), Button(57603), kSep, Button(33186), Button(32855), Button(33134), Button(32872), Button(32935),
          Button(22464), Button(33174), kSep, Button(33131), Button(33133), Button(33132), Button(375), kUndo, kRedo,
          Button(32807), Button(32808), Button(32809), kSep, kConsole, kSep, kEnd}},
        {PAGE_IMAGE_EDITOR,
         {Button(57601), Button(57603), Button(32867), Button(32863), kSep, Button(375), Button(57607), Button(32807),
          Button(32808), Button(142), Button(143), kSep, Button(371), Button(32805), Button(374), Button(32771),
          Button(365), Button(373), Button(372), Button(33194), Button(33173), Button(34107), kUndo, kRedo, kSep, kEnd}},
        {PAGE_PRINT_PREVIEW, {Button(57607), Button(375), Button(32818), Button(33199), kEnd}},
    };
    return pages;
}

// The page a mode shows and the pages it enables (bits above 32 have no page).
struct ModeRow {
    // 0 stands for no page of its own: SelectMode then keeps the page that is current.
    int nPage;
    // A clear bit leaves that page disabled. 0xFFEF clears only 16, 0xFFE9 clears 2, 4 and 16, and
    // 0xFFE1 clears 2, 4, 8 and 16.
    int nEnabled;
};

ModeRow RowOfMode(int nMode)
{
    switch (nMode) {
    case MODE_NO_DOCUMENT:
        return {PAGE_INPUT_OUTPUT, 0xFFE1};
    // Both score modes share one row, so they differ only in the number SelectMode records.
    case MODE_SCORE:
    case MODE_SCORE_SPLIT:
        return {PAGE_NOTE_EDITOR, 0xFFEF};
    case MODE_KARAOKE:
        return {PAGE_PLAYBACK, 0xFFE9};
    case MODE_IMAGE:
        return {PAGE_IMAGE_EDITOR, 0xFFF1};
    case MODE_PRINT_PREVIEW:
        return {PAGE_PRINT_PREVIEW, 0xFFE1};
    // An unknown mode enables every page and leaves the current one in front.
    default:
        return {0, 0xFFFF};
    }
}

// The voice buttons and the pictures they take.
constexpr int ICON_VOICES_HIDDEN = 647958;
// Indexed by voice number less one: voice 1 takes the command's own picture and voice 3 takes
// VOICE_COLOR_ICONS[2], which is 647907. The length also sets the highest voice SetVoiceButtons
// accepts.
constexpr int VOICE_COLOR_ICONS[] = {ID_VOICE_COLOR, 647906, 647907, 647908};
// The button setters walk this list, so a page missing here would keep stale pictures on its
// buttons.
constexpr int ALL_PAGE_BITS[] = {PAGE_INPUT_OUTPUT, PAGE_NOTE_EDITOR, PAGE_TOOLS,
                                 PAGE_PLAYBACK,     PAGE_IMAGE_EDITOR, PAGE_PRINT_PREVIEW};

} // namespace

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

CMainFrame::CMainFrame() : m_pDDEState(std::make_unique<CDDEState>())
{
    // Set first, so that whatever runs during the rest of construction already finds this window
    // as the main one.
    AfxGetModuleState()->m_pMainWnd = this;
    if (objectName().isEmpty())
        setObjectName("CMainFrame");
    resize(840, 583);
    m_pCentralWidget = new QWidget(this);
    m_pCentralWidget->setObjectName("centralwidget");
    m_pHorizontalLayout = new QHBoxLayout(m_pCentralWidget);
    m_pHorizontalLayout->setObjectName("horizontalLayout");
    m_pMdiArea = new TVQtMdiArea(m_pCentralWidget);
    m_pMdiArea->setObjectName("mdiArea");
    m_pMdiArea->setFrameShape(QFrame::StyledPanel);
    m_pMdiArea->setFrameShadow(QFrame::Raised);
    m_pHorizontalLayout->addWidget(m_pMdiArea);
    setCentralWidget(m_pCentralWidget);
    m_pStatusBar = new QStatusBar(this);
    m_pStatusBar->setObjectName("statusbar");
    if (const CTheme* pTheme = GetCurrentTheme())
        m_pStatusBar->setStyleSheet(pTheme->GetStatusBarStyleSheet());
    setStatusBar(m_pStatusBar);
    setWindowTitle(QString());
    // The signal also comes with a null window, which OnSubWindowActivated handles as a case of
    // its own.
    QObject::connect(m_pMdiArea, &QMdiArea::subWindowActivated, this,
                     [this](QMdiSubWindow* pWindow) { OnSubWindowActivated(pWindow); });
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    // Keeps QMainWindow from opening its built-in menu for hiding tool bars and docks on a right
    // click.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAcceptDrops(true);
    m_pMdiArea->setActivationOrder(QMdiArea::StackingOrder);
    // The call is made for its effect: the first Instance() creates the manager.
    TVQtActionManager::Instance();
}

CMainFrame::~CMainFrame()
{
    // The menu bar lets go of its actions before the cache below deletes the menus they belong to.
    if (menuBar() != nullptr)
        menuBar()->clear();
    m_menuCache.clear();
    m_pDDEState.reset();
    // The state lists the bars and dialogs that go with this window.
    GetToolPaletteState().ForgetPaletteWidgets();
    // These objects are released by hand while the window is still whole; left to the members' own
    // destruction they would go only after this body had detached the widget.
    m_pMiniConsole.reset();
    m_pUndoRedoList.reset();
    m_pPaletteSelector.reset();
    m_paletteDialogs.clear();
    DetachWidget();
    m_hWnd = nullptr;
    // Another window may have taken the place since, and its entry must stay.
    if (AfxGetModuleState()->m_pMainWnd == this)
        AfxGetModuleState()->m_pMainWnd = nullptr;
}

BOOL CMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    // The widget must be bound before the base loads the frame, because creation works on it and
    // reaches OnCreate.
    m_hWnd = this;
    AttachWidget();
    // The manager was made in the constructor, before the window had its
    // widget for the application-wide keys.
    TVQtActionManager::Instance()->InstallWindowShortcuts();
    // On failure the menu bar is not set and the caller gets FALSE.
    if (!CMDIFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext))
        return FALSE;
    SetMainMenuBar(static_cast<int>(nIDResource));
    return TRUE;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    // A class name the caller has already chosen is kept.
    if (cs.lpszClass == nullptr)
        cs.lpszClass = "AfxMDIFrame70s";
    return TRUE;
}

void CMainFrame::GetClientRect(RECT* lpRect) const
{
    *lpRect = GetWorkArea();
}

int CMainFrame::OnCreate(LPCREATESTRUCT)
{
    // The tab bar and the console must both exist before FillModePages, which adds every item to
    // the one and asks the other for a widget.
    m_pModeTabBar = new CBlueTabBar(this);
    addToolBar(Qt::TopToolBarArea, m_pModeTabBar);
    m_pMiniConsole = std::make_unique<CTVMiniConsole>(nullptr);
    m_pMiniConsole->CreateModeless();
    FillModePages();
    CToolPaletteState& tools = GetToolPaletteState();
    // The factory works on the frame's own dialog list, as a vector of unique_ptr cannot be
    // copied. The click handler may be called before the selector exists; OnPaletteToolClicked
    // tests for that.
    CPaletteWidgetFactory factory(this, this, m_paletteDialogs, [this] { OnPaletteToolClicked(); });
    tools.CreatePaletteBars(factory);
    // With -1 no mode counts as current, so the next call is neither held back by print preview
    // nor taken for a repeat, and mode 0 is recorded.
    m_nCurrentMode = -1;
    SelectMode(MODE_NO_DOCUMENT, false);
    tools.PersistRecentTools(FALSE);
    // No view is active yet; SetModeForView enables the console when a score or karaoke view comes
    // up.
    m_pMiniConsole->SetEnabled(false);
    m_pPaletteSelector = std::make_unique<CPaletteSelectorDlg>(this);
    m_pPaletteSelector->CreateModeless();
    m_pUndoRedoList = std::make_unique<CDialogUndoRedo>(this);
    m_pUndoRedoList->CreateModeless();
    tools.RefreshRecentToolsBar(TRUE);
    TVQtActionManager::Instance()->UpdateAllActions();
    FilterQtEvents({QEvent::Close, QEvent::Show});
    DDEEnable(m_pDDEState.get(), this);
    // 0 lets creation go on; in MFC, -1 would make it fail.
    return 0;
}

void CMainFrame::FillModePages()
{
    for (const ModePage& page : ModePages()) {
        for (const PageItem& item : page.items) {
            switch (item.kind) {
            case PageItem::kButton:
                m_pModeTabBar->AddButton(page.nBit, item.nCommand);
                break;
            case PageItem::kUndoGroup:
                // The command's button is 33 wide and its list arrow 15, so the pair takes 48 by
                // 45.
                m_pModeTabBar->AddButtonGroup(page.nBit, {{item.nCommand, QSize(33, 45)}, {item.nListCommand, QSize(15, 45)}});
                break;
            case PageItem::kSeparator:
                m_pModeTabBar->AddSeparator(page.nBit);
                break;
            case PageItem::kConsole:
                // There is one console but a widget of it for each page with a kConsole item,
                // parented to the content widget of that page's scroll area.
                m_pModeTabBar->InsertWidget(
                    page.nBit, m_pMiniConsole->AddWidget(m_pModeTabBar->GetPage(page.nBit)->GetScrollArea()->widget()),
                    -1);
                break;
            case PageItem::kStretch:
                m_pModeTabBar->AddStretch(page.nBit);
                break;
            }
        }
    }
}

void CMainFrame::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CMDIFrameWnd::OnShowWindow(bShow, nStatus);
    const IPropertiesOwner* pSettings = GetSettings();
    // Only showing applies the stored setting; hiding the main window leaves the console's state
    // alone, so that OnClose can still store it.
    if (bShow && m_pMiniConsole != nullptr && pSettings != nullptr)
        m_pMiniConsole->SetVisible(pSettings->GetBool(PROPERTY_MINI_CONSOLE_SHOWN));
}

void CMainFrame::OnClose()
{
    // Everything is stored before the base's closing, while the window and the console still exist
    // to be asked.
    GetToolPaletteState().PersistRecentTools(TRUE);
    if (IPropertiesOwner* pSettings = GetSettings()) {
        if (m_pMiniConsole != nullptr) {
            pSettings->SetBool(PROPERTY_MINI_CONSOLE_SHOWN, m_pMiniConsole->IsVisible());
            // Visibility is stored in any case, the placement only when the console has a widget
            // to ask.
            if (m_pMiniConsole->m_hWnd != nullptr) {
                const QByteArray placement = m_pMiniConsole->m_hWnd->saveGeometry();
                pSettings->SetBinary(PROPERTY_MINI_CONSOLE_GEOMETRY,
                                     std::vector<BYTE>(placement.begin(), placement.end()));
            }
        }
        // saveGeometry gives an opaque Qt block that only restoreGeometry can read, so it is
        // stored byte for byte for ShowInitially.
        const QByteArray geometry = saveGeometry();
        pSettings->SetBinary(PROPERTY_MAIN_WINDOW_GEOMETRY, std::vector<BYTE>(geometry.begin(), geometry.end()));
    }
    CMDIFrameWnd::OnClose();
}

void CMainFrame::OnPaletteToolClicked()
{
    const IPropertiesOwner* pSettings = GetSettings();
    // Without settings nothing is suppressed and the selector opens.
    if (pSettings != nullptr && pSettings->GetVisibleBoolOr(PROPERTY_SUPPRESS_SELECTOR, false))
        return;
    if (m_pPaletteSelector != nullptr && !m_pPaletteSelector->IsShown())
        m_pPaletteSelector->ShowWindow(SW_SHOW);
}

void CMainFrame::OnPaletteToolSelected(int nTool)
{
    // Unlike a click, a selected tool does not open the selector: it brings the page to the front
    // and turns the selector to the tool's page, shown or not.
    if (m_pModeTabBar != nullptr)
        m_pModeTabBar->SelectModePage(PAGE_NOTE_EDITOR);
    if (m_pPaletteSelector != nullptr)
        m_pPaletteSelector->SelectPageOfTool(nTool);
}

void CMainFrame::RunPaletteWindowCommand(int nCommand)
{
    // Handled before the selector is tested, because the recent-tools bar works without it.
    if (nCommand == ID_SHOW_LAST_USED_SYMBOLS) {
        ToggleRecentToolsBar();
        return;
    }
    if (m_pPaletteSelector == nullptr)
        return;
    if (nCommand == ID_SYMBOL_SELECTION)
        m_pPaletteSelector->Toggle();
    else if (nCommand >= ID_SELECTOR_PAGE_FIRST && nCommand <= ID_SELECTOR_PAGE_LAST)
        m_pPaletteSelector->OnPageCommand(nCommand);
}

bool CMainFrame::IsPaletteWindowCommandChecked(int nCommand) const
{
    if (nCommand == ID_SHOW_LAST_USED_SYMBOLS) {
        const IPropertiesOwner* pSettings = GetSettings();
        return pSettings != nullptr && pSettings->GetBool(PROPERTY_FOLLOW_RECENT_TOOLS);
    }
    // The page commands of the selector fall through to here and are never checked.
    return nCommand == ID_SYMBOL_SELECTION && m_pPaletteSelector != nullptr && m_pPaletteSelector->IsShown();
}

void CMainFrame::ToggleRecentToolsBar()
{
    IPropertiesOwner* pSettings = GetSettings();
    if (pSettings == nullptr)
        return;
    // The explanation comes before the switch flips and only informs: closing the box does not
    // cancel the change below.
    if (pSettings->GetBool(PROPERTY_EXPLAIN_RECENT_TOOLS)) {
        CCheckedMessageBox box(this);
        // Qt looks a translation up by context and exact English text, so changing either here
        // loses the translation until the catalogue follows.
        const auto text = [](const char* pszText) { return CString(QCoreApplication::translate("CMainFrame", pszText)); };
        box.ShowMessage(text("Show Last Used Symbols"),
                        text("When activated, this button will cycle the last selected symbols.\nWhen it is "
                             "deactivated, it will stop cycling and \"lock in\" the last used symbols."),
                        text("Don't show this message again."), MB_ICONINFORMATION, 0);
        // A ticked box turns off later explanations; otherwise the property stays on and the box
        // comes again next time.
        if (box.m_nCheckState != 0)
            pSettings->SetBool(PROPERTY_EXPLAIN_RECENT_TOOLS, false);
    }
    pSettings->SetBool(PROPERTY_FOLLOW_RECENT_TOOLS, !pSettings->GetBool(PROPERTY_FOLLOW_RECENT_TOOLS));
    GetToolPaletteState().RefreshRecentToolsBar(FALSE);
}

CToolSearchModel* CMainFrame::GetToolSearchModel()
{
    // The window is the model's Qt parent and deletes it, which is why the destructor does not
    // mention it.
    if (m_pToolSearchModel == nullptr)
        m_pToolSearchModel = new CToolSearchModel(this);
    return m_pToolSearchModel;
}

QMdiArea* CMainFrame::GetMDIArea()
{
    return m_pMdiArea;
}

void CMainFrame::ShowInitially()
{
    const IPropertiesOwner* pSettings = GetSettings();
    // Without settings the bytes are empty, which takes the same path as a first run: the window
    // opens maximised.
    const std::vector<BYTE> stored = pSettings != nullptr ? pSettings->GetBinary(PROPERTY_MAIN_WINDOW_GEOMETRY)
                                                          : std::vector<BYTE>();
    const QByteArray geometry(reinterpret_cast<const char*>(stored.data()), static_cast<int>(stored.size()));
    // restoreGeometry refuses data it cannot read and returns false; the code then goes on to the
    // maximised case.
    if (!stored.empty() && restoreGeometry(geometry)) {
        KeepOnScreen();
        // Drops a maximised or minimised state that may have come back with the geometry, so the
        // window opens at the fitted size.
        showNormal();
        return;
    }
    // Without a window manager the maximised state alone would not size
    // the window.
    if (const QScreen* pScreen = screen())
        setGeometry(pScreen->availableGeometry());
    showMaximized();
}

void CMainFrame::KeepOnScreen()
{
    // The restore leaves room above the window for a title bar; without a
    // window manager there is none, and the bottom would leave the screen.
    const QScreen* pScreen = QGuiApplication::screenAt(geometry().center());
    // The centre may lie on no screen, for example after a monitor was unplugged; the window's own
    // screen is used then.
    if (pScreen == nullptr)
        pScreen = screen();
    if (pScreen == nullptr)
        return;
    const QRect available = pScreen->availableGeometry();
    QRect fitted = geometry();
    // A window that cannot shrink so far keeps its top left corner on the
    // screen.
    fitted.setSize(fitted.size().boundedTo(available.size()).expandedTo(minimumSizeHint()));
    // QRect::right() is left + width - 1, hence the + 1. With a screen from 0 to 1919 and a window
    // 840 wide, left is at most 1919 - 840 + 1 = 1080. For a window 2000 wide that limit is -80,
    // and the outer max brings left back to 0.
    fitted.moveLeft(std::max(available.left(), std::min(fitted.left(), available.right() - fitted.width() + 1)));
    fitted.moveTop(std::max(available.top(), std::min(fitted.top(), available.bottom() - fitted.height() + 1)));
    if (fitted != geometry())
        setGeometry(fitted);
}

void CMainFrame::SelectMode(int nMode, bool bForce)
{
    if (m_pModeTabBar == nullptr)
        return;
    // Only the score modes are held back: a score view becoming active must not end the preview by
    // itself. No document, karaoke and image leave it even without bForce.
    if (!bForce && m_nCurrentMode == MODE_PRINT_PREVIEW && (nMode == MODE_SCORE || nMode == MODE_SCORE_SPLIT))
        return;
    // Disabling the current tab moves the tab widget off it: a mode
    // without a page of its own keeps the page that was current.
    const ModeRow row = RowOfMode(nMode);
    // Must be read before the pages are disabled, since that changes the current page.
    const int nPage = row.nPage != 0 ? row.nPage : m_pModeTabBar->CurrentModeBit();
    // Starting from all pages disabled means that the row's mask alone decides which are enabled,
    // whatever the last mode had.
    m_pModeTabBar->EnableModePages(0xFFFF, false);
    // The preview's tab is visible only in its own mode; the other tabs stay visible and are
    // merely disabled.
    m_pModeTabBar->ShowModePage(PAGE_PRINT_PREVIEW, nMode == MODE_PRINT_PREVIEW);
    m_pModeTabBar->EnableModePages(row.nEnabled, true);
    // Comes last, when the page is shown and enabled.
    m_pModeTabBar->SelectModePage(nPage);
    // A mode outside 0 to 5 changes the pages but is not recorded, so GetCurrentMode keeps the
    // last known one.
    if (nMode != m_nCurrentMode && nMode >= MODE_NO_DOCUMENT && nMode <= MODE_SCORE_SPLIT)
        m_nCurrentMode = nMode;
}

void CMainFrame::SetModeForView(int nViewKind, bool bFlag)
{
    bool bConsole = false;
    // bFlag counts only for a score view, where it picks the split mode. An unknown view kind
    // keeps the mode but disables the console.
    switch (nViewKind) {
    case VIEW_KIND_SCORE:
        SelectMode(bFlag ? MODE_SCORE_SPLIT : MODE_SCORE, false);
        bConsole = true;
        break;
    case VIEW_KIND_KARAOKE:
        SelectMode(MODE_KARAOKE, false);
        bConsole = true;
        break;
    case VIEW_KIND_IMAGE:
        SelectMode(MODE_IMAGE, false);
        break;
    default:
        break;
    }
    // Runs even when SelectMode returned early and kept print preview.
    if (m_pMiniConsole != nullptr)
        m_pMiniConsole->SetEnabled(bConsole);
}

void CMainFrame::OnMiniConsole()
{
    if (m_pMiniConsole == nullptr)
        return;
    m_pMiniConsole->SetVisible(!m_pMiniConsole->IsVisible());
    // The playback console is reached through its action, so its own command handler does the work
    // and the check mark stays right.
    TVQtAction* pPlaybackConsole = TVQtActionManager::Instance()->FindAction(static_cast<int>(ID_PLAYBACK_CONSOLE));
    // Visibility is read after the toggle: only a console that has just been shown triggers the
    // action, and only a checked one, since triggering an unchecked action would switch it on.
    if (m_pMiniConsole->IsVisible() && pPlaybackConsole != nullptr && pPlaybackConsole->isChecked())
        pPlaybackConsole->trigger();
}

void CMainFrame::OnUpdateMiniConsole(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_pMiniConsole != nullptr && m_pMiniConsole->IsVisible() ? 1 : 0);
}

void CMainFrame::SetVoiceButtons(int nVoice, bool bVisible)
{
    if (m_pModeTabBar == nullptr)
        return;
    // A voice outside 1 to 4 would index past the table; it leaves the colour picture alone, while
    // the visibility picture is still set.
    const bool bKnownVoice = nVoice >= 1 && nVoice <= static_cast<int>(std::size(VOICE_COLOR_ICONS));
    for (const int nPage : ALL_PAGE_BITS) {
        // Each page has buttons of its own, so one command can have several; a page without the
        // button gives null and is passed over.
        if (CTVToolBtn* pButton = m_pModeTabBar->FindButton(nPage, ID_VOICE_VISIBILITY))
            ApplyToolButtonStyle(pButton, bVisible ? ID_VOICE_VISIBILITY : ICON_VOICES_HIDDEN, false);
        CTVToolBtn* pButton = m_pModeTabBar->FindButton(nPage, ID_VOICE_COLOR);
        if (pButton != nullptr && bKnownVoice)
            ApplyToolButtonStyle(pButton, VOICE_COLOR_ICONS[nVoice - 1], false);
    }
}

void CMainFrame::SetHiddenSymbolsButton(bool bOn)
{
    if (m_pModeTabBar == nullptr)
        return;
    for (const int nPage : ALL_PAGE_BITS) {
        if (CTVToolBtn* pButton = m_pModeTabBar->FindButton(nPage, ID_HIDDEN_SYMBOLS))
            ApplyToolButtonStyle(pButton, static_cast<int>(bOn ? ID_HIDDEN_SYMBOLS_ON_ICON : ID_HIDDEN_SYMBOLS), false);
    }
}

bool CMainFrame::GetVoiceButtonCorner(int& x, int& y) const
{
    const CTVToolBtn* pButton =
        m_pModeTabBar != nullptr ? m_pModeTabBar->FindButton(m_pModeTabBar->CurrentModeBit(), ID_VOICE_COLOR) : nullptr;
    if (pButton == nullptr)
        return false;
    // QRect::bottomLeft() is the last pixel row inside the button: 44 below the top for a height
    // of 45. When there is no button, x and y are left untouched.
    const QPoint ptCorner = pButton->mapToGlobal(pButton->rect().bottomLeft());
    x = ptCorner.x();
    y = ptCorner.y();
    return true;
}

void CMainFrame::ShowNoteEditorPage()
{
    if (m_pModeTabBar != nullptr)
        m_pModeTabBar->SelectModePage(PAGE_NOTE_EDITOR);
}

void CMainFrame::ShowUndoRedoList(int nCommand, CView* pView)
{
    // A null view, or one that is not a score view, gives null here and ends the method at the
    // test below.
    auto* pScoreView = dynamic_cast<CTonvia4View*>(pView);
    const COperationHistory* pHistory = pScoreView != nullptr ? pScoreView->GetHistory() : nullptr;
    if (pHistory == nullptr || m_pUndoRedoList == nullptr || m_pModeTabBar == nullptr)
        return;
    UINT nSteps = 0;
    if (nCommand == static_cast<int>(ID_EDIT_UNDO))
        nSteps = pHistory->GetUndoCount();
    else if (nCommand == static_cast<int>(ID_EDIT_REDO))
        nSteps = pHistory->GetRedoCount();
    else
        return;
    // The list is filled anew on each opening, as the history may have changed since the last one.
    pHistory->FillList(m_pUndoRedoList->GetList(), static_cast<UINT>(nCommand));
    m_pUndoRedoList->SetCommand(static_cast<UINT>(nCommand));
    m_pUndoRedoList->ShowStepCount(-1);
    const CTVToolBtn* pButton = m_pModeTabBar->FindButton(m_pModeTabBar->CurrentModeBit(), nCommand);
    // By now the list has its new contents, but without a button to stand under it is not shown.
    if (pButton == nullptr)
        return;
    const QPoint ptTopLeft = pButton->mapToGlobal(QPoint(0, 0));
    // In screen coordinates, with right and bottom just past the button: a left of 100 and a width
    // of 33 give a right of 133.
    const CRect rectButton(ptTopLeft.x(), ptTopLeft.y(), ptTopLeft.x() + pButton->width(),
                           ptTopLeft.y() + pButton->height());
    // The count is capped before the cast, since a UINT above INT_MAX could turn negative as an
    // int.
    m_pUndoRedoList->PlaceBelow(rectButton, static_cast<int>(std::min<UINT>(nSteps, INT_MAX)));
    m_pUndoRedoList->ShowWindow(SW_SHOW);
}

std::vector<CMenu*> CMainFrame::GetMenus(int nMenuId)
{
    auto it = m_menuCache.find(nMenuId);
    if (it == m_menuCache.end()) {
        // The template is asked for once per menu ID, so the menus and the connections made below
        // are not doubled by later calls.
        it = m_menuCache.emplace(nMenuId, GetMainMenuTemplate(nMenuId)).first;
        // The menu with the window arrangements lists the open windows.
        for (const std::unique_ptr<CMenu>& pMenu : it->second) {
            if (CMenu::FindMenuAction(pMenu.get(), static_cast<int>(ID_WINDOW_CASCADE), MF_BYCOMMAND) != nullptr) {
                CMenu* pWindowMenu = pMenu.get();
                // The menu is also the connection's context object, so the connection ends with
                // the menu. The captured this stays valid because the destructor empties the
                // cache.
                QObject::connect(pWindowMenu, &QMenu::aboutToShow, pWindowMenu,
                                 [this, pWindowMenu] { FillWindowList(pWindowMenu, m_pMdiArea); });
            }
        }
    }
    // The cache keeps ownership: callers get plain pointers that hold until this window is
    // destroyed and must not delete them.
    std::vector<CMenu*> menus;
    for (const std::unique_ptr<CMenu>& pMenu : it->second)
        menus.push_back(pMenu.get());
    return menus;
}

void CMainFrame::ShowCommandPrompt(int nID)
{
    SetPromptText(GetCommandStrings(nID).strPrompt);
}

void CMainFrame::ShowIdlePrompt()
{
    SetPromptText(CString(QCoreApplication::translate("QObject", "Ready")));
}

void CMainFrame::ShowStatusText(const CString& strText)
{
    SetPromptText(strText);
}

void CMainFrame::SetPromptText(const CString& strText)
{
    // The active frame may be a document window with its own status bar; if it has none, the text
    // is dropped.
    CFrameWnd* pFrame = GetActiveFrame();
    CStatusBarMac* pStatusBar = pFrame != nullptr ? pFrame->FindStatusBar() : nullptr;
    if (pStatusBar != nullptr)
        pStatusBar->SetPaneText(0, strText, TRUE);
}

void CMainFrame::EndRegisteredDialogs()
{
    // Walks the list itself, so no dialog may register or unregister before EndDialog returns:
    // changing the vector would invalidate the loop.
    for (CDialog* pDialog : m_registeredDialogs)
        pDialog->EndDialog(IDCANCEL);
}

void CMainFrame::RegisterDialog(CDialog* pDialog)
{
    // The list does not own the dialogs; each must be unregistered before it is destroyed.
    // Registering twice makes two entries.
    m_registeredDialogs.push_back(pDialog);
}

void CMainFrame::UnregisterDialog(CDialog* pDialog)
{
    // Removes every entry of the dialog, and does nothing when there is none.
    m_registeredDialogs.erase(std::remove(m_registeredDialogs.begin(), m_registeredDialogs.end(), pDialog),
                              m_registeredDialogs.end());
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Without the accept, Qt sends this window no drop for the drag.
    if (pEvent->proposedAction() == Qt::CopyAction && pEvent->mimeData()->hasUrls()) {
        pEvent->setDropAction(pEvent->proposedAction());
        pEvent->accept();
    }
}

void CMainFrame::dropEvent(QDropEvent* pEvent)
{
    if (pEvent->proposedAction() != Qt::CopyAction || !pEvent->mimeData()->hasUrls())
        return;
    pEvent->accept();
    for (const QUrl& url : pEvent->mimeData()->urls()) {
        const std::string strPath = url.toLocalFile().toStdString();
        // The path is captured by value, because the event and its URLs are gone when the task
        // runs. The application is looked up only then, as it may have gone meanwhile.
        PostTask([strPath] {
            if (CWinApp* pApp = AfxGetApp())
                pApp->OpenDocumentFile(strPath.c_str());
        });
    }
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* pWindow)
{
    if (pWindow != nullptr)
        CTaskDlg::CloseTaskWindow();
    // History order puts the window activated last at the end, which the search for the previous
    // window below relies on.
    const QList<QMdiSubWindow*> windows = m_pMdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    // A closed window is hidden at once and deleted later: it no longer counts.
    if (pWindow == nullptr && !VisibleSubWindows(m_pMdiArea).isEmpty())
        return;
    // The area does not always report that its last window went (a closed
    // window is hidden, then deleted later): its going counts as well.
    if (pWindow != nullptr && !pWindow->property("tvWatched").toBool()) {
        pWindow->setProperty("tvWatched", true);
        QObject::connect(pWindow, &QObject::destroyed, this, [this] { OnSubWindowActivated(nullptr); });
        // A maximised window puts its title into the main window's in
        // brackets, after whatever the main window's title was then: the
        // title is made again once the window has changed its state, so
        // that it keeps one form.
        QObject::connect(pWindow, &QMdiSubWindow::windowStateChanged, this, [this] { OnUpdateFrameTitle(TRUE); });
    }
    CMDIChildWnd* pActive = MDIGetActive();
    if (pActive != nullptr) {
        // The previous window hears of it first.
        CFrameWnd* pPrevious = windows.size() >= 2 ? FindFrameByWidget(windows[windows.size() - 2]) : nullptr;
        if (pPrevious != nullptr && pPrevious != pActive)
            pPrevious->OnActivate(WA_INACTIVE, pActive, FALSE);
        pActive->OnActivate(WA_ACTIVE, pPrevious, FALSE);
    }
    // Reached only when no sub-window is visible any more: the frame goes back to the pages and
    // menus it has without a document.
    if (pWindow == nullptr) {
        SelectMode(MODE_NO_DOCUMENT, false);
        SetMainMenuBar(IDR_MAINFRAME);
    }
}

void InstallStatusBarWidgetMakers()
{
    SetStatusBarWidgetMakers({[](const QSize& size, int nID, QWidget* pParent) -> QToolButton* {
                                  return new CTVToolBtn(size, nID, pParent);
                              },
                              [](QWidget* pParent) -> QWidget* {
                                  auto* pSearch = new CToolSearchWidget(pParent);
                                  // The main window is looked up when a status bar is built, not
                                  // when the makers are installed. If it is no CMainFrame, the
                                  // search widget gets no model.
                                  if (auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
                                      pSearch->SetModel(pFrame->GetToolSearchModel());
                                  return pSearch;
                              }});
}

void ShowFrameStatusBar(CWnd* pMainWnd, CStatusBarMac* pStatusBar)
{
    auto* pMainWindow = qobject_cast<QMainWindow*>(pMainWnd != nullptr ? pMainWnd->m_hWnd : nullptr);
    if (pMainWindow == nullptr || pStatusBar == nullptr)
        return;
    QStatusBar* pArea = pMainWindow->statusBar();
    // Stops here for the bar already in place; otherwise the loop below would take it out and hide
    // it.
    if (pStatusBar->parentWidget() == pArea)
        return;
    // The bar has no meta-object of its own: it is found by its name.
    const auto shown = pArea->findChildren<QWidget*>(QStringLiteral("CStatusBarMac"), Qt::FindDirectChildrenOnly);
    for (QWidget* pWidget : shown) {
        auto* pOld = dynamic_cast<CStatusBarMac*>(pWidget);
        if (pOld == nullptr)
            continue;
        pStatusBar->SetSearchText(pOld->GetSearchText());
        // removeWidget does not delete the bar or change its parent. The new parent keeps it out
        // of the next search of this area's direct children.
        pArea->removeWidget(pOld);
        pOld->setParent(pMainWindow);
        pOld->hide();
    }
    pArea->addWidget(pStatusBar, 1);
    // Needed for a bar that was shown before: the loop above hid it when another one took its
    // place.
    pStatusBar->show();
}

namespace {

CMainFrame::WelcomeWindowRunner& WelcomeRunner()
{
    // Made on first use, so the program may install its runner at any time; until then it is
    // empty.
    static CMainFrame::WelcomeWindowRunner runner;
    return runner;
}

} // namespace

void CMainFrame::SetWelcomeWindowRunner(WelcomeWindowRunner runner)
{
    WelcomeRunner() = std::move(runner);
}

void CMainFrame::ShowWelcomeDialog()
{
    IPropertiesOwner* pSettings = GetSettings();
    // Calling an empty std::function throws, so a missing runner is tested along with the setting.
    if (pSettings == nullptr || !pSettings->GetBool(PROPERTY_SHOW_WELCOME) || !WelcomeRunner())
        return;
    // The modal window runs inside this call and its answer becomes the setting: false keeps it
    // from opening at the next start.
    pSettings->SetBool(PROPERTY_SHOW_WELCOME, WelcomeRunner()());
}

void CMainFrame::ShowTaskDialog()
{
    CTaskDlg dialog;
    dialog.DoModal();
}

} // namespace tv
