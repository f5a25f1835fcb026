/*
 * Runs the quantising functions over small tracks built note by note and compares what is left.
 * AddNote fills the track in m_pTrack, a quantise call changes that track in place, and Notes()
 * turns the result into one string, so a lost, extra or moved note fails the same comparison. The
 * tests that need a fresh track point m_pTrack at a new one; AddNote, Notes and Bar all follow
 * that pointer.
 */
#include "MidiTestModel.h"
#include "MIDI/MidiQuantize.h"

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

// One track of four 4/4 bars at 120 ticks a quarter (480 a bar).
class MidiQuantizeTest : public testing::Test {
protected:
    // Takes an absolute tick and finds the bar itself: tick 526 becomes offset 46 in the second
    // bar. The note is first made with a length of at most one bar, then PlaceNote gives it the
    // full length, which may run over the bar line. The measure owns the note, so the returned
    // pointer must not be used once the note is deleted.
    CMidiNote* AddNote(int nTick, int nDuration, int nKey = 60)
    {
        // The measure is used unchecked, so nTick has to lie inside the bars of the track.
        CMidiMeasure* pMeasure = m_pTrack->GetMeasureAt(nTick, FALSE);
        auto pNote = std::make_unique<CMidiNote>(doc.midi.NextObjectId(), nKey, 100, nTick - pMeasure->GetStartTick(),
                                                 std::min(nDuration, pMeasure->GetLength()));
        auto* pAdded = static_cast<CMidiNote*>(pMeasure->AddEvent(std::move(pNote)));
        m_pTrack->PlaceNote(pAdded, nTick, nDuration);
        return pAdded;
    }

    // Start tick and whole played length of every note that starts a tied
    // chain, in track order.
    std::string Notes() const
    {
        std::string text;
        for (CMidiTrackEvent* pEvent = m_pTrack->GetNextEvent(nullptr); pEvent != nullptr;
             pEvent = m_pTrack->GetNextEvent(pEvent)) {
            const auto* pNote = EventCast<CMidiNote>(pEvent);
            // Later pieces of a tied chain are skipped because the first piece already reports the
            // whole length; a note split at a bar line therefore counts once.
            if (pNote != nullptr && pNote->GetPrevPiece() == nullptr)
                text += std::to_string(pNote->GetAbsoluteTime()) + "+" + std::to_string(pNote->GetPlayedTotalDuration())
                        + " ";
        }
        return text;
    }

    CMidiMeasure* Bar(int nIndex) const { return m_pTrack->GetMeasureByIndex(nIndex); }

    midi_test::MidiOnlyDocument doc;
    // Built from doc, so doc has to be declared before it.
    CMidiTrack* m_pTrack = midi_test::AddPartWithTrack(doc, 4);
};

QuantizeOptions QuantizeRounding(int nMode)
{
    QuantizeOptions options;
    options.nRoundingMode = nMode;
    return options;
}

TEST(MidiQuantizeGridTest, RoundingModesAndDialogGridsGiveTheirTicks)
{
    struct Case {
        int nValue, nGrid, nMode, nExpected;
    };
    // Mode 0 rounds down, 1 up and 2 to the nearest line. A tie goes down: 45 on 30 leaves 15,
    // which is not above half, and gives 30, while 46 gives 60. A value already on a line stays
    // there even when rounding up, and a grid of 0 returns the value unchanged.
    for (const Case& c : {Case{100, 60, 0, 60}, Case{100, 60, 1, 120}, Case{100, 60, 2, 120}, Case{44, 30, 2, 30},
                          Case{46, 30, 2, 60}, Case{45, 30, 2, 30}, Case{60, 60, 1, 60}, Case{20, 60, 0, 0},
                          Case{77, 0, 2, 77}}) {
        SCOPED_TRACE(std::to_string(c.nValue) + " on " + std::to_string(c.nGrid) + " mode " + std::to_string(c.nMode));
        EXPECT_EQ(RoundToGrid(QuantizeRounding(c.nMode), c.nValue, c.nGrid), c.nExpected);
    }
    midi_test::MidiOnlyDocument doc;
    // At 120 ticks a quarter, 480 is a 4/4 bar, and 40, 20 and 10 are thirds of 120, 60 and 30. An
    // index past the table falls back to 120.
    const int expected[] = {3, 480, 240, 120, 60, 40, 30, 20, 15, 10};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GetMidiGridTicks(doc.midi, i), expected[i]);
    }
    EXPECT_EQ(GetMidiGridTicks(doc.midi, 10), 120);
}

TEST_F(MidiQuantizeTest, PerMeasureQuantisationRoundsOnsetsToTheNearestLineAndLengthsByTheMode)
{
    AddNote(44, 100);
    AddNote(526, 100);
    AddNote(1000, 20);
    QuantizeMidiTrackMeasures(QuantizeRounding(QuantizeOptions::roundDown), m_pTrack, 30, 60);
    // 44 goes down to 30 (14 is not above 15), 526 (46 into its bar) up to
    // 540; 100 rounds down to 60 and the 20-tick note is gone.
    EXPECT_EQ(Notes(), "30+60 540+60 ");

    CMidiTrack* pOther = midi_test::AddPartWithTrack(doc, 2);
    for (int nMode : {QuantizeOptions::roundUp, QuantizeOptions::roundNearest}) {
        SCOPED_TRACE(nMode);
        m_pTrack = pOther;
        CMidiNote* pNote = AddNote(0, 100);
        QuantizeMeasure(QuantizeRounding(nMode), Bar(0), 30, 60);
        EXPECT_EQ(pNote->GetPlayedTotalDuration(), 120);
        // Removed so that the second mode starts with an empty bar again.
        pNote->Delete(nullptr);
    }
}

TEST_F(MidiQuantizeTest, APlacedNoteIsSplitAtTheBarLineAndItsLaterPieceIsNotMovedAgain)
{
    // The onset 400 goes up to 420 and the length 170 to 180, so the note ends at 600: 60 ticks
    // before the bar line at 480 and 120 after it. The pass reaches the second bar later and must
    // leave the tied piece there alone.
    AddNote(400, 170);
    QuantizeMidiTrackMeasures(QuantizeRounding(QuantizeOptions::roundNearest), m_pTrack, 60, 60);
    EXPECT_EQ(Notes(), "420+180 ");
    const auto* pFirst = EventCast<CMidiNote>(Bar(0)->GetEvent(0));
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pFirst->GetNextPiece(), nullptr);
    EXPECT_EQ(pFirst->GetPlayedDuration(), 60);
    EXPECT_EQ(pFirst->GetNextPiece()->GetPlayedOffset(), 0);
    EXPECT_EQ(pFirst->GetNextPiece()->GetPlayedDuration(), 120);
}

TEST_F(MidiQuantizeTest, PerTrackQuantisationRoundsOnsetsAndEndsToTheirNearestLines)
{
    AddNote(10, 160);
    AddNote(490, 10);
    // Ends round on the second grid, 60: 500 goes to 480, where the note now starts, so no length
    // is left. On the 30 grid it would have gone to 510 and the note would have stayed.
    QuantizeMidiTracks(QuantizeRounding(QuantizeOptions::roundDown), &doc.midi, 30, 60);
    // 10 .. 170 becomes 0 .. 180 whatever the mode; 490 .. 500 ends where it
    // starts and goes.
    EXPECT_EQ(Notes(), "0+180 ");
}

TEST_F(MidiQuantizeTest, ChordsTakeOneLengthByTheModeAndEndByTheNextOnset)
{
    struct Case {
        int nMode, nNextOnset;
        std::string expected;
    };
    // Of the lengths 100, 110 and 120, rounding down takes the shortest, up the longest and
    // nearest 110. A next onset at 90 then caps the chord at 90.
    for (const Case& c : {Case{QuantizeOptions::roundNearest, 200, "0+110 0+110 0+110 200+60 "},
                          Case{QuantizeOptions::roundNearest, 90, "0+90 0+90 0+90 90+60 "},
                          Case{QuantizeOptions::roundUp, 200, "0+120 0+120 0+120 200+60 "},
                          Case{QuantizeOptions::roundDown, 200, "0+100 0+100 0+100 200+60 "}}) {
        SCOPED_TRACE(c.expected);
        m_pTrack = midi_test::AddPartWithTrack(doc, 1);
        AddNote(0, 100, 60);
        AddNote(0, 110, 64);
        AddNote(0, 120, 67);
        AddNote(c.nNextOnset, 60, 72);
        EqualizeChordsInMeasure(QuantizeRounding(c.nMode), Bar(0), TRUE);
        EXPECT_EQ(Notes(), c.expected);
    }
    // Without equalising only the overlap goes; the last chord stays.
    m_pTrack = midi_test::AddPartWithTrack(doc, 1);
    AddNote(0, 100, 60);
    AddNote(0, 50, 64);
    AddNote(80, 300, 67);
    AddNote(80, 200, 72);
    // The 100-tick note is cut to 80, where the next chord starts; the 50-tick note ends before
    // that and keeps its length.
    EqualizeChordsInMeasure(QuantizeRounding(QuantizeOptions::roundNearest), Bar(0), FALSE);
    EXPECT_EQ(Notes(), "0+80 0+50 80+300 80+200 ");
}

TEST_F(MidiQuantizeTest, TripletGroupsKeepTheirTimingWhenDetected)
{
    // Three triplet eighths, then eighths that are off the grid.
    for (int nTick : {0, 40, 80})
        AddNote(nTick, 40);
    AddNote(125, 55);
    QuantizeOptions options = QuantizeRounding(QuantizeOptions::roundNearest);
    options.nTolerance = 20;
    // Three notes in the time of two 60-tick eighths: 120 / 3 puts them 40 ticks apart. The search
    // works although bDetectTriplets is not set yet.
    const auto groups = FindTripletGroups(options, Bar(0), 2, 3, 60);
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(groups.front().size(), 3u);
    options.bDetectTriplets = TRUE;
    // On the plain 60 grid the onsets 40 and 80 would both land on 60. The group keeps them apart,
    // while the last note still rounds from 125+55 to 120+60.
    QuantizeMeasure(options, Bar(0), 60, 60);
    EXPECT_EQ(Notes(), "0+40 40+40 80+40 120+60 ");
    // Plain eighths that are a little off form no group.
    m_pTrack = midi_test::AddPartWithTrack(doc, 1);
    for (int nTick : {2, 58, 121})
        AddNote(nTick, 57);
    EXPECT_TRUE(FindTripletGroups(options, Bar(0), 2, 3, 60).empty());
}

TEST_F(MidiQuantizeTest, RecordedQuantisationUndoesInOneStep)
{
    AddNote(44, 100);
    AddNote(300, 20);
    const std::string strBefore = Notes();
    QuantizeOptions options = QuantizeRounding(QuantizeOptions::roundDown);
    // With a manager in the options the changes are recorded, and the operation around the call
    // joins them into one step. That step includes the removal of the 20-tick note, which Undo has
    // to bring back.
    options.pManager = &doc.manager;
    doc.manager.BeginOperation(0);
    QuantizeMidiTrackMeasures(options, m_pTrack, 30, 60);
    doc.manager.EndOperation();
    EXPECT_EQ(Notes(), "30+60 ");
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(Notes(), strBefore);
}

} // namespace
} // namespace tv
