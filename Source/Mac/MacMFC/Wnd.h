#pragma once
// Window objects: the command targets that drive a widget.

#include "Mac/MacMFC/CmdTarget.h"
#include "Mac/MacMFC/WinApi/WinUser.h"

namespace tv {

class CFrameWnd;

// Hit-test codes: the client area, and a click the window refuses.
constexpr UINT HTCLIENT = 1;
constexpr UINT HTERROR = static_cast<UINT>(-2);

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd() = default;
    // A window that goes away gives up the mouse capture, so that the
    // capture slot never points at a destroyed window.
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
    // The nearest ancestor, through the parent pointers, that is a frame;
    // null for a window without widget or without such an ancestor.
    CFrameWnd* GetParentFrame() const;
    BOOL IsWindowVisible() const;
    // The SW_ command on the widget; FALSE without widget or for an unknown
    // command.
    BOOL ShowWindow(int nCmdShow);

    // Adjusts the creation parameters before the window is made; FALSE
    // refuses the creation.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // OnDestroy, the widget deleted later from the event loop when the window
    // made it, then Detach. FALSE without widget, and for a widget the window
    // did not make.
    virtual BOOL DestroyWindow();
    // Unbinds the widget; returns it.
    HWND Detach();
    // Creation hook: the window's controls are attached; 0 continues, -1
    // fails the creation.
    virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
    virtual void OnDestroy();
    // The frame or close button asks the window to close: DestroyWindow.
    virtual void OnClose();
    // The last step of a destruction: the application forgets the window,
    // the widget is unbound, then PostNcDestroy.
    void OnNcDestroy();
    // Windows that own themselves delete themselves here.
    virtual void PostNcDestroy();

    HWND m_hWnd = nullptr;   // the widget this window drives
    CWnd* m_pParentWnd = nullptr;   // the parent window object, not owned
    BOOL m_bOwnsWidget = FALSE;     // the window made its widget and deletes it
};

// No window holds the capture afterwards; returns 1.
BOOL ReleaseCapture();

} // namespace tv
