#include "CaptureInstruments.h"
#include "ConversionDocument.h"
#include "MidiEngineRecorder.h"
#include "MidiPlayOrderScore.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiPlayController.h"
#include "MIDI/MidiPlayFeeder.h"
#include "MIDI/MidiPlayback.h"
#include "MIDI/MidiPortTable.h"
#include "MIDI/MidiPreviewNote.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/PlayHint.h"
#include "MIDI/Timer/MidiEngine.h"
#include "Playback/CaptureMidiDevices.h"
#include "Playback/StillEngineTick.h"
#include "Score/Layout/ChunkHandle.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tv::midi_test {

namespace {

using playback_test::CaptureMidiDevices;

// What playback tells a document's views: the play-time hints with part
// 0's score position (-1 for the hint sent to all views) and the highlight
// pairs.
struct PlayHintLog {
    void OnMidiViews(int nHint, CMidiHint* pHint)
    {
        if (const auto* pTime = dynamic_cast<CPlayTimeHint*>(pHint); nHint == CPlayTimeHint::HINT && pTime != nullptr)
            times.push_back({pTime->GetPlayTick(), pTime->GetPartPosition(pTime->GetMidi()->GetPart(0)),
                             pTime->GetPlaying()});
    }
    void OnAllViews(int nHint, CObject* pHint)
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

    // Both passes of the bar at play ticks [nFirstPass, nFirstPass + length)
    // and [nSecondPass, ...) showed its score ticks.
    void ExpectBothPassesShowTheBar(int nFirstPass, int nSecondPass, int nLength) const
    {
        bool bFirstPass = false;
        bool bSecondPass = false;
        for (const Time& time : times) {
            if (time.nPlaying != 1)
                continue;
            // At a bar's first tick the position may still show the bar
            // before.
            if (time.nPlayTick > nFirstPass && time.nPlayTick < nFirstPass + nLength) {
                bFirstPass = true;
                EXPECT_EQ(time.nScoreTick, time.nPlayTick) << time.nPlayTick;
            } else if (time.nPlayTick > nSecondPass && time.nPlayTick < nSecondPass + nLength) {
                bSecondPass = true;
                EXPECT_EQ(time.nScoreTick, time.nPlayTick - (nSecondPass - nFirstPass)) << time.nPlayTick;
            }
        }
        EXPECT_TRUE(bFirstPass);
        EXPECT_TRUE(bSecondPass);
    }

    struct Time {
        int nPlayTick;
        int nScoreTick;
        int nPlaying;
    };
    std::vector<Time> times;
    int nLightsOn = 0;
    int nLightsOff = 0;
};

// A document of MIDI notes placed in code.
class PlaybackTestDocument : public CScoreDocument {
public:
    IPropertiesOwner& GetDocumentProperties() override { return properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return counter; }
    void UpdateMidiViews(CView*, int nHint, CMidiHint* pHint) override { log.OnMidiViews(nHint, pHint); }
    void UpdateAllDocumentViews(int nHint, CObject* pHint) override { log.OnAllViews(nHint, pHint); }

    IPropertiesOwner properties;
    CObjectIdCounter counter;
    PlayHintLog log;
};

// A score whose MIDI model the conversion builds.
class ConvertedPlaybackDocument : public ConversionDocument {
public:
    void UpdateMidiViews(CView*, int nHint, CMidiHint* pHint) override { log.OnMidiViews(nHint, pHint); }
    void UpdateAllDocumentViews(int nHint, CObject* pHint) override { log.OnAllViews(nHint, pHint); }

    PlayHintLog log;
};

// 480 ticks a bar at 120 quarters a minute: 2000 ms a bar, 25 ms = 6 ticks.
constexpr int BAR_MS = 2000;

// The capture devices in place of the output ports and a still engine
// tick, so that a test ticks the engine at explicit times.
class EngineCaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitMidiEngine(nullptr)); }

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
};

class MidiPlaybackControlTest : public EngineCaptureTest {
protected:
    MidiPlaybackControlTest()
    {
        m_pInstrument = score.midi.AddInstrument();
        playback_test::RouteToCapture(m_pInstrument);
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

    PlaybackTestDocument document;
    PlayHintLog& log = document.log;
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
    log.ExpectBothPassesShowTheBar(480, 960, 480);
    // Every note lit was put out again, and the stop told the views.
    EXPECT_EQ(log.nLightsOn, 4);
    EXPECT_EQ(log.nLightsOff, 4);
    ASSERT_FALSE(log.times.empty());
    EXPECT_EQ(log.times.back().nPlaying, 0);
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
    EXPECT_EQ(log.nLightsOn, log.nLightsOff);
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
    EXPECT_EQ(log.nLightsOn, 1);
    EXPECT_EQ(log.nLightsOn, log.nLightsOff);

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

// Three bars of one staff, 4/4 at 120 quarters a minute, whose MIDI notes
// come from the score through the conversion.
class ConvertedScorePlaybackTest : public EngineCaptureTest {
protected:
    static constexpr int BAR_TICKS = 480;

    ConvertedScorePlaybackTest()
    {
        for (int k = 0; k < manager.GetSystemCount(); ++k)
            manager.GetSystem(k)->SetLayoutParamRecorded(nullptr, CSystem::paramLockToTimeSignature, 1);
    }
    ~ConvertedScorePlaybackTest() override
    {
        document.midi.DetachPlayController();
        QCoreApplication::sendPostedEvents();
    }

    // A half note on the staff step at the start or the middle of a bar.
    CVerticalEventChunk* Half(int nBar, bool bSecond, int nStep)
    {
        return Chord(manager.GetSystem(nBar)->GetMeasure(0), bSecond ? 16000 : 1000, ++m_nNextId,
                     scoretest::HALF, {nStep});
    }
    // |: bar :|
    void Repeat(int nBar)
    {
        CSystem* pSystem = manager.GetSystem(nBar);
        pSystem->GetLeftBarline()->SetParam(nullptr, CBarlineChunk::paramKind, CBarlineChunk::kindStartRepeat);
        pSystem->GetRightBarline()->SetParam(nullptr, CBarlineChunk::paramKind, CBarlineChunk::kindEndRepeat);
    }
    // The conversion, with every instrument it made sounding on a capture
    // device.
    void Convert()
    {
        Retime(manager);
        document.Build();
        ASSERT_EQ(document.midi.GetPartCount(), 1);
        ASSERT_EQ(document.midi.GetPart(0)->GetBarByIndex(2)->GetStartTick(), 2 * BAR_TICKS);
        playback_test::RouteAllToCapture(document.midi);
        document.midi.EnsureFirstTempo()->SetMicrosecondsPerQuarter(500000);
    }

    CMidiPlayController* Controller() { return document.midi.GetPlayController(FALSE); }

    ConvertedPlaybackDocument document;
    CSystemManager& manager = document.AddPart(1, 3);

private:
    int m_nNextId = 0;
};

// Keys of the staff steps 0, 2, 4, 5 under the treble clef.
constexpr int E4 = 64;
constexpr int G4 = 67;
constexpr int B4 = 71;
constexpr int C5 = 72;

TEST_F(ConvertedScorePlaybackTest, ARepeatedBarPlaysTwiceAndBothPassesMapToItsScoreBar)
{
    Half(0, false, 0);
    Half(1, false, 2);
    Half(2, false, 4);
    Repeat(1);
    Convert();
    document.midi.Play();
    ASSERT_TRUE(Playing());
    EXPECT_EQ(Controller()->PlayToScoreTick(0, 2 * BAR_TICKS + 20), BAR_TICKS + 20);
    EXPECT_EQ(Controller()->ScoreToPlayTick(0, BAR_TICKS + 20), BAR_TICKS + 20);
    EXPECT_EQ(Controller()->ScoreToPlayTick(0, 2 * BAR_TICKS), 3 * BAR_TICKS);
    Run(0, 5 * BAR_MS);
    EXPECT_EQ(Notes(), "+64 -64 +67 -67 +67 -67 +71 -71");
    EXPECT_FALSE(Playing());
    EXPECT_TRUE(Controller()->IsRewound());
    document.log.ExpectBothPassesShowTheBar(BAR_TICKS, 2 * BAR_TICKS, BAR_TICKS);
    EXPECT_EQ(document.log.nLightsOn, 4);
    EXPECT_EQ(document.log.nLightsOff, 4);
}

TEST_F(ConvertedScorePlaybackTest, ATieIntoARepeatIsStruckAgainOnTheSecondPass)
{
    Half(0, false, 0);
    CVerticalEventChunk* pTied = Half(0, true, 2);
    CVerticalEventChunk* pContinued = Half(1, false, 2);
    Half(1, true, 4);
    Half(2, false, 5);
    Repeat(1);
    Retime(manager);
    ASSERT_NE(FirstHead(pTied)->TieTo(nullptr, FirstHead(pContinued), FALSE, FALSE), nullptr);
    Convert();
    ASSERT_NE(FirstHead(pTied)->GetMidiNote()->GetNextPiece(), nullptr);
    document.midi.Play();
    Run(0, 5 * BAR_MS);
    // The tied G sounds once into the first pass; the jump back strikes the
    // continuation again.
    EXPECT_EQ(Notes(), "+64 -64 +67 -67 +71 -71 +67 -67 +71 -71 +72 -72");
    EXPECT_EQ(document.log.nLightsOn, document.log.nLightsOff);
}

// The range end stops and rewinds to the range start, or to the first
// selected measure when one lies after it.
TEST_F(ConvertedScorePlaybackTest, TheRangeEndRewindsToTheRangeStartOrALaterSelectedMeasure)
{
    Half(0, false, 0);
    Half(1, false, 2);
    Half(2, false, 4);
    Convert();
    struct Case {
        const char* pszName;
        int nFrom;
        int nTo;
        int nSelectedBar;
        int nStart;
        const char* pszNotes;
    };
    const Case cases[] = {
        {"no selection", 0, 1, -1, -1, "+64 -64 +67 -67"},
        {"a selected measure after the range start", 0, 1, 1, BAR_TICKS, "+67 -67"},
        {"a selected measure before the range start", 1, 2, 0, BAR_TICKS, "+67 -67 +71 -71"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        for (int k = 0; k < manager.GetSystemCount(); ++k)
            manager.GetSystem(k)->GetMeasure(0)->DeselectMeasure();
        if (c.nSelectedBar >= 0)
            manager.GetSystem(c.nSelectedBar)->GetMeasure(0)->SelectMeasure();
        document.midi.SetWholePiece(FALSE);
        document.midi.SetPlayRange(c.nFrom, c.nTo);
        Controller()->ReadRange();
        EXPECT_EQ(Controller()->GetRangeStart(), c.nStart);
        document.midi.Play();
        Run(0, 4 * BAR_MS);
        EXPECT_EQ(Notes(), c.pszNotes);
        EXPECT_FALSE(Playing());
        EXPECT_TRUE(Controller()->IsRewound());
        EXPECT_EQ(Controller()->GetPosition(), std::max(c.nStart, 0));
    }
}

class MidiPreviewNoteTest : public ::testing::Test {
protected:
    static constexpr CMidiTrack* NO_TRACK = nullptr;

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
    PlayPreviewNote(60, 120, NO_TRACK, false);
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
    PlayPreviewNote(60, 2, NO_TRACK, true);
    EXPECT_FALSE(playback.IsPreviewTimerActive());
    PlayPreviewNote(62, 0, NO_TRACK, true);
    EXPECT_EQ(recorder.messages,
              (std::vector<std::string>{Sent(0x00553C90), Sent(0x00553C80), Sent(0x00553E90)}));
    StopPreviewNote();
    EXPECT_EQ(playback.GetPreview(), nullptr);
    EXPECT_EQ(recorder.messages.back(), Sent(0x00553E80));
    // A length of 0 without hold only stops.
    recorder.messages.clear();
    PlayPreviewNote(64, 0, NO_TRACK, false);
    EXPECT_TRUE(recorder.messages.empty());
}


// A converted score of two bars whose instrument sounds on channel 5 of a
// capture device, with the application's sound switch in the test's hand.
class HeadPreviewTest : public EngineCaptureTest {
protected:
    static constexpr int CHANNEL = 5;

    HeadPreviewTest() : m_pPreviousSettings(GetSettings())
    {
        m_settings.CreateInternalSet(false);
        auto pSwitch = std::make_unique<CPropertyItem_bool>(CNoteBaseChunk::PROPERTY_SOUND_TONE);
        pSwitch->Init(true, false);
        m_settings.GetInternalSet()->AddItem(std::move(pSwitch));
        SetSettings(&m_settings);
    }
    ~HeadPreviewTest() override
    {
        StopPreviewNote();
        SetSettings(m_pPreviousSettings);
    }

    void SetSwitch(bool bOn) { m_settings.SetBool(CNoteBaseChunk::PROPERTY_SOUND_TONE, bOn); }

    // A half note on the staff step at the start of the bar.
    CNoteChunk* Half(int nBar, int nStep)
    {
        CVerticalEventChunk* pEvent =
            Chord(manager.GetSystem(nBar)->GetMeasure(0), 1000, ++m_nNextId, scoretest::HALF, {nStep});
        return static_cast<CNoteChunk*>(FirstHead(pEvent));
    }
    void Convert()
    {
        Retime(manager);
        document.Build();
        playback_test::RouteAllToCapture(document.midi);
        const CMidiInstrumentSet& instruments = document.midi.GetInstrumentSet();
        for (int i = 0; i < instruments.GetCount(); ++i)
            instruments.GetInstrument(i)->SetChannel(CHANNEL);
        devices.TakeLog();
    }
    // The note-ons and note-offs the capture devices got, as their 24-bit
    // messages.
    std::vector<DWORD> SentNotes()
    {
        std::vector<DWORD> notes;
        for (const std::string& strEntry : devices.TakeLog()) {
            if (strEntry.rfind("msg ", 0) != 0)
                continue;
            const DWORD dwMessage = std::stoul(strEntry.substr(strEntry.rfind(' ') + 1), nullptr, 16);
            if ((dwMessage & 0xE0) == 0x80)
                notes.push_back(dwMessage);
        }
        return notes;
    }
    static DWORD NoteMessage(int nStatus, int nKey, int nVelocity)
    {
        return static_cast<DWORD>((nStatus | CHANNEL) | nKey << 8 | nVelocity << 16);
    }

    ConversionDocument document;
    CSystemManager& manager = document.AddPart(1, 2);

private:
    IPropertiesOwner m_settings;
    IPropertiesOwner* m_pPreviousSettings;
    int m_nNextId = 0;
};

constexpr int D4 = 62;

TEST_F(HeadPreviewTest, AnEnteredNoteSoundsAtOnceAtHalfItsVelocityOnItsChannelUntilItsTimer)
{
    Half(0, 0);
    Convert();
    // Entered into the converted second bar, the head gets its MIDI note.
    CNoteChunk* pEntered = manager.GetSystem(1)->GetMeasure(0)->InsertNote(nullptr, MakePitchPosition(0x7FFF), 0.0,
                                                                           1 << 8, 0);
    ASSERT_NE(pEntered, nullptr);
    pEntered->SetVelocity(nullptr, 100);
    ASSERT_NE(pEntered->GetMidiNote(), nullptr);
    ASSERT_EQ(pEntered->GetMidiNote()->GetKey(), D4);
    devices.TakeLog();
    pEntered->PlayPreview();
    // Only the note-on has gone out; the note-off waits for the playback
    // window's timer, half the note's 240 ticks.
    CMidiPlayback& playback = CMidiPlayback::EnsureInstance();
    EXPECT_EQ(SentNotes(), std::vector<DWORD>{NoteMessage(0x90, D4, 50)});
    EXPECT_TRUE(playback.IsPreviewTimerActive());
    EXPECT_EQ(static_cast<CMidiNote*>(playback.GetPreview())->GetPlayedDuration(), 120);
    playback.OnTimer(CMidiPlayback::PREVIEW_TIMER);
    EXPECT_EQ(SentNotes(), std::vector<DWORD>{NoteMessage(0x80, D4, 50)});
    EXPECT_EQ(playback.GetPreview(), nullptr);
}

TEST_F(HeadPreviewTest, NothingSoundsWithTheSwitchOffOrWithoutAMidiNote)
{
    CNoteChunk* pHead = Half(0, 0);
    // Not converted yet: no MIDI note to sound.
    pHead->PlayPreview();
    Convert();
    SetSwitch(false);
    pHead->PlayPreview();
    scoretest::TestHotSpot handle(CNoteChunk::HOT_SPOT_HEAD);
    pHead->MoveToX(handle, 0, MakeStaffPosition(STAFF_STEP_BOTTOM_LINE + 2, 0), nullptr);
    EXPECT_EQ(pHead->GetMidiNote()->GetKey(), G4);
    EXPECT_TRUE(SentNotes().empty());
    EXPECT_EQ(CMidiPlayback::EnsureInstance().GetPreview(), nullptr);
    // Switched on again, the head sounds.
    SetSwitch(true);
    pHead->PlayPreview();
    EXPECT_EQ(SentNotes(), std::vector<DWORD>{NoteMessage(0x90, G4, 42)});
}

TEST_F(HeadPreviewTest, DraggingAHeadToAnotherPitchSoundsTheNewKeyAndTheStemFollows)
{
    CNoteChunk* pHead = Half(0, 0);
    CNoteChunk* pSecond = Half(1, 2);
    Convert();
    CLayoutPools pools;
    CLayoutStaffRow row(manager.GetSystem(0)->GetMeasure(0)->GetStaff(), nullptr, pools);
    for (int k = 0; k < manager.GetSystemCount(); ++k)
        row.AddMeasure(manager.GetSystem(k)->GetMeasure(0));
    row.FinishRange();
    row.BuildItems({}, FALSE);
    row.BuildHandles();
    CChunkHandle* pHandle = row.FindHandle(pHead, HOT_SPOT_KIND_HANDLE, CNoteChunk::HOT_SPOT_HEAD);
    ASSERT_NE(pHandle, nullptr);
    EXPECT_EQ(pHandle->GetYValue(), MakeStaffPosition(STAFF_STEP_BOTTOM_LINE, 0));
    const auto* pStem = static_cast<const CStemChunk*>(pHead->GetStem());
    const BOOL bWasDown = pStem->IsStemDown();

    // Up to the middle line: the new key sounds, and the stem turns to the
    // side a head there takes.
    pHandle->MoveTo(row.GetLeft() + pHandle->GetXOffset(), MakeStaffPosition(STAFF_STEP_BOTTOM_LINE + 4, 0), nullptr);
    EXPECT_EQ(pHead->GetPitchPosition(), MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 4));
    EXPECT_EQ(pHead->GetMidiNote()->GetKey(), B4);
    EXPECT_NE(pStem->IsStemDown(), bWasDown);
    EXPECT_EQ(SentNotes(), std::vector<DWORD>{NoteMessage(0x90, B4, 42)});
    // A drag that ends where the head stands is silent.
    pHead->MoveToX(*pHandle, 0, MakeStaffPosition(STAFF_STEP_BOTTOM_LINE + 4, 0), nullptr);
    EXPECT_TRUE(SentNotes().empty());

    // A selected head takes the row's selection along, two steps up, and
    // sounds nothing.
    StopPreviewNote();
    SentNotes();
    pHead->GetStem()->Select();
    pSecond->GetStem()->Select();
    pHead->MoveToX(*pHandle, 0, MakeStaffPosition(STAFF_STEP_BOTTOM_LINE + 6, 0), nullptr);
    EXPECT_EQ(pHead->GetPitchPosition(), MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 6));
    EXPECT_EQ(pSecond->GetPitchPosition(), MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 4));
    EXPECT_TRUE(SentNotes().empty());
}

TEST_F(HeadPreviewTest, APreviewStopsWhenItsDocumentGoesWhileItSounds)
{
    CNoteChunk* pHead = Half(0, 0);
    Convert();
    pHead->PlayPreview();
    ASSERT_NE(CMidiPlayback::EnsureInstance().GetPreview(), nullptr);
    SentNotes();
    StopPreviewOfMidi(&document.midi);
    EXPECT_EQ(SentNotes(), std::vector<DWORD>{NoteMessage(0x80, E4, 42)});
    EXPECT_EQ(CMidiPlayback::EnsureInstance().GetPreview(), nullptr);
    // An instrument going while its preview sounds ends the preview first.
    auto pInstrument = std::make_unique<CMidiInstrument>(99);
    playback_test::RouteToCapture(pInstrument.get());
    pInstrument->SetChannel(CHANNEL);
    PlayPreviewNote(D4, 120, pInstrument.get(), false);
    EXPECT_EQ(SentNotes(), std::vector<DWORD>{NoteMessage(0x90, D4, PREVIEW_VELOCITY)});
    pInstrument.reset();
    EXPECT_EQ(SentNotes(), std::vector<DWORD>{NoteMessage(0x80, D4, PREVIEW_VELOCITY)});
    EXPECT_EQ(GetPreviewNote()->GetInstrument(), nullptr);
    EXPECT_EQ(CMidiPlayback::EnsureInstance().GetPreview(), nullptr);
}

} // namespace

} // namespace tv::midi_test
