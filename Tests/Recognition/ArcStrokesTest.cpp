#include "Recognition/ArcLocator.h"

#include "Recognition/LocMgrSet.h"
#include "BeamTestPage.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

using test::BeamTestPage;
using test::StaffPage;

// One staff, top line 300 (spacing 20, column ink 10: lines followed
// through column runs shorter than 6 rows), on a 1200 x 900 page.
class StrokePage {
public:
    explicit StrokePage(const std::function<void(StaffPage&)>& draw) : page({300}, draw)
    {
        Locator().SelectStaff(*page.run->table, 0);
    }
    CArcLocator& Locator() { return page.Set().m_arcs; }

    BeamTestPage page;
};

TEST(ArcStrokes, ALineIsFollowedOverGapsNarrowerThan3ColumnsLeftAnd5Right)
{
    struct Case {
        const char* what;
        int nLeftGap, nRightGap;   // white columns cut at 420 and 680
        bool bGaps;
        int nLeft, nRight;         // the ends' columns
    };
    const Case cases[] = {
        {"2 left, 4 right", 2, 4, true, 400, 699},
        {"3 left, 5 right", 3, 5, true, 420 + 3, 679},
        {"no gap bridging", 2, 4, false, 422, 679},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrokePage page([&](StaffPage& p) {
            p.Line(400, 420, 500, 2);
            p.Line(420 + c.nLeftGap, 680, 500, 2);
            p.Line(680 + c.nRightGap, 700, 500, 2);
        });
        CRect rect(500, 500, 600, 500);
        POINT left{};
        POINT right{};
        page.Locator().ExtendLineEnds(rect, c.bGaps, left, right);
        EXPECT_EQ(left.x, c.nLeft);
        EXPECT_EQ(right.x, c.nRight);
        EXPECT_EQ(right.y, 501);
        EXPECT_EQ(rect.left, c.nLeft);
        EXPECT_EQ(rect.right, c.nRight + 1);
    }

    // A thick bar is no line to follow.
    StrokePage bar([](StaffPage& p) { p.Line(400, 700, 500, 8); });
    CRect rect(500, 500, 600, 500);
    POINT left{};
    POINT right{};
    bar.Locator().ExtendLineEnds(rect, true, left, right);
    EXPECT_EQ(rect, CRect(500, 500, 600, 500));
}

TEST(ArcStrokes, TwoRowsAreDenseBeyond700PerMille)
{
    for (int nSecond : {350, 351}) {
        SCOPED_TRACE(nSecond);
        // Rows 600 and 601 of a box 500 wide: 350 and nSecond black.
        StrokePage page([&](StaffPage& p) {
            p.Line(100, 450, 600);
            p.Line(100, 100 + nSecond, 601);
        });
        CRect dense;
        const int m = page.Locator().MeasureDenseRows(TBox{100, 598, 500, 6}, dense);
        if (nSecond == 350) {
            EXPECT_EQ(m, 0);
            EXPECT_TRUE(dense.IsRectEmpty());
        } else {
            EXPECT_EQ(m, 600);
            EXPECT_EQ(dense, CRect(100, 600, 600, 602));
        }
    }
}

TEST(ArcStrokes, StrokesBesideAStaffAndTheirMirrorsBeyondThemAreGrouped)
{
    // s 20: strokes one line space above the top line (rows 279 .. 281)
    // and as far again above that (259 .. 261), columns 500 .. 599; a
    // stroke below the bottom line (399 .. 401) at 800 .. 899.
    StrokePage page([](StaffPage& p) {
        p.Line(500, 600, 279, 3);
        p.Line(500, 600, 259, 3);
        p.Line(800, 900, 399, 3);
    });
    CArcLocator& locator = page.Locator();
    const TStaveParams& params = page.page.Params(0);
    std::vector<std::vector<TBox>> groups{{TBox{1, 1, 1, 1}}};
    locator.CollectLineSegments(400, 1000, 1, params, groups);
    // A box of 30 columns is dense from x 492 to 578.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1], (std::vector<TBox>{{492, 280, 116, 1}, {492, 260, 116, 1}}));

    groups.clear();
    locator.CollectLineSegments(400, 1000, 0, params, groups);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0], (std::vector<TBox>{{792, 400, 116, 1}}));
}

} // namespace
} // namespace tv
