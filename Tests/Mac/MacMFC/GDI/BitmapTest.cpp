/*
 * Exercises CBitmap with GoogleTest: loading by resource id, filling from 1-bit and grey data,
 * reading back as packed DIB rows, and drawing or painting through CDC. Pixels go in either as
 * tight top-down bytes (SetGreyImage) or as padded bottom-up rows (SetMonochromeBits,
 * SetGreyBits), and come back through the bitmap's pixmap or a DIB buffer. The resource lookup is
 * state shared by the whole process, so a test swaps it only for the length of a scope. Painting
 * has to be ended, or moved on to another bitmap, before its result is read.
 */
#include "Mac/MacMFC/GDI/Bitmap.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "../../../RecordingPaintDevice.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

using test::PaintRecord;
using test::RecordingPaintDevice;

// Feeds LoadBitmap from a table of the test's own for its lifetime.
class ResourceTable {
public:
    // The lambda captures the map by value, because the lookup is called long after the
    // constructor's argument is gone. Setting a lookup hands back the one it replaces, which is
    // kept for the destructor. An id and kind pair that isn't in the map gives an empty CString,
    // which stands for "no such resource".
    explicit ResourceTable(std::map<std::pair<int, int>, CString> paths)
        : m_previous(SetBitmapResourceLookup([paths](int nID, int nKind) {
              auto it = paths.find({nID, nKind});
              return it == paths.end() ? CString() : it->second;
          }))
    {
    }
    // Puts back the saved lookup, so two tables in one process must end in the reverse order of
    // their construction.
    ~ResourceTable() { SetBitmapResourceLookup(m_previous); }

private:
    BitmapResourceLookup m_previous;
};

// Needs a bitmap that already has a pixmap, since the pointer is used unchecked. The whole pixmap
// is converted for a single pixel; tests that look at many pixels of a large bitmap convert once
// and keep the QImage.
QRgb PixelOf(const CBitmap& bitmap, int x, int y)
{
    return bitmap.GetQPixmap()->toImage().pixel(x, y);
}

// 1-bit rows, bottom-up and padded to 4 bytes, with the given pixels set.
std::vector<BYTE> MonochromeRows(int w, int h, const std::vector<std::pair<int, int>>& set)
{
    // Bits are rounded up to bytes, then bytes to a multiple of 4. A width of 2480 gives 310 bytes
    // and a stride of 312; a width of 1 gives 4.
    const size_t stride = ((w + 7) / 8 + 3) / 4 * 4;
    std::vector<BYTE> rows(stride * h, 0);
    // The coordinates count from the top left while the rows are stored bottom-up, hence h - 1 -
    // y. The leftmost pixel is the highest bit: (6, 0) on a page 3508 high sets 0x02 in byte 0 of
    // stored row 3507.
    for (auto [x, y] : set)
        rows[stride * (h - 1 - y) + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    return rows;
}

// Value initialisation leaves the remaining fields at 0, among them biClrUsed and biSizeImage. The
// CreateDIB tests depend on a biClrUsed of 0 standing for the full palette of the bit depth.
BITMAPINFOHEADER Header(int w, int h, int bits)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bits);
    return header;
}

TEST(LoadBitmap, ReadsTheFileOfTheResourceId)
{
    QTemporaryDir folder;
    const QString png = folder.filePath("icon.png");
    QImage picture(7, 5, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(png));
    const QString broken = folder.filePath("broken.png");
    {
        // The inner scope closes the file, so its bytes are on disk before LoadBitmap opens it.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    // Resource 400 has a valid picture under kind 2, so the refusal of that case comes from the
    // kind itself and not from a missing table entry.
    ResourceTable table({{{100, 0}, CString(png)}, {{200, 1}, CString(png)}, {{300, 0}, CString(broken)},
                         {{400, 2}, CString(png)}});

    struct Case {
        const char* name;
        int id;
        int kind;
        bool loaded;
        std::string warning;
    };
    // The warning prints the id as an unsigned 32-bit number, which turns -1 into 4294967295. A
    // file that exists but can't be decoded gets a different message, naming the path instead of
    // the id.
    const Case cases[] = {
        {"bitmap", 100, BITMAP_KIND_IMAGE, true, ""},
        {"cursor", 200, BITMAP_KIND_CURSOR, true, ""},
        {"wrong kind", 100, BITMAP_KIND_CURSOR, false, "Bitmap resource 100 doesn't exist"},
        {"unknown kind", 400, 2, false, "Bitmap resource 400 doesn't exist"},
        {"negative id", -1, BITMAP_KIND_IMAGE, false, "Bitmap resource 4294967295 doesn't exist"},
        {"no picture", 300, BITMAP_KIND_IMAGE, false, "Bitmap " + broken.toStdString() + " was not loaded."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBitmap bitmap;
        // Only the load runs between the start and end of the capture, so the log holds nothing
        // but its output. A successful load has to leave the log empty.
        testing::internal::CaptureStderr();
        EXPECT_EQ(bitmap.LoadBitmap(c.id, c.kind), c.loaded ? TRUE : FALSE);
        const std::string log = testing::internal::GetCapturedStderr();
        if (c.loaded) {
            EXPECT_EQ(bitmap.GetSize(), CSize(7, 5));
            // The handle of a filled bitmap is the object itself seen as a CGdiObject, and null as
            // long as nothing is loaded. SelectObject is later given such handles.
            EXPECT_EQ(bitmap.GetSafeHandle(), static_cast<CGdiObject*>(&bitmap));
            EXPECT_EQ(log, "");
        } else {
            EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
            EXPECT_NE(log.find("WARNING"), std::string::npos) << log;
            EXPECT_NE(log.find(c.warning), std::string::npos) << log;
        }
    }

    // The constructor takes the same id and kind as LoadBitmap and goes through the same lookup,
    // so the table must still be in place here.
    const CBitmap constructed(100, BITMAP_KIND_IMAGE);
    EXPECT_EQ(constructed.GetSize(), CSize(7, 5));
}

TEST(Bitmap, SizeAndRecord)
{
    CBitmap bitmap;
    BITMAP record{};
    // An empty bitmap fails to fill the record but still answers a size of 0 by 0, so GetSize may
    // be called without a check.
    EXPECT_FALSE(bitmap.GetBitmap(&record));
    EXPECT_EQ(bitmap.GetSize(), CSize(0, 0));
    const BYTE grey[] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(bitmap.SetGreyImage(3, 2, grey));
    EXPECT_FALSE(bitmap.GetBitmap(nullptr));
    ASSERT_TRUE(bitmap.GetBitmap(&record));
    EXPECT_EQ(record.bmType, 0);
    EXPECT_EQ(record.bmWidth, 3);
    EXPECT_EQ(record.bmHeight, 2);
    EXPECT_EQ(record.bmPlanes, 1);
    EXPECT_EQ(record.bmBitsPixel, bitmap.GetQPixmap()->depth());
    // Rows in the record are padded to 2 bytes, unlike the 4 bytes of a DIB. At a depth of 32 this
    // is (96 + 15) / 16 * 2 = 12.
    EXPECT_EQ(record.bmWidthBytes, (3 * record.bmBitsPixel + 15) / 16 * 2);
    EXPECT_EQ(record.bmBits, nullptr);
    EXPECT_EQ(bitmap.GetSafeHandle(), static_cast<CGdiObject*>(&bitmap));

    // A pixmap of its own drops the pixel buffer.
    bitmap.SetPixmap(new QPixmap(4, 4));
    EXPECT_EQ(bitmap.GetSize(), CSize(4, 4));
    BYTE out[64];
    const BITMAPINFOHEADER header = Header(4, 4, 24);
    // The size is still answered from the new pixmap, but GetDIBits reads the pixel buffer that
    // SetGreyImage had made and now has nothing to read.
    EXPECT_FALSE(bitmap.GetDIBits(&header, out));
}

TEST(Bitmap, MonochromeAtTheSameSize)
{
    struct Case {
        bool asAlpha, invert;
        QRgb clear, set;
    };
    // With asAlpha the colour stays black and the bit goes into the alpha channel; without it, a
    // set bit is opaque black and a clear one opaque white. The invert flag swaps the two outcomes
    // in both modes.
    const Case cases[] = {
        {false, false, 0xFFFFFFFF, 0xFF000000},
        {false, true, 0xFF000000, 0xFFFFFFFF},
        {true, false, 0x00000000, 0xFF000000},
        {true, true, 0xFF000000, 0x00000000},
    };
    // The one byte in use is 0x40: pixel 0 clear, pixel 1 set. Both results must be pure, so at
    // equal size monochrome pixels are not averaged with their neighbours, as SetGreyBits does.
    const std::vector<BYTE> rows = MonochromeRows(2, 1, {{1, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asAlpha << c.invert);
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.SetMonochromeBits(2, 1, 2, 1, rows.data(), c.asAlpha, c.invert));
        EXPECT_EQ(PixelOf(bitmap, 0, 0), c.clear);
        EXPECT_EQ(PixelOf(bitmap, 1, 0), c.set);
    }
}

TEST(Bitmap, MonochromePageScaledByBoxes)
{
    // A 2480 x 3508 page into 620 x 877: boxes of 5 x 5 source pixels that
    // overlap by one, 3 wide at the left and top edges.
    const std::vector<BYTE> rows = MonochromeRows(2480, 3508, {{0, 0}, {6, 0}, {402, 402}});
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.SetMonochromeBits(620, 877, 2480, 3508, rows.data(), false, false));
    EXPECT_EQ(bitmap.GetSize(), CSize(620, 877));
    const QImage image = bitmap.GetQPixmap()->toImage();
    auto grey = [&](int x, int y) { return qRed(image.pixel(x, y)); };
    // The expected grey is the share of clear pixels times 255, with the fraction dropped: one set
    // pixel of 9 gives 226, one of 15 gives 238 and one of 25 gives 244. Rounding to nearest would
    // fail here, as 8 * 255 / 9 is 226.67.
    EXPECT_EQ(grey(0, 0), 8 * 255 / 9);     // 3 x 3 at the corner
    EXPECT_EQ(grey(1, 0), 14 * 255 / 15);   // 5 x 3 on the top edge, sees (6, 0)
    EXPECT_EQ(grey(2, 0), 14 * 255 / 15);
    EXPECT_EQ(grey(3, 0), 255);
    for (auto [x, y] : {std::pair{100, 100}, {101, 100}, {100, 101}, {101, 101}})
        EXPECT_EQ(grey(x, y), 24 * 255 / 25) << x << "," << y;
    // The neighbours just outside the four boxes must stay pure white: box 99 ends at source
    // column 398 and box 102 begins at 406.
    EXPECT_EQ(grey(99, 100), 255);
    EXPECT_EQ(grey(102, 101), 255);
    EXPECT_EQ(grey(100, 102), 255);
}

TEST(Bitmap, CoverageTurnsIntoGreyAndBack)
{
    const std::vector<BYTE> rows = MonochromeRows(2, 1, {{0, 0}});
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.SetMonochromeBits(1, 1, 2, 1, rows.data(), true, false));
    // One of two source pixels is set, so the coverage is 255 / 2 = 127 after truncation. Turning
    // it opaque gives 255 - 127 = 128, and turning it back gives 255 - 128 = 127, so the round
    // trip loses nothing.
    EXPECT_EQ(qAlpha(PixelOf(bitmap, 0, 0)), 127);
    bitmap.AlphaToOpaque();
    EXPECT_EQ(PixelOf(bitmap, 0, 0), qRgb(128, 128, 128));
    bitmap.AlphaToOpaque();   // only from coverage
    EXPECT_EQ(PixelOf(bitmap, 0, 0), qRgb(128, 128, 128));
    bitmap.OpaqueToAlpha();
    EXPECT_EQ(qAlpha(PixelOf(bitmap, 0, 0)), 127);
    EXPECT_EQ(qRed(PixelOf(bitmap, 0, 0)), 0);

    CBitmap one;
    const std::vector<BYTE> set = MonochromeRows(1, 1, {{0, 0}});
    ASSERT_TRUE(one.SetMonochromeBits(1, 1, 1, 1, set.data(), true, false));
    EXPECT_EQ(PixelOf(one, 0, 0), 0xFF000000);
    // The same object is filled a second time without being cleared, so a new fill has to replace
    // the old pixels completely.
    ASSERT_TRUE(one.SetMonochromeBits(1, 1, 1, 1, set.data(), true, true));
    EXPECT_EQ(PixelOf(one, 0, 0), 0u);
}

TEST(Bitmap, GreyDataScaledByBoxes)
{
    // Two rows of 3 bytes, bottom-up with a stride of 4; the padding byte
    // must not count.
    const BYTE rows[] = {
        10, 20, 30, 255,   // bottom row
        40, 50, 60, 255,   // top row
    };
    // At the same size the box still reaches one pixel right and down.
    CBitmap same;
    // Pixel (0, 0) averages 40, 50, 10 and 20 to 30. At (2, 0) the box is cut at the right edge,
    // leaving 60 and 30, which gives 45. At (2, 1) only the value 30 itself is left. Counting the
    // padding 255 would raise the last two.
    ASSERT_TRUE(same.SetGreyBits(3, 2, 3, 2, rows, false));
    EXPECT_EQ(PixelOf(same, 0, 0), qRgb(30, 30, 30));
    EXPECT_EQ(PixelOf(same, 2, 0), qRgb(45, 45, 45));
    EXPECT_EQ(PixelOf(same, 2, 1), qRgb(30, 30, 30));

    CBitmap half;
    // All six values add up to 210, and 210 / 6 = 35. As coverage this becomes 255 - 35 = 220.
    ASSERT_TRUE(half.SetGreyBits(1, 1, 3, 2, rows, false));   // boxes of 3 x 2
    EXPECT_EQ(PixelOf(half, 0, 0), qRgb(35, 35, 35));
    ASSERT_TRUE(half.SetGreyBits(1, 1, 3, 2, rows, true));    // dark is ink
    EXPECT_EQ(qAlpha(PixelOf(half, 0, 0)), 220);
}

TEST(Bitmap, ScalingRefusesEmptySizes)
{
    const std::vector<BYTE> rows = MonochromeRows(8, 8, {});
    struct Case {
        const char* name;
        int dw, dh, sw, sh;
        const BYTE* data;
    };
    const Case cases[] = {
        {"no destination width", 0, 4, 8, 8, rows.data()},
        {"no destination height", 4, 0, 8, 8, rows.data()},
        {"no source", 4, 4, 0, 8, rows.data()},
        {"no data", 4, 4, 8, 8, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBitmap bitmap;
        const BYTE grey[] = {7};
        // A bitmap that already has a picture is used, so the size check at the end shows that a
        // refused call leaves the old 1 by 1 content in place.
        bitmap.SetGreyImage(1, 1, grey);
        EXPECT_FALSE(bitmap.SetMonochromeBits(c.dw, c.dh, c.sw, c.sh, c.data, false, false));
        EXPECT_FALSE(bitmap.SetGreyBits(c.dw, c.dh, c.sw, c.sh, c.data, false));
        EXPECT_EQ(bitmap.GetSize(), CSize(1, 1));
    }
    CBitmap bitmap;
    EXPECT_FALSE(bitmap.SetGreyImage(0, 1, rows.data()));
    EXPECT_FALSE(bitmap.SetGreyImage(1, 1, nullptr));
}

TEST(Bitmap, DIBitsRowsArePaddedBottomUp)
{
    const BYTE grey[] = {10, 20, 30, 40, 50, 60};
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.SetGreyImage(3, 2, grey));

    // A row of 3 pixels takes 9 bytes, padded to 12, so two rows fill 24 of the 30 bytes. The last
    // six keep 0xAA, which shows that nothing is written past the image, while the padding inside
    // a row is written as 0.
    std::vector<BYTE> out(30, 0xAA);
    const BITMAPINFOHEADER rgb = Header(3, 2, 24);
    ASSERT_TRUE(bitmap.GetDIBits(&rgb, out.data()));
    const std::vector<BYTE> expected = {
        40, 40, 40, 50, 50, 50, 60, 60, 60, 0, 0, 0,   // the bottom row first
        10, 10, 10, 20, 20, 20, 30, 30, 30, 0, 0, 0,
        0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,
    };
    EXPECT_EQ(out, expected);

    // GetDIBits refuses 8 bits per pixel, although CreateDIB accepts that depth.
    const BITMAPINFOHEADER grey8 = Header(3, 2, 8);
    EXPECT_FALSE(bitmap.GetDIBits(&grey8, out.data()));
}

TEST(Bitmap, MonochromeBitsStayInsideTheBitmap)
{
    const BYTE grey[] = {0, 127, 128, 255};
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.SetGreyImage(4, 1, grey));
    // The caller asks for more than the bitmap has.
    const BITMAPINFOHEADER header = Header(40, 3, 1);
    // A row of 40 bits takes 5 bytes, padded to 8, so the requested 3 rows take 24 bytes and 4
    // guard bytes follow. The buffer is laid out by the caller's header, not by the size of the
    // bitmap.
    std::vector<BYTE> out(3 * 8 + 4, 0xAA);
    ASSERT_TRUE(bitmap.GetDIBits(&header, out.data()));
    std::vector<BYTE> expected(3 * 8, 0);
    // Grey values from 128 up set a bit, so 0, 127, 128, 255 become 0011 and the byte is 0x30.
    // Columns and rows the bitmap doesn't have are written as 0.
    expected[2 * 8] = 0x30;   // the image row is the last (top) one
    expected.insert(expected.end(), 4, 0xAA);
    EXPECT_EQ(out, expected);

    CBitmap empty;
    EXPECT_FALSE(empty.GetMonochromeBits(&header, out.data()));
}

TEST(Bitmap, CreateDIBPacksThePixmap)
{
    const BYTE grey[] = {0, 255, 200, 10, 255, 255, 0, 0, 0, 255,   // top row
                         255, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.SetGreyImage(10, 2, grey));

    // The palette has to follow the header directly in memory, because CreateDIB gets only the
    // header's address and copies the colours from behind it. Width and height are 0 here: the
    // result takes them from the bitmap.
    struct {
        BITMAPINFOHEADER header;
        uint32_t colours[2];
    } format{Header(0, 0, 1), {0x000000, 0xFFFFFF}};
    HGLOBAL hDib = bitmap.CreateDIB(&format.header);
    ASSERT_NE(hDib, nullptr);
    // The block holds 40 bytes of header, two palette entries of 4 bytes and two rows of 10 bits,
    // each padded to 4 bytes.
    ASSERT_EQ(GlobalSize(hDib), 40u + 8 + 2 * 4);
    const BYTE* pDib = static_cast<const BYTE*>(GlobalLock(hDib));
    BITMAPINFOHEADER header;
    std::memcpy(&header, pDib, sizeof header);
    EXPECT_EQ(header.biWidth, 10);
    EXPECT_EQ(header.biHeight, 2);
    EXPECT_EQ(header.biSizeImage, 8u);
    EXPECT_EQ(std::memcmp(pDib + 40, format.colours, 8), 0);
    const std::vector<BYTE> bits(pDib + 48, pDib + 56);
    // The bottom row comes first and has only its first pixel set, giving 0x80. In the top row
    // 255, 200, 255 and 255 set bits 1, 2, 4 and 5, which is 0x6C, and the tenth pixel sets 0x40
    // in the next byte.
    EXPECT_EQ(bits, (std::vector<BYTE>{0x80, 0x00, 0, 0, 0x6C, 0x40, 0, 0}));
    GlobalFree(hDib);

    std::vector<BYTE> format8(40 + 1024, 0);
    const BITMAPINFOHEADER header8 = Header(0, 0, 8);
    std::memcpy(format8.data(), &header8, sizeof header8);
    hDib = bitmap.CreateDIB(reinterpret_cast<const BITMAPINFOHEADER*>(format8.data()));
    ASSERT_NE(hDib, nullptr);
    // At 8 bits the palette has 256 entries of 4 bytes, 1024 in all, and a row of 10 bytes is
    // padded to 12. That places the top row 12 bytes into the pixel data.
    ASSERT_EQ(GlobalSize(hDib), 40u + 1024 + 2 * 12);
    pDib = static_cast<const BYTE*>(GlobalLock(hDib));
    EXPECT_EQ(pDib[40 + 1024 + 12 + 2], 200);   // top row, third pixel
    EXPECT_EQ(pDib[40 + 1024], 255);            // bottom row first
    GlobalFree(hDib);

    // The bitmap keeps its pixels.
    const BITMAPINFOHEADER rgb = Header(10, 2, 24);
    std::vector<BYTE> out(2 * 32);
    EXPECT_TRUE(bitmap.GetDIBits(&rgb, out.data()));
}

TEST(Bitmap, CreateDIBRefusesWhatItCannotWrite)
{
    const BYTE grey[] = {1, 2};
    CBitmap bitmap;
    EXPECT_EQ(bitmap.CreateDIB(nullptr), nullptr);
    BITMAPINFOHEADER format = Header(0, 0, 1);
    EXPECT_EQ(bitmap.CreateDIB(&format), nullptr);   // no pixmap
    ASSERT_TRUE(bitmap.SetGreyImage(2, 1, grey));

    struct Case {
        const char* name;
        WORD bits;
        DWORD size;
        DWORD colours;
    };
    // The two depths are ones CreateDIB doesn't write. A header size of 12 is below the 40 bytes
    // of BITMAPINFOHEADER, and one bit can address two colours, so a count of 3 is refused.
    const Case cases[] = {
        {"4 bits", 4, 40, 0},
        {"24 bits", 24, 40, 0},
        {"short header", 1, 12, 0},
        {"more colours than bits", 1, 40, 3},
    };
    // The format is reused, so each round sets all three fields; otherwise a value from one case
    // could cause the refusal in the next.
    for (const Case& c : cases) {
        format.biBitCount = c.bits;
        format.biSize = c.size;
        format.biClrUsed = c.colours;
        EXPECT_EQ(bitmap.CreateDIB(&format), nullptr) << c.name;
    }
}

TEST(Bitmap, PaintingIntoTheSelectedBitmap)
{
    const BYTE white[] = {255, 255, 255, 255, 255, 255, 255, 255, 255};
    CBitmap first, second, pixmapOnly;
    ASSERT_TRUE(first.SetGreyImage(3, 3, white));
    ASSERT_TRUE(second.SetGreyImage(3, 3, white));
    pixmapOnly.SetPixmap(new QPixmap(3, 3));

    CDC dc;
    // Painting needs a bitmap with a pixel buffer. One that only had a pixmap set is refused, and
    // the context is left without a painter.
    EXPECT_FALSE(dc.BeginPaintOnBitmap(&pixmapOnly));
    EXPECT_EQ(dc.GetPainter(), nullptr);
    ASSERT_TRUE(dc.BeginPaintOnBitmap(&first));
    dc.FillSolidRect(0, 0, 2, 2, 0x0000FF);

    // Selecting through the painter's handle moves the painting on and
    // shows what the first bitmap got.
    QPainter* hdc = dc.GetPainter();
    EXPECT_EQ(SelectObject(hdc, second.GetSafeHandle()), static_cast<CGdiObject*>(&first));
    EXPECT_EQ(PixelOf(first, 1, 1), qRgb(255, 0, 0));
    // The painter is asked for again, as the selection may have replaced it. The two refused
    // selections answer null and leave the second bitmap selected, which is why the green fill
    // that follows ends up there.
    EXPECT_EQ(SelectObject(dc.GetPainter(), pixmapOnly.GetSafeHandle()), nullptr);
    EXPECT_EQ(dc.SelectBitmap(nullptr), nullptr);
    dc.FillSolidRect(1, 1, 2, 2, 0x00FF00);
    // The second bitmap is checked only after DeleteDC has ended the painting. The fill covers
    // pixels 1 to 2 in each direction, so (2, 2) is green and (0, 0) still white.
    EXPECT_TRUE(dc.DeleteDC());
    EXPECT_EQ(PixelOf(second, 2, 2), qRgb(0, 255, 0));
    EXPECT_EQ(PixelOf(second, 0, 0), qRgb(255, 255, 255));
}

TEST(Bitmap, DrawnIntoTheDestinationWithoutTheOrigin)
{
    const BYTE grey[] = {1, 2, 3, 4, 5, 6};
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.SetGreyImage(3, 2, grey));
    // The device is declared before the context, so it is destroyed after it; the context deletes
    // its painter, which must not outlive the device it paints on.
    RecordingPaintDevice device;
    CDC dc(nullptr, new QPainter(&device), nullptr);
    dc.SetViewportOrg(5, 5);
    const CRect dest(10, 10, 40, 30);
    const CRect zero;
    const CRect part(1, 0, 3, 1);
    // An empty source rectangle means the whole bitmap, 3 by 2. The viewport origin of (5, 5)
    // isn't added to the destination, unlike for lines and shapes. The call with a null bitmap
    // records nothing, which leaves two records for three calls.
    dc.DrawBitmap(&dest, &bitmap, &zero);
    dc.DrawBitmap(&dest, &bitmap, &part);
    dc.DrawBitmap(&dest, nullptr, &part);
    const std::vector<PaintRecord> drawn = device.RecordsOf(PaintRecord::Pixmap);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].rect, QRectF(10, 10, 30, 20));
    EXPECT_EQ(drawn[0].source, QRectF(0, 0, 3, 2));
    EXPECT_EQ(drawn[1].source, QRectF(1, 0, 2, 1));
}

TEST(Bitmap, SeenThroughWhiteLeavesTheDestinationAndBlackCovers)
{
    // Columns: white, black, white, black over a destination whose left
    // half is black.
    const BYTE pattern[] = {255, 0, 255, 0, 255, 0, 255, 0};
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.SetGreyImage(4, 2, pattern));
    const auto draw = [&bitmap](bool bSeeThrough) {
        QImage image(4, 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                image.setPixel(x, y, qRgb(0, 0, 0));
        {
            // The inner scope ends the painting before the pixels are read. The see-through call
            // with a null bitmap must change nothing.
            CDC dc(nullptr, new QPainter(&image), nullptr);
            const CRect dest(0, 0, 4, 2);
            if (bSeeThrough)
                dc.DrawBitmapSeeThrough(&dest, &bitmap, nullptr);
            else
                dc.DrawBitmap(&dest, &bitmap, nullptr);
            dc.DrawBitmapSeeThrough(&dest, nullptr, nullptr);
        }
        std::string row;
        for (int x = 0; x < 4; ++x)
            row += image.pixel(x, 1) == qRgb(0, 0, 0) ? '#' : image.pixel(x, 1) == qRgb(255, 255, 255) ? '.' : '?';
        return row;
    };
    // The destination is "##.." and the bitmap ".#.#". Seen through, the white columns 0 and 2
    // keep black and white, and the black columns 1 and 3 cover, which gives "##.#".
    EXPECT_EQ(draw(true), "##.#") << "white over black stays black";
    EXPECT_EQ(draw(false), ".#.#") << "opaque covers";

    // Later drawing goes on in the context's own mode: opaque again.
    QImage image(4, 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    CDC dc(nullptr, new QPainter(&image), nullptr);
    const CRect dest(0, 0, 4, 2);
    dc.DrawBitmapSeeThrough(&dest, &bitmap, nullptr);
    // Column 0 of the bitmap is white and the image is black. Only an opaque draw can make that
    // pixel white, so a see-through mode left on in the painter would fail the check.
    dc.DrawBitmap(&dest, &bitmap, nullptr);
    dc.DeleteDC();
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
}

} // namespace
} // namespace tv
