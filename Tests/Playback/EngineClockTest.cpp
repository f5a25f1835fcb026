/*
 * Checks the engine's clock by filling a play buffer with records stamped in ticks, calling the
 * timer tick with explicit times in milliseconds, and comparing what a capture device was sent. A
 * tempo map with an anchor links the two units, so most tests set a tempo first and then reason in
 * milliseconds. The engine state behind EngineState() is shared by the tests: the fixture prepares
 * it and resets it afterwards, and several tests write its tempo or clock fields directly to get a
 * known start. The device log is emptied on each read, so a test discards setup traffic before the
 * step it wants to observe. Only the last test waits for the real timer.
 */
#include "CaptureMidiDevices.h"
#include "RecordingPlaybackWindow.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tv::playback_test {

namespace {

using Log = std::vector<std::string>;

// Any non-zero id: the tick then behaves as the timer calls it.
constexpr UINT_PTR TIMER = 1;
constexpr DWORD SLOT_MASK = 0x2;  // slot 1: capture device 0

// The channel is or-ed into the low half of the status byte, so nChannel has to stay within 0 to
// 15. The first argument is the slot, here the one the fixture opens.
DWORD NoteOn(int nChannel, int nKey, int nVelocity)
{
    return MakeShortMessage(1, 0x90 | nChannel, nKey, nVelocity);
}

DWORD NoteOff(int nChannel, int nKey)
{
    return MakeShortMessage(1, 0x80 | nChannel, nKey, 0);
}

// A record carries its slot in the top byte, which the mask removes because a device gets only the
// MIDI bytes. NoteOn(0, 60, 100) is therefore expected as 0x643C90: velocity 0x64, key 0x3C and
// status 0x90 from the high byte down.
std::string Sent(DWORD dwMessage)
{
    return CaptureMidiDevices::Entry("msg", 0, dwMessage & 0xFFFFFF);
}

// The engine started, slot 1 open on a capture device, and a play buffer
// that the tests fill and drive the tick over with explicit engine times.
class EngineClockTest : public ::testing::Test {
protected:
    // The engine is started once for the whole suite, so whatever a test changes in it lasts until
    // the destructor's reset.
    static void SetUpTestSuite() { ASSERT_TRUE(InitMidiEngine(nullptr)); }

    // Events still in the Qt queue are delivered first, so they cannot turn up among the messages
    // of the coming test. The final TakeLog discards what opening the slot has logged.
    EngineClockTest() : m_devices(2), m_hBuffer(AllocCircularBuffer16(256))
    {
        QCoreApplication::sendPostedEvents();
        EnableSound16(SLOT_MASK);
        EngineState().hPlayBuffer = m_hBuffer;
        m_devices.TakeLog();
    }
    // The engine is reset before the buffer is freed, because hPlayBuffer was pointed at that
    // buffer. Messages the test has posted are delivered last, which keeps them out of the next
    // test.
    ~EngineClockTest() override
    {
        CaptureMidiDevices::ResetEngine();
        FreeCircularBuffer16(m_hBuffer);
        QCoreApplication::sendPostedEvents();
    }

    // Records are taken in the order they are put, not sorted by tick, so the caller's order
    // matters. The assertion catches a test that fills the buffer; being in a helper, it ends only
    // this call and marks the test failed, while the test body goes on.
    void Put(int32_t nTick, DWORD dwMessage, void* pUserData = nullptr)
    {
        const EngineEventRecord record{nTick, dwMessage, 0, pUserData, nullptr};
        PutEvent16(m_hBuffer, &record);
        ASSERT_EQ(CircularBufferOf(m_hBuffer)->wFullFlag, 0);
    }
    // The time replaces a reading of the real clock, so a test can jump forward or back at will.
    // Passing 0 for uTimer stands for a tick without a timer.
    static void TickAt(int32_t nMs, UINT_PTR uTimer = TIMER)
    {
        Timer16Tick(uTimer, 0, static_cast<uint32_t>(nMs), 0, 0);
    }
    // 120 ticks per quarter and 500000 µs per quarter: 240 ticks per second.
    static void SetQuarterTempo()
    {
        // The count of ticks sits above a low byte that selects the mode, here 0. At 500000 µs per
        // quarter a whole note lasts 2 s, and 480 ticks in 2 s give 240 per second.
        MidiMessage16(MakeValueCommand(ENGINE_TICKS_PER_WHOLE, 480 << 8), 0);
        MidiMessage16(MakeValueCommand(ENGINE_TEMPO, 500000), 0);
    }
    // The short messages device 0 got since the last call.
    Log TakeSent()
    {
        // TakeLog empties the whole log, so the entries skipped here, such as an open or a close,
        // are gone after the call as well.
        Log sent;
        for (const std::string& entry : m_devices.TakeLog()) {
            if (entry.rfind("msg 0 ", 0) == 0)
                sent.push_back(entry);
        }
        return sent;
    }

    CaptureMidiDevices m_devices;
    HCIRCBUF16 m_hBuffer;
};

TEST_F(EngineClockTest, TicksAndMillisecondsConvertThroughTheAnchorOfTheLastTempo)
{
    struct ConversionCase {
        const char* lpszName;
        WORD wTicksPerSecond;
        int32_t nAnchorMs;
        int32_t nAnchorTick;
        int32_t nTick;
        int32_t nMs;        // tick to ms
        int32_t nBackTick;  // nMs back to a tick
    };
    // An offset from the anchor is converted and the anchor of the other unit added. From anchor
    // 1000 ms and tick 240 at 480 per second, tick 360 is 120 ticks on, which is 250 ms, so 1250
    // ms. Before the anchor, tick 239 at 240 per second is -4.17 ms, cut to -4, so 996 ms. In the
    // long piece 30000000 ticks times 1000 exceeds 32 bits, so the product needs a wider type.
    const ConversionCase cases[] = {
        {"start-up map", 96, 0, 0, 96, 1000, 96},
        {"240 per second", 240, 0, 0, 240, 1000, 240},
        {"truncated to the ms below", 240, 0, 0, 1, 4, 1},
        {"from an anchor", 480, 1000, 240, 360, 1250, 360},
        // Both divisions truncate toward zero, also before the anchor.
        {"before the anchor", 240, 1000, 240, 239, 996, 240},
        {"a long piece does not overflow", 960, 0, 0, 30000000, 31250000, 30000000},
    };
    for (const ConversionCase& test : cases) {
        SCOPED_TRACE(test.lpszName);
        tagTempoMap16& map = EngineState().tempo;
        map.wTicksPerSecond = test.wTicksPerSecond;
        map.nAnchorMs = test.nAnchorMs;
        map.nAnchorTick = test.nAnchorTick;
        EXPECT_EQ(EngineTickToMs(test.nTick), test.nMs);
        EXPECT_EQ(EngineMsToTick(test.nMs), test.nBackTick);
    }
    // Milliseconds round to the nearest tick.
    EngineState().tempo = tagTempoMap16{};
    // At 240 ticks per second 2 ms are 0.48 ticks and 3 ms are 0.72, so the step from tick 0 to
    // tick 1 lies between them.
    EngineState().tempo.wTicksPerSecond = 240;
    EXPECT_EQ(EngineMsToTick(2), 0);
    EXPECT_EQ(EngineMsToTick(3), 1);

    EngineState().tempo = tagTempoMap16{};
    SetQuarterTempo();
    EXPECT_EQ(EngineState().tempo.wTicksPerSecond, 240);
    EXPECT_EQ(EngineTickToMs(240), 1000);
    EXPECT_EQ(EngineMsToTick(1000), 240);
}

TEST_F(EngineClockTest, TheTimerTickSendsEachRecordWhenItsTimeHasComeAndNotBefore)
{
    SetQuarterTempo();
    for (int i = 0; i < 4; ++i)
        Put(120 * i, NoteOn(0, 60 + i, 100));
    // The records are 120 ticks apart, which is 500 ms. At 499 ms the position is 119.76 ticks and
    // would round to 120, yet nothing may be sent: whether a record is due has to be decided in
    // milliseconds and not by the rounded tick.
    struct Turn {
        int32_t nMs;
        Log sent;
    };
    const Turn turns[] = {
        {0, {Sent(NoteOn(0, 60, 100))}},
        {499, {}},
        {500, {Sent(NoteOn(0, 61, 100))}},
        {999, {}},
        // A late turn takes everything that became due meanwhile.
        {1600, {Sent(NoteOn(0, 62, 100)), Sent(NoteOn(0, 63, 100))}},
    };
    for (const Turn& turn : turns) {
        SCOPED_TRACE(turn.nMs);
        TickAt(turn.nMs);
        EXPECT_EQ(TakeSent(), turn.sent);
    }
}

TEST_F(EngineClockTest, ABufferedTempoChangeRetimesTheOnsetsAfterIt)
{
    SetQuarterTempo();
    Put(0, NoteOn(0, 60, 100));
    // Twice as fast from tick 240 (1000 ms) on: tick 360 falls at 1250 ms.
    Put(240, MakeValueCommand(ENGINE_TEMPO, 250000));
    Put(360, NoteOn(0, 62, 100));
    // The click grid keeps its place in bars and beats around the change.
    EngineState().clock.dwNextBar = 3000;
    EngineState().clock.dwNextBeat = 1500;
    TickAt(1000);
    EXPECT_EQ(TakeSent(), Log{Sent(NoteOn(0, 60, 100))});
    EXPECT_EQ(EngineState().tempo.wTicksPerSecond, 480);
    EXPECT_EQ(EngineState().clock.dwNextBar, 2000u);
    EXPECT_EQ(EngineState().clock.dwNextBeat, 1250u);
    TickAt(1249);
    EXPECT_TRUE(TakeSent().empty());
    TickAt(1250);
    EXPECT_EQ(TakeSent(), Log{Sent(NoteOn(0, 62, 100))});
}

TEST_F(EngineClockTest, TempoCommandsSetTicksPerSecondOrPerWholeNoteAndTheBarLength)
{
    struct TempoCase {
        const char* lpszName;
        std::vector<DWORD> commands;  // each applied at tick 0
        WORD wTicksPerSecond;
        WORD wTicksPerWhole;
        DWORD dwBarLength;
    };
    const DWORD dwDivision = MakeValueCommand(ENGINE_TICKS_PER_WHOLE, 480 << 8);
    const DWORD dwQuarter = MakeValueCommand(ENGINE_TEMPO, 500000);
    // The whole note of 4 * 500000 µs lasts 2 s, which is also the bar here. Scaling by 3 / 2
    // stretches it to 3 s, so 480 ticks give 160 per second. A tempo value as small as 2 is a
    // factor on the current tempo, not a time: the whole note takes 4 s and the rate falls to 120.
    // In mode 1 the rate stays at 1000 per second, and the 2 s make 2000 ticks per whole note.
    const TempoCase cases[] = {
        {"mode 0: ticks per second follow the tempo", {dwDivision, dwQuarter}, 240, 480, 2000},
        {"scaled by 3 / 2", {dwDivision, dwQuarter, MakeValueCommand(ENGINE_TEMPO_SCALE, 2 << 12 | 3)}, 160, 480, 3000},
        {"scale fields of 0 read as 1", {dwDivision, dwQuarter, MakeValueCommand(ENGINE_TEMPO_SCALE, 0)}, 240, 480, 2000},
        {"speed factor 2", {dwDivision, dwQuarter, MakeValueCommand(ENGINE_TEMPO, 2)}, 120, 480, 4000},
        {"mode 1: ticks per whole note follow the tempo",
         {MakeValueCommand(ENGINE_TICKS_PER_SECOND, 1000 << 8 | 1), dwQuarter}, 1000, 2000, 2000},
    };
    for (const TempoCase& test : cases) {
        SCOPED_TRACE(test.lpszName);
        // The map is cleared for each case, because a scale or mode left by the previous one would
        // change the result of the next.
        EngineState().tempo = tagTempoMap16{};
        for (DWORD dwCommand : test.commands)
            MidiMessage16(dwCommand, 0);
        EXPECT_EQ(EngineState().tempo.wTicksPerSecond, test.wTicksPerSecond);
        EXPECT_EQ(EngineState().tempo.wTicksPerWhole, test.wTicksPerWhole);
        EXPECT_EQ(EngineState().clock.dwBarLength, test.dwBarLength);
        EXPECT_EQ(EngineState().clock.dwBeatLength, test.dwBarLength / 4);
    }
}

TEST_F(EngineClockTest, ATempoGivenDirectlyOverridesBufferedTemposUntilFiltersAreCleared)
{
    SetQuarterTempo();
    // The slider's tempo, now: 250000 µs per quarter.
    MidiMessage16(MakeValueCommand(ENGINE_TEMPO, 250000), ENGINE_CHANGE_NOW);
    ASSERT_TRUE(EngineState().tempo.bOverride);
    const tagTempoMap16 before = EngineState().tempo;
    Put(0, MakeValueCommand(ENGINE_TEMPO, 1000000));
    // At the overriding 480 ticks per second tick 480 falls at 1000 ms. Had the buffered tempo of
    // 1000000 µs taken effect at tick 0, the rate would be 120 and the note would come only at
    // 4000 ms.
    Put(480, NoteOn(0, 60, 100));
    TickAt(999);
    EXPECT_EQ(EngineState().tempo.wTicksPerSecond, before.wTicksPerSecond);
    EXPECT_EQ(EngineState().tempo.dwTempo, before.dwTempo);
    TickAt(1000);
    EXPECT_EQ(TakeSent(), Log{Sent(NoteOn(0, 60, 100))});

    // A re-apply form keeps the override and scales the tempo it holds.
    MidiMessage16(MakeValueCommand(ENGINE_TEMPO, 2), ENGINE_CHANGE_NOW);
    // The factor 2 doubles the held 250000 µs per quarter to 500000, which halves the rate from
    // 480 to 240.
    EXPECT_EQ(EngineState().tempo.wTicksPerSecond, 240);

    MidiMessage16(MakeValueCommand(ENGINE_CLEAR_FILTERS, 0), 0);
    EXPECT_FALSE(EngineState().tempo.bOverride);
    MidiMessage16(MakeValueCommand(ENGINE_TEMPO, 1000000), 480);
    // The map stores the tempo per whole note, so 1000000 µs per quarter reads back as four times
    // that.
    EXPECT_EQ(EngineState().tempo.dwTempo, 4000000u);
}

TEST_F(EngineClockTest, RecordsGoThroughTranspositionScalingTrackingAndFilters)
{
    struct DispatchCase {
        const char* lpszName;
        std::vector<DWORD> commands;  // immediate engine words before the record
        DWORD dwRecord;
        Log sent;
        Log silenced;  // the note-offs AllNotesOff16 then sends on channel 0
    };
    // A muted channel sends no note-on, but its key is still tracked, so AllNotesOff16 sends a
    // note-off for it.
    const DWORD dwMute = MakeSlotChannelCommand(ENGINE_CHANNEL_FLAGS, 1, 0, CHANNEL_FLAG_MUTED);
    // Transpositions are signed bytes that add up: 5 for the channel and 0xFE, which is -2, for
    // all channels move key 60 to 63. Velocity scales are percentages, so 33 turns velocity 100
    // into 33, and 200 gives 200, held at 127. A key is tracked after transposition, so its
    // note-off names the key that was sent; a dropped note leaves nothing to silence.
    const DispatchCase cases[] = {
        {"plain note", {}, NoteOn(0, 60, 100), {Sent(NoteOn(0, 60, 100))}, {Sent(NoteOff(0, 60))}},
        {"channel and global transposition",
         {MakeSlotChannelCommand(ENGINE_CHANNEL_TRANSPOSE, 1, 0, 5),
          MakeAddressCommand(ENGINE_CHANNEL_TRANSPOSE, 0xFFF, 0xFE)},
         NoteOn(0, 60, 100),
         {Sent(NoteOn(0, 63, 100))},
         {Sent(NoteOff(0, 63))}},
        {"velocity scaled, truncated", {MakeSlotCommand(ENGINE_SLOT_VELOCITY_SCALE, 1, 33)}, NoteOn(0, 60, 100),
         {Sent(NoteOn(0, 60, 33))}, {Sent(NoteOff(0, 60))}},
        {"scaled to 0, still tracked", {MakeSlotCommand(ENGINE_SLOT_VELOCITY_SCALE, 1, 0)}, NoteOn(0, 60, 100),
         {Sent(NoteOn(0, 60, 0))}, {Sent(NoteOff(0, 60))}},
        {"scaled past 127 is held at 127", {MakeSlotCommand(ENGINE_SLOT_VELOCITY_SCALE, 1, 200)}, NoteOn(0, 60, 100),
         {Sent(NoteOn(0, 60, 127))}, {Sent(NoteOff(0, 60))}},
        {"key 0 is dropped", {}, NoteOn(0, 0, 100), {}, {}},
        {"transposed past 127 is dropped, untracked", {MakeSlotChannelCommand(ENGINE_CHANNEL_TRANSPOSE, 1, 0, 10)},
         NoteOn(0, 120, 100), {}, {}},
        {"transposed below 0 is dropped, untracked", {MakeSlotChannelCommand(ENGINE_CHANNEL_TRANSPOSE, 1, 0, 0xF6)},
         NoteOn(0, 5, 100), {}, {}},
        {"muted, but tracked", {dwMute}, NoteOn(0, 60, 100), {}, {Sent(NoteOff(0, 60))}},
        {"program change filtered",
         {MakeSlotChannelCommand(ENGINE_CHANNEL_FLAGS, 1, 0, CHANNEL_FLAG_PROGRAM_SET)},
         MakeShortMessage(1, 0xC0, 5, 0), {}, {}},
        {"volume filtered, pan passes",
         {MakeSlotChannelCommand(ENGINE_CHANNEL_FLAGS, 1, 0, CHANNEL_FLAG_VOLUME_SET)},
         MakeShortMessage(1, 0xB0, 10, 64), {Sent(MakeShortMessage(1, 0xB0, 10, 64))}, {}},
        {"pan filtered", {MakeSlotChannelCommand(ENGINE_CHANNEL_FLAGS, 1, 0, CHANNEL_FLAG_PAN_SET)},
         MakeShortMessage(1, 0xB0, 10, 64), {}, {}},
        {"a slot byte of 32 or more reaches every open slot", {}, MakeShortMessage(0x20, 0x90, 60, 100),
         {Sent(NoteOn(0, 60, 100))}, {Sent(NoteOff(0, 60))}},
    };
    for (const DispatchCase& test : cases) {
        SCOPED_TRACE(test.lpszName);
        // The cases share one slot, so transpositions, scales and flags of the previous case are
        // removed before the next one's commands apply.
        MidiMessage16(MakeValueCommand(ENGINE_RESET_CHANNELS, 0), 0);
        for (DWORD dwCommand : test.commands)
            MidiMessage16(dwCommand, 0);
        Put(0, test.dwRecord);
        // Discards whatever the reset and the commands have sent, so that the comparison below
        // sees only the tick's output.
        TakeSent();
        TickAt(0);
        EXPECT_EQ(TakeSent(), test.sent);
        AllNotesOff16();
        Log silenced;
        for (const std::string& entry : TakeSent()) {
            // Channel 0's note-offs among the controllers of every channel.
            if (entry.size() == 14 && entry.compare(entry.size() - 2, 2, "80") == 0)
                silenced.push_back(entry);
        }
        EXPECT_EQ(silenced, test.silenced);
    }
}

TEST_F(EngineClockTest, ClosingASlotSilencesTheKeysTheTickLeftSoundingInRisingOrder)
{
    for (int nKey : {67, 60, 64})
        Put(0, NoteOn(0, nKey, 90));
    TickAt(0);
    TakeSent();
    DisableSound16();
    const Log sent = TakeSent();
    // Around the note-offs stand three controllers for channel 0: 0x40 with value 0 lifts the
    // sustain pedal first, so that the note-offs take effect, then 0x78 is all sound off and 0x7B
    // all notes off. The keys were played as 67, 60, 64 but are ended as 60, 64, 67.
    const Log expected = {Sent(0x40B0), Sent(NoteOff(0, 60)), Sent(NoteOff(0, 64)),
                          Sent(NoteOff(0, 67)), Sent(0x78B0), Sent(0x7BB0)};
    ASSERT_GE(sent.size(), expected.size());
    EXPECT_EQ(Log(sent.begin(), sent.begin() + 6), expected);
}

TEST_F(EngineClockTest, TheMetronomeClicksBarsAndBeatsAsItsFlagsSay)
{
    // A click is key 0x2A on channel 10, the percussion channel: status 0x99 turns it on and 0x89
    // off. The bar's accent differs from a beat only in velocity, 0x78 against 0x5A.
    const DWORD dwAccentOn = 0x782A99;
    const DWORD dwBeatOn = 0x5A2A99;
    const DWORD dwOff = 0x002A89;
    struct MetronomeCase {
        const char* lpszName;
        WORD wFlags;
        // Per turn at 1, 501, 1001, 1501, 2001 ms: a bar of four 500 ms beats.
        std::vector<Log> turns;
    };
    const MetronomeCase cases[] = {
        {"bars only",
         ENGINE_FLAG_BAR_CLICK,
         {{Sent(dwAccentOn)}, {}, {}, {}, {Sent(dwOff), Sent(dwAccentOn)}}},
        {"beats only: the bar's click is a beat",
         ENGINE_FLAG_BEAT_CLICK,
         {{Sent(dwBeatOn)},
          {Sent(dwOff), Sent(dwBeatOn)},
          {Sent(dwOff), Sent(dwBeatOn)},
          {Sent(dwOff), Sent(dwBeatOn)},
          {Sent(dwOff), Sent(dwBeatOn)}}},
        {"bars and beats",
         ENGINE_FLAG_BAR_CLICK | ENGINE_FLAG_BEAT_CLICK,
         {{Sent(dwAccentOn)},
          {Sent(dwOff), Sent(dwBeatOn)},
          {Sent(dwOff), Sent(dwBeatOn)},
          {Sent(dwOff), Sent(dwBeatOn)},
          {Sent(dwOff), Sent(dwAccentOn)}}},
        {"neither", 0, {{}, {}, {}, {}, {}}},
    };
    for (const MetronomeCase& test : cases) {
        SCOPED_TRACE(test.lpszName);
        // Without this the last click of the previous case would still count, and the first turn
        // expects a click with no note-off before it. A click's note-off goes out with the next
        // click, not after a fixed time: with bars only, the one from 1 ms is ended at 2001 ms.
        EngineState().clock = tagEngineClock16{};
        SetTimerData16(10, 2000, 500, 0, 0, nullptr, m_hBuffer, test.wFlags, SLOT_MASK);
        TakeSent();
        int32_t nMs = 1;
        for (const Log& turn : test.turns) {
            SCOPED_TRACE(nMs);
            TickAt(nMs);
            EXPECT_EQ(TakeSent(), turn);
            nMs += 500;
        }
        // Without a timer the metronome stays silent.
        TickAt(nMs, 0);
        EXPECT_TRUE(TakeSent().empty());
    }
}

TEST_F(EngineClockTest, ClicksCloserThanFiveMillisecondsAreHeldBackWithTheGrid)
{
    // With a beat every 2 ms, the click at 1 ms is followed by a beat due at 2 ms. At 3 ms that
    // beat is only 2 ms after the click, so it is held and dwNextBeat stays at 2. At 6 ms the gap
    // reaches 5 ms: the old click is ended, a new one sounds, and the grid moves on by one beat to
    // 4 without skipping the beats it is behind.
    SetTimerData16(1, 8, 2, 0, 0, nullptr, m_hBuffer, ENGINE_FLAG_BEAT_CLICK, SLOT_MASK);
    TakeSent();
    TickAt(1);
    EXPECT_EQ(TakeSent().size(), 1u);
    TickAt(3);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(EngineState().clock.dwNextBeat, 2u);
    TickAt(6);
    EXPECT_EQ(TakeSent().size(), 2u);
    EXPECT_EQ(EngineState().clock.dwNextBeat, 4u);
}

TEST_F(EngineClockTest, CommandsThatWouldDivideByZeroAreRefusedAndChangeNothing)
{
    struct RefusedCase {
        const char* lpszName;
        DWORD dwWord;
    };
    // A time signature holds the numerator from bit 16 and the power of two of the denominator
    // from bit 8, so 3 << 16 | 2 << 8 is 3/4 and an exponent of 16 gives a denominator one past
    // what 16 bits can hold.
    const RefusedCase cases[] = {
        {"numerator 0", MakeValueCommand(ENGINE_TIME_SIGNATURE, 0 << 16 | 2 << 8)},
        {"denominator 2^16", MakeValueCommand(ENGINE_TIME_SIGNATURE, 3 << 16 | 16 << 8)},
        {"a bar too short to last a millisecond", MakeValueCommand(ENGINE_TIME_SIGNATURE, 1 << 16 | 15 << 8)},
        {"0 ticks per second", MakeValueCommand(ENGINE_TICKS_PER_SECOND, 0)},
        {"effective tempo 0", MakeValueCommand(ENGINE_TEMPO_SCALE, 4095 << 12 | 1)},
        {"ticks per second past 16 bits", MakeValueCommand(ENGINE_TEMPO, 4)},
    };
    for (const RefusedCase& test : cases) {
        SCOPED_TRACE(test.lpszName);
        EngineState().tempo = tagTempoMap16{};
        SetTimerData16(10, 2000, 500, 0, 0, nullptr, m_hBuffer, 0, SLOT_MASK);
        // Both are copies, not references, because the command works on the state itself and a
        // reference would compare it with itself.
        const tagTempoMap16 map = EngineState().tempo;
        const tagEngineClock16 clock = EngineState().clock;
        MidiMessage16(test.dwWord, 0);
        const tagTempoMap16& after = EngineState().tempo;
        EXPECT_EQ(after.wTicksPerSecond, map.wTicksPerSecond);
        EXPECT_EQ(after.wTicksPerWhole, map.wTicksPerWhole);
        EXPECT_EQ(after.dwTempo, map.dwTempo);
        EXPECT_EQ(after.dwMultiplier, map.dwMultiplier);
        EXPECT_EQ(after.dwDivisor, map.dwDivisor);
        EXPECT_EQ(after.wNumerator, map.wNumerator);
        EXPECT_EQ(after.wDenominator, map.wDenominator);
        EXPECT_EQ(after.wBarTicks, map.wBarTicks);
        EXPECT_EQ(after.nAnchorMs, map.nAnchorMs);
        EXPECT_EQ(after.nAnchorTick, map.nAnchorTick);
        EXPECT_EQ(EngineState().clock.dwBarLength, clock.dwBarLength);
        EXPECT_EQ(EngineState().clock.dwBeatLength, clock.dwBeatLength);
        EXPECT_EQ(EngineState().clock.dwNextBar, clock.dwNextBar);
    }
    // A valid meter goes through: 3/4 at 240 ticks per second.
    SetQuarterTempo();
    MidiMessage16(MakeValueCommand(ENGINE_TIME_SIGNATURE, 3 << 16 | 2 << 8), 0);
    // Three quarters of 480 ticks are 360, which last 1500 ms at 240 per second, with a third of
    // that for each beat.
    EXPECT_EQ(EngineState().tempo.wBarTicks, 360);
    EXPECT_EQ(EngineState().clock.dwBarLength, 1500u);
    EXPECT_EQ(EngineState().clock.dwBeatLength, 500u);
    // The grid restarts at the last tick, or a bar and a beat on when a
    // click has just sounded there.
    EngineState().clock.nLastTime = 700;
    MidiMessage16(MakeValueCommand(ENGINE_TIME_SIGNATURE, 3 << 16 | 2 << 8), 0);
    EXPECT_EQ(EngineState().clock.dwNextBar, 700u);
    EXPECT_EQ(EngineState().clock.dwNextBeat, 700u);
    // A click at 698 is only 2 ms before the last tick at 700, so a new one there would double it.
    // The grid starts one bar and one beat later instead, at 700 + 1500 and 700 + 500.
    EngineState().clock.nLastClick = 698;
    MidiMessage16(MakeValueCommand(ENGINE_TIME_SIGNATURE, 3 << 16 | 2 << 8), 0);
    EXPECT_EQ(EngineState().clock.dwNextBar, 2200u);
    EXPECT_EQ(EngineState().clock.dwNextBeat, 1200u);
}

TEST_F(EngineClockTest, GoToTimeSendsEveryWaitingRecordAtOnce)
{
    SetQuarterTempo();
    for (int i = 0; i < 3; ++i)
        Put(240 * i, NoteOn(0, 60 + i, 100));
    // The records are due at 0, 1000 and 2000 ms, yet one call sends the three of them while the
    // clock stays at 0.
    GoToTime16(0, nullptr, m_hBuffer, 1);
    EXPECT_EQ(TakeSent(), (Log{Sent(NoteOn(0, 60, 100)), Sent(NoteOn(0, 61, 100)), Sent(NoteOn(0, 62, 100))}));
    EXPECT_EQ(EngineState().clock.nLastTime, 0);
}

TEST_F(EngineClockTest, TheTickReportsPositionTakenRecordsAndAnEmptyBufferOnce)
{
    RecordingPlaybackWindow window;
    SetQuarterTempo();
    int first = 0;
    int keyZero = 0;
    // Only the addresses of the two variables matter: they come back as the LPARAM of
    // WM_TAKENEVENT and show which record was taken.
    Put(0, NoteOn(0, 60, 100), &first);
    Put(120, NoteOn(0, 0, 100), &keyZero);
    TickAt(500);
    // The position has moved, but WM_PERIOD and WM_BUFFEREMPTY are still marked as pending, so
    // this turn posts neither.
    TickAt(520);
    QCoreApplication::sendPostedEvents();
    using Call = RecordingPlaybackWindow::Call;
    // The record with key 0 is reported, though nothing was sent for it.
    EXPECT_EQ(window.TakeCalls(), (std::vector<Call>{{WM_PERIOD, 0, 120},
                                                     {WM_TAKENEVENT, 0, reinterpret_cast<LPARAM>(&first)},
                                                     {WM_TAKENEVENT, 120, reinterpret_cast<LPARAM>(&keyZero)},
                                                     {WM_BUFFEREMPTY, 0, 0}}));
    EXPECT_EQ(TakeSent(), Log{Sent(NoteOn(0, 60, 100))});

    // Once the receiver clears the flags: a position that moved, another
    // empty buffer.
    SetPending_WM_PERIOD16(m_hBuffer, 0);
    SetPending_WM_BUFFEREMPTY16(m_hBuffer, 0);
    // Both 520 and 521 ms round to tick 125. It is still reported here, so a position withheld
    // while the flag was set does not count as reported. The second call finds the flags set again
    // and adds nothing.
    TickAt(521);
    TickAt(521);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.TakeCalls(), (std::vector<Call>{{WM_PERIOD, 0, 125}, {WM_BUFFEREMPTY, 0, 0}}));
    // A position that did not move is not reported.
    SetPending_WM_PERIOD16(m_hBuffer, 0);
    // Only the position's flag was cleared, so the buffer, though still empty, is not reported
    // again by these turns.
    TickAt(521);
    TickAt(1000);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.TakeCalls(), (std::vector<Call>{{WM_PERIOD, 0, 240}}));
}

TEST_F(EngineClockTest, AnExplicitTimeMovesTheClockAndALocateJumpsAndSilences)
{
    SetQuarterTempo();
    TickAt(5000);
    // TICK_READS_CLOCK makes the tick read the real clock, which has to run on from the 5000 ms
    // set before. The 2000 ms above that are room for a slow machine, not an expected delay.
    Timer16Tick(TIMER, 0, TICK_READS_CLOCK, 0, 0);
    EXPECT_GE(EngineState().clock.nLastTime, 5000);
    EXPECT_LT(EngineState().clock.nLastTime, 5000 + 2000);

    Put(0, NoteOn(0, 60, 100));
    TickAt(0);
    TakeSent();
    // Tick 240 is 1000 ms at this tempo. Key 60 was left sounding by the tick at 0, and its
    // note-off may come from the command or from the tick after it, since the log is read after
    // both.
    MidiMessage16(MakeValueCommand(ENGINE_LOCATE, 240), 0);
    Timer16Tick(TIMER, 0, TICK_READS_CLOCK, 0, 0);
    EXPECT_GE(EngineState().clock.nLastTime, 1000);
    EXPECT_LT(EngineState().clock.nLastTime, 1000 + 2000);
    const Log sent = TakeSent();
    EXPECT_NE(std::find(sent.begin(), sent.end(), Sent(NoteOff(0, 60))), sent.end());
}

TEST_F(EngineClockTest, ARebaseMarkerRestartsTheEngineTimeAtItsTick)
{
    SetQuarterTempo();
    // The same tempo applied at tick 240 changes no rate, but it moves the anchor away from 0, so
    // the checks below can tell that the marker has put it back.
    MidiMessage16(MakeValueCommand(ENGINE_TEMPO, 500000), 240);
    ASSERT_EQ(EngineState().tempo.nAnchorTick, 240);
    Put(480, ENGINE_REBASE_MARKER);
    Put(0, NoteOn(0, 60, 100));
    // Taken though not due: the engine time becomes the marker's 2000 ms
    // and the anchors go to 0, so the record at tick 0 is overdue.
    TickAt(10);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(EngineState().tempo.nAnchorMs, 0);
    EXPECT_EQ(EngineState().tempo.nAnchorTick, 0);
    EXPECT_EQ(EngineState().clock.nLastTime, 0);
    Timer16Tick(TIMER, 0, TICK_READS_CLOCK, 0, 0);
    EXPECT_GE(EngineState().clock.nLastTime, 2000);
    EXPECT_LT(EngineState().clock.nLastTime, 2000 + 2000);
    EXPECT_EQ(TakeSent(), Log{Sent(NoteOn(0, 60, 100))});
}

// The real timer, briefly: records 20 ms apart go out in order, none
// early, none very late (the bound allows for a loaded machine).
TEST_F(EngineClockTest, TheRealTimerPlaysRecordsOnTime)
{
    constexpr int RECORD_COUNT = 10;
    constexpr int32_t SPACING_MS = 20;
    // At 1000 ticks per second a tick is one millisecond, so SPACING_MS serves as the records'
    // tick distance too.
    MidiMessage16(MakeValueCommand(ENGINE_TICKS_PER_SECOND, 1000 << 8), 0);
    for (int i = 0; i < RECORD_COUNT; ++i)
        Put(SPACING_MS * i, NoteOn(0, 60 + i, 100));
    // No count-in and no bar or beat length: the grid cannot be aligned
    // and is left alone.
    MidiMessage16(MakeValueCommand(ENGINE_COUNT_IN_BARS, 0), 0);
    m_devices.bStampSends = true;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(StartTimer16(1, 0, 0, 0, 0, nullptr, m_hBuffer, ENGINE_FLAG_BAR_CLICK, SLOT_MASK), 1);
    EXPECT_EQ(EngineState().clock.dwPeriod, 1u);
    std::vector<CaptureMidiDevices::Stamp> stamps;
    // Waits up to 5 s for the full number of stamps. They are copied under the lock because the
    // timer's tick may be adding to them at that moment.
    while (stamps.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The tick sends under the engine lock.
        CMidiEngineLockTurn lock;
        if (m_devices.stamps.size() >= RECORD_COUNT)
            stamps = m_devices.stamps;
    }
    StopTimer16();
    EXPECT_FALSE(EngineState().clock.bRunning);
    // If the wait ran out, stamps is empty and the test ends here, before the loop indexes it. One
    // message too many, such as a click, would fail here as well.
    ASSERT_EQ(stamps.size(), static_cast<size_t>(RECORD_COUNT));
    for (int i = 0; i < RECORD_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stamps[i].dwMessage, NoteOn(0, 60 + i, 100) & 0xFFFFFF);
        // The engine clock counts whole milliseconds from the start.
        const auto offset = std::chrono::duration_cast<std::chrono::milliseconds>(stamps[i].when - start).count();
        // The lower bound gives way by 1 ms for the rounding to whole milliseconds. The last
        // record, at 180 ms, may thus arrive from 179 to 680 ms.
        EXPECT_GE(offset, SPACING_MS * i - 1);
        EXPECT_LE(offset, SPACING_MS * i + 500);
    }
    // Period 0 only stops.
    EXPECT_EQ(StartTimer16(0, 0, 0, 0, 0, nullptr, m_hBuffer, 0, SLOT_MASK), 0);
}

} // namespace

} // namespace tv::playback_test
