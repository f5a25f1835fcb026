// How the cost of a score grows with its length: piano scores (chords,
// beams, lyrics) and 20-staff scores of 1, 10, 50 and 200 pages, made
// through the program's own new-score settings and note entry, then saved,
// and timed as the program opens, lays out, draws, saves and closes them,
// and as the view repaints one screen of a score already laid out.
// Each size runs in 9 rounds taken in random order with the other sizes
// (the command line's --benchmark_repetitions and
// --benchmark_enable_random_interleaving change that); at the end a table
// gives every step per size, the median of all its runs, and its growth
// exponent between 50 and 200 pages (1 is linear, 2 quadratic). Each score
// is made and saved by a child run of the program, so that the timed steps
// do not allocate from a heap that held and freed the score once.
// A second table times the Standard MIDI File of the scores of 10 to 200
// pages: writing the MIDI model that opening the score builds, and reading
// that file into a document of its own, with the same growth exponent; the
// read also by its processor time and its page faults.

#include "../PeakMemory.h"
#include "../RunMedians.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiFileReader.h"
#include "MIDI/MidiFileWriter.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTestModel.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/StartupRegistration.h"
#include "Mac/MacMFC/WinApp.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Measure.h"
#include "Score/NewRirSettings.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Pagging/MusicFont.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/ScorePageList.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/SystemManager.h"
#include "Score/SystemTemplateList.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

constexpr int SCALING_PAGE_COUNTS[] = {1, 10, 50, 200};
constexpr int SCALING_MIDI_FILE_PAGE_COUNTS[] = {10, 50, 200};
constexpr int SCALING_EIGHTH = 64;
constexpr int SCALING_QUARTER = 128;
// The score view's zoom at about 90 %: an A4 page some 750 pixels wide.
constexpr double SCALING_ZOOM = 1.0;
// The view's client area in a maximised window on a common screen.
constexpr int SCALING_SCREEN_WIDTH = 1280;
constexpr int SCALING_SCREEN_HEIGHT = 800;
// Run with the switch, kind, page count and path, the program only makes
// and saves that score and prints its pages, bars and notes.
constexpr const char* SCALING_MAKE_SWITCH = "--make-scaling-score";

enum class ScalingKind { piano, staves20 };

const char* ScalingKindName(ScalingKind kind)
{
    return kind == ScalingKind::piano ? "piano" : "20 staves";
}

class ScalingDocument : public CScoreDocument {
public:
    ScalingDocument()
    {
        m_properties.CreateVisibleSet(false);
        m_properties.CreateInternalSet(false);
    }
    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter;
};

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One note entered as the note tool enters it: a head at the step of the
// bottom line plus nStep, joining the chord of the voice at the fraction.
CNoteChunk* EnterNote(CMeasure& measure, int nStep, double dFraction, int nDurationBits)
{
    return measure.InsertNote(nullptr, MakePitchPosition(STAFF_STEP_BOTTOM_LINE + nStep), dFraction, nDurationBits, 0);
}

// Right hand: eight eighths of three-note chords, beamed, a syllable under
// each; left hand: four quarters of two-note chords.
void FillPianoBar(CMeasure& upper, CMeasure& lower, int nBar)
{
    static const char* const SYLLABLES[] = {"Lo", "rem", "ip", "sum", "do", "lor", "sit", "a"};
    for (int k = 0; k < 8; ++k) {
        const double dFraction = k / 8.0;
        const int nRoot = (nBar + k) % 5;
        CNoteChunk* pHead = nullptr;
        for (int nStep : {nRoot, nRoot + 2, nRoot + 4})
            pHead = EnterNote(upper, nStep, dFraction, SCALING_EIGHTH);
        if (pHead != nullptr && pHead->GetStem() != nullptr)
            if (CVerticalEventChunk* pEvent = pHead->GetStem()->GetVerticalEvent())
                pEvent->SetLyricText(nullptr, 0, CString(SYLLABLES[k]), k % 2 == 0 ? '-' : ' ');
    }
    upper.BeamVoices(nullptr);
    for (int k = 0; k < 4; ++k) {
        const int nRoot = (nBar + 2 * k) % 4;
        EnterNote(lower, nRoot, k / 4.0, SCALING_QUARTER);
        EnterNote(lower, nRoot + 4, k / 4.0, SCALING_QUARTER);
    }
}

// Two quarters and four beamed eighths of single notes.
void FillStaffBar(CMeasure& measure, int nBar)
{
    const double fractions[] = {0.0, 0.25, 0.5, 0.625, 0.75, 0.875};
    for (int k = 0; k < 6; ++k)
        EnterNote(measure, (nBar + k) % 8, fractions[k], k < 2 ? SCALING_QUARTER : SCALING_EIGHTH);
    measure.BeamVoices(nullptr);
}

// A new score of the kind with nBars bars, through the new-score settings.
std::unique_ptr<CScore> MakeScalingScore(ScalingDocument& document, ScalingKind kind, int nBars)
{
    const CSystemTemplateList list;
    CSystemTemplate custom = *list.GetTemplate(CUSTOM_SYSTEM_TEMPLATE);
    custom.staffCount = kind == ScalingKind::piano ? 2 : 20;
    for (int j = 1; j < custom.staffCount; ++j)
        custom.staves[static_cast<size_t>(j)] = custom.staves[0];
    CNewRirSettings settings;
    settings.systemType = CUSTOM_SYSTEM_TEMPLATE;
    settings.measures = 4;
    settings.systems = std::max(1, (nBars + 3) / 4);
    auto pScore = std::make_unique<CScore>();
    if (!pScore->LoadTemplate(&document, settings, custom, CScorePageList(), list))
        return nullptr;
    CSystemManager& manager = *pScore->GetPart(0)->GetSystemManager();
    for (int i = 0; i < manager.GetSystemCount(); ++i) {
        if (kind == ScalingKind::piano) {
            FillPianoBar(*manager.GetStaff(0)->GetMeasure(i), *manager.GetStaff(1)->GetMeasure(i), i);
        } else {
            for (int j = 0; j < manager.GetStaffCount(); ++j)
                FillStaffBar(*manager.GetStaff(j)->GetMeasure(i), i + j);
        }
    }
    pScore->InvalidateLayout(nullptr);
    return pScore;
}

// Saves as the program saves, to the path; FALSE when that failed.
BOOL SaveScalingScore(const CScore& score, const std::string& path)
{
    CZuzWriter writer{CString(path.c_str())};
    return score.Write(writer, FALSE) && writer.SaveToFile();
}

int LaidOutPages(CScore& score)
{
    score.InvalidateLayout(nullptr);
    return score.GetPart(0)->GetLayoutPageCount();
}

// Where the made scores are saved and the timed saves go.
const QString& ScalingFolder()
{
    static QTemporaryDir folder;
    static const QString path = folder.path();
    return path;
}

// The saved score of the kind and page count, made once per run.
struct ScalingInput {
    std::string path;
    int nPages = 0;
    int nBars = 0;
    long nNotes = 0;
};

// Makes the score of the kind with about nPages pages and saves it to the
// path: bars per page from a probe of a few pages, then the score.
ScalingInput MakeScalingInput(ScalingKind kind, int nPages, const std::string& path)
{
    ScalingInput input;
    double dBarsPerPage = 4.0;
    {
        ScalingDocument probeDocument;
        const int nProbeBars = kind == ScalingKind::piano ? 160 : 40;
        auto pProbe = MakeScalingScore(probeDocument, kind, nProbeBars);
        const int nProbePages = pProbe ? LaidOutPages(*pProbe) : 0;
        if (nProbePages > 0)
            dBarsPerPage = double(nProbeBars) / nProbePages;
    }
    ScalingDocument document;
    input.nBars = std::max(1, static_cast<int>(std::floor(dBarsPerPage * nPages)));
    auto pScore = MakeScalingScore(document, kind, input.nBars);
    if (!pScore)
        return input;
    input.nPages = LaidOutPages(*pScore);
    input.nNotes = static_cast<long>(input.nBars) * (kind == ScalingKind::piano ? 32 : 120);
    if (SaveScalingScore(*pScore, path))
        input.path = path;
    return input;
}

// The saved score of the kind and page count, made once per run by a child
// process, so that the heap the timed steps allocate from has not held it.
const ScalingInput& ScalingInputFor(ScalingKind kind, int nPages)
{
    static std::map<std::pair<int, int>, ScalingInput> inputs;
    const auto key = std::make_pair(static_cast<int>(kind), nPages);
    if (const auto it = inputs.find(key); it != inputs.end())
        return it->second;
    ScalingInput& input = inputs[key];
    const std::string path = ScalingFolder().toStdString() + "/" + (kind == ScalingKind::piano ? "piano" : "staves")
                             + std::to_string(nPages) + ".zuz";
    // The shell popen starts would be /proc/self/exe in the child.
    const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' "
                                + std::string(SCALING_MAKE_SWITCH) + " "
                                + std::to_string(static_cast<int>(kind)) + " " + std::to_string(nPages) + " '" + path
                                + "'";
    FILE* pChild = popen(command.c_str(), "r");
    if (pChild == nullptr)
        return input;
    if (std::fscanf(pChild, "%d %d %ld", &input.nPages, &input.nBars, &input.nNotes) == 3 && pclose(pChild) == 0)
        input.path = path;
    else
        pclose(pChild);
    return input;
}

struct ScalingRow {
    int nPages = 0;
    long nNotes = 0;
    double dLoad = 0, dMidi = 0, dLayout = 0, dPaint = 0, dScreen = 0, dSave = 0, dClose = 0, dPeakMB = 0;
};

std::map<int, std::map<int, ScalingRow>>& ScalingResults()
{
    static std::map<int, std::map<int, ScalingRow>> results;
    return results;
}

// Every run of each kind and size over all repetitions.
std::map<int, std::map<int, bench::CRunMedians<ScalingRow>>>& ScalingRuns()
{
    static std::map<int, std::map<int, bench::CRunMedians<ScalingRow>>> runs;
    return runs;
}

void BM_ScoreScaling(benchmark::State& state, ScalingKind kind, int nPages)
{
    const ScalingInput& input = ScalingInputFor(kind, nPages);
    if (input.path.empty()) {
        state.SkipWithError("the score could not be made");
        return;
    }
    ScalingRow row;
    row.nPages = input.nPages;
    row.nNotes = input.nNotes;
    bench::CRunMedians<ScalingRow>& runs = ScalingRuns()[static_cast<int>(kind)][nPages];
    int nRuns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!bench::ResetPeakResidentSize()) {
            state.SkipWithError("the resident high-water mark cannot be reset (Linux 4.0 and later)");
            return;
        }
        const long nResidentBefore = bench::StatusKilobytes("VmRSS");
        state.ResumeTiming();

        ScalingDocument document;
        CZuzReader reader(CString(input.path.c_str()), nullptr);
        auto start = std::chrono::steady_clock::now();
        auto pScore = std::make_unique<CScore>();
        if (!reader.LoadFile() || !pScore->LoadZuz(&document, reader)) {
            state.SkipWithError("the saved score does not load");
            return;
        }
        runs.Add(&ScalingRow::dLoad, MillisecondsSince(start));

        start = std::chrono::steady_clock::now();
        auto pMidi = std::make_unique<CMidi>();
        pMidi->SyncWithScore(pScore.get());
        runs.Add(&ScalingRow::dMidi, MillisecondsSince(start));

        start = std::chrono::steady_clock::now();
        CScoreContext context(pScore.get(), nullptr, nullptr);
        context.SetZoom(SCALING_ZOOM);
        context.SyncWithScore();
        runs.Add(&ScalingRow::dLayout, MillisecondsSince(start));

        // The first, middle and last page, each as the view paints it.
        const int nLaidOut = context.GetPartPageCount();
        const CSize pageSize = context.GetPageSize();
        CPaintContext& paint = context.GetPaintContext();
        QImage image(std::max(1, paint.ToDevice(pageSize.cx)), std::max(1, paint.ToDevice(pageSize.cy)),
                     QImage::Format_RGB32);
        const int pages[] = {0, nLaidOut / 2, nLaidOut - 1};
        start = std::chrono::steady_clock::now();
        for (int nPage : pages) {
            auto* pPainter = new QPainter(&image);
            const CPoint origin = paint.GetPageOriginDevice(nPage);
            pPainter->translate(-origin.x, -origin.y);
            CDC dc{nullptr, pPainter, nullptr};
            context.DrawForEditing(&dc, CRect(origin.x, origin.y, origin.x + image.width(), origin.y + image.height()));
        }
        runs.Add(&ScalingRow::dPaint, MillisecondsSince(start) / 3.0);

        // One screen of the view from the middle page's corner, repainted
        // after the page paint above built its rows: what a scroll costs.
        QImage screen(SCALING_SCREEN_WIDTH, SCALING_SCREEN_HEIGHT, QImage::Format_RGB32);
        const CPoint corner = paint.GetPageOriginDevice(nLaidOut / 2);
        start = std::chrono::steady_clock::now();
        {
            auto* pPainter = new QPainter(&screen);
            pPainter->translate(-corner.x, -corner.y);
            CDC dc{nullptr, pPainter, nullptr};
            context.DrawForEditing(&dc, CRect(corner.x, corner.y, corner.x + SCALING_SCREEN_WIDTH,
                                              corner.y + SCALING_SCREEN_HEIGHT));
        }
        runs.Add(&ScalingRow::dScreen, MillisecondsSince(start));
        runs.Add(&ScalingRow::dPeakMB, static_cast<double>(bench::StatusKilobytes("VmHWM") - nResidentBefore) / 1024.0);

        start = std::chrono::steady_clock::now();
        if (!SaveScalingScore(*pScore, ScalingFolder().toStdString() + "/saved.zuz")) {
            state.SkipWithError("the score does not save");
            return;
        }
        runs.Add(&ScalingRow::dSave, MillisecondsSince(start));

        start = std::chrono::steady_clock::now();
        pMidi.reset();
        pScore.reset();
        runs.Add(&ScalingRow::dClose, MillisecondsSince(start));
        ++nRuns;
    }
    if (nRuns == 0)
        return;
    runs.WriteTo(row);
    state.counters["pages"] = row.nPages;
    state.counters["load_ms"] = row.dLoad;
    state.counters["midi_ms"] = row.dMidi;
    state.counters["layout_ms"] = row.dLayout;
    state.counters["paint_ms_per_page"] = row.dPaint;
    state.counters["screen_ms"] = row.dScreen;
    state.counters["save_ms"] = row.dSave;
    state.counters["close_ms"] = row.dClose;
    state.counters["peak_MB"] = row.dPeakMB;
    ScalingResults()[static_cast<int>(kind)][nPages] = row;
}

struct MidiFileRow {
    int nPages = 0;
    long nBytes = 0;
    int nBars = 0;
    double dWrite = 0, dRead = 0;
    // The read's processor time: on a loaded machine the wall time also
    // holds the waits for a processor, which no code change moves.
    double dReadCpu = 0;
    // Minor page faults of a read: the pages it takes fresh from the kernel.
    double dReadFaults = 0;
};

long MinorPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double ThreadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::map<int, std::map<int, MidiFileRow>>& MidiFileResults()
{
    static std::map<int, std::map<int, MidiFileRow>> results;
    return results;
}

std::map<int, std::map<int, bench::CRunMedians<MidiFileRow>>>& MidiFileRuns()
{
    static std::map<int, std::map<int, bench::CRunMedians<MidiFileRow>>> runs;
    return runs;
}

// The score's MIDI model written as a format-1 file as played, and that
// file read into a MIDI-only document, as opening a ".mid" file reads it.
void BM_MidiFileScaling(benchmark::State& state, ScalingKind kind, int nPages)
{
    const ScalingInput& input = ScalingInputFor(kind, nPages);
    ScalingDocument document;
    CZuzReader reader(CString(input.path.c_str()), nullptr);
    auto pScore = std::make_unique<CScore>();
    if (input.path.empty() || !reader.LoadFile() || !pScore->LoadZuz(&document, reader)) {
        state.SkipWithError("the score could not be made or loaded");
        return;
    }
    CMidi midi;
    midi.SyncWithScore(pScore.get());
    const CString strPath((ScalingFolder().toStdString() + "/scaling.mid").c_str());
    MidiFileRow row;
    row.nPages = input.nPages;
    bench::CRunMedians<MidiFileRow>& runs = MidiFileRuns()[static_cast<int>(kind)][nPages];
    int nRuns = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        CMidiFileWriter writer(midi);
        if (!writer.Save(0, strPath)) {
            state.SkipWithError("the MIDI file was not written");
            return;
        }
        runs.Add(&MidiFileRow::dWrite, MillisecondsSince(start));
        row.nBytes = writer.GetBuffer().GetLength();

        auto pRead = std::make_unique<midi_test::MidiOnlyDocument>();
        const long nFaults = MinorPageFaults();
        const double dCpuStart = ThreadCpuMilliseconds();
        start = std::chrono::steady_clock::now();
        CMidiFileReader fileReader(strPath);
        if (!fileReader.Read(pRead->midi)) {
            state.SkipWithError("the written MIDI file does not read");
            return;
        }
        runs.Add(&MidiFileRow::dRead, MillisecondsSince(start));
        runs.Add(&MidiFileRow::dReadCpu, ThreadCpuMilliseconds() - dCpuStart);
        runs.Add(&MidiFileRow::dReadFaults, static_cast<double>(MinorPageFaults() - nFaults));
        row.nBars = pRead->midi.GetPartCount() > 0 ? pRead->midi.GetPart(0)->GetBarCount() : 0;
        ++nRuns;
    }
    if (nRuns == 0)
        return;
    runs.WriteTo(row);
    state.counters["pages"] = row.nPages;
    state.counters["file_KB"] = static_cast<double>(row.nBytes) / 1024.0;
    state.counters["write_ms"] = row.dWrite;
    state.counters["read_ms"] = row.dRead;
    state.counters["read_cpu_ms"] = row.dReadCpu;
    state.counters["read_faults"] = row.dReadFaults;
    MidiFileResults()[static_cast<int>(kind)][nPages] = row;
}

double GrowthExponent(double dSmall, double dLarge, int nSmallPages, int nLargePages)
{
    if (dSmall <= 0 || dLarge <= 0 || nSmallPages <= 0 || nLargePages <= nSmallPages)
        return 0;
    return std::log(dLarge / dSmall) / std::log(double(nLargePages) / nSmallPages);
}

void PrintScalingTable()
{
    for (const auto& [nKind, rows] : ScalingResults()) {
        std::printf("\n%s\n%6s %8s %9s %9s %9s %9s %9s %9s %9s %9s %12s\n",
                    ScalingKindName(static_cast<ScalingKind>(nKind)), "pages", "notes", "load ms", "midi ms",
                    "layout ms", "paint/pg", "screen ms", "save ms", "close ms", "peak MB", "peak B/note");
        for (const auto& [nRequested, row] : rows)
            std::printf("%6d %8ld %9.1f %9.1f %9.1f %9.2f %9.2f %9.1f %9.1f %9.1f %12.0f\n", row.nPages, row.nNotes,
                        row.dLoad, row.dMidi, row.dLayout, row.dPaint, row.dScreen, row.dSave, row.dClose,
                        row.dPeakMB, row.nNotes > 0 ? row.dPeakMB * 1024 * 1024 / row.nNotes : 0.0);
        const auto small = rows.find(50);
        const auto large = rows.find(200);
        if (small == rows.end() || large == rows.end())
            continue;
        const ScalingRow& a = small->second;
        const ScalingRow& b = large->second;
        const auto e = [&](double ScalingRow::*pField) {
            return GrowthExponent(a.*pField, b.*pField, a.nPages, b.nPages);
        };
        std::printf("%6s %8s %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f\n", "exp", "", e(&ScalingRow::dLoad),
                    e(&ScalingRow::dMidi), e(&ScalingRow::dLayout), e(&ScalingRow::dPaint), e(&ScalingRow::dScreen),
                    e(&ScalingRow::dSave), e(&ScalingRow::dClose), e(&ScalingRow::dPeakMB));
    }
}

void PrintMidiFileTable()
{
    for (const auto& [nKind, rows] : MidiFileResults()) {
        std::printf("\n%s, Standard MIDI File\n%6s %9s %6s %9s %9s %12s %12s\n",
                    ScalingKindName(static_cast<ScalingKind>(nKind)), "pages", "file KB", "bars", "write ms", "read ms",
                    "read cpu ms", "read faults");
        for (const auto& [nRequested, row] : rows)
            std::printf("%6d %9.1f %6d %9.1f %9.1f %12.1f %12.0f\n", row.nPages,
                        static_cast<double>(row.nBytes) / 1024.0, row.nBars, row.dWrite, row.dRead, row.dReadCpu,
                        row.dReadFaults);
        const auto small = rows.find(50);
        const auto large = rows.find(200);
        if (small == rows.end() || large == rows.end())
            continue;
        const MidiFileRow& a = small->second;
        const MidiFileRow& b = large->second;
        std::printf("%6s %9s %6s %9.2f %9.2f %12.2f %12.2f\n", "exp", "", "",
                    GrowthExponent(a.dWrite, b.dWrite, a.nPages, b.nPages),
                    GrowthExponent(a.dRead, b.dRead, a.nPages, b.nPages),
                    GrowthExponent(a.dReadCpu, b.dReadCpu, a.nPages, b.nPages),
                    GrowthExponent(a.dReadFaults, b.dReadFaults, a.nPages, b.nPages));
    }
}

void RegisterScoreScalingBenchmarks()
{
    for (ScalingKind kind : {ScalingKind::piano, ScalingKind::staves20}) {
        for (int nPages : SCALING_PAGE_COUNTS) {
            const char* pszKind = kind == ScalingKind::piano ? "piano" : "staves20";
            const std::string name = std::string("BM_ScoreScaling/") + pszKind + "/" + std::to_string(nPages);
            benchmark::RegisterBenchmark(name.c_str(), BM_ScoreScaling, kind, nPages)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
        for (int nPages : SCALING_MIDI_FILE_PAGE_COUNTS) {
            const char* pszKind = kind == ScalingKind::piano ? "piano" : "staves20";
            const std::string name = std::string("BM_MidiFileScaling/") + pszKind + "/" + std::to_string(nPages);
            // Reads of well under a second: more runs steady their median.
            benchmark::RegisterBenchmark(name.c_str(), BM_MidiFileScaling, kind, nPages)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        }
    }
}

} // namespace
} // namespace tv

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    tv::RunStartupRegistration();
    tv::CWinApp application("Tonvia 64", argc, argv);
    tv::RegisterScoreObjectCreators(tv::CScoreObjectFactory::Global());
    tv::RegisterMusicFont();
    // The load runs on this thread: the progress dialog's own wait is not
    // a cost of the score.
    tv::CProgressInterface::s_bNoProgressDialog = true;
    if (argc == 5 && std::strcmp(argv[1], tv::SCALING_MAKE_SWITCH) == 0) {
        const tv::ScalingInput input =
            tv::MakeScalingInput(static_cast<tv::ScalingKind>(std::atoi(argv[2])), std::atoi(argv[3]), argv[4]);
        std::printf("%d %d %ld\n", input.nPages, input.nBars, input.nNotes);
        return input.path.empty() ? 1 : 0;
    }
    // Unless the command line says otherwise, every size runs in rounds
    // taken in random order with the other sizes, so that a change of the
    // machine's load during the run reaches small and large scores alike.
    std::vector<char*> arguments{argv[0]};
    char szRepetitions[] = "--benchmark_repetitions=9";
    char szInterleaving[] = "--benchmark_enable_random_interleaving=true";
    char szAggregates[] = "--benchmark_report_aggregates_only=true";
    arguments.insert(arguments.end(), {szRepetitions, szInterleaving, szAggregates});
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int nArguments = static_cast<int>(arguments.size());
    benchmark::Initialize(&nArguments, arguments.data());
    tv::RegisterScoreScalingBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tv::PrintScalingTable();
    tv::PrintMidiFileTable();
    return 0;
}
