/*
 * Builds small bitmaps byte by byte and checks what the BMP readers, the BMP writer and the
 * packed-bitmap converters make of them. File tests turn an image into bytes with BmpBytes, put
 * them in a temporary folder through the fixture and read them back; memory tests lay the same
 * header, table and rows into a global block with PackedBlock. Most results are compared as text
 * with the shared page kPage, so a change to that page also changes the sizes and offsets written
 * out as numbers in the tests.
 */
#include "Recognition/ImageToolkit/BmpFile.h"
#include "Recognition/ImageToolkit/Image.h"
#include "Recognition/ImageToolkit/ImageConversions.h"

#include "ToolkitTestImages.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

namespace tv {
namespace {

using test::ImagePtr;
using test::ShellPtr;

// Writes the low nBytes of value, lowest byte first, over bytes that must already exist, as the
// vector is not grown. 100000 in 4 bytes becomes A0 86 01 00.
void PutLittle(std::vector<BYTE>& bytes, size_t offset, DWORD value, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        bytes[offset + i] = static_cast<BYTE>(value >> (8 * i));
}

// A BMP file as another program writes it: the colour table as given, the
// image's rows bottom row first.
std::vector<BYTE> BmpBytes(const DibImage* pImage, const std::vector<RGBQUAD>& table)
{
    const BITMAPINFOHEADER& header = pImage->pInfo->bmiHeader;
    const size_t nPixels = size_t(pImage->nStride) * size_t(header.biHeight);
    // The file header takes 14 bytes and the info header 40, then 4 for each colour. With two
    // colours the pixels start at 62, and kPage's three rows of 4 bytes bring the file to 74.
    const size_t nOff = 54 + 4 * table.size();
    std::vector<BYTE> bytes(nOff + nPixels, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLittle(bytes, 2, DWORD(bytes.size()), 4);
    PutLittle(bytes, 10, DWORD(nOff), 4);
    // A copy, so that the colour count goes into the file and the source image keeps its own
    // header.
    BITMAPINFOHEADER fileHeader = header;
    fileHeader.biClrUsed = DWORD(table.size());
    std::memcpy(&bytes[14], &fileHeader, 40);
    if (!table.empty())
        std::memcpy(&bytes[54], table.data(), 4 * table.size());
    // The rows are copied as one run, padding included, because the image already holds them in
    // the file's order, bottom row first.
    std::memcpy(&bytes[nOff], pImage->pBits, nPixels);
    return bytes;
}

// A 256-entry table where index i shows grey i, or 255 - i when reversed, so that index 40 then
// stands for grey 215.
std::vector<RGBQUAD> GreyRamp(bool bReversed)
{
    std::vector<RGBQUAD> table(256);
    for (int i = 0; i < 256; ++i) {
        const BYTE v = static_cast<BYTE>(bReversed ? 255 - i : i);
        table[i] = {v, v, v, 0};
    }
    return table;
}

// Ten pixels do not fill whole bytes, so each row ends in padding. The rows differ and are not
// symmetric, so a picture flipped either way would not compare equal.
const std::vector<std::string> kPage = {
    "#..#......",
    ".##...###.",
    "..........",
};

// Each test gets its own fixture object and with it a fresh folder, which is removed with its
// files when the test ends.
class BmpFiles : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return m_dir.filePath(name).toStdString(); }
    std::string Written(const char* name, const std::vector<BYTE>& bytes) const
    {
        test::WriteFileBytes(Path(name), bytes);
        return Path(name);
    }

    QTemporaryDir m_dir;
};

TEST_F(BmpFiles, BilevelPagesReadWithTheDarkerColourSetWhateverTheTableOrder)
{
    ImagePtr page = test::ImageFromText(IMAGE_BILEVEL, kPage);
    // Black as colour 1: the file's set bits are the ink.
    const std::string usual = Written("usual.bmp", BmpBytes(page.get(), {{255, 255, 255, 0}, {0, 0, 0, 0}}));
    // Black as colour 0: the file's clear bits are the ink.
    Invert(page.get());
    const std::string reversed = Written("reversed.bmp", BmpBytes(page.get(), {{0, 0, 0, 0}, {255, 255, 255, 0}}));

    for (const std::string& path : {usual, reversed}) {
        WORD status = 0;
        ImagePtr read(ReadBMPImage(path.c_str(), &status, false));
        ASSERT_TRUE(read) << path;
        EXPECT_EQ(status, BMP_STATUS_READ);
        EXPECT_EQ(GetImageKind(read.get()), IMAGE_BILEVEL);
        EXPECT_EQ(test::TextOf(read.get()), kPage) << path;
    }
}

TEST_F(BmpFiles, GreyPagesReadTheirIndicesTurnedWhenTheRampIsReversed)
{
    ImagePtr page = test::ImageFromText(IMAGE_GREY, kPage);
    // A grey that is neither end of the range, set in the row without ink, so that a turned index
    // can be told from an unturned one.
    GetImageRow(page.get(), 2)[0] = 40;
    const std::string ramp = Written("ramp.bmp", BmpBytes(page.get(), GreyRamp(false)));
    ImagePtr read(ReadBMPImage(ramp.c_str(), nullptr, false));
    ASSERT_TRUE(read);
    EXPECT_EQ(GetImageKind(read.get()), IMAGE_GREY);
    EXPECT_EQ(GetImageRow(read.get(), 2)[0], 40);
    EXPECT_EQ(GetImageRow(read.get(), 0)[0], 0);

    // The same pixel bytes under the reversed table: index 40 now means grey 215 and index 0 means
    // 255, and the reader has to return those greys as the indices.
    const std::string reversed = Written("reversed.bmp", BmpBytes(page.get(), GreyRamp(true)));
    read.reset(ReadBMPImage(reversed.c_str(), nullptr, false));
    ASSERT_TRUE(read);
    EXPECT_EQ(GetImageRow(read.get(), 2)[0], 215);
    EXPECT_EQ(GetImageRow(read.get(), 0)[0], 255);

    // At one bit the dark pixels of the ramp file are the ink.
    ImagePtr bilevel(ReadBMPImage(ramp.c_str(), nullptr, true));
    ASSERT_TRUE(bilevel);
    EXPECT_EQ(GetImageKind(bilevel.get()), IMAGE_BILEVEL);
    std::vector<std::string> expected = kPage;
    // Grey 40 is dark enough to count as ink, so this pixel joins the page's own marks at one bit.
    expected[2][0] = '#';
    EXPECT_EQ(test::TextOf(bilevel.get()), expected);
}

TEST_F(BmpFiles, ColourPagesReadInTheirKindButNotAtOneBit)
{
    ImagePtr page = test::MakeImage(IMAGE_RGB, 5, 3, 0x7F);
    // One byte unlike the rest shows that the pixel data starts at the right place.
    page->pBits[0] = 1;
    // 11811 pixels a metre are about 300 an inch. The file reader is held to 302 for it below,
    // while a packed bitmap with the same field is held to 300.
    page->pInfo->bmiHeader.biXPelsPerMeter = 11811;
    const std::string path = Written("rgb.bmp", BmpBytes(page.get(), {}));
    ImagePtr read(ReadBMPImage(path.c_str(), nullptr, false));
    ASSERT_TRUE(read);
    EXPECT_EQ(GetImageKind(read.get()), IMAGE_RGB);
    EXPECT_EQ(read->pBits[0], 1);
    EXPECT_EQ(read->pBits[1], 0x7F);
    EXPECT_EQ(GetXResolution(read.get()), 302);
    EXPECT_EQ(ReadBMPImage(path.c_str(), nullptr, true), nullptr);

    // The same file through the shell loaders: the general one returns a shell of one page, and
    // the bilevel one returns null for colour, as the one-bit read above does.
    ShellPtr shell(LoadBMP(path.c_str(), nullptr));
    ASSERT_TRUE(shell);
    EXPECT_EQ(GetShellCount(shell.get()), 1);
    EXPECT_EQ(LoadBilevelBMP(path.c_str(), nullptr), nullptr);
}

TEST_F(BmpFiles, SavedFilesReadBackWithTheirPixelsAndHeader)
{
    ImagePtr page = test::ImageFromText(IMAGE_BILEVEL, kPage);
    SetXResolution(page.get(), 300);
    ShellPtr shell(NewShell());
    ASSERT_EQ(AddImage(shell.get(), page.get()), 0);
    // release() keeps the pointer's own deleter from running. Only the outer block is freed here,
    // as the shell is still saved from below.
    std::free(page.release());

    const std::string path = Path("saved.bmp");
    ASSERT_EQ(SaveShellBMP(path.c_str(), shell.get()), 0);
    const std::vector<BYTE> bytes = test::ReadFileBytes(path);
    // 62 bytes of headers and two colours, then three rows of ten bits, each padded to 4 bytes.
    // Byte 10 is the low byte of the pixel offset, hence 62 again.
    ASSERT_EQ(bytes.size(), 62u + 4 * 3);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(bytes[10], 62);

    ShellPtr read(LoadBMP(path.c_str(), nullptr));
    ASSERT_TRUE(read);
    const DibImage* pRead = GetShellImage(read.get(), 0);
    EXPECT_EQ(test::TextOf(pRead), kPage);
    EXPECT_EQ(GetXResolution(pRead), 300);

    // A shell without pages and a path whose folder does not exist give the same error code.
    ShellPtr empty(NewShell());
    EXPECT_EQ(SaveShellBMP(Path("empty.bmp").c_str(), empty.get()), -2);
    EXPECT_EQ(SaveShellBMP(Path("no/such/folder.bmp").c_str(), shell.get()), -2);
}

TEST_F(BmpFiles, DamagedAndLyingFilesFailCleanly)
{
    ImagePtr page = test::ImageFromText(IMAGE_BILEVEL, kPage);
    const std::vector<BYTE> good = BmpBytes(page.get(), {{255, 255, 255, 0}, {0, 0, 0, 0}});
    // Returns the good 74-byte file with one field overwritten. The offsets are 2 for the file
    // size, 10 for the pixel offset, 14 for the info header's size, 18 for width, 22 for height,
    // 28 for bit depth and 30 for compression. A height of 4, for example, asks for 16 pixel bytes
    // where the file has 12.
    const auto with = [&](size_t offset, DWORD value, int nBytes) {
        std::vector<BYTE> bytes = good;
        PutLittle(bytes, offset, value, nBytes);
        return bytes;
    };
    // The reason each refusal gives: the file cut short or its header
    // placing pixels past the end read alike.
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
        ImageFileFault fault;
    } cases[] = {
        {"empty", {}, faultNotImage},
        {"another magic", with(0, 'B' | ('A' << 8), 2), faultNotImage},
        {"truncated header", std::vector<BYTE>(good.begin(), good.begin() + 30), faultCut},
        {"file size beyond the file", with(2, 100000, 4), faultCut},
        {"pixels beyond the file", with(10, DWORD(good.size()), 4), faultCut},
        {"pixels inside the header", with(10, 20, 4), faultDamaged},
        {"info header beyond the pixels", with(14, 4000, 4), faultDamaged},
        // 800 MB the reader could hold, but the file has not got them.
        {"huge width", with(18, 0x7FFFFFFF, 4), faultCut},
        {"huge height", with(22, 0x40000000, 4), faultTooLarge},
        {"zero width", with(18, 0, 4), faultDamaged},
        {"negative height", with(22, DWORD(-3), 4), faultUnsupportedKind},
        {"short pixel data", with(22, 4, 4), faultCut},
        {"unsupported depth", with(28, 2, 2), faultUnsupportedKind},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Written("lying.bmp", c.bytes);
        // Set beforehand so that the check below shows the reader writing a status even when it
        // refuses the file.
        WORD status = 7;
        ImageFileFault fault = faultNone;
        EXPECT_EQ(ReadBMPImage(path.c_str(), &status, false, &fault), nullptr);
        EXPECT_EQ(status, BMP_STATUS_READ);
        EXPECT_EQ(fault, c.fault);
    }

    WORD status = 0;
    ImageFileFault fault = faultNone;
    // A compression field of 1 means run-length coding. This refusal has a status of its own,
    // unlike the cases above, which report the ordinary one.
    const std::string compressed = Written("rle.bmp", with(30, 1, 4));
    EXPECT_EQ(ReadBMPImage(compressed.c_str(), &status, false, &fault), nullptr);
    EXPECT_EQ(status, BMP_STATUS_COMPRESSED);
    EXPECT_EQ(fault, faultCompressedBmp);

    // A file that cannot be opened leaves the status as the caller set it, and only the fault
    // tells what happened.
    status = 7;
    EXPECT_EQ(ReadBMPImage(Path("missing.bmp").c_str(), &status, false, &fault), nullptr);
    EXPECT_EQ(status, 7);
    EXPECT_EQ(fault, faultUnopened);
    // A good file reads, its fault cleared.
    ImagePtr read(ReadBMPImage(Written("good.bmp", good).c_str(), nullptr, false, &fault));
    EXPECT_NE(read, nullptr);
    EXPECT_EQ(fault, faultNone);
}

TEST_F(BmpFiles, SizesBeyondEveryIntegerAreRefusedByEveryReader)
{
    // Width and height 0x7FFFFFFF, with a bit count of 65535 and of 32:
    // stride x height is beyond a signed 64-bit size either way.
    for (const char* name : {"bmp-huge-bitcount.bmp", "bmp-huge-32bit.bmp"}) {
        const std::string path = TV_TEST_DATA "/images/" + std::string(name);
        EXPECT_EQ(ReadBMPImage(path.c_str(), nullptr, false), nullptr) << name;
        std::vector<BYTE> bytes = test::ReadFileBytes(path);
        // Two headers and two colours, with no pixel bytes at all, so every reader has to refuse
        // on the header alone.
        ASSERT_EQ(bytes.size(), 62u);
        // The same header as a packed bitmap, with its two colours.
        bytes.erase(bytes.begin(), bytes.begin() + 14);
        // Points into the vector, so the bytes must not be resized while the header is in use.
        const auto* pHeader = reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data());
        HGLOBAL hBlock = GlobalAlloc(GMEM_ZEROINIT, bytes.size());
        std::memcpy(GlobalLock(hBlock), bytes.data(), bytes.size());
        GlobalUnlock(hBlock);
        EXPECT_EQ(NewImageFromPackedDIB(hBlock), nullptr) << name;
        GlobalFree(hBlock);
        DibImage* pSlot = nullptr;
        EXPECT_EQ(CreateImageFromDIB(0, 0, 0, pHeader, &pSlot), -1) << name;
        EXPECT_EQ(pSlot, nullptr);
        // 48 is the header and table together, which is the end of the vector: the size must be
        // refused before any pixel is read. At 32 bits a row is 8589934588 bytes, and that many
        // times 0x7FFFFFFF is about 1.8e19, past the signed limit of about 9.2e18.
        EXPECT_EQ(ImageFromDIBBits(pHeader, nullptr, bytes.data() + 48), nullptr) << name;
        EXPECT_EQ(CImage(pHeader).Detach(), nullptr) << name;
    }
}

// A packed bitmap: header, table and rows in one block.
HGLOBAL PackedBlock(const DibImage* pImage, const std::vector<RGBQUAD>& table, size_t nCut = 0)
{
    const BITMAPINFOHEADER& header = pImage->pInfo->bmiHeader;
    const size_t nPixels = size_t(pImage->nStride) * size_t(header.biHeight);
    // nCut takes bytes off the end of the rows while the header still claims them all. For kPage
    // the full block is 40 + 8 + 12 = 60 bytes, and a cut of 4 loses one row.
    const size_t nSize = 40 + 4 * table.size() + nPixels - nCut;
    HGLOBAL hBlock = GlobalAlloc(GMEM_ZEROINIT, nSize);
    auto* p = static_cast<BYTE*>(GlobalLock(hBlock));
    BITMAPINFOHEADER packed = header;
    packed.biClrUsed = DWORD(table.size());
    std::memcpy(p, &packed, 40);
    if (!table.empty())
        std::memcpy(p + 40, table.data(), 4 * table.size());
    std::memcpy(p + 40 + 4 * table.size(), pImage->pBits, nPixels - nCut);
    // The block belongs to the caller, who releases it with GlobalFree.
    return hBlock;
}

TEST(PackedBitmaps, MakeImagesOfTheirKindWithTheTrueResolution)
{
    ImagePtr page = test::ImageFromText(IMAGE_BILEVEL, kPage);
    // Turned bits and a black-first table cancel out, so the image read back must show kPage with
    // its ink set.
    Invert(page.get());
    page->pInfo->bmiHeader.biXPelsPerMeter = 11811;
    page->pInfo->bmiHeader.biYPelsPerMeter = 11811;
    HGLOBAL hBlock = PackedBlock(page.get(), {{0, 0, 0, 0}, {255, 255, 255, 0}});
    ImagePtr read(NewImageFromPackedDIB(hBlock));
    // Freed before the image is examined, so the image must hold its own copy of the pixels.
    GlobalFree(hBlock);
    ASSERT_TRUE(read);
    EXPECT_EQ(test::TextOf(read.get()), kPage);
    EXPECT_EQ(GetXResolution(read.get()), 300);
    EXPECT_EQ(GetYResolution(read.get()), 300);

    ImagePtr rgba = test::MakeImage(IMAGE_RGBA, 2, 2, 9);
    rgba->pBits[0] = 1;
    hBlock = PackedBlock(rgba.get(), {});
    read.reset(NewImageFromPackedDIB(hBlock));
    ASSERT_TRUE(read);
    EXPECT_EQ(GetImageKind(read.get()), IMAGE_RGBA);
    EXPECT_EQ(read->pBits[0], 1);
    EXPECT_EQ(read->pBits[1], 9);
    GlobalFree(hBlock);

    // A block shorter than its header claims is refused.
    hBlock = PackedBlock(page.get(), {{0, 0, 0, 0}, {255, 255, 255, 0}}, 4);
    EXPECT_EQ(NewImageFromPackedDIB(hBlock), nullptr);
    GlobalFree(hBlock);
}

TEST(PackedBitmaps, CreateImageFromDIBNormalisesBilevelPagesWithThePaperSet)
{
    ImagePtr page = test::ImageFromText(IMAGE_BILEVEL, kPage);
    HGLOBAL hBlock = PackedBlock(page.get(), {{255, 255, 255, 0}, {0, 0, 0, 0}});
    DibImage* pSlot = nullptr;
    ASSERT_EQ(CreateImageFromDIB(0, 0, 0, static_cast<const BITMAPINFOHEADER*>(GlobalLock(hBlock)), &pSlot), 0);
    GlobalFree(hBlock);
    ImagePtr made(pSlot);
    // The block had white as colour 0, so its set bits were ink. The image made from it has the
    // paper set instead, which is the page inverted.
    Invert(page.get());
    EXPECT_EQ(test::TextOf(made.get()), test::TextOf(page.get()));
    EXPECT_EQ(GetColorTable(made->pInfo)[0].rgbRed, 255);

    // Without a header the first two arguments give the size, height before width: 4 and 9 make an
    // image 9 wide and 4 high. Without a slot to fill the call fails.
    EXPECT_EQ(CreateImageFromDIB(4, 9, 0, nullptr, nullptr), -1);
    ASSERT_EQ(CreateImageFromDIB(4, 9, 0, nullptr, &pSlot), 0);
    made.reset(pSlot);
    EXPECT_EQ(GetImageWidth(made.get()), 9);
    EXPECT_EQ(GetImageHeight(made.get()), 4);
}

TEST(PackedBitmaps, ImageFromDIBBitsInvertsWhenColourZeroIsDarker)
{
    ImagePtr page = test::ImageFromText(IMAGE_BILEVEL, kPage);
    const RGBQUAD blackFirst[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    // With no table the bits are taken as they stand; with black as colour 0 they come back
    // inverted, and one more Invert restores the page.
    ImagePtr plain(ImageFromDIBBits(&page->pInfo->bmiHeader, nullptr, page->pBits));
    ImagePtr turned(ImageFromDIBBits(&page->pInfo->bmiHeader, blackFirst, page->pBits));
    ASSERT_TRUE(plain && turned);
    EXPECT_EQ(test::TextOf(plain.get()), kPage);
    Invert(turned.get());
    EXPECT_EQ(test::TextOf(turned.get()), kPage);

    // A changed copy of the header, so that only the depth differs from the call that worked.
    BITMAPINFOHEADER odd = page->pInfo->bmiHeader;
    odd.biBitCount = 2;
    EXPECT_EQ(ImageFromDIBBits(&odd, nullptr, page->pBits), nullptr);
}

} // namespace
} // namespace tv
