/*
 * Checks how a COperationManager turns single changes into undo steps. A test opens a step with
 * BeginOperation, hands atoms to RecordOperation, which applies them to the score at once, and
 * closes the step with EndOperation. The finished step then lands in the COperationHistory, whose
 * Undo and Redo replay it on the same model. Model states are compared as text snapshots, so a
 * change left behind by a rollback shows up as a difference. Two further tests build their own
 * managers, for MIDI atoms and for object ids.
 */
#include "Undo/OperationManager.h"

#include "Score/ObjectIdCounter.h"
#include "Undo/OperationHistory.h"
#include "UndoTestModel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using undotest::ChunkPath;
using undotest::COpTestChunkIns;
using undotest::COpTestValue;
using undotest::Node;
using undotest::TestDocument;
using undotest::TestScore;

// Event 5 of measure 4 in system 3 and track 2 of MIDI part 1.
constexpr int MidiEvent[CMidiObjectPath::levelCount] = {1, 3, 2, 4, 5};

class OperationManagerTest : public testing::Test {
protected:
    // Looked up anew on each call, because undo and redo can destroy a chunk and create another
    // under the same id.
    Node* Chunk(int nId) { return score.Measure()->Find(nId); }
    // Capture is given only the new value, so the old one comes from the score at the time of the
    // call. The default merge key 0 keeps successive changes of one chunk as separate atoms.
    BOOL SetChunk(int nId, int nValue, int nMergeKey = 0)
    {
        return manager.RecordOperation(COpTestValue::Capture(score, ChunkPath(nId), 1, nValue, nMergeKey));
    }

    // The declaration order matters: each member takes the address of ones above it, and
    // destruction runs the other way round.
    TestScore score;
    TestDocument document{&score};
    COperationHistory history{&document};
    CObjectIdCounter counter;
    COperationManager manager{&document, &history, &counter};
};

TEST_F(OperationManagerTest, RecordAppliesAtOnceAndUndoRedoRestoreExactStates)
{
    const std::string before = score.Snapshot();
    manager.BeginOperation(44009);
    // The insert has to be recorded before the value change of chunk 30, which could not find its
    // target otherwise.
    ASSERT_TRUE(manager.RecordOperation(std::make_unique<COpTestChunkIns>(30, 0)));
    EXPECT_NE(Chunk(30), nullptr);
    ASSERT_TRUE(SetChunk(30, 77));
    ASSERT_TRUE(SetChunk(10, 101));
    EXPECT_EQ(Chunk(30)->nValue, 77);
    // The model has already changed here, but the modified flag waits for the step to close.
    EXPECT_FALSE(document.m_bModified);
    manager.EndOperation();
    const std::string after = score.Snapshot();

    EXPECT_TRUE(document.m_bModified);
    ASSERT_EQ(history.GetUndoCount(), 1u);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44009u);

    EXPECT_EQ(history.Undo(), 1);
    EXPECT_EQ(score.Snapshot(), before);
    // The chunk is re-created under its old id, and the value atom finds it again.
    EXPECT_EQ(history.Redo(), 1);
    EXPECT_EQ(score.Snapshot(), after);
    EXPECT_EQ(history.Undo(), 1);
    EXPECT_EQ(score.Snapshot(), before);
}

// The first step folds 110, 120, 130 into one atom 100 to 130, the second folds 210, 220, 230 into
// 130 to 230. The second step starts at the very value the first ended with and uses the same key,
// yet the two stay apart, so undo stops at 130 before it reaches 100.
TEST_F(OperationManagerTest, ADragMergesWithinItsStepButNeverAcrossSteps)
{
    for (int nStep = 0; nStep < 2; ++nStep) {
        manager.BeginOperation(44090);
        for (int nValue : {110, 120, 130})
            SetChunk(10, nValue + nStep * 100, 1);
        manager.EndOperation();
        EXPECT_EQ(history.GetCurrentOperation()->GetCount(), 1u);
    }
    EXPECT_EQ(Chunk(10)->nValue, 230);
    history.Undo();
    EXPECT_EQ(Chunk(10)->nValue, 130);
    history.Undo();
    EXPECT_EQ(Chunk(10)->nValue, 100);
}

TEST_F(OperationManagerTest, NestedStepsJoinTheOutermostOne)
{
    manager.BeginOperation(44043);
    manager.BeginOperation(44115);
    SetChunk(10, 1);
    manager.EndOperation();
    // The inner EndOperation only lowers the nesting; nothing reaches the history until the outer
    // one closes.
    EXPECT_EQ(history.GetUndoCount(), 0u);
    EXPECT_FALSE(document.m_bModified);
    SetChunk(20, 2);
    manager.EndOperation();

    ASSERT_EQ(history.GetUndoCount(), 1u);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44043u);
    EXPECT_EQ(history.GetCurrentOperation()->GetCount(), 2u);
    EXPECT_EQ(manager.GetNesting(), 0);
}

TEST_F(OperationManagerTest, AnEmptyStepLeavesHistoryAndModifiedFlagAlone)
{
    manager.BeginOperation(44009);
    manager.EndOperation();
    EXPECT_EQ(history.GetUndoCount(), 0u);
    EXPECT_FALSE(document.m_bModified);
    EXPECT_EQ(document.m_nAutosaveEdits, 0);
}

TEST_F(OperationManagerTest, RecordingOutsideAStepChangesNothing)
{
    const std::string before = score.Snapshot();
    EXPECT_FALSE(SetChunk(10, 1));
    EXPECT_EQ(score.Snapshot(), before);
}

// A refused atom does not spoil the open step: the change of chunk 10 recorded before it stays and
// is the only atom kept.
TEST_F(OperationManagerTest, AnAtomThatDoesNotApplyIsReportedAndNotKept)
{
    manager.BeginOperation(44009);
    ASSERT_TRUE(SetChunk(10, 1));
    const std::string before = score.Snapshot();
    EXPECT_FALSE(manager.RecordOperation(std::make_unique<COpTestChunkIns>(20, 0))); // id taken
    EXPECT_FALSE(SetChunk(30, 1));                                                    // no such chunk
    EXPECT_EQ(score.Snapshot(), before);
    manager.EndOperation();
    EXPECT_EQ(history.GetCurrentOperation()->GetCount(), 1u);
}

TEST_F(OperationManagerTest, CancelRollsBackEveryLevelAndTheNextBeginStartsAfresh)
{
    const std::string before = score.Snapshot();
    manager.BeginOperation(44009);
    manager.BeginOperation(44115);
    SetChunk(10, 1);
    manager.RecordOperation(std::make_unique<COpTestChunkIns>(30, 3));
    // One call closes both open levels, so no EndOperation follows it.
    EXPECT_TRUE(manager.CancelOperation());
    EXPECT_EQ(score.Snapshot(), before);
    EXPECT_EQ(manager.GetNesting(), 0);
    EXPECT_EQ(history.GetUndoCount(), 0u);
    EXPECT_FALSE(document.m_bModified);

    manager.BeginOperation(44013);
    SetChunk(20, 9);
    manager.EndOperation();
    ASSERT_EQ(history.GetUndoCount(), 1u);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44013u);
    EXPECT_EQ(history.GetCurrentOperation()->GetCount(), 1u);
}

TEST_F(OperationManagerTest, WithoutAHistoryChangesStayAndNoStepIsKept)
{
    COperationManager unrecorded(&document, nullptr, &counter);
    EXPECT_FALSE(unrecorded.IsRecording());
    unrecorded.BeginOperation(0);
    EXPECT_TRUE(unrecorded.RecordOperation(COpTestValue::Capture(score, ChunkPath(10), 1, 5)));
    unrecorded.EndOperation();
    EXPECT_EQ(Chunk(10)->nValue, 5);
    EXPECT_FALSE(document.m_bModified);
    // The fixture's history was never given to this manager, so it has nothing to undo and the 5
    // stays.
    EXPECT_EQ(history.Undo(), 0);
    EXPECT_EQ(Chunk(10)->nValue, 5);
}

TEST_F(OperationManagerTest, AScoreOverrideRedirectsScoreAtoms)
{
    TestScore other;
    manager.SetScoreOverride(&other);
    manager.BeginOperation(44166);
    // The old value is captured from the fixture's score, but the atom is bound to the override
    // when recorded and writes there.
    SetChunk(10, 5);
    manager.EndOperation();
    EXPECT_EQ(other.Measure()->Find(10)->nValue, 5);
    EXPECT_EQ(Chunk(10)->nValue, 100);
    // The manager outlives the local score, so the override must not stay set.
    manager.ClearScoreOverride();
}

TEST(OperationManagerMidiTest, MidiAtomsBindToTheDocumentsMidiModelAndResolveOnEveryApply)
{
    TestScore score;
    undotest::TestMidi midi;
    TestDocument document(&score, &midi);
    COperationHistory history(&document);
    COperationManager manager(&document, &history);
    const std::string before = undotest::Serialise(midi.root);

    manager.BeginOperation(44143);
    EXPECT_TRUE(manager.RecordOperation(std::make_unique<undotest::COpTestMidiValue>(MidiEvent, 0, 64)));
    // This atom continues where the previous one stopped, 0 to 64 and 64 to 80, so the two fold
    // into one.
    EXPECT_TRUE(manager.RecordOperation(std::make_unique<undotest::COpTestMidiValue>(MidiEvent, 64, 80)));
    manager.EndOperation();
    EXPECT_EQ(history.GetCurrentOperation()->GetCount(), 1u);
    const std::string after = undotest::Serialise(midi.root);
    EXPECT_NE(after, before);

    EXPECT_EQ(history.Undo(), 1);
    EXPECT_EQ(undotest::Serialise(midi.root), before);
    EXPECT_EQ(history.Redo(), 1);
    EXPECT_EQ(undotest::Serialise(midi.root), after);
}

TEST(OperationManagerIdTest, ObjectIdsComeFromTheDocumentCounterOrAnOwnOne)
{
    // Without a counter passed in, the manager numbers from 1 by itself.
    COperationManager own(nullptr, nullptr);
    EXPECT_EQ(own.NextObjectId(), 1);
    EXPECT_EQ(own.NextObjectId(), 2);
    EXPECT_EQ(own.NextObjectId(), 3);

    // The counter holds the last id given out, so 41 makes 42 the next one. Both managers and the
    // direct call draw from the same sequence and no id is given twice.
    CObjectIdCounter counter(41);
    COperationManager first(nullptr, nullptr, &counter);
    COperationManager second(nullptr, nullptr, &counter);
    EXPECT_EQ(first.NextObjectId(), 42);
    EXPECT_EQ(second.NextObjectId(), 43);
    EXPECT_EQ(counter.Next(), 44);
    EXPECT_EQ(first.NextObjectId(), 45);
}

} // namespace
} // namespace tv
