/*
 * Checks the image class that feeds the nets: building, copying, counting dark pixels, inverting,
 * filling, cropping, scaling and fitting into a net's input size. Most images come from MakeGray,
 * which computes a pixel from its coordinates, and Row turns a line back into integers, so an
 * expected value can be worked out by hand from the formula. Crop, Scale and FitInto hand back new
 * images and are called on sources the tests keep const. The tests share no state and may run in
 * any order.
 */
#include "Recognition/Ordivo/Image.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace ordivo {
namespace {

// The coordinates reach the formula as signed integers, while the result is cut to its low eight
// bits. A formula therefore has to stay within 0 to 255 or reduce itself, as the scaling test does
// with % 256.
Image MakeGray(unsigned width, unsigned height, const std::function<int(int x, int y)>& value)
{
    Image image(width, height, Image::kGray);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            image(x, y) = static_cast<unsigned char>(value(static_cast<int>(x), static_cast<int>(y)));
    return image;
}

// Pixels are widened to int, so that a failed comparison prints numbers rather than characters.
// The row must exist; y is not checked here.
std::vector<int> Row(const Image& image, unsigned y)
{
    std::vector<int> row;
    for (unsigned x = 0; x < image.width(); ++x)
        row.push_back(image(x, y));
    return row;
}

TEST(OrdivoImage, ConstructionByKind)
{
    struct Case {
        unsigned width, height;
        int kind;
        unsigned channels;   // 0: the empty image
    };
    const Case cases[] = {
        {5, 3, Image::kGray, 1},
        {5, 3, Image::kColour, 3},
        {5, 3, Image::kNoPixels, 0},
        {0, 3, Image::kGray, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " kind " << c.kind);
        const Image image(c.width, c.height, c.kind);
        // An empty image reports 0 for every dimension, even one that was passed as non-zero: 0 x
        // 3 has height 0, not 3.
        EXPECT_EQ(image.spectrum(), c.channels);
        EXPECT_EQ(image.is_empty(), c.channels == 0);
        EXPECT_EQ(image.width(), c.channels ? c.width : 0u);
        EXPECT_EQ(image.GetHeight(), c.channels ? static_cast<int>(c.height) : 0);
        EXPECT_EQ(image.depth(), c.channels ? 1u : 0u);
        EXPECT_FALSE(image.is_shared());
    }
    // An unknown kind is refused with an exception, unlike kNoPixels, which gives an empty image.
    EXPECT_THROW(Image(2, 2, 4), std::invalid_argument);
}

TEST(OrdivoImage, CopiesAreDeep)
{
    Image image = MakeGray(3, 2, [](int x, int y) { return x + 10 * y; });
    const Image copy(image);
    // The pixel held 1 + 10 * 1 = 11 when it was copied; a copy sharing the buffer would now read
    // 99.
    image(1, 1) = 99;
    EXPECT_EQ(copy(1, 1), 11);
    EXPECT_NE(copy.data(), image.data());
    EXPECT_TRUE(Image(Image()).is_empty());

    Image assigned;
    assigned = copy;
    EXPECT_EQ(Row(assigned, 1), (std::vector<int>{10, 11, 12}));
}

TEST(OrdivoImage, BoxIsTheWholeImage)
{
    EXPECT_EQ(*Image(7, 4, Image::kGray).GetBox(), (tv::TBox{0, 0, 7, 4}));
    EXPECT_EQ(*Image().GetBox(), (tv::TBox{0, 0, 0, 0}));
}

TEST(OrdivoImage, MostlyDarkNeedsMoreDarkThanLight)
{
    struct Case {
        const char* name;
        int darkPixels;   // of 8, the first ones in reading order
        int darkValue;
        bool mostlyDark;
    };
    const Case cases[] = {
        {"a tie", 4, 0, false},
        {"one more dark", 5, 0, true},
        {"127 is dark", 5, 127, true},
        {"128 is light", 5, 128, false},
        {"all light", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The other pixels are white, so five dark ones stand against three light ones, and four
        // against four is the tie that must answer false.
        const Image image = MakeGray(4, 2, [&](int x, int y) { return y * 4 + x < c.darkPixels ? c.darkValue : 255; });
        EXPECT_EQ(image.IsMostlyDark(), c.mostlyDark);
    }
    EXPECT_FALSE(Image().IsMostlyDark());
}

TEST(OrdivoImage, InvertFlipsEveryPixel)
{
    // The pixels are 0, 100 and 200, and each becomes 255 minus itself.
    Image image = MakeGray(3, 1, [](int x, int) { return x * 100; });
    image.Invert();
    EXPECT_EQ(Row(image, 0), (std::vector<int>{255, 155, 55}));
}

TEST(OrdivoImage, FillRectPaintsTheClippedRectangle)
{
    Image gray = MakeGray(4, 3, [](int, int) { return 0; });
    // The last two numbers before the colour are a size, not a corner: columns 2 to 6 and rows 1
    // to 5, of which columns 2, 3 and rows 1, 2 exist. A gray image takes only the lowest byte of
    // the colour, 0xC8.
    gray.FillRect(2, 1, 5, 5, 0x1234C8);   // reaches past the right and bottom edges
    EXPECT_EQ(Row(gray, 0), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(Row(gray, 1), (std::vector<int>{0, 0, 0xC8, 0xC8}));
    EXPECT_EQ(Row(gray, 2), (std::vector<int>{0, 0, 0xC8, 0xC8}));

    gray.FillRect(-10, -10, 5, 5, 255);   // wholly outside
    EXPECT_EQ(Row(gray, 0), (std::vector<int>{0, 0, 0, 0}));

    Image colour(2, 2, Image::kColour);
    // With three channels the bytes are spread from the highest down: channel 0 gets 0x11, channel
    // 2 gets 0x33.
    colour.FillRect(0, 0, 2, 2, 0x112233);
    EXPECT_EQ(colour(1, 1, 0), 0x11);
    EXPECT_EQ(colour(1, 1, 1), 0x22);
    EXPECT_EQ(colour(1, 1, 2), 0x33);
}

TEST(OrdivoImage, CropFillsOutsideWithInk)
{
    // Each value tells its own position: 124 is row 2, column 4. A crop shifted by one pixel shows
    // at once.
    const Image page = MakeGray(6, 4, [](int x, int y) { return 100 + 10 * y + x; });

    const auto inside = page.Crop(1, 1, 2, 2);
    ASSERT_EQ(inside->width(), 2u);
    EXPECT_EQ(Row(*inside, 0), (std::vector<int>{111, 112}));
    EXPECT_EQ(Row(*inside, 1), (std::vector<int>{121, 122}));

    // Past the right and bottom edges: black columns and rows on those sides.
    const auto past = page.Crop(4, 2, 4, 3);
    // The crop keeps the size asked for. It wants columns 4 to 7 and rows 2 to 4, and the page
    // ends at column 5 and row 3, so two columns and one row are filled.
    ASSERT_EQ(past->width(), 4u);
    ASSERT_EQ(past->GetHeight(), 3);
    EXPECT_EQ(Row(*past, 0), (std::vector<int>{124, 125, 0, 0}));
    EXPECT_EQ(Row(*past, 1), (std::vector<int>{134, 135, 0, 0}));
    EXPECT_EQ(Row(*past, 2), (std::vector<int>{0, 0, 0, 0}));

    // A width of 0 orders the corners x and x − 1: two columns.
    const auto thin = page.Crop(3, 0, 0, 1);
    ASSERT_EQ(thin->width(), 2u);
    EXPECT_EQ(Row(*thin, 0), (std::vector<int>{102, 103}));
}

TEST(OrdivoImage, ScaleKeepsTheAspectAndChoosesItsMethod)
{
    struct Case {
        const char* name;
        unsigned width, height;
        unsigned scaledWidth, scaledHeight;
    };
    // One factor serves both sides, the one that makes the longer side 29. For 10 x 40 it is 29 /
    // 40 = 0.725, so the width is 7.25, rounded to 7; a width of 5 gives 3.625, rounded to 4.
    const Case cases[] = {
        {"tall", 10, 40, 7, 29},
        {"narrow tall", 5, 40, 4, 29},
        {"wide", 40, 5, 29, 4},
        {"small square", 12, 12, 29, 29},
        {"exact", 29, 29, 29, 29},
        {"a line", 100, 1, 29, 1},   // 0.29 rounds to 0, which becomes 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = MakeGray(c.width, c.height, [](int x, int y) { return (x * 7 + y * 3) % 256; });
        const auto scaled = image.Scale(29, 29, true);
        EXPECT_EQ(scaled->width(), c.scaledWidth);
        EXPECT_EQ(scaled->height(), c.scaledHeight);
        EXPECT_EQ(scaled->spectrum(), 1u);
    }
}

TEST(OrdivoImage, BoxAveragingUsesTheLastLineOnlyForAnEmptyCell)
{
    // 58 columns into 29: pairs, except the last cell, which holds column 56 alone.
    const Image wide = MakeGray(58, 1, [](int x, int) { return 4 * x; });
    const auto halved = wide.Scale(29, 1, false);
    ASSERT_EQ(halved->width(), 29u);
    EXPECT_EQ((*halved)(0, 0), 2);
    EXPECT_EQ((*halved)(27, 0), 8 * 27 + 2);
    // Columns 56 and 57 together would average 226; 224 shows that column 57 is left out.
    EXPECT_EQ((*halved)(28, 0), 4 * 56);

    // The division truncates.
    const Image pair = MakeGray(2, 1, [](int x, int) { return x + 1; });
    EXPECT_EQ((*pair.Scale(1, 1, false))(0, 0), 1);

    // 5 → 4 columns: the ranges [0,1) [1,3) [3,4) [4,5).
    const int columns[] = {0, 100, 200, 50, 250};
    // All rows are alike, so averaging 40 rows into 29 changes nothing and only the columns
    // matter. The second cell is (100 + 200) / 2 = 150, and the last one is the cell that falls
    // back on the last column, 250.
    const Image narrow = MakeGray(5, 40, [&](int x, int) { return columns[x]; });
    const auto scaled = narrow.Scale(29, 29, true);
    ASSERT_EQ(scaled->width(), 4u);
    for (unsigned y = 0; y < 29; ++y)
        EXPECT_EQ(Row(*scaled, y), (std::vector<int>{0, 150, 50, 250}));

    // A target of 0 becomes 1.
    const auto dot = narrow.Scale(0, 0, false);
    EXPECT_EQ(dot->width(), 1u);
    EXPECT_EQ(dot->height(), 1u);
}

TEST(OrdivoImage, EnlargingInterpolatesLinearly)
{
    const Image image = MakeGray(12, 12, [](int x, int) { return x < 6 ? 0 : 240; });
    const auto scaled = image.Scale(29, 29, true);
    ASSERT_EQ(scaled->width(), 29u);
    ASSERT_EQ(scaled->height(), 29u);
    const std::vector<int> row = Row(*scaled, 14);
    EXPECT_EQ(row.front(), 0);
    EXPECT_EQ(row.back(), 240);
    // The step between the halves is a ramp, not a jump.
    EXPECT_TRUE(std::any_of(row.begin(), row.end(), [](int v) { return v > 0 && v < 240; }));
    // Sorted values mean that the interpolation never overshoots or dips beside the edge.
    EXPECT_TRUE(std::is_sorted(row.begin(), row.end()));
    // The source does not vary with y, so neither may the result.
    for (unsigned y = 1; y < 29; ++y)
        EXPECT_EQ(Row(*scaled, y), row);
}

TEST(OrdivoImage, ScalesOnlyGrayImages)
{
    const Image colour(4, 4, Image::kColour);
    // The message is compared as well as the type, hence a catch block. The target equals the
    // image's own size, so even a scaling that would change nothing is refused.
    try {
        colour.Scale(4, 4, false);
        FAIL() << "a three-channel image was scaled";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "only scaling grayscale images supported");
    }
    EXPECT_THROW(colour.FitInto(29, 29), std::runtime_error);
}

TEST(OrdivoImage, FitIntoCentresOnWhite)
{
    const Image ink = MakeGray(10, 40, [](int, int) { return 0; });
    const auto fitted = ink.FitInto(29, 29);
    ASSERT_EQ(fitted->width(), 29u);
    ASSERT_EQ(fitted->height(), 29u);
    // 10 x 40 shrinks to 7 x 29, and the 22 columns left over are split evenly: ink starts at 22 /
    // 2 = 11 and ends before 18.
    for (unsigned y = 0; y < 29; ++y)
        for (unsigned x = 0; x < 29; ++x)
            ASSERT_EQ((*fitted)(x, y), x >= 11 && x < 18 ? 0 : 255) << x << "," << y;

    const Image wide = MakeGray(40, 10, [](int, int) { return 0; });
    const auto lying = wide.FitInto(29, 29);
    EXPECT_EQ((*lying)(0, 11), 0);     // 7 rows of ink from y = 11
    EXPECT_EQ((*lying)(0, 10), 255);
    EXPECT_EQ((*lying)(28, 17), 0);
    EXPECT_EQ((*lying)(28, 18), 255);

    // An image already of the target size must come through pixel for pixel, with neither
    // smoothing nor a margin.
    const Image exact = MakeGray(29, 29, [](int x, int y) { return (x * 13 + y * 5) % 256; });
    const auto same = exact.FitInto(29, 29);
    for (unsigned y = 0; y < 29; ++y)
        EXPECT_EQ(Row(*same, y), Row(exact, y));
}

} // namespace
} // namespace ordivo
