/*
 * Drives the MIDI engine from its packed command words up to its lock, circular buffers, immediate
 * sends and timer. The engine is one shared state for the whole process, so tests that need the
 * lock call InitMidiEngine first, and several reset the engine or put capture devices in place
 * before they look at it. A word goes in through a send or a buffered record, and the test reads
 * it back from the devices' log, the buffer or EngineState. The names without the suffix 16 are
 * checked against the 16 functions and the engine's own fields.
 */
#include "CaptureMidiDevices.h"
#include "StillEngineTick.h"

#include "Mac/MacMFC/WinApi/MidiPorts.h"

#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace tv::playback_test {

namespace {

TEST(MidiEngineWordsTest, BuildersKeepTheirFieldWidths)
{
    struct BuilderCase {
        const char* lpszName;
        DWORD dwWord;
        DWORD dwExpected;
    };
    // Each row packs fields into one word and cuts what is too wide, so a large field can't spill
    // into its neighbour. In the row with slot 200, 0xC8 keeps 7 bits and becomes 0x48, channel
    // 0x13 keeps 4 bits and becomes 3, and value 0xFFFF keeps 12 bits, which gives 0x81483FFF. An
    // address of -1 fills all 12 address bits, 0xFFF.
    const BuilderCase cases[] = {
        {"channel address", MakeChannelAddress(3, 5), 0x035},
        {"channel address, slot cut to 7 bits", MakeChannelAddress(0x85, 0x12), 0x052},
        {"global transposition", MakeAddressCommand(0x82, static_cast<DWORD>(-1), 0xFFD), 0x82FFFFFD},
        {"global transposition, value cut", MakeAddressCommand(0x82, static_cast<DWORD>(-1), 0x1234), 0x82FFF234},
        {"re-route", MakeAddressCommand(0x9C, MakeChannelAddress(1, 2), MakeChannelAddress(31, 15)), 0x9C0121FF},
        {"slot volume", MakeSlotCommand(0x83, 4, 0x8000), 0x83048000},
        {"slot field keeps 7 bits", MakeSlotCommand(0x85, 255, 100), 0x857F0064},
        {"slot value cut to 16 bits", MakeSlotCommand(0x84, 1, 0x2F00F), 0x8401F00F},
        {"tempo", MakeValueCommand(0x89, 500000), 0x8907A120},
        {"value cut to 24 bits", MakeValueCommand(0x93, 0x1040200), 0x93040200},
        {"channel filter", MakeSlotChannelCommand(0x81, 2, 9, 0x87), 0x81029087},
        {"channel transposition", MakeSlotChannelCommand(0x82, 31, 15, 0xF4), 0x821FF0F4},
        {"channel field cut to 4 bits", MakeSlotChannelCommand(0x81, 200, 0x13, 0xFFFF), 0x81483FFF},
        {"short message", MakeShortMessage(2, 0x91, 60, 100), 0x02643C91},
    };
    for (const BuilderCase& test : cases)
        EXPECT_EQ(test.dwWord, test.dwExpected) << test.lpszName;
}

// Whether another thread could take the engine lock (and let it go).
BOOL TryLockOnAnotherThread()
{
    // The try must run on a real second thread, because the lock is recursive and a try on the
    // holder's own thread would succeed. The launch policy forces that thread, and get() waits for
    // its answer.
    return std::async(std::launch::async, [] {
               const BOOL bTaken = TryLockMidiEngine();
               // A lock that was taken is released on the thread that took it, before that thread
               // ends.
               if (bTaken)
                   UnlockMidiEngine();
               return bTaken;
           }).get();
}

// Starts the engine once in the process; the lock cannot exist before.
TEST(MidiEngineStartUpTest, StartsWithoutASequencerAndTakesTheLockFromThenOn)
{
    // Which branch runs depends on whether an earlier test in this process has started the engine.
    // Before the start both ways of taking the lock must answer false, and an unlock without a
    // lock is called as well.
    if (TryLockMidiEngine()) {
        UnlockMidiEngine();
    } else {
        EXPECT_FALSE(LockMidiEngine());
        UnlockMidiEngine();
    }
    ASSERT_TRUE(InitMidiEngine(nullptr));
    ASSERT_NE(CSystemMidiPorts::GetInstance(), nullptr);
    // Without an ALSA sequencer (containers, CI) there are no system ports;
    // the five native sounds devices come first.
    if (!QFile::exists("/dev/snd/seq")) {
        EXPECT_EQ(midiOutGetNumDevs(), 0u);
    }
    // The native devices take indexes 0 to 4, so with no system ports the count is 5 and index 5,
    // tried below, is the first bad one.
    EXPECT_EQ(MidiOutGetNumDevs16(), midiOutGetNumDevs() + 5);
    MIDIOUTCAPSA caps{};
    EXPECT_EQ(MidiOutGetDevCapsA16(0, &caps, sizeof(caps)), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Soundfont A");
    EXPECT_EQ(MidiOutGetDevCapsA16(midiOutGetNumDevs() + 5, &caps, sizeof(caps)), MMSYSERR_BADDEVICEID);
    EXPECT_FALSE(EngineState().bSoundEnabled);

    // The lock is recursive, and the tick's try fails while another thread
    // holds it.
    ASSERT_TRUE(LockMidiEngine());
    // Two takes need two releases: the other thread is tried while both are held, and again only
    // after the second unlock.
    ASSERT_TRUE(TryLockMidiEngine());
    EXPECT_FALSE(TryLockOnAnotherThread());
    UnlockMidiEngine();
    UnlockMidiEngine();
    EXPECT_TRUE(TryLockOnAnotherThread());

    // Immediate sends reach no device and fail nowhere.
    MidiMessage16(0x01403C90, 0);
    DisableSound16();
}

TEST(MidiEngineStartUpTest, TheLockKeepsABufferWholeBetweenAFillerAndATaker)
{
    ASSERT_TRUE(InitMidiEngine(nullptr));
    CaptureMidiDevices::ResetEngine();
    const HCIRCBUF16 hBuffer = AllocCircularBuffer16(64);
    constexpr int32_t RECORD_COUNT = 20000;
    // Both loops stop at this time, so a stalled buffer shows as a wrong count below and doesn't
    // hang the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The taker stands for the tick: it takes whatever is due, in order.
    std::atomic<int32_t> nTaken{0};
    std::atomic<bool> bOutOfOrder{false};
    std::thread taker([&] {
        EngineEventRecord record{};
        while (nTaken < RECORD_COUNT && std::chrono::steady_clock::now() < deadline) {
            if (GetEvent16(hBuffer, &record) == 1) {
                // Records carry the times 0, 1, 2 and so on, so the next one taken must have the
                // number taken so far as its time. A lost, doubled or torn record breaks that
                // match.
                bOutOfOrder = bOutOfOrder || record.time != nTaken;
                ++nTaken;
            }
        }
    });
    for (int32_t nTime = 0; nTime < RECORD_COUNT && std::chrono::steady_clock::now() < deadline;) {
        const EngineEventRecord record{nTime, 0x90, 0x80, nullptr, nullptr};
        // The put and the look at the full flag share one hold of the lock, so the flag still
        // belongs to this put. When it is set, nTime stays and the same record is tried again on
        // the next turn.
        LockMidiEngine();
        PutEvent16(hBuffer, &record);
        if (CircularBufferOf(hBuffer)->wFullFlag == 0)
            ++nTime;
        UnlockMidiEngine();
    }
    // The taker still uses the buffer and the counters, so it has to end before they are checked
    // and the buffer is freed.
    taker.join();
    EXPECT_EQ(nTaken, RECORD_COUNT);
    EXPECT_FALSE(bOutOfOrder);
    FreeCircularBuffer16(hBuffer);
}

TEST(MidiEngineStartUpTest, SystemOutputsAreNumberedAfterTheNativeDevices)
{
    CaptureMidiDevices devices(2);
    const UINT uSystem = midiOutGetNumDevs();
    EXPECT_EQ(MidiOutGetNumDevs(), 2 + uSystem);
    // Index 2 + i in the joint numbering must describe the same port as index i in the system's
    // own. With no system ports the loop checks nothing.
    for (UINT i = 0; i < uSystem; ++i) {
        MIDIOUTCAPSA caps{};
        MIDIOUTCAPSA system{};
        ASSERT_EQ(MidiOutGetDevCapsA(2 + i, &caps, sizeof(caps)), MMSYSERR_NOERROR);
        ASSERT_EQ(midiOutGetDevCapsA(i, &system, sizeof(system)), MMSYSERR_NOERROR);
        EXPECT_STREQ(caps.szPname, system.szPname);
        EXPECT_EQ(caps.wTechnology, MOD_MIDIPORT);
    }
    MIDIOUTCAPSA caps{};
    ASSERT_EQ(MidiOutGetDevCapsA(1, &caps, sizeof(caps)), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Capture 1");
}

// Keeps the immediate sends in place of the engine.
class RecordingEngineSink : public IMidiEngineSink {
public:
    void MidiMessage(DWORD dwWord, DWORD dwData) override { words.emplace_back(dwWord, dwData); }
    void EnableSound(DWORD dwSlotMask) override { masks.push_back(dwSlotMask); }
    BOOL StartEcho(DWORD, DWORD) override { return bEcho; }
    BOOL StopEcho() override { return bEcho; }

    std::vector<std::pair<DWORD, DWORD>> words;
    std::vector<DWORD> masks;
    // FALSE on purpose: the engine answered TRUE to the same echo calls, so a FALSE can only come
    // from the sink.
    BOOL bEcho = FALSE;
};

TEST(MidiEngineFacadeTest, ImmediateSendsReachTheEngineUnlessASinkStandsIn)
{
    CaptureMidiDevices devices(2);
    // The top byte is a port counted from 1, so 0x02403C90 reaches device 1 as 0x403C90.
    MidiMessageLocked(0x02403C90, 0);
    EXPECT_EQ(devices.log.back(), CaptureMidiDevices::Entry("msg", 1, 0x403C90));
    EnableSound(0x3);
    EXPECT_EQ(EngineState().dwSlotMask, 0x3u);
    EXPECT_TRUE(StartEcho(0, 0x3));
    EXPECT_TRUE(StopEcho());

    RecordingEngineSink sink;
    EXPECT_EQ(SetMidiEngineSink(&sink), nullptr);
    // Empties the log, so that anything found in it later was sent past the sink.
    devices.TakeLog();
    MidiMessageLocked(0x02403C80, 7);
    EnableSound(0x5);
    EXPECT_FALSE(StartEcho(0, 0x5));
    EXPECT_FALSE(StopEcho());
    // The sink lives on this test's stack, so it has to be taken out before the test ends or later
    // sends would go to a dead object.
    EXPECT_EQ(SetMidiEngineSink(nullptr), &sink);
    EXPECT_TRUE(devices.log.empty());
    EXPECT_EQ(sink.words, (std::vector<std::pair<DWORD, DWORD>>{{0x02403C80, 7}}));
    EXPECT_EQ(sink.masks, std::vector<DWORD>{0x5});
}

TEST(MidiEngineFacadeTest, BufferFunctionsForwardToTheEngine)
{
    CaptureMidiDevices::ResetEngine();
    const HCIRCBUF16 hBuffer = AllocCircularBuffer(8);
    ASSERT_NE(hBuffer, 0u);
    const EngineEventRecord record{5, 0x90, 0x80, nullptr, nullptr};
    PutEvent(hBuffer, &record);
    PutEvent(hBuffer, &record);
    EXPECT_TRUE(IsBufFull(hBuffer));
    EXPECT_EQ(GetLastPutTime(hBuffer), 5);
    EngineEventRecord taken{};
    EXPECT_EQ(GetEvent(hBuffer, &taken), 1);
    CBufSetDir(hBuffer, -1);
    EXPECT_EQ(CBufGetDir16(hBuffer), -1);
    SetPendingPeriod(hBuffer, 1);
    SetPendingBufferEmpty(hBuffer, 1);
    SetPendingInputEvent(hBuffer, 1);
    SetPendingTakenEvent(hBuffer, 1);
    EXPECT_TRUE(IsPending_WM_PERIOD16(hBuffer));
    EXPECT_TRUE(IsPending_WM_BUFFEREMPTY16(hBuffer));
    EXPECT_TRUE(IsPending_WM_INPUTEVENT16(hBuffer));
    EXPECT_EQ(CircularBufferOf(hBuffer)->nTakenInFlight, 1);
    ClearCircularBuffer(hBuffer);
    EXPECT_TRUE(IsBufEmpty16(hBuffer));
    FreeCircularBuffer(hBuffer);
    AllNotesOff();
}

TEST(MidiEngineFacadeTest, TimerFunctionsForwardToTheEngine)
{
    ASSERT_TRUE(InitMidiEngine(nullptr));
    CaptureMidiDevices devices(2);
    StillEngineTick still;
    EnableSound(0x3);
    const HCIRCBUF16 hBuffer = AllocCircularBuffer(8);
    ASSERT_NE(hBuffer, 0u);
    // Stored, not started.
    EXPECT_EQ(SetTimerData(10, 2000, 500, 0, 7, nullptr, hBuffer, ENGINE_FLAG_BEAT_CLICK, 0x3), 1);
    // A reference into the engine's state, so the checks further down see each start and stop
    // without fetching it again.
    const tagEngineClock16& clock = EngineState().clock;
    EXPECT_FALSE(clock.bRunning);
    EXPECT_EQ(clock.dwPeriod, 10u);
    EXPECT_EQ(clock.dwBarLength, 2000u);
    EXPECT_EQ(clock.nStartTick, 7);
    EXPECT_EQ(clock.wFlags, ENGINE_FLAG_BEAT_CLICK);
    // A period of 0 only stops; another starts the tick until StopTimer.
    EXPECT_EQ(StartTimer(0, 0, 0, 0, 0, nullptr, hBuffer, 0, 0x3), 0);
    EXPECT_FALSE(clock.bRunning);
    EXPECT_EQ(StartTimer(1, 0, 0, 0, 0, nullptr, hBuffer, 0, 0x3), 1);
    EXPECT_TRUE(clock.bRunning);
    StopTimer();
    EXPECT_FALSE(clock.bRunning);
    // GoToTime takes what waits at once.
    const EngineEventRecord record{0, 0x01403C90, 0, nullptr, nullptr};
    PutEvent(hBuffer, &record);
    // The log is compared as a whole below, so it must hold nothing from before GoToTime. The
    // timer is already stopped, which leaves the call itself to send the waiting record.
    devices.TakeLog();
    GoToTime(0, nullptr, hBuffer, 1);
    EXPECT_TRUE(IsBufEmpty16(hBuffer));
    EXPECT_EQ(devices.log, std::vector<std::string>{CaptureMidiDevices::Entry("msg", 0, 0x403C90)});
    FreeCircularBuffer(hBuffer);
}

} // namespace

} // namespace tv::playback_test
