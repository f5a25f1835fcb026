/*
 * Checks the conversions between image kinds: colour and bilevel to grey, grey to bilevel through
 * a threshold, inversion, the choice of colour table, and the copy into an ordivo::Image. Small
 * images are drawn as text or filled byte by byte, and many results are read with TextOf, where #
 * stands for ink. Functions such as BilevelToGrey fill a second record, which is destroyed before
 * it is used again, while ConvertToGrey, ReduceToBilevel and Invert change the image in place.
 * Polarity matters: ThresholdGrey sets the ink, but ConvertToBilevel ends with the paper set.
 */
#include "Recognition/ImageToolkit/ImageConversions.h"

#include "Recognition/Ordivo/Image.h"
#include "ToolkitTestImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using namespace test;

// A grey page of the given values, one row of pixels each, in the order given.
ImagePtr GreyPage(const std::vector<std::pair<BYTE, int>>& counts, int width)
{
    // The rows are added up first because the image needs its height before it can be filled.
    int rows = 0;
    for (const auto& [value, n] : counts)
        rows += n;
    ImagePtr image = MakeImage(IMAGE_GREY, width, rows);
    int y = 0;
    // y runs on from one value to the next: {255, 9}, {0, 1} fills rows 0 to 8 with white and row
    // 9 with black. The padding after the pixels is not written.
    for (const auto& [value, n] : counts) {
        for (int i = 0; i < n; ++i, ++y)
            std::memset(GetImageRow(image.get(), y), value, size_t(width));
    }
    return image;
}

TEST(ImageConversionsTest, BilevelToGreyMakesInkBlackAndPaperWhite)
{
    // Eleven pixels spill into a second byte, so a full and a partial byte are both converted.
    const std::vector<std::string> shape = {
        "#........##",
        ".#.......#.",
    };
    ImagePtr source = ImageFromText(IMAGE_BILEVEL, shape);
    // The two resolutions now differ, so a conversion that dropped or swapped them would be
    // noticed.
    SetXResolution(source.get(), 300);
    DibImage grey{};
    ASSERT_EQ(BilevelToGrey(&grey, source.get()), 0);
    EXPECT_EQ(GetImageKind(&grey), IMAGE_GREY);
    EXPECT_EQ(TextOf(&grey), shape);
    EXPECT_EQ(GetXResolution(&grey), 300);
    EXPECT_EQ(GetYResolution(&grey), 200);
    DestroyImage(&grey);
}

// The mean is cut, not rounded: (10 + 20 + 31) / 3 = 20.3 gives 20, and (255 + 255 + 254) / 3 =
// 254.7 gives 254. The alpha bytes 200, 99 and 0 have no influence on the result.
TEST(ImageConversionsTest, ColourPixelsBecomeTheMeanOfTheirColours)
{
    ImagePtr rgb = MakeImage(IMAGE_RGB, 2, 1);
    const BYTE rgbPixels[] = {10, 20, 31, 255, 255, 254};
    std::memcpy(GetImageRow(rgb.get(), 0), rgbPixels, sizeof rgbPixels);
    ImagePtr rgba = MakeImage(IMAGE_RGBA, 2, 1);
    const BYTE rgbaPixels[] = {10, 20, 31, 200, 255, 255, 254, 0};
    std::memcpy(GetImageRow(rgba.get(), 0), rgbaPixels, sizeof rgbaPixels);
    ImagePtr greyAlpha = MakeImage(IMAGE_GREY_ALPHA, 2, 1);
    const BYTE greyAlphaPixels[] = {20, 99, 254, 0};
    std::memcpy(GetImageRow(greyAlpha.get(), 0), greyAlphaPixels, sizeof greyAlphaPixels);

    DibImage grey{};
    ASSERT_EQ(RGBToGrey(&grey, rgb.get()), 0);
    EXPECT_EQ(GetImageRow(&grey, 0)[0], 20);
    EXPECT_EQ(GetImageRow(&grey, 0)[1], 254);
    DestroyImage(&grey);
    ASSERT_EQ(RGBAToGrey(&grey, rgba.get()), 0);
    EXPECT_EQ(GetImageRow(&grey, 0)[0], 20);
    EXPECT_EQ(GetImageRow(&grey, 0)[1], 254);
    DestroyImage(&grey);
    ASSERT_EQ(GreyAlphaToGrey(&grey, greyAlpha.get()), 0);
    EXPECT_EQ(GetImageRow(&grey, 0)[0], 20);
    EXPECT_EQ(GetImageRow(&grey, 0)[1], 254);
    DestroyImage(&grey);
}

TEST(ImageConversionsTest, ConvertToGreyWorksInPlaceByKind)
{
    for (int kind : {IMAGE_BILEVEL, IMAGE_GREY, IMAGE_RGB, IMAGE_RGBA, IMAGE_GREY_ALPHA}) {
        ImagePtr image = MakeImage(kind, 3, 2);
        DibImage* pRecord = image.get();
        EXPECT_EQ(ConvertToGrey(pRecord), 0) << kind;
        EXPECT_EQ(image.get(), pRecord);
        EXPECT_EQ(GetImageKind(image.get()), IMAGE_GREY) << kind;
        EXPECT_EQ(GetImageWidth(image.get()), 3);
    }
    for (int kind : {IMAGE_PALETTE, IMAGE_GREY4}) {
        ImagePtr image = MakeImage(kind, 3, 2);
        // Without this change the table would still be the grey ramp, the kind would read as
        // IMAGE_GREY and the refusal could not be tested.
        if (kind == IMAGE_PALETTE)
            GetColorTable(image->pInfo)[0].rgbRed = 1;
        EXPECT_EQ(ConvertToGrey(image.get()), -1) << kind;
        EXPECT_EQ(GetImageKind(image.get()), kind);
    }
    // The cast picks the overload; a bare nullptr would fit both DibImage* and DibImage** and not
    // compile.
    EXPECT_EQ(ConvertToGrey(static_cast<DibImage*>(nullptr)), -1);

    ImagePtr image = MakeImage(IMAGE_RGB, 3, 2);
    DibImage* pSlot = image.get();
    EXPECT_EQ(ConvertToGrey(&pSlot), 0);
    EXPECT_EQ(GetImageKind(pSlot), IMAGE_GREY);
    DibImage* pEmpty = nullptr;
    EXPECT_EQ(ConvertToGrey(&pEmpty), -1);
    EXPECT_EQ(ConvertToGrey(static_cast<DibImage**>(nullptr)), -1);
}

TEST(ImageConversionsTest, ReplaceWithGreyGivesANewGreyImage)
{
    ImagePtr rgb = MakeImage(IMAGE_RGB, 4, 3, 90);
    // release() hands the colour image over to ReplaceWithGrey, so the test must not use it again
    // and owns just the result.
    ImagePtr grey(ReplaceWithGrey(rgb.release()));
    ASSERT_TRUE(grey);
    EXPECT_EQ(GetImageKind(grey.get()), IMAGE_GREY);
    EXPECT_EQ(GetImageRow(grey.get(), 2)[3], 90);
    EXPECT_EQ(ReplaceWithGrey(nullptr), nullptr);
}

// The comparison is strict: at 100 the values 0 and 99 become ink and 100 stays paper, while at
// 101 the 100 turns to ink as well. The threshold is cut to a byte, so 256 acts as 0, below which
// no value lies, and 357 acts as 101.
TEST(ImageConversionsTest, ThresholdGreySetsPixelsBelowTheThreshold)
{
    ImagePtr grey = MakeImage(IMAGE_GREY, 10, 2, 255);
    const BYTE row[] = {0, 99, 100, 101, 255, 0, 0, 0, 0, 0};
    std::memcpy(GetImageRow(grey.get(), 0), row, sizeof row);
    SetYResolution(grey.get(), 400);

    struct Case {
        int t;
        std::string top;
    };
    const Case cases[] = {
        {100, "##...#####"},
        {101, "###..#####"},
        {0, ".........."},
        {256, ".........."},   // taken as a byte
        {256 + 101, "###..#####"},
    };
    for (const Case& c : cases) {
        DibImage bilevel{};
        ASSERT_EQ(ThresholdGrey(&bilevel, grey.get(), c.t), 0);
        EXPECT_EQ(GetImageKind(&bilevel), IMAGE_BILEVEL);
        EXPECT_EQ(TextOf(&bilevel)[0], c.top) << c.t;
        EXPECT_EQ(TextOf(&bilevel)[1], "..........") << c.t;
        EXPECT_EQ(GetYResolution(&bilevel), 400);
        DestroyImage(&bilevel);
    }
    // The partial last byte carries no bits beyond the width.
    DibImage bilevel{};
    // Pixels 8 and 9 are ink and take the top two bits of byte 1, which gives 0xC0; the six bits
    // after them must stay clear.
    ASSERT_EQ(ThresholdGrey(&bilevel, grey.get(), 128), 0);
    EXPECT_EQ(GetImageRow(&bilevel, 0)[1], 0xC0);
    DestroyImage(&bilevel);
}

// ThresholdGrey sets what lies below the threshold, so the value has to sit above the ink but not
// above the paper. 30 parts 10 from 200, 80 takes both 30 and 60 as ink, and 254 still parts 250
// from 255. On the white page 20 leaves no pixel below it.
TEST(ImageConversionsTest, FindGreyThresholdSplitsInkFromPaper)
{
    struct Case {
        const char* name;
        std::vector<std::pair<BYTE, int>> rows;
        int expected;
    };
    const Case cases[] = {
        {"white page", {{255, 10}}, 20},
        {"half 0, half 255", {{0, 5}, {255, 5}}, 20},
        {"10 and 200", {{10, 3}, {200, 7}}, 30},
        {"three levels", {{30, 2}, {60, 2}, {220, 6}}, 80},
        {"near white", {{250, 5}, {255, 5}}, 254},
    };
    for (const Case& c : cases) {
        ImagePtr page = GreyPage(c.rows, 7);
        EXPECT_EQ(FindGreyThreshold(page.get()), c.expected) << c.name;
    }
}

TEST(ImageConversionsTest, ConvertToBilevelMakesThePaperTheSetBits)
{
    // 10 % dark rows: after the threshold the ink is set, a minority, so the
    // page is inverted and 90 % of its bits are set.
    ImagePtr page = GreyPage({{255, 9}, {0, 1}}, 16);
    // The slot is a plain copy of the pointer. The conversion changes the record behind it, so
    // page still refers to the result.
    DibImage* pSlot = page.get();
    ASSERT_EQ(ConvertToBilevel(&pSlot, FindGreyThreshold(page.get())), 0);
    EXPECT_EQ(GetImageKind(page.get()), IMAGE_BILEVEL);
    // Nine of the ten rows are paper, 144 of 160 bits.
    EXPECT_DOUBLE_EQ(GetSetBitFraction(page.get()), 0.9);
    EXPECT_EQ(TextOf(page.get())[9], "................");
    const RGBQUAD* pTable = GetColorTable(page->pInfo);
    EXPECT_EQ(pTable[0].rgbRed, 255);
    EXPECT_EQ(pTable[0].rgbGreen, 255);
    EXPECT_EQ(pTable[1].rgbBlue, 0);

    // A page that was 1-bit already is left as it is.
    ImagePtr bilevel = ImageFromText(IMAGE_BILEVEL, {"#.......", "........"});
    GetColorTable(bilevel->pInfo)[0] = {1, 2, 3, 0};
    pSlot = bilevel.get();
    // Just 1 of 16 bits is set, which would call for inversion if the page had come from grey.
    ASSERT_EQ(ConvertToBilevel(&pSlot, 128), 0);
    EXPECT_EQ(TextOf(bilevel.get()), (std::vector<std::string>{"#.......", "........"}));
    EXPECT_EQ(GetColorTable(bilevel->pInfo)[0].rgbGreen, 2);

    ImagePtr palette = MakeImage(IMAGE_GREY4, 4, 4);
    pSlot = palette.get();
    // GREY4 cannot be turned into grey either, so there is nothing to apply the threshold to.
    EXPECT_EQ(ConvertToBilevel(&pSlot, 128), -1);
    DibImage* pEmpty = nullptr;
    EXPECT_EQ(ConvertToBilevel(&pEmpty, 128), -1);
    EXPECT_EQ(ConvertToBilevel(nullptr, 128), -1);
}

TEST(ImageConversionsTest, ReduceToBilevelThresholdsEveryKindWithGrey)
{
    // Colour pixels of mean 20 and 220 at a threshold of 128.
    ImagePtr rgb = MakeImage(IMAGE_RGB, 2, 1);
    const BYTE pixels[] = {10, 20, 30, 200, 220, 240};
    std::memcpy(GetImageRow(rgb.get(), 0), pixels, sizeof pixels);
    ASSERT_EQ(ReduceToBilevel(rgb.get(), 128), 0);
    EXPECT_EQ(GetImageKind(rgb.get()), IMAGE_BILEVEL);
    EXPECT_EQ(TextOf(rgb.get()), (std::vector<std::string>{"#."}));

    ImagePtr bilevel = ImageFromText(IMAGE_BILEVEL, {"#."});
    BITMAPINFO* pInfo = bilevel->pInfo;
    EXPECT_EQ(ReduceToBilevel(bilevel.get(), 128), 0);
    // The same block address shows that a bilevel image is not rebuilt, whatever the threshold.
    EXPECT_EQ(bilevel->pInfo, pInfo);

    ImagePtr grey4 = MakeImage(IMAGE_GREY4, 2, 1);
    EXPECT_EQ(ReduceToBilevel(grey4.get(), 128), -1);
    EXPECT_EQ(ReduceToBilevel(nullptr, 128), -1);
}

// A given source decides: its two colours are taken over and the bits stay, though 15 of 16 are
// clear. Without a source the mostly clear page is inverted, so that the paper is set, and its
// table goes back to white and black.
TEST(ImageConversionsTest, NormaliseBilevelTakesTheSourcesColoursOrInvertsAMostlyClearPage)
{
    ImagePtr image = ImageFromText(IMAGE_BILEVEL, {"#.......", "........"});
    ImagePtr source = MakeImage(IMAGE_BILEVEL, 8, 1);
    GetColorTable(source->pInfo)[0] = {0, 0, 0, 0};
    GetColorTable(source->pInfo)[1] = {9, 9, 9, 0};
    DibImage* pSlot = image.get();
    DibImage* pSourceSlot = source.get();
    NormaliseBilevel(&pSlot, &pSourceSlot);
    EXPECT_EQ(GetColorTable(image->pInfo)[1].rgbRed, 9);
    EXPECT_EQ(GetColorTable(image->pInfo)[0].rgbRed, 0);
    EXPECT_EQ(TextOf(image.get())[0], "#.......");

    NormaliseBilevel(&pSlot, nullptr);
    EXPECT_EQ(TextOf(image.get()), (std::vector<std::string>{".#######", "########"}));
    EXPECT_EQ(GetColorTable(image->pInfo)[0].rgbRed, 255);
    EXPECT_EQ(GetColorTable(image->pInfo)[1].rgbRed, 0);

    // An image without a colour table takes no colours: they would land on
    // its pixels.
    ImagePtr rgb = MakeImage(IMAGE_RGB, 1, 1, 7);
    DibImage* pRGB = rgb.get();
    NormaliseBilevel(&pRGB, &pSourceSlot);
    // One RGB pixel takes 3 bytes and byte 3 is padding. Two table entries are 8 bytes and would
    // overwrite these 4.
    EXPECT_EQ(GetImageRow(rgb.get(), 0)[0], 7);
    EXPECT_EQ(GetImageRow(rgb.get(), 0)[3], 7);
    NormaliseBilevel(nullptr, nullptr);
}

TEST(ImageConversionsTest, SetBitFractionCountsWholeBytesOfEachRow)
{
    // Width 12: one byte a row is examined; the four pixels after it are not.
    ImagePtr wide = ImageFromText(IMAGE_BILEVEL, {"####....####", "############"});
    EXPECT_DOUBLE_EQ(GetSetBitFraction(wide.get()), 12.0 / 16);
    // Width 3: the row's one byte counts whole, its spare bits too.
    ImagePtr narrow = MakeImage(IMAGE_BILEVEL, 3, 2, 0);
    // The three real pixels are clear, and the 5 set bits of 0x1F are spare ones, yet they count
    // against 2 rows of 8 bits. Without this special case 3 / 8 would leave no byte to examine.
    GetImageRow(narrow.get(), 0)[0] = 0x1F;
    EXPECT_DOUBLE_EQ(GetSetBitFraction(narrow.get()), 5.0 / 16);
}

TEST(ImageConversionsTest, InvertComplementsBilevelAndGreyPixels)
{
    ImagePtr bilevel = MakeImage(IMAGE_BILEVEL, 3, 2, 0x0F);
    ASSERT_EQ(Invert(bilevel.get()), 0);
    // A bilevel row is complemented over its full stride, 4 bytes for 3 pixels, so its spare bits
    // change too. The grey row below changes for its width alone.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(GetImageRow(bilevel.get(), 1)[i], 0xF0) << "the whole stride";

    ImagePtr grey = MakeImage(IMAGE_GREY, 3, 2, 10);
    ASSERT_EQ(Invert(grey.get()), 0);
    EXPECT_EQ(GetImageRow(grey.get(), 0)[2], 245);
    EXPECT_EQ(GetImageRow(grey.get(), 0)[3], 10) << "the padding stays";

    ImagePtr rgb = MakeImage(IMAGE_RGB, 2, 2, 10);
    // Invert reports a kind it does not handle on stderr, so the output is captured to look for
    // the message.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Invert(rgb.get()), -4);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Invert: Image type not handled"), std::string::npos) << log;
    EXPECT_EQ(GetImageRow(rgb.get(), 0)[0], 10);

    testing::internal::CaptureStderr();
    // InvertImage answers 0 for the image that Invert has just refused with -4, so its 0 does not
    // prove that pixels changed.
    EXPECT_EQ(InvertImage(rgb.get()), 0);
    // Reading the text ends the capture, which is needed even though the text is not checked here.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(InvertImage(static_cast<DibImage*>(nullptr)), -1);
    DibImage* pSlot = grey.get();
    EXPECT_EQ(InvertImage(&pSlot), 0);
    EXPECT_EQ(GetImageRow(grey.get(), 0)[2], 10);
    EXPECT_EQ(InvertImage(static_cast<DibImage**>(nullptr)), -1);
}

TEST(ImageConversionsTest, ToNetImageCopiesTheGreyPageTopRowFirst)
{
    // The fill marks the 3 padding bytes of the 8-byte rows. They must not turn up in the copy,
    // whose rows follow one another without gaps.
    ImagePtr page = MakeImage(IMAGE_GREY, 5, 3, 0xEE);
    for (int y = 0; y < 3; ++y) {
        // Tens give the row and units the column, so 12 is row 1, column 2, and a flipped or
        // shifted copy would show.
        for (int x = 0; x < 5; ++x)
            GetImageRow(page.get(), y)[x] = BYTE(10 * y + x);
    }
    std::shared_ptr<ordivo::Image> netImage;
    ASSERT_EQ(ToNetImage(&netImage, page.get()), 0);
    ASSERT_TRUE(netImage);
    EXPECT_EQ(netImage->width(), 5u);
    EXPECT_EQ(netImage->height(), 3u);
    EXPECT_EQ(netImage->spectrum(), 1u);
    const std::vector<BYTE> bytes(netImage->data(), netImage->data() + 15);
    EXPECT_EQ(bytes, (std::vector<BYTE>{0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24}));

    // Only an 8-bit page has the bytes; the holder keeps what it held.
    ImagePtr bilevel = MakeImage(IMAGE_BILEVEL, 5, 3);
    EXPECT_EQ(ToNetImage(&netImage, bilevel.get()), -1);
    EXPECT_EQ(netImage->width(), 5u);
    EXPECT_EQ(ToNetImage(nullptr, page.get()), -1);
}

} // namespace
} // namespace tv
