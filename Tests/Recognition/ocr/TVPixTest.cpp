/*
 * Checks the image holder TVPix and the free functions CopyPixClipped and PastePix against small
 * images whose pixels are known exactly. Bilevel images are built in memory, sent through a file,
 * a move, a clip or a paste, and then read back through Leptonica. Files live in a temporary
 * directory made by each test that needs one. Failure shows as an empty holder, so HasImage() is
 * asserted before Leptonica is asked about a result.
 */
#include "Recognition/ocr/TVPix.h"

#include "Recognition/ImageToolkit/DibImage.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "../ImageToolkit/ToolkitTestImages.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <fstream>
#include <string>
#include <vector>

namespace tv {
namespace {

// A 1-bit image, white but for the black pixels listed.
TVPix MakeBilevelPix(int nWidth, int nHeight, std::initializer_list<std::pair<int, int>> black = {})
{
    // The holder takes over the new image. pixCreate clears it, and 0 is white at 1 bit per pixel,
    // so only the listed points need setting.
    TVPix pix(pixCreate(nWidth, nHeight, 1));
    for (const auto& [x, y] : black)
        pixSetPixel(pix.GetPix(), x, y, 1);
    return pix;
}

l_uint32 PixelAt(const TVPix& pix, int x, int y)
{
    // Leptonica reports 0 for a point outside the image, so a 0 here means white or out of range.
    // Size has to be checked separately.
    l_uint32 value = 0;
    pixGetPixel(pix.GetPix(), x, y, &value);
    return value;
}

int BlackCount(const TVPix& pix)
{
    l_int32 nCount = 0;
    // Works on 1-bit images only; on others Leptonica reports an error and the count stays 0.
    pixCountPixels(pix.GetPix(), &nCount, nullptr);
    return nCount;
}

TEST(TVPix, LoadsATiffPageByIndexOrTheFirstImageAndStaysEmptyOnFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const test::ImagePtr narrow = test::MakeImage(IMAGE_BILEVEL, 16, 10);
    const test::ImagePtr wide = test::MakeImage(IMAGE_BILEVEL, 40, 12);
    const DibImage* pages[] = {narrow.get(), wide.get()};
    const std::string path = dir.filePath("two.tif").toStdString();
    ASSERT_EQ(SaveImages(path.c_str(), pages, 2, 40), 0);

    // One holder serves all the loads below, so each load must also replace or drop what the one
    // before left in it.
    TVPix pix;
    pix.LoadTiff(path.c_str(), 1);
    ASSERT_TRUE(pix.HasImage());
    EXPECT_EQ(pixGetWidth(pix.GetPix()), 40);
    EXPECT_EQ(pixGetHeight(pix.GetPix()), 12);
    EXPECT_EQ(pixGetDepth(pix.GetPix()), 1);
    pix.LoadTiff(path.c_str());
    ASSERT_TRUE(pix.HasImage());
    EXPECT_EQ(pixGetWidth(pix.GetPix()), 16);

    // The file has pages 0 and 1, so 2 is the first index past the end and 7 lies well beyond it.
    for (const int nPage : {2, 7}) {
        pix.LoadTiff(path.c_str(), nPage);
        EXPECT_FALSE(pix.HasImage()) << nPage;
    }
    // Fills the holder again first. Otherwise it would already be empty and the missing file would
    // prove nothing.
    pix.LoadTiff(path.c_str(), 0);
    pix.LoadTiff(dir.filePath("missing.tif").toUtf8().constData(), 0);
    EXPECT_FALSE(pix.HasImage());
    const std::string garbage = dir.filePath("garbage.tif").toStdString();
    {
        // The stream closes at the end of this block, so the bytes are on disk before LoadTiff
        // opens the file.
        std::ofstream out(garbage, std::ios::binary);
        out << "not an image";
    }
    pix.LoadTiff(garbage.c_str());
    EXPECT_FALSE(pix.HasImage());
}

TEST(TVPix, KeepsTheInkOfALeptonicaTiffAndReadsBuiltInResources)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // (29, 19) is the last pixel of a 30 x 20 image, so a row or column lost on the way would
    // show.
    const TVPix written = MakeBilevelPix(30, 20, {{3, 4}, {29, 19}});
    const std::string path = dir.filePath("ink.tif").toStdString();
    ASSERT_EQ(pixWrite(path.c_str(), written.GetPix(), IFF_TIFF_G4), 0);

    TVPix read;
    read.LoadTiff(path.c_str(), 0);
    ASSERT_TRUE(read.HasImage());
    EXPECT_EQ(PixelAt(read, 3, 4), 1u);
    EXPECT_EQ(PixelAt(read, 29, 19), 1u);
    // Rules out an image read back with its colours reversed, which would count 598 of the 600
    // pixels.
    EXPECT_EQ(BlackCount(read), 2);

    // An icon of the program's resources, any format.
    read.LoadTiff(":/icons/PBComBtD.png");
    ASSERT_TRUE(read.HasImage());
    EXPECT_EQ(pixGetWidth(read.GetPix()), 16);
    read.LoadTiff(":/icons/no-such-icon.png");
    EXPECT_FALSE(read.HasImage());
}

TEST(TVPix, MovesSwapsAndMakesImagesAfterAModel)
{
    TVPix a = MakeBilevelPix(8, 6);
    // The two resolutions differ so that exchanged axes would be noticed further down.
    pixSetResolution(a.GetPix(), 300, 200);
    // The raw address tells a handover from a copy: after each move or swap the same Pix must turn
    // up in the other holder.
    Pix* pA = a.GetPix();
    TVPix b(std::move(a));
    EXPECT_FALSE(a.HasImage());
    EXPECT_EQ(b.GetPix(), pA);

    TVPix c = MakeBilevelPix(3, 3);
    Pix* pC = c.GetPix();
    b.Swap(c);
    EXPECT_EQ(b.GetPix(), pC);
    EXPECT_EQ(c.GetPix(), pA);
    b = std::move(c);
    EXPECT_EQ(b.GetPix(), pA);

    // The model gives depth and resolution but not size: b is 8 x 6, the new image 12 x 5. An
    // empty model gives an empty result.
    const TVPix made(12, 5, b);
    ASSERT_TRUE(made.HasImage());
    EXPECT_EQ(pixGetWidth(made.GetPix()), 12);
    EXPECT_EQ(pixGetHeight(made.GetPix()), 5);
    EXPECT_EQ(pixGetDepth(made.GetPix()), 1);
    EXPECT_EQ(pixGetXRes(made.GetPix()), 300);
    EXPECT_EQ(pixGetYRes(made.GetPix()), 200);
    EXPECT_FALSE(TVPix(4, 4, TVPix()).HasImage());

    // A TBox is left, top, width and height, so this clip covers columns 2 to 5 and rows 1 to 3.
    const TVPix clip(b, TBox{2, 1, 4, 3});
    ASSERT_TRUE(clip.HasImage());
    EXPECT_EQ(pixGetWidth(clip.GetPix()), 4);
    EXPECT_EQ(pixGetHeight(clip.GetPix()), 3);
}

TEST(TVPix, CopyPixClippedPadsAboveAndLeftAndCutsBelowAndRight)
{
    // A 20 x 10 page with ink at its four corners.
    const TVPix page = MakeBilevelPix(20, 10, {{0, 0}, {19, 0}, {0, 9}, {19, 9}});
    // Ink is given in the copy's own coordinates, which is the page point less the box's corner.
    struct Case {
        const char* name;
        TBox box;
        int nWidth;   // 0: empty
        int nHeight;
        std::vector<std::pair<int, int>> ink;
    };
    // With the box at (-2, -3) the page's (0, 0) lands at (2, 3) and the size stays 6 x 6. The box
    // at (15, 6) would end at (25, 16), but the page ends at (20, 10), so 5 x 4 remains and (19,
    // 9) becomes (4, 3). The box from row -8 with height 8 stops just before row 0 and so misses
    // the page.
    const Case cases[] = {
        {"inside", {0, 0, 5, 5}, 5, 5, {{0, 0}}},
        {"above the page: white rows on top", {-2, -3, 6, 6}, 6, 6, {{2, 3}}},
        {"below and right: cut at the page", {15, 6, 10, 10}, 5, 4, {{4, 3}}},
        {"wholly above", {0, -8, 5, 8}, 0, 0, {}},
        {"wholly left", {-5, 0, 5, 5}, 0, 0, {}},
        {"off to the right", {25, 0, 5, 5}, 0, 0, {}},
        {"no width", {2, 2, 0, 5}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TVPix copy = CopyPixClipped(page, c.box);
        if (c.nWidth == 0) {
            EXPECT_FALSE(copy.HasImage());
            continue;
        }
        ASSERT_TRUE(copy.HasImage());
        EXPECT_EQ(pixGetWidth(copy.GetPix()), c.nWidth);
        EXPECT_EQ(pixGetHeight(copy.GetPix()), c.nHeight);
        // The total and the points below together prove that the padding is white and that no
        // other ink came along.
        EXPECT_EQ(BlackCount(copy), static_cast<int>(c.ink.size()));
        for (const auto& [x, y] : c.ink)
            EXPECT_EQ(PixelAt(copy, x, y), 1u) << x << "," << y;
    }
    EXPECT_FALSE(CopyPixClipped(TVPix(), TBox{0, 0, 5, 5}).HasImage());
}

TEST(TVPix, PastePixCopiesBilevelPixelsAndBlendsGrey)
{
    TVPix target = MakeBilevelPix(6, 6);
    const TVPix ink = MakeBilevelPix(3, 3, {{0, 0}, {2, 2}});
    PastePix(target.GetPix(), ink.GetPix(), 4, 4);
    // (0, 0) lands at (4, 4); (2, 2) would land outside.
    EXPECT_EQ(PixelAt(target, 4, 4), 1u);
    EXPECT_EQ(BlackCount(target), 1);

    // At 8 bits 255 is white. The 2 x 2 patch of 40 covers columns 1 and 2 and rows 2 and 3, so
    // (0, 2) and (3, 3) lie just outside it and must keep 255.
    TVPix grey(pixCreate(6, 6, 8));
    pixSetAllArbitrary(grey.GetPix(), 255);
    TVPix dark(pixCreate(2, 2, 8));
    pixSetAllArbitrary(dark.GetPix(), 40);
    PastePix(grey.GetPix(), dark.GetPix(), 1, 2);
    EXPECT_EQ(PixelAt(grey, 1, 2), 40u);
    EXPECT_EQ(PixelAt(grey, 2, 3), 40u);
    EXPECT_EQ(PixelAt(grey, 0, 2), 255u);
    EXPECT_EQ(PixelAt(grey, 3, 3), 255u);
}

} // namespace
} // namespace tv
