#pragma once
// Window objects: the command targets that drive a widget.

#include "Mac/MacMFC/CmdTarget.h"
#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/WinUser.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QObject;
class QPixmap;

namespace tv {

class CCursor;
class CDC;
class CDataExchange;
class CFont;
class CFrameWnd;
class CRgn;
class CScrollBar;
class CWndTimer;
struct SCROLLINFO;
class Qt2MfcEventFilter;

// Hit-test codes: the client area, the bottom sizing border, and a click the
// window refuses.
constexpr UINT HTCLIENT = 1;
constexpr UINT HTBOTTOM = 15;
constexpr UINT HTERROR = static_cast<UINT>(-2);

// Window messages that the framework's own maps and reflection name.
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_CTLCOLOR = 0x0019;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_DELETEITEM = 0x002D;
constexpr UINT WM_CHARTOITEM = 0x002E;
constexpr UINT WM_VKEYTOITEM = 0x002F;
constexpr UINT WM_COMPAREITEM = 0x0039;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_ENTERIDLE = 0x0121;
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;   // the first of the seven control-colour messages
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;   // the last of them
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_COMMANDHELP = 0x0365;
constexpr UINT WM_ACTIVATETOPLEVEL = 0x036E;
// The reflected control colour.
constexpr UINT WM_REFLECT_CTLCOLOR = WM_REFLECT_BASE + WM_CTLCOLOR;

// RedrawWindow flags.
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_UPDATENOW = 0x0100;

// The control-colour record of WM_CTLCOLOR and its reflection: the control's
// widget, the painter it is drawn with and the CTLCOLOR_ type.
struct AFX_CTLCOLOR {
    HWND hWnd;
    HDC hDC;
    UINT nCtlType;
};

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
    DECLARE_MESSAGE_MAP()
public:
    CWnd();
    // Stores the handle and binds the widget, unless the handle is one of
    // the four values that never name a widget.
    explicit CWnd(HWND hWnd);
    // A window that goes away gives up the mouse capture, so that the
    // capture slot never points at a destroyed window. A bound window lets
    // its widget go as DestroyWindow does; then it leaves its parent and
    // lets its remaining children, timers and event filters go.
    ~CWnd() override;

    // The insert-after windows of SetWindowPos (handles 0, 1, -1 and -2).
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // The window object of a widget, from its "CWnd" property; null for a
    // null widget, the four special handles and a widget without one.
    static CWnd* FromHandle(QObject* pWidget);
    // Records this window in its widget's "CWnd" property; FALSE without a
    // widget.
    BOOL AttachWidget();
    // Empties the widget's "CWnd" property.
    void DetachWidget();
    // Binds an existing widget, as own widget unless it is top-level; the
    // parent is the window object of the widget's parent window. FALSE for
    // no widget.
    BOOL Attach(HWND hWndNew);

    // Two-phase creation: the widget comes from CreateWidget. FALSE when
    // PreCreateWindow refuses, no widget is made or OnCreate fails; the
    // window is then unbound and a half-made widget is deleted later.
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, void* lpParam = nullptr);
    virtual BOOL CreateExRect(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                              const RECT& rect, CWnd* pParentWnd, UINT nID, void* lpParam = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                          int nWidth, int nHeight, HWND hWndParent, UINT nID, void* lpParam = nullptr);
    // Makes the class's widget: a child control's as own widget, a window
    // that is its own top-level widget's as outer widget. The base makes
    // none.
    virtual bool CreateWidget(QWidget* pParent, const RECT& rect, DWORD dwStyle, LPCSTR lpszWindowName, UINT nID);
    // Raises the once-initialised counter the first time the window has a
    // widget.
    virtual void InitOnce();
    // Called before the window lets its widget go.
    virtual void PreDetachWidget();

    // The child window of a control id; a form widget without a window
    // object gets a wrapper on first use, which this window deletes with its
    // children. Null for an id without a widget, for tables, progress bars
    // and views.
    CWnd* GetDlgItem(int nID);
    // The widget of GetDlgItem, or null when there is no such item.
    void GetDlgItemHandle(int nID, HWND* phWnd);
    // The control id: of the own widget's ControlID, else the plain int
    // "WPID" of a window that is no child control, else 0.
    int GetDlgCtrlID() const;
    // Sets the control id and returns the old one (0 for a control without
    // a parent window).
    int SetDlgCtrlID(int nID);

    // The child map: control id -> child window object.
    void AddChild(int nID, CWnd* pChild);
    void RemoveChild(CWnd* pChild);
    CWnd* FindChild(int nID) const;
    int FindChildId(const CWnd* pChild) const;
    // WindowProc of every child in id order; with bDeep each child's
    // children follow it.
    void SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep = TRUE);
    // Posts wParam as a command id to the action manager; TRUE.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Hooks the widget (by default the window's own) so that its Qt events
    // of these types reach the window's handlers.
    void FilterQtEvents(const std::vector<int>& types, QObject* pWidget = nullptr);
    // Tells the event filters whether the Qt event being dispatched was
    // handled; FALSE lets Qt go on with it.
    void SetQtEventHandled(BOOL bHandled) override;
    // Default processing: the current Qt event goes back to Qt.
    LRESULT Default();

    // A child control's widget takes the new position unless SWP_NOMOVE and
    // size unless SWP_NOSIZE, nothing more. Any other window places its frame
    // on the new rectangle, then SWP_SHOWWINDOW shows it, SWP_HIDEWINDOW
    // hides it and, without SWP_NOZORDER, wndTop raises it. FALSE without a
    // widget.
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    // Moves the widget to (x, y) and sizes it so that its frame measures
    // nWidth by nHeight.
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindowRect(const RECT& rect, BOOL bRepaint = TRUE);

    // {0, 0, width, height} of the widget; empty without a widget.
    virtual void GetClientRect(RECT* lpRect) const;
    // The scroll-bar control serving a bar (SB_HORZ, SB_VERT); none here.
    virtual CScrollBar* GetScrollBarCtrl(int nBar) const;
    // The frame rectangle in screen coordinates; unchanged when the widget
    // is no window.
    void GetWindowRect(RECT* lpRect) const;
    // Rectangles move by their top-left corner and keep their size.
    void ClientToScreen(POINT* lpPoint) const;
    void ClientToScreenRect(RECT* lpRect) const;
    void ScreenToClient(POINT* lpPoint) const;
    void ScreenToClientRect(RECT* lpRect) const;
    // QWidget::saveGeometry; empty without a widget.
    std::vector<uint8_t> SaveGeometry() const;
    // FALSE without a widget or for bytes Qt refuses.
    bool RestoreGeometry(const std::vector<uint8_t>& geometry);
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL IsWindowEnabled() const;
    void BringWindowToTop();

    CWnd* GetParent() const { return m_pParent; }
    // The owner widget's window when an owner is set, else the parent.
    CWnd* GetOwner() const;
    // The outermost frame above (or at) this window; null without a widget.
    CFrameWnd* GetTopLevelFrame() const;
    // Whether the active window is the top-level parent itself; FALSE for
    // a window without a parent.
    BOOL IsTopParentActive() const;
    // The window objects of tv::GetWindow and tv::GetLastActivePopup.
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetLastActivePopup() const;
    // The window object of the widget of that control id below hWnd,
    // searching the found widget's children first and then every child of
    // hWnd in order; with bOnlyPerm only widgets bound to a window count.
    static CWnd* GetDescendantWindow(HWND hWnd, int nID, BOOL bOnlyPerm);
    static CWnd* GetActiveWindow();
    static CWnd* GetForegroundWindow();
    static CWnd* GetFocus();
    // Returns the window that had the focus before (tv::SetFocus), or null.
    CWnd* SetFocus();
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // New = (old without dwRemove) with dwAdd; FALSE when that changes
    // nothing. With nFlags the window position is refreshed.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);

    // The title of a top-level window, else the text of the control by its
    // kind; kinds without text leave the string as it is.
    void GetWindowText(CString& rString) const;
    // Sets what GetWindowText reads (a plain combo box excepted, a check box
    // included), with the widget's signals blocked.
    void SetWindowText(const char* lpszString);
    // The dialog-item calls: a missing item reads as an empty text or 0 and
    // takes no writes.
    int GetDlgItemText(int nID, CString& rString);
    // The item's text read as atoi does.
    int GetDlgItemInt(int nID);
    void SetDlgItemText(int nID, const char* lpszString);
    // Formatted as a signed number whatever bSigned says.
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    // The check box, else radio button, else push button of the id, with
    // its signals blocked; a state of 2 or more changes nothing.
    void CheckDlgButton(int nIDButton, UINT nCheck);
    // 1 or 0; 2 when the id has no button.
    UINT IsDlgButtonChecked(int nIDButton);
    // Checks the radio button nIDCheckButton and unchecks the others of the
    // range.
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    // The first id of the range, in order, whose button is checked; 0 when
    // none is.
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton);
    // Applies the cursor object to the widget; FALSE when it sets nothing.
    virtual BOOL SetWidgetCursor(CCursor* pCursor);
    // Remembers the font (not owned) and gives the widget its QFont.
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const { return m_pFont; }

    // The scroll-bar calls work on GetScrollBarCtrl's control of the bar;
    // without one they read 0 and change nothing.
    int GetScrollPos(int nBar) const;
    // The maximum of the control's range.
    int GetScrollLimit(int nBar) const;
    // The control's result; 1 without a control.
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    // FALSE without a control.
    BOOL SetScrollInfo(int nBar, SCROLLINFO* lpScrollInfo, BOOL bRedraw = TRUE);
    // Enables the bar's control, or empties its range to 0..0 and disables
    // it; SB_BOTH is the horizontal bar, then the vertical one.
    void EnableScrollBarCtrl(int nBar, BOOL bEnable = TRUE);
    // A hidden bar is an empty, disabled one: as EnableScrollBarCtrl.
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);

    // Sets the cursor that fits the window's state; TRUE when it did. The
    // base asks the parent window first, then gives the bottom sizing border
    // the vertical-resize cursor.
    virtual BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

    // TRUE when the window takes the message before it is dispatched.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // OnWndMsg's result, or DefWindowProc's when no handler took the message.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Dispatches a message through the class's message maps; TRUE when a
    // handler took it, with its result stored through pResult (when given).
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // What a message no handler takes answers: 0.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // A command: a control's notification is first offered to the control;
    // a command without a control is swallowed when its update disables it.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // A notification: first offered to the sending control, then routed.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Lets a control handle its own notification (reflection); FALSE when
    // the message is not reflected or not handled.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // Handlers. The base bodies do default processing unless said otherwise;
    // those that answer answer 0.
    virtual void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    virtual LRESULT OnActivateTopLevel(WPARAM wParam, LPARAM lParam);
    virtual void OnCancelMode();
    virtual void OnContextMenu(CWnd* pWnd, CPoint point);
    // The brush a control of the window is drawn on; none here.
    virtual HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    virtual void OnEnable(BOOL bEnable);
    virtual void OnEndSession(BOOL bEnding);
    virtual void OnEnterIdle(UINT nWhy, CWnd* pWho);
    // TRUE when the handler erased the background itself.
    virtual BOOL OnEraseBkgnd(CDC* pDC);
    virtual void OnKillFocus(CWnd* pNewWnd);
    virtual LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    virtual void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    virtual void OnMove(int x, int y);
    virtual void OnPaint();
    virtual void OnParentNotify(WPARAM message, LPARAM lParam);
    virtual BOOL OnQueryEndSession();
    virtual void OnSetFocus(CWnd* pOldWnd);
    virtual void OnShowWindow(BOOL bShow, UINT nStatus);
    virtual void OnSize(UINT nType, int cx, int cy);
    virtual BOOL OnNcActivate(BOOL bActive);
    virtual BOOL OnNcCreate(LPCREATESTRUCT lpCreateStruct);
    // 1 (the client area) when the screen point lies in the own widget.
    virtual UINT OnNcHitTest(CPoint point);
    virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    // Default processing only without a scroll-bar control.
    virtual void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    virtual void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnLButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnLButtonDown(UINT nFlags, CPoint point);
    virtual void OnLButtonUp(UINT nFlags, CPoint point);
    virtual void OnMButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnMButtonDown(UINT nFlags, CPoint point);
    virtual void OnMButtonUp(UINT nFlags, CPoint point);
    virtual int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    virtual void OnMouseMove(UINT nFlags, CPoint point);
    virtual void OnMouseLeave();
    virtual BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    virtual void OnRButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnRButtonDown(UINT nFlags, CPoint point);
    virtual void OnRButtonUp(UINT nFlags, CPoint point);
    virtual void OnInitMenu(CMenu* pMenu);
    virtual void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    // The owner-draw records come as untyped pointers.
    virtual int OnCompareItem(int nIDCtl, void* lpCompareItemStruct);
    virtual void OnDeleteItem(int nIDCtl, void* lpDeleteItemStruct);
    virtual void OnDrawItem(int nIDCtl, void* lpDrawItemStruct);
    // A control item (MEASUREITEMSTRUCT) whose control has a window object
    // among the window's widgets is left to it; anything else gets the
    // default processing. Nothing is measured.
    virtual void OnMeasureItem(int nIDCtl, void* lpMeasureItemStruct);
    // With a list box given they answer 0 at once.
    virtual int OnVKeyToItem(UINT nKey, CWnd* pListBox, UINT nIndex);
    virtual int OnCharToItem(UINT nChar, CWnd* pListBox, UINT nIndex);
    virtual void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
    virtual LRESULT OnCtlColorMessage(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnDisplayChange(WPARAM wParam, LPARAM lParam);

    // The window object of the outermost ancestor widget that has one; null
    // for a window without such an ancestor.
    CWnd* GetTopLevelParent() const;
    // Offers the message to the PreTranslateMessage of the window objects of
    // the message's widget and its ancestors, up to and including the stop
    // widget (or the outermost one when the stop widget is not an ancestor);
    // TRUE as soon as one takes it.
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

    // The window that holds the mouse capture, or null. The capture is the
    // program's own notion and does not grab the mouse in Qt.
    static CWnd* GetCapture();
    // Makes this window the capture holder; returns the previous one.
    CWnd* SetCapture();

    // A tick of the window's timer of that id. Does nothing here.
    virtual void OnTimer(UINT_PTR nIDEvent);

    // Painting. The Impl hooks update the whole widget or a rectangle.
    virtual void InvalidateImpl();
    virtual void InvalidateRectImpl(const RECT* lpRect);
    void Invalidate(BOOL bErase = TRUE);
    // Invalidate, only when the widget is a window.
    void InvalidateIfWindow();
    // Null invalidates the whole widget.
    void InvalidateRect(const RECT* lpRect, BOOL bErase = TRUE);
    // Paints the pending invalid areas of the widget's window now.
    void UpdateWindow();
    // Without a region: RDW_INVALIDATE updates (through InvalidateRect when
    // the window has no separate own widget), RDW_INVALIDATE with
    // RDW_UPDATENOW repaints at once; the rectangle, or all for null. With a
    // region nothing happens. FALSE without a widget.
    BOOL RedrawWindow(const RECT* lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    // Draws the window into a paint-time device context. Does nothing here.
    virtual void OnDraw(CDC* pDC);
    // A device context for measuring outside painting, over a 1x1 pixmap.
    // Calls nest: each needs its ReleaseDC, and the last one deletes it.
    CDC* GetDC();
    // Deletes only a device context this window handed out. TRUE.
    BOOL ReleaseDC(CDC* pDC);

    // Whether the modal loop goes on (WF_CONTINUEMODAL).
    virtual BOOL ContinueModal();
    // Stores the result and ends the modal loop.
    virtual void EndModalLoop(int nResult);
    // No message is delivered synchronously: 0.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // tv::MessageBoxA with the widget as parent; no caption gives
    // "Tonvia 64". The pressed button's id.
    int MessageBox(const char* lpszText, const char* lpszCaption = nullptr, UINT nType = MB_OK);
    // Tool tips see no messages: 0.
    int FilterToolTipMessage(MSG* pMsg);

    // Whether the window is a frame window.
    virtual BOOL IsFrameWnd() const;
    // The nearest ancestor, through the parent windows, that is a frame;
    // null for a window without widget or without such an ancestor.
    CFrameWnd* GetParentFrame() const;
    BOOL IsWindowVisible() const;
    // The SW_ command on the widget; FALSE without widget or for an unknown
    // command.
    BOOL ShowWindow(int nCmdShow);
    // TRUE when the window was disabled before.
    BOOL EnableWindow(BOOL bEnable = TRUE);

    // Adjusts the creation parameters before the window is made; FALSE
    // refuses the creation.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Creation hook: the window's controls are attached; 0 continues, -1
    // fails the creation.
    virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // Lets the widget go: OnDestroy, the widget deleted later from the event
    // loop when this window made it, the bound child windows let go, then
    // Detach. TRUE only when a widget was deleted; FALSE without a widget.
    virtual BOOL DestroyWindow();
    virtual void OnDestroy();
    // Forgets the widget, empties its "CWnd" property and lets the widget's
    // event filter go; returns the widget.
    HWND Detach();
    // The frame or close button asks the window to close: DestroyWindow.
    virtual void OnClose();
    // The last step of a destruction: the application forgets the window,
    // the widget is unbound, then PostNcDestroy.
    virtual void OnNcDestroy();
    // Windows that own themselves delete themselves here.
    virtual void PostNcDestroy();
    // DestroyWindow with a widget, else PostNcDestroy.
    virtual void OnFinalRelease();

    // Binds this window to the widget of control id nID (and of this
    // window's kind tag) inside the parent's widget, as the parent's child
    // window of that id in place of an earlier one, then InitOnce (for a
    // child widget) and AttachControls; FALSE when there is no such widget.
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);

    // Moves the values between the window's members and its form widgets.
    virtual void DoDataExchange(CDataExchange* pDX);
    // Runs DoDataExchange in the given direction: FALSE when it fails (a
    // CUserException, or any other CException, which is reported first).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Starts (or restarts) the window timer of that id, whose ticks reach
    // OnTimer from the event loop; the procedure is never called. The id,
    // or 0 when the timer cannot start.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer);
    // Stops and deletes the timer; FALSE when there is none of that id.
    BOOL KillTimer(UINT_PTR nIDEvent);

    CRect m_rectNormal;        // the rectangle a maximised window is restored to
    CFont* m_pFont = nullptr;  // the font last given to SetFont, not owned
    HWND m_hWnd = nullptr;     // the widget this window drives
    uint32_t m_nKindTag = 0;   // the control kind it stands for; 0 for plain windows
    int m_nInitOnce = 0;       // 1 once InitOnce has seen a widget
    bool m_bOwnsWidget = false;   // the window made its widget and deletes it
    QWidget* m_pOwnWidget = nullptr;     // a child control's widget; null for outer windows
    QWidget* m_pOuterWidget = nullptr;   // a control's parent widget; else the widget itself
    HWND m_hWndOwner = nullptr;   // answers the owner lookup in place of the parent
    UINT m_nFlags = 0;            // WF_ flags
    int m_nModalResult = 0;       // stored by the end of a modal loop
    bool m_bWrapper = false;      // made by the parent's GetDlgItem, which deletes it

protected:
    CWnd* m_pParent = nullptr;   // the parent window object, not owned

private:
    void DestroyChildren();
    void ReleaseEventFilter(QObject* pWidget);
    BOOL DispatchMessageEntry(const AFX_MSGMAP_ENTRY& entry, WPARAM wParam, LPARAM lParam, LRESULT& lResult);
    BOOL ReflectControlColor(UINT message, WPARAM wParam, LRESULT* pResult);
    BOOL IsSwallowedByPopup(UINT message, LPARAM lParam) const;

    std::map<int, CWnd*> m_childMap;   // bound child windows by control id
    std::map<int, std::unique_ptr<CWndTimer>> m_timers;
    // GetDC's own 1x1 pixmap, for the rare time the shared one is in use by
    // another window's device context; declared before the device context
    // so that it outlives its painter.
    std::unique_ptr<QPixmap> m_pDCPixmap;
    std::unique_ptr<CDC> m_pDC;   // made by GetDC
    int m_nDCNesting = 0;         // GetDC calls on m_pDC not yet released
    std::map<QObject*, Qt2MfcEventFilter*> m_eventFilters;   // one per hooked widget, deleted later
};

// The flag of a modal loop that goes on.
constexpr UINT WF_CONTINUEMODAL = 0x0010;

// No window holds the capture afterwards; returns 1.
BOOL ReleaseCapture();

// Tags a form widget with its control id and kind, so that control lookups
// and data exchange find it. Kind 0 takes the kind from the widget's class.
void RegisterDialogItem(QWidget* pWidget, int nID, uint32_t nKind = 0);

} // namespace tv
