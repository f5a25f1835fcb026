#pragma once
// The program's main window: a QMainWindow that is also the MDI frame of
// every document window. It owns the MDI area and the status bar, the mode
// tab bar and the menus of each menu bar, follows the active document
// window with its mode, opens dropped files and keeps its geometry between
// runs.

#include "Mac/MacMFC/MDIFrameWnd.h"
#include "Mac/MacMFC/MainFrameServices.h"
#include "Score/View/ScoreViewHost.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QHBoxLayout;
class QMdiSubWindow;
class QStatusBar;

namespace tv {

class CBlueTabBar;
class CDDEState;
class CPalCustomDlg;
class CPaletteSelectorDlg;
class CDialog;
class CDialogUndoRedo;
class CMenu;
class CStatusBarMac;
class CToolSearchModel;
class CTVMiniConsole;
class TVQtActionManager;
class CView;
class TVQtMdiArea;

// The main window's geometry, stored when it closes.
constexpr UINT PROPERTY_MAIN_WINDOW_GEOMETRY = 8346;
// Whether the welcome window shows at start-up.
constexpr UINT PROPERTY_SHOW_WELCOME = 82;

// The menu bar and title of the main window without a document.
constexpr UINT IDR_MAINFRAME = 128;

// Modes of the main frame: which page the mode tab bar shows and which it
// enables.
constexpr int MODE_NO_DOCUMENT = 0;
constexpr int MODE_SCORE = 1;
constexpr int MODE_KARAOKE = 2;
constexpr int MODE_IMAGE = 3;
constexpr int MODE_PRINT_PREVIEW = 4;
constexpr int MODE_SCORE_SPLIT = 5;

class CMainFrame : public QMainWindow, public CMDIFrameWnd, public IMainFrameServices, public IScoreViewHost {
    DECLARE_DYNAMIC(CMainFrame)
public:
    // Builds the window's form and becomes the framework's main window.
    CMainFrame();
    ~CMainFrame() override;

    // Binds this window as the frame's widget, then the MDI frame's loading,
    // which creates the frame and sets the menu bar of the resource.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The room the first screen leaves for windows, not the frame's own
    // area; empty without a screen.
    void GetClientRect(RECT* lpRect) const override;
    // The mode tab bar with its pages, mode 0, then closing and showing
    // reach this frame.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // Stores the window state, the mini console's included, then the
    // frame's closing.
    void OnClose() override;
    // Shown, the mini console's window shows when it did at the last close.
    void OnShowWindow(BOOL bShow, UINT nStatus) override;
    // The main window's command table, for exactly this frame. Commands
    // whose dialog or window the program does not have stay disabled; the
    // tool-bar commands do nothing and stay enabled.
    static void RegisterCommands(TVQtActionManager& manager);
    QMdiArea* GetMDIArea() override;

    // The stored geometry, kept on the screen, or maximised when none is
    // stored or it does not restore.
    void ShowInitially();

    // Which page is current and which pages are enabled. Print preview
    // stays unless forced.
    void SelectMode(int nMode, bool bForce) override;
    // The mode of the view kind that became active.
    void SetModeForView(int nViewKind, bool bFlag) override;
    int GetCurrentMode() const { return m_nCurrentMode; }
    // The atoms registered for the shell's DDE open, from creation on.
    const CDDEState& GetDDEState() const { return *m_pDDEState; }

    // The top-level menus of the menu bar, built on first ask and kept;
    // the one holding Cascade lists the open windows when it opens.
    std::vector<CMenu*> GetMenus(int nMenuId) override;
    void ShowCommandPrompt(int nID) override;
    void ShowIdlePrompt() override;
    void ShowStatusText(const CString& strText) override;

    // Ends every registered dialog with IDCANCEL.
    void EndRegisteredDialogs();
    void RegisterDialog(CDialog* pDialog);
    void UnregisterDialog(CDialog* pDialog);

    // The active score view; set when a score opens and whenever a score
    // view is activated or focused.
    CView* GetCurrentView() const { return m_pCurrentView; }
    void SetCurrentView(CView* pView) override { m_pCurrentView = pView; }

    CBlueTabBar* GetModeTabBar() const { return m_pModeTabBar; }
    CTVMiniConsole* GetMiniConsole() const { return m_pMiniConsole.get(); }
    // "Toggle Mini Console": a console window shown closes the playback
    // console.
    void OnMiniConsole();
    void OnUpdateMiniConsole(CCmdUI* pCmdUI);
    // "Tabbed View" flips property 8350; the update checks it and brings
    // the MDI area's view mode in line with it.
    void OnTabbedView();
    void OnUpdateTabbedView(CCmdUI* pCmdUI);
    // "Echo" flips property 1429 and starts or stops MIDI thru.
    void OnEcho();
    void OnUpdateEcho(CCmdUI* pCmdUI);
    // Enabled only in print preview (mode 4).
    void OnUpdatePrintPreviewMode(CCmdUI* pCmdUI);
    // The console transport: disabled unless the active view's document is
    // a score document, then as the mini console is.
    void OnUpdateConsoleTransport(CCmdUI* pCmdUI);
    // "MIDI Panic": playback stops and every channel falls silent.
    void OnMidiPanic();
    // Ctrl+F: the tool search of the status bar shown takes the focus with
    // its text selected.
    void OnFocusToolSearch();
    // On every mode page: the Voice Visibility button shows whether voices
    // are visible, the Voice Color button the voice (1 to 4; another voice
    // leaves it as it is).
    void SetVoiceButtons(int nVoice, bool bVisible) override;
    // The undo (57643) or redo (57644) steps of the view's document in the
    // drop-down list under that button of the current mode page; nothing
    // without a document or history, for another command or without the
    // button on the page.
    void ShowUndoRedoList(int nCommand, CView* pView) override;
    // The Hidden Symbols button of every mode page, its picture on or off;
    // the corner under the current page's Voice Color button; the "Note
    // Editor" page to the front.
    void SetHiddenSymbolsButton(bool bOn) override;
    bool GetVoiceButtonCorner(int& x, int& y) const override;
    void ShowNoteEditorPage() override;
    CDialogUndoRedo* GetUndoRedoList() const { return m_pUndoRedoList.get(); }
    // The symbols of the tool search, made on the first request and kept.
    CToolSearchModel* GetToolSearchModel();
    CPaletteSelectorDlg* GetPaletteSelector() const { return m_pPaletteSelector.get(); }
    // The selector shows, unless the user suppressed its opening (8377).
    void OnPaletteToolClicked();
    void OnPaletteToolSelected(int nTool) override;
    void RunPaletteWindowCommand(int nCommand) override;
    bool IsPaletteWindowCommandChecked(int nCommand) const override;
    TVQtMdiArea* GetMdiArea() const { return m_pMdiArea; }

    // The start windows, each modal. The welcome window runs while
    // property 82 is on, which then takes its show-again answer; the task
    // window always. The welcome window lives above this library: the
    // program installs its runner, which answers whether to show it again.
    void ShowWelcomeDialog();
    void ShowTaskDialog();
    using WelcomeWindowRunner = std::function<bool()>;
    static void SetWelcomeWindowRunner(WelcomeWindowRunner runner);
    // "Playback Setup..." and "Jukebox..." run dialogs of the MIDI editor
    // above this library: the program installs them; each command is
    // disabled without its runner.
    using MidiDialogRunner = std::function<void()>;
    static void SetPlaybackSetupRunner(MidiDialogRunner runner);
    static void SetJukeboxRunner(MidiDialogRunner runner);

    // Only a copy of URLs is taken; each file opens from a task of its own,
    // in URL order, after the drop has returned.
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    void FillModePages();
    // "Show Last Used Symbols": the explanation while it is wanted, then the
    // recent-tools bar's switch flips.
    void ToggleRecentToolsBar();
    void OnSubWindowActivated(QMdiSubWindow* pWindow);
    // Pane 0 of the active frame's status bar, when it has one.
    void SetPromptText(const CString& strText);
    // Moves and shrinks the window into the available area of its screen.
    void KeepOnScreen();

    CBlueTabBar* m_pModeTabBar = nullptr;
    int m_nCurrentMode = -1;
    QWidget* m_pCentralWidget = nullptr;
    QHBoxLayout* m_pHorizontalLayout = nullptr;
    TVQtMdiArea* m_pMdiArea = nullptr;
    QStatusBar* m_pStatusBar = nullptr;
    std::map<int, std::vector<std::unique_ptr<CMenu>>> m_menuCache;
    std::unique_ptr<CDDEState> m_pDDEState;
    std::vector<CDialog*> m_registeredDialogs;
    CView* m_pCurrentView = nullptr;
    std::vector<std::unique_ptr<CPalCustomDlg>> m_paletteDialogs;
    std::unique_ptr<CPaletteSelectorDlg> m_pPaletteSelector;
    CToolSearchModel* m_pToolSearchModel = nullptr;   // a child of this window
    std::unique_ptr<CTVMiniConsole> m_pMiniConsole;
    std::unique_ptr<CDialogUndoRedo> m_pUndoRedoList;
};

// Makes a document frame's status bar the main window's: the bar shown
// before leaves the main window's status area (its search text going over to
// the new bar) and stays a hidden child of the main window, and the new bar
// fills the area. Nothing when the bar is already shown or the main window
// has no status area.
void ShowFrameStatusBar(CWnd* pMainWnd, CStatusBarMac* pStatusBar);

// Document frames' status bars get tool buttons of their view commands and
// a tool search over the main frame's symbols.
void InstallStatusBarWidgetMakers();

} // namespace tv
