/*
 * Exercises systems as the columns of a staff grid: their neighbours and barlines, their measure
 * slots, and the signatures that govern them. BuildGrid supplies the staves and systems, and a
 * slot in a system corresponds to the staff of the same index. The time signature cases show that
 * a signature spans systems and that changing it has effects on the measures. Objects that a
 * system or signature takes over are created with new and not deleted by the tests.
 */
#include "Score/System.h"

#include "GridTestSupport.h"
#include "Score/BarlineChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "ScoreTestModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tv {
namespace {

using scoretest::BuildGrid;
using scoretest::GridHolds;
using scoretest::PlaceEvent;
using scoretest::TestGrid;
using scoretest::TestTimeSignature;

TEST(System, NewSystemDefaults)
{
    // A system can exist without a manager. The measure slots are there from the start, but it has
    // no barlines and its bar number is 0.
    const CSystem system(5, 3, nullptr, 2);
    EXPECT_EQ(system.GetTag(), MakeTag("syst"));
    EXPECT_EQ(system.GetMeasureCount(), 3);
    EXPECT_EQ(system.GetWidth(), 10668);
    EXPECT_EQ(system.GetStartTempo(), 120);
    EXPECT_EQ(system.GetMultiRest(), 0);
    EXPECT_EQ(system.GetLayoutParam(CSystem::paramLockToTimeSignature), 1);
    EXPECT_EQ(system.GetLayoutParam(CSystem::paramVerticalGap), 0);
    // An unknown parameter number reads as 0 instead of reaching outside the stored values.
    EXPECT_EQ(system.GetLayoutParam(99), 0);
    EXPECT_EQ(system.GetLeftBarline(), nullptr);
    EXPECT_EQ(system.GetBarNumber(), 0);
}

TEST(System, WidthsAndLayoutParametersAreClamped)
{
    CSystem system(5, 0, nullptr, 0);
    // Zero and negative widths both become 1, so a width is never empty, and the display width
    // follows.
    for (const int nWidth : {0, -5}) {
        system.SetWidthRecorded(nullptr, nWidth);
        EXPECT_EQ(system.GetWidth(), 1);
        EXPECT_EQ(system.GetDisplayWidth(), 1);
    }
    system.SetWidthRecorded(nullptr, 800);
    // 800 scaled by 1.5 gives 1200.
    system.ScaleDisplayWidth(1.5);
    EXPECT_EQ(system.GetDisplayWidth(), 1200);
    // The lock is a flag, so 7 is stored as 1.
    system.SetLayoutParamRecorded(nullptr, CSystem::paramLockToTimeSignature, 7);
    EXPECT_EQ(system.GetLayoutParam(CSystem::paramLockToTimeSignature), 1);
    system.SetWidthRecorded(nullptr, 900);
    EXPECT_EQ(system.GetWidth(), 900);
}

TEST(System, NeighboursFollowTheBarlinesAndKeptSystemsAddUp)
{
    TestGrid grid{0, 0};
    BuildGrid(grid.manager, 2, 3);
    CSystem* pFirst = grid.manager.GetSystem(0);
    EXPECT_TRUE(pFirst->IsFirstSystem());
    EXPECT_EQ(pFirst->GetNext(), grid.manager.GetSystem(1));
    EXPECT_EQ(grid.manager.GetSystem(1)->GetPrevious(), pFirst);
    EXPECT_EQ(pFirst->GetPrevious(), nullptr);
    EXPECT_EQ(grid.manager.GetSystem(2)->GetNext(), nullptr);

    // Systems from BuildGrid are 1000 wide. The layout set on a right barline keeps the next
    // system with its own, so two such barlines in a row chain three systems: 1000 + 1000 + 1000.
    EXPECT_EQ(pFirst->GetWidthWithKeptSystems(), 1000);
    pFirst->GetRightBarline()->SetParam(nullptr, CBarlineChunk::paramPageLayout, CBarlineChunk::pageLayoutKeepSystem);
    grid.manager.GetSystem(1)->GetRightBarline()->SetParam(nullptr, CBarlineChunk::paramPageLayout,
                                                           CBarlineChunk::pageLayoutKeepSystem);
    EXPECT_EQ(pFirst->GetWidthWithKeptSystems(), 3000);
    EXPECT_TRUE(grid.manager.GetSystem(1)->IsKeptWithPrevious());
    // Keeping systems together is a page layout choice too, but not one that forces a break.
    EXPECT_FALSE(grid.manager.GetSystem(1)->StartsWithForcedBreak());
}

// A barline has one system on each side: a second system taking it on the
// same side makes the first let go, so nothing keeps it after it is gone.
TEST(System, ABarlineTakenTwiceOnOneSideLeavesTheFormerHolder)
{
    auto pFormer = std::make_unique<CSystem>(1, 0, nullptr, 0);
    auto pLatter = std::make_unique<CSystem>(2, 0, nullptr, 1);
    auto* pBarline = new CBarlineChunk(9);
    pFormer->SetBarline(TRUE, pBarline, nullptr);
    pLatter->SetBarline(TRUE, pBarline, nullptr);
    EXPECT_EQ(pFormer->GetLeftBarline(), nullptr);
    EXPECT_EQ(pLatter->GetLeftBarline(), pBarline);
    // Its last holder deletes it; the former holder no longer points at it.
    pLatter.reset();
    EXPECT_EQ(pFormer->GetLeftBarline(), nullptr);
}

TEST(System, ShownAndRegularMeasures)
{
    TestGrid grid{0, 0};
    grid.manager.CreateStaff(0, CStaff::kindOssiaAbove, 0);
    grid.manager.CreateStaff(0, CStaff::kindNormal, 1);
    grid.manager.CreateStaff(0, CStaff::kindNormal, 2);
    // The three staves exist already, so no more are asked for; the new system gets a measure for
    // each of them.
    BuildGrid(grid.manager, 0, 1);
    CSystem* pSystem = grid.manager.GetSystem(0);
    // Regular measures are counted without the ossia at slot 0, so regular index 0 is slot 1. Past
    // the last regular one the answer is null.
    EXPECT_EQ(pSystem->GetRegularMeasure(0), pSystem->GetMeasure(1));
    EXPECT_EQ(pSystem->GetRegularMeasure(1), pSystem->GetMeasure(2));
    EXPECT_EQ(pSystem->GetRegularMeasure(2), nullptr);
    // The shown range, unlike the regular count, includes the ossia.
    EXPECT_EQ(pSystem->GetFirstShownMeasure(), pSystem->GetMeasure(0));
    EXPECT_EQ(pSystem->GetLastShownMeasure(), pSystem->GetMeasure(2));
    EXPECT_FALSE(pSystem->HasSelectedMeasure());
    pSystem->GetMeasure(1)->SelectMeasure();
    EXPECT_TRUE(pSystem->HasSelectedMeasure());
}

TEST(System, RealignedSlotsFollowTheStavesAndEmptySlotsFillUp)
{
    TestGrid grid{0, 0};
    BuildGrid(grid.manager, 2, 2);
    // Inserting a staff between the two moves the lower measures down a slot and leaves slot 1
    // empty until it is filled.
    grid.manager.CreateStaff(0, CStaff::kindNormal, 1);
    CSystem* pSystem = grid.manager.GetSystem(1);
    EXPECT_EQ(pSystem->GetMeasure(1), nullptr);
    // Taken before the call, because filling the gap draws a new id from the counter. Slot 1 must
    // get the very next one.
    const int nNext = grid.counter.GetValue() + 1;
    EXPECT_EQ(pSystem->EnsureMeasures(), 3);
    EXPECT_EQ(pSystem->GetMeasure(1)->GetObjectId(), nNext);
    // Only system 1 has been filled so far. The other system needs its measure as well before the
    // whole grid holds together.
    grid.manager.CreateMissingMeasures(1, nullptr);
    EXPECT_TRUE(GridHolds(grid.manager));
}

TEST(System, SinglePartUsesTheIdsItIsGiven)
{
    CObjectIdCounter counter;
    CPart part(1);
    part.InitEmpty(nullptr, &counter);
    CSystemManager& manager = *part.GetSystemManager();
    // The ids are, in order, those of the staff, the system, the measure, the left barline and the
    // right barline.
    manager.InitSingle(&part, 11, 21, 31, 41, 42);
    ASSERT_TRUE(GridHolds(manager));
    const CSystem* pSystem = manager.GetSystem(0);
    EXPECT_EQ(pSystem->GetObjectId(), 21);
    EXPECT_EQ(pSystem->GetWidth(), CSystem::DEFAULT_WIDTH);
    EXPECT_EQ(pSystem->GetMeasure(0)->GetObjectId(), 31);
    EXPECT_EQ(pSystem->GetLeftBarline()->GetObjectId(), 41);
    EXPECT_EQ(pSystem->GetRightBarline()->GetObjectId(), 42);
    EXPECT_EQ(manager.GetStaff(0)->GetObjectId(), 11);
    // With the ids given by the caller, nothing may be drawn from the counter.
    EXPECT_EQ(counter.GetValue(), 0);

    CScoreObjectList objects;
    manager.CollectInto(objects);
    std::vector<int> ids;
    for (const CScoreObject* pObject : objects)
        ids.push_back(pObject->GetObjectId());
    // The system comes first with its right barline after it, then the staff and the left barline.
    // Measure 31 is not in the list, so a caller cannot expect measures there.
    EXPECT_EQ(ids, (std::vector<int>{21, 42, 11, 41}));
}

TEST(System, MeasureQueriesLookAtEveryMeasure)
{
    TestGrid grid(3, 1);
    CSystem* pSystem = grid.System(0);
    EXPECT_FALSE(pSystem->HasRepeatLastMeasure());
    grid.Measure(2, 0)->SetRepeatLastRecorded(nullptr, TRUE);
    EXPECT_TRUE(pSystem->HasRepeatLastMeasure());

    grid.Measure(1, 0)->SetRhythmError(TRUE);
    const struct {
        int n;
        BOOL bExpected;
    } above[] = {{-1, FALSE}, {0, FALSE}, {1, FALSE}, {2, TRUE}, {9, TRUE}};
    // The error is on measure 1 and the limit is exclusive: 1 looks at measure 0 alone, while 2
    // includes the faulty one. A limit beyond the last measure is allowed.
    for (const auto& c : above)
        EXPECT_EQ(pSystem->HasRhythmErrorAbove(c.n), c.bExpected) << c.n;
    pSystem->MarkAllRhythmErrors();
    for (int s = 0; s < 3; ++s)
        EXPECT_TRUE(grid.Measure(s, 0)->HasRhythmError()) << s;

    // Shown measures are OR-ed into what the array holds.
    for (int s = 0; s < 3; ++s)
        grid.Measure(s, 0)->SetShown(nullptr, s != 1);
    // Measures 0 and 2 are shown, which sets bits 0 and 2, or 0x5. Together with the 0x10 already
    // there this makes 0x15. An empty array grows to the word it needs.
    std::vector<DWORD> mask{0x10};
    pSystem->GetShownMask(mask);
    EXPECT_EQ(mask, (std::vector<DWORD>{0x15}));
    std::vector<DWORD> empty;
    pSystem->GetShownMask(empty);
    EXPECT_EQ(empty, (std::vector<DWORD>{0x5}));

    // Only measures with a region move to another page image.
    grid.Measure(0, 0)->SetImageRegionRecorded(nullptr, tagImageRegion(2, RECT{1, 2, 3, 4}));
    grid.manager.ShiftImagePages(3);
    EXPECT_EQ(grid.Measure(0, 0)->GetImageRegion().page, 5);
    EXPECT_EQ(grid.Measure(0, 0)->GetImageRegion().rect.right, 3);
    EXPECT_FALSE(grid.Measure(1, 0)->GetImageRegion().IsSet());
}

TEST(System, RestatingKeysTouchesOnlyKeysStartingInTheSystem)
{
    TestGrid grid{2, 3};
    // The first key starts in system 0 and still governs staff 0 in system 1; the second starts in
    // system 1 itself. Only the latter may be touched when system 1 is restated.
    CKeySignatureChunk* pCarried = InsertKeySignatureDirectly(grid.Measure(0, 0), 1);
    CKeySignatureChunk* pStarting = InsertKeySignatureDirectly(grid.Measure(1, 1), 2);
    pCarried->Set(3, 1, FALSE);
    pStarting->Set(2, 0, FALSE);
    CSystem* pSystem = grid.System(1);
    EXPECT_EQ(pSystem->GetStaffOfMeasure(1), grid.Staff(1));
    EXPECT_EQ(pSystem->GetStaffOfMeasure(7), nullptr);

    pSystem->RestateKeySignatures(nullptr);
    // Restating makes the key a courtesy one but leaves its count and kind alone.
    EXPECT_TRUE(pStarting->IsCourtesy());
    EXPECT_EQ(pStarting->GetCount(), 2);
    EXPECT_EQ(pStarting->GetKind(), 0);
    // Governs the system's first staff but starts before it.
    EXPECT_EQ(grid.Measure(0, 1)->GetKeySignature(), pCarried);
    EXPECT_FALSE(pCarried->IsCourtesy());
    EXPECT_EQ(pCarried->GetCount(), 3);
}

TEST(System, AllMeasuresEmptyNeedsNoContentAndNoTimeSignatureStartingHere)
{
    TestGrid grid(2, 2);
    CSystem* pSystem = grid.System(1);
    EXPECT_TRUE(pSystem->AreAllMeasuresEmpty());
    TestTimeSignature* pTimeSignature = new TestTimeSignature(90, 3, 4);
    pTimeSignature->AttachSystem(pSystem, TRUE);
    EXPECT_FALSE(pSystem->AreAllMeasuresEmpty());
    // Attached to the earlier system, the same signature now starts there. System 1 may still be
    // governed by it but counts as empty again.
    pTimeSignature->AttachSystem(grid.System(0), TRUE);
    EXPECT_TRUE(pSystem->AreAllMeasuresEmpty());
    // A single event on one staff is enough to make the system count as not empty.
    PlaceEvent(grid.Measure(1, 1), 0x100, 7, {scoretest::QUARTER});
    EXPECT_FALSE(pSystem->AreAllMeasuresEmpty());
}

TEST(System, AttachingATimeSignatureChecksTheRhythmAgain)
{
    TestGrid grid(1, 1);
    CSystem* pSystem = grid.System(0);
    PlaceEvent(grid.Measure(0, 0), 0x100, 7, {scoretest::WHOLE});
    EXPECT_FALSE(grid.Measure(0, 0)->HasRhythmError());
    // With a single staff the system's duration is where that measure's content ends.
    EXPECT_EQ(pSystem->GetDuration(), grid.Measure(0, 0)->GetContentEnd());
    EXPECT_GT(pSystem->GetDuration(), 0u);

    bool bDestroyed = false;
    // Reports its own destruction through the flag, since the object cannot be asked once it is
    // gone.
    struct Probe : TestTimeSignature {
        Probe(int nId, int n, int d, bool* pFlag) : TestTimeSignature(nId, n, d), pDestroyed(pFlag) {}
        ~Probe() override { *pDestroyed = true; }
        bool* pDestroyed;
    };
    auto* pWaltz = new Probe(90, 3, 4, &bDestroyed);
    // A whole note lasts four quarters and overfills 3/4, so attaching the signature must bring up
    // the error without any change to the measure. Under 4/4 below it fits again.
    pWaltz->AttachSystem(pSystem, TRUE);
    EXPECT_TRUE(grid.Measure(0, 0)->HasRhythmError());
    // A new signature takes the place of the old one, which governed only
    // this system and goes.
    auto* pCommon = new TestTimeSignature(91, 4, 4);
    // The old signature is destroyed inside this call, so pWaltz must not be used afterwards.
    pSystem->AttachTimeSignaturePointer(pCommon);
    EXPECT_TRUE(bDestroyed);
    EXPECT_EQ(pSystem->GetTimeSignature(), pCommon);
    EXPECT_FALSE(grid.Measure(0, 0)->HasRhythmError());
}

TEST(System, LockToTheTimeSignatureGivesWayToTheDocumentsPlaybackChoice)
{
    const struct {
        int nPlayback;   // -1: no document
        int nLock;
        BOOL bLocked;
    } cases[] = {{-1, 1, TRUE}, {-1, 0, FALSE}, {0, 1, TRUE}, {1, 1, FALSE}, {1, 0, FALSE}};
    // Without a document, or with a playback value of 0, the system's own lock decides. A value of
    // 1 unlocks the system even when its lock is set.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nPlayback << " " << c.nLock);
        TestGrid grid(1, 1);
        scoretest::FirstBarDocument document(1);
        CScore score;
        if (c.nPlayback >= 0) {
            auto pItem = std::make_unique<CPropertyItem_int>(PROPERTY_TIME_SIGNATURE_PLAYBACK);
            pItem->Init(c.nPlayback, false);
            document.GetDocumentProperties().GetVisibleSet()->AddItem(std::move(pItem));
            score.SetDocument(&document);
            grid.part.SetScore(&score);
        }
        grid.System(0)->SetLayoutParamRecorded(nullptr, CSystem::paramLockToTimeSignature, c.nLock);
        EXPECT_EQ(grid.System(0)->IsLockedToTimeSignature(), c.bLocked);
        // The score and the document are declared after the grid and are destroyed first, so the
        // part has to let go of the score before the round ends.
        grid.part.SetScore(nullptr);
    }
}

} // namespace
} // namespace tv
