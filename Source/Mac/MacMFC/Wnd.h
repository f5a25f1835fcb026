#pragma once
// Window objects: the command targets that drive a widget.

#include "Mac/MacMFC/CmdTarget.h"

namespace tv {

// Hit-test code of the client area.
constexpr UINT HTCLIENT = 1;

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd() = default;
    // A window that goes away gives up the mouse capture, so that the
    // capture slot never points at a destroyed window.
    ~CWnd() override;

    // Sets the cursor that fits the window's state; TRUE when it did.
    virtual BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

    // The window that holds the mouse capture, or null. The capture is the
    // program's own notion and does not grab the mouse in Qt.
    static CWnd* GetCapture();
    // Makes this window the capture holder; returns the previous one.
    CWnd* SetCapture();

    // A tick of the window's timer of that id. Does nothing here.
    virtual void OnTimer(UINT_PTR nIDEvent);
};

// No window holds the capture afterwards; returns 1.
BOOL ReleaseCapture();

} // namespace tv
