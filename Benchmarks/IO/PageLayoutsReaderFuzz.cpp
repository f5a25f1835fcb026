// Reads damaged variants of the page-layout file for as long as the
// benchmark runs: the built-in library and a library of custom layouts
// with long names, flipped, cut, inserted and repeated. A clean run, in a
// build with the address and undefined-behaviour sanitizers, means that no
// damaged file makes the reader crash, hang, leak or read outside its
// buffer. The variants come from a fixed seed, so a failure is repeatable.

#include "IO/ZuzDamage.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "UI/PageLayoutsFile.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <random>
#include <string>
#include <vector>

namespace tv {
namespace {

using Bytes = std::vector<BYTE>;

Bytes LayoutsBytes(const PageLayoutLibrary& layouts)
{
    CZuzWriter writer("");
    WritePageLayouts(writer, layouts);
    return Bytes(writer.GetBuffer(), writer.GetBuffer() + writer.GetPosition());
}

std::vector<Bytes> LayoutFixtures()
{
    PageLayoutLibrary defaults;
    CreateDefaultPageLayouts(defaults);
    PageLayoutLibrary custom;
    for (int i = 0; i < 12; ++i) {
        tagScorePage page;
        page.name = std::string(static_cast<size_t>(i * 20), 'x') + "é";
        page.paperKind = i % 5;
        page.orientation = i % 3;
        page.pageRole = i % 6;
        page.topAdjust = -i;
        custom.push_back(page);
    }
    return {LayoutsBytes(defaults), LayoutsBytes(custom)};
}

void BM_ReadDamagedPageLayouts(benchmark::State& state)
{
    static const std::vector<Bytes> fixtures = LayoutFixtures();
    std::mt19937 random(20261216);
    size_t nRead = 0;
    for (auto _ : state) {
        Bytes bytes = fixtures[std::uniform_int_distribution<size_t>(0, fixtures.size() - 1)(random)];
        DamageZuzBytes(bytes, random);
        // Exactly the damaged bytes: a read past them leaves the buffer.
        CZuzWriter buffer("");
        for (const BYTE byte : bytes)
            buffer.WriteValue(&byte, 1);
        CZuzReader reader(buffer, nullptr);
        PageLayoutLibrary layouts;
        if (ReadPageLayouts(reader, layouts)) {
            ++nRead;
            for (const tagScorePage& page : layouts)
                benchmark::DoNotOptimize(page.GetDescription());
        }
    }
    state.counters["read"] = static_cast<double>(nRead);
}
BENCHMARK(BM_ReadDamagedPageLayouts);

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
