/*
 * Exercises an owning wrapper around a bottom-up bitmap by drawing small pictures as text,
 * changing them through the wrapper and turning them back into text to compare. Coordinates count
 * from the top left although the rows lie bottom first in memory. Where a test needs the raw
 * bitmap it detaches it and gives it back with Reset, so that one owner remains.
 */
#include "Recognition/ImageToolkit/Image.h"

#include "ToolkitTestImages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tv {
namespace {

const std::vector<std::string> kPicture = {
    "#.........#",
    ".##.......#",
    "..........#",
};

CImage ImageOf(const std::vector<std::string>& rows)
{
    return CImage(test::ImageFromText(IMAGE_BILEVEL, rows).release());
}

std::vector<std::string> ImageTextOf(const CImage& image)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.GetHeight(); ++y) {
        std::string row;
        for (int x = 0; x < image.GetWidth(); ++x)
            row += image.GetPixel(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(Images, PixelsCountFromTheTopLeftOverBottomUpRows)
{
    CImage image = ImageOf(kPicture);
    EXPECT_EQ(ImageTextOf(image), kPicture);
    // The top-left pixel is bit 7 of the first byte of the last row in memory.
    DibImage* pImage = image.Detach();
    EXPECT_EQ(pImage->pBits[2 * pImage->nStride] & 0x80, 0x80);
    image.Reset(pImage);

    image.SetPixel(9, 2, 1);
    image.SetPixel(0, 0, 0);
    EXPECT_EQ(ImageTextOf(image)[2], ".........##");
    EXPECT_EQ(ImageTextOf(image)[0], "..........#");
    // The row step is negative because going down the page means going back in memory: row 0 lies
    // 4 bytes after row 1, 11 pixels being padded to a 4-byte row.
    EXPECT_EQ(image.GetRow(0), image.GetRow(1) - image.GetRowStep());
    EXPECT_EQ(image.GetRowStep(), -4);
}

TEST(Images, MovesAndOwnership)
{
    CImage image = ImageOf(kPicture);
    CImage moved(std::move(image));
    // The moved-from image must hold nothing, or both objects would own one bitmap.
    EXPECT_EQ(image.Detach(), nullptr);
    EXPECT_EQ(ImageTextOf(moved), kPicture);
    CImage assigned;
    assigned = std::move(moved);
    EXPECT_EQ(ImageTextOf(assigned), kPicture);

    CImage blank(12, 5);
    EXPECT_EQ(blank.GetWidth(), 12);
    EXPECT_EQ(blank.Fill(1), 0);
    EXPECT_EQ(ImageTextOf(blank)[4], std::string(12, '#'));
    CImage grey(test::MakeImage(IMAGE_GREY, 4, 4).release());
    EXPECT_EQ(grey.Fill(0), -1);
}

TEST(Images, CropAndPaste)
{
    CImage image = ImageOf(kPicture);
    // An empty rectangle stands for the whole image.
    EXPECT_EQ(ImageTextOf(image.Crop(CRect())), kPicture);
    EXPECT_EQ(ImageTextOf(image.Crop(CRect(1, 1, 4, 3))), std::vector<std::string>({"##.", "..."}));
    // Cut at the right edge.
    EXPECT_EQ(ImageTextOf(image.Crop(CRect(9, 0, 20, 2))), std::vector<std::string>({".#", ".#"}));

    CImage target(6, 3);
    target.Fill(0);
    // The third pasted row would land on row 3 of a 3-row target and is cut off.
    target.Paste(4, 1, ImageOf({"##", "#.", "##"}));
    EXPECT_EQ(ImageTextOf(target), std::vector<std::string>({"......", "....##", "....#."}));
    // Only the source pixel at (1, 1) falls inside the target, at (0, 0).
    target.Paste(-1, -1, ImageOf({"..", ".#"}));
    EXPECT_EQ(ImageTextOf(target)[0], "#.....");
}

TEST(Images, PackedBilevelBitmapsTakeTheirRowsAfterTwoColours)
{
    CImage source = ImageOf(kPicture);
    DibImage* pImage = source.Detach();
    const BITMAPINFOHEADER& header = pImage->pInfo->bmiHeader;
    const size_t nRows = size_t(pImage->nStride) * 3;
    // A packed bitmap is one run of bytes: a 40-byte header, two 4-byte colours, then 3 rows of 4
    // bytes, so the pixels start at byte 48.
    std::vector<BYTE> packed(40 + 8 + nRows);
    std::memcpy(packed.data(), &header, 40);
    std::memcpy(packed.data() + 48, pImage->pBits, nRows);
    source.Reset(pImage);

    CImage image(reinterpret_cast<const BITMAPINFOHEADER*>(packed.data()));
    EXPECT_EQ(ImageTextOf(image), kPicture);
}

} // namespace
} // namespace tv
