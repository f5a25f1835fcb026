// The SoundFont synthesizer's two costs: the offline render of audio export,
// in times real time, of a three-minute piece through each of the two
// SoundFonts on this machine; and one short message into a synth, which the
// engine's tick sends under the engine lock.

#include "ThreeMinutePiece.h"

#include "MIDI/NativeSounds/FluidSynthDevice.h"
#include "MIDI/NativeSounds/FluidSynthMidiRenderer.h"
#include "MIDI/NativeSounds/SoundFontLoader.h"
#include "Settings/PropertiesOwner.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using tv::benchmark_piece::WriteThreeMinutePiece;

void BM_OfflineRender(benchmark::State& state, const char* lpszSoundFont)
{
    QTemporaryDir folder;
    const QString strMidi = folder.path() + "/piece.mid";
    if (!WriteThreeMinutePiece(strMidi)) {
        state.SkipWithError("the piece cannot be written");
        return;
    }
    double dRendered = 0;
    double dSpent = 0;
    for (auto _ : state) {
        tv::CFluidSynthMidiRenderer renderer(strMidi.toStdString(), lpszSoundFont);
        const auto start = std::chrono::steady_clock::now();
        if (!renderer.Start((folder.path() + "/piece.raw").toStdString(), "raw")) {
            state.SkipWithError("the renderer does not start");
            return;
        }
        while (renderer.IsPlaying() && renderer.RenderBlock()) {
        }
        renderer.Stop();
        renderer.Finish();
        dSpent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        dRendered += QFileInfo(folder.path() + "/piece.raw").size() / (44100.0 * 4);
    }
    state.counters["x_real_time"] = dSpent > 0 ? dRendered / dSpent : 0;
}
BENCHMARK_CAPTURE(BM_OfflineRender, TimGM6mb, TV_TIMGM6MB_SOUNDFONT)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_OfflineRender, FluidR3_GM, TV_FLUID_R3_SOUNDFONT)->Unit(benchmark::kSecond)->Iterations(2);

// One note-on or note-off into an open device's synth, alternating, on a
// device that plays into /dev/null.
void BM_ShortMessageIntoSynth(benchmark::State& state)
{
    tv::IPropertiesOwner owner;
    owner.CreateInternalSet(false);
    owner.DeclareStringProperty(8364, false, "audio.driver:file;audio.file.name:/dev/null;audio.file.type:raw", false);
    owner.DeclareStringProperty(8363, false, TV_TIMGM6MB_SOUNDFONT, false);
    tv::SetSettings(&owner);
    {
        tv::CFluidSynthDevice device(0, 8364, 8363);
        if (!device.Open() || !tv::CSoundFontLoader::Instance().WaitUntilIdle(60000)) {
            state.SkipWithError("the device does not open");
        } else {
            // Messages come in bursts of 64 that end by silencing the
            // channel, with a pause between bursts in which the audio
            // thread takes them in, as it does between the engine's ticks.
            uint32_t nMessage = 0;
            for (auto _ : state) {
                const uint32_t dwKey = 48 + nMessage / 2 % 24;
                const uint32_t dwNote = (nMessage % 2 == 0 ? 0x00640090 : 0x00000080) | dwKey << 8;
                const uint32_t dwWord = nMessage % 64 == 63 ? 0x000078B0 : dwNote;
                benchmark::DoNotOptimize(device.ShortMsg(dwWord));
                if (++nMessage % 64 == 0) {
                    state.PauseTiming();
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    state.ResumeTiming();
                }
            }
        }
    }
    tv::SetSettings(nullptr);
}
BENCHMARK(BM_ShortMessageIntoSynth)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
