/*
 * Draws small bilevel images, runs ExtractBlobs over them and compares the boxes, ink counts and
 * bitmap pixels of the blobs that come back. Extraction empties the image it is given, so each
 * case needs a fresh one. Later tests work on CBlob itself: Join merges two blobs that overlap,
 * and copies of a blob share one bitmap until one of them is changed.
 */
#include "Recognition/ocr/Blob.h"

#include "OcrTestImages.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(ExtractBlobs, DropsBlobsPastTheSizeLimits)
{
    struct Case {
        int width;
        int height;
        bool kept;
    };
    // Each limit is passed alone: 351 x 10 is too wide only, 10 x 251 too high only, while 350 x
    // 250 sits exactly on both.
    for (const Case c : {Case{350, 250, true}, Case{351, 10, false}, Case{10, 251, false}, Case{1, 1, true}}) {
        auto pImage = test::BlankOcrImage(360, 260);
        test::DrawOcrInk(*pImage, 2, 3, c.width, c.height);
        const std::vector<CBlob> blobs = ExtractBlobs(*pImage);
        ASSERT_EQ(blobs.size(), c.kept ? 1U : 0U) << c.width << " x " << c.height;
        if (c.kept) {
            EXPECT_EQ(blobs[0].x, 2);
            EXPECT_EQ(blobs[0].y, 3);
            EXPECT_EQ(blobs[0].width, c.width);
            EXPECT_EQ(blobs[0].height, c.height);
            EXPECT_EQ(blobs[0].GetInkCount(), c.width * c.height);
        }
        // Dropped or not, the ink has been collected.
        EXPECT_EQ(ExtractBlobs(*pImage).size(), 0U);
    }
}

TEST(ExtractBlobs, CollectsEightConnectedInkWithItsOwnBitmap)
{
    // The corner-touching stroke reaches the last column and the last row.
    auto pImage = test::OcrImageFromText({
        "##.....",
        "..#..#.",
        "...#...",
        "....#..",
        ".....##",
        "......#",
    });
    const std::vector<CBlob> blobs = ExtractBlobs(*pImage);
    ASSERT_EQ(blobs.size(), 2U);
    const CBlob& stroke = blobs[0];
    EXPECT_EQ(stroke.x, 0);
    EXPECT_EQ(stroke.y, 0);
    EXPECT_EQ(stroke.width, 7);
    EXPECT_EQ(stroke.height, 6);
    EXPECT_EQ(stroke.GetInkCount(), 8);
    // Ink is a cleared bit of the blob's bitmap.
    const CImage& bitmap = *stroke.GetBitmap();
    EXPECT_EQ(bitmap.GetPixel(0, 0), 0);
    EXPECT_EQ(bitmap.GetPixel(6, 5), 0);
    // Pixel (5, 1) lies inside the stroke's box but belongs to the other blob, so it must read as
    // paper here.
    EXPECT_EQ(bitmap.GetPixel(5, 1), 1);
    EXPECT_EQ(bitmap.GetPixel(0, 5), 1);

    EXPECT_EQ(blobs[1].x, 5);
    EXPECT_EQ(blobs[1].y, 1);
    EXPECT_EQ(blobs[1].GetInkCount(), 1);
    EXPECT_EQ(blobs[1].dotFlag, -1);
    EXPECT_EQ(blobs[1].umlautOffset, -1);
}

TEST(ExtractBlobs, ImageWithoutInkHasNoBlobs)
{
    auto pImage = test::BlankOcrImage(20, 20);
    EXPECT_TRUE(ExtractBlobs(*pImage).empty());
}

// Q's box covers ink of P with Q's background: the ink must survive.
TEST(Blob, JoinKeepsTheInkOfBoth)
{
    auto pFirst = test::OcrImageFromText({
        ".##",
        "###",
        "##.",
    });
    CBlob p = ExtractBlobs(*pFirst).at(0);
    const CBlob pCopy = p;
    CBlob q;
    q.x = 1;
    q.y = 0;
    q.width = 3;
    q.height = 3;
    auto pBitmap = std::make_shared<CImage>(3, 3);
    pBitmap->Fill(1);
    // With q at x = 1, its pixel (2, 2) is column 3 of the joined bitmap, just outside p's three
    // columns.
    pBitmap->SetPixel(2, 2, 0);
    q.SetBitmap(pBitmap);
    // The count must follow SetBitmap, which resets it to -1.
    q.SetInkCount(1);

    p.Join(q);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    // p covers columns 0 to 2 and q columns 1 to 3, so the union is 4 wide; the inks do not
    // overlap and add up to 7 + 1 = 8.
    EXPECT_EQ(p.width, 4);
    EXPECT_EQ(p.height, 3);
    EXPECT_EQ(p.GetInkCount(), 8);
    const CImage& joined = *p.GetBitmap();
    for (const auto& [x, y] : {std::pair{1, 0}, {2, 0}, {1, 1}, {2, 1}, {1, 2}, {0, 1}, {3, 2}})
        EXPECT_EQ(joined.GetPixel(x, y), 0) << x << ", " << y;
    for (const auto& [x, y] : {std::pair{0, 0}, {3, 0}, {3, 1}, {2, 2}})
        EXPECT_EQ(joined.GetPixel(x, y), 1) << x << ", " << y;

    // A copy made before keeps the bitmap it shared.
    EXPECT_EQ(pCopy.width, 3);
    EXPECT_EQ(pCopy.GetBitmap()->GetWidth(), 3);
    EXPECT_EQ(pCopy.GetBitmap()->GetPixel(1, 0), 0);
    EXPECT_EQ(pCopy.GetInkCount(), 7);
}

TEST(Blob, NewBitmapMakesTheInkCountUnknown)
{
    CBlob blob;
    blob.SetInkCount(12);
    blob.SetBitmap(std::make_shared<CImage>(2, 2));
    EXPECT_EQ(blob.GetInkCount(), -1);
}

} // namespace
} // namespace tv
