/*
 * Checks a rotation built from row and column shifts, first as a whole and then through its two
 * shifting steps. Whole pages are turned in place by the Shear helper and compared as text, by
 * pixel counts or at chosen points. The shift tests pin down direction and filling: vacated
 * bilevel pixels become set bits, which are paper here, and vacated whole-byte pixels become zero.
 * A change to either shift step therefore shows up in the rotation tests as well.
 */
#include "Recognition/ImageToolkit/ShearRotation.h"

#include "ToolkitTestImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace tv {
namespace {

using namespace test;

using Rows = std::vector<std::string>;

int Shear(DibImage* pImage, double angle)
{
    return ShearRotate(pImage->pInfo, angle, TRUE, pImage->pBits);
}

TEST(ShearRotationTest, ZeroDegreesLeavesThePageUnchanged)
{
    const Rows shape = {
        "##.......#.",
        "#..........",
        "#...#....##",
    };
    for (int kind : {IMAGE_BILEVEL, IMAGE_GREY}) {
        ImagePtr page = ImageFromText(kind, shape);
        // The result is 1 when the rotation ran, even at zero degrees, and 0 when it was switched
        // off.
        EXPECT_EQ(Shear(page.get(), 0), 1);
        EXPECT_EQ(TextOf(page.get()), shape) << kind;
    }
}

TEST(ShearRotationTest, DisabledDoesNothing)
{
    ImagePtr page = ImageFromText(IMAGE_BILEVEL, {"#...", "...."});
    EXPECT_EQ(ShearRotate(page->pInfo, 20, FALSE, page->pBits), 0);
    EXPECT_EQ(TextOf(page.get()), (Rows{"#...", "...."}));
}

TEST(ShearRotationTest, ALineTurnsClockwiseAndKeepsItsLength)
{
    // The paper is set, as the page holders keep it; the line is clear.
    const int length = 200;
    ImagePtr page = MakeImage(IMAGE_BILEVEL, 300, 60, 0xFF);
    BYTE* pRow = GetImageRow(page.get(), 30);
    for (int x = 50; x < 50 + length; ++x)
        SetBilevelPixel(pRow, x, false);

    ASSERT_EQ(Shear(page.get(), 1), 1);
    int count = 0;
    int left = 300, right = -1, leftY = 0, rightY = 0;
    for (int y = 0; y < 60; ++y) {
        const BYTE* pLine = GetImageRow(page.get(), y);
        for (int x = 0; x < 300; ++x) {
            if (GetBilevelPixel(pLine, x))
                continue;
            ++count;
            // The leftmost and rightmost clear pixels, with the rows they are on, stand for the
            // two ends of the turned line.
            if (x < left)
                left = x, leftY = y;
            if (x > right)
                right = x, rightY = y;
        }
    }
    // The count is exact because a shift only moves pixels: none is blended, doubled or lost while
    // the line stays inside the page.
    EXPECT_EQ(count, length);
    // Clockwise: the right end goes down, by the length times sin 1 degree.
    const double drop = length * std::sin(std::numbers::pi / 180);
    // 200 times sin 1 degree is about 3.49 rows, and whole-pixel shifts can miss that by up to one
    // row.
    EXPECT_NEAR(rightY - leftY, drop, 1.0);
    EXPECT_NEAR(right - left + 1, length, 2);
}

TEST(ShearRotationTest, UncoveredCornersAreSetBitsOrZeroBytes)
{
    // The starting values are the opposite of the expected filling, clear bits and bytes of 200,
    // so a corner that was never filled cannot pass.
    ImagePtr bilevel = MakeImage(IMAGE_BILEVEL, 40, 40, 0);
    ImagePtr grey = MakeImage(IMAGE_GREY, 40, 40, 200);
    ASSERT_EQ(Shear(bilevel.get(), 20), 1);
    ASSERT_EQ(Shear(grey.get(), 20), 1);
    // At 20 degrees a corner 19.5 pixels from the centre each way would need a source point about
    // 25 pixels out, beyond the square's edge, so all four corners are uncovered.
    for (auto [x, y] : {std::pair(0, 0), std::pair(39, 0), std::pair(0, 39), std::pair(39, 39)}) {
        EXPECT_TRUE(GetBilevelPixel(GetImageRow(bilevel.get(), y), x)) << x << ", " << y;
        EXPECT_EQ(GetImageRow(grey.get(), y)[x], 0) << x << ", " << y;
    }
    EXPECT_FALSE(GetBilevelPixel(GetImageRow(bilevel.get(), 20), 20));
    EXPECT_EQ(GetImageRow(grey.get(), 20)[20], 200);
}

TEST(ShearRotationTest, PixelsFollowTheHeaderAndColourTableWhenNotGiven)
{
    const Rows shape = {"##.......#.", "#..........", "#...#....##", "..........."};
    ImagePtr given = ImageFromText(IMAGE_BILEVEL, shape);
    ImagePtr found = ImageFromText(IMAGE_BILEVEL, shape);
    ASSERT_EQ(Shear(given.get(), 15), 1);
    ASSERT_EQ(ShearRotate(found->pInfo, 15, TRUE, nullptr), 1);
    EXPECT_EQ(TextOf(found.get()), TextOf(given.get()));
    // Without this check the test would also pass if neither call had changed its page.
    EXPECT_NE(TextOf(found.get()), shape);
}

TEST(ShearRotationTest, ShiftRowFillsVacatedPixels)
{
    // One 1-bit row of 20 pixels in a 4-byte word; its last 12 bits are spare.
    const DWORD spare = 0xFF0F0000;
    struct Case {
        int shift;
        std::string expected;
    };
    // A positive shift moves pixels to the right. With 3, the first three pixels become '#' and
    // the last three drop out; with 20, the whole width, nothing of the old row is left.
    const Case cases[] = {
        {3, "###.#...##.....#...."},
        {-3, "..##.....#.......###"},
        {11, "###########.#...##.."},
        {-11, ".#.......###########"},
        {20, "####################"},
        {0, ".#...##.....#......."},
    };
    for (const Case& c : cases) {
        ImagePtr row = ImageFromText(IMAGE_BILEVEL, {".#...##.....#......."});
        // On a little-endian machine the mask lies in memory as 00 00 0F FF, which matches the
        // row's bytes: 20 pixels fill two bytes and the high half of the third.
        ShiftRow(GetImageRow(row.get(), 0), c.shift, 1, 4, spare);
        EXPECT_EQ(TextOf(row.get())[0], c.expected) << c.shift;
        // The spare bits are set again.
        EXPECT_EQ(GetImageRow(row.get(), 0)[2] & 0x0F, 0x0F);
        EXPECT_EQ(GetImageRow(row.get(), 0)[3], 0xFF);
    }

    // Whole-byte pixels: the vacated pixels and the spare byte are zero.
    BYTE grey[8] = {1, 2, 3, 4, 5, 6, 7, 99};
    // The mask covers the last 4-byte word of the row. Here it marks one spare byte, leaving seven
    // pixels: 6 and 7 drop out at the right and 99 is cleared.
    ShiftRow(grey, 2, 8, 8, 0xFF000000);
    EXPECT_EQ(std::vector<BYTE>(grey, grey + 8), (std::vector<BYTE>{0, 0, 1, 2, 3, 4, 5, 0}));
    ShiftRow(grey, -3, 8, 8, 0xFF000000);
    EXPECT_EQ(std::vector<BYTE>(grey, grey + 8), (std::vector<BYTE>{2, 3, 4, 5, 0, 0, 0, 0}));
    // Two 3-byte pixels and two spare bytes: the first pixel moves into the second's place, and 7
    // and 8 are cleared.
    BYTE rgb[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ShiftRow(rgb, 1, 24, 8, 0xFFFF0000);
    EXPECT_EQ(std::vector<BYTE>(rgb, rgb + 8), (std::vector<BYTE>{0, 0, 0, 1, 2, 3, 0, 0}));
}

TEST(ShearRotationTest, ShiftColumnMovesOnePixelColumnAlongTheStoredRows)
{
    // Rows of text are top first; stored row 0 is the bottom one.
    ImagePtr page = ImageFromText(IMAGE_BILEVEL, {".#.", ".#.", "...", "##.", "..."});
    const int stride = GetImageStride(page.get());
    // A positive shift goes towards higher stored rows, which is up the page. Column 1 reads # # .
    // # . from the top and becomes # . # . #, the last one being the filled pixel.
    ShiftColumn(GetImageBits(page.get()), 1, 1, 1, 5, stride);
    EXPECT_EQ(TextOf(page.get()), (Rows{".#.", "...", ".#.", "#..", ".#."}));
    ShiftColumn(GetImageBits(page.get()), 0, -2, 1, 5, stride);
    EXPECT_EQ(TextOf(page.get()), (Rows{"##.", "#..", ".#.", "...", ".#."}));
    // A shift by the full height vacates the whole column, so every pixel in it is set.
    ShiftColumn(GetImageBits(page.get()), 2, 5, 1, 5, stride);
    EXPECT_EQ(TextOf(page.get()), (Rows{"###", "#.#", ".##", "..#", ".##"}));

    ImagePtr grey = MakeImage(IMAGE_GREY, 2, 4, 0);
    for (int y = 0; y < 4; ++y)
        GetImageRow(grey.get(), y)[1] = BYTE(10 + y);
    ShiftColumn(GetImageBits(grey.get()), 1, -1, 8, 4, GetImageStride(grey.get()));
    // Downwards on the page: the top pixel becomes zero.
    EXPECT_EQ(GetImageRow(grey.get(), 0)[1], 0);
    EXPECT_EQ(GetImageRow(grey.get(), 1)[1], 10);
    EXPECT_EQ(GetImageRow(grey.get(), 3)[1], 12);
}

TEST(ShearRotationTest, ColourCountComesFromTheHeader)
{
    BITMAPINFOHEADER header{};
    // A nonzero biClrUsed wins over the bit depth. When it is zero the count is 2 to the power of
    // the depth up to 8 bits, and 0 at 24 bits.
    const struct {
        WORD bits;
        DWORD used;
        int expected;
    } cases[] = {{1, 0, 2}, {4, 0, 16}, {8, 0, 256}, {24, 0, 0}, {8, 17, 17}, {24, 3, 3}};
    for (const auto& c : cases) {
        header.biBitCount = c.bits;
        header.biClrUsed = c.used;
        EXPECT_EQ(GetColorCount(&header), c.expected) << c.bits << ", " << c.used;
    }
}

} // namespace
} // namespace tv
