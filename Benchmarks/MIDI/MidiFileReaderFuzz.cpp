// Reads damaged variants of the Standard MIDI File fixtures, and of the
// files the writer makes of them, for as long as the benchmark runs:
// flipped, cut, inserted and repeated bytes. Each variant that reads is
// written in formats 0 and 1 and read again. A clean run, in a build with
// the address sanitizer, means that no damaged file makes the reader crash,
// hang, leak or read outside its buffer. The variants come from a fixed
// seed, so a failure is repeatable.

#include "IO/ZuzDamage.h"
#include "MIDI/MidiTestModel.h"
#include "MIDI/MidiFileReader.h"
#include "MIDI/MidiFileWriter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <random>
#include <vector>

namespace tv {
namespace {

using Bytes = std::vector<BYTE>;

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
    for (auto _ : state) {
        Bytes bytes = fixtures[std::uniform_int_distribution<size_t>(0, fixtures.size() - 1)(random)];
        DamageZuzBytes(bytes, random);
        auto pDoc = ReadMidiBytes(bytes);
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
}
BENCHMARK(BM_ReadDamagedMidiFiles);

} // namespace
} // namespace tv

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
