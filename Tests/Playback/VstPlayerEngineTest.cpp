/*
 * Checks how the VST engine places events in blocks, feeds sound through a chain of plug-ins and
 * scales the result. Most tests start a chain without the timer, queue short messages with times
 * in milliseconds and call RenderJob themselves, so a block's start is known. They then read the
 * plug-ins' logs and the engine's output buffers. Other tests let the timer, the sequencer's slot
 * or a wave export drive the engine.
 */
#include "CaptureMidiDevices.h"
#include "VstTestSupport.h"

#include "MIDI/NativeSounds/NativeSoundsPlayer.h"
#include "MIDI/NativeSounds/RecordedPlayback.h"
#include "MIDI/NativeSounds/VstDevice.h"
#include "MIDI/NativeSounds/WaveFileWriter.h"
#include "MIDI/Timer/Timer16.h"
#include "Mac/MacMFC/ProgressInterface.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace tv {
namespace {

using playback_test::NullWaveOutput;
using playback_test::SelectedPlugins;
using playback_test::TestInstrument;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Short messages hold the status in the low byte, then the two data bytes: 0x7F3C90 is 144 60 127,
// note 60 at velocity 127.
constexpr DWORD NOTE_ON = 0x7F3C90;
constexpr DWORD NOTE_OFF = 0x003C80;

class VstPlayerEngineTest : public ::testing::Test {
protected:
    // A chain of the given libraries, started, rendering by hand.
    void StartChain(std::initializer_list<const TestInstrument*> chain)
    {
        // A failed ASSERT leaves this helper, not the test that called it.
        for (const TestInstrument* pInstrument : chain)
            ASSERT_TRUE(host.AddPlugin(CVstPluginImpl::Create(), pInstrument->path));
        ASSERT_TRUE(host.StartPlugins());
        engine().SetRunning(true);
    }
    CVstPlayerEngine& engine() { return host.GetEngine(); }
    void Render(DWORD dwStart, int nFrames = 882)
    {
        // 882 frames are 20 ms at 44100 Hz, so the next block starts at dwStart + 20. With silent
        // input, any sound comes from the plug-ins.
        engine().RenderJob(engine().GetSilentBuffers(), nFrames, 2, dwStart);
    }
    float Peak(int nChannel, int nFrames = 882)
    {
        const float* pOutput = engine().GetOutput(nChannel);
        float fPeak = 0;
        for (int i = 0; i < nFrames; ++i)
            fPeak = std::max(fPeak, std::fabs(pOutput[i]));
        return fPeak;
    }

    NullWaveOutput output;
    SelectedPlugins selected;
    // Declared last so that it is destroyed first, while the wave output and the selection still
    // stand.
    CVstHost host;
};

TEST_F(VstPlayerEngineTest, EventsReachThePluginAtTheirPlaceInTheBlock)
{
    TestInstrument synth(TV_VST_SYNTH);
    StartChain({&synth});
    const DWORD dwStart = 5000;
    ASSERT_TRUE(engine().QueueEvent(NOTE_ON, dwStart));
    ASSERT_TRUE(engine().QueueEvent(NOTE_OFF, dwStart + 10));
    // Queued before the block: on its last frame.
    ASSERT_TRUE(engine().QueueEvent(0x004090B0, dwStart - 5));
    // Past the block.
    ASSERT_TRUE(engine().QueueEvent(0x000040B0, dwStart + 30));
    Render(dwStart);
    // Offset 440 is the note-off 10 ms into the block (10 times 44.1 would be 441). Times outside
    // the block land on its last frame, 881. The size 32 is the whole event record: six 32-bit
    // fields and eight single bytes.
    EXPECT_THAT(synth.Lines("event"), ElementsAre("event 0 144 60 127 size 32", "event 440 128 60 0 size 32",
                                                  "event 881 176 144 64 size 32", "event 881 176 64 0 size 32"));
    EXPECT_THAT(synth.Lines("process"), ElementsAre("process 882 inputs "));
    // Taken once.
    synth.Clear();
    Render(dwStart + 20);
    EXPECT_THAT(synth.Lines("event"), IsEmpty());
    // The block's length is capped at the host's block size.
    Render(dwStart + 40, 6000);
    EXPECT_THAT(synth.Lines("process"), ElementsAre("process 882 inputs ", "process 4410 inputs "));
}

TEST_F(VstPlayerEngineTest, TheQueueHoldsAThousandEvents)
{
    StartChain({});
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(engine().QueueEvent(NOTE_ON, static_cast<DWORD>(i))) << i;
    EXPECT_FALSE(engine().QueueEvent(NOTE_ON, 1000));
    // Rendering takes events out even with no plug-in in the chain, so the queue accepts again.
    Render(0);
    EXPECT_TRUE(engine().QueueEvent(NOTE_ON, 1000));
}

TEST_F(VstPlayerEngineTest, APluginSoundsOnBothChannelsAtTheChainsGain)
{
    const struct {
        const char* lpszPath;
    } cases[] = {{TV_VST_SYNTH}, {TV_VST_ONE_OUTPUT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpszPath);
        CVstHost single;
        TestInstrument instrument(c.lpszPath);
        ASSERT_TRUE(single.AddPlugin(CVstPluginImpl::Create(), instrument.path));
        ASSERT_TRUE(single.StartPlugins());
        CVstPlayerEngine& engine = single.GetEngine();
        engine.SetRunning(true);
        engine.QueueEvent(NOTE_ON, 0);
        engine.RenderJob(engine.GetSilentBuffers(), 882, 2, 0);
        engine.RenderJob(engine.GetSilentBuffers(), 882, 2, 20);
        for (int nChannel = 0; nChannel < 2; ++nChannel) {
            const float* pOutput = engine.GetOutput(nChannel);
            // The synth plays at level 0.5, and a single plug-in is not scaled down. Note 60 is
            // about 262 Hz, so 20 ms hold some five periods and the maximum is reached.
            EXPECT_NEAR(*std::max_element(pOutput, pOutput + 882), 0.5f, 0.01f) << nChannel;
        }
    }
}

TEST_F(VstPlayerEngineTest, ABypassedPluginIsSkippedAndTheNextTakesThePreviousOutputs)
{
    TestInstrument synth(TV_VST_SYNTH), silent(TV_VST_BYPASS_PARAM), through(TV_VST_FOUR_INPUTS);
    StartChain({&synth, &silent, &through});
    engine().QueueEvent(NOTE_ON, 0);
    Render(0);
    Render(20);
    // Through the silent plug-in nothing comes out.
    EXPECT_THAT(through.Lines("process"), ElementsAre("process 882 inputs 0000", "process 882 inputs 0000"));
    EXPECT_EQ(Peak(0), 0.0f);

    // This parameter's name counts as bypass, so the host marks the plug-in and the engine stops
    // calling it.
    silent.Automate(0, 1.0f);
    ASSERT_TRUE(host.GetPlugin(1)->bBypass);
    silent.Clear();
    through.Clear();
    Render(40);
    EXPECT_THAT(silent.Lines("process"), IsEmpty());
    // Two inputs carry the synth, the other two are zeroed.
    EXPECT_THAT(through.Lines("process"), ElementsAre("process 882 inputs ss00"));
    // The bypassed plug-in still counts in the gain: 0.5 times the root of 1/3 is about 0.289,
    // where 1/2 would give 0.354.
    EXPECT_NEAR(Peak(0), 0.5f * std::sqrt(1.0f / 3), 0.01f);
    EXPECT_NEAR(Peak(1), 0.5f * std::sqrt(1.0f / 3), 0.01f);
}

TEST_F(VstPlayerEngineTest, APluginWithOneInputGetsTheFirstChannel)
{
    TestInstrument synth(TV_VST_SYNTH), through(TV_VST_ONE_INPUT);
    StartChain({&synth, &through});
    engine().QueueEvent(NOTE_ON, 0);
    Render(0);
    Render(20);
    // Even the first block has sound, since the synth renders ahead of this plug-in within the
    // same block.
    EXPECT_THAT(through.Lines("process"), ElementsAre("process 882 inputs s", "process 882 inputs s"));
}

TEST_F(VstPlayerEngineTest, WithoutPluginsTheEngineRunsAndPlaysSilence)
{
    StartChain({});
    ASSERT_TRUE(engine().StartTimer());
    Sleep(100);
    EXPECT_TRUE(engine().StopTimer());
    EXPECT_EQ(Peak(0), 0.0f);
    EXPECT_EQ(Peak(1), 0.0f);
}

TEST_F(VstPlayerEngineTest, TheTimerRendersBlocksOfTwentyMilliseconds)
{
    TestInstrument synth(TV_VST_SYNTH);
    StartChain({&synth});
    engine().SetRunning(false);
    ASSERT_TRUE(engine().StartTimer());
    Sleep(300);
    engine().StopTimer();
    const std::vector<std::string> blocks = synth.Lines("process");
    // 300 ms hold 15 blocks; the bounds leave room for a slow machine and for one block more.
    EXPECT_GE(blocks.size(), 8u);
    EXPECT_LE(blocks.size(), 16u);
    for (const std::string& block : blocks)
        EXPECT_EQ(block, "process 882 inputs ");
}

// The sequencer's slot 5 is the native VST slot: a note sent there reaches
// the plug-in, after the expression controller that carries its velocity.
TEST_F(VstPlayerEngineTest, ANoteSentToTheEngineSlotOfTheVstDeviceReachesThePlugin)
{
    TestInstrument synth(TV_VST_SYNTH);
    selected.Set("Test|" + synth.path.ToStdString() + "|1");
    playback_test::CaptureMidiDevices::ResetEngine();
    RegisterNativeSoundsProcedures();
    // The top byte 5 picks the slot; the lower three bytes are the note-on.
    MidiMessage16(0x05000000 | NOTE_ON, 0);
    // The plug-in gets the events some time after the call, so this waits up to 100 times 10 ms
    // for both.
    for (int i = 0; i < 100 && synth.Lines("event").size() < 2; ++i)
        Sleep(10);
    EXPECT_THAT(synth.Lines("event"), ElementsAre("event 881 176 11 127 size 32", "event 881 144 60 127 size 32"));
    playback_test::CaptureMidiDevices::ResetEngine();
    EXPECT_EQ(GetNativeSoundsDevice(NATIVE_SOUNDS_VST_SLOT), nullptr);
}

TEST_F(VstPlayerEngineTest, TheDeviceHasNoVolumeSoThatTheEngineScalesVelocities)
{
    CVstDevice device;
    EXPECT_FALSE(device.GetVolume().bSupported);
    EXPECT_FALSE(device.SetVolume(0x80008000));
}

// Plays a note through the device for half a second.
class NotePlayback : public CRecordedPlayback {
public:
    explicit NotePlayback(CVstDevice& device) : m_device(device) { SetRecordedPlayback(this); }
    ~NotePlayback() override
    {
        // Joins the thread before the registration goes and the members are destroyed; a
        // std::thread still joinable at its destruction ends the program.
        Stop(nullptr);
        SetRecordedPlayback(nullptr);
    }
    bool Start(CDocument*) override
    {
        PublishEnds(0, 500);
        // Published before the thread starts, so that the end published there comes last.
        Publish(true, 0);
        m_device.ShortMsg(NOTE_ON);
        m_thread = std::thread([this] {
            Sleep(500);
            m_device.ShortMsg(NOTE_OFF);
            Publish(false, 500);
        });
        return true;
    }
    // Does not cut the note short: it waits until the thread has slept out its half second, sent
    // the note-off and published the end.
    void Stop(CDocument*) override
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    CVstDevice& m_device;
    std::thread m_thread;
};

TEST_F(VstPlayerEngineTest, AWaveExportThroughTheDeviceRecordsWhatThePluginPlays)
{
    TestInstrument synth(TV_VST_SYNTH);
    selected.Set("Test|" + synth.path.ToStdString() + "|1");
    QTemporaryDir folder;
    const QString strPath = folder.path() + "/played.wav";
    CVstDevice device;
    ASSERT_TRUE(device.Open());
    device.StartFileExport(CString(strPath));
    CAudioFileWriter* pWriter = device.GetFileWriter();
    ASSERT_NE(pWriter, nullptr);
    {
        // The inner block ends the playback, which holds a reference to the device, before the
        // export is stopped and the device closed. The test never calls Start; the playback is
        // reached through its registration.
        NotePlayback playback(device);
        CProgressInterface progress{CProgressInterface::Task()};
        ASSERT_TRUE(pWriter->Prepare(nullptr));
        pWriter->Run(&progress);
        pWriter->Finish(nullptr);
    }
    device.StopFileExport();
    EXPECT_EQ(device.GetFileWriter(), nullptr);
    EXPECT_TRUE(device.Close());

    QProcess sox;
    sox.start(TV_SOX, {strPath, "-n", "stat"});
    ASSERT_TRUE(sox.waitForFinished(30000));
    // Stays negative when sox prints no such line, so the check below then fails.
    double dRms = -1;
    for (const QString& line : QString::fromUtf8(sox.readAllStandardError()).split('\n')) {
        if (line.startsWith("RMS     amplitude"))
            dRms = line.section(':', 1).trimmed().toDouble();
    }
    // A steady sine at 0.5 has an RMS of about 0.354; the lower bound allows for silence around
    // the note.
    EXPECT_GT(dRms, 0.1);
}

} // namespace
} // namespace tv

namespace tv {
namespace {

// An instrument built elsewhere checks the interface's layouts: Debian's
// DPF plug-ins, when installed.
TEST(VstOutsidePlugin, AnInstalledInstrumentIsASynthAndSounds)
{
    const CString strKars("/usr/lib/vst/Kars-vst.so");
    if (!QFile::exists(QString(strKars)))
        GTEST_SKIP() << "dpf-plugins-vst is not installed";
    NullWaveOutput output;
    CVstHost host;
    ASSERT_TRUE(host.AddPlugin(CVstPluginImpl::Create(), strKars));
    ASSERT_TRUE(host.StartPlugins());
    CVstPluginState* pState = host.GetPlugin(0);
    ASSERT_NE(pState, nullptr);
    intptr_t nCategory = 0;
    // The return value tells whether the call succeeded; the plug-in's own answer comes back in
    // nCategory.
    ASSERT_TRUE(pState->Dispatch(effGetPlugCategory, 0, 0, nullptr, 0.0f, &nCategory));
    EXPECT_EQ(nCategory, VST_PLUG_CATEGORY_SYNTH);
    // Zeroed, so a plug-in that leaves the buffer alone fails the check for a name.
    char name[VST_EFFECT_NAME_BUFFER] = {};
    pState->Dispatch(effGetEffectName, 0, 0, name, 0.0f);
    EXPECT_STRNE(name, "");

    CVstPlayerEngine& engine = host.GetEngine();
    engine.SetRunning(true);
    engine.QueueEvent(NOTE_ON, 0);
    float fPeak = 0;
    // Twenty blocks, starting at 0 to 380 ms. The peak is taken over all of them, as an instrument
    // may need time to swell.
    for (DWORD dwStart = 0; dwStart < 400; dwStart += 20) {
        engine.RenderJob(engine.GetSilentBuffers(), 882, 2, dwStart);
        for (int c = 0; c < 2; ++c) {
            const float* pOutput = engine.GetOutput(c);
            for (int i = 0; i < 882; ++i)
                fPeak = std::max(fPeak, std::fabs(pOutput[i]));
        }
    }
    EXPECT_GT(fPeak, 0.01f);
    EXPECT_TRUE(host.Close());
}

} // namespace
} // namespace tv
