// Save as PDF of a long score through the score view's print job, as the
// command runs it: milliseconds per printed page, and the page count.
//
//   build/Benchmarks/print_to_pdf [--score=path.zuz]
//
// Runs on the offscreen platform (QT_QPA_PLATFORM=offscreen).

#include "../ApplicationRun.h"
#include "App/AppTestSupport.h"
#include "Score/Pagging/MusicFont.h"
#include "Score/Score.h"
#include "Score/View/Tonvia4View.h"
#include "Tonvia4Doc.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace tv {
namespace {

// The default score; main replaces it from --score= before the benchmark runs.
QString g_strScore = TV_TEST_DATA "/zuz/many_pages.zuz";

// Walks the document's views until one is both a CTonvia4View and the score pane; GetNextView
// moves pos on, and a null pos ends the search. Returns null if no view qualifies.
CTonvia4View* ScorePaneOf(CTonvia4Doc& document)
{
    POSITION pos = document.GetFirstViewPosition();
    while (pos != nullptr) {
        auto* pView = dynamic_cast<CTonvia4View*>(document.GetNextView(pos));
        if (pView != nullptr && pView->IsScorePane())
            return pView;
    }
    return nullptr;
}

void BM_PrintToPdf(benchmark::State& state)
{
    CTonvia4App& app = apptest::PreparedApp();
    apptest::MainWindow();
    auto* pDocument = dynamic_cast<CTonvia4Doc*>(app.OpenDocumentFile(g_strScore.toUtf8().constData()));
    CTonvia4View* pView = pDocument != nullptr ? ScorePaneOf(*pDocument) : nullptr;
    if (pView == nullptr) {
        state.SkipWithError("the score does not open");
        return;
    }
    // Handles the events that opening the score queued, so that they don't run inside the first
    // timed save.
    QCoreApplication::processEvents();
    const int nPages = static_cast<int>(pDocument->GetScore()->GetLayoutPages().size());
    QTemporaryDir folder;
    const QString strPath = folder.filePath("score.pdf");
    // Answers file dialogs with strPath, so that the save runs unattended; it has to stay in scope
    // for the whole loop.
    apptest::ScriptedFileDialogs dialogs([strPath](const FileDialogRequest&) {
        return FileDialogAnswer{{strPath}, QString()};
    });
    double dTotalMs = 0;
    for (auto _ : state) {
        // With the last round's file gone, the check after the save can only find a file that this
        // round wrote.
        QFile::remove(strPath);
        const auto start = std::chrono::steady_clock::now();
        pView->OnSaveAsPdf();
        // Only the save is summed; removing and checking the file stay out of ms_per_page.
        dTotalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!QFile::exists(strPath)) {
            state.SkipWithError("no PDF file was written");
            return;
        }
    }
    state.counters["pages"] = nPages;
    // The mean over rounds and pages: 1200 ms in 3 rounds of 40 pages gives 10. The max avoids a
    // division by zero.
    state.counters["ms_per_page"] = dTotalMs / static_cast<double>(state.iterations()) / std::max(1, nPages);
    state.counters["pdf_kib"] = static_cast<double>(QFile(strPath).size()) / 1024.0;
    apptest::CloseAllDocuments();
}

} // namespace
} // namespace tv

int main(int argc, char** argv)
{
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        // Takes --score= (8 characters) out of the arguments handed on; the last one given wins.
        if (std::strncmp(argv[i], "--score=", 8) == 0)
            tv::g_strScore = QString::fromLocal8Bit(argv[i] + 8);
        else
            arguments.push_back(argv[i]);
    }
    int nArguments = static_cast<int>(arguments.size());
    // Declared before the application, so the folder is deleted after it.
    QTemporaryDir home;
    if (!tv::PrepareApplicationRun(home))
        return 2;
    tv::CTonvia4App app(nArguments, arguments.data());
    tv::RegisterMusicFont();
    // A fixed count of 3 keeps the library from choosing its own number of rounds.
    benchmark::RegisterBenchmark("print_to_pdf", tv::BM_PrintToPdf)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&nArguments, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
