#include "ImageEditor/Scanning/DibFromImage.h"

#include "Recognition/ImageToolkit/BilevelPixels.h"

#include "../../Recognition/ImageToolkit/ToolkitTestImages.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tv {
namespace {

using test::ImagePtr;

// Rows end inside a byte and need padding at every depth.
constexpr int SCAN_TEST_WIDTH = 13;
constexpr int SCAN_TEST_HEIGHT = 4;

// Dots per metre of a resolution as a scanner writes them (300 dpi is
// 11811, which the toolkit's 39 a dpi would read as 302).
int ScanDotsPerMeter(int nDpi)
{
    return static_cast<int>(nDpi / 0.0254 + 0.5);
}

// Ink on paper in a pattern that tells rows and columns apart: the top
// row's first byte is 0x84.
bool IsScanTestInk(int x, int y)
{
    return (x + 3 * y) % 5 == 0;
}

// A 1-bit image of the ink pattern over the two-colour table.
QImage ScanBilevelImage(QImage::Format format, QRgb colour0, QRgb colour1)
{
    QImage image(SCAN_TEST_WIDTH, SCAN_TEST_HEIGHT, format);
    image.setColorTable({colour0, colour1});
    const uint nInk = qGray(colour0) < qGray(colour1) ? 0 : 1;
    for (int y = 0; y < SCAN_TEST_HEIGHT; ++y) {
        for (int x = 0; x < SCAN_TEST_WIDTH; ++x)
            image.setPixel(x, y, IsScanTestInk(x, y) ? nInk : 1 - nInk);
    }
    return image;
}

// The index (x + y) mod the colour count at every pixel of an indexed
// image, else that colour of the list; no two colour counts used leave the
// rows the same upside down.
QImage ScanColourImage(QImage::Format format, const QList<QRgb>& colours)
{
    QImage image(SCAN_TEST_WIDTH, SCAN_TEST_HEIGHT, format);
    if (format == QImage::Format_Indexed8)
        image.setColorTable(colours);
    for (int y = 0; y < SCAN_TEST_HEIGHT; ++y) {
        for (int x = 0; x < SCAN_TEST_WIDTH; ++x) {
            const int k = static_cast<int>((x + y) % colours.size());
            if (format == QImage::Format_Indexed8)
                image.setPixel(x, y, uint(k));
            else
                image.setPixelColor(x, y, QColor::fromRgba(colours[k]));
        }
    }
    return image;
}

QList<QRgb> ScanGreys(std::initializer_list<int> values)
{
    QList<QRgb> colours;
    for (int v : values)
        colours.push_back(qRgb(v, v, v));
    return colours;
}

QList<QRgb> ScanAscendingRamp()
{
    QList<QRgb> ramp;
    for (int i = 0; i < 256; ++i)
        ramp.push_back(qRgb(i, i, i));
    return ramp;
}

const QRgb SCAN_RED = qRgb(255, 0, 0);
const QRgb SCAN_WHITE = qRgb(255, 255, 255);
const QRgb SCAN_BLACK = qRgb(0, 0, 0);
const QRgb SCAN_GREY = qRgb(128, 128, 128);
const QRgb SCAN_HALF_BLUE = qRgba(0, 0, 255, 128);

// The grey Qt gives a colour (red is 130, not qGray's 87).
int ScanQtGrey(const QColor& colour)
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.setPixelColor(0, 0, colour);
    return pixel.convertToFormat(QImage::Format_Grayscale8).pixelColor(0, 0).red();
}

// Whether the toolkit pixel at (x, y) shows the colour: ink for the darker
// 1-bit colours, the grey value, or blue, green, red (and alpha) bytes.
::testing::AssertionResult ScanPixelMatches(const DibImage* pDib, int x, int y, const QColor& colour)
{
    const BYTE* pRow = GetImageRow(pDib, y);
    const int nBits = GetImageBitCount(pDib);
    auto failure = [&](int nGot) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << nGot << " for " << colour.name(QColor::HexArgb).toStdString();
    };
    if (nBits == 1) {
        const bool bInk = GetBilevelPixel(pRow, x);
        return bInk == (qGray(colour.rgb()) < 128) ? ::testing::AssertionSuccess() : failure(bInk);
    }
    if (nBits == 8) {
        const int nGrey = pRow[x];
        return nGrey == ScanQtGrey(colour) ? ::testing::AssertionSuccess() : failure(nGrey);
    }
    const BYTE* p = pRow + x * (nBits / 8);
    const int nValue = p[0] | p[1] << 8 | p[2] << 16 | (nBits == 32 ? p[3] << 24 : 0);
    const bool bSame = p[0] == colour.blue() && p[1] == colour.green() && p[2] == colour.red()
                       && (nBits != 32 || p[3] == colour.alpha());
    return bSame ? ::testing::AssertionSuccess() : failure(nValue);
}

struct ScanConversionCase {
    const char* pszName;
    std::function<QImage()> make;
    int nDpiX;
    int nDpiY;
    int nKind;                         // of the bitmap made
    std::vector<int> topRowStart;      // the bitmap's first bytes of the top row
};

TEST(DibFromImage, ConvertsEachDepthInTheToolkitsOrderWithItsResolution)
{
    const std::vector<ScanConversionCase> cases = {
        // A set bit is ink: a table black, white is inverted, white, black
        // copied.
        {"1-bit black, white", [] { return ScanBilevelImage(QImage::Format_Mono, SCAN_BLACK, SCAN_WHITE); }, 300, 300,
         IMAGE_BILEVEL, {0x84}},
        {"1-bit white, black", [] { return ScanBilevelImage(QImage::Format_Mono, SCAN_WHITE, SCAN_BLACK); }, 200, 200,
         IMAGE_BILEVEL, {0x84}},
        {"1-bit least bit first", [] { return ScanBilevelImage(QImage::Format_MonoLSB, SCAN_BLACK, SCAN_WHITE); }, 400,
         400, IMAGE_BILEVEL, {0x84}},
        // 8 bits: grey values, never inverted, whatever the table.
        {"8-bit grey ramp", [] { return ScanColourImage(QImage::Format_Indexed8, ScanAscendingRamp()); }, 600, 600,
         IMAGE_GREY, {0, 1, 2, 3}},
        {"8-bit grey", [] { return ScanColourImage(QImage::Format_Grayscale8, ScanGreys({0, 255, 100, 200})); }, 150, 150,
         IMAGE_GREY, {0, 255, 100, 200, 0}},
        {"8-bit white, black table", [] { return ScanColourImage(QImage::Format_Indexed8, {SCAN_WHITE, SCAN_BLACK}); },
         100, 100, IMAGE_GREY, {255, 0, 255, 0}},
        {"8-bit colour table", [] { return ScanColourImage(QImage::Format_Indexed8, {SCAN_RED, SCAN_WHITE, SCAN_BLACK, SCAN_GREY}); },
         72, 72, IMAGE_GREY, {130, 255, 0, 128}},
        // 16 bits: colour widens to 24 bits, grey narrows to 8.
        {"16-bit 565", [] { return ScanColourImage(QImage::Format_RGB16, {SCAN_RED, SCAN_WHITE, SCAN_BLACK}); }, 300, 300,
         IMAGE_RGB, {0, 0, 255, 255, 255, 255, 0, 0, 0}},
        {"16-bit 555", [] { return ScanColourImage(QImage::Format_RGB555, {SCAN_RED, SCAN_WHITE, SCAN_BLACK}); }, 240, 240,
         IMAGE_RGB, {0, 0, 255, 255, 255, 255, 0, 0, 0}},
        {"16-bit grey", [] { return ScanColourImage(QImage::Format_Grayscale16, ScanGreys({0, 255, 100})); }, 300, 300,
         IMAGE_GREY, {0, 255, 100, 0}},
        // 24 bits: blue, green, red, so red stays red.
        {"24-bit red, green, blue", [] { return ScanColourImage(QImage::Format_RGB888, {SCAN_RED, SCAN_WHITE, SCAN_GREY}); },
         300, 600, IMAGE_RGB, {0, 0, 255, 255, 255, 255, 128, 128, 128}},
        {"24-bit blue, green, red", [] { return ScanColourImage(QImage::Format_BGR888, {SCAN_RED, SCAN_WHITE, SCAN_GREY}); },
         600, 300, IMAGE_RGB, {0, 0, 255, 255, 255, 255, 128, 128, 128}},
        // 32 bits: blue, green, red, alpha; straight alpha.
        {"32-bit RGBA", [] { return ScanColourImage(QImage::Format_RGBA8888, {SCAN_RED, SCAN_HALF_BLUE}); }, 300, 300,
         IMAGE_RGBA, {0, 0, 255, 255, 255, 0, 0, 128}},
        {"32-bit RGBX", [] { return ScanColourImage(QImage::Format_RGBX8888, {SCAN_RED, SCAN_GREY}); }, 300, 300,
         IMAGE_RGBA, {0, 0, 255, 255, 128, 128, 128, 255}},
        {"32-bit RGB", [] { return ScanColourImage(QImage::Format_RGB32, {SCAN_RED, SCAN_GREY}); }, 300, 300, IMAGE_RGBA,
         {0, 0, 255, 255, 128, 128, 128, 255}},
        {"32-bit premultiplied", [] { return ScanColourImage(QImage::Format_ARGB32_Premultiplied, {SCAN_RED, SCAN_HALF_BLUE}); },
         300, 300, IMAGE_RGBA, {0, 0, 255, 255, 255, 0, 0, 128}},
    };
    for (const ScanConversionCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        QImage image = c.make();
        image.setDotsPerMeterX(ScanDotsPerMeter(c.nDpiX));
        image.setDotsPerMeterY(ScanDotsPerMeter(c.nDpiY));
        const QImage before = image.copy();

        const ImagePtr dib(CreateDibFromImage(image));
        ASSERT_NE(dib, nullptr);

        EXPECT_EQ(image.format(), before.format());
        EXPECT_EQ(image.colorTable(), before.colorTable());
        EXPECT_TRUE(image == before);

        EXPECT_EQ(GetImageKind(dib.get()), c.nKind);
        EXPECT_EQ(GetImageWidth(dib.get()), SCAN_TEST_WIDTH);
        EXPECT_EQ(GetImageHeight(dib.get()), SCAN_TEST_HEIGHT);
        EXPECT_EQ(GetXResolution(dib.get()), c.nDpiX);
        EXPECT_EQ(GetYResolution(dib.get()), c.nDpiY);
        if (c.nKind == IMAGE_BILEVEL) {
            const RGBQUAD* pTable = GetColorTable(dib->pInfo);
            EXPECT_EQ(pTable[0].rgbRed + pTable[0].rgbGreen + pTable[0].rgbBlue, 3 * 255);
            EXPECT_EQ(pTable[1].rgbRed + pTable[1].rgbGreen + pTable[1].rgbBlue, 0);
        }

        const BYTE* pTop = GetImageRow(dib.get(), 0);
        for (size_t i = 0; i < c.topRowStart.size(); ++i)
            EXPECT_EQ(pTop[i], c.topRowStart[i]) << "byte " << i;
        for (int y = 0; y < SCAN_TEST_HEIGHT; ++y) {
            for (int x = 0; x < SCAN_TEST_WIDTH; ++x)
                EXPECT_TRUE(ScanPixelMatches(dib.get(), x, y, before.pixelColor(x, y)));
        }
    }
}

TEST(DibFromImage, FailsForNoImageOrAnUnsupportedDepthLeavingTheRecordEmpty)
{
    QImage deep(4, 4, QImage::Format_RGBA64);
    deep.fill(Qt::red);
    const std::vector<std::pair<const char*, QImage>> images = {
        {"null", QImage()},
        {"empty", QImage(0, 3, QImage::Format_Mono)},
        {"64-bit", deep},
    };
    for (const auto& [pszName, image] : images) {
        SCOPED_TRACE(pszName);
        EXPECT_EQ(CreateDibFromImage(image), nullptr);
        DibImage dib{};
        EXPECT_EQ(ConvertImageToDib(image, dib), -1);
        EXPECT_EQ(dib.pInfo, nullptr);
        EXPECT_EQ(dib.pBits, nullptr);
    }
}

} // namespace
} // namespace tv
