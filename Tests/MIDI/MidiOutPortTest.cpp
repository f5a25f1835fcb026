/*
 * Checks how output ports are built from the device list, what a port holds when its device can't
 * be queried, and how volume levels reach the engine, with a recorder collecting the messages.
 */
#include "MIDI/MidiOutPort.h"
#include "MidiEngineRecorder.h"
#include "Playback/CaptureMidiDevices.h"

#include <gtest/gtest.h>

namespace tv::midi_test {
namespace {

using playback_test::CaptureMidiDevices;

TEST(MidiOutPortTest, PortsAreBuiltMapperFirstFromTheEnginesDevices)
{
    CaptureMidiDevices devices(2);
    std::vector<CMidiOutPort> ports;
    BuildMidiOutPorts(ports);
    ASSERT_EQ(ports.size(), 1 + MidiOutGetNumDevs());
    const CMidiOutPort& mapper = ports[0];
    EXPECT_EQ(mapper.GetName(), "MIDI Mapper");
    EXPECT_EQ(mapper.GetSlot(), 0);
    EXPECT_EQ(mapper.GetSlotBit(), 1u);
    EXPECT_EQ(mapper.GetCaps().wTechnology, 0);
    EXPECT_EQ(ports[2].GetName(), "Capture 1");
    EXPECT_EQ(ports[2].GetCaps().wTechnology, 7);
    // Device n sits in slot n + 1, as slot 0 is the mapper's: device 1 has slot 2 and bit 1 << 2 =
    // 0x4. Device 31 would need bit 32, which a 32-bit mask lacks, so it gets 0.
    EXPECT_EQ(ports[2].GetSlotBit(), 0x4u);
    EXPECT_TRUE(IsDeviceInMask(1, 0x4));
    EXPECT_EQ(SlotBitOfDevice(31), 0u);
    for (const CMidiOutPort& port : ports) {
        SCOPED_TRACE(static_cast<const char*>(port.GetName()));
        EXPECT_EQ(port.GetVolumeLeft(), 0xFFFF);
        EXPECT_EQ(port.GetVolumeRight(), 0xFFFF);
        ASSERT_EQ(port.GetChannelMaps().size(), 1u);
        EXPECT_EQ(port.GetChannelMaps()[0].nDeviceValue, 0);
        EXPECT_EQ(port.GetChannelMaps()[0].dwValue, 7u);
        EXPECT_EQ(port.GetChannelState(3).program, tagMidiChannelState::PROGRAM_FREE);
        EXPECT_EQ(port.GetChannelState(3).volume, 100);
        EXPECT_EQ(port.GetChannelState(3).pan, 64);
        for (int nChannel = 0; nChannel < CMidiOutPort::CHANNEL_COUNT; ++nChannel)
            EXPECT_EQ(port.IsPercussionChannel(nChannel), nChannel == 9) << nChannel;
    }
}

TEST(MidiOutPortTest, ADeviceWhoseCapabilitiesFailGetsAnEmptyRecord)
{
    CaptureMidiDevices devices(1);
    // Devices count from 0, so an index three past the count names no device and the query fails.
    const CMidiOutPort port(static_cast<int>(MidiOutGetNumDevs()) + 3);
    EXPECT_TRUE(port.GetName().IsEmpty());
    EXPECT_EQ(port.GetCaps().szPname[0], '\0');
    EXPECT_EQ(port.GetCaps().dwSupport, 0u);
    EXPECT_EQ(port.GetChannelMaps().at(0).nDeviceValue, 0);
}

TEST(MidiOutPortTest, LevelsGoToTheSlotWithTheLouderSideAsPercentage)
{
    MidiEngineRecorder engine;
    CMidiOutPort port(2, CString("Soundfont B"));
    port.SetVolumes(0xFFFF, 0);
    port.SendLevels();
    // Device 2 is slot 3, the second byte of each text. Left goes out first, then right, then the
    // louder side: 0xFFFF of 0xFFFF is 100 percent, 0x64.
    EXPECT_EQ(engine.messages, (std::vector<std::string>{"8303FFFF/0", "84030000/0", "85030064/0"}));
}

} // namespace
} // namespace tv::midi_test
