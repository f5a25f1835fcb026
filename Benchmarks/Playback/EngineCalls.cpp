// The engine's per-record costs, with the engine lock: one put and one take
// of a ring buffer, and one immediate short message to a native device that
// only counts it.

#include "Playback/CaptureMidiDevices.h"

#include <benchmark/benchmark.h>

namespace {

using tv::playback_test::CaptureMidiDevices;

void BM_PutTakePair(benchmark::State& state)
{
    CaptureMidiDevices::ResetEngine();
    const tv::HCIRCBUF16 hBuffer = tv::AllocCircularBuffer16(4096);
    tv::EngineEventRecord record{0, 0x01403C90, 0x01003C80, nullptr, nullptr};
    tv::EngineEventRecord taken{};
    for (auto _ : state) {
        ++record.time;
        tv::PutEvent16(hBuffer, &record);
        benchmark::DoNotOptimize(tv::GetEvent16(hBuffer, &taken));
    }
    tv::FreeCircularBuffer16(hBuffer);
}
BENCHMARK(BM_PutTakePair);

void BM_ImmediateMessage(benchmark::State& state)
{
    CaptureMidiDevices devices(2);
    devices.bCountOnly = true;
    tv::MidiMessage16(0x02403C90, 0);
    for (auto _ : state)
        tv::MidiMessage16(0x02403C90, 0);
    state.counters["sent"] = static_cast<double>(devices.nMessages);
}
BENCHMARK(BM_ImmediateMessage);

} // namespace

// Started as the program starts it, so that every call takes the engine lock.
int main(int argc, char** argv)
{
    if (!tv::InitMidiEngine(nullptr))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
