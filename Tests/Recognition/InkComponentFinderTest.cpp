#include "Recognition/InkComponentFinder.h"

#include "Recognition/Ordivo/Image.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// A white 8-bit page with ink rectangles (inclusive corners).
ordivo::Image InkFinderPage(int width, int height)
{
    ordivo::Image image(width, height, ordivo::Image::kGray);
    image.FillRect(0, 0, width, height, 255);
    return image;
}

TEST(InkComponentFinder, FirstInkFromTheTopScansRowsLeftToRight)
{
    ordivo::Image image = InkFinderPage(50, 40);
    image.FillRect(30, 10, 3, 3, 0);
    image.FillRect(12, 11, 3, 3, 0);
    CInkComponentFinder finder(&image);
    const POINT p = finder.FindInkFromTop(TBox{0, 0, 50, 40});
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 10);
    const POINT q = finder.FindInkFromTop(TBox{0, 11, 50, 5});
    EXPECT_EQ(q.x, 12);
    EXPECT_EQ(q.y, 11);
    const POINT none = finder.FindInkFromTop(TBox{0, 20, 50, 20});
    EXPECT_EQ(none.x, -1);
    EXPECT_EQ(none.y, -1);
}

TEST(InkComponentFinder, ComponentBoxFollowsDiagonalsAndStopsAtTheSearchBox)
{
    ordivo::Image image = InkFinderPage(80, 60);
    // A U of three strokes and a stroke touching its right arm at a corner.
    image.FillRect(10, 10, 2, 20, 0);
    image.FillRect(10, 28, 15, 2, 0);
    image.FillRect(23, 10, 2, 20, 0);
    image.FillRect(25, 8, 6, 2, 0);
    // Apart from it.
    image.FillRect(50, 10, 5, 5, 0);
    CInkComponentFinder finder(&image);

    struct Case {
        POINT seed;
        bool bSearch;
        TBox search;
        TBox found;
    };
    const Case cases[] = {
        {{10, 10}, false, {}, {10, 8, 21, 22}},               // the U and the corner stroke
        {{52, 12}, false, {}, {50, 10, 5, 5}},
        {{10, 10}, true, {0, 0, 20, 60}, {10, 10, 10, 20}},   // cut at the search box
        {{15, 15}, true, {12, 12, 11, 10}, {12, 12, 11, 10}}, // paper inside the U
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seed.x << "," << c.seed.y);
        const TBox box = finder.FindComponentBox(c.seed, c.bSearch ? &c.search : nullptr);
        EXPECT_EQ(box.x, c.found.x);
        EXPECT_EQ(box.y, c.found.y);
        EXPECT_EQ(box.width, c.found.width);
        EXPECT_EQ(box.height, c.found.height);
    }
}

TEST(InkComponentFinder, SizeLimitRefusesLargerComponents)
{
    ordivo::Image image = InkFinderPage(60, 60);
    image.FillRect(5, 5, 20, 8, 0);
    CInkComponentFinder finder(&image);
    finder.SetSizeLimit(19, 30);
    TBox box = finder.FindComponentBox({5, 5});
    EXPECT_EQ(box.width, 0);
    finder.SetSizeLimit(20, 7);
    box = finder.FindComponentBox({5, 5});
    EXPECT_EQ(box.width, 0);
    finder.SetSizeLimit(20, 8);
    box = finder.FindComponentBox({5, 5});
    EXPECT_EQ(box.width, 20);
    EXPECT_EQ(box.height, 8);
    finder.SetSizeLimit(0, 0);
    box = finder.FindComponentBox({5, 5});
    EXPECT_EQ(box.width, 20);
}

} // namespace
} // namespace tv
