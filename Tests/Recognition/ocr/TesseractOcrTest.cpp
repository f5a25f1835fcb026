/*
 * Follows CTesseractOcr from a page rectangle to its lists of lines, words and symbols. Most tests
 * script Tesseract's answers and check call counts, modes and page coordinates; the last group
 * reads rendered text with the real engine. A region is laid out first, then each line found is
 * cut out and recognized by itself, while numbers and single words skip the layout. Results pile
 * up in the engine from call to call, so expected counts include what earlier calls left. A whole
 * page is read as the regions around its staves.
 */
#include "Recognition/ocr/TesseractOcr.h"

#include "Recognition/RecogList.h"
#include "Recognition/StaffTable.h"
#include "Recognition/ocr/OcrPageImages.h"
#include "Recognition/ocr/TVPix.h"
#include "ScriptedTesseract.h"
#include "../../Score/ScorePageTestSupport.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <memory>
#include <string>

namespace tv {
namespace {

using test::ScriptedTessEngine;
using test::ScriptedWordOf;

// An engine over a scripted Tesseract, and a white page of 600 x 400.
struct ScriptedTessOcr {
    ScriptedTessOcr()
        : page(pixCreate(600, 400, 1))
    {
        // Ownership passes through the wrapper to the engine under test, so pTess stays good for
        // as long as pEngine lives.
        auto pOwned = std::make_unique<ScriptedTessEngine>();
        pTess = pOwned.get();
        pEngine = std::make_unique<CTesseractOcr>(
            std::make_unique<tesseract_ocr::RecognitionAPI>(std::move(pOwned)), nullptr);
        // The images refer to this object's own page, so the object has to stay where it was
        // built.
        images.pPix = &page;
    }
    ScriptedTessEngine* pTess;
    std::unique_ptr<CTesseractOcr> pEngine;
    TVPix page;
    TOcrPageImages images;
};

// Shows the line number beside each text, since numbering across lines is what the region test is
// after.
std::string TessOcrTexts(const COcrSymbolList& list)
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

TEST(TesseractOcrTest, ARegionIsLaidOutSparselyThenReadLineByLine)
{
    ScriptedTessOcr ocr;
    // The region (100, 100)-(500, 300) is set with its image at (90, 90).
    // Two layout lines whose middle rows lie within each other are one.
    ocr.pTess->layout = {{TBox{20, 20, 100, 30}, {}}, {TBox{150, 30, 100, 30}, {}}, {TBox{20, 120, 200, 30}, {}}};
    // Each line's image starts 20 pixels above and left of the line.
    ocr.pTess->results = {
        {{TBox{}, {ScriptedWordOf("Allegro", {20, 20, 70, 30}), ScriptedWordOf("vivace", {165, 25, 60, 30})}}},
        {{TBox{}, {ScriptedWordOf("dolce", {15, 15, 50, 30})}}},
    };
    ocr.pEngine->RecognizeRegion(ocr.images, CRect(100, 100, 500, 300));
    EXPECT_EQ(ocr.pTess->nLayouts, 1);
    EXPECT_EQ(ocr.pTess->nRecognized, 2);
    // In Tesseract's page segmentation modes 11 is sparse text and 6 a single uniform block. The
    // 11 serves the layout, and the 6 after it serves both lines.
    EXPECT_EQ((std::vector<int>{6, 11, 6}), ocr.pTess->modes);
    EXPECT_EQ(TessOcrTexts(ocr.pEngine->GetLineResults()[0]), "Allegro@1|vivace@1");
    EXPECT_EQ(ocr.pEngine->GetLineResults()[0][0].Rect, CRect(110, 110, 180, 140));
    // The second line's numbers follow the first's.
    ASSERT_EQ(ocr.pEngine->GetLineResults().size(), 2u);
    EXPECT_EQ(TessOcrTexts(ocr.pEngine->GetLineResults()[1]), "dolce@2");
    ASSERT_EQ(ocr.pEngine->GetLineInfos().size(), 2u);
    EXPECT_EQ(ocr.pEngine->GetLineInfos()[1].nLine, 2);
    // 7 letters of "Allegro", 6 of "vivace" and 5 of "dolce".
    EXPECT_EQ(ocr.pEngine->GetSymbolResults().GetCount(), 18);
    // Index 17 is the last letter of "dolce", so this looks at a symbol of the second line.
    EXPECT_EQ(ocr.pEngine->GetSymbolResults()[17].sLine, 102);

    // Nothing for an empty rectangle, one off the page or a missing page.
    ocr.pEngine->RecognizeRegion(ocr.images, CRect(100, 100, 100, 300));
    ocr.pEngine->RecognizeRegion(ocr.images, CRect(700, 500, 800, 600));
    ocr.pEngine->RecognizeRegion(TOcrPageImages(), CRect(100, 100, 500, 300));
    // Unchanged counters show that the three calls above were turned away before Tesseract was
    // asked, and earlier results are kept.
    EXPECT_EQ(ocr.pTess->nLayouts, 1);
    EXPECT_EQ(ocr.pTess->nRecognized, 2);
    EXPECT_EQ(ocr.pEngine->GetSymbolResults().GetCount(), 18);
}

TEST(TesseractOcrTest, ReadNumberTakesTheFirstSymbolOfEachCall)
{
    ScriptedTessOcr ocr;
    // One answer for each of the five calls below; the last has no words at all.
    ocr.pTess->results = {
        {{TBox{}, {ScriptedWordOf("12", {15, 15, 20, 20})}}},
        {{TBox{}, {ScriptedWordOf("7", {15, 15, 10, 20})}}},
        {{TBox{}, {ScriptedWordOf("0", {15, 15, 10, 20})}}},
        {{TBox{}, {ScriptedWordOf("a", {15, 15, 10, 20})}}},
        {},
    };
    // Only the first symbol counts, so "12" gives 1 and not 12.
    EXPECT_EQ(ocr.pEngine->ReadNumber(ocr.images, CRect(100, 100, 120, 120)), 1);
    EXPECT_EQ(ocr.pEngine->ReadNumber(ocr.images, CRect(200, 100, 220, 120)), 7);
    // 0 is a proper reading and -1 means no number, so a caller has to test for a negative value
    // and not for zero.
    EXPECT_EQ(ocr.pEngine->ReadNumber(ocr.images, CRect(300, 100, 320, 120)), 0);
    EXPECT_EQ(ocr.pEngine->ReadNumber(ocr.images, CRect(300, 100, 320, 120)), -1);
    // Nothing was recognized this time. The symbols of earlier calls are still in the list, and
    // none of them may be taken for the answer.
    EXPECT_EQ(ocr.pEngine->ReadNumber(ocr.images, CRect(300, 100, 320, 120)), -1);
    EXPECT_EQ(ocr.pTess->modes.back(), 6);
    EXPECT_EQ(ocr.pTess->nRecognized, 5);
    // No words, only symbols, and they stay.
    EXPECT_TRUE(ocr.pEngine->GetLineResults().empty());
    // "1", "2", "7", "0" and "a": the second digit of "12" is stored although the returned number
    // ignores it.
    EXPECT_EQ(ocr.pEngine->GetSymbolResults().GetCount(), 5);
    // Index 2 is the "7". Its image starts 10 pixels before (200, 100), at (190, 90), and the
    // symbol lies at (15, 15) in it.
    EXPECT_EQ(ocr.pEngine->GetSymbolResults()[2].Rect, CRect(205, 105, 215, 125));

    // An empty rectangle or one off the page reads nothing.
    EXPECT_EQ(ocr.pEngine->ReadNumber(ocr.images, CRect(10, 10, 10, 30)), -1);
    EXPECT_EQ(ocr.pEngine->ReadNumber(ocr.images, CRect(900, 10, 920, 30)), -1);
    // Still 5, so neither rectangle reached Tesseract.
    EXPECT_EQ(ocr.pTess->nRecognized, 5);
}

TEST(TesseractOcrTest, AWordIsReadAsOneWordIntoTheSymbols)
{
    ScriptedTessOcr ocr;
    ocr.pTess->results = {{{TBox{}, {ScriptedWordOf("3", {15, 15, 10, 20})}}}};
    ocr.pEngine->RecognizeWord(ocr.images, CRect(50, 60, 70, 90));
    // Mode 8 is Tesseract's single word, in contrast to the block mode used for numbers.
    EXPECT_EQ(ocr.pTess->modes.back(), 8);
    EXPECT_EQ(TessOcrTexts(ocr.pEngine->GetSymbolResults()), "3@1");
    // The image starts at (40, 50), 10 pixels before the rectangle's corner, and (15, 15) is added
    // to that.
    EXPECT_EQ(ocr.pEngine->GetSymbolResults()[0].Rect, CRect(55, 65, 65, 85));
    ocr.pEngine->RecognizeWord(ocr.images, CRect());
    EXPECT_EQ(ocr.pTess->nRecognized, 1);
}

// Two staves whose lines run from (100, 100) to (1100, 120) and from
// (120, 300) to (1000, 290), 10 pixels apart.
std::unique_ptr<TStaffTable> TessTwoStaves()
{
    auto pTable = std::make_unique<TStaffTable>();
    pTable->staffCount() = 2;
    // Indexed by staff, then by left or right end, then x and y of the top line. The fifth line
    // lies 40 lower, so the bottom lines run from 140 to 160 and from 340 to 330.
    const int ends[2][2][2] = {{{100, 100}, {1100, 120}}, {{120, 300}, {1000, 290}}};
    for (int s = 0; s < 2; ++s) {
        TStaffRecord& staff = pTable->records[s];
        staff.knotCount() = 2;
        for (int k = 0; k < 2; ++k) {
            TStaffKnot& knot = staff.knots[k];
            knot.x() = ends[s][k][0];
            knot.lineCount() = 5;
            for (int j = 0; j < 5; ++j)
                knot.lineY(j) = ends[s][k][1] + 10 * j;
        }
    }
    return pTable;
}

TEST(TesseractOcrTest, PageRegionsLieAboveBetweenAndBelowTheStavesUnclipped)
{
    const auto pTable = TessTwoStaves();
    const std::vector<CRect> rects = CTesseractOcr::BuildRecognitionRects(*pTable, 800, 500);
    // The staves slant, so each bound has two candidates. The first staff's top line offers 100
    // and 120, and the lower, 120, is taken; its bottom line offers 140 and 160, and the higher,
    // 140, is taken. A region may thus overlap a staff at one end. The middle one also keeps its
    // right edge of 1100 on a page 800 wide.
    const std::vector<CRect> expected = {
        CRect(0, 0, 800, 120),       // down to the first staff's lower top line
        CRect(100, 140, 1100, 300),  // its higher bottom line to the next's lower top line
        CRect(0, 340, 800, 500),     // the last staff's lower bottom line to the page's end
    };
    EXPECT_EQ(rects, expected);
    // With no staves there is nothing to lie above or below, so not even the whole page is
    // returned.
    TStaffTable empty{};
    EXPECT_TRUE(CTesseractOcr::BuildRecognitionRects(empty, 800, 500).empty());
}

TEST(TesseractOcrTest, APageReadsItsRegionsClearsTesseractAndDumpsTheRectanglesFirst)
{
    ScriptedTessOcr ocr;
    // This one layout answers for all three regions, and each yields one line.
    ocr.pTess->layout = {{TBox{20, 20, 100, 30}, {}}};
    ocr.pTess->results = {{{TBox{}, {ScriptedWordOf("Lento", {15, 15, 50, 30})}}}};
    const auto pTable = TessTwoStaves();
    BITMAPINFOHEADER header{};
    // The size in the header sets the outer regions: they are 600 wide, and the last runs from 340
    // to 400, 60 high.
    header.biWidth = 600;
    header.biHeight = 400;
    TRecogPageInfo page{};
    page.pBitmapHeader = &header;
    page.pTextPage = &ocr.page;
    ocr.pEngine->RecognizePage(page, *pTable, nullptr);
    EXPECT_EQ(ocr.pTess->nLayouts, 3);
    // Cleared once for the whole page, not once per region.
    EXPECT_EQ(ocr.pTess->nCleared, 1);
    EXPECT_EQ(ocr.pEngine->GetLineResults().size(), 3u);
    EXPECT_EQ(ocr.pEngine->GetRecognitionRects().size(), 3u);

    const std::string dump = ocr.pEngine->Dump().GetString();
    // The dump writes left, top, width and height, so (100, 140)-(1100, 300) reads 1000 160. The
    // heading is compared letter for letter, its spelling included.
    const std::string head = "Rectognition rectangles[3]:\nrect: [0 0 600 120]\nrect: [100 140 1000 160]\n"
                             "rect: [0 340 600 60]\nLines info[3]:\n";
    EXPECT_EQ(dump.substr(0, head.size()), head);
}

TEST(TesseractOcrTest, WithoutTesseractEveryCallReadsNothing)
{
    // The wrapper is there but holds no engine, so each call has to get through its preparation
    // and then find nothing to read with.
    CTesseractOcr engine(std::make_unique<tesseract_ocr::RecognitionAPI>(nullptr), nullptr);
    TVPix page(pixCreate(100, 100, 1));
    TOcrPageImages images;
    images.pPix = &page;
    engine.RecognizeRegion(images, CRect(10, 10, 90, 90));
    engine.RecognizeWord(images, CRect(10, 10, 90, 90));
    EXPECT_EQ(engine.ReadNumber(images, CRect(10, 10, 90, 90)), -1);
    engine.Interpret(nullptr);
    EXPECT_TRUE(engine.GetSymbolResults().IsEmpty());
    EXPECT_TRUE(engine.GetLineResults().empty());
    // The headers are written even for empty lists, the one for rectangles among them.
    EXPECT_EQ(engine.Dump(), "Rectognition rectangles[0]:\nLines info[0]:\nLines results[0]:\nSymbols results[0]:\n\n");
}

// A 300-dpi 1-bit page of 900 x 300 with the text drawn at (50, 60) in
// 64-pixel type.
TVPix RenderedTessPage(const QString& text)
{
    QImage image(900, 300, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    {
        // The painter must be finished before the pixels are read below, so it lives in a block of
        // its own. Drawing text in Qt also needs a running QGuiApplication.
        QPainter painter(&image);
        // Qt substitutes another font when this one is not installed, so the letter shapes can
        // differ between machines.
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPixelSize(64);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(50, 60, 800, 120), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    TVPix page(pixCreate(image.width(), image.height(), 1));
    // A new Pix has no resolution of its own, and Tesseract uses the value to judge the size of
    // type.
    pixSetResolution(page.GetPix(), 300, 300);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* pRow = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            // Smoothed letter edges are grey. Anything darker than the middle of the range becomes
            // ink, the rest stays white.
            if (pRow[x] < 128)
                pixSetPixel(page.GetPix(), x, y, 1);
        }
    }
    return page;
}

// Looks for the text anywhere inside a word and minds case, so "Allegro," with a stray comma still
// counts.
bool HasTessWord(const CTextOcr& engine, const char* pszWord)
{
    for (const COcrSymbolList& line : engine.GetLineResults()) {
        for (const COcrSymbolResult& word : line) {
            if (std::string(word.Recognized.GetString()).find(pszWord) != std::string::npos)
                return true;
        }
    }
    return false;
}

// Tesseract itself, with the language data the build puts beside the
// tests.
TEST(TesseractReadingTest, ARegionReadsItsWordsIntoLinesAndSymbols)
{
    CTesseractOcr engine(CTextOcr::TesseractDataPath(), true, nullptr);
    TVPix page = RenderedTessPage(QStringLiteral("Allegro 12"));
    TOcrPageImages images;
    images.pPix = &page;
    engine.RecognizeRegion(images, CRect(30, 40, 870, 200));
    EXPECT_TRUE(HasTessWord(engine, "Allegro")) << engine.Dump().GetString();
    ASSERT_FALSE(engine.GetLineInfos().empty());
    EXPECT_EQ(engine.GetLineInfos()[0].nLine, 1);
    // Positions must come back in page coordinates: left of 30 or below 200 would be outside the
    // region that was asked for.
    for (const COcrSymbolResult& symbol : engine.GetSymbolResults()) {
        EXPECT_GE(symbol.Rect.left, 30);
        EXPECT_LE(symbol.Rect.bottom, 200);
    }

    // A box off the page reads nothing.
    const int nSymbols = engine.GetSymbolResults().GetCount();
    engine.RecognizeRegion(images, CRect(1000, 400, 1200, 500));
    EXPECT_EQ(engine.ReadNumber(images, CRect(1000, 400, 1200, 500)), -1);
    EXPECT_EQ(engine.GetSymbolResults().GetCount(), nSymbols);
}

TEST(TesseractReadingTest, ReadNumberReadsADigit)
{
    CTesseractOcr engine(CTextOcr::TesseractDataPath(), true, nullptr);
    TVPix page = RenderedTessPage(QStringLiteral("7"));
    TOcrPageImages images;
    images.pPix = &page;
    // The text starts at x 50 and is centred between rows 60 and 180, so this box surrounds the
    // digit with some white.
    EXPECT_EQ(engine.ReadNumber(images, CRect(40, 70, 110, 170)), 7) << engine.Dump().GetString();
}

TEST(TesseractReadingTest, TheLegacyChoiceFallsBackToTheDefaultEngineWithAWarning)
{
    page_test::SettingsScope settings;
    // Has to be set before Create, which chooses the engine by it.
    settings.SetInternalInt(PROPERTY_OCR_ENGINE, 1);
    ::testing::internal::CaptureStderr();
    // Only the creation is captured, because the warning is expected while the engine is being set
    // up and not at the first reading.
    std::unique_ptr<CTextOcr> pEngine = CTextOcr::Create(nullptr, nullptr);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(dynamic_cast<CTesseractOcr*>(pEngine.get()), nullptr);
    EXPECT_NE(log.find("WARNING"), std::string::npos) << log;
    EXPECT_NE(log.find("legacy engine could not be loaded"), std::string::npos) << log;

    TVPix page = RenderedTessPage(QStringLiteral("Allegro 12"));
    TOcrPageImages images;
    images.pPix = &page;
    // Reads a real word to show that the engine fallen back to works and is not just an object of
    // the right type.
    pEngine->RecognizeRegion(images, CRect(30, 40, 870, 200));
    EXPECT_TRUE(HasTessWord(*pEngine, "Allegro")) << pEngine->Dump().GetString();
}

} // namespace
} // namespace tv
