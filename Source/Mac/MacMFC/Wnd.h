#pragma once
// Window objects: the command targets that drive a widget.

#include "Mac/MacMFC/CmdTarget.h"
#include "Mac/MacMFC/WinApi/WinUser.h"

#include <cstdint>
#include <map>
#include <memory>

namespace tv {

class CDataExchange;
class CFrameWnd;
class CWndTimer;

// Hit-test codes: the client area, and a click the window refuses.
constexpr UINT HTCLIENT = 1;
constexpr UINT HTERROR = static_cast<UINT>(-2);

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    // A window that goes away gives up the mouse capture, so that the
    // capture slot never points at a destroyed window. A window that made
    // its widget, or is bound as the control of a parent window, lets the
    // widget go as DestroyWindow does and leaves its parent; other widgets
    // are not touched.
    ~CWnd() override;

    // The window object of a widget, from its "CWnd" property; null when it
    // has none.
    static CWnd* FromWidget(QWidget* pWidget);
    // Records this window in its widget's "CWnd" property; FALSE without a
    // widget.
    BOOL AttachWidget();
    // Empties the widget's "CWnd" property.
    void DetachWidget();

    // Moves the widget's top-left to (x, y) unless SWP_NOMOVE and resizes it
    // to cx by cy unless SWP_NOSIZE; FALSE without a widget.
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);

    // Sets the cursor that fits the window's state; TRUE when it did.
    virtual BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

    // TRUE when the window takes the message before it is dispatched.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Handles a Win32-style message; a plain window handles none (0).
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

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
    // Forgets the widget and empties its "CWnd" property; returns it.
    HWND Detach();
    // The frame or close button asks the window to close: DestroyWindow.
    virtual void OnClose();
    // The last step of a destruction: the application forgets the window,
    // the widget is unbound, then PostNcDestroy.
    void OnNcDestroy();
    // Windows that own themselves delete themselves here.
    virtual void PostNcDestroy();

    // Binds this window to the widget of control id nID (and of this
    // window's kind tag) inside the parent's widget, as the parent's child
    // window of that id in place of an earlier one; FALSE when there is no
    // such widget.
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

    HWND m_hWnd = nullptr;     // the widget this window drives
    uint32_t m_nKindTag = 0;   // the control kind it stands for; 0 for plain windows
    bool m_bOwnsWidget = false;   // the window made its widget and deletes it

protected:
    CWnd* m_pParent = nullptr;   // the parent window object, not owned

private:
    void DestroyChildren();

    std::map<int, CWnd*> m_childMap;   // bound child windows by control id
    std::map<int, std::unique_ptr<CWndTimer>> m_timers;
};

// No window holds the capture afterwards; returns 1.
BOOL ReleaseCapture();

// Tags a form widget with its control id and kind, so that control lookups
// and data exchange find it. Kind 0 takes the kind from the widget's class.
void RegisterDialogItem(QWidget* pWidget, int nID, uint32_t nKind = 0);

} // namespace tv
