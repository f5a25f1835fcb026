/*
 * These tests insert and delete time signatures on a grid of four systems and check which systems
 * each signature then governs. A signature covers its own system and those after it up to the next
 * signature, so every edit moves a run of bars between two signatures. Signatures are first set up
 * directly, outside the history. The edit under test is then recorded between BeginOperation and
 * EndOperation, so that one Undo takes back exactly that edit.
 */
#include "Undo/TimeSignatureOperations.h"

#include "Score/TimeSignatureChunk.h"
#include "SignOperationsTestFixture.h"

namespace tv {
namespace {

using TimeSignatureOperationsTest = undotest::SignOperationsTest;

TEST_F(TimeSignatureOperationsTest, InsertingInARunOfBarsTakesOverTheRestOfIt)
{
    CTimeSignatureChunk* pThreeFour = InsertTimeSignatureDirectly(grid.System(0), 5);
    pThreeFour->SetMeter(3, 4, TRUE);
    manager.BeginOperation(44068);
    CTimeSignatureChunk* pNew = CTimeSignatureChunk::Insert(&manager, grid.System(2), manager.NextObjectId());
    // Insert can also hand back the signature already in force, so a different pointer proves that
    // a new one was made.
    ASSERT_NE(pNew, pThreeFour);
    pNew->Change(&manager, 6, 8, FALSE);
    manager.EndOperation();
    EXPECT_EQ(pThreeFour->GetSystems(), (std::vector<CSystem*>{grid.System(0), grid.System(1)}));
    EXPECT_EQ(pNew->GetSystems(), (std::vector<CSystem*>{grid.System(2), grid.System(3)}));
    // A quarter is 43008 units and an eighth 21504, so 6/8 gives 6 * 21504 = 129024.
    EXPECT_EQ(M(3)->GetTimeSignature()->GetBarLength(), 129024);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pThreeFour->GetSystems().size(), 4u);
    EXPECT_EQ(M(3)->GetTimeSignature(), pThreeFour);

    // Without an open step the system keeps its signature.
    EXPECT_EQ(CTimeSignatureChunk::Insert(&manager, grid.System(1), 3000), pThreeFour);
}

TEST_F(TimeSignatureOperationsTest, DeletingReturnsTheBarsAndUndoRestoresEverything)
{
    CTimeSignatureChunk* pFirst = InsertTimeSignatureDirectly(grid.System(0), 5);
    CTimeSignatureChunk* pSecond = InsertTimeSignatureDirectly(grid.System(1), 6);
    // The denominator 0, the cleared courtesy flag and the hidden flag are unusual values, so
    // their return after Undo shows that the deletion kept them.
    pSecond->SetMeter(2, 0, FALSE);
    COpHideTimeSignature::Change(nullptr, pSecond, TRUE);
    CTimeSignatureChunk* pThird = InsertTimeSignatureDirectly(grid.System(3), 7);

    manager.BeginOperation(44000);
    EXPECT_TRUE(pSecond->Delete(&manager));
    manager.EndOperation();
    EXPECT_EQ(pFirst->GetSystems(), (std::vector<CSystem*>{grid.System(0), grid.System(1), grid.System(2)}));
    EXPECT_EQ(grid.System(3)->GetTimeSignature(), pThird);

    ASSERT_EQ(history.Undo(), 1);
    // The signature is fetched again through its system, because pSecond must not be used once
    // Delete has run.
    CTimeSignatureChunk* pRestored = grid.System(1)->GetTimeSignature();
    ASSERT_NE(pRestored, pFirst);
    EXPECT_EQ(pRestored->GetObjectId(), 6);
    EXPECT_EQ(pRestored->GetNumerator(), 2);
    EXPECT_EQ(pRestored->GetDenominator(), 0);
    EXPECT_FALSE(pRestored->IsCourtesy());
    EXPECT_TRUE(pRestored->IsHidden());
    EXPECT_EQ(pRestored->GetSystems(), (std::vector<CSystem*>{grid.System(1), grid.System(2)}));

    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(grid.System(2)->GetTimeSignature(), pFirst);
}

TEST_F(TimeSignatureOperationsTest, DeletingTheFirstLeavesItsBarsWithoutSignature)
{
    CTimeSignatureChunk* pFirst = InsertTimeSignatureDirectly(grid.System(0), 5);
    manager.BeginOperation(44000);
    EXPECT_TRUE(pFirst->Delete(&manager));
    manager.EndOperation();
    // No earlier signature exists to take over the bars, unlike in the test above, so all four
    // systems end up with none.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(grid.System(k)->GetTimeSignature(), nullptr);
    // Without a signature the beam group is one quarter long.
    EXPECT_EQ(M(0)->GetBeamGroupLength(), 43008);
    ASSERT_EQ(history.Undo(), 1);
    ASSERT_NE(grid.System(3)->GetTimeSignature(), nullptr);
    EXPECT_EQ(grid.System(3)->GetTimeSignature()->GetObjectId(), 5);
    EXPECT_EQ(grid.System(0)->GetTimeSignature()->GetSystems().size(), 4u);
}

} // namespace
} // namespace tv
