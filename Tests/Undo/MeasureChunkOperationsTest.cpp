/*
 * Tests the atoms that insert, delete, move, hide, rename and place the chunks of a measure, and
 * how they combine within a step. Edits run through the manager, which applies them and hands the
 * closed step to the history; the tests then look at the step's atoms or go back and forth with
 * undo and redo. The order of chunk ids in a measure is checked as well as positions, since chunks
 * sharing a position must keep their rank. Other tests apply atoms by hand to see them fail when
 * their target is gone or replaced.
 */
#include "Undo/MeasureChunkOperations.h"

#include "../Score/ScoreTestModel.h"
#include "Score/MeasureSimplePosChunk.h"
#include "Undo/ClefOperations.h"
#include "Undo/Operation.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/VerticalEventOperations.h"
#include "UndoTestModel.h"

#include <gtest/gtest.h>

#include <functional>

namespace tv {
namespace {

using scoretest::Place;
using scoretest::PlaceEvent;
using scoretest::TestChunk;
using scoretest::TestGrid;
using scoretest::TestSimplePosChunk;
using undotest::TestDocument;

// Returns the ids in list order, so one comparison checks both which chunks are present and how
// those at an equal position are ranked.
std::vector<int> ChunkIds(const CMeasure& measure)
{
    std::vector<int> ids;
    for (const auto& pChunk : measure.GetChunks())
        ids.push_back(pChunk->GetObjectId());
    return ids;
}

class MeasureChunkOperationsTest : public testing::Test {
protected:
    MeasureChunkOperationsTest()
    {
        // Undoing a deletion and redoing an insertion build the chunk from its tag, so "text" must
        // yield a TestChunk here. The creator it replaces is kept for the destructor to put back,
        // as the registration is not tied to this fixture and would outlive it.
        m_previous = RegisterMeasureChunkCreator(
            MakeTag("text"), [](int nId, int) { return std::make_unique<TestChunk>(nId, MakeTag("text")); });
    }
    ~MeasureChunkOperationsTest() override { RegisterMeasureChunkCreator(MakeTag("text"), m_previous); }

    // Call this only after a step has been recorded, because the current operation is
    // dereferenced.
    const CMultiOperation& LastStep() const { return *history.GetCurrentOperation(); }

    TestGrid grid;
    CMeasure* measure = grid.Measure(1, 0);
    TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};

private:
    MeasureChunkCreator m_previous;
};

TEST_F(MeasureChunkOperationsTest, ConsecutiveMovesOfOneChunkBecomeOneOperation)
{
    TestChunk* pChunk = Place<TestChunk>(measure, 0x1000, 1);
    TestChunk* pOther = Place<TestChunk>(measure, 0x2800, 2);
    manager.BeginOperation(44090);
    pChunk->MoveTo(&manager, 0x2000);
    EXPECT_EQ(pChunk->GetPosition(), 0x2000);
    // Starts at 0x2000, where the move before it ended, so the two join into one atom from 0x1000
    // to 0x3000.
    pChunk->MoveTo(&manager, 0x3000);
    manager.EndOperation();
    // Chunk 1 has passed chunk 2 at 0x2800, and the list follows the positions.
    EXPECT_EQ(ChunkIds(*measure), (std::vector<int>{2, 1}));

    ASSERT_EQ(LastStep().GetCount(), 1u);
    const auto* pMove = dynamic_cast<const COpMeasureChunkMove*>(LastStep().GetAtoms().front().get());
    ASSERT_NE(pMove, nullptr);
    EXPECT_EQ(pMove->GetOldValue(), 0x1000);
    EXPECT_EQ(pMove->GetNewValue(), 0x3000);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pChunk->GetPosition(), 0x1000);
    EXPECT_EQ(ChunkIds(*measure), (std::vector<int>{1, 2}));
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(pChunk->GetPosition(), 0x3000);
    EXPECT_EQ(pOther->GetPosition(), 0x2800);
}

TEST_F(MeasureChunkOperationsTest, MovesOfDifferentChunksOrNotChainedStayApart)
{
    TestChunk* pChunk = Place<TestChunk>(measure, 0x1000, 1);
    TestChunk* pOther = Place<TestChunk>(measure, 0x1000, 2);
    manager.BeginOperation(44090);
    pChunk->MoveTo(&manager, 0x2000);
    // Chunk 2 starts at 0x1000 and is another chunk, so its move gets an atom of its own.
    pOther->MoveTo(&manager, 0x3000);
    manager.EndOperation();
    EXPECT_EQ(LastStep().GetCount(), 2u);

    // A move that does not start where the earlier one ended.
    COpMeasureChunkMove first(pChunk, 0x4000);
    // The first atom runs from 0x2000 to 0x4000. Setting the position by hand makes the next one
    // start at 0x500, which does not meet that end; once the chunk stands at 0x4000 the ends meet
    // and merging is allowed. Neither atom is applied.
    pChunk->SetPosition(0x500);
    const COpMeasureChunkMove unrelated(pChunk, 0x6000);
    EXPECT_FALSE(first.CanMerge(unrelated));
    pChunk->SetPosition(0x4000);
    EXPECT_TRUE(first.CanMerge(COpMeasureChunkMove(pChunk, 0x6000)));
}

TEST_F(MeasureChunkOperationsTest, DeletingAHiddenChunkIsUndoneWithItsHiddenFlag)
{
    TestChunk* pChunk = Place<TestChunk>(measure, 0x1800, 7);
    // Hidden without a manager, so the flag is part of the starting state and no step records it.
    CMeasureChunk::SetHidden(pChunk, nullptr, TRUE);
    manager.BeginOperation(44009);
    EXPECT_TRUE(pChunk->Delete(&manager));
    manager.EndOperation();
    EXPECT_TRUE(measure->GetChunks().empty());
    // Deleting a hidden chunk takes two atoms, so that undo can return the flag together with the
    // chunk.
    EXPECT_EQ(LastStep().GetCount(), 2u);

    ASSERT_EQ(history.Undo(), 1);
    // Looked up by id, since the chunk behind pChunk was deleted and undo puts another one in its
    // place.
    CMeasureChunk* pRestored = measure->FindChunkById(7);
    ASSERT_NE(pRestored, nullptr);
    EXPECT_EQ(pRestored->GetTag(), MakeTag("text"));
    EXPECT_EQ(pRestored->GetPosition(), 0x1800);
    EXPECT_TRUE(pRestored->IsHidden());

    ASSERT_EQ(history.Redo(), 1);
    EXPECT_TRUE(measure->GetChunks().empty());
}

TEST_F(MeasureChunkOperationsTest, DeletingWithoutHistoryDeletesAtOnce)
{
    // A manager without a history has nowhere to keep a step, yet a deletion takes effect at once,
    // even with no step open. Passing no manager at all does the same.
    COperationManager direct(&document, nullptr, &grid.counter);
    TestChunk* pChunk = Place<TestChunk>(measure, 0x100, 1);
    EXPECT_TRUE(pChunk->Delete(&direct));
    EXPECT_TRUE(measure->GetChunks().empty());
    Place<TestChunk>(measure, 0x100, 2)->Delete(nullptr);
    EXPECT_TRUE(measure->GetChunks().empty());
}

TEST_F(MeasureChunkOperationsTest, InsertCreatesByTagAndFailsForOtherKinds)
{
    manager.BeginOperation(44009);
    // A clef cannot be made through this atom: recording returns false and leaves the measure
    // empty. The open step stays usable, and the text recorded next is the one thing that undo
    // removes.
    EXPECT_FALSE(manager.RecordOperation(std::make_unique<COpMeasureChunkIns>(measure, MakeTag("clef"), 30, 0x100, 0)));
    EXPECT_TRUE(measure->GetChunks().empty());
    ASSERT_TRUE(manager.RecordOperation(std::make_unique<COpMeasureChunkIns>(measure, MakeTag("text"), 32, 0x2200, 0)));
    manager.EndOperation();
    ASSERT_EQ(ChunkIds(*measure), std::vector<int>{32});
    EXPECT_EQ(measure->GetChunks().front()->GetPosition(), 0x2200);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(measure->GetChunks().empty());
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(ChunkIds(*measure), std::vector<int>{32});
}

TEST_F(MeasureChunkOperationsTest, ChangingTheMeasureIsUndoneIntoTheFirstMeasure)
{
    CMeasure* pTarget = grid.Measure(0, 1);
    TestChunk* pChunk = Place<TestChunk>(measure, 0x1400, 5);
    manager.BeginOperation(44090);
    // Changes both the measure and the position, and one undo must return both. The same chunk
    // object travels along, so pChunk can still be read after undo and redo.
    pChunk->MoveToMeasure(&manager, pTarget, 0x600);
    manager.EndOperation();
    EXPECT_TRUE(measure->GetChunks().empty());
    EXPECT_EQ(ChunkIds(*pTarget), std::vector<int>{5});
    EXPECT_EQ(pChunk->GetPosition(), 0x600);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(pTarget->GetChunks().empty());
    ASSERT_EQ(ChunkIds(*measure), std::vector<int>{5});
    EXPECT_EQ(measure->GetChunks().front()->GetPosition(), 0x1400);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(ChunkIds(*pTarget), std::vector<int>{5});
    EXPECT_EQ(pChunk->GetPosition(), 0x600);
}

// Chunks moved one by one into another measure, each behind those at its
// position there, come back in their old order among the chunks of their
// position, with a chunk that stayed between them.
TEST_F(MeasureChunkOperationsTest, ChunksMovedToAnotherMeasureComeBackInTheirOrderAtOnePosition)
{
    CMeasure* pTarget = grid.Measure(0, 1);
    TestChunk* pFirst = Place<TestChunk>(measure, 0x800, 1);
    Place<TestChunk>(measure, 0x800, 2);
    TestChunk* pThird = Place<TestChunk>(measure, 0x800, 3);
    Place<TestChunk>(pTarget, 0x800, 4);
    ASSERT_EQ(ChunkIds(*measure), (std::vector<int>{1, 2, 3}));
    manager.BeginOperation(44090);
    // The position stays 0x800, so chunk 1 lands behind chunk 4 and chunk 3 behind both. Undo
    // takes 3 back first, giving 2, 3, and then 1 returns to rank 0 for 1, 2, 3; going by position
    // alone could not tell where 1 belongs.
    pFirst->ChangeMeasure(&manager, pTarget);
    pThird->ChangeMeasure(&manager, pTarget);
    manager.EndOperation();
    EXPECT_EQ(ChunkIds(*measure), std::vector<int>{2});
    EXPECT_EQ(ChunkIds(*pTarget), (std::vector<int>{4, 1, 3}));

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(ChunkIds(*measure), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ChunkIds(*pTarget), std::vector<int>{4});
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(ChunkIds(*pTarget), (std::vector<int>{4, 1, 3}));
    // Undone once more because the redo applied the atoms again, and they must still hold the
    // ranks for the way back.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(ChunkIds(*measure), (std::vector<int>{1, 2, 3}));
}

// Chunks of one position moved one by one to another position change their
// order there (each lands before those that were after it); undone in the
// opposite order, each takes back its rank, and a redo its rank after the
// first apply.
TEST_F(MeasureChunkOperationsTest, ChunksMovedTogetherComeBackInTheirOrderAtTheirPosition)
{
    std::vector<TestChunk*> chunks;
    for (int nId = 1; nId <= 3; ++nId)
        chunks.push_back(Place<TestChunk>(measure, 0x800, nId));
    Place<TestChunk>(measure, 0x2000, 4);
    manager.BeginOperation(44090);
    // Each chunk goes in front of those already at 0x2000: the order becomes 2, 3, 1, 4 after the
    // first move and 3, 2, 1, 4 after the second. The third move leaves that order as it is.
    for (TestChunk* pChunk : chunks)
        pChunk->MoveTo(&manager, 0x2000);
    manager.EndOperation();
    const std::vector<int> moved = ChunkIds(*measure);
    EXPECT_EQ(moved, (std::vector<int>{3, 2, 1, 4}));

    // The second round starts from a redone step instead of a freshly recorded one, and both must
    // behave alike.
    for (int nRound = 0; nRound < 2; ++nRound) {
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(ChunkIds(*measure), (std::vector<int>{1, 2, 3, 4}));
        ASSERT_EQ(history.Redo(), 1);
        EXPECT_EQ(ChunkIds(*measure), moved);
    }
}

TEST_F(MeasureChunkOperationsTest, ChangeMeasureGoesThroughARecorderWithoutHistoryToo)
{
    COperationManager direct(&document, nullptr, &grid.counter);
    CMeasure* pTarget = grid.Measure(1, 1);
    TestChunk* pChunk = Place<TestChunk>(measure, 0x100, 5);
    pChunk->ChangeMeasure(&direct, pTarget);
    // No step is open: the recorder applies nothing.
    EXPECT_EQ(pChunk->GetMeasure(), measure);
    // With a step open the change is applied right away, although there is no history to keep it.
    direct.BeginOperation(44090);
    pChunk->ChangeMeasure(&direct, pTarget);
    direct.EndOperation();
    EXPECT_EQ(pChunk->GetMeasure(), pTarget);
    EXPECT_EQ(ChunkIds(*pTarget), std::vector<int>{5});
}

TEST_F(MeasureChunkOperationsTest, SetHiddenIsAStepOfItsOwn)
{
    TestChunk* pChunk = Place<TestChunk>(measure, 0x100, 5);
    // Called with no step open: SetHidden opens and closes one itself, under its own name id.
    CMeasureChunk::SetHidden(pChunk, &manager, TRUE);
    EXPECT_TRUE(pChunk->IsHidden());
    ASSERT_EQ(history.GetUndoCount(), 1u);
    EXPECT_EQ(LastStep().GetNameId(), 44115u);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_FALSE(pChunk->IsHidden());
}

TEST_F(MeasureChunkOperationsTest, TheUncommonNameIsRecordedInTheCallersStep)
{
    TestChunk* pChunk = Place<TestChunk>(measure, 0x100, 5);
    // Set directly, so "dolce" is the old value that the undo has to bring back.
    pChunk->SetUncommonName(CString("dolce"));
    manager.BeginOperation(44009);
    CMeasureChunk::SetUncommonNameUndoable(pChunk, &manager, CString("espressivo"));
    manager.EndOperation();
    EXPECT_STREQ(pChunk->GetUncommonName().GetString(), "espressivo");
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_STREQ(pChunk->GetUncommonName().GetString(), "dolce");
}

TEST_F(MeasureChunkOperationsTest, PlacementChangesChainIntoOneAtomAndNeedAnOpenStep)
{
    auto* pChunk = Place<TestSimplePosChunk>(measure, 0x1000, 50);
    // Unlike SetHidden, a placement change opens no step of its own. Without one it is dropped,
    // and the chunk keeps the placement it was created with.
    pChunk->SetPlacement(&manager, 0x08800500);
    EXPECT_EQ(pChunk->GetPlacement(), 0x08800400);

    manager.BeginOperation(44090);
    pChunk->SetPlacement(&manager, 0x08800500);
    pChunk->MoveTo(&manager, 0x1800);
    // Another way into the same kind of atom. It starts at 0x08800500, where the first change
    // ended, so together they run from 0x08800400 to 0x08800600 and the step holds that atom and
    // the move.
    CMeasureSimplePosChunk::SetPlacementUndoable(pChunk, &manager, 0x08800600);
    manager.EndOperation();
    // The later change joins the first one across the move in between.
    ASSERT_EQ(LastStep().GetCount(), 2u);
    const auto* pAtom = dynamic_cast<const COpMeasureChunkSimplePosPitch*>(LastStep().GetAtoms().front().get());
    ASSERT_NE(pAtom, nullptr);
    EXPECT_EQ(pAtom->GetMergeKey(), 5);
    EXPECT_EQ(pAtom->GetOldValue(), 0x08800400);
    EXPECT_EQ(pAtom->GetNewValue(), 0x08800600);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pChunk->GetPlacement(), 0x08800400);
    EXPECT_EQ(pChunk->GetPosition(), 0x1000);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(pChunk->GetPlacement(), 0x08800600);
    EXPECT_EQ(pChunk->GetPosition(), 0x1800);
}

TEST_F(MeasureChunkOperationsTest, PlacementChangesOfDifferentChunksOrNotChainedStayApart)
{
    auto* pChunk = Place<TestSimplePosChunk>(measure, 0x1000, 50);
    auto* pOther = Place<TestSimplePosChunk>(measure, 0x1000, 51);
    manager.BeginOperation(44090);
    pChunk->SetPlacement(&manager, 0x08800500);
    pOther->SetPlacement(&manager, 0x08800600);
    // Changes the placement behind the recorder's back. The next atom therefore starts at
    // 0x08800900 while the chunk's earlier one ended at 0x08800500, and they cannot join. With the
    // atom of chunk 51 that makes three.
    pChunk->SetPlacement(nullptr, 0x08800900);
    pChunk->SetPlacement(&manager, 0x08800A00);
    manager.EndOperation();
    EXPECT_EQ(LastStep().GetCount(), 3u);
}

TEST_F(MeasureChunkOperationsTest, AnAtomWhoseChunkIsGoneFails)
{
    TestChunk* pChunk = Place<TestChunk>(measure, 0x100, 5);
    auto* pPositioned = Place<TestSimplePosChunk>(measure, 0x100, 6);
    COpHideChunk hide(pChunk, TRUE);
    COpMeasureChunkSimplePosPitch placement(pPositioned, 0x08800500);
    // Both atoms are bound and prepared by hand while their chunks exist, so it is Apply that has
    // to notice the loss.
    for (CScoreAtomOperation* pAtom : std::initializer_list<CScoreAtomOperation*>{&hide, &placement}) {
        pAtom->Bind(document);
        pAtom->Prepare();
    }
    DeleteMeasureChunkDirectly(pChunk);
    DeleteMeasureChunkDirectly(pPositioned);
    EXPECT_FALSE(hide.Apply());
    EXPECT_FALSE(placement.Apply());
}

// An atom over clefs, events or positioned symbols whose id now names a
// chunk of another kind fails on apply.
TEST_F(MeasureChunkOperationsTest, AnAtomWhoseIdNamesAnotherKindOfChunkFails)
{
    static constexpr int ID = 7;
    // Each entry places its own chunk when called, not when the array is built; otherwise five
    // chunks would share id 7 in the measure at once.
    const std::function<std::unique_ptr<CScoreAtomOperation>()> makeAtoms[] = {
        [this] { return std::make_unique<COpMeasureChunkSimplePosPitch>(Place<TestSimplePosChunk>(measure, 0x100, ID),
                                                                       0x08800500); },
        [this] { return std::make_unique<COpClefChg>(Place<CClefChunk>(measure, 0x100, ID), CClefChunk::kindBass); },
        [this] { return std::make_unique<COpClefTabStringPitch>(Place<CClefChunk>(measure, 0x100, ID), 0, 40); },
        [this] { return std::make_unique<COpVeGrace>(PlaceEvent(measure, 0x100, ID), 1); },
        [this] { return std::make_unique<COpVeLyric>(PlaceEvent(measure, 0x100, ID), 0, tagLyric("la", ' ', 0)); },
    };
    for (const auto& makeAtom : makeAtoms) {
        std::unique_ptr<CScoreAtomOperation> pAtom = makeAtom();
        pAtom->Bind(document);
        // Frees the id so that a chunk of another kind can take it over while the atom still
        // refers to it.
        DeleteMeasureChunkDirectly(measure->FindChunkById(ID));
        // A tag no chunk class claims.
        TestChunk* pOther = Place<TestChunk>(measure, 0x100, ID, MakeTag("othr"));
        // Prepared only after the swap, so this call too must cope with finding the wrong kind
        // under the id.
        pAtom->Prepare();
        EXPECT_FALSE(pAtom->Apply()) << typeid(*pAtom).name();
        DeleteMeasureChunkDirectly(pOther);
    }
}

} // namespace
} // namespace tv
