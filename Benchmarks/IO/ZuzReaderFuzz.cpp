// Reads damaged variants of the ZUZ fixture files for as long as the
// benchmark runs: flipped, cut, inserted and repeated bytes. A clean run,
// in a build with the address sanitizer, means that no damaged file makes
// the reader crash, hang, leak or read outside its buffer. The variants
// come from a fixed seed, so a failure is repeatable.

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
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

// One to four random changes of the bytes.
void Damage(Bytes& bytes, std::mt19937& random)
{
    const int nChanges = std::uniform_int_distribution<int>(1, 4)(random);
    for (int i = 0; i < nChanges && !bytes.empty(); ++i) {
        std::uniform_int_distribution<size_t> at(0, bytes.size() - 1);
        switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0:
            bytes[at(random)] ^= static_cast<BYTE>(1u << std::uniform_int_distribution<int>(0, 7)(random));
            break;
        case 1:
            bytes.resize(at(random));
            break;
        case 2: {
            const size_t nAt = at(random);
            const int nCount = std::uniform_int_distribution<int>(1, 16)(random);
            for (int k = 0; k < nCount; ++k)
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(nAt),
                             static_cast<BYTE>(std::uniform_int_distribution<int>(0, 255)(random)));
            break;
        }
        default: {
            const size_t nFrom = at(random);
            const size_t nLength = std::min<size_t>(bytes.size() - nFrom, 64);
            const Bytes repeated(bytes.begin() + static_cast<std::ptrdiff_t>(nFrom),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(nFrom + nLength));
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at(random)), repeated.begin(), repeated.end());
            break;
        }
        }
    }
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
        Damage(bytes, random);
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
