#include "MIDI/MidiGlissando.h"
#include "MIDI/MidiTremolo.h"

#include "NoteGroupBench.h"
#include "Score/GlissChunk.h"
#include "Score/LongTremoloChunk.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using midi_test::NoteGroupBench;

void SetStrokes(CStemChunk* pStem, int nStrokes)
{
    CStemChunk::Articulations block = pStem->GetArticulations();
    block[CStemChunk::artTremoloStrokes] = static_cast<BYTE>(nStrokes);
    pStem->ChangeArticulations(nullptr, block);
}

// A tremolo repeats the note every quarter / 2^strokes ticks for two
// thirds of that, while a repeat fits before the note's end; strokes that
// leave less than a tick (or repeats of no length) play the note as written.
TEST(MidiTremolo, RepeatsTheNoteAtTheRateOfItsStrokes)
{
    struct Case {
        const char* pszName;
        int nLength;
        int nStrokes;
        std::string notes;
    };
    const Case cases[] = {
        {"half note, one stroke", 240, 1, "0:64+40 60:64+40 120:64+40 180:64+40"},
        {"quarter, one stroke", 120, 1, "0:64+40 60:64+40"},
        {"dotted eighth: once, no repeat", 90, 1, "0:64+40"},
        {"eighth: as written", 60, 1, "0:64+60"},
        {"quarter, two strokes", 120, 2, "0:64+20 30:64+20 60:64+20 90:64+20"},
        {"seven strokes: under a tick", 480, 7, "0:64+480"},
        {"31 strokes", 480, 31, "0:64+480"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        NoteGroupBench bench;
        CStemChunk* pStem = bench.Stem(0, 0, {0}, c.nLength);
        SetStrokes(pStem, c.nStrokes);
        bench.Bar(0)->Render();
        EXPECT_EQ(bench.Notes(), c.notes);
        EXPECT_EQ(NoteGroupBench::NoteOf(pStem)->GetWrittenDuration(), c.nLength);
    }
}

// A two-note tremolo alternates first and second note every L ticks from
// the first note's start, the second note itself taking the last place;
// without exactly two consecutive notes it adds nothing.
TEST(MidiAltTremolo, AlternatesTheTwoNotesAndEndsOnTheSecond)
{
    NoteGroupBench bench;
    CLongTremoloChunkData tremolo(700);
    CMidiAltTremolo* pGroup = tremolo.GetMidiPartner();
    CMidiNote* pFirst = bench.Note(0, 0, 60, 240);
    CMidiNote* pSecond = bench.Note(0, 240, 67, 240);
    pGroup->AddEvent(pFirst);
    pGroup->AddEvent(pSecond);
    bench.Bar(0)->Render();
    EXPECT_EQ(bench.Notes(), "0:60+40 60:67+40 120:60+40 180:67+40 240:60+40 300:67+40 360:60+40 420:67+40");
    EXPECT_EQ(pSecond->GetAbsoluteTime(), 420);
    EXPECT_EQ(pSecond->GetWrittenOffset(), 240);
    EXPECT_EQ(pSecond->GetWrittenDuration(), 240);
    EXPECT_EQ(pGroup->GetAdded().size(), 6u);
    EXPECT_EQ(pGroup->GetAdded().back()->GetNextChained(), pSecond);

    // Removing a note takes every added note along.
    pGroup->RemoveEvent(pSecond);
    EXPECT_TRUE(pGroup->GetAdded().empty());
    pSecond->SetDurations(240, 240);
    pSecond->SetOffsets(240, 240);
    bench.Bar(0)->ReinsertEvent(pSecond, nullptr);
    pGroup->Render(bench.Bar(0));
    EXPECT_EQ(bench.Notes(), "0:60+40 240:67+240");
}

// A glissando plays every key between its notes in equal slots up to the
// end note, the velocity moving towards the end note's; adjacent keys, a
// tied start note or a slide of no length after the halving change nothing.
TEST(MidiGlissando, SlidesThroughTheKeysBetweenItsNotes)
{
    struct Case {
        const char* pszName;
        int nFromStep, nToStep;
        int nToTick, nToLength;
        BOOL bFurther;
        BOOL bTied;
        std::string notes;
    };
    const Case cases[] = {
        {"C4 to E4 over 480 ticks", -2, 0, 480, 120, FALSE, FALSE, "0:60+120 120:61+120 240:62+120 360:63+120 480:64+120"},
        {"adjacent keys", 0, 1, 480, 120, FALSE, FALSE, "0:64+120 480:65+120"},
        {"the end note starts another", -2, 0, 480, 240, TRUE, FALSE,
         "0:60+90 90:61+90 180:62+90 270:63+90 480:64+240"},
        {"halved to nothing", -2, 0, 60, 240, TRUE, FALSE, "0:60+120 60:64+240"},
        {"tied start note", -2, 0, 480, 120, FALSE, TRUE, "0:60+120 ~120:60+60 480:64+120"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        NoteGroupBench bench(3);
        CStemChunk* pFrom = bench.Stem(0, 0, {c.nFromStep}, 120, 60);
        CStemChunk* pTo = bench.Stem(c.nToTick / 480, c.nToTick % 480, {c.nToStep}, c.nToLength, 100);
        if (c.bTied)
            NoteGroupBench::NoteOf(pFrom)->SetNextPiece(bench.Note(0, 120, 60, 60));
        CGlissChunkData glissando(700);
        CGlissChunkData further(701);
        glissando.AddHead(pFrom->GetHead(0));
        glissando.AddHead(pTo->GetHead(0));
        if (c.bFurther)
            pTo->GetHead(0)->SetGlissandoLink(&further, FALSE);
        glissando.RebuildMidiPartner();
        CMidiGlissando* pGroup = glissando.GetMidiPartner();
        pGroup->Render(bench.Bar(0));
        std::string notes = bench.Notes();
        EXPECT_EQ(notes, c.notes);
        if (c.nToTick == 480 && !c.bFurther && !c.bTied && c.nFromStep == -2) {
            ASSERT_EQ(pGroup->GetAdded().size(), 3u);
            EXPECT_EQ(pGroup->GetAdded()[0]->GetVelocity(), 60);
            EXPECT_EQ(pGroup->GetAdded()[2]->GetVelocity(), 80);
            EXPECT_EQ(NoteGroupBench::NoteOf(pFrom)->GetNextChained(), pGroup->GetAdded()[0]);
        }
        if (c.bFurther)
            pTo->GetHead(0)->SetGlissandoLink(nullptr, FALSE);
    }
}

} // namespace
} // namespace tv
