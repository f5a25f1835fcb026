// MP3 export's two costs: the LAME encode of a three-minute raw render, in
// times real time, at each quality setting; and the whole "Save as MP3" of
// a three-minute piece without a device (temporary MIDI file, offline
// render through TimGM6mb, encode, clean-up), in seconds.

#include "ThreeMinutePiece.h"

#include "MIDI/NativeSounds/AudioExport.h"
#include "MIDI/NativeSounds/AudioFileWriter.h"
#include "MIDI/NativeSounds/FluidSynthMidiRenderer.h"
#include "MIDI/NativeSounds/MP3Encoder.h"
#include "MIDI/NativeSounds/SoundFontSlots.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/String.h"
#include "Settings/PropertiesOwner.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using tv::benchmark_piece::PIECE_SECONDS;
using tv::benchmark_piece::WriteThreeMinutePiece;

// The sound and MP3 settings as the application declares them, with slot
// A on TimGM6mb and the MP3 quality of the argument; in place for the
// scope.
class ExportSettings {
public:
    explicit ExportSettings(int nQuality)
    {
        m_owner.CreateInternalSet(false);
        tv::DeclareSoundFontProperties(m_owner, false);
        m_owner.SetString(8363, tv::CString(TV_TIMGM6MB_SOUNDFONT));
        m_owner.CreateVisibleSet(false);
        m_owner.DeclareInt(tv::MP3Encoder::PROPERTY_MODE, false, 2);
        m_owner.DeclareInt(tv::MP3Encoder::PROPERTY_BIT_RATE, false, 1);
        m_owner.DeclareInt(tv::MP3Encoder::PROPERTY_QUALITY, false, nQuality);
        tv::SetSettings(&m_owner);
    }
    ~ExportSettings() { tv::SetSettings(nullptr); }
    ExportSettings(const ExportSettings&) = delete;
    ExportSettings& operator=(const ExportSettings&) = delete;

private:
    tv::IPropertiesOwner m_owner;
};

bool RenderPiece(const QString& strMidi, const QString& strRaw)
{
    tv::CFluidSynthMidiRenderer renderer(strMidi.toStdString(), TV_TIMGM6MB_SOUNDFONT);
    if (!renderer.Start(strRaw.toStdString(), "raw"))
        return false;
    while (renderer.IsPlaying() && renderer.RenderBlock()) {
    }
    renderer.Stop();
    renderer.Finish();
    return true;
}

void BM_Mp3Encode(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString strRaw = folder.path() + "/piece.raw";
    if (!WriteThreeMinutePiece(folder.path() + "/piece.mid") || !RenderPiece(folder.path() + "/piece.mid", strRaw)) {
        state.SkipWithError("the piece cannot be rendered");
        return;
    }
    const ExportSettings settings(static_cast<int>(state.range(0)));
    const double dSeconds = QFileInfo(strRaw).size() / (44100.0 * 4);
    double dEncoded = 0;
    double dSpent = 0;
    for (auto _ : state) {
        tv::MP3Encoder encoder(true);
        tv::CProgressInterface progress{tv::CProgressInterface::Task()};
        const auto start = std::chrono::steady_clock::now();
        if (!encoder.ConfigureFromSettings()
            || encoder.EncodeFile(&progress, tv::CString(strRaw), tv::CString(folder.path() + "/piece.mp3"), {})
                != tv::MP3Encoder::Result::resultDone) {
            state.SkipWithError("the encode fails");
            return;
        }
        dSpent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        dEncoded += dSeconds;
    }
    state.counters["x_real_time"] = dSpent > 0 ? dEncoded / dSpent : 0;
    state.counters["mp3_kB"] = static_cast<double>(QFileInfo(folder.path() + "/piece.mp3").size()) / 1024;
}
// Quality settings 0 to 2: "really fast", "fast", "near-best".
BENCHMARK(BM_Mp3Encode)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(2);

void BM_WholeMp3Export(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString strMidi = folder.path() + "/piece.mid";
    if (!WriteThreeMinutePiece(strMidi)) {
        state.SkipWithError("the piece cannot be written");
        return;
    }
    const ExportSettings settings(1);
    // The document is the piece's MIDI file itself.
    tv::SetTemporaryMidiWriter([&strMidi](tv::CDocument*, const tv::CString& strPath) {
        return QFile::copy(strMidi, strPath.ToQString());
    });
    tv::CProgressInterface::s_bNoProgressDialog = true;
    for (auto _ : state) {
        if (!tv::ExportDocumentMp3(nullptr, tv::CString(folder.path() + "/piece.mp3"))) {
            state.SkipWithError("the export fails");
            break;
        }
    }
    tv::CProgressInterface::s_bNoProgressDialog = false;
    tv::SetTemporaryMidiWriter(nullptr);
    state.counters["piece_s"] = PIECE_SECONDS;
}
BENCHMARK(BM_WholeMp3Export)->Unit(benchmark::kSecond)->Iterations(2);

} // namespace

// The resources folder and the temporary folder are found through the
// application object.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
