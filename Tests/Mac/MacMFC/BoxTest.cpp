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

TEST(ShortRect, FromBoxKeepsTheLow16Bits)
{
    struct Case {
        TBox box;
        TShortRect rect;
    };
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

TEST(CopyPoint, CopiesBothCoordinates)
{
    POINT target{1, 2};
    CopyPoint(target, CPoint(-3, 4));
    EXPECT_EQ(CPoint(target), CPoint(-3, 4));
}

} // namespace
} // namespace tv
