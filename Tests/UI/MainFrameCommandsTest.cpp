/*
 * Fires the main window's commands by id, as a menu or key would, and checks what the frame, the
 * documents and the widgets do in answer. Enabled and checked states are read after
 * UpdateFrameActions has refreshed them. The window, the application and the action manager are
 * shared by the tests, so each test puts back the modes, properties and hooks it changes and
 * leaves no document open. The fixture opens the sample score for most tests; the last two open
 * their own documents, one because it needs three scores, the other because its hooks must be in
 * place first.
 */
#include "../App/AppTestSupport.h"
#include "../Playback/StillEngineTick.h"
#include "../TestData.h"

#include "MIDI/Midi.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/MdiArea.h"
#include "Resources/ResourceIds.h"
#include "Score/Score.h"
#include "Score/View/Tonvia4View.h"
#include "Tonvia4Doc.h"
#include "UI/BlueTabBar.h"
#include "UI/DialogUndoRedo.h"
#include "UI/MainFrame.h"
#include "UI/MiniConsole.h"
#include "UI/ScrStrucModel.h"
#include "Score/Part.h"
#include "Score/SystemManager.h"
#include "Mac/MacMFC/QtDialog.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "Undo/OperationManager.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tv {
namespace {

// The manager looks actions up by int, hence the cast. Most callers use the result without a
// check, so the id must belong to a registered command.
TVQtAction* FrameAction(UINT nID)
{
    return TVQtActionManager::Instance()->FindAction(static_cast<int>(nID));
}

// Asks for an update of the actions and then flushes it, in this order, so that a state read right
// after the call is the current one.
void UpdateFrameActions()
{
    TVQtActionManager::Instance()->UpdateAllActions();
    TVQtActionManager::Instance()->FlushActionUpdates();
}

// The main window with the sample score open and active.
class MainFrameCommands : public ::testing::Test {
protected:
    // Documents left from elsewhere go first, so the sample score is the only one open. The cast
    // gives null if opening fails or makes another kind of document; a constructor cannot use
    // ASSERT, so the tests that need the document check it themselves.
    MainFrameCommands() : m_frame(apptest::MainWindow())
    {
        apptest::CloseAllDocuments();
        m_pDocument = dynamic_cast<CTonvia4Doc*>(
            apptest::PreparedApp().OpenDocumentFile(TestDataPath("zuz/score_v586.zuz").toUtf8().constData()));
        QCoreApplication::processEvents();
    }
    // Runs also when an ASSERT leaves the test early, so the score does not stay open for the next
    // test.
    ~MainFrameCommands() override { apptest::CloseAllDocuments(); }

    // Shared with the other tests, not owned: a mode or page set here stays set.
    CMainFrame& m_frame;
    // Null if the score did not open; not to be used once the documents are closed.
    CTonvia4Doc* m_pDocument = nullptr;
};

TEST_F(MainFrameCommands, TabbedViewFollowsItsPropertyAtTheNextUpdate)
{
    CTonvia4App& app = apptest::PreparedApp();
    const bool bBefore = app.GetBool(PROPERTY_TABBED_DOCUMENTS);
    // Triggers twice, to the opposite value and back, so the property ends as it began: from false
    // the expected values are true, then false.
    for (const bool bTabbed : {!bBefore, bBefore}) {
        SCOPED_TRACE(bTabbed);
        FrameAction(ID_TABBED_VIEW)->trigger();
        EXPECT_EQ(app.GetBool(PROPERTY_TABBED_DOCUMENTS), bTabbed);
        // The property must change with the trigger itself; the window area and the check mark
        // have to follow only after this update.
        UpdateFrameActions();
        EXPECT_EQ(IsTabbedView(m_frame.GetMdiArea()), bTabbed);
        EXPECT_EQ(FrameAction(ID_TABBED_VIEW)->isChecked(), bTabbed);
    }
}

// The tool-bar commands stay enabled and change nothing; the windows still
// to come are disabled; 34108 only in print preview.
TEST_F(MainFrameCommands, CommandsAreEnabledAsTheFrameAllows)
{
    ASSERT_NE(m_pDocument, nullptr);
    UpdateFrameActions();
    struct Case {
        UINT nID;
        bool bEnabled;
    };
    const Case cases[] = {
        {ID_TOGGLE_IMAGE_TOOLBAR, true}, {ID_TOGGLE_MAIN_TOOLBAR, true}, {ID_TOGGLE_TONVIA_TOOLBAR, true},
        {ID_TOGGLE_MIDI_TOOLBAR, true},  {ID_TASK_WINDOW, true},         {ID_MIDI_PANIC, true},
        {ID_ECHO, true},                 {ID_FOCUS_TOOL_SEARCH, true},   {ID_PLAYBACK_SETUP, false},
        {ID_VST_EDITOR, false},          {ID_JUKEBOX, false},            {ID_PRINT_PREVIEW_MODE, false},
    };
    // Kept both to show that the tool-bar commands leave the mode alone and to restore it at the
    // end.
    const int nMode = m_frame.GetCurrentMode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nID);
        TVQtAction* pAction = FrameAction(c.nID);
        ASSERT_NE(pAction, nullptr);
        EXPECT_EQ(pAction->isEnabled(), c.bEnabled);
    }
    for (const UINT nID : {ID_TOGGLE_IMAGE_TOOLBAR, ID_TOGGLE_MAIN_TOOLBAR, ID_TOGGLE_TONVIA_TOOLBAR, ID_TOGGLE_MIDI_TOOLBAR})
        FrameAction(nID)->trigger();
    EXPECT_EQ(m_frame.GetCurrentMode(), nMode);
    // The command the table expects to be disabled must become enabled by the change of mode
    // alone. The mode is put back afterwards because the frame is shared.
    m_frame.SelectMode(MODE_PRINT_PREVIEW, true);
    UpdateFrameActions();
    EXPECT_TRUE(FrameAction(ID_PRINT_PREVIEW_MODE)->isEnabled());
    m_frame.SelectMode(nMode, true);
}

TEST_F(MainFrameCommands, ConsoleTransportFollowsTheMiniConsoleForAScoreDocument)
{
    ASSERT_NE(m_pDocument, nullptr);
    CTVMiniConsole* pConsole = m_frame.GetMiniConsole();
    const bool bWasEnabled = pConsole->IsEnabled();
    // Both values are set in turn, so at least one pass has to change the actions, whatever state
    // the console was in.
    for (const bool bEnabled : {true, false}) {
        SCOPED_TRACE(bEnabled);
        pConsole->SetEnabled(bEnabled);
        UpdateFrameActions();
        for (const int nID : {ID_CONSOLE_PLAY_PAUSE, ID_CONSOLE_STOP, ID_CONSOLE_REWIND})
            EXPECT_EQ(FrameAction(static_cast<UINT>(nID))->isEnabled(), bEnabled) << nID;
    }
    pConsole->SetEnabled(bWasEnabled);
}

TEST_F(MainFrameCommands, MidiPanicStopsThePlayback)
{
    ASSERT_NE(m_pDocument, nullptr);
    // Holds the engine's tick for the whole test. Otherwise playback could move on by itself, and
    // the last check would not show that the command stopped it.
    const playback_test::StillEngineTick still;
    CMidi* pMidi = m_pDocument->GetMidi();
    m_pDocument->PlayPause();
    ASSERT_TRUE(pMidi->IsPlaying());
    FrameAction(ID_MIDI_PANIC)->trigger();
    EXPECT_FALSE(pMidi->IsPlaying());
}

// The list shows a row more than there are steps, at most 31 rows, under
// a label of 19 pixels.
TEST_F(MainFrameCommands, TheRedoListIsAsHighAsItsStepsAllow)
{
    ASSERT_NE(m_pDocument, nullptr);
    auto* pView = dynamic_cast<CTonvia4View*>(m_frame.GetCurrentView());
    ASSERT_NE(pView, nullptr);
    m_frame.GetModeTabBar()->SelectModePage(PAGE_NOTE_EDITOR);
    CScore* pScore = m_pDocument->GetScore();
    // Forty different tempos, 60 to 99, go through the operation manager, so there are enough
    // steps to undo for the longer case.
    for (int i = 0; i < 40; ++i)
        pScore->SetDefaultTempo(m_pDocument->GetOperationManager(), 4, 0, 60 + i);
    CDialogUndoRedo* pList = m_frame.GetUndoRedoList();
    struct Case {
        int nRedoSteps;
        int nRows;
    };
    int nUndone = 0;
    // Five steps give 5 + 1 = 6 rows; forty would give 41 and are held to 31.
    for (const Case& c : {Case{5, 6}, Case{40, 31}}) {
        SCOPED_TRACE(c.nRedoSteps);
        // The history keeps its state between the cases, so only the difference is undone: 5 steps
        // first, then 40 - 5 = 35 more.
        pView->RunHistorySteps(ID_EDIT_UNDO, c.nRedoSteps - nUndone);
        nUndone = c.nRedoSteps;
        ASSERT_EQ(m_pDocument->GetHistory().GetRedoCount(), static_cast<UINT>(c.nRedoSteps));
        m_frame.ShowUndoRedoList(ID_EDIT_REDO, pView);
        const auto* pListBox = pList->m_hWnd->findChild<QListWidget*>();
        ASSERT_NE(pListBox, nullptr);
        // Without a row, sizeHintForRow(0) returns -1 and the expected height below would be
        // meaningless.
        ASSERT_GT(pListBox->count(), 0);
        const int nRowHeight = pListBox->sizeHintForRow(0);
        EXPECT_EQ(pList->m_hWnd->width(), CDialogUndoRedo::LIST_WIDTH);
        // With a row height of 16, for example, five steps give 19 + 16 * 6 = 115 pixels.
        EXPECT_EQ(pList->m_hWnd->height(), CDialogUndoRedo::LABEL_HEIGHT + nRowHeight * c.nRows);
        pList->ShowWindow(SW_HIDE);
    }
}

// Score Structure on three open scores: Cancel makes nothing; OK with the
// structure as it opened makes one new score per described document, in
// the list's order.
TEST(MainFrameScoreStructure, EachDescribedDocumentBecomesANewScoreInOrder)
{
    apptest::MainWindow();
    apptest::CloseAllDocuments();
    std::vector<CTonvia4Doc*> sources;
    for (const char* pszName : {"zuz/score_v586.zuz", "zuz/clef_changes.zuz", "zuz/collide_chords.zuz"}) {
        sources.push_back(dynamic_cast<CTonvia4Doc*>(
            apptest::PreparedApp().OpenDocumentFile(TestDataPath(pszName).toUtf8().constData())));
        ASSERT_NE(sources.back(), nullptr) << pszName;
        QCoreApplication::processEvents();
    }
    apptest::ScriptedMessageBoxes boxes;
    // Cancel comes first, while the count must still be three; OK then adds to the same three
    // documents.
    for (const auto button : {QDialogButtonBox::Cancel, QDialogButtonBox::Ok}) {
        SCOPED_TRACE(button == QDialogButtonBox::Ok ? "OK" : "Cancel");
        // Shows that the dialog really came up; without it the Cancel pass would also succeed if
        // the command did nothing.
        bool bRan = false;
        // Set up before the trigger, because the dialog is answered while the command is still
        // running. Returning false leaves any other dialog unanswered.
        ModalDriver answer([&](TVQtDialog* pDialog) {
            if (pDialog->objectName() != "CScrStrucDlg")
                return false;
            bRan = true;
            pDialog->buttonBox()->button(button)->click();
            return true;
        });
        ModalFailSafe failSafe(20000);
        FrameAction(ID_SCORE_STRUCTURE)->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(bRan);
        EXPECT_FALSE(failSafe.Fired());
        const std::vector<CDocument*> documents = CScrStrucSourceMap::OpenScoreDocuments();
        if (button == QDialogButtonBox::Cancel) {
            EXPECT_EQ(documents.size(), 3u);
            continue;
        }
        ASSERT_EQ(documents.size(), 6u);
        // The new documents follow the three opened ones, so entries 3, 4 and 5 pair with sources
        // 0, 1 and 2.
        for (size_t d = 0; d < 3; ++d) {
            SCOPED_TRACE(d);
            auto* pMade = dynamic_cast<CTonvia4Doc*>(documents[3 + d]);
            ASSERT_NE(pMade, nullptr);
            ASSERT_NE(pMade->GetScore(), nullptr);
            const CPart* pBuilt = pMade->GetScore()->GetPart(0);
            const CPart* pSource = sources[d]->GetScore()->GetPart(0);
            ASSERT_NE(pBuilt, nullptr);
            EXPECT_EQ(pBuilt->GetSystemManager()->GetSystemCount(), pSource->GetSystemManager()->GetSystemCount());
            EXPECT_EQ(pBuilt->GetSystemManager()->GetStaffCount(), pSource->GetSystemManager()->GetStaffCount());
        }
    }
    apptest::CloseAllDocuments();
}

// A score window's status bar, with its tool search, in the main window as
// the program has it.
TEST(MainFrameToolSearch, CtrlFPutsTheFocusInTheToolSearch)
{
    CMainFrame& frame = apptest::MainWindow();
    apptest::CloseAllDocuments();
    // The hook and the widget makers are set before the document opens, so that its window gets a
    // status bar with the search box, shown in the main window.
    SetShowFrameStatusBarHook(&ShowFrameStatusBar);
    InstallStatusBarWidgetMakers();
    CDocument* pDocument =
        apptest::PreparedApp().OpenDocumentFile(TestDataPath("zuz/score_v586.zuz").toUtf8().constData());
    QCoreApplication::processEvents();
    ASSERT_NE(pDocument, nullptr);
    frame.activateWindow();
    QApplication::setActiveWindow(&frame);
    // A widget reports the focus only in the active window, so the key test would fail without
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QLineEdit* pSearch = nullptr;
    for (QWidget* pWidget : frame.statusBar()->findChildren<QWidget*>("CStatusBarMac", Qt::FindDirectChildrenOnly)) {
        if (auto* pStatusBar = dynamic_cast<CStatusBarMac*>(pWidget))
            pSearch = pStatusBar->GetSearchBox();
    }
    ASSERT_NE(pSearch, nullptr);
    pSearch->setText("clef");
    // Ctrl+F is the command's key on the main window.
    const std::vector<tagDefaultShortcut> keys = TVQtActionManager::Instance()->GetDefaultShortcuts();
    EXPECT_TRUE(std::ranges::any_of(keys, [](const tagDefaultShortcut& key) {
        return key.nID == static_cast<int>(ID_FOCUS_TOOL_SEARCH) && key.strKeys == "Ctrl+F" && key.bMainWindow;
    }));
    // The key goes to the frame, not to the search box, so only the command can move the focus.
    // The text set before shows that it is selected as well.
    QTest::keyClick(&frame, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(pSearch->hasFocus());
    EXPECT_EQ(pSearch->selectedText(), "clef");
    pSearch->clear();
    apptest::CloseAllDocuments();
    // Hook and makers outlive the test, so both are emptied for the tests that follow.
    SetShowFrameStatusBarHook(nullptr);
    SetStatusBarWidgetMakers({});
}

} // namespace
} // namespace tv
