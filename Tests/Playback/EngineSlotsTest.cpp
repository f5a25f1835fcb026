/*
 * Drives the engine's output slots with command words and slot masks, and compares what reaches
 * four recording devices with exact, ordered logs. Typically a test enables slots, empties the log
 * with TakeLog so that the setup does not count, performs a step, then checks the new log and the
 * engine state. That state is shared by the whole engine, and ResetEngine returns it to its start
 * where a test needs a second run. Expected logs are built from the fixture's helpers, which spell
 * out what opening and silencing a slot send. The reroute tests add a play buffer and check the
 * records queued in it.
 */
#include "CaptureMidiDevices.h"

#include "Mac/MacMFC/WinApi/MidiPorts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tv::playback_test {

namespace {

using Log = std::vector<std::string>;

// Four capture devices: slot s > 0 opens device s - 1.
class EngineSlotsTest : public ::testing::Test {
protected:
    EngineSlotsTest() : m_devices(4) {}

    static std::string Msg(UINT uDevice, DWORD dwMessage)
    {
        return CaptureMidiDevices::Entry("msg", uDevice, dwMessage);
    }
    static std::string Call(const char* lpszCall, UINT uDevice) { return CaptureMidiDevices::Entry(lpszCall, uDevice); }
    static std::string SetVolume(UINT uDevice, DWORD dwVolume)
    {
        return CaptureMidiDevices::Entry("set-volume", uDevice, dwVolume);
    }
    // Opening a device that takes the volume, at the start-up levels.
    static Log Opening(UINT uDevice)
    {
        // The device's own volume is read before the engine's is set, so that closing can put it
        // back. 0xFFFFFFFF is full level on both sides: left in the low word, right in the high
        // one.
        return {Call("open", uDevice), Call("get-volume", uDevice), SetVolume(uDevice, 0xFFFFFFFF)};
    }
    // What silencing a channel sends, with the note-offs of the given keys.
    static Log SilenceChannel(UINT uDevice, DWORD dwChannel, std::initializer_list<DWORD> keys = {})
    {
        // Sustain pedal up (controller 64, value 0) comes first; controllers 120 and 123, all
        // sound off and all notes off, come last.
        Log log = {Msg(uDevice, 0x40B0 | dwChannel)};
        // Keys must be listed in rising order, as the engine sends them. Key 60 on channel 1 gives
        // 0x3C81.
        for (DWORD dwKey : keys)
            log.push_back(Msg(uDevice, 0x80 | dwChannel | dwKey << 8));
        log.push_back(Msg(uDevice, 0x78B0 | dwChannel));
        log.push_back(Msg(uDevice, 0x7BB0 | dwChannel));
        return log;
    }
    static Log SilenceSlot(UINT uDevice)
    {
        Log log;
        for (DWORD dwChannel = 0; dwChannel < 16; ++dwChannel) {
            const Log channel = SilenceChannel(uDevice, dwChannel);
            log.insert(log.end(), channel.begin(), channel.end());
        }
        return log;
    }
    static void Append(Log& log, const Log& more) { log.insert(log.end(), more.begin(), more.end()); }

    static tagEngineState16& State() { return EngineState(); }
    // Marks a key as sounding directly in the state, because notes sent through MidiMessage16 are
    // not tracked. Key 67 sets bit 3 of word 1. The count rises on every call, so marking one key
    // twice would put it out of step with the bits.
    static void TrackKey(int nSlot, int nChannel, DWORD dwKey)
    {
        tagChannelState16& channel = State().channels[nSlot * 16 + nChannel];
        channel.soundingKeys[dwKey / 64] |= uint64_t{1} << (dwKey % 64);
        ++channel.bySoundingCount;
    }

    CaptureMidiDevices m_devices;
};

TEST_F(EngineSlotsTest, DevicesAreNumberedNativeFirstThenSystemOutputs)
{
    // The number of system outputs depends on the machine, so their indices are worked out from
    // the count; the native devices take 0 to 3.
    const UINT uSystem = midiOutGetNumDevs();
    EXPECT_EQ(MidiOutGetNumDevs16(), 4 + uSystem);
    MIDIOUTCAPSA caps{};
    ASSERT_EQ(MidiOutGetDevCapsA16(2, &caps, sizeof(caps)), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Capture 2");
    for (UINT i = 0; i < uSystem; ++i) {
        MIDIOUTCAPSA system{};
        ASSERT_EQ(MidiOutGetDevCapsA16(4 + i, &caps, sizeof(caps)), midiOutGetDevCapsA(i, &system, sizeof(system)));
        EXPECT_STREQ(caps.szPname, system.szPname);
    }
    EXPECT_EQ(MidiOutGetDevCapsA16(4 + uSystem, &caps, sizeof(caps)), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(MidiOutGetDevCapsA16(0xFFFFFFFF, &caps, sizeof(caps)), MMSYSERR_BADDEVICEID);
}

TEST_F(EngineSlotsTest, HandlesAnswerByTheirKind)
{
    HMIDIOUT16 hMapper = nullptr;
    ASSERT_EQ(MidiOutOpen16(&hMapper, 0xFFFFFFFF, 0, 0, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(MidiOutShortMsg16(hMapper, 0x403C90), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(MidiOutSetVolume16(hMapper, 0), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(MidiOutReset16(hMapper), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(MidiOutClose16(hMapper), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(MidiOutClose16(nullptr), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(MidiOutOpen16(nullptr, 1, 0, 0, 0), MMSYSERR_INVALPARAM);

    HMIDIOUT16 hNative = nullptr;
    ASSERT_EQ(MidiOutOpen16(&hNative, 1, 0, 0, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(MidiOutShortMsg16(hNative, 0x403C90), MMSYSERR_NOERROR);
    // A native device whose procedure is missing.
    RegisterCustomMidiOutResetProc16(nullptr);
    // Only the reset needs the removed procedure: it fails without a log entry, and closing still
    // works.
    EXPECT_EQ(MidiOutReset16(hNative), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(MidiOutClose16(hNative), MMSYSERR_NOERROR);
    EXPECT_EQ(m_devices.TakeLog(), (Log{Call("open", 1), Msg(1, 0x403C90), Call("close", 1)}));

    // Past the native devices lie the system outputs; none here to open.
    HMIDIOUT16 hSystem = reinterpret_cast<HMIDIOUT16>(&hNative);
    // The index is one past the last system output. hSystem starts out non-null so that the check
    // below shows the failed open clearing it.
    EXPECT_NE(MidiOutOpen16(&hSystem, 4 + midiOutGetNumDevs(), 0, 0, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(hSystem, nullptr);
}

TEST_F(EngineSlotsTest, ImmediateMessageEnablesItsSlotThenSendsTheMessageAlone)
{
    MidiMessage16(0x02403C90, 0);
    // Top byte 2 names slot 2, hence device 1; it is stripped before the message goes out.
    Log expected = Opening(1);
    expected.push_back(Msg(1, 0x403C90));
    EXPECT_EQ(m_devices.TakeLog(), expected);
    EXPECT_TRUE(State().bSoundEnabled);
    EXPECT_EQ(State().dwSlotMask, 0x5u);
    // This is the highest bit of the mask plus one, not the number of open slots, which is two.
    EXPECT_EQ(State().wOpenCount, 3);
    EXPECT_NE(State().slots[0], nullptr);

    // Enabled already: no reopening; the data argument's slots are added.
    MidiMessage16(0x02403C80, 0);
    EXPECT_EQ(m_devices.TakeLog(), (Log{Msg(1, 0x403C80)}));
    // Enabling again hands a slot's volume to its device again.
    MidiMessage16(0x020000C0, 0x8);
    // Slot 3 is new, so the whole mask is enabled again: 0x5 with 0x8 added is 0xD. Slot 2 only
    // gets its volume, slot 3 opens device 2, and the message follows last.
    expected = {SetVolume(1, 0xFFFFFFFF)};
    Append(expected, Opening(2));
    expected.push_back(Msg(1, 0x00C0));
    EXPECT_EQ(m_devices.TakeLog(), expected);
    EXPECT_EQ(State().dwSlotMask, 0xDu);
}

TEST_F(EngineSlotsTest, ImmediatePathAppliesNoChannelProcessing)
{
    EnableSound16(0x2);
    m_devices.TakeLog();
    MidiMessage16(MakeSlotChannelCommand(ENGINE_CHANNEL_FLAGS, 1, 0, CHANNEL_FLAG_MUTED), 0);
    MidiMessage16(MakeSlotChannelCommand(ENGINE_CHANNEL_TRANSPOSE, 1, 0, 12), 0);
    MidiMessage16(MakeSlotCommand(ENGINE_SLOT_VELOCITY_SCALE, 1, 50), 0);
    // Applied, these settings would drop the note, or move key 60 to 72 and halve velocity 100. It
    // arrives unchanged.
    MidiMessage16(0x01643C90, 0);
    EXPECT_EQ(m_devices.TakeLog(), (Log{Msg(0, 0x643C90)}));
    EXPECT_EQ(State().channels[16].bySoundingCount, 0);
}

TEST_F(EngineSlotsTest, TopBytesFrom32ReachEveryOpenSlotInOrder)
{
    EnableSound16(0xE);
    m_devices.TakeLog();
    for (DWORD dwTop : {0x20u, 0x7Fu}) {
        SCOPED_TRACE(dwTop);
        MidiMessage16(dwTop << 24 | 0x403C90, 0);
        EXPECT_EQ(m_devices.TakeLog(), (Log{Msg(0, 0x403C90), Msg(1, 0x403C90), Msg(2, 0x403C90)}));
        // Unlike a message to one slot, a broadcast does not add slot 0 to the mask.
        EXPECT_EQ(State().dwSlotMask, 0xEu);
    }
}

TEST_F(EngineSlotsTest, WordsWithBit31OutsideTheCommandsDoNothing)
{
    EnableSound16(0x2);
    // A filter other than zero lets the loop notice a word that clears filters by mistake.
    MidiMessage16(MakeSlotChannelCommand(ENGINE_CHANNEL_FLAGS, 1, 0, 1), 0);
    m_devices.TakeLog();
    for (DWORD dwWord : {0x80000000u, 0x80000001u, 0x80FFFFFFu, 0x94000000u, 0x95FFFFFFu, 0x9F000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(dwWord);
        // With all bits set in the data argument, a word wrongly taken for a slot command would
        // open slots and change the mask.
        MidiMessage16(dwWord, 0xFFFFFFFF);
        EXPECT_TRUE(m_devices.TakeLog().empty());
        EXPECT_EQ(State().dwSlotMask, 0x2u);
        EXPECT_EQ(State().channels[16].byFilter, 1);
    }
}

TEST_F(EngineSlotsTest, MapperSlotIsANullDeviceThatFallsBackToVelocityScaling)
{
    MidiMessage16(MakeSlotCommand(ENGINE_SLOT_VOLUME_LEFT, 0, 0x8000), 0);
    MidiMessage16(MakeSlotCommand(ENGINE_SLOT_VOLUME_RIGHT, 0, 0x4000), 0);
    EnableSound16(0x1);
    ASSERT_NE(State().slots[0], nullptr);
    EXPECT_EQ(MidiOutShortMsg16(State().slots[0], 0x403C90), MMSYSERR_INVALHANDLE);
    // The louder side counts: 0x8000 of 0xFFFF is 50 percent.
    EXPECT_EQ(State().volumes[0].nVelocityPercent, 50);
    EXPECT_EQ(State().volumes[0].dwSavedVolume, 0xFFFFFFFFu);
    EXPECT_TRUE(m_devices.TakeLog().empty());
}

TEST_F(EngineSlotsTest, EnablingASlotHandsTheVolumeToTheDeviceOrScalesVelocities)
{
    struct VolumeCase {
        bool bTakesVolume;
        WORD wLeft;
        WORD wRight;
        int32_t nPercent;
        DWORD dwSaved;
    };
    // The second and third rows swap the sides to show that the louder one sets the percentage.
    // Only the device that takes the volume has its own level, 0x12345678, saved.
    const VolumeCase cases[] = {
        {true, 0x8000, 0x4000, VELOCITY_BY_DEVICE, 0x12345678},
        {false, 0x8000, 0x4000, 50, 0xFFFFFFFF},
        {false, 0x4000, 0x8000, 50, 0xFFFFFFFF},
        {false, 0xFFFF, 0xFFFF, VELOCITY_UNSCALED, 0xFFFFFFFF},
        {false, 0, 0, 0, 0xFFFFFFFF},
    };
    for (const VolumeCase& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.bTakesVolume << " " << test.wLeft << " " << test.wRight);
        // Without this the slot would still be open from the previous round, and enabling would
        // log only a set-volume.
        CaptureMidiDevices::ResetEngine();
        m_devices[0].bTakesVolume = test.bTakesVolume;
        m_devices[0].dwVolume = 0x12345678;
        MidiMessage16(MakeSlotCommand(ENGINE_SLOT_VOLUME_LEFT, 1, test.wLeft), 0);
        MidiMessage16(MakeSlotCommand(ENGINE_SLOT_VOLUME_RIGHT, 1, test.wRight), 0);
        m_devices.TakeLog();
        EnableSound16(0x2);
        // The volume is offered even to a device that refuses it; the refusal is what leads to
        // scaling. For 0x8000 and 0x4000 the word is 0x40008000.
        EXPECT_EQ(m_devices.TakeLog(), (Log{Call("open", 0), Call("get-volume", 0),
                                            SetVolume(0, test.wLeft | static_cast<DWORD>(test.wRight) << 16)}));
        EXPECT_EQ(State().volumes[1].nVelocityPercent, test.nPercent);
        EXPECT_EQ(State().volumes[1].dwSavedVolume, test.dwSaved);
    }
}

TEST_F(EngineSlotsTest, ClosingASlotSendsTheExactSilencingSequence)
{
    EnableSound16(0x2);
    m_devices.TakeLog();
    for (DWORD dwKey : {67u, 60u, 64u})
        TrackKey(1, 1, dwKey);
    State().metronome.bySlot = 1;
    State().metronome.bBeatPending = TRUE;
    // Both clicks are pending, but they share key 42 and a single note-off is expected.
    State().metronome.bAccentPending = TRUE;

    DisableSound16();
    // The beat click's note-off (channel 10, key 42), then channel by
    // channel, the tracked keys rising, then the device's own volume back.
    Log expected = {Msg(0, 0x2A89)};
    for (DWORD dwChannel = 0; dwChannel < 16; ++dwChannel) {
        Append(expected, dwChannel == 1 ? SilenceChannel(0, 1, {60, 64, 67}) : SilenceChannel(0, dwChannel));
    }
    Append(expected, {SetVolume(0, 0x12345678), Call("reset", 0), Call("close", 0)});
    EXPECT_EQ(m_devices.TakeLog(), expected);
    EXPECT_EQ(State().slots[1], nullptr);
    EXPECT_FALSE(State().bSoundEnabled);
    EXPECT_EQ(State().dwSlotMask, 0u);
    // Index 17 is slot 1, channel 1, where the keys were marked. Count and bits must be cleared
    // together.
    EXPECT_EQ(State().channels[17].bySoundingCount, 0);
    EXPECT_EQ(State().channels[17].soundingKeys[0] | State().channels[17].soundingKeys[1], 0u);
    EXPECT_FALSE(State().metronome.bBeatPending || State().metronome.bAccentPending);
}

TEST_F(EngineSlotsTest, ClosingPutsBackTheDevicesOwnVolumeThoughEnabledAgain)
{
    EnableSound16(0x2);
    MidiMessage16(MakeSlotCommand(ENGINE_SLOT_VOLUME_LEFT, 1, 0x1000), 0);
    // Enabling again must not save the device's volume anew: by now it is the engine's own
    // 0xFFFF1000, and closing would restore that instead of 0x12345678.
    EnableSound16(0x6);
    EXPECT_EQ(m_devices[0].dwVolume, 0xFFFF1000u);
    m_devices.TakeLog();
    DisableSound16();
    const Log log = m_devices.TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), SetVolume(0, 0x12345678)), log.end());
    EXPECT_EQ(m_devices[0].dwVolume, 0x12345678u);
}

TEST_F(EngineSlotsTest, ClosingPutsBackOnlyASavedVolumeOtherThanZero)
{
    // The device's own volume is 0 before opening, so 0 is what gets saved, and no set-volume
    // appears in the closing log.
    m_devices[0].dwVolume = 0;
    EnableSound16(0x2);
    m_devices.TakeLog();
    DisableSound16();
    Log expected = SilenceSlot(0);
    Append(expected, {Call("reset", 0), Call("close", 0)});
    EXPECT_EQ(m_devices.TakeLog(), expected);
}

TEST_F(EngineSlotsTest, EnableClosesOnlyLeftOutSlotsBelowTheMasksHighestBit)
{
    EnableSound16(0x7);
    m_devices.TakeLog();
    EnableSound16(0x5);
    // Mask 0x5 leaves out slot 1, which is closed because slot 2 lies above it. Slot 2 stays open
    // and gets its volume again; slot 0, the mapper, logs nothing.
    Log expected = SilenceSlot(0);
    Append(expected, {SetVolume(0, 0x12345678), Call("reset", 0), Call("close", 0), SetVolume(1, 0xFFFFFFFF)});
    EXPECT_EQ(m_devices.TakeLog(), expected);
    EXPECT_EQ(State().wOpenCount, 3);

    // Slot 2 lies above the mask's only bit: it stays open.
    EnableSound16(0x1);
    EXPECT_TRUE(m_devices.TakeLog().empty());
    EXPECT_NE(State().slots[2], nullptr);
    // The count follows the mask and no longer covers slot 2, although that slot is still open.
    EXPECT_EQ(State().wOpenCount, 1);

    // An empty mask closes nothing, and then nothing lies below the open count.
    EnableSound16(0);
    EXPECT_EQ(State().wOpenCount, 0);
    // Slot 2 is open and has a key to silence, so the empty log shows that AllNotesOff16 stops at
    // the open count.
    TrackKey(2, 0, 60);
    AllNotesOff16();
    EXPECT_TRUE(m_devices.TakeLog().empty());
    EXPECT_NE(State().slots[0], nullptr);
}

TEST_F(EngineSlotsTest, AllNotesOffSilencesOpenSlotsOnlyWhileSoundIsEnabled)
{
    EnableSound16(0x6);
    m_devices.TakeLog();
    TrackKey(2, 3, 50);
    AllNotesOff16();
    Log expected = SilenceSlot(0);
    for (DWORD dwChannel = 0; dwChannel < 16; ++dwChannel)
        Append(expected, dwChannel == 3 ? SilenceChannel(1, 3, {50}) : SilenceChannel(1, dwChannel));
    EXPECT_EQ(m_devices.TakeLog(), expected);

    DisableSound16();
    m_devices.TakeLog();
    AllNotesOff16();
    EXPECT_TRUE(m_devices.TakeLog().empty());
}

TEST_F(EngineSlotsTest, MetronomeAndThruMoveToTheFirstOpenSlotOfTheMask)
{
    // Sets the thru target by a raw word: slot 3 from bit 16 up, channel 5 in bits 12 to 15.
    MidiMessage16(0x97000000 | 3 << 16 | 5 << 12, 0);
    EXPECT_EQ(State().byThruSlot, 3);
    EXPECT_EQ(State().byThruChannel, 5);
    EnableSound16(0x6);
    EXPECT_EQ(State().metronome.bySlot, 1);
    EXPECT_EQ(State().byThruSlot, 1);
    // The click messages follow the metronome's channel and keys.
    EXPECT_EQ(State().metronome.dwAccentOn, 0x782A99u);
    // Status 0x99 is a note-on on the tenth channel and 0x2A is key 42; the accent has velocity
    // 120, the beat 90.
    EXPECT_EQ(State().metronome.dwBeatOn, 0x5A2A99u);
    EXPECT_EQ(State().metronome.dwBeatOff, 0x2A89u);

    // A thru of every slot stays so.
    CaptureMidiDevices::ResetEngine();
    EnableSound16(0x6);
    EXPECT_EQ(State().byThruSlot, ENGINE_NO_SLOT);
}

TEST_F(EngineSlotsTest, ChannelCommandsSetFiltersAndTranspositions)
{
    MidiMessage16(MakeSlotChannelCommand(ENGINE_CHANNEL_FLAGS, 3, 5, 0x87), 0);
    // Transposition travels as a signed byte: -5 is sent as 0xFB and read back as -5.
    MidiMessage16(MakeSlotChannelCommand(ENGINE_CHANNEL_TRANSPOSE, 3, 5, static_cast<DWORD>(-5) & 0xFF), 0);
    // Slot 31, channel 15 is the last entry: 31 * 16 + 15 = 511.
    MidiMessage16(MakeSlotChannelCommand(ENGINE_CHANNEL_FLAGS, 31, 15, 0x02), 0);
    EXPECT_EQ(State().channels[3 * 16 + 5].byFilter, 0x87);
    EXPECT_EQ(State().channels[3 * 16 + 5].nTranspose, -5);
    EXPECT_EQ(State().channels[511].byFilter, 0x02);
    EXPECT_TRUE(m_devices.TakeLog().empty());

    MidiMessage16(MakeValueCommand(ENGINE_CLEAR_FILTERS, 0), 0);
    EXPECT_EQ(State().channels[3 * 16 + 5].byFilter, 0);
    EXPECT_EQ(State().channels[511].byFilter, 0);
    EXPECT_EQ(State().channels[3 * 16 + 5].nTranspose, -5);
}

TEST_F(EngineSlotsTest, GlobalTranspositionSilencesEverythingFirst)
{
    EnableSound16(0x2);
    m_devices.TakeLog();
    TrackKey(1, 0, 70);
    // Address -1 fills the slot and channel bits with ones and means all channels at once; 0xFD is
    // -3.
    MidiMessage16(MakeAddressCommand(ENGINE_CHANNEL_TRANSPOSE, static_cast<DWORD>(-1), 0xFD), 0);
    EXPECT_EQ(MakeAddressCommand(ENGINE_CHANNEL_TRANSPOSE, static_cast<DWORD>(-1), 0xFD), 0x82FFF0FDu);
    Log expected = SilenceChannel(0, 0, {70});
    for (DWORD dwChannel = 1; dwChannel < 16; ++dwChannel)
        Append(expected, SilenceChannel(0, dwChannel));
    EXPECT_EQ(m_devices.TakeLog(), expected);
    EXPECT_EQ(State().nGlobalTranspose, -3);
}

TEST_F(EngineSlotsTest, SlotVolumeCommandsAskAnOpenDeviceAndFallBackToScaling)
{
    EnableSound16(0x6);
    m_devices[1].bTakesVolume = false;
    m_devices.TakeLog();
    MidiMessage16(MakeSlotCommand(ENGINE_SLOT_VOLUME_LEFT, 1, 0x4000), 0);
    MidiMessage16(MakeSlotCommand(ENGINE_SLOT_VOLUME_LEFT, 2, 0x8000), 0);
    MidiMessage16(MakeSlotCommand(ENGINE_SLOT_VOLUME_RIGHT, 2, 0x4000), 0);
    // Each command changes one side but sends both, the other side keeping its stored level.
    EXPECT_EQ(m_devices.TakeLog(), (Log{SetVolume(0, 0xFFFF4000), SetVolume(1, 0xFFFF8000), SetVolume(1, 0x40008000)}));
    EXPECT_EQ(State().volumes[1].nVelocityPercent, VELOCITY_UNSCALED);
    EXPECT_EQ(State().volumes[2].wLeft, 0x8000);
    EXPECT_EQ(State().volumes[2].wRight, 0x4000);
    EXPECT_EQ(State().volumes[2].nVelocityPercent, 50);

    // The velocity scale is set without asking the device.
    MidiMessage16(MakeSlotCommand(ENGINE_SLOT_VELOCITY_SCALE, 2, 75), 0);
    EXPECT_EQ(State().volumes[2].nVelocityPercent, 75);
    // A closed slot only stores its volume.
    MidiMessage16(MakeSlotCommand(ENGINE_SLOT_VOLUME_RIGHT, 5, 0x1000), 0);
    EXPECT_EQ(State().volumes[5].wRight, 0x1000);
    EXPECT_TRUE(m_devices.TakeLog().empty());
}

TEST_F(EngineSlotsTest, ResetCommandSilencesAndClearsTheChannelState)
{
    EnableSound16(0x2);
    MidiMessage16(MakeSlotChannelCommand(ENGINE_CHANNEL_FLAGS, 1, 2, 0x80), 0);
    MidiMessage16(MakeSlotChannelCommand(ENGINE_CHANNEL_TRANSPOSE, 1, 2, 7), 0);
    MidiMessage16(MakeAddressCommand(ENGINE_CHANNEL_TRANSPOSE, static_cast<DWORD>(-1), 2), 0);
    MidiMessage16(MakeSlotCommand(ENGINE_SLOT_VELOCITY_SCALE, 1, 40), 0);
    TrackKey(1, 2, 33);
    m_devices.TakeLog();
    MidiMessage16(MakeValueCommand(ENGINE_RESET_CHANNELS, 0), 0);
    Log expected;
    for (DWORD dwChannel = 0; dwChannel < 16; ++dwChannel)
        Append(expected, dwChannel == 2 ? SilenceChannel(0, 2, {33}) : SilenceChannel(0, dwChannel));
    EXPECT_EQ(m_devices.TakeLog(), expected);
    EXPECT_EQ(State().channels[18].byFilter, 0);
    EXPECT_EQ(State().channels[18].nTranspose, 0);
    EXPECT_EQ(State().nGlobalTranspose, 0);
    EXPECT_EQ(State().volumes[1].nVelocityPercent, VELOCITY_UNSCALED);
    EXPECT_EQ(State().volumes[1].dwSavedVolume, 0xFFFFFFFFu);
    // The slots stay open.
    EXPECT_NE(State().slots[1], nullptr);
}

TEST_F(EngineSlotsTest, SoundCommandsOpenAndCloseTheSlotSet)
{
    // The data argument carries the slot mask: 0x4 is slot 2, so device 1 opens.
    MidiMessage16(MakeValueCommand(ENGINE_ENABLE_SOUND, 0), 0x4);
    EXPECT_TRUE(State().bSoundEnabled);
    EXPECT_EQ(m_devices.TakeLog(), Opening(1));

    // Re-opening while enabled: everything closes, then the mask opens.
    MidiMessage16(MakeValueCommand(ENGINE_REOPEN_SLOTS, 0), 0x2);
    // Slot 2 is silenced, given its volume back and closed in full before slot 1 opens its device.
    Log expected = SilenceSlot(1);
    Append(expected, {SetVolume(1, 0x12345678), Call("reset", 1), Call("close", 1)});
    Append(expected, Opening(0));
    EXPECT_EQ(m_devices.TakeLog(), expected);
    EXPECT_TRUE(State().bSoundEnabled);
    EXPECT_EQ(State().slots[2], nullptr);

    MidiMessage16(MakeValueCommand(ENGINE_DISABLE_SOUND, 0), 0);
    EXPECT_FALSE(State().bSoundEnabled);
    EXPECT_EQ(State().slots[1], nullptr);
    m_devices.TakeLog();

    // Re-opening while disabled opens and closes again: sound stays off.
    MidiMessage16(MakeValueCommand(ENGINE_REOPEN_SLOTS, 0), 0x2);
    const Log log = m_devices.TakeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), Call("open", 0));
    EXPECT_EQ(log.back(), Call("close", 0));
    EXPECT_FALSE(State().bSoundEnabled);
    EXPECT_EQ(State().slots[1], nullptr);
}

TEST_F(EngineSlotsTest, CommandsNamingASlotPast31ChangeNothing)
{
    EnableSound16(0x2);
    m_devices.TakeLog();
    const tagEngineState16 before = State();
    // Slot 32 would index channel entry 512, one past the last, and cutting it to five bits would
    // hit slot 0 instead.
    const DWORD words[] = {
        MakeSlotChannelCommand(ENGINE_CHANNEL_FLAGS, 32, 0, 0x80),
        MakeSlotChannelCommand(ENGINE_CHANNEL_TRANSPOSE, 127, 14, 5),
        MakeSlotCommand(ENGINE_SLOT_VOLUME_LEFT, 32, 0x1000),
        MakeSlotCommand(ENGINE_SLOT_VOLUME_RIGHT, 100, 0x1000),
        MakeSlotCommand(ENGINE_SLOT_VELOCITY_SCALE, 255, 10),
        MakeSlotChannelCommand(ENGINE_THRU_TARGET, 33, 2, 0),
    };
    for (DWORD dwWord : words) {
        SCOPED_TRACE(dwWord);
        MidiMessage16(dwWord, 0);
        EXPECT_TRUE(m_devices.TakeLog().empty());
        EXPECT_EQ(std::memcmp(State().channels.data(), before.channels.data(), sizeof(before.channels)), 0);
        EXPECT_EQ(std::memcmp(State().volumes.data(), before.volumes.data(), sizeof(before.volumes)), 0);
        EXPECT_EQ(State().byThruSlot, before.byThruSlot);
        EXPECT_EQ(State().byThruChannel, before.byThruChannel);
    }
}

// Queues records in a buffer that is also the engine's play buffer, sends reroute commands, and
// reads the records back to see which words were rewritten.
class RerouteTest : public EngineSlotsTest {
protected:
    RerouteTest() : m_hBuffer(AllocCircularBuffer16(40)) { State().hPlayBuffer = m_hBuffer; }
    ~RerouteTest() override { FreeCircularBuffer16(m_hBuffer); }

    void Put(DWORD dwMessage, DWORD dwBackMessage)
    {
        const EngineEventRecord record{0, dwMessage, dwBackMessage, nullptr, nullptr};
        PutEvent16(m_hBuffer, &record);
    }
    std::vector<std::pair<DWORD, DWORD>> TakeAll()
    {
        std::vector<std::pair<DWORD, DWORD>> words;
        EngineEventRecord record{};
        // Reads until GetEvent16 gives no further record, so the buffer is drained afterwards.
        while (GetEvent16(m_hBuffer, &record) == 1)
            words.emplace_back(record.message, record.backMessage);
        return words;
    }

    HCIRCBUF16 m_hBuffer;
};

TEST_F(RerouteTest, RewritesTheShortMessagesOfOneSlotAndChannel)
{
    Put(0x01403C92, 0x01003C82);   // slot 1, channel 2: moves
    Put(0x01403C93, 0x01003C82);   // another channel: stays, backward too
    Put(0x02403C92, 0x02003C82);   // another slot: stays
    Put(0x81002002, 0x81002002);   // a command, whatever its bits: stays
    Put(0x010000B2, 0x82000000);   // a command as backward word: stays
    Put(0x01403C92, 0x01003C82);
    // Slot 1, channel 2 moves to slot 4, channel 7: 0x01403C92 becomes 0x04403C97, with key and
    // velocity kept. The forward word decides for its record: in the second one the backward word
    // fits, but the forward one is on channel 3, so both stay. The fifth record changes only its
    // forward word, its backward one being a command.
    const DWORD dwReroute = MakeAddressCommand(ENGINE_REROUTE, MakeChannelAddress(1, 2), MakeChannelAddress(4, 7));
    MidiMessage16(dwReroute, 0);
    const std::vector<std::pair<DWORD, DWORD>> expected = {
        {0x04403C97, 0x04003C87}, {0x01403C93, 0x01003C82}, {0x02403C92, 0x02003C82},
        {0x81002002, 0x81002002}, {0x040000B7, 0x82000000}, {0x04403C97, 0x04003C87},
    };
    EXPECT_EQ(TakeAll(), expected);
}

TEST_F(RerouteTest, RewritesRecordsPutBackwardAndIgnoresSlotsPast31)
{
    // Turning the buffer first makes the records go in backward, so the rewrite has to find them
    // in that direction too.
    CBufSetDir16(m_hBuffer, -1);
    Put(0x01403C92, 0x01003C82);
    Put(0x01403C92, 0x01003C82);
    // Target slot 40 is refused. Had it been applied, the records would have left slot 1 and the
    // next command would match nothing.
    MidiMessage16(MakeAddressCommand(ENGINE_REROUTE, MakeChannelAddress(1, 2), MakeChannelAddress(40, 7)), 0);
    MidiMessage16(MakeAddressCommand(ENGINE_REROUTE, MakeChannelAddress(1, 2), MakeChannelAddress(3, 0)), 0);
    const std::vector<std::pair<DWORD, DWORD>> expected = {{0x03403C90, 0x03003C80}, {0x03403C90, 0x03003C80}};
    EXPECT_EQ(TakeAll(), expected);
}

TEST_F(RerouteTest, WithoutAPlayBufferNothingHappens)
{
    Put(0x01403C92, 0x01003C82);
    // Only the engine forgets the buffer; m_hBuffer still holds the record, which TakeAll reads
    // back unchanged.
    State().hPlayBuffer = 0;
    MidiMessage16(MakeAddressCommand(ENGINE_REROUTE, MakeChannelAddress(1, 2), MakeChannelAddress(3, 0)), 0);
    EXPECT_EQ(TakeAll(), (std::vector<std::pair<DWORD, DWORD>>{{0x01403C92, 0x01003C82}}));
}

} // namespace

} // namespace tv::playback_test
