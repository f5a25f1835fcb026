// The cost of staff finding: FindStaves on every generated 300-dpi page of
// Tests/data/pages and of its nonstandard/ folder, one benchmark per page
// with setting 531 off (the classic finder) and one with it on (the finder
// of staves of one to six lines). Each page is loaded once, as the
// recognition job loads it; the timed region is the call alone. Besides the
// time each benchmark reports, as counters, the peak memory the call added
// to the process (the resident high-water mark, reset before the call, over
// the resident size before it), the bytes of the blocks the recogniser still
// holds after it, and the staves it found.

#include "../PeakMemory.h"
#include "Mac/MacMFC/Exception.h"
#include "Recognition/ImageToolkit/Gear.h"
#include "Recognition/PageBitmap.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/RecogList.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <benchmark/benchmark.h>

#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace tv {
namespace {

// The settings the benchmarks run under: 531 chooses the staff finder.
IPropertiesOwner& StaffFindingSettings()
{
    static IPropertiesOwner owner;
    if (owner.GetInternalSet() == nullptr) {
        owner.CreateInternalSet(false);
        owner.DeclareBool(SETTING_NONSTANDARD_STAVES, false, false);
        SetSettings(&owner);
    }
    return owner;
}

void BM_FindStaves(benchmark::State& state, const std::string& path, bool bNonstandard)
{
    StaffFindingSettings().SetBool(SETTING_NONSTANDARD_STAVES, bNonstandard);
    CGear gear;
    try {
        if (gear.LoadFile(path.c_str(), 1, false) != 0 || gear.m_pImage == nullptr) {
            state.SkipWithError("the page does not load");
            return;
        }
    } catch (CException* pException) {
        pException->Delete();
        state.SkipWithError("the page cannot be opened");
        return;
    }
    const CSize size = gear.GetSize();
    if (gear.m_pImage->nStride != PageRowBytes(size.cx)) {
        state.SkipWithError("the page rows are not laid out as recognition reads them");
        return;
    }
    auto pRecognizer = std::make_unique<CPageRecognizer>();
    pRecognizer->SetResolution(static_cast<int>(std::lround(gear.GetResolution())));
    pRecognizer->SetPageSize(size.cx, size.cy);
    const BYTE* pBits = gear.GetImageBits();

    long nPeakKilobytes = 0;
    size_t nHeldBytes = 0;
    int nStaves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pRecognizer->FreePageBlocks();
        if (!bench::ResetPeakResidentSize()) {
            state.SkipWithError("the resident high-water mark cannot be reset (Linux 4.0 and later)");
            return;
        }
        const long nResidentBefore = bench::StatusKilobytes("VmRSS");
        state.ResumeTiming();

        const int nResult = pRecognizer->FindStaves(pBits);

        state.PauseTiming();
        nPeakKilobytes = std::max(nPeakKilobytes, bench::StatusKilobytes("VmHWM") - nResidentBefore);
        nHeldBytes = pRecognizer->GetHeldBlockBytes();
        const TStaffTable* pTable = std::as_const(*pRecognizer).GetStaffTable();
        nStaves = nResult == 1 && pTable != nullptr ? pTable->staffCount() : 0;
        state.ResumeTiming();
    }
    pRecognizer->FreePageBlocks();
    state.counters["peak_MB"] = static_cast<double>(nPeakKilobytes) / 1024.0;
    state.counters["held_MB"] = static_cast<double>(nHeldBytes) / (1024.0 * 1024.0);
    state.counters["staves"] = nStaves;
}

// Two benchmarks for each generated 300-dpi page, by file name: 531 off
// and on.
int RegisterStaffFindingBenchmarks()
{
    int count = 0;
    for (const char* folder : {"", "/nonstandard"}) {
        const QDir dir(QStringLiteral(TV_TEST_DATA "/pages") + QLatin1String(folder));
        const QStringList names = dir.entryList({QStringLiteral("*-300*.tif")}, QDir::Files, QDir::Name);
        for (const QString& name : names) {
            const std::string path = dir.filePath(name).toStdString();
            for (const bool bNonstandard : {false, true})
                benchmark::RegisterBenchmark(
                    ((bNonstandard ? "BM_FindStaves531/" : "BM_FindStaves/") + name.toStdString()).c_str(),
                    BM_FindStaves, path, bNonstandard)
                    ->Unit(benchmark::kMillisecond);
        }
        count += static_cast<int>(names.size());
    }
    return count;
}

} // namespace
} // namespace tv

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (tv::RegisterStaffFindingBenchmarks() == 0) {
        std::fprintf(stderr, "No generated 300-dpi pages under %s/pages\n", TV_TEST_DATA);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
