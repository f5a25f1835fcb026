/*
 * Probes the arc locator's geometric rules with hand-made arcs, strokes and runs on small
 * synthetic staff pages, so that limits can be tested to the pixel. A fixture owns the page; each
 * test selects a staff on it, which gives the page's own locator, and then queries that locator or
 * fills its arc list and checks what is left. Arcs stay in that list, so tests that change it
 * build a fresh page for each case, while query-only tests share one across their cases.
 */
#include "Recognition/ArcLocator.h"

#include "Recognition/LocMgrSet.h"
#include "Resources/ResourceIds.h"
#include "BeamTestPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace tv {
namespace {

using test::BeamTestPage;
using test::StaffPage;

// Level staves (spacing 20, height 80, lines 2 pixels thick, column ink
// 10) from x 50 to 1150 on a 1200 x 900 page, each staff's parameters set
// up: L = 22, T = 4.
class ArcLocatorPage {
public:
    ArcLocatorPage(std::initializer_list<int> tops, const std::function<void(StaffPage&)>& draw = {})
        : page(tops, draw)
    {
        for (int s = 0; s < Table().staffCount(); ++s)
            page.Params(s).SetBeamThickness(4);
    }

    CArcLocator& Locator() { return page.Set().m_arcs; }
    TStaffTable& Table() { return *page.run->table; }
    // Selects staff i before handing out the locator, as the staff-relative calls depend on the
    // selection. The reference points into the page, so it must not outlive this object.
    CArcLocator& OnStaff(int i)
    {
        Locator().SelectStaff(Table(), i);
        return Locator();
    }
    CArcheInfo Arc(POINT first, POINT second, RECT bounds, int nCurveDown, int nStaff = 0)
    {
        CArcheInfo arc(page.Set().GetRunImage(), &page.Set());
        arc.m_nKind = TOOL_LEGATO;
        arc.m_nCurveDown = nCurveDown;
        arc.m_nStaff = nStaff;
        arc.m_first = first;
        arc.m_second = second;
        arc.m_bounds = bounds;
        // Called once the ends and bounds are filled in; a caller that changes either afterwards
        // must call it again.
        arc.UpdateSpanRect();
        return arc;
    }

    BeamTestPage page;
};

TEST(ArcLocator, AStaffsBandReachesToTheMiddleOfEachGapOr2HBeyondItsOuterLine)
{
    struct Case {
        const char* what;
        std::initializer_list<int> tops;
        int nSplitStaff;   // the staff given split flags, -1 none
        int nStaff;
        CRect band;
    };
    // With H = 80, a staff at 300 has its outer lines at 300 and 380, so 2H gives 140 to 540. Tops
    // of 100 and 700 would give -60 and 940, which are clipped to the page's 0 and 900. Between
    // 380 and 600 the middle is 490; a split fragment on either side drops that limit, so the two
    // bands overlap from 440 to 540.
    const Case cases[] = {
        {"one staff", {300}, -1, 0, CRect(50, 140, 1150, 540)},
        {"one staff near the top", {100}, -1, 0, CRect(50, 0, 1150, 340)},
        {"one staff near the bottom", {700}, -1, 0, CRect(50, 540, 1150, 900)},
        {"upper of two", {300, 600}, -1, 0, CRect(50, 140, 1150, 490)},
        {"lower of two", {300, 600}, -1, 1, CRect(50, 490, 1150, 840)},
        {"above a split fragment", {300, 600}, 1, 0, CRect(50, 140, 1150, 540)},
        {"a split fragment", {300, 600}, 1, 1, CRect(50, 440, 1150, 840)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArcLocatorPage page(c.tops);
        // The flags go in before OnStaff, so that they are in place when the staff is selected.
        if (c.nSplitStaff >= 0)
            page.Table().records[c.nSplitStaff].splitFlags() = STAFF_SPLIT_RIGHT;
        EXPECT_EQ(page.OnStaff(c.nStaff).GetStaffBand(), c.band);
    }
}

TEST(ArcLocator, MirrorArcsWithEndsCloserThan10PixelsCloseALoopAndGo)
{
    for (const int gap : {9, 10}) {
        SCOPED_TRACE(gap);
        ArcLocatorPage page({300});
        CArcLocator& arcs = page.OnStaff(0);
        // Below the staff: neither arc is stray.
        arcs.AddArc(page.Arc({400, 440}, {600, 440}, {450, 420, 550, 424}, 0));
        // It has the first arc's ends and the opposite convexity, so only its kind keeps it from
        // being that arc's pair.
        CArcheInfo hairpin = page.Arc({400, 440}, {600, 440}, {400, 430, 600, 450}, 1);
        hairpin.m_nKind = TOOL_HAIRPIN_CRESCENDO;
        arcs.AddArc(hairpin);
        // Only the left ends are near: the right ones, at 600 and 700, are 100 pixels apart. A gap
        // of 9 is therefore enough to close the loop at one end.
        arcs.AddArc(page.Arc({400 + gap, 440}, {700, 440}, {450, 456, 550, 460}, 1));
        // Of the same convexity as the first: never its pair.
        arcs.AddArc(page.Arc({380, 440}, {580, 440}, {450, 420, 550, 424}, 0));
        EXPECT_EQ(arcs.RemoveClosedArcs(), gap < 10);
        if (gap < 10) {
            // Both arcs of the loop go, and the survivors keep their order, so the hairpin moves
            // up to index 0.
            ASSERT_EQ(arcs.GetArcCount(), 2);
            EXPECT_EQ(arcs.GetArc(0).m_nKind, TOOL_HAIRPIN_CRESCENDO);
            EXPECT_EQ(arcs.GetArc(1).m_first.x, 380);
        } else {
            ASSERT_EQ(arcs.GetArcCount(), 4);
            EXPECT_EQ(arcs.GetArc(2).m_first.x, 410);
        }
    }
}

TEST(ArcLocator, ADownwardArcAboveTheFirstStaffGoesWithTheUpwardArcsOverIt)
{
    ArcLocatorPage page({300, 600});
    CArcLocator& arcs = page.OnStaff(0);
    // The stray arc: its bounds end at 204, well above the top line at 300. The next three differ
    // in whether they lie within its ends, 400 to 600, and above it.
    arcs.AddArc(page.Arc({400, 190}, {600, 190}, {450, 200, 550, 204}, 1));
    arcs.AddArc(page.Arc({420, 170}, {580, 170}, {460, 150, 540, 154}, 0));   // over it: goes
    arcs.AddArc(page.Arc({300, 170}, {580, 170}, {380, 150, 540, 154}, 0));   // reaches past its start
    arcs.AddArc(page.Arc({420, 250}, {580, 250}, {460, 230, 540, 234}, 0));   // below it
    // On staff 1, or reaching below staff 0's top line: not stray.
    arcs.AddArc(page.Arc({700, 490}, {900, 490}, {750, 200, 850, 204}, 1, 1));
    // The bottom of its bounds, 300, is level with the top line, which is enough to keep it.
    arcs.AddArc(page.Arc({700, 290}, {900, 290}, {750, 296, 850, 300}, 1));
    EXPECT_TRUE(arcs.RemoveClosedArcs());
    // Six arcs less the stray one and the one over it.
    ASSERT_EQ(arcs.GetArcCount(), 4);
    EXPECT_EQ(arcs.GetArc(0).m_first.x, 300);
    EXPECT_EQ(arcs.GetArc(1).m_first.y, 250);
    EXPECT_EQ(arcs.GetArc(2).m_nStaff, 1);
    EXPECT_EQ(arcs.GetArc(3).m_first.y, 290);
}

TEST(ArcLocator, AnItemInAGapBelongsToTheFarStaffBeyondTheNearFifth)
{
    // Staff 0's bottom line at 380, staff 1's top line at 600: a gap of 220.
    ArcLocatorPage page({300, 600});
    CArcLocator& arcs = page.OnStaff(0);
    struct Case {
        // k is the staff the item starts from. A d of 1 lets it move to the staff above, -1 to the
        // staff below, and 0 keeps it where it is.
        int k, d, y, nStaff;
    };
    // A fifth of the gap is 44. Going down from staff 0, 380 + 44 = 424 still stays and 425 moves;
    // going up from staff 1, 600 - 44 = 556 stays and 555 moves.
    const Case cases[] = {
        {1, 1, 590, 1}, {1, 1, 556, 1}, {1, 1, 555, 0}, {1, -1, 555, 1}, {1, 0, 500, 1},
        {0, -1, 390, 0}, {0, -1, 424, 0}, {0, -1, 425, 1}, {0, 1, 425, 0},
        // The top staff never moves up, the last never down.
        {0, 1, 100, 0}, {1, -1, 850, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.k << " " << c.d << " " << c.y);
        EXPECT_EQ(arcs.ChooseStaff(c.k, c.d, 600, c.y), c.nStaff);
    }
}

TEST(ArcLocator, AStrokeTouchesTheStaffLineItHoldsOrReachesAcrossAGap)
{
    // Lines at 300, 320 .. 380, broken at column 700.
    ArcLocatorPage page({300}, [](StaffPage& p) {
        // Both rows of the top line are cleared, which leaves no line ink in this column.
        for (int y = 300; y < 302; ++y)
            p.Clear(700, y);
    });
    CArcLocator& arcs = page.OnStaff(0);
    struct Case {
        int y0, y1, x, line;
    };
    // The last two strokes are alike, 3 rows below the line's top row and so within b. Only the
    // ink at x decides: a solid line with a blank row between it and the stroke is not touched, a
    // broken one is taken as reached.
    const Case cases[] = {
        {295, 325, 600, 300},   // two lines: the upper one
        {360, 362, 600, 360},
        {330, 335, 600, -1},    // 5 pixels off: b = 4
        {303, 306, 600, -1},    // beside a solid line
        {303, 306, 700, 300},   // beside the line's gap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y0 << " " << c.y1 << " " << c.x);
        EXPECT_EQ(arcs.FindStaffLineAt(c.y0, c.y1, c.x), c.line);
    }
}

TEST(ArcLocator, RunsOnStaffLinesAndInsideStoredArcsAreDroppedAtOnce)
{
    ArcLocatorPage page({300});
    CArcLocator& arcs = page.OnStaff(0);
    // Column ink 10: within (10 / 5 + 2) / 2 = 2 rows of a line.
    EXPECT_FALSE(arcs.ExamineLongRun(CRect(400, 302, 500, 302), 1));
    // Row 338 is 2 above the line at 340, so the limit holds on both sides of a line; row 303
    // below is 3 away from 300 and passes.
    EXPECT_FALSE(arcs.ExamineLongRun(CRect(400, 338, 500, 338), 0));
    EXPECT_TRUE(arcs.ExamineLongRun(CRect(400, 303, 500, 303), 1));

    arcs.AddArc(page.Arc({350, 230}, {650, 230}, {400, 200, 500, 210}, 0));
    // The stored bounds count with their edges: this run meets them only at the corner (500, 210)
    // and is still dropped. Starting one column later, at 501, or lying one row lower, at 211, is
    // enough to be kept.
    EXPECT_FALSE(arcs.ExamineLongRun(CRect(500, 210, 560, 210), 1));
    // A partial overlap suffices, here just the left edge at column 400.
    EXPECT_FALSE(arcs.ExamineLongRun(CRect(300, 200, 401, 200), 0));
    EXPECT_TRUE(arcs.ExamineLongRun(CRect(501, 210, 560, 210), 1));
    EXPECT_TRUE(arcs.ExamineLongRun(CRect(450, 211, 560, 211), 1));
}

} // namespace
} // namespace tv
