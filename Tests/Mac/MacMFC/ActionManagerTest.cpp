/*
 * Tests how command entries, actions, state requests and menus route a command to the object that
 * should run it. The first tests work on single actions and CCmdUI objects without a main window;
 * the routing test uses live documents. The rest build a fresh action manager around a test main
 * window, because the manager takes its window and its registrations at the moment it is made.
 * Commands run in that part are recorded in the file-wide g_shell, which SetUp clears, so ids and
 * registration have to be in place before the first call to Instance. Menu dumps are then compared
 * as text, partly against a fixture listing.
 */
#include "Mac/MacMFC/ActionManager.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Document/MultiDocTemplate.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/MDIChildWnd.h"
#include "Mac/MacMFC/MDIFrameWnd.h"
#include "Mac/MacMFC/MainFrameServices.h"
#include "Mac/MacMFC/Menu.h"
#include "Mac/MacMFC/RecentFileList.h"
#include "Mac/MacMFC/View.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/WinApp.h"
#include "Document/DocumentTestSupport.h"
#include "Resources/MenuTemplates.h"
#include "../../TestData.h"
#include "../../TestWinApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QShortcut>
#include <QTest>
#include <QTranslator>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tv {
namespace {

// Makes an entry that accepts any object, even null, and appends nTag to calls when run. The
// vector is held by reference, so it must outlive each action the entry is put into.
TVQtCommandEntry Entry(int nKind, int nTag, std::vector<int>& calls)
{
    TVQtCommandEntry entry;
    entry.nKind = nKind;
    entry.isTarget = [](CObject*) { return true; };
    entry.handler = [nTag, &calls](CObject*) { calls.push_back(nTag); };
    entry.updateHandler = &TVQtActionManager::CommandUpdateFallback;
    return entry;
}

// Five entries go in as application 1, document 2, document 3, view 4, application 5. Kind decides
// first, giving view, document, application; within a kind the newer one leads, so 3 comes before
// 2 and 5 before 1.
TEST(TVQtAction, EntriesStayOrderedByKindWithTheLastRegisteredFirst)
{
    std::vector<int> calls;
    TVQtAction action(nullptr, 1);
    action.InsertEntry(Entry(kTargetApplication, 1, calls));
    action.InsertEntry(Entry(kTargetDocument, 2, calls));
    action.InsertEntry(Entry(kTargetDocument, 3, calls));
    action.InsertEntry(Entry(kTargetView, 4, calls));
    action.InsertEntry(Entry(kTargetApplication, 5, calls));
    std::vector<int> order;
    for (const TVQtCommandEntry& entry : action.GetEntries()) {
        // The handler ignores its argument, so null will do, and the tag it has just appended
        // tells which entry stands at this place.
        entry.handler(nullptr);
        order.push_back(calls.back());
    }
    EXPECT_EQ(order, (std::vector<int>{4, 3, 2, 5, 1}));
}

// An entry counts only if its kind has an object at present and isTarget accepts that object; the
// action's enabled state follows the same search as the run.
TEST(TVQtAction, OnlyTheFirstEntryWithATargetRuns)
{
    // A main window left behind by another test could supply a view or document and make the
    // document entry below run.
    ASSERT_EQ(AfxGetMainWnd(), nullptr);
    std::vector<int> calls;
    TVQtAction action(nullptr, 1);
    // Without a main window there is no view or document to run on.
    action.InsertEntry(Entry(kTargetDocument, 1, calls));
    // The application object exists, but this entry turns it down, so the action ends up with two
    // entries and no target.
    TVQtCommandEntry refused = Entry(kTargetApplication, 2, calls);
    refused.isTarget = [](CObject*) { return false; };
    action.InsertEntry(refused);
    action.Execute();
    action.UpdateCommandUI();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(action.isEnabled());

    // Being newer, this entry stands ahead of the refusing one of the same kind. The document
    // entry before both still finds no object, so 3 is the only tag recorded.
    action.InsertEntry(Entry(kTargetApplication, 3, calls));
    action.UpdateCommandUI();
    EXPECT_TRUE(action.isEnabled());
    action.trigger();
    EXPECT_EQ(calls, std::vector<int>{3});
}

// A command string is split at its first line feed into prompt and tool tip. Without a line feed
// the whole string serves as both, as for 57616; a second line feed stays in the tool tip, as for
// 370.
TEST(TVQtAction, ToolTipsAndPromptsComeFromTheCommandString)
{
    const struct {
        int nID;
        const char* prompt;
        const char* toolTip;
    } cases[] = {
        {57601, "Open an existing document", "Open"},
        {57616, "Open this document", "Open this document"},   // no line feed
        {370, "Settings", "MIDIView\n0"},                      // only the first line feed splits
        {1, "", ""},                                           // no string
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nID);
        const CommandStrings strings = GetCommandStrings(c.nID);
        EXPECT_STREQ(strings.strPrompt, c.prompt);
        EXPECT_STREQ(strings.strToolTip, c.toolTip);
        TVQtAction action(nullptr, c.nID);
        // A QAction without a tool tip of its own may answer one derived from its text, so the
        // empty case is not compared.
        if (*c.toolTip != '\0') {
            EXPECT_EQ(action.toolTip(), QString::fromUtf8(c.toolTip));
        }
    }
    // An action made without an id answers -1, which is also what the callback item shows in the
    // menu dump further down.
    TVQtAction separator(nullptr);
    EXPECT_EQ(separator.GetID(), -1);
}

// Counts the routed update and command requests.
class CRoutingProbe : public CCmdTarget {
public:
    // Answers update requests for m_nUpdatedID by disabling the item, and claims commands for
    // m_nHandledID. Every code is recorded first, so a test sees requests that were declined too.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        m_codes.push_back(nCode);
        if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI) && nID == m_nUpdatedID) {
            static_cast<CCmdUI*>(pExtra)->Enable(FALSE);
            return TRUE;
        }
        // The command is claimed only when pHandlerInfo is given, which marks a question about a
        // handler as opposed to a request to run it. DoUpdate must therefore pass one, or id 100
        // would come out disabled.
        return nCode == static_cast<int>(CN_COMMAND) && nID == m_nHandledID && pHandlerInfo != nullptr;
    }

    UINT m_nHandledID = 100;
    UINT m_nUpdatedID = 200;
    // Codes in the order they arrived; an empty list means that nothing was routed.
    std::vector<int> m_codes;
};

// DoUpdate first sends the update request. Only if that is declined and bDisableIfNoHandler is set
// does it ask for a command handler, and it disables the item when there is none.
TEST(CCmdUI, DoUpdateRoutesUpdatesAndAsksForAHandler)
{
    const int kUpdate = static_cast<int>(CN_UPDATE_COMMAND_UI);
    const int kCommand = static_cast<int>(CN_COMMAND);
    // The ids 0xFFFF and 0x1FFFF have the same low sixteen bits, and both are treated like the
    // separator id 0: the result is TRUE and the target is not asked.
    const struct {
        int nID;
        BOOL bDisableIfNoHandler;
        BOOL bResult;
        BOOL bEnabled;
        std::vector<int> codes;
    } cases[] = {
        {0, TRUE, TRUE, TRUE, {}},          // separators are not routed
        {0xFFFF, TRUE, TRUE, TRUE, {}},
        {0x1FFFF, TRUE, TRUE, TRUE, {}},
        {100, TRUE, FALSE, TRUE, {kUpdate, kCommand}},   // a handler and no update
        {101, TRUE, FALSE, FALSE, {kUpdate, kCommand}},  // neither
        {101, FALSE, FALSE, TRUE, {kUpdate}},
        {200, TRUE, TRUE, FALSE, {kUpdate}},             // the update decides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nID);
        // A new probe and a new command UI for each case, since both keep state: the recorded
        // codes and the enabled flag.
        CRoutingProbe target;
        CTestCmdUI cmdUI;
        cmdUI.m_nID = c.nID;
        // The result tells whether an update was handled, not whether the item is enabled: id 100
        // gives FALSE and stays enabled, id 200 gives TRUE and is disabled.
        EXPECT_EQ(cmdUI.DoUpdate(&target, c.bDisableIfNoHandler), c.bResult);
        EXPECT_EQ(cmdUI.m_bEnabled, c.bEnabled);
        EXPECT_EQ(target.m_codes, c.codes);
    }
}

// With m_pAction set, each setter writes straight through to the QAction.
TEST(CCmdUI, TheActionTakesStateChecksAndText)
{
    QAction action;
    CCmdUI cmdUI;
    cmdUI.m_pAction = &action;
    cmdUI.Enable(FALSE);
    EXPECT_FALSE(action.isEnabled());
    EXPECT_TRUE(cmdUI.m_bEnableChanged);
    // The action starts out not checkable, and a QAction shows a check only when it is checkable,
    // so SetCheck has to turn that on as well.
    cmdUI.SetCheck(1);
    EXPECT_TRUE(action.isCheckable());
    EXPECT_TRUE(action.isChecked());
    // SetRadio works on the same checked state as SetCheck, so it clears the check set above.
    cmdUI.SetRadio(FALSE);
    EXPECT_FALSE(action.isChecked());
    cmdUI.SetText("&Play");
    EXPECT_EQ(action.text(), "&Play");
}

// Routing through live objects: an open test document gives a view, a
// document and a child frame in the MDI area of the test main frame.
class ActionRouting : public DocumentTest {};

// Runs every set of registrations twice, with a document open and without, and expects the kind
// order to choose the handler whatever the order of registration.
TEST_F(ActionRouting, TheFirstLiveTargetInKindOrderRunsTheCommand)
{
    // The argument is a null pointer used only for its static type. The predicate returned tests
    // with dynamic_cast, which gives null for a null object, so a missing object is refused as
    // well.
    auto accepts = [](auto* pSample) {
        using T = std::remove_pointer_t<decltype(pSample)>;
        return [](CObject* pObject) { return dynamic_cast<T*>(pObject) != nullptr; };
    };
    // The entries "child" and "any frame" share a kind but not a class. With no document the
    // object offered for that kind is the main frame, which is a CFrameWnd but no CMDIChildWnd, so
    // only "any frame" accepts it.
    const std::map<std::string, std::pair<int, std::function<bool(CObject*)>>> registrations = {
        {"view", {kTargetView, accepts(static_cast<CView*>(nullptr))}},
        {"document", {kTargetDocument, accepts(static_cast<CDocument*>(nullptr))}},
        {"child", {kTargetChildFrame, accepts(static_cast<CMDIChildWnd*>(nullptr))}},
        {"any frame", {kTargetChildFrame, accepts(static_cast<CFrameWnd*>(nullptr))}},
        {"main", {kTargetMainFrame, accepts(static_cast<CMDIFrameWnd*>(nullptr))}},
        {"app", {kTargetApplication, accepts(static_cast<CWinApp*>(nullptr))}},
    };
    // For example, "document", "main", "app" runs the document handler while a document is open
    // and falls to the main frame once it is closed. The pair "view", "document" then has nobody
    // left, which is written as an empty name.
    const struct {
        std::vector<std::string> registered;
        const char* withDocument;      // the handler that runs; "" none
        const char* withoutDocument;
    } cases[] = {
        {{"app", "view"}, "view", "app"},
        {{"main", "document"}, "document", "main"},
        {{"app", "child"}, "child", "app"},
        // With no document window the active frame is the main frame.
        {{"app", "any frame"}, "any frame", "any frame"},
        {{"view", "document"}, "view", ""},
        {{"document", "main", "app"}, "document", "main"},
    };
    CMultiDocTemplate* pTemplate = AddZuzTemplate();
    // The pass with a document comes first and closes it at its end, so that the second pass
    // starts without any.
    for (bool bWithDocument : {true, false}) {
        CDocument* pDoc = bWithDocument ? pTemplate->OpenDocumentFile(nullptr) : nullptr;
        ASSERT_EQ(pDoc != nullptr, bWithDocument);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(bWithDocument ? "document: " : "none: ") + c.registered.front() + "+"
                         + c.registered.back());
            std::string ran;
            TVQtAction action(nullptr, 7);
            for (const std::string& name : c.registered) {
                TVQtCommandEntry entry;
                entry.nKind = registrations.at(name).first;
                entry.isTarget = registrations.at(name).second;
                // The name is captured by value because the loop variable changes; ran is captured
                // by reference and must outlive the action, so it is declared before it.
                entry.handler = [&ran, name](CObject*) { ran = name; };
                entry.updateHandler = &TVQtActionManager::CommandUpdateFallback;
                action.InsertEntry(entry);
            }
            action.trigger();
            const std::string expected = bWithDocument ? c.withDocument : c.withoutDocument;
            EXPECT_EQ(ran, expected);
            action.UpdateCommandUI();
            // The fallback update enables the action exactly when some entry would run, so an
            // empty expected name means disabled.
            EXPECT_EQ(action.isEnabled(), !expected.empty());
        }
        if (pDoc != nullptr) {
            // The view, the document and the child frame all have to be gone before the second
            // pass, or they would still be found as targets.
            pDoc->OnCloseDocument();
            FlushDeletions();
        }
    }
}

// What the test's higher-layer registrations record.
struct ShellRecord {
    // Ids of the shell commands that ran, in the order they ran.
    std::vector<int> commands;
    std::vector<int> ids;   // registered by RegisterShellCommands
};
// File-wide because RegisterShellCommands is a plain function that receives only the manager and
// has no other way to reach a test's data.
ShellRecord g_shell;

// A class above the framework: it registers in the application's slot, after
// CWinApp, so it wins the commands both register.
void RegisterShellCommands(TVQtActionManager& manager)
{
    // The ids are read once, while the manager registers its classes; changing g_shell.ids later
    // adds no commands.
    for (int nID : g_shell.ids)
        manager.RegisterCommand<CWinApp>(kTargetApplication, nID,
                                         [nID](CWinApp*) { g_shell.commands.push_back(nID); });
}

// The main window the program's main frame stands for: a QMainWindow with
// the services the command and menu layer asks of it.
class CTestMainWindow : public CMDIFrameWnd, public IMainFrameServices {
public:
    // m_hWnd has to hold the window before AttachWidget is called, as the call itself takes no
    // argument.
    CTestMainWindow()
        : m_pWindow(std::make_unique<QMainWindow>())
    {
        m_pWindow->resize(640, 480);
        m_hWnd = m_pWindow.get();
        AttachWidget();
    }
    // Detach runs in the destructor's body, while m_pWindow still exists; the members are
    // destroyed only afterwards.
    ~CTestMainWindow() override { Detach(); }

    void ShowCommandPrompt(int nID) override { m_prompts.push_back(nID); }
    // 0 stands for the idle text.
    void ShowIdlePrompt() override { m_prompts.push_back(0); }
    void ShowStatusText(const CString&) override {}
    // Builds the menus of an id at the first request and hands out the same ones from then on. The
    // frame keeps ownership, so the pointers returned are good only as long as it lives.
    std::vector<CMenu*> GetMenus(int nMenuId) override
    {
        std::vector<std::unique_ptr<CMenu>>& menus = m_menus[nMenuId];
        if (menus.empty())
            menus = GetMainMenuTemplate(nMenuId);
        std::vector<CMenu*> result;
        for (const auto& pMenu : menus)
            result.push_back(pMenu.get());
        return result;
    }

    // Declared before m_menus, so it is destroyed after the menus, which are owned here and not by
    // the window.
    std::unique_ptr<QMainWindow> m_pWindow;
    std::map<int, std::vector<std::unique_ptr<CMenu>>> m_menus;
    // Prompts in the order they were asked for, a command id or 0 for the idle text.
    std::vector<int> m_prompts;
};

// A fresh manager made with a shown, active main window, as at start-up; the
// ids in g_shell.ids are registered by the higher-layer class.
class MainWindowTest : public ::testing::Test {
protected:
    // The order matters: the old manager goes first, then the frame becomes the main window, and
    // the registration is set before MakeManager creates the new manager.
    void SetUp() override
    {
        // A manager left by an earlier test belongs to no main window.
        delete TVQtActionManager::Instance();
        m_pFrame = std::make_unique<CTestMainWindow>();
        AfxGetModuleState()->m_pMainWnd = m_pFrame.get();
        g_shell = {};
        TVQtActionManager::SetRegistration(kRegisterTonvia4App, &RegisterShellCommands);
    }
    // The registration is withdrawn so that managers made by later tests do not call it. The main
    // window pointer is cleared before the frame is destroyed, so it never points to a dead one; a
    // test that has already reset the frame passes through here unharmed.
    void TearDown() override
    {
        TVQtActionManager::SetRegistration(kRegisterTonvia4App, nullptr);
        AfxGetModuleState()->m_pMainWnd = nullptr;
        m_pFrame.reset();
    }

    // Sets the ids before the first call to Instance, which creates the manager and runs the
    // registrations. The check confirms that the manager took the window of this test's frame.
    TVQtActionManager* MakeManager(std::vector<int> ids)
    {
        g_shell.ids = std::move(ids);
        TVQtActionManager* pManager = TVQtActionManager::Instance();
        EXPECT_EQ(pManager->GetMainWindow(), m_pFrame->m_pWindow.get());
        return pManager;
    }
    // Qt matches window shortcuts only in the active window, so tests that press keys call this
    // first.
    void ShowAndActivate()
    {
        m_pFrame->m_pWindow->show();
        QApplication::setActiveWindow(m_pFrame->m_pWindow.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame->m_pWindow.get()));
    }

    std::unique_ptr<CTestMainWindow> m_pFrame;
};

// Follows one manager from registration to its end with the main window.
TEST_F(MainWindowTest, ClassesRegisterInTheirOrderAndTheLaterWinsWithinAKind)
{
    TVQtActionManager* pManager = MakeManager({static_cast<int>(ID_APP_EXIT), 41000});
    // The application's exit and the frame's control-bar toggle come from the
    // framework; the shell's exit handler precedes CWinApp's.
    TVQtAction* pExit = pManager->FindAction(static_cast<int>(ID_APP_EXIT));
    ASSERT_NE(pExit, nullptr);
    // One entry is CWinApp's and the other the shell's. They share the application kind, and the
    // later one, the shell's, leads, so triggering the action only records the id and does not
    // quit.
    EXPECT_EQ(pExit->GetEntries().size(), 2u);
    pExit->trigger();
    EXPECT_EQ(g_shell.commands, std::vector<int>{static_cast<int>(ID_APP_EXIT)});

    TVQtAction* pToggle = pManager->FindAction(static_cast<int>(ID_VIEW_CONTROL_BAR_TOGGLE));
    ASSERT_NE(pToggle, nullptr);
    // UpdateAllActions only asks for new states; the flush sets them now, so they can be read
    // without running the event loop.
    pManager->UpdateAllActions();
    pManager->FlushActionUpdates();
    EXPECT_TRUE(pToggle->isEnabled());
    // No document window: the document commands are disabled.
    EXPECT_FALSE(pManager->FindAction(ID_FILE_SAVE)->isEnabled());

    // The actions are the main window's and go with it.
    EXPECT_TRUE(m_pFrame->m_pWindow->actions().contains(pExit));
    // A QPointer becomes null when its object is destroyed, which shows that the window takes both
    // the manager and its actions with it.
    QPointer<TVQtActionManager> pWatched(pManager);
    QPointer<TVQtAction> pWatchedAction(pExit);
    // Cleared ahead of the frame, in the same order as TearDown does it.
    AfxGetModuleState()->m_pMainWnd = nullptr;
    m_pFrame.reset();
    EXPECT_TRUE(pWatched.isNull());
    EXPECT_TRUE(pWatchedAction.isNull());
}

// Prompts follow hovering and choosing at once, whereas posted commands wait for the event loop.
TEST_F(MainWindowTest, HoveringShowsThePromptAndPostedCommandsRunLater)
{
    const int nID = 41001;
    TVQtActionManager* pManager = MakeManager({nID});
    TVQtAction* pAction = pManager->FindAction(nID);
    ASSERT_NE(pAction, nullptr);
    pAction->hover();
    EXPECT_EQ(m_pFrame->m_prompts, std::vector<int>{nID});
    // Once chosen, the command's prompt gives way to the idle text.
    pAction->trigger();
    EXPECT_EQ(m_pFrame->m_prompts, (std::vector<int>{nID, 0}));
    ASSERT_EQ(g_shell.commands, std::vector<int>{nID});
    g_shell.commands.clear();

    // Both ways of posting, directly and as a WM_COMMAND message without a window, end in the same
    // action, so the id appears twice after the events are processed and not before.
    pManager->PostCommand(nID);
    EXPECT_EQ(PostMessageA(nullptr, WM_COMMAND, static_cast<WPARAM>(nID), 0), 1);
    pManager->PostCommand(41002);   // no action: nothing is posted
    EXPECT_TRUE(g_shell.commands.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(g_shell.commands, (std::vector<int>{nID, nID}));

    // A disabled command is dropped, as from a menu; the refresh that
    // follows a run would enable it again.
    pManager->FlushActionUpdates();
    pAction->setEnabled(false);
    pManager->PostCommand(nID);
    QCoreApplication::processEvents();
    // Still the two runs from above: the action's state is looked at when the posted command is
    // delivered.
    EXPECT_EQ(g_shell.commands.size(), 2u);
}

// Counts calls of one update handler to show when asks are gathered, carried out or dropped.
TEST_F(MainWindowTest, StateAsksAreSetOnceOnTheEventLoopsNextTurnOrAtAFlush)
{
    const int nID = 41003;
    TVQtActionManager* pManager = MakeManager({});
    int nUpdates = 0;
    bool bEnable = false;
    pManager->RegisterCommand<CWinApp>(
        kTargetApplication, nID, [](CWinApp*) {},
        [&](CWinApp*, CCmdUI* pCmdUI) {
            ++nUpdates;
            pCmdUI->Enable(bEnable);
        });
    TVQtAction* pAction = pManager->FindAction(nID);
    ASSERT_NE(pAction, nullptr);
    // Uses up the asks made while the manager was being set up, so the count below starts from a
    // quiet state.
    QCoreApplication::processEvents();
    nUpdates = 0;

    // Many asks in one turn: one update, on the next turn.
    for (int i = 0; i < 3; ++i)
        pManager->UpdateAllActions();
    EXPECT_EQ(nUpdates, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(nUpdates, 1);
    EXPECT_FALSE(pAction->isEnabled());

    // A flush sets the asked-for states at once, and the turn adds nothing.
    bEnable = true;
    // No ask is open here, the last having been served by the event loop, so the flush leaves the
    // count at 1 although bEnable has changed.
    pManager->FlushActionUpdates();
    EXPECT_EQ(nUpdates, 1);
    pManager->UpdateAllActions();
    pManager->FlushActionUpdates();
    EXPECT_EQ(nUpdates, 2);
    EXPECT_TRUE(pAction->isEnabled());
    // The flush has already served the ask, so this turn finds nothing to do and the count stays
    // at 2.
    QCoreApplication::processEvents();
    EXPECT_EQ(nUpdates, 2);

    // A run command asks for the states after it.
    pAction->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(nUpdates, 3);

    // While updates are off an ask, and one made before, do nothing.
    pManager->UpdateAllActions();
    // An ask whose turn comes while updates are off is lost, not put off: turning them on again
    // and running the loop leaves the count at 3, and only a new ask brings it to 4.
    pManager->m_bUpdatesEnabled = FALSE;
    pManager->UpdateAllActions();
    QCoreApplication::processEvents();
    pManager->m_bUpdatesEnabled = TRUE;
    QCoreApplication::processEvents();
    EXPECT_EQ(nUpdates, 3);
    pManager->UpdateAllActions();
    QCoreApplication::processEvents();
    EXPECT_EQ(nUpdates, 4);
}

// Presses each default key in the active window and expects exactly the one command it stands for.
TEST_F(MainWindowTest, DefaultShortcutsReachTheirCommandsThroughTheKeys)
{
    TVQtActionManager* pManager = MakeManager({57643, 57632, 16401, 16400, 16423, 16420, 64761});
    ShowAndActivate();
    QWidget* pWindow = m_pFrame->m_pWindow.get();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int nID;
    } cases[] = {
        {Qt::Key_Z, Qt::ControlModifier, 57643},     {Qt::Key_Backspace, Qt::AltModifier, 57643},
        {Qt::Key_Delete, Qt::NoModifier, 57632},     {Qt::Key_Backspace, Qt::NoModifier, 57632},
        {Qt::Key_1, Qt::NoModifier, 16401},          {Qt::Key_9, Qt::NoModifier, 16400},
        {Qt::Key_1, Qt::ShiftModifier, 16423},       {Qt::Key_1, Qt::ControlModifier, 16420},
        {Qt::Key_F12, Qt::NoModifier, 64761},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nID);
        // Cleared for each key, so that the comparison also fails if one key press runs a command
        // twice or runs two commands.
        g_shell.commands.clear();
        QTest::keyClick(pWindow, c.key, c.modifiers);
        EXPECT_EQ(g_shell.commands, std::vector<int>{c.nID});
    }
    // Only the registered window rows made shortcuts.
    EXPECT_EQ(pWindow->findChildren<QShortcut*>().size(), 5);
    EXPECT_EQ(pManager->FindAction(57632)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}));
}

// Moves the exit shortcut, as a translation catalogue may.
class MovingTranslator : public QTranslator {
public:
    // Translates the one text and returns a null string for all others, which makes Qt go on to
    // its other translators or to the source text.
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (QByteArray(context) == "QObject" && QByteArray(sourceText) == "Ctrl+Q")
            return QStringLiteral("Ctrl+W");
        return {};
    }
    // With no catalogue loaded the base class would call itself empty, and installTranslator
    // reports failure for an empty translator.
    bool isEmpty() const override { return false; }
};

// The translator is installed only while the manager is being made. The shortcut keeps the moved
// key after its removal, so the key text is translated once, at creation.
TEST_F(MainWindowTest, KeyTextsAreTranslatedBeforeTheyAreParsed)
{
    MovingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    TVQtActionManager* pManager = MakeManager({});
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(pManager->FindAction(static_cast<int>(ID_APP_EXIT))->shortcut(), QKeySequence("Ctrl+W"));
}

// One line per item, as in the listing fixture.
void DumpMenu(const QMenu& menu, int nLevel, std::string& out)
{
    const std::string indent(static_cast<size_t>(nLevel) * 2, ' ');
    for (QAction* pAction : menu.actions()) {
        QString text = pAction->isSeparator() ? QString() : pAction->text();
        // A tab separates an item's text from its key; it is written as a backslash and a t, so
        // that each item stays readable on one line of the listing.
        text.replace('\t', "\\t");
        if (pAction->isSeparator()) {
            out += indent + "---\n";
        } else if (pAction->menu() != nullptr) {
            out += indent + "popup \"" + text.toStdString() + "\"\n";
            DumpMenu(*pAction->menu(), nLevel + 1, out);
        } else if (auto* pCommand = dynamic_cast<TVQtAction*>(pAction)) {
            out += indent + "\"" + text.toStdString() + "\" " + std::to_string(pCommand->GetID()) + "\n";
        } else {
            // A plain QAction stands for a command without a registered action and should be
            // disabled. An enabled one is written as a question mark, so it cannot pass for a
            // greyed item.
            out += indent + "\"" + text.toStdString() + "\" " + (pAction->isEnabled() ? "?" : "greyed") + "\n";
        }
    }
}

// Writes a template in the form DumpMenu uses, but from the data alone, without building a menu.
// Only the top level says "menu". A command must hold an id here, since std::get throws if the
// item holds a callback.
void DumpTemplate(const CMenuTemplateItem& item, int nLevel, std::string& out)
{
    const std::string indent(static_cast<size_t>(nLevel) * 2, ' ');
    QString text = item.text;
    text.replace('\t', "\\t");
    switch (item.type) {
    case CMenuTemplateItem::kSeparator:
        out += indent + "---\n";
        break;
    case CMenuTemplateItem::kPopup:
        out += indent + (nLevel == 0 ? "menu \"" : "popup \"") + text.toStdString() + "\"\n";
        for (const CMenuTemplateItem& child : item.children)
            DumpTemplate(child, nLevel + 1, out);
        break;
    default:
        out += indent + "\"" + text.toStdString() + "\" " + std::to_string(std::get<UINT>(item.action)) + "\n";
        break;
    }
}

// Writes the titles at the outermost level and the items of each menu one level in, which matches
// what DumpTemplate gives for a popup at level 0.
std::string DumpBar(const std::vector<std::unique_ptr<CMenu>>& menus)
{
    std::string out;
    for (const auto& pMenu : menus) {
        out += "menu \"" + pMenu->title().toStdString() + "\"\n";
        DumpMenu(*pMenu, 1, out);
    }
    return out;
}

// Builds every menu the fixture names and compares the whole text, so a missing item, a changed
// order or a different id all fail.
TEST_F(MainWindowTest, MenuBarsAndContextMenusHoldEveryItemOfTheTables)
{
    QFile file(TestDataPath("menus/menus.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString listing = QString::fromUtf8(file.readAll());
    // Every command id of the listing gets an action, so no item is a
    // greyed stand-in.
    std::set<int> ids;
    // An item line starts with a quote and ends in its id: a line such as "&Open..." 57601 gives
    // 57601. Popup and separator lines start otherwise and are passed over; the set joins commands
    // that occur in several menus.
    for (const QString& line : listing.split('\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith('"'))
            ids.insert(trimmed.section(' ', -1).toInt());
    }
    MakeManager(std::vector<int>(ids.begin(), ids.end()));

    // The sections in the listing's order; shared actions take the text of
    // the bar built last, so each bar is read as soon as it is built.
    std::string dump;
    // Each section starts with a header of kind and menu id, and splitting takes off the mark in
    // front of it, which is put back below. Because of this split, no item text in the fixture may
    // contain that mark.
    for (const QString& section : listing.split("# ", Qt::SkipEmptyParts)) {
        const QStringList header = section.section('\n', 0, 0).split(' ');
        const int nMenuId = header.value(1).toInt();
        dump += "# " + header.join(' ').toStdString() + "\n";
        if (header.value(0) == "bar") {
            dump += DumpBar(GetMainMenuTemplate(nMenuId));
        } else {
            const MenuTemplateLookup lookup = GetContextMenuTemplate(nMenuId);
            EXPECT_TRUE(lookup.found) << nMenuId;
            DumpTemplate(lookup.item, 0, dump);
        }
    }
    EXPECT_EQ(dump, listing.toStdString());
}

// Two builds of a bar give separate CMenu objects, yet a registered command is the same action in
// each of them.
TEST_F(MainWindowTest, MenuBarsAreNewMenusEachTimeAndShareTheirActions)
{
    MakeManager({32871, 57664});
    for (int nMenuId : {0, 131})
        EXPECT_TRUE(GetMainMenuTemplate(nMenuId).empty()) << nMenuId;
    const std::vector<std::unique_ptr<CMenu>> score = GetMainMenuTemplate(129);
    const std::vector<std::unique_ptr<CMenu>> again = GetMainMenuTemplate(129);
    ASSERT_EQ(score.size(), 6u);
    EXPECT_NE(score[0].get(), again[0].get());
    EXPECT_EQ(DumpBar(score), DumpBar(again));
    // An unregistered command keeps its place and text, greyed.
    EXPECT_EQ(score[0]->actions()[1]->text(), "&Open...");
    EXPECT_FALSE(score[0]->actions()[1]->isEnabled());
    EXPECT_EQ(dynamic_cast<TVQtAction*>(score[0]->actions()[1]), nullptr);

    QAction* pRewind = CMenu::FindMenuAction(score[3].get(), 32871, MF_BYCOMMAND);
    ASSERT_NE(pRewind, nullptr);
    EXPECT_EQ(pRewind->text(), "Rewind\t,");
    // Building this bar writes its own text into the shared action, so the text seen through the
    // score menus changes as well; the order of the checks around this line matters.
    const std::vector<std::unique_ptr<CMenu>> midi = GetMainMenuTemplate(20753);
    EXPECT_EQ(pRewind->text(), "&Rewind\t,");
    EXPECT_EQ(CMenu::FindMenuAction(midi[4].get(), 32871, MF_BYCOMMAND), pRewind);

    const QString about = QObject::tr("&About ") + "Tonvia 64 ...";
    EXPECT_EQ(CMenu::FindMenuAction(score[5].get(), 57664, MF_BYCOMMAND)->text(), about);
}

// A lookup returns a copy, so emptying and renaming it here must not show in the next one.
TEST(MenuTemplates, ContextTemplatesAreIndependentCopiesWithFixedTexts)
{
    MenuTemplateLookup zoom = GetContextMenuTemplate(63577);
    ASSERT_TRUE(zoom.found);
    ASSERT_EQ(zoom.item.children.size(), 16u);
    zoom.item.children.clear();
    zoom.item.text = "changed";

    // Texts stay as the first build made them, whatever is installed later.
    MovingTranslator translator;
    // Installed only after the first lookup has made the templates, to show that a later
    // translator does not reach their texts.
    QCoreApplication::installTranslator(&translator);
    const MenuTemplateLookup again = GetContextMenuTemplate(63577);
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(again.item.text, "&Zoom");
    ASSERT_EQ(again.item.children.size(), 16u);
    EXPECT_EQ(again.item.children.back().text, "Fit page height");
    EXPECT_EQ(std::get<UINT>(again.item.children.back().action), 40285u);

    // None of these ids is a context menu; 128, for one, is a menu bar. A failed lookup still
    // returns an item, a command with id 0 and no text, so callers have to look at found.
    for (int nMenuId : {0, 128, 64755}) {
        SCOPED_TRACE(nMenuId);
        const MenuTemplateLookup missing = GetContextMenuTemplate(nMenuId);
        EXPECT_FALSE(missing.found);
        EXPECT_EQ(missing.item.type, CMenuTemplateItem::kCommand);
        EXPECT_EQ(std::get<UINT>(missing.item.action), 0u);
        EXPECT_TRUE(missing.item.text.isEmpty());
        EXPECT_TRUE(missing.item.children.empty());
    }

    const MenuTemplateLookup palettes = GetContextMenuTemplate(63576);
    ASSERT_TRUE(palettes.found);
    const QString barlines = palettes.item.children.at(3).text;
    EXPECT_EQ(barlines, "&Barlines && Repeats\tF5");
    // The doubled ampersand stands for a literal one, so the single one before the B decides the
    // mnemonic. The part after the tab is the key text.
    EXPECT_EQ(QKeySequence::mnemonic(barlines), QKeySequence(Qt::ALT | Qt::Key_B));
    EXPECT_EQ(barlines.section('\t', 1), "F5");
}

// Builds one menu from a hand-made template that holds each kind of item, then works on it by id
// and by position.
TEST_F(MainWindowTest, TemplatesBuildIntoMenusWithWin32ItemOperations)
{
    MakeManager({41010, 41011, 288});
    int nCallbacks = 0;
    CMenuTemplateItem root{CMenuTemplateItem::kPopup, UINT(0), "Root", {}};
    // Eight children give seven items, because the unknown type 7 is skipped. A popup with a
    // nonzero id is taken from the template of that id: 380 brings its own title and items, while
    // 1 has no template and leaves an empty popup. With id 0 the children given here are used.
    root.children = {
        {CMenuTemplateItem::kCommand, UINT(41010), "&First", {}},
        {CMenuTemplateItem::kSeparator, UINT(0), {}, {}},
        {CMenuTemplateItem::kCommand, UINT(41999), "Unregistered", {}},
        {CMenuTemplateItem::kCommand, std::function<void()>([&nCallbacks] { ++nCallbacks; }), "Call", {}},
        {7, UINT(41011), "skipped", {}},
        {CMenuTemplateItem::kPopup, UINT(1), "no such template", {}},
        {CMenuTemplateItem::kPopup, UINT(380), "ignored title", {}},
        {CMenuTemplateItem::kPopup, UINT(0), "Own", {{CMenuTemplateItem::kCommand, UINT(41011), "Second", {}}}},
    };
    CMenu menu;
    // The root has to be a popup; a command item is refused and the menu stays empty for the next
    // call.
    EXPECT_FALSE(CMenu::BuildFromTemplate(&menu, root.children[0]));
    ASSERT_TRUE(CMenu::BuildFromTemplate(&menu, root));
    EXPECT_EQ(menu.title(), "Root");
    std::string dump;
    DumpMenu(menu, 0, dump);
    EXPECT_EQ(dump, "\"&First\" 41010\n---\n\"Unregistered\" greyed\n\"Call\" -1\npopup \"\"\n"
                    "popup \"Scan View Window\"\n  \"&Show\" 288\n  ---\n  \"&Image View\" greyed\n"
                    "  \"&Zuz View\" greyed\n  ---\n  \"Zoom &Normal\" greyed\n  \"Zoom &50%\" greyed\n"
                    "  \"Zoom &25%\" greyed\npopup \"Own\"\n  \"Second\" 41011\n");
    // Index 3 is the callback item, after the first command, the separator and the unregistered
    // command.
    menu.actions()[3]->trigger();
    EXPECT_EQ(nCallbacks, 1);

    const int nCount = CMenu::GetMenuItemCount(&menu);
    EXPECT_EQ(nCount, 7);
    for (int i = 0; i <= nCount; ++i)
        EXPECT_EQ(CMenu::GetMenuItemID(&menu, i), MENU_ITEM_NOT_FOUND) << i;

    // Check and enable answer the previous state, or the failure value.
    EXPECT_EQ(CMenu::CheckMenuItem(&menu, 41010, MF_CHECKED), 0u);
    EXPECT_TRUE(menu.actions()[0]->isChecked());
    EXPECT_EQ(CMenu::CheckMenuItem(&menu, 41010, MF_UNCHECKED), MF_CHECKED);
    EXPECT_FALSE(menu.actions()[0]->isChecked());
    EXPECT_EQ(CMenu::CheckMenuItem(&menu, 41999, MF_CHECKED), MENU_ITEM_NOT_FOUND);
    EXPECT_EQ(CMenu::EnableMenuItem(&menu, 0, MF_BYPOSITION | MF_GRAYED), 0u);
    EXPECT_FALSE(menu.actions()[0]->isEnabled());
    // The 3 is the previous state, MF_GRAYED together with MF_DISABLED, which are 1 and 2 in
    // Win32.
    EXPECT_EQ(CMenu::EnableMenuItem(&menu, 0, MF_BYPOSITION | MF_ENABLED), 3u);
    EXPECT_TRUE(menu.actions()[0]->isEnabled());
    // Positions count from 0, so nCount is one past the last item.
    EXPECT_EQ(CMenu::EnableMenuItem(&menu, nCount, MF_BYPOSITION), MENU_ITEM_NOT_FOUND);

    CString strText = "kept";
    // A failed search returns 0 and leaves the string as it was; a successful one returns the
    // length, 6 for "&First", with the ampersand counted.
    EXPECT_EQ(CMenu::GetMenuString(&menu, 41999, strText, MF_BYCOMMAND), 0);
    EXPECT_STREQ(strText, "kept");
    EXPECT_EQ(CMenu::GetMenuString(&menu, 41010, strText, MF_BYCOMMAND), 6);
    EXPECT_STREQ(strText, "&First");

    // Nothing can be inserted after the last item.
    EXPECT_FALSE(CMenu::InsertMenu(&menu, nCount, MF_BYPOSITION, 41011, "late"));
    EXPECT_EQ(CMenu::GetMenuItemCount(&menu), nCount);
    EXPECT_TRUE(CMenu::InsertMenu(&menu, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
    EXPECT_TRUE(menu.actions()[0]->isSeparator());
    EXPECT_TRUE(CMenu::RemoveMenu(&menu, 41010, MF_BYCOMMAND));
    EXPECT_FALSE(CMenu::RemoveMenu(&menu, 41010, MF_BYCOMMAND));
    // Seven items, plus the separator put in front, less the one command removed, make seven
    // again.
    EXPECT_EQ(CMenu::GetMenuItemCount(&menu), nCount);

    CMenu loaded;
    EXPECT_FALSE(loaded.LoadMenu(128));
    EXPECT_TRUE(loaded.LoadMenu(63577));
    EXPECT_EQ(CMenu::GetMenuItemCount(&loaded), 16);
    // The title goes to the front in an action class of its own, and that action's text stays
    // empty.
    CMenu::AddTitle(&loaded, "Zoom");
    EXPECT_EQ(loaded.actions().front()->text(), "");
    EXPECT_NE(dynamic_cast<TVQtContextMenuTitleAction*>(loaded.actions().front()), nullptr);
    // Made with new because DestroyMenu has the object deleted later. The second call still
    // reaches a living object and answers FALSE.
    auto* pDoomed = new CMenu;
    QPointer<CMenu> pWatched(pDoomed);
    EXPECT_TRUE(pDoomed->DestroyMenu());
    EXPECT_FALSE(pDoomed->DestroyMenu());
    // Deferred deletions are not carried out by an ordinary processEvents call outside an event
    // loop, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pWatched.isNull());
}

// The placeholder for recent files is replaced by one item for each file and comes back when the
// list is empty.
TEST_F(MainWindowTest, TheMenuBarShowsTheRecentFilesInPlaceOfTheirItem)
{
    TVQtActionManager* pManager = MakeManager({57600, 57601, 32899, 32863});
    CTestWinApp& app = *CTestWinApp::Get();
    // The application's own list is set aside and put back at the end, since the application
    // object is shared with other tests.
    auto pSaved = std::move(app.m_pRecentFileList);
    app.m_pRecentFileList = std::make_unique<CRecentFileList>(0, "Recent File List", "File%d", 4);
    ASSERT_TRUE(SetMainMenuBar(128));
    const QList<QAction*> bar = m_pFrame->m_pWindow->menuBar()->actions();
    ASSERT_EQ(bar.size(), 4);
    QMenu* pFile = bar[0]->menu();
    // Reads the actions anew at each call, because a refresh of the list changes which items the
    // menu holds.
    auto texts = [pFile] {
        std::vector<std::string> result;
        for (QAction* pAction : pFile->actions())
            result.push_back(pAction->text().toStdString());
        return result;
    };
    const std::vector<std::string> head = {"&New", "&Open...", "Task Window...", "", "&Scan Music",
                                           "&Recognize...", ""};

    // Where the command sits, its state request names the menu.
    TVQtAction* pRecent = pManager->FindAction(static_cast<int>(ID_FILE_MRU_FILE1));
    CCmdUI cmdUI;
    pRecent->MakeCmdUI(cmdUI);
    EXPECT_EQ(cmdUI.m_pMenu, pFile);
    // Seven items come before the placeholder, so its index is 7; with the separator and the quit
    // item after it the menu holds 10.
    EXPECT_EQ(cmdUI.m_nIndex, 7);
    EXPECT_EQ(cmdUI.m_nIndexMax, 10);

    const QString folder = QDir::tempPath();
    app.m_pRecentFileList->Add((folder + "/a.zuz").toUtf8());
    // The file added last is listed first, so b becomes number 1 and a number 2.
    app.m_pRecentFileList->Add((folder + "/b.zuz").toUtf8());
    pManager->UpdateAllActions();
    pManager->FlushActionUpdates();
    std::vector<std::string> expected = head;
    // Each pattern is a digit, a space and a file name: "1 /b.zuz" becomes "1 ", the folder and
    // "/b.zuz".
    for (const char* item : {"1 /b.zuz", "2 /a.zuz"})
        expected.push_back(item[0] + std::string(" ") + folder.toStdString() + (item + 2));
    expected.insert(expected.end(), {"", "Quit Tonvia 64"});
    EXPECT_EQ(texts(), expected);
    // Index 8 is the second file, an item that was added to the menu by the refresh.
    EXPECT_TRUE(pFile->actions()[8]->isEnabled());

    // Once the list is empty the item shows its own text, disabled.
    app.m_pRecentFileList->Remove(0);
    // Removing the first entry moves the second to index 0, so the same index empties the list.
    app.m_pRecentFileList->Remove(0);
    pManager->UpdateAllActions();
    pManager->FlushActionUpdates();
    expected = head;
    expected.insert(expected.end(), {"Recent ZUZ Files", "", "Quit Tonvia 64"});
    EXPECT_EQ(texts(), expected);
    EXPECT_FALSE(pFile->actions()[7]->isEnabled());
    app.m_pRecentFileList = std::move(pSaved);
}

} // namespace
} // namespace tv
