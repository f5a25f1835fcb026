/*
 * Checks DibImage records, in which one block holds header, colour table and bottom-up pixels, and
 * the record adds a tag and a placement. The tests make an image with CreateImage, or with
 * MakeImage as an owning ImagePtr, then read it back through the accessors and compare header
 * fields, table entries and bytes. A record filled by CreateImage or CopyImage has to be given to
 * DestroyImage, while an ImagePtr cleans up by itself. Refusals come back as negative results,
 * null or 0.
 */
#include "Recognition/ImageToolkit/DibImage.h"

#include "ToolkitTestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <numbers>

namespace tv {
namespace {

using namespace test;

// A row takes width times bits, rounded up to a multiple of 4 bytes: 33 bilevel pixels need 33
// bits and get 8 bytes, 3 RGB pixels need 72 bits and get 12. The pixels follow 40 bytes of header
// and 4 bytes per colour, so 16 colours put them at 104 and 256 colours at 1064.
TEST(DibImageTest, CreateImageLaysOutStrideAndHeaderByKind)
{
    struct Case {
        int kind;
        int width;
        int bits;
        int stride;
        int headerBytes;   // from the block's start to the pixels
        int colors;
    };
    const Case cases[] = {
        {IMAGE_BILEVEL, 1, 1, 4, 48, 2},
        {IMAGE_BILEVEL, 32, 1, 4, 48, 2},
        {IMAGE_BILEVEL, 33, 1, 8, 48, 2},
        {IMAGE_GREY, 5, 8, 8, 1064, 256},
        {IMAGE_RGB, 3, 24, 12, 40, 0},
        {IMAGE_PALETTE, 4, 8, 4, 1064, 256},
        {IMAGE_GREY4, 9, 4, 8, 104, 16},
        {IMAGE_RGBA, 3, 32, 12, 40, 0},
        {IMAGE_GREY_ALPHA, 3, 16, 8, 1064, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", width " << c.width);
        DibImage image{};
        // CreateImage takes the height before the width, the reverse of MakeImage, and swapped
        // arguments would still compile.
        ASSERT_EQ(CreateImage(&image, 3, c.width, c.kind), 0);
        const BITMAPINFOHEADER& header = image.pInfo->bmiHeader;
        EXPECT_EQ(GetImageStride(&image), c.stride);
        EXPECT_EQ(image.pBits - reinterpret_cast<BYTE*>(image.pInfo), c.headerBytes);
        EXPECT_EQ(header.biSize, 40u);
        EXPECT_EQ(header.biWidth, c.width);
        EXPECT_EQ(header.biHeight, 3);
        EXPECT_EQ(header.biPlanes, 1);
        EXPECT_EQ(header.biBitCount, c.bits);
        EXPECT_EQ(header.biCompression, 0u);
        EXPECT_EQ(header.biSizeImage, DWORD(c.stride * 3));
        EXPECT_EQ(header.biClrUsed, DWORD(c.colors));
        EXPECT_EQ(header.biClrImportant, DWORD(c.colors));
        EXPECT_EQ(GetColorCount(&header), c.colors);
        EXPECT_EQ(image.nTag, 0);
        EXPECT_EQ(image.xPlacement, 0.0);
        EXPECT_EQ(image.anglePlacement, 0.0);
        DestroyImage(&image);
        // DestroyImage clears the pointer, so the same record can be passed to CreateImage again.
        EXPECT_EQ(image.pInfo, nullptr);
    }
}

TEST(DibImageTest, CreateImageWritesTheColourTableOfTheKind)
{
    DibImage bilevel{}, grey4{}, grey{};
    ASSERT_EQ(CreateImage(&bilevel, 1, 1, IMAGE_BILEVEL), 0);
    ASSERT_EQ(CreateImage(&grey4, 1, 1, IMAGE_GREY4), 0);
    ASSERT_EQ(CreateImage(&grey, 1, 1, IMAGE_GREY), 0);
    // Entry 0 is white and entry 1 black, so a clear bit shows as paper and a set bit as ink.
    const RGBQUAD* pTable = GetColorTable(bilevel.pInfo);
    EXPECT_EQ(pTable[0].rgbRed, 255);
    EXPECT_EQ(pTable[0].rgbBlue, 255);
    EXPECT_EQ(pTable[1].rgbGreen, 0);
    // Sixteen greys over 0 to 255 lie 255 / 15 = 17 apart.
    EXPECT_EQ(GetColorTable(grey4.pInfo)[1].rgbRed, 17);
    EXPECT_EQ(GetColorTable(grey4.pInfo)[15].rgbBlue, 255);
    EXPECT_EQ(GetColorTable(grey.pInfo)[200].rgbGreen, 200);
    DestroyImage(&bilevel);
    DestroyImage(&grey4);
    DestroyImage(&grey);
}

TEST(DibImageTest, CreateImageRefusesKindsAndSizesItCannotHold)
{
    for (int kind : {5, 8, -1}) {
        DibImage image{};
        EXPECT_EQ(CreateImage(&image, 2, 2, kind), -4) << kind;
        EXPECT_EQ(image.pInfo, nullptr);
    }
    // Sizes read from files: the block must fit a signed 32-bit size.
    const struct {
        int width;
        int height;
        int kind;
    } tooBig[] = {
        {-1, 10, IMAGE_GREY},
        {10, -1, IMAGE_GREY},
        {INT_MAX, 1, IMAGE_RGBA},
        {65536, 65536, IMAGE_GREY},
        {1 << 20, 1 << 14, IMAGE_BILEVEL},
    };
    // The last case just misses: 1 << 20 one-bit pixels take 131072 bytes a row, and 16384 rows
    // make 2^31 bytes, one more than a signed 32-bit size holds. For 65536 x 65536 the product is
    // 2^32, which would wrap to 0 in 32 bits.
    for (const auto& c : tooBig) {
        DibImage image{};
        EXPECT_EQ(CreateImage(&image, c.height, c.width, c.kind), -1) << c.width << " x " << c.height;
        EXPECT_EQ(image.pInfo, nullptr);
    }
}

TEST(DibImageTest, NewImagesAreClearedWhateverTheHeapHeldBefore)
{
    for (int kind : {IMAGE_BILEVEL, IMAGE_GREY, IMAGE_RGB}) {
        DibImage image{};
        ASSERT_EQ(CreateImage(&image, 300, 200, kind), 0);
        // The heap may well hand this block back for the next request of the same size, so pixels
        // left uncleared would show up as 0xA5.
        std::memset(image.pBits, 0xA5, size_t(image.nStride) * 300);
        DestroyImage(&image);
        ASSERT_EQ(CreateImage(&image, 300, 200, kind), 0);
        const BYTE* pBits = image.pBits;
        const BYTE* pEnd = pBits + size_t(image.nStride) * 300;
        EXPECT_TRUE(std::all_of(pBits, pEnd, [](BYTE b) { return b == 0; })) << kind;
        DestroyImage(&image);
    }
}

// Row 0 is the top of the picture but lies last in memory. With 5 rows it starts 4 strides after
// the first pixel byte, and going down one row adds a negative step.
TEST(DibImageTest, RowsAreStoredBottomUp)
{
    ImagePtr image = MakeImage(IMAGE_BILEVEL, 20, 5);
    ASSERT_TRUE(image);
    const int stride = GetImageStride(image.get());
    EXPECT_EQ(GetImageRow(image.get(), 0), image->pTopRow);
    EXPECT_EQ(image->pTopRow, GetImageBits(image.get()) + 4 * stride);
    EXPECT_EQ(GetImageRow(image.get(), 4), GetImageBits(image.get()));
    EXPECT_EQ(GetImageRow(image.get(), 1), image->pTopRow + GetRowStep(image.get()));
    EXPECT_EQ(GetRowStep(image.get()), -stride);
    // The top-left pixel is bit 7 of the first byte of the last row in memory.
    SetBilevelPixel(GetImageRow(image.get(), 0), 0, true);
    EXPECT_EQ(GetImageBits(image.get())[4 * stride], 0x80);
    int w = 0, h = 0;
    GetImageSize(image.get(), &w, &h);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 5);
}

TEST(DibImageTest, ImageKindFollowsTheHeader)
{
    for (int kind : {IMAGE_BILEVEL, IMAGE_GREY, IMAGE_RGB, IMAGE_GREY4, IMAGE_RGBA, IMAGE_GREY_ALPHA}) {
        ImagePtr image = MakeImage(kind, 2, 2);
        EXPECT_EQ(GetImageKind(image.get()), kind);
    }
    // A fresh palette image carries the grey ramp until its table changes.
    ImagePtr palette = MakeImage(IMAGE_PALETTE, 2, 2);
    EXPECT_EQ(GetImageKind(palette.get()), IMAGE_GREY);
    // The reserved byte does not count when the table is compared with the grey ramp, while one
    // changed colour, green 129 in entry 128, makes the image a palette.
    GetColorTable(palette->pInfo)[255].rgbReserved = 7;
    EXPECT_EQ(GetImageKind(palette.get()), IMAGE_GREY);
    GetColorTable(palette->pInfo)[128].rgbGreen = 129;
    EXPECT_EQ(GetImageKind(palette.get()), IMAGE_PALETTE);

    ImagePtr odd = MakeImage(IMAGE_GREY4, 2, 2);
    // None of the kinds uses 2 bits a pixel, so the header matches nothing and the answer is -4.
    odd->pInfo->bmiHeader.biBitCount = 2;
    EXPECT_EQ(GetImageKind(odd.get()), -4);
    DibImage empty{};
    EXPECT_EQ(GetImageKind(&empty), -4);
    EXPECT_EQ(GetImageKind(nullptr), -4);
    EXPECT_EQ(GetImageBitCount(nullptr), 0);
}

// 200 dpi is stored as 200 * 39 = 7800, and reading divides by 39 and drops the remainder. Values
// set directly need not be multiples: 11811 / 39 = 302.8 reads as 302, and 38 reads as 0.
TEST(DibImageTest, ResolutionIsStoredAsDpiTimes39)
{
    ImagePtr image = MakeImage(IMAGE_GREY, 2, 2);
    EXPECT_EQ(image->pInfo->bmiHeader.biXPelsPerMeter, 7800);
    EXPECT_EQ(GetXResolution(image.get()), 200);
    EXPECT_EQ(GetYResolution(image.get()), 200);
    SetXResolution(image.get(), 300);
    EXPECT_EQ(image->pInfo->bmiHeader.biXPelsPerMeter, 11700);
    EXPECT_EQ(GetXResolution(image.get()), 300);
    SetYPelsPerMeter(image.get(), 11811);
    EXPECT_EQ(image->pInfo->bmiHeader.biYPelsPerMeter, 11811);
    EXPECT_EQ(GetYResolution(image.get()), 302);
    SetXPelsPerMeter(image.get(), 38);
    EXPECT_EQ(GetXResolution(image.get()), 0);
}

TEST(DibImageTest, CopyImageCopiesPixelsTableAndPlacement)
{
    ImagePtr source = MakeImage(IMAGE_PALETTE, 5, 3, 9);
    GetImageRow(source.get(), 1)[4] = 77;
    // An RGBQUAD lists blue, green, red and the reserved byte, so the 3 is the red checked below.
    GetColorTable(source->pInfo)[9] = {1, 2, 3, 0};
    SetXPelsPerMeter(source.get(), 11811);
    source->nTag = 42;
    source->xPlacement = 1.5;
    source->yPlacement = -2.5;
    source->anglePlacement = 0.25;

    DibImage copy{};
    ASSERT_EQ(CopyImage(&copy, source.get()), 0);
    EXPECT_EQ(GetImageKind(&copy), IMAGE_PALETTE);
    EXPECT_EQ(GetImageWidth(&copy), 5);
    EXPECT_EQ(GetImageHeight(&copy), 3);
    EXPECT_EQ(GetImageRow(&copy, 1)[4], 77);
    EXPECT_EQ(GetImageRow(&copy, 2)[0], 9);
    EXPECT_EQ(GetColorTable(copy.pInfo)[9].rgbRed, 3);
    // The resolution travels as whole dpi, so 11811 is read as 302 and stored again as 11778. The
    // vertical 7800 is a multiple of 39 and survives.
    EXPECT_EQ(copy.pInfo->bmiHeader.biXPelsPerMeter, 302 * 39);
    EXPECT_EQ(copy.pInfo->bmiHeader.biYPelsPerMeter, 7800);
    EXPECT_EQ(copy.nTag, 42);
    EXPECT_EQ(copy.xPlacement, 1.5);
    EXPECT_EQ(copy.yPlacement, -2.5);
    EXPECT_EQ(copy.anglePlacement, 0.25);
    DestroyImage(&copy);

    source->pInfo->bmiHeader.biBitCount = 2;
    EXPECT_EQ(CopyImage(&copy, source.get()), -4);
}

TEST(DibImageTest, QueriesAnswerMinusOneForANullImage)
{
    BYTE* pBits = nullptr;
    BITMAPINFO* pInfo = nullptr;
    EXPECT_EQ(QueryImageBits(nullptr, &pBits), -1);
    EXPECT_EQ(QueryImageHeader(nullptr, &pInfo), -1);

    ImagePtr image = MakeImage(IMAGE_BILEVEL, 4, 4);
    EXPECT_EQ(QueryImageBits(image.get(), &pBits), 0);
    EXPECT_EQ(pBits, GetImageBits(image.get()));
    EXPECT_EQ(QueryImageHeader(image.get(), &pInfo), 0);
    EXPECT_EQ(pInfo, GetImageHeader(image.get()));
    // A null output pointer is accepted, and the query still answers 0.
    EXPECT_EQ(QueryImageBits(image.get(), nullptr), 0);
}

TEST(DibImageTest, NewBilevelImageHoldsAKindZeroImage)
{
    // The order is height, then width, as in CreateImage. The caller owns the result, and a
    // negative width gives null.
    ImagePtr image(NewBilevelImage(7, 12));
    ASSERT_TRUE(image);
    EXPECT_EQ(GetImageKind(image.get()), IMAGE_BILEVEL);
    EXPECT_EQ(GetImageWidth(image.get()), 12);
    EXPECT_EQ(GetImageHeight(image.get()), 7);
    EXPECT_EQ(NewBilevelImage(7, -12), nullptr);
}

TEST(DibImageTest, ComposePlacementTurnsThenShifts)
{
    DibImage source{};
    source.xPlacement = 10;
    source.yPlacement = 5;
    source.anglePlacement = 0.1;
    source.nTag = 7;
    DibImage destination{};
    // The quarter turn takes (10, 5) to (5, -10), and the shift by (3, -2) then gives (8, -12);
    // shifting first would end elsewhere. The cosine of pi / 2 is not exactly 0 in floating point,
    // hence the tolerance.
    ComposePlacement(&source, &destination, 3, -2, std::numbers::pi / 2);
    EXPECT_NEAR(destination.xPlacement, 5 + 3, 1e-12);
    EXPECT_NEAR(destination.yPlacement, -10 - 2, 1e-12);
    EXPECT_NEAR(destination.anglePlacement, 0.1 + std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(destination.nTag, 7);

    // A crop composes a pure shift, also in place.
    ComposePlacement(&source, &source, -4, -1, 0);
    EXPECT_EQ(source.xPlacement, 6);
    EXPECT_EQ(source.yPlacement, 4);
    EXPECT_EQ(source.anglePlacement, 0.1);
}

} // namespace
} // namespace tv
