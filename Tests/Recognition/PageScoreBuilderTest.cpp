/*
 * Checks how staff records found on a page image become the systems, measures, margins and page
 * record of a score part. Tests put staff records on a BuilderPage, build it, then read the
 * outcome from the builder's line list, the system manager and the part's page list. Passing false
 * as BuildPage's second argument leaves the page open, which tests of the line list or the cursors
 * need, because finishing the page drops the list and moves outer space into the margins. Later
 * tests cover cursor searches, positions inside a line, a write and read back, and builders
 * running on parallel threads that share one document's id counter.
 */
#include "Recognition/PageScoreBuilder.h"

#include "Recognition/RecogList.h"
#include "Recognition/StaffTable.h"
#include "../Score/GridTestSupport.h"
#include "Score/Measure.h"
#include "Score/ObjectIdCounter.h"
#include "Score/DurationChunk.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "../Score/ScorePageTestSupport.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "PageScoreReadBack.h"
#include "RecognizedScoreIds.h"
#include "BuilderPage.h"
#include "StaffTestRecords.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace tv {
namespace {

using test::BuilderPage;
// Expected values are written as pixels * 9144 / DPI in int arithmetic, multiplied first and then
// truncated, to match the builder's own rounding. At 300 dots per inch a 2000 pixel staff gives
// 60960 units.
constexpr int DPI = test::BUILDER_PAGE_DPI;

// Gives one entry per measure of the system, in measure order: 1 when it is shown, 0 when it
// exists but is not on the page. A whole line's alignment can then be compared in one expectation,
// {0, 1, 1} for example.
std::vector<int> ShownMask(const CSystem* pSystem)
{
    std::vector<int> mask;
    for (int s = 0; s < pSystem->GetMeasureCount(); ++s)
        mask.push_back(pSystem->GetMeasure(s)->IsShown() ? 1 : 0);
    return mask;
}

// The order of the arithmetic matters: 10 * 9144 / 300 is 304, while dividing first would give 10
// * 30 = 300. The case of -10 tells truncation (-304) from rounding down (-305).
TEST(PageScoreBuilder, ConvertsPixelsToUnitsProductFirstTruncatingTowardZero)
{
    BuilderPage page;
    page.BuildPage();
    struct Case {
        int nPixels;
        int nUnits;
    };
    for (const Case& c : {Case{2550, 77724}, Case{3300, 100584}, Case{1, 30}, Case{10, 304}, Case{-10, -304},
                          Case{150, 4572}}) {
        SCOPED_TRACE(c.nPixels);
        EXPECT_EQ(page.Builder().ToUnits(c.nPixels), c.nUnits);
    }
    const tagScorePage& record = page.Builder().GetPageRecord();
    EXPECT_EQ(record.width, 77724);
    EXPECT_EQ(record.height, 100584);
}

// Follows one staff through both stages. While the page is open the outer space sits in the
// system's indents and the measure's lengths; FinishPage then moves it into the page's margins, so
// the same parameters are read twice with different expected values.
TEST(PageScoreBuilder, OneStaffPageUsesThePartsOnlySystemAndSetsMarginsAndSpacing)
{
    BuilderPage page;
    page.AddStaff(300, 2300, 600);
    page.BuildPage("scan.tif", false);
    CPageScoreBuilder& builder = page.Builder();

    ASSERT_EQ(page.Systems().GetSystemCount(), 1);
    ASSERT_EQ(page.Systems().GetStaffCount(), 1);
    CSystem* pSystem = page.Systems().GetSystem(0);
    ASSERT_EQ(builder.GetLineSystems(), std::vector<CSystem*>{pSystem});
    EXPECT_EQ(builder.GetState(), CPageScoreBuilder::stateSystemsAdded);
    EXPECT_EQ(pSystem->GetWidth(), 2000 * 9144 / DPI);
    EXPECT_EQ(pSystem->GetLayoutParam(CSystem::paramLeftIndent), 9144);
    // What remains of the page width right of the staff, less one unit: 77724 - 9144 - 60960 - 1 =
    // 7619. The same 7619 turns up below as the right margin.
    EXPECT_EQ(pSystem->GetLayoutParam(CSystem::paramRightIndent), 77724 - 9144 - 60960 - 1);

    const TBuilderStaff* pStaff = builder.GetLineList()->GetStaff(0);
    ASSERT_NE(pStaff, nullptr);
    EXPECT_EQ(pStaff->box, (TShortRect{300, 600, 2300, 680}));
    EXPECT_EQ(pStaff->nLineCount, 5);
    EXPECT_TRUE(pStaff->IsLastOfLine());

    CMeasure* pMeasure = pSystem->GetMeasure(0);
    EXPECT_TRUE(pMeasure->IsShown());
    EXPECT_EQ(pMeasure->GetStaffLineCount(), 5);
    // The line spacing in units: 20 * 9144 / 300 = 609.6, truncated to 609. The bottom margin is
    // worked out from this truncated value.
    EXPECT_EQ(pMeasure->GetParam(CMeasure::paramLayoutLength2), 609);
    EXPECT_EQ(pMeasure->GetImageRegion().page, 0);
    EXPECT_EQ(pMeasure->GetImageRegion().rect.left, 300);
    EXPECT_EQ(pMeasure->GetImageRegion().rect.bottom, 680);
    // Before the page is finished this holds the full distance from the page's top to the staff,
    // 600 pixels or 18288 units, and the next parameter holds the full distance from staff to page
    // bottom.
    EXPECT_EQ(pMeasure->GetParam(CMeasure::paramLayoutLength0), 18288);
    EXPECT_EQ(pMeasure->GetParam(CMeasure::paramLayoutLength1), 100584 - 680 * 9144 / DPI);

    CString strPath;
    int nPage = -1;
    ASSERT_TRUE(builder.GetPart()->GetPageImageInfo(0, strPath, nPage));
    EXPECT_EQ(nPage, 0);

    builder.FinishPage();
    // Finishing the page drops the line list, so the pStaff pointer taken from it above must not
    // be used from here on. The system and its measure belong to the score and stay valid.
    EXPECT_EQ(builder.GetLineList(), nullptr);
    const CScorePageList& pages = builder.GetPart()->GetPageList();
    ASSERT_EQ(pages.pages.size(), 1u);
    const tagScorePage& record = pages.pages[0];
    EXPECT_EQ(record.name, "Recognized page 1");
    EXPECT_EQ(record.leftMargin, 9144);
    EXPECT_EQ(record.rightMargin, 7619);
    EXPECT_EQ(record.topMargin, 6858);
    // Bottom: min(space below, 4c + 6858) - 4c with c = 609.
    EXPECT_EQ(record.bottomMargin, 6858);
    // Margin and remaining space add up to the distance measured before: 6858 + 11430 = 18288.
    // Space must not be counted twice or lost when it moves into the margin.
    EXPECT_EQ(pMeasure->GetParam(CMeasure::paramLayoutLength0), 18288 - 6858);
    EXPECT_EQ(pMeasure->GetParam(CMeasure::paramLayoutLength1), 100584 - 20726 - 6858);
    EXPECT_EQ(pSystem->GetLayoutParam(CSystem::paramLeftIndent), 0);
    EXPECT_EQ(pSystem->GetLayoutParam(CSystem::paramRightIndent), 0);
    // Expected to be -6858: 2286 less the 9144 units that went from the left indent into the left
    // margin.
    EXPECT_EQ(pSystem->GetLayoutParam(CSystem::paramNamePosition), 2286 - 9144);
    EXPECT_EQ(builder.GetStatistics().nPages, 1);
}

// A staff at 150 pixels lies 4572 units down, below the limit, so the margin takes it all and the
// measure keeps 0. At 300 pixels the gap is 9144: the margin takes 6858 and 2286 stay with the
// measure.
TEST(PageScoreBuilder, TopMarginTakesAtMost6858OfTheFirstGap)
{
    struct Case {
        int nTop;
        int nMargin;
        int nSpaceAbove;
    };
    for (const Case& c : {Case{150, 4572, 0}, Case{300, 6858, 2286}}) {
        SCOPED_TRACE(c.nTop);
        BuilderPage page;
        page.AddStaff(300, 2300, c.nTop);
        page.BuildPage();
        EXPECT_EQ(page.Builder().GetPart()->GetPageList().pages[0].topMargin, c.nMargin);
        EXPECT_EQ(page.Systems().GetSystem(0)->GetMeasure(0)->GetParam(CMeasure::paramLayoutLength0), c.nSpaceAbove);
    }
}

// Four spacings are 4 * 609 = 2436 units. With the staff at 3000 there are 6706 units below it:
// 4270 go to the margin and 2436 stay. At 3200 only 610 are left, less than the reserve, so the
// margin is 0 and the measure keeps them all.
TEST(PageScoreBuilder, BottomMarginKeepsFourLineSpacingsBelowTheLastStaff)
{
    struct Case {
        int nTop;
        int nMargin;
        int nSpaceBelow;
    };
    // c = 609: the margin is what lies beyond 4c, at most 6858.
    for (const Case& c : {Case{0, 6858, 100584 - 80 * 9144 / DPI - 6858}, Case{3000, 100584 - 3080 * 9144 / DPI - 2436, 2436},
                          Case{3200, 0, 100584 - 3280 * 9144 / DPI}}) {
        SCOPED_TRACE(c.nTop);
        BuilderPage page;
        page.AddStaff(300, 2300, c.nTop);
        page.BuildPage();
        EXPECT_EQ(page.Builder().GetPart()->GetPageList().pages[0].bottomMargin, c.nMargin);
        EXPECT_EQ(page.Systems().GetSystem(0)->GetMeasure(0)->GetParam(CMeasure::paramLayoutLength1), c.nSpaceBelow);
    }
}

// A record with no lines still needs a usable box and measure. Its box reaches 50 pixels to either
// side of the record's top, the line count 4 comes from the staff before it, and the spacing stays
// 0 even though the record was given 20.
TEST(PageScoreBuilder, AStaffWithoutLinesTakesTheLineCountOfItsStaffBefore)
{
    BuilderPage page;
    page.AddStaff(300, 2300, 600, false, 20, 4);
    page.AddStaff(300, 2300, 1000, false, 20, 0);
    page.BuildPage(nullptr, false);
    const TBuilderStaff& empty = *page.Builder().GetLineList()->GetStaff(1);
    EXPECT_EQ(empty.box.top, 1000 - 50);
    EXPECT_EQ(empty.box.bottom, 1000 + 50);
    const CMeasure* pMeasure = page.Systems().GetSystem(1)->GetMeasure(0);
    EXPECT_EQ(pMeasure->GetStaffLineCount(), 4);
    EXPECT_EQ(pMeasure->GetParam(CMeasure::paramLayoutLength2), 0);
}

// The first two records join the staff below them, so the first three form one line and the fourth
// stands alone. The second staff is the last one that joins, and its 2250 - 350 = 1900 pixels set
// the system's width; the third, 2100 wide, only widens the line's box.
TEST(PageScoreBuilder, StavesJoinedAtTheLeftEdgeMakeOneLineWidthFromTheLastJoiningStaff)
{
    BuilderPage page;
    page.AddStaff(300, 2300, 600, true);
    page.AddStaff(350, 2250, 800, true);
    page.AddStaff(300, 2400, 1000);
    page.AddStaff(300, 2300, 1400);
    page.BuildPage(nullptr, false);
    CPageScoreBuilder& builder = page.Builder();

    ASSERT_EQ(builder.GetLineCount(), 2);
    ASSERT_EQ(page.Systems().GetStaffCount(), 3);
    ASSERT_EQ(page.Systems().GetSystemCount(), 2);
    EXPECT_EQ(page.Systems().GetSystem(0)->GetWidth(), 1900 * 9144 / DPI);
    EXPECT_EQ(page.Systems().GetSystem(1)->GetWidth(), 2000 * 9144 / DPI);
    EXPECT_EQ(builder.GetLineList()->GetLine(0)->box, (TShortRect{300, 600, 2400, 1080}));
    EXPECT_EQ(builder.GetLineList()->CountStaves(), 4);
    // Staff indices run over the whole page and not per line, so index 3 is the only staff of the
    // second line, and 4 is past the end and gives null.
    EXPECT_EQ(builder.GetLineList()->GetStaff(3)->nPageIndex, 3);
    EXPECT_EQ(builder.GetLineList()->GetStaff(4), nullptr);
    // A one-staff line aligned with the top: the two lower measures are
    // not on the page.
    EXPECT_EQ(ShownMask(page.Systems().GetSystem(1)), (std::vector<int>{1, 0, 0}));

    // Gaps between staves are shared half and half; between the lines the
    // system's own parameter stays 0.
    const CMeasure* pFirst = page.Systems().GetSystem(0)->GetMeasure(0);
    const CMeasure* pSecond = page.Systems().GetSystem(0)->GetMeasure(1);
    // The gap runs from 680 to 800, 120 pixels or 3657 units, and halving in int arithmetic gives
    // 1828 to each side. One unit is lost in the halving, so the two halves need not add up to the
    // gap.
    EXPECT_EQ(pFirst->GetParam(CMeasure::paramLayoutLength1), 120 * 9144 / DPI / 2);
    EXPECT_EQ(pSecond->GetParam(CMeasure::paramLayoutLength0), 120 * 9144 / DPI / 2);
    EXPECT_EQ(page.Systems().GetSystem(1)->GetLayoutParam(CSystem::paramSpaceAbove), 0);

    const TRecogStatistics& stats = builder.GetStatistics();
    EXPECT_EQ(stats.nLines, 2);
    EXPECT_EQ(stats.nMostStaves, 3);
    EXPECT_EQ(stats.nMostCount, 1);
    // Pages are counted from 1 in the statistics, unlike the image region's page, which is 0 for
    // the first page.
    EXPECT_EQ(stats.nMostPage, 1);
    EXPECT_EQ(stats.nLeastStaves, 1);
    EXPECT_EQ(stats.nLeastPage, 1);
}

// Three staves are followed by a line of two, so one measure of the second system has no staff on
// the page. With setting 0 the line is aligned with the bottom and the first measure is hidden;
// with 1 it is aligned with the top and the last one is.
TEST(PageScoreBuilder, SettingPartLinkingAlignsFewerStavesWithTheTopOrTheBottom)
{
    struct Case {
        int nLinking;
        std::vector<int> secondLine;
    };
    for (const Case& c : {Case{0, {0, 1, 1}}, Case{1, {1, 1, 0}}}) {
        SCOPED_TRACE(c.nLinking);
        BuilderPage page(c.nLinking);
        page.AddStaff(300, 2300, 600, true);
        page.AddStaff(300, 2300, 800, true);
        page.AddStaff(300, 2300, 1000);
        page.AddStaff(300, 2300, 1400, true);
        page.AddStaff(300, 2300, 1600, false, 25);
        page.BuildPage(nullptr, false);
        ASSERT_EQ(page.Systems().GetSystemCount(), 2);
        ASSERT_EQ(page.Systems().GetStaffCount(), 3);
        const CSystem* pSecond = page.Systems().GetSystem(1);
        EXPECT_EQ(ShownMask(pSecond), c.secondLine);
        // The line's second record lands on the measure of its second staff.
        const CMeasure* pLower = CPageScoreBuilder::GetPageMeasure(pSecond, 1);
        ASSERT_NE(pLower, nullptr);
        EXPECT_EQ(pLower->GetParam(CMeasure::paramLayoutLength2), 25 * 9144 / DPI);
        EXPECT_EQ(pLower->GetImageRegion().rect.top, 1600);
        // GetPageMeasure counts only measures on the page. Number 1 is therefore measure 2 with
        // setting 0 but measure 1 with setting 1, and number 2 finds nothing although the system
        // has three measures.
        EXPECT_EQ(CPageScoreBuilder::GetPageMeasure(pSecond, 2), nullptr);
        EXPECT_EQ(page.Builder().GetStatistics().nLeastStaves, 2);
    }
}

// Here the smaller line comes first, so the part has one staff when the second line brings two.
// The part must grow, and the system already made gets a hidden measure for the new staff: above
// its own with setting 0, below it with setting 1.
TEST(PageScoreBuilder, MissingStavesAreAddedAtTheTopOrBottomWithMeasuresInEverySystem)
{
    for (int nLinking : {0, 1}) {
        SCOPED_TRACE(nLinking);
        BuilderPage page(nLinking);
        page.AddStaff(300, 2300, 600);
        page.AddStaff(300, 2300, 1000, true);
        page.AddStaff(300, 2300, 1200);
        page.BuildPage();
        ASSERT_EQ(page.Systems().GetStaffCount(), 2);
        EXPECT_TRUE(page.Systems().IsCompletelyLinked());
        // The first line's staff keeps its measure on the page; the added
        // staff's measure there is not.
        EXPECT_EQ(ShownMask(page.Systems().GetSystem(0)),
                  nLinking == 0 ? (std::vector<int>{0, 1}) : (std::vector<int>{1, 0}));
        EXPECT_EQ(ShownMask(page.Systems().GetSystem(1)), (std::vector<int>{1, 1}));
    }
}

// Staves with few lines get a box taller than their lines so that it still has a usable height:
// one line at 600 reaches 40 pixels either way, and two lines at 1200 and 1220 reach 30 beyond
// each. All three boxes here come out 80 pixels high.
TEST(PageScoreBuilder, StaffBoxesAndVerticalPositions)
{
    BuilderPage page;
    // A percussion line, then a five-line staff and a two-line one.
    page.AddStaff(300, 2300, 600, false, 20, 1);
    page.AddStaff(300, 2300, 900);
    page.AddStaff(300, 2300, 1200, false, 20, 2);
    page.BuildPage(nullptr, false);
    const TBuilderLineList& lines = *page.Builder().GetLineList();

    const TBuilderStaff& one = *lines.GetStaff(0);
    EXPECT_EQ(one.box.top, 560);
    EXPECT_EQ(one.box.bottom, 640);
    const TBuilderStaff& five = *lines.GetStaff(1);
    const TBuilderStaff& two = *lines.GetStaff(2);
    EXPECT_EQ(two.box.top, 1200 - 30);
    EXPECT_EQ(two.box.bottom, 1220 + 30);

    struct Case {
        const TBuilderStaff* pStaff;
        int y;
        int nPosition;
    };
    // Positions grow upward from 0x800400 at the box's centre. On the one-line and five-line
    // staves 40 pixels are 1024, so 39 pixels below the centre is 998.4, truncated to 998. On the
    // two-line staff the scale is a quarter of that: 10 pixels give 64 and not 256.
    for (const Case& c : {Case{&one, 600, 0x800400}, Case{&one, 580, 0x800400 + 512}, Case{&one, 630, 0x800400 - 768},
                          Case{&five, 940, 0x800400}, Case{&five, 900, 0x800400 + 1024},
                          Case{&five, 979, 0x800400 - 998}, Case{&two, 1210, 0x800400},
                          Case{&two, 1200, 0x800400 + 64}}) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(c.pStaff->VerticalPosition(c.y), c.nPosition);
    }
    // One line: the spacing is the record's; two lines: their distance.
    const CSystemManager& systems = page.Systems();
    EXPECT_EQ(systems.GetSystem(0)->GetMeasure(0)->GetStaffLineCount(), 1);
    EXPECT_EQ(systems.GetSystem(0)->GetMeasure(0)->GetParam(CMeasure::paramLayoutLength2), 20 * 9144 / DPI);
    // Two lines are kept as three with the middle one hidden.
    EXPECT_EQ(systems.GetSystem(2)->GetMeasure(0)->GetStaffLineCount(), 3);
}

// The first box ends at 680 and the second starts at 670, so the distance is -10 pixels. It goes
// whole to the lower system as -304 units, and neither measure gets a share, which keeps both
// measures' lengths from going negative.
TEST(PageScoreBuilder, OverlappingStaffBoxesGiveTheSystemANegativeSpaceAndNoGap)
{
    BuilderPage page;
    page.AddStaff(300, 2300, 600);
    page.AddStaff(300, 2300, 670);   // its top 10 pixels above the first's bottom
    page.BuildPage(nullptr, false);
    const CSystem* pLower = page.Systems().GetSystem(1);
    EXPECT_EQ(pLower->GetLayoutParam(CSystem::paramSpaceAbove), -(10 * 9144 / DPI));
    EXPECT_EQ(page.Systems().GetSystem(0)->GetMeasure(0)->GetParam(CMeasure::paramLayoutLength1), 0);
    EXPECT_EQ(pLower->GetMeasure(0)->GetParam(CMeasure::paramLayoutLength0), 0);
}

// In the expected flags, joining below clears bit 4 and joining above clears bit 2, so a staff in
// the middle keeps only bit 1 of the three start flags. A bracket gives 0x10, with 0x20 added when
// it goes on only below or 0x40 when only above. A brace gives 0x100 when it goes on both ways and
// 0x300 when only below.
TEST(PageScoreBuilder, StaffFlagsFollowTheRecordsConnectionsBracketsAndBraces)
{
    struct Case {
        int nRightEnd;
        int nBrackets;
        int nBraces;
        int nFlags;
    };
    const int nStart = CStaff::flagBarlineGroup | CStaff::flagBarlineFirst | CStaff::flagBarlineLast;
    const int nBelow = STAFF_JOINS_BELOW;
    const int nAbove = STAFF_JOINS_ABOVE;
    const int nBoth = nBelow | nAbove;
    for (const Case& c : {Case{0, 0, 0, nStart}, Case{nBelow, nBelow, 0, (nStart & ~4) | 0x30},
                          Case{nAbove, nAbove, nBoth, (nStart & ~2) | 0x50 | 0x100},
                          Case{nBoth, nBoth, nBelow, 1 | 0x10 | 0x300}}) {
        SCOPED_TRACE(c.nRightEnd);
        BuilderPage page;
        // The record is changed through the reference AddStaff returns, and this has to happen
        // before BuildPage, which reads the records.
        TStaffRecord& record = page.AddStaff(300, 2300, 600);
        record.rightEndFlags() = c.nRightEnd;
        record.bracketFlags() = c.nBrackets;
        record.braceFlags() = c.nBraces;
        page.BuildPage();
        EXPECT_EQ(page.Systems().GetStaff(0)->GetFlags(), c.nFlags);
    }
}

// Cursors are numbered slots, each holding a line and a staff in it. The calls on cursor 0 build
// on one another, so their order matters. Moves return 1 or 0; a failed move clears the position,
// whereas a failed selection keeps it.
TEST(PageScoreBuilder, CursorsMoveSelectAndFailAsDocumented)
{
    BuilderPage page;
    page.AddStaff(300, 2300, 600, true);
    page.AddStaff(300, 2300, 800);
    page.AddStaff(300, 2300, 1200);
    page.BuildPage(nullptr, false);
    CPageScoreBuilder& b = page.Builder();

    EXPECT_EQ(b.MoveSystemCursor(0, 0), 1);
    EXPECT_EQ(b.GetCursorLineStaffCount(0), 2);
    EXPECT_EQ(b.MoveStaffCursor(0, 0), 1);
    EXPECT_EQ(b.MoveStaffCursor(0, -1), 0);
    EXPECT_EQ(b.GetCursorStaffNumber(0), -1);
    // After the failed move the cursor has no staff, so the first step lands on staff 0 and the
    // second on staff 1, the last of the line. A third step does not run on into the next line but
    // fails.
    EXPECT_EQ(b.MoveStaffCursor(0, CPageScoreBuilder::CURSOR_NEXT), 1);
    EXPECT_EQ(b.MoveStaffCursor(0, CPageScoreBuilder::CURSOR_NEXT), 1);
    EXPECT_EQ(b.GetCursorStaffPageIndex(0), 1);
    EXPECT_TRUE(b.GetCursorStaff(0)->IsLastOfLine());
    EXPECT_EQ(b.MoveStaffCursor(0, CPageScoreBuilder::CURSOR_NEXT), 0);
    EXPECT_EQ(b.MoveSystemCursor(0, CPageScoreBuilder::CURSOR_NEXT), 1);
    EXPECT_EQ(b.MoveSystemCursor(0, CPageScoreBuilder::CURSOR_NEXT), 0);
    EXPECT_EQ(b.GetCursorLineNumber(0), -1);
    EXPECT_EQ(b.MoveSystemCursor(0, -3), 0);

    // A selection that finds nothing leaves the cursor as it was.
    ASSERT_TRUE(b.SelectStaffByIndex(1, 2));
    EXPECT_FALSE(b.SelectStaffByIndex(1, 3));
    EXPECT_FALSE(b.SelectStaffAboveY(1, 600));
    EXPECT_FALSE(b.SelectStaffBelowY(1, 1300));
    EXPECT_EQ(b.GetCursorStaffPageIndex(1), 2);
    b.CopyCursor(1, 2);
    EXPECT_EQ(b.GetCursorLineNumber(2), 1);
    // Clearing the staff keeps the line, while ClearCursor drops both.
    b.ClearStaffCursor(2);
    EXPECT_EQ(b.GetCursorStaffNumber(2), -1);
    EXPECT_EQ(b.GetCursorLineNumber(2), 1);
    b.ClearCursor(2);
    EXPECT_EQ(b.GetCursorLineNumber(2), -1);

    struct Case {
        bool (CPageScoreBuilder::*select)(int, int);
        int y;
        int nPageIndex;
    };
    const auto nearest = &CPageScoreBuilder::SelectStaffNearestY;
    const auto below = &CPageScoreBuilder::SelectStaffBelowY;
    const auto above = &CPageScoreBuilder::SelectStaffAboveY;
    const auto notAbove = &CPageScoreBuilder::SelectStaffNotAboveY;
    // Centres at 640, 840 and 1240; 740 lies halfway: the first wins.
    for (const Case& c : {Case{nearest, 740, 0}, Case{nearest, 741, 1}, Case{nearest, 3000, 2}, Case{below, 600, 1},
                          Case{below, 599, 0}, Case{above, 1200, 1}, Case{above, 1201, 1}, Case{above, 1281, 2},
                          Case{notAbove, 700, 1}, Case{notAbove, 5000, 2}}) {
        SCOPED_TRACE(c.y);
        ASSERT_TRUE((b.*c.select)(3, c.y));
        EXPECT_EQ(b.GetCursorStaffPageIndex(3), c.nPageIndex);
    }
}

// Works on a line list filled by hand. Once the extra staff is inserted at the front, the boxes
// start at 20, 100, 300 and 500, and index 2 is the ossia. Searches from 200 downward must
// therefore give 3, and the one from 500 upward must give 1.
TEST(PageScoreBuilder, OssiaEntriesAreSkippedBySearchesBelowAndAbove)
{
    TBuilderLineList lines;
    TBuilderLine& line = lines.AddLine();
    for (int k = 0; k < 3; ++k) {
        TBuilderStaff staff;
        SetShortRect(staff.box, 0, 100 + 200 * k, 500, 180 + 200 * k);
        staff.nPageIndex = k;
        staff.bOssia = k == 1 ? 1 : 0;
        line.AddStaff(staff);
    }
    TBuilderStaff top;
    SetShortRect(top.box, 50, 20, 400, 60);
    line.InsertStaff(0, top);
    // Inserting must also extend the line's box, here upward from 100 to 20, and set the new
    // entry's link to its line.
    EXPECT_EQ(line.box, (TShortRect{0, 20, 500, 580}));
    EXPECT_EQ(lines.GetStaff(0)->pLine, &line);
    EXPECT_EQ(lines.FindStaffBelow(200), 3);
    EXPECT_EQ(lines.FindStaffAbove(500), 1);
    EXPECT_EQ(lines.FindStaffNotAbove(200), 3);
    EXPECT_EQ(TBuilderLineList().FindStaffNotAbove(0), -1);
    lines.Clear();
    EXPECT_EQ(lines.CountStaves(), 0);
}

// A line may consist of several systems side by side. Positions passed to LocateSystem count from
// the line's left edge, and those passed to LocateMeasure from the page's.
TEST(PageScoreBuilder, LocatesSystemsAndMeasuresAcrossALinesSystems)
{
    BuilderPage page;
    page.AddStaff(300, 2300, 600);
    page.AddStaff(300, 2300, 1000);
    page.BuildPage(nullptr, false);
    CPageScoreBuilder& b = page.Builder();
    CSystemManager& systems = page.Systems();
    // Cut the first line into two systems of 20000 and 40960.
    CSystem* pFirst = systems.GetSystem(0);
    // The new system goes in at index 1, so the page's second line moves to index 2. The two
    // widths, 20000 and 40960, add up to the line's 60960.
    CSystem* pCut = systems.CreateSystemWithMeasures(1, 40960, 0);
    pFirst->SetWidthRecorded(nullptr, 20000);
    pCut->GetMeasure(0)->SetShown(nullptr, TRUE);

    ASSERT_TRUE(b.SelectStaffByIndex(0, 0));
    struct Case {
        int x;
        const CSystem* pSystem;
        int nOffset;
    };
    // A boundary belongs to the system on its right: 20000 is offset 0 of the second one.
    // Positions outside the line are not clamped but go to the nearest end with their true offset,
    // -5 or 50000.
    for (const Case& c : {Case{-5, pFirst, -5}, Case{19999, pFirst, 19999}, Case{20000, pCut, 0},
                          Case{70000, pCut, 50000}}) {
        SCOPED_TRACE(c.x);
        int nOffset = 0;
        EXPECT_EQ(b.LocateSystem(0, c.x, nOffset), c.pSystem);
        EXPECT_EQ(nOffset, c.nOffset);
    }
    int nOffset = 0;
    // The staff starts 300 pixels, or 9144 units, from the page's left. The rest, 25000, passes
    // the first system's 20000 and leaves 5000 in the second.
    EXPECT_EQ(b.LocateMeasure(0, 9144 + 25000, nOffset), pCut->GetMeasure(0));
    EXPECT_EQ(nOffset, 5000);
    EXPECT_TRUE(b.IsFirstSystemOfLine(pFirst->GetMeasure(0)));
    EXPECT_FALSE(b.IsFirstSystemOfLine(pCut->GetMeasure(0)));
    EXPECT_FALSE(b.IsLastSystemOfLine(pFirst));
    EXPECT_TRUE(b.IsLastSystemOfLine(pCut));
    EXPECT_TRUE(b.IsLastSystemOfLine(systems.GetSystem(2)));
    EXPECT_TRUE(b.CollectVerticalEvents(0).empty());
    // The staff's events of both systems of the line, none of the next line.
    const CDurationChunk* pFirstRest = pFirst->GetMeasure(0)->InsertRest(nullptr, 0.0, 128, 1);
    const CDurationChunk* pCutRest = pCut->GetMeasure(0)->InsertRest(nullptr, 0.5, 128, 1);
    ASSERT_NE(systems.GetSystem(2)->GetMeasure(0)->InsertRest(nullptr, 0.0, 128, 1), nullptr);
    ASSERT_TRUE(pFirstRest != nullptr && pCutRest != nullptr);
    EXPECT_EQ(b.CollectVerticalEvents(0),
              (std::vector<CVerticalEventChunk*>{pFirstRest->GetVerticalEvent(), pCutRest->GetVerticalEvent()}));
    EXPECT_EQ(&b.GetChordLibrary(), &b.GetChordLibrary());
}

// The span from the start offset to the measure's end maps to 0x8000: (x - 1000) * 32768 / 9000.
// So 5500 gives 16384, and 1001 gives 3.64, truncated to 3. Positions before the start or past the
// end are not clamped: 999 gives -3 and 12000 gives 40049.
TEST(PageScoreBuilder, PositionInMeasureCountsFromTheStartOffsetInDouble)
{
    BuilderPage page;
    page.AddStaff(300, 2300, 600);
    page.BuildPage();
    CMeasure* pMeasure = page.Systems().GetSystem(0)->GetMeasure(0);
    page.Systems().GetSystem(0)->SetWidthRecorded(nullptr, 10000);
    pMeasure->SetStartOffset(1000);
    struct Case {
        int x;
        int nPosition;
    };
    for (const Case& c : {Case{1000, 0}, Case{10000, 0x8000}, Case{5500, 0x4000}, Case{1001, 3}, Case{999, -3},
                          Case{12000, 40049}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(CPageScoreBuilder::PositionInMeasure(pMeasure, c.x), c.nPosition);
    }
}

// The score read back has a document of its own, so equal ids in both scores must come from the
// written bytes and not from a shared counter.
TEST(PageScoreBuilder, PageScoreSavesAsZuzAndReadsBackWithUniqueIds)
{
    BuilderPage page;
    page.AddStaff(300, 2300, 600, true);
    page.AddStaff(300, 2300, 800);
    page.AddStaff(300, 2300, 1200, true);
    page.AddStaff(300, 2300, 1400);
    page.BuildPage();
    test::ExpectUniqueIds(test::CollectScoreIds(page.Score()));

    scoretest::FirstBarDocument document(1);
    CScore loaded;
    loaded.SetDocument(&document);
    test::ReadPageScoreBack(page.Score(), loaded);
    // A failed ASSERT inside the helper only returns from the helper, so the test must stop here
    // itself before it uses a score that was not read.
    if (HasFatalFailure())
        return;

    ASSERT_EQ(loaded.GetPartCount(), 1);
    const CPart& part = *loaded.GetPart(0);
    EXPECT_EQ(part.GetSystemManager()->GetStaffCount(), 2);
    ASSERT_EQ(part.GetSystemManager()->GetSystemCount(), 2);
    EXPECT_EQ(part.GetPageList().pages, page.Builder().GetPart()->GetPageList().pages);
    const CMeasure* pMeasure = part.GetSystemManager()->GetSystem(1)->GetMeasure(1);
    EXPECT_EQ(pMeasure->GetImageRegion().rect.top, 1400);
    EXPECT_EQ(pMeasure->GetParam(CMeasure::paramLayoutLength2), 609);
    const std::multiset<int> ids = test::CollectScoreIds(loaded);
    test::ExpectUniqueIds(ids);
    EXPECT_EQ(ids, test::CollectScoreIds(page.Score()));
}

// Each thread has its own score and builder; the document, the staff table and the page record are
// shared. Ids come from the document's counter, so a repeated id in the merged set would show that
// two threads drew the same one.
TEST(PageScoreBuilder, BuildersOfOneDocumentOnParallelThreadsTakeDistinctIds)
{
    scoretest::FirstBarDocument document(1);
    page_test::SettingsScope settings;
    settings.SetInternalInt(PROPERTY_RECOGNITION_PART_LINKING, 1);
    auto pTable = std::make_unique<TStaffTable>();
    *pTable = TStaffTable{};
    for (int k = 0; k < 8; ++k) {
        FillStraightStaff(pTable->records[k], 300, 2300, 200 + 350 * k, 0);
        // Even records join the one below, so the eight staves make four lines of two.
        pTable->records[k].leftEdgeFlags() = k % 2 == 0 ? STAFF_JOINS_BELOW : 0;
    }
    pTable->staffCount() = 8;
    tagScorePage record;
    record.SetSizeFromPixels(2550, 3300, DPI);

    constexpr int PAGES = 4;
    std::vector<std::unique_ptr<CScore>> scores;
    std::vector<std::unique_ptr<CPageScoreBuilder>> builders;
    for (int p = 0; p < PAGES; ++p) {
        scores.push_back(std::make_unique<CScore>());
        scores.back()->SetDocument(&document);
        builders.push_back(std::make_unique<CPageScoreBuilder>(scores.back().get(), nullptr));
    }
    std::vector<std::thread> threads;
    for (int p = 0; p < PAGES; ++p) {
        // The page number is captured by value because the loop variable changes while the threads
        // run. A builder handles ten parts in turn, and each part takes the same four calls in
        // this order.
        threads.emplace_back([&, p] {
            for (int n = 0; n < 10; ++n) {
                builders[p]->StartPart();
                builders[p]->BeginPage(nullptr, 1, record, DPI);
                builders[p]->AddSystems(*pTable);
                builders[p]->FinishPage();
            }
        });
    }
    // All threads must have ended before the scores are read and before the locals they refer to
    // go out of scope.
    for (std::thread& thread : threads)
        thread.join();
    std::multiset<int> ids;
    for (const auto& pScore : scores) {
        ASSERT_EQ(pScore->GetPartCount(), 10);
        ids.merge(test::CollectScoreIds(*pScore));
    }
    test::ExpectUniqueIds(ids);
    // The highest id in use must equal the counter's value, so the last id drawn belongs to an
    // object still in one of the scores.
    EXPECT_EQ(*ids.rbegin(), document.GetObjectIdCounter().GetValue());
}

} // namespace
} // namespace tv
