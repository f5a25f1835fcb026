/*
 * Drives the jukebox over short song files and checks which keys sound, which song is current and
 * which codes a listener hears. Time is under the test's control: Play advances a private clock,
 * calls the engine's tick by hand and reads the note-ons from the capture devices' log. Starting
 * and toggling are posted, so a test makes the call, runs RunPosted and only then looks at the
 * result. The jukebox and its documents object are global, so the fixture sets them up for each
 * test and takes them down after it.
 */
#include "AppTestSupport.h"
#include "../MIDI/CaptureInstruments.h"
#include "../Playback/CaptureMidiDevices.h"
#include "../Playback/SmfBuilder.h"
#include "../Playback/StillEngineTick.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "JukeboxDocuments.h"
#include "MIDI/Editor/JukeboxDialog.h"
#include "MIDI/Editor/JukeboxFloating.h"
#include "UI/MainFrame.h"
#include "MIDI/Jukebox.h"
#include "MIDI/Midi.h"
#include "MIDI/Timer/MidiEngine.h"
#include "Tonvia4Doc.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

using playback_test::CaptureMidiDevices;

// The application's documents, routed to the capture devices once open.
class JukeboxCaptureDocuments : public CJukeboxDocuments {
public:
    CTonvia4Doc* OpenSong(const CString& strPath) override
    {
        CTonvia4Doc* pDoc = CJukeboxDocuments::OpenSong(strPath);
        // A file that cannot be opened gives null, which is handed on unchanged so that the
        // jukebox still sees the failure.
        if (pDoc != nullptr && pDoc->GetMidi() != nullptr)
            playback_test::RouteAllToCapture(*pDoc->GetMidi());
        return pDoc;
    }
};

// Keeps the codes it hears, in order.
class JukeboxCodeListener : public CJukeboxListener {
public:
    void OnJukeboxChanged() override { codes.push_back(JUKEBOX_CHANGED); }
    void OnLoadingStarted() override { codes.push_back(JUKEBOX_LOADING_STARTED); }
    void OnLoadingFinished() override { codes.push_back(JUKEBOX_LOADING_FINISHED); }
    std::vector<UINT> codes;
};

// Two one-note songs (keys 60 and 64, a quarter second each) and a file
// that is no MIDI file between them; the engine ticks only when the test
// says, against capture devices.
class JukeboxTest : public ::testing::Test {
protected:
    // An inherited suite setup runs once for each suite, so the engine is also initialised for
    // JukeboxPlayerTest.
    static void SetUpTestSuite() { ASSERT_TRUE(InitMidiEngine(nullptr)); }

    // Installs m_documents while the members are still being initialised; this works because
    // m_documents is declared before m_pPrevious and so already exists.
    JukeboxTest() : m_pPrevious(SetJukeboxDocuments(&m_documents))
    {
        apptest::MainWindow();
        apptest::CloseAllDocuments();
        m_strFirst = WriteSong("first.mid", 60);
        m_strBroken = m_folder.path() + "/broken.mid";
        QFile broken(m_strBroken);
        EXPECT_TRUE(broken.open(QIODevice::WriteOnly));
        // The right tag with nonsense after it: the four bytes " not" stand where the header
        // length belongs and read as 0x206E6F74 instead of 6.
        broken.write("MThd not a MIDI file");
        broken.close();
        m_strSecond = WriteSong("second.mid", 64);
        m_pJukebox = GetJukebox(true);
        // With no pause the second song follows the first directly; tests about the wait set 60
        // seconds themselves.
        m_pJukebox->SetPauseSeconds(0);
        m_pJukebox->GetFiles() = {CString(m_strFirst), CString(m_strBroken), CString(m_strSecond)};
    }
    ~JukeboxTest() override
    {
        // The jukebox goes first, while the documents object it works with is still installed. The
        // members are destroyed only after this body, so closing the documents still finds the
        // devices and the song folder in place.
        CJukebox::DestroyJukebox();
        SetJukeboxDocuments(m_pPrevious);
        RunPosted();
        apptest::CloseAllDocuments();
    }

    QString WriteSong(const char* lpszName, int nKey)
    {
        const QString strPath = m_folder.path() + "/" + lpszName;
        playback_test::SmfBuilder song;
        // 240 ticks at 480 to the quarter note are half a beat, which is 250 ms at the 120 beats a
        // minute that hold without a tempo event.
        song.Note(0, 240, nKey);
        EXPECT_TRUE(song.Save(strPath, 480));
        return strPath;
    }
    static void RunPosted()
    {
        // Delivers posted events without waiting on the event loop, so a test does not depend on
        // real time passing.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents();
    }
    // Ticks the engine every 25 ms for the time, running what is posted;
    // answers the note-ons device 0 got, as keys.
    std::vector<int> Play(int nMs)
    {
        std::vector<int> keys;
        // The end is included, so Play(0) ticks once, Play(50) three times and Play(1000) 41
        // times. The clock is a member and runs on from call to call, so the engine never sees
        // time go back.
        for (int nAt = 0; nAt <= nMs; nAt += 25) {
            Timer16Tick(1, 0, static_cast<UINT_PTR>(m_nClockMs += 25), 0, 0);
            RunPosted();
            for (const std::string& strEntry : m_devices.TakeLog()) {
                if (strEntry.rfind("msg ", 0) != 0)
                    continue;
                // The last word of an entry is the short message in hex, with the status in the
                // low byte, then key and velocity. For example, 643C90 is a note-on for key 0x3C,
                // which is 60, at velocity 0x64.
                const DWORD dwMessage = std::stoul(strEntry.substr(strEntry.rfind(' ') + 1), nullptr, 16);
                // The mask drops the channel. A note-on with velocity 0 means note-off in MIDI and
                // is not counted.
                if ((dwMessage & 0xF0) == 0x90 && ((dwMessage >> 16) & 0x7F) != 0)
                    keys.push_back(static_cast<int>((dwMessage >> 8) & 0x7F));
            }
        }
        return keys;
    }
    static bool IsPlaying()
    {
        const CMidiPlayback* pPlayback = CMidiPlayback::GetInstance();
        // Without a playback instance nothing can be playing, so null counts as false.
        return pPlayback != nullptr && pPlayback->IsPlaying();
    }

    // Declared first and therefore destroyed last, after the documents object whose songs are
    // routed to these devices.
    CaptureMidiDevices m_devices{2};
    playback_test::StillEngineTick m_still;
    JukeboxCaptureDocuments m_documents;
    IJukeboxDocuments* m_pPrevious;
    QTemporaryDir m_folder;
    QString m_strFirst;
    QString m_strBroken;
    QString m_strSecond;
    // Not owned by the fixture: DestroyJukebox ends it, and the pointer must not be used after
    // that.
    CJukebox* m_pJukebox = nullptr;
    JukeboxCodeListener m_listener;
    int m_nClockMs = 0;
};

TEST_F(JukeboxTest, TheGoodSongsPlayInOrderAndTheBrokenOneIsSkipped)
{
    m_pJukebox->AddListenerAndStart(&m_listener);
    RunPosted();
    ASSERT_NE(m_pJukebox->GetCurrent(), nullptr);
    EXPECT_EQ(m_pJukebox->GetPlayingIndex(), 0u);
    // 2000 ms leaves ample room for two songs of 250 ms. The exact list also shows that no note is
    // heard twice and that the broken file adds none.
    EXPECT_EQ(Play(2000), (std::vector<int>{60, 64}));
    EXPECT_EQ(m_pJukebox->GetCurrent(), nullptr);
    EXPECT_EQ(m_pJukebox->GetNext(), nullptr);
    // Must stop the test when there are fewer codes, as begin() + 3 below would otherwise run past
    // the end.
    ASSERT_GE(m_listener.codes.size(), 3u);
    EXPECT_EQ(std::vector<UINT>(m_listener.codes.begin(), m_listener.codes.begin() + 3),
              (std::vector<UINT>{JUKEBOX_LOADING_STARTED, JUKEBOX_LOADING_FINISHED, JUKEBOX_CHANGED}));
    // The list ended with a change.
    EXPECT_EQ(m_listener.codes.back(), JUKEBOX_CHANGED);
}

TEST_F(JukeboxTest, PauseAndResumeKeepTheSameSong)
{
    m_pJukebox->AddListenerAndStart(nullptr);
    RunPosted();
    // Three ticks of 25 ms stay well inside the 250 ms song, so the pause falls in the middle of
    // it.
    Play(50);
    CTonvia4Doc* pSong = m_pJukebox->GetCurrent();
    ASSERT_NE(pSong, nullptr);
    ASSERT_TRUE(IsPlaying());

    // The return value tells at once which way the toggle goes, true for pausing and false for
    // resuming, while the playback itself changes only when the posted call runs.
    EXPECT_TRUE(m_pJukebox->PostTogglePause());
    RunPosted();
    EXPECT_FALSE(IsPlaying());
    EXPECT_TRUE(m_pJukebox->HasHold());
    EXPECT_EQ(m_pJukebox->GetCurrent(), pSong);

    EXPECT_FALSE(m_pJukebox->PostTogglePause());
    RunPosted();
    EXPECT_TRUE(IsPlaying());
    EXPECT_FALSE(m_pJukebox->HasHold());
    EXPECT_EQ(m_pJukebox->GetCurrent(), pSong);
}

TEST_F(JukeboxTest, TogglePauseDuringTheWaitEndsItWithoutTheNextSong)
{
    m_pJukebox->SetPauseSeconds(60);
    m_pJukebox->AddListenerAndStart(nullptr);
    RunPosted();
    // The song ends after about 250 ms and the rest of the second falls into the 60 second wait,
    // so key 64 must not appear yet.
    EXPECT_EQ(Play(1000), std::vector<int>{60});
    EXPECT_EQ(m_pJukebox->GetCurrent(), nullptr);
    // Here the hold stands for the wait between songs; there is no current song, but the next one
    // is already known.
    ASSERT_TRUE(m_pJukebox->HasHold());
    ASSERT_NE(m_pJukebox->GetNext(), nullptr);

    m_pJukebox->PostTogglePause();
    RunPosted();
    EXPECT_FALSE(m_pJukebox->HasHold());
    EXPECT_EQ(m_pJukebox->GetCurrent(), nullptr);
    EXPECT_FALSE(IsPlaying());
}

TEST_F(JukeboxTest, AListOfBrokenFilesEndsAtOnceWithAChange)
{
    m_pJukebox->GetFiles() = {CString(m_strBroken), CString(m_folder.path() + "/missing.mid")};
    m_pJukebox->AddListenerAndStart(&m_listener);
    RunPosted();
    EXPECT_EQ(m_pJukebox->GetCurrent(), nullptr);
    // The whole list is compared: two failed files still give one loading pair and one change.
    EXPECT_EQ(m_listener.codes,
              (std::vector<UINT>{JUKEBOX_LOADING_STARTED, JUKEBOX_LOADING_FINISHED, JUKEBOX_CHANGED}));
}

TEST_F(JukeboxTest, CallsPostedToAJukeboxThatIsGoneDoNothing)
{
    m_pJukebox->AddListenerAndStart(&m_listener);
    // The start is still only posted here, so its delivery in RunPosted has to cope with the
    // jukebox being gone. The fixture's destructor calls DestroyJukebox a second time.
    CJukebox::DestroyJukebox();
    EXPECT_EQ(GetJukebox(false), nullptr);
    RunPosted();
    EXPECT_TRUE(m_listener.codes.empty());
    EXPECT_FALSE(IsPlaying());
}

TEST_F(JukeboxTest, ADocumentsOwnPlayWaitsWhileTheJukeboxPlays)
{
    m_pJukebox->AddListenerAndStart(nullptr);
    RunPosted();
    ASSERT_TRUE(IsJukeboxPlaying());
    // Opened by the test and not by the jukebox, so the test must also close it.
    CTonvia4Doc* pOwn = m_documents.OpenSong(CString(m_strSecond));
    ASSERT_NE(pOwn, nullptr);
    pOwn->PlayPause();
    EXPECT_FALSE(pOwn->GetMidi()->IsPlaying());
    EXPECT_TRUE(m_pJukebox->GetCurrent()->GetMidi()->IsPlaying());
    m_documents.CloseSong(pOwn);
}

// The floating player over the two songs: what it shows and what sounds.
class JukeboxPlayerTest : public JukeboxTest {
protected:
    JukeboxPlayerTest()
    {
        // The base constructor has already filled in three files; the broken one is dropped so
        // that the player's fields show just the two songs.
        m_pJukebox->GetFiles() = {CString(m_strFirst), CString(m_strSecond)};
        CMainFrame::SetJukeboxRunner(&RunJukebox);
    }
    ~JukeboxPlayerTest() override
    {
        // Without the runner the player's cancel opens no playlist dialog.
        CMainFrame::SetJukeboxRunner({});
        // Asks without creating: the player may never have been shown or may already have been
        // cancelled by the test. This runs before the base destructor, so the jukebox still
        // exists.
        if (CJukeboxFloating* pPlayer = GetJukeboxFloating(false, nullptr))
            pPlayer->OnCancel();
        RunPosted();
    }
    // The player under the main window, shown: it starts the list.
    CJukeboxFloating* ShowPlayer()
    {
        CJukeboxFloating* pPlayer = GetJukeboxFloating(true, &apptest::MainWindow());
        EXPECT_NE(pPlayer, nullptr);
        if (pPlayer != nullptr)
            pPlayer->ShowWindow(SW_SHOW);
        RunPosted();
        return pPlayer;
    }
    static QString Shown(const CJukeboxFloating* pPlayer, const char* pszField)
    {
        // The field is found by its object name, which must exist, as the result is used
        // unchecked.
        return pPlayer->m_hWnd->findChild<QLineEdit*>(pszField)->text();
    }
};

TEST_F(JukeboxPlayerTest, ThePlayerNamesTheSongsInOrderAndPausesAndResumes)
{
    CJukeboxFloating* pPlayer = ShowPlayer();
    ASSERT_NE(pPlayer, nullptr);
    std::vector<int> keys = Play(50);
    EXPECT_EQ(Shown(pPlayer, "current"), "first.mid");
    EXPECT_EQ(Shown(pPlayer, "next"), "second.mid");

    auto* pPause = pPlayer->m_hWnd->findChild<QPushButton*>("pause");
    pPause->click();
    RunPosted();
    EXPECT_EQ(pPause->text(), "Resume");
    EXPECT_FALSE(IsPlaying());
    pPause->click();
    RunPosted();
    EXPECT_EQ(pPause->text(), "Pause");
    EXPECT_TRUE(IsPlaying());

    std::vector<QString> currentNames;
    // One engine tick at a time, so that every name shown is seen.
    for (int nAt = 0; nAt < 200 && m_pJukebox->GetCurrent() != nullptr; ++nAt) {
        // Play(0) is a single tick. At most 200 of them, 5 seconds of song time, keep a list that
        // never ends from hanging the test.
        const std::vector<int> more = Play(0);
        keys.insert(keys.end(), more.begin(), more.end());
        // Records a name only when it changes. The tick that ends the list is still looked at,
        // which is how the closing "----" gets in.
        if (currentNames.empty() || currentNames.back() != Shown(pPlayer, "current"))
            currentNames.push_back(Shown(pPlayer, "current"));
    }
    EXPECT_EQ(keys, (std::vector<int>{60, 64}));
    EXPECT_EQ(currentNames, (std::vector<QString>{"first.mid", "second.mid", "----"}));
}

// Between two songs the player is hidden and shown again: the list goes
// on from where it was, heard once.
TEST_F(JukeboxPlayerTest, HidingAndShowingBetweenSongsNeitherRestartsNorDoubles)
{
    m_pJukebox->SetPauseSeconds(60);
    CJukeboxFloating* pPlayer = ShowPlayer();
    ASSERT_NE(pPlayer, nullptr);
    std::vector<int> keys = Play(1000);
    ASSERT_EQ(m_pJukebox->GetCurrent(), nullptr);
    ASSERT_TRUE(m_pJukebox->HasHold());
    pPlayer->ShowWindow(SW_HIDE);
    pPlayer->ShowWindow(SW_SHOW);
    RunPosted();
    EXPECT_EQ(m_pJukebox->GetCurrent(), nullptr);
    // The wait is over.
    m_pJukebox->OnTimer(CJukebox::PAUSE_TIMER);
    RunPosted();
    const std::vector<int> more = Play(1000);
    keys.insert(keys.end(), more.begin(), more.end());
    EXPECT_EQ(keys, (std::vector<int>{60, 64}));
}

// Cancel stops the song and brings the playlist dialog back with the list.
TEST_F(JukeboxPlayerTest, CancelStopsTheSongAndReopensThePlaylist)
{
    CJukeboxFloating* pPlayer = ShowPlayer();
    ASSERT_NE(pPlayer, nullptr);
    Play(50);
    ASSERT_TRUE(IsPlaying());
    std::vector<QString> rows;
    bool bReopened = false;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        // Returning false leaves other dialogs unhandled.
        if (pDialog->objectName() != "CJukeboxDialog")
            return false;
        bReopened = true;
        auto* pList = pDialog->findChild<QListWidget*>("listWidget");
        for (int i = 0; i < pList->count(); ++i)
            rows.push_back(pList->item(i)->text());
        // The rows are copied before this, since the dialog has to be closed for its modal loop to
        // return.
        pDialog->GetOwner()->OnCancel();
        return true;
    });
    ModalFailSafe failSafe;
    pPlayer->OnCancel();
    // Turns the event loop until the driver has seen the dialog, but no more than 20 times, so a
    // missing dialog fails the checks below.
    for (int i = 0; i < 20 && !bReopened; ++i) {
        QCoreApplication::processEvents();
        RunPosted();
    }
    EXPECT_FALSE(failSafe.Fired());
    EXPECT_FALSE(IsPlaying());
    EXPECT_EQ(m_pJukebox->GetCurrent(), nullptr);
    EXPECT_EQ(GetJukeboxFloating(false, nullptr), nullptr);
    EXPECT_TRUE(bReopened);
    EXPECT_EQ(rows, (std::vector<QString>{"first.mid", "second.mid"}));
}

TEST(JukeboxFileName, IsTheTextAfterTheLastSlash)
{
    CJukebox* pJukebox = GetJukebox(true);
    pJukebox->GetFiles() = {CString("C:/music/a.mid"), CString("b.mid")};
    EXPECT_EQ(pJukebox->GetFileName(0), CString("a.mid"));
    EXPECT_EQ(pJukebox->GetFileName(1), CString("b.mid"));
    // Holds only for a newly made jukebox, since the fixture changes the pause; hence each test
    // destroys its own.
    EXPECT_EQ(pJukebox->GetPauseSeconds(), CJukebox::DEFAULT_PAUSE_SECONDS);
    CJukebox::DestroyJukebox();
}

} // namespace
} // namespace tv
