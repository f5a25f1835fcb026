#include "BlockingSoundFont.h"
#include "CaptureMidiDevices.h"
#include "SoundFontTestSupport.h"

#include "MIDI/NativeSounds/FluidSynthDevice.h"
#include "MIDI/NativeSounds/NativeSoundsPlayer.h"
#include "MIDI/Timer/MidiEngine.h"

#include <QTemporaryDir>
#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <thread>

using namespace tv;
using namespace tv::playback_test;

namespace {

struct DecodedEvent {
    bool bDecodes;
    int nType;
    int nChannel;
    int nKey;
    int nVelocity;
    int nControl;
    int nValue;
    int nProgram;
    int nPitch;
};

// The event's fields after decoding, from an event whose fields all start
// at -1, so that untouched ones show.
DecodedEvent Decode(uint32_t dwWord)
{
    const FluidMidiEventHolder pEvent(new_fluid_midi_event());
    fluid_midi_event_t* p = pEvent.get();
    fluid_midi_event_set_type(p, 0x77);
    fluid_midi_event_set_channel(p, 15);
    fluid_midi_event_set_key(p, 1);
    fluid_midi_event_set_velocity(p, 1);
    fluid_midi_event_set_pitch(p, 1);
    const bool bDecodes = DecodeEngineMessage(dwWord, p);
    // Key and control share the first field, velocity and value the second.
    return {bDecodes,
            fluid_midi_event_get_type(p),
            fluid_midi_event_get_channel(p),
            fluid_midi_event_get_key(p),
            fluid_midi_event_get_velocity(p),
            fluid_midi_event_get_control(p),
            fluid_midi_event_get_value(p),
            fluid_midi_event_get_program(p),
            fluid_midi_event_get_pitch(p)};
}

} // namespace

TEST(FluidSynthDecoder, EngineWordsBecomeFluidSynthEventsByTheirStatus)
{
    const struct {
        uint32_t dwWord;
        bool bDecodes;
        int nType;
        int nChannel;
        int nData1;   // key, control or program, as the type reads it
        int nData2;   // velocity or value; -1 unread
    } CASES[] = {
        {0x7F403C91, true, 0x90, 1, 0x3C, 0x40},   // the port byte is ignored
        {0x00003C80, true, 0x80, 0, 0x3C, 0},
        {0x00203CA5, true, 0xA0, 5, 0x3C, 0x20},
        {0x00640BB2, true, 0xB0, 2, 11, 100},
        {0x000013C9, true, 0xC0, 9, 19, -1},
        {0x00004DDF, true, 0xD0, 15, 77, -1},
        {0x000000F8, true, 0xF8, 8, -1, -1},
        {0x000000FF, true, 0xFF, 15, -1, -1},
        {0x000012F2, false, 0xF0, 2, -1, -1},
        {0x000000F6, false, 0xF0, 6, -1, -1},
        {0x000000FD, false, 0, 13, -1, -1},
        // No message: the event stays as it was.
        {0x00000040, false, 0x77, 15, -1, -1},
        {0x000000F0, false, 0x77, 15, -1, -1},
        {0x000000F4, false, 0x77, 15, -1, -1},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.dwWord);
        const DecodedEvent event = Decode(c.dwWord);
        EXPECT_EQ(event.bDecodes, c.bDecodes);
        EXPECT_EQ(event.nType, c.nType);
        EXPECT_EQ(event.nChannel, c.nChannel);
        if (c.nData1 >= 0) {
            EXPECT_EQ(c.nType == 0xC0 || c.nType == 0xD0 ? event.nProgram : event.nKey, c.nData1);
        }
        if (c.nData2 >= 0) {
            EXPECT_EQ(event.nVelocity, c.nData2);
        }
    }
}

TEST(FluidSynthDecoder, PitchBendJoinsItsTwoDataBytes)
{
    EXPECT_EQ(Decode(0x004000E0).nPitch, 8192);
    EXPECT_EQ(Decode(0x007F7FE3).nPitch, 16383);
    EXPECT_EQ(Decode(0x000001E0).nPitch, 1);
    EXPECT_EQ(Decode(0x004000E3).nChannel, 3);
}

class FluidSynthDeviceTest : public ::testing::Test {
protected:
    SoundFontSettings settings;
    QTemporaryDir folder;
    QString Path(const char* lpszName) const { return folder.path() + "/" + lpszName; }
};

TEST_F(FluidSynthDeviceTest, AnEmptySettingsStringBuildsTheSynthWithTheDefaults)
{
    settings.Set(8364, "");
    settings.Set(8363, SoundFontSettings::SmallSoundFont());
    CFluidSynthDevice device(0, 8364, 8363);
    // Whether a sound server answers the default driver, or another one,
    // depends on the machine; the synth is there either way.
    device.Open();
    ASSERT_NE(device.GetSynth(), nullptr);
    double dGain = 0;
    fluid_settings_getnum(fluid_synth_get_settings(device.GetSynth()), "synth.gain", &dGain);
    EXPECT_NEAR(dGain, 0.2, 1e-6);
    EXPECT_TRUE(device.Close());
    EXPECT_EQ(device.GetSynth(), nullptr);
    EXPECT_FALSE(device.SendToEngine(0x00403C90));
}

TEST_F(FluidSynthDeviceTest, ASoundFontThatCannotLoadIsSkippedAndTheDeviceStillOpensSilent)
{
    settings.PlaySlotAIntoFile(Path("silent.raw"));
    settings.Set(8363, (folder.path() + "/missing.sf2").toStdString());
    {
        CFluidSynthDevice device(0, 8364, 8363);
        ASSERT_TRUE(device.Open());
        ASSERT_TRUE(WaitForSoundFonts());
        EXPECT_FALSE(device.IsLoadingSoundFonts());
        EXPECT_TRUE(device.GetLoadedSoundFonts().empty());
        device.SendToEngine(0x007F4590);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // A synth that sounds nothing may still round its silence to -1 (sox
    // prints that as 3.1e-05); the note would reach a tenth of full scale.
    EXPECT_LT(std::abs(SoxStat(Path("silent.raw"), "Maximum amplitude")), 1e-4);
    EXPECT_LT(std::abs(SoxStat(Path("silent.raw"), "Minimum amplitude")), 1e-4);
}

// FluidSynth's mixer clicked now and then when a driver rendered a synth
// that had had no call yet; twenty fresh devices catch that almost surely.
TEST_F(FluidSynthDeviceTest, AFreshDeviceStartsInSilenceWithoutAClick)
{
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const QString strPath = Path("fresh") + QString::number(i) + ".raw";
        settings.PlaySlotAIntoFile(strPath);
        settings.Set(8363, "");
        {
            CFluidSynthDevice device(0, 8364, 8363);
            ASSERT_TRUE(device.Open());
            EXPECT_FALSE(device.IsLoadingSoundFonts());
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        const RawAudio audio(strPath);
        ASSERT_GT(audio.Seconds(), 0.0);
        EXPECT_LT(audio.Rms(0.0, audio.Seconds()), 2.0);
    }
}

TEST_F(FluidSynthDeviceTest, EachLoadIsRecordedOnceInListOrder)
{
    settings.PlaySlotAIntoFile(Path("loads.raw"));
    const std::string small = SoundFontSettings::SmallSoundFont();
    settings.Set(8363, small + ";" + small + ";/nowhere.sf2");
    CFluidSynthDevice device(0, 8364, 8363);
    ASSERT_TRUE(device.Open());
    ASSERT_TRUE(WaitForSoundFonts());
    // FluidSynth gives every load its own id: two records, in list order.
    const std::vector<CFluidSynthDevice::SoundFont> loaded = device.GetLoadedSoundFonts();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].path, small);
    EXPECT_EQ(loaded[1].path, small);
    EXPECT_NE(loaded[0].nId, loaded[1].nId);
    EXPECT_EQ(fluid_synth_sfcount(device.GetSynth()), 2);
    EXPECT_FALSE(device.GetVolume().bSupported);
    EXPECT_EQ(device.GetVolume().dwVolume, 0xFFFFFFFFu);
    EXPECT_FALSE(device.SetVolume(0));
}

TEST_F(FluidSynthDeviceTest, ADeviceWithoutAnAudioOutputLoadsNothingAndNamesTheDriversItTried)
{
    settings.Set(8364, "audio.driver:no-such-driver");
    settings.Set(8363, SoundFontSettings::SmallSoundFont());
    CFluidSynthDevice device(0, 8364, 8363);
    EXPECT_FALSE(device.Open());
    // The settings and the synth stay; the loader has nothing to do for it.
    ASSERT_NE(device.GetSynth(), nullptr);
    EXPECT_FALSE(device.IsLoadingSoundFonts());
    EXPECT_FALSE(CSoundFontLoader::Instance().IsLoading());
    EXPECT_TRUE(device.GetLoadedSoundFonts().empty());
    EXPECT_EQ(GetMissingAudioOutput(0), "no-such-driver");
    EXPECT_FALSE(device.Reset());
    EXPECT_EQ(GetMissingAudioOutput(0), "no-such-driver");

    // A device that finds its output clears it.
    settings.PlaySlotAIntoFile(Path("found.raw"));
    CFluidSynthDevice found(0, 8364, 8363);
    ASSERT_TRUE(found.Open());
    EXPECT_EQ(GetMissingAudioOutput(0), "");
}

TEST_F(FluidSynthDeviceTest, UnknownSettingsArePassedOverAndKnownOnesApplyByType)
{
    settings.Set(8364, "audio.driver:file;audio.file.name:" + Path("typed.raw").toStdString()
                           + ";audio.file.type:raw;no.such.setting:5;synth.gain:0.5;synth.polyphony:32");
    settings.Set(8363, SoundFontSettings::SmallSoundFont());
    CFluidSynthDevice device(0, 8364, 8363);
    ASSERT_TRUE(device.Open());
    fluid_settings_t* pSettings = fluid_synth_get_settings(device.GetSynth());
    double dGain = 0;
    int nPolyphony = 0;
    fluid_settings_getnum(pSettings, "synth.gain", &dGain);
    fluid_settings_getint(pSettings, "synth.polyphony", &nPolyphony);
    EXPECT_DOUBLE_EQ(dGain, 0.5);
    EXPECT_EQ(nPolyphony, 32);
    EXPECT_EQ(fluid_settings_get_type(pSettings, "no.such.setting"), FLUID_NO_TYPE);
}

// Device 0 through the engine, as playback opens it, with slot A playing
// into a file: a note sent through the engine's immediate send sounds there.
TEST_F(FluidSynthDeviceTest, TheEngineOpensSlotAAndANoteSentThroughItSoundsInTheFile)
{
    ASSERT_TRUE(InitMidiEngine(nullptr));
    CaptureMidiDevices::ResetEngine();
    RegisterNativeSoundsProcedures();
    settings.PlaySlotAIntoFile(Path("engine.raw"));
    // Slot 1 of the engine is device 0.
    EnableSound16(0x2);
    ASSERT_NE(GetNativeSoundsDevice(0), nullptr);
    ASSERT_TRUE(WaitForSoundFonts());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    MidiMessage16(MakeShortMessage(1, 0x90, 69, 110), 0x2);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    MidiMessage16(MakeShortMessage(1, 0x80, 69, 0), 0x2);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    // Closing resets the slot first, which must keep what the file holds.
    DisableSound16();
    EXPECT_EQ(GetNativeSoundsDevice(0), nullptr);
    const RawAudio audio(Path("engine.raw"));
    EXPECT_GT(SoxStat(Path("engine.raw"), "Maximum amplitude"), 0.05);
    // Silent before the note, sounding while it is held. The file driver
    // keeps time by its own timer, so the note is looked for in the file.
    EXPECT_LT(audio.Rms(0.0, 0.05), 5);
    double dLoudest = 0;
    for (double dFrom = 0; dFrom < audio.Seconds(); dFrom += 0.05)
        dLoudest = std::max(dLoudest, audio.Rms(dFrom, dFrom + 0.25));
    EXPECT_GT(dLoudest, 300);
    CaptureMidiDevices::ResetEngine();
}
