#include "MIDI/MidiMordent.h"
#include "MIDI/MidiTrill.h"

#include "NoteGroupBench.h"
#include "Score/TrillChunk.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using midi_test::NoteGroupBench;

void Mark(CStemChunk* pStem, const std::vector<std::pair<int, BYTE>>& bytes)
{
    CStemChunk::Articulations block = pStem->GetArticulations();
    for (auto [nByte, nValue] : bytes)
        block[static_cast<size_t>(nByte)] = nValue;
    pStem->ChangeArticulations(nullptr, block);
}

// "tick:key+length" for a run of equal notes alternating between keys.
std::string Alternating(int nStart, int nLength, int nCount, int nKey, int nOther)
{
    std::string text;
    for (int i = 0; i < nCount; ++i)
        text += (i == 0 ? "" : " ") + std::to_string(nStart + i * nLength) + ":" + std::to_string(i % 2 == 0 ? nKey : nOther)
                + "+" + std::to_string(nLength);
    return text;
}

// A trill alternates the note (E4) with the step above (F4) in
// 2·ceil(speed·quarters/2) equal notes, the last taking the remainder; a
// speed of 0 or a note too short for two trill notes stays as written.
TEST(MidiTrill, AlternatesWithTheUpperNoteAndTheLastTakesTheRemainder)
{
    struct Case {
        const char* pszName;
        int nSpeed;
        int nLength;
        std::string notes;
    };
    const std::string eight = Alternating(0, 15, 8, 64, 65);
    const Case cases[] = {
        {"a quarter at speed 8", 8, 120, eight},
        {"100 ticks at speed 8", 8, 100, Alternating(0, 12, 7, 64, 65) + " 84:65+16"},
        {"speed 0", 0, 120, "0:64+120"},
        {"one tick", 8, 1, "0:64+1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        NoteGroupBench bench;
        CStemChunk* pStem = bench.Stem(0, 0, {0}, c.nLength);
        CTrillChunkData trill(700);
        trill.RecordPermutationLevel(nullptr, c.nSpeed);
        trill.GetMidiPartner()->AddEvent(NoteGroupBench::NoteOf(pStem));
        bench.Bar(0)->Render();
        EXPECT_EQ(bench.Notes(), c.notes);
        EXPECT_EQ(NoteGroupBench::NoteOf(pStem)->GetWrittenDuration(), c.nLength);
    }
}

// Rendering again reuses the added notes with their ids; a tied
// continuation follows the last trill note, split off as its key differs.
TEST(MidiTrill, ASecondRenderReusesItsNotesAndTheContinuationFollows)
{
    NoteGroupBench bench;
    CStemChunk* pStem = bench.Stem(0, 360, {0});
    CMidiNote* pNote = NoteGroupBench::NoteOf(pStem);
    bench.Track()->SetNoteDuration(pNote, 180);
    pNote->SetWrittenDuration(180);
    CMidiNote* pPiece = pNote->GetNextPiece();
    ASSERT_NE(pPiece, nullptr);
    CTrillChunkData trill(700);
    trill.RecordPermutationLevel(nullptr, 8);
    CMidiTrill* pGroup = trill.GetMidiPartner();
    pGroup->AddEvent(pNote);
    pGroup->Render(bench.Bar(0));
    EXPECT_EQ(bench.Notes(), Alternating(360, 15, 8, 64, 65) + " 480:64+60");
    ASSERT_EQ(pGroup->GetAdded().size(), 7u);
    EXPECT_EQ(pGroup->GetAdded().back()->GetNextChained(), pPiece);
    EXPECT_EQ(pGroup->GetAdded().back()->GetNextPiece(), nullptr);
    std::vector<int> ids;
    for (const CMidiNote* pAdded : pGroup->GetAdded())
        ids.push_back(pAdded->GetObjectId());

    // The measure refills the note from its head before the groups render.
    pNote->SetDurations(120, 180);
    pGroup->Render(bench.Bar(0));
    std::vector<int> again;
    for (const CMidiNote* pAdded : pGroup->GetAdded())
        again.push_back(pAdded->GetObjectId());
    EXPECT_EQ(again, ids);
    EXPECT_EQ(bench.Notes(), Alternating(360, 15, 8, 64, 65) + " 480:64+60");
    EXPECT_EQ(pNote->GetWrittenDuration(), 180);
}

// Mordents and turns play around the stem's highest note: upper (byte 5)
// and lower (byte 6) mordent d/8, d/8, the rest; a turn five fifths, the
// remainder unplayed. The ornament accidentals alter the neighbours.
TEST(MidiStemOrnament, MordentsAndTurnsSplitTheHighestNote)
{
    struct Case {
        const char* pszName;
        std::vector<std::pair<int, BYTE>> marks;
        int nLength;
        std::string notes;
    };
    const Case cases[] = {
        {"upper mordent", {{CStemChunk::artMordent, 1}}, 120, "0:60+120 0:64+15 15:65+15 30:64+90"},
        {"lower mordent", {{CStemChunk::artInvertedMordent, 1}}, 120, "0:60+120 0:64+15 15:62+15 30:64+90"},
        {"upper mordent, sharp", {{CStemChunk::artMordent, 1}, {CStemChunk::artFirstOrnamentAccidental, 128}}, 120,
         "0:60+120 0:64+15 15:66+15 30:64+90"},
        {"mordent on 7 ticks", {{CStemChunk::artMordent, 1}}, 7, "0:60+7 0:64+7"},
        {"turn", {{CStemChunk::artTurn, 1}}, 120, "0:60+120 0:64+24 24:62+24 48:64+24 72:65+24 96:64+24"},
        {"turn of 122 ticks", {{CStemChunk::artTurn, 1}, {CStemChunk::artSecondOrnamentAccidental, 32}}, 122,
         "0:60+122 0:64+24 24:61+24 48:64+24 72:65+24 96:64+24"},
        {"turn on 4 ticks", {{CStemChunk::artTurn, 1}}, 4, "0:60+4 0:64+4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        NoteGroupBench bench;
        CStemChunk* pStem = bench.Stem(0, 0, {-2, 0}, c.nLength);
        Mark(pStem, c.marks);
        bench.Bar(0)->Render();
        EXPECT_EQ(bench.Notes(), c.notes);
    }
}

// The first ornament attached to a note plays it: a trill attached before
// a mordent keeps the note, and the mordent adds nothing.
TEST(MidiStemOrnament, TheFirstOrnamentAttachedWins)
{
    NoteGroupBench bench;
    CStemChunk* pStem = bench.Stem(0, 0, {0});
    CTrillChunkData trill(700);
    trill.RecordPermutationLevel(nullptr, 8);
    trill.GetMidiPartner()->AddEvent(NoteGroupBench::NoteOf(pStem));
    Mark(pStem, {{CStemChunk::artMordent, 1}});
    bench.Bar(0)->Render();
    EXPECT_EQ(bench.Notes(), Alternating(0, 15, 8, 64, 65));
    const auto* pMordent = static_cast<const CMidiMordent*>(pStem->GetArticulationGroup(0));
    EXPECT_EQ(pMordent->GetKind(), CMidiNoteGroup::kindUpperMordent);
    EXPECT_TRUE(pMordent->GetAdded().empty());
}

} // namespace
} // namespace tv
