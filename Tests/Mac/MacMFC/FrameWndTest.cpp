/*
 * Tests frame windows mostly without real window creation: a frame or view is tied to a plain Qt
 * widget by setting m_hWnd, its handlers are called directly, and the result is read from the
 * widget or from recording subclasses. Commands go from the frame to its active view, then to the
 * frame's own map, then to the application, and the thread state names the routing frame
 * meanwhile. The application object, the frame list and the status bar hook outlive a single test,
 * so tests that change them put them back. Active views and borrowed widgets are likewise released
 * before the locals are destroyed.
 */
#include "Mac/MacMFC/FrameWnd.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/Menu.h"
#include "Mac/MacMFC/View.h"
#include "../../TestWinApp.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace tv {

// The ids differ so that each has one taker: the view's map, the frame's map or the application
// hook. A command that reaches the wrong layer is then visible.
constexpr UINT ID_VIEW_COMMAND = 32950;
constexpr UINT ID_FRAME_COMMAND = 32951;
constexpr UINT ID_APP_COMMAND = 32952;

// A view that takes one command and records how it is activated.
class CRecordingView : public CView {
public:
    using Activation = std::tuple<BOOL, CView*, CView*>;

    // Records the call before acting on it, so the list keeps the deactivation even when the view
    // then picks another one. That pick calls SetActiveView again from inside the frame's own
    // change of view, with notification off.
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override
    {
        m_activations.emplace_back(bActivate, pActivateView, pDeactiveView);
        if (!bActivate && m_pPickOnDeactivate != nullptr)
            GetParentFrameOf()->SetActiveView(m_pPickOnDeactivate, FALSE);
    }
    void OnViewCommand() { ++m_nCommands; }
    // Sets only the parent pointer; no widget is reparented. A view must join before
    // m_pPickOnDeactivate is used, since OnActivateView reaches the frame through it.
    void JoinFrame(CFrameWnd* pFrame) { m_pParent = pFrame; }
    // The cast is unchecked and relies on JoinFrame having stored a frame, or null.
    CFrameWnd* GetParentFrameOf() const { return static_cast<CFrameWnd*>(m_pParent); }

    std::vector<Activation> m_activations;
    CView* m_pPickOnDeactivate = nullptr;   // chosen instead when deactivated
    int m_nCommands = 0;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordingView, CView)
    ON_COMMAND(ID_VIEW_COMMAND, OnViewCommand)
END_MESSAGE_MAP()

// A frame that takes one command and records the routing frame it ran in.
class CCommandFrame : public CFrameWnd {
public:
    // The routing frame has to be copied while the handler runs, because it is null again once
    // routing has ended.
    void OnFrameCommand() { m_pRoutingFrame = AfxGetThreadState()->m_pRoutingFrame; }

    CFrameWnd* m_pRoutingFrame = nullptr;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCommandFrame, CFrameWnd)
    ON_COMMAND(ID_FRAME_COMMAND, OnFrameCommand)
END_MESSAGE_MAP()

namespace {

// Copies the linked list into a vector, so that its order and members can be compared in one step.
std::vector<CFrameWnd*> FrameList()
{
    std::vector<CFrameWnd*> frames;
    for (CFrameWnd* pFrame = CFrameWnd::GetFirstFrame(); pFrame != nullptr; pFrame = pFrame->m_pNextFrameWnd)
        frames.push_back(pFrame);
    return frames;
}

TEST(FrameList, KeepsConstructionOrderAndForgetsDestroyedFrames)
{
    // Frames that already exist when the test starts are kept as a prefix, so the test does not
    // depend on an empty list.
    const std::vector<CFrameWnd*> before = FrameList();
    auto pFirst = std::make_unique<CFrameWnd>();
    auto pSecond = std::make_unique<CFrameWnd>();
    auto pThird = std::make_unique<CFrameWnd>();

    std::vector<CFrameWnd*> expected = before;
    expected.insert(expected.end(), {pFirst.get(), pSecond.get(), pThird.get()});
    EXPECT_EQ(FrameList(), expected);

    // Removes the middle frame, which makes the list join its two neighbours. The fourth frame
    // must then land after the third, not in the gap.
    pSecond.reset();
    expected = before;
    expected.insert(expected.end(), {pFirst.get(), pThird.get()});
    EXPECT_EQ(FrameList(), expected);

    auto pFourth = std::make_unique<CFrameWnd>();
    expected.push_back(pFourth.get());
    EXPECT_EQ(FrameList(), expected);

    pFirst.reset();
    pThird.reset();
    pFourth.reset();
    EXPECT_EQ(FrameList(), before);
}

TEST(FrameList, FindsAFrameByItsWidget)
{
    QWidget first;
    QWidget second;
    QWidget stranger;
    auto pFirst = std::make_unique<CFrameWnd>();
    auto pSecond = std::make_unique<CFrameWnd>();
    pFirst->m_hWnd = &first;
    pSecond->m_hWnd = &second;

    EXPECT_EQ(FindFrameByWidget(&first), pFirst.get());
    EXPECT_EQ(FindFrameByWidget(&second), pSecond.get());
    EXPECT_EQ(FindFrameByWidget(&stranger), nullptr);
    EXPECT_EQ(FindFrameByWidget(nullptr), nullptr);

    // The widget still exists here; only its frame is gone, so the search must fail because the
    // frame has left the list.
    pFirst.reset();
    EXPECT_EQ(FindFrameByWidget(&first), nullptr);
    EXPECT_EQ(FindFrameByWidget(&second), pSecond.get());
}

} // namespace
} // namespace tv

namespace tv {
namespace {

// A frame over a plain widget of the given client size, with a child window
// as its view.
struct LaidOutFrame {
    explicit LaidOutFrame(int nWidth, int nHeight)
    {
        widget.resize(nWidth, nHeight);
        frame.m_hWnd = &widget;
        viewWidget = new QWidget(&widget);
        view.m_hWnd = viewWidget;
        frame.m_pViewClient = &view;
    }
    // Unties the view from its widget and the frame from its view before the members are
    // destroyed. The view's widget is a Qt child and is deleted together with its parent.
    ~LaidOutFrame()
    {
        view.m_hWnd = nullptr;
        frame.m_pViewClient = nullptr;
    }

    // Declared first and so destroyed last, after the frame and the view that refer to it.
    QWidget widget;
    QWidget* viewWidget;
    CFrameWnd frame;
    CWnd view;
};

TEST(FrameLayout, ScrollBarsTakeTheirThicknessAndTheViewFillsTheRest)
{
    {
        LaidOutFrame laid(600, 400);
        laid.frame.RecalcLayout();
        EXPECT_EQ(laid.viewWidget->geometry(), QRect(0, 0, 600, 400));
        CStatusBarMac* pStatusBar = laid.frame.GetStatusBar(11);
        laid.frame.RecalcLayout();
        // The status bar is 20 high, so it starts at 400 - 20 = 380. It ends 15 short of the right
        // edge, 600 - 15 = 585, even though this frame has no scroll bars.
        EXPECT_EQ(pStatusBar->geometry(), QRect(0, 380, 585, 20));
        EXPECT_EQ(laid.viewWidget->geometry(), QRect(0, 0, 600, 380));
    }
    LaidOutFrame laid(600, 400);
    CScrollBar* pHorz = laid.frame.CreateScrollBar(WS_HSCROLL);
    CScrollBar* pVert = laid.frame.CreateScrollBar(WS_VSCROLL);
    ASSERT_NE(pHorz, nullptr);
    ASSERT_NE(pVert, nullptr);
    EXPECT_EQ(pHorz->GetDlgCtrlID(), 1);
    EXPECT_EQ(pVert->GetDlgCtrlID(), 2);
    // WS_VISIBLE names neither direction, so no bar is made.
    EXPECT_EQ(laid.frame.CreateScrollBar(WS_VISIBLE), nullptr);

    laid.frame.RecalcLayout();
    // Both bars are 15 thick and leave the corner free: the vertical one is 400 - 15 = 385 high
    // and the horizontal one 600 - 15 = 585 wide. The view gets the remaining 585 by 385.
    EXPECT_EQ(pVert->m_hWnd->geometry(), QRect(585, 0, 15, 385));
    EXPECT_EQ(pHorz->m_hWnd->geometry(), QRect(0, 385, 585, 15));
    EXPECT_EQ(laid.viewWidget->geometry(), QRect(0, 0, 585, 385));

    // The status bar takes the bottom, 15 pixels short of the right edge.
    CStatusBarMac* pStatusBar = laid.frame.GetStatusBar(11);
    ASSERT_NE(pStatusBar, nullptr);
    // Asking again with the same id returns the existing bar and makes no second one.
    EXPECT_EQ(laid.frame.GetStatusBar(11), pStatusBar);
    laid.frame.RecalcLayout();
    EXPECT_EQ(pStatusBar->geometry(), QRect(0, 380, 585, 20));
    // The status bar's 20 pixels come off the height first: 400 - 20 = 380. The horizontal bar
    // then takes 365 to 380, which leaves 365 for the vertical bar and the view.
    EXPECT_EQ(pVert->m_hWnd->geometry(), QRect(585, 0, 15, 365));
    EXPECT_EQ(pHorz->m_hWnd->geometry(), QRect(0, 365, 585, 15));
    EXPECT_EQ(laid.viewWidget->geometry(), QRect(0, 0, 585, 365));

    // A new bar of a direction replaces the old one.
    CScrollBar* pNewVert = laid.frame.CreateScrollBar(WS_VSCROLL);
    EXPECT_EQ(laid.frame.GetVertScrollBar(), pNewVert);
}

TEST(FrameTitle, TheDocumentNameGoesBeforeOrAfterTheTitle)
{
    struct Case {
        DWORD dwStyle;
        int nWindow;
        const char* lpszDocName;
        const char* lpszExpected;
    };
    // The window number is added only when it is above 0: 2 gives "Etude:2", while 0 and -1 give
    // plain "Etude". FWS_PREFIXTITLE decides which part comes first, and without a document name
    // the title stands alone.
    const Case cases[] = {
        {FWS_ADDTOTITLE | FWS_PREFIXTITLE, 2, "Etude", "Etude:2 - Score"},
        {FWS_ADDTOTITLE, 2, "Etude", "Score - Etude:2"},
        {FWS_ADDTOTITLE | FWS_PREFIXTITLE, 0, "Etude", "Etude - Score"},
        {FWS_ADDTOTITLE, -1, "Etude", "Score - Etude"},
        {FWS_ADDTOTITLE | FWS_PREFIXTITLE, 2, nullptr, "Score"},
        {FWS_ADDTOTITLE, 2, nullptr, "Score"},
    };
    QWidget widget;
    CFrameWnd frame;
    frame.m_hWnd = &widget;
    frame.SetTitle("Score");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszExpected);
        frame.m_dwFrameStyle = c.dwStyle;
        frame.m_nWindow = c.nWindow;
        frame.UpdateFrameTitleForDocument(c.lpszDocName);
        EXPECT_EQ(widget.windowTitle().toStdString(), c.lpszExpected);
    }
    frame.m_hWnd = nullptr;
}

TEST(FrameCreation, AddingTheDocumentTitlePutsItFirstAndGivesAClientEdge)
{
    CFrameWnd frame;
    CREATESTRUCT cs{};
    // Only FWS_ADDTOTITLE is passed in, so the prefix bit and the client edge found afterwards
    // must come from PreCreateWindow.
    cs.style = static_cast<LONG>(FWS_ADDTOTITLE);
    EXPECT_TRUE(frame.PreCreateWindow(cs));
    EXPECT_EQ(static_cast<DWORD>(cs.style), FWS_ADDTOTITLE | FWS_PREFIXTITLE);
    EXPECT_EQ(cs.dwExStyle & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
    EXPECT_STREQ(cs.lpszClass, "AfxFrameOrView70s");
}

TEST(FrameRouting, CommandsFallThroughViewFrameAndApplication)
{
    CTestWinApp& app = *CTestWinApp::Get();
    CCommandFrame frame;
    CRecordingView view;
    frame.SetActiveView(&view, FALSE);
    std::vector<CFrameWnd*> appRoutingFrames;
    // The hook accepts one id and refuses others, but records the routing frame each time it is
    // asked. An empty list therefore proves that a command was taken before it reached the
    // application.
    app.m_onCmdMsg = [&appRoutingFrames](UINT nID) {
        appRoutingFrames.push_back(AfxGetThreadState()->m_pRoutingFrame);
        return nID == ID_APP_COMMAND;
    };

    EXPECT_TRUE(frame.OnCmdMsg(ID_VIEW_COMMAND, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(view.m_nCommands, 1);
    EXPECT_TRUE(appRoutingFrames.empty());

    EXPECT_TRUE(frame.OnCmdMsg(ID_FRAME_COMMAND, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(frame.m_pRoutingFrame, &frame);
    EXPECT_TRUE(appRoutingFrames.empty());

    EXPECT_TRUE(frame.OnCmdMsg(ID_APP_COMMAND, CN_COMMAND, nullptr, nullptr));
    // No layer takes this id, so it runs through all of them and returns FALSE. The hook was asked
    // both times, which explains the two entries below.
    EXPECT_FALSE(frame.OnCmdMsg(ID_APP_COMMAND + 1, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(appRoutingFrames, (std::vector<CFrameWnd*>{&frame, &frame}));
    EXPECT_EQ(AfxGetThreadState()->m_pRoutingFrame, nullptr);
    // The hook holds a reference to a local vector, so it must be removed before the test returns.
    app.m_onCmdMsg = {};
    frame.SetActiveView(nullptr, FALSE);
}

TEST(FrameActiveView, TheOldViewHearsFirstAndMayPickAnother)
{
    QWidget widget;
    CFrameWnd frame;
    frame.m_hWnd = &widget;
    CRecordingView first;
    CRecordingView second;
    CRecordingView third;
    for (CRecordingView* pView : {&first, &second, &third})
        pView->JoinFrame(&frame);

    frame.SetActiveView(&first);
    EXPECT_EQ(first.m_activations, (std::vector<CRecordingView::Activation>{{TRUE, &first, nullptr}}));
    // Choosing the view that is already active sends no notification, so the count stays at 1.
    frame.SetActiveView(&first);
    EXPECT_EQ(first.m_activations.size(), 1u);

    frame.SetActiveView(&second);
    // The arguments are the flag, the view becoming active and the one losing its place; both
    // views receive the same pair and differ only in the flag.
    EXPECT_EQ(first.m_activations.back(), (CRecordingView::Activation{FALSE, &second, &first}));
    EXPECT_EQ(second.m_activations, (std::vector<CRecordingView::Activation>{{TRUE, &second, &first}}));
    EXPECT_EQ(frame.GetActiveView(), &second);

    // Without notification only the old view hears of it.
    frame.SetActiveView(&first, FALSE);
    EXPECT_EQ(second.m_activations.back(), (CRecordingView::Activation{FALSE, &first, &second}));
    // The two entries are the first activation and the later deactivation; this silent return to
    // the view added none.
    EXPECT_EQ(first.m_activations.size(), 2u);

    // The old view picks the third: the change to the second stops there.
    first.m_pPickOnDeactivate = &third;
    const size_t nSecondBefore = second.m_activations.size();
    // The first view is active and hears of its deactivation, where it makes the third one active.
    // The outer call must notice this and stop, or it would overwrite the choice with the second
    // view.
    frame.SetActiveView(&second);
    EXPECT_EQ(frame.GetActiveView(), &third);
    EXPECT_EQ(second.m_activations.size(), nSecondBefore);
    // The views are destroyed before the frame, so the frame must not keep pointing to one of
    // them.
    frame.SetActiveView(nullptr, FALSE);
    frame.m_hWnd = nullptr;
}

TEST(FrameActivation, MinusOneShowsAHiddenFrameAndOnlyRaisesAVisibleOne)
{
    QWidget widget;
    CFrameWnd frame;
    frame.m_hWnd = &widget;
    frame.ActivateFrame(-1);
    EXPECT_TRUE(widget.isVisible());
    EXPECT_FALSE(widget.isMaximized());

    // Here the frame is already visible, so -1 must leave its maximized state alone instead of
    // restoring the normal size.
    widget.showMaximized();
    frame.ActivateFrame(-1);
    EXPECT_TRUE(widget.isMaximized());

    frame.ActivateFrame(SW_HIDE);
    EXPECT_FALSE(widget.isVisible());
    frame.m_hWnd = nullptr;
}

TEST(FrameClose, TheCloseProcedureRunsFirstAndAFrameWithoutDocumentGoes)
{
    // Static because the close procedure is a plain function pointer and its lambda cannot
    // capture. It is cleared first in case the test runs more than once in the process.
    static std::vector<CFrameWnd*> s_closed;
    s_closed.clear();
    QWidget widget;
    CFrameWnd frame;
    frame.m_hWnd = &widget;
    frame.AttachWidget();
    frame.m_lpfnCloseProc = [](CFrameWnd* pClosed) { s_closed.push_back(pClosed); };

    frame.OnClose();
    EXPECT_EQ(s_closed, (std::vector<CFrameWnd*>{&frame}));
    // Closing has cut the tie in both directions: the frame holds no widget, and the widget no
    // longer leads to a window object. The widget itself is a local and still exists, so its
    // address can be looked up.
    EXPECT_EQ(frame.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandle(&widget), nullptr);
}

// A document's last frame closes the document even while a view without a
// window of its own (a console's stand-in among the views) is attached.
TEST(FrameClose, AViewOutsideAnyFrameDoesNotKeepTheDocumentOpen)
{
    // Only counts and does not call the base class, so the document, a local variable, stays
    // usable after the close.
    struct ClosingDocument : CDocument {
        void OnCloseDocument() override { ++nCloses; }
        int nCloses = 0;
    };
    QWidget widget;
    // A local child widget must be declared after its parent: it is then destroyed first and
    // leaves the parent's child list, so the parent does not try to delete it.
    QWidget viewWidget(&widget);
    CFrameWnd frame;
    frame.m_hWnd = &widget;
    frame.AttachWidget();
    CRecordingView view;
    view.m_hWnd = &viewWidget;
    view.AttachWidget();
    view.JoinFrame(&frame);
    CView frameless;
    ClosingDocument document;
    document.AddView(&view);
    document.AddView(&frameless);
    frame.SetActiveView(&view, FALSE);
    // The case rests on these two facts: one view sits in the frame being closed, the other in no
    // frame at all.
    ASSERT_EQ(view.GetParentFrame(), &frame);
    ASSERT_EQ(frameless.GetParentFrame(), nullptr);

    frame.OnClose();
    EXPECT_EQ(document.nCloses, 1);
    // Taken apart by hand, since the close only raised a counter: the views leave the document,
    // the frame forgets its view, and the widgets are let go.
    document.RemoveView(&frameless);
    document.RemoveView(&view);
    frame.SetActiveView(nullptr, FALSE);
    view.JoinFrame(nullptr);
    view.m_hWnd = nullptr;
    frame.m_hWnd = nullptr;
}

} // namespace
} // namespace tv

namespace tv {
namespace {

TEST(FrameMessages, HoveredMenuItemsChooseTheStatusMessage)
{
    struct Case {
        UINT nItemID;
        UINT nFlags;
        UINT nExpected;
    };
    // 0xF030 lies 0x30 above 0xF000; divided by 16 that is 3, which gives 0xEF03. The same sum
    // would turn 0xFF10 into 0xEFF1, so the expected 0xEF1F shows that this range is handled
    // separately. Flags of 0xFFFF count before the item id.
    const Case cases[] = {
        {57600, 0, 57600},                       // a command: its own prompt
        {0, 0, 0},                               // no item
        {57600, MF_POPUP, 0},                    // a submenu
        {57600, MF_SEPARATOR, 0},                // a separator
        {0xF030, 0, 0xEF03},                     // a system command
        {0xFF10, 0, 0xEF1F},                     // a frame command
        {57600, 0xFFFF, AFX_IDS_IDLEMESSAGE},    // the menu closed
    };
    CFrameWnd frame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nItemID);
        frame.OnMenuSelect(c.nItemID, c.nFlags, nullptr);
        EXPECT_EQ(frame.m_nIDTracking, c.nExpected);
    }
    // The return value is the message id set by the previous call. It is 0 at first, because the
    // menu selections above changed only the tracked id.
    EXPECT_EQ(frame.OnSetMessageString(57601, nullptr), 0u);
    EXPECT_EQ(frame.OnSetMessageString(57602, "text"), 57601u);
    EXPECT_EQ(frame.m_nIDTracking, 57602u);
}

TEST(FrameServices, HelpContextSystemCommandsAndDelayedWork)
{
    QWidget widget;
    CFrameWnd frame;
    frame.m_hWnd = &widget;
    EXPECT_EQ(frame.GetHelpContext(), 0u);
    frame.m_nIDHelp = 129;
    // The base 0x20000 is added only to an id that is set; without one the context stays plain 0,
    // as checked before.
    EXPECT_EQ(frame.GetHelpContext(), 129u + 0x20000);

    widget.show();
    frame.OnSysCommand(SC_MAXIMIZE);
    EXPECT_TRUE(widget.isMaximized());
    frame.OnSysCommand(0xF060);   // not one of the frame's
    EXPECT_TRUE(widget.isMaximized());

    // The delayed title comes with the next idle update.
    frame.m_dwFrameStyle = FWS_ADDTOTITLE;
    frame.SetTitle("Score");
    frame.DelayUpdateFrameMenu(nullptr);
    // Adds the title flag to the ones already pending. The idle update then does the waiting work
    // and clears the flags, so the same title is not set again at the next idle.
    frame.m_nIdleFlags |= idleTitle;
    frame.OnIdleUpdateCmdUI();
    EXPECT_EQ(widget.windowTitle(), "Score");
    EXPECT_EQ(frame.m_nIdleFlags, 0u);

    // Frames that are not the main window let the session end.
    EXPECT_TRUE(frame.OnQueryEndSession());
    frame.m_hWnd = nullptr;
}

TEST(FrameHelp, ARequestWithoutIdAsksForTheTrackedPromptOrTheFramesResource)
{
    CTestWinApp& app = *CTestWinApp::Get();
    CFrameWnd frame;
    frame.m_nIDHelp = 300;
    // A given lParam wins, then a tracked id that belongs to a command, and last the frame's own
    // resource id. With nothing tracked and m_nIDHelp at 300 the request is therefore
    // HID_BASE_RESOURCE + 300.
    const struct {
        UINT nIDTracking;
        LPARAM lParam;
        DWORD_PTR nExpectedId;
    } cases[] = {
        {0, 0, HID_BASE_RESOURCE + 300},
        {AFX_IDS_IDLEMESSAGE, 0, HID_BASE_RESOURCE + 300},   // the idle prompts name no command
        {AFX_IDS_HELPMODEMESSAGE, 0, HID_BASE_RESOURCE + 300},
        {0xE000, 0, HID_BASE_COMMAND + 0xE000},
        {0xE003, 0, HID_BASE_COMMAND + 0xE003},
        {57600, 0x4444, 0x4444},   // a given id is kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nIDTracking);
        app.m_helpRequests.clear();
        frame.m_nIDTracking = c.nIDTracking;
        EXPECT_TRUE(frame.OnCommandHelp(0, c.lParam));
        EXPECT_EQ(app.m_helpRequests, (std::vector<std::pair<DWORD_PTR, UINT>>{{c.nExpectedId, HELP_CONTEXT}}));
    }

    // An id that wraps round to 0 names no help.
    app.m_helpRequests.clear();
    frame.m_nIDTracking = 0;
    // Unsigned subtraction makes the later sum with HID_BASE_RESOURCE wrap to exactly 0. The
    // request must then be refused and the application not asked.
    frame.m_nIDHelp = 0u - HID_BASE_RESOURCE;
    EXPECT_FALSE(frame.OnCommandHelp(0, 0));
    EXPECT_TRUE(app.m_helpRequests.empty());
}

// Counts the handlers that hand the Qt event back.
class CDefaultCountingFrame : public CFrameWnd {
public:
    void SetQtEventHandled(BOOL bHandled) override
    {
        // Counts only the calls with FALSE, then passes the flag on so that the frame behaves as
        // usual.
        m_nDefaults += bHandled ? 0 : 1;
        CFrameWnd::SetQtEventHandled(bHandled);
    }
    int m_nDefaults = 0;
};

TEST(FrameServices, AnActiveViewKeepsTheBackgroundAndToolTipsGetNoText)
{
    CDefaultCountingFrame frame;
    EXPECT_FALSE(frame.OnEraseBkgnd(nullptr));
    EXPECT_EQ(frame.m_nDefaults, 1);

    CRecordingView view;
    frame.SetActiveView(&view, FALSE);
    // With an active view the frame reports the background as done and does not hand the event
    // back, so the count stays at 1.
    EXPECT_TRUE(frame.OnEraseBkgnd(nullptr));
    EXPECT_EQ(frame.m_nDefaults, 1);
    frame.SetActiveView(nullptr, FALSE);

    NMHDR header{nullptr, 0, TTN_NEEDTEXTA};
    LRESULT lResult = 0;
    EXPECT_FALSE(frame.OnToolTipText(0, &header, &lResult));
}

TEST(FrameServices, KeyIndicatorsFollowTheirLocksAndOtherIdsRouteOn)
{
    CFrameWnd frame;
    CTestCmdUI state;
    state.m_nID = static_cast<int>(ID_INDICATOR_SCRL);
    frame.OnUpdateKeyIndicator(&state);
    EXPECT_FALSE(state.m_bEnabled);
    // The handler recognises this id and ends the routing. The id 57600 below is no key indicator,
    // so it must stay open for other handlers.
    EXPECT_FALSE(state.m_bContinueRouting);

    CTestCmdUI other;
    other.m_nID = 57600;
    frame.OnUpdateKeyIndicator(&other);
    EXPECT_TRUE(other.m_bContinueRouting);
}

} // namespace
} // namespace tv

namespace tv {
namespace {

TEST(FrameActiveView, AClickActivatesAViewAndItsDestructionClearsIt)
{
    QWidget widget;
    // Allocated on the heap because its parent widget deletes it.
    QWidget* pViewWidget = new QWidget(&widget);
    CFrameWnd frame;
    frame.m_hWnd = &widget;
    frame.AttachWidget();
    CRecordingView view;
    view.JoinFrame(&frame);
    view.m_hWnd = pViewWidget;

    view.OnMouseActivate(nullptr, HTCLIENT, 0);
    EXPECT_EQ(frame.GetActiveView(), &view);
    EXPECT_EQ(view.m_activations, (std::vector<CRecordingView::Activation>{{TRUE, &view, nullptr}}));
    // Without a document the view routes nothing beyond its own map.
    EXPECT_FALSE(view.OnCmdMsg(ID_FRAME_COMMAND, CN_COMMAND, nullptr, nullptr));

    // Calls the handler directly and destroys no widget: the frame must drop its active view on
    // this message alone. The handles are then released by hand.
    view.OnDestroy();
    EXPECT_EQ(frame.GetActiveView(), nullptr);
    view.m_hWnd = nullptr;
    frame.Detach();
}

TEST(FrameActivation, AnActivatedFrameShowsItsStatusBarAndTellsItsView)
{
    static std::vector<CStatusBarMac*> s_shown;
    s_shown.clear();
    // The hook is shared by all frames and stays set until replaced, so the test sets it back to
    // null at the end.
    SetShowFrameStatusBarHook([](CWnd*, CStatusBarMac* pStatusBar) { s_shown.push_back(pStatusBar); });
    CFrameWnd frame;
    CRecordingView view;
    view.JoinFrame(&frame);
    frame.SetActiveView(&view, FALSE);

    // State 0 is a deactivation. The view hears FALSE with two null views, since no other view
    // takes over, and no status bar is shown.
    frame.OnActivate(0, nullptr, FALSE);
    EXPECT_TRUE(s_shown.empty());
    EXPECT_EQ(view.m_activations.back(), (CRecordingView::Activation{FALSE, nullptr, nullptr}));

    CStatusBarMac* pStatusBar = frame.GetStatusBar(11);
    frame.OnActivate(1, nullptr, FALSE);
    EXPECT_EQ(s_shown, std::vector<CStatusBarMac*>{pStatusBar});
    // When the window is activated the frame's active view does not change, so the same view is
    // passed both as the new and as the old one.
    EXPECT_EQ(view.m_activations.back(), (CRecordingView::Activation{TRUE, &view, &view}));

    // Minimised, the view hears nothing.
    const size_t nBefore = view.m_activations.size();
    frame.OnActivate(1, nullptr, TRUE);
    EXPECT_EQ(view.m_activations.size(), nBefore);
    SetShowFrameStatusBarHook(nullptr);
    frame.SetActiveView(nullptr, FALSE);
}

} // namespace
} // namespace tv
