/*
 * Loads small test instrument libraries into the plug-in host and checks what the host says to
 * them and what it answers. A test writes the selection string, then builds a CVstHost and calls
 * Init to load and start the plug-in. The evidence is the log the library keeps of the calls it
 * got, the host's messages captured from stderr, and the answers of the static callbacks. A logged
 * dispatch line holds opcode, index, value and float argument, in that order.
 */
#include "VstTestSupport.h"

#include "MIDI/NativeSounds/VstHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

using playback_test::NullWaveOutput;
using playback_test::SelectedPlugins;
using playback_test::TestInstrument;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// One entry of the selection: name, library path and flags between bars. Entries are joined with
// semicolons, and flag 1 marks the selected one.
std::string Record(const TestInstrument& instrument, int nFlags = 1)
{
    return "Test|" + instrument.path.ToStdString() + "|" + std::to_string(nFlags);
}

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The test bodies build their hosts as locals, which are destroyed before these members, so the
// wave output and the selection outlive the host.
class VstHostTest : public ::testing::Test {
protected:
    NullWaveOutput output;
    SelectedPlugins selected;
};

TEST_F(VstHostTest, OnlyTheFirstSelectedPluginLoadsAndEveryFurtherEntryIsReported)
{
    TestInstrument synth(TV_VST_SYNTH), other(TV_VST_ONE_OUTPUT);
    // The entry flagged as selected comes first whatever its place.
    selected.Set(Record(other, 0) + ";" + Record(synth, 1) + ";" + Record(other, 0));
    CVstHost host;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(host.Init());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(log, "Only one plugin is available at the same time"), 2);
    ASSERT_EQ(host.GetPluginCount(), 1);
    EXPECT_FALSE(synth.Lines("dispatch 0 ").empty());
    EXPECT_TRUE(other.Lines().empty());
    EXPECT_EQ(host.GetPlugin(1), nullptr);
    EXPECT_TRUE(host.Close());
    EXPECT_EQ(host.GetPluginCount(), 0);
}

TEST_F(VstHostTest, ALibraryLoadsThroughEitherEntryPointAndOneWithNeitherIsSkipped)
{
    const struct {
        const char* lpszPath;
        int nLoaded;
    } cases[] = {{TV_VST_SYNTH, 1}, {TV_VST_MAIN_ONLY, 1}, {TV_VST_NO_ENTRY, 0}, {"/nonexistent/plugin.so", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpszPath);
        selected.Set(std::string("Test|") + c.lpszPath + "|1");
        CVstHost host;
        testing::internal::CaptureStderr();
        // A library that cannot be loaded is no failure of Init: it is left out with a message and
        // the host starts without it.
        EXPECT_TRUE(host.Init());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(host.GetPluginCount(), c.nLoaded);
        EXPECT_EQ(Count(log, std::string("Plugin ") + c.lpszPath + " was not loaded"), 1 - c.nLoaded);
    }
}

TEST_F(VstHostTest, APluginIsStartedAndStoppedInTheHostsSequence)
{
    TestInstrument synth(TV_VST_SYNTH);
    selected.Set(Record(synth));
    CVstHost host;
    ASSERT_TRUE(host.Init());
    // The order matters: opcode 11 comes twice, with 11025 and then 4410, and opcode 12 goes to 0
    // before the second value and back to 1 after it. 4410 is also the host's answer to callback
    // opcode 17.
    EXPECT_THAT(synth.Lines("dispatch"),
                ElementsAre("dispatch 0 0 0 0", "dispatch 10 0 0 44100", "dispatch 11 0 11025 0", "dispatch 12 0 1 0",
                            "dispatch 12 0 0 0", "dispatch 11 0 4410 0", "dispatch 12 0 1 0"));
    synth.Clear();
    EXPECT_TRUE(host.Close());
    EXPECT_THAT(synth.Lines("dispatch"), ElementsAre("dispatch 12 0 0 0", "dispatch 1 0 0 0"));
}

TEST_F(VstHostTest, AnEmptySelectionGivesAHostWithoutPlugins)
{
    CVstHost host;
    EXPECT_TRUE(host.Init());
    EXPECT_EQ(host.GetPluginCount(), 0);
    EXPECT_TRUE(host.Close());
}

TEST_F(VstHostTest, HostCallsAreAnsweredAsTabled)
{
    const struct {
        int32_t nOpcode;
        intptr_t nAnswer;
    } cases[] = {{1, 2400}, {2, 0},  {3, 1},  {5, 1},         {6, 1},  {8, 1},  {10, 0}, {14, 1}, {15, 0},
                 {16, 44100}, {17, 4410}, {23, 0}, {34, 11060113}, {35, 0}, {38, 1}, {39, 0}, {45, 0}, {49, 0},
                 {99, 1}};
    // The static callback needs a living host; without one, opcode 1 gives 0 instead of 2400.
    CVstHost host;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nOpcode);
        EXPECT_EQ(CVstHost::HostCallback(nullptr, c.nOpcode, 0, 0, nullptr, 0.0f), c.nAnswer);
    }
    char text[64] = {};
    EXPECT_EQ(CVstHost::HostCallback(nullptr, 32, 0, 0, text, 0.0f), 1);
    EXPECT_STREQ(text, "Halvorn Corporation");
    EXPECT_EQ(CVstHost::HostCallback(nullptr, 33, 0, 0, text, 0.0f), 1);
    EXPECT_STREQ(text, "Tonvia 64");

    // Opcode 7 answers with a pointer cast to an integer. The ASSERT below proves it is the
    // engine's own record before fields are read through it.
    const auto* pTime = reinterpret_cast<const VstTimeInfo*>(CVstHost::HostCallback(nullptr, 7, 0, 0, nullptr, 0.0f));
    ASSERT_EQ(pTime, host.GetEngine().GetTimeInfo());
    EXPECT_EQ(pTime->dSampleRate, 44100.0);
    EXPECT_EQ(pTime->dTempo, 120.0);
    EXPECT_EQ(pTime->nTimeSigNumerator, 4);
    EXPECT_EQ(pTime->nSmpteFrameRate, 1);

    const struct {
        const char* lpszCapability;
        intptr_t nAnswer;
    } capabilities[] = {{"sendVstEvents", 1},   {"sendVstMidiEvent", 1}, {"sendVstTimeInfo", 1},
                        {"receiveVstEvents", 0}, {"sizeWindow", 1},       {"openFileSelector", 1},
                        {"closeFileSelector", 1}, {"editFile", 0},        {"offline", 0},
                        {"SendVstEvents", 0},    {"sendVstEvents ", 0},   {"unknown", 0}};
    // Names must match exactly: a capital first letter or a trailing space turns the 1 for
    // sendVstEvents into 0.
    for (const auto& c : capabilities) {
        SCOPED_TRACE(c.lpszCapability);
        EXPECT_EQ(CVstHost::HostCallback(nullptr, 37, 0, 0, const_cast<char*>(c.lpszCapability), 0.0f), c.nAnswer);
    }

    // The probe callback agrees on opcode 1 but gives 0 to opcode 16, where the full callback
    // gives 44100, although a host is alive.
    EXPECT_EQ(CVstHost::ProbeCallback(nullptr, 1, 0, 0, nullptr, 0.0f), 2400);
    EXPECT_EQ(CVstHost::ProbeCallback(nullptr, 16, 0, 0, nullptr, 0.0f), 0);
}

TEST_F(VstHostTest, WithoutAHostEveryCallAnswersZero)
{
    EXPECT_EQ(CVstHost::GetHost(), nullptr);
    EXPECT_EQ(CVstHost::HostCallback(nullptr, 1, 0, 0, nullptr, 0.0f), 0);
}

// Init can fail at two stages: on the library's record, and later on the wave output, when the
// plug-in is already started. Either way the plug-in count must end at 0.
TEST_F(VstHostTest, AFailedStartReportsItAndLeavesNothingLoaded)
{
    TestInstrument badMagic(TV_VST_BAD_MAGIC);
    {
        selected.Set(Record(badMagic));
        CVstHost host;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(host.Init());
        EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("1st plugin is not a valid plugin"));
        EXPECT_EQ(host.GetPluginCount(), 0);
    }
    // No wave output: the plug-in was started, and is stopped and unloaded.
    TestInstrument synth(TV_VST_SYNTH);
    selected.Set(Record(synth));
    waveOutSetPcmName("tonvia-no-such-pcm");
    CVstHost host;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(host.Init());
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("Engine initialization failed"));
    EXPECT_EQ(host.GetPluginCount(), 0);
    const std::vector<std::string> lines = synth.Lines("dispatch");
    // Guards the end() - 2 below. Earlier lines belong to the start; the last two match what Close
    // sends.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_THAT(std::vector<std::string>(lines.end() - 2, lines.end()),
                ElementsAre("dispatch 12 0 0 0", "dispatch 1 0 0 0"));
}

TEST_F(VstHostTest, BuffersFollowTheEffectsInputsOutputsAndEditor)
{
    const struct {
        const char* lpszPath;
        int nInputs;
        int nOutputSlots;
        bool bShared;
        bool bEditor;
    } cases[] = {{TV_VST_SYNTH, 0, 2, false, false},
                 {TV_VST_ONE_OUTPUT, 0, 2, true, false},
                 {TV_VST_FOUR_INPUTS, 4, 2, false, false},
                 {TV_VST_EDITOR, 0, 2, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpszPath);
        selected.Set(std::string("Test|") + c.lpszPath + "|1");
        CVstHost host;
        ASSERT_TRUE(host.Init());
        CVstPluginState* pState = host.GetPlugin(0);
        ASSERT_NE(pState, nullptr);
        EXPECT_EQ(pState->buffers.nInputs, c.nInputs);
        EXPECT_EQ(pState->buffers.nOutputSlots, c.nOutputSlots);
        ASSERT_EQ(pState->buffers.outputs.size(), 2u);
        EXPECT_NE(pState->buffers.outputs[0], nullptr);
        // Two output slots exist even for a plug-in with one output; both then point to the same
        // block, so either channel reads the same samples.
        EXPECT_EQ(pState->buffers.outputs[0] == pState->buffers.outputs[1], c.bShared);
        EXPECT_EQ(pState->pEditorLink != nullptr, c.bEditor);
        // Unloading frees a shared block once (the sanitizer builds check).
        EXPECT_TRUE(host.Close());
    }
}

// A parameter change from the plug-in makes the host ask for the parameter's name. A match ties
// the bypass to that index, and the value then switches it: 1.0 on, 0.5 off.
TEST_F(VstHostTest, ABypassParameterIsFoundByItsNameInAnyCase)
{
    TestInstrument named(TV_VST_BYPASS_PARAM), longer(TV_VST_BYPASSED_PARAM), cando(TV_VST_CANDO_BYPASS);
    {
        selected.Set(Record(named));
        CVstHost host;
        ASSERT_TRUE(host.Init());
        EXPECT_EQ(named.Automate(3, 1.0f), 1);
        EXPECT_TRUE(host.GetPlugin(0)->bBypass);
        EXPECT_EQ(host.GetPlugin(0)->nBypassParam, 3);
        named.Automate(3, 0.5f);
        EXPECT_FALSE(host.GetPlugin(0)->bBypass);
        // Another parameter changes nothing.
        named.Automate(2, 1.0f);
        // The library gives every parameter the same name, so index 2 would match too; the bypass
        // stays with index 3, found first.
        EXPECT_FALSE(host.GetPlugin(0)->bBypass);
    }
    {
        selected.Set(Record(longer));
        CVstHost host;
        ASSERT_TRUE(host.Init());
        longer.Automate(0, 1.0f);
        EXPECT_FALSE(host.GetPlugin(0)->bBypass);
        EXPECT_EQ(host.GetPlugin(0)->nBypassParam, -1);
    }
    {
        // A plug-in that bypasses itself is told so.
        selected.Set(Record(cando));
        CVstHost host;
        ASSERT_TRUE(host.Init());
        cando.Clear();
        cando.Automate(1, 1.0f);
        EXPECT_FALSE(host.GetPlugin(0)->bBypass);
        // The name is asked (8), then effCanDo (51) with "bypass", and after a yes opcode 44
        // passes on the value 1. The host's own flag stays false.
        EXPECT_THAT(cando.Lines("dispatch"), ElementsAre("dispatch 8 1 0 0", "dispatch 51 0 0 0", "dispatch 44 0 1 0"));
    }
}

TEST_F(VstHostTest, APluginCallingTheHostFromItsEntryPointOrFromInsideAnAnswerIsAnswered)
{
    TestInstrument calls(TV_VST_CALLS_HOST);
    selected.Set(Record(calls));
    CVstHost host;
    ASSERT_TRUE(host.Init());
    // Inside the entry point the effect record is not filled in yet, so the library passes a null
    // effect and must still get an answer.
    EXPECT_THAT(calls.Lines("host in entry"), ElementsAre("host in entry 2400"));
    // The parameter name is asked while the host answers the change.
    EXPECT_EQ(calls.Automate(0, 1.0f), 1);
    // The calls nest: Automate enters the host, the host asks for the name, and the library calls
    // the host again before returning. A lock held across the name query that one thread cannot
    // take twice would hang here.
    EXPECT_THAT(calls.Lines("host in param name"), ElementsAre("host in param name 2400"));
    EXPECT_EQ(host.GetPlugin(0)->nBypassParam, 0);
}

} // namespace
} // namespace tv
