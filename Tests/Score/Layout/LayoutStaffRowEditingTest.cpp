// The editing commands of a staff row: deleting its staff from a line,
// measures copied from another row, duration parameters of the selection,
// and the rubber band's measures and items.

#include "Score/Layout/LayoutStaffRow.h"

#include "LayoutEditingTest.h"
#include "RecordingLayoutSelection.h"
#include "RecordingPaintContext.h"
#include "Resources/ResourceIds.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPools.h"
#include "LayoutTestChunks.h"
#include "Score/TempoMarkChunk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using layouttest::ItemChunk;
using scoretest::Place;
using scoretest::PlaceEvent;
using scoretest::QUARTER;

using RowEditingTest = layouttest::LayoutEditingTest;

// An ossia above and an ossia below staff 1, regular staff 3 under them;
// the line shows systems 0 and 1.
class StaffDeletionTest : public RowEditingTest {
protected:
    // The base fixture is given four staves and three systems; a measure is then addressed by
    // staff first and system second.
    StaffDeletionTest() : RowEditingTest(4, 3)
    {
        grid.Staff(0)->SetKind(CStaff::kindOssiaAbove);
        grid.Staff(2)->SetKind(CStaff::kindOssiaBelow);
    }
};

// Cells gives one group of characters per staff and one character per system: x where something
// was placed, o where nothing was, and a dash where the line lost the staff. Here xoo|xxx|oxo|ooo
// becomes --o|--x|--o|xoo. The x gained in the last group is the tempo mark, and the columns of
// system 2 stay as they were because the line ends before it.
TEST_F(StaffDeletionTest, DeletingAStaffsRowEmptiesItsMeasuresAndItsOssiasAndHandsOnWhatOthersNeed)
{
    CMeasure* pFirst = grid.Measure(1, 0);
    auto* pTempo = Place<CTempoMarkChunk>(pFirst, 0x1000, 600);
    CClefChunk::Insert(nullptr, pFirst, 0, 601)->ChangeType(nullptr, CClefChunk::kindBass);
    CKeySignatureChunk::Insert(nullptr, 602, pFirst)->Change(nullptr, 2, CKeySignatureChunk::KIND_SHARPS, FALSE);
    ASSERT_TRUE(pFirst->StartsKeySignature());
    ASSERT_NE(pFirst->FindClefAtStart(), nullptr);
    PlaceEvent(grid.Measure(1, 1), 0x1000, 610, {QUARTER});
    PlaceEvent(grid.Measure(0, 0), 0x1000, 611, {QUARTER});
    PlaceEvent(grid.Measure(2, 1), 0x1000, 612, {QUARTER});
    // System 2 lies outside the line, so this event must survive. It also means that the measure
    // which receives the key and the clef already shows an x, so Cells alone cannot prove their
    // arrival.
    PlaceEvent(grid.Measure(1, 2), 0x1000, 613, {QUARTER});
    CLayoutLine& line = Line(0, 2);
    const std::string strBefore = Cells();
    ASSERT_EQ(strBefore, "xoo|xxx|oxo|ooo");

    // Only the row of staff 1 is asked to go, yet the ossias on staves 0 and 2 lose their events
    // with it. All of it must be recorded as a single step, which is why the undo count is
    // compared with one.
    line.FindRowOfStaff(grid.Staff(1))->DeleteStaff(&recorder);
    ASSERT_EQ(history.GetUndoCount(), 1u);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_DELETE_STAFF);
    // The tempo mark went to the regular staff below; the key and the
    // clef to the staff's first measure after the line.
    EXPECT_EQ(pTempo->GetMeasure(), grid.Measure(3, 0));
    EXPECT_EQ(Cells(), "--o|--x|--o|xoo");
    const CMeasure* pAfter = grid.Measure(1, 2);
    EXPECT_TRUE(pAfter->StartsKeySignature());
    ASSERT_NE(pAfter->FindClefAtStart(), nullptr);
    EXPECT_EQ(pAfter->FindClefAtStart()->GetKind(), CClefChunk::kindBass);

    // A single undo has to reverse the emptied measures and the moved chunks together. The key is
    // looked for in both places, since a copy left behind in system 2 would not show in Cells.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Cells(), strBefore);
    EXPECT_TRUE(grid.Measure(1, 0)->StartsKeySignature());
    EXPECT_FALSE(grid.Measure(1, 2)->StartsKeySignature());
}

// Staff 3 has no regular staff below it, so its text has to move up. The staff directly above is
// the ossia on staff 2, which is passed over in favour of staff 1.
TEST_F(StaffDeletionTest, TheLastRowHandsItsTextsToTheRegularRowAbove)
{
    ItemChunk* pText = Place<ItemChunk>(grid.Measure(3, 1), 0x1000, 600);
    CLayoutLine& line = Line(0, 2);
    line.FindRowOfStaff(grid.Staff(3))->DeleteStaff(nullptr);
    EXPECT_EQ(pText->GetMeasure(), grid.Measure(1, 1));
    // Without a recorder nothing is recorded.
    EXPECT_EQ(history.GetUndoCount(), 0u);
    EXPECT_EQ(Cells(), "ooo|oxo|ooo|--o");
}

class RowMeasuresTest : public RowEditingTest {
protected:
    RowMeasuresTest() : RowEditingTest(2, 3) {}
};

TEST_F(RowMeasuresTest, MeasuresTakeTheOtherRowsParametersColumnByColumn)
{
    // Six different values are used so that a swapped length or a swapped column would show up in
    // the checks.
    grid.Measure(0, 0)->SetLayoutLengths(nullptr, 100, 200, 300);
    grid.Measure(0, 1)->SetLayoutLengths(nullptr, 400, 500, 600);
    CLayoutLine& line = Line(0, 2);
    CLayoutStaffRow* pSource = line.GetRows()[0].get();
    CLayoutStaffRow* pTarget = line.GetRows()[1].get();
    // The copy runs inside one operation, so the undo below takes back both columns at once and
    // measure 0 returns to the 2286 it had before.
    recorder.BeginOperation(44100);
    pTarget->CopyMeasuresFrom(&recorder, pSource->GetMeasures());
    recorder.EndOperation();
    EXPECT_EQ(grid.Measure(1, 0)->GetParam(CMeasure::paramLayoutLength0), 100);
    EXPECT_EQ(grid.Measure(1, 0)->GetParam(CMeasure::paramLayoutLength2), 300);
    EXPECT_EQ(grid.Measure(1, 1)->GetParam(CMeasure::paramLayoutLength1), 500);
    // Outside the line nothing changes.
    EXPECT_EQ(grid.Measure(1, 2)->GetParam(CMeasure::paramLayoutLength0), 2286);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(grid.Measure(1, 0)->GetParam(CMeasure::paramLayoutLength0), 2286);

    // A shorter list reaches only as many columns.
    pTarget->CopyMeasuresFrom(nullptr, {grid.Measure(0, 1)});
    // Columns are matched by their place in the list and not by system: the measure of system 1
    // stands first in the list, so its 400 lands in system 0.
    EXPECT_EQ(grid.Measure(1, 0)->GetParam(CMeasure::paramLayoutLength0), 400);
    EXPECT_EQ(grid.Measure(1, 1)->GetParam(CMeasure::paramLayoutLength0), 2286);
}

TEST_F(RowMeasuresTest, SelectedDurationsTakeTheParameter)
{
    // Two voices in one event show that the parameter follows the selected duration and does not
    // spread to the whole event.
    CVerticalEventChunk* pChosen = PlaceEvent(grid.Measure(0, 1), 0x1000, 600, {QUARTER, QUARTER});
    CVerticalEventChunk* pOther = PlaceEvent(grid.Measure(0, 0), 0x1000, 601, {QUARTER});
    CVerticalEventChunk* pBeyond = PlaceEvent(grid.Measure(0, 2), 0x1000, 602, {QUARTER});
    pChosen->GetVoiceChunk(1)->Select();
    // This voice is selected but stands in system 2, beyond the line's two systems, so the command
    // must pass it over.
    pBeyond->GetVoiceChunk(0)->Select();
    CLayoutLine& line = Line(0, 2);
    line.GetRows()[0]->ApplyToSelectedDurations(nullptr, CDurationChunk::paramFermata, 1);
    EXPECT_EQ(pChosen->GetVoiceChunk(1)->GetParam(CDurationChunk::paramFermata), 1);
    EXPECT_EQ(pChosen->GetVoiceChunk(0)->GetParam(CDurationChunk::paramFermata), 0);
    EXPECT_EQ(pOther->GetVoiceChunk(0)->GetParam(CDurationChunk::paramFermata), 0);
    EXPECT_EQ(pBeyond->GetVoiceChunk(0)->GetParam(CDurationChunk::paramFermata), 0);
}

// One row over two measures 10000 wide placed at x 500 on a context at
// zoom 100: its top line at y 2286, its bottom line at 2286 + 4 x 609.
class RowSelectionTest : public RowEditingTest {
protected:
    RowSelectionTest() : RowEditingTest(1, 2)
    {
        for (int k = 0; k < 2; ++k)
            grid.System(k)->SetWidth(10000);
    }
    CLayoutStaffRow& PlacedRow()
    {
        // The origin is set and the row registered before SetGeometry, because SetGeometry reads
        // the row's place back from the context.
        CLayoutStaffRow& row = *Line(0, 2).GetRows()[0];
        context.SetXOrigin(500);
        row.RegisterGeometry(context);
        row.SetGeometry(context);
        return row;
    }

    static constexpr int TOP = 2286;
    static constexpr int BOTTOM = 2286 + 4 * 609;
    layouttest::CRecordingPaintContext context;
};

// The row covers x 500 to 20500 with the barline at 10500, so a band from 9000 to 12000 takes both
// measures and one starting at 21000 takes none. Vertically the staff runs from 2286 to 4722: a
// band from 0 to 3000 reaches into it, one from 0 to 100 does not.
TEST_F(RowSelectionTest, TheBandTakesTheMeasuresWhoseStaffItMeetsByItsCentre)
{
    const CLayoutStaffRow& row = PlacedRow();
    ASSERT_EQ(row.GetTop(), TOP);
    ASSERT_EQ(row.GetLeft(), 500);
    struct Case {
        const char* name;
        RECT rect;
        std::vector<int> measures;
    };
    const Case cases[] = {
        {"inside the first", {1500, 3000, 2500, 3500}, {0}},
        {"across the barline", {9000, 3000, 12000, 3500}, {0, 1}},
        {"corners in any order", {12000, 3500, 9000, 3000}, {0, 1}},
        {"far above the staff", {1500, 0, 2500, 100}, {}},
        {"tall enough to reach it from above", {1500, 0, 2500, 3000}, {0}},
        {"below the staff by more than half its height", {15000, BOTTOM + 700, 16000, BOTTOM + 1300}, {}},
        {"right of the row", {21000, 3000, 22000, 3500}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layouttest::RecordingLayoutSelection selection;
        row.SelectMeasuresInRect(selection, c.rect);
        std::vector<CMeasure*> expected;
        for (const int k : c.measures)
            expected.push_back(grid.Measure(0, k));
        EXPECT_EQ(selection.measures, expected);
        EXPECT_TRUE(selection.items.empty());
    }
}

// With the row at 500, the items at 1000 and 5000 cover page x 1500 to 1600 and 5500 to 5600. The
// band from 1400 to 1700 therefore meets only the first, and the one reaching 5700 meets both.
TEST_F(RowSelectionTest, TheBandTakesTheItemsItMeetsThatTheToolAccepts)
{
    // Items 100 wide from the bottom line to the top line.
    ItemChunk* pFirst = Place<ItemChunk>(grid.Measure(0, 0), 1000, 600);
    ItemChunk* pSecond = Place<ItemChunk>(grid.Measure(0, 0), 5000, 601);
    // The tool number counts only in the case that passes tool flag 1 with id 7; the cases with
    // flags 0 take this item like the other one.
    pSecond->nAcceptedTool = 7;
    CLayoutStaffRow& row = PlacedRow();
    // The items have to be built before the display items are looked up, as the expected lists
    // hold those very pointers.
    row.BuildItems({}, FALSE);
    const CDisplayItem* pFirstItem = pFirst->FindDisplayItem(&row);
    const CDisplayItem* pSecondItem = pSecond->FindDisplayItem(&row);
    struct Case {
        const char* name;
        RECT rect;
        DWORD dwToolFlags;
        int nToolId;
        std::vector<const CDisplayItem*> items;
    };
    const Case cases[] = {
        {"around the first", {1400, TOP, 1700, BOTTOM}, 0, 0, {pFirstItem}},
        {"over both", {1400, TOP, 5700, BOTTOM}, 0, 0, {pFirstItem, pSecondItem}},
        {"over both for a tool only one takes", {1400, TOP, 5700, BOTTOM}, 1, 7, {pSecondItem}},
        {"above them", {1400, 0, 5700, 200}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layouttest::RecordingLayoutSelection selection;
        row.SelectItemsInRect(selection, c.rect, c.dwToolFlags, c.nToolId, 0);
        EXPECT_EQ(std::vector<const CDisplayItem*>(selection.items.begin(), selection.items.end()), c.items);
        EXPECT_TRUE(selection.measures.empty());
    }
}

} // namespace
} // namespace tv
