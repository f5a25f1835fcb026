/*
 * Runs document commands through their actions, as a menu would, and checks the effect on the MIDI
 * model, the undo history, the mode tabs and the dialogs. A fixture opens the sample score in the
 * shared main window and closes it again, while the tests that need another kind of document
 * create or open their own. An action's enabled or checked state is read only after a forced
 * update, and update handlers called directly report into a small recording object instead. The
 * main window, the application's properties, the console and its handler outlive a single test, so
 * tests that change the stored flags or the handler put them back.
 */
#include "AppTestSupport.h"

#include "MIDI/Editor/MidiPianoRoll.h"
#include "MIDI/Editor/MidiPlayRangeDialog.h"
#include "MIDI/Editor/MidiConsole.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiConsoleLink.h"
#include "MIDI/MidiPlayController.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Resources/ResourceIds.h"
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Score/Score.h"
#include "Undo/Operation.h"
#include "Undo/OperationHistory.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "UI/BlueTabBar.h"
#include "../Playback/StillEngineTick.h"
#include "../TestData.h"
#include "Tonvia4Doc.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

// What an update handler asked for.
class DocCommandState : public CCmdUI {
public:
    // Any nonzero BOOL counts as on, so a handler may pass the result of a bit test.
    void Enable(BOOL bOn) override { bEnabled = bOn != FALSE; }
    void SetCheck(int nCheck) override { nChecked = nCheck; }

    // Starts enabled, so a false value proves that the handler really called Enable, while a true
    // one may also mean that it left the state alone.
    bool bEnabled = true;
    int nChecked = 0;
};

// A document the test owns, never deleted by the framework.
class DocCommandsDoc : public CTonvia4Doc {
public:
    // These documents live on the test's stack, where a delete by the framework on closing would
    // be invalid.
    DocCommandsDoc() { m_bAutoDelete = FALSE; }
};

// At namespace scope because the handler is a plain function; the contents outlive a test, so a
// test clears them before recording.
std::vector<int> s_consoleHints;

// Keeps only the hint, in order of arrival, so that a test can compare the whole sequence at once.
void RecordDocConsoleHint(CScoreDocument*, int nHint, void*)
{
    s_consoleHints.push_back(nHint);
}

// The sample score open in a window of the main window, its document active.
class DocumentCommands : public ::testing::Test {
protected:
    // Closes what earlier tests left open first, so that the sample is the only document the
    // commands can reach. A failed open leaves the pointer null, and as a fatal assertion cannot
    // be used in a constructor, each test of the fixture begins by asserting the pointer.
    DocumentCommands()
    {
        apptest::MainWindow();
        apptest::CloseAllDocuments();
        m_pDocument = dynamic_cast<CTonvia4Doc*>(
            apptest::PreparedApp().OpenDocumentFile(TestDataPath("zuz/score_v586.zuz").toUtf8().constData()));
        QCoreApplication::processEvents();
    }
    ~DocumentCommands() override
    {
        // Playback is stopped while the model still exists. A test that closes the document itself
        // must set the pointer to null, or this would reach into a deleted object.
        if (m_pDocument != nullptr && m_pDocument->GetMidi() != nullptr)
            m_pDocument->GetMidi()->Stop();
        apptest::CloseAllDocuments();
    }

    // Gives null for a command without an action; the caller has to check where that is possible.
    static TVQtAction* Action(UINT nID) { return TVQtActionManager::Instance()->FindAction(static_cast<int>(nID)); }
    static void UpdateActions()
    {
        // The update is requested and then flushed, so that the states are current when the caller
        // reads them on its next line.
        TVQtActionManager::Instance()->UpdateAllActions();
        TVQtActionManager::Instance()->FlushActionUpdates();
    }

    // As a member it is constructed before the fixture's constructor body opens the score and
    // destroyed after the destructor body has closed it, so it covers the document's whole life.
    playback_test::StillEngineTick m_still;
    CTonvia4Doc* m_pDocument = nullptr;
};

TEST_F(DocumentCommands, SpacePlaysOrPausesTheActiveDocumentAndShowsThePlaybackPage)
{
    ASSERT_NE(m_pDocument, nullptr);
    CMainFrame& frame = apptest::MainWindow();
    // The main window is shared by the tests, so the shortcuts are made once per process, even if
    // the test is repeated. Qt reports two shortcuts on the same key as ambiguous and would run
    // neither normally.
    static bool s_bShortcutsMade = false;
    if (!s_bShortcutsMade) {
        CTonvia4Doc::CreatePlaybackShortcuts(&frame);
        s_bShortcutsMade = true;
    }
    CBlueTabBar* pBar = frame.GetModeTabBar();
    // Starts on another page, so that the later check of the Playback page shows a real switch.
    pBar->SelectModePage(PAGE_NOTE_EDITOR);
    frame.activateWindow();
    QApplication::setActiveWindow(&frame);
    // Qt delivers a window's shortcuts only while that window is active, so the key must wait for
    // the activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    CMidi* pMidi = m_pDocument->GetMidi();

    QTest::keyClick(&frame, Qt::Key_Space);
    EXPECT_TRUE(pMidi->IsPlaying());
    EXPECT_EQ(pBar->CurrentModeBit(), PAGE_PLAYBACK);
    // Leaves the Playback page again, to show that the pausing press brings it back just as the
    // starting one did.
    pBar->SelectModePage(PAGE_NOTE_EDITOR);
    QTest::keyClick(&frame, Qt::Key_Space);
    EXPECT_FALSE(pMidi->IsPlaying());
    EXPECT_TRUE(pMidi->IsPaused());
    EXPECT_EQ(pBar->CurrentModeBit(), PAGE_PLAYBACK);
}

// The recording handler is in place before playback starts, so the final comparison covers both
// commands: starting may send no hint, and rewinding must send exactly one.
TEST_F(DocumentCommands, RewindStopsAndTellsTheConsoleOfThePositionBeforeTheStart)
{
    ASSERT_NE(m_pDocument, nullptr);
    s_consoleHints.clear();
    const MidiConsoleHandler pPrevious = SetMidiConsoleHandler(RecordDocConsoleHint);
    CMidi* pMidi = m_pDocument->GetMidi();
    Action(ID_DOCUMENT_PLAY_PAUSE)->trigger();
    ASSERT_TRUE(pMidi->IsPlaying());
    Action(ID_DOCUMENT_REWIND)->trigger();
    // Put back before the expectations, so the process-wide handler no longer points at this
    // test's recorder when they run.
    SetMidiConsoleHandler(pPrevious);
    EXPECT_FALSE(pMidi->IsPlaying());
    // Position -1 lies before the first one, so rewinding differs from standing at position 0.
    EXPECT_EQ(pMidi->GetPlayController(FALSE)->GetPosition(), -1);
    EXPECT_EQ(s_consoleHints, std::vector<int>{HINT_PLAY_POSITION_RESET});
}

// "Set Play Range...": the one dialog over the active document's range;
// Play loops the chosen bar, and closing the document closes the dialog.
TEST_F(DocumentCommands, MeasureRangePlaysTheChosenBarInALoopUntilItsDocumentCloses)
{
    ASSERT_NE(m_pDocument, nullptr);
    CMidi* pMidi = m_pDocument->GetMidi();
    // The range below uses the second bar, so the score must have at least two.
    ASSERT_GE(pMidi->GetMeasureCount(), 2);
    Action(ID_PLAY_RANGE)->trigger();
    // Triggered again while the dialog is open; the dialog must still be there, visible and on the
    // same model.
    Action(ID_PLAY_RANGE)->trigger();
    CMidiPlayRangeDialog* pDialog = CMidiPlayRangeDialog::GetOpen();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(pDialog->GetMidi(), pMidi);
    ASSERT_NE(pDialog->m_hWnd, nullptr);
    EXPECT_TRUE(pDialog->m_hWnd->isVisible());
    // The dialog counts bars from 1 and the model from 0, and the last bar is included. From 2 to
    // 2 therefore starts at measure 1 and ends where measure 2 begins, which is the end of the
    // chosen bar.
    pDialog->GetDlgItem(CMidiPlayRangeDialog::IDC_FROM)->SetWindowText("2");
    pDialog->GetDlgItem(CMidiPlayRangeDialog::IDC_TO)->SetWindowText("2");
    pDialog->m_hWnd->findChild<QCheckBox*>("checkBox1")->setChecked(true);
    pDialog->OnPlay();
    EXPECT_TRUE(pMidi->IsPlaying());
    EXPECT_TRUE(pMidi->IsLoop());
    EXPECT_FALSE(pMidi->IsWholePiece());
    EXPECT_EQ(pMidi->GetPlayRangeStartTick(), pMidi->PositionToTick(1, 0, 0));
    EXPECT_EQ(pMidi->GetPlayRangeEndTick(), pMidi->PositionToTick(2, 0, 0));
    pMidi->Stop();
    apptest::CloseAllDocuments();
    // The document is gone, so the fixture's destructor must not stop its playback; pMidi may not
    // be used from here on either.
    m_pDocument = nullptr;
    EXPECT_EQ(CMidiPlayRangeDialog::GetOpen(), nullptr);
    QCoreApplication::processEvents();
}

// Playback follows the MIDI model; recording and the windows still to come
// are never enabled; the tool-less settings only show their check.
TEST_F(DocumentCommands, CommandsAreEnabledAsTheirModelAndWindowsAllow)
{
    ASSERT_NE(m_pDocument, nullptr);
    // Brings the actions up to date with the document just opened, before the table is compared
    // with them.
    UpdateActions();
    struct Case {
        UINT nID;
        bool bEnabled;
    };
    const Case cases[] = {
        {ID_DOCUMENT_PLAY_PAUSE, true}, {ID_DOCUMENT_STOP, true},      {ID_DOCUMENT_REWIND, true},
        {ID_PLAY_PAUSE_ALTERNATE, true}, {ID_DEFAULT_TEMPO, true},     {ID_INSTRUMENT_TEMPLATES, true},
        {ID_SHOW_SCORE_VIEW, true},      {ID_SWING, true},             {ID_RANDOMIZER, true},
        {ID_EXTERNAL_TIMER, true},       {ID_RECORD, false},           {ID_RECORD_NEW_TRACK, false},
        {ID_STEP_TIME_RECORDING, false}, {ID_PLAYBACK_CONSOLE, true},  {ID_PLAY_RANGE, true},
        {ID_OPEN_OVERVIEW, false},       {ID_CHOOSE_MIDI_VIEW, false}, {ID_CONVERT_MIDI_TO_SCORE, true},
        {ID_METRONOME_SETTINGS, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nID);
        // The table is checked on the real actions, so a command that has no action at all fails
        // here too.
        TVQtAction* pAction = Action(c.nID);
        ASSERT_NE(pAction, nullptr);
        EXPECT_EQ(pAction->isEnabled(), c.bEnabled);
    }
    // Without a MIDI model playback is off.
    DocCommandsDoc empty;
    DocCommandState state;
    empty.UpdateIfMidi(&state);
    EXPECT_FALSE(state.bEnabled);
}

// The document's first piano roll; null without one.
CMidiPianoRoll* FindDocumentPianoRoll(const CDocument& document)
{
    // GetNextView returns the view at the position and moves the position on, to null after the
    // last one. The cast passes over views of other kinds, such as the score's own.
    POSITION pos = document.GetFirstViewPosition();
    while (pos != nullptr) {
        if (auto* pRoll = dynamic_cast<CMidiPianoRoll*>(document.GetNextView(pos)))
            return pRoll;
    }
    return nullptr;
}

// The Piano Roll button opens a window on the first track after the
// leading one; that view takes recording until its window goes.
TEST_F(DocumentCommands, ThePianoRollButtonOpensTheFirstTrackAndItsViewLetsGoOfRecordingWhenClosed)
{
    ASSERT_NE(m_pDocument, nullptr);
    UpdateActions();
    // Checked first, because triggering a disabled action does nothing and the failure would only
    // show later as a missing view.
    ASSERT_TRUE(Action(ID_OPEN_PIANO_ROLL)->isEnabled());
    Action(ID_OPEN_PIANO_ROLL)->trigger();
    QCoreApplication::processEvents();
    CMidiPianoRoll* pRoll = FindDocumentPianoRoll(*m_pDocument);
    ASSERT_NE(pRoll, nullptr);
    CMidiTrack* pTrack = pRoll->GetTrack();
    ASSERT_NE(pTrack, nullptr);
    EXPECT_FALSE(pTrack->IsFirstTrack());
    // The expected track is the second in the model's list, reached by one step from the first.
    EXPECT_EQ(pTrack, m_pDocument->GetMidi()->GetNextTrack(m_pDocument->GetMidi()->GetFirstTrack()));

    // Opening the window alone does not claim recording; only the view's own command does.
    EXPECT_FALSE(m_pDocument->HasPerTrackMidiView());
    pRoll->OnRecordTrack();
    EXPECT_TRUE(m_pDocument->HasPerTrackMidiView());
    DocCommandState state;
    pRoll->OnUpdateRecordTrack(&state);
    // Once the view has recording, its command shows a check and is disabled, so it cannot be
    // chosen a second time.
    EXPECT_FALSE(state.bEnabled);
    EXPECT_EQ(state.nChecked, 1);
    // Destroys the frame, as closing the window does, and then lets posted events run before the
    // document is asked again.
    pRoll->GetParentFrame()->DestroyWindow();
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_pDocument->HasPerTrackMidiView());
}

// A MIDI file opens in a window that shows its notes, so that the window
// has a document for the Playback page to command.
TEST(DocumentMidiWindow, AnOpenedMidiFileShowsItsOnlyTrackInAPianoRoll)
{
    // There is no fixture here, so the test clears the earlier documents and closes its own.
    apptest::MainWindow();
    apptest::CloseAllDocuments();
    auto* pDocument = dynamic_cast<CTonvia4Doc*>(
        apptest::PreparedApp().OpenDocumentFile(TestDataPath("midi/format0.mid").toUtf8().constData()));
    ASSERT_NE(pDocument, nullptr);
    QCoreApplication::processEvents();
    CMidiPianoRoll* pRoll = FindDocumentPianoRoll(*pDocument);
    ASSERT_NE(pRoll, nullptr);
    // The button's test above expects the track after the first, but here there is no second one,
    // so the first must be shown.
    EXPECT_EQ(pRoll->GetTrack(), pDocument->GetMidi()->GetFirstTrack()) << "format 0: its only track";
    EXPECT_GT(pRoll->GetTrack()->GetMeasureCount(), 0);
    apptest::CloseAllDocuments();
}

// "Show/Hide Playback Console" opens the console on the document, checked,
// and closes it again; the document's end takes an open console along.
TEST_F(DocumentCommands, PlaybackConsoleTogglesForTheDocument)
{
    ASSERT_NE(m_pDocument, nullptr);
    Action(ID_PLAYBACK_CONSOLE)->trigger();
    CMidiConsole* pConsole = CMidiConsole::GetConsole();
    ASSERT_NE(pConsole, nullptr);
    EXPECT_EQ(pConsole->GetMidi(), m_pDocument->GetMidi());
    EXPECT_TRUE(pConsole->IsWindowVisible());
    UpdateActions();
    EXPECT_TRUE(Action(ID_PLAYBACK_CONSOLE)->isChecked());
    Action(ID_PLAYBACK_CONSOLE)->trigger();
    // The console is gone as soon as the action returns, before any posted event has run.
    EXPECT_EQ(CMidiConsole::GetConsole(), nullptr);
    // Delivers what closing the console posted before the check mark is read again.
    QCoreApplication::sendPostedEvents();
    UpdateActions();
    EXPECT_FALSE(Action(ID_PLAYBACK_CONSOLE)->isChecked());
}

// "Keep Playback Console open": once the score shows, the console opens on
// it at the work area's top right.
TEST_F(DocumentCommands, KeepingTheConsoleOpenOpensItAtTheTopRightOnceTheScoreShows)
{
    ASSERT_NE(m_pDocument, nullptr);
    CTonvia4App& app = apptest::PreparedApp();
    // The setting belongs to the application, so its value is saved here and restored straight
    // after the one call that needs it, before an assertion can leave the test.
    const bool bKept = app.GetVisibleBool(CMidiConsole::PROPERTY_KEEP_OPEN);
    app.SetVisibleBool(CMidiConsole::PROPERTY_KEEP_OPEN, true);
    // Called by hand because the fixture opened the document before the setting was switched on.
    m_pDocument->OnShownAfterOpening();
    app.SetVisibleBool(CMidiConsole::PROPERTY_KEEP_OPEN, bKept);
    CMidiConsole* pConsole = CMidiConsole::GetConsole();
    ASSERT_NE(pConsole, nullptr);
    EXPECT_EQ(pConsole->GetMidi(), m_pDocument->GetMidi());
    CRect area;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
    CRect rect;
    pConsole->GetWindowRect(&rect);
    // Only the top and right edges are compared, since the console's size does not matter for the
    // corner it sits in.
    EXPECT_EQ(rect.top, area.top);
    EXPECT_EQ(rect.right, area.right);
}

// "Default Tempo...": the dialog opens on the score's tempo; OK sets the
// new one as one undo step, Cancel changes nothing.
TEST_F(DocumentCommands, DefaultTempoIsSetAsOneUndoStepOnOk)
{
    ASSERT_NE(m_pDocument, nullptr);
    CScore* pScore = m_pDocument->GetScore();
    int nBeatUnit = 0;
    int nDots = 0;
    int nTempo = 0;
    pScore->GetDefaultTempo(nBeatUnit, nDots, nTempo);
    const UINT nStepsBefore = m_pDocument->GetHistory().GetUndoCount();
    // Cancel goes first. The OK pass then expects the dialog to open on the old tempo again, and
    // the single undo step at the end shows that Cancel added none.
    for (const auto button : {QDialogButtonBox::Cancel, QDialogButtonBox::Ok}) {
        SCOPED_TRACE(button == QDialogButtonBox::Ok ? "OK" : "Cancel");
        bool bRan = false;
        // Set up before the trigger, which does not return until the modal dialog is closed. It
        // answers only the expected dialog and returns false for another one.
        ModalDriver answer([&](TVQtDialog* pDialog) {
            if (pDialog->objectName() != "CTempoDlg")
                return false;
            bRan = true;
            auto* pEdit = pDialog->findChild<TVQtSpinBox*>("spinBox")->GetLineEdit();
            EXPECT_EQ(pEdit->text(), QString::number(nTempo));
            // A tempo of 120 would become 130, which differs from the old value on either pass.
            pEdit->setText(QString::number(nTempo + 10));
            pDialog->buttonBox()->button(button)->click();
            return true;
        });
        ModalFailSafe failSafe;
        Action(ID_DEFAULT_TEMPO)->trigger();
        EXPECT_TRUE(bRan);
        EXPECT_FALSE(failSafe.Fired());
    }
    int nNewUnit = 0;
    int nNewDots = 0;
    int nNewTempo = 0;
    pScore->GetDefaultTempo(nNewUnit, nNewDots, nNewTempo);
    EXPECT_EQ(nNewTempo, nTempo + 10);
    // Fatal on a mismatch, because the next line dereferences the current operation.
    ASSERT_EQ(m_pDocument->GetHistory().GetUndoCount(), nStepsBefore + 1);
    EXPECT_EQ(m_pDocument->GetHistory().GetCurrentOperation()->GetNameId(), IDS_SET_DEFAULT_TEMPO);
}

// "Instrument Templates...": OK records the voices table as one undo step;
// either way the Playback page comes to the front.
TEST_F(DocumentCommands, InstrumentTemplatesAreOneUndoStepAndShowThePlaybackPage)
{
    ASSERT_NE(m_pDocument, nullptr);
    CBlueTabBar* pBar = apptest::MainWindow().GetModeTabBar();
    const UINT nStepsBefore = m_pDocument->GetHistory().GetUndoCount();
    for (const auto button : {QDialogButtonBox::Cancel, QDialogButtonBox::Ok}) {
        SCOPED_TRACE(button == QDialogButtonBox::Ok ? "OK" : "Cancel");
        // Reset on each pass, so that Cancel and OK must each bring the Playback page forward by
        // themselves.
        pBar->SelectModePage(PAGE_NOTE_EDITOR);
        bool bRan = false;
        ModalDriver answer([&](TVQtDialog* pDialog) {
            if (pDialog->objectName() != "CInstrumentTemplatesDlg")
                return false;
            bRan = true;
            pDialog->buttonBox()->button(button)->click();
            return true;
        });
        ModalFailSafe failSafe;
        Action(ID_INSTRUMENT_TEMPLATES)->trigger();
        EXPECT_TRUE(bRan);
        EXPECT_FALSE(failSafe.Fired());
        EXPECT_EQ(pBar->CurrentModeBit(), PAGE_PLAYBACK);
        // The count is taken from before the loop: unchanged after Cancel, one more after OK.
        EXPECT_EQ(m_pDocument->GetHistory().GetUndoCount(),
                  nStepsBefore + (button == QDialogButtonBox::Ok ? 1 : 0));
    }
    EXPECT_EQ(m_pDocument->GetHistory().GetCurrentOperation()->GetNameId(), IDS_CHANGE_SCORE_VOICES);
}

// Each command is triggered twice, which tests both directions and leaves the application's stored
// flag as it was found.
TEST_F(DocumentCommands, TheRecordingSettingsFlipTheirStoredFlag)
{
    ASSERT_NE(m_pDocument, nullptr);
    CTonvia4App& app = apptest::PreparedApp();
    for (const auto& [nID, nProperty] : {std::pair{ID_EXTERNAL_TIMER, 1430u}, std::pair{ID_SYNCHRO_START, 1440u},
                                         std::pair{ID_RECORD_METRONOME, 1431u}}) {
        SCOPED_TRACE(nID);
        const bool bBefore = app.GetBool(nProperty);
        Action(nID)->trigger();
        EXPECT_EQ(app.GetBool(nProperty), !bBefore);
        // The check mark follows the stored flag only through an update, so one is forced before
        // it is read.
        UpdateActions();
        EXPECT_EQ(Action(nID)->isChecked(), !bBefore);
        Action(nID)->trigger();
        EXPECT_EQ(app.GetBool(nProperty), bBefore);
    }
}

// Swing and the randomizer are the user's to set on a document of its own
// score and model; a MIDI-only document shows them disabled, checked only
// when set.
TEST(DocumentPlaybackStyles, SwingAndRandomizerFollowTheDocumentKind)
{
    apptest::PreparedApp();
    DocCommandsDoc score;
    ASSERT_TRUE(score.OnOpenDocument(TestDataPath("zuz/score_v586.zuz").toUtf8().constData()));
    DocCommandsDoc midiOnly;
    ASSERT_TRUE(midiOnly.CreateMidiDocument(false));
    struct Case {
        CTonvia4Doc* pDocument;
        bool bSet;
        bool bEnabled;
        int nChecked;
    };
    // For the score the command is enabled whether set or not; for the MIDI-only document it stays
    // disabled, yet a set property still shows its check.
    const Case cases[] = {
        {&score, false, true, 0},
        {&score, true, true, 1},
        {&midiOnly, false, false, 0},
        {&midiOnly, true, false, 1},
    };
    for (const UINT nProperty : {PROPERTY_SWING, PROPERTY_RANDOMIZE}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << nProperty << (c.pDocument == &score ? " score " : " MIDI ") << c.bSet);
            // Writes the property directly rather than toggling it, so the disabled document can
            // be given a set value too.
            c.pDocument->SetVisibleBool(nProperty, c.bSet);
            DocCommandState state;
            c.pDocument->UpdatePlaybackStyle(nProperty, &state);
            EXPECT_EQ(state.bEnabled, c.bEnabled);
            EXPECT_EQ(state.nChecked, c.nChecked);
        }
    }
    // Toggling swing on adds the one swing style, toggling it off removes it.
    score.SetVisibleBool(PROPERTY_SWING, false);
    // A reference to the document's own group, so the counts below see the changes each toggle
    // makes.
    const CMidiStylesGroup& styles = score.GetMidi()->GetStyles();
    // Taken after swing was switched off above, since the loop had left it set.
    const int nBefore = styles.GetCount();
    score.TogglePlaybackStyle(PROPERTY_SWING);
    EXPECT_TRUE(score.GetVisibleBool(PROPERTY_SWING));
    EXPECT_EQ(styles.GetCount(), nBefore + 1);
    EXPECT_NE(styles.FindStyle(CMidiNoteGroup::kindSwing), nullptr);
    score.TogglePlaybackStyle(PROPERTY_SWING);
    EXPECT_EQ(styles.GetCount(), nBefore);
}

} // namespace
} // namespace tv
