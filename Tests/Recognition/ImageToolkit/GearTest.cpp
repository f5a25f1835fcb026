/*
 * Exercises CGear, a holder for one page image, through loading, saving, appending, fitting to a
 * window, rotating and recolouring. In memory the page keeps its paper as set bits, while the TIFF
 * files hold the ink as set bits, so a page is inverted on the way in and on the way out, and the
 * tests invert their expected pages before comparing. The files live in a temporary directory of
 * the fixture. Loading and saving answer with status codes, 0 for success, except that loading a
 * missing file throws.
 */
#include "Recognition/ImageToolkit/Gear.h"

#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/Wnd.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "Recognition/ImageToolkit/TiffFile.h"

#include "ToolkitTestImages.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <tiffio.h>

namespace tv {
namespace {

using test::ImagePtr;
using test::ShellPtr;

// A page with one ink pixel in twenty, ink set.
ImagePtr SparsePage(int w, int h)
{
    ImagePtr page = test::MakeImage(IMAGE_BILEVEL, w, h, 0);
    // x + y * w numbers the pixels row by row, so on a 40-pixel row columns 0 and 20 are set. The
    // leftmost pixel is the top bit of its byte: column 20 sets 0x08 in byte 2.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x + y * w) % 20 == 0)
                GetImageRow(page.get(), y)[x / 8] |= BYTE(0x80 >> (x % 8));
    return page;
}

// The directory is made anew for each test and removed with its files afterwards, so tests can
// reuse names such as two.tif.
class Gears : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return m_dir.filePath(name).toStdString(); }

    // A TIFF of the pages, ink set.
    std::string SavedPages(const char* name, std::vector<const DibImage*> pages)
    {
        const std::string path = Path(name);
        // ASSERT macros return without a value and do not compile in a function that returns a
        // string, so a failed save is recorded here and the caller runs on.
        EXPECT_EQ(SaveImages(path.c_str(), pages.data(), int(pages.size()), 4), 0);
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(Gears, LoadFileKeepsThePaperSetAndSaveWritesTheInkSet)
{
    ImagePtr page = SparsePage(40, 10);
    const std::string path = SavedPages("two.tif", {page.get(), page.get()});

    CGear gear;
    // Pages count from 1, so 2 is the last page of this file and 0 is refused as missing in the
    // next test.
    ASSERT_EQ(gear.LoadFile(path.c_str(), 2, false), 0);
    // Ink covers 20 of the 400 pixels in the file; once loaded, the paper is what is set, which
    // makes 0.95.
    EXPECT_NEAR(GetSetBitFraction(gear.m_pImage), 0.95, 0.001);
    EXPECT_EQ(gear.m_rcImage, CRect(0, 0, 40, 10));
    EXPECT_EQ(gear.GetSize(), CSize(40, 10));
    EXPECT_EQ(gear.IsBilevel(), 1);
    int size[2] = {};
    EXPECT_EQ(gear.GetImageInfo(size), 1);
    EXPECT_EQ(size[0], 40);
    // Headers hold dpi x 39, which reads back a little under.
    EXPECT_EQ(gear.GetResolution(), 198);

    const std::string saved = Path("saved.tif");
    ASSERT_EQ(gear.Save(saved.c_str(), 40, 0), 0);
    // The file gets the opposite bits, but the page in memory must not stay inverted after the
    // save.
    EXPECT_NEAR(GetSetBitFraction(gear.m_pImage), 0.95, 0.001);
    TIFF* pTiff = TIFFOpen(saved.c_str(), "r");
    ASSERT_TRUE(pTiff);
    // MINISWHITE is 0, so a start value of 0 would hide a tag that was not read.
    uint16_t photometric = 9;
    TIFFGetField(pTiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFClose(pTiff);
    EXPECT_EQ(photometric, PHOTOMETRIC_MINISWHITE);
    ShellPtr read(LoadImageFile(saved.c_str(), nullptr));
    ASSERT_TRUE(read);
    EXPECT_EQ(test::TextOf(GetShellImage(read.get(), 0)), test::TextOf(page.get()));
}

TEST_F(Gears, LoadFileFailures)
{
    ImagePtr page = SparsePage(16, 4);
    const std::string path = SavedPages("two.tif", {page.get(), page.get()});
    CGear gear;
    EXPECT_EQ(gear.LoadFile(path.c_str(), 3, false), GEAR_MISSING_PAGE);
    EXPECT_EQ(gear.m_pImage, nullptr);
    EXPECT_EQ(gear.LoadFile(path.c_str(), 0, false), GEAR_MISSING_PAGE);

    const std::string text = Path("notes.txt");
    test::WriteFileBytes(text, {'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(gear.LoadFile(text.c_str(), 1, false), GEAR_UNREADABLE_FILE);
    // The result of the last load is also kept in m_nStatus.
    EXPECT_EQ(gear.m_nStatus, GEAR_UNREADABLE_FILE);
    // Pages whose rows fail to read, or larger than their strips can hold.
    for (const char* name : {"cut-in-strip.tif", "jpeg-bad-strip.tif", "lying-100000.tif"}) {
        EXPECT_EQ(gear.LoadFile((TV_TEST_DATA "/images/" + std::string(name)).c_str(), 1, false), GEAR_UNREADABLE_FILE)
            << name;
        EXPECT_EQ(gear.m_pImage, nullptr);
    }

    EXPECT_EQ(gear.LoadFile(nullptr, 1, false), -1);
    // Qt's own resources serve as a file with no stream behind it.
    EXPECT_EQ(gear.LoadFile(":/qt-project.org/qmessagebox/images/qtlogo-64.png", 1, false), -1);
    // The exception arrives by pointer, as is usual in MFC, and whoever catches it has to call
    // Delete. A normal return is counted as a failure too.
    try {
        gear.LoadFile(Path("missing.tif").c_str(), 1, false);
        ADD_FAILURE() << "no exception";
    } catch (CFileException* pException) {
        pException->Delete();
    }
}

TEST_F(Gears, AppendingKeepsEveryEarlierPage)
{
    ImagePtr first = SparsePage(24, 6);
    ImagePtr second = test::MakeImage(IMAGE_BILEVEL, 24, 6, 0x81);
    const std::string path = SavedPages("book.tif", {first.get(), second.get()});
    const std::vector<BYTE> before = test::ReadFileBytes(path);

    CGear gear;
    ImagePtr third = test::MakeImage(IMAGE_BILEVEL, 24, 6, 0xF0);
    ASSERT_EQ(gear.SetImage(third.get()), 0);
    // The last argument asks for appending, where the first test passes 0 to write a new file. The
    // page goes behind the two already there.
    ASSERT_EQ(gear.Save(path.c_str(), 4, 1), 0);

    ShellPtr read(LoadImageFile(path.c_str(), nullptr));
    ASSERT_TRUE(read);
    ASSERT_EQ(GetShellCount(read.get()), 3);
    EXPECT_EQ(test::TextOf(GetShellImage(read.get(), 0)), test::TextOf(first.get()));
    EXPECT_EQ(test::TextOf(GetShellImage(read.get(), 1)), test::TextOf(second.get()));
    // The gear's page is written with its paper as clear bits.
    InvertImage(third.get());
    EXPECT_EQ(test::TextOf(GetShellImage(read.get(), 2)), test::TextOf(third.get()));

    // Appending to a file that is not a TIFF leaves it as it was; to a
    // missing file writes the page alone.
    const std::string text = Path("notes.tif");
    test::WriteFileBytes(text, {'n', 'o'});
    EXPECT_EQ(gear.Save(text.c_str(), 4, 1), -4);
    EXPECT_EQ(test::ReadFileBytes(text), std::vector<BYTE>({'n', 'o'}));
    const std::string fresh = Path("fresh.tif");
    ASSERT_EQ(gear.Save(fresh.c_str(), 4, 1), 0);
    int nCount = 0;
    EXPECT_EQ(GetImageFilePageCount(fresh.c_str(), &nCount), 0);
    EXPECT_EQ(nCount, 1);

    CGear empty;
    EXPECT_EQ(empty.Save(fresh.c_str(), 4, 1), -1);
}

// The compression of every page of a TIFF file.
static std::vector<int> TiffCompressions(const std::string& path)
{
    std::vector<int> compressions;
    TIFF* pTiff = TIFFOpen(path.c_str(), "r");
    // A file that does not open gives an empty list, which makes the comparison in the test fail
    // without a crash.
    if (pTiff == nullptr)
        return compressions;
    // TIFFOpen has already read the first directory, so a page is recorded before moving on;
    // testing TIFFReadDirectory first would skip page one.
    do {
        uint16_t nCompression = 0;
        TIFFGetField(pTiff, TIFFTAG_COMPRESSION, &nCompression);
        compressions.push_back(nCompression);
    } while (TIFFReadDirectory(pTiff));
    TIFFClose(pTiff);
    return compressions;
}

TEST_F(Gears, WritePageCreatesAtIndexZeroAndAppendsAfter)
{
    ImagePtr first = SparsePage(24, 6);
    ImagePtr second = test::MakeImage(IMAGE_BILEVEL, 24, 6, 0x81);
    const std::string path = Path("book.tif");
    test::WriteFileBytes(path, {'o', 'l', 'd'});
    CGear gear;
    ASSERT_EQ(gear.SetImage(first.get()), 0);
    // Index 0 replaces what was there; later indexes append in the code's
    // compression: 40 uncompressed, anything else Group 4.
    ASSERT_EQ(gear.WritePage(path.c_str(), 40, 0), 0);
    // The gear is refilled once and then written twice, so indexes 1 and 2 both hold the second
    // image.
    ASSERT_EQ(gear.SetImage(second.get()), 0);
    ASSERT_EQ(gear.WritePage(path.c_str(), 7, 1), 0);
    ASSERT_EQ(gear.WritePage(path.c_str(), 4, 2), 0);
    ShellPtr read(LoadImageFile(path.c_str(), nullptr));
    ASSERT_TRUE(read);
    ASSERT_EQ(GetShellCount(read.get()), 3);
    InvertImage(first.get());
    InvertImage(second.get());
    EXPECT_EQ(test::TextOf(GetShellImage(read.get(), 0)), test::TextOf(first.get()));
    EXPECT_EQ(test::TextOf(GetShellImage(read.get(), 2)), test::TextOf(second.get()));
    EXPECT_EQ(TiffCompressions(path), std::vector<int>({COMPRESSION_NONE, COMPRESSION_CCITTFAX4, COMPRESSION_CCITTFAX4}));

    // Appending to a missing file creates it; to a file that is not a TIFF
    // fails and leaves it alone; an empty holder writes nothing.
    const std::string fresh = Path("fresh.tif");
    // The index need not match the pages present: 3 on a missing file gives a file of one page.
    ASSERT_EQ(gear.WritePage(fresh.c_str(), 4, 3), 0);
    EXPECT_EQ(TiffCompressions(fresh), std::vector<int>({COMPRESSION_CCITTFAX4}));
    const std::string text = Path("notes.tif");
    test::WriteFileBytes(text, {'n', 'o'});
    EXPECT_EQ(gear.WritePage(text.c_str(), 4, 1), -1);
    EXPECT_EQ(test::ReadFileBytes(text), std::vector<BYTE>({'n', 'o'}));
    CGear empty;
    // Index 0 replaces the file, so an empty holder has to be refused before the file is touched.
    // Its one page is still there afterwards.
    EXPECT_EQ(empty.WritePage(fresh.c_str(), 4, 0), -1);
    EXPECT_EQ(TiffCompressions(fresh).size(), 1u);
}

// The page is scaled by the smaller of the two ratios and centred. For 1000 x 1000 in 600 x 337
// the ratio is 0.337, so the side is 337, the left edge is (600 - 337) / 2 = 131 with the half
// dropped, the right edge is 468, and the zoom of 33.7 rounds to 34.
TEST_F(Gears, FitToWindowCentresThePageAndRoundsTheZoom)
{
    QWidget widget;
    CWnd wnd;
    wnd.Attach(&widget);
    const struct {
        int w, h, cw, ch;
        CRect rect;
        int zoom;
    } cases[] = {
        {1000, 2000, 500, 500, CRect(125, 0, 375, 500), 25},
        {1000, 1000, 600, 337, CRect(131, 0, 468, 337), 34},
        {2000, 1000, 500, 500, CRect(0, 125, 500, 375), 25},
    };
    for (const auto& c : cases) {
        widget.resize(c.cw, c.ch);
        CGear gear;
        ImagePtr page = test::MakeImage(IMAGE_BILEVEL, c.w, c.h, 0xFF);
        ASSERT_EQ(gear.SetImage(page.get()), 0);
        CRect rect;
        int nZoom = 0;
        EXPECT_EQ(gear.FitToWindow(&widget, &rect, &nZoom), 0);
        EXPECT_EQ(rect, c.rect) << c.w << "x" << c.h;
        EXPECT_EQ(nZoom, c.zoom) << c.w << "x" << c.h;
        ASSERT_TRUE(gear.m_pDisplayImage);
        EXPECT_EQ(GetImageWidth(gear.m_pDisplayImage), c.rect.Width());
        // All paper in the page: no ink on the screen.
        EXPECT_EQ(gear.m_pDisplayImage->pBits[0], 0);
    }
    wnd.Detach();

    CGear gear;
    EXPECT_EQ(gear.FitToWindow(&widget), -1);
    ImagePtr page = test::MakeImage(IMAGE_BILEVEL, 10, 10, 0xFF);
    gear.SetImage(page.get());
    // Here the gear does hold a page, but the widget no longer has a CWnd attached, and the answer
    // is -1 again.
    EXPECT_EQ(gear.FitToWindow(&widget), -1);
}

// The display image is the reverse of the page in two ways: its first row in memory is the top
// one, and its set bits are ink. The cleared top row of the page comes out as 0xFF at the start,
// and the paper below it as 0 one stride later.
TEST_F(Gears, DisplayImageHoldsTheInkTopRowFirst)
{
    // Paper set, one row of ink at the top.
    ImagePtr page = test::MakeImage(IMAGE_BILEVEL, 32, 8, 0xFF);
    std::memset(GetImageRow(page.get(), 0), 0, 4);
    CGear gear;
    ASSERT_EQ(gear.SetImage(page.get()), 0);
    // UpdateRects comes first because it works out m_rcDisplay, the area the screen image is meant
    // for.
    gear.UpdateRects();
    gear.BuildDisplayImage();
    ASSERT_TRUE(gear.m_pDisplayImage);
    EXPECT_EQ(gear.m_rcDisplay, CRect(0, 0, 32, 8));
    EXPECT_EQ(gear.m_pDisplayImage->pBits[0], 0xFF);
    EXPECT_EQ(gear.m_pDisplayImage->pBits[gear.m_pDisplayImage->nStride], 0);
}

TEST_F(Gears, SetImageCopyFromAndRotate)
{
    ImagePtr page = test::MakeImage(IMAGE_BILEVEL, 30, 10, 0xFF);
    // An unusual colour marks the table, so the checks for green 2 show that it survives SetImage
    // and Rotate.
    GetColorTable(page->pInfo)[0] = {1, 2, 3, 0};
    CGear gear;
    EXPECT_EQ(gear.SetImage(nullptr), -1);
    ASSERT_EQ(gear.SetImage(page.get()), 0);
    EXPECT_EQ(GetColorTable(gear.m_pImage->pInfo)[0].rgbGreen, 2);
    // The new zoom reaches the rectangle through UpdateRects: 50 percent of 30 x 10 is 15 x 5.
    gear.m_nZoom = 50;
    gear.UpdateRects();
    EXPECT_EQ(gear.m_rcDisplay, CRect(0, 0, 15, 5));

    CGear copy;
    EXPECT_EQ(copy.CopyFrom(gear), 0);
    EXPECT_EQ(copy.m_nZoom, 50);
    EXPECT_EQ(copy.m_rcDisplay, gear.m_rcDisplay);
    CGear empty;
    // A refused copy leaves the page that was already held in place.
    EXPECT_EQ(copy.CopyFrom(empty), -1);
    EXPECT_TRUE(copy.m_pImage);

    // A quarter turn swaps the sides, 30 x 10 to 10 x 30, and the image rectangle has to follow.
    ASSERT_EQ(gear.Rotate(90, 1), 0);
    EXPECT_EQ(gear.GetSize(), CSize(10, 30));
    EXPECT_EQ(GetColorTable(gear.m_pImage->pInfo)[0].rgbGreen, 2);
    EXPECT_EQ(gear.m_rcImage, CRect(0, 0, 10, 30));
    EXPECT_EQ(empty.Rotate(90, 1), -1);
}

TEST_F(Gears, ColoursAndResolutions)
{
    CGear gear;
    EXPECT_EQ(gear.SetColours(0, -1, -1), -1);
    EXPECT_EQ(gear.GetImageInfo(), 0);
    EXPECT_EQ(gear.m_nStatus, -1);
    EXPECT_EQ(gear.GetResolution(), 0);
    ImagePtr page = test::MakeImage(IMAGE_BILEVEL, 8, 8);
    page->pInfo->bmiHeader.biXPelsPerMeter = 11700;
    gear.SetImage(page.get());
    // The gear converts with the true length of an inch: 11700 * 0.0254 = 297.18 reads as 297,
    // where GetXResolution would divide by 39 and give 300.
    EXPECT_EQ(gear.GetResolution(), 297);
    // With -1 for both, the colours become white and black. Masking -1 to 24 bits would have made
    // both of them white.
    EXPECT_EQ(gear.SetColours(2, -1, -1), 0);
    EXPECT_EQ(gear.m_colourA, 0xFFFFFFu);
    EXPECT_EQ(gear.m_colourB, 0u);
    EXPECT_EQ(gear.m_nMode, 2);
    // The top byte is dropped, so 0x7F123456 becomes 0x123456.
    gear.SetColours(0, 0x7F123456, 0x00ABCDEF);
    EXPECT_EQ(gear.m_colourA, 0x123456u);
    EXPECT_EQ(gear.m_colourB, 0xABCDEFu);
    // 300 / 0.0254 = 11811.02, which is not the 11700 that the factor of 39 gives.
    EXPECT_EQ(DpiToPelsPerMeter(300), 11811);
    EXPECT_EQ(gear.FreeImage(), 0);
    EXPECT_EQ(gear.m_pImage, nullptr);
}

} // namespace
} // namespace tv
