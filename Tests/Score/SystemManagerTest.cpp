#include "Score/SystemManager.h"

#include "GridTestSupport.h"
#include "Score/ClefChunk.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SlurChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "ScoreTestModel.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

namespace tv {
namespace {

using scoretest::BuildGrid;
using scoretest::FirstBarDocument;
using scoretest::GridHolds;
using scoretest::TestGrid;

std::vector<int> StaffIds(const CSystemManager& manager)
{
    std::vector<int> ids;
    for (int s = 0; s < manager.GetStaffCount(); ++s)
        ids.push_back(manager.GetStaff(s)->GetObjectId());
    return ids;
}

std::vector<int> MeasureIds(const CSystem& system)
{
    std::vector<int> ids;
    for (int s = 0; s < system.GetMeasureCount(); ++s)
        ids.push_back(system.GetMeasure(s)->GetObjectId());
    return ids;
}

// Part 1 with its manager; ids from 1000 on.
class SystemManagerTest : public testing::Test {
protected:
    TestGrid grid{0, 0};
    CSystemManager& manager = grid.manager;
};

TEST_F(SystemManagerTest, FirstSystemOnAnEmptyManagerTakesIdsForSystemMeasuresAndBothBarlines)
{
    manager.CreateStaff(0, CStaff::kindNormal, 0);
    manager.CreateStaff(0, CStaff::kindNormal, 1);
    CSystem* pSystem = manager.CreateSystemWithMeasures(0, 1000, CBarlineChunk::kindDouble);
    ASSERT_NE(pSystem, nullptr);
    EXPECT_EQ(pSystem->GetObjectId(), 1003);
    EXPECT_EQ(MeasureIds(*pSystem), (std::vector<int>{1004, 1005}));
    EXPECT_EQ(pSystem->GetLeftBarline()->GetObjectId(), 1006);
    EXPECT_EQ(pSystem->GetRightBarline()->GetObjectId(), 1007);
    EXPECT_EQ(pSystem->GetLeftBarline()->GetKind(), CBarlineChunk::kindDouble);
    EXPECT_EQ(pSystem->GetLeftBarline()->GetSystemBefore(), nullptr);
    EXPECT_EQ(pSystem->GetRightBarline()->GetSystemAfter(), nullptr);
    EXPECT_EQ(pSystem->GetWidth(), 1000);
    EXPECT_TRUE(GridHolds(manager));
}

TEST_F(SystemManagerTest, CreatingSystemsAnywhereKeepsTheGridAndSharesBarlines)
{
    BuildGrid(manager, 3, 2);
    const CBarlineChunk* pShared = manager.GetSystem(0)->GetRightBarline();
    // In the middle the new system takes the shared barline as its left one.
    CSystem* pMiddle = manager.CreateSystemWithMeasures(1, 500, CBarlineChunk::kindSingle);
    EXPECT_EQ(pMiddle->GetLeftBarline(), pShared);
    EXPECT_EQ(manager.GetSystem(2)->GetLeftBarline(), pMiddle->GetRightBarline());
    manager.CreateSystemWithMeasures(99, 500, CBarlineChunk::kindSingle);
    manager.CreateSystemWithMeasures(0, 500, CBarlineChunk::kindSingle);
    EXPECT_EQ(manager.GetSystemCount(), 5);
    EXPECT_TRUE(GridHolds(manager));
}

// Where InsertSystem puts the existing barline and the new one, by index and
// side: the existing barline goes to the side the flag names.
TEST_F(SystemManagerTest, InsertedSystemTakesIdsInOrderAndTheExistingBarlineOnTheFlaggedSide)
{
    struct Case {
        int nIndex;
        BOOL bTakeRight;
        BOOL bExistingOnRight;
    };
    const Case cases[] = {{0, TRUE, TRUE}, {0, FALSE, FALSE}, {1, TRUE, TRUE},
                          {1, FALSE, FALSE}, {2, TRUE, TRUE},  {2, FALSE, FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.nIndex << " right " << c.bTakeRight);
        TestGrid local{0, 0};
        CSystemManager& m = local.manager;
        BuildGrid(m, 2, 2);
        const CSystem* pBefore = m.GetSystem(c.nIndex - 1);
        const CSystem* pAfter = m.GetSystem(c.nIndex);
        const CBarlineChunk* pExisting =
            pAfter != nullptr && (c.bTakeRight || pBefore == nullptr) ? pAfter->GetLeftBarline()
                                                                      : pBefore->GetRightBarline();
        const int nNext = local.counter.GetValue() + 1;

        CSystem* pSystem = m.InsertSystem(nullptr, c.nIndex, c.bTakeRight);
        ASSERT_NE(pSystem, nullptr);
        EXPECT_EQ(pSystem->GetObjectId(), nNext);
        CBarlineChunk* pNew = c.bExistingOnRight ? pSystem->GetLeftBarline() : pSystem->GetRightBarline();
        EXPECT_EQ(pNew->GetObjectId(), nNext + 1);
        EXPECT_EQ(MeasureIds(*pSystem), (std::vector<int>{nNext + 2, nNext + 3}));
        EXPECT_EQ(c.bExistingOnRight ? pSystem->GetRightBarline() : pSystem->GetLeftBarline(), pExisting);
        EXPECT_EQ(m.IndexOfSystem(pSystem), c.nIndex);
        EXPECT_TRUE(GridHolds(m));
    }
}

TEST_F(SystemManagerTest, CreateSystemNeedsASystemToStandBeside)
{
    manager.CreateStaff(0, CStaff::kindNormal, 0);
    EXPECT_EQ(manager.CreateSystem(50, 51, 0, TRUE), nullptr);
    EXPECT_EQ(manager.GetSystemCount(), 0);
}

TEST_F(SystemManagerTest, RemovingTheFirstSystemLeavesItsRightBarlineToTheNext)
{
    BuildGrid(manager, 2, 3);
    CSystem* pFirst = manager.GetSystem(0);
    CBarlineChunk* pRight = pFirst->GetRightBarline();
    const int nLeftId = pFirst->GetLeftBarline()->GetObjectId();
    CScoreObjectList removed;
    std::unique_ptr<CSystem> pTaken = manager.RemoveSystem(pFirst, 1, &removed);
    ASSERT_EQ(pTaken.get(), pFirst);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(manager.GetSystem(0)->GetLeftBarline(), pRight);
    EXPECT_EQ(pRight->GetSystemBefore(), nullptr);
    EXPECT_EQ(manager.FindBarlineById(nLeftId), nullptr);
    EXPECT_EQ(pTaken->GetLeftBarline(), nullptr);
    EXPECT_EQ(pTaken->GetRightBarline(), nullptr);
    EXPECT_TRUE(GridHolds(manager));
}

TEST_F(SystemManagerTest, RemovingASystemKeepsTheBarlineOfTheSideGiven)
{
    struct Case {
        int nIndex;
        int nSide;
    };
    for (const Case c : {Case{1, 1}, Case{1, 0}, Case{2, 1}, Case{2, 0}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << "index " << c.nIndex << " side " << c.nSide);
        TestGrid local{0, 0};
        CSystemManager& m = local.manager;
        BuildGrid(m, 2, 3);
        CSystem* pSystem = m.GetSystem(c.nIndex);
        const CBarlineChunk* pKept = c.nSide != 0 ? pSystem->GetRightBarline() : pSystem->GetLeftBarline();
        const int nGoneId = (c.nSide != 0 ? pSystem->GetLeftBarline() : pSystem->GetRightBarline())->GetObjectId();
        CScoreObjectList removed;
        m.RemoveSystem(pSystem, c.nSide, &removed);
        EXPECT_EQ(removed.size(), 1u);
        EXPECT_EQ(m.FindBarlineById(nGoneId), nullptr);
        EXPECT_EQ(m.FindBarlineById(pKept->GetObjectId()), pKept);
        EXPECT_EQ(m.GetSystemCount(), 2);
        EXPECT_TRUE(GridHolds(m));
    }
}

TEST_F(SystemManagerTest, BarsCountMultiMeasureRestsFromTheDocumentsFirstNumber)
{
    FirstBarDocument document(1);
    CScore score;
    score.SetDocument(&document);
    grid.part.SetScore(&score);
    BuildGrid(manager, 1, 5);
    manager.GetSystem(1)->SetMultiRest(1);
    manager.GetSystem(2)->SetMultiRest(4);
    std::vector<int> numbers;
    for (int k = 0; k < manager.GetSystemCount(); ++k)
        numbers.push_back(manager.GetSystem(k)->GetBarNumber());
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 7, 8}));
    EXPECT_EQ(manager.GetSystem(4)->GetRightBarline()->GetBarNumber(), 9);
    EXPECT_EQ(manager.GetFirstBarNumber(), 1);
    EXPECT_EQ(manager.GetLastBarNumber(), 8);

    // A system inserted in front starts again from the setting.
    manager.InsertSystem(nullptr, 0, FALSE);
    EXPECT_EQ(manager.GetSystem(0)->GetBarNumber(), 1);
    EXPECT_EQ(manager.GetSystem(1)->GetBarNumber(), 2);
    grid.part.SetScore(nullptr);
}

TEST_F(SystemManagerTest, HugeMultiMeasureRestsHoldBarNumbersAtTheIntLimit)
{
    FirstBarDocument document(1);
    CScore score;
    score.SetDocument(&document);
    grid.part.SetScore(&score);
    BuildGrid(manager, 1, 3);
    manager.GetSystem(0)->SetMultiRest(INT_MAX - 5);
    manager.GetSystem(1)->SetMultiRest(INT_MAX);
    EXPECT_EQ(manager.GetSystem(1)->GetBarNumber(), INT_MAX - 4);
    EXPECT_EQ(manager.GetSystem(2)->GetBarNumber(), INT_MAX);
    EXPECT_EQ(manager.GetSystem(2)->GetRightBarline()->GetBarNumber(), INT_MAX);
    grid.part.SetScore(nullptr);
}

TEST_F(SystemManagerTest, WithoutAScoreBarsStartAtZero)
{
    BuildGrid(manager, 1, 2);
    EXPECT_EQ(manager.GetSystem(0)->GetBarNumber(), 0);
    EXPECT_EQ(manager.GetSystem(1)->GetBarNumber(), 1);
}

TEST_F(SystemManagerTest, SystemByBarNumberFindsBarsInsideMultiMeasureRests)
{
    FirstBarDocument document(1);
    CScore score;
    score.SetDocument(&document);
    grid.part.SetScore(&score);
    BuildGrid(manager, 1, 4);
    manager.GetSystem(1)->SetMultiRest(3); // bars 2 .. 4
    manager.GetSystem(3)->SetMultiRest(2); // bars 6 and 7
    const struct {
        int nBar;
        int nSystem; // -1: none
    } cases[] = {{0, -1}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 3}, {7, 3}, {8, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nBar);
        EXPECT_EQ(manager.FindSystemByBarNumber(c.nBar), manager.GetSystem(c.nSystem));
    }
    manager.GetSystem(3)->SetMultiRest(0);
    EXPECT_EQ(manager.FindSystemByBarNumber(7), nullptr);
    grid.part.SetScore(nullptr);
}

TEST_F(SystemManagerTest, StavesInsertedAnywhereGetOneMeasurePerSystem)
{
    BuildGrid(manager, 2, 3);
    const int nNext = grid.counter.GetValue() + 1;
    CStaff* pStaff = manager.InsertStaff(nullptr, CStaff::kindOssiaBelow, 1);
    ASSERT_NE(pStaff, nullptr);
    EXPECT_EQ(pStaff->GetObjectId(), nNext);
    EXPECT_EQ(pStaff->GetKind(), CStaff::kindOssiaBelow);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(pStaff->GetMeasure(k)->GetObjectId(), nNext + 1 + k);
    EXPECT_TRUE(GridHolds(manager));

    manager.InsertStaff(nullptr, CStaff::kindNormal, -4);
    manager.InsertStaff(nullptr, CStaff::kindNormal, 99);
    EXPECT_EQ(manager.GetStaffCount(), 5);
    EXPECT_EQ(manager.GetStaff(2), pStaff);
    EXPECT_TRUE(GridHolds(manager));
    EXPECT_EQ(manager.CountRegularStaves(), 4);
    EXPECT_EQ(manager.IndexOfRegularStaff(pStaff), CSystemManager::NOT_FOUND);
    EXPECT_EQ(manager.IndexOfRegularStaff(manager.GetStaff(3)), 2);
    EXPECT_EQ(manager.GetRegularStaff(2), manager.GetStaff(3));
}

TEST_F(SystemManagerTest, RemovingStavesKeepsTheOtherMeasuresInTheirRows)
{
    BuildGrid(manager, 4, 2);
    const std::vector<int> before = StaffIds(manager);
    const CMeasure* pKept = manager.GetStaff(3)->GetMeasure(1);
    manager.RemoveStaff(manager.GetStaff(1));
    manager.RemoveStaff(manager.GetStaff(0));
    EXPECT_EQ(StaffIds(manager), (std::vector<int>{before[2], before[3]}));
    EXPECT_EQ(manager.GetSystem(1)->GetMeasure(1), pKept);
    EXPECT_TRUE(GridHolds(manager));
    manager.RemoveStaff(manager.GetStaff(1));
    EXPECT_TRUE(GridHolds(manager));
    EXPECT_FALSE(manager.CanRemoveStaff());
}

TEST_F(SystemManagerTest, APartHoldsAtMostAHundredStaves)
{
    manager.CreateStaff(0, CStaff::kindNormal, 0);
    EXPECT_FALSE(manager.CanRemoveStaff());
    while (manager.GetStaffCount() < 99)
        manager.CreateStaff(0, CStaff::kindNormal, 0);
    EXPECT_TRUE(manager.CanAddStaff());
    manager.CreateStaff(0, CStaff::kindNormal, 0);
    EXPECT_FALSE(manager.CanAddStaff());
    EXPECT_TRUE(manager.CanRemoveStaff());
}

TEST_F(SystemManagerTest, SwappedMeasuresChangeTheirSystemsAndStaves)
{
    BuildGrid(manager, 2, 3);
    CMeasure* pA = manager.GetStaff(0)->GetMeasure(0);
    CMeasure* pB = manager.GetStaff(1)->GetMeasure(2);
    manager.SwapMeasures(manager.GetStaff(0), 0, manager.GetStaff(1), 2);
    EXPECT_EQ(manager.GetSystem(0)->GetMeasure(0), pB);
    EXPECT_EQ(manager.GetSystem(2)->GetMeasure(1), pA);
    EXPECT_TRUE(GridHolds(manager));
}

TEST_F(SystemManagerTest, TimeSignaturesRunOnUntilTheNextOneAndReachNewSystems)
{
    BuildGrid(manager, 1, 4);
    scoretest::TestTimeSignature common(90, 4, 4);
    scoretest::TestTimeSignature waltz(91, 3, 4);
    manager.GetSystem(0)->AttachTimeSignaturePointer(&common);
    manager.GetSystem(2)->AttachTimeSignaturePointer(&waltz);
    manager.PropagateTimeSignatures();
    const CTimeSignatureChunk* expected[] = {&common, &common, &waltz, &waltz};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(manager.GetSystem(k)->GetTimeSignature(), expected[k]) << k;
    EXPECT_TRUE(manager.GetSystem(2)->StartsTimeSignature());
    EXPECT_FALSE(manager.GetSystem(3)->StartsTimeSignature());
    EXPECT_EQ(manager.GetSystem(0)->TimeSignatureSpace(100), 200);
    EXPECT_EQ(manager.GetSystem(1)->TimeSignatureSpace(100), 0);

    EXPECT_EQ(manager.InsertSystem(nullptr, 2, FALSE)->GetTimeSignature(), &common);
    EXPECT_EQ(manager.CreateSystemWithMeasures(5, 1000, 1)->GetTimeSignature(), &waltz);
    for (int k = 0; k < manager.GetSystemCount(); ++k)
        manager.GetSystem(k)->AttachTimeSignaturePointer(nullptr);
}

TEST_F(SystemManagerTest, LookupsAnswerNullAndNotFoundOutOfRange)
{
    BuildGrid(manager, 1, 1);
    EXPECT_EQ(manager.GetStaff(-1), nullptr);
    EXPECT_EQ(manager.GetStaff(1), nullptr);
    EXPECT_EQ(manager.GetSystem(-1), nullptr);
    EXPECT_EQ(manager.GetSystem(1), nullptr);
    EXPECT_EQ(manager.IndexOfSystem(nullptr), CSystemManager::NOT_FOUND);
    EXPECT_EQ(manager.IndexOfStaff(nullptr), CSystemManager::NOT_FOUND);
    EXPECT_EQ(manager.GetFirstMeasure(FALSE), manager.GetSystem(0)->GetMeasure(0));
    manager.GetSystem(0)->GetMeasure(0)->SetDisplayed(FALSE);
    EXPECT_EQ(manager.GetFirstMeasure(TRUE), nullptr);
    EXPECT_EQ(manager.GetFirstStaff(FALSE), manager.GetStaff(0));
    EXPECT_EQ(manager.GetFirstStaff(TRUE), nullptr);
}

TEST_F(SystemManagerTest, FirstVisibleStaffHasADisplayedMeasure)
{
    BuildGrid(manager, 3, 2);
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < 2; ++k)
            manager.GetStaff(s)->GetMeasure(k)->SetDisplayed(FALSE);
    }
    manager.GetStaff(1)->GetMeasure(1)->SetDisplayed(TRUE);
    EXPECT_EQ(manager.GetFirstStaff(TRUE), manager.GetStaff(1));
    EXPECT_EQ(manager.GetFirstMeasure(TRUE), manager.GetSystem(0)->GetMeasure(2));
}

TEST_F(SystemManagerTest, WidthsScaleAndGapsReachEverySystem)
{
    BuildGrid(manager, 1, 3);
    manager.GetSystem(1)->SetWidth(333);
    manager.ScaleWidths(150);
    EXPECT_EQ(manager.GetSystem(0)->GetWidth(), 1500);
    EXPECT_EQ(manager.GetSystem(1)->GetWidth(), 499);
    manager.SetAllSystemGaps(nullptr, 250);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(manager.GetSystem(k)->GetLayoutParam(CSystem::paramVerticalGap), 250);
}

TEST_F(SystemManagerTest, VoiceUseCoversRegularStavesAndEveryMeasure)
{
    BuildGrid(manager, 3, 2);
    manager.CreateStaff(0, CStaff::kindOssiaAbove, 1);   // staff 1 is an ossia
    manager.CreateMissingMeasures(1, nullptr);
    scoretest::PlaceEvent(manager.GetStaff(0)->GetMeasure(1), 0x100, 1, {0, 0, scoretest::QUARTER});
    scoretest::PlaceEvent(manager.GetStaff(1)->GetMeasure(0), 0x100, 2, {scoretest::HALF});
    scoretest::PlaceEvent(manager.GetStaff(3)->GetMeasure(0), 0x100, 3, {scoretest::HALF, 0, 0, -scoretest::HALF});

    // Bits 0 .. 3 are rewritten, the others kept; the words grow as needed.
    std::vector<WORD> words{0xF0F1};
    EXPECT_EQ(manager.GetVoiceUseMasks(words), 3);
    EXPECT_EQ(words, (std::vector<WORD>{0xF0F4, 0x0000, 0x0009}));

    CSystemManager::VoiceUseTable table;
    table[50][2] = 7;
    manager.GetVoiceUseTable(table);
    const std::array<int, 4> expected[] = {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 1}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(table[i], expected[i]) << i;
    EXPECT_EQ(table[50][2], 0);
}

TEST_F(SystemManagerTest, APercussionClefInAStaffsFirstMeasureMakesItAPercussionStaff)
{
    BuildGrid(manager, 2, 2);
    EXPECT_FALSE(manager.HasPercussionStaff());
    CClefChunk* pClef = CClefChunk::Insert(nullptr, manager.GetStaff(1)->GetMeasure(0), 0, 900);
    ASSERT_NE(pClef, nullptr);
    pClef->ChangeType(nullptr, CClefChunk::kindTreble);
    manager.ChainClefsAndKeys();
    EXPECT_FALSE(manager.HasPercussionStaff());
    pClef->ChangeType(nullptr, CClefChunk::kindPercussion);
    manager.ChainClefsAndKeys();
    EXPECT_TRUE(manager.HasPercussionStaff());
}

// Rows: each right barline's mask and stop flag before, its mask after.
TEST_F(SystemManagerTest, AutomaticEndingsAreNumberedInTurn)
{
    struct Row {
        DWORD dwMask;
        BOOL bStop;
        DWORD dwNumbered;
    };
    const std::vector<Row> rows = {
        {255, FALSE, 1}, {255, TRUE, 2}, {255, TRUE, 4}, {0, TRUE, 0}, {255, FALSE, 1}, {0, TRUE, 0}, {255, TRUE, 1},
    };
    BuildGrid(manager, 1, static_cast<int>(rows.size()));
    for (size_t k = 0; k < rows.size(); ++k) {
        CBarlineChunk* pBarline = manager.GetSystem(static_cast<int>(k))->GetRightBarline();
        pBarline->SetEndingNumbersDirect(rows[k].dwMask);
        pBarline->SetEndingStopDirect(rows[k].bStop);
    }
    manager.NumberAutomaticEndings(nullptr);
    for (size_t k = 0; k < rows.size(); ++k)
        EXPECT_EQ(manager.GetSystem(static_cast<int>(k))->GetRightBarline()->GetEndingNumbers(), rows[k].dwNumbered)
            << "barline " << k;
}

TEST_F(SystemManagerTest, KeepFirstTimeSignatureOnlyInsertsCommonTimeWhereThereIsNone)
{
    BuildGrid(manager, 1, 3);
    manager.KeepFirstTimeSignatureOnly(nullptr);
    const CTimeSignatureChunk* pMeter = manager.GetSystem(0)->GetTimeSignature();
    ASSERT_NE(pMeter, nullptr);
    EXPECT_EQ(pMeter->GetNumerator(), 4);
    EXPECT_EQ(pMeter->GetDenominator(), 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(manager.GetSystem(k)->GetTimeSignature(), pMeter);
}

TEST_F(SystemManagerTest, KeepFirstTimeSignatureOnlyDeletesLaterOnes)
{
    BuildGrid(manager, 1, 3);
    const CTimeSignatureChunk* pFirst = manager.GetSystem(0)->SetTimeSignature(nullptr, 3, 4);
    manager.GetSystem(2)->SetTimeSignature(nullptr, 2, 4);
    ASSERT_NE(manager.GetSystem(2)->GetTimeSignature(), pFirst);
    manager.KeepFirstTimeSignatureOnly(nullptr);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(manager.GetSystem(k)->GetTimeSignature(), pFirst) << "system " << k;
    EXPECT_EQ(pFirst->GetNumerator(), 3);
}

TEST_F(SystemManagerTest, CopySystemLayoutFromTakesGapAndDisplayedMeasureLayouts)
{
    BuildGrid(manager, 2, 3);
    CSystem* pSource = manager.GetSystem(1);
    pSource->SetLayoutParam(CSystem::paramVerticalGap, 777);
    for (int nKind = CMeasure::paramLayoutLength0; nKind <= CMeasure::paramLayoutWord; ++nKind) {
        pSource->GetMeasure(0)->SetParam(nKind, 100 + nKind);
        pSource->GetMeasure(1)->SetParam(nKind, 200 + nKind);
    }
    pSource->GetMeasure(1)->SetDisplayed(FALSE);
    const int nKept = manager.GetSystem(0)->GetMeasure(1)->GetParam(CMeasure::paramLayoutLength0);
    manager.CopySystemLayoutFrom(nullptr, pSource);
    for (int k : {0, 2}) {
        const CSystem& system = *manager.GetSystem(k);
        EXPECT_EQ(system.GetLayoutParam(CSystem::paramVerticalGap), 777);
        for (int nKind = CMeasure::paramLayoutLength0; nKind <= CMeasure::paramLayoutWord; ++nKind)
            EXPECT_EQ(system.GetMeasure(0)->GetParam(nKind), 100 + nKind);
        EXPECT_EQ(system.GetMeasure(1)->GetParam(CMeasure::paramLayoutLength0), nKept);
    }
}

// The next page's part: its systems follow, staves are matched by kind from
// the top (or the bottom), and the staff one side lacks is made and filled.
class AppendManagerTest : public testing::Test {
protected:
    TestGrid first{0, 0};
    TestGrid page{0, 0};
};

TEST_F(AppendManagerTest, ExtraBottomStaffOfThePageIsAddedAndFilledAndBarlinesJoin)
{
    BuildGrid(first.manager, 2, 2);
    BuildGrid(page.manager, 3, 1);
    CStaff* pPageBottom = page.manager.GetStaff(2);
    CMeasure* pPageMeasure = page.manager.GetSystem(0)->GetMeasure(1);
    CSystem* pPageSystem = page.manager.GetSystem(0);
    pPageSystem->GetLeftBarline()->SetEndingNumbersDirect(2);
    pPageBottom->AddSpanner(std::make_unique<CSlurChunkData>(5000));
    CBarlineChunk* pJoin = first.manager.GetLastSystem()->GetRightBarline();

    ASSERT_TRUE(first.manager.AppendManager(page.manager, FALSE));

    EXPECT_EQ(first.manager.GetStaffCount(), 3);
    ASSERT_EQ(first.manager.GetSystemCount(), 3);
    EXPECT_TRUE(GridHolds(first.manager));
    EXPECT_EQ(first.manager.GetSystem(2), pPageSystem);
    EXPECT_EQ(pPageSystem->GetManager(), &first.manager);
    EXPECT_EQ(first.manager.GetSystem(2)->GetMeasure(1), pPageMeasure);
    // The new bottom staff has measures in the first part's own systems.
    EXPECT_NE(first.manager.GetStaff(2)->GetMeasure(0), nullptr);
    EXPECT_NE(first.manager.GetStaff(2)->FindSpannerById(5000), nullptr);
    EXPECT_EQ(pPageSystem->GetLeftBarline(), pJoin);
    EXPECT_EQ(pJoin->GetEndingNumbers(), 2u);
    EXPECT_EQ(pPageSystem->GetRightBarline()->GetPart(), &first.part);
    EXPECT_EQ(page.manager.GetSystemCount(), 0);
    EXPECT_EQ(pPageBottom->GetMeasureCount(), 0);
    EXPECT_TRUE(pPageBottom->GetSpanners().empty());
}

TEST_F(AppendManagerTest, FromTheBottomAMissingTopStaffIsAddedAtTheTop)
{
    BuildGrid(first.manager, 1, 1);
    BuildGrid(page.manager, 2, 1);
    const int nFirstStaffId = first.manager.GetStaff(0)->GetObjectId();
    ASSERT_TRUE(first.manager.AppendManager(page.manager, TRUE));
    ASSERT_EQ(first.manager.GetStaffCount(), 2);
    EXPECT_EQ(first.manager.GetStaff(1)->GetObjectId(), nFirstStaffId);
    EXPECT_TRUE(GridHolds(first.manager));
}

TEST_F(AppendManagerTest, StavesOfDifferentKindAreNotPaired)
{
    BuildGrid(first.manager, 1, 1);
    page.manager.CreateStaff(0, CStaff::kindOssiaAbove, 0);
    page.manager.CreateSystemWithMeasures(0, 1000, CBarlineChunk::kindSingle);
    ASSERT_TRUE(first.manager.AppendManager(page.manager, FALSE));
    ASSERT_EQ(first.manager.GetStaffCount(), 2);
    EXPECT_EQ(first.manager.GetStaff(0)->GetKind(), CStaff::kindNormal);
    EXPECT_EQ(first.manager.GetStaff(1)->GetKind(), CStaff::kindOssiaAbove);
    EXPECT_TRUE(GridHolds(first.manager));
}

TEST_F(AppendManagerTest, PartWithoutSystemsIsRefusedUnchanged)
{
    BuildGrid(first.manager, 1, 0);
    BuildGrid(page.manager, 1, 1);
    EXPECT_FALSE(first.manager.AppendManager(page.manager, FALSE));
    EXPECT_EQ(first.manager.GetSystemCount(), 0);
    EXPECT_EQ(page.manager.GetSystemCount(), 1);
}

TEST(SystemManagerDefault, DefaultPartHasOneStaffAndOneNarrowSystem)
{
    CObjectIdCounter counter;
    CPart part(1);
    part.InitDefault(nullptr, &counter);
    const CSystemManager& manager = *part.GetSystemManager();
    ASSERT_EQ(manager.GetStaffCount(), 1);
    ASSERT_EQ(manager.GetSystemCount(), 1);
    EXPECT_EQ(manager.GetStaff(0)->GetObjectId(), 1);
    EXPECT_EQ(manager.GetSystem(0)->GetObjectId(), 2);
    EXPECT_EQ(manager.GetSystem(0)->GetWidth(), 100);
    EXPECT_EQ(manager.GetSystem(0)->GetLeftBarline()->GetPart(), &part);
    EXPECT_TRUE(GridHolds(manager));
}

} // namespace
} // namespace tv
