#include "Recognition/InkComponentFinder.h"

#include "Recognition/Ordivo/Image.h"

#include <gtest/gtest.h>

#include <vector>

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

TEST(InkComponentFinder, FirstInkFromTheBottomScansRowsUpwardsLeftToRight)
{
    ordivo::Image image = InkFinderPage(50, 40);
    image.FillRect(30, 10, 3, 3, 0);
    image.FillRect(12, 11, 3, 3, 0);
    CInkComponentFinder finder(&image);
    const POINT p = finder.FindInkFromBottom(TBox{0, 0, 50, 40});
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 13);
    // Row 12 holds both: the left one is met first.
    const POINT q = finder.FindInkFromBottom(TBox{0, 0, 50, 13});
    EXPECT_EQ(q.x, 12);
    EXPECT_EQ(q.y, 12);
    const POINT none = finder.FindInkFromBottom(TBox{0, 20, 50, 20});
    EXPECT_EQ(none.x, -1);
    EXPECT_EQ(none.y, -1);
}

// The spiral leaves the centre to the right and turns down, left, up with
// arms 1, 1, 2, 2, ...: of two pixels at the same ring the one it meets
// first wins, and a pixel outside the box is never found.
TEST(InkComponentFinder, InkNearTheCentreFollowsTheSpiral)
{
    struct Case {
        const char* name;
        std::vector<POINT> ink;
        TBox box;
        POINT found;
    };
    const TBox box{10, 10, 11, 11};   // centre (15, 15)
    const Case cases[] = {
        {"the centre itself", {{15, 15}, {16, 15}}, box, {15, 15}},
        {"first step right", {{16, 15}, {15, 16}}, box, {16, 15}},
        {"then down before left", {{16, 16}, {14, 16}}, box, {16, 16}},
        {"left arm of two", {{14, 16}, {14, 14}}, box, {14, 16}},
        {"up arm of two", {{14, 14}, {16, 14}}, box, {14, 14}},
        {"second ring, right arm of three", {{17, 14}, {13, 13}}, box, {17, 14}},
        {"a corner of the box", {{10, 10}}, box, {10, 10}},
        // The spiral leaves the box on the right long before the ring of
        // the pixel at the far left.
        {"leaves a wide box first", {{10, 15}}, {10, 14, 11, 3}, {-1, -1}},
        {"ink outside the box", {{9, 15}}, box, {-1, -1}},
        {"no ink", {}, box, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ordivo::Image image = InkFinderPage(40, 40);
        for (const POINT& p : c.ink)
            image.FillRect(p.x, p.y, 1, 1, 0);
        CInkComponentFinder finder(&image);
        const POINT p = finder.FindInkNearCentre(c.box);
        EXPECT_EQ(p.x, c.found.x);
        EXPECT_EQ(p.y, c.found.y);
    }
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
