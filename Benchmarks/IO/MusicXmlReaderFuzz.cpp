// Imports damaged variants of the MusicXML fixture files for as long as the
// benchmark runs: flipped, cut, inserted and repeated bytes, cuts at
// element boundaries, repeated elements and numbers made huge. A clean
// run, in a build with the address and undefined-behaviour sanitizers,
// means that no damaged file makes the reader crash, hang, leak or
// overflow. The variants come from a fixed seed, so a failure is
// repeatable.

#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "IO/ZuzDamage.h"
#include "Score/Score.h"
#include "Score/ScoreObjectFactory.h"
#include "Undo/OperationManager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <string>
#include <vector>

namespace tv {
namespace {

using Bytes = std::vector<BYTE>;

std::vector<Bytes> LoadMusicXmlFixtures()
{
    std::vector<Bytes> fixtures;
    const QDir dir(QStringLiteral(TV_TEST_DATA "/musicxml"));
    for (const QString& strName : dir.entryList({"*.xml", "*.musicxml"}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(strName));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray data = file.readAll();
            fixtures.emplace_back(data.begin(), data.end());
        }
    }
    return fixtures;
}

size_t RandomIndex(std::mt19937& random, size_t nCount)
{
    return std::uniform_int_distribution<size_t>(0, nCount - 1)(random);
}

// A start of a tag at or after a random byte, or the end.
size_t RandomTagStart(const Bytes& bytes, std::mt19937& random)
{
    size_t n = RandomIndex(random, bytes.size());
    while (n < bytes.size() && bytes[n] != '<')
        ++n;
    return n;
}

// Damage that keeps the text XML-like, so that it reaches the importer
// more often than flipped bytes do.
void DamageMusicXmlText(Bytes& bytes, std::mt19937& random)
{
    if (bytes.empty())
        return;
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
    case 0: // cut at an element boundary
        bytes.resize(RandomTagStart(bytes, random));
        break;
    case 1: { // an element's text repeated in place
        const size_t nBegin = RandomTagStart(bytes, random);
        const size_t nEnd = std::min(bytes.size(), nBegin + 1 + RandomIndex(random, 400));
        const Bytes copy(bytes.begin() + static_cast<std::ptrdiff_t>(nBegin),
                         bytes.begin() + static_cast<std::ptrdiff_t>(nEnd));
        for (int k = std::uniform_int_distribution<int>(1, 8)(random); k > 0; --k)
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(nBegin), copy.begin(), copy.end());
        break;
    }
    case 2: { // a number made huge, negative or zero
        static const char* const NUMBERS[] = {"99999999999999999999", "-2147483648", "0", "-1", "2147483647", "100"};
        size_t n = RandomIndex(random, bytes.size());
        while (n < bytes.size() && !(bytes[n] >= '0' && bytes[n] <= '9'))
            ++n;
        size_t nEnd = n;
        while (nEnd < bytes.size() && bytes[nEnd] >= '0' && bytes[nEnd] <= '9')
            ++nEnd;
        const std::string number = NUMBERS[RandomIndex(random, std::size(NUMBERS))];
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(n), bytes.begin() + static_cast<std::ptrdiff_t>(nEnd));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(n), number.begin(), number.end());
        break;
    }
    default:
        DamageZuzBytes(bytes, random);
        break;
    }
}

// Imports a file as opening one does, without the progress dialog; the
// result does not matter, only that the import ends cleanly.
void ImportMusicXmlBytes(const Bytes& bytes, const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    file.close();
    CScore score;
    COperationManager manager(nullptr, nullptr, &score.GetObjectIdCounter());
    CMusicXmlImporter importer(&score, nullptr);
    importer.Import(&manager, strPath.toUtf8().constData());
}

void BM_ImportDamagedMusicXml(benchmark::State& state)
{
    static const std::vector<Bytes> fixtures = LoadMusicXmlFixtures();
    if (fixtures.empty()) {
        state.SkipWithError("no fixtures under " TV_TEST_DATA "/musicxml");
        return;
    }
    QTemporaryDir folder;
    const QString strPath = folder.filePath("damaged.xml");
    std::mt19937 random(20261215);
    for (auto _ : state) {
        Bytes bytes = fixtures[RandomIndex(random, fixtures.size())];
        for (int k = std::uniform_int_distribution<int>(1, 3)(random); k > 0; --k)
            DamageMusicXmlText(bytes, random);
        ImportMusicXmlBytes(bytes, strPath);
    }
}
BENCHMARK(BM_ImportDamagedMusicXml);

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
