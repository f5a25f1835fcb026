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
#include "Undo/OperationManager.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tv {
namespace {

TVQtAction* FrameAction(UINT nID)
{
    return TVQtActionManager::Instance()->FindAction(static_cast<int>(nID));
}

void UpdateFrameActions()
{
    TVQtActionManager::Instance()->UpdateAllActions();
    TVQtActionManager::Instance()->FlushActionUpdates();
}

// The main window with the sample score open and active.
class MainFrameCommands : public ::testing::Test {
protected:
    MainFrameCommands() : m_frame(apptest::MainWindow())
    {
        apptest::CloseAllDocuments();
        m_pDocument = dynamic_cast<CTonvia4Doc*>(
            apptest::PreparedApp().OpenDocumentFile(TestDataPath("zuz/score_v586.zuz").toUtf8().constData()));
        QCoreApplication::processEvents();
    }
    ~MainFrameCommands() override { apptest::CloseAllDocuments(); }

    CMainFrame& m_frame;
    CTonvia4Doc* m_pDocument = nullptr;
};

TEST_F(MainFrameCommands, TabbedViewFollowsItsPropertyAtTheNextUpdate)
{
    CTonvia4App& app = apptest::PreparedApp();
    const bool bBefore = app.GetBool(PROPERTY_TABBED_DOCUMENTS);
    for (const bool bTabbed : {!bBefore, bBefore}) {
        SCOPED_TRACE(bTabbed);
        FrameAction(ID_TABBED_VIEW)->trigger();
        EXPECT_EQ(app.GetBool(PROPERTY_TABBED_DOCUMENTS), bTabbed);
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
    for (int i = 0; i < 40; ++i)
        pScore->SetDefaultTempo(m_pDocument->GetOperationManager(), 4, 0, 60 + i);
    CDialogUndoRedo* pList = m_frame.GetUndoRedoList();
    struct Case {
        int nRedoSteps;
        int nRows;
    };
    int nUndone = 0;
    for (const Case& c : {Case{5, 6}, Case{40, 31}}) {
        SCOPED_TRACE(c.nRedoSteps);
        pView->RunHistorySteps(ID_EDIT_UNDO, c.nRedoSteps - nUndone);
        nUndone = c.nRedoSteps;
        ASSERT_EQ(m_pDocument->GetHistory().GetRedoCount(), static_cast<UINT>(c.nRedoSteps));
        m_frame.ShowUndoRedoList(ID_EDIT_REDO, pView);
        const auto* pListBox = pList->m_hWnd->findChild<QListWidget*>();
        ASSERT_NE(pListBox, nullptr);
        ASSERT_GT(pListBox->count(), 0);
        const int nRowHeight = pListBox->sizeHintForRow(0);
        EXPECT_EQ(pList->m_hWnd->width(), CDialogUndoRedo::LIST_WIDTH);
        EXPECT_EQ(pList->m_hWnd->height(), CDialogUndoRedo::LABEL_HEIGHT + nRowHeight * c.nRows);
        pList->ShowWindow(SW_HIDE);
    }
}

// A score window's status bar, with its tool search, in the main window as
// the program has it.
TEST(MainFrameToolSearch, CtrlFPutsTheFocusInTheToolSearch)
{
    CMainFrame& frame = apptest::MainWindow();
    apptest::CloseAllDocuments();
    SetShowFrameStatusBarHook(&ShowFrameStatusBar);
    InstallStatusBarWidgetMakers();
    CDocument* pDocument =
        apptest::PreparedApp().OpenDocumentFile(TestDataPath("zuz/score_v586.zuz").toUtf8().constData());
    QCoreApplication::processEvents();
    ASSERT_NE(pDocument, nullptr);
    frame.activateWindow();
    QApplication::setActiveWindow(&frame);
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
    FrameAction(ID_FOCUS_TOOL_SEARCH)->trigger();
    EXPECT_TRUE(pSearch->hasFocus());
    EXPECT_EQ(pSearch->selectedText(), "clef");
    pSearch->clear();
    apptest::CloseAllDocuments();
    SetShowFrameStatusBarHook(nullptr);
    SetStatusBarWidgetMakers({});
}

} // namespace
} // namespace tv
