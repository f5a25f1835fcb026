/*
 * Tests reading, writing, counting and appending of TIFF pages, with some BMP cases, against files
 * written directly by libtiff, files with altered tags and stored fixtures. Most tests write a
 * small text picture to a temporary folder, load it through the toolkit and compare the text
 * again. Other tests feed in pages whose tags claim more than their data holds, and expect a
 * refusal before memory is spent on them. An open file handle carries the bytes already granted to
 * its pages, so the order of reads on one handle matters.
 */
#include "Recognition/ImageToolkit/BmpFile.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "Recognition/ImageToolkit/TiffFile.h"

#include "ToolkitTestImages.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tv {
namespace {

using test::ImagePtr;
using test::ReadTiffPage;
using test::ShellPtr;

// The top and bottom rows differ, so a page read upside down is noticed, and 11 pixels leave part
// of each row's second byte unused.
const std::vector<std::string> kTiffPage = {
    "#..#......#",
    ".##...###..",
    "...........",
    "#.........#",
};

// The tags of a page as another program writes them.
struct PageTags {
    uint16_t compression = COMPRESSION_NONE;
    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    uint16_t planar = PLANARCONFIG_CONTIG;
    // An empty optional means the tag is not written at all, which lets a test see what the reader
    // assumes when it is missing.
    std::optional<uint16_t> orientation = std::nullopt;
    std::optional<float> xRes = std::nullopt;
    std::optional<float> yRes = std::nullopt;
    std::optional<uint16_t> unit = std::nullopt;
};

// Writes one page per entry: the rows given top row first as scanlines
// (a 1-bit '#' as a set bit, an 8-bit '#' as 0 and '.' as 255 in every sample).
void WriteTiff(const std::string& path, const std::vector<std::pair<PageTags, std::vector<std::string>>>& pages)
{
    TIFF* pTiff = TIFFOpen(path.c_str(), "w");
    // An ASSERT in a helper returns from the helper only; the calling test is marked as failed but
    // runs on.
    ASSERT_TRUE(pTiff);
    for (const auto& [tags, rows] : pages) {
        const uint32_t w = uint32_t(rows[0].size());
        TIFFSetField(pTiff, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(pTiff, TIFFTAG_IMAGELENGTH, uint32_t(rows.size()));
        TIFFSetField(pTiff, TIFFTAG_COMPRESSION, tags.compression);
        TIFFSetField(pTiff, TIFFTAG_BITSPERSAMPLE, tags.bits);
        TIFFSetField(pTiff, TIFFTAG_SAMPLESPERPIXEL, tags.samples);
        TIFFSetField(pTiff, TIFFTAG_PHOTOMETRIC, tags.photometric);
        TIFFSetField(pTiff, TIFFTAG_PLANARCONFIG, tags.planar);
        // The whole page goes into one strip per plane. With a single plane the strip's byte count
        // is then one value inside the directory entry, which WithTag relies on when it replaces
        // it.
        TIFFSetField(pTiff, TIFFTAG_ROWSPERSTRIP, uint32_t(rows.size()));
        if (tags.orientation)
            TIFFSetField(pTiff, TIFFTAG_ORIENTATION, *tags.orientation);
        if (tags.xRes)
            TIFFSetField(pTiff, TIFFTAG_XRESOLUTION, *tags.xRes);
        if (tags.yRes)
            TIFFSetField(pTiff, TIFFTAG_YRESOLUTION, *tags.yRes);
        if (tags.unit)
            TIFFSetField(pTiff, TIFFTAG_RESOLUTIONUNIT, *tags.unit);
        // Separate planes are written as one pass over the rows per sample, with one byte per
        // pixel. Contiguous samples take a single pass, where pixel x of a 3-sample page fills
        // bytes 3x to 3x + 2.
        const int nPlanes = tags.planar == PLANARCONFIG_SEPARATE ? tags.samples : 1;
        const int nPerPixel = tags.planar == PLANARCONFIG_SEPARATE ? 1 : tags.samples;
        std::vector<BYTE> line(size_t(TIFFScanlineSize64(pTiff)) + 8, 0);
        for (int s = 0; s < nPlanes; ++s) {
            for (uint32_t y = 0; y < rows.size(); ++y) {
                // The 1-bit case only ORs bits in, so ink from the row before would remain without
                // this.
                std::fill(line.begin(), line.end(), 0);
                for (size_t x = 0; x < rows[y].size(); ++x) {
                    const bool bInk = rows[y][x] == '#';
                    if (tags.bits == 1)
                        line[x / 8] |= bInk ? BYTE(0x80 >> (x % 8)) : 0;
                    else
                        for (int k = 0; k < nPerPixel; ++k)
                            line[x * nPerPixel + k] = bInk ? 0 : 255;
                }
                ASSERT_GE(TIFFWriteScanline(pTiff, line.data(), y, uint16_t(s)), 0);
            }
        }
        // Closes the current page's directory; the tags set next belong to a new page.
        TIFFWriteDirectory(pTiff);
    }
    TIFFClose(pTiff);
}

std::vector<std::string> Inverted(std::vector<std::string> rows)
{
    for (std::string& row : rows)
        for (char& c : row)
            c = c == '#' ? '.' : '#';
    return rows;
}

std::vector<std::string> UpsideDown(std::vector<std::string> rows)
{
    return {rows.rbegin(), rows.rend()};
}

class TiffFiles : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return m_dir.filePath(name).toStdString(); }

    // googletest builds a new fixture for each test, so no test sees another's files, and the
    // folder is deleted with the fixture.
    QTemporaryDir m_dir;
};

TEST_F(TiffFiles, BilevelPagesReadWithInkSetInEveryCompressionAndPolarity)
{
    for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_CCITTFAX4, COMPRESSION_LZW, COMPRESSION_PACKBITS}) {
        const std::string white = Path("white.tif");
        WriteTiff(white, {{{.compression = compression}, kTiffPage}});
        ImagePtr page = ReadTiffPage(white);
        ASSERT_TRUE(page) << compression;
        EXPECT_EQ(GetImageKind(page.get()), IMAGE_BILEVEL);
        EXPECT_EQ(test::TextOf(page.get()), kTiffPage) << compression;

        // Min-is-black: the file's clear bits are the ink.
        const std::string black = Path("black.tif");
        // The inverted text makes set bits the paper, so the reader has to flip the bits to arrive
        // at the same picture as the min-is-white file.
        WriteTiff(black, {{{.compression = compression, .photometric = PHOTOMETRIC_MINISBLACK}, Inverted(kTiffPage)}});
        page = ReadTiffPage(black);
        ASSERT_TRUE(page) << compression;
        EXPECT_EQ(test::TextOf(page.get()), kTiffPage) << compression;
    }
}

TEST_F(TiffFiles, GreyAndColourPagesKeepTheirSamples)
{
    for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_PACKBITS}) {
        const std::string path = Path("grey.tif");
        WriteTiff(path, {{{.compression = compression, .bits = 8, .photometric = PHOTOMETRIC_MINISBLACK}, kTiffPage}});
        ImagePtr page = ReadTiffPage(path);
        ASSERT_TRUE(page) << compression;
        EXPECT_EQ(GetImageKind(page.get()), IMAGE_GREY);
        EXPECT_EQ(test::TextOf(page.get()), kTiffPage) << compression;
    }
    const struct {
        uint16_t samples;
        uint16_t planar;
        int kind;
    } colours[] = {
        {2, PLANARCONFIG_CONTIG, IMAGE_GREY_ALPHA},
        {3, PLANARCONFIG_CONTIG, IMAGE_RGB},
        {3, PLANARCONFIG_SEPARATE, IMAGE_RGB},
        {4, PLANARCONFIG_CONTIG, IMAGE_RGBA},
    };
    for (const auto& c : colours) {
        const std::string path = Path("colour.tif");
        const uint16_t photometric = c.samples < 3 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB;
        WriteTiff(path, {{{.bits = 8, .samples = c.samples, .photometric = photometric, .planar = c.planar}, kTiffPage}});
        ImagePtr page = ReadTiffPage(path);
        ASSERT_TRUE(page) << c.samples;
        EXPECT_EQ(GetImageKind(page.get()), c.kind);
        // Row 1 starts with ".#", so pixel 0 is paper and pixel 1 is ink. Their samples must be
        // 255 and 0 in each channel, whether the file kept the channels together or in separate
        // planes.
        const BYTE* pRow = GetImageRow(page.get(), 1);
        for (int k = 0; k < c.samples; ++k) {
            EXPECT_EQ(pRow[k], 255) << c.samples << " planar " << c.planar;
            EXPECT_EQ(pRow[c.samples + k], 0) << c.samples << " planar " << c.planar;
        }
    }
}

TEST_F(TiffFiles, ResolutionsFollowTheUnitAndDefaultTo200)
{
    // Per centimetre, 100 becomes 100 x 2.54 = 254 per inch. Without a unit the values count only
    // as a ratio: a page 2480 wide gives 620 both ways when they are equal, and 1240 by 620 for
    // 144 against 72. A zero vertical value is treated as equal to the horizontal one, and a page
    // only 3 pixels wide falls back to 200.
    const struct {
        const char* name;
        PageTags tags;
        size_t width;
        int x;
        int y;
    } cases[] = {
        {"inch", {.xRes = 300, .yRes = 600}, 8, 300, 600},
        {"no resolution", {}, 8, 200, 200},
        {"centimetre", {.xRes = 100, .yRes = 100, .unit = RESUNIT_CENTIMETER}, 8, 254, 254},
        {"no unit", {.xRes = 72, .yRes = 72, .unit = RESUNIT_NONE}, 2480, 620, 620},
        {"no unit, twice as fine across", {.xRes = 144, .yRes = 72, .unit = RESUNIT_NONE}, 2480, 1240, 620},
        {"no unit, zero vertical", {.xRes = 72, .yRes = 0, .unit = RESUNIT_NONE}, 2480, 620, 620},
        {"no unit, narrow page", {.xRes = 72, .yRes = 72, .unit = RESUNIT_NONE}, 3, 200, 200},
    };
    for (const auto& c : cases) {
        std::vector<std::string> rows(2, std::string(c.width, '.'));
        const std::string path = Path("res.tif");
        WriteTiff(path, {{c.tags, rows}});
        ImagePtr page = ReadTiffPage(path);
        ASSERT_TRUE(page) << c.name;
        EXPECT_EQ(GetXResolution(page.get()), c.x) << c.name;
        EXPECT_EQ(GetYResolution(page.get()), c.y) << c.name;
    }
}

TEST_F(TiffFiles, BottomLeftPagesReadUpright)
{
    const std::string path = Path("bottom.tif");
    // The rows are stored bottom first and tagged as such, so the two reversals cancel out when
    // the reader obeys the tag.
    WriteTiff(path, {{{.orientation = ORIENTATION_BOTLEFT}, UpsideDown(kTiffPage)}});
    ImagePtr page = ReadTiffPage(path);
    ASSERT_TRUE(page);
    EXPECT_EQ(test::TextOf(page.get()), kTiffPage);
}

// The first page's file bytes with one tag's value replaced, stored as a
// 32-bit value (libtiff writes classic little-endian files here).
std::vector<BYTE> WithTag(std::vector<BYTE> bytes, uint16_t tag, uint32_t value)
{
    const auto word = [&](size_t at) { return uint32_t(bytes[at] | bytes[at + 1] << 8); };
    // The header's bytes 4 to 7 give the position of the first directory, low byte first.
    const size_t ifd = word(4) | size_t(word(6)) << 16;
    for (size_t k = 0; k < word(ifd); ++k) {
        // A directory is a 2-byte entry count followed by 12-byte entries: tag, type, count and
        // value at offsets 0, 2, 4 and 8. The count is left alone, so this works for tags with a
        // single value. A tag that is not present leaves the bytes as they were.
        const size_t entry = ifd + 2 + 12 * k;
        if (word(entry) != tag)
            continue;
        bytes[entry + 2] = TIFF_LONG;
        bytes[entry + 3] = 0;
        for (int i = 0; i < 4; ++i)
            bytes[entry + 8 + i] = BYTE(value >> (8 * i));
    }
    return bytes;
}

TEST_F(TiffFiles, LyingPagesAreRefused)
{
    const std::string good = Path("good.tif");
    WriteTiff(good, {{{}, kTiffPage}});
    const std::vector<BYTE> bytes = test::ReadFileBytes(good);
    // The unaltered file must read, so that each refusal below is due to the changed tag alone.
    ASSERT_TRUE(ReadTiffPage(good));
    // The sizes are picked to go wrong in narrow arithmetic. A width of 0xFFFFFFF0 is -16 as a
    // signed 32-bit number, and 0x10000 pixels by 0x7FFFFFF0 rows comes to about 2 to the power of
    // 44 bytes, far past 32 bits.
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"three samples at one bit", WithTag(bytes, TIFFTAG_SAMPLESPERPIXEL, 3)},
        {"four bits", WithTag(bytes, TIFFTAG_BITSPERSAMPLE, 4)},
        {"huge width", WithTag(bytes, TIFFTAG_IMAGEWIDTH, 0xFFFFFFF0)},
        {"huge height", WithTag(WithTag(bytes, TIFFTAG_IMAGEWIDTH, 0x10000), TIFFTAG_IMAGELENGTH, 0x7FFFFFF0)},
        {"no width", WithTag(bytes, TIFFTAG_IMAGEWIDTH, 0)},
    };
    for (const auto& c : cases) {
        const std::string path = Path("lying.tif");
        test::WriteFileBytes(path, c.bytes);
        EXPECT_EQ(ReadTiffPage(path), nullptr) << c.name;
        EXPECT_EQ(LoadImageFile(path.c_str(), nullptr), nullptr) << c.name;
    }

    // Pixel data shorter than the page reads without going past it.
    const std::string shortData = Path("short.tif");
    // The page needs 4 rows of 2 bytes; 3 bytes end in the middle of the second row.
    test::WriteFileBytes(shortData, WithTag(bytes, TIFFTAG_STRIPBYTECOUNTS, 3));
    ShellPtr shell(LoadImageFile(shortData.c_str(), nullptr));
    // A refusal and a single page are both accepted, as the test is about staying inside the data.
    EXPECT_TRUE(!shell || GetShellCount(shell.get()) == 1);

    // A file cut short reads nothing, without reading past its end.
    for (size_t n : {size_t(0), size_t(4), size_t(10), bytes.size() / 2}) {
        const std::string cut = Path("cut.tif");
        test::WriteFileBytes(cut, std::vector<BYTE>(bytes.begin(), bytes.begin() + n));
        shell.reset(LoadImageFile(cut.c_str(), nullptr));
        EXPECT_EQ(shell, nullptr) << n;
    }

    // Pages the toolkit cannot hold write no directory but leave the others.
    ImagePtr rgb = test::MakeImage(IMAGE_RGB, 4, 4);
    EXPECT_EQ(SaveImage(Path("rgb.tif").c_str(), rgb.get(), 40), -4);
}

std::string PageFixture(const char* name)
{
    return std::string(TV_TEST_DATA "/images/") + name;
}

// ReadTIFFImage's result for the first page of the file, in a child process
// that may map no more than nHeadroom bytes beyond what it has mapped: a page
// made larger than that fails with -1. INT_MIN when the child did not end by
// itself.
int FirstPageResultWithHeadroom(const std::string& path, rlim_t nHeadroom)
{
    // The limit is lowered in a child because it holds for the whole process, and a lowered hard
    // limit cannot be raised again without privilege. In the test process it would choke the tests
    // that follow.
    const pid_t pid = ::fork();
    if (pid == 0) {
        long nPages = 0;
        // The first number in statm is the size of the mapped address space in pages, the same
        // quantity that RLIMIT_AS limits.
        std::ifstream("/proc/self/statm") >> nPages;
        const rlim_t nLimit = rlim_t(nPages) * rlim_t(::sysconf(_SC_PAGESIZE)) + nHeadroom;
        const rlimit limit = {nLimit, nLimit};
        // Exit code 100 reports that the child could not set itself up or open the file, which
        // keeps this apart from the reader's own results.
        TiffFile* pFile = nPages > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0 ? OpenTIFFRead(path.c_str()) : nullptr;
        if (!pFile)
            ::_exit(100);
        DibImage page = {};
        // The result travels as an 8-bit exit status: -4 leaves as 252 and the signed char in the
        // parent turns it back into -4. The child leaves through _exit so that it does not run the
        // test program's own exit handlers.
        const int nResult = ReadTIFFImage(pFile, &page);
        DestroyImage(&page);
        CloseTIFF(pFile);
        ::_exit(nResult & 0xFF);
    }
    int nStatus = 0;
    // A child killed by a signal, such as a crash in the reader, ends up here and not as an
    // ordinary result.
    if (pid < 0 || ::waitpid(pid, &nStatus, 0) != pid || !WIFEXITED(nStatus))
        return INT_MIN;
    return static_cast<signed char>(WEXITSTATUS(nStatus));
}

TEST_F(TiffFiles, PagesWhoseRowsFailToReadAreRefusedWholeEveryTime)
{
    // Strips cut or pointing past the end are refused before the page is
    // made; a JPEG strip inside the file that holds no JPEG data fails its
    // rows after the first strip's have been read. Either way no page is
    // made of what the image held before.
    for (const char* name : {"cut-in-strip.tif", "strip-past-end.tif", "jpeg-bad-strip.tif"}) {
        const std::string path = PageFixture(name);
        // The second round uses memory the first one may have left filled, so a page made from
        // stale contents would have a chance to show.
        for (int i = 0; i < 2; ++i) {
            TiffFile* pFile = OpenTIFFRead(path.c_str());
            ASSERT_TRUE(pFile) << name;
            DibImage page = {};
            EXPECT_EQ(ReadTIFFImage(pFile, &page), -4) << name;
            // A failed read leaves the record empty, so there is nothing for the caller to
            // destroy.
            EXPECT_EQ(page.pInfo, nullptr) << name;
            CloseTIFF(pFile);
            EXPECT_EQ(ShellPtr(LoadImageFile(path.c_str(), nullptr)), nullptr) << name;
            EXPECT_EQ(ShellPtr(LoadBilevelFile(path.c_str(), nullptr, false)), nullptr) << name;
        }
    }

    // A Group 4 strip that ends inside the page is decoded as far as it
    // goes and the rows after it are paper, the same at every read.
    const std::string cut = PageFixture("short-strip.tif");
    ImagePtr first = ReadTiffPage(cut);
    ImagePtr second = ReadTiffPage(cut);
    ASSERT_TRUE(first && second);
    // Rows that were never filled in would hold whatever the memory held before and could differ
    // between the two reads.
    EXPECT_EQ(test::TextOf(first.get()), test::TextOf(second.get()));
    // The first staff is there, the last one's lines are not.
    EXPECT_TRUE(GetBilevelPixel(GetImageRow(first.get(), 401), 1000));
    ImagePtr whole = ReadTiffPage(PageFixture("a4-staves-g4.tif"));
    ASSERT_TRUE(whole);
    // The complete page has ink at this point, which shows that the blank row checked next is
    // missing data and not a gap between staves.
    EXPECT_TRUE(GetBilevelPixel(GetImageRow(whole.get(), 2801), 1000));
    const BYTE* pRow = GetImageRow(first.get(), 2801);
    EXPECT_TRUE(std::all_of(pRow, pRow + first->nStride, [](BYTE b) { return b == 0; }));
}

TEST_F(TiffFiles, JpegPagesOfYCbCrSamplesReadAsRGB)
{
    // Red on the left, blue on the right, a green band across rows 16-31.
    ImagePtr page = ReadTiffPage(PageFixture("jpeg-ycbcr.tif"));
    ASSERT_TRUE(page);
    EXPECT_EQ(GetImageKind(page.get()), IMAGE_RGB);
    const struct {
        int x;
        int y;
        BYTE red;
        BYTE green;
        BYTE blue;
    } samples[] = {{4, 4, 255, 0, 0}, {60, 4, 0, 0, 255}, {4, 24, 0, 255, 0}, {60, 44, 0, 0, 255}};
    // JPEG is lossy, so each channel may be off by 24. Samples read as plain RGB without
    // conversion would be much further away: red in YCbCr is roughly 76, 85, 255.
    for (const auto& c : samples) {
        const BYTE* pPixel = GetImageRow(page.get(), c.y) + 3 * c.x;
        EXPECT_NEAR(pPixel[0], c.red, 24) << c.x << ", " << c.y;
        EXPECT_NEAR(pPixel[1], c.green, 24) << c.x << ", " << c.y;
        EXPECT_NEAR(pPixel[2], c.blue, 24) << c.x << ", " << c.y;
    }
    ShellPtr bilevel(LoadBilevelFile(PageFixture("jpeg-ycbcr.tif").c_str(), nullptr, false));
    ASSERT_TRUE(bilevel);
    EXPECT_EQ(GetImageKind(GetShellImage(bilevel.get(), 0)), IMAGE_BILEVEL);

    // YCbCr samples of any other coding are refused, not read as RGB.
    const std::string rgb = Path("rgb.tif");
    WriteTiff(rgb, {{{.bits = 8, .samples = 3, .photometric = PHOTOMETRIC_RGB}, kTiffPage}});
    const std::string ycbcr = Path("ycbcr.tif");
    // Only the label changes: the file still holds uncompressed samples, so no JPEG decoder is
    // there to convert them to RGB.
    test::WriteFileBytes(ycbcr, WithTag(test::ReadFileBytes(rgb), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR));
    EXPECT_EQ(ReadTiffPage(ycbcr), nullptr);
}

// The result code tells the two failures apart: -4 is a refusal made from the tags and strips,
// while -1 would mean that the reader had already tried to get memory for the page. The last check
// keeps the limit honest, since a headroom too small for a true page would prove nothing.
TEST_F(TiffFiles, LyingPagesAreRefusedBeforeTheyAreMade)
{
    // A page of 100,000 x 100,000 pixels takes 1.19 GB, far beyond what the
    // child may map: made before it is refused, it fails for want of memory.
    // Group 4 strips bound the page's rows; for JPEG and for a coding libtiff
    // lacks the strip bounds nothing, and its first row fails to decode.
    for (const char* name : {"lying-100000.tif", "lying-100000-jpeg.tif", "lying-100000-unknown.tif"})
        EXPECT_EQ(FirstPageResultWithHeadroom(PageFixture(name), rlim_t(256) << 20), -4) << name;
    // The headroom holds a true page.
    EXPECT_EQ(FirstPageResultWithHeadroom(PageFixture("a4-staves-g4.tif"), rlim_t(256) << 20), 0);
}

TEST_F(TiffFiles, PagesLargerThanTheirStripsCanHoldAreRefused)
{
    // A page claiming 100,000 x 100,000 pixels in a few hundred bytes of
    // Group 4; eight pages claiming 40,000 x 40,000 in one shared strip;
    // eight true blank pages of 16,000 x 16,000 that share one strip, each
    // alone held by it, together more than the file holds.
    for (const char* name : {"lying-100000.tif", "shared-strip-8.tif", "shared-blank-strip-8.tif"}) {
        const std::string path = PageFixture(name);
        EXPECT_EQ(ShellPtr(LoadImageFile(path.c_str(), nullptr)), nullptr) << name;
        EXPECT_EQ(ShellPtr(LoadBilevelFile(path.c_str(), nullptr, false)), nullptr) << name;
    }
    // The first of the blank pages is what it claims.
    TiffFile* pFile = OpenTIFFRead(PageFixture("shared-blank-strip-8.tif").c_str());
    ASSERT_TRUE(pFile);
    ImagePtr page(NewImage());
    // Each page takes 16,000 / 8 x 16,000 = 32,000,000 bytes. The first read is granted and
    // counted on the handle.
    EXPECT_EQ(ReadTIFFImage(pFile, page.get()), 0);
    EXPECT_EQ(GetImageWidth(page.get()), 16000);
    ASSERT_EQ(NextTIFFImage(pFile), 1);
    ImagePtr next(NewImage());
    // The second page is refused only because this handle has already granted the first. On a
    // newly opened handle the same strip would have its full allowance, so both reads must go
    // through pFile.
    EXPECT_EQ(ReadTIFFImage(pFile, next.get()), -4);
    CloseTIFF(pFile);

    // Uncompressed rows need as many bytes as they hold.
    const std::string good = Path("good.tif");
    WriteTiff(good, {{{}, kTiffPage}});
    const std::string tall = Path("tall.tif");
    // 4000 rows of 2 bytes need 8000 bytes, while the strip still holds the 8 bytes of the 4 rows
    // that were written.
    test::WriteFileBytes(tall, WithTag(test::ReadFileBytes(good), TIFFTAG_IMAGELENGTH, 4000));
    EXPECT_EQ(ReadTiffPage(tall), nullptr);
}

// The counterpart of the refusal tests: limits on how much a strip may claim to hold must not turn
// away true pages that compress extremely well. Blank pages are the hardest case, because they
// give the most pixels per stored byte.
TEST_F(TiffFiles, RealPagesAtTheDensestOfEveryCompressionStillRead)
{
    // Pages written by ImageMagick and tiffcp: a staff page, blank pages in
    // Group 4 (one bit a row) and Deflate, and the engraved test pages.
    std::vector<std::string> paths = {PageFixture("a4-staves-g4.tif"), PageFixture("blank-a4-g4.tif"),
                                      PageFixture("blank-a4-zip.tif")};
    for (const auto& entry : QDir(TV_TEST_DATA "/pages").entryList({"*.tif"}))
        paths.push_back(TV_TEST_DATA "/pages/" + entry.toStdString());
    // A blank A4 page at 300 dpi in every compression the program writes.
    ImagePtr blank = test::MakeImage(IMAGE_BILEVEL, 2480, 3508, 0);
    for (int nCompression : {TIFF_COMPRESSION_NONE, TIFF_COMPRESSION_G4, TIFF_COMPRESSION_LZW,
                             TIFF_COMPRESSION_PACKBITS}) {
        // The compression number goes into the name so that all the files exist together when the
        // loop below reads them.
        paths.push_back(Path(("blank-" + std::to_string(nCompression) + ".tif").c_str()));
        ASSERT_EQ(SaveTIFF(paths.back().c_str(), blank.get(), nCompression), 0);
    }
    for (const std::string& path : paths) {
        ShellPtr shell(LoadBilevelFile(path.c_str(), nullptr, false));
        ASSERT_TRUE(shell) << path;
        EXPECT_EQ(GetShellCount(shell.get()), 1) << path;
    }

    // A hundred-page scan fits the file's budget.
    ShellPtr scan(LoadBilevelFile(PageFixture("scan-100-pages.tif").c_str(), nullptr, false));
    ASSERT_TRUE(scan);
    EXPECT_EQ(GetShellCount(scan.get()), 100);
    // Checking ink on the last page shows that it was really decoded and not just counted.
    EXPECT_TRUE(GetBilevelPixel(GetImageRow(GetShellImage(scan.get(), 99), 401), 1000));

    // A page beyond what is left of the budget is refused.
    TiffFile* pFile = OpenTIFFRead(PageFixture("a4-staves-g4.tif").c_str());
    ASSERT_TRUE(pFile);
    // Setting the counter by hand stands in for pages read earlier. The pair of checks holds if
    // this page counts for more than 1,000,000 and at most 2,000,000 bytes; 2480 x 3508 pixels at
    // 312 bytes a row make 1,094,496.
    pFile->nPageBytes = TIFF_READ_BUDGET - 1000000;
    DibImage page = {};
    EXPECT_EQ(ReadTIFFImage(pFile, &page), -4);
    pFile->nPageBytes = TIFF_READ_BUDGET - 2000000;
    // The same handle and record are used again after the refusal, so a refused page must leave
    // both fit for another read.
    EXPECT_EQ(ReadTIFFImage(pFile, &page), 0);
    DestroyImage(&page);
    CloseTIFF(pFile);
}

// The tags libtiff reads back from the first page of a file.
struct WrittenTags {
    uint16_t compression = 0;
    uint16_t photometric = 0;
    uint16_t bits = 0;
    // Starts as true so that a file which could not be opened fails the check that no unit was
    // written.
    bool hasUnit = true;
    float xRes = 0;
    std::string software;
    std::string dateTime;
};

WrittenTags TagsOf(const std::string& path)
{
    WrittenTags tags;
    TIFF* pTiff = TIFFOpen(path.c_str(), "r");
    if (!pTiff)
        return tags;
    TIFFGetField(pTiff, TIFFTAG_COMPRESSION, &tags.compression);
    TIFFGetField(pTiff, TIFFTAG_PHOTOMETRIC, &tags.photometric);
    TIFFGetField(pTiff, TIFFTAG_BITSPERSAMPLE, &tags.bits);
    uint16_t unit = 0;
    // TIFFGetField reports only what the file contains and does not fill in the default unit, so
    // zero here means the tag is absent.
    tags.hasUnit = TIFFGetField(pTiff, TIFFTAG_RESOLUTIONUNIT, &unit) != 0;
    TIFFGetField(pTiff, TIFFTAG_XRESOLUTION, &tags.xRes);
    // libtiff hands out a pointer to its own storage, valid only until the file is closed, so the
    // text is copied into the strings before TIFFClose.
    char* psz = nullptr;
    if (TIFFGetField(pTiff, TIFFTAG_SOFTWARE, &psz))
        tags.software = psz;
    if (TIFFGetField(pTiff, TIFFTAG_DATETIME, &psz))
        tags.dateTime = psz;
    TIFFClose(pTiff);
    return tags;
}

TEST_F(TiffFiles, EverySaveTypeRoundTripsWithItsTags)
{
    ImagePtr page = test::ImageFromText(IMAGE_BILEVEL, kTiffPage);
    SetXResolution(page.get(), 300);
    SetYResolution(page.get(), 300);
    // Each compression can be asked for by two type numbers, and both must give the same file
    // format.
    const struct {
        int type;
        uint16_t compression;
    } types[] = {
        {1, COMPRESSION_NONE}, {40, COMPRESSION_NONE}, {4, COMPRESSION_CCITTFAX4}, {262184, COMPRESSION_CCITTFAX4},
        {5, COMPRESSION_LZW}, {524328, COMPRESSION_LZW}, {32773, COMPRESSION_PACKBITS}, {65576, COMPRESSION_PACKBITS},
    };
    const DibImage* pages[] = {page.get(), page.get()};
    for (const auto& t : types) {
        const std::string path = Path("saved.tif");
        ASSERT_EQ(SaveImages(path.c_str(), pages, 2, t.type), 0) << t.type;
        const WrittenTags tags = TagsOf(path);
        EXPECT_EQ(tags.compression, t.compression) << t.type;
        EXPECT_EQ(tags.photometric, PHOTOMETRIC_MINISWHITE);
        EXPECT_EQ(tags.bits, 1);
        // No unit is written, yet the resolution still reads back as 300 below, because the reader
        // takes a missing unit as inches.
        EXPECT_FALSE(tags.hasUnit);
        EXPECT_EQ(tags.xRes, 300);
        EXPECT_EQ(tags.software, "KESTO");
        const std::time_t now = std::time(nullptr);
        std::tm local = {};
        localtime_r(&now, &local);
        char szMonth[16];
        // The date is written as year:month:day, so characters 4 to 7 hold the month between
        // colons. tm_mon counts from 0, hence the + 1: March is 2 and gives ":03:". Finer parts
        // are not compared because the clock moves on between saving and checking.
        std::snprintf(szMonth, sizeof(szMonth), ":%02d:", local.tm_mon + 1);
        EXPECT_EQ(tags.dateTime.substr(4, 4), szMonth);

        WORD status = 0;
        ShellPtr read(LoadImageFile(path.c_str(), &status));
        ASSERT_TRUE(read) << t.type;
        // For a TIFF the status receives the compression tag of the file.
        EXPECT_EQ(status, t.compression);
        ASSERT_EQ(GetShellCount(read.get()), 2);
        EXPECT_EQ(test::TextOf(GetShellImage(read.get(), 1)), kTiffPage) << t.type;
        EXPECT_EQ(GetXResolution(GetShellImage(read.get(), 1)), 300);
    }

    // Grey pages are written min-is-black at 8 bits.
    ImagePtr grey = test::ImageFromText(IMAGE_GREY, kTiffPage);
    const std::string greyPath = Path("grey.tif");
    ASSERT_EQ(SaveImage(greyPath.c_str(), grey.get(), 40), 0);
    EXPECT_EQ(TagsOf(greyPath).photometric, PHOTOMETRIC_MINISBLACK);
    EXPECT_EQ(TagsOf(greyPath).bits, 8);
    EXPECT_EQ(test::TextOf(ReadTiffPage(greyPath).get()), kTiffPage);

    const std::string bmp = Path("saved.bmp");
    ASSERT_EQ(SaveImages(bmp.c_str(), pages, 2, SAVE_TYPE_BMP), 0);
    ShellPtr read(LoadImageFile(bmp.c_str(), nullptr));
    ASSERT_TRUE(read);
    // Two pages were passed, but a BMP holds a single image, so one comes back.
    EXPECT_EQ(GetShellCount(read.get()), 1);
    // A type number that is not known and a missing path are both refused with -4.
    EXPECT_EQ(SaveImages(Path("x.tif").c_str(), pages, 2, 7), -4);
    EXPECT_EQ(SaveImages(nullptr, pages, 2, 40), -4);
}

TEST_F(TiffFiles, ShellsWithAPageOfAnotherKindReportItLeftOut)
{
    ImagePtr page = test::ImageFromText(IMAGE_BILEVEL, kTiffPage);
    ImagePtr rgb = test::MakeImage(IMAGE_RGB, 4, 4);
    const DibImage* pages[] = {page.get(), rgb.get(), page.get()};
    const std::string path = Path("mixed.tif");
    // -4 here does not mean that nothing was saved: the RGB page is skipped, the two bilevel pages
    // are written, and the code tells the caller that the file is incomplete.
    EXPECT_EQ(SaveImages(path.c_str(), pages, 3, 4), -4);
    ShellPtr read(LoadImageFile(path.c_str(), nullptr));
    ASSERT_TRUE(read);
    EXPECT_EQ(GetShellCount(read.get()), 2);

    // A path that cannot be created gives a different code depending on the route: -1 for Group 4,
    // and -5 for LZW and for the plain save. Callers that compare codes depend on this difference.
    EXPECT_EQ(SaveShellTIFF(Path("no/folder.tif").c_str(), read.get(), TIFF_COMPRESSION_G4), -1);
    EXPECT_EQ(SaveShellTIFF(Path("no/folder.tif").c_str(), read.get(), TIFF_COMPRESSION_LZW), -5);
    EXPECT_EQ(SaveTIFFPlain(Path("no/folder.tif").c_str(), page.get()), -5);
}

TEST_F(TiffFiles, BilevelReadsThresholdGreyAndColourPages)
{
    const std::string path = Path("mixed.tif");
    // The same picture is stored with 1 bit, 8 bits and 3 x 8 bits per pixel. Ink is 0 and paper
    // 255 in the deeper pages, so any sensible threshold gives back identical text.
    WriteTiff(path, {{{}, kTiffPage},
                     {{.bits = 8, .photometric = PHOTOMETRIC_MINISBLACK}, kTiffPage},
                     {{.bits = 8, .samples = 3, .photometric = PHOTOMETRIC_RGB}, kTiffPage}});
    ShellPtr shell(LoadBilevelFile(path.c_str(), nullptr, false));
    ASSERT_TRUE(shell);
    ASSERT_EQ(GetShellCount(shell.get()), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GetImageKind(GetShellImage(shell.get(), i)), IMAGE_BILEVEL);
        EXPECT_EQ(test::TextOf(GetShellImage(shell.get(), i)), kTiffPage) << i;
    }
}

TEST_F(TiffFiles, PageCountsOfEitherFormat)
{
    const std::string five = Path("five.tif");
    WriteTiff(five, std::vector<std::pair<PageTags, std::vector<std::string>>>(5, {PageTags{}, kTiffPage}));
    // Starts at a value no count can have, so the check fails if the function reports success
    // without storing a number.
    int nCount = -1;
    EXPECT_EQ(GetImageFilePageCount(five.c_str(), &nCount), 0);
    EXPECT_EQ(nCount, 5);

    ImagePtr page = test::ImageFromText(IMAGE_GREY, kTiffPage);
    const DibImage* pages[] = {page.get()};
    const std::string grey = Path("grey.bmp");
    ASSERT_EQ(SaveImages(grey.c_str(), pages, 1, SAVE_TYPE_BMP), 0);
    EXPECT_EQ(GetImageFilePageCount(grey.c_str(), &nCount), 0);
    EXPECT_EQ(nCount, 1);

    ImagePtr rgb = test::MakeImage(IMAGE_RGB, 4, 4);
    pages[0] = rgb.get();
    const std::string colour = Path("colour.bmp");
    ASSERT_EQ(SaveImages(colour.c_str(), pages, 1, SAVE_TYPE_BMP), 0);
    EXPECT_EQ(GetImageFilePageCount(colour.c_str(), &nCount), -1);
    // On failure the count is set to 0 and does not keep the 1 from the call before.
    EXPECT_EQ(nCount, 0);

    std::vector<BYTE> bytes = test::ReadFileBytes(grey);
    // Byte 30 is the low byte of the compression field, 16 bytes into the info header that follows
    // the 14-byte file header. The value 1 means run-length coding, which gets a result code of
    // its own.
    bytes[30] = 1;
    const std::string compressed = Path("rle.bmp");
    test::WriteFileBytes(compressed, bytes);
    EXPECT_EQ(GetImageFilePageCount(compressed.c_str(), &nCount), IMAGE_FILE_COMPRESSED_BMP);

    EXPECT_EQ(GetImageFilePageCount(Path("missing.tif").c_str(), &nCount), -1);
}

TEST_F(TiffFiles, AppendingKeepsEveryEarlierPageByteForByte)
{
    const std::string path = Path("book.tif");
    WriteTiff(path, {{{.compression = COMPRESSION_CCITTFAX4}, kTiffPage}, {{}, Inverted(kTiffPage)}});
    const std::vector<BYTE> before = test::ReadFileBytes(path);

    // The three pages all differ, so a page that was lost, repeated or put in the wrong place
    // shows in the comparison below.
    ImagePtr page = test::ImageFromText(IMAGE_BILEVEL, UpsideDown(kTiffPage));
    ASSERT_EQ(AppendTIFFPage(path.c_str(), page.get(), TIFF_COMPRESSION_G4), 0);
    const std::vector<BYTE> after = test::ReadFileBytes(path);
    ASSERT_GT(after.size(), before.size());
    // Only the last directory's link changes among the earlier bytes.
    size_t nChanged = 0;
    for (size_t i = 0; i < before.size(); ++i)
        nChanged += before[i] != after[i];
    // In a classic TIFF the link to the next directory is a 4-byte offset. Appending turns the
    // last page's zero link into the position of the new directory, and any further change would
    // mean that earlier pages had been rewritten.
    EXPECT_LE(nChanged, 4u);

    ShellPtr shell(LoadImageFile(path.c_str(), nullptr));
    ASSERT_TRUE(shell);
    ASSERT_EQ(GetShellCount(shell.get()), 3);
    EXPECT_EQ(test::TextOf(GetShellImage(shell.get(), 0)), kTiffPage);
    EXPECT_EQ(test::TextOf(GetShellImage(shell.get(), 1)), Inverted(kTiffPage));
    EXPECT_EQ(test::TextOf(GetShellImage(shell.get(), 2)), UpsideDown(kTiffPage));

    // A file that is not a TIFF is left as it was.
    const std::string text = Path("notes.tif");
    test::WriteFileBytes(text, {'n', 'o', 't', 'e', 's'});
    EXPECT_EQ(AppendTIFFPage(text.c_str(), page.get(), TIFF_COMPRESSION_G4), -4);
    EXPECT_EQ(test::ReadFileBytes(text).size(), 5u);
    ImagePtr rgb = test::MakeImage(IMAGE_RGB, 4, 4);
    EXPECT_EQ(AppendTIFFPage(path.c_str(), rgb.get(), TIFF_COMPRESSION_G4), -4);
    // The refused page must leave no trace, not even a changed link or a few added bytes.
    EXPECT_EQ(test::ReadFileBytes(path), after);
    // Only book.tif and notes.tif may be there; a working file left behind by an append would
    // raise the count.
    EXPECT_EQ(QDir(QString::fromStdString(Path(""))).entryList(QDir::Files).size(), 2);
}

} // namespace
} // namespace tv
