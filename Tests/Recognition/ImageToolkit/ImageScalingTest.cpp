/*
 * Checks the ways of shrinking or enlarging a 1-bit page, where each result pixel stands for a box
 * of source pixels. HalveToGrey handles 2 x 2 blocks, and ScaleToGrey gives the same values at
 * exactly half size but averages boxes of varying size otherwise. In both, a set bit is dark, so
 * more set bits mean a lower grey. ScaleBilevel decides for each box whether its one bit is set.
 */
#include "Recognition/ImageToolkit/ImageScaling.h"

#include "ToolkitTestImages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

using namespace test;

// Stops at the image width, so padding at the end of a row does not enter the comparison.
std::vector<int> GreyRow(const DibImage* pImage, int y)
{
    const BYTE* pRow = GetImageRow(pImage, y);
    return std::vector<int>(pRow, pRow + GetImageWidth(pImage));
}

TEST(ImageScalingTest, HalvingGivesTheShareOfPaperOfEachBlock)
{
    // Blocks with 0 to 4 set bits; the odd last row is dropped.
    ImagePtr page = ImageFromText(IMAGE_BILEVEL, {
                                                     "..#.##.###.#",
                                                     "......######",
                                                     "############",
                                                 });
    SetXResolution(page.get(), 300);
    DibImage grey{};
    ASSERT_EQ(HalveToGrey(&grey, page.get()), 0);
    EXPECT_EQ(GetImageWidth(&grey), 6);
    EXPECT_EQ(GetImageHeight(&grey), 1);
    // The blocks hold 0, 1, 2, 3, 4 and 3 set bits. The clear share of 255 is rounded down: three
    // clear of four give 191.25, so 191.
    EXPECT_EQ(GreyRow(&grey, 0), (std::vector<int>{255, 191, 127, 63, 0, 63}));
    EXPECT_EQ(GetXResolution(&grey), 300);
    DestroyImage(&grey);
}

TEST(ImageScalingTest, HalvingTakesTheRightEdgeFromTheNextBytePair)
{
    // 13 columns: four pixels from the first byte pair, two from the next.
    ImagePtr page = ImageFromText(IMAGE_BILEVEL, {
                                                     "##..........#",
                                                     "#.........##.",
                                                 });
    DibImage grey{};
    ASSERT_EQ(HalveToGrey(&grey, page.get()), 0);
    // The first block has three set bits (63) and the sixth, columns 10 and 11, has two (127).
    // Column 12 has no partner and is dropped, so its set bit has no effect.
    EXPECT_EQ(GreyRow(&grey, 0), (std::vector<int>{63, 255, 255, 255, 255, 127}));
    DestroyImage(&grey);
}

TEST(ImageScalingTest, ScaleToGreyHalvesOrAveragesBoxes)
{
    ImagePtr page = MakeImage(IMAGE_BILEVEL, 100, 100, 0);
    SetBilevelPixel(GetImageRow(page.get(), 0), 1, true);

    // 50 x 50 goes through the halving table: one set bit of four is 191.
    DibImage half{};
    ASSERT_EQ(ScaleToGrey(&half, page.get(), 50, 50), 0);
    EXPECT_EQ(GetImageWidth(&half), 50);
    EXPECT_EQ(GreyRow(&half, 0)[0], 191);
    EXPECT_EQ(GreyRow(&half, 0)[1], 255);
    DestroyImage(&half);

    // 51 x 50 averages boxes of 1 or 2 columns (x = 0, 1, 3, 5, ...) and
    // 2 rows: one set bit of four is 192 here.
    DibImage boxes{};
    ASSERT_EQ(ScaleToGrey(&boxes, page.get(), 51, 50), 0);
    EXPECT_EQ(GetImageWidth(&boxes), 51);
    EXPECT_EQ(GetImageHeight(&boxes), 50);
    EXPECT_EQ(GreyRow(&boxes, 0)[0], 255);
    EXPECT_EQ(GreyRow(&boxes, 0)[1], 192);
    // Box 0 covers only column 0 in rows 0 and 1, so this bit is half of it.
    SetBilevelPixel(GetImageRow(page.get(), 1), 0, true);
    DestroyImage(&boxes);
    ASSERT_EQ(ScaleToGrey(&boxes, page.get(), 51, 50), 0);
    EXPECT_EQ(GreyRow(&boxes, 0)[0], 128) << "one set bit of a 1 x 2 box";
    DestroyImage(&boxes);
}

TEST(ImageScalingTest, ScaleToGreyRepeatsPixelsWhenEnlarging)
{
    ImagePtr page = ImageFromText(IMAGE_BILEVEL, {"#.", ".#"});
    DibImage grey{};
    ASSERT_EQ(ScaleToGrey(&grey, page.get(), 4, 3), 0);
    // Target row y reads source row y * 2 / 3 rounded down, so rows 0, 1 and 2 read 0, 0 and 1.
    // Each column is doubled.
    EXPECT_EQ(TextOf(&grey), (std::vector<std::string>{"##..", "##..", "..##"}));
    DestroyImage(&grey);
    EXPECT_EQ(ScaleToGrey(&grey, page.get(), -4, 3), -1);
}

TEST(ImageScalingTest, ScaleBilevelKeepsBoxesThatAreAlmostAllSet)
{
    ImagePtr page = ImageFromText(IMAGE_BILEVEL, {
                                                     "######..",
                                                     "####.#..",
                                                     "######..",
                                                 });
    ImagePtr small(ScaleBilevel(page.get(), 4, 1, 20));
    ASSERT_TRUE(small);
    EXPECT_EQ(GetImageKind(small.get()), IMAGE_BILEVEL);
    // Each box is 2 x 3 pixels. The first two are full; the third has 5 of 6 bits set, which at a
    // setting of 20 is not enough.
    EXPECT_EQ(TextOf(small.get()), (std::vector<std::string>{"##.."}));
    EXPECT_EQ(ScaleBilevel(page.get(), 4, -1, 20), nullptr);
}

} // namespace
} // namespace tv
