#pragma once
// The frame window: it holds a document's view, routes commands to that view
// before itself and the application, and carries the window title.

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/Wnd.h"

#include <QPointer>

#include <memory>

namespace tv {

class CCmdUI;
class CDocument;
class CMenu;
class CScrollBar;
class CStatusBarMac;
class CView;
class TVQtActionManager;
struct CCreateContext;

// The frame's title is followed by the title of its active document, or,
// with FWS_PREFIXTITLE, preceded by it.
constexpr DWORD FWS_ADDTOTITLE = 0x8000;
constexpr DWORD FWS_PREFIXTITLE = 0x4000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr UINT ID_VIEW_CONTROL_BAR_TOGGLE = 0xE801;   // shows or hides a control bar
// The status messages of an idle frame.
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;
constexpr UINT AFX_IDS_HELPMODEMESSAGE = 0xE002;
// Key indicators of the status bar.
constexpr UINT ID_INDICATOR_CAPS = 0xE701;
constexpr UINT ID_INDICATOR_NUM = 0xE702;
constexpr UINT ID_INDICATOR_SCRL = 0xE703;
constexpr UINT ID_INDICATOR_KANA = 0xE706;
// System commands the frame carries out.
constexpr UINT SC_MAXIMIZE = 0xF030;
constexpr UINT SC_RESTORE = 0xF120;
// The size type of a minimised window.
constexpr UINT SIZE_MINIMIZED = 1;
// Delayed work of OnIdleUpdateCmdUI.
constexpr DWORD idleMenu = 1;
constexpr DWORD idleTitle = 2;
constexpr DWORD idleNotify = 4;
constexpr DWORD idleLayout = 8;
// The tool-tip text requests of a document frame, as notification codes.
constexpr UINT TTN_NEEDTEXTA = 0xFDEE;
constexpr UINT TTN_NEEDTEXTW = 0xFDF8;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    // Enters the frame at the end of the frame list.
    CFrameWnd();
    // Leaves the frame list.
    ~CFrameWnd() override;

    // The first frame of the process-wide list, which holds every living
    // frame in construction order; m_pNextFrameWnd links the rest.
    static CFrameWnd* GetFirstFrame();

    // A 400 x 400 window at (400, 400).
    static const CRect rectDefault;

    BOOL IsFrameWnd() const override;

    // Places the existing widget on the rectangle, takes the window name as
    // title and runs OnCreate (whose result is not looked at). FALSE when
    // the frame has no widget yet.
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
                        DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    // Remembers the resource id, takes the first line of its string as
    // title, then Create on the default rectangle.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    // The active view's document, or null.
    virtual CDocument* GetActiveDocument();
    // The frame that takes commands: this one (the MDI main frame answers its
    // active child).
    virtual CFrameWnd* GetActiveFrame();
    // Shows the frame with the SW_ command and brings it to the front; -1
    // shows a hidden frame normally, restores a minimised one and otherwise
    // only brings it to the front. SW_HIDE, SW_SHOWNOACTIVATE, SW_MINIMIZE,
    // SW_SHOWMINNOACTIVE and SW_SHOWNA leave it where it is.
    virtual void ActivateFrame(int nCmdShow = -1);
    // The client view becomes the active one when none is; made visible, the
    // view gets its first update and the frame is activated; the document
    // renumbers its frames; the title is brought up to date.
    virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    // Makes the view of the context's view class, as client view; TRUE when
    // there is nothing to make.
    virtual BOOL CreateView(CCreateContext* pContext);
    // With FWS_ADDTOTITLE: the title with the active document's (when adding
    // and there is one), else the frame's own.
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);

    // Lays the status bar, the scroll bars and the view out in the client
    // area; nothing while a layout runs or without a view.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    // The window of the status messages: the descendant of the status bar's
    // id.
    virtual CWnd* GetMessageBar();
    // The text of a status message; none here.
    virtual void GetMessageString(UINT nID, CString& rMessage) const;
    // Nothing here: frames keep no menus of their own.
    virtual void OnUpdateFrameMenu(HMENU hMenuAlt);
    // The active document's accelerator table (documents have none), else
    // the frame's.
    virtual HACCEL GetDefaultAccelerator();
    // Remembers the menu for the next idle update.
    virtual void DelayUpdateFrameMenu(HMENU hMenuAlt);
    // Shows a status message (the id's text when none is given) and answers
    // the id shown before.
    virtual UINT OnSetMessageString(UINT nID, LPCSTR lpszText);
    // Carries out the delayed menu, title and layout work.
    virtual void OnIdleUpdateCmdUI();
    // Maximises and restores; other commands do nothing.
    virtual void OnSysCommand(UINT nID);
    // The help context of the frame's resource id; 0 without one.
    virtual DWORD GetHelpContext();
    // Shows the application's help of the id; a request without one asks for
    // the help of the menu prompt being tracked, else of the frame's
    // resource. FALSE only when that leaves no id.
    virtual BOOL OnCommandHelp(WPARAM wParam, LPARAM lParam);
    // No tool tip gets a text here: FALSE, not handled.
    virtual BOOL OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    // Caps and num lock enable their indicators; other ids route on.
    virtual void OnUpdateKeyIndicator(CCmdUI* pCmdUI);

    // A new scroll bar of the frame for WS_HSCROLL or WS_VSCROLL, in place of
    // the old one; null for any other style.
    CScrollBar* CreateScrollBar(DWORD dwBarStyle);
    CScrollBar* GetHorzScrollBar() const { return m_pHorzScrollBar.get(); }
    // The frame's status bar, made with nCount panes on the first call.
    CStatusBarMac* GetStatusBar(int nCount);
    // The status bar, or null while none was asked for.
    CStatusBarMac* FindStatusBar() const;
    CScrollBar* GetVertScrollBar() const { return m_pVertScrollBar.get(); }

    // FWS_ADDTOTITLE brings FWS_PREFIXTITLE with it; the frame has a client
    // edge.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Makes the view and lays it out; -1 when that fails.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // The close procedure first; then the document may refuse (its changes
    // unsaved). The main window asks to save all documents when it shows
    // none, closes them all and runs the application's exit. A document
    // shown in this frame only is closed with it, else the frame alone goes.
    void OnClose() override;
    // The main window closes every document and exits when the session ends.
    void OnEndSession(BOOL bEnding) override;
    // The main window asks to save all documents; other frames agree.
    BOOL OnQueryEndSession() override;
    // Default processing, then the layout unless minimised.
    void OnSize(UINT nType, int cx, int cy) override;
    // The active view takes the focus.
    void OnSetFocus(CWnd* pOldWnd) override;
    // Activated, the frame shows its menu bar and status bar in the main
    // window; the active view hears of the change.
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) override;
    // The status message of the hovered item; a closed menu goes back to
    // the idle message.
    void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) override;
    // Updates the state of every command item of the popup.
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) override;
    // A view covers the frame: TRUE, nothing erased. Without an active view,
    // default processing.
    BOOL OnEraseBkgnd(CDC* pDC) override;
    // Scroll messages and idle notices need nothing from a frame.
    void OnEnterIdle(UINT nWhy, CWnd* pWho) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    BOOL OnNcActivate(BOOL bActive) override;
    void PostNcDestroy() override;
    // The active view (and through it the document), the frame's own
    // handlers, then the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    CView* GetActiveView() const { return m_pViewActive; }
    // The old view is told first and may pick another view, which ends the
    // change; the new one is told when bNotify is set.
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    CString GetTitle() const { return m_strTitle; }
    void SetTitle(LPCSTR lpszTitle) { m_strTitle = lpszTitle; }
    // Sets the widget's title: "name:n - title" with FWS_PREFIXTITLE, else
    // "title - name:n", where ":n" is the window number when above 0; the
    // title alone without a name.
    void UpdateFrameTitleForDocument(LPCSTR lpszDocName);

    // Whether a show command makes the frame the active one (-1 does).
    static bool ActivatesFrame(int nCmdShow);

    // The control-bar toggle: this program's frames have no control bars,
    // so the update routes on and the command is not handled.
    virtual void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    virtual BOOL OnBarCheck(UINT nID);
    // The main-frame command of the control-bar toggle.
    static void RegisterCommands(TVQtActionManager& manager);

    // Called first when the frame is asked to close.
    using CloseProc = void (*)(CFrameWnd*);

    int m_nWindow = -1;             // number among a document's frames; -1 not counted, 0 the only one
    UINT m_nIDHelp = 0;             // the resource id of LoadFrame
    DWORD m_dwFrameStyle = 0;       // the style the frame was created with
    CString m_strTitle;
    CWnd* m_pViewClient = nullptr;  // the view CreateView made
    CView* m_pViewActive = nullptr;
    CFrameWnd* m_pNextFrameWnd = nullptr;   // the next frame of the frame list
    BOOL m_bAutoMenuEnable = TRUE;  // items without update handler are disabled
    HACCEL m_hAccelTable = nullptr;
    CloseProc m_lpfnCloseProc = nullptr;
    UINT m_nIDTracking = 0;         // the status message being shown
    UINT m_nIDLastMessage = 0;      // the status message last shown
    HMENU m_hMenuAlt = nullptr;     // the menu of DelayUpdateFrameMenu
    DWORD m_nIdleFlags = 0;         // idleMenu, idleTitle, idleNotify, idleLayout
    int m_nShowDelay = -1;          // the SW_ command the next idle update carries out; -1 none
    CRect m_rectBorder;

protected:
    // The help id of a help request without one: the tracked menu prompt's
    // (other than the idle ones) as a command, else the frame's resource.
    DWORD DefaultHelpId() const;

private:
    // Whether the window is still a direct child of the frame's widget.
    bool IsFrameChild(const CWnd* pWnd) const;

    // Owned; the main window may have taken the widget and deleted it.
    QPointer<QWidget> m_pStatusBar;
    std::unique_ptr<CScrollBar> m_pHorzScrollBar;
    std::unique_ptr<CScrollBar> m_pVertScrollBar;
    int m_nInRecalcLayout = 0;      // guards RecalcLayout against itself
};

// The living frame whose widget is pWidget; null for none.
CFrameWnd* FindFrameByWidget(const QWidget* pWidget);

// Shows an activated frame's status bar as the main window's. The main frame
// above the framework installs it; unset, nothing happens.
using ShowFrameStatusBarHook = void (*)(CWnd* pMainWnd, CStatusBarMac* pStatusBar);
void SetShowFrameStatusBarHook(ShowFrameStatusBarHook pfnHook);

} // namespace tv
