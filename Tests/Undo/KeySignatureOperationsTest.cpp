/*
 * Checks that key signature edits are recorded and taken back, both the values of a sign and the
 * run of measures it governs. Signs placed directly form the starting state, and the edits under
 * test go through the shared fixture's manager inside an open step. A sign governs the measures up
 * to the next sign, so the tests also follow how runs split and rejoin.
 */
#include "Undo/KeySignatureOperations.h"

#include "Score/KeySignatureChunk.h"
#include "SignOperationsTestFixture.h"

namespace tv {
namespace {

using KeySignatureOperationsTest = undotest::SignOperationsTest;
constexpr int KEY_SHARPS = CKeySignatureChunk::KIND_SHARPS;
constexpr int KEY_FLATS = CKeySignatureChunk::KIND_FLATS;

TEST_F(KeySignatureOperationsTest, AChangeIsUndoneInAllThreeValues)
{
    CKeySignatureChunk* pKey = InsertKeySignatureDirectly(M(0), 5);
    // Set takes no manager, so these values are the starting point the undo must return to, not a
    // change of their own.
    pKey->Set(2, KEY_SHARPS, FALSE);
    manager.BeginOperation(44069);
    pKey->Change(&manager, 4, KEY_FLATS, TRUE);
    manager.EndOperation();
    EXPECT_EQ(pKey->GetCount(), 4);
    EXPECT_EQ(pKey->GetKind(), KEY_FLATS);
    EXPECT_TRUE(pKey->IsCourtesy());
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pKey->GetCount(), 2);
    EXPECT_EQ(pKey->GetKind(), KEY_SHARPS);
    EXPECT_FALSE(pKey->IsCourtesy());
}

TEST_F(KeySignatureOperationsTest, DeletingIsUndoneWithValuesVisibilityAndRun)
{
    CKeySignatureChunk* pFirst = InsertKeySignatureDirectly(M(0), 5);
    CKeySignatureChunk* pKey = InsertKeySignatureDirectly(M(2), 6);
    pKey->Set(3, KEY_FLATS, TRUE);
    pKey->SetHidden(nullptr, TRUE);

    manager.BeginOperation(44000);
    EXPECT_TRUE(pKey->Delete(&manager));
    manager.EndOperation();
    // With the second sign gone, the first one governs M(2) and M(3) again and has no successor.
    EXPECT_EQ(M(3)->GetKeySignature(), pFirst);
    EXPECT_EQ(pFirst->GetNext(), nullptr);

    ASSERT_EQ(history.Undo(), 1);
    // The sign is fetched again through its measure, since pKey was deleted above.
    CKeySignatureChunk* pRestored = M(2)->GetKeySignature();
    ASSERT_NE(pRestored, pFirst);
    EXPECT_EQ(pRestored->GetObjectId(), 6);
    EXPECT_EQ(pRestored->GetCount(), 3);
    EXPECT_EQ(pRestored->GetKind(), KEY_FLATS);
    EXPECT_TRUE(pRestored->IsCourtesy());
    EXPECT_TRUE(pRestored->IsHidden());
    EXPECT_EQ(pRestored->GetMeasures(), (std::vector<CMeasure*>{M(2), M(3)}));
    EXPECT_EQ(pFirst->GetNext(), pRestored);

    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(M(2)->GetKeySignature(), pFirst);
}

TEST_F(KeySignatureOperationsTest, InsertingInTheMiddleSplitsTheRunUntilUndone)
{
    CKeySignatureChunk* pFirst = InsertKeySignatureDirectly(M(0), 5);
    manager.BeginOperation(44069);
    CKeySignatureChunk* pKey = CKeySignatureChunk::Insert(&manager, 9, M(1));
    ASSERT_NE(pKey, pFirst);
    pKey->Change(&manager, 1, KEY_SHARPS, FALSE);
    // Insert, Change and SetHidden share the open step, so one undo removes the new sign and gives
    // the first its four measures back.
    pKey->SetHidden(&manager, TRUE);
    manager.EndOperation();
    EXPECT_EQ(pFirst->GetMeasures(), (std::vector<CMeasure*>{M(0)}));
    EXPECT_EQ(pKey->GetMeasures(), (std::vector<CMeasure*>{M(1), M(2), M(3)}));
    EXPECT_TRUE(pKey->IsHidden());

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pFirst->GetMeasures().size(), 4u);
    EXPECT_EQ(pFirst->GetNext(), nullptr);
}

} // namespace
} // namespace tv
