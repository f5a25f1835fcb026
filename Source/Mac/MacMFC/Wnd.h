#pragma once
// Window objects: the command targets that drive a widget.

#include "Mac/MacMFC/CmdTarget.h"

namespace tv {

struct MSG;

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

    HWND m_hWnd = nullptr;   // the widget this window drives
};

// No window holds the capture afterwards; returns 1.
BOOL ReleaseCapture();

} // namespace tv
