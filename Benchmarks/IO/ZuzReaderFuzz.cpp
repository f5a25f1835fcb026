// Reads damaged variants of the ZUZ fixture files for as long as the
// benchmark runs: flipped, cut, inserted and repeated bytes. A clean run,
// in a build with the address sanitizer, means that no damaged file makes
// the reader crash, hang, leak or read outside its buffer. The variants
// come from a fixed seed, so a failure is repeatable.

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzDamage.h"
#include "IO/ZuzWriter.h"
#include "Score/Score.h"
#include "Score/ScoreObjectFactory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include <random>
#include <vector>

namespace tv {
namespace {

using Bytes = std::vector<BYTE>;

std::vector<Bytes> LoadFixtures()
{
    std::vector<Bytes> fixtures;
    const QDir dir(QStringLiteral(TV_TEST_DATA "/zuz"));
    for (const QString& strName : dir.entryList({"*.zuz"}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(strName));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray data = file.readAll();
            fixtures.emplace_back(data.begin(), data.end());
        }
    }
    return fixtures;
}

// Reads a document as opening a file does, without the progress dialog
// and its messages; the result does not matter, only that reading ends
// cleanly and frees what it does not keep.
void ReadDocument(const Bytes& bytes)
{
    CZuzWriter buffer("");
    for (const BYTE byte : bytes)
        buffer.WriteValue(&byte, 1);
    CZuzReader reader(buffer, nullptr);
    if (!reader.ReadHeader() || reader.GetVersion() > ZUZ_CURRENT_VERSION || reader.GetVersion() < 512)
        return;
    CScore score;
    score.ReadZuz(nullptr, reader);
}

void BM_ReadDamagedZuz(benchmark::State& state)
{
    static const std::vector<Bytes> fixtures = LoadFixtures();
    if (fixtures.empty()) {
        state.SkipWithError("no fixtures under " TV_TEST_DATA "/zuz");
        return;
    }
    std::mt19937 random(20261213);
    for (auto _ : state) {
        Bytes bytes = fixtures[std::uniform_int_distribution<size_t>(0, fixtures.size() - 1)(random)];
        DamageZuzBytes(bytes, random);
        ReadDocument(bytes);
    }
}
BENCHMARK(BM_ReadDamagedZuz);

} // namespace
} // namespace tv

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    tv::RegisterScoreObjectCreators(tv::CScoreObjectFactory::Global());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
