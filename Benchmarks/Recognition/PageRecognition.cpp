// Page recognition as the user gets it: pages through the recognition job,
// the program's own road, into a score, and that score against each page's
// truth file (Tools/pagegen/pieces.py). First every page is a job of its own
// on one worker, then the pages of each kind, clean or noisy, are one job on
// all cores, each page a piece (a part) of its own. Per page or job: wall
// time, the CPU time of every thread and the peak memory the job added
// (the resident high-water mark, reset before the job, over the resident
// size before it); per kind: note precision, recall
// and F1 (staff, measure, onset, pitch and duration all right), pitch-only
// and rhythm-only F1, the share of staves whose clef, key, time and measure
// count are right and of pages whose staves and systems are counted right,
// the share of the truth's text items (title, tempo words, lyric syllables)
// whose words the recognised score holds and of the recognised words that
// are a word of the truth's, tie and slur precision and recall (a tie by the
// head it leaves, a slur by its first and last notes; over the pages whose
// truth lists them) and, on a noisy row, its CPU time per page over that of
// the clean row of its kind. Pages group by kind, engraver (of the kinds
// engraved twice) and clean or noisy.
// After Google Benchmark's own report it prints one table and writes it, with
// each page's figures, as JSON.
//
//   page_recognition [--pages FILE_OR_FOLDER...] [--save FOLDER] [--json FILE]
//                    [--workers N] [--note-figures] [--text-engine N]
//                    [--benchmark_...]
//
// --pages: TIFF or BMP pages, or folders of them (the committed pieces of
// Tests/data/pages/pieces without it); a page's truth is the JSON file of its
// name beside it, and a page without one is only timed, in the row "no
// truth". --save: each page's recognised score as a ZUZ document (from the
// one-worker run). --json: where the table goes
// (page_recognition.json). --workers: the cores of the second run (every
// core the process may use without it; 1 leaves the second run out, as it
// would repeat the first). The worker count is Qt's ideal
// thread count, which follows the CPUs the job's thread may run on: each run
// pins its job thread to N of them, from the one it runs on, so that
// benchmarks started side by side do not share one. --note-figures: a second table
// and JSON fields, per kind from the one-worker runs, of how the truth's notes
// were read (test::CompareNoteFigures): the share matched by a recognised head
// at their staff, measure and onset, and over those the shares with the right
// staff position, dot count (of all and of the dotted ones), written value
// and with duration, dots, staff position and alteration all right.
// --text-engine: the text engine setting the pages are read with (0 the
// program's default; 2 Tesseract). Texts are corrected with the word list of
// the program's default language, English.

#include "../PeakMemory.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/Logging/LoggingSetup.h"
#include "Mac/MacMFC/ProcessEnvironment.h"
#include "Mac/MacMFC/StartupRegistration.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApp.h"
#include "Recognition/CapturedMessageBoxes.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/ocr/OcrWordDictionary.h"
#include "Recognition/ocr/TextOcr.h"
#include "Recognition/PageTruth.h"
#include "Recognition/RecognitionBenchSettings.h"
#include "Recognition/RecogJob.h"
#include "Recognition/SeparatePieces.h"
#include "Score/Score.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/ScorePageTestSupport.h"
#include "Score/SettingsDocument.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tv {
namespace {

struct TBenchPage {
    std::string strPath;
    test::TPageTruth truth;
    std::string strGroup;   // kind, engraver and scan: "piano clean", "duo verovio noisy"
};

// What the runs of one worker count over a page or a group give.
struct TBenchRow {
    int nWorkers = 0;
    bool bAllCores = false;   // the group's pages in one job
    std::string strGroup;
    int nPages = 0;
    int nRuns = 0;
    double dWallMs = 0;   // summed over runs, per run of all its pages
    double dCpuMs = 0;
    double dPeakMb = 0;   // the largest of one job
    bool bHasTruth = false;
    test::TPageAgreement agreement;   // of the last run
    int nFailedRuns = 0;
};

struct TBenchOptions {
    std::vector<std::string> pages;
    std::string strSave;
    std::string strJson = "page_recognition.json";
    int nWorkers = 0;
    bool bNoteFigures = false;
    int nTextEngine = 0;
};

cpu_set_t g_processCpus;
// By "one/GROUP" and "one/page/PATH" for the runs of one worker, "all/GROUP"
// for those on all cores.
std::map<std::string, TBenchRow> g_rows;
// The text engine setting of every run.
int g_nTextEngine = 0;
// The word lists, kept as the application keeps them: each is loaded by the
// first run that asks for it (the untimed warm-up run), before the job.
OcrDictionarySet g_dictionaries;

std::vector<int> ProcessCpus()
{
    std::vector<int> cpus;
    for (int i = 0; i < CPU_SETSIZE; ++i) {
        if (CPU_ISSET(i, &g_processCpus))
            cpus.push_back(i);
    }
    return cpus;
}

// Pins the calling thread, and the threads it starts, to n of the CPUs the
// process may use: the one it runs on and those after it, round the list;
// whether Qt now counts n ideal threads.
bool PinToCpus(int n)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    const std::vector<int> cpus = ProcessCpus();
    const auto here = std::find(cpus.begin(), cpus.end(), sched_getcpu());
    const size_t nFirst = here != cpus.end() ? static_cast<size_t>(here - cpus.begin()) : 0;
    for (size_t i = 0; i < static_cast<size_t>(n) && i < cpus.size(); ++i)
        CPU_SET(cpus[(nFirst + i) % cpus.size()], &set);
    return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0 && QThread::idealThreadCount() == n;
}

double CpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct TJobOutcome {
    int nResult = 0;
    bool bPinned = false;
    double dWallMs = 0, dCpuMs = 0, dPeakMb = 0;
    int nQuestions = 0;   // failed pages the job asked about
};

// Runs one job over the pages on nWorkers workers into target. The job
// runs beside this (GUI) thread, which answers a failed page's question
// with OK, as a user going on would.
TJobOutcome RunRecognitionJob(CScore& target, const std::vector<const TBenchPage*>& pages, int nWorkers)
{
    TJobOutcome outcome;
    // The pages are pieces of their own: as pages of one part, each would
    // read on with the key and time of the page before it.
    CRecogList list;
    std::vector<std::string> paths;
    for (const TBenchPage* pPage : pages)
        paths.push_back(pPage->strPath);
    test::AddSeparatePieces(list, paths);
    test::CapturedMessageBoxes questions;
    CRecogJob job(&target, &list, g_dictionaries.GetDictionary(RecogSettingInt(SETTING_OCR_DICTIONARY)));
    bench::ResetPeakResidentSize();
    const long nResidentBefore = bench::StatusKilobytes("VmRSS");
    const double dCpuBefore = CpuMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    QEventLoop loop;
    std::thread runner([&] {
        outcome.bPinned = PinToCpus(nWorkers);
        if (outcome.bPinned)
            outcome.nResult = job.Run(nullptr);
        PostTask([&loop] { loop.quit(); });
    });
    loop.exec();
    runner.join();
    outcome.dWallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    outcome.dCpuMs = CpuMilliseconds() - dCpuBefore;
    outcome.dPeakMb = static_cast<double>(bench::StatusKilobytes("VmHWM") - nResidentBefore) / 1024.0;
    outcome.nQuestions = static_cast<int>(questions.texts.size());
    return outcome;
}

// The pages of a recognised score compared with their truth files.
test::TPageAgreement CompareRecognizedPages(const CScore& target, const std::vector<const TBenchPage*>& pages)
{
    const std::map<std::string, test::TPageContent> found = test::SummarizeRecognizedPages(target);
    test::TPageAgreement total;
    for (const TBenchPage* pPage : pages) {
        if (!pPage->truth.bValid)
            continue;
        const auto it = found.find(pPage->strPath);
        total += test::ComparePage(pPage->truth.content, it != found.end() ? it->second : test::TPageContent{});
    }
    return total;
}

void SaveScore(const CScore& score, const std::string& strFolder, const std::string& strPage)
{
    const QString path = QDir(QString::fromStdString(strFolder))
                             .filePath(QFileInfo(QString::fromStdString(strPage)).completeBaseName() + ".zuz");
    CZuzWriter writer{CString(path.toUtf8().constData())};
    if (!score.Write(writer, FALSE) || !writer.SaveToFile())
        std::fprintf(stderr, "The score of %s was not saved as %s\n", strPage.c_str(), path.toUtf8().constData());
}

void BM_RecognizePages(benchmark::State& state, const std::string& strRow, std::vector<const TBenchPage*> pages,
                       int nWorkers, std::string strSave)
{
    TBenchRow& row = g_rows[strRow];
    for (auto _ : state) {
        const page_test::CRecognitionBenchSettings settings(g_nTextEngine);
        scoretest::FirstBarDocument document(1);
        CScore target;
        target.SetDocument(&document);
        const TJobOutcome outcome = RunRecognitionJob(target, pages, nWorkers);
        if (!outcome.bPinned) {
            state.SkipWithError("the job's thread cannot be given that many CPUs");
            return;
        }
        state.SetIterationTime(outcome.dWallMs / 1e3);
        ++row.nRuns;
        row.dWallMs += outcome.dWallMs;
        row.dCpuMs += outcome.dCpuMs;
        row.dPeakMb = std::max(row.dPeakMb, outcome.dPeakMb);
        row.nFailedRuns += outcome.nResult == 1 ? 0 : 1;
        row.agreement = CompareRecognizedPages(target, pages);
        if (!strSave.empty() && pages.size() == 1)
            SaveScore(target, strSave, pages.front()->strPath);
        state.counters["cpu_ms"] = outcome.dCpuMs;
        state.counters["peak_MB"] = outcome.dPeakMb;
        state.counters["failed_pages"] = outcome.nQuestions;
        const test::TPageAgreement& a = row.agreement;
        state.counters["note_F1"] = test::PageF1(a.nMatched, a.nTruth, a.nFound);
        state.counters["systems_right"] = a.nSystemCountsRight;
    }
}

// Every page of the arguments, in order; folders give their TIFF and BMP
// files by name.
std::vector<TBenchPage> CollectPages(const std::vector<std::string>& arguments)
{
    std::vector<TBenchPage> pages;
    const auto add = [&pages](const QString& path) {
        TBenchPage page;
        page.strPath = QFileInfo(path).absoluteFilePath().toStdString();
        const QFileInfo info(path);
        page.truth = test::ReadPageTruth(info.dir().filePath(info.completeBaseName() + ".json"));
        const QString engraver = page.truth.strEngraver.isEmpty() ? QString() : " " + page.truth.strEngraver;
        page.strGroup = page.truth.bValid ? (page.truth.strKind + engraver).toStdString()
                                                + (page.truth.bNoisy ? " noisy" : " clean")
                                          : std::string("no truth");
        if (!page.truth.bValid)
            std::fprintf(stderr, "No truth file beside %s: it is timed in the row \"no truth\" only\n",
                         page.strPath.c_str());
        pages.push_back(std::move(page));
    };
    for (const std::string& argument : arguments) {
        const QString path = QString::fromStdString(argument);
        if (QFileInfo(path).isDir()) {
            const QDir dir(path);
            for (const QString& name : dir.entryList({"*.tif", "*.tiff", "*.bmp"}, QDir::Files, QDir::Name))
                add(dir.filePath(name));
        } else if (QFileInfo(path).isFile()) {
            add(path);
        } else {
            std::fprintf(stderr, "No page file or folder: %s\n", argument.c_str());
        }
    }
    return pages;
}

// Parses the benchmark's own options; false with a message on a bad one.
bool ParseOptions(int argc, char** argv, TBenchOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool bHasValue = i + 1 < argc;
        if (argument == "--pages") {
            while (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0)
                options.pages.emplace_back(argv[++i]);
        } else if (argument == "--save" && bHasValue) {
            options.strSave = argv[++i];
        } else if (argument == "--json" && bHasValue) {
            options.strJson = argv[++i];
        } else if (argument == "--text-engine" && bHasValue) {
            options.nTextEngine = std::atoi(argv[++i]);
        } else if (argument == "--note-figures") {
            options.bNoteFigures = true;
        } else if (argument == "--workers" && bHasValue) {
            options.nWorkers = std::atoi(argv[++i]);
            if (options.nWorkers < 1) {
                std::fprintf(stderr, "--workers needs a count of 1 or more\n");
                return false;
            }
        } else {
            std::fprintf(stderr, "Unknown option %s\n", argument.c_str());
            return false;
        }
    }
    return true;
}

QString Figure(double dValue, int nDecimals)
{
    return QString::number(dValue, 'f', nDecimals);
}

// The table's rows in run order: one worker, then all cores, groups by name.
std::vector<const TBenchRow*> TableRows()
{
    std::vector<const TBenchRow*> rows;
    for (const auto& [strKey, row] : g_rows) {
        if (!row.strGroup.empty() && row.nRuns > 0)
            rows.push_back(&row);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const TBenchRow* a, const TBenchRow* b) {
        if (a->bAllCores != b->bAllCores)
            return b->bAllCores;
        return a->strGroup < b->strGroup;
    });
    return rows;
}

// The note figures of the one-worker rows, printed, and added to their
// rows of the JSON table.
void PrintNoteFigures(QJsonArray& rowsJson)
{
    std::printf("\n| pages of | notes | matched | head position | dots | dots of dotted | written value | all four | "
                "all four, of all notes |\n");
    std::printf("| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |\n");
    const std::vector<const TBenchRow*> rows = TableRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const TBenchRow& row = *rows[i];
        if (row.bAllCores || !row.bHasTruth)
            continue;
        const test::TNoteFigures& f = row.agreement.notes;
        const double values[] = {test::PageRatio(f.nMatched, f.nNotes),       test::PageRatio(f.nHeadsRight, f.nMatched),
                                 test::PageRatio(f.nDotsRight, f.nMatched),     test::PageRatio(f.nDottedRight, f.nDotted),
                                 test::PageRatio(f.nValuesRight, f.nMatched),   test::PageRatio(f.nNotesRight, f.nMatched),
                                 test::PageRatio(f.nNotesRight, f.nNotes)};
        const char* names[] = {"notes_matched", "heads_right", "dots_right",        "dotted_dots_right",
                               "values_right",  "notes_right", "notes_right_of_all"};
        QStringList cells = {QString::fromStdString(row.strGroup), QString::number(f.nNotes)};
        QJsonObject json = rowsJson[static_cast<qsizetype>(i)].toObject();
        json["true_notes"] = f.nNotes;
        for (size_t k = 0; k < std::size(values); ++k) {
            cells << Figure(values[k], 3);
            json[names[k]] = values[k];
        }
        rowsJson[static_cast<qsizetype>(i)] = json;
        std::printf("| %s |\n", cells.join(" | ").toUtf8().constData());
    }
}

double CpuPerPage(const TBenchRow& row)
{
    return row.dCpuMs / row.nRuns / row.nPages;
}

// A noisy row's CPU time per page over that of the clean row of its kind
// and worker count; 0 without one.
double CpuOverClean(const TBenchRow& row, const std::vector<const TBenchRow*>& rows)
{
    const std::string strNoisy = " noisy";
    const size_t nAt = row.strGroup.size() - std::min(row.strGroup.size(), strNoisy.size());
    if (row.strGroup.compare(nAt, std::string::npos, strNoisy) != 0)
        return 0;
    const std::string strClean = row.strGroup.substr(0, nAt) + " clean";
    for (const TBenchRow* pClean : rows) {
        if (pClean->strGroup == strClean && pClean->nWorkers == row.nWorkers && pClean->bAllCores == row.bAllCores)
            return CpuPerPage(*pClean) > 0 ? CpuPerPage(row) / CpuPerPage(*pClean) : 0;
    }
    return 0;
}

void PrintAndWriteTable(const std::string& strJson, bool bNoteFigures)
{
    std::printf("\n| workers | pages of | pages | note P | note R | note F1 | pitch F1 | rhythm F1 | clef | key | "
                "time | measures | staves | systems | texts | texts true | tie P | tie R | slur P | slur R | "
                "ms per page | CPU ms per page | CPU x clean | MB |\n");
    std::printf("| ---: | --- |");
    for (int i = 0; i < 22; ++i)
        std::printf(" ---: |");
    std::printf("\n");
    QJsonArray rowsJson;
    const std::vector<const TBenchRow*> rows = TableRows();
    for (const TBenchRow* pRow : rows) {
        const test::TPageAgreement& a = pRow->agreement;
        const double dRuns = pRow->nRuns;
        const double dMsPerPage = pRow->dWallMs / dRuns / pRow->nPages;
        const double dCpuPerPage = CpuPerPage(*pRow);
        const double dCpuOverClean = CpuOverClean(*pRow, rows);
        QStringList cells = {QString::number(pRow->nWorkers), QString::fromStdString(pRow->strGroup),
                             QString::number(pRow->nPages)};
        QJsonObject json{{"workers", pRow->nWorkers},
                         {"group", QString::fromStdString(pRow->strGroup)},
                         {"pages", pRow->nPages},
                         {"ms_per_page", dMsPerPage},
                         {"cpu_ms_per_page", dCpuPerPage},
                         {"peak_MB", pRow->dPeakMb},
                         {"failed_runs", pRow->nFailedRuns}};
        if (dCpuOverClean > 0)
            json["cpu_over_clean"] = dCpuOverClean;
        if (pRow->bHasTruth) {
            const double values[] = {test::PageRatio(a.nMatched, a.nFound),
                                     test::PageRatio(a.nMatched, a.nTruth),
                                     test::PageF1(a.nMatched, a.nTruth, a.nFound),
                                     test::PageF1(a.nPitchMatched, a.nTruth, a.nFound),
                                     test::PageF1(a.nRhythmMatched, a.nTruth, a.nFound),
                                     test::PageRatio(a.nClefsRight, a.nStaves),
                                     test::PageRatio(a.nKeysRight, a.nStaves),
                                     test::PageRatio(a.nTimesRight, a.nStaves),
                                     test::PageRatio(a.nMeasureCountsRight, a.nStaves),
                                     test::PageRatio(a.nStaffCountsRight, a.nPages),
                                     test::PageRatio(a.nSystemCountsRight, a.nPages),
                                     test::PageRatio(a.nTextsRead, a.nTexts),
                                     test::PageRatio(a.nWordsTrue, a.nWordsFound),
                                     test::PageRatio(a.nTiesMatched, a.nTiesFound),
                                     test::PageRatio(a.nTiesMatched, a.nTies),
                                     test::PageRatio(a.nSlursMatched, a.nSlursFound),
                                     test::PageRatio(a.nSlursMatched, a.nSlurs)};
            const char* names[] = {"note_precision", "note_recall", "note_F1", "pitch_F1", "rhythm_F1",
                                   "clef_accuracy", "key_accuracy", "time_accuracy", "measure_count_accuracy",
                                   "staff_count_accuracy", "system_count_accuracy", "text_share",
                                   "found_text_share_true", "tie_precision", "tie_recall", "slur_precision",
                                   "slur_recall"};
            for (size_t i = 0; i < std::size(values); ++i) {
                cells << Figure(values[i], 3);
                json[names[i]] = values[i];
            }
            json["true_symbols"] = a.nTruth;
            json["found_symbols"] = a.nFound;
            json["true_ties"] = a.nTies;
            json["found_ties"] = a.nTiesFound;
            json["true_slurs"] = a.nSlurs;
            json["found_slurs"] = a.nSlursFound;
            // No truth of the row lists its ties and slurs.
            if (a.nSpannerPages == 0) {
                for (qsizetype k = cells.size() - 4; k < cells.size(); ++k)
                    cells[k] = "-";
                for (const char* name : {"tie_precision", "tie_recall", "slur_precision", "slur_recall", "true_ties",
                                         "found_ties", "true_slurs", "found_slurs"})
                    json.remove(name);
            }
        } else {
            for (int i = 0; i < 17; ++i)
                cells << "-";
        }
        cells << Figure(dMsPerPage, 0) << Figure(dCpuPerPage, 0)
              << (dCpuOverClean > 0 ? Figure(dCpuOverClean, 2) : QString("-")) << Figure(pRow->dPeakMb, 1);
        std::printf("| %s |\n", cells.join(" | ").toUtf8().constData());
        rowsJson.append(json);
    }
    if (bNoteFigures)
        PrintNoteFigures(rowsJson);
    // Each page on one worker, as its job took it.
    QJsonArray pagesJson;
    for (const auto& [strKey, row] : g_rows) {
        if (strKey.rfind("one/page/", 0) != 0 || row.nRuns == 0)
            continue;
        const test::TPageAgreement& a = row.agreement;
        pagesJson.append(QJsonObject{{"page", QString::fromStdString(strKey.substr(9))},
                                     {"ms", row.dWallMs / row.nRuns},
                                     {"cpu_ms", row.dCpuMs / row.nRuns},
                                     {"peak_MB", row.dPeakMb},
                                     {"failed_runs", row.nFailedRuns},
                                     {"true_symbols", a.nTruth},
                                     {"found_symbols", a.nFound},
                                     {"note_F1", test::PageF1(a.nMatched, a.nTruth, a.nFound)},
                                     {"text_share", test::PageRatio(a.nTextsRead, a.nTexts)},
                                     {"found_text_share_true", test::PageRatio(a.nWordsTrue, a.nWordsFound)},
                                     {"true_ties", a.nTies},
                                     {"found_ties", a.nTiesFound},
                                     {"matched_ties", a.nTiesMatched},
                                     {"staff_count_right", a.nStaffCountsRight == 1},
                                     {"system_count_right", a.nSystemCountsRight == 1}});
    }
    QFile file(QString::fromStdString(strJson));
    const QJsonObject root{{"rows", rowsJson}, {"pages", pagesJson}};
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) < 0)
        std::fprintf(stderr, "The table was not written to %s\n", strJson.c_str());
    else
        std::printf("\nWritten to %s\n", strJson.c_str());
}

} // namespace
} // namespace tv

int main(int argc, char** argv)
{
    using namespace tv;
    ApplyRecognitionEnvironment(argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application's thread part reports itself as unported; the table
    // would end with that line.
    if (!qEnvironmentVariableIsSet("TV_NOT_IMPLEMENTED"))
        qputenv("TV_NOT_IMPLEMENTED", "ignore");
    RunStartupRegistration();
    RecordMainThreadId();
    RegisterScoreObjectCreators(CScoreObjectFactory::Global());
    // The application object runs the tasks workers post to this thread,
    // their questions among them.
    CWinApp app("Tonvia 64", argc, argv);
    benchmark::Initialize(&argc, argv);
    TBenchOptions options;
    if (!ParseOptions(argc, argv, options))
        return 2;
    g_nTextEngine = options.nTextEngine;
    if (options.pages.empty())
        options.pages.emplace_back(TV_TEST_DATA "/pages/pieces");
    sched_getaffinity(0, sizeof g_processCpus, &g_processCpus);
    const int nAllCores = options.nWorkers > 0 ? options.nWorkers : static_cast<int>(ProcessCpus().size());
    if (nAllCores > static_cast<int>(ProcessCpus().size())) {
        std::fprintf(stderr, "--workers %d: the process may use %d CPUs\n", nAllCores,
                     static_cast<int>(ProcessCpus().size()));
        return 2;
    }
    if (!options.strSave.empty() && !QDir().mkpath(QString::fromStdString(options.strSave))) {
        std::fprintf(stderr, "No folder %s\n", options.strSave.c_str());
        return 2;
    }

    static const std::vector<TBenchPage> pages = CollectPages(options.pages);
    if (pages.empty()) {
        std::fprintf(stderr, "No pages to recognise\n");
        return 1;
    }
    std::map<std::string, std::vector<const TBenchPage*>> groups;
    for (const TBenchPage& page : pages)
        groups[page.strGroup].push_back(&page);

    // One worker: each page a job of its own, rows by group.
    for (const auto& [strGroup, members] : groups) {
        TBenchRow& row = g_rows["one/" + strGroup];
        row.nWorkers = 1;
        row.strGroup = strGroup;
        for (const TBenchPage* pPage : members) {
            const std::string strName = QFileInfo(QString::fromStdString(pPage->strPath)).fileName().toStdString();
            const std::string strKey = "one/page/" + pPage->strPath;
            benchmark::RegisterBenchmark(("BM_RecognizePages/workers:1/" + strName).c_str(), BM_RecognizePages,
                                         strKey, std::vector<const TBenchPage*>{pPage}, 1, options.strSave)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    // All cores: the pages of each group in one job (no second run on one worker).
    if (nAllCores > 1) {
        for (const auto& [strGroup, members] : groups) {
            const std::string strKey = "all/" + strGroup;
            TBenchRow& row = g_rows[strKey];
            row.nWorkers = nAllCores;
            row.bAllCores = true;
            row.strGroup = strGroup;
            row.nPages = static_cast<int>(members.size());
            row.bHasTruth = members.front()->truth.bValid;
            benchmark::RegisterBenchmark(("BM_RecognizePages/workers:" + std::to_string(nAllCores) + "/" + strGroup).c_str(),
                                         BM_RecognizePages, strKey, members, nAllCores, std::string())
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    {
        // One page first, unmeasured, so that what the first job of a
        // process sets up once is not charged to the first page.
        const page_test::CRecognitionBenchSettings settings(g_nTextEngine);
        scoretest::FirstBarDocument document(1);
        CScore target;
        target.SetDocument(&document);
        RunRecognitionJob(target, {&pages.front()}, 1);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The one-worker rows add up their pages' runs.
    for (const auto& [strGroup, members] : groups) {
        TBenchRow& row = g_rows["one/" + strGroup];
        row.nPages = static_cast<int>(members.size());
        row.bHasTruth = members.front()->truth.bValid;
        for (const TBenchPage* pPage : members) {
            const TBenchRow& page = g_rows["one/page/" + pPage->strPath];
            if (page.nRuns == 0)
                continue;
            row.nRuns = std::max(row.nRuns, 1);
            row.dWallMs += page.dWallMs / page.nRuns;
            row.dCpuMs += page.dCpuMs / page.nRuns;
            row.dPeakMb = std::max(row.dPeakMb, page.dPeakMb);
            row.nFailedRuns += page.nFailedRuns;
            row.agreement += page.agreement;
        }
    }
    PrintAndWriteTable(options.strJson, options.bNoteFigures);
    return 0;
}
