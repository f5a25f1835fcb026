/*
 * Drives an MDI main frame and its child frames on real Qt widgets and checks the state they leave
 * behind. The fixture installs its own settings object and an active main window; tests that need
 * documents open two files, then steer by choosing the active QMdiArea sub-window. From there
 * commands, update handlers, titles and help requests are sent to the main frame, and the effects
 * are read back from the documents, views, settings and sub-window geometry. Small recording
 * subclasses stand where an effect would otherwise be invisible, such as check marks, layout calls
 * and tool tip requests. Two tests do without the fixture and call frames that were never given a
 * window.
 */
#include "Mac/MacMFC/MDIFrameWnd.h"

#include "Document/DocumentTestSupport.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/MDIChildWnd.h"
#include "Mac/MacMFC/MdiArea.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
#include "../../TestWinApp.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

namespace tv {
namespace {

// What an update handler asked of the command's state.
class CRecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override { m_bEnabled = bOn; }
    void SetCheck(int nCheck) override { m_nCheck = nCheck; }

    // Starts at a value that is neither TRUE nor FALSE. As -1 counts as true, EXPECT_FALSE on this
    // field passes only after the handler has really called Enable(FALSE).
    BOOL m_bEnabled = -1;
    // Here -1 means that SetCheck was not called, so a test that expects 0 also proves that the
    // handler cleared the mark itself.
    int m_nCheck = -1;
};

// Looks at the document's first view and gives the MDI child around it. The result is null if
// there is no view or if the view's parent frame is of another class; pDoc itself must not be
// null.
CMDIChildWnd* ChildFrameOf(CDocument* pDoc)
{
    POSITION pos = pDoc->GetFirstViewPosition();
    CView* pView = pDoc->GetNextView(pos);
    return pView != nullptr ? dynamic_cast<CMDIChildWnd*>(pView->GetParentFrame()) : nullptr;
}

// The main frame of the document tests with its area shown and active, the
// arrangement settings, and two documents open, each in its frame.
class MdiFrameTest : public DocumentTest {
protected:
    // The base fixture has to run first, because the main frame used below comes from it. The
    // settings are filled before they are installed, so the frame never sees them without the two
    // arrangement properties.
    void SetUp() override
    {
        DocumentTest::SetUp();
        m_pPreviousSettings = GetSettings();
        // Creates the set that GetInternalSet() hands out below, so it must come before the first
        // AddItem.
        m_settings.CreateInternalSet(false);
        auto pArrangement = std::make_unique<CPropertyItem_int>(PROPERTY_WINDOW_ARRANGEMENT);
        // 2 is the value that goes with ID_WINDOW_TILE, which is why the first test finds Tile
        // checked before anything has been arranged.
        pArrangement->Init(2, false);
        // The item moves into the set and the local pointer is null afterwards, so Init has to be
        // called before this.
        m_settings.GetInternalSet()->AddItem(std::move(pArrangement));
        auto pTabbed = std::make_unique<CPropertyItem_bool>(PROPERTY_TABBED_DOCUMENTS);
        pTabbed->Init(false, false);
        m_settings.GetInternalSet()->AddItem(std::move(pTabbed));
        SetSettings(&m_settings);

        // QMdiArea treats a sub-window as active only while the window around the area is active.
        // Without this step the tests on the active child would depend on what the desktop gives
        // focus to.
        QApplication::setActiveWindow(m_pMainFrame->m_pWindow.get());
        m_pTemplate = AddZuzTemplate();
    }
    // m_settings dies with the fixture, so the previous settings go back before the base class
    // tears down; otherwise later code could reach a destroyed object.
    void TearDown() override
    {
        SetSettings(m_pPreviousSettings);
        DocumentTest::TearDown();
    }
    // Two documents, the second one active.
    void OpenTwo()
    {
        WriteDocumentFile(Path("first.zuz"), 1, "one");
        WriteDocumentFile(Path("second.zuz"), 2, "two");
        // The order of opening matters: the document opened last ends up in the active sub-window,
        // and the tests rely on that being m_pSecond.
        m_pFirst = ChildFrameOf(CTestWinApp::Get()->OpenDocumentFile(Path("first.zuz").c_str()));
        m_pSecond = ChildFrameOf(CTestWinApp::Get()->OpenDocumentFile(Path("second.zuz").c_str()));
        ASSERT_NE(m_pFirst, nullptr);
        ASSERT_NE(m_pSecond, nullptr);
    }
    QMdiArea* Area() const { return m_pMainFrame->GetMDIArea(); }
    // A child frame's m_hWnd is its QMdiSubWindow. For a frame whose window is of another kind the
    // cast gives null.
    static QMdiSubWindow* SubWindow(CFrameWnd* pFrame) { return qobject_cast<QMdiSubWindow*>(pFrame->m_hWnd); }
    // Calls the update handler directly with a fresh recorder and returns the recorder by value,
    // so the answers for different ids cannot mix.
    CRecordingCmdUI Update(UINT nID)
    {
        CRecordingCmdUI cmdUI;
        cmdUI.m_nID = static_cast<int>(nID);
        m_pMainFrame->OnUpdateMDIWindowCmd(&cmdUI);
        return cmdUI;
    }

    // Installed by address, not handed over: it has to outlive each use between SetUp and
    // TearDown.
    IPropertiesOwner m_settings;
    IPropertiesOwner* m_pPreviousSettings = nullptr;
    CMultiDocTemplate* m_pTemplate = nullptr;
    // Both stay null until OpenTwo has run; a test that skips it must not use them.
    CMDIChildWnd* m_pFirst = nullptr;
    CMDIChildWnd* m_pSecond = nullptr;
};

TEST_F(MdiFrameTest, TheActiveChildIsTheListedFrameOfTheActiveSubWindow)
{
    EXPECT_EQ(m_pMainFrame->MDIGetActive(), nullptr);
    EXPECT_EQ(m_pMainFrame->GetActiveFrame(), m_pMainFrame.get()) << "no sub-window";
    EXPECT_FALSE(Update(ID_WINDOW_TILE).m_bEnabled);
    EXPECT_EQ(Update(ID_WINDOW_TILE).m_nCheck, 1) << "the check marks follow the setting all the same";

    OpenTwo();
    EXPECT_EQ(m_pMainFrame->MDIGetActive(), m_pSecond);
    Area()->setActiveSubWindow(SubWindow(m_pFirst));
    // Set to the opposite of the expected answer, so that FALSE afterwards proves the call wrote
    // it. The title test does the same the other way round.
    BOOL bMaximized = TRUE;
    EXPECT_EQ(m_pMainFrame->MDIGetActive(&bMaximized), m_pFirst);
    EXPECT_FALSE(bMaximized);
    EXPECT_EQ(m_pMainFrame->GetActiveFrame(), m_pFirst);
    EXPECT_TRUE(Update(ID_WINDOW_TILE).m_bEnabled);

    // A sub-window of no frame is no child.
    QMdiSubWindow* pStranger = Area()->addSubWindow(new QWidget);
    // The area wraps the bare QWidget in a QMdiSubWindow of its own. It can become active like the
    // others, but no child frame has it as its window, so the main frame must answer as if nothing
    // were active.
    pStranger->show();
    Area()->setActiveSubWindow(pStranger);
    EXPECT_EQ(m_pMainFrame->MDIGetActive(), nullptr);
    EXPECT_EQ(m_pMainFrame->GetActiveFrame(), m_pMainFrame.get());
    EXPECT_FALSE(Update(ID_WINDOW_CASCADE).m_bEnabled);
    // Deleting the sub-window takes it out of the area and destroys the wrapped widget with it.
    delete pStranger;

    // Starts with 1 in each field so that the expected 0 for left and top must have been written.
    // The client area is the viewport, measured from its own corner.
    RECT rect{1, 1, 1, 1};
    m_pMainFrame->GetMDIClientRect(&rect);
    EXPECT_EQ(CRect(rect), CRect(0, 0, Area()->viewport()->width(), Area()->viewport()->height()));
}

// The counter in each test document shows where a command arrived, which the return value alone
// would not tell.
TEST_F(MdiFrameTest, CommandsGoThroughTheActiveChildFirst)
{
    OpenTwo();
    auto* pSecondDoc = dynamic_cast<CTestDoc*>(m_pSecond->GetActiveDocument());
    ASSERT_NE(pSecondDoc, nullptr);
    EXPECT_TRUE(m_pMainFrame->OnCommand(ID_TEST_COMMAND, 0));
    EXPECT_EQ(pSecondDoc->m_nTestCommands, 1);

    Area()->setActiveSubWindow(SubWindow(m_pFirst));
    EXPECT_TRUE(m_pMainFrame->OnCommand(ID_TEST_COMMAND, 0));
    EXPECT_EQ(dynamic_cast<CTestDoc*>(m_pFirst->GetActiveDocument())->m_nTestCommands, 1);
    // Still 1 from the first command: the second went to the newly active document and was not
    // passed on to the other as well.
    EXPECT_EQ(pSecondDoc->m_nTestCommands, 1);

    EXPECT_FALSE(m_pMainFrame->OnCommand(41999, 0)) << "nobody takes it";
    EXPECT_TRUE(m_pMainFrame->OnCommand(0xF060, 0)) << "a system command";
}

TEST_F(MdiFrameTest, TheArrangementsLeaveTabbedViewAndAreStoredAndChecked)
{
    OpenTwo();
    // Measured before the loop first turns tabbed view on. The halves are rounded down: for a
    // width of 801 each half is 400, the second window covers 400 to 799, and column 800 stays
    // free.
    const QSize area = Area()->viewport()->size();
    const int nHalfWidth = area.width() / 2;
    const int nHalfHeight = area.height() / 2;
    // Pairs each command with the number it stores. Cascade has to stay last, because the geometry
    // checks straight after the loop look at the arrangement it leaves.
    const struct {
        UINT nID;
        int nSetting;
    } kCases[] = {{ID_WINDOW_STACK, 1}, {ID_WINDOW_SIDE_BY_SIDE, 0}, {ID_WINDOW_TILE, 2}, {ID_WINDOW_CASCADE, 3}};
    for (const auto& command : kCases) {
        SCOPED_TRACE(command.nID);
        // Switched on again in each round, so that leaving tabbed view is tested for each command
        // and not just for the first one.
        SetTabbedView(Area(), true);
        ASSERT_TRUE(m_pMainFrame->OnMDIWindowCmd(command.nID));
        EXPECT_FALSE(IsTabbedView(Area()));
        EXPECT_FALSE(m_settings.GetBool(PROPERTY_TABBED_DOCUMENTS));
        EXPECT_EQ(m_settings.GetInt(PROPERTY_WINDOW_ARRANGEMENT), command.nSetting);
        // Asks all four handlers after each command. After ID_WINDOW_STACK the setting is 1 and
        // the answers are 1, 0, 0, 0, so the old mark must go when the new one comes.
        for (const auto& other : kCases)
            EXPECT_EQ(Update(other.nID).m_nCheck, other.nID == command.nID ? 1 : 0) << other.nID;
    }

    const QRect first = SubWindow(m_pFirst)->geometry();
    const QRect second = SubWindow(m_pSecond)->geometry();
    EXPECT_NE(first.topLeft(), second.topLeft()) << "cascaded";
    EXPECT_TRUE(first.intersects(second));

    m_pMainFrame->OnMDIWindowCmd(ID_WINDOW_STACK);
    // Stacking gives both windows the full width, the first above the second; side by side gives
    // both the full height, the first on the left.
    EXPECT_EQ(SubWindow(m_pFirst)->geometry(), QRect(0, 0, area.width(), nHalfHeight));
    EXPECT_EQ(SubWindow(m_pSecond)->geometry(), QRect(0, nHalfHeight, area.width(), nHalfHeight));
    m_pMainFrame->OnMDIWindowCmd(ID_WINDOW_SIDE_BY_SIDE);
    EXPECT_EQ(SubWindow(m_pFirst)->geometry(), QRect(0, 0, nHalfWidth, area.height()));
    EXPECT_EQ(SubWindow(m_pSecond)->geometry(), QRect(nHalfWidth, 0, nHalfWidth, area.height()));
    m_pMainFrame->OnMDIWindowCmd(ID_WINDOW_TILE);
    // For tiling the test asks only that the two windows do not overlap; which of them goes where
    // is left open.
    EXPECT_FALSE(SubWindow(m_pFirst)->geometry().intersects(SubWindow(m_pSecond)->geometry())) << "tiled";

    // Tabbed view shows no check mark; other ids do nothing.
    SetTabbedView(Area(), true);
    for (const auto& command : kCases)
        EXPECT_EQ(Update(command.nID).m_nCheck, 0);
    // 0 and not -1: the handler clears the mark for an id outside the four as well, instead of
    // leaving it untouched. The command function refuses the same id and must not leave tabbed
    // view in doing so.
    EXPECT_EQ(Update(ID_WINDOW_NEW).m_nCheck, 0);
    EXPECT_FALSE(m_pMainFrame->OnMDIWindowCmd(ID_WINDOW_NEW));
    EXPECT_TRUE(IsTabbedView(Area()));
}

TEST_F(MdiFrameTest, TheWindowCommandsAreTheMainFramesActions)
{
    OpenTwo();
    // Gets rid of a manager that an earlier test may have left, so that the actions looked up
    // below belong to a new instance.
    delete TVQtActionManager::Instance();
    TVQtActionManager* pManager = TVQtActionManager::Instance();
    TVQtAction* pStack = pManager->FindAction(static_cast<int>(ID_WINDOW_STACK));
    ASSERT_NE(pStack, nullptr);
    // Takes the enabled state from the main frame's update handler. This comes before trigger()
    // because the action should be usable with two documents open.
    pStack->UpdateCommandUI();
    EXPECT_TRUE(pStack->isEnabled());
    // Follows the whole way from the action to the stored setting. The fixture starts with 2, so
    // reading 1 proves that the command ran.
    pStack->trigger();
    EXPECT_EQ(m_settings.GetInt(PROPERTY_WINDOW_ARRANGEMENT), 1);
    EXPECT_NE(pManager->FindAction(static_cast<int>(ID_WINDOW_NEW)), nullptr);
    delete TVQtActionManager::Instance();
}

TEST_F(MdiFrameTest, AMaximisedChildLeavesTheMainTitleAlone)
{
    OpenTwo();
    // While the active child is not maximised, its document's name is part of the main title. Once
    // it is maximised the same call must leave the name out.
    m_pMainFrame->OnUpdateFrameTitle(TRUE);
    EXPECT_EQ(m_pMainFrame->m_hWnd->windowTitle(), "Tonvia 64 - second");
    m_pMainFrame->MDIMaximize(m_pSecond);
    BOOL bMaximized = FALSE;
    EXPECT_EQ(m_pMainFrame->MDIGetActive(&bMaximized), m_pSecond);
    EXPECT_TRUE(bMaximized);
    m_pMainFrame->OnUpdateFrameTitle(TRUE);
    EXPECT_EQ(m_pMainFrame->m_hWnd->windowTitle(), "Tonvia 64");
    // A size message through the child's map refreshes the main title.
    m_pMainFrame->MDIRestore(m_pSecond);
    EXPECT_FALSE(SubWindow(m_pSecond)->isMaximized());
    EXPECT_TRUE(SubWindow(m_pSecond)->isVisible());
    // The size is packed as in Win32: width 300 in the low word, height 200 in the high word,
    // which makes 13107500. OnUpdateFrameTitle is not called here, so the changed title must come
    // from the child's handling of the message.
    m_pSecond->WindowProc(0x0005, 0, (200 << 16) | 300);
    EXPECT_EQ(m_pMainFrame->m_hWnd->windowTitle(), "Tonvia 64 - second");
}

TEST_F(MdiFrameTest, HidingTheActiveChildDeactivatesItsViewUntilItIsShown)
{
    OpenTwo();
    // Waits for the real activation and handles the events it brings, so that they do not turn up
    // in the list of activations later.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pMainFrame->m_pWindow.get()));
    auto* pView = dynamic_cast<CTestView*>(m_pSecond->GetActiveView());
    ASSERT_NE(pView, nullptr);
    // Opening the documents has already activated the view; from here on the list holds just what
    // hiding and showing cause.
    pView->m_activations.clear();

    m_pSecond->ActivateFrame(SW_HIDE);
    // The flag remembers that hiding took the activation away. Showing the frame again clears it
    // and gives the view its activation back, hence FALSE followed by TRUE.
    EXPECT_TRUE(m_pSecond->m_bPseudoInactive);
    EXPECT_EQ(pView->m_activations, std::vector<BOOL>{FALSE});

    m_pSecond->ActivateFrame(SW_SHOW);
    EXPECT_FALSE(m_pSecond->m_bPseudoInactive);
    EXPECT_EQ(pView->m_activations, (std::vector<BOOL>{FALSE, TRUE}));

    // Hiding a frame that is not the active one changes nothing.
    Area()->setActiveSubWindow(SubWindow(m_pSecond));
    auto* pFirstView = dynamic_cast<CTestView*>(m_pFirst->GetActiveView());
    // Cleared after the second child was made active, so that a deactivation from that switch is
    // not taken for an effect of the hiding.
    pFirstView->m_activations.clear();
    m_pFirst->ActivateFrame(SW_HIDE);
    EXPECT_FALSE(m_pFirst->m_bPseudoInactive);
    EXPECT_TRUE(pFirstView->m_activations.empty());
}

TEST_F(MdiFrameTest, ChildFramesShowTheirMessagesInTheMainFramesBar)
{
    OpenTwo();
    EXPECT_EQ(m_pSecond->GetMessageBar(), nullptr) << "the main frame has no bar yet";
    // As the main window takes a status bar into its status area.
    CStatusBarMac* pMainBar = m_pMainFrame->GetStatusBar(11);
    // From now on the Qt parent owns the bar, which is why the test does not delete it.
    pMainBar->setParent(m_pMainFrame->m_pWindow.get());
    ASSERT_EQ(m_pMainFrame->GetMessageBar(), pMainBar);
    // Both children must give the very same object, not bars of their own.
    EXPECT_EQ(m_pSecond->GetMessageBar(), pMainBar);
    EXPECT_EQ(m_pFirst->GetMessageBar(), pMainBar);
}

// Counts the layout and menu work of an MDI frame.
class CCountingMDIFrame : public CMDIFrameWnd {
public:
    // Counts without calling the base class, so the frame needs no window or bars to lay out.
    void RecalcLayout(BOOL) override { ++m_nLayouts; }
    void OnUpdateFrameMenu(HMENU hMenuAlt) override { m_menus.push_back(hMenuAlt); }

    int m_nLayouts = 0;
    std::vector<HMENU> m_menus;
};

TEST(MdiFrameServices, SizeLaysOutUnlessMinimisedAndTheMenuIsUpdatedAtOnce)
{
    // The layout count runs 1 after the plain size, still 1 after the minimised one, 2 after the
    // maximised one, and 3 after the idle update.
    CCountingMDIFrame frame;
    frame.OnSize(0, 300, 200);
    frame.OnSize(SIZE_MINIMIZED, 0, 0);
    frame.OnSize(2, 800, 600);   // maximised
    EXPECT_EQ(frame.m_nLayouts, 2);

    // An invented handle that serves only for comparison; the override stores it and never looks
    // behind it.
    const auto hMenu = reinterpret_cast<HMENU>(0x1234);
    frame.DelayUpdateFrameMenu(hMenu);
    EXPECT_EQ(frame.m_menus, std::vector<HMENU>{hMenu});
    // Requests a layout by hand. The idle update must carry it out once and clear the flag, while
    // the menu already updated stays at one entry.
    frame.m_nIdleFlags |= idleLayout;
    frame.OnIdleUpdateCmdUI();
    EXPECT_EQ(frame.m_menus.size(), 1u) << "no second menu update when idle";
    EXPECT_EQ(frame.m_nLayouts, 3);
    EXPECT_EQ(frame.m_nIdleFlags, 0u);
}

TEST_F(MdiFrameTest, NewWindowFramesTheActiveDocumentAgain)
{
    // The answer is queued before the command runs, as there is no user to close the box. With no
    // document open the command has to report failure.
    m_boxAnswers.push_back(QMessageBox::Ok);
    m_pMainFrame->OnWindowNew();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].strText, "The command could not be carried out.");

    OpenTwo();
    CDocument* pDoc = m_pSecond->GetActiveDocument();
    m_pMainFrame->OnWindowNew();
    EXPECT_EQ(Area()->subWindowList().size(), 3);
    // The existing frame gets number 1 and the new one 2, both on the same document. The box count
    // staying at 1 shows that this time no error was reported.
    EXPECT_EQ(m_pSecond->m_nWindow, 1);
    CMDIChildWnd* pNew = m_pMainFrame->MDIGetActive();
    ASSERT_NE(pNew, nullptr);
    EXPECT_NE(pNew, m_pSecond);
    EXPECT_EQ(pNew->GetActiveDocument(), pDoc);
    EXPECT_EQ(pNew->m_nWindow, 2);
    EXPECT_EQ(m_boxes.size(), 1u);
}

// A document frame that answers help requests through its window procedure.
class CHelpChildFrame : public CMDIChildWnd {
public:
    // Reached through the message map below and not as a virtual function. The answer is
    // adjustable: nonzero takes the request, 0 passes it back to the main frame.
    LRESULT OnHelpRequest(WPARAM, LPARAM lParam)
    {
        m_requests.push_back(lParam);
        return m_nAnswer;
    }

    std::vector<LPARAM> m_requests;
    LRESULT m_nAnswer = 1;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHelpChildFrame, CMDIChildWnd)
    ON_MESSAGE(WM_COMMANDHELP, OnHelpRequest)
END_MESSAGE_MAP()

TEST_F(MdiFrameTest, HelpRequestsGoToTheActiveChildFirst)
{
    using HelpRequests = std::vector<std::pair<DWORD_PTR, UINT>>;
    // The application object is shared with other tests, so its recorded requests are cleared
    // before they are counted.
    CTestWinApp& app = *CTestWinApp::Get();
    app.m_helpRequests.clear();
    m_pMainFrame->m_nIDHelp = 128;
    EXPECT_TRUE(m_pMainFrame->OnCommandHelp(0, 0)) << "no child: the main frame's own help";
    EXPECT_EQ(app.m_helpRequests, (HelpRequests{{HID_BASE_RESOURCE + 128, HELP_CONTEXT}}));

    auto* pChild = new CHelpChildFrame;
    ASSERT_TRUE(pChild->CreateSubWindow(nullptr, "Help", WS_CHILD, CFrameWnd::rectDefault, m_pMainFrame.get(),
                                        nullptr));
    // Must follow CreateSubWindow, since the sub-window is read from the frame's m_hWnd. The frame
    // counts as active only once its sub-window is shown and activated.
    Area()->addSubWindow(SubWindow(pChild));
    SubWindow(pChild)->show();
    Area()->setActiveSubWindow(SubWindow(pChild));
    ASSERT_EQ(m_pMainFrame->MDIGetActive(), pChild);

    // The id is the main frame's tracked prompt, made before the child is asked.
    app.m_helpRequests.clear();
    // m_nIDHelp is still 128 at this point, so the expected id shows that the tracked prompt goes
    // before the frame's own help id.
    m_pMainFrame->m_nIDTracking = 57600;
    EXPECT_TRUE(m_pMainFrame->OnCommandHelp(0, 0));
    EXPECT_EQ(pChild->m_requests, std::vector<LPARAM>{HID_BASE_COMMAND + 57600});
    EXPECT_TRUE(app.m_helpRequests.empty());

    // A child that answers 0 leaves the request to the main frame.
    pChild->m_nAnswer = 0;
    // An lParam other than 0 is taken as the finished help id: 0x4444 reaches the child, and then
    // the application, unchanged although a tracked prompt is still set.
    EXPECT_TRUE(m_pMainFrame->OnCommandHelp(0, 0x4444));
    EXPECT_EQ(pChild->m_requests.back(), 0x4444);
    EXPECT_EQ(app.m_helpRequests, (HelpRequests{{0x4444, HELP_CONTEXT}}));

    m_pMainFrame->m_nIDTracking = 0;
    pChild->DestroyWindow();
}

// A document frame whose tool tips have texts.
class CToolTipChildFrame : public CMDIChildWnd {
public:
    // Returning TRUE marks the notification as handled, which OnWndMsg must pass on to its caller.
    BOOL OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT*) override
    {
        m_requests.emplace_back(nID, pNMHDR->code);
        return TRUE;
    }

    std::vector<std::pair<UINT, UINT>> m_requests;   // control id, notification code
};

TEST(MdiChildFrame, ToolTipTextRequestsOfAnyControlReachOnToolTipText)
{
    QWidget form;
    QWidget* pTool = new QWidget(&form);
    // Ties the id to the widget. The headers below carry 0 as their control id, so finding 0xE123
    // in the records proves that the id is looked up from the window.
    RegisterDialogItem(pTool, 0xE123);
    // Notification codes are unsigned, so a negative number wraps: -530 becomes 4294966766 in 32
    // bits.
    const UINT nAnsi = static_cast<UINT>(-530);
    const UINT nWide = static_cast<UINT>(-520);

    CToolTipChildFrame child;
    for (const UINT nCode : {nAnsi, nWide}) {
        NMHDR header{pTool, 0, nCode};
        LRESULT lResult = 0;
        EXPECT_TRUE(child.OnWndMsg(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header), &lResult));
    }
    // Lies between the two codes above, so a handler that accepted the whole range would fail
    // here. The null result pointer must be accepted too.
    NMHDR other{pTool, 0, static_cast<UINT>(-529)};
    EXPECT_FALSE(child.OnWndMsg(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&other), nullptr));
    EXPECT_EQ(child.m_requests,
              (std::vector<std::pair<UINT, UINT>>{{0xE123, nAnsi}, {0xE123, nWide}}));

    // The frame's own answer leaves the request unhandled.
    CMDIChildWnd plain;
    NMHDR header{pTool, 0, nAnsi};
    EXPECT_FALSE(plain.OnWndMsg(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header), nullptr));
}

} // namespace
} // namespace tv
