/*
 * Tests how the engine takes in MIDI input: recording it with engine ticks, passing it through to
 * an output, following an external clock, and echoing while playback runs. No input device is
 * used; messages are fed through an engine command and end up in a record buffer, which the tests
 * then read empty. Timing comes from the real clock, so the checks use short sleeps and bounds
 * rather than exact ticks. SetFlags has to come before Record, because a recording starts its
 * timing with the parameters stored there.
 */
#include "CaptureMidiDevices.h"
#include "RecordingPlaybackWindow.h"
#include "StillEngineTick.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace tv::playback_test {

namespace {

constexpr DWORD INPUT_SLOT_MASK = 0x2;  // slot 1: capture device 0
constexpr DWORD INPUT_NOTE_ON = 0x7F3C90;  // key 60, channel 1

void FeedInput(DWORD dwMessage)
{
    MidiMessage16(MakeValueCommand(ENGINE_FEED_INPUT, dwMessage), 0);
}

void SleepMs(int nMs)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(nMs));
}

// The engine started with slot 1 on a capture device, a play buffer and a
// record buffer; the timer's tick does nothing unless a test lets it run.
class EngineInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitMidiEngine(nullptr)); }

    EngineInputTest()
        : m_devices(2), m_hPlayBuffer(AllocCircularBuffer16(64)), m_hRecordBuffer(AllocCircularBuffer16(64))
    {
        QCoreApplication::sendPostedEvents();
        CBufSetDir16(m_hPlayBuffer, 1);
        CBufSetDir16(m_hRecordBuffer, 1);
    }
    // Recording is stopped and the engine reset before the buffers are freed, since both were
    // handed to the engine.
    ~EngineInputTest() override
    {
        StopRecord16();
        CaptureMidiDevices::ResetEngine();
        FreeCircularBuffer16(m_hPlayBuffer);
        FreeCircularBuffer16(m_hRecordBuffer);
        QCoreApplication::sendPostedEvents();
    }

    // Stores the playback parameters a recording starts its timing with.
    void SetFlags(WORD wFlags, DWORD dwMsPerClock = 0)
    {
        SetTimerData16(1, 0, 0, dwMsPerClock, 0, nullptr, m_hPlayBuffer, wFlags, INPUT_SLOT_MASK);
        m_devices.TakeLog();
    }
    // The tests pass -1 for a start or end tick they do not set. A non-zero nWait holds the timing
    // back until the first message arrives.
    int Record(int32_t nStartTick, int32_t nEndTick, int nWait, DWORD dwInputMask = 0)
    {
        return StartRecord16(1, nullptr, m_hPlayBuffer, m_hRecordBuffer, nStartTick, nEndTick, nWait, dwInputMask);
    }
    // Reads until GetEvent16 returns 0, so the buffer is left empty and a second call returns only
    // what was recorded in between.
    std::vector<EngineEventRecord> TakeRecords()
    {
        std::vector<EngineEventRecord> records;
        EngineEventRecord record{};
        while (GetEvent16(m_hRecordBuffer, &record) != 0)
            records.push_back(record);
        return records;
    }
    // The short messages device 0 got since the last call.
    std::vector<std::string> TakeSent()
    {
        std::vector<std::string> sent;
        for (const std::string& entry : m_devices.TakeLog()) {
            if (entry.rfind("msg 0 ", 0) == 0)
                sent.push_back(entry);
        }
        return sent;
    }
    // Turns the time since the clock's origin into a tick, so a test can take it before and after
    // feeding a message and expect the record's time between the two.
    static int32_t EngineNowTick()
    {
        return EngineMsToTick(EngineMsDifference(EngineTimeMs(), EngineState().clock.nOrigin));
    }

    StillEngineTick m_still;
    CaptureMidiDevices m_devices;
    RecordingPlaybackWindow m_window;
    HCIRCBUF16 m_hPlayBuffer;
    HCIRCBUF16 m_hRecordBuffer;
};

TEST_F(EngineInputTest, WithoutInputDevicesOnlyTheEmptyInputMaskRecords)
{
    SetFlags(0);
    // Input mask 0x1 asks for a device that is not there, so the start fails and must leave
    // neither a recording nor a running clock behind.
    EXPECT_EQ(Record(-1, -1, 0, 0x1), 0);
    EXPECT_FALSE(EngineState().input.bRecording);
    EXPECT_FALSE(EngineState().clock.bRunning);

    // Mask 0 without the wait flag starts timing at once.
    EXPECT_EQ(Record(-1, -1, 0, 0), 1);
    EXPECT_TRUE(EngineState().clock.bRunning);
    EXPECT_TRUE(IsSlotOpen(1));
    EXPECT_FALSE(EngineState().input.bFirstInputPending);
    StopRecord16();
    EXPECT_FALSE(EngineState().input.bRecording);
}

TEST_F(EngineInputTest, FedInputIsRecordedAtTheEngineTickAsFromDeviceZero)
{
    SetFlags(0);
    ASSERT_EQ(Record(-1, -1, 0), 1);
    // At the start-up rate of 96 ticks per second 40 ms are almost 4 ticks, enough for the
    // record's time to be above 0.
    SleepMs(40);
    const int32_t nBefore = EngineNowTick();
    FeedInput(INPUT_NOTE_ON);
    const int32_t nAfter = EngineNowTick();
    FeedInput(0x403E91);

    const std::vector<EngineEventRecord> records = TakeRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, INPUT_NOTE_ON);
    EXPECT_EQ(records[0].backMessage, INPUT_NOTE_ON);
    EXPECT_EQ(records[1].message, 0x403E91u);
    EXPECT_GE(records[0].time, nBefore);
    EXPECT_LE(records[0].time, nAfter);
    EXPECT_GT(records[0].time, 0);
    // Without the thru flag nothing sounds.
    EXPECT_TRUE(TakeSent().empty());

    // One WM_INPUTEVENT until the playback window has handled it.
    QCoreApplication::sendPostedEvents();
    const std::vector<RecordingPlaybackWindow::Call> calls = m_window.TakeCalls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const auto& call) { return call.nMessage == WM_INPUTEVENT; }),
              1);
}

TEST_F(EngineInputTest, TheThruChannelChangesWhatSoundsButNotWhatIsRecorded)
{
    SetFlags(ENGINE_FLAG_RECORD_THRU);
    MidiMessage16(MakeSlotChannelCommand(ENGINE_THRU_TARGET, 1, 4, 0), 0);
    ASSERT_EQ(Record(-1, -1, 0), 1);
    TakeSent();
    FeedInput(INPUT_NOTE_ON);
    // System messages other than the stop are neither sent nor recorded.
    FeedInput(0xF8);

    // The target is slot 1, channel 4, so status 0x90 goes out as 0x94, while the record keeps
    // 0x90.
    EXPECT_EQ(TakeSent(), std::vector<std::string>{CaptureMidiDevices::Entry("msg", 0, 0x7F3C94)});
    const std::vector<EngineEventRecord> records = TakeRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, INPUT_NOTE_ON);
}

TEST_F(EngineInputTest, InputPastTheRecordEndIsAStopAtTheEnd)
{
    SetFlags(0);
    // Start at tick 96 (1 s at the start-up tempo), end at tick 106.
    ASSERT_EQ(Record(96, 106, 0), 1);
    FeedInput(INPUT_NOTE_ON);
    // From tick 96 to tick 106 there are 10 ticks, about 104 ms, so after 150 ms the end has
    // passed. The second note is then replaced by the stop 0xFC, stamped 106 and not with the time
    // it arrived.
    SleepMs(150);
    FeedInput(0x403E91);

    const std::vector<EngineEventRecord> records = TakeRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, INPUT_NOTE_ON);
    EXPECT_GE(records[0].time, 96);
    EXPECT_EQ(records[1].message, 0xFCu);
    EXPECT_EQ(records[1].time, 106);
}

TEST_F(EngineInputTest, TheWaitFlagStartsTimingAtTheFirstMessage)
{
    SetFlags(0);
    ASSERT_EQ(Record(48, -1, 1), 1);
    EXPECT_FALSE(EngineState().clock.bRunning);
    EXPECT_TRUE(EngineState().input.bFirstInputPending);
    // Had the clock started with Record, these 30 ms would add almost 3 ticks and the note would
    // not be recorded at exactly 48.
    SleepMs(30);
    FeedInput(INPUT_NOTE_ON);
    EXPECT_TRUE(EngineState().clock.bRunning);
    EXPECT_FALSE(EngineState().input.bFirstInputPending);

    const std::vector<EngineEventRecord> records = TakeRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].time, 48);
    EXPECT_NEAR(EngineNowTick(), 48, 1);
}

TEST_F(EngineInputTest, UnderExternalSyncClockPulsesMoveTheEngineOnlyAfterStart)
{
    SetFlags(ENGINE_FLAG_EXTERNAL_SYNC, 10);
    EnableSound16(INPUT_SLOT_MASK);
    const EngineEventRecord note{0, MakeShortMessage(1, 0x90, 64, 100), 0, nullptr, nullptr};
    PutEvent16(m_hPlayBuffer, &note);
    ASSERT_EQ(Record(-1, -1, 0), 1);
    TakeSent();

    // 0xF8 is a clock pulse, 0xFA the start and 0xFC the stop. A pulse before the start neither
    // moves the clock nor plays or records anything.
    FeedInput(0xF8);
    EXPECT_EQ(EngineState().clock.nExternalClockMs, 0);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(TakeRecords().empty());

    FeedInput(0xFA);
    EXPECT_TRUE(EngineState().input.bExternalRunning);
    // The pulse advances the clock by the 10 ms given to SetFlags, and the note at tick 0 goes out
    // although the timer's own tick is held still.
    FeedInput(0xF8);
    EXPECT_EQ(EngineState().clock.nExternalClockMs, 10);
    EXPECT_EQ(TakeSent(), std::vector<std::string>{CaptureMidiDevices::Entry("msg", 0, 0x644090)});

    // The stop halts the clock and is recorded.
    FeedInput(0xFC);
    EXPECT_FALSE(EngineState().input.bExternalRunning);
    FeedInput(0xF8);
    EXPECT_EQ(EngineState().clock.nExternalClockMs, 10);
    const std::vector<EngineEventRecord> records = TakeRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, 0xFCu);
}

TEST_F(EngineInputTest, EchoOpensItsSlotsAndFailsWhenOneCannotOpen)
{
    EXPECT_TRUE(StartEcho16(0, 0x6));
    EXPECT_TRUE(IsSlotOpen(1));
    EXPECT_TRUE(IsSlotOpen(2));
    EXPECT_EQ(EngineState().input.dwEchoSlotMask, 0x6u);
    EXPECT_TRUE(StopEcho16());
    EXPECT_EQ(EngineState().input.dwEchoSlotMask, 0u);
    EXPECT_FALSE(IsSlotOpen(1));

    // Mask 0x6 covers slots 1 and 2. With the second device refusing, the whole start fails and
    // the echo mask stays 0, not reduced to the slot that could open.
    m_devices[1].bRefusesOpen = true;
    EXPECT_FALSE(StartEcho16(0, 0x6));
    EXPECT_EQ(EngineState().input.dwEchoSlotMask, 0u);
}

// Echo switched off and on again while the tick plays: the notes sounding
// then are ended before their slot closes, the slots open again at once and
// the later notes still sound.
TEST_F(EngineInputTest, EchoToggledDuringPlaybackKeepsPlaybackSounding)
{
    // Lets the timer run the real tick, which the fixture otherwise holds still. It is set before
    // StartTimer16 so that playback has it from the start.
    EngineState().clock.lpTickProc = Timer16Tick;
    const auto Put = [this](int32_t nTick, DWORD dwMessage) {
        const EngineEventRecord record{nTick, dwMessage, 0, nullptr, nullptr};
        PutEvent16(m_hPlayBuffer, &record);
    };
    Put(0, MakeShortMessage(1, 0x90, 60, 100));
    Put(10, MakeShortMessage(1, 0x90, 64, 100));
    Put(12, MakeShortMessage(1, 0x80, 60, 0));
    Put(12, MakeShortMessage(1, 0x80, 64, 0));
    ASSERT_EQ(StartTimer16(1, 0, 0, 0, 0, nullptr, m_hPlayBuffer, 0, INPUT_SLOT_MASK), 1);
    ASSERT_TRUE(StartEcho16(0, INPUT_SLOT_MASK));
    // At 96 ticks per second the second note, at tick 10, is due after about 104 ms and the
    // note-offs at tick 12 after 125 ms. After 30 ms only key 60 sounds, so the toggle falls
    // between the two notes, and the later 250 ms cover the rest.
    SleepMs(30);
    ASSERT_TRUE(StopEcho16());
    EXPECT_TRUE(IsOutputSlotOpen(1));
    ASSERT_TRUE(StartEcho16(0, INPUT_SLOT_MASK));
    SleepMs(250);
    StopTimer16();

    const std::vector<std::string> log = m_devices.TakeLog();
    const auto Find = [&log](const std::string& entry) { return std::find(log.begin(), log.end(), entry); };
    const auto itFirst = Find(CaptureMidiDevices::Entry("msg", 0, 0x643C90));
    const auto itClose = Find(CaptureMidiDevices::Entry("close", 0));
    ASSERT_NE(itFirst, log.end());
    ASSERT_NE(itClose, log.end());
    EXPECT_LT(itFirst, itClose);
    // The search ends at the close, so finding nothing yields itClose and not log.end(). The
    // note-off for key 60 must come before the close, well ahead of its own record at tick 12.
    EXPECT_NE(std::find(itFirst, itClose, CaptureMidiDevices::Entry("msg", 0, 0x3C80)), itClose);
    const auto itReopen = std::find(itClose, log.end(), CaptureMidiDevices::Entry("open", 0));
    ASSERT_NE(itReopen, log.end());
    EXPECT_NE(std::find(itReopen, log.end(), CaptureMidiDevices::Entry("msg", 0, 0x644090)), log.end());
    EXPECT_NE(std::find(itReopen, log.end(), CaptureMidiDevices::Entry("msg", 0, 0x4080)), log.end());
    EXPECT_TRUE(IsSlotOpen(1));
}

} // namespace

} // namespace tv::playback_test
