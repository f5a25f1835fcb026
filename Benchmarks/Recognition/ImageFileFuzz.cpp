// Reads damaged variants of BMP and TIFF pages for as long as the benchmark
// runs: flipped, cut, inserted and repeated bytes. A clean run, in a build
// with the address sanitizer, means that no damaged file makes either reader
// crash, hang, leak or read or write outside a buffer. The pages are written
// by the program itself; the variants come from a fixed seed, so a failure
// is repeatable.

#include "IO/ZuzDamage.h"
#include "Recognition/ImageToolkit/ImageFiles.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <random>
#include <vector>

namespace tv {
namespace {

using Bytes = std::vector<BYTE>;

Bytes ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return Bytes(data.begin(), data.end());
}

void WriteBytes(const QString& path, const Bytes& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// A 1-bit and an 8-bit page with a little ink, saved in every TIFF
// compression that takes them and as BMP files.
std::vector<Bytes> MakeFixtures(const QTemporaryDir& dir)
{
    DibImage bilevel = {};
    DibImage grey = {};
    if (CreateImage(&bilevel, 24, 37, IMAGE_BILEVEL) != 0 || CreateImage(&grey, 9, 13, IMAGE_GREY) != 0)
        return {};
    std::memset(bilevel.pBits, 0x5A, size_t(bilevel.nStride) * 24);
    for (int i = 0; i < grey.nStride * 9; ++i)
        grey.pBits[i] = static_cast<BYTE>(i * 7);
    const struct {
        const DibImage* pImage;
        int nType;
    } saves[] = {
        {&bilevel, 40}, {&bilevel, 4}, {&bilevel, 5}, {&bilevel, 32773}, {&bilevel, 1024},
        {&grey, 40}, {&grey, 5}, {&grey, 32773}, {&grey, 1024},
    };
    std::vector<Bytes> fixtures;
    const QString path = dir.filePath("fixture");
    for (const auto& save : saves) {
        const DibImage* pages[] = {save.pImage, save.pImage};
        if (SaveImages(path.toUtf8().constData(), pages, 2, save.nType) == 0)
            fixtures.push_back(ReadBytes(path));
    }
    DestroyImage(&bilevel);
    DestroyImage(&grey);
    return fixtures;
}

void BM_ReadDamagedImageFiles(benchmark::State& state)
{
    static const QTemporaryDir dir;
    static const std::vector<Bytes> fixtures = MakeFixtures(dir);
    if (fixtures.empty()) {
        state.SkipWithError("the fixtures could not be written");
        return;
    }
    const QByteArray path = dir.filePath("damaged").toUtf8();
    std::mt19937 random(20261214);
    for (auto _ : state) {
        Bytes bytes = fixtures[std::uniform_int_distribution<size_t>(0, fixtures.size() - 1)(random)];
        DamageZuzBytes(bytes, random);
        WriteBytes(QString::fromUtf8(path), bytes);
        WORD nStatus = 0;
        FreeShell(LoadImageFile(path.constData(), &nStatus));
        FreeShell(LoadBilevelFile(path.constData(), &nStatus, false));
    }
}
BENCHMARK(BM_ReadDamagedImageFiles);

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
