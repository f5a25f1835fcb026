#include "MIDI/MidiCrescendo.h"
#include "MIDI/MidiFileWriter.h"
#include "MIDI/MidiTrill.h"

#include "NoteGroupBench.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/TrillChunk.h"
#include "SmfCheckFiles.h"
#include "SmfListing.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tv {
namespace {

using midi_test::NoteGroupBench;

// A bar with a staccato quarter, a trilled quarter and two quarters under
// a hairpin, the last with a fermata, saved as played: the file holds the
// rendered notes and the fermata's tempo events at their ticks.
TEST(MidiRenderedFile, ASavedFilePlaysWhatTheGroupsRendered)
{
    NoteGroupBench bench(1);
    bench.FirstTrack()->GetMeasureByIndex(0)->AddEvent(std::make_unique<CMidiTempo>(bench.Midi().NextObjectId()));
    CStemChunk* pStaccato = bench.Stem(0, 0, {0});
    CStemChunk* pTrilled = bench.Stem(0, 120, {2});
    CStemChunk* pLouder = bench.Stem(0, 240, {0});
    CStemChunk* pHeld = bench.Stem(0, 360, {2});
    CStemChunk::Articulations block = pStaccato->GetArticulations();
    block[CStemChunk::artStaccato] = 1;
    block[CStemChunk::artStaccatoLength] = 50;
    pStaccato->ChangeArticulations(nullptr, block);
    CTrillChunkData trill(700);
    trill.RecordPermutationLevel(nullptr, 8);
    trill.GetMidiPartner()->AddEvent(NoteGroupBench::NoteOf(pTrilled));
    CHairpinChunkData hairpin(701, 1);
    hairpin.SetBeginPermill(753);
    hairpin.SetEndPermill(1129);
    for (CStemChunk* pStem : {pLouder, pHeld})
        hairpin.GetMidiPartner()->AddEvent(NoteGroupBench::NoteOf(pStem));
    pHeld->ChangeFermata(nullptr, 1);
    bench.Bar(0)->Render();

    bench.Midi().SetSmfFormat(1);
    QTemporaryDir folder;
    CMidiFileWriter writer(bench.Midi());
    ASSERT_TRUE(writer.Save(CMidiTrackEvent::timePlayed, CString(folder.filePath("rendered.mid").toUtf8().constData())));
    // 120 bpm, 60 bpm over the held note, 120 bpm again.
    std::string expected = "format 1 division 120 tracks 2\n"
                           "track 0\n0 FF 5107A120\n360 FF 510F4240\n480 FF 5107A120\n480 FF 2F\n"
                           "track 1\nnote 0 64 0 60 80\n";
    for (int i = 0; i < 8; ++i)
        expected += "note 0 " + std::to_string(i % 2 == 0 ? 67 : 69) + " " + std::to_string(120 + 15 * i) + " 15 80\n";
    expected += "note 0 64 240 120 64\nnote 0 67 360 120 96\n480 FF 2F\n";
    const CMidiByteBuffer& buffer = writer.GetBuffer();
    EXPECT_EQ(midi_test::SmfListing(buffer.GetData(), buffer.GetLength()), expected);
    midi_test::LeaveForSmfCheck("rendered", buffer, expected);
}

} // namespace
} // namespace tv
