/*
 * Checks one layout line from its construction out of systems to its drawing, its hit tests and
 * its merging with neighbouring lines. A line takes systems as columns, builds a row for each
 * staff to be displayed, computes offsets and staff slots, and is then drawn through a context
 * that records the calls as text. The order matters throughout: visibility and staff kinds are set
 * on the grid before the rows are built, and layout runs before drawing. The first fixture works
 * on bare grids, a second one draws lines of a score's part, and a third takes lines that
 * pagination has placed on pages. Slot records come from pools shared by the lines of a test and
 * go back when a line is dropped.
 */
#include "Score/Layout/LayoutLine.h"

#include "Score/BarlineChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "../../Undo/UndoTestModel.h"
#include "../GridTestSupport.h"
#include "../ScoreTestModel.h"
#include "LayoutTestScore.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "RecordingPaintContext.h"
#include "../../RecordingPaintDevice.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Score.h"
#include "Score/ToolPaletteState.h"
#include "TestLayoutContext.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace tv {
namespace {

using layouttest::CRecordingPaintContext;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;
using undotest::TestDocument;

// Default measure layout: 2286 above and below, line spacing 609, so a
// five-line staff is 2436 high.
constexpr int SPACE = 2286;
// Five lines have four gaps between them: 4 x 609 = 2436.
constexpr int STAFF_HEIGHT = 2436;

// The test grid with every measure shown.
struct ShownGrid : TestGrid {
    ShownGrid(int nStaves, int nSystems) : TestGrid(nStaves, nSystems)
    {
        // The shown flag decides which staves get rows, so it is set here for the whole grid, and
        // a test then hides just the measures it is about.
        for (int s = 0; s < nStaves; ++s)
            for (int k = 0; k < nSystems; ++k)
                Measure(s, k)->StoreShown(TRUE);
    }
};

class LayoutLineTest : public ::testing::Test {
protected:
    // A line of systems [nFrom, nTo) of the grid with its rows built.
    CLayoutLine& MakeLine(const TestGrid& grid, int nFrom, int nTo)
    {
        // Each line lives in its own allocation, so the references handed out stay valid when a
        // later call makes the vector grow.
        auto pLine = std::make_unique<CLayoutLine>(pools);
        for (int k = nFrom; k < nTo; ++k)
            pLine->AddSystem(grid.System(k));
        // The rows collect one measure per column, so they are built once the systems are in.
        pLine->BuildRows();
        lines.push_back(std::move(pLine));
        return *lines.back();
    }

    // Reduces the rows to their staff indices, top to bottom, so that a test can compare which
    // staves are present and in what order with one vector.
    static std::vector<int> RowStaves(const CLayoutLine& line)
    {
        std::vector<int> staves;
        for (const auto& pRow : line.GetRows())
            staves.push_back(pRow->GetIndexOfStaff());
        return staves;
    }

    // Has to run before the line's rows are built, because they are chosen by this flag.
    static void Hide(CMeasure* pMeasure) { pMeasure->StoreShown(FALSE); }

    // Declared before the lines so that it is destroyed after them: a line gives its slot records
    // back to the pools when it goes.
    CLayoutPools pools;
    std::vector<std::unique_ptr<CLayoutLine>> lines;
};

TEST_F(LayoutLineTest, TheFirstSystemGivesTheParametersAndWidthsStretchToTheUsableWidth)
{
    ShownGrid grid{2, 3};
    // The five parameters get different values, so a getter that read the wrong one would show up.
    CSystem* pFirst = grid.System(0);
    pFirst->SetLayoutParam(CSystem::paramVerticalGap, 100);
    pFirst->SetLayoutParam(CSystem::paramLeftIndent, 1500);
    pFirst->SetLayoutParam(CSystem::paramRightIndent, 500);
    pFirst->SetLayoutParam(CSystem::paramNamePosition, 300);
    pFirst->SetLayoutParam(CSystem::paramSpaceAbove, 50);
    // The second system's indent must have no effect; were it read, the left indent below would
    // not be 1500.
    grid.System(1)->SetLayoutParam(CSystem::paramLeftIndent, 9999);
    grid.System(1)->SetWidth(30000);

    CLayoutLine line(pools);
    // A line without systems has no first system to ask and answers with its default of -100.
    EXPECT_EQ(line.GetNameOffset(), -100);
    line.AddSystem(pFirst);
    line.AddSystem(grid.System(1));
    EXPECT_EQ(line.GetVerticalPadding(), 100);
    EXPECT_EQ(line.GetLeftIndent(), 1500);
    EXPECT_EQ(line.GetRightIndent(), 500);
    EXPECT_EQ(line.GetNameOffset(), 300);
    EXPECT_EQ(line.GetSpaceAbove(), 50);
    // The grid's own width of 10000 for system 0 plus the 30000 set for system 1.
    EXPECT_EQ(line.GetTotalWidth(), 40000);

    // The indents come off first: 22000 - 1500 - 500 = 20000 usable. Stored widths total 40000, so
    // each column is halved: 10000 becomes 5000 and 30000 becomes 15000.
    line.SetWidth(22000);
    EXPECT_EQ(line.GetUsableWidth(), 20000);
    EXPECT_EQ(line.GetWidth(), 22000);
    EXPECT_EQ(pFirst->GetDisplayWidth(), 5000);
    EXPECT_EQ(grid.System(1)->GetDisplayWidth(), 15000);
    // Stored widths stay as they were.
    EXPECT_EQ(grid.System(1)->GetWidth(), 30000);

    EXPECT_EQ(line.GetFirstSystem(), pFirst);
    EXPECT_EQ(line.GetLastSystem(), grid.System(1));
    EXPECT_EQ(line.GetSystemAt(1), grid.System(1));
    // An index past the end or below zero gives null, so callers can step beyond the last column
    // without checking first.
    EXPECT_EQ(line.GetSystemAt(2), nullptr);
    EXPECT_EQ(line.GetSystemAt(-1), nullptr);
}

TEST_F(LayoutLineTest, RowsAreBuiltForStavesShownInAnyColumn)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> hidden; // (staff, system)
        std::vector<int> rows;
    };
    // One shown measure in any column is enough for a row. With nothing shown at all staff 0 still
    // gets one, so a line with systems is not left without rows.
    const Case cases[] = {
        {"all shown", {}, {0, 1, 2}},
        {"middle hidden", {{1, 0}, {1, 1}}, {0, 2}},
        {"shown in one column", {{1, 0}, {0, 1}}, {0, 1, 2}},
        {"all hidden keeps the first staff", {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownGrid grid{3, 2};
        for (auto [s, k] : c.hidden)
            Hide(grid.Measure(s, k));
        CLayoutLine& line = MakeLine(grid, 0, 2);
        EXPECT_EQ(RowStaves(line), c.rows);
        for (int s = 0; s < 3; ++s) {
            // Being displayed follows the row, not the measure's own shown flag. In the case
            // "shown in one column" the measure of staff 1 in system 0 is hidden, yet it counts as
            // displayed because system 1 gives the staff a row.
            const BOOL bRow = line.FindRowOfStaff(grid.Staff(s)) != nullptr;
            EXPECT_EQ(grid.Measure(s, 0)->IsDisplayed(), bRow) << "staff " << s;
            EXPECT_EQ(grid.Measure(s, 1)->IsDisplayed(), bRow) << "staff " << s;
        }
        // A row holds a measure for both columns even where one of them is hidden, so column
        // indices can be used on its measures directly.
        for (const auto& pRow : line.GetRows())
            EXPECT_EQ(pRow->GetMeasures().size(), 2u);
    }
}

TEST_F(LayoutLineTest, RowQueriesSkipOssiaRows)
{
    ShownGrid grid{3, 1};
    // Staff 0 becomes an ossia staff and keeps its row. Row indices therefore run one ahead of the
    // regular ones: row 2 is regular row 1.
    grid.Staff(0)->SetKind(CStaff::kindOssiaAbove);
    CLayoutLine& line = MakeLine(grid, 0, 1);
    ASSERT_EQ(line.GetRowCount(), 3);
    EXPECT_EQ(line.GetFirstRow()->GetStaff(), grid.Staff(0));
    EXPECT_EQ(line.GetLastRow()->GetStaff(), grid.Staff(2));
    EXPECT_EQ(line.GetFirstRegularRow()->GetStaff(), grid.Staff(1));
    EXPECT_EQ(line.GetRegularRow(1)->GetStaff(), grid.Staff(2));
    // There are two regular rows, so index 2 is past the end and gives null even though the line
    // has a third row.
    EXPECT_EQ(line.GetRegularRow(2), nullptr);
    EXPECT_EQ(line.CountRegularRows(), 2);
    EXPECT_EQ(line.IndexOfRow(line.GetLastRow()), 2);
    EXPECT_EQ(line.IndexOfRow(nullptr), -1);

    // With neither systems nor rows the queries give null instead of reaching into empty lists.
    CLayoutLine empty(pools);
    EXPECT_EQ(empty.GetFirstRow(), nullptr);
    EXPECT_EQ(empty.GetLastRow(), nullptr);
    EXPECT_EQ(empty.GetFirstSystem(), nullptr);
}

// The group closes at the first staff the line shows.
TEST_F(LayoutLineTest, ABraceWhoseFirstStaffIsHiddenStartsAtTheFirstShownStaff)
{
    ShownGrid grid{3, 1};
    grid.Staff(0)->SetFlags(CStaff::flagBraceGroup | CStaff::flagBraceFirst);
    grid.Staff(1)->SetFlags(CStaff::flagBraceGroup);
    grid.Staff(2)->SetFlags(CStaff::flagBraceGroup | CStaff::flagBraceLast);
    // Staff 0 carries the flag that opens the brace. With it hidden, that flag has to appear on
    // the next row, or the brace would have an end and no beginning.
    Hide(grid.Measure(0, 0));
    CLayoutLine& line = MakeLine(grid, 0, 1);
    ASSERT_EQ(RowStaves(line), (std::vector<int>{1, 2}));
    // These are the row's flags. The staff itself was given only the group flag, so the opening
    // flag is worked out for the line.
    EXPECT_NE(line.GetRows()[0]->GetFlags() & CStaff::flagBraceFirst, 0);
    EXPECT_EQ(line.GetRows()[0]->GetFlags() & CStaff::flagBraceLast, 0);
    EXPECT_NE(line.GetRows()[1]->GetFlags() & CStaff::flagBraceLast, 0);
}

TEST_F(LayoutLineTest, HeightAndCompression)
{
    ShownGrid grid{2, 1};
    grid.System(0)->SetLayoutParam(CSystem::paramVerticalGap, 100);
    grid.System(0)->SetLayoutParam(CSystem::paramSpaceAbove, 50);
    CLayoutLine& line = MakeLine(grid, 0, 1);
    // Each row takes 2286 + 2436 + 2286 = 7008. Two rows make 14016, the space above adds 50 and
    // the gap counts twice, so the full height is 14266.
    const int nFull = 2 * (2 * SPACE + STAFF_HEIGHT) + 50 + 2 * 100;
    EXPECT_EQ(line.GetHeight(), nFull);

    // More than all the rows' spaces: nothing changes.
    line.Compress(4 * SPACE + 1);
    EXPECT_EQ(line.GetHeight(), nFull);
    // Two rows have four spaces, 9144 together. The 9145 asked for cannot be taken from them, so
    // the line stays as it is instead of being compressed part of the way.
    EXPECT_EQ(line.GetFirstRow()->GetSpaceAbove(), SPACE);

    // A quarter of the spaces taken from each space alike.
    line.Compress(SPACE);
    // Each space keeps 2286 x 3 / 4 = 1714 after integer division and so loses 572. The four lose
    // 2288 in all, two more than asked, which is why the height below is computed from the rounded
    // spaces and not from the amount passed in.
    for (const auto& pRow : line.GetRows()) {
        EXPECT_EQ(pRow->GetSpaceAbove(), SPACE * 3 / 4);
        EXPECT_EQ(pRow->GetSpaceBelow(), SPACE * 3 / 4);
    }
    EXPECT_EQ(line.GetHeight(), nFull - 4 * (SPACE - SPACE * 3 / 4));
}

// With both spaces of the only row at 0 the total to share out is 0. Asking for 0 is not more than
// that total, so the zero case needs care of its own: the total must not become a divisor.
TEST_F(LayoutLineTest, CompressingRowsWithoutSpacesChangesNothing)
{
    ShownGrid grid{1, 1};
    grid.Measure(0, 0)->SetParam(CMeasure::paramLayoutLength0, 0);
    grid.Measure(0, 0)->SetParam(CMeasure::paramLayoutLength1, 0);
    CLayoutLine& line = MakeLine(grid, 0, 1);
    line.Compress(0);
    EXPECT_EQ(line.GetFirstRow()->GetSpaceAbove(), 0);
    EXPECT_EQ(line.GetHeight(), STAFF_HEIGHT);
}

// Staff 0 spaced 200, staff 1 a tablature at 900 (counting 300), so the
// unit is 300 and the pad 150.
class StartOffsetTest : public LayoutLineTest {
protected:
    // The tablature clef turns staff 1 into a tablature staff, and its spacing then counts a
    // third: 900 / 3 = 300, still more than the 200 of staff 0. The assertion guards this, since
    // every offset expected by the tests of this fixture rests on it.
    void SetUp() override
    {
        grid.Measure(0, 0)->SetParam(CMeasure::paramLayoutLength2, 200);
        grid.Measure(1, 0)->SetParam(CMeasure::paramLayoutLength2, 900);
        grid.Measure(1, 0)->CreateStartClef(nullptr, 500)->SetKind(CClefChunk::kindTablature);
        ASSERT_TRUE(grid.Staff(1)->IsTablature());
    }
    // Gives the system a left barline of the kind asked for. Calling it again for the same system
    // puts the new kind in place of the former one.
    void SetLeftBarline(int nSystem, int nKind)
    {
        grid.System(nSystem)->SetBarline(TRUE, new CBarlineChunk(600 + nSystem, nullptr, nKind), nullptr);
    }

    ShownGrid grid{2, 2};
};

TEST_F(StartOffsetTest, ClefKeyAndTimeAreasFollowTheLargestUnit)
{
    // The areas follow each other as clef, key, time and notes, each end being the start of the
    // next, so a change in one width moves everything after it.
    CKeySignatureChunk* pKey = InsertKeySignatureDirectly(grid.Measure(0, 0), 700);
    pKey->Set(2, CKeySignatureChunk::KIND_SHARPS, FALSE);
    InsertTimeSignatureDirectly(grid.System(0), 800);
    CLayoutLine& line = MakeLine(grid, 0, 2);
    line.ComputeStartOffsets();

    const tagLayoutColumn& first = line.GetColumns()[0];
    EXPECT_EQ(first.nStartPad, 150);
    // The tablature clef at its own spacing: 900 x 7 / 2.
    EXPECT_EQ(first.nClefEnd, 3150 + 150);
    // Two sharps at spacing 200: 2 x 200 + 100.
    EXPECT_EQ(first.nKeyEnd, 3300 + 500);
    // The time signature takes two units, 2 x 300 = 600. The notes begin right where it ends, at
    // 4400.
    EXPECT_EQ(first.nTimeEnd, 3800 + 600);
    EXPECT_EQ(first.nNotesStart, 4400);
    // The start of the notes is also stored in the system, so the column record and the system
    // have to agree after each computation.
    EXPECT_EQ(grid.System(0)->GetLayoutLeft(), 4400);

    // The key and time carried on take no room in a later column.
    const tagLayoutColumn& second = line.GetColumns()[1];
    // No clef, key or time is drawn here, so all the areas collapse to the pad of 150.
    EXPECT_EQ(second.nClefEnd, 150);
    EXPECT_EQ(second.nKeyEnd, 150);
    EXPECT_EQ(second.nNotesStart, 150);
    EXPECT_EQ(grid.System(1)->GetLayoutLeft(), 150);

    // A key change in the later column takes its change form.
    CKeySignatureChunk* pChange = InsertKeySignatureDirectly(grid.Measure(0, 1), 701);
    pChange->Set(3, CKeySignatureChunk::KIND_SHARPS, FALSE);
    // The offsets are computed again from the chunks now in the measures; the rows need no
    // rebuilding for a changed key. The width is asked for at spacing 200, that of staff 0, which
    // holds the new key.
    line.ComputeStartOffsets();
    EXPECT_EQ(line.GetColumns()[1].nKeyEnd, 150 + pChange->GetWidth(200, TRUE));
}

TEST_F(StartOffsetTest, AStartRepeatBarlineMakesRoomForItsDots)
{
    // The first column and a later one lay out the dots differently, so both get a barline that
    // starts a repeat, one of them also ending the repeat before it.
    SetLeftBarline(0, CBarlineChunk::kindStartRepeat);
    SetLeftBarline(1, CBarlineChunk::kindEndAndStartRepeat);
    CLayoutLine& line = MakeLine(grid, 0, 2);
    line.ComputeStartOffsets();

    const tagLayoutColumn& first = line.GetColumns()[0];
    // No key is placed, so the key area ends with the clef at 3300. The repeat then moves the time
    // end on by one unit of 300, although the test places no time signature, and the notes by
    // another 600, to 4200.
    EXPECT_EQ(first.nKeyEnd, 3300);
    EXPECT_EQ(first.nTimeEnd, 3300 + 300);
    EXPECT_EQ(first.nNotesStart, 3600 + 600);
    // In a later column the dots widen the clef area: pad + a / 2 + a.
    EXPECT_EQ(line.GetColumns()[1].nClefEnd, 150 + 150 + 300);
    EXPECT_EQ(grid.System(1)->GetLayoutLeft(), 600);

    // Other barline kinds need no room.
    SetLeftBarline(1, CBarlineChunk::kindDouble);
    // Computing again with a plain double barline brings the clef end back from 600 to the bare
    // pad, so no room is left over from the former run.
    line.ComputeStartOffsets();
    EXPECT_EQ(line.GetColumns()[1].nClefEnd, 150);
}

TEST_F(LayoutLineTest, CourtesySignsReserveRoomAtTheLineEnd)
{
    // Unit 609: a courtesy time takes 1218, two sharps after none 1522.
    struct Case {
        const char* name;
        bool bTime, bTimeCourtesy, bKey, bKeyCourtesy;
        int nCourtesyTime, nKeyEnd, nReserve;
    };
    // A time takes two units, 2 x 609 = 1218. Two sharps take 2 x 609 + 304 = 1522, and a key is
    // followed by another half unit of 304. With both the key starts after the time: 1218 + 1522 =
    // 2740, and the reserve is 3044. A time alone gets no half unit.
    const Case cases[] = {
        {"nothing changes", false, false, false, false, 0, 0, 0},
        {"courtesy time", true, true, false, false, 1218, 1218, 1218},
        {"time without its flag", true, false, false, false, 0, 0, 0},
        {"courtesy key", false, false, true, true, 0, 1522, 1522 + 304},
        {"key without its flag", false, false, true, false, 0, 0, 0},
        {"both", true, true, true, true, 1218, 1218 + 1522, 2740 + 304},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownGrid grid{2, 2};
        // The meter in force on the line. The 3/4 of the next system differs from it, and the
        // courtesy flag of that change decides whether the line's end shows it.
        InsertTimeSignatureDirectly(grid.System(0), 800)->SetMeter(4, 4, TRUE);
        if (c.bTime)
            InsertTimeSignatureDirectly(grid.System(1), 801)->SetMeter(3, 4, c.bTimeCourtesy);
        if (c.bKey)
            InsertKeySignatureDirectly(grid.Measure(1, 1), 700)
                ->Set(2, CKeySignatureChunk::KIND_SHARPS, c.bKeyCourtesy);
        // The line holds system 0 alone, so the changes lie in the system after its last column.
        // The key is changed on staff 1 only, which is enough to reserve room for the whole line.
        CLayoutLine& line = MakeLine(grid, 0, 1);
        line.ComputeEndOffsets();
        const tagLayoutColumn& last = line.GetColumns().back();
        EXPECT_EQ(last.nCourtesyTime, c.nCourtesyTime);
        EXPECT_EQ(last.nCourtesyKeyEnd, c.nKeyEnd);
        EXPECT_EQ(last.nEndPad, c.nReserve);
        EXPECT_EQ(grid.System(0)->GetRightReserve(), c.nReserve);
    }
}

TEST_F(LayoutLineTest, TheLastLineOfThePartReservesNothing)
{
    // Makes sure there is a stale reserve to clear; if the grid started with 0, the expectations
    // below would pass without the computation doing anything.
    ShownGrid grid{1, 2};
    // The grid leaves a reserve as an earlier layout would.
    ASSERT_EQ(grid.System(1)->GetRightReserve(), 1000);
    CLayoutLine& line = MakeLine(grid, 0, 2);
    line.ComputeOffsets();
    EXPECT_EQ(grid.System(0)->GetRightReserve(), 0);
    EXPECT_EQ(grid.System(1)->GetRightReserve(), 0);
}

// Rows: 2286 above, 2436 high, 2286 below.
TEST_F(LayoutLineTest, HiddenStavesGetSlotsBetweenTheirShownNeighbours)
{
    struct Case {
        const char* name;
        std::vector<int> hidden;
        std::vector<int> y;
    };
    // Slots lie at the middle of their staff, measured from the top of the first row's staff: 2436
    // / 2 = 1218. The next row is one full row of 7008 further down, at 8226.
    const int nMid1 = 1218;
    const int nMid2 = nMid1 + 2436 + 2 * 2286; // 7008 below
    // The hidden cases come to these heights. Middle: (8226 - 1218) / 2 + 1218 = 4722. First:
    // -1218 - 2286 = -3504. Last: the running y ends 1218 + 2286 = 3504 below the last middle, and
    // half of that gives 8226 + 1752 = 9978.
    const Case cases[] = {
        {"all shown", {}, {nMid1, nMid2, nMid2 + 7008}},
        // Between 1218 and 8226 over two steps, the division first.
        {"middle hidden", {1}, {nMid1, (nMid2 - nMid1) / 2 * 1 + nMid1, nMid2}},
        // Above the first row, staff 0 lies at -(1218) - 2286.
        {"first hidden", {0}, {-nMid1 - 2286, nMid1, nMid2}},
        // Below the last row, towards index 3 (the staff count) at the
        // final running y.
        {"last hidden", {2}, {nMid1, nMid2, (nMid2 + nMid1 + 2286 - nMid2) / 2 + nMid2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownGrid grid{3, 1};
        for (int s : c.hidden)
            Hide(grid.Measure(s, 0));
        CLayoutLine& line = MakeLine(grid, 0, 1);
        line.BuildStaffSlots();
        // There is one slot per staff here, including a staff without a row.
        ASSERT_EQ(line.GetSlots().size(), 3u);
        for (int s = 0; s < 3; ++s) {
            const CStaffSlot* pSlot = line.FindSlotOfStaff(grid.Staff(s));
            ASSERT_NE(pSlot, nullptr);
            EXPECT_EQ(pSlot->y, c.y[static_cast<size_t>(s)]) << "staff " << s;
            EXPECT_EQ(pSlot->pLine, &line);
            // For a hidden staff both sides are null: its slot has a place in the line but no row,
            // so code that uses a slot has to check the row first.
            EXPECT_EQ(pSlot->pRow, line.FindRowOfStaff(grid.Staff(s)));
        }
    }
}

TEST_F(LayoutLineTest, SlotInterpolationDividesFirst)
{
    // Staves 1..3 hidden between rows of staves 0 and 4, 7010 apart: each
    // step is 7010 / 4 = 1752 before multiplying (not 7010 x 3 / 4).
    ShownGrid grid{5, 1};
    // Two more than the usual 2286 makes the distance 2286 + 2436 + 2288 = 7010, which does not
    // divide evenly by 4. With 7008 both orders of computing would agree and the test would show
    // nothing.
    grid.Measure(4, 0)->SetParam(CMeasure::paramLayoutLength0, 2288);
    for (int s = 1; s <= 3; ++s)
        Hide(grid.Measure(s, 0));
    CLayoutLine& line = MakeLine(grid, 0, 1);
    line.BuildStaffSlots();
    EXPECT_EQ(line.FindSlotOfStaff(grid.Staff(4))->y, 1218 + 7010);
    // Dividing first gives 1752 x 3 = 5256 and a y of 6474; multiplying first would give 5257 and
    // 6475.
    EXPECT_EQ(line.FindSlotOfStaff(grid.Staff(3))->y, 1752 * 3 + 1218);
}

TEST_F(LayoutLineTest, SlotsDropOssiaStavesAndReturnToThePool)
{
    ShownGrid grid{3, 1};
    grid.Staff(1)->SetKind(CStaff::kindOssiaBelow);
    // Taken before the line exists, so the later counts show what the line itself took from the
    // pool and gave back.
    const int nFree = pools.staffSlots.GetFreeCount();
    {
        CLayoutLine& line = MakeLine(grid, 0, 1);
        line.BuildStaffSlots();
        EXPECT_EQ(line.GetSlots().size(), 2u);
        EXPECT_EQ(line.FindSlotOfStaff(grid.Staff(1)), nullptr);
        // Two records for three staves: the ossia staff takes none.
        EXPECT_EQ(pools.staffSlots.GetFreeCount(), nFree - 2);
        // Building again releases the former records first.
        line.BuildStaffSlots();
        EXPECT_EQ(pools.staffSlots.GetFreeCount(), nFree - 2);

        CStaffSlot* pSlot = line.FindSlotOfStaff(grid.Staff(2));
        // The rectangle is set by hand, since nothing is drawn here. The point (110, 40) lies on
        // its right edge, which no longer belongs to it.
        pSlot->screenRect = {10, 20, 110, 60};
        EXPECT_EQ(line.FindSlotAt({50, 40}), pSlot);
        EXPECT_EQ(line.FindSlotAt({110, 40}), nullptr);
    }
    // Dropping the line is enough to return its records; a test or caller need not clear the slots
    // first.
    lines.clear();
    EXPECT_EQ(pools.staffSlots.GetFreeCount(), nFree);
}

TEST_F(LayoutLineTest, SlotsStayValidWhenThePoolGrows)
{
    ShownGrid grid{2, 1};
    // All but one record of the first block in use: the line's takes grow
    // the pool.
    for (int i = pools.staffSlots.GetFreeCount(); i > 1; --i)
        pools.staffSlots.Take();
    CLayoutLine& line = MakeLine(grid, 0, 1);
    // One record is free and the line needs two, so the second take adds a block while the first
    // record is already in use.
    line.BuildStaffSlots();
    // Shows that the pool really grew; otherwise the checks below would say nothing about growth.
    EXPECT_EQ(pools.staffSlots.GetCapacity(), 2 * CStaffSlotPool::BLOCK);
    for (int s = 0; s < 2; ++s) {
        const CStaffSlot* pSlot = line.FindSlotOfStaff(grid.Staff(s));
        ASSERT_NE(pSlot, nullptr);
        // Reads through the record taken before the growth as well as the one after it. Records
        // must stay where they are when a block is added, because the line keeps pointers to them.
        EXPECT_EQ(pSlot->pRow, line.GetRows()[static_cast<size_t>(s)].get());
    }
}

TEST_F(LayoutLineTest, LayoutParametersGoToTheLinesSystemsOrOn)
{
    struct Case {
        const char* name;
        void (*edit)(CLayoutLine&, int);
        int nKind;
        std::vector<int> values; // systems 0..3; the line holds 1 and 2
    };
    // System 0 lies before the line and stays 0 in every case. The space above goes to the first
    // system alone unless all columns are asked for, while the gap and the name position go to
    // both systems. Only "padding on" reaches system 3, beyond the line.
    const Case cases[] = {
        {"padding", [](CLayoutLine& l, int v) { l.SetVerticalPadding(nullptr, v, FALSE); }, CSystem::paramVerticalGap,
         {0, 7, 7, 0}},
        {"padding on", [](CLayoutLine& l, int v) { l.SetVerticalPadding(nullptr, v, TRUE); }, CSystem::paramVerticalGap,
         {0, 7, 7, 7}},
        {"names", [](CLayoutLine& l, int v) { l.SetNameOffset(nullptr, v); }, CSystem::paramNamePosition, {0, 7, 7, 0}},
        {"space above", [](CLayoutLine& l, int v) { l.SetSpaceAbove(nullptr, v, FALSE); }, CSystem::paramSpaceAbove,
         {0, 7, 0, 0}},
        {"space above in all columns", [](CLayoutLine& l, int v) { l.SetSpaceAbove(nullptr, v, TRUE); },
         CSystem::paramSpaceAbove, {0, 7, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The grid has a system before and one after the line's two, so a change that runs too far
        // in either direction is seen.
        ShownGrid grid{1, 4};
        CLayoutLine& line = MakeLine(grid, 1, 3);
        c.edit(line, 7);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(grid.System(k)->GetLayoutParam(c.nKind), c.values[static_cast<size_t>(k)]) << "system " << k;
    }
}

TEST_F(LayoutLineTest, RowMeasureSpacingSetsTheRowsStaffInTheLineOrOn)
{
    for (const BOOL bAllFollowing : {FALSE, TRUE}) {
        ShownGrid grid{2, 3};
        CLayoutLine& line = MakeLine(grid, 0, 2);
        // The 1 is an index into the line's rows. It means staff 1 here only because both staves
        // are shown.
        line.SetRowMeasureSpacing(nullptr, 1, 10, 20, 30, bAllFollowing);
        for (int k = 0; k < 3; ++k) {
            // Systems 0 and 1 belong to the line and are set either way; system 2 follows it and
            // is set only when the change runs on.
            const BOOL bSet = k < 2 || bAllFollowing;
            const CMeasure* pMeasure = grid.Measure(1, k);
            EXPECT_EQ(pMeasure->GetParam(CMeasure::paramLayoutLength0), bSet ? 10 : SPACE);
            EXPECT_EQ(pMeasure->GetParam(CMeasure::paramLayoutLength1), bSet ? 20 : SPACE);
            EXPECT_EQ(pMeasure->GetParam(CMeasure::paramLayoutLength2), bSet ? 30 : 609);
            EXPECT_EQ(grid.Measure(0, k)->GetParam(CMeasure::paramLayoutLength0), SPACE);
        }
        // A row the line does not have changes nothing.
        line.SetRowMeasureSpacing(nullptr, 2, 1, 1, 1, TRUE);
        EXPECT_EQ(grid.Measure(0, 0)->GetParam(CMeasure::paramLayoutLength2), 609);
    }
}

TEST_F(LayoutLineTest, WidthsScaleByTheUsableWidthOrFreezeAsDisplayed)
{
    ShownGrid grid{1, 2};
    grid.System(1)->SetWidth(30000);
    CLayoutLine& line = MakeLine(grid, 0, 2);
    // Usable 20000 of a total of 40000.
    line.SetWidth(22000);
    // Writes the display widths into the stored ones: half of 10000 and half of 30000. From here
    // on stored and display widths agree, which the next step builds on.
    line.FreezeWidths(nullptr);
    EXPECT_EQ(grid.System(0)->GetWidth(), 5000);
    EXPECT_EQ(grid.System(1)->GetWidth(), 15000);

    // 2000 more on 20000: each grows by a tenth of its display width.
    line.ScaleWidths(nullptr, 2000);
    EXPECT_EQ(grid.System(0)->GetWidth(), 5500);
    EXPECT_EQ(grid.System(1)->GetWidth(), 16500);

    // Without a width the line has nothing to scale against.
    CLayoutLine& unplaced = MakeLine(grid, 0, 1);
    // The usable width is the divisor, and this line was never given a width. System 0 therefore
    // keeps the 5500 from the step before.
    unplaced.ScaleWidths(nullptr, 2000);
    EXPECT_EQ(grid.System(0)->GetWidth(), 5500);
}

TEST_F(LayoutLineTest, VoiceUsageCoversTheRowsMeasures)
{
    ShownGrid grid{3, 2};
    PlaceEvent(grid.Measure(0, 0), 0, 1, {QUARTER});
    // The list has one duration per voice and 0 leaves a voice out, so this event is in voice 2
    // only.
    PlaceEvent(grid.Measure(0, 1), 0, 2, {0, 0, QUARTER});
    PlaceEvent(grid.Measure(2, 1), 0, 3, {0, QUARTER});
    Hide(grid.Measure(2, 0));
    Hide(grid.Measure(2, 1));
    CLayoutLine& line = MakeLine(grid, 0, 2);
    int table[100][4];
    // Filled with a value that is neither 0 nor 1, so an entry the collection did not write would
    // stand out.
    std::fill(&table[0][0], &table[0][0] + 400, 9);
    line.CollectVoiceUsage(table);
    // Voice 0 is used in the first column and voice 2 in the second; the usage of a staff joins
    // all its columns.
    EXPECT_EQ(std::vector<int>(table[0], table[0] + 4), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(std::vector<int>(table[1], table[1] + 4), (std::vector<int>{0, 0, 0, 0}));
    // Staff 2 has no row in the line.
    EXPECT_EQ(std::vector<int>(table[2], table[2] + 4), (std::vector<int>{0, 0, 0, 0}));
    // The last entry belongs to no staff of the grid. It still has to be cleared, so a caller may
    // pass a table it has not initialised.
    EXPECT_EQ(table[99][3], 0);
}

TEST_F(LayoutLineTest, SplittingAtABarlineContinuesAtTheSameHeightAndUndoes)
{
    ShownGrid grid{2, 3};
    grid.System(0)->SetLayoutParam(CSystem::paramSpaceAbove, 500);
    // The staff's layout is set at the line's first column, away from its defaults, so that its
    // arrival in the system that will start the new line can be seen.
    grid.Measure(1, 0)->SetLayoutLengths(nullptr, 100, 200, 300);
    grid.Measure(1, 0)->SetParam(CMeasure::paramLayoutWord, 0x087FF000);
    CLayoutLine& line = MakeLine(grid, 0, 2);
    line.SetWidth(22000); // usable 20000
    // Read before the split, because the split changes parameters that the line is measured by.
    const int nHeight = line.GetHeight();

    // The history works on the document and the manager on both of them and the grid's id counter,
    // so they are created in this order and go in the reverse one.
    TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    manager.BeginOperation(44090);
    // The barline lies at 6000 of the usable 20000. The two systems beside it each give up 1800 of
    // width, and the two indents each grow by the same 1800, which opens a gap between the halves.
    line.SplitAtBarline(&manager, grid.System(1), grid.System(2), 6000);
    manager.EndOperation();

    CSystem* pAfter = grid.System(2);
    // The new line starts where the old one was cut: 6000 + 1000 of former indent + 1800 = 8800.
    // The old line ends there: 20000 + 1000 - 6000 + 1800 = 16800 of right indent.
    EXPECT_EQ(pAfter->GetLayoutParam(CSystem::paramLeftIndent), 6000 + 1000 + 1800);
    EXPECT_EQ(grid.System(0)->GetLayoutParam(CSystem::paramRightIndent), 20000 + 1000 - 6000 + 1800);
    EXPECT_EQ(grid.System(1)->GetWidth(), 10000 - 1800);
    EXPECT_EQ(pAfter->GetWidth(), 10000 - 1800);
    // The new line would begin one line height lower. A space above of 500 less that height lifts
    // its rows back to 500 below the old line's top, which is where the old rows start.
    EXPECT_EQ(pAfter->GetLayoutParam(CSystem::paramSpaceAbove), 500 - nHeight);
    const CMeasure* pTarget = pAfter->GetMeasure(1);
    EXPECT_EQ(pTarget->GetParam(CMeasure::paramLayoutLength0), 100);
    EXPECT_EQ(pTarget->GetParam(CMeasure::paramLayoutLength1), 200);
    EXPECT_EQ(pTarget->GetParam(CMeasure::paramLayoutLength2), 300);
    EXPECT_EQ(pTarget->GetParam(CMeasure::paramLayoutWord), 0x087FF000);

    // Everything between the begin and end of the operation is one step, so a single undo has to
    // bring back indents, widths, space above and the copied staff layout together.
    history.Undo();
    EXPECT_EQ(pAfter->GetLayoutParam(CSystem::paramLeftIndent), 1000);
    EXPECT_EQ(grid.System(0)->GetLayoutParam(CSystem::paramRightIndent), 1000);
    EXPECT_EQ(grid.System(1)->GetWidth(), 10000);
    EXPECT_EQ(pAfter->GetLayoutParam(CSystem::paramSpaceAbove), 0);
    EXPECT_EQ(pTarget->GetParam(CMeasure::paramLayoutLength2), 609);

    // Without the system on either side nothing happens.
    line.SplitAtBarline(nullptr, grid.System(1), nullptr, 6000);
    EXPECT_EQ(grid.System(1)->GetWidth(), 10000);
}

TEST_F(LayoutLineTest, RowTopsStackBelowTheLinesSpaceAndPadding)
{
    ShownGrid grid{3, 1};
    grid.System(0)->SetLayoutParam(CSystem::paramVerticalGap, 100);
    grid.System(0)->SetLayoutParam(CSystem::paramSpaceAbove, 50);
    grid.Measure(1, 0)->SetParam(CMeasure::paramLayoutLength0, 1000);
    CLayoutLine& line = MakeLine(grid, 0, 1);
    // Without a page the line starts at 0.
    EXPECT_EQ(line.GetTop(), 0);
    // The space above is included here but not the gap of 100, which comes in only with the tops
    // of the single rows.
    EXPECT_EQ(line.GetRowsTop(), 50);
    EXPECT_EQ(line.GetRowTop(line.GetRows()[0].get()), 150 + SPACE);
    // Row 1 starts after the whole of row 0 and then its own 1000: 150 + 4572 + 2436 + 1000 =
    // 8158. The tops are those of the staff lines, not of the space over them.
    EXPECT_EQ(line.GetRowTop(line.GetRows()[1].get()), 150 + 2 * SPACE + STAFF_HEIGHT + 1000);
    EXPECT_FALSE(line.IsFirstOnPage());
    EXPECT_EQ(line.GetPrevLine(), nullptr);
    // Without neighbours there is nothing to merge with, and no message.
    EXPECT_FALSE(line.CanMergeWithNext());
    EXPECT_FALSE(line.CanMergeWithPrev());
}

// A part of a score with three staves and two systems, laid out and
// drawn line by line through the recording context.
class DrawnLineTest : public LayoutLineTest {
protected:
    // May be called again within a test: each call adds another part to the score and points the
    // manager at it. Lines drawn earlier still refer to the systems of their own part, which the
    // score keeps.
    void Build()
    {
        auto pPart = std::make_unique<CPart>(1);
        pPart->InitEmpty(&score, &score.GetObjectIdCounter());
        // The pointer is taken before the part is handed to the score. Moving the owning pointer
        // leaves the part itself in place, so it stays good.
        pManager = pPart->GetSystemManager();
        scoretest::BuildGrid(*pManager, 3, 2);
        score.AddPart(std::move(pPart));
        for (int s = 0; s < 3; ++s)
            for (int k = 0; k < 2; ++k)
                pManager->GetSystem(k)->GetMeasure(s)->StoreShown(TRUE);
    }
    // Takes a line through its full course in the order it needs: systems, rows, layout, drawing.
    // Without an editing context the line is drawn without the overlays that belong to editing.
    CLayoutLine& DrawLine(int nSystem, ILayoutContext* pEditing = nullptr)
    {
        auto pLine = std::make_unique<CLayoutLine>(pools);
        pLine->AddSystem(pManager->GetSystem(nSystem));
        pLine->BuildRows();
        pLine->Layout(context);
        pLine->Draw(context, pEditing, nullptr);
        lines.push_back(std::move(pLine));
        return *lines.back();
    }

    CScore score;
    CSystemManager* pManager = nullptr;
    CRecordingPaintContext context;
};

TEST_F(DrawnLineTest, LayoutAdvancesTheRunningYByTheLineHeight)
{
    Build();
    pManager->GetSystem(0)->SetLayoutParam(CSystem::paramVerticalGap, 100);
    pManager->GetSystem(0)->SetLayoutParam(CSystem::paramSpaceAbove, 50);
    // A start other than 0 shows that the height is added to the running y and does not replace
    // it.
    context.SetRunningY(1000);
    CLayoutLine& line = DrawLine(0);
    EXPECT_EQ(context.GetRunningY(), 1000 + line.GetHeight());
    // The slots were not asked for separately: layout builds them along with the offsets.
    EXPECT_EQ(line.GetSlots().size(), 3u);
    // Drawing pops what it pushed.
    EXPECT_EQ(context.nColorDepth, 0);
    // Lines are drawn one after another into the same context, so a colour or an origin left
    // pushed would carry over into the next line.
    EXPECT_EQ(context.nXOriginDepth, 0);

    // Highlight and marker span the line from its first to its last row.
    context.calls.clear();
    line.DrawHighlight(context);
    line.DrawMarker(context);
    EXPECT_EQ(context.calls, (std::vector<std::string>{"DrawLineHighlight 0 2", "DrawLineMarker 0 0",
                                                       "DrawLineMarker 0 " + std::to_string(STAFF_HEIGHT)}));
}

TEST_F(DrawnLineTest, TheTempoOverlayRunsOnTheFirstRegularRowWhenTheContextShowsIt)
{
    Build();
    pManager->GetStaff(0)->SetKind(CStaff::kindOssiaAbove);
    // The mark sits on the lowest staff while the overlay is drawn once, on the row of staff 1.
    // Marks therefore have to be gathered from the whole system and not just from the row that
    // shows them.
    auto* pMark = scoretest::Place<CTempoMarkChunk>(pManager->GetSystem(0)->GetMeasure(2), 0x4000, 900);
    pMark->SetValues(4, 0, 90, 1);
    layouttest::CTestLayoutContext editing;
    DrawLine(0, &editing);
    EXPECT_TRUE(context.CallsStartingWith("DrawTempoCurveStep").empty());

    // One mark: a step up to it and one on to the end, drawn once.
    editing.bTempo = TRUE;
    context.calls.clear();
    DrawLine(0, &editing);
    EXPECT_EQ(context.CallsStartingWith("DrawTempoCurveStep").size(), 2u);
    EXPECT_EQ(context.CallsStartingWith("DrawOverlayLabel"),
              std::vector<std::string>{"DrawOverlayLabel " + std::to_string(pMark->GetX()) + " "
                                       + std::to_string(CLayoutStaffRow::LEVEL_HIGH) + " \"BPM=90\""});
    EXPECT_EQ(context.nColorDepth, 0);
    EXPECT_EQ(context.nXOriginDepth, 0);
}

TEST_F(DrawnLineTest, BarNumbersFollowTheirSettings)
{
    // A line of both systems: its own barline is bar 1 (the part's first),
    // the inner one bar 2, the closing one bar 3.
    struct Case {
        const char* name;
        int nAppearance;
        bool bNumberFirst;
        DWORD dwInnerEndings;
        std::vector<QString> numbers;
    };
    // The closing barline, bar 3, gets no number in any case. With numbers on every staff only the
    // line's own barline has one, and an ending on the inner barline takes away its 2.
    const Case cases[] = {
        {"every measure", CBarlineChunk::NUMBERS_EVERY_MEASURE, true, 0, {"1", "2"}},
        {"the part's first only when asked", CBarlineChunk::NUMBERS_EVERY_MEASURE, false, 0, {"2"}},
        {"every staff: the line's own barline", CBarlineChunk::NUMBERS_EVERY_STAFF, true, 0, {"1"}},
        {"none", CBarlineChunk::NUMBERS_NONE, true, 0, {}},
        {"not over endings", CBarlineChunk::NUMBERS_EVERY_MEASURE, false, 0b1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scoretest::SettingsDocument document(
            {{PROPERTY_FIRST_BAR_NUMBER, 1}, {CBarlineChunk::PROPERTY_MEASURE_NUMBERS, c.nAppearance}},
            {{CBarlineChunk::PROPERTY_NUMBER_FIRST_MEASURE, c.bNumberFirst}});
        score.SetDocument(&document);
        Build();
        // Has to follow the grid's making and the settings, since the numbers are counted from the
        // document's first bar number.
        pManager->RenumberBars();
        pManager->GetSystem(1)->GetLeftBarline()->SetEndingNumbersDirect(c.dwInnerEndings);
        // The numbers are read here from the text painted on a device, not from the context's list
        // of calls, so a real paint pass is opened and closed around the drawing.
        test::RecordingPaintDevice device(QSize(40000, 4000));
        CDC dc(nullptr, new QPainter(&device), nullptr);
        context.BeginPaint(&dc, FALSE, FALSE);
        CLayoutLine line(pools);
        line.AddSystem(pManager->GetSystem(0));
        line.AddSystem(pManager->GetSystem(1));
        line.BuildRows();
        line.Layout(context);
        line.Draw(context, nullptr, nullptr);
        context.EndPaint();
        std::vector<QString> numbers;
        // Only texts that read as a positive whole number count as bar numbers; anything else
        // painted as text is passed over.
        for (const test::PaintRecord& record : device.RecordsOf(test::PaintRecord::Text))
            if (!record.text.isEmpty() && record.text.toInt() > 0)
                numbers.push_back(record.text);
        EXPECT_EQ(numbers, c.numbers);
        // The document lives for one round of the loop and the score for the whole test, so the
        // score must let go of it before it is destroyed.
        score.SetDocument(nullptr);
    }
}

TEST_F(DrawnLineTest, BracesAndBracketsCloseAtTheShownStaves)
{
    struct Case {
        const char* name;
        std::vector<int> flags;
        int nHidden;
        std::vector<std::string> calls;
    };
    constexpr int BRACE = CStaff::flagBraceGroup, BRACKET = CStaff::flagBracketGroup;
    // The numbers in the calls are row indices within the line, then for a brace whether it is
    // shifted. With staff 0 hidden, staves 1 and 2 become rows 0 and 1, so both hidden cases give
    // the same call. The last brace shifts because its lower row also opens a bracket.
    const Case cases[] = {
        {"brace over all",
         {BRACE | CStaff::flagBraceFirst, BRACE, BRACE | CStaff::flagBraceLast},
         -1,
         {"DrawSystemBrace 0 2 0"}},
        {"brace whose first staff is hidden",
         {BRACE | CStaff::flagBraceFirst, BRACE, BRACE | CStaff::flagBraceLast},
         0,
         {"DrawSystemBrace 0 1 0"}},
        {"brace whose last staff is hidden",
         {BRACE | CStaff::flagBraceFirst, BRACE, BRACE | CStaff::flagBraceLast},
         2,
         {"DrawSystemBrace 0 1 0"}},
        {"bracketed brace shifts",
         {BRACE | CStaff::flagBraceFirst, BRACE | CStaff::flagBraceLast | BRACKET | CStaff::flagBracketFirst,
          BRACKET | CStaff::flagBracketLast},
         -1,
         {"DrawSystemBrace 0 1 1", "DrawSystemBracket 1 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        for (int s = 0; s < 3; ++s)
            pManager->GetStaff(s)->SetFlags(c.flags[static_cast<size_t>(s)]);
        // A case with -1 hides nothing. Each round has a newly built part, so a staff hidden in
        // one case is shown again in the next.
        if (c.nHidden >= 0)
            pManager->GetSystem(0)->GetMeasure(c.nHidden)->StoreShown(FALSE);
        context.calls.clear();
        context.rowOrder.clear();
        DrawLine(0);
        // The shortened prefix matches braces and brackets alike, so their order is compared too.
        std::vector<std::string> drawn = context.CallsStartingWith("DrawSystemBrac");
        EXPECT_EQ(drawn, c.calls);
    }
}

TEST_F(DrawnLineTest, RowsPrepareAndReleaseTheirItemsWithTheOffsets)
{
    Build();
    CLayoutLine& line = DrawLine(0);
    // A value the layout would not give, so the check after preparing shows that the offsets were
    // computed anew and not left from the drawing.
    pManager->GetSystem(0)->SetLayoutLeft(-1);
    line.PrepareRows(FALSE);
    EXPECT_NE(pManager->GetSystem(0)->GetLayoutLeft(), -1);
    for (const auto& pRow : line.GetRows()) {
        EXPECT_TRUE(pRow->AreItemsBuilt());
        EXPECT_TRUE(pRow->AreHandlesBuilt());
    }
    // Gives up the items and handles but keeps the rows themselves, so the same line can be
    // prepared again.
    line.ClearRowItems();
    for (const auto& pRow : line.GetRows()) {
        EXPECT_FALSE(pRow->AreItemsBuilt());
        EXPECT_FALSE(pRow->AreHandlesBuilt());
        EXPECT_TRUE(pRow->GetItems().empty());
    }
}

TEST_F(DrawnLineTest, ThePropertiesToolComputesTheSlotRectanglesOfTheCurrentLine)
{
    Build();
    CToolPaletteState& tools = GetToolPaletteState();
    // The palette state is shared by the whole program. The former flags are kept and written back
    // with a full mask at the end, or later tests would run with this tool on.
    const DWORD dwFormer = tools.GetModeFlags();
    layouttest::CTestLayoutContext editing;
    // Each round uses a new line, so rectangles computed in one round cannot be found in the next.
    for (const BOOL bTool : {FALSE, TRUE}) {
        tools.SetModeFlags(CToolPaletteState::MODE_PROPERTIES, bTool ? CToolPaletteState::MODE_PROPERTIES : 0);
        auto pLine = std::make_unique<CLayoutLine>(pools);
        pLine->AddSystem(pManager->GetSystem(0));
        pLine->BuildRows();
        pLine->Layout(context);
        // Marks this line as the current one. It is set before drawing, because the rectangles are
        // worked out while the line is drawn.
        editing.pLine = pLine.get();
        pLine->Draw(context, &editing, nullptr);
        const CStaffSlot* pSlot = pLine->FindSlotOfStaff(pManager->GetStaff(1));
        ASSERT_NE(pSlot, nullptr);
        // The recording context's rectangle is 100 either side of y.
        EXPECT_EQ(pLine->FindSlotAt({50, pSlot->y}) == pSlot, bTool);
        // Another line is not the current one.
        CLayoutLine other(pools);
        other.AddSystem(pManager->GetSystem(1));
        other.BuildRows();
        other.Layout(context);
        other.Draw(context, &editing, nullptr);
        // Without a rectangle a slot cannot be hit, even at its own y and with the tool on.
        EXPECT_EQ(other.FindSlotAt({50, other.FindSlotOfStaff(pManager->GetStaff(1))->y}), nullptr);
    }
    tools.SetModeFlags(~0u, dwFormer);
}

TEST_F(DrawnLineTest, PointsFindTheirRows)
{
    Build();
    CLayoutLine& line = DrawLine(0);
    const CLayoutStaffRow* pMiddle = line.GetRows()[1].get();
    // The context measures from its current staff, so the middle row is made current before its
    // top is asked for.
    context.SetCurrentStaff(pMiddle);
    const int x = (pMiddle->GetLeft() + pMiddle->GetRight()) / 2;
    const int nTop = context.GetStaffTopY();
    const int nBottom = nTop + STAFF_HEIGHT;

    // On the staff's lines, and on neither side of them.
    EXPECT_EQ(line.HitTestRow({x, nTop + 10}, context), pMiddle);
    EXPECT_EQ(line.HitTestRow({x, nBottom - 10}, context), pMiddle);
    // Halfway between the middle staff and the one below it, in the space that belongs to rows but
    // to no staff.
    EXPECT_EQ(line.HitTestRow({x, nBottom + SPACE}, context), nullptr);
    EXPECT_EQ(line.HitTestRow({pMiddle->GetRight() + 1, nTop + 10}, context), nullptr);

    // Nearest: squared distances, the first row on ties.
    long long nDistance = -1;
    EXPECT_EQ(line.FindNearestRow({x, nTop + 10}, context, &nDistance), pMiddle);
    EXPECT_EQ(nDistance, 0);
    EXPECT_EQ(line.FindNearestRow({x, nBottom + 100}, context, &nDistance), pMiddle);
    // A point 100 below the last staff line is 100 x 100 = 10000 away; no root is taken, so
    // callers have to compare against squares.
    EXPECT_EQ(nDistance, 100 * 100);
    // The two spaces between the staves are 2286 each, so this point is equally far from both,
    // 2286 x 2286 = 5225796, and the upper row wins the tie.
    EXPECT_EQ(line.FindNearestRow({x, nTop - SPACE}, context, &nDistance), line.GetRows()[0].get());
}

// Lines placed by pagination: widths 10000, 10000, 20000, 20000 on pages
// 30000 wide give the lines "0 1", "2" and "3"; pages hold two lines.
class PagedLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A page of two and a half line heights holds two lines and leaves no room for a third.
        const int nHeight = layout.LineHeight();
        layout.Pages().SetDefault(PAGE_ROLE_REGULAR, layouttest::PageRecord(30000, 2 * nHeight + nHeight / 2));
        layout.Paginate();
        for (const auto& pPage : layout.pPart->GetLayoutPages())
            for (const auto& pLine : pPage->GetLines())
                lines.push_back(pLine.get());
        // The tests index the lines by position and count on these columns and pages, so a
        // different pagination stops them here.
        ASSERT_EQ(layouttest::LayoutText(*layout.pPart), "0 1|2/3");
    }

    layouttest::LayoutTestScore layout{2, {10000, 10000, 20000, 20000}};
    // Borrowed from the pages, in reading order across them; the pages own the lines.
    std::vector<CLayoutLine*> lines;
};

TEST_F(PagedLineTest, NavigationCrossesPages)
{
    // The third line is alone on its page, so it is both first and last there.
    const std::vector<BOOL> first = {TRUE, FALSE, TRUE};
    const std::vector<BOOL> last = {FALSE, TRUE, TRUE};
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const CLayoutLine& line = *lines[i];
        // The second line ends page one and the third begins page two, yet each finds the other:
        // neighbours are sought across the page break.
        EXPECT_EQ(line.GetPrevLine(), i > 0 ? lines[i - 1] : nullptr);
        EXPECT_EQ(line.GetNextLine(), i + 1 < lines.size() ? lines[i + 1] : nullptr);
        EXPECT_EQ(line.IsFirstOnPage(), first[i]);
        EXPECT_EQ(line.IsLastOnPage(), last[i]);
        EXPECT_EQ(line.IsFirstLineOfScore(), i == 0);
        EXPECT_EQ(line.GetTop(), line.GetPage()->GetLineTop(&line));
        EXPECT_EQ(line.GetRowsTop(), line.GetTop() + line.GetSpaceAbove());
    }
    EXPECT_GT(lines[1]->GetTop(), lines[0]->GetTop());
}

TEST_F(PagedLineTest, MergingNeedsTheSameColumnsAndSaysWhenNot)
{
    std::vector<std::string> messages;
    // Answers the message box in place of a user, since an open dialog would halt the run, and
    // keeps its text for the checks.
    SetMessageBoxHook([&messages](QMessageBox& box) {
        messages.push_back(box.text().toStdString());
        return QMessageBox::Ok;
    });
    // The first line has two columns and the next has one, so their measures cannot be paired up.
    EXPECT_FALSE(lines[0]->CanMergeWithNext());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Numbers of barlines in systems aren't equal", 0), 0u);
    // Across the page break: one column each.
    EXPECT_TRUE(lines[1]->CanMergeWithNext());
    EXPECT_TRUE(lines[2]->CanMergeWithPrev());
    // The part's ends: nothing to merge with, no message.
    EXPECT_FALSE(lines[0]->CanMergeWithPrev());
    EXPECT_FALSE(lines[2]->CanMergeWithNext());
    // Still the one message from the unequal columns: neither a possible merge nor a missing
    // neighbour adds another.
    EXPECT_EQ(messages.size(), 1u);
    // The hook refers to the local list of messages, so it is taken off before that list goes
    // away.
    SetMessageBoxHook({});
}

TEST_F(PagedLineTest, TheNextLinesStavesMoveUnderThisLinesAndItsSystemsGo)
{
    CSystem* pTarget = layout.System(2);
    // Fetched while system 3 still exists; the merge removes that system and moves its measures
    // into system 2.
    const CMeasure* pMoved = layout.System(3)->GetMeasure(0);
    EXPECT_TRUE(lines[1]->MergeStavesWithNext(nullptr));
    EXPECT_EQ(layout.Manager().GetSystemCount(), 3);
    EXPECT_EQ(layout.Manager().GetStaffCount(), 4);
    // The two staves of the next line come after the two already there, so its staff 0 lands at
    // index 2. It is the same measure object, not a copy.
    EXPECT_EQ(pTarget->GetMeasure(2), pMoved);
    EXPECT_TRUE(scoretest::GridHolds(layout.Manager()));
}

TEST_F(PagedLineTest, ThisLinesStavesMoveUnderThePreviousLines)
{
    CSystem* pTarget = layout.System(2);
    // Staff 1 this time: it follows the two staves of the line above and so becomes staff 2 + 1 =
    // 3.
    const CMeasure* pMoved = layout.System(3)->GetMeasure(1);
    EXPECT_TRUE(lines[2]->MergeStavesWithPrev(nullptr));
    EXPECT_EQ(layout.Manager().GetSystemCount(), 3);
    EXPECT_EQ(pTarget->GetMeasure(3), pMoved);
}

TEST_F(PagedLineTest, LinesOfOtherColumnsOrWithoutANeighbourMergeNothing)
{
    // The snapshot covers the four refusals together, so a merge that gave up halfway and still
    // returned false would be noticed.
    const std::string strBefore = scoretest::Snapshot(layout.Manager());
    EXPECT_FALSE(lines[0]->MergeStavesWithNext(nullptr));
    EXPECT_FALSE(lines[1]->MergeStavesWithPrev(nullptr));
    EXPECT_FALSE(lines[0]->MergeStavesWithPrev(nullptr));
    EXPECT_FALSE(lines[2]->MergeStavesWithNext(nullptr));
    EXPECT_EQ(scoretest::Snapshot(layout.Manager()), strBefore);
}

TEST(LayoutLineNames, StaffNamesFollowTheSettingOnTheScoresFirstLineAndTheOthers)
{
    // Rows 0 and 2: staff 1 is an ossia staff, which never shows a name.
    struct Case {
        int nMode;
        std::vector<std::string> first, other;
    };
    // The recorded calls give the row, the name offset, whether the short form is used, and the
    // text. Numbers are drawn as short names and count regular staves only, so Horn on row 2 is
    // "2." and not "3.".
    const std::vector<std::string> full = {"DrawStaffName 0 300 0 \"Flute\"", "DrawStaffName 2 300 0 \"Horn\""};
    const std::vector<std::string> shortNames = {"DrawStaffName 0 300 1 \"Fl\"", "DrawStaffName 2 300 1 \"Ho\""};
    const std::vector<std::string> numbers = {"DrawStaffName 0 300 1 \"1.\"", "DrawStaffName 2 300 1 \"2.\""};
    const Case cases[] = {
        {CLayoutLine::namesFullThenAbbreviated, full, shortNames},
        {CLayoutLine::namesFullOnFirstLine, full, {}},
        {CLayoutLine::namesAbbreviated, shortNames, shortNames},
        {CLayoutLine::namesAbbreviatedOnFirstLine, shortNames, {}},
        {CLayoutLine::namesNumbers, numbers, numbers},
        {CLayoutLine::namesNone, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMode);
        // Declared before the score so that it outlives it; the score holds a pointer to it until
        // its own end.
        scoretest::SettingsDocument document{{CLayoutLine::PROPERTY_STAFF_NAMES, c.nMode}};
        // Two lines of one system each on the first page.
        layouttest::LayoutTestScore layout{3, {20000, 20000}};
        layout.score.SetDocument(&document);
        const char* names[] = {"Flute", "Ossia", "Horn"};
        for (int s = 0; s < 3; ++s) {
            layout.Manager().GetStaff(s)->SetNameText(names[s]);
            // The short names are the first two letters, "Fl" and "Ho", so full and short forms
            // cannot be taken for each other.
            layout.Manager().GetStaff(s)->SetAbbreviationText(CString(names[s]).Left(2));
        }
        layout.Manager().GetStaff(1)->SetKind(CStaff::kindOssiaBelow);
        for (int k = 0; k < 2; ++k)
            layout.System(k)->SetLayoutParam(CSystem::paramNamePosition, 300);
        layout.Paginate();
        ASSERT_EQ(layouttest::LayoutText(*layout.pPart), "0|1");

        const CLayoutPage* pPage = layout.pPart->GetFirstLayoutPage();
        for (size_t i = 0; i < 2; ++i) {
            // A fresh context for each line keeps the calls of the first line out of the second
            // one's list.
            CRecordingPaintContext context;
            CLayoutLine& line = *pPage->GetLines()[i];
            line.Layout(context);
            line.Draw(context, nullptr, nullptr);
            EXPECT_EQ(context.CallsStartingWith("DrawStaffName"), i == 0 ? c.first : c.other) << "line " << i;
        }
    }
}

} // namespace
} // namespace tv
