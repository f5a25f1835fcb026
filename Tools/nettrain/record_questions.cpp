// Recognises pages through the recognition job, as the program reads a user's
// pages, and writes down every question a net answered on the way:
//
//   record_questions OUTPUT PAGE...
//
// PAGE: TIFF or BMP pages, each read in a job of its own. OUTPUT: per page a
// line "page PATH", then per question "NET X Y WIDTH HEIGHT LABEL
// CONFIDENCE", NET the net's name word. OUTPUT.crops: per question, in the
// same order, the 29 x 29 bytes the net read (the box of its image as the
// net prepares it).

#include "Mac/MacMFC/Logging/LoggingSetup.h"
#include "Mac/MacMFC/ProcessEnvironment.h"
#include "Mac/MacMFC/StartupRegistration.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApp.h"
#include "Recognition/CapturedMessageBoxes.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/RecogJob.h"
#include "Recognition/RecognitionBenchSettings.h"
#include "RenderedPages.h"
#include "Score/Score.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/ScorePageTestSupport.h"
#include "Score/SettingsDocument.h"

#include <QEventLoop>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tv {
namespace {

// Reads one page in a job of its own beside this (GUI) thread, which
// answers a failed page's message with OK. Whether the job succeeded.
bool RecognizePage(const char* pszPath)
{
    const page_test::CRecognitionBenchSettings settings(0, true);
    scoretest::FirstBarDocument document(1);
    CScore target;
    target.SetDocument(&document);
    CRecogList list;
    auto* pItem = new CRecogItem(CString(pszPath), 1, nullptr);
    list.AddTail(pItem);
    pItem->LoadImages(true);
    test::CapturedMessageBoxes messages;
    CRecogJob job(&target, &list, nullptr);
    int nResult = 0;
    QEventLoop loop;
    std::thread runner([&] {
        nResult = job.Run(nullptr);
        PostTask([&loop] { loop.quit(); });
    });
    loop.exec();
    runner.join();
    return nResult == 1;
}

} // namespace
} // namespace tv

int main(int argc, char** argv)
{
    using namespace tv;
    ApplyRecognitionEnvironment(argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("TV_NOT_IMPLEMENTED"))
        qputenv("TV_NOT_IMPLEMENTED", "ignore");
    if (argc < 3) {
        std::fprintf(stderr, "usage: record_questions OUTPUT PAGE...\n");
        return 2;
    }
    RunStartupRegistration();
    RecordMainThreadId();
    RegisterScoreObjectCreators(CScoreObjectFactory::Global());
    CWinApp app("Tonvia 64", argc, argv);

    FILE* pOut = std::fopen(argv[1], "w");
    if (!pOut) {
        std::fprintf(stderr, "%s cannot be written\n", argv[1]);
        return 1;
    }
    std::ofstream crops(std::string(argv[1]) + ".crops", std::ios::binary);
    if (!crops) {
        std::fprintf(stderr, "%s.crops cannot be written\n", argv[1]);
        return 1;
    }
    // The crop is cut while the image lives, in the asking thread.
    std::mutex guard;
    std::vector<ordivo::NetQuestion> questions;
    std::vector<std::string> cropBytes;
    ordivo::SetNetQuestionRecorder([&](const ordivo::NetQuestion& q) {
        std::ostringstream crop;
        tvtools::WriteNetCrop(crop, *q.image, q.box);
        const std::lock_guard lock(guard);
        questions.push_back(q);
        cropBytes.push_back(crop.str());
    });
    int nFailed = 0;
    for (int i = 2; i < argc; ++i) {
        questions.clear();
        cropBytes.clear();
        if (!RecognizePage(argv[i])) {
            std::fprintf(stderr, "%s was not recognised\n", argv[i]);
            ++nFailed;
        }
        std::fprintf(pOut, "page %s\n", argv[i]);
        for (size_t k = 0; k < questions.size(); ++k) {
            const ordivo::NetQuestion& q = questions[k];
            std::fprintf(pOut, "%s %d %d %d %d %d %.4f\n", ordivo::GetEmbeddedNetData(q.net).nameWord, q.box.x, q.box.y,
                         q.box.width, q.box.height, q.answer.label, q.answer.confidence);
            crops.write(cropBytes[k].data(), std::streamsize(cropBytes[k].size()));
        }
    }
    ordivo::SetNetQuestionRecorder(nullptr);
    std::fclose(pOut);
    if (!crops.flush())
        return 1;
    return nFailed == argc - 2 ? 1 : 0;
}
