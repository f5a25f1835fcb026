/*
 * Deletes, inserts and retunes clefs on a common fixture, then undoes and redoes the step. Besides
 * the clef itself, the checks cover the clef in effect at the start and end of other measures,
 * which an edit has to update as well. Clefs are looked up again by id where a deletion or an
 * undone insertion took the earlier object out of its measure.
 */
#include "Undo/ClefOperations.h"

#include "Score/ClefChunk.h"
#include "SignOperationsTestFixture.h"

namespace tv {
namespace {

using ClefOperationsTest = undotest::SignOperationsTest;

TEST_F(ClefOperationsTest, DeletingATablatureBassClefIsUndoneWithEverything)
{
    CClefChunk* pTreble = InsertClefDirectly(M(0), 0, 5);
    CClefChunk* pClef = InsertClefDirectly(M(1), 0x2000, 7);
    pClef->ChangeType(nullptr, CClefChunk::kindBass);
    CMeasureChunk::SetHidden(pClef, nullptr, TRUE);
    pClef->SetStringPitch(nullptr, 0, 40);
    pClef->SetStringPitch(nullptr, 1, 45);
    ASSERT_EQ(M(2)->GetStartClef(), pClef);

    manager.BeginOperation(44000);
    EXPECT_TRUE(pClef->Delete(&manager));
    manager.EndOperation();
    EXPECT_EQ(M(1)->FindChunkById(7), nullptr);
    EXPECT_EQ(M(2)->GetStartClef(), pTreble);
    // Pins how many atoms the deletion records; saving more or less of the clef changes this
    // count.
    EXPECT_EQ(LastStep().GetCount(), 5u);

    ASSERT_EQ(history.Undo(), 1);
    auto* pRestored = dynamic_cast<CClefChunk*>(M(1)->FindChunkById(7));
    ASSERT_NE(pRestored, nullptr);
    EXPECT_EQ(pRestored->GetKind(), CClefChunk::kindBass);
    EXPECT_EQ(pRestored->GetPosition(), 0x2000);
    EXPECT_TRUE(pRestored->IsHidden());
    EXPECT_EQ(pRestored->GetStringPitches(), (std::vector<int>{40, 45}));
    EXPECT_EQ(M(1)->GetEndClef(), pRestored);
    // The clef reaches past its own measure, so the restored one must be in effect again in the
    // measures after it.
    EXPECT_EQ(M(3)->GetStartClef(), pRestored);

    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(M(1)->FindChunkById(7), nullptr);
    EXPECT_EQ(M(3)->GetEndClef(), pTreble);
}

TEST_F(ClefOperationsTest, InsertingAndUndoingLeavesTheClefsInEffectAsBefore)
{
    CClefChunk* pTreble = InsertClefDirectly(M(0), 0, 5);
    manager.BeginOperation(44070);
    const int nId = manager.NextObjectId();
    CClefChunk* pNew = CClefChunk::Insert(&manager, M(2), 0, nId);
    ASSERT_NE(pNew, nullptr);
    // Recorded in the same open step as the insertion, so one undo removes both and redo must
    // bring back the alto kind.
    pNew->ChangeType(&manager, CClefChunk::kindAlto);
    manager.EndOperation();
    EXPECT_EQ(pNew->GetKind(), CClefChunk::kindAlto);
    EXPECT_EQ(M(2)->GetStartClef(), pNew);
    EXPECT_EQ(M(3)->GetEndClef(), pNew);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(M(2)->GetChunks().empty());
    for (int k = 0; k < 4; ++k) {
        // The treble clef in the first measure is the only one left, so it holds at both ends of
        // all four measures.
        EXPECT_EQ(M(k)->GetStartClef(), pTreble) << k;
        EXPECT_EQ(M(k)->GetEndClef(), pTreble) << k;
    }
    ASSERT_EQ(history.Redo(), 1);
    auto* pRedone = dynamic_cast<CClefChunk*>(M(2)->FindChunkById(nId));
    ASSERT_NE(pRedone, nullptr);
    EXPECT_EQ(pRedone->GetKind(), CClefChunk::kindAlto);

    // Without an open step nothing is inserted.
    EXPECT_EQ(CClefChunk::Insert(&manager, M(1), 0x100, 2000), nullptr);
    EXPECT_EQ(M(1)->FindChunkById(2000), nullptr);
}

TEST_F(ClefOperationsTest, StringPitchesChangeAndComeBack)
{
    CClefChunk* pClef = InsertClefDirectly(M(0), 0, 5);
    pClef->ChangeType(nullptr, CClefChunk::kindTablature);
    manager.BeginOperation(44000);
    pClef->SetStringPitch(&manager, 2, 61);
    manager.EndOperation();
    EXPECT_EQ(pClef->GetStringPitch(2), 61);
    ASSERT_EQ(history.Undo(), 1);
    // The array keeps its length; the string goes back to its default pitch.
    EXPECT_EQ(pClef->GetStringPitch(2), 50);
}

} // namespace
} // namespace tv
