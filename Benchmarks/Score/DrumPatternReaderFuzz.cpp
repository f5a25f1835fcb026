// Reads damaged variants of the built-in drum patterns for as long as the
// benchmark runs: flipped, cut, inserted and repeated bytes, written into a
// user "Style" folder of its own and loaded with and without hits. Each
// variant that loads is saved and loaded again, and must come back equal.
// A clean run, in a build with the address sanitizer, means that no
// damaged file makes the reader crash, hang, leak or read outside its
// buffer. The variants come from a fixed seed, so a failure is repeatable.
//
// It reports how many variants loaded, the slowest load (slowest_ms) and,
// under the address sanitizer, the most heap one load held at once
// (peak_MB); a variant that makes the reader hold more than 1 MB fails.

#include "../HeapWatch.h"
#include "IO/ZuzDamage.h"
#include "Score/DrumData.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace tv {
namespace {

using Bytes = std::vector<BYTE>;

// Pattern files are a few kilobytes; a load must stay far below this.
constexpr size_t DRUM_FUZZ_HEAP_LIMIT = 1 << 20;

std::vector<Bytes> LoadDrumFuzzFixtures()
{
    std::vector<Bytes> fixtures;
    const QDir folder(GetDrumPatternFolder(DRUM_FOLDER_BUILT_IN).ToQString());
    for (const QString& strName : folder.entryList({"*.tvd"}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(strName));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = file.readAll();
        fixtures.emplace_back(data.begin(), data.end());
    }
    return fixtures;
}

void WriteDrumFuzzFile(const Bytes& bytes)
{
    QDir().mkpath(GetDrumPatternFolder(DRUM_FOLDER_USER).ToQString());
    QFile file(GetDrumPatternFolder(DRUM_FOLDER_USER).ToQString() + "/Fuzzed.tvd");
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

bool SameDrumHits(const CDrumData& a, const CDrumData& b)
{
    return std::equal(a.GetHits().begin(), a.GetHits().end(), b.GetHits().begin(), b.GetHits().end(),
                      [](const DrumHit& x, const DrumHit& y) {
                          return x.measure == y.measure && x.beat == y.beat && x.offset == y.offset
                                 && x.note == y.note && x.duration == y.duration && x.velocity == y.velocity;
                      });
}

void BM_ReadDamagedDrumPatterns(benchmark::State& state)
{
    static const std::vector<Bytes> fixtures = LoadDrumFuzzFixtures();
    if (fixtures.empty()) {
        state.SkipWithError("no built-in drum patterns");
        return;
    }
    std::mt19937 random(20261217);
    long long nLoaded = 0;
    double dSlowest = 0;
    size_t nPeak = 0;
    bool bRoundTripFailed = false;
    for (auto _ : state) {
        Bytes bytes = fixtures[std::uniform_int_distribution<size_t>(0, fixtures.size() - 1)(random)];
        DamageZuzBytes(bytes, random);
        WriteDrumFuzzFile(bytes);
        CDrumData pattern;
        pattern.SetName("Fuzzed");
        bench::HeapWatch::Reset();
        const auto start = std::chrono::steady_clock::now();
        pattern.Load(false);
        const bool bLoaded = pattern.Load(true);
        dSlowest = std::max(dSlowest,
                            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        nPeak = std::max(nPeak, bench::HeapWatch::GetPeakHeld());
        // Playback walks every measure of what loaded.
        for (DWORD dwBar = 0; dwBar < 4; ++dwBar) {
            pattern.SetMeasureCursor(dwBar);
            while (pattern.NextHit() != nullptr) {
            }
        }
        if (!bLoaded)
            continue;
        ++nLoaded;
        if (!pattern.Save())
            continue;
        CDrumData again;
        again.SetName("Fuzzed");
        bRoundTripFailed = bRoundTripFailed || !again.Load(true) || !SameDrumHits(pattern, again)
                           || again.GetMeasures() != pattern.GetMeasures();
    }
    state.counters["loaded"] = static_cast<double>(nLoaded);
    state.counters["slowest_ms"] = dSlowest;
    if (bRoundTripFailed)
        state.SkipWithError("a loaded pattern did not read back equal after saving");
#ifdef TV_HEAP_WATCH
    state.counters["peak_MB"] = static_cast<double>(nPeak) / (1 << 20);
    if (nPeak > DRUM_FUZZ_HEAP_LIMIT)
        state.SkipWithError("a pattern file made the reader hold more than 1 MB");
#endif
}
BENCHMARK(BM_ReadDamagedDrumPatterns);

} // namespace
} // namespace tv

int main(int argc, char** argv)
{
    // The user "Style" folder lies in a home of the run's own.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    tv::bench::HeapWatch::Install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
