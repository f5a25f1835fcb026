/*
 * Checks how a rectangle is cut out of a page or filled within it, on small pages drawn as text
 * where '#' marks ink. ExtractImage takes only a rectangle that lies wholly inside the image and
 * fills a record that the test must free with DestroyImage. CopySubImage instead trims a rectangle
 * that overhangs on the right or below and returns a new image, which ImagePtr takes over.
 * FillRect changes a 1-bit page in place.
 */
#include "Recognition/ImageToolkit/ImageCrops.h"

#include "ToolkitTestImages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

using namespace test;

// The marks lie off centre and touch the right edge, so a cut that is off by one row or column
// changes the text.
const std::vector<std::string> kShape = {
    "...........",
    "..##.....#.",
    "..#......##",
    "...........",
};

TEST(ImageCropsTest, ExtractImageCopiesTheRectangleAndShiftsThePlacement)
{
    for (int kind : {IMAGE_BILEVEL, IMAGE_GREY}) {
        SCOPED_TRACE(kind);
        ImagePtr page = ImageFromText(kind, kShape);
        SetXResolution(page.get(), 300);
        page->xPlacement = 100;
        page->yPlacement = 50;
        page->nTag = 3;
        DibImage crop{};
        // Takes columns 2 to 10 of rows 1 and 2. The placement drops by the offset of the cut: 100
        // - 2 = 98 and 50 - 1 = 49.
        ASSERT_EQ(ExtractImage(&crop, page.get(), 2, 1, 9, 2), 0);
        EXPECT_EQ(GetImageKind(&crop), kind);
        EXPECT_EQ(TextOf(&crop), (std::vector<std::string>{"##.....#.", "#......##"}));
        EXPECT_EQ(GetXResolution(&crop), 300);
        EXPECT_EQ(crop.xPlacement, 98);
        EXPECT_EQ(crop.yPlacement, 49);
        EXPECT_EQ(crop.anglePlacement, 0);
        EXPECT_EQ(crop.nTag, 3);
        DestroyImage(&crop);
    }
}

TEST(ImageCropsTest, ExtractImageCopiesWholePixelsOfTheByteKinds)
{
    const struct {
        int kind;
        int bytes;
    } kinds[] = {{IMAGE_RGB, 3}, {IMAGE_RGBA, 4}, {IMAGE_GREY_ALPHA, 2}};
    for (const auto& k : kinds) {
        ImagePtr page = MakeImage(k.kind, 4, 3);
        BYTE* pRow = GetImageRow(page.get(), 2);
        // Numbering the bytes from 1 shows where a cut began. One pixel in, an RGB crop starts at
        // byte value 3 + 0 + 1 = 4.
        for (int i = 0; i < 4 * k.bytes; ++i)
            pRow[i] = static_cast<BYTE>(i + 1);
        DibImage crop{};
        ASSERT_EQ(ExtractImage(&crop, page.get(), 1, 2, 2, 1), 0);
        EXPECT_EQ(GetImageKind(&crop), k.kind);
        const BYTE* pCrop = GetImageRow(&crop, 0);
        for (int i = 0; i < 2 * k.bytes; ++i)
            EXPECT_EQ(pCrop[i], k.bytes + i + 1) << "kind " << k.kind << ", byte " << i;
        DestroyImage(&crop);
    }
    // Kinds with less than a byte a pixel or with a palette are refused here, and the record stays
    // empty.
    for (int kind : {IMAGE_PALETTE, IMAGE_GREY4}) {
        ImagePtr page = MakeImage(kind, 4, 3);
        GetColorTable(page->pInfo)[1].rgbRed = 0;
        DibImage crop{};
        EXPECT_EQ(ExtractImage(&crop, page.get(), 0, 0, 2, 2), -4) << kind;
        EXPECT_EQ(crop.pInfo, nullptr);
    }
}

TEST(ImageCropsTest, ExtractImageRefusesARectangleNotInsideTheImage)
{
    ImagePtr page = MakeImage(IMAGE_BILEVEL, 10, 8);
    const struct {
        int left, top, width, height;
    } cases[] = {
        {-1, 0, 2, 2}, {0, -1, 2, 2}, {0, 0, 0, 2}, {0, 0, 2, 0}, {9, 0, 2, 2}, {0, 7, 2, 2}, {1, 1, 0x7FFFFFFF, 1},
    };
    // In the last case 1 + 0x7FFFFFFF does not fit an int, so a bounds check that adds left and
    // width would overflow.
    for (const auto& c : cases) {
        DibImage crop{};
        EXPECT_EQ(ExtractImage(&crop, page.get(), c.left, c.top, c.width, c.height), -4)
            << c.left << ", " << c.top << ", " << c.width << ", " << c.height;
        EXPECT_EQ(crop.pInfo, nullptr);
    }
    // A rectangle equal to the image is still inside it.
    DibImage whole{};
    EXPECT_EQ(ExtractImage(&whole, page.get(), 0, 0, 10, 8), 0);
    DestroyImage(&whole);
}

TEST(ImageCropsTest, CopySubImageCutsAtTheRightAndBottomEdges)
{
    ImagePtr page = ImageFromText(IMAGE_BILEVEL, kShape);
    // Only columns 8 to 10 and rows 1 to 3 exist, so 50 x 40 shrinks to 3 x 3.
    ImagePtr cut(CopySubImage(page.get(), 8, 1, 50, 40));
    ASSERT_TRUE(cut);
    EXPECT_EQ(TextOf(cut.get()), (std::vector<std::string>{".#.", ".##", "..."}));
    ImagePtr whole(CopySubImage(page.get(), 0, 0, 11, 4));
    ASSERT_TRUE(whole);
    EXPECT_EQ(TextOf(whole.get()), kShape);
    EXPECT_EQ(CopySubImage(page.get(), -1, 0, 5, 2), nullptr);
    EXPECT_EQ(CopySubImage(page.get(), 11, 0, 5, 2), nullptr);
    EXPECT_EQ(CopySubImage(nullptr, 0, 0, 5, 2), nullptr);
}

TEST(ImageCropsTest, FillRectSetsOrClearsBilevelPixels)
{
    ImagePtr page = ImageFromText(IMAGE_BILEVEL, kShape);
    ASSERT_EQ(FillRect(page.get(), 1, 0, 9, 2, 1), 0);
    // Overlaps the first fill at column 9 of row 1, where the later clearing wins.
    ASSERT_EQ(FillRect(page.get(), 9, 1, 2, 2, 0), 0);
    EXPECT_EQ(TextOf(page.get()), (std::vector<std::string>{
                                      ".#########.",
                                      ".########..",
                                      "..#........",
                                      "...........",
                                  }));
    ImagePtr grey = MakeImage(IMAGE_GREY, 4, 4);
    EXPECT_EQ(FillRect(grey.get(), 0, 0, 1, 1, 1), -1);
}

} // namespace
} // namespace tv
