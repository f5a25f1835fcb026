// What a SoundFont slot costs the first open of a score: the time from
// asking the application to open a score (by default score_v586.zuz;
// --score=PATH for another) to its view drawn, in a program whose sound
// goes to the MIDI mapper alone, and in one whose slot "Soundfont A" plays
// FluidR3_GM (148 MB) into /dev/null. Each run is a fresh child process of
// this program that starts playback as the program's start-up does, then
// opens the score at once, while the SoundFont still loads; each kind
// reports the median of its runs (--runs=N, 10 by default). Reported per kind:
//   start_ms  the start-up of playback, which opens the enabled slots;
//   drawn_ms  the open to the view drawn;
//   drawn_cpu_ms  the processor time of all threads over that span, which
//             the waits of a loaded machine do not lengthen;
//   built_ms  the open to the score's MIDI model built, which the open
//             leaves until the view has been drawn;
//   ready_ms  the open to the end of the SoundFont loads (with the slot).
// At the end a line gives the difference of the two drawn_ms.

#include "../ApplicationRun.h"
#include "../RunMedians.h"
#include "App/AppTestSupport.h"
#include "MIDI/MidiPlayback.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "MIDI/NativeSounds/SoundFontLoader.h"
#include "Mac/MacMFC/View.h"
#include "Score/Pagging/MusicFont.h"
#include "Tonvia4Doc.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tv {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* OPEN_CHILD_SWITCH = "--open-to-drawn-child";

std::string g_score = TV_TEST_DATA "/zuz/score_v586.zuz";
int g_nRuns = 10;
std::map<bool, double> g_drawnMs;

// The times of one child run, in milliseconds.
struct OpenRow {
    double dStart = 0, dDrawn = 0, dBuilt = 0, dReady = 0, dDrawnCpu = 0;
};

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double ProcessCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One start and first open in this process: prints the start, drawn, built
// and ready times, the drawn span's processor time and whether slot A has a
// device.
int RunOpenChild(bool bSoundFont)
{
    CTonvia4App& app = apptest::PreparedApp();
    CMainFrame& frame = apptest::MainWindow();
    if (bSoundFont) {
        app.SetString(8364, CString("audio.driver:file;audio.file.type:raw;audio.file.name:/dev/null"));
        app.SetString(8363, CString(TV_FLUID_R3_SOUNDFONT));
    }
    app.WriteProfileString("Midi Devs", "OutDevNames", bSoundFont ? "Soundfont A\n" : "MIDI Mapper\n");
    const Clock::time_point startUp = Clock::now();
    if (!InitMidiPlayback(&frame))
        return 1;
    const double dStart = MsSince(startUp);
    const Clock::time_point start = Clock::now();
    const double dCpuStart = ProcessCpuMs();
    auto* pDocument = dynamic_cast<CTonvia4Doc*>(app.OpenDocumentFile(g_score.c_str()));
    POSITION pos = pDocument != nullptr ? pDocument->GetFirstViewPosition() : nullptr;
    CView* pView = pos != nullptr ? pDocument->GetNextView(pos) : nullptr;
    if (pView == nullptr || pView->m_hWnd->grab().isNull())
        return 1;
    const double dDrawn = MsSince(start);
    const double dDrawnCpu = ProcessCpuMs() - dCpuStart;
    QCoreApplication::processEvents();
    if (pDocument->GetMidi() == nullptr)
        return 1;
    const double dBuilt = MsSince(start);
    CSoundFontLoader::Instance().WaitUntilIdle(120000);
    const double dReady = MsSince(start);
    std::printf("%.1f %.1f %.1f %.1f %.1f %d\n", dStart, dDrawn, dBuilt, dReady, dDrawnCpu,
                GetNativeSoundsDevice(0) != nullptr ? 1 : 0);
    pDocument->OnCloseDocument();
    ExitMidiPlayback();
    ShutdownNativeSoundsDevices();
    return 0;
}

void BM_OpenToDrawn(benchmark::State& state, bool bSoundFont)
{
    // The shell popen starts would be /proc/self/exe in the child.
    const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' "
                                + OPEN_CHILD_SWITCH + " " + (bSoundFont ? "1" : "0") + " '--score=" + g_score
                                + "' 2>/dev/null";
    bench::CRunMedians<OpenRow> runs;
    for (auto _ : state) {
        for (int i = 0; i < g_nRuns; ++i) {
            FILE* pChild = popen(command.c_str(), "r");
            double dChildStart = 0;
            double dChildDrawn = 0;
            double dChildBuilt = 0;
            double dChildReady = 0;
            double dChildDrawnCpu = 0;
            int nSlotOpen = 0;
            const bool bRead = pChild != nullptr
                               && std::fscanf(pChild, "%lf %lf %lf %lf %lf %d", &dChildStart, &dChildDrawn,
                                              &dChildBuilt, &dChildReady, &dChildDrawnCpu, &nSlotOpen)
                                      == 6;
            if (pChild == nullptr || pclose(pChild) != 0 || !bRead || nSlotOpen != (bSoundFont ? 1 : 0)) {
                state.SkipWithError("a run did not open the score as asked");
                return;
            }
            runs.Add(&OpenRow::dStart, dChildStart);
            runs.Add(&OpenRow::dDrawn, dChildDrawn);
            runs.Add(&OpenRow::dBuilt, dChildBuilt);
            runs.Add(&OpenRow::dReady, dChildReady);
            runs.Add(&OpenRow::dDrawnCpu, dChildDrawnCpu);
        }
    }
    OpenRow row;
    runs.WriteTo(row);
    state.counters["start_ms"] = row.dStart;
    state.counters["drawn_ms"] = row.dDrawn;
    state.counters["built_ms"] = row.dBuilt;
    state.counters["ready_ms"] = row.dReady;
    state.counters["drawn_cpu_ms"] = row.dDrawnCpu;
    g_drawnMs[bSoundFont] = row.dDrawn;
}

} // namespace
} // namespace tv

// Start-up as the test program's: per-user locations in a folder of this
// run, the offscreen platform and a preset that opens no modal window.
int main(int argc, char** argv)
{
    std::vector<char*> arguments;
    int nChild = -1;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--score=", 8) == 0)
            tv::g_score = argv[i] + 8;
        else if (std::strncmp(argv[i], "--runs=", 7) == 0)
            tv::g_nRuns = std::max(1, std::atoi(argv[i] + 7));
        else if (std::strcmp(argv[i], tv::OPEN_CHILD_SWITCH) == 0 && i + 1 < argc)
            nChild = std::atoi(argv[++i]);
        else
            arguments.push_back(argv[i]);
    }
    int nArguments = static_cast<int>(arguments.size());
    if (nChild < 0) {
        benchmark::RegisterBenchmark("open_to_drawn/mapper_only", tv::BM_OpenToDrawn, false)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("open_to_drawn/soundfont_slot", tv::BM_OpenToDrawn, true)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::Initialize(&nArguments, arguments.data());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        if (tv::g_drawnMs.size() == 2)
            std::printf("\nopen to drawn: %.1f ms with a SoundFont slot, %.1f ms without: %.1f ms more (limit 50)\n",
                        tv::g_drawnMs[true], tv::g_drawnMs[false], tv::g_drawnMs[true] - tv::g_drawnMs[false]);
        return 0;
    }
    QTemporaryDir home;
    if (!tv::PrepareApplicationRun(home))
        return 2;
    tv::CTonvia4App app(nArguments, arguments.data());
    tv::RegisterMusicFont();
    return tv::RunOpenChild(nChild == 1);
}
