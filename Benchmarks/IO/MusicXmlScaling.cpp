// How MusicXML import and export grow with a score's length: a piano part
// (beamed eighths with chords over quarters) and a score of 16 one-staff
// parts, each of 100 to 1,600 bars, written as other programs write them
// (480 divisions), imported as opening a file does and the imported part
// exported again. Each size reports the least of five runs, in CPU time of
// the thread; at the end a table gives each step per size and its growth
// from the size before (2.0 is linear for a doubling, 4.0 quadratic).

#include "IO/MusicXML_Export/MusicXmlWriter.h"
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Score/Score.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/SettingsDocument.h"
#include "Undo/OperationManager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <map>
#include <string>

namespace tv {
namespace {

// Registers one benchmark for each pairing of score kind and bar count, and each of them builds
// its MusicXML text in memory, writes it to a temporary folder and times the import and the export
// of it. The text is put together from notes to bars to parts, so that both kinds share one note
// writer and one file frame. Finished benchmarks leave their best times in a map that lives as
// long as the program. The table is printed from that map, so it has to come after the benchmarks
// have run.
constexpr int SCALING_BAR_COUNTS[] = {100, 200, 400, 800, 1600};
constexpr int SCALING_PART_COUNT = 16;
constexpr int SCALING_RUNS = 5;
constexpr const char* SCALING_STEPS = "CDEFGAB";

// The value cast to int is the outer key of the results, so the order here is the order of the
// tables.
enum class XmlScalingKind { piano, parts16 };

const char* XmlScalingKindName(XmlScalingKind kind)
{
    return kind == XmlScalingKind::piano ? "piano" : "16 parts";
}

// Steps wrap modulo 7 while the octave stays as given: step 7 gives the same C as step 0. The step
// must not be negative, since it indexes the letters. A staff of 0 leaves the staff element out,
// as a one-staff part needs none.
std::string ScalingNote(int nStep, int nOctave, int nDuration, const char* lpszType, int nVoice, int nStaff,
                        bool bChord = false, const char* lpszBeam = nullptr)
{
    std::string note = "<note>";
    if (bChord)
        note += "<chord/>";
    // The child elements follow the order the MusicXML schema sets: chord, pitch, duration, voice,
    // type, staff, beam.
    note += std::string("<pitch><step>") + SCALING_STEPS[nStep % 7] + "</step><octave>" + std::to_string(nOctave)
            + "</octave></pitch><duration>" + std::to_string(nDuration) + "</duration><voice>"
            + std::to_string(nVoice) + "</voice><type>" + lpszType + "</type>";
    if (nStaff > 0)
        note += "<staff>" + std::to_string(nStaff) + "</staff>";
    if (lpszBeam != nullptr)
        note += std::string("<beam number=\"1\">") + lpszBeam + "</beam>";
    return note + "</note>\n";
}

std::string ScalingAttributes(int nStaves)
{
    std::string text = "<attributes><divisions>480</divisions><key><fifths>0</fifths></key>"
                       "<time><beats>4</beats><beat-type>4</beat-type></time>";
    if (nStaves == 2)
        text += "<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                "<clef number=\"2\"><sign>F</sign><line>4</line></clef>";
    else
        text += "<clef><sign>G</sign><line>2</line></clef>";
    return text + "</attributes>\n";
}

// Right hand: eight eighths beamed in fours, a third under every other one;
// left hand: four quarters.
std::string PianoBar(int nBar)
{
    std::string text;
    for (int k = 0; k < 8; ++k) {
        // Notes 0 and 4 begin a beam, 3 and 7 end it, and those between continue it.
        const char* lpszBeam = k % 4 == 0 ? "begin" : k % 4 == 3 ? "end" : "continue";
        text += ScalingNote(nBar + k + 2, 5, 240, "eighth", 1, 1, false, lpszBeam);
        // A chord note shares the onset of the note written just before it, so it must follow its
        // main note at once and adds no time to the bar.
        if (k % 2 == 0)
            text += ScalingNote(nBar + k, 5, 240, "eighth", 1, 1, true, lpszBeam);
    }
    // Goes back over the eight eighths, 8 * 240 = 1920 divisions, so that the left hand starts at
    // the beginning of the bar too.
    text += "<backup><duration>1920</duration></backup>\n";
    for (int k = 0; k < 4; ++k)
        text += ScalingNote(nBar + 2 * k, 3, 480, "quarter", 5, 2);
    return text;
}

// Two quarters and four eighths.
std::string PartBar(int nBar, int nPart)
{
    std::string text;
    // 2 * 480 + 4 * 240 = 1920 divisions, a full 4/4 bar. Adding the part number shifts the steps,
    // so neighbouring parts differ.
    for (int k = 0; k < 6; ++k)
        text += ScalingNote(nBar + nPart + k, 4, k < 2 ? 480 : 240, k < 2 ? "quarter" : "eighth", 1, 0);
    return text;
}

std::string ScalingFile(XmlScalingKind kind, int nBars)
{
    const int nParts = kind == XmlScalingKind::piano ? 1 : SCALING_PART_COUNT;
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">\n<part-list>\n";
    for (int p = 0; p < nParts; ++p)
        text += "<score-part id=\"P" + std::to_string(p + 1) + "\"><part-name>"
                + (kind == XmlScalingKind::piano ? std::string("Piano") : "Voice " + std::to_string(p + 1))
                + "</part-name></score-part>\n";
    text += "</part-list>\n";
    for (int p = 0; p < nParts; ++p) {
        text += "<part id=\"P" + std::to_string(p + 1) + "\">\n";
        for (int m = 0; m < nBars; ++m) {
            text += "<measure number=\"" + std::to_string(m + 1) + "\">\n";
            // Attributes stay in force until changed, so each part states them in its first
            // measure only.
            if (m == 0)
                text += ScalingAttributes(kind == XmlScalingKind::piano ? 2 : 1);
            text += kind == XmlScalingKind::piano ? PianoBar(m) : PartBar(m, p);
            text += "</measure>\n";
        }
        text += "</part>\n";
    }
    return text + "</score-partwise>\n";
}

struct XmlScalingRow {
    double dImport = 0;
    double dExport = 0;
};

// Keyed by kind, then by bar count. Both maps are sorted, so the sizes of a kind are read back in
// ascending order whatever order they ran in.
std::map<int, std::map<int, XmlScalingRow>>& XmlScalingResults()
{
    static std::map<int, std::map<int, XmlScalingRow>> results;
    return results;
}

// The CPU time of this thread in milliseconds: on a machine loaded by other
// work, the time the thread waits for a core does not count.
double ThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // 2 s and 500,000,000 ns give 2500.0. Only the difference of two readings on the same thread
    // has a meaning.
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

void BM_MusicXmlScaling(benchmark::State& state, XmlScalingKind kind, int nBars)
{
    QTemporaryDir folder;
    const QString input = folder.filePath("input.musicxml");
    const QString output = folder.filePath("output.musicxml");
    {
        // The block closes the file before the importer opens it by path, and frees the text
        // before any timing.
        const std::string text = ScalingFile(kind, nBars);
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("the input file cannot be written");
            return;
        }
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    // Far above any real time, so the first run always replaces it in the minimum.
    XmlScalingRow row{1e300, 1e300};
    for (auto _ : state) {
        for (int nRun = 0; nRun < SCALING_RUNS; ++nRun) {
            // Declared before the score and so destroyed after it, which keeps the pointer given
            // to the score valid for the score's whole life.
            scoretest::FirstBarDocument document(1);
            CScore score;
            score.SetDocument(&document);
            double dStart = ThreadMilliseconds();
            {
                COperationManager manager(nullptr, nullptr, &score.GetObjectIdCounter());
                CMusicXmlImporter importer(&score, nullptr);
                if (!importer.Import(&manager, CString(input.toUtf8().constData()))) {
                    // Returning here records no row. If 200 bars failed, 400 would be compared
                    // with 100, and linear growth would then read 4.0.
                    state.SkipWithError("the generated file is refused");
                    return;
                }
            }
            row.dImport = std::min(row.dImport, ThreadMilliseconds() - dStart);
            dStart = ThreadMilliseconds();
            // Creating the writer is timed with the export. Its destruction is not, as it lives
            // until the end of the run.
            CMusicXmlWriter writer(&score, CString(output.toUtf8().constData()));
            if (!writer.WritePartFile(nullptr, score.GetPartCount() - 1)) {
                state.SkipWithError("the export fails");
                return;
            }
            row.dExport = std::min(row.dExport, ThreadMilliseconds() - dStart);
        }
    }
    state.counters["import_ms"] = row.dImport;
    state.counters["export_ms"] = row.dExport;
    XmlScalingResults()[static_cast<int>(kind)][nBars] = row;
}

void PrintXmlScalingTable()
{
    for (const auto& [nKind, rows] : XmlScalingResults()) {
        std::printf("\n%s\n%6s %11s %7s %11s %7s\n", XmlScalingKindName(static_cast<XmlScalingKind>(nKind)), "bars",
                    "import ms", "growth", "export ms", "growth");
        const XmlScalingRow* pBefore = nullptr;
        for (const auto& [nBars, row] : rows) {
            if (pBefore == nullptr)
                std::printf("%6d %11.1f %7s %11.1f %7s\n", nBars, row.dImport, "", row.dExport, "");
            else
                std::printf("%6d %11.1f %7.2f %11.1f %7.2f\n", nBars, row.dImport, row.dImport / pBefore->dImport,
                            row.dExport, row.dExport / pBefore->dExport);
            // The row is a reference into the map, so the pointer stays good in the next round; a
            // copy in the loop variable would not outlive its round.
            pBefore = &row;
        }
    }
}

void RegisterMusicXmlScalingBenchmarks()
{
    for (XmlScalingKind kind : {XmlScalingKind::piano, XmlScalingKind::parts16}) {
        for (int nBars : SCALING_BAR_COUNTS) {
            const std::string name = std::string("BM_MusicXmlScaling/")
                                     + (kind == XmlScalingKind::piano ? "piano" : "parts16") + "/"
                                     + std::to_string(nBars);
            // One iteration, because the body already repeats the work five times; the library
            // would otherwise choose its own count and multiply that.
            benchmark::RegisterBenchmark(name.c_str(), BM_MusicXmlScaling, kind, nBars)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    }
}

} // namespace
} // namespace tv

int main(int argc, char** argv)
{
    // Qt reads the platform when the application object is created, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    tv::RegisterScoreObjectCreators(tv::CScoreObjectFactory::Global());
    tv::CProgressInterface::s_bNoProgressDialog = true;
    benchmark::Initialize(&argc, argv);
    tv::RegisterMusicXmlScalingBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tv::PrintXmlScalingTable();
    return 0;
}
