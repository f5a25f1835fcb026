/*
 * Drives RecognitionAPI with a scripted engine in place of Tesseract, so that its own geometry and
 * numbering can be checked exactly. A region is set first, which cuts an image from the page and
 * fixes its origin. The engine's answers are in image coordinates, and the wrapper shifts them by
 * that origin to the page. From there they become text lines, or words and symbols in a
 * COcrResultStore.
 */
#include "Recognition/ocr/TesseractAPI.h"

#include "Recognition/ocr/OcrResultStore.h"
#include "Recognition/ocr/TVPix.h"
#include "ScriptedTesseract.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <string>

namespace tv {
namespace {

using tesseract_ocr::RecognitionAPI;
using test::ScriptedTessEngine;
using test::ScriptedWordOf;

// A 1-bit page, all white or all ink.
TVPix TessTestPage(int nWidth, int nHeight, bool bInk)
{
    TVPix page(pixCreate(nWidth, nHeight, 1));
    if (bInk)
        pixSetAll(page.GetPix());
    return page;
}

int TessInkCount(const TVPix& pix)
{
    l_int32 nCount = 0;
    pixCountPixels(pix.GetPix(), &nCount, nullptr);
    return nCount;
}

// The wrapper over a scripted Tesseract the test keeps a hand on.
struct ScriptedApi {
    ScriptedApi()
    {
        // The wrapper owns the engine. The plain pointer is taken before the move, which leaves
        // pOwned null, and is good only while pApi lives.
        auto pOwned = std::make_unique<ScriptedTessEngine>();
        pEngine = pOwned.get();
        pApi = std::make_unique<RecognitionAPI>(std::move(pOwned));
    }
    ScriptedTessEngine* pEngine;
    std::unique_ptr<RecognitionAPI> pApi;
};

// Writes each result as text@line, joined by bars, so one string comparison covers text, order and
// line number: "ma@1|troppo@2".
std::string TessTexts(const COcrSymbolList& list)
{
    std::string texts;
    for (const COcrSymbolResult& result : list) {
        if (!texts.empty())
            texts += '|';
        texts += result.Recognized.GetString();
        texts += '@' + std::to_string(result.Line);
    }
    return texts;
}

TEST(TesseractAPITest, RegionImageIsWidenedFramedAndPaddedOnlyAboveAndLeft)
{
    // The page is all ink, so any white pixel in the cut image must come from the frame or the
    // padding.
    const TVPix page = TessTestPage(40, 30, true);
    struct Case {
        const char* name;
        CRect rect;
        int nMargin;
        bool bImage;
        int nWidth;
        int nHeight;
        int nInk;   // what the white frame leaves
        POINT origin;
    };
    // The image reaches 5 pixels beyond the rectangle plus margins, and those 5 pixels are white.
    // With margin 2, (15, 12)-(25, 18) grows to 14 x 10, which is the ink of 140, and the frame
    // makes it 24 x 20 from (8, 5). Near the bottom, rows 15 to 33 are cut at 30. The frame then
    // takes 5 rows at each end of the remaining 15, leaving 5 rows of 10 pixels, or 50.
    const Case cases[] = {
        {"inside", CRect(10, 10, 20, 20), 0, true, 20, 20, 100, {5, 5}},
        {"margins widen it", CRect(15, 12, 25, 18), 2, true, 24, 20, 140, {8, 5}},
        {"at the top-left corner: padded white", CRect(0, 0, 10, 10), 0, true, 20, 20, 100, {-5, -5}},
        {"reaching below the page: cut at its last row", CRect(10, 20, 20, 28), 0, true, 20, 15, 50, {5, 15}},
        {"off the page: nothing to read", CRect(100, 100, 110, 110), 0, false, 0, 0, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new wrapper for each case, so that nImagesSet starts from zero and no earlier image is
        // mistaken for this one.
        ScriptedApi api;
        api.pApi->SetMargins(c.nMargin, c.nMargin);
        EXPECT_EQ(api.pApi->SetRegionImage(page, c.rect), c.bImage);
        EXPECT_EQ(api.pApi->GetOrigin().x, c.origin.x);
        EXPECT_EQ(api.pApi->GetOrigin().y, c.origin.y);
        // The region stays the caller's rectangle, without margins or frame, even when no image
        // could be cut.
        EXPECT_EQ(api.pApi->GetRegion(), XYWHFromRect(c.rect));
        if (!c.bImage) {
            EXPECT_EQ(api.pEngine->nImagesSet, 0);
            continue;
        }
        const TVPix& image = api.pEngine->lastImage;
        ASSERT_TRUE(image.HasImage());
        EXPECT_EQ(pixGetWidth(image.GetPix()), c.nWidth);
        EXPECT_EQ(pixGetHeight(image.GetPix()), c.nHeight);
        EXPECT_EQ(TessInkCount(image), c.nInk);
    }
}

TEST(TesseractAPITest, FoundLinesAreSortedKeptInsideTheRegionAndJoinedByMiddleRows)
{
    const TVPix page = TessTestPage(400, 300, false);
    ScriptedApi api;
    // Region (50, 40)-(350, 240); the image starts at (40, 30).
    ASSERT_TRUE(api.pApi->SetRegionImage(page, CRect(50, 40, 350, 240)));
    // Boxes are in image coordinates, so (40, 30) is added to each. The second and third become
    // (60, 50)-(160, 70) and (190, 55)-(270, 85), and their union is the first expected line, 210
    // wide and 35 high. The fifth starts at page x 40, left of 50, and the last ends at 245, below
    // 240.
    api.pEngine->layout = {
        {TBox{20, 130, 100, 20}, {}},   // page y 160..180
        {TBox{20, 20, 100, 20}, {}},    // page y 50..70
        {TBox{150, 25, 80, 30}, {}},    // page y 55..85: the middle row 59 of 50..70 lies in it
        {TBox{20, 150, 40, 10}, {}},    // middle row 184 is not in 160..180; 170 not in 180..190
        {TBox{0, 0, 30, 10}, {}},       // starts left of the region
        {TBox{20, 205, 80, 10}, {}},    // ends below it
    };
    const std::vector<TBox> lines = api.pApi->FindTextLines();
    const std::vector<TBox> expected = {
        TBox{60, 50, 210, 35},
        TBox{60, 160, 100, 20},
        TBox{60, 180, 40, 10},
    };
    EXPECT_EQ(lines, expected);

    // An empty layout gives no lines, not the ones found before.
    api.pEngine->layout.clear();
    EXPECT_TRUE(api.pApi->FindTextLines().empty());
}

TEST(TesseractAPITest, WordsOfALineShareItsNumberAndALowerWordStartsTheNext)
{
    const TVPix page = TessTestPage(400, 300, false);
    ScriptedApi api;
    // Origin (10, 20); region (20, 30) 300 x 200.
    ASSERT_TRUE(api.pApi->SetRegionImage(page, CRect(20, 30, 320, 230)));
    api.pEngine->results = {{
        {TBox{}, {ScriptedWordOf("Allegro", {20, 20, 70, 20}), ScriptedWordOf("ma", {100, 28, 20, 12})}},
        // Tesseract's own lines do not count: "non" shares the middle rows.
        {TBox{}, {ScriptedWordOf("non", {130, 26, 30, 14})}},
        {TBox{}, {ScriptedWordOf("far", {0, 5, 30, 10})}},   // left of the region: skipped
        {TBox{}, {ScriptedWordOf("troppo", {20, 80, 60, 20}), {" ", {90, 80, 5, 20}, {{" ", {90, 80, 5, 20}}}}}},
    }};
    COcrResultStore store;
    ASSERT_TRUE(api.pApi->Recognize(store));
    EXPECT_EQ(TessTexts(store.GetWords()), "Allegro@1|ma@1|non@1|troppo@2");
    EXPECT_EQ(store.GetWords()[0].Rect, CRect(30, 40, 100, 60));
    EXPECT_EQ(store.GetWords()[0].Group, 1);
    // Set to 0 by the collection; a result fresh from its constructor carries -1.
    EXPECT_EQ(store.GetWords()[0].countBlack, 0);
    // The blank word keeps its symbol, on the line of the word before.
    EXPECT_EQ(TessTexts(store.GetSymbols()), "A@1|l@1|l@1|e@1|g@1|r@1|o@1|m@1|a@1|n@1|o@1|n@1|t@2|r@2|o@2|p@2|p@2|o@2| @2");
    // The scripted word shares its 70 pixels among 7 letters, so the first one is 10 wide.
    EXPECT_EQ(store.GetSymbols()[0].Rect, CRect(30, 40, 40, 60));
    EXPECT_EQ(store.GetSymbols()[0].Alternative, "");
    EXPECT_EQ(store.GetSymbols()[0].countBlack, 0);

    // A failed recognition must report false and leave the caller's store as it was.
    api.pEngine->bRecognizeFails = true;
    COcrResultStore none;
    EXPECT_FALSE(api.pApi->Recognize(none));
    EXPECT_TRUE(none.GetSymbols().IsEmpty());
}

TEST(TesseractAPITest, AnItalicWordCountsItsBytesAndMarksItsSymbols)
{
    const TVPix page = TessTestPage(200, 100, false);
    ScriptedApi api;
    ASSERT_TRUE(api.pApi->SetRegionImage(page, CRect(10, 10, 190, 90)));
    // The last argument is the italic answer: 1 for yes, 0 for no, and -1, which must count as not
    // italic.
    api.pEngine->results = {{{TBox{},
                              {ScriptedWordOf("Allegro", {10, 10, 70, 20}, 1), ScriptedWordOf("vivo", {90, 10, 40, 20}, 0),
                               ScriptedWordOf("assai", {140, 10, 40, 20}, -1)}}}};
    COcrResultStore store;
    ASSERT_TRUE(api.pApi->Recognize(store));
    ASSERT_EQ(store.GetWords().GetCount(), 3);
    // A word holds the length of its italic text, 7 for "Allegro", whereas a symbol holds just 1
    // or 0.
    EXPECT_EQ(store.GetWords()[0].iItalic, 7);
    EXPECT_EQ(store.GetWords()[1].iItalic, 0);
    EXPECT_EQ(store.GetWords()[2].iItalic, 0);
    for (int i = 0; i < store.GetSymbols().GetCount(); ++i)
        EXPECT_EQ(store.GetSymbols()[i].iItalic, i < 7 ? 1 : 0) << i;
}

TEST(TesseractAPITest, PlainCollectionNumbersLinesAndMakesNoWords)
{
    const TVPix page = TessTestPage(200, 100, false);
    ScriptedApi api;
    // Without SetMargins the image starts 10 pixels above and left of the region, here at (40,
    // 40). That is why the word at 500 ends up at 540.
    ASSERT_TRUE(api.pApi->SetRegionImage(page, CRect(50, 50, 60, 60)));
    // No region test: a word far off still counts.
    api.pEngine->results = {{
        {TBox{}, {ScriptedWordOf("1", {5, 5, 8, 12}), ScriptedWordOf("2", {500, 5, 8, 12}, 1)}},
        {TBox{}, {ScriptedWordOf("3", {5, 30, 8, 12})}},
    }};
    COcrResultStore store;
    // Recognition and collection are separate steps here, and the collecting call relies on the
    // recognition before it. Line numbers follow the engine's own lines, unlike in Recognize.
    ASSERT_TRUE(api.pApi->RecognizeImage());
    api.pApi->CollectWordsPlain(store);
    EXPECT_TRUE(store.GetWords().IsEmpty());
    EXPECT_EQ(TessTexts(store.GetSymbols()), "1@1|2@1|3@2");
    EXPECT_EQ(store.GetSymbols()[1].iItalic, 1);
    EXPECT_EQ(store.GetSymbols()[1].Rect.left, 540);
}

TEST(TesseractAPITest, WithoutTesseractNothingIsRead)
{
    RecognitionAPI api(nullptr);
    EXPECT_FALSE(api.HasEngine());
    const TVPix page = TessTestPage(100, 100, true);
    // Cutting the region needs no engine, so it still succeeds; only the reading steps come back
    // empty.
    EXPECT_TRUE(api.SetRegionImage(page, CRect(10, 10, 50, 50)));
    EXPECT_TRUE(api.FindTextLines().empty());
    COcrResultStore store;
    EXPECT_FALSE(api.Recognize(store));
    // These two return nothing to check. They must simply cope with having no engine and leave the
    // store empty.
    api.CollectWordsPlain(store);
    api.Clear();
    EXPECT_TRUE(store.GetSymbols().IsEmpty());
}

} // namespace
} // namespace tv
