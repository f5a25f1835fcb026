/*
 * Checks how a region of a bitmap is read through a picture object, either stretched onto a 64 by
 * 64 grid or, after SetNormalizedView(false), in its own pixels. The picture tests draw ink at
 * known places in a blank image, pass the image by raw pointer, and compare the reported size,
 * rows and pixels. A pixel reads as 1 for ink, 0 for paper and -1 outside the picture. The grid is
 * the view in force until a test switches it off.
 */
#include "Recognition/ocr/PictureInterface.h"

#include "OcrTestImages.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// Adds only pixels equal to 1, so the -1 of an outside pixel does not disturb the sum. The loops
// stop at GetWidth and GetHeight, which in the plain view leave out the last column and row; the
// callers here therefore count in the grid view.
int CountPictureInk(CPictureInterface& picture)
{
    int nInk = 0;
    for (int x = 0; x < picture.GetWidth(); ++x)
        for (int y = 0; y < picture.GetHeight(); ++y)
            nInk += picture.GetPixel(x, y) == 1;
    return nInk;
}

TEST(RoundValue, RoundsHalvesDownAndTruncatesNegatives)
{
    // A fraction of .55 still goes down and .56 goes up. Below zero the fraction is simply
    // dropped: -2.7 gives -2, where rounding to the nearest would give -3.
    const std::pair<double, int> cases[] = {
        {2.5, 2}, {2.55, 2}, {2.56, 3}, {2.6, 3}, {0.6, 1}, {-0.6, 0}, {-2.7, -2}, {0.0, 0}, {1.0, 1}, {14.96, 15},
    };
    for (const auto& [dValue, nExpected] : cases)
        EXPECT_EQ(RoundValue(dValue), nExpected) << dValue;
}

TEST(NormalizedPicture, PlainViewCountsOneColumnAndRowLess)
{
    auto pImage = test::BlankOcrImage(30, 30);
    test::DrawOcrInk(*pImage, 3, 4, 5, 20);
    CNormalizedPictureInterface picture;
    // The offset 3, 4 places the rectangle exactly over the ink, image columns 3 to 7 and rows 4
    // to 23.
    picture.SetImage(pImage.get(), CRect(0, 0, 5, 20), 3, 4);
    EXPECT_EQ(picture.GetWidth(), 64);
    EXPECT_EQ(picture.GetHeight(), 64);
    EXPECT_EQ(picture.GetPixel(64, 0), -1);
    EXPECT_EQ(picture.GetPixel(-1, 0), -1);
    EXPECT_EQ(picture.GetPixel(32, 32), 1);

    picture.SetNormalizedView(false);
    EXPECT_EQ(picture.GetWidth(), 4);
    EXPECT_EQ(picture.GetHeight(), 19);
    EXPECT_EQ(picture.GetPixel(4, 19), 1); // the last column and row are still seen
    EXPECT_EQ(picture.GetPixel(5, 0), -1);
    EXPECT_EQ(picture.GetPixel(0, -1), -1);
    // Top and bottom are rows of the image, not of the region, and both are inclusive: 4 + 20 - 1
    // = 23.
    EXPECT_EQ(picture.GetTop(), 4);
    EXPECT_EQ(picture.GetBottom(), 23);
    EXPECT_DOUBLE_EQ(picture.GetInkDensity(), 1.0);
}

TEST(NormalizedPicture, SinglePixelFillsABlockAroundTheCentre)
{
    auto pImage = test::BlankOcrImage(20, 20);
    pImage->SetPixel(7, 9, 1);
    CNormalizedPictureInterface picture;
    picture.SetImage(pImage.get(), CRect(0, 0, 6, 8), 5, 5);
    // Trimming leaves the pixel's row alone.
    EXPECT_EQ(picture.GetTop(), 9);
    EXPECT_EQ(picture.GetBottom(), 9);
    EXPECT_DOUBLE_EQ(picture.GetScale(), 2.0 / 64);
    EXPECT_DOUBLE_EQ(picture.GetInkDensity(), 0.2);
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            ASSERT_EQ(picture.GetPixel(x, y), (x >= 1 && x <= 49 && y >= 1 && y <= 49) ? 1 : 0) << x << ", " << y;
}

TEST(NormalizedPicture, TrimsSpeckleRowsUpToTheThreshold)
{
    // 31 columns: at most 3 ink pixels make a row speckle.
    for (int nSpeckle : {3, 4}) {
        auto pImage = test::BlankOcrImage(31, 12);
        test::DrawOcrInk(*pImage, 0, 0, nSpeckle, 1);
        // This block covers rows 2 to 9 and is 11 pixels wide, so it stays. With 3 speckle pixels,
        // rows 0 and 11 go along with the blank rows 1 and 10; with 4, the picture keeps all 12
        // rows.
        test::DrawOcrInk(*pImage, 10, 2, 11, 8);
        test::DrawOcrInk(*pImage, 27, 11, nSpeckle, 1);
        CNormalizedPictureInterface picture;
        picture.SetImage(pImage.get(), CRect(0, 0, 31, 12), 0, 0);
        const bool bTrimmed = nSpeckle == 3;
        EXPECT_EQ(picture.GetTop(), bTrimmed ? 2 : 0) << nSpeckle;
        EXPECT_EQ(picture.GetBottom(), bTrimmed ? 9 : 11) << nSpeckle;
    }
}

TEST(NormalizedPicture, RegionWithoutInkGivesAnEmptyGrid)
{
    auto pImage = test::BlankOcrImage(20, 20);
    CNormalizedPictureInterface picture;
    picture.SetImage(pImage.get(), CRect(0, 0, 10, 10), 4, 4);
    // Bottom above top marks a region without ink; a single remaining row has the two equal.
    EXPECT_LT(picture.GetBottom(), picture.GetTop());
    EXPECT_EQ(picture.GetInkDensity(), 0.0);
    EXPECT_EQ(CountPictureInk(picture), 0);

    // Without an image every pixel is outside.
    picture.SetImage(nullptr, CRect(0, 0, 10, 10), 0, 0);
    EXPECT_EQ(CountPictureInk(picture), 0);
    picture.SetNormalizedView(false);
    EXPECT_EQ(picture.GetPixel(0, 0), -1);
}

TEST(NormalizedPicture, StretchedFillCountsMissingSamplesAsInk)
{
    CNormalizedPictureInterface picture;
    // The opposite of SetImage, which leaves the grid without ink when there is no image.
    picture.SetImageStretched(nullptr, CRect(0, 0, 8, 8), 0, 0);
    EXPECT_EQ(CountPictureInk(picture), 64 * 64);

    // The left half of a 32-column glyph covers grid columns 0 to 32.
    auto pImage = test::BlankOcrImage(40, 20);
    test::DrawOcrInk(*pImage, 4, 2, 16, 16);
    picture.SetImageStretched(pImage.get(), CRect(0, 0, 32, 16), 4, 2);
    EXPECT_EQ(picture.GetPixel(32, 63), 1);
    EXPECT_EQ(picture.GetPixel(33, 0), 0);
    // One column more than half of 64, because grid column 32 still samples ink: 33 * 64 = 2112
    // cells.
    EXPECT_EQ(CountPictureInk(picture), 33 * 64);
}

TEST(NormalizedPictureOld, StretchesTheWholeImage)
{
    auto pImage = test::BlankOcrImage(32, 16);
    test::DrawOcrInk(*pImage, 0, 0, 16, 16);
    CNormalizedPictureInterfaceOld picture;
    EXPECT_EQ(picture.SetImage(pImage.get()), 0); // the last cell is paper
    EXPECT_EQ(picture.GetWidth(), 64);
    EXPECT_EQ(CountPictureInk(picture), 33 * 64);
    EXPECT_EQ(picture.GetPixel(0, 64), -1);

    picture.SetNormalizedView(false);
    EXPECT_EQ(picture.GetWidth(), 31);
    EXPECT_EQ(picture.GetHeight(), 15);
    EXPECT_EQ(picture.GetPixel(15, 15), 1);
    EXPECT_EQ(picture.GetPixel(16, 15), 0);
}

} // namespace
} // namespace tv
