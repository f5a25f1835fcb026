// The VST player engine: the time to render one 20 ms block (882 frames)
// through the test instrument, or through Debian's Kars when installed,
// and the delay from queueing a message to the rendered block that plays
// it, with the engine's timer running on ALSA's "null" PCM.

#include "Playback/VstTestSupport.h"

#include "MIDI/NativeSounds/VstHost.h"

#include <QFile>
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using tv::playback_test::NullWaveOutput;
using tv::playback_test::TestInstrument;

void BM_RenderBlock(benchmark::State& state, const char* lpszPath)
{
    if (!QFile::exists(lpszPath)) {
        state.SkipWithError("plug-in not installed");
        return;
    }
    NullWaveOutput output;
    tv::CVstHost host;
    if (!host.AddPlugin(tv::CVstPluginImpl::Create(), tv::CString(lpszPath)) || !host.StartPlugins()) {
        state.SkipWithError("plug-in did not start");
        return;
    }
    tv::CVstPlayerEngine& engine = host.GetEngine();
    engine.SetRunning(true);
    tv::DWORD dwStart = 0;
    engine.QueueEvent(0x7F3C90, dwStart);
    for (auto _ : state) {
        engine.RenderJob(engine.GetSilentBuffers(), 882, 2, dwStart);
        dwStart += 20;
        // Keep the wave buffers free: "null" returns them at once.
        while (engine.GetWaveDevice().GetBuffersInUse() > 0)
            std::this_thread::yield();
    }
    host.Close();
}
BENCHMARK_CAPTURE(BM_RenderBlock, test_instrument, TV_VST_SYNTH)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderBlock, kars, "/usr/lib/vst/Kars-vst.so")->Unit(benchmark::kMicrosecond);

void BM_SendToBlockDelay(benchmark::State& state)
{
    NullWaveOutput output;
    TestInstrument synth(TV_VST_SYNTH);
    tv::CVstHost host;
    if (!host.AddPlugin(tv::CVstPluginImpl::Create(), synth.path) || !host.StartPlugins() ||
        !host.StartTimer()) {
        state.SkipWithError("engine did not start");
        return;
    }
    tv::CVstPlayerEngine& engine = host.GetEngine();
    for (auto _ : state) {
        synth.Clear();
        const auto start = std::chrono::steady_clock::now();
        engine.QueueEvent(0x7F3C90);
        while (synth.Lines("process").empty() || synth.Lines("event").empty())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    host.Close();
}
BENCHMARK(BM_SendToBlockDelay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

BENCHMARK_MAIN();
