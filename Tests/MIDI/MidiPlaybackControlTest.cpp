#include "MidiEngineRecorder.h"
#include "MidiPlayOrderScore.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiPlayController.h"
#include "MIDI/MidiPlayFeeder.h"
#include "MIDI/MidiPlayback.h"
#include "MIDI/MidiPortTable.h"
#include "MIDI/MidiPreviewNote.h"
#include "MIDI/PlayHint.h"
#include "MIDI/Timer/MidiEngine.h"
#include "Playback/CaptureMidiDevices.h"
#include "Playback/StillEngineTick.h"
#include "Score/ObjectIdCounter.h"
#include "Settings/PropertiesOwner.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tv::midi_test {

namespace {

using playback_test::CaptureMidiDevices;

// A document that counts what playback tells its views.
class PlaybackTestDocument : public CScoreDocument {
public:
    IPropertiesOwner& GetDocumentProperties() override { return properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return counter; }
    void UpdateMidiViews(CView*, int nHint, CMidiHint* pHint) override
    {
        if (const auto* pTime = dynamic_cast<CPlayTimeHint*>(pHint); nHint == CPlayTimeHint::HINT && pTime != nullptr)
            times.push_back({pTime->GetPlayTick(), pTime->GetPartPosition(pTime->GetMidi()->GetPart(0)),
                             pTime->GetPlaying()});
    }
    void UpdateAllDocumentViews(int nHint, CObject* pHint) override
    {
        if (const auto* pHighlight = dynamic_cast<CPlayHighlight*>(pHint); nHint == CPlayHighlight::HINT) {
            ASSERT_NE(pHighlight, nullptr);
            (pHighlight->IsOn() ? nLightsOn : nLightsOff)++;
        }
        if (const auto* pTime = dynamic_cast<CPlayTimeHint*>(pHint); nHint == CPlayTimeHint::HINT) {
            ASSERT_NE(pTime, nullptr);
            times.push_back({pTime->GetPlayTick(), -1, pTime->GetPlaying()});
        }
    }

    struct Time {
        int nPlayTick;
        int nScoreTick;
        int nPlaying;
    };
    IPropertiesOwner properties;
    CObjectIdCounter counter;
    std::vector<Time> times;
    int nLightsOn = 0;
    int nLightsOff = 0;
};

// 480 ticks a bar at 120 quarters a minute: 2000 ms a bar, 25 ms = 6 ticks.
constexpr int BAR_MS = 2000;

class MidiPlaybackControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitMidiEngine(nullptr)); }

    MidiPlaybackControlTest()
    {
        m_pInstrument = score.midi.AddInstrument();
        // A slot the port table keeps open: the capture devices stand in
        // for the first slots.
        m_pInstrument->SetPort(std::max(CMidiPortTable::GetInstance().GetLowestEnabledSlot(), 1));
        m_pInstrument->SetChannel(0);
        m_pInstrument->SetChannelFixed(TRUE);
        score.midi.EnsureFirstTempo()->SetMicrosecondsPerQuarter(500000);
    }
    ~MidiPlaybackControlTest() override
    {
        score.midi.DetachPlayController();
        QCoreApplication::sendPostedEvents();
    }

    CMidiNote* Note(int nBar, int nOffset, int nKey, int nLength, int nTrack = 0)
    {
        CMidiNote* pNote = score.AddNote(nTrack, nBar, nOffset, nKey, nLength);
        pNote->SetInstrument(m_pInstrument);
        return pNote;
    }

    CMidiPlayController* Controller() { return score.midi.GetPlayController(FALSE); }
    static bool Playing() { return CMidiPlayback::EnsureInstance().IsPlaying(); }

    void TickAt(int nMs)
    {
        Timer16Tick(1, 0, static_cast<UINT_PTR>(nMs), 0, 0);
        QCoreApplication::sendPostedEvents();
    }
    // Ticks every 25 ms from the start up to the end (or until playback
    // stops).
    void Run(int nFromMs, int nToMs)
    {
        for (int nMs = nFromMs; nMs <= nToMs && Playing(); nMs += 25)
            TickAt(nMs);
    }

    // "+60" a note-on of key 60, "-60" a note-off, in the order the capture
    // device got them.
    std::string Notes()
    {
        std::string text;
        for (const std::string& strEntry : devices.TakeLog()) {
            if (strEntry.rfind("msg ", 0) != 0)
                continue;
            const DWORD dwMessage = std::stoul(strEntry.substr(strEntry.rfind(' ') + 1), nullptr, 16);
            const int nStatus = static_cast<int>(dwMessage & 0xF0);
            const int nKey = static_cast<int>((dwMessage >> 8) & 0x7F);
            const int nVelocity = static_cast<int>((dwMessage >> 16) & 0x7F);
            if (nStatus == 0x90 && nVelocity > 0)
                text += (text.empty() ? "+" : " +") + std::to_string(nKey);
            else if (nStatus == 0x80 || nStatus == 0x90)
                text += (text.empty() ? "-" : " -") + std::to_string(nKey);
        }
        return text;
    }

    CaptureMidiDevices devices{2};
    playback_test::StillEngineTick still;
    PlaybackTestDocument document;
    PlayOrderScore score{3, 0, &document};
    CMidiInstrument* m_pInstrument = nullptr;
};

TEST_F(MidiPlaybackControlTest, ARepeatedBarPlaysTwiceAndBothPassesMapToItsScoreBar)
{
    score.Repeat(1, 1);
    Note(0, 0, 60, 240);
    Note(1, 0, 62, 240);
    Note(2, 0, 64, 240);
    score.midi.Play();
    ASSERT_TRUE(Playing());
    EXPECT_EQ(Controller()->ScoreToPlayTick(0, 500), 500);
    EXPECT_EQ(Controller()->PlayToScoreTick(0, 980), 500);
    EXPECT_EQ(Controller()->ScoreToPlayTick(0, 1000), 1480);
    Run(0, 5 * BAR_MS);
    EXPECT_EQ(Notes(), "+60 -60 +62 -62 +62 -62 +64 -64");
    EXPECT_FALSE(Playing());
    EXPECT_TRUE(Controller()->IsRewound());
    // Both passes of bar 1 (play ticks 480 and 960) show score bar 1.
    bool bFirstPass = false;
    bool bSecondPass = false;
    for (const PlaybackTestDocument::Time& time : document.times) {
        if (time.nPlaying != 1)
            continue;
        // At a bar's first tick the position may still show the bar before.
        if (time.nPlayTick > 480 && time.nPlayTick < 960) {
            bFirstPass = true;
            EXPECT_EQ(time.nScoreTick, time.nPlayTick) << time.nPlayTick;
        } else if (time.nPlayTick > 960 && time.nPlayTick < 1440) {
            bSecondPass = true;
            EXPECT_EQ(time.nScoreTick, time.nPlayTick - 480) << time.nPlayTick;
        }
    }
    EXPECT_TRUE(bFirstPass);
    EXPECT_TRUE(bSecondPass);
    // Every note lit was put out again, and the stop told the views.
    EXPECT_EQ(document.nLightsOn, 4);
    EXPECT_EQ(document.nLightsOff, 4);
    ASSERT_FALSE(document.times.empty());
    EXPECT_EQ(document.times.back().nPlaying, 0);
}

TEST_F(MidiPlaybackControlTest, TheRangeEndStopsAndRewindsToTheRangeStart)
{
    Note(0, 0, 60, 240);
    Note(1, 0, 62, 240);
    Note(2, 0, 64, 240);
    score.midi.SetWholePiece(FALSE);
    score.midi.SetPlayRange(1, 1);
    Controller()->ReadRange();
    EXPECT_EQ(Controller()->GetRangeStart(), 480);
    EXPECT_EQ(Controller()->GetRangeEnd(), 960);
    score.midi.Play();
    Run(0, 3 * BAR_MS);
    EXPECT_EQ(Notes(), "+62 -62");
    EXPECT_FALSE(Playing());
    EXPECT_TRUE(Controller()->IsRewound());
    EXPECT_EQ(Controller()->GetPosition(), 480);
}

TEST_F(MidiPlaybackControlTest, ALoopWrapsToTheRangeStartWithoutAGap)
{
    Note(0, 0, 60, 240);
    Note(2, 0, 64, 240);
    score.midi.SetLoop(TRUE);
    score.midi.Play();
    Run(0, 3 * BAR_MS - 25);
    EXPECT_EQ(Notes(), "+60 -60 +64 -64");
    // The first note of the second round sounds at the end of the first;
    // the engine's clock then starts again from the range start.
    TickAt(3 * BAR_MS);
    EXPECT_EQ(Notes(), "+60");
    Run(25, 3 * BAR_MS - 25);
    EXPECT_EQ(Notes(), "-60 +64 -64");
    EXPECT_TRUE(Playing());
    score.midi.Stop();
    EXPECT_FALSE(Playing());
}

TEST_F(MidiPlaybackControlTest, AnEarlierNoteOffDoesNotCutALaterNoteOfTheSameKey)
{
    Note(0, 0, 60, 300);
    Note(0, 120, 60, 300);
    score.midi.Play();
    // The first note's end (300) passes in silence; the second ends at 420.
    Run(0, 300 * 2000 / 480 + 50);
    EXPECT_EQ(Notes(), "+60 +60");
    Run(300 * 2000 / 480 + 75, BAR_MS);
    EXPECT_EQ(Notes(), "-60");
}

TEST_F(MidiPlaybackControlTest, ATieIntoARepeatIsStruckAgainOnTheSecondPass)
{
    score.Repeat(1, 1);
    CMidiNote* pNote = Note(0, 240, 60, 480);
    ASSERT_NE(pNote->GetNextPiece(), nullptr);
    score.midi.Play();
    Run(0, 5 * BAR_MS);
    // Bar 0 into bar 1 sounds once; the jump back into bar 1 strikes the
    // continuation again, and the held note ends at the jump.
    EXPECT_EQ(Notes(), "+60 -60 +60 -60");
    EXPECT_EQ(document.nLightsOn, document.nLightsOff);
}

TEST_F(MidiPlaybackControlTest, SeekingWhilePlayingKeepsAUserTempo)
{
    Note(0, 0, 60, 240);
    Note(1, 0, 62, 240);
    score.midi.Play();
    Run(0, 100);
    Controller()->SetTempoBpm(60);
    Controller()->Seek(480);
    EXPECT_TRUE(Playing());
    EXPECT_TRUE(Controller()->IsTempoOverride());
    EXPECT_EQ(Controller()->GetTempo(), 1000000);
    EXPECT_EQ(Controller()->GetPlayTick(), 480);
    // A pause stops where it is; Play goes on from there.
    score.midi.Pause();
    EXPECT_TRUE(score.midi.IsPaused());
    EXPECT_EQ(Controller()->GetPosition(), 480);
}

TEST_F(MidiPlaybackControlTest, ScrubbingBackAfterForwardClearsTheBufferAndMovesTheClock)
{
    Note(0, 0, 60, 120);
    Note(0, 240, 62, 120);
    Note(1, 0, 64, 120);
    score.midi.PlayPositionDriven();
    ASSERT_TRUE(Playing());
    Controller()->ScrubTo(500);
    EXPECT_EQ(Notes(), "+60 -60 +62 -62 +64");
    const HCIRCBUF16 hBuffer = Controller()->GetFeeder()->GetBuffer();
    EXPECT_EQ(CBufGetDir16(hBuffer), 1);
    Controller()->ScrubTo(200);
    EXPECT_EQ(CBufGetDir16(hBuffer), -1);
    // Going back undoes what lies between, latest first: the start of the
    // note at 480, then the note at 240 from its end to its start.
    EXPECT_EQ(Notes(), "-64 +62 -62");
    EXPECT_EQ(EngineState().clock.nLastTime, EngineTickToMs(200));
    score.midi.Stop();
}

TEST_F(MidiPlaybackControlTest, RemovingEventsAndTracksWhoseRecordsWaitIsClean)
{
    score.pPart->AppendTrack(std::make_unique<CMidiTrack>(0, FALSE));
    for (int nBar = 0; nBar < 3; ++nBar)
        score.pPart->GetBarByIndex(nBar)->SetMeasure(1, nullptr);
    Note(0, 0, 60, 240);
    CMidiNote* pLater = Note(1, 0, 62, 240);
    score.midi.Play();
    Run(0, 100);
    ASSERT_GT(Controller()->GetFeeder()->GetPendingCount(), 0);
    // The note's records still wait in the buffer and sound; taking them
    // finds no entry, so the note is never lit.
    pLater->GetMeasure()->RemoveEvent(pLater, TRUE);
    Run(125, 3 * BAR_MS);
    EXPECT_EQ(Notes(), "+60 -60 +62 -62");
    EXPECT_EQ(document.nLightsOn, 1);
    EXPECT_EQ(document.nLightsOn, document.nLightsOff);

    score.midi.Play();
    Run(0, 100);
    score.pPart->RemoveTrack(score.pPart->GetTrack(0), TRUE);
    EXPECT_FALSE(Playing());
    EXPECT_EQ(Controller()->GetFeeder()->GetPendingCount(), 0);
}

TEST_F(MidiPlaybackControlTest, ListenersHearOfStartAndStopThroughPostedTasks)
{
    struct Listener : CMidiPlaybackListener {
        void OnPlaybackStarted(bool bStarted) override { calls += bStarted ? "started " : "failed "; }
        void OnPlaybackStopped() override { calls += "stopped "; }
        std::string calls;
    } listener;
    Note(0, 0, 60, 240);
    CMidiPlayback& playback = CMidiPlayback::EnsureInstance();
    playback.AddListener(&listener);
    score.midi.Play();
    EXPECT_EQ(listener.calls, "");
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(listener.calls, "started ");
    score.midi.Stop();
    playback.RemoveListener(&listener);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(listener.calls, "started ");
}

TEST_F(MidiPlaybackControlTest, NotificationsForAControllerThatIsNotPlayingChangeNothing)
{
    Note(0, 0, 60, 240);
    CMidiPlayController* pController = Controller();
    CMidiPlayback::EnsureInstance().SetController(pController);
    const HCIRCBUF16 hBuffer = pController->GetFeeder()->GetBuffer();
    SetPendingPeriod(hBuffer, 1);
    CMidiPlayback::EnsureInstance().OnPeriodMsg(0, 700);
    CMidiPlayback::EnsureInstance().OnBufferEmptyMsg(0, 0);
    EXPECT_EQ(pController->GetPosition(), 0);
    EXPECT_TRUE(pController->IsRewound());
    EXPECT_FALSE(IsPending_WM_PERIOD16(hBuffer));
}

class MidiPreviewNoteTest : public ::testing::Test {
protected:
    ~MidiPreviewNoteTest() override { StopPreviewNote(); }

    // The word as sent to the enabled ports.
    static std::string Sent(DWORD dwWord)
    {
        return MidiEngineRecorder::Format(dwWord, CMidiPortTable::GetInstance().GetEnabledMask());
    }

    MidiEngineRecorder recorder;
};

TEST_F(MidiPreviewNoteTest, ATimedPreviewEndsByItsTimer)
{
    PlayPreviewNote(60, 120, nullptr, false);
    CMidiPlayback& playback = CMidiPlayback::EnsureInstance();
    ASSERT_EQ(playback.GetPreview(), GetPreviewNote());
    EXPECT_TRUE(playback.IsPreviewTimerActive());
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{Sent(0x00553C90)}));
    playback.OnTimer(1);
    EXPECT_NE(playback.GetPreview(), nullptr);
    playback.OnTimer(CMidiPlayback::PREVIEW_TIMER);
    EXPECT_EQ(playback.GetPreview(), nullptr);
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{Sent(0x00553C90), Sent(0x00553C80)}));
}

TEST_F(MidiPreviewNoteTest, AHeldPreviewEndsOnlyByTheNextPreviewOrStop)
{
    CMidiPlayback& playback = CMidiPlayback::EnsureInstance();
    PlayPreviewNote(60, 2, nullptr, true);
    EXPECT_FALSE(playback.IsPreviewTimerActive());
    PlayPreviewNote(62, 0, nullptr, true);
    EXPECT_EQ(recorder.messages,
              (std::vector<std::string>{Sent(0x00553C90), Sent(0x00553C80), Sent(0x00553E90)}));
    StopPreviewNote();
    EXPECT_EQ(playback.GetPreview(), nullptr);
    EXPECT_EQ(recorder.messages.back(), Sent(0x00553E80));
    // A length of 0 without hold only stops.
    recorder.messages.clear();
    PlayPreviewNote(64, 0, nullptr, false);
    EXPECT_TRUE(recorder.messages.empty());
}

} // namespace

} // namespace tv::midi_test
