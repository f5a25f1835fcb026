/*
 * Exercises a measure both on its own and inside a grid of staves and systems: parameters,
 * neighbours, coordinates, the chunk list, copy marks, removal and clefs. Many tests build a grid,
 * place chunks by position and id, and then query the measure. Two rules run through the chunk
 * tests: the list is sorted by position with ties in list order, and the measure owns its chunks
 * until they are handed out. The last test needs a whole score with a document, because the clef
 * width depends on a document setting.
 */
#include "Score/Measure.h"

#include "GridTestSupport.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEventChunk.h"
#include "ScoreTestModel.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::Place;
using scoretest::TestChunk;
using scoretest::TestGrid;

// Gives the ids in list order, so one comparison checks both which chunks are present and how they
// are sorted.
std::vector<int> MeasureIds(const CMeasure& measure)
{
    std::vector<int> ids;
    for (const auto& pChunk : measure.GetChunks())
        ids.push_back(pChunk->GetObjectId());
    return ids;
}

// A spanner begin or end marker, or a spanner view.
class SpannerPart : public TestChunk {
public:
    // One flag sets the tag and both overrides, which are always opposite. An end marker is
    // therefore not ignored as content and can be passed over only through IsSpannerEnd, the other
    // kind only through IsIgnoredAsContent.
    SpannerPart(int nId, BOOL bEnd) : TestChunk(nId, MakeTag(bEnd ? "slu[" : "slu~")), m_bEnd(bEnd) {}
    BOOL IsSpannerEnd() const override { return m_bEnd; }
    BOOL IsIgnoredAsContent() const override { return !m_bEnd; }

private:
    BOOL m_bEnd;
};

// A measure outside any grid answers null for system, staff, clef, key signature and end dynamic.
// It also starts out shown, which changes once it is attached to a grid.
TEST(Measure, NewMeasureHasTheDefaults)
{
    const CMeasure measure(42);
    EXPECT_EQ(measure.GetTag(), MakeTag("meas"));
    EXPECT_EQ(measure.GetObjectId(), 42);
    const int defaults[] = {2286, 2286, 609, 0x087FF900, 5, 0x8000, 0};
    for (int nKind = 0; nKind < CMeasure::paramCount; ++nKind)
        EXPECT_EQ(measure.GetParam(nKind), defaults[nKind]) << nKind;
    EXPECT_EQ(measure.GetSpacingUnit(), 609);
    EXPECT_TRUE(measure.IsShown());
    EXPECT_TRUE(measure.IsDisplayed());
    EXPECT_FALSE(measure.IsRepeatLast());
    EXPECT_FALSE(measure.IsMeasureSelected());
    EXPECT_FALSE(measure.IsMeasureMarked());
    EXPECT_EQ(measure.GetLyricLineCount(), 0);
    EXPECT_EQ(measure.GetSystem(), nullptr);
    EXPECT_EQ(measure.GetStaff(), nullptr);
    EXPECT_EQ(measure.GetStartClef(), nullptr);
    EXPECT_EQ(measure.GetKeySignature(), nullptr);
    EXPECT_EQ(measure.GetEndDynamic(), nullptr);
    EXPECT_FALSE(measure.GetImageRegion().IsSet());
    EXPECT_TRUE(measure.GetChunks().empty());
    EXPECT_EQ(measure.GetVisibleLineCount(), 5);
}

// Unknown kinds read as 0 even after a write. The seven real values are checked again afterwards,
// so a write that spilled into a neighbouring entry would be noticed.
TEST(Measure, ParamKindsZeroToSixAreStoredAndOthersIgnored)
{
    CMeasure measure(1);
    for (int nKind = 0; nKind < CMeasure::paramCount; ++nKind)
        measure.SetParamRecorded(nullptr, nKind, 1000 + nKind);
    for (int nKind = 0; nKind < CMeasure::paramCount; ++nKind)
        EXPECT_EQ(measure.GetParam(nKind), 1000 + nKind) << nKind;
    for (int nKind : {-1, 7, 100}) {
        measure.SetParamRecorded(nullptr, nKind, 5);
        EXPECT_EQ(measure.GetParam(nKind), 0) << nKind;
    }
    for (int nKind = 0; nKind < CMeasure::paramCount; ++nKind)
        EXPECT_EQ(measure.GetParam(nKind), 1000 + nKind) << nKind;
    // The spacing unit is fixed.
    EXPECT_EQ(measure.GetSpacingUnit(), 609);
}

// Bit n of the mask hides line n, counted from 0, and only bits below the line count matter. With
// 3 lines, mask 2 hides one and leaves 2, while mask 8 names a fourth line and leaves 3. With 1
// line and mask 3 the result is 0, not -1.
TEST(Measure, VisibleLineCountDropsTheHiddenLinesAmongTheStaffLines)
{
    const struct {
        int nLines;
        int nMask;
        int nVisible;
    } cases[] = {{5, 0, 5}, {3, 2, 2}, {5, 0x1F, 0}, {3, 0x8, 3}, {1, 0x3, 0}, {0, 0xFF, 0}};
    for (const auto& c : cases) {
        CMeasure measure(1);
        measure.SetParamRecorded(nullptr, CMeasure::paramStaffLineCount, c.nLines);
        measure.SetParamRecorded(nullptr, CMeasure::paramHiddenLineMask, c.nMask);
        EXPECT_EQ(measure.GetVisibleLineCount(), c.nVisible) << c.nLines << " " << c.nMask;
    }
}

// The third list stays empty; the other three each start with the single id 0.
TEST(Measure, PrepareReferenceListsMakesFourWithSingleIdsWhereNeeded)
{
    CMeasure measure(1);
    measure.PrepareReferenceLists();
    EXPECT_EQ(measure.GetReferenceLists(), (std::vector<std::vector<int>>{{0}, {0}, {}, {0}}));
}

// Grid ids are 100 + 10 * staff + system, so staff 2 in system 1 has 121. Attaching fills the slot
// in the staff as well as the link to the system, and the index in the staff equals the system
// index.
TEST(Measure, AttachEntersTheGridAndClearsShown)
{
    TestGrid grid(3, 2);
    CMeasure* pMeasure = grid.Measure(2, 1);
    EXPECT_EQ(pMeasure->GetObjectId(), 121);
    EXPECT_EQ(pMeasure->GetSystem(), grid.manager.GetSystem(1));
    EXPECT_EQ(pMeasure->GetStaff(), grid.manager.GetStaff(2));
    EXPECT_EQ(grid.manager.GetStaff(2)->GetMeasure(1), pMeasure);
    EXPECT_FALSE(pMeasure->IsShown());
    EXPECT_EQ(pMeasure->GetIndexInStaff(), 1);
    // The first system gives no clef or key signature.
    EXPECT_EQ(grid.Measure(0, 0)->GetStartClef(), nullptr);
    EXPECT_EQ(grid.Measure(0, 0)->GetKeySignature(), nullptr);
}

// With TRUE the search up or down steps over measures that are not displayed. Once the middle one
// is hidden, the bottom measure finds the top one above it, while the top one finds nothing below
// because both others are hidden. A measure in no grid gives null, and -1 as its index.
TEST(Measure, NeighboursFollowTheGrid)
{
    TestGrid grid(3, 3);
    CMeasure* pMiddle = grid.Measure(1, 1);
    EXPECT_EQ(pMiddle->GetNextInStaff(), grid.Measure(1, 2));
    EXPECT_EQ(pMiddle->GetPreviousInStaff(), grid.Measure(1, 0));
    EXPECT_EQ(grid.Measure(1, 2)->GetNextInStaff(), nullptr);
    EXPECT_EQ(grid.Measure(1, 0)->GetPreviousInStaff(), nullptr);
    EXPECT_EQ(pMiddle->GetMeasureBelow(FALSE), grid.Measure(2, 1));
    EXPECT_EQ(pMiddle->GetMeasureAbove(FALSE), grid.Measure(0, 1));
    EXPECT_EQ(grid.Measure(2, 1)->GetMeasureBelow(FALSE), nullptr);

    grid.Measure(2, 1)->SetDisplayed(FALSE);
    EXPECT_EQ(pMiddle->GetMeasureBelow(TRUE), nullptr);
    EXPECT_EQ(grid.Measure(0, 1)->GetMeasureBelow(TRUE), pMiddle);
    pMiddle->SetDisplayed(FALSE);
    EXPECT_EQ(grid.Measure(0, 1)->GetMeasureBelow(TRUE), nullptr);
    EXPECT_EQ(grid.Measure(2, 1)->GetMeasureAbove(TRUE), grid.Measure(0, 1));

    EXPECT_EQ(pMiddle->GetSystemManager(), &grid.manager);
    EXPECT_EQ(pMiddle->GetScore(), nullptr);
    const CMeasure loose(1);
    EXPECT_EQ(loose.GetNextInStaff(), nullptr);
    EXPECT_EQ(loose.GetMeasureBelow(FALSE), nullptr);
    EXPECT_EQ(loose.GetIndexInStaff(), -1);
}

// The count takes the unbroken run of ossia staves next to the normal staff, whatever their kind.
// Staff 4 therefore counts the two below-ossias over it as 2 and stops at the normal staff 1,
// without reaching staff 0. Asked of an ossia staff itself, the count is -1.
TEST(Measure, OssiaStavesAreCountedAroundANormalStaff)
{
    TestGrid grid(5, 1);
    // ossia above, normal, ossia below, ossia below, normal
    grid.manager.GetStaff(0)->SetKind(CStaff::kindOssiaAbove);
    grid.manager.GetStaff(2)->SetKind(CStaff::kindOssiaBelow);
    grid.manager.GetStaff(3)->SetKind(CStaff::kindOssiaBelow);
    EXPECT_EQ(grid.Measure(1, 0)->CountOssiaAbove(), 1);
    EXPECT_EQ(grid.Measure(1, 0)->CountOssiaBelow(), 2);
    EXPECT_EQ(grid.Measure(4, 0)->CountOssiaAbove(), 2);
    EXPECT_EQ(grid.Measure(4, 0)->CountOssiaBelow(), 0);
    EXPECT_EQ(grid.Measure(2, 0)->CountOssiaBelow(), -1);
    EXPECT_TRUE(grid.Measure(2, 0)->IsOssia());
    EXPECT_FALSE(grid.Measure(1, 0)->IsOssia());
}

// The box is the system width less the left part and the right reserve, 10000 - 1000 - 1000 =
// 8000, while the right edge is that of the system. Both conversions add an eighth and cut off
// fractions, but SpacingUnitToPosition divides by the box and LengthToPosition by the system
// width.
TEST(Measure, CoordinatesComeFromTheSystem)
{
    TestGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    EXPECT_EQ(pMeasure->GetLayoutLeft(), 1000);
    EXPECT_EQ(pMeasure->GetLayoutWidth(), 8000);
    EXPECT_EQ(pMeasure->GetSystemWidth(), 10000);
    EXPECT_EQ(pMeasure->GetLayoutRight(), 10000);
    // 609 * 9 / 8 = 685 (integer), then 685 / 8000 * 32768.
    EXPECT_EQ(pMeasure->SpacingUnitToPosition(), 2805);
    // A justified line widens the box the chunks lie in, its right edge
    // with it; the system's own width stays.
    grid.System(0)->ScaleDisplayWidth(1.5);
    // The display width is 10000 * 1.5 = 15000; the 1000 on each side is not scaled, which leaves
    // 13000.
    EXPECT_EQ(pMeasure->GetLayoutWidth(), 13000);
    EXPECT_EQ(pMeasure->GetLayoutRight(), 15000);
    EXPECT_EQ(pMeasure->GetSystemWidth(), 10000);
    // The factor replaces the earlier one and does not multiply it, so the width is back to normal
    // for the checks below.
    grid.System(0)->ScaleDisplayWidth(1.0);
    pMeasure->SetParamRecorded(nullptr, CMeasure::paramLayoutLength2, 1000);
    // 1125 / 10000 * 32768.
    EXPECT_EQ(pMeasure->LengthToPosition(), 3686);

    const CMeasure loose(1);
    // Without a system the width is 0, and the conversions answer 0 although they would divide by
    // it.
    EXPECT_EQ(loose.GetLayoutWidth(), 0);
    EXPECT_EQ(loose.SpacingUnitToPosition(), 0);
    EXPECT_EQ(loose.LengthToPosition(), 0);

    // The indents place the line on the page; the notes' box is what the
    // layout left free of clefs, keys and courtesy signs.
    grid.System(0)->SetLayoutParamRecorded(nullptr, CSystem::paramLeftIndent, 3000);
    EXPECT_EQ(pMeasure->GetLayoutLeft(), 1000);
    grid.System(0)->SetLayoutLeft(0);
    grid.System(0)->SetRightReserve(0);
    EXPECT_EQ(pMeasure->GetLayoutWidth(), 10000);
}

// Chunk 2 keeps its place in the list when its position changes, so the list is out of order until
// SortChunks runs. Chunk 4 then leads with 0x1000, and 2 comes before 1 because it stood before it
// in the list.
TEST(Measure, ChunksAtOnePositionKeepTheOrderTheyCameIn)
{
    TestGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    Place<TestChunk>(pMeasure, 0x2000, 1);
    Place<TestChunk>(pMeasure, 0x1000, 2);
    Place<TestChunk>(pMeasure, 0x2000, 3);
    Place<TestChunk>(pMeasure, 0x1000, 4);
    Place<TestChunk>(pMeasure, 0x2000, 5);
    EXPECT_EQ(MeasureIds(*pMeasure), (std::vector<int>{2, 4, 1, 3, 5}));
    pMeasure->FindChunkById(2)->SetPosition(0x2000);
    // Re-sorting keeps the list order of equal positions.
    pMeasure->SortChunks();
    EXPECT_EQ(MeasureIds(*pMeasure), (std::vector<int>{4, 2, 1, 3, 5}));
}

TEST(Measure, AddChunkPlacesAChunkOnceFromEitherSide)
{
    TestGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    auto pChunk = std::make_unique<TestChunk>(1);
    pChunk->SetPosition(0x300);
    // Ownership passes to the measure through the raw pointer, so the unique_ptr has to let go
    // first.
    TestChunk* pPlaced = pChunk.release();
    pMeasure->AddChunk(pPlaced);
    EXPECT_EQ(MeasureIds(*pMeasure), std::vector<int>{1});
    EXPECT_EQ(pPlaced->GetMeasure(), pMeasure);
    // A chunk that already names the measure (as linking leaves it) is
    // appended by the measure's side alone.
    TestChunk* pLinked = Place<TestChunk>(pMeasure, 0x100, 2);
    // Takes the chunk out of the list without destroying it. It still names the measure
    // afterwards, which is the state the second AddChunk call starts from.
    pMeasure->RemoveChunk(pLinked, FALSE, nullptr);
    ASSERT_EQ(pLinked->GetMeasure(), pMeasure);
    pMeasure->AddChunk(pLinked);
    EXPECT_EQ(MeasureIds(*pMeasure), (std::vector<int>{2, 1}));
}

// The adopted chunk has position 0 and so sorts before the one at 0x300. ReleaseChunk returns null
// for a chunk that is not in the list, clears the link to the measure and hands over ownership,
// whereas RemoveChunk leaves that link in place.
TEST(Measure, AdoptedChunksNameTheMeasureAndReleasedOnesNameNone)
{
    TestGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    Place<TestChunk>(pMeasure, 0x300, 1);
    CMeasureChunk* pAdopted = pMeasure->AdoptChunk(std::make_unique<TestChunk>(2));
    EXPECT_EQ(MeasureIds(*pMeasure), (std::vector<int>{2, 1}));
    EXPECT_EQ(pAdopted->GetMeasure(), pMeasure);

    const TestChunk stranger(3);
    EXPECT_EQ(pMeasure->ReleaseChunk(&stranger, nullptr), nullptr);
    CScoreObjectList removed;
    const std::unique_ptr<CMeasureChunk> pReleased = pMeasure->ReleaseChunk(pAdopted, &removed);
    EXPECT_EQ(pReleased.get(), pAdopted);
    EXPECT_EQ(pAdopted->GetMeasure(), nullptr);
    EXPECT_EQ(removed, CScoreObjectList{pAdopted});
    EXPECT_EQ(MeasureIds(*pMeasure), std::vector<int>{1});
}

// With FALSE the removed chunk is not destroyed and belongs to the caller, so a unique_ptr takes
// it over here. The removed list only names the object.
TEST(Measure, RemovingAChunkHandsItOutOrDestroysIt)
{
    TestGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    TestChunk* pKept = Place<TestChunk>(pMeasure, 0x100, 1);
    Place<TestChunk>(pMeasure, 0x200, 2);
    CScoreObjectList removed;
    pMeasure->RemoveChunk(pKept, FALSE, &removed);
    EXPECT_EQ(MeasureIds(*pMeasure), std::vector<int>{2});
    EXPECT_EQ(removed, CScoreObjectList{pKept});
    std::unique_ptr<TestChunk> pOwned(pKept);
    DeleteMeasureChunkDirectly(pMeasure->FindChunkById(2));
    EXPECT_TRUE(pMeasure->GetChunks().empty());
}

// Tag 0 matches any chunk. A null starting point means the search runs from the front for the next
// chunk and from the back for the previous one, so the clef searches find the first and the last
// clef.
TEST(Measure, LookupsByIdAndTagWalkInPositionOrder)
{
    TestGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    const LONG text = MakeTag("text");
    const LONG clef = MakeTag("clef");
    TestChunk* pClef = Place<TestChunk>(pMeasure, 0, 1, clef);
    TestChunk* pFirst = Place<TestChunk>(pMeasure, 0x1000, 2, text);
    CVerticalEventChunk* pVert = scoretest::PlaceEvent(pMeasure, 0x2000, 3);
    TestChunk* pLast = Place<TestChunk>(pMeasure, 0x3000, 4, text);
    TestChunk* pLaterClef = Place<TestChunk>(pMeasure, 0x4000, 5, clef);

    EXPECT_EQ(pMeasure->FindChunkById(3), pVert);
    EXPECT_EQ(pMeasure->FindChunkById(9), nullptr);
    EXPECT_EQ(pMeasure->FindChunkByTag(text), pFirst);
    EXPECT_EQ(pMeasure->FindChunkByTag(0), pClef);
    EXPECT_EQ(pMeasure->FindLastChunkByTag(text), pLast);
    EXPECT_EQ(pMeasure->FindLastChunkByTag(0), pLaterClef);
    EXPECT_EQ(pMeasure->FindNextChunkByTag(pFirst, text), pLast);
    EXPECT_EQ(pMeasure->FindNextChunkByTag(pLast, text), nullptr);
    EXPECT_EQ(pMeasure->FindNextChunkByTag(nullptr, clef), pClef);
    EXPECT_EQ(pMeasure->FindPreviousChunkByTag(pLast, text), pFirst);
    EXPECT_EQ(pMeasure->FindPreviousChunkByTag(nullptr, clef), pLaterClef);
    EXPECT_EQ(pMeasure->FindNonClefChunkByTag(0), pFirst);
    EXPECT_EQ(pMeasure->FindSelectedChunkByTag(text), nullptr);
    pLast->Select();
    EXPECT_EQ(pMeasure->FindSelectedChunkByTag(text), pLast);
    EXPECT_EQ(pMeasure->CountVerticalEvents(), 1);
    EXPECT_TRUE(pMeasure->HasChunkWithTag(clef));
    EXPECT_FALSE(pMeasure->HasChunkWithTag(MakeTag("dyns")));

    // A chunk that is not in the list finds nothing after or before it.
    const TestChunk stranger(6, text);
    EXPECT_EQ(pMeasure->FindNextChunkByTag(&stranger, 0), nullptr);
    EXPECT_EQ(pMeasure->FindPreviousChunkByTag(&stranger, 0), nullptr);
}

// Four chunks are passed over, each for a different reason: two by their tags and the two spanner
// parts by their overrides. The text chunk is the first that counts as content.
TEST(Measure, EmptinessPassesOverClefsMetaEventsAndSpannerParts)
{
    TestGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    EXPECT_TRUE(pMeasure->IsEmpty());
    Place<TestChunk>(pMeasure, 0, 1, MakeTag("clef"));
    Place<TestChunk>(pMeasure, 0x100, 2, MakeTag("meta"));
    Place<SpannerPart>(pMeasure, 0x200, 3, TRUE);
    Place<SpannerPart>(pMeasure, 0x300, 4, FALSE);
    EXPECT_TRUE(pMeasure->IsEmpty());
    Place<TestChunk>(pMeasure, 0x400, 5, MakeTag("text"));
    EXPECT_FALSE(pMeasure->IsEmpty());
}

// An empty measure leaves the list untouched, and chunks are appended in position order.
TEST(Measure, CollectIntoAddsTheChunksButNeverTheMeasure)
{
    TestGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    CScoreObjectList objects;
    pMeasure->CollectInto(objects);
    EXPECT_TRUE(objects.empty());
    TestChunk* pFirst = Place<TestChunk>(pMeasure, 0x100, 1);
    TestChunk* pSecond = Place<TestChunk>(pMeasure, 0x200, 2);
    pMeasure->CollectInto(objects);
    EXPECT_EQ(objects, (CScoreObjectList{pFirst, pSecond}));
}

// Marking or selecting the whole measure leaves meta events unmarked, yet one that is selected
// itself does get marked. MarkFromSelection returns whether anything was marked, so it is false
// while nothing is selected.
TEST(Measure, CopyMarksSpareMetaEvents)
{
    TestGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    TestChunk* pText = Place<TestChunk>(pMeasure, 0x100, 1, MakeTag("text"));
    TestChunk* pMeta = Place<TestChunk>(pMeasure, 0x200, 2, MakeTag("meta"));
    pMeasure->SetCopyMark(TRUE);
    EXPECT_TRUE(pMeasure->IsCopyMarked());
    EXPECT_TRUE(pText->IsCopyMarked());
    EXPECT_FALSE(pMeta->IsCopyMarked());

    // Not selected: each chunk from its own selection.
    pMeasure->SetCopyMark(FALSE);
    EXPECT_FALSE(pMeasure->MarkFromSelection());
    pMeta->Select();
    EXPECT_TRUE(pMeasure->MarkFromSelection());
    EXPECT_TRUE(pMeta->IsCopyMarked());
    EXPECT_FALSE(pText->IsCopyMarked());

    // A selected measure marks every chunk but the meta events.
    pMeasure->SetCopyMark(FALSE);
    // With its own selection gone, the meta event could be marked only through the measure, which
    // must not happen.
    pMeta->Deselect();
    pMeasure->SelectMeasure();
    EXPECT_TRUE(pMeasure->MarkFromSelection());
    EXPECT_TRUE(pText->IsCopyMarked());
    EXPECT_FALSE(pMeta->IsCopyMarked());
}

// A measure sits in two tables, at index staff in its system and at index system in its staff, and
// both entries must become null. The removed list names the measure alone, not its chunk. Delete
// without a recorder empties the same two slots.
TEST(Measure, RemoveEmptiesBothSlotsAndNamesTheMeasureAsRemoved)
{
    TestGrid grid(2, 2);
    CMeasure* pMeasure = grid.Measure(1, 0);
    Place<TestChunk>(pMeasure, 0x100, 1);
    CScoreObjectList removed;
    pMeasure->Remove(&removed);
    EXPECT_EQ(removed, CScoreObjectList{pMeasure});
    EXPECT_EQ(grid.manager.GetSystem(0)->GetMeasure(1), nullptr);
    EXPECT_EQ(grid.manager.GetStaff(1)->GetMeasure(0), nullptr);

    grid.Measure(0, 1)->Delete(nullptr);
    EXPECT_EQ(grid.manager.GetSystem(1)->GetMeasure(0), nullptr);
    EXPECT_EQ(grid.manager.GetStaff(0)->GetMeasure(1), nullptr);
}

// The clef at x: every clef from the start clef on up to and including the
// first chunk beyond x, which may itself be a clef.
TEST(Measure, ClefAtAPositionAndAtTheStart)
{
    TestGrid grid;
    CMeasure* pMeasure = grid.Measure(0, 0);
    CClefChunk* pStart = InsertClefDirectly(pMeasure, 0, 1);
    CClefChunk* pMiddle = InsertClefDirectly(pMeasure, 0x4000, 2);
    pMiddle->SetKind(CClefChunk::kindBass);
    Place<TestChunk>(pMeasure, 0x2000, 3);
    EXPECT_EQ(pMeasure->FindClefAtStart(), pStart);
    // The first chunk beyond 0x1000 is the plain one at 0x2000, which ends the search with the
    // start clef. From 0x3000 the first chunk beyond is the clef at 0x4000 itself, so that one is
    // returned although it lies to the right.
    EXPECT_EQ(pMeasure->GetClefAt(0x1000), pStart);
    EXPECT_EQ(pMeasure->GetClefAt(0x3000), pMiddle);
    EXPECT_EQ(pMeasure->GetClefAt(0x5000), pMiddle);
    // Looks only at clefs in the measure itself; the one in the measure before does not count.
    EXPECT_EQ(grid.Measure(0, 1)->FindClefAtStart(), nullptr);
}

// The pitch is that of the open string plus the fret: string 5 at fret 2 gives 76 + 2 = 78. String
// 6 does not exist on six lines and adds nothing, which leaves the fret 2. With the tablature
// clef, string 0 is set to 45, so fret 1 gives 46.
TEST(Measure, StringPitchesLyricLinesAndStaffKinds)
{
    TestGrid grid;
    CMeasure* pMeasure = grid.Measure(0, 0);
    // Without a tablature clef: the defaults, an octave lower on five lines.
    EXPECT_EQ(pMeasure->GetStringPitch(0, 0), 40);
    pMeasure->SetParamRecorded(nullptr, CMeasure::paramStaffLineCount, 6);
    EXPECT_EQ(pMeasure->GetStringPitch(5, 2), 78);
    EXPECT_EQ(pMeasure->GetStringPitch(6, 2), 2);
    CClefChunk* pTab = InsertClefDirectly(grid.Measure(0, 0), 0, 1);
    pTab->SetKind(CClefChunk::kindTablature);
    pTab->SetStringPitch(nullptr, 0, 45);
    // Carries the clef on along the staff, so the next measure counts as tablature without a clef
    // of its own. The other staff is not affected.
    grid.Staff(0)->ChainClefs();
    EXPECT_EQ(pMeasure->GetStringPitch(0, 1), 46);
    EXPECT_TRUE(grid.Measure(0, 1)->IsTablature());
    EXPECT_FALSE(grid.Measure(0, 1)->IsPercussion());
    EXPECT_FALSE(grid.Measure(1, 0)->IsTablature());

    CVerticalEventChunk* pEvent = scoretest::PlaceEvent(pMeasure, 0x1000, 5, {4});
    pEvent->StoreLyric(tagLyric("la", ' ', 1), 1);
    EXPECT_TRUE(pMeasure->IsLyricLineEmpty(0));
    EXPECT_FALSE(pMeasure->IsLyricLineEmpty(1));
    EXPECT_EQ(pMeasure->GetSystemBarline(TRUE), grid.System(0)->GetLeftBarline());
}

// A document whose clef setting (8254) shows clefs only where written.
class CClefSettingDocument : public CScoreDocument {
public:
    // The visible set has to exist before an item can be added, and the item gets its value before
    // ownership moves into the set.
    explicit CClefSettingDocument(int nClefs)
    {
        m_properties.CreateVisibleSet(false);
        auto pItem = std::make_unique<CPropertyItem_int>(8254);
        pItem->Init(nClefs, false);
        m_properties.GetVisibleSet()->AddItem(std::move(pItem));
    }
    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter;
};

// The document and the score are declared in this order so that the score, which points to the
// document, is destroyed first.
TEST(Measure, StartClefWidthFollowsTheDocumentsClefSetting)
{
    for (const int nClefs : {0, 1}) {
        SCOPED_TRACE(nClefs);
        CClefSettingDocument document(nClefs);
        CScore score;
        score.SetDocument(&document);
        auto pPart = std::make_unique<CPart>(1);
        pPart->InitEmpty(&score, &score.GetObjectIdCounter());
        scoretest::BuildGrid(*pPart->GetSystemManager(), 1, 2);
        // The reference stays valid after AddPart, because moving the unique_ptr does not move the
        // part it points to.
        CSystemManager& manager = *pPart->GetSystemManager();
        score.AddPart(std::move(pPart));
        CMeasure* pFirst = manager.GetSystem(0)->GetMeasure(0);
        CMeasure* pSecond = manager.GetSystem(1)->GetMeasure(0);
        EXPECT_EQ(pFirst->GetStartClefWidth(100), 0);
        InsertClefDirectly(pFirst, 0, 900);
        // Passes the new clef on to the second measure as its start clef; without it the second
        // width would have no clef to measure.
        manager.ChainClefsAndKeys();
        EXPECT_EQ(pFirst->GetStartClefWidth(100), 350);
        // The second measure's start clef is the first measure's.
        EXPECT_EQ(pSecond->GetStartClefWidth(100), nClefs == 1 ? 0 : 350);
    }
}

} // namespace
} // namespace tv
