#include "MIDI/MidiRandomStyle.h"
#include "MIDI/StyleSwing.h"

#include "NoteGroupBench.h"
#include "Score/BeamChunk.h"
#include "Score/TupletChunk.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tv {
namespace {

using midi_test::NoteGroupBench;

// Beamed eighths of 60 ticks on the treble staff.
class SwingTest : public testing::Test {
protected:
    CStemChunk* Eighth(int nBar, int nTick, int nStep = 0)
    {
        return bench.Stem(nBar, nTick, {nStep}, 60, 80, scoretest::EIGHTH);
    }
    void Beam(std::initializer_list<CStemChunk*> stems)
    {
        CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, bench.grid.Staff(0));
        for (CStemChunk* pStem : stems)
            pBeam->AddStem(pStem);
    }
    void Swing()
    {
        for (int k = 0; k < bench.Track()->GetMeasureCount(); ++k)
            swing.ApplyToMeasure(bench.Bar(k));
    }

    NoteGroupBench bench{4};
    CStyleSwing swing;
};

// Pairs form left to right: 60 + 60 plays as 80 + 40, the second 20 ticks
// late; a third eighth of the beam waits for a partner of its own.
TEST_F(SwingTest, BeamedEighthPairsPlayTwoToOne)
{
    CStemChunk* a = Eighth(0, 0);
    CStemChunk* b = Eighth(0, 60, 1);
    CStemChunk* c = Eighth(0, 120, 2);
    CStemChunk* d = Eighth(0, 180);
    CStemChunk* e = Eighth(0, 240, 1);
    Beam({a, b, c, d, e});
    Swing();
    EXPECT_EQ(bench.Notes(), "0:64+80 80:65+40 120:67+80 200:64+40 240:65+60");
    EXPECT_EQ(NoteGroupBench::NoteOf(b)->GetWrittenOffset(), 60);
    EXPECT_EQ(NoteGroupBench::NoteOf(b)->GetWrittenDuration(), 60);
    EXPECT_EQ(NoteGroupBench::NoteOf(a)->GetWrittenDuration(), 60);
}

// A tied note, a triplet or two separate beams keep their eighths even.
TEST_F(SwingTest, TiesTupletsAndBeamBreaksAreNotSwung)
{
    CStemChunk* a = Eighth(0, 0);
    CStemChunk* b = Eighth(0, 60, 1);
    CStemChunk* c = Eighth(0, 120);
    CStemChunk* d = Eighth(0, 180, 1);
    CStemChunk* e = Eighth(0, 240);
    CStemChunk* f = Eighth(0, 300, 1);
    Beam({a, b});
    Beam({c, d});
    Beam({e, f});
    NoteGroupBench::NoteOf(b)->SetNextPiece(bench.Note(0, 100, 65, 10));
    CTupletChunkData triplet(900);
    c->AddTuplet(&triplet);
    Swing();
    EXPECT_EQ(bench.Notes(), "0:64+60 60:65+60 ~100:65+10 120:64+60 180:65+60 240:64+80 320:65+40");
    c->RemoveTuplet(&triplet);
}

// The last eighth of a bar pairs with the first of the next only when it
// plays as written and ends at the bar line.
TEST_F(SwingTest, APairAcrossTheBarLineNeedsAnUnshortenedNote)
{
    CStemChunk* a = Eighth(0, 420);
    CStemChunk* b = Eighth(1, 0, 1);
    CStemChunk* c = Eighth(2, 420);
    CStemChunk* d = Eighth(3, 0, 1);
    Beam({a, b});
    Beam({c, d});
    NoteGroupBench::NoteOf(c)->SetPlayedDuration(50);
    Swing();
    EXPECT_EQ(bench.Notes(), "420:64+60 ~480:64+20 500:65+40 1380:64+50 1440:65+60");
}

// Over many draws a randomized start moves by at most the timing amount
// (a start before the bar mirrored into it) and the velocity by at most
// 1.27 x the velocity amount; the written offset stays, and tied pieces
// follow their note end to end with its velocity.
TEST(MidiRandomStyle, MovesStartsAndVelocitiesWithinTheirAmounts)
{
    NoteGroupBench bench;
    CMidiRandomStyle random(5, 15);
    std::vector<CMidiNote*> notes;
    for (int nTick : {0, 120, 240})
        notes.push_back(NoteGroupBench::NoteOf(bench.Stem(0, nTick, {0}, 120, 60)));
    CMidiNote* pTied = NoteGroupBench::NoteOf(bench.Stem(0, 400, {2}, 120, 60));
    bench.Track()->SetNoteDuration(pTied, 120);
    pTied->SetWrittenDuration(120);
    CMidiNote* pPiece = pTied->GetNextPiece();
    ASSERT_NE(pPiece, nullptr);
    int nLargestShift = 0;
    int nLargestChange = 0;
    for (int nRound = 0; nRound < 300; ++nRound) {
        for (CMidiNote* pNote : notes) {
            const int nWritten = pNote->GetWrittenOffset();
            pNote->SetVelocity(60, FALSE);
            bench.Track()->MoveEvent(pNote, nWritten);
            pNote->SetWrittenOffset(nWritten);
        }
        pTied->SetVelocity(60, TRUE);
        bench.Track()->MoveEvent(pTied, 400);
        pTied->SetWrittenOffset(400);
        random.ApplyToMeasure(bench.Bar(0));
        for (CMidiNote* pNote : notes) {
            const int nShift = std::abs(pNote->GetPlayedOffset() - pNote->GetWrittenOffset());
            nLargestShift = std::max(nLargestShift, nShift);
            nLargestChange = std::max(nLargestChange, std::abs(pNote->GetVelocity() - 60));
            EXPECT_GE(pNote->GetPlayedOffset(), 0);
            EXPECT_EQ(pNote->GetWrittenVelocity(), 60);
        }
        EXPECT_LE(std::abs(pTied->GetAbsoluteTime() - 400), 5);
        EXPECT_EQ(pPiece->GetAbsoluteTime(), pTied->GetAbsoluteTime() + pTied->GetPlayedDuration());
        EXPECT_EQ(pPiece->GetVelocity(), pTied->GetVelocity());
    }
    EXPECT_LE(nLargestShift, 5);
    EXPECT_GT(nLargestShift, 0);
    EXPECT_LE(nLargestChange, 19);
    EXPECT_GT(nLargestChange, 0);
}

} // namespace
} // namespace tv

