#include "Score/Staff.h"

#include "../Undo/UndoTestModel.h"
#include "Resources/ResourceIds.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/OssiaChunk.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::Place;
using scoretest::TestChunk;
using scoretest::TestGrid;

// One staff over four systems with a recorder; ids from 1000 on.
class StaffEditsTest : public testing::Test {
protected:
    CMeasure* Measure(int k) const { return grid.Measure(0, k); }
    CStaff* Staff() const { return grid.Staff(0); }
    CClefChunk* Clef(int k, int nPosition, int nKind, int nId)
    {
        CClefChunk* pClef = CClefChunk::Insert(nullptr, Measure(k), nPosition, nId);
        pClef->ChangeType(nullptr, nKind);
        return pClef;
    }
    CKeySignatureChunk* Key(int k, int nCount, int nKind, int nId)
    {
        CKeySignatureChunk* pKey = InsertKeySignatureDirectly(Measure(k), nId);
        pKey->Set(nCount, nKind, FALSE);
        Staff()->ChainKeySignatures();
        return pKey;
    }
    void Show(std::initializer_list<int> shown)
    {
        for (int k : shown)
            Measure(k)->StoreShown(TRUE);
    }
    // Kind@position of each clef in the list, measure by measure.
    std::string Clefs() const
    {
        std::string s;
        for (int k = 0; k < grid.manager.GetSystemCount(); ++k) {
            s += "|";
            for (const auto& pChunk : Measure(k)->GetChunks())
                if (const auto* pClef = TagCast<CClefChunk>(pChunk.get()))
                    s += std::to_string(pClef->GetKind()) + "@" + std::to_string(pClef->GetPosition()) + " ";
        }
        return s;
    }
    // Count/kind of the key each measure starts, "-" where it starts none.
    std::string Keys() const
    {
        std::string s;
        for (int k = 0; k < grid.manager.GetSystemCount(); ++k) {
            const CKeySignatureChunk* pKey = Measure(k)->GetKeySignature();
            s += Measure(k)->StartsKeySignature()
                     ? std::to_string(pKey->GetCount()) + "/" + std::to_string(pKey->GetKind()) + " "
                     : std::string("- ");
        }
        return s;
    }
    int StartKind(int k) const
    {
        const CClefChunk* pClef = Measure(k)->GetStartClef();
        return pClef != nullptr ? pClef->GetKind() : 0;
    }

    TestGrid grid{1, 4};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
};

constexpr int SHARPS = CKeySignatureChunk::KIND_SHARPS;
constexpr int FLATS = CKeySignatureChunk::KIND_FLATS;

TEST_F(StaffEditsTest, HiddenFirstMeasurePullsClefAndKeyFromTheMeasuresBeforeTheFirstVisibleOne)
{
    Show({2, 3});
    CClefChunk* pBass = Clef(1, 0, CClefChunk::kindBass, 900);
    Key(2, 3, FLATS, 901);
    Clef(3, 0, CClefChunk::kindAlto, 902);
    const std::string clefsBefore = Clefs();
    const std::string keysBefore = Keys();

    recorder.BeginOperation(0);
    Staff()->PullStartSymbolsIntoHiddenFirstMeasure(&recorder);
    recorder.EndOperation();
    EXPECT_EQ(Clefs(), "|2@0 |||4@0 ");
    EXPECT_EQ(Measure(0)->GetStartClef()->GetId(), pBass->GetId());
    EXPECT_EQ(StartKind(2), CClefChunk::kindBass);
    EXPECT_EQ(Keys(), "3/32 - - - ");
    EXPECT_EQ(Measure(3)->GetKeySignature(), Measure(0)->GetKeySignature());

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Clefs(), clefsBefore);
    EXPECT_EQ(Keys(), keysBefore);
}

TEST_F(StaffEditsTest, StartSymbolsStayWhereTheFirstMeasureIsVisibleOrHasItsOwn)
{
    // A visible first measure: nothing moves.
    Show({0, 1, 2, 3});
    Clef(1, 0, CClefChunk::kindBass, 900);
    Key(1, 2, SHARPS, 901);
    Staff()->PullStartSymbolsIntoHiddenFirstMeasure(nullptr);
    EXPECT_EQ(Clefs(), "||2@0 ||");
    EXPECT_EQ(Keys(), "- 2/128 - - ");

    // A hidden first measure with its own clef and key keeps them, and
    // the later ones stay too; a clef that is not at the start is never
    // pulled.
    TestGrid other{1, 3};
    CClefChunk::Insert(nullptr, other.Measure(0, 0), 0, 910)->ChangeType(nullptr, CClefChunk::kindTenor);
    InsertKeySignatureDirectly(other.Measure(0, 0), 911)->Set(1, FLATS, FALSE);
    InsertKeySignatureDirectly(other.Measure(0, 1), 912)->Set(4, SHARPS, FALSE);
    other.Staff(0)->ChainKeySignatures();
    CClefChunk::Insert(nullptr, other.Measure(0, 1), 0x1000, 913);
    other.Measure(0, 2)->StoreShown(TRUE);
    other.Staff(0)->PullStartSymbolsIntoHiddenFirstMeasure(nullptr);
    EXPECT_EQ(other.Measure(0, 0)->GetStartClef()->GetKind(), CClefChunk::kindTenor);
    EXPECT_TRUE(other.Measure(0, 1)->StartsKeySignature());
    EXPECT_EQ(other.Measure(0, 0)->GetKeySignature()->GetCount(), 1);

    TestGrid bare{1, 2};
    bare.Staff(0)->PullStartSymbolsIntoHiddenFirstMeasure(nullptr);
    EXPECT_EQ(bare.Measure(0, 0)->GetStartClef(), nullptr);
    EXPECT_EQ(bare.Measure(0, 0)->GetKeySignature(), nullptr);
}

TEST_F(StaffEditsTest, ResetKeepsOnlyTheFirstVisibleMeasuresClefAndKeyAtTheStart)
{
    Show({1, 2, 3});
    Clef(0, 0, CClefChunk::kindTreble, 900);
    Clef(1, 0, CClefChunk::kindBass, 901);
    Clef(2, 0x2000, CClefChunk::kindAlto, 902);
    Key(0, 1, SHARPS, 903);
    Key(1, 2, FLATS, 904);
    Key(3, 5, SHARPS, 905);

    recorder.BeginOperation(0);
    Staff()->ResetClefs(&recorder, FALSE);
    Staff()->ResetKeySignatures(&recorder);
    recorder.EndOperation();
    EXPECT_EQ(Clefs(), "|2@0 |||");
    EXPECT_EQ(Keys(), "2/32 - - - ");
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(StartKind(k), CClefChunk::kindBass);
        EXPECT_EQ(Measure(k)->GetKeySignature(), Measure(0)->GetKeySignature());
    }
    EXPECT_TRUE(Measure(0)->GetKeySignature()->IsCourtesy());

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Clefs(), "|1@0 |2@0 |4@8192 |");
    EXPECT_EQ(Keys(), "1/128 2/32 - 5/128 ");
}

TEST_F(StaffEditsTest, ResetWithoutAVisibleClefOrKeyGivesTrebleAndCMajor)
{
    Clef(2, 0, CClefChunk::kindBass, 900);
    Key(2, 3, FLATS, 901);
    Staff()->ResetClefs(nullptr, FALSE);
    Staff()->ResetKeySignatures(nullptr);
    EXPECT_EQ(Clefs(), "|1@0 |||");
    EXPECT_EQ(Keys(), "0/128 - - - ");
    EXPECT_EQ(StartKind(3), CClefChunk::kindTreble);
}

TEST_F(StaffEditsTest, RepeatedKeySignaturesGoAndChangedOnesStay)
{
    Key(0, 2, SHARPS, 900);
    Key(1, 2, SHARPS, 901);
    Key(2, 2, FLATS, 902);
    Key(3, 2, FLATS, 903);
    recorder.BeginOperation(0);
    Staff()->RemoveRepeatedKeySignatures(&recorder);
    recorder.EndOperation();
    EXPECT_EQ(Keys(), "2/128 - 2/32 - ");
    EXPECT_EQ(Measure(1)->GetKeySignature(), Measure(0)->GetKeySignature());
    EXPECT_EQ(Measure(3)->GetKeySignature(), Measure(2)->GetKeySignature());
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Keys(), "2/128 2/128 2/32 2/32 ");
}

TEST_F(StaffEditsTest, RedundantClefsGoInTheirOwnStepAndTheChainFollows)
{
    Clef(0, 0, CClefChunk::kindTreble, 900);
    Clef(1, 0, CClefChunk::kindTreble, 901);
    Clef(1, 0x3000, CClefChunk::kindBass, 902);
    Clef(2, 0, CClefChunk::kindBass, 903);
    Clef(3, 0, CClefChunk::kindTreble, 904);
    Staff()->RemoveRedundantClefs(&recorder);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_REMOVE_USELESS_CLEFS);
    EXPECT_EQ(Clefs(), "|1@0 |2@12288 ||1@0 ");
    EXPECT_EQ(StartKind(2), CClefChunk::kindBass);
    EXPECT_TRUE(Staff()->IsRefreshEnabled());
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Clefs(), "|1@0 |1@0 2@12288 |2@0 |1@0 ");
}

TEST_F(StaffEditsTest, SuspendedRefreshLeavesTheClefLinksUntilResumed)
{
    CClefChunk* pTreble = Clef(0, 0, CClefChunk::kindTreble, 900);
    Staff()->SuspendRefresh();
    CClefChunk* pBass = Clef(1, 0, CClefChunk::kindBass, 901);
    Staff()->ChainClefs();
    Staff()->RechainClefs();
    EXPECT_EQ(Measure(2)->GetStartClef(), pTreble);
    Staff()->ResumeRefresh();
    EXPECT_EQ(Measure(1)->GetStartClef(), pBass);
    EXPECT_EQ(Measure(2)->GetStartClef(), pBass);
}

// A normal staff (0) with an ossia staff below it (1), three systems.
class OssiaStaffTest : public testing::Test {
protected:
    OssiaStaffTest() { grid.Staff(1)->SetKind(CStaff::kindOssiaBelow); }
    COssiaChunkData* OssiaIn(int k)
    {
        COssiaChunkData* pOssia = COssiaChunkData::Create(nullptr, grid.Measure(1, k), 0, grid.Measure(1, k),
                                                          COssiaChunkData::EDGE_END);
        pOssia->RebuildViews();
        return pOssia;
    }
    std::vector<BOOL> Shown(int s) const
    {
        std::vector<BOOL> shown;
        for (int k = 0; k < 3; ++k)
            shown.push_back(grid.Measure(s, k)->IsShown());
        return shown;
    }

    TestGrid grid{2, 3};
};

TEST_F(OssiaStaffTest, OssiaMeasuresAreShownWhereAViewIsAndEmptiedAndHiddenElsewhere)
{
    OssiaIn(1);
    grid.Measure(1, 0)->StoreShown(TRUE);
    grid.Measure(1, 2)->StoreShown(TRUE);
    CClefChunk::Insert(nullptr, grid.Measure(1, 0), 0, 900);
    Place<TestChunk>(grid.Measure(1, 0), 0x100, 901);
    Place<TestChunk>(grid.Measure(1, 2), 0x100, 902);

    EXPECT_TRUE(grid.Staff(1)->UpdateOssiaVisibility(nullptr));
    EXPECT_EQ(Shown(1), (std::vector<BOOL>{FALSE, TRUE, FALSE}));
    ASSERT_EQ(grid.Measure(1, 0)->GetChunks().size(), 1u);
    EXPECT_TRUE(IsA<CClefChunk>(grid.Measure(1, 0)->GetChunks().front().get()));
    EXPECT_TRUE(grid.Measure(1, 2)->GetChunks().empty());

    // A normal staff is left as it is.
    Place<TestChunk>(grid.Measure(0, 0), 0x100, 903);
    EXPECT_TRUE(grid.Staff(0)->UpdateOssiaVisibility(nullptr));
    EXPECT_EQ(grid.Measure(0, 0)->GetChunks().size(), 1u);
}

TEST_F(OssiaStaffTest, AnOssiaStaffWithoutViewsHidesEveryMeasureAndAnswersFalse)
{
    for (int k = 0; k < 3; ++k)
        grid.Measure(1, k)->StoreShown(TRUE);
    EXPECT_FALSE(grid.Staff(1)->UpdateOssiaVisibility(nullptr));
    EXPECT_EQ(Shown(1), (std::vector<BOOL>{FALSE, FALSE, FALSE}));
}

TEST_F(OssiaStaffTest, DeletingTheContentEmptiesTheOssiaStavesToo)
{
    OssiaIn(0);
    CMeasureChunk* pOwn = Place<TestChunk>(grid.Measure(0, 2), 0x100, 900);
    Place<TestChunk>(grid.Measure(1, 1), 0x100, 901);
    grid.Measure(0, 2)->StoreShown(TRUE);
    ASSERT_NE(pOwn, nullptr);

    grid.Staff(0)->DeleteContent(nullptr);
    EXPECT_TRUE(grid.Staff(1)->GetSpanners().empty());
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(grid.Measure(s, k)->GetChunks().empty()) << s << " " << k;
    // The measures keep their visibility.
    EXPECT_TRUE(grid.Measure(0, 2)->IsShown());

    // An ossia staff empties only itself.
    Place<TestChunk>(grid.Measure(0, 0), 0x100, 902);
    grid.Staff(1)->DeleteContent(nullptr);
    EXPECT_EQ(grid.Measure(0, 0)->GetChunks().size(), 1u);
}

TEST_F(OssiaStaffTest, MergingMovesSpannersAndChunksMeasureByMeasure)
{
    TestGrid other{1, 2};
    COssiaChunkData* pOssia = OssiaIn(1);
    CMeasureChunk* pFirst = Place<TestChunk>(grid.Measure(1, 0), 0x100, 901);
    CMeasureChunk* pLast = Place<TestChunk>(grid.Measure(1, 2), 0x200, 902);

    grid.Staff(1)->MergeInto(*other.Staff(0));
    EXPECT_TRUE(grid.Staff(1)->GetSpanners().empty());
    ASSERT_EQ(other.Staff(0)->GetSpanners().size(), 1u);
    EXPECT_EQ(other.Staff(0)->GetSpanners().front().get(), pOssia);
    EXPECT_EQ(pOssia->GetStaff(), other.Staff(0));
    EXPECT_EQ(pFirst->GetMeasure(), other.Measure(0, 0));
    EXPECT_EQ(pFirst->GetPosition(), 0x100);
    EXPECT_TRUE(grid.Measure(1, 1)->GetChunks().empty());
    // The other staff has no third measure: that chunk stays.
    EXPECT_EQ(pLast->GetMeasure(), grid.Measure(1, 2));
}

} // namespace
} // namespace tv
