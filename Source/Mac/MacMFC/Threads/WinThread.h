#pragma once
// The thread part of the application object: main window, idle update and
// the dispatch of thread messages.

#include "Mac/MacMFC/CmdTarget.h"

namespace tv {

class CWnd;
struct MSG;

// The idle command-update message sent to the main window and its
// descendants.
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    ~CWinThread() override;

    virtual BOOL InitInstance();
    // Runs the Qt event loop; TRUE when it ends.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Count above 0: nothing, FALSE. Otherwise sends the idle update to the
    // main window and its descendants, then to every other frame that is
    // visible or has a show command pending, which is carried out; TRUE only
    // for a count below 0.
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual int ExitInstance();
    // The active window, else the main window, else the window object of the
    // active Qt window (null when it has none).
    virtual CWnd* GetMainWnd();
    // Destroys the object when auto-delete is set.
    virtual void Delete();

    // Runs the handler of the first row of the thread's message maps (most
    // derived first) for a thread message, registered messages by the number
    // their variable holds; FALSE when none matches.
    BOOL DispatchThreadMessage(MSG* pMsg);

    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;
};

// One step of a message pump, which the Qt event loop replaces: reports
// itself as not implemented, TRUE.
BOOL PumpOneMessage();

} // namespace tv
