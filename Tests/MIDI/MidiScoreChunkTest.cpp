/*
 * Checks that edits on a score grid and on the MIDI part mirroring it reach the other side. The
 * fixture builds both trees and links them, then a test changes one through a measure, chunk,
 * staff or manager and reads the other. Recorded edits go through the operation manager into the
 * history, where Undo and Redo must move both sides together; edits given a null manager are
 * applied directly.
 */
#include "../Score/ScoreTestModel.h"
#include "../Undo/UndoTestModel.h"
#include "MidiGridMirror.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Score/Measure.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

using scoretest::Place;
using scoretest::TestChunk;
using scoretest::TestGrid;
using undotest::TestDocument;

// Two staves over two systems, mirrored by a MIDI part: a bar per system,
// a track per staff and a MIDI measure per score measure.
class MidiScoreChunkTest : public testing::Test {
protected:
    // The order of these members matters: MirrorGrid needs midi and grid, the document needs the
    // grid, and the history and manager need the document. Destruction runs the other way round.
    CMidi midi;
    TestGrid grid;
    CMidiPart* m_pPart = midi_test::MirrorGrid(midi, grid, 2, 2);
    TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
};

TEST_F(MidiScoreChunkTest, ScoreMeasuresKnowTheirMidiMeasures)
{
    // Track indexes run one ahead of staff indexes, so track 2 belongs to staff 1. The grid's
    // Measure takes the staff first and the system second.
    const CMidiTrack* pTrack = m_pPart->GetTrack(2);
    EXPECT_EQ(grid.Measure(1, 1)->GetMidiMeasure(), pTrack->GetMeasureByIndex(1));
    EXPECT_EQ(pTrack->GetMeasureByIndex(1)->GetScoreMeasure(), grid.Measure(1, 1));
    EXPECT_EQ(pTrack->GetStaff(), grid.Staff(1));
    EXPECT_EQ(pTrack->GetMeasureByIndex(1)->GetBar(), m_pPart->GetBarByIndex(1));
    // Events of a score measure show voices.
    CMidiTrackEvent* pEvent = pTrack->GetFirstMeasure()->AddEvent(std::make_unique<CMidiControlEvent>(600, 7, 100));
    EXPECT_EQ(std::string(pEvent->GetColumnName(1)), "Voice");
}

TEST_F(MidiScoreChunkTest, TheRepeatLastFlagIsSetThroughTheScoreMeasure)
{
    CMidiMeasure* pMidiMeasure = grid.Measure(0, 1)->GetMidiMeasure();
    manager.BeginOperation(44090);
    // Set on the MIDI side, yet the score measure must report the flag too, and a single Undo must
    // clear it on both.
    pMidiMeasure->SetRepeatLast(&manager, TRUE);
    manager.EndOperation();
    EXPECT_TRUE(grid.Measure(0, 1)->IsRepeatLast());
    EXPECT_TRUE(pMidiMeasure->IsRepeatLast());
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_FALSE(grid.Measure(0, 1)->IsRepeatLast());
    EXPECT_FALSE(pMidiMeasure->IsRepeatLast());
}

// The repeat sign empties the measure and its MIDI measure, whose playback
// repeats the bar before.
TEST_F(MidiScoreChunkTest, ARepeatLastMeasureEmptiesItsMidiMeasureWhichFollowsTheFlag)
{
    CMeasure* pMeasure = grid.Measure(0, 1);
    CMidiMeasure* pMidiMeasure = pMeasure->GetMidiMeasure();
    // The track's end stays.
    const int nKept = pMidiMeasure->GetEventCount();
    pMidiMeasure->AddEvent(std::make_unique<CMidiControlEvent>(600, 7, 100));
    Place<TestChunk>(pMeasure, 0x100, 5);
    // Called without BeginOperation around it, and still one Undo takes back the flag and restores
    // the chunk, so the call makes a step of its own.
    pMeasure->InsertRepeatLastSymbol(&manager);
    EXPECT_TRUE(pMeasure->IsRepeatLast());
    EXPECT_TRUE(pMidiMeasure->IsRepeatLast());
    EXPECT_TRUE(pMeasure->IsShown());
    EXPECT_TRUE(pMeasure->GetChunks().empty());
    // Back to the count taken before the control event was added: that event is gone and what
    // stood there earlier is kept.
    EXPECT_EQ(pMidiMeasure->GetEventCount(), nKept);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_FALSE(pMidiMeasure->IsRepeatLast());
    EXPECT_EQ(pMeasure->GetChunks().size(), 1u);

    // Directly, clearing the measure clears the flag on both sides.
    pMeasure->SetRepeatLastRecorded(nullptr, TRUE);
    EXPECT_TRUE(pMidiMeasure->IsRepeatLast());
    pMeasure->ClearContentsDirect(nullptr, FALSE);
    EXPECT_FALSE(pMidiMeasure->IsRepeatLast());
}

TEST_F(MidiScoreChunkTest, AChunkMovedToTheNextMeasureTakesItsEventAlong)
{
    TestChunk* pChunk = Place<TestChunk>(grid.Measure(0, 0), 0x100, 5);
    CMidiMeasure* pFrom = grid.Measure(0, 0)->GetMidiMeasure();
    CMidiMeasure* pTo = grid.Measure(0, 1)->GetMidiMeasure();
    CMidiTrackEvent* pEvent = pFrom->AddEvent(std::make_unique<CMidiControlEvent>(600, 7, 100));
    pEvent->SetOffsets(30, 30);
    // This link is what makes the event follow the chunk in the move below.
    pChunk->SyncWith(pEvent);
    ASSERT_EQ(pChunk->GetMidiEvent(), pEvent);

    manager.BeginOperation(44090);
    pChunk->MoveToMeasure(&manager, grid.Measure(0, 1), 0x200);
    manager.EndOperation();
    EXPECT_EQ(pEvent->GetMeasure(), pTo);
    EXPECT_EQ(pFrom->FindEventById(600), nullptr);
    // The offset counts from the start of the measure, so it stays 30 although the event now
    // sounds one bar later.
    EXPECT_EQ(pEvent->GetPlayedOffset(), 30);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pChunk->GetMeasure(), grid.Measure(0, 0));
    // The same event object is expected back in its first measure, so the move and its undo must
    // carry the event over and not replace it with a copy.
    EXPECT_EQ(pEvent->GetMeasure(), pFrom);
    EXPECT_EQ(pTo->FindEventById(600), nullptr);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(pEvent->GetMeasure(), pTo);
}

TEST_F(MidiScoreChunkTest, ADeletedChunkTakesItsEventAlong)
{
    TestChunk* pChunk = Place<TestChunk>(grid.Measure(1, 0), 0x100, 5);
    CMidiMeasure* pMidiMeasure = grid.Measure(1, 0)->GetMidiMeasure();
    CMidiTrackEvent* pEvent = pMidiMeasure->AddEvent(std::make_unique<CMidiControlEvent>(600, 7, 100));
    pChunk->SyncWith(pEvent);
    pChunk->RemoveFromMeasure(grid.Measure(1, 0), TRUE, nullptr);
    // Looked up by its id, as pEvent may no longer be valid once the chunk has been removed.
    EXPECT_EQ(pMidiMeasure->FindEventById(600), nullptr);
}

TEST_F(MidiScoreChunkTest, RemovingAStaffRemovesItsTrack)
{
    CMidiTrack* pTrack = m_pPart->GetTrack(2);
    ASSERT_EQ(pTrack->GetStaff(), grid.Staff(1));
    // Do not use pTrack after this call, since its track leaves the part. The bars must drop their
    // measure for that track as well, which the measure count of bar 0 shows.
    grid.manager.RemoveStaff(grid.Staff(1));
    EXPECT_EQ(m_pPart->GetTrackCount(FALSE), 2);
    EXPECT_EQ(m_pPart->FindTrackById(801), nullptr);
    EXPECT_EQ(m_pPart->GetBarByIndex(0)->GetMeasureCount(), 2);
    EXPECT_EQ(m_pPart->GetTrack(1)->GetStaff(), grid.Staff(0));
}

TEST_F(MidiScoreChunkTest, SwappingWithAnOssiaStaffLeavesTheMidiMeasures)
{
    grid.Staff(1)->SetKind(CStaff::kindOssiaAbove);
    // Both pointers are taken before the swap; asking the score measures afterwards would no
    // longer show which MIDI measure stood in which track.
    CMidiMeasure* pA = grid.Measure(0, 1)->GetMidiMeasure();
    CMidiMeasure* pB = grid.Measure(1, 1)->GetMidiMeasure();
    grid.manager.SwapMeasures(grid.Staff(0), 1, grid.Staff(1), 1);
    EXPECT_EQ(m_pPart->GetTrack(1)->GetMeasureByIndex(1), pA);
    EXPECT_EQ(m_pPart->GetTrack(2)->GetMeasureByIndex(1), pB);
    EXPECT_EQ(m_pPart->GetBarByIndex(1)->GetMeasure(1), pA);
}

} // namespace
} // namespace tv
