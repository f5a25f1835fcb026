// What "Convert MIDI to score" waits on: a generated three-minute piece for
// two hands (90 bars of 4/4 at 120 quarters a minute, 120 ticks a quarter)
// played a little off the beat: a right hand of eighths, and a left hand of
// three-note chords on each beat with a held bass under them. Timed: the
// quantisation to sixteenths and the whole conversion into a new score,
// as the road runs them. Counters: the notes read and the score's vertical
// events made, and the peak resident memory the conversion adds.

#include "../PeakMemory.h"
#include "MIDI/MidiTestModel.h"
#include "Score/SettingsDocument.h"
#include "MIDI/MidiQuantize.h"
#include "MIDI/MidiToScore.h"
#include "Mac/MacMFC/StartupRegistration.h"
#include "Mac/MacMFC/WinApp.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEventChunk.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace tv {
namespace {

constexpr int MIDI_SCORE_BENCH_BARS = 90;
constexpr int MIDI_SCORE_BENCH_QUARTER = 120;

// A note placed at its tick, split over bar lines as a file read would.
void AddBenchNote(midi_test::MidiOnlyDocument& doc, CMidiTrack* pTrack, int nTick, int nDuration, int nKey)
{
    CMidiMeasure* pMeasure = pTrack->GetMeasureAt(nTick, FALSE);
    if (pMeasure == nullptr)
        return;
    auto pNote = std::make_unique<CMidiNote>(doc.midi.NextObjectId(), nKey, 90, nTick - pMeasure->GetStartTick(), 1);
    auto* pAdded = static_cast<CMidiNote*>(pMeasure->AddEvent(std::move(pNote)));
    pTrack->PlaceNote(pAdded, nTick, nDuration);
}

// The two hands; the jitter moves onsets and lengths by up to 7 ticks.
int FillPiece(midi_test::MidiOnlyDocument& doc)
{
    CMidiPart* pPart = doc.midi.AddPart(0);
    pPart->AppendTrack(std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE));
    pPart->AppendTrack(std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE));
    // One bar more for the last held bass.
    for (int i = 0; i <= MIDI_SCORE_BENCH_BARS; ++i)
        pPart->AppendBar(TRUE);
    CMidiTrack* pRight = pPart->GetTrack(1);
    CMidiTrack* pLeft = pPart->GetTrack(2);
    const int nEighth = MIDI_SCORE_BENCH_QUARTER / 2;
    int nNotes = 0;
    for (int nBar = 0; nBar < MIDI_SCORE_BENCH_BARS; ++nBar) {
        const int nStart = nBar * 4 * MIDI_SCORE_BENCH_QUARTER;
        for (int i = 0; i < 8; ++i, ++nNotes) {
            const int nJitter = (nBar * 8 + i) * 37 % 15 - 7;
            AddBenchNote(doc, pRight, std::max(nStart + i * nEighth + nJitter, 0), nEighth - 5, 67 + (nBar + i) % 12);
        }
        for (int q = 0; q < 4; ++q) {
            const int nRoot = 48 + (nBar + q) % 7;
            for (int nKey : {nRoot, nRoot + 4, nRoot + 7}) {
                AddBenchNote(doc, pLeft, nStart + q * MIDI_SCORE_BENCH_QUARTER + (q % 2) * 3, MIDI_SCORE_BENCH_QUARTER - 9, nKey);
                ++nNotes;
            }
        }
        AddBenchNote(doc, pLeft, nStart, 4 * MIDI_SCORE_BENCH_QUARTER + 11, 36 + nBar % 5);
        ++nNotes;
    }
    return nNotes;
}

long CountVerticalEvents(const CScore& score)
{
    long nEvents = 0;
    for (int p = 0; p < score.GetPartCount(); ++p) {
        const CSystemManager* pSystems = score.GetPart(p)->GetSystemManager();
        for (int s = 0; s < pSystems->GetStaffCount(); ++s) {
            for (int k = 0; k < pSystems->GetSystemCount(); ++k) {
                const CMeasure* pMeasure = pSystems->GetStaff(s)->GetMeasure(k);
                if (pMeasure == nullptr)
                    continue;
                for (const auto& pChunk : pMeasure->GetChunks())
                    nEvents += TagCast<CVerticalEventChunk>(pChunk.get()) != nullptr ? 1 : 0;
            }
        }
    }
    return nEvents;
}

// Quantisation and conversion of the whole piece.
void BM_ConvertThreeMinutePiece(benchmark::State& state)
{
    long nPeakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto pSource = std::make_unique<midi_test::MidiOnlyDocument>();
        const int nNotes = FillPiece(*pSource);
        scoretest::SettingsDocument target({});
        auto pScore = std::make_unique<CScore>();
        pScore->SetDocument(&target);
        const MidiToScoreOptions options = MidiToScoreOptions::FromChoices(pSource->midi, 6, 6, 2, 3, FALSE, TRUE, TRUE, 4);
        QuantizeOptions quantize;
        quantize.nTolerance = options.nTolerance;
        bench::ResetPeakResidentSize();
        const long nBefore = bench::StatusKilobytes("VmRSS");
        state.ResumeTiming();
        QuantizeMidiMeasures(quantize, &pSource->midi, options.nOnsetGrid, options.nDurationGrid);
        const BOOL bDone = ConvertMidiToScoreTask(nullptr, &pSource->midi, pScore.get(), options.nVoiceLimit,
                                                  options.nMeasuresPerSystem);
        state.PauseTiming();
        if (!bDone)
            state.SkipWithError("the conversion failed");
        nPeakKb = std::max(nPeakKb, bench::StatusKilobytes("VmHWM") - nBefore);
        state.counters["notes"] = nNotes;
        state.counters["vertical events"] = static_cast<double>(CountVerticalEvents(*pScore));
        pScore.reset();
        pSource.reset();
        state.ResumeTiming();
    }
    state.counters["peak MB"] = static_cast<double>(nPeakKb) / 1024.0;
}
BENCHMARK(BM_ConvertThreeMinutePiece)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace tv

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    tv::RunStartupRegistration();
    tv::CWinApp application("Tonvia 64", argc, argv);
    tv::RegisterScoreObjectCreators(tv::CScoreObjectFactory::Global());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
