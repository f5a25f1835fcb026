// Reads damaged variants of BMP and TIFF pages for as long as the benchmark
// runs: flipped, cut, inserted and repeated bytes. A clean run, in a build
// with the address sanitizer, means that no damaged file makes either reader
// crash, hang, leak or read or write outside a buffer. The seeds are pages
// the program writes itself and the page files of Tests/data/images (pages
// of other tools, damaged and lying ones); each seed is one benchmark, and
// its variants come from a fixed seed, so a failure is repeatable.
//
// Under the address sanitizer each benchmark also reports the largest
// single allocation any of its inputs made (largest_MB), and fails when one
// passes the budget of a TIFF file's pages; other builds cannot see
// allocations and leave the counter out.

#include "../HeapWatch.h"
#include "IO/ZuzDamage.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "Recognition/ImageToolkit/TiffFile.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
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

struct FuzzSeed {
    std::string name;
    Bytes bytes;
};

// A 1-bit and an 8-bit page with a little ink, saved in every TIFF
// compression that takes them and as BMP files.
void AddWrittenSeeds(const QTemporaryDir& dir, std::vector<FuzzSeed>& seeds)
{
    DibImage bilevel = {};
    DibImage grey = {};
    if (CreateImage(&bilevel, 24, 37, IMAGE_BILEVEL) != 0 || CreateImage(&grey, 9, 13, IMAGE_GREY) != 0)
        return;
    std::memset(bilevel.pBits, 0x5A, size_t(bilevel.nStride) * 24);
    for (int i = 0; i < grey.nStride * 9; ++i)
        grey.pBits[i] = static_cast<BYTE>(i * 7);
    const struct {
        const DibImage* pImage;
        const char* name;
        int nType;
    } saves[] = {
        {&bilevel, "written-1bit-none.tif", 40}, {&bilevel, "written-1bit-g4.tif", 4},
        {&bilevel, "written-1bit-lzw.tif", 5},   {&bilevel, "written-1bit-packbits.tif", 32773},
        {&bilevel, "written-1bit.bmp", 1024},    {&grey, "written-grey-none.tif", 40},
        {&grey, "written-grey-lzw.tif", 5},      {&grey, "written-grey-packbits.tif", 32773},
        {&grey, "written-grey.bmp", 1024},
    };
    const QString path = dir.filePath("fixture");
    for (const auto& save : saves) {
        const DibImage* pages[] = {save.pImage, save.pImage};
        if (SaveImages(path.toUtf8().constData(), pages, 2, save.nType) == 0)
            seeds.push_back({save.name, ReadBytes(path)});
    }
    DestroyImage(&bilevel);
    DestroyImage(&grey);
}

void AddFixtureSeeds(std::vector<FuzzSeed>& seeds)
{
    const QDir images(TV_TEST_DATA "/images");
    for (const QString& name : images.entryList({"*.tif", "*.bmp"}, QDir::Files, QDir::Name))
        seeds.push_back({name.toStdString(), ReadBytes(images.filePath(name))});
}

void ReadDamagedVariants(benchmark::State& state, const FuzzSeed& seed, const QString& path)
{
    const QByteArray utf8Path = path.toUtf8();
    std::mt19937 random(20261214);
    size_t nLargest = 0;
    for (auto _ : state) {
        Bytes bytes = seed.bytes;
        DamageZuzBytes(bytes, random);
        WriteBytes(path, bytes);
        bench::HeapWatch::Reset();
        WORD nStatus = 0;
        FreeShell(LoadImageFile(utf8Path.constData(), &nStatus));
        FreeShell(LoadBilevelFile(utf8Path.constData(), &nStatus, false));
        nLargest = std::max(nLargest, bench::HeapWatch::GetLargestAllocation());
    }
#ifdef TV_HEAP_WATCH
    state.counters["largest_MB"] = double(nLargest) / (1 << 20);
    if (nLargest > TIFF_READ_BUDGET)
        state.SkipWithError("an input allocated more than the budget of a file's pages");
#endif
}

} // namespace
} // namespace tv

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    tv::bench::HeapWatch::Install();
    const QTemporaryDir dir;
    std::vector<tv::FuzzSeed> seeds;
    tv::AddWrittenSeeds(dir, seeds);
    tv::AddFixtureSeeds(seeds);
    const QString path = dir.filePath("damaged");
    for (const tv::FuzzSeed& seed : seeds)
        benchmark::RegisterBenchmark(("BM_ReadDamagedImageFiles/" + seed.name).c_str(),
                                     [&seed, &path](benchmark::State& state) {
                                         tv::ReadDamagedVariants(state, seed, path);
                                     });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
