/*
 * Checks that a bar's box includes both end columns and adds the thickness below the upper end:
 * width 30 - 10 + 1 = 21, height 20 - 14 + 3 = 9.
 */
#include "Recognition/Ordivo/SlantBar.h"

#include <gtest/gtest.h>

namespace ordivo {
namespace {

TEST(SlantBar, BoundingBoxCoversTheSlantAndThickness)
{
    const TSlantBar bar(tv::POINT{10, 20}, tv::POINT{30, 14}, 3);
    EXPECT_EQ(bar.GetMinY(), 14);
    EXPECT_EQ(bar.GetMaxY(), 20);
    EXPECT_EQ(bar.GetBoundingBox(), (tv::TBox{10, 14, 21, 9}));

    TSlantBar level;
    EXPECT_EQ(level.Set(5, 7, 5, 7, 1).GetBoundingBox(), (tv::TBox{5, 7, 1, 1}));
    EXPECT_EQ(level.x2, 5);
}

} // namespace
} // namespace ordivo
