// Reads damaged variants of the Standard MIDI File fixtures, and of the
// files the writer makes of them, for as long as the benchmark runs:
// flipped, cut, inserted and repeated bytes. Each variant that reads is
// written in formats 0 and 1 and read again. A clean run, in a build with
// the address sanitizer, means that no damaged file makes the reader crash,
// hang, leak or read outside its buffer. The variants come from a fixed
// seed, so a failure is repeatable.
//
// It reports the slowest read of a variant (slowest_ms, with that variant's
// size) and, under the address sanitizer, the most heap one read held at
// once (peak_MB) and its largest single allocation (largest_MB); a file
// under 64 KB that makes the reader hold more than 64 MB fails the run.

#include "../HeapWatch.h"
#include "IO/ZuzDamage.h"
#include "MIDI/MidiTestModel.h"
#include "MIDI/MidiFileReader.h"
#include "MIDI/MidiFileWriter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace tv {
namespace {

using Bytes = std::vector<BYTE>;

// Files this small must read within this much heap.
constexpr size_t MIDI_FUZZ_SMALL_FILE = 64 << 10;
constexpr size_t MIDI_FUZZ_SMALL_FILE_HEAP = 64 << 20;

QTemporaryDir& FuzzFolder()
{
    static QTemporaryDir folder;
    return folder;
}

CString FuzzPath(const char* pszName)
{
    return CString(FuzzFolder().filePath(QString::fromUtf8(pszName)).toUtf8().constData());
}

void WriteBytes(const CString& strPath, const Bytes& bytes)
{
    QFile file(strPath.ToQString());
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// Reads the bytes into a fresh document; the document when they read.
std::unique_ptr<midi_test::MidiOnlyDocument> ReadMidiBytes(const Bytes& bytes)
{
    const CString strPath = FuzzPath("variant.mid");
    WriteBytes(strPath, bytes);
    auto pDoc = std::make_unique<midi_test::MidiOnlyDocument>();
    CMidiFileReader reader(strPath);
    if (!reader.Read(pDoc->midi))
        return nullptr;
    return pDoc;
}

Bytes WriteMidi(CMidi& midi, int nFormat)
{
    midi.SetSmfFormat(nFormat);
    CMidiFileWriter writer(midi);
    if (!writer.Save(0, FuzzPath("written.mid")))
        return {};
    const CMidiByteBuffer& buffer = writer.GetBuffer();
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

std::vector<Bytes> LoadFixtures()
{
    std::vector<Bytes> fixtures;
    const QDir dir(QStringLiteral(TV_TEST_DATA "/midi"));
    for (const QString& strName : dir.entryList({"*.mid", "*.midi"}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(strName));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = file.readAll();
        fixtures.emplace_back(data.begin(), data.end());
        // What the writer makes of it, in both formats.
        if (auto pDoc = ReadMidiBytes(fixtures.back())) {
            for (int nFormat : {0, 1})
                fixtures.push_back(WriteMidi(pDoc->midi, nFormat));
        }
    }
    return fixtures;
}

void BM_ReadDamagedMidiFiles(benchmark::State& state)
{
    static const std::vector<Bytes> fixtures = LoadFixtures();
    if (fixtures.empty()) {
        state.SkipWithError("no fixtures under " TV_TEST_DATA "/midi");
        return;
    }
    std::mt19937 random(20261215);
    long long nRead = 0;
    double dSlowest = 0;
    size_t nSlowestBytes = 0;
    size_t nPeak = 0;
    size_t nLargest = 0;
    bool bOverBudget = false;
    for (auto _ : state) {
        Bytes bytes = fixtures[std::uniform_int_distribution<size_t>(0, fixtures.size() - 1)(random)];
        DamageZuzBytes(bytes, random);
        bench::HeapWatch::Reset();
        const auto start = std::chrono::steady_clock::now();
        auto pDoc = ReadMidiBytes(bytes);
        const double dMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (dMs > dSlowest) {
            dSlowest = dMs;
            nSlowestBytes = bytes.size();
        }
        nPeak = std::max(nPeak, bench::HeapWatch::GetPeakHeld());
        nLargest = std::max(nLargest, bench::HeapWatch::GetLargestAllocation());
        bOverBudget = bOverBudget
                      || (bytes.size() < MIDI_FUZZ_SMALL_FILE && bench::HeapWatch::GetPeakHeld() > MIDI_FUZZ_SMALL_FILE_HEAP);
        if (pDoc == nullptr)
            continue;
        ++nRead;
        for (int nFormat : {0, 1}) {
            const Bytes written = WriteMidi(pDoc->midi, nFormat);
            if (!written.empty())
                ReadMidiBytes(written);
        }
    }
    state.counters["read"] = static_cast<double>(nRead);
    state.counters["slowest_ms"] = dSlowest;
    state.counters["slowest_KB"] = static_cast<double>(nSlowestBytes) / 1024.0;
#ifdef TV_HEAP_WATCH
    state.counters["peak_MB"] = static_cast<double>(nPeak) / (1 << 20);
    state.counters["largest_MB"] = static_cast<double>(nLargest) / (1 << 20);
    if (bOverBudget)
        state.SkipWithError("a file under 64 KB made the reader hold more than 64 MB");
#endif
}
BENCHMARK(BM_ReadDamagedMidiFiles);

} // namespace
} // namespace tv

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    tv::bench::HeapWatch::Install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
