/*
 * Follows the link between score systems and MIDI bars: one bar per system, at the same index and
 * with the same id. Tests insert, delete, join or lengthen systems, or change a bar that passes
 * the edit on to its system, and then compare a text snapshot of the bars. Most edits are recorded
 * so that the snapshot can be checked again after Undo and Redo. Further tests cover the order in
 * which systems are played, the meter lock and the copying of port volumes when a score is
 * attached.
 */
#include "../Score/GridTestSupport.h"
#include "../Score/ScoreTestModel.h"
#include "../Undo/UndoTestModel.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "Score/BarlineChunk.h"
#include "Score/Score.h"
#include "Score/SystemSequence.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/SystemOperations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

// A score part whose MIDI partner exists before its 3 systems are built.
class MidiScoreLinkTest : public testing::Test {
protected:
    // The part is linked while the grid is still empty, so BuildGrid creates the bars along with
    // its one staff and three systems. Linking after the build would test a different path.
    MidiScoreLinkTest()
    {
        m_pMidiPart = midi.AddPart(0);
        m_pMidiPart->SyncWith(&grid.part);
        scoretest::BuildGrid(grid.manager, 1, 3);
    }

    // Runs one atom as an undo step of its own; the change is already in effect when this returns.
    void Record(std::unique_ptr<CAtomOperation> pAtom)
    {
        recorder.BeginOperation(44100);
        EXPECT_TRUE(recorder.RecordOperation(std::move(pAtom)));
        recorder.EndOperation();
    }

    // Undo and redo of the last step bring back the bars before and after it.
    void ExpectUndoRedo(const std::string& strBefore)
    {
        // Call this right after the recorded step, with the snapshot from before it. The model is
        // left in its redone state, so a test can carry on from there.
        const std::string strAfter = Bars();
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(Bars(), strBefore);
        ASSERT_EQ(history.Redo(), 1);
        EXPECT_EQ(Bars(), strAfter);
    }

    // Each bar names its system, at the same index, with its repeat count.
    std::string Bars() const
    {
        EXPECT_EQ(m_pMidiPart->GetBarCount(), grid.manager.GetSystemCount());
        std::string text;
        for (int k = 0; k < m_pMidiPart->GetBarCount(); ++k) {
            const CMidiSystem* pBar = m_pMidiPart->GetBarByIndex(k);
            const CSystem* pSystem = grid.manager.GetSystem(k);
            EXPECT_EQ(pBar->GetScoreSystem(), pSystem);
            EXPECT_EQ(pSystem->GetMidiSystem(), pBar);
            EXPECT_EQ(pBar->GetObjectId(), pSystem->GetObjectId());
            text += std::to_string(pBar->GetObjectId()) + "x" + std::to_string(pBar->GetRepeatCount()) + "@"
                    + std::to_string(pBar->GetStartTick()) + " ";
        }
        return text;
    }

    CMidi midi;
    CMidiPart* m_pMidiPart = nullptr;
    scoretest::TestGrid grid{0, 0};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
};

TEST_F(MidiScoreLinkTest, BarsFollowSystemInsertAndDelete)
{
    ASSERT_EQ(m_pMidiPart->GetBarCount(), 3);
    const std::string strBefore = Bars();

    recorder.BeginOperation(44100);
    // The new system takes index 1 and pushes the old systems 1 and 2 back, so the deletion at
    // index 2 further down hits the former system 1.
    CSystem* pInserted = grid.manager.InsertSystem(&recorder, 1, FALSE);
    recorder.EndOperation();
    ASSERT_NE(pInserted, nullptr);
    EXPECT_EQ(m_pMidiPart->GetBarByIndex(1)->GetScoreSystem(), pInserted);
    ExpectUndoRedo(strBefore);

    const std::string strWithFour = Bars();
    Record(std::make_unique<COpSystemDel>(grid.manager.GetSystem(2), FALSE));
    EXPECT_EQ(m_pMidiPart->GetBarCount(), 3);
    ExpectUndoRedo(strWithFour);
}

TEST_F(MidiScoreLinkTest, MultiRestSetsTheRepeatCount)
{
    const std::string strBefore = Bars();
    Record(std::make_unique<COpSystemSetMultiRest>(grid.System(1), 4));
    EXPECT_EQ(m_pMidiPart->GetBarByIndex(1)->GetRepeatCount(), 4);
    // Bar 1 starts at 480 and now lasts 4 * 480 = 1920 ticks, which moves bar 2 from 960 to 2400.
    EXPECT_EQ(m_pMidiPart->GetBarByIndex(2)->GetStartTick(), m_pMidiPart->GetBarByIndex(1)->GetStartTick() + 4 * 480);
    ExpectUndoRedo(strBefore);
    // A count of 0 leaves the bar standing for one measure.
    COpSystemSetMultiRest::Change(nullptr, grid.System(1), 0);
    EXPECT_EQ(m_pMidiPart->GetBarByIndex(1)->GetRepeatCount(), 1);
}

TEST_F(MidiScoreLinkTest, BarsChangeTheMultiRestThroughTheScore)
{
    CMidiSystem* pBar = m_pMidiPart->GetBarByIndex(1);
    const std::string strBefore = Bars();
    recorder.BeginOperation(44100);
    // The bar hands the count to its score system, and its own repeat count then follows from
    // there; hence both are checked.
    pBar->SetScoreMultiRest(&recorder, 3);
    recorder.EndOperation();
    EXPECT_EQ(grid.System(1)->GetMultiRest(), 3);
    EXPECT_EQ(pBar->GetRepeatCount(), 3);
    EXPECT_TRUE(pBar->IsScoreMultiRest());
    ExpectUndoRedo(strBefore);

    const std::string strRest = Bars();
    recorder.BeginOperation(44100);
    pBar->ClearScoreMultiRest(&recorder);
    recorder.EndOperation();
    // The two sides write "no rest" differently: the system holds 0, while the bar still plays
    // once and holds 1.
    EXPECT_EQ(grid.System(1)->GetMultiRest(), 0);
    EXPECT_EQ(pBar->GetRepeatCount(), 1);
    ExpectUndoRedo(strRest);

    // A bar without a score system keeps its count.
    CMidi loose;
    // This part was never synced with a score part, so there is no system to take the count and
    // the bar must ignore it.
    CMidiSystem* pLoose = loose.AddPart(0)->AppendBar(FALSE);
    pLoose->SetScoreMultiRest(nullptr, 4);
    EXPECT_EQ(pLoose->GetRepeatCount(), 1);
}

TEST_F(MidiScoreLinkTest, ARangeInAMultiRestGetsBarsOfOneMeasure)
{
    // The rest now covers 480 to 2880 in a single bar.
    COpSystemSetMultiRest::Change(nullptr, grid.System(1), 5);
    const std::string strBefore = Bars();
    // From the second measure of the rest into its third.
    recorder.BeginOperation(44100);
    // The range runs from 970 to 1570, touching the measures that start at 960 and 1440. Both must
    // become bars of their own, and the bar returned is the one in which the range begins.
    CMidiSystem* pBar = m_pMidiPart->UnfoldBarsForRange(&recorder, 480 + 480 + 10, 600);
    recorder.EndOperation();
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->GetStartTick(), 960);
    EXPECT_EQ(pBar->GetRepeatCount(), 1);
    std::vector<int> counts;
    for (int k = 0; k < m_pMidiPart->GetBarCount(); ++k)
        counts.push_back(m_pMidiPart->GetBarByIndex(k)->GetRepeatCount());
    // The rest of 5 is split into 1 before the range, 1 + 1 inside it and 2 after it, with the
    // untouched first and last bars around them.
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 1, 2, 1}));
    // No measure of the rest is lost.
    EXPECT_EQ(m_pMidiPart->GetLastSystem()->GetStartTick(), 480 + 5 * 480);
    ExpectUndoRedo(strBefore);

    // Past the end, bars are appended until the range lies inside.
    recorder.BeginOperation(44100);
    // The six bars end at 3360, so the range runs from 3350 to 4350. Two more bars would reach
    // 4320, just short of it; a third reaches 4800 and makes nine.
    m_pMidiPart->UnfoldBarsForRange(&recorder, m_pMidiPart->GetEndTick() - 10, 1000);
    recorder.EndOperation();
    EXPECT_EQ(m_pMidiPart->GetBarCount(), 9);
}

TEST_F(MidiScoreLinkTest, PlayedSystemsAreTheFirstHighlightedRun)
{
    const auto indexes = [](const CSystemSequence& sequence) {
        std::vector<int> result;
        for (int i = 0; i < sequence.GetCount(); ++i)
            result.push_back(sequence.GetEntry(i).nSystemIndex);
        return result;
    };
    recorder.BeginOperation(44100);
    // Inserting at index 3 appends a fourth system, which leaves room for a gap between marked
    // systems below.
    grid.manager.InsertSystem(&recorder, 3, FALSE);
    recorder.EndOperation();
    EXPECT_EQ(indexes(*m_pMidiPart->CollectScoreSystems()), (std::vector<int>{0, 1, 2, 3}));

    for (int k : {1, 2, 3})
        grid.System(k)->GetMeasure(0)->SetMeasureMarked();
    // Systems 1 and 3 stay marked with a gap between them. The sequence must stop at the gap, so
    // system 3 is not played.
    grid.System(2)->GetMeasure(0)->ClearMeasureMarked();
    EXPECT_TRUE(grid.System(1)->HasHighlightedMeasure());
    EXPECT_FALSE(grid.System(0)->HasHighlightedMeasure());
    const std::unique_ptr<CSystemSequence> pSequence = m_pMidiPart->CollectScoreSystems();
    EXPECT_EQ(indexes(*pSequence), (std::vector<int>{1}));
    EXPECT_EQ(pSequence->GetEntry(0).pSystem, grid.System(1));

    // With no score part behind it, the part returns null rather than an empty sequence.
    CMidiPart unlinked(5, &midi);
    EXPECT_EQ(unlinked.CollectScoreSystems(), nullptr);
}

TEST_F(MidiScoreLinkTest, WithoutHighlightTheBarsPlayInTheRepeatOrder)
{
    // |: system 1 :| system 2
    grid.System(1)->GetLeftBarline()->SetParam(nullptr, CBarlineChunk::paramKind, CBarlineChunk::kindStartRepeat);
    grid.System(1)->GetRightBarline()->SetParam(nullptr, CBarlineChunk::paramKind, CBarlineChunk::kindEndRepeat);
    // With the lock on, a bar lasts 480 ticks even though its system is empty; the tick sums below
    // rely on that.
    for (int k = 0; k < 3; ++k)
        grid.System(k)->SetLayoutParamRecorded(nullptr, CSystem::paramLockToTimeSignature, 1);
    const std::unique_ptr<CSystemSequence> pSequence = m_pMidiPart->CollectScoreSystems();
    ASSERT_EQ(pSequence->GetCount(), 4);
    const int bars[] = {0, 1, 1, 2};
    // The pass counts from 0 and belongs to the system: the second time through system 1 is pass
    // 1, and system 2 starts at 0 again.
    const int passes[] = {0, 0, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pSequence->MidiBarAt(i), m_pMidiPart->GetBarByIndex(bars[i])) << i;
        EXPECT_EQ(pSequence->GetEntry(i).nPass, passes[i]) << i;
        // Play time runs through the repeat: the bar at each entry's start.
        EXPECT_EQ(pSequence->IndexAtTick(pSequence->SumSystemTicks(i)), i);
    }
    // Played time counts the repeated bar twice, 1920 ticks, while the part itself keeps its
    // written length of 1440.
    EXPECT_EQ(pSequence->TotalTicks(), 4 * 480);
    EXPECT_EQ(m_pMidiPart->GetEndTick(), 3 * 480);
}

TEST_F(MidiScoreLinkTest, MeterLockFollowsTheSystemAndTheSetting)
{
    CSystem* pSystem = grid.System(0);
    CMidiSystem* pBar = m_pMidiPart->GetFirstSystem();
    pSystem->SetLayoutParamRecorded(nullptr, CSystem::paramLockToTimeSignature, 0);
    EXPECT_FALSE(pBar->HasOwnMeter());
    // Unlocked, the bar is as long as the system's content: none here.
    EXPECT_EQ(pBar->GetBarLength(), static_cast<int>(pSystem->GetDuration()));
    // Bar 0 has no length now, so bar 1 starts at the same tick.
    EXPECT_EQ(m_pMidiPart->GetBarByIndex(1)->GetStartTick(), 0);
    pSystem->SetLayoutParamRecorded(nullptr, CSystem::paramLockToTimeSignature, 1);
    EXPECT_TRUE(pBar->HasOwnMeter());
    EXPECT_EQ(pBar->GetBarLength(), 480);
    EXPECT_EQ(m_pMidiPart->GetBarByIndex(1)->GetStartTick(), 480);
}

TEST_F(MidiScoreLinkTest, TheBarEventsOfAJoinedSystemComeBackWithItsUndo)
{
    // System 1 shows no row, so system 2's row moves into its slot 0 and
    // system 2 goes; the tempo of system 2's bar joins system 1's bar.
    grid.System(1)->GetMeasure(0)->SetShown(nullptr, FALSE);
    // The tempo goes into the first measure of bar 2, the bar that disappears when its system is
    // joined to system 1.
    CMidiMeasure* pFrom = m_pMidiPart->GetBarByIndex(2)->GetFirstMeasure();
    ASSERT_NE(pFrom, nullptr);
    const int nTempoId = 4321;
    pFrom->AddEvent(std::make_unique<CMidiTempo>(nTempoId));
    // Bars, then where the tempo stands.
    const auto state = [&] {
        // Appends a 1 for a bar whose first measure holds the tempo and a 0 otherwise: "|0|0|1"
        // before the join and "|0|1" after it. Bars() alone would not notice a tempo that was lost
        // or left in the wrong bar.
        std::string text = Bars();
        for (int k = 0; k < m_pMidiPart->GetBarCount(); ++k) {
            const CMidiMeasure* pFirst = m_pMidiPart->GetBarByIndex(k)->GetFirstMeasure();
            text += "|" + std::to_string(pFirst != nullptr && pFirst->FindEventById(nTempoId) != nullptr);
        }
        return text;
    };
    const std::string strBefore = state();

    recorder.BeginOperation(44100);
    // One recorded step has to cover the moved row, the removed system with its bar and the
    // tempo's change of bar, because a single Undo must restore all of it.
    ASSERT_TRUE(grid.System(2)->MoveShownRowsInto(grid.System(1), &recorder));
    recorder.EndOperation();
    const std::string strAfter = state();
    EXPECT_EQ(m_pMidiPart->GetBarCount(), 2);
    EXPECT_NE(m_pMidiPart->GetBarByIndex(1)->GetFirstMeasure()->FindEventById(nTempoId), nullptr);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(state(), strBefore);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(state(), strAfter);
}

TEST_F(MidiScoreLinkTest, EveryBarTakesItsSystemsLockAgain)
{
    grid.System(1)->SetLayoutParamRecorded(nullptr, CSystem::paramLockToTimeSignature, 0);
    // Bars set apart from their systems, as a MIDI edit may leave them.
    for (int k = 0; k < 3; ++k)
        m_pMidiPart->GetBarByIndex(k)->SetOwnMeter(k == 1);
    // The loop above gave all three bars the opposite of their system's lock, so none can pass
    // without being updated.
    grid.manager.UpdateMidiMeterLocks();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(m_pMidiPart->GetBarByIndex(k)->HasOwnMeter(), k != 1) << k;
}

TEST(MidiScoreAttachTest, AttachingCopiesPortVolumes)
{
    CScore score;
    // The volumes are set before the two are attached, as it is SyncWithScore that has to copy
    // them.
    score.SetDeviceVolumes(0, 100, 200);
    score.SetDeviceVolumes(31, 300, 400);
    CMidi midi;
    midi.SyncWithScore(&score);
    EXPECT_EQ(midi.GetScore(), &score);
    EXPECT_EQ(score.GetMidi(), &midi);
    EXPECT_EQ(midi.GetPortVolumeLeft(0), 100);
    EXPECT_EQ(midi.GetPortVolumeRight(0), 200);
    EXPECT_EQ(midi.GetPortVolumeLeft(31), 300);
    EXPECT_EQ(midi.GetPortVolumeRight(31), 400);
    // A port whose volumes were not set on the score reads 0xFFFF.
    EXPECT_EQ(midi.GetPortVolumeLeft(5), 0xFFFF);
    EXPECT_EQ(midi.GetDivision(), 120);
}

} // namespace
} // namespace tv
