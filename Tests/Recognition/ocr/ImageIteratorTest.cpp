/*
 * Moves a CBilevelImageIterator over small images, where it reads 0 for ink and 255 for paper, and
 * writes grey levels that end up as single bits.
 */
#include "Recognition/ocr/ImageIterator.h"

#include "OcrTestImages.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(BilevelImageIterator, StepsAcrossBytesAndRows)
{
    auto pImage = test::OcrImageFromText({
        ".......#.",
        "........#",
    });
    CBilevelImageIterator it(*pImage);
    it.SetXY(6, 0);
    EXPECT_EQ(it.GetValue(), 255);
    it.NextColumn();
    EXPECT_EQ(it.GetValue(), 0);
    it.NextColumn(); // into the second byte
    EXPECT_EQ(it.GetValue(), 255);
    it.NextRow();
    EXPECT_EQ(it.GetValue(), 0);
    it.PreviousColumn(); // back into the first byte
    EXPECT_EQ(it.GetValue(), 255);
    it.PreviousRow();
    EXPECT_EQ(it.GetValue(), 0);

    float r = 1, g = 1, b = 1;
    it.SetX(0);
    it.GetRgbValue(&r, &g, &b);
    EXPECT_EQ(r, 255.0F);
    EXPECT_EQ(b, 255.0F);
}

TEST(BilevelImageIterator, DarkLevelsSetTheBit)
{
    auto pImage = test::BlankOcrImage(12, 3);
    CBilevelImageIterator it(*pImage);
    it.SetXY(9, 2);
    // 126 and 127 are the two sides of the threshold; writing both to one pixel also shows that a
    // set bit is cleared again.
    it.SetValue(126);
    EXPECT_EQ(pImage->GetPixel(9, 2), 1);
    it.SetValue(127);
    EXPECT_EQ(pImage->GetPixel(9, 2), 0);
}

} // namespace
} // namespace tv
