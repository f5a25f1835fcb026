#pragma once
// A document frame inside an MDI sub-window of the main frame's area.

#include "Mac/MacMFC/FrameWnd.h"

namespace tv {

class CMDIFrameWnd;

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
    DECLARE_MESSAGE_MAP()
public:
    CMDIChildWnd() = default;
    ~CMDIChildWnd() override;

    // Remembers the resource id, takes the first line of its string as title
    // and makes the sub-window on the default rectangle. The sub-window joins
    // the MDI area when its template updates the frame the first time.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    // Makes the sub-window with its inner widget and runs OnCreate (whose
    // result is not looked at). The parent is the given frame, else the main
    // window; FALSE without either.
    virtual BOOL CreateSubWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                                 CMDIFrameWnd* pParentWnd, CCreateContext* pContext);
    // Destroys the view, then the frame: the sub-window is hidden and deleted
    // later from the event loop, the frame object at once.
    virtual void DestroySubWindow();

    // DestroySubWindow, then the main frame's title; FALSE without widget.
    BOOL DestroyWindow() override;
    // Closing the sub-window asks the frame (OnClose) instead of closing it.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    CFrameWnd* GetActiveFrame() override;
    // As a frame, keeping a maximised neighbour's state for -1; an activating
    // command makes the sub-window the area's active one. Hiding the active
    // frame deactivates it until it is shown again.
    void ActivateFrame(int nCmdShow = -1) override;
    // Refreshes the title; the active view leaves on deactivation and comes
    // back on activation while the main window is the active window.
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override;
    // As a frame, then the main frame's title.
    void OnSize(UINT nType, int cx, int cy) override;
    // Default processing; 0.
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) override;
    // The main frame's title first; then, when adding, the sub-window's:
    // the document title (the frame's own without a document) with ":n" for
    // a window number above 0.
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

    // The main frame's: document frames show their messages there.
    CWnd* GetMessageBar() override;

    // The main frame.
    CMDIFrameWnd* GetMDIFrame() const;

    // Hidden while it was the active frame; cleared by OnMDIActivate.
    BOOL m_bPseudoInactive = FALSE;
};

} // namespace tv
