/*
 * Checks how CPaintContext places pages and staff rows, converts between staff steps and device y,
 * picks colours, and selects and restores pens, text colours and clips. The layout tests follow
 * one order: ResetPages, then AddPage, then AddStaffRow, because a row takes its place from the
 * page and from the running y left by the row before it. Conversions then work against the current
 * row, which SetCurrentStaff or a Select call changes. The fixtures build on each other: TwoRows
 * holds a ready two-row page and LyricLines adds text styles to it, while ColourRoles stores
 * colour settings and Painting adds a real device context over a recording device. Expected values
 * are written out as numbers, so a change to a scale, gap or rounding rule shows up here.
 */
#include "Score/Pagging/PaintContext.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "../../RecordingPaintDevice.h"
#include "Score/ETextStyleMgr.h"
#include "../Layout/RecordingPaintContext.h"
#include "../ScorePageTestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace tv {
namespace {

using layouttest::CRecordingPaintContext;
using test::PaintRecord;
using test::RecordingPaintDevice;
using PC = CPaintContext;

// Registered rows and pages are only keys to the context: addresses that
// are never followed.
std::array<char, 8> g_keys;
// Row keys use the first four bytes of g_keys and page keys the last four, so n must stay within 0
// to 3 in both functions. RowKey(4) would be the same address as PageKey(0).
const CLayoutStaffRow* RowKey(int n)
{
    return reinterpret_cast<const CLayoutStaffRow*>(&g_keys[static_cast<size_t>(n)]);
}
const CLayoutPage* PageKey(int n)
{
    return reinterpret_cast<const CLayoutPage*>(&g_keys[static_cast<size_t>(4 + n)]);
}

// Two staves of one part on a page at the origin, zoom 100: the first
// row's top line at y 100 (spacing 20, bottom line at 180), the second's at
// 280 (bottom line at 360); 100 above the first row, 40 below the second.
class TwoRows : public ::testing::Test {
protected:
    explicit TwoRows(CETextStyleMgr* pStyles = nullptr) : context(pStyles)
    {
        context.ResetPages(PC::ARRANGE_PRINT);
        context.AddPage(PageKey(0), 10000, 20000, 0, 0, 0, 0, 0, 0, FALSE);
        context.AddStaffRow(0, RowKey(0), 0, 100, 20, 40, 2, FALSE, FALSE, TRUE, FALSE, FALSE, {}, 0x8008, 0x8000);
        // The second top comes from the running y: 100 above, four spaces of 20 and 40 below leave
        // it at 220, and this row's own 60 above gives 280. Registering the rows in another order
        // would move both.
        context.AddStaffRow(1, RowKey(1), 0, 60, 20, 40, 2, FALSE, FALSE, FALSE, TRUE, FALSE, {}, 0x8008, 0x8000);
    }

    CRecordingPaintContext context;
};

// A step word holds the step in its low 16 bits, with 0x8000 as the bottom line and one step per
// half spacing upward. On the first row y is 180 - (step - 0x8000) * 10, so 0x8009 gives 90. The
// neighbour flags apply the same step to the row before or after the current one.
TEST_F(TwoRows, StepsAndFinePositionsBecomeDeviceY)
{
    struct Case {
        const char* name;
        int nRow;
        int nStepWord;
        int y;
    };
    // When the flag points past the first or last row, the step itself is ignored and the row's
    // outer edge is the answer: 100 - 100 = 0 at the top and 360 + 40 = 400 at the bottom.
    const Case cases[] = {
        {"top line", 0, 0x8008, 100},
        {"bottom line", 0, 0x8000, 180},
        {"space above the top line", 0, 0x8009, 90},
        {"the current-staff flag changes nothing", 1, 0x80000 | 0x8000, 360},
        {"next staff", 0, PC::STEP_NEXT_STAFF | 0x8008, 280},
        {"previous staff", 1, PC::STEP_PREVIOUS_STAFF | 0x8000, 180},
        {"above the first row: its extent above", 0, PC::STEP_PREVIOUS_STAFF | 0x8008, 0},
        {"below the last row: its extent below", 1, PC::STEP_NEXT_STAFF | 0x8000, 400},
        {"other flags select no other row", 0, 0x30000 | 0x8008, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each word is read relative to the current row, so the row has to be chosen before any
        // conversion.
        context.SetCurrentStaff(RowKey(c.nRow));
        EXPECT_EQ(context.StepToY(c.nStepWord), c.y);
        // As a fine position without fraction; a clamped row's edge offset
        // counts once.
        EXPECT_EQ(context.PositionToY(c.nStepWord << 8), c.y);
        EXPECT_DOUBLE_EQ(context.PositionToYExact(c.nStepWord << 8), c.y);
    }

    // The fraction counts upward in 255ths of half a spacing.
    context.SetCurrentStaff(RowKey(0));
    // A fraction of 255 is a whole step and gives the same y as step 0x8001. With 128 the offset
    // is 10 * 128 / 255, about 5.02, so 174.98 rounds to 175.
    EXPECT_EQ(context.PositionToY((0x8000 << 8) | 255), 170);
    EXPECT_EQ(context.PositionToY((0x8000 << 8) | 128), 175);
    EXPECT_DOUBLE_EQ(context.PositionToYExact((0x8000 << 8) | 255), 170.0);
}

// The inverse of the test above: the step is the distance up from the bottom line divided by half
// a spacing, so y 140 on the first row gives (180 - 140) / 10 = 4. A result on the current staff
// carries the bit 0x80000, one on a neighbour carries that neighbour's flag instead.
TEST_F(TwoRows, DeviceYBecomesStepsOnTheCurrentOrANeighbourStaff)
{
    struct Case {
        const char* name;
        int nRow;
        int y;
        BOOL bAllowCross;
        int nHint;
        int nStep;
    };
    // Without crossing, y 170 is still counted from the second row's bottom line: (360 - 170) / 10
    // = 19, or 0x13. With crossing it belongs to the first row, one step above 180. At 230, midway
    // between the staves, the current row keeps it as step -5 (0x7FFB), unless the hint names the
    // next staff, which counts (360 - 230) / 10 = 13.
    const Case cases[] = {
        {"on the staff", 0, 140, FALSE, 0, 0x80000 | 0x8004},
        {"far below, not crossing", 1, 170, FALSE, 0, 0x80000 | 0x8013},
        {"just above the upper staff's bottom line", 1, 170, TRUE, 0, PC::STEP_PREVIOUS_STAFF | 0x8001},
        {"just below the lower staff's top line", 0, 290, TRUE, 0, PC::STEP_NEXT_STAFF | 0x8007},
        {"between the staves stays", 0, 230, TRUE, 0, 0x80000 | 0x7FFB},
        {"between the staves, dragged from below", 0, 230, TRUE, PC::STEP_NEXT_STAFF, PC::STEP_NEXT_STAFF | 0x800D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.SetCurrentStaff(RowKey(c.nRow));
        EXPECT_EQ(context.PositionToStaffStep(c.y, c.bAllowCross, c.nHint), c.nStep);
    }

    // Staves of different parts never cross.
    CRecordingPaintContext parts;
    parts.ResetPages(PC::ARRANGE_PRINT);
    parts.AddPage(PageKey(0), 10000, 20000, 0, 0, 0, 0, 0, 0, FALSE);
    parts.AddStaffRow(0, RowKey(0), 0, 100, 20, 40, 2, FALSE, FALSE, TRUE, FALSE, FALSE, {}, 0x8008, 0x8000);
    // The geometry equals the fixture's and only the first argument differs, 5 instead of 1. That
    // alone stops the crossing, so 170 comes back as 19 steps above this row's bottom line
    // although crossing is allowed.
    parts.AddStaffRow(5, RowKey(1), 0, 60, 20, 40, 2, FALSE, FALSE, FALSE, TRUE, FALSE, {}, 0x8008, 0x8000);
    parts.SetCurrentStaff(RowKey(1));
    EXPECT_EQ(parts.PositionToStaffStep(170, TRUE, 0), 0x80000 | 0x8013);

    // Fine positions carry the fraction between two steps; line steps
    // round to the nearest line.
    context.SetCurrentStaff(RowKey(0));
    EXPECT_EQ(context.YToPosition(140, FALSE, 0), (0x80000 | 0x8004) << 8);
    // 145 lies 3.5 steps above the bottom line: step 3 with half of 255, rounded to 128, as the
    // fraction.
    EXPECT_EQ(context.YToPosition(145, FALSE, 0), ((0x80000 | 0x8003) << 8) + 128);
    // Lines sit on the even steps, so 3.5 goes to step 4, the nearest line.
    EXPECT_EQ(context.YToLineStep(145), 0x80000 | 0x8004);
    // The row is named by the last argument and not by the current staff: the first row is
    // current, yet 290 is measured from the second row's bottom line, (360 - 290) / 10 = 7. The
    // result has no staff flag.
    EXPECT_EQ(context.YToStep(290, 0, 1), 0x8007);
    // No row answers to 2, and the result is a plain 0, which differs from the word of any step
    // near a staff.
    EXPECT_EQ(context.YToStep(290, 0, 2), 0);
}

TEST_F(TwoRows, StaffSelectionAndItsQueries)
{
    // The height is the four spaces between the outer lines, 4 * 20, without the room above and
    // below. The call also makes the row current, as the next check shows.
    EXPECT_EQ(context.SelectStaffGetHeight(RowKey(1)), 80);
    EXPECT_EQ(context.GetCurrentStaffKey(), RowKey(1));
    const POINT topLeft = context.SelectStaffGetTopLeft(RowKey(1));
    // The corner is 10 device units right of the row's x origin, an inset that is the same at zoom
    // 50 in the page frame test. Its y includes the room above the row: 280 - 60 = 220.
    EXPECT_EQ(topLeft.x, 10);
    EXPECT_EQ(topLeft.y, 220);

    // A row never registered leaves the current one as it was.
    context.SetCurrentStaff(RowKey(3));
    EXPECT_EQ(context.GetCurrentStaffKey(), RowKey(1));
    EXPECT_EQ(context.GetStaffTopY(), 280);
    // A page key that was never registered is ignored in the same way, so the current row survives
    // the call.
    context.DrawPageFrame(PageKey(2), FALSE);
    EXPECT_EQ(context.GetStaffTopY(), 280);

    // The row's spans are replaced; its x origin becomes the context's.
    context.SetStaffSpans({{10, 20}});
    ASSERT_EQ(context.GetCurrentRow()->spans.size(), 1u);
    EXPECT_EQ(context.GetCurrentRow()->spans[0].nEnd, 20);
    // Any value other than the row's own origin of 0 will do here; without it the check after
    // UseStaffXOrigin could pass with nothing done.
    context.SetXOrigin(999);
    context.UseStaffXOrigin();
    EXPECT_EQ(context.GetXOrigin(), 0);
}

// Page positions and the running y stay in unscaled score units, while a row's vertical values are
// stored scaled to the zoom. The zoom is therefore set before anything is registered.
TEST(PaintContextRegistration, RowsTakeTheirPlaceFromThePageAtTheZoom)
{
    CRecordingPaintContext context;
    context.SetZoom(50.0);
    context.ResetPages(PC::ARRANGE_PRINT);
    context.AddPage(PageKey(0), 10000, 20000, 300, 200, 300, 200, 100, 50, FALSE);
    EXPECT_EQ(context.GetXOrigin(), 300);
    EXPECT_EQ(context.GetRunningY(), 350);
    context.AddStaffRow(3, RowKey(0), 40, 101, 1, 30, 1, TRUE, FALSE, TRUE, TRUE, TRUE, {{0, 5}}, 0x8008, 0x8000);
    // Adding a row also makes it current, so it can be read without SetCurrentStaff.
    const tagStaffRowRecord* pRow = context.GetCurrentRow();
    ASSERT_NE(pRow, nullptr);
    // (350 + 101) / 2 is 225.5 and the half is dropped; the extent above, 101 / 2, becomes 50 in
    // the same way.
    EXPECT_EQ(pRow->topY, 225);
    // A spacing that rounds below 2 device units is raised to 2.
    EXPECT_EQ(pRow->lineSpacing, 2);
    EXPECT_DOUBLE_EQ(pRow->lineSpacingExact, 0.5);
    // The x origin is not scaled: the page's 300 plus the row's 40, even at zoom 50.
    EXPECT_EQ(pRow->xOrigin, 340);
    EXPECT_EQ(pRow->extentAbove, 50);
    EXPECT_EQ(pRow->extentBelow, 15);
    EXPECT_EQ(pRow->flags, PC::ROW_OPTION4 | PC::ROW_FIRST | PC::ROW_LAST);
    EXPECT_EQ(pRow->staffNumber, 3);
    EXPECT_TRUE(pRow->partial);
    // The row moves the running y by its unscaled height: 101 above, 30 below and four spaces of
    // 1. The raised device spacing of 2 does not enter into it.
    EXPECT_EQ(context.GetRunningY(), 350 + 101 + 30 + 4);

    // Without a page a row has nowhere to go.
    context.ResetPages(PC::ARRANGE_PRINT);
    context.AddStaffRow(0, RowKey(1), 0, 100, 20, 40, 1, FALSE, FALSE, TRUE, TRUE, FALSE, {}, 0x8008, 0x8000);
    context.SetCurrentStaff(RowKey(1));
    // The reset has dropped the row that was current before, and the new one was not taken. Each
    // conversion below must answer 0 when there is no current row.
    EXPECT_EQ(context.GetCurrentRow(), nullptr);
    EXPECT_EQ(context.StepToY(0x8000), 0);
    EXPECT_EQ(context.PositionToY(0x800000), 0);
    EXPECT_EQ(context.YToPosition(10, TRUE, 0), 0);
    EXPECT_EQ(context.SelectStaffGetHeight(RowKey(1)), 0);
}

TEST(PaintContextRegistration, TextSpacingLeavesOutTheSmallestAndLargestStaves)
{
    struct Case {
        std::vector<int> spacings;
        int nTextSpacing;
    };
    // With more than two rows the smallest and the largest are dropped and the rest averaged in
    // whole numbers: 20 and 25 give 22. With two rows the smaller spacing is used, and a single
    // row counts as it is.
    const Case cases[] = {
        {{10, 20, 20, 30}, 20},
        {{10, 30}, 10},
        {{10, 20, 25, 30}, 22},
        {{15}, 15},
        // Without rows nothing is sized by it.
        {{}, 0},
    };
    for (const Case& c : cases) {
        CRecordingPaintContext context;
        context.ResetPages(PC::ARRANGE_PRINT);
        context.AddPage(PageKey(0), 10000, 20000, 0, 0, 0, 0, 0, 0, FALSE);
        // A case can have at most four spacings, since RowKey has only four addresses of its own.
        for (size_t i = 0; i < c.spacings.size(); ++i)
            context.AddStaffRow(0, RowKey(static_cast<int>(i)), 0, 0, c.spacings[i], 0, 1, FALSE, FALSE, TRUE, TRUE,
                                FALSE, {}, 0x8008, 0x8000);
        // The spacing is worked out from the rows registered so far, so this call comes after the
        // last AddStaffRow.
        context.ComputeTextSpacing();
        EXPECT_EQ(context.GetPaintTextSpacing(), c.nTextSpacing) << c.spacings.size();
    }
}

TEST(PaintContextPages, ArrangementsPlaceThePages)
{
    struct Case {
        const char* name;
        int nArrangement;
        // Passed as the last argument of AddPage. In the facing arrangement a set value closes the
        // row after that page, so the second page starts again at the left edge, one row down.
        std::vector<BOOL> endsRow;
        std::vector<CPoint> origins;
    };
    // Pages of 1000 x 2000, 3 x 457 apart.
    const Case cases[] = {
        {"horizontal", PC::ARRANGE_HORIZONTAL, {0, 0, 0}, {{3600, 3600}, {5971, 3600}, {8342, 3600}}},
        {"vertical", PC::ARRANGE_VERTICAL, {0, 0, 0}, {{3600, 3600}, {3600, 6971}, {3600, 10342}}},
        {"long view", PC::ARRANGE_LONG, {0, 0, 0}, {{3600, 3600}, {3600, 6971}, {3600, 10342}}},
        {"facing", PC::ARRANGE_FACING, {0, 0, 0}, {{3600, 3600}, {5971, 3600}, {3600, 6971}}},
        {"facing, first page ends its row", PC::ARRANGE_FACING, {1, 0, 0}, {{3600, 3600}, {3600, 6971}, {5971, 6971}}},
        {"printing", PC::ARRANGE_PRINT, {0, 0, 0}, {{0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingPaintContext context;
        context.ResetPages(c.nArrangement);
        for (int i = 0; i < 3; ++i)
            context.AddPage(PageKey(i), 1000, 2000, 0, 0, 0, 0, 0, 0, c.endsRow[static_cast<size_t>(i)]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(context.GetPageOrigin(i).x, c.origins[static_cast<size_t>(i)].x) << i;
            EXPECT_EQ(context.GetPageOrigin(i).y, c.origins[static_cast<size_t>(i)].y) << i;
        }
        // The extents are the far edges of the outermost pages, with no gap or shadow added. Three
        // pages side by side reach 8342 + 1000 = 9342 to the right and 3600 + 2000 = 5600 down.
        int nRight = 0;
        int nBottom = 0;
        for (const CPoint& origin : c.origins) {
            nRight = std::max(nRight, origin.x + 1000);
            nBottom = std::max(nBottom, origin.y + 2000);
        }
        EXPECT_EQ(context.GetExtentRight(), nRight);
        EXPECT_EQ(context.GetExtentBottom(), nBottom);
    }
}

TEST(PaintContextPages, PageRectanglesAndLookups)
{
    CRecordingPaintContext context;
    context.SetZoom(50.0);
    context.ResetPages(PC::ARRANGE_HORIZONTAL);
    context.AddPage(PageKey(0), 1000, 2001, 0, 0, 0, 0, 0, 0, FALSE);
    context.AddPage(PageKey(1), 1000, 2000, 0, 0, 0, 0, 0, 0, FALSE);

    const CRect rect = context.GetPageRect(0);
    // Each edge is halved on its own and loses its fraction: the bottom is (3600 + 2001) / 2 =
    // 2800. The shadow adds the page gap, 457 / 2 = 228, and one unit more.
    EXPECT_EQ(rect, CRect(1800, 1800, 2300, 2800));
    EXPECT_EQ(context.GetPageShadowRect(0), CRect(1800, 1800, 2300 + 228 + 1, 2800 + 228 + 1));
    EXPECT_EQ(context.GetPageOriginDevice(1), CPoint(2985, 1800));
    EXPECT_EQ(context.PageOriginToDevice(1), CPoint(2985, 1800));
    // Lookups take score units, not device units, so the zoom of 50 plays no part. The first page
    // covers x 3600 to 4600, and 4601 falls in the gap. The bottom edge is outside the page: 5599
    // hits the second page, 5600 does not.
    EXPECT_EQ(context.FindPageAt(CPoint(3600, 3600)), 0);
    EXPECT_EQ(context.FindPageAt(CPoint(4601, 3600)), -1);
    EXPECT_EQ(context.FindPageAt(CPoint(5971, 5599)), 1);
    EXPECT_EQ(context.FindPageAt(CPoint(5971, 5600)), -1);

    // An index outside the table gives the empty rectangle or the origin.
    for (int nIndex : {-1, 2}) {
        EXPECT_TRUE(context.GetPageRect(nIndex).IsRectEmpty()) << nIndex;
        EXPECT_TRUE(context.GetPageShadowRect(nIndex).IsRectEmpty()) << nIndex;
        EXPECT_EQ(context.GetPageOrigin(nIndex), CPoint(0, 0)) << nIndex;
        EXPECT_EQ(context.GetPageOriginDevice(nIndex), CPoint(0, 0)) << nIndex;
        EXPECT_EQ(context.PageOriginToDevice(nIndex), CPoint(0, 0)) << nIndex;
    }
}

TEST(PaintContextPaint, LineWidthFollowsTheZoom)
{
    // The width is 0.6 units per percent of zoom: 60 at 100 and 300 at 500. At 1 percent the 0.6
    // must come out as 1, not 0.
    for (const auto& [dZoom, nWidth] : {std::pair{1.0, 1}, std::pair{100.0, 60}, std::pair{500.0, 300}}) {
        CRecordingPaintContext context;
        context.SetZoom(dZoom);
        context.BeginPaint(nullptr, TRUE, TRUE);
        EXPECT_EQ(context.GetLineWidth(), nWidth) << dZoom;
        EXPECT_TRUE(context.IsMonochrome());
        EXPECT_TRUE(context.IsPrintOutput());
    }
}

// Application settings holding the colour roles at their defaults.
class ColourRoles : public ::testing::Test {
protected:
    ColourRoles()
    {
        const std::pair<UINT, DWORD> defaults[] = {
            {1552, 0x000000}, {1554, 0x000000}, {1555, 0x0000CC}, {1556, 0x00CC00}, {1557, 0xCC0000},
            {1558, 0x999999}, {1559, 0x999999}, {1560, 0x9999FF}, {1562, 0x99FF99}, {1563, 0xFF9999},
            {1564, 0x0BADBF}, {1565, 0x6DA4F4}, {1567, 0x0AD500}, {1566, 0xFFFFFF}, {1561, 0xC0FFFF},
            {1553, 0xCCFFFF}, {1568, 0xF9EDD7}, {1569, 0x86C888}, {1570, 0xA44142},
        };
        for (const auto& [nId, dwValue] : defaults)
            settings.SetDword(nId, dwValue);
        // The colours are read from the settings when a paint begins, so the defaults have to be
        // stored before this call.
        context.BeginPaint(nullptr, FALSE, FALSE);
    }

    // Declared before the context, so the settings are in place when it is built and are released
    // only after it is gone.
    page_test::SettingsScope settings;
    CRecordingPaintContext context;
};

TEST_F(ColourRoles, GetColorFollowsTheRuleOrder)
{
    struct Case {
        const char* name;
        int nVoice;
        int nFlags;
        COLORREF crColor;
    };
    // Without COLOR_FULL a voice or event colour moves two thirds of the way to white: 0x00
    // becomes 0xAA and 0xCC becomes 204 + 51 * 2 / 3 = 238, or 0xEE. Highlighted, selected and
    // page colours are not faded. Cases with two flags fix which rule wins: black, then
    // highlighted before selected, and selected before slur.
    const Case cases[] = {
        {"voice colour faded toward the page", 1, 0, 0x00AAAAEE},
        {"full strength", 1, PC::COLOR_FULL, 0x0000CC},
        {"black wins over everything", -1, PC::COLOR_BLACK | PC::COLOR_SELECTED, 0},
        {"page background", 2, PC::COLOR_PAGE | PC::COLOR_HIDDEN, 0xFFFFFF},
        {"highlighted event, faded", 0, PC::COLOR_EVENT_HIGHLIGHTED, 0x00ADF1AA},
        {"highlighted before selected", 0, PC::COLOR_HIGHLIGHTED | PC::COLOR_SELECTED, 0x6DA4F4},
        {"selected", 0, PC::COLOR_SELECTED | PC::COLOR_SLUR, 0x0BADBF},
        {"slur", 0, PC::COLOR_SLUR | PC::COLOR_FULL, 0xA44142},
        {"hidden voice", 2, PC::COLOR_HIDDEN | PC::COLOR_FULL, 0x99FF99},
        {"hidden without voice", -1, PC::COLOR_HIDDEN | PC::COLOR_FULL, 0x999999},
        {"given", 3, PC::COLOR_GIVEN | PC::COLOR_FULL, 0x123456},
        {"no voice: the default colour", -1, PC::COLOR_FULL, 0},
        {"a voice beyond 3 is no voice", 5, PC::COLOR_FULL, 0},
        {"a hidden voice beyond 3 is no voice", 4, PC::COLOR_HIDDEN | PC::COLOR_FULL, 0x999999},
        {"a negative voice is no voice", -2, PC::COLOR_HIDDEN | PC::COLOR_FULL, 0x999999},
    };
    for (const Case& c : cases)
        EXPECT_EQ(context.GetColor(c.nVoice, c.nFlags, 0x123456), c.crColor) << c.name;

    context.SetColourByVoice(FALSE);
    // With colouring by voice off, a voice gets the default colour and a hidden voice gets the
    // same grey as a hidden object without a voice.
    EXPECT_EQ(context.GetColor(1, PC::COLOR_FULL, 0), 0u);
    EXPECT_EQ(context.GetColor(2, PC::COLOR_HIDDEN | PC::COLOR_FULL, 0), 0x999999u);
}

TEST_F(ColourRoles, RolesAreReadAtEachPaint)
{
    settings.SetDword(1555, 0x00FF00);
    // The setting has changed, but the context still answers with the value it took at the last
    // BeginPaint.
    EXPECT_EQ(context.GetColor(1, PC::COLOR_FULL, 0), 0x0000CCu);
    context.BeginPaint(nullptr, FALSE, FALSE);
    EXPECT_EQ(context.GetColor(1, PC::COLOR_FULL, 0), 0x00FF00u);
}

// A paint into the recording device with the default colour roles.
class Painting : public ColourRoles {
protected:
    Painting() : dc(nullptr, new QPainter(&device), nullptr)
    {
        // A colour that none of the roles uses, so a check for it can only succeed if the original
        // text colour was restored.
        dc.SetTextColor(0x010203);
        context.BeginPaint(&dc, FALSE, FALSE);
    }
    // The context belongs to the base class and outlives dc, so the paint is ended here, while dc
    // still exists.
    ~Painting() override { context.EndPaint(); }

    // Must stay declared before dc: the painter given to dc is opened on this device, and members
    // are destroyed in reverse, so the device goes last.
    RecordingPaintDevice device{QSize(4000, 4000)};
    CDC dc;
};

TEST_F(Painting, PushesSelectAndPopsRestoreInReverse)
{
    CPen* pBefore = dc.GetCurrentPen();
    // A colour push selects both a text colour and a pen, and PopColors has to bring back the two
    // together.
    context.PushColor(PC::COLOR_FULL, 1, 0);
    EXPECT_EQ(dc.GetTextColor(), 0x0000CCu);
    ASSERT_NE(dc.GetCurrentPen(), nullptr);
    EXPECT_EQ(dc.GetCurrentPen()->GetQPen().color(), ColorFromColorRef(0x0000CC));
    CPen* pVoicePen = dc.GetCurrentPen();
    context.PushColorValue(0x00FF00);
    EXPECT_EQ(dc.GetTextColor(), 0x00FF00u);
    context.PushPen(0xFF0000, 3, PS_SOLID);
    // Takes off only the pushed pen and uncovers the one that the last colour push selected. Pens
    // pushed on top of a colour are popped before that colour.
    context.PopPens(1);
    EXPECT_EQ(dc.GetCurrentPen()->GetQPen().color(), ColorFromColorRef(0x00FF00));

    context.PopColors(1);
    EXPECT_EQ(dc.GetTextColor(), 0x0000CCu);
    EXPECT_EQ(dc.GetCurrentPen(), pVoicePen);
    context.PopColors(1);
    EXPECT_EQ(dc.GetTextColor(), 0x010203u);
    EXPECT_EQ(dc.GetCurrentPen(), pBefore);
    // More pops than pushes change nothing.
    context.PopColors(2);
    EXPECT_EQ(dc.GetTextColor(), 0x010203u);
    EXPECT_EQ(dc.GetCurrentPen(), pBefore);

    // Without a device context pushes and pops do nothing.
    context.EndPaint();
    context.PushColorValue(0x00FF00);
    context.BeginPaint(&dc, FALSE, FALSE);
    // Had the push without a device context been remembered, this pop would find an entry and
    // could change the colour.
    context.PopColors(1);
    EXPECT_EQ(dc.GetTextColor(), 0x010203u);
}

TEST_F(Painting, PageFrameDrawsSheetAndShadowAndPopsWhatItPushed)
{
    context.SetZoom(50.0);
    context.ResetPages(PC::ARRANGE_HORIZONTAL);
    context.AddPage(PageKey(0), 1000, 2000, 0, 0, 0, 0, 0, 0, FALSE);
    context.AddPage(PageKey(1), 1000, 2000, 0, 0, 0, 0, 0, 0, FALSE);
    CPen* pBefore = dc.GetCurrentPen();

    struct Case {
        BOOL bImage;
        QColor sheet;
    };
    for (const Case& c : {Case{FALSE, ColorFromColorRef(0xFFFFFF)}, Case{TRUE, ColorFromColorRef(0xC0FFFF)}}) {
        // Drops the records of the previous case, so the rectangles found below come from this
        // frame alone.
        device.Clear();
        context.DrawPageFrame(PageKey(0), c.bImage);
        std::vector<QRectF> sheets;
        std::vector<QRectF> shadows;
        for (const PaintRecord& record : device.RecordsOf(PaintRecord::Rect)) {
            if (record.brush.style() == Qt::SolidPattern && record.brush.color() == c.sheet)
                sheets.push_back(record.rect);
            if (record.brush.style() == Qt::SolidPattern && record.brush.color() == ColorFromColorRef(0x888888))
                shadows.push_back(record.rect);
        }
        ASSERT_FALSE(sheets.empty()) << c.bImage;
        EXPECT_EQ(sheets.front().topLeft(), QPointF(1800, 1800));
        // Shadows one page gap (228 device units) plus one wide, below and
        // right of the sheet.
        ASSERT_GE(shadows.size(), 2u);
        // The shadow is two strips. The first runs below the sheet from its bottom edge, 2800, the
        // second beside it from its right edge, 2300. Both start 229 units in from the sheet's
        // corner, which gives the offset look.
        EXPECT_EQ(shadows[0].topLeft(), QPointF(1800 + 229, 2800));
        EXPECT_EQ(shadows[1].topLeft(), QPointF(2300, 1800 + 229));
        EXPECT_EQ(dc.GetCurrentPen(), pBefore);
        EXPECT_EQ(dc.GetTextColor(), 0x010203u);
    }

    // The frame makes its page current: a row registered now lands on it.
    context.DrawPageFrame(PageKey(0), FALSE);
    context.AddStaffRow(0, RowKey(0), 0, 0, 20, 0, 1, FALSE, FALSE, TRUE, TRUE, FALSE, {}, 0x8008, 0x8000);
    // The second page was added last, so a row at the first page's left edge shows that
    // DrawPageFrame switched pages.
    EXPECT_EQ(context.SelectStaffGetTopLeft(RowKey(0)).x, context.GetPageRect(0).left + 10);
}

TEST_F(Painting, StaffSpansClipTheRowUntilCleared)
{
    context.ResetPages(PC::ARRANGE_PRINT);
    context.AddPage(PageKey(0), 10000, 20000, 0, 0, 0, 0, 0, 0, FALSE);
    context.AddStaffRow(0, RowKey(0), 0, 100, 20, 40, 1, FALSE, FALSE, TRUE, TRUE, TRUE, {}, 0x8008, 0x8000);
    context.SetXOrigin(1000);
    dc.SetViewportOrg(5, 0);

    // Spans are offsets from the x origin, and the viewport origin shifts them too: 1000 + 100 + 5
    // = 1105 on the left and 1000 + 500 + 5 = 1505 on the right. The gap between the two spans
    // makes the region complex. The top is the row's upper extent, 100 - 100 = 0.
    context.ClipToStaffSpans({{100, 200}, {400, 500}});
    RECT box{};
    EXPECT_EQ(dc.GetClipBox(&box), COMPLEXREGION);
    // Down to the bottom line (180) and one line width of 91 units more.
    EXPECT_EQ(CRect(box), CRect(1105, 0, 1505, 271));

    // An empty list is not the same as no clip: it leaves an empty clip box, so ClearClip is
    // needed to lift it.
    context.ClipToStaffSpans({});
    dc.GetClipBox(&box);
    EXPECT_TRUE(CRect(box).IsRectEmpty());

    context.ClearClip();
    EXPECT_EQ(dc.GetClipBox(&box), NULLREGION);
}

TEST(PaintContextSpans, SpansAreWidenedByTheirWidthAgainstTheClip)
{
    CRecordingPaintContext context;
    context.SetZoom(50.0);
    // The origin is added before scaling, so a span start of 1600 becomes (100 + 1600) / 2 = 850.
    context.SetXOrigin(100);
    const RECT clip{1000, 0, 2000, 100};
    EXPECT_TRUE(context.IsSpanVisible(0, 10, nullptr));
    EXPECT_TRUE(context.IsSpanVisible(1600, 1900, &clip));   // 850 to 1000, widened to 1150
    EXPECT_FALSE(context.IsSpanVisible(1400, 1600, &clip));  // 750 to 850, widened to 950
    // A widened span that only touches the clip's right edge still counts as visible.
    EXPECT_TRUE(context.IsSpanVisible(4100, 4300, &clip));   // 2100 to 2200, widened from 2000
    // From 2150 to 2250, widened to start at 2050, so it lies wholly past 2000.
    EXPECT_FALSE(context.IsSpanVisible(4200, 4400, &clip));
}

// The standard text styles, made before the context that uses them.
struct StandardStyles {
    CETextStyleMgr styles;
};

// Base classes are built in the order listed, so the styles exist when TwoRows hands their address
// to the context, and they are destroyed after it. As a member of this class they would be built
// too late.
class LyricLines : private StandardStyles, public TwoRows {
protected:
    LyricLines() : TwoRows(&styles) {}
};

TEST_F(LyricLines, TextLinesStepByTheLyricStyleHeight)
{
    // The lyric style is 13 high: 1238 score units at zoom 100.
    context.SetCurrentStaff(RowKey(0));
    EXPECT_EQ(context.TextLineY(0x8000 << 8, 0, 0), 180);
    EXPECT_EQ(context.TextLineY(0x8000 << 8, 1, 4), 180 - 619 + 1238);
    EXPECT_EQ(context.TextLineY(0x8000 << 8, 2, -8), 180 + 1238 + 2 * 1238);
}

} // namespace
} // namespace tv
