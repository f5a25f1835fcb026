/*
 * Checks integer geometry on boxes given by position and size, on line segments, and on rectangles
 * with 16-bit edges. The tables pin down the edge rules: a box covers columns x to x + width - 1,
 * while a converted rectangle's right edge is x + width. Functions that write through an output
 * argument get one prefilled with other values, which shows whether it was written or left alone.
 */
#include "Mac/MacMFC/Box.h"
#include "Mac/MacMFC/ShortRect.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(Box, ConvertsToAndFromRect)
{
    struct Case {
        TBox box;
        CRect rect;
    };
    // Right and bottom are sums: 10 + 30 = 40 and 20 + 40 = 60. A box of zero size keeps its
    // position through both conversions.
    const Case cases[] = {
        {{10, 20, 30, 40}, CRect(10, 20, 40, 60)},
        {{-5, -6, 5, 6}, CRect(-5, -6, 0, 0)},
        {{7, 8, 0, 0}, CRect(7, 8, 7, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.x << "," << c.box.y << " " << c.box.width << "x" << c.box.height);
        EXPECT_EQ(RectFromXYWH(c.box), c.rect);
        EXPECT_EQ(XYWHFromRect(c.rect), c.box);

        CRect rect(1, 2, 3, 4);
        RectFromXYWH(c.box, rect);
        EXPECT_EQ(rect, c.rect);
        TBox box{1, 2, 3, 4};
        XYWHFromRect(c.rect, box);
        EXPECT_EQ(box, c.box);
    }
}

TEST(Box, GapsAndOverlaps)
{
    struct Case {
        TBox a, b;
        int horizontalGap, verticalGap, horizontalOverlap, verticalOverlap, area;
    };
    // A gap is the distance from the last column of one box to the first of the other, so
    // neighbours have gap 1, not 0: columns 0–4 and 5–9 give 5 - 4. Overlap counts shared columns
    // or rows: 0–4 and 3–7 share 3 and 4, which makes 2, and the area is 2 * 2 = 4.
    const Case cases[] = {
        {{0, 0, 5, 5}, {5, 0, 5, 5}, 1, 0, 0, 5, 0},      // side by side
        {{0, 0, 5, 5}, {3, 3, 5, 5}, 0, 0, 2, 2, 4},
        {{0, 0, 5, 5}, {8, 10, 2, 2}, 4, 6, 0, 0, 0},     // last column 4, first 8
        {{0, 0, 10, 10}, {2, 3, 4, 5}, 0, 0, 4, 5, 20},   // one inside the other
        {{0, 0, 5, 5}, {4, 0, 5, 5}, 0, 0, 1, 5, 5},      // one shared column
    };
    for (const Case& c : cases) {
        // Gaps and overlaps must not depend on which box is asked, so every case runs both ways
        // round.
        for (bool swapped : {false, true}) {
            const TBox& a = swapped ? c.b : c.a;
            const TBox& b = swapped ? c.a : c.b;
            SCOPED_TRACE(a.ToString() + " " + b.ToString());
            EXPECT_EQ(a.HorizontalGap(b), c.horizontalGap);
            EXPECT_EQ(a.VerticalGap(b), c.verticalGap);
            EXPECT_EQ(a.HorizontalOverlap(b), c.horizontalOverlap);
            EXPECT_EQ(a.VerticalOverlap(b), c.verticalOverlap);
            EXPECT_EQ(BoxOverlapArea(a, b), c.area);
        }
    }
}

TEST(Box, InflateGrowsOnBothSides)
{
    TBox box{10, 20, 5, 6};
    // Each amount applies to both sides: x becomes 10 - 2 and the width 5 + 4, while -1 moves y to
    // 21 and takes 2 off the height.
    box.Inflate(2, -1);
    EXPECT_EQ(box, (TBox{8, 21, 9, 4}));
}

TEST(Box, TextForms)
{
    EXPECT_EQ((TBox{-3, 4, 50, 0}).ToString(), "[-3 4 50 0]");
    EXPECT_EQ(PointToString(POINT{7, -8}), "[7 -8]");
}

TEST(Box, SegmentsIntersect)
{
    struct Case {
        const char* name;
        POINT p1, p2, q1, q2;
        bool meet;
        // The flag really reports parallel lines: it is also 1 for the "parallel, apart" case,
        // where the segments share no line.
        int collinear;   // 1 or 0; -1 when the ranges answer before it is known
        POINT at;        // for crossing, non-parallel segments
    };
    // Crossing points come from the line equations. The slope from (0,2) to (10,7) has y = 2 + x /
    // 2, so the vertical at x = 4 meets it at (4,4). The line through (6,3) and (10,5) would meet
    // the diagonal at (0,0), which is outside that segment, so the answer is false.
    const Case cases[] = {
        {"an X", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true, 0, {5, 5}},
        {"an X given right to left", {10, 10}, {0, 0}, {10, 0}, {0, 10}, true, 0, {5, 5}},
        {"lines crossing beyond an end", {0, 0}, {10, 10}, {6, 3}, {10, 5}, false, 0, {}},
        {"disjoint x ranges", {0, 0}, {3, 3}, {5, 0}, {8, 3}, false, -1, {}},
        {"disjoint y ranges", {0, 0}, {10, 1}, {0, 5}, {10, 6}, false, -1, {}},
        {"vertical through a slope", {4, 0}, {4, 10}, {0, 2}, {10, 7}, true, 0, {4, 4}},
        {"vertical missing a slope", {5, 0}, {5, 3}, {0, 0}, {6, 6}, false, 0, {}},
        {"vertical touching a horizontal", {3, 0}, {3, 5}, {0, 5}, {8, 5}, true, 0, {3, 5}},
        {"overlapping on one line", {0, 0}, {4, 2}, {2, 1}, {8, 4}, true, 1, {}},
        {"parallel, apart", {0, 0}, {4, 2}, {0, 1}, {4, 3}, false, 1, {}},
        {"vertical, overlapping", {2, 0}, {2, 5}, {2, 4}, {2, 9}, true, 1, {}},
        // Only an end of p within q counts for collinear segments.
        {"collinear, q inside p", {0, 0}, {10, 0}, {3, 0}, {6, 0}, false, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected 0 or 1, so the call has to write it. For -1 it
        // starts true and must stay true, since disjoint ranges return before the flag is set.
        bool collinear = c.collinear != 1;
        POINT at{-1, -1};
        EXPECT_EQ(SegmentsIntersect(c.p1, c.p2, c.q1, c.q2, &collinear, &at), c.meet);
        EXPECT_EQ(SegmentsIntersect(c.p1, c.p2, c.q1, c.q2), c.meet);
        EXPECT_EQ(collinear, c.collinear != 0);
        // The point is written only for a real crossing. Otherwise the (-1,-1) from above must
        // still be there.
        if (c.meet && c.collinear == 0)
            EXPECT_EQ(CPoint(at), CPoint(c.at));
        else
            EXPECT_EQ(CPoint(at), CPoint(-1, -1));
    }
}

TEST(Box, CrossingBySegment)
{
    const TBox box{10, 10, 11, 11};   // columns and rows 10 … 20
    struct Case {
        const char* name;
        POINT p, q;
        bool crosses;
    };
    // What counts is meeting the outline: a segment wholly inside does not cross, one that ends at
    // the centre does, and one running along the last column, 20, does as well.
    const Case cases[] = {
        {"from outside to the centre", {0, 15}, {15, 15}, true},
        {"from above to the centre", {15, 0}, {15, 15}, true},
        {"from the lower right to the centre", {30, 30}, {15, 15}, true},
        {"wholly inside", {12, 12}, {18, 17}, false},
        {"wholly outside", {0, 0}, {5, 30}, false},
        {"through the box", {0, 12}, {30, 18}, true},
        {"touching the right edge", {20, 30}, {20, 15}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(box.IsCrossedBySegment(c.p, c.q), c.crosses);
    }
}

TEST(ShortRect, FromBoxKeepsTheLow16Bits)
{
    struct Case {
        TBox box;
        TShortRect rect;
    };
    // Edges are added first and then cut to 16 bits: 32000 + 1000 = 33000 becomes 33000 - 65536 =
    // -32536, and 70000 becomes 4464. In the fourth case the right edge is 70000 - 69999 = 1.
    const Case cases[] = {
        {{10, 20, 30, 40}, {10, 20, 40, 60}},
        {{-5, -6, 5, 6}, {-5, -6, 0, 0}},
        {{32000, 0, 1000, 10}, {32000, 0, -32536, 10}},
        {{70000, 65536 + 3, -70000 + 1, 2}, {4464, 3, 1, 5}},
        {{0x7FFFFFFF, 0, 1, 0}, {-1, 0, 0, 0}},   // the sum wraps instead of overflowing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.x << "," << c.box.y << " " << c.box.width << "x" << c.box.height);
        EXPECT_EQ(ShortRectFromXYWH(c.box), c.rect);
    }
}

TEST(ShortRect, IntersectionUnionAndOverlapInX)
{
    const TShortRect a{0, 0, 10, 10};
    const TShortRect empty{5, 5, 5, 9};
    struct Case {
        const char* name;
        TShortRect b;
        bool intersects;
        TShortRect intersection;
        bool unites;
        TShortRect bounds;
        bool overlapInX;
    };
    // The intersection takes the larger left and top and the smaller right and bottom, and is
    // written even when the result is false, so "apart" gives the inverted {12, 12, 10, 10}. An
    // empty operand zeroes both outputs. The column test counts touching edges as overlap, as
    // "side by side" shows, but never an empty rectangle.
    const Case cases[] = {
        {"inside", {2, 3, 4, 5}, true, {2, 3, 4, 5}, true, {0, 0, 10, 10}, true},
        {"crossing", {5, -5, 15, 5}, true, {5, 0, 10, 5}, true, {0, -5, 15, 10}, true},
        {"side by side", {10, 0, 20, 10}, false, {10, 0, 10, 10}, true, {0, 0, 20, 10}, true},
        {"apart", {12, 12, 20, 20}, false, {12, 12, 10, 10}, true, {0, 0, 20, 20}, false},
        {"overlapping columns only", {3, 20, 6, 30}, false, {3, 20, 6, 10}, true, {0, 0, 10, 30}, true},
        {"empty", empty, false, {}, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TShortRect out{9, 9, 9, 9};
        EXPECT_EQ(IntersectShortRects(out, a, c.b), c.intersects);
        EXPECT_EQ(out, c.intersection);
        EXPECT_EQ(UnionShortRects(out, c.b, a), c.unites);
        EXPECT_EQ(out, c.bounds);
        EXPECT_EQ(ShortRectsOverlapInX(a, c.b), c.overlapInX);
        EXPECT_EQ(ShortRectsOverlapInX(c.b, a), c.overlapInX);
    }
    EXPECT_TRUE(IsShortRectEmpty(empty));
    // A right edge left of the left edge also counts as empty, not just equal edges.
    EXPECT_TRUE(IsShortRectEmpty(TShortRect{3, 0, 2, 5}));
    EXPECT_FALSE(IsShortRectEmpty(a));

    TShortRect moved;
    SetShortRect(moved, 1, 2, 3, 4);
    EXPECT_EQ(OffsetShortRect(moved, -2, 10), 1);
    EXPECT_EQ(moved, (TShortRect{-1, 12, 1, 14}));
}

TEST(CopyPoint, CopiesBothCoordinates)
{
    POINT target{1, 2};
    CopyPoint(target, CPoint(-3, 4));
    EXPECT_EQ(CPoint(target), CPoint(-3, 4));
}

} // namespace
} // namespace tv
