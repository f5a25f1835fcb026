/*
 * Exercises a thread object by calling its methods directly: idle updates, the choice of main
 * window, dispatch through message maps, deletion, and the state that construction resets. The
 * idle tests bind logging windows to Qt widgets and compare one shared log, so both the windows
 * reached and their order matter. The dispatch tests hand MSG values to DispatchThreadMessage and
 * read the strings the handlers append to m_calls. The last test works on the thread state and on
 * captured error output, so the order of its steps matters.
 */
#include "Mac/MacMFC/Threads/WinThread.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/WinApi/WinUser.h"
#include "Mac/MacMFC/Wnd.h"
#include "../../../TestWinApp.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

// A window (or frame) that records the messages its WindowProc gets, in a
// log shared by several windows.
template <class Base>
class CLogging : public Base {
public:
    // The handle has to be stored before AttachWidget, which takes no argument and so can learn of
    // the widget only from the object.
    CLogging(QWidget* pWidget, std::vector<std::pair<CWnd*, UINT>>& log) : m_log(log)
    {
        this->m_hWnd = pWidget;
        this->AttachWidget();
    }
    // Runs while the widget still exists, because the tests declare their widgets before the
    // windows and locals are destroyed in reverse order.
    ~CLogging() override { this->Detach(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override
    {
        // Only messages sent with wParam TRUE are logged, so an update sent with another value
        // would be missing from the log and fail the comparison. The base WindowProc is not
        // called.
        if (wParam == TRUE)
            m_log.emplace_back(this, message);
        return 0;
    }

    // A reference, so that all windows of a test append to one vector and the order between
    // windows can be checked. The vector must outlive them.
    std::vector<std::pair<CWnd*, UINT>>& m_log;
};
using CLoggingWnd = CLogging<CWnd>;
using CLoggingFrame = CLogging<CFrameWnd>;

TEST(WinThread, OnIdleUpdatesTheMainWindowTreeForCountsUpToZero)
{
    std::vector<std::pair<CWnd*, UINT>> log;
    QWidget mainWidget;
    QWidget* pPanel = new QWidget(&mainWidget);
    // This widget gets no CWnd. It sits between panel and control to show that the walk goes on
    // through it to the control below.
    QWidget* pPlain = new QWidget(pPanel);
    QWidget* pControl = new QWidget(pPlain);
    CLoggingWnd mainWnd(&mainWidget, log);
    CLoggingWnd panel(pPanel, log);
    CLoggingWnd control(pControl, log);

    CWinThread thread;
    EXPECT_FALSE(thread.OnIdle(0));   // no main window
    thread.m_pMainWnd = &mainWnd;
    // With a main window set, a count of 1 still sends nothing; the updates belong to counts of
    // zero and below.
    EXPECT_FALSE(thread.OnIdle(1));
    EXPECT_TRUE(log.empty());

    EXPECT_FALSE(thread.OnIdle(0));
    // Parents come before their children, and pPlain leaves no entry.
    const std::vector<std::pair<CWnd*, UINT>> expected = {
        {&mainWnd, WM_IDLEUPDATECMDUI}, {&panel, WM_IDLEUPDATECMDUI}, {&control, WM_IDLEUPDATECMDUI}};
    EXPECT_EQ(log, expected);

    log.clear();
    // A negative count sends the same updates as 0 but returns TRUE, where 0 returns FALSE.
    EXPECT_TRUE(thread.OnIdle(-1));
    EXPECT_EQ(log, expected);
}

TEST(WinThread, OnIdleUpdatesTheOtherFramesAndCarriesOutTheirPendingShowCommands)
{
    std::vector<std::pair<CWnd*, UINT>> log;
    QWidget mainWidget, shownWidget, hiddenWidget, hidingWidget, showingWidget;
    QWidget* pPane = new QWidget(&shownWidget);
    // showingWidget and hiddenWidget both start invisible; what tells them apart below is the
    // pending show command.
    for (QWidget* pWidget : {&mainWidget, &shownWidget, &hidingWidget})
        pWidget->show();
    CLoggingFrame mainFrame(&mainWidget, log);
    CLoggingFrame shown(&shownWidget, log);
    CLoggingWnd pane(pPane, log);
    CLoggingFrame hidden(&hiddenWidget, log);
    CLoggingFrame hiding(&hidingWidget, log);
    // m_nShowDelay holds a show command that OnIdle has yet to carry out; -1 stands for none.
    hiding.m_nShowDelay = SW_HIDE;
    CLoggingFrame showing(&showingWidget, log);
    showing.m_nShowDelay = SW_SHOWNORMAL;
    CFrameWnd unbound;
    unbound.m_nShowDelay = SW_SHOWNORMAL;

    CWinThread thread;
    thread.m_pMainWnd = &mainFrame;
    EXPECT_FALSE(thread.OnIdle(0));
    // A frame about to be hidden still gets its update; the main frame gets
    // one only as the main window.
    using Log = std::vector<std::pair<CWnd*, UINT>>;
    // The frames come in the order they were constructed, each followed by its child windows. The
    // hidden frame is left out because it is neither visible nor waiting to be shown.
    EXPECT_EQ(log, (Log{{&mainFrame, WM_IDLEUPDATECMDUI},
                        {&shown, WM_IDLEUPDATECMDUI},
                        {&pane, WM_IDLEUPDATECMDUI},
                        {&hiding, WM_IDLEUPDATECMDUI},
                        {&showing, WM_IDLEUPDATECMDUI}}));
    EXPECT_FALSE(hidingWidget.isVisible());
    EXPECT_TRUE(showingWidget.isVisible());
    EXPECT_FALSE(hiddenWidget.isVisible());
    // Carrying out a command resets it to -1, so the next idle pass does not repeat it.
    for (const CFrameWnd* pFrame : {&hiding, &showing})
        EXPECT_EQ(pFrame->m_nShowDelay, -1);
    EXPECT_EQ(unbound.m_nShowDelay, SW_SHOWNORMAL) << "frames without a widget are passed over";

    // Nothing pending: the visible frames only.
    log.clear();
    // The first pass changed the set: hiding is now invisible with nothing pending and drops out,
    // while showing stays in because it has become visible.
    EXPECT_FALSE(thread.OnIdle(0));
    EXPECT_EQ(log, (Log{{&mainFrame, WM_IDLEUPDATECMDUI},
                        {&shown, WM_IDLEUPDATECMDUI},
                        {&pane, WM_IDLEUPDATECMDUI},
                        {&showing, WM_IDLEUPDATECMDUI}}));
}

TEST(WinThread, MainWindowPrefersTheActiveWindow)
{
    CWinThread thread;
    CWnd mainWnd;
    CWnd activeWnd;
    // With neither pointer set, the answer is the CWnd that belongs to Qt's active window.
    EXPECT_EQ(thread.GetMainWnd(), CWnd::FromHandle(QApplication::activeWindow()));
    thread.m_pMainWnd = &mainWnd;
    EXPECT_EQ(thread.GetMainWnd(), &mainWnd);
    // m_pMainWnd is still set here, so this shows that the active window wins when both are
    // present.
    thread.m_pActiveWnd = &activeWnd;
    EXPECT_EQ(thread.GetMainWnd(), &activeWnd);

    // These are the defaults of a plain CWinThread: InitInstance returns FALSE, the exit code is
    // 0, and a null message does not count as an idle message.
    EXPECT_FALSE(thread.InitInstance());
    EXPECT_EQ(thread.ExitInstance(), 0);
    EXPECT_FALSE(thread.IsIdleMessage(nullptr));
}

// Base of the dispatch tests. Its handlers and those of the derived classes write to the same
// m_calls, so one list shows which class answered and in what order.
class CPingThread : public CWinThread {
public:
    void OnPing(WPARAM wParam, LPARAM lParam) { m_calls.push_back("base ping " + std::to_string(wParam + lParam)); }
    void OnPong(WPARAM, LPARAM) { m_calls.push_back("base pong"); }
    std::vector<std::string> m_calls;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPingThread, CWinThread)
    ON_THREAD_MESSAGE(0x8001, OnPing)
    ON_THREAD_MESSAGE(0x8002, OnPong)
END_MESSAGE_MAP()

class CDerivedPingThread : public CPingThread {
public:
    void OnDerivedPing(WPARAM, LPARAM) { m_calls.push_back("derived ping"); }
    DECLARE_MESSAGE_MAP()
};

// Only 0x8001 has a row here. 0x8002 is found through the base class named in the macro, which
// links this map to that of CPingThread.
BEGIN_MESSAGE_MAP(CDerivedPingThread, CPingThread)
    ON_THREAD_MESSAGE(0x8001, OnDerivedPing)
END_MESSAGE_MAP()

TEST(WinThread, ThreadMessagesRunTheMostDerivedHandler)
{
    CPingThread base;
    MSG msg{};
    msg.message = 0x8001;
    msg.wParam = 2;
    msg.lParam = 3;
    EXPECT_TRUE(base.DispatchThreadMessage(&msg));
    // The text carries wParam + lParam, 2 + 3 = 5, which proves that both arguments reach the
    // handler.
    EXPECT_EQ(base.m_calls, std::vector<std::string>{"base ping 5"});

    CDerivedPingThread derived;
    EXPECT_TRUE(derived.DispatchThreadMessage(&msg));
    msg.message = 0x8002;
    EXPECT_TRUE(derived.DispatchThreadMessage(&msg));
    // A number in neither map gives FALSE, as does a null message, and neither adds a call to the
    // list below.
    msg.message = 0x8003;
    EXPECT_FALSE(derived.DispatchThreadMessage(&msg));
    EXPECT_FALSE(derived.DispatchThreadMessage(nullptr));
    EXPECT_EQ(derived.m_calls, (std::vector<std::string>{"derived ping", "base pong"}));
}

// The map row must look at this variable at dispatch time. Had it copied the value when the map
// was built, it would hold 0 and never match the number assigned later.
UINT g_nRegisteredPing = 0;   // registered at run time, after the map is built

class CRegisteredPingThread : public CPingThread {
public:
    void OnRegisteredPing(WPARAM wParam, LPARAM) { m_calls.push_back("registered " + std::to_string(wParam)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRegisteredPingThread, CPingThread)
    ON_REGISTERED_THREAD_MESSAGE(g_nRegisteredPing, OnRegisteredPing)
END_MESSAGE_MAP()

TEST(WinThread, RegisteredThreadMessagesAreMatchedByTheirNumber)
{
    CRegisteredPingThread thread;
    MSG msg{};
    msg.message = 0xC042;
    msg.wParam = 7;
    EXPECT_FALSE(thread.DispatchThreadMessage(&msg)) << "not registered yet";
    g_nRegisteredPing = 0xC042;
    EXPECT_TRUE(thread.DispatchThreadMessage(&msg));
    msg.message = 0xC043;
    EXPECT_FALSE(thread.DispatchThreadMessage(&msg));
    // wParam is still 7 and lParam is 0, hence "base ping 7" in the list below.
    msg.message = 0x8001;   // the base map's rows still answer
    EXPECT_TRUE(thread.DispatchThreadMessage(&msg));
    EXPECT_EQ(thread.m_calls, (std::vector<std::string>{"registered 7", "base ping 7"}));
}

TEST(WinThread, DeleteDestroysOnlyAnAutoDeleteThread)
{
    // The destructor reports through a reference to a local of the test, so the flag can still be
    // read once the object is gone.
    struct CNotingThread : CWinThread {
        explicit CNotingThread(bool& bDestroyed) : m_bDestroyed(bDestroyed) {}
        ~CNotingThread() override { m_bDestroyed = true; }
        bool& m_bDestroyed;
    };
    bool bDestroyed = false;
    auto* pKept = new CNotingThread(bDestroyed);
    // With the flag off, Delete leaves the object alive, so the same pointer can be used again for
    // the second half.
    pKept->m_bAutoDelete = FALSE;
    pKept->Delete();
    EXPECT_FALSE(bDestroyed);
    pKept->m_bAutoDelete = TRUE;
    pKept->Delete();
    EXPECT_TRUE(bDestroyed);
}

TEST(WinThread, ConstructionResetsTheRoutingStateAndReportsTheThreadPart)
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    // Any non-null value will do: the pointer is only compared with null afterwards, never
    // followed.
    pState->m_pRoutingFrame = reinterpret_cast<CFrameWnd*>(pState);
    pState->m_nMsgLast = 0x100;

    const char* old = std::getenv("TV_NOT_IMPLEMENTED");
    // Copied into a string because the pointer from getenv need not stay valid once the
    // environment is changed.
    const std::string saved = old ? old : "";
    // Unset during the capture so that a setting of the surrounding environment cannot alter the
    // text expected below.
    unsetenv("TV_NOT_IMPLEMENTED");
    testing::internal::CaptureStderr();
    {
        CWinThread thread;
        EXPECT_EQ(pState->m_pRoutingFrame, nullptr);
        EXPECT_EQ(pState->m_nMsgLast, 0u);
    }
    EXPECT_TRUE(PumpOneMessage());
    const std::string out = testing::internal::GetCapturedStderr();
    if (old)
        setenv("TV_NOT_IMPLEMENTED", saved.c_str(), 1);

    const std::string source = "Threads/WinThread.cpp:";
    // rfind with position 0 can match only at the very start, so this is a prefix check.
    EXPECT_EQ(out.rfind("NOT_IMPLEMENTED_WARN: ", 0), 0u) << out;
    EXPECT_NE(out.find(source), std::string::npos) << out;
    EXPECT_NE(out.find("NOT_IMPLEMENTED_WARN: tags: event loop message timer at "), std::string::npos) << out;
    size_t nLines = 0;
    for (char ch : out)
        nLines += ch == '\n';
    // The count covers the whole capture, both the construction and the PumpOneMessage call, so an
    // extra report from either fails here.
    EXPECT_EQ(nLines, 3u) << out;
}

} // namespace
} // namespace tv
