#include "Recognition/ocr/BlobLineFinder.h"

#include "OcrTestImages.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// A solid blob of that box.
CBlob SolidFinderBlob(int x, int y, int nWidth, int nHeight)
{
    CBlob blob;
    blob.x = x;
    blob.y = y;
    blob.width = nWidth;
    blob.height = nHeight;
    auto pBitmap = std::make_shared<CImage>(nWidth, nHeight);
    pBitmap->Fill(0);
    blob.SetBitmap(pBitmap);
    blob.SetInkCount(nWidth * nHeight);
    return blob;
}

std::vector<int> FinderBlobTops(const std::vector<CBlob>& blobs)
{
    std::vector<int> tops;
    for (const CBlob& blob : blobs)
        tops.push_back(blob.y);
    return tops;
}

TEST(BlobLineFinder, DropsTinyBlobs)
{
    auto pImage = test::BlankOcrImage(60, 20);
    test::DrawOcrInk(*pImage, 2, 2, 3, 3);  // area 9 stays
    test::DrawOcrInk(*pImage, 10, 2, 2, 4); // area 8 goes
    test::DrawOcrInk(*pImage, 20, 2, 1, 1);
    CBlobLineFinder finder;
    finder.SetImage(std::move(pImage));
    finder.FindLines();
    ASSERT_EQ(finder.GetLines().size(), 1U);
    const std::vector<CBlob>& line = finder.GetLines()[0]->GetBlobs();
    ASSERT_EQ(line.size(), 1U);
    EXPECT_EQ(line[0].x, 2);
    EXPECT_EQ(finder.GetLines()[0]->GetFinder(), &finder);
}

TEST(BlobLineFinder, KeepsTheBlobsInsideTheRegions)
{
    struct Case {
        const char* name;
        std::vector<CRect> regions;
        POINT origin;
        std::vector<int> keptTops;
    };
    // Blobs of height 5 with their tops at these rows of the text image.
    const std::vector<int> tops = {0, 12, 30, 44, 70};
    const Case cases[] = {
        {"no regions", {}, {0, 0}, {0, 12, 30, 44, 70}},
        // The first blob is removed and the one behind it still tested.
        {"one region", {CRect(0, 10, 100, 40)}, {0, 0}, {12, 30}},
        {"two regions", {CRect(0, 10, 100, 20), CRect(0, 40, 100, 75)}, {0, 0}, {12, 44, 70}},
        // The text image starts at page row 500: the regions move with it.
        {"shifted", {CRect(0, 510, 100, 540)}, {0, 500}, {12, 30}},
        {"regions used up", {CRect(0, 0, 100, 20)}, {0, 0}, {0, 12}},
    };
    for (const Case& c : cases) {
        std::vector<CBlob> blobs;
        for (int y : tops)
            blobs.push_back(SolidFinderBlob(5, y, 5, 5));
        std::swap(blobs[0], blobs[3]); // filtering sorts by top
        CBlobLineFinder finder;
        finder.SetRegions(c.regions, c.origin);
        finder.SetBlobs(blobs);
        finder.RemoveBlobsOutsideRegions();
        EXPECT_EQ(FinderBlobTops(finder.GetBlobs()), c.keptTops) << c.name;
    }
}

// The text image begins at page row 300 (the page's first region is empty):
// the words inside the second region stay.
TEST(BlobLineFinder, FindsTextOfARegionBelowThePageTop)
{
    auto pImage = test::BlankOcrImage(80, 40);
    test::DrawOcrInk(*pImage, 5, 10, 6, 10);
    test::DrawOcrInk(*pImage, 15, 10, 6, 10);
    CBlobLineFinder finder;
    finder.SetRegions({CRect(0, 0, 800, 0), CRect(0, 300, 800, 340)}, {0, 300});
    finder.SetImage(std::move(pImage));
    finder.FindLines();
    ASSERT_EQ(finder.GetLines().size(), 1U);
    EXPECT_EQ(finder.GetLines()[0]->GetBlobs().size(), 2U);
}

TEST(BlobLineFinder, TellsDots)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int imageHeight;
        bool dot;
    };
    const Case cases[] = {
        {"square", {"####", "####", "####", "####"}, 20, true},
        {"round", {".###.", "#####", "#####", "#####", ".###."}, 20, true},
        {"too high", {"###", "###", "###", "###", "###"}, 20, false},
        {"hollow", {"######", "#....#", "#....#", "#....#", "#....#", "######"}, 20, false},
        {"no room below", {"####", "####", "####", "####"}, 5, false},
    };
    for (const Case& c : cases) {
        auto pGlyph = test::OcrImageFromText(c.rows);
        CBlob blob = ExtractBlobs(*pGlyph).at(0);
        blob.y = 0;
        CBlobLineFinder finder;
        finder.SetImage(test::BlankOcrImage(10, c.imageHeight));
        EXPECT_EQ(finder.IsDot(blob), c.dot) << c.name;
        EXPECT_EQ(blob.dotFlag, c.dot ? 1 : 0) << c.name;
    }
}

TEST(BlobLineFinder, JoinsTheDotOfAnI)
{
    auto pImage = test::BlankOcrImage(40, 40);
    test::DrawOcrInk(*pImage, 10, 5, 3, 3);   // dot
    test::DrawOcrInk(*pImage, 10, 10, 3, 12); // stem
    test::DrawOcrInk(*pImage, 20, 10, 3, 12); // a dotless stem beside it
    CBlobLineFinder finder;
    finder.SetImage(std::move(pImage));
    finder.FindLines();
    ASSERT_EQ(finder.GetLines().size(), 1U);
    const std::vector<CBlob>& line = finder.GetLines()[0]->GetBlobs();
    ASSERT_EQ(line.size(), 2U);
    EXPECT_EQ(line[0].y, 5);
    EXPECT_EQ(line[0].height, 17);
    EXPECT_EQ(line[0].GetInkCount(), 9 + 36);
    EXPECT_EQ(line[1].y, 10);
}

TEST(BlobLineFinder, JoinsADiaeresisAndMarksItsLetter)
{
    auto pImage = test::BlankOcrImage(40, 50);
    test::DrawOcrInk(*pImage, 10, 10, 4, 4); // left dot
    test::DrawOcrInk(*pImage, 18, 10, 4, 4); // right dot
    test::DrawOcrInk(*pImage, 9, 17, 14, 20); // letter
    CBlobLineFinder finder;
    finder.SetBlobs(ExtractBlobs(*pImage));
    finder.SetImage(std::move(pImage));
    finder.JoinDots();
    const std::vector<CBlob>& blobs = finder.GetBlobs();
    ASSERT_EQ(blobs.size(), 2U);
    const CBlob& dots = blobs[0];
    const CBlob& letter = blobs[1];
    EXPECT_EQ(dots.x, 10);
    EXPECT_EQ(dots.width, 12);
    EXPECT_EQ(dots.height, 4);
    EXPECT_EQ(dots.umlautOffset, 0);
    EXPECT_EQ(dots.GetInkCount(), 32);
    EXPECT_EQ(letter.x, 9);
    EXPECT_EQ(letter.umlautOffset, 7);
}

TEST(BlobLineFinder, FewBlobsOnTopLeanOnTheMeanHeight)
{
    // With fewer than 8 blobs near the top, the line's base comes from the
    // mean of the page's blob height (30) and the line's own (9): a blob
    // whose middle lies at row 17 then starts the line.
    struct Case {
        int blobsOnTop;
        int firstX;
    };
    for (const Case c : {Case{3, 0}, Case{8, 10}}) {
        std::vector<CBlob> blobs;
        for (int i = 0; i < c.blobsOnTop; ++i)
            blobs.push_back(SolidFinderBlob(10 + 10 * i, 0, 6, 10));
        blobs.push_back(SolidFinderBlob(0, 12, 6, 10));
        CBlobLineFinder finder;
        finder.SetBlobs(blobs);
        std::unique_ptr<CBlobLine> pLine = finder.NextLine(30);
        ASSERT_TRUE(pLine);
        EXPECT_EQ(pLine->GetBlobs().front().x, c.firstX) << c.blobsOnTop;
        EXPECT_EQ(pLine->GetBlobs().back().x, 10 * c.blobsOnTop);
    }
}

TEST(BlobLineFinder, ChainsLinesTopToBottom)
{
    auto pImage = test::BlankOcrImage(120, 80);
    // Second line first in x, so that order comes from the rows.
    for (int x : {50, 10, 30})
        test::DrawOcrInk(*pImage, x, 10, 8, 12);
    for (int x : {5, 25})
        test::DrawOcrInk(*pImage, x, 50, 8, 12);
    CBlobLineFinder finder;
    finder.SetImage(std::move(pImage));
    finder.FindLines();
    ASSERT_EQ(finder.GetLines().size(), 2U);
    std::vector<int> xs;
    for (const CBlob& blob : finder.GetLines()[0]->GetBlobs())
        xs.push_back(blob.x);
    EXPECT_EQ(xs, (std::vector<int>{10, 30, 50}));
    EXPECT_EQ(finder.GetLines()[1]->GetBlobs().size(), 2U);
    EXPECT_TRUE(finder.GetBlobs().empty());
    EXPECT_EQ(finder.NextLine(12), nullptr);
}

TEST(BlobLineFinder, ImageWithoutInkHasNoLines)
{
    CBlobLineFinder finder;
    finder.SetImage(test::BlankOcrImage(30, 30));
    finder.FindLines();
    EXPECT_TRUE(finder.GetLines().empty());
}

} // namespace
} // namespace tv
