// One update pass of every command action with a score view active, as the
// action manager runs it after every input event: microseconds per pass and
// the number of actions.
//
//   build/Benchmarks/view_command_updates [--score=path.zuz]
//
// Runs on the offscreen platform (QT_QPA_PLATFORM=offscreen).

#include "../ApplicationRun.h"
#include "App/AppTestSupport.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Score/Pagging/MusicFont.h"
#include "Score/View/Tonvia4View.h"
#include "Tonvia4Doc.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace tv {
namespace {

QString g_strUpdatedScore = TV_TEST_DATA "/zuz/score_v586.zuz";

void BM_ViewCommandUpdates(benchmark::State& state)
{
    CTonvia4App& app = apptest::PreparedApp();
    apptest::MainWindow();
    auto* pDocument = dynamic_cast<CTonvia4Doc*>(app.OpenDocumentFile(g_strUpdatedScore.toUtf8().constData()));
    CTonvia4View* pView = nullptr;
    for (POSITION pos = pDocument != nullptr ? pDocument->GetFirstViewPosition() : nullptr; pos != nullptr;) {
        auto* pCandidate = dynamic_cast<CTonvia4View*>(pDocument->GetNextView(pos));
        if (pCandidate != nullptr && pCandidate->IsScorePane())
            pView = pCandidate;
    }
    if (pView == nullptr) {
        state.SkipWithError("the score does not open");
        return;
    }
    pView->OnActivateView(TRUE, pView, nullptr);
    QCoreApplication::processEvents();
    TVQtActionManager* pManager = TVQtActionManager::Instance();
    // The pass itself runs from the event loop; flushing runs it now.
    for (auto _ : state) {
        pManager->UpdateAllActions();
        pManager->FlushActionUpdates();
    }
    state.counters["actions"] = static_cast<double>(pManager->GetActions().size());
    apptest::CloseAllDocuments();
}

} // namespace
} // namespace tv

int main(int argc, char** argv)
{
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--score=", 8) == 0)
            tv::g_strUpdatedScore = QString::fromLocal8Bit(argv[i] + 8);
        else
            arguments.push_back(argv[i]);
    }
    int nArguments = static_cast<int>(arguments.size());
    QTemporaryDir home;
    if (!tv::PrepareApplicationRun(home))
        return 2;
    tv::CTonvia4App app(nArguments, arguments.data());
    tv::RegisterMusicFont();
    benchmark::RegisterBenchmark("view_command_updates", tv::BM_ViewCommandUpdates)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&nArguments, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
