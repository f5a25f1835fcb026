// What opening a score and editing it wait on in the MIDI model: the whole
// build of a generated score of 4 staves × 400 bars (three-note chords,
// a slur over every bar of the first staff, a hairpin over every two bars
// of the second, a syllable under every chord of the first staff), and one
// piecewise edit with the flush that renders its measure: a head's pitch
// changed, a tempo mark's tempo changed. Counters: the notes and events the
// build makes, and the peak resident memory it adds.

#include "../PeakMemory.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/StartupRegistration.h"
#include "Mac/MacMFC/WinApp.h"
#include "Score/BarlineChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Part.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/SystemManager.h"
#include "Score/TempoMarkChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace tv {
namespace {

// The bars come to 4 × 400 = 1600; with four chords of three heads in each, FillBar asks for 19200
// notes, and the constructor adds one more head.
constexpr int CONVERSION_STAVES = 4;
constexpr int CONVERSION_BARS = 400;
// Two encodings of the quarter: this one goes to InsertNote, the next one to the tempo mark's
// SetValues.
constexpr int CONVERSION_QUARTER_BITS = 128;
constexpr int CONVERSION_QUARTER_TYPE = 4;

class ConversionDocument : public CScoreDocument {
public:
    ConversionDocument()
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

// The generated score and its document; the bar in the middle holds a tempo
// mark.
struct ConversionScore {
    // Declared before the score, which is given its address: members are destroyed in reverse
    // order, so the document outlives the score.
    ConversionDocument document;
    CScore score;
    // Both stay null until the constructor has filled the bars; RunEdit checks them before it
    // edits.
    CTempoMarkChunk* pMark = nullptr;
    CNoteChunk* pHead = nullptr;

    ConversionScore()
    {
        score.SetDocument(&document);
        auto pPart = std::make_unique<CPart>(score.GetObjectIdCounter().Next());
        pPart->InitEmpty(&score, &score.GetObjectIdCounter());
        // Stays valid after the part is moved into the score, since moving a unique_ptr hands over
        // ownership and leaves the part where it is.
        CSystemManager& manager = *pPart->GetSystemManager();
        for (int s = 0; s < CONVERSION_STAVES; ++s)
            manager.CreateStaff(0, CStaff::kindNormal, s);
        // All bars exist before the first is filled, because a hairpin started in bar k already
        // needs the measure of bar k + 1.
        for (int k = 0; k < CONVERSION_BARS; ++k)
            manager.CreateSystemWithMeasures(k, 1000, CBarlineChunk::kindSingle);
        score.AddPart(std::move(pPart));
        for (int k = 0; k < CONVERSION_BARS; ++k) {
            for (int s = 0; s < CONVERSION_STAVES; ++s)
                FillBar(*manager.GetStaff(s)->GetMeasure(k), s, k);
            CreateSlur(nullptr, manager.GetStaff(0)->GetMeasure(k), 0x0100, manager.GetStaff(0)->GetMeasure(k), 0x7F00);
            // Hairpins start in bars 0, 2, ... 398, so the last one ends in bar 399. With an odd
            // bar count the second test drops the one that would run past the end.
            if (k % 2 == 0 && k + 1 < CONVERSION_BARS)
                CHairpinChunkData::Create(nullptr, manager.GetStaff(1)->GetMeasure(k), 0x0100,
                                          manager.GetStaff(1)->GetMeasure(k + 1), 0x7F00, 1);
        }
        CMeasure* pMiddle = manager.GetStaff(0)->GetMeasure(CONVERSION_BARS / 2);
        pMark = CTempoMarkChunk::Insert(nullptr, pMiddle, 0x4000, score.GetObjectIdCounter().Next());
        // Step 9 lies above every generated chord, whose steps run from 0 to 8, so the edited head
        // never shares a pitch position with a chord head.
        const int nPitch = MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 9);
        pHead = pMiddle->InsertNote(nullptr, nPitch, 0.0, CONVERSION_QUARTER_BITS, 0);
    }

    // Four quarters of three-note chords; a syllable under each on the first staff.
    static void FillBar(CMeasure& measure, int nStaff, int nBar)
    {
        static const char* const SYLLABLES[] = {"Lo", "rem", "ip", "sum"};
        for (int q = 0; q < 4; ++q) {
            // Bar 7, staff 2, beat 3 gives (7 + 2 + 3) % 5 = 2, so the chord takes steps 2, 4 and
            // 6.
            const int nRoot = (nBar + nStaff + q) % 5;
            CNoteChunk* pHead = nullptr;
            for (int nStep : {nRoot, nRoot + 2, nRoot + 4})
                pHead = measure.InsertNote(nullptr, MakePitchPosition(STAFF_STEP_BOTTOM_LINE + nStep), q / 4.0,
                                           CONVERSION_QUARTER_BITS, 0);
            // The last head inserted leads through its stem to the chord's event, so a chord gets
            // one syllable. Even beats end in a hyphen and odd ones in a space: Lo-rem ip-sum.
            if (nStaff == 0 && pHead != nullptr && pHead->GetStem() != nullptr)
                if (CVerticalEventChunk* pEvent = pHead->GetStem()->GetVerticalEvent())
                    pEvent->SetLyricText(nullptr, 0, CString(SYLLABLES[q]), q % 2 == 0 ? '-' : ' ');
        }
    }
};

ConversionScore& SharedScore()
{
    // Built on the first call, which the benchmarks make before their timed loops. Later runs
    // share it, edits included.
    static ConversionScore score;
    return score;
}

void CountEvents(const CMidi& midi, benchmark::State& state)
{
    long nNotes = 0;
    long nEvents = 0;
    for (int p = 0; p < midi.GetPartCount(); ++p) {
        const CMidiPart* pPart = midi.GetPart(p);
        for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t) {
            const CMidiTrack* pTrack = pPart->GetTrack(t);
            for (int m = 0; m < pTrack->GetMeasureCount(); ++m) {
                const CMidiMeasure* pMeasure = pTrack->GetMeasureByIndex(m);
                nEvents += pMeasure->GetEventCount();
                for (int i = 0; i < pMeasure->GetEventCount(); ++i)
                    nNotes += pMeasure->GetEvent(i)->GetStatus() == CMidiTrackEvent::statusNoteOn ? 1 : 0;
            }
        }
    }
    // Assigned, not added up, so the counters show the last build counted.
    state.counters["notes"] = static_cast<double>(nNotes);
    state.counters["events"] = static_cast<double>(nEvents);
}

// The whole build, as opening the score runs it.
void BM_WholeBuild(benchmark::State& state)
{
    ConversionScore& input = SharedScore();
    long nPeakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto pMidi = std::make_unique<CMidi>();
        // The mark is reset before the baseline is read; otherwise an earlier, higher peak would
        // count as memory this build added.
        bench::ResetPeakResidentSize();
        const long nBefore = bench::StatusKilobytes("VmRSS");
        state.ResumeTiming();
        pMidi->SyncWithScore(&input.score);
        state.PauseTiming();
        // With 200000 kB before and a peak of 260000 kB, the build added 60000 kB, reported as
        // about 58.6 MB. The largest of the iterations is kept.
        nPeakKb = std::max(nPeakKb, bench::StatusKilobytes("VmHWM") - nBefore);
        CountEvents(*pMidi, state);
        // The shared score outlives this model, so it is detached before the model is deleted.
        input.score.AttachMidi(nullptr, TRUE);
        pMidi.reset();
        // The next PauseTiming, at the top of the loop or by the library at its end, needs a
        // running timer.
        state.ResumeTiming();
    }
    state.counters["peak MB"] = static_cast<double>(nPeakKb) / 1024.0;
}
BENCHMARK(BM_WholeBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// One edit and the flush that renders what it queued.
template <typename Edit>
void RunEdit(benchmark::State& state, Edit edit)
{
    ConversionScore& input = SharedScore();
    CMidi midi;
    midi.SyncWithScore(&input.score);
    // Without these partners the loop would time an edit that has no MIDI counterpart to update.
    if (input.pHead == nullptr || input.pHead->GetMidiNote() == nullptr || input.pMark == nullptr
        || input.pMark->GetSyncPartner() == nullptr) {
        state.SkipWithError("the edited head or tempo mark has no MIDI partner");
        return;
    }
    int nStep = 0;
    for (auto _ : state) {
        // The step starts at 1 and changes parity each time, so consecutive edits set different
        // values and none repeats the one before.
        edit(input, ++nStep);
        // Flushed inside the loop, so that each iteration pays for its own edit and no queue
        // builds up.
        midi.FlushPendingUpdates(TRUE);
    }
    input.score.AttachMidi(nullptr, TRUE);
}

void BM_PitchChange(benchmark::State& state)
{
    RunEdit(state, [](ConversionScore& input, int nStep) {
        // Alternates between steps 10 and 9, both clear of the chord under the head.
        input.pHead->SetPitch(nullptr, MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 9 + nStep % 2), 0);
    });
}
BENCHMARK(BM_PitchChange)->Unit(benchmark::kMicrosecond);

void BM_TempoMarkEdit(benchmark::State& state)
{
    RunEdit(state, [](ConversionScore& input, int nStep) {
        // The tempo alternates between 101 and 100.
        input.pMark->SetValues(CONVERSION_QUARTER_TYPE, 0, 100 + nStep % 2, 1);
    });
}
BENCHMARK(BM_TempoMarkEdit)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tv

int main(int argc, char** argv)
{
    // Set before the application object is made, since Qt picks its platform plugin at start-up;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    tv::RunStartupRegistration();
    tv::CWinApp application("Tonvia 64", argc, argv);
    // Done before the benchmarks run, as the first of them builds the shared score.
    tv::RegisterScoreObjectCreators(tv::CScoreObjectFactory::Global());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
