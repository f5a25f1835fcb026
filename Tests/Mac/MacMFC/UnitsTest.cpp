/*
 * Checks length conversion between dots, inches and metres, the paper size table and the least
 * common multiple, each with a table of cases. Unknown units and paper indexes are expected to
 * give 0 rather than an error.
 */
#include "Mac/MacMFC/Units.h"

#include <gtest/gtest.h>

#include <climits>

namespace tv {
namespace {

TEST(ConvertLength, EveryPairOfUnits)
{
    struct Case {
        double value;
        int from;
        int to;
        double expected;
    };
    // At 300 dots per inch.
    const Case cases[] = {
        {600, UNIT_DOTS, UNIT_INCHES, 2.0},
        {600, UNIT_DOTS, UNIT_METRES, 0.0508},
        {600, UNIT_DOTS, UNIT_DOTS, 600},
        {2, UNIT_INCHES, UNIT_DOTS, 600},
        {2, UNIT_INCHES, UNIT_METRES, 0.0508},
        {2, UNIT_INCHES, UNIT_INCHES, 2},
        {0.0508, UNIT_METRES, UNIT_DOTS, 600},
        {0.0508, UNIT_METRES, UNIT_INCHES, 2},
        {0.0508, UNIT_METRES, UNIT_METRES, 0.0508},
        {600, UNIT_DOTS, 3, 0},
        {600, -1, UNIT_INCHES, 0},
        {600, 3, 3, 0},
        {600, UNIT_DOTS, 5, 0},   // not read as another pair of units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " from " << c.from << " to " << c.to);
        // 600 dots at 300 per inch are 2 inches, and 2 * 0.0254 is 0.0508 metres. The tolerance
        // absorbs rounding in the division.
        EXPECT_NEAR(ConvertLength(c.value, c.from, c.to, 300), c.expected, 1e-9);
    }
}

TEST(ConvertLength, PelsPerMetreAndDotsPerInch)
{
    // A resolution of 0 does no harm here because neither unit is dots. 11700 * 0.0254 is 297.18,
    // which rounds to 297.
    EXPECT_EQ(static_cast<int>(ConvertLength(11700, UNIT_INCHES, UNIT_METRES, 0) + 0.5), 297);
    // 300 / 0.0254 is about 11811.02, and the cast cuts off the fraction.
    EXPECT_EQ(static_cast<int>(ConvertLength(300, UNIT_METRES, UNIT_INCHES, 0)), 11811);
}

TEST(PaperTable, SizesInInches)
{
    struct Case {
        int index;
        double width;
        double height;
    };
    const Case cases[] = {{0, 8.5, 11.0}, {1, 8.284, 11.716}, {2, 8.5, 14.0}, {3, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_DOUBLE_EQ(GetPaperWidth(c.index), c.width);
        EXPECT_DOUBLE_EQ(GetPaperHeight(c.index), c.height);
    }
}

TEST(LeastCommonMultiple, Cases)
{
    struct Case {
        int a;
        int b;
        int lcm;
    };
    // A zero on either side gives 0, including the pair 0, 0, which would otherwise end in a
    // division by zero. INT_MAX with 1 is the largest result an int can hold.
    const Case cases[] = {
        {4, 6, 12},  {6, 4, 12},  {0, 5, 0},     {5, 0, 0},      {0, 0, 0},
        {7, 7, 7},   {1, 9, 9},   {3, 5, 15},    {12, 18, 36},   {8, 32, 32},
        {100000, 100000, 100000},                // a * b alone would overflow
        {INT_MAX, 1, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        EXPECT_EQ(LeastCommonMultiple(c.a, c.b), c.lcm);
    }
}

} // namespace
} // namespace tv
