#pragma once
// The framework's two process-wide state records, their accessors and the
// routing scopes that frames and views open around command routing.

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/WinApi/WinUser.h"

namespace tv {

class CWnd;
class CWinApp;
class CWinThread;
class CFrameWnd;
class CView;
struct AFX_EXCEPTION_LINK;

struct AFX_MODULE_STATE {
    CWnd* m_pMainWnd = nullptr;           // set by the main frame when it is made
    CWinApp* m_pCurrentWinApp = nullptr;  // the living application object, or null
};

struct AFX_ROUTING_FRAME_SCOPE;
struct AFX_ROUTING_VIEW_SCOPE;

// One record for the whole process (not one per thread); the GUI thread
// reads and writes it.
struct _AFX_THREAD_STATE {
    MSG m_msgCur{};
    UINT m_nMsgLast = 0;
    CPoint m_ptCursorLast;
    CFrameWnd* m_pRoutingFrame = nullptr;
    AFX_ROUTING_FRAME_SCOPE* m_pPushRoutingFrame = nullptr;
    CView* m_pRoutingView = nullptr;
    AFX_ROUTING_VIEW_SCOPE* m_pPushRoutingView = nullptr;
};

// What one routing call replaced; Pop puts it back. Scopes nest like the
// calls that open them.
struct AFX_ROUTING_FRAME_SCOPE {
    CFrameWnd* m_pOldRoutingFrame;
    AFX_ROUTING_FRAME_SCOPE* m_pOldScope;
};

struct AFX_ROUTING_VIEW_SCOPE {
    CView* m_pOldRoutingView;
    AFX_ROUTING_VIEW_SCOPE* m_pOldScope;
};

void PushRoutingFrame(AFX_ROUTING_FRAME_SCOPE* pScope, CFrameWnd* pNewFrame);
void PopRoutingFrame(AFX_ROUTING_FRAME_SCOPE* pScope);
void PushRoutingView(AFX_ROUTING_VIEW_SCOPE* pScope, CView* pNewView);
void PopRoutingView(AFX_ROUTING_VIEW_SCOPE* pScope);

// The frame is the routing frame for the lifetime of the object.
class CPushRoutingFrame {
public:
    explicit CPushRoutingFrame(CFrameWnd* pNewFrame) { PushRoutingFrame(&m_scope, pNewFrame); }
    ~CPushRoutingFrame() { PopRoutingFrame(&m_scope); }
    CPushRoutingFrame(const CPushRoutingFrame&) = delete;
    CPushRoutingFrame& operator=(const CPushRoutingFrame&) = delete;

private:
    AFX_ROUTING_FRAME_SCOPE m_scope{};
};

// The view is the routing view for the lifetime of the object.
class CPushRoutingView {
public:
    explicit CPushRoutingView(CView* pNewView) { PushRoutingView(&m_scope, pNewView); }
    ~CPushRoutingView() { PopRoutingView(&m_scope); }
    CPushRoutingView(const CPushRoutingView&) = delete;
    CPushRoutingView& operator=(const CPushRoutingView&) = delete;

private:
    AFX_ROUTING_VIEW_SCOPE m_scope{};
};

AFX_MODULE_STATE* AfxGetModuleState();
_AFX_THREAD_STATE* AfxGetThreadState();
// The calling thread's innermost protected block (the TRY chain), or null.
AFX_EXCEPTION_LINK* AfxGetExceptionContext();

// The main window of the module state.
CWnd* AfxGetMainWnd();
// The application object, or null when none exists.
CWinApp* AfxGetApp();
// The application's thread part, or null without an application.
CWinThread* AfxGetThread();

} // namespace tv
