/*
 * Plays a score through two synthesizer devices whose SoundFonts load in the background, and
 * checks what the user meets meanwhile: the score opens at once, a play waits with a status line,
 * a stop ends that wait, and a missing audio output is told once. A test first names the
 * SoundFonts and drivers in the slots' properties and only then enables the slots, because
 * enabling opens the devices. To see a state in the middle of a load, tests hold it back with a
 * blocking file, release it and process Qt events until playback goes on.
 */
#include "AppTestSupport.h"
#include "../Playback/BlockingSoundFont.h"
#include "../Playback/StillEngineTick.h"
#include "../TestData.h"
#include "../TestWinApp.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiOutPort.h"
#include "MIDI/MidiPlayback.h"
#include "MIDI/MidiPortTable.h"
#include "MIDI/NativeSounds/FluidSynthDevice.h"
#include "MIDI/NativeSounds/FluidSynthSoundfontsManager.h"
#include "MIDI/NativeSounds/NativeSoundsPlayer.h"
#include "MIDI/Timer/MidiEngine.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/View.h"
#include "Tonvia4Doc.h"

#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tv;
using namespace tv::apptest;
using namespace tv::playback_test;

// The engine with the program's SoundFont slots, slots A and B enabled in a
// port table of the test's own, each slot playing into a file or through a
// driver the test names; the slots' settings are put back afterwards.
class SoundFontPlayback : public ::testing::Test {
protected:
    // Binary 110: bits 1 and 2 stand for the two slots, and bit 0 stays clear.
    static constexpr DWORD SLOTS_A_AND_B = 0x6;

    static void SetUpTestSuite() { ASSERT_TRUE(InitMidiEngine(nullptr)); }
    // Later tests find the engine without native devices, as before, and
    // no missing audio output to tell: a synthesizer that finds its output
    // forgets it.
    static void TearDownTestSuite()
    {
        // The fixture objects that keep the slots' settings are gone by now, so slot A's two
        // properties are kept here once more and put back after the devices have been opened.
        CTonvia4App& app = PreparedApp();
        const CString strSettings = app.GetString(8364);
        const CString strSoundFonts = app.GetString(8363);
        app.SetString(8364, CString("audio.driver:file;audio.file.type:raw;audio.file.name:/dev/null"));
        app.SetString(8363, CString());
        // Both device numbers open with slot A's properties. The file driver writing to /dev/null
        // needs no sound hardware, so each open finds an output, and the check after it reads what
        // is recorded for that device number.
        for (int nDevice : {0, 1}) {
            CFluidSynthDevice(nDevice, 8364, 8363).Open();
            EXPECT_EQ(GetMissingAudioOutput(nDevice), "");
        }
        app.SetString(8364, strSettings);
        app.SetString(8363, strSoundFonts);
        DisableSound16();
        RegisterCustomMidiOutGetNumDevsProc16(nullptr);
        RegisterCustomMidiOutGetDevCapsAProc16(nullptr);
        RegisterCustomMidiOutOpenProc16(nullptr);
        RegisterCustomMidiOutCloseProc16(nullptr);
        RegisterCustomMidiOutResetProc16(nullptr);
        RegisterCustomMidiOutShortMsgProc16(nullptr);
        RegisterCustomMidiOutGetVolumeProc16(nullptr);
        RegisterCustomMidiOutSetVolumeProc16(nullptr);
    }

    SoundFontPlayback()
    {
        // Starts with a main window but no open document. The settings are kept in the order of
        // SLOT_PROPERTIES, because the destructor writes them back by index.
        MainWindow();
        CloseAllDocuments();
        for (UINT nId : SLOT_PROPERTIES)
            m_kept.push_back(PreparedApp().GetString(nId));
        const QString strSoundFont = m_folder.filePath("small.sf2");
        QFile::copy(QString::fromStdString(CFluidSynthSoundfontsManager::ResolveBuiltIn("GeneralUser_GS_v1.442.sf2")),
                    strSoundFont);
        m_soundFont = strSoundFont.toStdString();
    }
    ~SoundFontPlayback() override
    {
        // The order matters. The loader may still be reading a file below m_folder, and that
        // folder is removed with the members, right after this body; so the documents, the table
        // and the sound go first and the load is waited for before the body ends.
        CloseAllDocuments();
        m_pTable.reset();
        DisableSound16();
        WaitForSoundFonts();
        for (size_t i = 0; i < m_kept.size(); ++i)
            PreparedApp().SetString(SLOT_PROPERTIES[i], m_kept[i]);
    }

    // Slots A and B play into files; A's list starts with the given file.
    void PlaySlotsIntoFiles(const std::string& firstOfSlotA)
    {
        // Slot A gets two SoundFonts joined by a semicolon, for example blocking.sf2 before
        // small.sf2, and slot B only the small one. Each slot writes a raw file of its own.
        CTonvia4App& app = PreparedApp();
        app.SetString(8364, CString(FileDriver("a.raw")));
        app.SetString(8363, CString(firstOfSlotA + ";" + m_soundFont));
        app.SetString(8380, CString(FileDriver("b.raw")));
        app.SetString(8379, CString(m_soundFont));
    }
    // Slot A alone plays into a file.
    void PlaySlotAIntoFile()
    {
        // Slot B's properties stay as they are, so a driver named for it before this call remains
        // in force.
        PreparedApp().SetString(8364, CString(FileDriver("a.raw")));
        PreparedApp().SetString(8363, CString(m_soundFont));
    }
    // Replaces the whole settings string of both slots, so a file name set earlier is gone; their
    // SoundFont lists stay.
    void NameDriverOfSlotsAAndB(const std::string& driver)
    {
        for (UINT nId : {8364u, 8380u})
            PreparedApp().SetString(nId, CString("audio.driver:" + driver));
    }

    // The engine's ports with slots A and B enabled: the table of every
    // caller until the test ends.
    void EnableSlotsAAndB()
    {
        // A table restores the one before it when it goes.
        m_pTable.reset();
        std::vector<CMidiOutPort> ports;
        BuildMidiOutPorts(ports);
        // Needs the reset above. Assigning alone would build the new table first and destroy the
        // old one afterwards, which would bring back the table from before both.
        m_pTable = std::make_unique<CMidiPortTable>(ports, SLOTS_A_AND_B);
    }

    // Opens through the program, so the document is the framework's to delete and goes with
    // CloseAllDocuments. The result is null if nothing opened or the document is of another class.
    CTonvia4Doc* OpenScore()
    {
        return dynamic_cast<CTonvia4Doc*>(
            PreparedApp().OpenDocumentFile(TestDataPath("zuz/score_v586.zuz").toUtf8().constData()));
    }

    static QString StatusLine()
    {
        // Gives an empty string when the frame, the status bar or its first pane is absent, so
        // that a test fails on the comparison instead of on a null pointer.
        CFrameWnd* pFrame = MainWindow().GetActiveFrame();
        CStatusBarMac* pBar = pFrame != nullptr ? pFrame->FindStatusBar() : nullptr;
        return pBar != nullptr && pBar->GetPane(0) != nullptr ? pBar->GetPane(0)->text() : QString();
    }

private:
    std::string FileDriver(const char* lpszFile) const
    {
        return "audio.driver:file;audio.file.type:raw;audio.file.name:" + m_folder.filePath(lpszFile).toStdString();
    }

    // Slot A takes its SoundFont list from 8363 and its driver settings from 8364; slot B uses
    // 8379 and 8380 in the same way. An index here is also the index into m_kept.
    static constexpr UINT SLOT_PROPERTIES[] = {8363, 8364, 8379, 8380};
    QTemporaryDir m_folder;
    std::string m_soundFont;
    std::vector<CString> m_kept;
    std::unique_ptr<CMidiPortTable> m_pTable;
};

namespace {

// Registered with the playback window for its scope.
struct StartListener : CMidiPlaybackListener {
    StartListener() { CMidiPlayback::EnsureInstance().AddListener(this); }
    ~StartListener()
    {
        // Asks for the existing instance only, so that leaving the scope does not create a
        // playback just to be removed from it.
        if (CMidiPlayback* pPlayback = CMidiPlayback::GetInstance())
            pPlayback->RemoveListener(this);
    }
    // A copy would have an address that was never registered, and its destructor would still try
    // to remove it.
    StartListener(const StartListener&) = delete;
    StartListener& operator=(const StartListener&) = delete;

    void OnPlaybackStarted(bool bStarted) override { starts.push_back(bStarted); }
    void OnPlaybackStopped() override {}
    std::vector<bool> starts;
};

} // namespace

TEST_F(SoundFontPlayback, AScoreOpensAndIsDrawnWhileTheSoundFontsStillLoad)
{
    BlockingSoundFont blocking;
    ASSERT_TRUE(blocking.IsMade());
    PlaySlotsIntoFiles(blocking.Path());
    // Enabling the slots opens their devices, as the first open of a score
    // does; their SoundFonts wait for the blocked file.
    EnableSlotsAAndB();
    // The devices have to exist before their SoundFonts are in; otherwise the open below would not
    // show anything about a load still running.
    ASSERT_NE(GetNativeSoundsDevice(0), nullptr);
    ASSERT_NE(GetNativeSoundsDevice(1), nullptr);
    ASSERT_TRUE(CSoundFontLoader::Instance().IsLoading());

    CTonvia4Doc* pDocument = OpenScore();
    ASSERT_NE(pDocument, nullptr);
    POSITION pos = pDocument->GetFirstViewPosition();
    CView* pView = pDocument->GetNextView(pos);
    ASSERT_NE(pView, nullptr);
    // Grabbing renders the window into a pixmap at this point, without waiting for a paint event.
    EXPECT_FALSE(pView->m_hWnd->grab().isNull());
    EXPECT_NE(pDocument->GetMidi(), nullptr);
    EXPECT_TRUE(CSoundFontLoader::Instance().IsLoading()) << "the open waited for the SoundFonts";

    blocking.Release();
    ASSERT_TRUE(WaitForSoundFonts());
    EXPECT_EQ(CSoundFontLoader::Instance().GetReadCount(blocking.Path()), 0);
}

TEST_F(SoundFontPlayback, APlayWhileTheSoundFontsLoadWaitsWithAProgressLineAndThenStarts)
{
    BlockingSoundFont blocking;
    ASSERT_TRUE(blocking.IsMade());
    PlaySlotsIntoFiles(blocking.Path());
    EnableSlotsAAndB();
    CTonvia4Doc* pDocument = OpenScore();
    ASSERT_NE(pDocument, nullptr);
    CMidiPlayback& playback = CMidiPlayback::EnsureInstance();
    StartListener listener;
    const StillEngineTick still;

    pDocument->PlayPause();
    QCoreApplication::processEvents();
    EXPECT_TRUE(pDocument->GetMidi()->IsPlaying());
    EXPECT_TRUE(playback.IsWaitingForSoundFonts());
    EXPECT_TRUE(listener.starts.empty()) << "the engine started before the SoundFonts were in";
    EXPECT_EQ(StatusLine(), "Loading the SoundFont blocking.sf2 for playback: 0%");

    blocking.Release();
    EXPECT_TRUE(ProcessEventsUntil([&] { return !playback.IsWaitingForSoundFonts(); }, 30000));
    QCoreApplication::processEvents();
    // Exactly one report, and a successful one; a second start or a failed one would break the
    // comparison.
    EXPECT_EQ(listener.starts, std::vector<bool>{true});
    EXPECT_TRUE(pDocument->GetMidi()->IsPlaying());
    EXPECT_EQ(StatusLine(), "Ready");
    pDocument->Stop();
}

TEST_F(SoundFontPlayback, AStopWhilePlayWaitsForTheSoundFontsEndsTheWait)
{
    BlockingSoundFont blocking;
    ASSERT_TRUE(blocking.IsMade());
    PlaySlotsIntoFiles(blocking.Path());
    EnableSlotsAAndB();
    CTonvia4Doc* pDocument = OpenScore();
    ASSERT_NE(pDocument, nullptr);
    CMidiPlayback& playback = CMidiPlayback::EnsureInstance();
    StartListener listener;
    const StillEngineTick still;

    pDocument->PlayPause();
    // Without a running wait the stop below would have nothing to end, so the test gives up here.
    ASSERT_TRUE(playback.IsWaitingForSoundFonts());
    pDocument->Stop();
    EXPECT_FALSE(playback.IsWaitingForSoundFonts());
    EXPECT_FALSE(pDocument->GetMidi()->IsPlaying());
    EXPECT_EQ(StatusLine(), "Ready");

    // The load still has to finish after the stop. Its late end, and the events that follow it,
    // must not start the playback that was stopped.
    blocking.Release();
    ASSERT_TRUE(WaitForSoundFonts());
    QCoreApplication::processEvents();
    EXPECT_FALSE(pDocument->GetMidi()->IsPlaying());
    EXPECT_TRUE(listener.starts.empty());
}

TEST_F(SoundFontPlayback, PlayWithoutAnAudioOutputTellsTheUserOnceWhatWasTriedWhatIsSilentAndWhereToChoose)
{
    const struct {
        bool bSlotAPlays;
        const char* lpszSilent;
    } CASES[] = {
        {false, "through Soundfont A and Soundfont B has no sound"},
        {true, "through Soundfont B has no sound"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.lpszSilent);
        // Both slots get the unknown driver first and slot A is then overridden in the second
        // case; the other way round, A would be silent again.
        NameDriverOfSlotsAAndB("no-such-driver");
        if (c.bSlotAPlays)
            PlaySlotAIntoFile();
        // A new session.
        CloseAllDocuments();
        ExitMidiPlayback();
        EnableSlotsAAndB();
        CTonvia4Doc* pDocument = OpenScore();
        ASSERT_NE(pDocument, nullptr);
        ScriptedMessageBoxes boxes;
        const StillEngineTick still;
        // Two plays in one session: the second has to play on as well, but without another box,
        // which the count of 1 after the loop checks.
        for (int nPlay = 0; nPlay < 2; ++nPlay) {
            pDocument->PlayPause();
            ASSERT_TRUE(WaitForSoundFonts());
            ASSERT_TRUE(ProcessEventsUntil([] { return !CMidiPlayback::EnsureInstance().IsWaitingForSoundFonts(); }));
            QCoreApplication::processEvents();
            // The score plays on, without sound where there is none.
            EXPECT_TRUE(pDocument->GetMidi()->IsPlaying()) << nPlay;
            pDocument->Stop();
        }
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_TRUE(boxes.Texts()[0].contains("found no audio output (it tried no-such-driver)"));
        EXPECT_TRUE(boxes.Texts()[0].contains(c.lpszSilent));
        EXPECT_TRUE(boxes.Texts()[0].contains("Playback > Playback Setup..."));
        EXPECT_EQ(boxes.Icons()[0], QMessageBox::Warning);
    }
}
