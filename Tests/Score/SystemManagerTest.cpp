/*
 * Checks that a part's grid of systems (columns in time) and staves (rows) stays consistent while
 * systems and staves are created, inserted, removed, swapped, merged or copied, and that part-wide
 * edits reach the right cells. Most cases fill a grid with BuildGrid, run one manager call, then
 * compare object ids, pointers and neighbours; GridHolds repeats the general consistency check
 * after structural changes. Neighbouring systems share one barline object, so many expectations
 * are about which system keeps or takes over a barline. Cases with undo run the edit between
 * BeginOperation and EndOperation of a recorder and compare a textual snapshot before the edit
 * with the one after Undo.
 */
#include "Score/SystemManager.h"

#include "../Undo/UndoTestModel.h"
#include "GridTestSupport.h"
#include "Score/BeamChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LongPedalChunk.h"
#include "Score/OssiaChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Score/MidiChunk.h"
#include "Score/Part.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/PasteOptions.h"
#include "Score/Score.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/SlurChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VisitingVe.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"
#include "Undo/SystemOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <numeric>
#include <utility>
#include <vector>

namespace tv {
namespace {

using scoretest::BuildGrid;
using scoretest::FirstBarDocument;
using scoretest::GridHolds;
using scoretest::TestGrid;

// Lists the staff ids from top to bottom, so that a comparison checks both which staves are left
// and their order.
std::vector<int> StaffIds(const CSystemManager& manager)
{
    std::vector<int> ids;
    for (int s = 0; s < manager.GetStaffCount(); ++s)
        ids.push_back(manager.GetStaff(s)->GetObjectId());
    return ids;
}

// Lists the ids of one system's measures by staff index. As the ids are handed out in rising
// order, the list also shows in which order a new system created its measures.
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
    // Starts with no staves and no systems; each test builds the size it needs. It has to stay
    // declared before manager, which is a reference into it and is bound right after it is
    // constructed.
    TestGrid grid{0, 0};
    CSystemManager& manager = grid.manager;
};

// Pins the order in which ids are drawn: the system takes 1003, its measures 1004 and 1005 from
// the top staff down, then the left barline 1006 and the right one 1007. InsertSystem draws its
// ids in another order, with the barline before the measures.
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
    // The outer barlines of the part have a system on one side only, so the pointer to the other
    // side must be null.
    EXPECT_EQ(pSystem->GetLeftBarline()->GetSystemBefore(), nullptr);
    EXPECT_EQ(pSystem->GetRightBarline()->GetSystemAfter(), nullptr);
    EXPECT_EQ(pSystem->GetWidth(), 1000);
    EXPECT_TRUE(GridHolds(manager));
}

TEST_F(SystemManagerTest, CreatingSystemsAnywhereKeepsTheGridAndSharesBarlines)
{
    BuildGrid(manager, 3, 2);
    // Fetched before the insertion, because afterwards system 0 and the new system 1 both refer to
    // it and the test has to show that it is still the same object.
    const CBarlineChunk* pShared = manager.GetSystem(0)->GetRightBarline();
    // In the middle the new system takes the shared barline as its left one.
    CSystem* pMiddle = manager.CreateSystemWithMeasures(1, 500, CBarlineChunk::kindSingle);
    EXPECT_EQ(pMiddle->GetLeftBarline(), pShared);
    EXPECT_EQ(manager.GetSystem(2)->GetLeftBarline(), pMiddle->GetRightBarline());
    // An index past the end appends instead of failing. The count goes from 2 to 3 with the middle
    // system, to 4 here and to 5 with the one put in front.
    manager.CreateSystemWithMeasures(99, 500, CBarlineChunk::kindSingle);
    manager.CreateSystemWithMeasures(0, 500, CBarlineChunk::kindSingle);
    EXPECT_EQ(manager.GetSystemCount(), 5);
    EXPECT_TRUE(GridHolds(manager));
}

// Where InsertSystem puts the existing barline and the new one, by index and
// side: the existing barline goes to the side the flag names.
TEST_F(SystemManagerTest, InsertedSystemTakesIdsInOrderAndTheExistingBarlineOnTheFlaggedSide)
{
    // The flag also decides at the two ends of the part. At index 0 with FALSE, the old outer left
    // barline becomes the left one of the new system, and the new barline separates it from the
    // old first system.
    struct Case {
        int nIndex;
        BOOL bTakeRight;
        BOOL bExistingOnRight;
    };
    const Case cases[] = {{0, TRUE, TRUE}, {0, FALSE, FALSE}, {1, TRUE, TRUE},
                          {1, FALSE, FALSE}, {2, TRUE, TRUE},  {2, FALSE, FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.nIndex << " right " << c.bTakeRight);
        // Each case gets its own grid, so that neither the ids drawn nor the system inserted by
        // one case shifts the expectations of the next.
        TestGrid local{0, 0};
        CSystemManager& m = local.manager;
        BuildGrid(m, 2, 2);
        // At the ends of the part one of the two neighbours is null: GetSystem answers null for
        // index -1 and for index 2 of two systems.
        const CSystem* pBefore = m.GetSystem(c.nIndex - 1);
        const CSystem* pAfter = m.GetSystem(c.nIndex);
        // Finds the one barline at the insertion point. At index 0 only the system after has it,
        // at index 2 only the system before. At index 1 both neighbours exist and share it, so
        // either branch gives the same object.
        const CBarlineChunk* pExisting =
            pAfter != nullptr && (c.bTakeRight || pBefore == nullptr) ? pAfter->GetLeftBarline()
                                                                      : pBefore->GetRightBarline();
        // The counter holds the last id handed out, so the next object gets this value plus one.
        // It must be read before InsertSystem draws from the counter.
        const int nNext = local.counter.GetValue() + 1;

        CSystem* pSystem = m.InsertSystem(nullptr, c.nIndex, c.bTakeRight);
        ASSERT_NE(pSystem, nullptr);
        EXPECT_EQ(pSystem->GetObjectId(), nNext);
        // The new barline is on the side opposite to the existing one. Its id follows the system's
        // directly, and the two measures come after it: with nNext = n the order is system n,
        // barline n+1, measures n+2 and n+3.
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
    // Without any system there is no barline the new one could share, so the call returns null and
    // leaves the count at 0. The first system of a part is made by CreateSystemWithMeasures, which
    // brings both barlines.
    EXPECT_EQ(manager.CreateSystem(50, 51, 0, TRUE), nullptr);
    EXPECT_EQ(manager.GetSystemCount(), 0);
}

TEST_F(SystemManagerTest, RemovingTheFirstSystemLeavesItsRightBarlineToTheNext)
{
    BuildGrid(manager, 2, 3);
    CSystem* pFirst = manager.GetSystem(0);
    CBarlineChunk* pRight = pFirst->GetRightBarline();
    // Read before the removal, because afterwards the system no longer points to its left barline
    // and the id is the only way left to ask for it.
    const int nLeftId = pFirst->GetLeftBarline()->GetObjectId();
    CScoreObjectList removed;
    // Side 1 keeps the right barline in the part. The caller receives ownership of the system
    // through the returned pointer, while the barline that leaves the part is handed over in the
    // list. The system is returned with both barline pointers null, so it cannot reach back into
    // the grid.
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
    // Covers the middle and the last system with either side kept, and the first with its left
    // barline kept; the first with its right one kept has its own test above. With {1, 1} the left
    // barline goes and system 0 must then end at the barline that closed the removed system.
    for (const Case c : {Case{1, 1}, Case{1, 0}, Case{2, 1}, Case{2, 0}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << "index " << c.nIndex << " side " << c.nSide);
        TestGrid local{0, 0};
        CSystemManager& m = local.manager;
        BuildGrid(m, 2, 3);
        CSystem* pSystem = m.GetSystem(c.nIndex);
        const CBarlineChunk* pKept = c.nSide != 0 ? pSystem->GetRightBarline() : pSystem->GetLeftBarline();
        const int nGoneId = (c.nSide != 0 ? pSystem->GetLeftBarline() : pSystem->GetRightBarline())->GetObjectId();
        CScoreObjectList removed;
        // The returned owner is not stored, so the system is destroyed at the end of this
        // statement and pSystem must not be used below. That is why the kept barline and the id of
        // the other one were looked up beforehand.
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
    // A rest of 1 counts as a single bar, just like a system without a rest. With first number 1
    // the systems start at 1, 2 and 3; the rest of 4 covers bars 3 to 6, so the next ones start at
    // 7 and 8, and the closing barline carries 9.
    COpSystemSetMultiRest::Change(nullptr, manager.GetSystem(1), 1);
    COpSystemSetMultiRest::Change(nullptr, manager.GetSystem(2), 4);
    std::vector<int> numbers;
    for (int k = 0; k < manager.GetSystemCount(); ++k)
        numbers.push_back(manager.GetSystem(k)->GetBarNumber());
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 7, 8}));
    EXPECT_EQ(manager.GetSystem(4)->GetRightBarline()->GetBarNumber(), 9);
    EXPECT_EQ(manager.GetFirstBarNumber(), 1);
    EXPECT_EQ(manager.GetLastBarNumber(), 8);

    // A system inserted in front starts again from the setting.
    manager.InsertSystem(nullptr, 0, FALSE);
    // The numbers are recalculated by the insertion itself: the new system takes the document's
    // first number, 1, and the former first system moves on to 2 without a further call.
    EXPECT_EQ(manager.GetSystem(0)->GetBarNumber(), 1);
    EXPECT_EQ(manager.GetSystem(1)->GetBarNumber(), 2);
    // The score is a local object and is destroyed before the fixture's grid, so the part must let
    // go of its pointer first. The other tests that set a score end the same way.
    grid.part.SetScore(nullptr);
}

// Bar numbers saturate instead of overflowing. System 0 starts at 1 and spans INT_MAX - 5 bars, so
// system 1 starts at INT_MAX - 4. Adding another INT_MAX bars would leave the int range, so system
// 2 is held at INT_MAX, and so is its right barline, although one more bar follows.
TEST_F(SystemManagerTest, HugeMultiMeasureRestsHoldBarNumbersAtTheIntLimit)
{
    FirstBarDocument document(1);
    CScore score;
    score.SetDocument(&document);
    grid.part.SetScore(&score);
    BuildGrid(manager, 1, 3);
    COpSystemSetMultiRest::Change(nullptr, manager.GetSystem(0), INT_MAX - 5);
    COpSystemSetMultiRest::Change(nullptr, manager.GetSystem(1), INT_MAX);
    EXPECT_EQ(manager.GetSystem(1)->GetBarNumber(), INT_MAX - 4);
    EXPECT_EQ(manager.GetSystem(2)->GetBarNumber(), INT_MAX);
    EXPECT_EQ(manager.GetSystem(2)->GetRightBarline()->GetBarNumber(), INT_MAX);
    grid.part.SetScore(nullptr);
}

// The first number comes from the document by way of the score. A part with no score has none to
// ask and counts from 0, which other tests here rely on when they compare bar numbers without
// setting a score.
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
    COpSystemSetMultiRest::Change(nullptr, manager.GetSystem(1), 3); // bars 2 .. 4
    COpSystemSetMultiRest::Change(nullptr, manager.GetSystem(3), 2); // bars 6 and 7
    // The lookup has to match a whole span and not just a system's starting number: bars 3 and 4
    // belong to system 1, which starts at 2. Bar 0 lies before the first system and bar 8 after
    // the last one. For these nSystem is -1, and GetSystem(-1) gives the null that is expected.
    const struct {
        int nBar;
        int nSystem; // -1: none
    } cases[] = {{0, -1}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 3}, {7, 3}, {8, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nBar);
        EXPECT_EQ(manager.FindSystemByBarNumber(c.nBar), manager.GetSystem(c.nSystem));
    }
    // Without its rest, system 3 is only bar 6, so bar 7, which it covered a moment ago, no longer
    // exists.
    COpSystemSetMultiRest::Change(nullptr, manager.GetSystem(3), 0);
    EXPECT_EQ(manager.FindSystemByBarNumber(7), nullptr);
    grid.part.SetScore(nullptr);
}

TEST_F(SystemManagerTest, StavesInsertedAnywhereGetOneMeasurePerSystem)
{
    BuildGrid(manager, 2, 3);
    const int nNext = grid.counter.GetValue() + 1;
    // One call makes both the staff and its measures: the staff takes the next id and the measures
    // the three after it, in system order. No separate step to fill the row is needed here.
    CStaff* pStaff = manager.InsertStaff(nullptr, CStaff::kindOssiaBelow, 1);
    ASSERT_NE(pStaff, nullptr);
    EXPECT_EQ(pStaff->GetObjectId(), nNext);
    EXPECT_EQ(pStaff->GetKind(), CStaff::kindOssiaBelow);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(pStaff->GetMeasure(k)->GetObjectId(), nNext + 1 + k);
    EXPECT_TRUE(GridHolds(manager));

    // An index out of range is moved to the nearest end, so -4 inserts at the top and 99 at the
    // bottom. The ossia staff, inserted at index 1, is thereby pushed to index 2.
    manager.InsertStaff(nullptr, CStaff::kindNormal, -4);
    manager.InsertStaff(nullptr, CStaff::kindNormal, 99);
    EXPECT_EQ(manager.GetStaffCount(), 5);
    EXPECT_EQ(manager.GetStaff(2), pStaff);
    EXPECT_TRUE(GridHolds(manager));
    EXPECT_EQ(manager.CountRegularStaves(), 4);
    // Regular staves are counted without ossias. With the ossia at index 2, the staves 0, 1, 3 and
    // 4 have regular indices 0 to 3, so staff 3 is regular staff 2, while the ossia itself has no
    // such index.
    EXPECT_EQ(manager.IndexOfRegularStaff(pStaff), CSystemManager::NOT_FOUND);
    EXPECT_EQ(manager.IndexOfRegularStaff(manager.GetStaff(3)), 2);
    EXPECT_EQ(manager.GetRegularStaff(2), manager.GetStaff(3));
}

TEST_F(SystemManagerTest, RemovingStavesKeepsTheOtherMeasuresInTheirRows)
{
    BuildGrid(manager, 4, 2);
    const std::vector<int> before = StaffIds(manager);
    const CMeasure* pKept = manager.GetStaff(3)->GetMeasure(1);
    // Staff 1 goes first, so that index 0 still means the original top staff in the next call. The
    // measures must move up along with their staves: the one kept from row 3 is found in row 1
    // afterwards.
    manager.RemoveStaff(manager.GetStaff(1));
    manager.RemoveStaff(manager.GetStaff(0));
    EXPECT_EQ(StaffIds(manager), (std::vector<int>{before[2], before[3]}));
    EXPECT_EQ(manager.GetSystem(1)->GetMeasure(1), pKept);
    EXPECT_TRUE(GridHolds(manager));
    manager.RemoveStaff(manager.GetStaff(1));
    EXPECT_TRUE(GridHolds(manager));
    // The last staff of a part may not be removed, so the answer turns false once a single one is
    // left.
    EXPECT_FALSE(manager.CanRemoveStaff());
}

TEST_F(SystemManagerTest, APartHoldsAtMostAHundredStaves)
{
    manager.CreateStaff(0, CStaff::kindNormal, 0);
    EXPECT_FALSE(manager.CanRemoveStaff());
    // Stops one short of the limit: at 99 staves one more is allowed, at 100 none. Removal is the
    // reverse at the lower end, refused with one staff and possible with more.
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
    // The two measures trade both coordinates. pA moves from staff 0 in system 0 to staff 1 in
    // system 2, and pB the other way; both the staves' and the systems' views of the grid must
    // agree, which GridHolds checks.
    manager.SwapMeasures(manager.GetStaff(0), 0, manager.GetStaff(1), 2);
    EXPECT_EQ(manager.GetSystem(0)->GetMeasure(0), pB);
    EXPECT_EQ(manager.GetSystem(2)->GetMeasure(1), pA);
    EXPECT_TRUE(GridHolds(manager));
}

TEST_F(SystemManagerTest, TimeSignaturesRunOnUntilTheNextOneAndReachNewSystems)
{
    BuildGrid(manager, 1, 4);
    // These time signatures live on the stack and the systems only hold pointers to them, so the
    // loop at the end of the test has to detach them from every system before they go out of
    // scope.
    scoretest::TestTimeSignature common(90, 4, 4);
    scoretest::TestTimeSignature waltz(91, 3, 4);
    manager.GetSystem(0)->AttachTimeSignaturePointer(&common);
    manager.GetSystem(2)->AttachTimeSignaturePointer(&waltz);
    manager.PropagateTimeSignatures();
    const CTimeSignatureChunk* expected[] = {&common, &common, &waltz, &waltz};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(manager.GetSystem(k)->GetTimeSignature(), expected[k]) << k;
    // Only the system where a signature is attached starts it; the ones that merely inherit it
    // answer no and reserve no space for it. That is why TimeSignatureSpace gives 200 for system 0
    // and 0 for system 1.
    EXPECT_TRUE(manager.GetSystem(2)->StartsTimeSignature());
    EXPECT_FALSE(manager.GetSystem(3)->StartsTimeSignature());
    EXPECT_EQ(manager.GetSystem(0)->TimeSignatureSpace(100), 200);
    EXPECT_EQ(manager.GetSystem(1)->TimeSignatureSpace(100), 0);

    // A new system takes over the signature in force before it, not the one that follows. At index
    // 2 it stands ahead of the 3/4 system and gets 4/4; the one appended at index 5 gets 3/4.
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
    // With FALSE the first measure counts whether displayed or not. With TRUE the only measure is
    // skipped once it is not displayed, and so is the staff that holds it, which leaves null.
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
    // One displayed measure anywhere in the row is enough for a staff to count as visible, so
    // staff 1 qualifies through system 1. GetFirstMeasure searches system by system instead:
    // system 0 shows only staff 2, so its measure 2 comes before the one on staff 1.
    manager.GetStaff(1)->GetMeasure(1)->SetDisplayed(TRUE);
    EXPECT_EQ(manager.GetFirstStaff(TRUE), manager.GetStaff(1));
    EXPECT_EQ(manager.GetFirstMeasure(TRUE), manager.GetSystem(0)->GetMeasure(2));
}

TEST_F(SystemManagerTest, WidthsScaleAndGapsReachEverySystem)
{
    BuildGrid(manager, 1, 3);
    manager.GetSystem(1)->SetWidthRecorded(nullptr, 333);
    // The factor is a percentage and fractions are cut off: 1000 becomes 1500, and 333 * 150 / 100
    // = 499.5 becomes 499.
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
    // CreateStaff does not go with a full row here; this call gives the ossia staff its measures
    // in the existing systems, which the events placed below need.
    manager.CreateMissingMeasures(1, nullptr);
    scoretest::PlaceEvent(manager.GetStaff(0)->GetMeasure(1), 0x100, 1, {0, 0, scoretest::QUARTER});
    scoretest::PlaceEvent(manager.GetStaff(1)->GetMeasure(0), 0x100, 2, {scoretest::HALF});
    scoretest::PlaceEvent(manager.GetStaff(3)->GetMeasure(0), 0x100, 3, {scoretest::HALF, 0, 0, -scoretest::HALF});

    // Bits 0 .. 3 are rewritten, the others kept; the words grow as needed.
    std::vector<WORD> words{0xF0F1};
    // There is one word per regular staff, so the ossia has none and staves 2 and 3 fill words 1
    // and 2. Staff 0 uses voice 2 in its second measure: 0xF0F1 loses bit 0 and gains bit 2,
    // giving 0xF0F4. Staff 3 uses voices 0 and 3, giving 1 + 8 = 9, so a negative length counts as
    // use too.
    EXPECT_EQ(manager.GetVoiceUseMasks(words), 3);
    EXPECT_EQ(words, (std::vector<WORD>{0xF0F4, 0x0000, 0x0009}));

    CSystemManager::VoiceUseTable table;
    // A stale entry far beyond the part's four staves, to show that the table is reset as a whole
    // and not only in the rows in use.
    table[50][2] = 7;
    manager.GetVoiceUseTable(table);
    // Unlike the masks, the table is indexed by all staves, so the ossia has row 1 and staff 3
    // keeps row 3.
    const std::array<int, 4> expected[] = {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 1}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(table[i], expected[i]) << i;
    EXPECT_EQ(table[50][2], 0);
}

TEST_F(SystemManagerTest, APercussionClefInAStaffsFirstMeasureMakesItAPercussionStaff)
{
    BuildGrid(manager, 2, 2);
    EXPECT_FALSE(manager.HasPercussionStaff());
    // Placed on the second staff, so that a check of the top staff alone would not find it. A
    // treble clef in the same place must not count.
    CClefChunk* pClef = CClefChunk::Insert(nullptr, manager.GetStaff(1)->GetMeasure(0), 0, 900);
    ASSERT_NE(pClef, nullptr);
    pClef->ChangeType(nullptr, CClefChunk::kindTreble);
    manager.ChainClefsAndKeys();
    EXPECT_FALSE(manager.HasPercussionStaff());
    pClef->ChangeType(nullptr, CClefChunk::kindPercussion);
    // The clef chain is rebuilt after each change of type, before the question is asked again.
    manager.ChainClefsAndKeys();
    EXPECT_TRUE(manager.HasPercussionStaff());
}

// Rows: each right barline's mask and stop flag before, its mask after.
TEST_F(SystemManagerTest, AutomaticEndingsAreNumberedInTurn)
{
    // A mask of 255 asks for automatic numbering and is replaced by a single bit. Consecutive ones
    // get 1, 2, 4, whether or not they have the stop flag. A barline with mask 0 keeps it and ends
    // the run, so numbering starts again at 1 after barlines 3 and 5.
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
    // Common time is stored with denominator 0 and not as 4 over 4, so code that divides by the
    // denominator has to allow for it.
    EXPECT_EQ(pMeter->GetDenominator(), 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(manager.GetSystem(k)->GetTimeSignature(), pMeter);
}

TEST_F(SystemManagerTest, KeepFirstTimeSignatureOnlyDeletesLaterOnes)
{
    BuildGrid(manager, 1, 3);
    const CTimeSignatureChunk* pFirst = manager.GetSystem(0)->SetTimeSignature(nullptr, 3, 4);
    manager.GetSystem(2)->SetTimeSignature(nullptr, 2, 4);
    // Makes sure that the setup really has two different signatures, since otherwise the
    // comparison below would hold even if nothing were deleted.
    ASSERT_NE(manager.GetSystem(2)->GetTimeSignature(), pFirst);
    manager.KeepFirstTimeSignatureOnly(nullptr);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(manager.GetSystem(k)->GetTimeSignature(), pFirst) << "system " << k;
    EXPECT_EQ(pFirst->GetNumerator(), 3);
}

// Per measure, system by system: the key signature starting there as count
// and kind, "-" where none starts.
std::string OwnKeys(const CSystemManager& manager)
{
    std::string s;
    for (int k = 0; k < manager.GetSystemCount(); ++k) {
        const CSystem& system = *manager.GetSystem(k);
        for (int i = 0; i < system.GetMeasureCount(); ++i) {
            const CMeasure& measure = *system.GetMeasure(i);
            // A measure also answers with a key it merely inherits from an earlier system. Only a
            // key whose own measure is this one starts here, hence the comparison of addresses
            // below.
            const CKeySignatureChunk* pKey = measure.GetKeySignature();
            s += pKey != nullptr && pKey->GetMeasure() == &measure
                     ? std::to_string(pKey->GetCount()) + (pKey->IsFlats() ? "b" : "#")
                           + (pKey->IsCourtesy() ? "c" : "")
                     : "-";
            s += i + 1 < system.GetMeasureCount() ? " " : "|";
        }
    }
    return s;
}

TEST(UnifyKeySignaturesPerSystem, EveryStaffTakesTheKeyOfTheFirstShownStaffAndUndoRestoresThem)
{
    TestGrid grid(3, 3);
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
    // Each key gets an id of its own made from its cell, for example 711 for staff 1 in system 1.
    // The setup passes no recorder, so it is not part of the step that is undone later.
    const auto key = [&grid](int nStaff, int nSystem, int nCount, int nKind, BOOL bCourtesy) {
        CKeySignatureChunk* pKey = CKeySignatureChunk::Insert(nullptr, 700 + 10 * nStaff + nSystem,
                                                              grid.Measure(nStaff, nSystem));
        pKey->Change(nullptr, nCount, nKind, bCourtesy);
    };
    key(0, 0, 2, CKeySignatureChunk::KIND_SHARPS, FALSE);
    key(1, 0, 3, CKeySignatureChunk::KIND_FLATS, FALSE);
    // No key starts at the first staff of system 1: the others' go.
    key(1, 1, 1, CKeySignatureChunk::KIND_SHARPS, FALSE);
    // In system 2 the first staff is hidden: the second is the model.
    for (int k = 0; k < 3; ++k) {
        // Shows every measure but the one of staff 0 in system 2, so that the model staff of that
        // system is staff 1.
        for (int s = 0; s < 3; ++s)
            grid.Measure(s, k)->SetShown(nullptr, k != 2 || s != 0);
    }
    key(1, 2, 4, CKeySignatureChunk::KIND_FLATS, TRUE);
    const std::string before = OwnKeys(grid.manager);
    ASSERT_EQ(before, "2# 3b -|- 1# -|- 4bc -|");

    recorder.BeginOperation(0);
    grid.manager.UnifyKeySignaturesPerSystem(&recorder);
    recorder.EndOperation();
    // Three outcomes side by side: in system 0 the 2 sharps of staff 0 replace the 3 flats and
    // fill the empty staff; in system 1 the key on staff 1 is deleted because the model has none
    // of its own; in system 2 the 4 flats spread together with their courtesy flag.
    EXPECT_EQ(OwnKeys(grid.manager), "2# 2# 2#|- - -|4bc 4bc 4bc|");
    // Staff 2 has no key of its own in system 1, so it must now inherit the 2 sharps it was given
    // in system 0. This shows that the keys in force were chained again after the change.
    EXPECT_EQ(grid.Measure(2, 1)->GetKeySignature()->GetCount(), 2);
    // Undo returns 1 when it has taken back a step and 0 when the history holds none, so this also
    // proves that the whole change was recorded as one step.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(OwnKeys(grid.manager), before);
}

TEST_F(SystemManagerTest, ClearMarksReachesMeasuresChunksBarlinesTimeSignaturesAndSpanners)
{
    BuildGrid(manager, 2, 2);
    CMeasure* pMeasure = manager.GetSystem(1)->GetMeasure(1);
    CClefChunk* pClef = CClefChunk::Insert(nullptr, pMeasure, 0, 900);
    CKeySignatureChunk* pKey = CKeySignatureChunk::Insert(nullptr, 901, pMeasure);
    CTimeSignatureChunk* pTime = manager.GetSystem(1)->SetTimeSignature(nullptr, 3, 4);
    CLongChunkData* pSlur = manager.GetStaff(0)->AddSpanner(std::make_unique<CSlurChunkData>(902));
    std::vector<CScoreObject*> marked{pClef, pKey, pTime, pSlur};
    // The barline between the two systems is entered twice, as the right one of system 0 and the
    // left one of system 1. That does no harm, because marking it again changes nothing.
    for (int k = 0; k < 2; ++k) {
        marked.push_back(manager.GetSystem(k)->GetLeftBarline());
        marked.push_back(manager.GetSystem(k)->GetRightBarline());
    }
    for (CScoreObject* pObject : marked)
        pObject->SetMarked();
    // Measures have a mark of their own with separate accessors, so they cannot go into the list
    // of objects above.
    pMeasure->SetMeasureMarked();
    manager.GetSystem(0)->GetMeasure(0)->SetMeasureMarked();

    manager.ClearMarks();

    for (size_t i = 0; i < marked.size(); ++i)
        EXPECT_FALSE(marked[i]->IsMarked()) << "object " << i;
    EXPECT_FALSE(pMeasure->IsMeasureMarked());
    EXPECT_FALSE(manager.GetSystem(0)->GetMeasure(0)->IsMeasureMarked());
}

// Systems 1 and 2 were pasted: the first restates the treble clef already
// in force, the last ends in bass, which the system after them inherits.
TEST(MatchClefsAtJoin, PastedRestatementGoesAndTheMusicAfterKeepsItsClefAndUndoRestores)
{
    TestGrid grid(1, 4);
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
    const auto clef = [&grid](int nSystem, int nId, int nKind) {
        CClefChunk* pClef = CClefChunk::Insert(nullptr, grid.Measure(0, nSystem), 0, nId);
        pClef->ChangeType(nullptr, nKind);
        return pClef;
    };
    CClefChunk* pTreble = clef(0, 900, CClefChunk::kindTreble);
    // The step deletes it: only its id is looked at afterwards.
    const int nRestatedId = clef(1, 901, CClefChunk::kindTreble)->GetId();
    CClefChunk* pBass = clef(2, 902, CClefChunk::kindBass);
    grid.manager.ChainClefsAndKeys();
    // The bass clef has to be in force in system 3 beforehand; otherwise there would be nothing
    // for the join to correct.
    ASSERT_EQ(grid.Measure(0, 3)->GetStartClef(), pBass);

    recorder.BeginOperation(0);
    // The range is given by its first and last system. The clef in system 1 is removed, as it only
    // repeats the treble of system 0. System 3 read treble before the bass of the pasted range
    // came in front of it, so it receives a visible treble clef of its own.
    grid.manager.MatchClefsAtJoin(&recorder, grid.manager.GetSystem(1), grid.manager.GetSystem(2));
    recorder.EndOperation();
    EXPECT_EQ(grid.Measure(0, 1)->GetStartClef(), pTreble);
    EXPECT_FALSE(grid.Measure(0, 1)->HasChunkWithTag(CClefChunk::TAG));
    const CClefChunk* pKept = grid.Measure(0, 3)->GetStartClef();
    ASSERT_NE(pKept, nullptr);
    EXPECT_NE(pKept, pBass);
    EXPECT_EQ(pKept->GetMeasure(), grid.Measure(0, 3));
    EXPECT_EQ(pKept->GetKind(), CClefChunk::kindTreble);
    EXPECT_FALSE(pKept->IsHidden());

    ASSERT_EQ(history.Undo(), 1);
    // Start clefs are links worked out from the chunks, so they are chained again before the
    // restored state is compared.
    grid.manager.ChainClefsAndKeys();
    // Compared by id and not by address, since the restated clef was deleted by the step and its
    // old pointer may not be used.
    EXPECT_EQ(grid.Measure(0, 1)->GetStartClef()->GetId(), nRestatedId);
    EXPECT_FALSE(grid.Measure(0, 3)->HasChunkWithTag(CClefChunk::TAG));
    EXPECT_EQ(grid.Measure(0, 3)->GetStartClef(), pBass);
}

TEST(MatchClefsAtJoin, ARangeOpeningWithANewClefStaysAsItIs)
{
    TestGrid grid(1, 3);
    CClefChunk* pTreble = CClefChunk::Insert(nullptr, grid.Measure(0, 0), 0, 900);
    CClefChunk* pBass = CClefChunk::Insert(nullptr, grid.Measure(0, 1), 0, 901);
    pBass->ChangeType(nullptr, CClefChunk::kindBass);
    CClefChunk* pBack = CClefChunk::Insert(nullptr, grid.Measure(0, 2), 0, 902);
    grid.manager.ChainClefsAndKeys();
    // A range of one system, given as both first and last. Its bass clef differs from the treble
    // before it and is therefore no restatement, and the system after it opens with its own clef,
    // so none is added: its measure still holds exactly one chunk.
    grid.manager.MatchClefsAtJoin(nullptr, grid.manager.GetSystem(1), grid.manager.GetSystem(1));
    EXPECT_EQ(grid.Measure(0, 0)->GetStartClef(), pTreble);
    EXPECT_EQ(grid.Measure(0, 1)->GetStartClef(), pBass);
    EXPECT_EQ(grid.Measure(0, 2)->GetStartClef(), pBack);
    EXPECT_EQ(grid.Measure(0, 2)->GetChunks().size(), 1u);
}

TEST_F(SystemManagerTest, CopySystemLayoutFromTakesGapAndDisplayedMeasureLayouts)
{
    BuildGrid(manager, 2, 3);
    CSystem* pSource = manager.GetSystem(1);
    pSource->SetLayoutParamRecorded(nullptr, CSystem::paramVerticalGap, 777);
    // Goes through every layout parameter, both ends included. The bases 100 and 200 differ by
    // row, so a value copied from the wrong measure would show up.
    for (int nKind = CMeasure::paramLayoutLength0; nKind <= CMeasure::paramLayoutWord; ++nKind) {
        pSource->GetMeasure(0)->SetParamRecorded(nullptr, nKind, 100 + nKind);
        pSource->GetMeasure(1)->SetParamRecorded(nullptr, nKind, 200 + nKind);
    }
    pSource->GetMeasure(1)->SetDisplayed(FALSE);
    // The source's second measure is not displayed, so its layout must not be passed on. This
    // default value, read before the copy, is what both target systems are expected to keep in
    // that row.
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

// Two systems of staves, those listed in a brace group, with a recorder.
struct BracedGrid {
    BracedGrid(int nStaves, std::initializer_list<int> braced) : grid(nStaves, 2)
    {
        // The group flag is added to the flags a staff already has, so that other bracketing bits
        // are not lost.
        for (int s : braced)
            grid.Staff(s)->SetBracketing(nullptr, grid.Staff(s)->GetFlags() | CStaff::flagBraceGroup);
    }
    // In one step without a name, as recognition runs it.
    void Share()
    {
        recorder.BeginOperation(0);
        grid.manager.ShareHiddenDynamics(&recorder);
        recorder.EndOperation();
    }

    // The order of these members matters: document takes the address of grid, history that of
    // document, and recorder those of all three, so each must be declared after what it refers to.
    TestGrid grid;
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
};

// Staff 0 has no brace; staves 1 and 2 are a piano's.
TEST(ShareHiddenDynamics, AShownMarkIsCopiedHiddenToTheBracedStaffOnItsSide)
{
    // Staff lines are two steps apart, so four steps above the bottom line is the middle line of
    // five. It is the boundary that decides whether a mark belongs to the staff above or below.
    constexpr int MIDDLE_STEP = STAFF_STEP_BOTTOM_LINE + 4;
    struct Case {
        int nStaff;
        int nPlacement;
        BOOL bHidden;
        int nPartner;   // -1: no copy anywhere
    };
    // A mark below the middle line on staff 1 is copied to staff 2, its braced neighbour below.
    // One above it on staff 2 goes up to staff 1, while one below it finds no staff there. A mark
    // that is already hidden, or one on the unbraced staff 0, is not copied at all.
    const Case cases[] = {
        {1, MakeStaffPosition(MIDDLE_STEP - 2, 0), FALSE, 2},
        // The fraction byte takes no part in the comparison.
        {1, MakeStaffPosition(MIDDLE_STEP - 1, 0xFF), FALSE, 2},
        // At the middle line and above: the staff above, which has no brace.
        {1, MakeStaffPosition(MIDDLE_STEP, 0), FALSE, -1},
        {2, MakeStaffPosition(MIDDLE_STEP + 6, 0), FALSE, 1},
        {2, MakeStaffPosition(MIDDLE_STEP - 8, 0), FALSE, -1},
        {1, MakeStaffPosition(MIDDLE_STEP - 2, 0), TRUE, -1},
        {0, MakeStaffPosition(MIDDLE_STEP - 2, 0), FALSE, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "staff " << c.nStaff << " placement " << std::hex << c.nPlacement);
        BracedGrid cell(3, {1, 2});
        auto* pMark = scoretest::Place<CDynaSymbolChunk>(cell.grid.Measure(c.nStaff, 1), 0x3000, 500,
                                                         CDynaSymbolChunk::codeMF);
        pMark->SetPlacement(nullptr, c.nPlacement);
        CMeasureChunk::SetHidden(pMark, nullptr, c.bHidden);
        cell.Share();
        for (int s = 0; s < 3; ++s) {
            // The mark itself counts once on its own staff and the copy once on the partner. For
            // the first row that makes 0, 1 and 1 on staves 0 to 2; with partner -1 only the
            // original is left.
            const size_t nExpected = (s == c.nStaff ? 1u : 0u) + (s == c.nPartner ? 1u : 0u);
            size_t nFound = 0;
            for (const auto& pChunk : cell.grid.Measure(s, 1)->GetChunks()) {
                const auto* pFound = TagCast<CDynaSymbolChunk>(pChunk.get());
                if (pFound == nullptr)
                    continue;
                ++nFound;
                if (pFound == pMark)
                    continue;
                EXPECT_TRUE(pFound->IsHidden());
                EXPECT_EQ(pFound->GetKind(), CDynaSymbolChunk::codeMF);
                EXPECT_EQ(pFound->GetPosition(), 0x3000);
                EXPECT_EQ(pFound->GetPlacement(), c.nPlacement);
                // The partner's dynamics are chained again.
                EXPECT_EQ(cell.grid.Measure(s, 1)->GetEndDynamic(), pFound);
            }
            EXPECT_EQ(nFound, nExpected) << "staff " << s;
            // The mark stands in system 1, so nothing may appear in system 0 on any staff.
            EXPECT_TRUE(cell.grid.Measure(s, 0)->GetChunks().empty());
        }
    }
}

TEST(ShareHiddenDynamics, LinesGoToTheStaffAboveElseBelowWithTheirValuesAndHiddenMarkersAndUndoTakesThemBack)
{
    BracedGrid piano(2, {0, 1});
    TestGrid& grid = piano.grid;
    CCrescendoChunkData* pLower = CCrescendoChunkData::Create(nullptr, grid.Measure(1, 0), 0x2000, grid.Measure(1, 1),
                                                              0x5000, CDynamicCommonChunkData::kindDecrescendo);
    ASSERT_NE(pLower, nullptr);
    // Two values unlike each other, so that a copy which swapped or dropped them would be noticed.
    COpDynamicsBeginEndPermill::Change(nullptr, pLower, {1400, 600});
    CHairpinChunkData* pUpper = CHairpinChunkData::Create(nullptr, grid.Measure(0, 1), 0x1000, grid.Measure(0, 1),
                                                          0x7000, CDynamicCommonChunkData::kindCrescendo);
    ASSERT_NE(pUpper, nullptr);
    COpLongChunkBasePitchEx::Change(nullptr, pUpper, 0x08800200);
    // A line hidden at its begin marker stays where it is.
    CHairpinChunkData* pHidden = CHairpinChunkData::Create(nullptr, grid.Measure(1, 0), 0x1000, grid.Measure(1, 0),
                                                           0x3000, CDynamicCommonChunkData::kindCrescendo);
    ASSERT_NE(pHidden, nullptr);
    // Only the begin marker is hidden, not the line as a whole, and that alone must keep it from
    // being copied. The snapshot is taken afterwards, since this change is not part of the
    // recorded step.
    CMeasureChunk::SetHidden(pHidden->GetBeginMarker(), nullptr, TRUE);
    const std::string before = scoretest::Snapshot(grid.manager);

    piano.Share();
    // Staff 0 holds its own hairpin and the copy of the lower staff's crescendo. Staff 1 holds its
    // two lines and the copy of the upper hairpin, which has no staff above it to go to. Copies
    // are appended, so they are found at index 1 and index 2.
    ASSERT_EQ(grid.Staff(0)->GetSpanners().size(), 2u);
    ASSERT_EQ(grid.Staff(1)->GetSpanners().size(), 3u);
    const auto* pCrescendo = TagCast<CCrescendoChunkData>(grid.Staff(0)->GetSpanners()[1].get());
    ASSERT_NE(pCrescendo, nullptr);
    EXPECT_EQ(pCrescendo->GetCreateParam(), CDynamicCommonChunkData::kindDecrescendo);
    EXPECT_EQ(pCrescendo->GetBeginPermill(), 1400);
    EXPECT_EQ(pCrescendo->GetEndPermill(), 600);
    EXPECT_EQ(pCrescendo->GetBeginMarker()->GetMeasure(), grid.Measure(0, 0));
    EXPECT_EQ(pCrescendo->GetBeginMarker()->GetPosition(), 0x2000);
    EXPECT_EQ(pCrescendo->GetEndMarker()->GetMeasure(), grid.Measure(0, 1));
    EXPECT_EQ(pCrescendo->GetEndMarker()->GetPosition(), 0x5000);
    const auto* pHairpin = TagCast<CHairpinChunkData>(grid.Staff(1)->GetSpanners()[2].get());
    ASSERT_NE(pHairpin, nullptr);
    EXPECT_EQ(pHairpin->GetBasePitch(), 0x08800200);
    EXPECT_EQ(pHairpin->GetBeginMarker()->GetMeasure(), grid.Measure(1, 1));
    for (const CLongChunkData* pCopy : {static_cast<const CLongChunkData*>(pCrescendo),
                                        static_cast<const CLongChunkData*>(pHairpin)}) {
        // The copy is hidden in three places, the line and both of its markers, while the original
        // it was made from stays shown.
        EXPECT_TRUE(pCopy->IsHidden());
        EXPECT_TRUE(pCopy->GetBeginMarker()->IsHidden());
        EXPECT_TRUE(pCopy->GetEndMarker()->IsHidden());
    }
    EXPECT_FALSE(pLower->IsHidden());

    ASSERT_EQ(piano.history.Undo(), 1);
    EXPECT_EQ(grid.Staff(0)->GetSpanners().size(), 1u);
    EXPECT_EQ(grid.Staff(1)->GetSpanners().size(), 2u);
    EXPECT_EQ(scoretest::Snapshot(grid.manager), before);
}

// Voice, controller, value and time of each controller chunk, with its id.
std::vector<std::array<int, 5>> PanControllers(const CMeasure& measure)
{
    std::vector<std::array<int, 5>> controllers;
    for (const auto& pChunk : measure.GetChunks()) {
        if (const auto* pControl = TagCast<CControlEvChunk>(pChunk.get()))
            controllers.push_back({pControl->GetEventVoice(0), pControl->GetEventController(0),
                                   pControl->GetEventValue(0), pControl->GetTime(), pControl->GetObjectId()});
    }
    return controllers;
}

TEST(SetVoicePansApart, EveryVoiceOfTheUpperStaffGoesRightAndOfTheLowerLeftInOneStep)
{
    for (const bool bRecorded : {true, false}) {
        SCOPED_TRACE(bRecorded);
        BracedGrid piano(2, {0, 1});
        TestGrid& grid = piano.grid;
        // The last id handed out before the call; the eight controllers are expected to take the
        // next eight.
        const int nFirstId = grid.counter.GetValue();
        piano.recorder.BeginOperation(0);
        // With a null recorder the controllers are still created and still get fresh ids, but
        // nothing enters the history, so Undo later returns 0.
        grid.manager.SetVoicePansApart(bRecorded ? &piano.recorder : nullptr, grid.Staff(0), grid.Staff(1));
        piano.recorder.EndOperation();

        std::vector<int> ids;
        // The pan value of 7 bits is stored shifted up by 7: 114 << 7 is 14592 and 14 << 7 is
        // 1792. Both lie 50 away from the centre 64, the upper staff to the right and the lower
        // one to the left.
        for (const auto& [nStaff, nValue] : {std::pair{0, 114 << 7}, std::pair{1, 14 << 7}}) {
            const auto controllers = PanControllers(*grid.Measure(nStaff, 0));
            ASSERT_EQ(controllers.size(), 4u);
            for (int v = 0; v < 4; ++v) {
                const auto& controller = controllers[static_cast<size_t>(v)];
                EXPECT_EQ(controller[0], v);
                // Controller 10 is pan in the MIDI standard. Each of the four voices gets its own,
                // at time 0 of the first measure, and later measures get none.
                EXPECT_EQ(controller[1], 10);
                EXPECT_EQ(controller[2], nValue);
                EXPECT_EQ(controller[3], 0);
                ids.push_back(controller[4]);
            }
            EXPECT_TRUE(PanControllers(*grid.Measure(nStaff, 1)).empty());
        }
        // Fresh ids of the document's counter, one per controller.
        std::vector<int> expected(8);
        std::iota(expected.begin(), expected.end(), nFirstId + 1);
        // Sorted first, because only the set of ids matters here and not which voice received
        // which one.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, expected);

        EXPECT_EQ(piano.history.Undo(), bRecorded ? 1 : 0);
        if (bRecorded) {
            EXPECT_TRUE(PanControllers(*grid.Measure(0, 0)).empty());
            EXPECT_TRUE(PanControllers(*grid.Measure(1, 0)).empty());
        }
    }
}

TEST(SetVoicePansApart, OnlyTheSevenBitsOfThePanAreStoredAndAStaffWithoutMeasuresGetsNone)
{
    TestGrid grid(2, 1);
    // 131 does not fit into 7 bits. Only the low seven are kept, so 131 & 127 = 3 is stored,
    // shifted up by 7 like any other pan.
    grid.Staff(0)->SetVoicesPan(nullptr, 128 + 3);
    const auto controllers = PanControllers(*grid.Measure(0, 0));
    ASSERT_EQ(controllers.size(), 4u);
    EXPECT_EQ(controllers[0][2], 3 << 7);

    CStaff bare(900);
    // With no first measure there is nowhere to put the controllers. The call must simply do
    // nothing and not create a measure for them.
    bare.SetVoicesPan(nullptr, 64);
    EXPECT_EQ(bare.GetMeasureCount(), 0);
}

TEST_F(SystemManagerTest, EachSystemStartsAtTheLatestTempoOfTheSystemBefore)
{
    BuildGrid(manager, 2, 4);
    // The first system has no predecessor, so its starting tempo is an input that propagation
    // leaves alone. The items inside it only affect the systems after it.
    manager.GetSystem(0)->SetStartTempo(90);
    auto* pMark = scoretest::Place<CTempoMarkChunk>(manager.GetSystem(0)->GetMeasure(0), 0x2000, 500);
    pMark->SetValues(4, 0, 72, 1);
    // Later in the bar, though on the lower staff: it wins. A tempo word
    // passes on its stored value.
    auto* pWord = scoretest::Place<CTempoSymbolChunk>(manager.GetSystem(0)->GetMeasure(1), 0x6000, 501,
                                                      CTempoSymbolChunk::codeAllegro);
    pWord->ChangeTempoValue(nullptr, 132);
    // At equal times the first one met, in staff order, wins.
    auto* pFirst = scoretest::Place<CTempoMarkChunk>(manager.GetSystem(2)->GetMeasure(0), 0x4000, 502);
    pFirst->SetValues(3, 0, 40, 1);
    auto* pSecond = scoretest::Place<CTempoMarkChunk>(manager.GetSystem(2)->GetMeasure(1), 0x4000, 503);
    pSecond->SetValues(4, 0, 200, 1);

    manager.PropagateTempo();
    EXPECT_EQ(manager.GetSystem(0)->GetStartTempo(), 90);
    EXPECT_EQ(manager.GetSystem(1)->GetStartTempo(), 132);
    // No tempo item: the system passes on its own starting tempo.
    EXPECT_EQ(manager.GetSystem(2)->GetStartTempo(), 132);
    // The first mark's 40 arrives as 80, so the value passed on depends on the note unit given
    // with the mark and not on the number alone. A result of 200 would mean that the second mark
    // had won the tie.
    EXPECT_EQ(manager.GetSystem(3)->GetStartTempo(), 80);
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
    // Set on the page's left barline, which does not survive the join. The number must reach the
    // barline that does, the right one of the last system already there.
    pPageSystem->GetLeftBarline()->SetEndingNumbersDirect(2);
    pPageBottom->AddSpanner(std::make_unique<CSlurChunkData>(5000));
    CBarlineChunk* pJoin = first.manager.GetLastSystem()->GetRightBarline();

    ASSERT_TRUE(first.manager.AppendManager(page.manager, FALSE));

    EXPECT_EQ(first.manager.GetStaffCount(), 3);
    ASSERT_EQ(first.manager.GetSystemCount(), 3);
    EXPECT_TRUE(GridHolds(first.manager));
    // Systems and measures are moved over and not copied, so the pointers taken before the call
    // stay valid and now belong to the first manager.
    EXPECT_EQ(first.manager.GetSystem(2), pPageSystem);
    EXPECT_EQ(pPageSystem->GetManager(), &first.manager);
    EXPECT_EQ(first.manager.GetSystem(2)->GetMeasure(1), pPageMeasure);
    // The new bottom staff has measures in the first part's own systems.
    EXPECT_NE(first.manager.GetStaff(2)->GetMeasure(0), nullptr);
    EXPECT_NE(first.manager.GetStaff(2)->FindSpannerById(5000), nullptr);
    EXPECT_EQ(pPageSystem->GetLeftBarline(), pJoin);
    EXPECT_EQ(pJoin->GetEndingNumbers(), 2u);
    EXPECT_EQ(pPageSystem->GetRightBarline()->GetPart(), &first.part);
    // The page is left without systems, and its staves without measures and spanners. The staff
    // objects themselves still exist in the page, which is why pPageBottom can still be asked.
    EXPECT_EQ(page.manager.GetSystemCount(), 0);
    EXPECT_EQ(pPageBottom->GetMeasureCount(), 0);
    EXPECT_TRUE(pPageBottom->GetSpanners().empty());
}

TEST_F(AppendManagerTest, FromTheBottomAMissingTopStaffIsAddedAtTheTop)
{
    BuildGrid(first.manager, 1, 1);
    BuildGrid(page.manager, 2, 1);
    const int nFirstStaffId = first.manager.GetStaff(0)->GetObjectId();
    // Pairing from the bottom matches the only staff with the page's lower one. The page's upper
    // staff has no partner and is created on top, which moves the existing staff from index 0 to
    // index 1.
    ASSERT_TRUE(first.manager.AppendManager(page.manager, TRUE));
    ASSERT_EQ(first.manager.GetStaffCount(), 2);
    EXPECT_EQ(first.manager.GetStaff(1)->GetObjectId(), nFirstStaffId);
    EXPECT_TRUE(GridHolds(first.manager));
}

TEST_F(AppendManagerTest, StavesOfDifferentKindAreNotPaired)
{
    BuildGrid(first.manager, 1, 1);
    // Both parts have one staff at index 0, but one is an ossia and the other is not. Each side
    // therefore gets the staff it lacks, and the result has two staves instead of one.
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
    // One staff but no system, and so no last barline for the page to join. The call has to refuse
    // before it changes anything: the page keeps its system.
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
    // A fresh counter gives 1 to the staff and 2 to the system, so the default part draws its ids
    // in that order.
    EXPECT_EQ(manager.GetStaff(0)->GetObjectId(), 1);
    EXPECT_EQ(manager.GetSystem(0)->GetObjectId(), 2);
    EXPECT_EQ(manager.GetSystem(0)->GetWidth(), 100);
    EXPECT_EQ(manager.GetSystem(0)->GetLeftBarline()->GetPart(), &part);
    EXPECT_TRUE(GridHolds(manager));
}

// A grid built with barlines whose part-wide edits are recorded into a
// history, each in one step.
class PartWideEditTest : public testing::Test {
protected:
    // Runs fn as exactly one undo step and hands it the recorder to pass on. Whatever fn does
    // between begin and end is taken back by a single Undo.
    template <typename Fn>
    void Record(Fn fn)
    {
        recorder.BeginOperation(0);
        fn(&recorder);
        recorder.EndOperation();
    }
    CDynaSymbolChunk* Mark(int nStaff, int nSystem, int nId)
    {
        return scoretest::Place<CDynaSymbolChunk>(manager.GetSystem(nSystem)->GetMeasure(nStaff), 0x2000, nId,
                                                  CDynaSymbolChunk::codeMF);
    }
    // Hides the system's measure on every staff. One measure still shown would keep the system
    // from counting as empty in DeleteSelectedContent.
    void HideSystem(int k)
    {
        for (int s = 0; s < manager.GetStaffCount(); ++s)
            manager.GetSystem(k)->GetMeasure(s)->SetShown(nullptr, FALSE);
    }
    // After undo the grid is the one before, and redo gives the one after.
    void ExpectUndoRedo(const std::string& strBefore)
    {
        // Call it right after the recorded step, since the present state is taken as the result
        // that Redo must give. It ends in the redone state, so a test that wants to look at the
        // old content has to call Undo once more. A failed assertion in here leaves only this
        // helper, not the calling test.
        const std::string strAfter = scoretest::Snapshot(manager);
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(scoretest::Snapshot(manager), strBefore);
        EXPECT_TRUE(GridHolds(manager));
        ASSERT_EQ(history.Redo(), 1);
        EXPECT_EQ(scoretest::Snapshot(manager), strAfter);
    }

    TestGrid grid{0, 0};
    CSystemManager& manager = grid.manager;
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};
};

TEST_F(PartWideEditTest, ClearPartLeavesOneEmptyStaffAndSystemAndUndoBringsAllBack)
{
    BuildGrid(manager, 3, 3);
    manager.GetStaff(1)->SetBracketing(nullptr, 0x0505);
    Mark(1, 1, 900);
    Mark(0, 0, 901);
    // The selection must not survive in the one measure that is left, so it is set on exactly that
    // measure.
    manager.GetSystem(0)->GetMeasure(0)->SelectMeasure();
    manager.GetSystem(2)->SetTimeSignature(nullptr, 3, 4);
    const std::string strBefore = scoretest::Snapshot(manager);

    Record([this](COperationManager* pRecorder) { manager.ClearPart(pRecorder); });
    ASSERT_EQ(manager.GetStaffCount(), 1);
    ASSERT_EQ(manager.GetSystemCount(), 1);
    EXPECT_TRUE(GridHolds(manager));
    const CMeasure* pLeft = manager.GetSystem(0)->GetMeasure(0);
    EXPECT_TRUE(pLeft->GetChunks().empty());
    EXPECT_FALSE(pLeft->IsMeasureSelected());
    ExpectUndoRedo(strBefore);
    // The helper has just redone the step. It is undone again to check details directly:
    // bracketing, a mark in the middle of the grid and the time signature.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(manager.GetStaff(1)->GetFlags(), 0x0505);
    EXPECT_EQ(manager.GetSystem(1)->GetMeasure(1)->GetChunks().size(), 1u);
    EXPECT_EQ(manager.GetSystem(2)->GetTimeSignature()->GetNumerator(), 3);
}

// Two equal parts of two staves: one runs the part-wide command, the
// other calls the staff operation it should choose on every staff.
struct SelectedEventsPart {
    TestGrid grid{0, 0};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &grid.counter};

    explicit SelectedEventsPart(std::initializer_list<int> selectedIds)
    {
        // Two staves and one system. Staff 0 gets the events 10 and 20, staff 1 the events 110 and
        // 120; the first of each pair fills voice slots 0 and 1, the second only slot 0.
        BuildGrid(grid.manager, 2, 1);
        for (int s = 0; s < 2; ++s) {
            CMeasure* pMeasure = grid.manager.GetSystem(0)->GetMeasure(s);
            scoretest::PlaceEvent(pMeasure, 0x1000, 100 * s + 10, {scoretest::QUARTER, scoretest::QUARTER});
            scoretest::PlaceEvent(pMeasure, 0x3000, 100 * s + 20, {scoretest::QUARTER});
        }
        for (int nId : selectedIds) {
            auto* pEvent = TagCast<CVerticalEventChunk>(grid.manager.GetSystem(0)->GetMeasure(0)->FindChunkById(nId));
            // Event 10 is selected through its second voice and event 20 through the only one it
            // has.
            pEvent->GetVoiceChunk(nId == 10 ? 1 : 0)->Select();
        }
    }
    template <typename Fn>
    void Record(Fn fn)
    {
        recorder.BeginOperation(0);
        fn(&recorder);
        recorder.EndOperation();
    }
    // Each event's position and the ids of its voices by slot.
    std::string Events() const
    {
        std::string s;
        for (int nStaff = 0; nStaff < 2; ++nStaff) {
            for (const auto& pChunk : grid.manager.GetSystem(0)->GetMeasure(nStaff)->GetChunks()) {
                const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
                if (pEvent == nullptr)
                    continue;
                s += std::to_string(pEvent->GetPosition()) + ":";
                for (int v = 0; v < CVerticalEventChunk::VOICE_SLOTS; ++v) {
                    const CDurationChunk* pVoice = pEvent->GetVoiceChunk(v);
                    s += pVoice != nullptr ? std::to_string(pVoice->GetObjectId()) + "," : "-,";
                }
                s += " ";
            }
            s += "| ";
        }
        return s;
    }
};

TEST(MergeOrSpreadSelectedEvents, OneSelectedEventIsSpreadSeveralAreMergedNoneIsLeftAlone)
{
    const struct {
        std::initializer_list<int> selected;
        // The operation on a single staff that the part-wide command should amount to, or null
        // where it should do nothing. Running it on every staff of an equal part gives the
        // expected result without spelling it out.
        void (CStaff::*staffOperation)(COperationManager*);
    } cases[] = {
        {{10}, &CStaff::SpreadSelectedEvents},
        {{10, 20}, &CStaff::MergeSelectedEvents},
        {{}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected.size());
        SelectedEventsPart viaPart{c.selected};
        SelectedEventsPart viaStaves{c.selected};
        const std::string strBefore = viaPart.Events();
        viaPart.Record([&](COperationManager* r) { viaPart.grid.manager.MergeOrSpreadSelectedEvents(r); });
        if (c.staffOperation != nullptr)
            viaStaves.Record([&](COperationManager* r) {
                for (CStaff* pStaff : viaStaves.grid.manager.GetStaves())
                    (pStaff->*c.staffOperation)(r);
            });
        EXPECT_EQ(viaPart.Events(), viaStaves.Events());
        // Guards against both parts agreeing only because nothing happened: the events must have
        // changed exactly when an operation was expected.
        EXPECT_EQ(viaPart.Events() == strBefore, c.staffOperation == nullptr);
    }
}

// The last staff would take its ossia staves above along, and the part
// would be left without a staff.
TEST_F(PartWideEditTest, ClearPartKeepsAStaffWhenTheLastOneOwnsEveryStaffAbove)
{
    BuildGrid(manager, 3, 2);
    manager.GetStaff(0)->SetKind(CStaff::kindOssiaAbove);
    manager.GetStaff(1)->SetKind(CStaff::kindOssiaAbove);
    // Only the regular staff can be the one that stays, so its id is noted before the two ossias
    // above it are removed.
    const int nNormalId = manager.GetStaff(2)->GetObjectId();
    const std::string strBefore = scoretest::Snapshot(manager);
    Record([this](COperationManager* pRecorder) { manager.ClearPart(pRecorder); });
    ASSERT_EQ(manager.GetStaffCount(), 1);
    EXPECT_EQ(manager.GetStaff(0)->GetObjectId(), nNormalId);
    EXPECT_TRUE(GridHolds(manager));
    ExpectUndoRedo(strBefore);
}

TEST_F(PartWideEditTest, DeleteSelectedContentDropsSystemsLeftWithoutShownMeasures)
{
    BuildGrid(manager, 2, 3);
    Mark(0, 0, 900)->Select();
    const CDynaSymbolChunk* pKept = Mark(1, 0, 901);
    // System 1 has nothing selected but shows no measure, so it is dropped as a whole. In system 0
    // just the selected mark goes, and the unselected one on the other staff stays the same
    // object.
    HideSystem(1);
    const int nLastId = manager.GetSystem(2)->GetObjectId();
    const std::string strBefore = scoretest::Snapshot(manager);

    Record([this](COperationManager* pRecorder) { manager.DeleteSelectedContent(pRecorder); });
    ASSERT_EQ(manager.GetSystemCount(), 2);
    EXPECT_EQ(manager.GetSystem(1)->GetObjectId(), nLastId);
    EXPECT_TRUE(GridHolds(manager));
    EXPECT_TRUE(manager.GetSystem(0)->GetMeasure(0)->GetChunks().empty());
    ASSERT_EQ(manager.GetSystem(0)->GetMeasure(1)->GetChunks().size(), 1u);
    EXPECT_EQ(manager.GetSystem(0)->GetMeasure(1)->GetChunks().front().get(), pKept);
    ExpectUndoRedo(strBefore);
}

TEST_F(PartWideEditTest, DeleteSelectedContentOfTheOnlySystemClearsThePart)
{
    BuildGrid(manager, 2, 1);
    Mark(1, 0, 900);
    // The hidden system is the only one and a part must keep a system, so it cannot simply be
    // dropped. The part is reduced to one staff and one system instead, as ClearPart does.
    HideSystem(0);
    const std::string strBefore = scoretest::Snapshot(manager);

    Record([this](COperationManager* pRecorder) { manager.DeleteSelectedContent(pRecorder); });
    ASSERT_EQ(manager.GetSystemCount(), 1);
    ASSERT_EQ(manager.GetStaffCount(), 1);
    EXPECT_TRUE(GridHolds(manager));
    ExpectUndoRedo(strBefore);
}

TEST_F(PartWideEditTest, InvalidContentGoesFromEverySystemAndStaffAndTheRestStays)
{
    BuildGrid(manager, 2, 2);
    // A host on the lower staff of each system with its stand-in above;
    // the second stand-in is left without its host.
    std::vector<CVisitingVe*> standIns;
    for (int k = 0; k < 2; ++k) {
        CVerticalEventChunk* pHost =
            scoretest::PlaceEvent(manager.GetSystem(k)->GetMeasure(1), 0x2000, 900 + k, {scoretest::QUARTER});
        standIns.push_back(pHost->GetVisitingEvent(PITCH_SELECTOR_ABOVE));
        ASSERT_NE(standIns.back(), nullptr);
    }
    standIns[1]->GetHost()->ForgetVisitingEvent(standIns[1]);
    standIns[1]->ForgetHost();
    // Beams without stems on both staves; a slur is valid as it is.
    manager.GetStaff(0)->AddSpanner(std::make_unique<CBeamChunkData>(910));
    manager.GetStaff(1)->AddSpanner(std::make_unique<CBeamChunkData>(911));
    manager.GetStaff(1)->AddSpanner(std::make_unique<CSlurChunkData>(912));

    Record([this](COperationManager* pRecorder) { manager.RemoveInvalidContent(pRecorder); });

    const struct {
        int nSystem;
        size_t nChunks;  // in the upper staff's measure: the stand-in or nothing
    } measures[] = {{0, 1}, {1, 0}};
    for (const auto& c : measures) {
        SCOPED_TRACE(c.nSystem);
        const CMeasure* pUpper = manager.GetSystem(c.nSystem)->GetMeasure(0);
        EXPECT_EQ(pUpper->GetChunks().size(), c.nChunks);
        EXPECT_EQ(manager.GetSystem(c.nSystem)->GetMeasure(1)->CountVerticalEvents(), 1);
    }
    EXPECT_EQ(manager.GetSystem(0)->GetMeasure(0)->GetChunks().front().get(), standIns[0]);
    const struct {
        int nStaff;
        int nId;
        BOOL bKept;
    } spanners[] = {{0, 910, FALSE}, {1, 911, FALSE}, {1, 912, TRUE}};
    for (const auto& c : spanners) {
        SCOPED_TRACE(c.nId);
        EXPECT_EQ(manager.GetStaff(c.nStaff)->FindSpannerById(c.nId) != nullptr, c.bKept);
    }
    EXPECT_TRUE(GridHolds(manager));
}

TEST_F(PartWideEditTest, ASelectionIsCollectedSystemBySystemAndASelectedMeasureWhole)
{
    BuildGrid(manager, 2, 2);
    CDynaSymbolChunk* pLower = Mark(1, 0, 900);
    CDynaSymbolChunk* pUpper = Mark(0, 1, 901);
    Mark(0, 0, 902);
    CDynaSymbolChunk* pInMeasure = Mark(1, 1, 903);
    pLower->Select();
    pUpper->Select();
    CMeasure* pWhole = manager.GetSystem(1)->GetMeasure(1);
    pWhole->SelectMeasure();

    scoretest::RecordingCollector collector;
    manager.CollectSelection(collector);
    // The order is by system first and then by staff: the lower mark of system 0 comes before the
    // upper one of system 1. The last mark was never selected itself and comes in through its
    // selected measure, while the unselected mark 902 is left out.
    EXPECT_EQ(collector.chunks, (std::vector<CChunk*>{pLower, pUpper, pInMeasure}));
    EXPECT_EQ(collector.measures, std::vector<CMeasure*>{pWhole});
}

TEST_F(PartWideEditTest, ARangeOfSystemsHandsOverTheMeasuresOfTheFilteredStaff)
{
    BuildGrid(manager, 2, 3);
    using Cell = std::pair<int, int>;  // system, staff
    // An index of -1 leaves that bound or the staff open. A last system beyond the end is cut to
    // the end, so {1, 9, 1} gives systems 1 and 2. A staff that does not exist, or a first system
    // after the last, gives an empty result and no error.
    const struct {
        int nFirst, nLast, nStaff;
        std::vector<Cell> cells;
    } cases[] = {
        {-1, -1, -1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}},
        {1, -1, 0, {{1, 0}, {2, 0}}},
        {-1, 0, 1, {{0, 1}}},
        {1, 9, 1, {{1, 1}, {2, 1}}},
        {0, 2, 2, {}},
        {2, 1, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nFirst << " " << c.nLast << " " << c.nStaff);
        std::vector<CMeasure*> expected;
        for (const auto& [k, s] : c.cells)
            expected.push_back(manager.GetSystem(k)->GetMeasure(s));
        std::vector<CMeasure*> measures;
        manager.ForSystemRange(c.nFirst, c.nLast, c.nStaff, measures);
        EXPECT_EQ(measures, expected);
    }

    // The collector takes everything a filtered measure holds, selected or not.
    CDynaSymbolChunk* pMark = Mark(1, 2, 900);
    Mark(0, 2, 901);
    scoretest::RecordingCollector collector;
    manager.ForSystemRange(2, 2, 1, collector);
    EXPECT_EQ(collector.chunks, std::vector<CChunk*>{pMark});
    EXPECT_EQ(collector.measures, std::vector<CMeasure*>{manager.GetSystem(2)->GetMeasure(1)});
}

TEST_F(PartWideEditTest, AnEightBarRestBecomesEightSystemsOfSingleRests)
{
    BuildGrid(manager, 2, 3);
    // Done without a recorder and before the snapshot, so that the undo checked below covers only
    // the expansion.
    COpSystemSetMultiRest::Change(nullptr, manager.GetSystem(1), 8);
    const CBarlineChunk* pEnd = manager.GetSystem(1)->GetRightBarline();
    const int nLastBar = manager.GetSystem(2)->GetBarNumber();
    const std::string strBefore = scoretest::Snapshot(manager);

    Record([this](COperationManager* pRecorder) { manager.ExpandMultiRests(pRecorder); });
    // The rest's system is replaced by eight, so 3 systems become 10. Bars count from 0 here: the
    // eight systems are bars 1 to 8, and the last system keeps number 9, just as when the rest
    // stood in one system.
    ASSERT_EQ(manager.GetSystemCount(), 10);
    EXPECT_TRUE(GridHolds(manager));
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE(k);
        const CSystem* pSystem = manager.GetSystem(k);
        EXPECT_EQ(pSystem->GetMultiRest(), 0);
        EXPECT_EQ(pSystem->GetBarNumber(), manager.GetSystem(1)->GetBarNumber() + k - 1);
        for (int s = 0; s < 2; ++s) {
            const CMeasure* pMeasure = pSystem->GetMeasure(s);
            EXPECT_TRUE(pMeasure->IsShown());
            // Each new measure must hold one event on each staff, so that no bar of the former
            // rest is left empty.
            EXPECT_EQ(std::count_if(pMeasure->GetChunks().begin(), pMeasure->GetChunks().end(),
                                    [](const auto& pChunk) { return IsA<CVerticalEventChunk>(pChunk.get()); }),
                      1);
        }
    }
    // The barline that closed the rest closes the last of its bars.
    EXPECT_EQ(manager.GetSystem(8)->GetRightBarline(), pEnd);
    EXPECT_EQ(manager.GetSystem(9)->GetBarNumber(), nLastBar);
    EXPECT_TRUE(manager.GetSystem(0)->GetMeasure(0)->GetChunks().empty());
    ExpectUndoRedo(strBefore);
}

TEST_F(PartWideEditTest, EveryStaffKeepsOnlyItsFirstClefAndKeySignature)
{
    BuildGrid(manager, 2, 2);
    for (int s = 0; s < 2; ++s) {
        // The signs are put only into the second system; the first one gets none. Keeping the
        // first therefore means that the command has to supply a clef at the start, and that the
        // later bass clef and the 2 sharps both go.
        CMeasure* pSecond = manager.GetSystem(1)->GetMeasure(s);
        CClefChunk::Insert(nullptr, pSecond, 0, 800 + s)->ChangeType(nullptr, CClefChunk::kindBass);
        CKeySignatureChunk::Insert(nullptr, 810 + s, pSecond)->Change(nullptr, 2, CKeySignatureChunk::KIND_SHARPS,
                                                                      FALSE);
    }
    const std::string strBefore = scoretest::Snapshot(manager);
    Record([this](COperationManager* pRecorder) {
        manager.KeepFirstClefOnly(pRecorder, FALSE);
        manager.KeepFirstKeySignatureOnly(pRecorder);
    });
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        const CMeasure* pSecond = manager.GetSystem(1)->GetMeasure(s);
        ASSERT_NE(pSecond->GetStartClef(), nullptr);
        EXPECT_NE(pSecond->GetStartClef()->GetKind(), CClefChunk::kindBass);
        // The second measure must inherit its clef from the first measure of the same staff. A
        // replacement put into the second measure itself would not pass.
        EXPECT_EQ(pSecond->GetStartClef()->GetMeasure(), manager.GetSystem(0)->GetMeasure(s));
        ASSERT_NE(pSecond->GetKeySignature(), nullptr);
        EXPECT_EQ(pSecond->GetKeySignature()->GetCount(), 0);
    }
    ExpectUndoRedo(strBefore);
}

TEST_F(PartWideEditTest, OssiaStavesWithoutViewsGoAndAdjacentOnesMerge)
{
    BuildGrid(manager, 4, 2);
    manager.GetStaff(1)->SetKind(CStaff::kindOssiaBelow);
    manager.GetStaff(2)->SetKind(CStaff::kindOssiaBelow);
    manager.GetStaff(3)->SetKind(CStaff::kindOssiaBelow);
    CMeasure* pViewMeasure = manager.GetSystem(1)->GetMeasure(2);
    // Gives staff 2 the only ossia that has a view. Staves 1 and 3 are ossias without one and are
    // removed, which leaves the regular staff and this one.
    COssiaChunkData::Create(nullptr, pViewMeasure, 0, pViewMeasure, COssiaChunkData::EDGE_END)->RebuildViews();
    const int nKeptId = manager.GetStaff(2)->GetObjectId();
    const std::string strBefore = scoretest::Snapshot(manager);

    Record([this](COperationManager* pRecorder) { manager.RemoveEmptyOssiaStaves(pRecorder); });
    ASSERT_EQ(manager.GetStaffCount(), 2);
    EXPECT_EQ(manager.GetStaff(1)->GetObjectId(), nKeptId);
    EXPECT_TRUE(GridHolds(manager));
    ExpectUndoRedo(strBefore);

    // Two ossia staves in a row: the upper one's content moves down.
    ASSERT_EQ(history.Undo(), 1);
    const CDynaSymbolChunk* pMark = Mark(1, 0, 950);
    // Content moves down through the whole run of ossia staves: the mark goes from staff 1 to
    // staff 3, and the ossia line of staff 2 ends up there as well. The emptied staves stay in the
    // grid, so index 3 is still valid.
    manager.MergeAdjacentOssiaStaves();
    EXPECT_TRUE(manager.GetSystem(0)->GetMeasure(1)->GetChunks().empty());
    EXPECT_EQ(pMark->GetMeasure(), manager.GetSystem(0)->GetMeasure(3));
    EXPECT_EQ(manager.GetStaff(3)->GetSpanners().size(), 1u);
}

// A part of two braced staves with a pedal line over both systems, pasted
// behind a one-staff part: the systems and the line follow, and the brace
// the new staff brought along is closed.
TEST(CopyPartInto, SystemsAndStaffSpannersFollowAndTheGroupingIsNormalised)
{
    // Both pools are declared before the grids and so are destroyed after them.
    scoretest::TestDisplayPool itemPool;
    scoretest::TestHotSpotPool hotSpotPool;
    TestGrid source(0, 0);
    TestGrid target(0, 0);
    BuildGrid(source.manager, 2, 2);
    BuildGrid(target.manager, 1, 1);
    source.Staff(0)->SetBracketing(nullptr, 0x303);
    source.Staff(1)->SetBracketing(nullptr, 0x505);
    for (int k = 0; k < 2; ++k) {
        for (int s = 0; s < 2; ++s)
            source.Measure(s, k)->SetShown(nullptr, TRUE);
    }
    undotest::TestDocument sourceDocument{&source};
    // A recorder with no history carries out the changes directly and keeps nothing for undo;
    // source and target each need one of their own, with their own id counter.
    COperationManager sourceDirect{&sourceDocument, nullptr, &source.counter};
    ASSERT_NE(CreatePedalLine(&sourceDirect, CLongPedalChunkData::KIND_PLAIN, source.Measure(1, 0), 0x1000,
                              source.Measure(1, 1), 0x6000),
              nullptr);
    undotest::TestDocument targetDocument{&target};
    COperationManager targetDirect{&targetDocument, nullptr, &target.counter};
    CPasteAssociationsMap map;
    CPasteOptions options;

    // Inserts at index 1, behind the target's only system, so source systems 0 and 1 become target
    // systems 1 and 2. The target has one staff, so a second one is created to take the lower row
    // and its pedal line.
    source.manager.CopyInto(&target.manager, 1, &targetDirect, &map, options);
    ASSERT_EQ(target.manager.GetSystemCount(), 3);
    ASSERT_EQ(target.manager.GetStaffCount(), 2);
    EXPECT_TRUE(GridHolds(target.manager));
    EXPECT_EQ(target.Staff(1)->GetFlags(), 0x707);
    ASSERT_EQ(target.Staff(1)->GetSpanners().size(), 1u);
    const auto* pLine = TagCast<CLongPedalChunkData>(target.Staff(1)->GetSpanners().front().get());
    ASSERT_NE(pLine, nullptr);
    ASSERT_EQ(pLine->GetSteps().size(), 2u);
    // The copied line must point into the target's own measures: its steps from source systems 0
    // and 1 now stand in systems 1 and 2, with their positions unchanged.
    EXPECT_EQ(pLine->GetSteps()[0]->GetMeasure(), target.Measure(1, 1));
    EXPECT_EQ(pLine->GetSteps()[1]->GetMeasure(), target.Measure(1, 2));
    EXPECT_EQ(pLine->GetSteps()[1]->GetPosition(), 0x6000);
    // The source keeps its line.
    EXPECT_EQ(source.Staff(1)->GetSpanners().size(), 1u);
}

} // namespace
} // namespace tv
