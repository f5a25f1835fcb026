#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LongChunk.h"
#include "Score/ObjectTags.h"
#include "Score/Measure.h"
#include "ScoreTestModel.h"
#include "../Undo/UndoTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::Place;
using scoretest::TestChunk;

// One staff of four systems; changes are recorded into a history.
class MeasureEditingTest : public testing::Test {
protected:
    CMeasure* M(int nSystem) const { return grid.Measure(0, nSystem); }
    // The kinds and positions of the measure's clef chunks.
    static std::string Clefs(const CMeasure& measure)
    {
        std::string s;
        for (const auto& pChunk : measure.GetChunks()) {
            if (const auto* pClef = TagCast<CClefChunk>(pChunk))
                s += std::to_string(pClef->GetKind()) + "@" + std::to_string(pClef->GetPosition()) + " ";
        }
        return s;
    }
    CClefChunk* StartClef(int nSystem, int nKind, int nId)
    {
        CClefChunk* pClef = InsertClefDirectly(M(nSystem), 0, nId);
        pClef->ApplyKind(nKind);
        return pClef;
    }

    scoretest::TestGrid grid{1, 4};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
};

TEST_F(MeasureEditingTest, StaffLinesStoreTwoLinesAsThreeWithTheMiddleHidden)
{
    struct Case {
        int nLines, nStored, nMask, nFirstStep, nVisible;
    };
    for (const Case& c : {Case{1, 1, 0, 0x8004, 1}, Case{2, 3, 2, 0x8002, 2}, Case{3, 3, 0, 0x8002, 3},
                          Case{5, 5, 0, 0x8000, 5}, Case{6, 6, 0, 0x7FFF, 6}}) {
        SCOPED_TRACE(c.nLines);
        M(0)->SetStaffLines(c.nLines);
        EXPECT_EQ(M(0)->GetParam(CMeasure::paramStaffLineCount), c.nStored);
        EXPECT_EQ(M(0)->GetParam(CMeasure::paramHiddenLineMask), c.nMask);
        EXPECT_EQ(M(0)->GetParam(CMeasure::paramFirstLineStep), c.nFirstStep);
        EXPECT_EQ(M(0)->GetVisibleLineCount(), c.nVisible);
    }
}

TEST_F(MeasureEditingTest, CopiedParametersConvertLengthsBetweenNormalAndOssiaStaves)
{
    scoretest::TestGrid ossia(2, 1);
    ossia.Staff(1)->SetKind(CStaff::kindOssiaAbove);
    CMeasure* pNormal = ossia.Measure(0, 0);
    CMeasure* pOssia = ossia.Measure(1, 0);
    pNormal->SetLayoutLengths(nullptr, 2286, 2286, 609);
    pNormal->SetStaffLines(2);
    pNormal->StoreShown(TRUE);
    pNormal->CopyParamsTo(pOssia, nullptr, TRUE, FALSE);
    EXPECT_EQ(pOssia->GetParam(CMeasure::paramLayoutLength0), 571);
    EXPECT_EQ(pOssia->GetParam(CMeasure::paramLayoutLength1), 571);
    EXPECT_EQ(pOssia->GetParam(CMeasure::paramLayoutLength2), 456);
    EXPECT_EQ(pOssia->GetParam(CMeasure::paramStaffLineCount), 3);
    EXPECT_EQ(pOssia->GetParam(CMeasure::paramFirstLineStep), 0x8002);
    // The hidden-line mask is not copied.
    EXPECT_EQ(pOssia->GetParam(CMeasure::paramHiddenLineMask), 0);
    EXPECT_TRUE(pOssia->IsShown());

    pOssia->StoreShown(FALSE);
    pOssia->CopyParamsTo(pNormal, nullptr, FALSE, TRUE);
    EXPECT_EQ(pNormal->GetParam(CMeasure::paramLayoutLength0), 2284);
    EXPECT_EQ(pNormal->GetParam(CMeasure::paramLayoutLength1), 2284);
    EXPECT_EQ(pNormal->GetParam(CMeasure::paramLayoutLength2), 608);
    // Lines and shown stay with bSkipLines.
    EXPECT_TRUE(pNormal->IsShown());
}

TEST_F(MeasureEditingTest, CopiedParametersAreOneUndoableChangeWithShownAndRepeatLast)
{
    M(0)->SetLayoutLengths(nullptr, 100, 200, 300);
    M(0)->StoreRepeatLast(TRUE);
    M(0)->StoreShown(TRUE);
    recorder.BeginOperation(44000);
    M(0)->CopyParamsTo(M(1), &recorder, TRUE, FALSE);
    recorder.EndOperation();
    EXPECT_EQ(M(1)->GetParam(CMeasure::paramLayoutLength1), 200);
    EXPECT_TRUE(M(1)->IsShown());
    EXPECT_TRUE(M(1)->IsRepeatLast());
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(M(1)->GetParam(CMeasure::paramLayoutLength1), 2286);
    EXPECT_FALSE(M(1)->IsShown());
    EXPECT_FALSE(M(1)->IsRepeatLast());
}

TEST_F(MeasureEditingTest, AKeyAlreadyInEffectChangesNothing)
{
    CKeySignatureChunk* pKey = InsertKeySignatureDirectly(M(0), 5);
    pKey->Set(2, CKeySignatureChunk::KIND_SHARPS, FALSE);
    recorder.BeginOperation(44069);
    EXPECT_EQ(M(1)->SetKeySignature(&recorder, 2, CKeySignatureChunk::KIND_SHARPS, TRUE), pKey);
    recorder.EndOperation();
    EXPECT_EQ(history.Undo(), 0);
    EXPECT_EQ(M(1)->GetKeySignature(), pKey);
}

TEST_F(MeasureEditingTest, KeepNextRestatesTheOldKeyAfterTheChangedMeasure)
{
    CKeySignatureChunk* pKey = InsertKeySignatureDirectly(M(0), 5);
    pKey->Set(2, CKeySignatureChunk::KIND_SHARPS, FALSE);
    recorder.BeginOperation(44069);
    CKeySignatureChunk* pNew = M(1)->SetKeySignature(&recorder, 3, CKeySignatureChunk::KIND_FLATS, TRUE);
    recorder.EndOperation();
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->GetMeasure(), M(1));
    EXPECT_EQ(pNew->GetCount(), 3);
    EXPECT_TRUE(pNew->IsCourtesy());
    EXPECT_EQ(M(0)->GetKeySignature(), pKey);
    ASSERT_NE(M(2)->GetKeySignature(), nullptr);
    EXPECT_EQ(M(2)->GetKeySignature()->GetMeasure(), M(2));
    EXPECT_EQ(M(2)->GetKeySignature()->GetCount(), 2);
    EXPECT_EQ(M(3)->GetKeySignature()->GetKind(), CKeySignatureChunk::KIND_SHARPS);
    ASSERT_EQ(history.Undo(), 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(M(k)->GetKeySignature(), pKey);

    // Without keepNext the rest of the staff follows.
    M(1)->SetKeySignature(nullptr, 3, CKeySignatureChunk::KIND_FLATS, FALSE);
    EXPECT_EQ(M(3)->GetKeySignature()->GetCount(), 3);
}

TEST_F(MeasureEditingTest, AClefRangeRestatesTheClefThatFollowedIt)
{
    StartClef(0, CClefChunk::kindBass, 5);
    recorder.BeginOperation(44071);
    CClefChunk* pClef = M(0)->SetClefRange(&recorder, CClefChunk::kindAlto, 0x2000, 0x6000);
    recorder.EndOperation();
    ASSERT_NE(pClef, nullptr);
    EXPECT_EQ(Clefs(*M(0)), "2@0 4@8192 2@24576 ");
    EXPECT_EQ(M(1)->GetStartClef()->GetKind(), CClefChunk::kindBass);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Clefs(*M(0)), "2@0 ");

    // To the measure's end the next measure gets the old clef back.
    EXPECT_NE(M(0)->SetClefRange(nullptr, CClefChunk::kindAlto, 0x4000, -1), nullptr);
    EXPECT_EQ(Clefs(*M(0)), "2@0 4@16384 ");
    EXPECT_EQ(Clefs(*M(1)), "2@0 ");
    EXPECT_EQ(M(3)->GetStartClef()->GetKind(), CClefChunk::kindBass);
    // The clef in effect already: nothing is inserted.
    EXPECT_EQ(M(0)->SetClefRange(nullptr, CClefChunk::kindAlto, 0x5000, 0x6000), nullptr);
    EXPECT_EQ(Clefs(*M(0)), "2@0 4@16384 ");
}

TEST_F(MeasureEditingTest, AClefRangeWithoutAClefAfterItRestoresTreble)
{
    EXPECT_NE(M(3)->SetClefRange(nullptr, CClefChunk::kindBass, -1, 0x4000), nullptr);
    EXPECT_EQ(Clefs(*M(3)), "2@0 1@16384 ");
}

TEST_F(MeasureEditingTest, TheStartClefChangesOwnClefsAndShadowsInheritedOnes)
{
    CClefChunk* pTreble = StartClef(0, CClefChunk::kindTreble, 5);
    EXPECT_EQ(M(0)->SetStartClefType(nullptr, CClefChunk::kindTreble), pTreble);
    EXPECT_EQ(M(0)->SetStartClefType(nullptr, CClefChunk::kindAlto), pTreble);
    EXPECT_EQ(pTreble->GetKind(), CClefChunk::kindAlto);
    CClefChunk* pBass = M(2)->SetStartClefType(nullptr, CClefChunk::kindBass);
    ASSERT_NE(pBass, nullptr);
    EXPECT_NE(pBass, pTreble);
    EXPECT_EQ(M(2)->GetStartClef(), pBass);
    EXPECT_EQ(M(1)->GetStartClef(), pTreble);
}

TEST_F(MeasureEditingTest, OwnedStartItemsMoveUnlessTheTargetHasItsOwn)
{
    CKeySignatureChunk* pKey = InsertKeySignatureDirectly(M(1), 5);
    pKey->Set(4, CKeySignatureChunk::KIND_FLATS, TRUE);
    StartClef(1, CClefChunk::kindBass, 6)->SetHiddenFlag(TRUE);
    recorder.BeginOperation(44069);
    M(1)->MoveOwnedStartItemsTo(&recorder, M(2));
    recorder.EndOperation();
    EXPECT_FALSE(M(1)->StartsKeySignature());
    ASSERT_TRUE(M(2)->StartsKeySignature());
    EXPECT_EQ(M(2)->GetKeySignature()->GetCount(), 4);
    EXPECT_TRUE(M(2)->GetKeySignature()->IsCourtesy());
    EXPECT_EQ(Clefs(*M(1)), "");
    ASSERT_EQ(Clefs(*M(2)), "2@0 ");
    EXPECT_TRUE(M(2)->FindClefAtStart()->IsHidden());
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(M(1)->StartsKeySignature());
    EXPECT_EQ(Clefs(*M(2)), "");

    // A target with a key and clef of its own keeps them.
    InsertKeySignatureDirectly(M(3), 7)->Set(1, CKeySignatureChunk::KIND_SHARPS, FALSE);
    StartClef(3, CClefChunk::kindAlto, 8);
    M(1)->MoveOwnedStartItemsTo(nullptr, M(3));
    EXPECT_EQ(M(3)->GetKeySignature()->GetCount(), 1);
    EXPECT_EQ(Clefs(*M(3)), "4@0 ");
    EXPECT_TRUE(M(1)->StartsKeySignature());
}

TEST_F(MeasureEditingTest, RangeDeletionKeepsSpannerViewsAndMarkersUnlessForced)
{
    Place<TestChunk>(M(0), 0, 1, TAG_TEXT);
    Place<TestChunk>(M(0), 0x2000, 2, TAG_TEXT);
    Place<TestChunk>(M(0), 0x2000, 3, TAG_BREATH);
    Place<TestChunk>(M(0), 0x8000, 4, TAG_TEXT);
    Place<CLongChunkEnd>(M(0), 0x3000, 5, TAG_SLUR_END);
    M(0)->DeleteChunksInRange(nullptr, TAG_TEXT, -5, 0x2000, FALSE, TRUE);
    EXPECT_EQ(M(0)->FindChunkById(1), nullptr);
    EXPECT_NE(M(0)->FindChunkById(2), nullptr);
    M(0)->DeleteChunksInRange(nullptr, 0, 0x1000, 0x9000, FALSE, FALSE);
    ASSERT_EQ(M(0)->GetChunks().size(), 1u);
    EXPECT_NE(M(0)->FindChunkById(5), nullptr);
}

TEST_F(MeasureEditingTest, ClearingEmptiesHidesAndIsUndone)
{
    Place<TestChunk>(M(0), 0x1000, 1);
    Place<TestChunk>(M(0), 0x3000, 2);
    M(0)->StoreShown(TRUE);
    M(0)->StoreRepeatLast(TRUE);
    recorder.BeginOperation(44000);
    M(0)->ClearContents(&recorder, TRUE);
    recorder.EndOperation();
    EXPECT_TRUE(M(0)->GetChunks().empty());
    EXPECT_FALSE(M(0)->IsShown());
    EXPECT_FALSE(M(0)->IsRepeatLast());
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(M(0)->GetChunks().size(), 2u);
    EXPECT_TRUE(M(0)->IsShown());
    EXPECT_TRUE(M(0)->IsRepeatLast());

    // Without a manager the same happens directly.
    CScoreObjectList removed;
    M(0)->ClearContentsDirect(&removed, TRUE);
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_FALSE(M(0)->IsShown());
    EXPECT_FALSE(M(0)->IsRepeatLast());
}

TEST_F(MeasureEditingTest, RescalingMovesEverythingButSpannerMarkers)
{
    TestChunk* pText = Place<TestChunk>(M(0), 0x4000, 1);
    CLongChunkEnd* pMarker = Place<CLongChunkEnd>(M(0), 0x4000, 2, TAG_SLUR_BEGIN);
    CLongChunkEnd* pStep = Place<CLongChunkEnd>(M(0), 0x4000, 3, TAG_PEDAL_LINE_STEP);
    M(0)->RescaleChunks(0x2000, 0x6000, nullptr);
    EXPECT_EQ(pText->GetPosition(), 0x4000);
    M(0)->RescaleChunks(0, 0x4000, nullptr);
    EXPECT_EQ(pText->GetPosition(), 0x2000);
    EXPECT_EQ(pMarker->GetPosition(), 0x4000);
    EXPECT_EQ(pStep->GetPosition(), 0x2000);
}

TEST_F(MeasureEditingTest, TextItemsMoveToTheTargetMeasure)
{
    Place<TestChunk>(M(0), 0x1000, 1, TAG_TEXT);
    Place<TestChunk>(M(0), 0x2000, 2, TAG_TEMPO_MARK);
    Place<TestChunk>(M(0), 0x3000, 3, TAG_BREATH);
    M(0)->MoveTextItemsTo(nullptr, M(1));
    EXPECT_EQ(M(0)->GetChunks().size(), 1u);
    EXPECT_EQ(M(1)->GetChunks().size(), 2u);
    EXPECT_EQ(M(1)->FindChunkById(2)->GetPosition(), 0x2000);
}

} // namespace
} // namespace tv
