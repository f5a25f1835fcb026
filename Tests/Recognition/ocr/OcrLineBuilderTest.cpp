/*
 * Checks the line builder by filling a recogniser's result store with hand-placed glyphs, running
 * the builder over them and reading back what it left in that store. Some cases stop after
 * BuildLines and look at how glyphs are grouped into lines; others call Run and also look at
 * words, line results and line infos. Glyph rectangles are page coordinates; where a glyph may be
 * read again, a region image is attached before the run, together with the page position of its
 * origin. The last case draws text and goes the whole way from blobs to words.
 */
#include "Recognition/ocr/OcrLineBuilder.h"

#include "Recognition/ImageToolkit/Image.h"
#include "Recognition/ocr/Blob.h"
#include "Recognition/ocr/OcrRecognizer.h"

#include "OcrTestClassifiers.h"
#include "OcrTestImages.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

namespace tv {
namespace {

using test::BlankOcrImage;
using test::COcrTestMachines;
using test::DrawOcrInk;

// Takes a size instead of right and bottom edges. The tests pass group -1 together with the text
// "*" for a glyph that was not recognised; countBlack and the line numbers keep their defaults.
COcrSymbolResult LineGlyph(const char* text, int left, int top, int width, int height, int nGroup = 1)
{
    COcrSymbolResult glyph;
    glyph.Recognized = text;
    glyph.Rect = CRect(left, top, left + width, top + height);
    glyph.Group = nGroup;
    return glyph;
}

// A glyph of the x-height row whose baseline lies at 130.
COcrSymbolResult XGlyph(const char* text, int left, int width = 20)
{
    return LineGlyph(text, left, 110, width, 20);
}

// A recogniser with no region image (nothing can be re-read), or one whose
// classifier reads every glyph as the label given.
struct CLineBuilderFixture {
    // Declared before pRecognizer, so the machines and tables exist when the constructor body
    // builds the recogniser from them, and are destroyed only after it.
    COcrTestMachines machines;
    TOcrClassifierTables tables = test::PermissiveOcrTables();
    std::unique_ptr<COcrRecognizer> pRecognizer;

    explicit CLineBuilderFixture(const char* pszLabel = "m")
    {
        pRecognizer = std::make_unique<COcrRecognizer>(machines.Leaf(machines.Constant(-1), pszLabel), tables);
    }
    // A reference into the store, not a copy: the builder reorders, rewrites and removes symbols
    // in place, and the tests see that through this same call.
    COcrSymbolList& Symbols() { return pRecognizer->GetResultStore().GetSymbols(); }
    const COcrSymbolList& Words() const { return pRecognizer->GetResultStore().GetWords(); }
    void Add(const std::vector<COcrSymbolResult>& glyphs)
    {
        for (const COcrSymbolResult& glyph : glyphs)
            Symbols().Append(glyph);
    }
    void Run()
    {
        // A fresh builder for each call, so a second Run can find earlier results only in the
        // recogniser's store.
        COcrLineBuilder builder(pRecognizer.get());
        builder.Run();
    }
    std::vector<std::string> Texts(const COcrSymbolList& list) const
    {
        std::vector<std::string> texts;
        for (const COcrSymbolResult& result : list)
            texts.emplace_back(result.Recognized.GetString(), size_t(result.Recognized.GetLength()));
        return texts;
    }
};

using Texts = std::vector<std::string>;

TEST(OcrLineBuilder, LinesAreFoundAndNumberedTopToBottom)
{
    CLineBuilderFixture page;
    // The lower line is found first; an unknown glyph on no line goes.
    page.Add({LineGlyph("*", 0, 300, 20, 20, -1), LineGlyph("H", 10, 200, 20, 30), LineGlyph("T", 20, 100, 20, 30),
              LineGlyph("n", 34, 210, 20, 20), LineGlyph("o", 44, 110, 20, 20)});
    COcrLineBuilder builder(page.pRecognizer.get());
    builder.BuildLines();
    const COcrSymbolList& symbols = page.Symbols();
    EXPECT_EQ(page.Texts(symbols), (Texts{"T", "o", "H", "n"}));
    // Line keeps the order in which the lines were found: H comes before T in the input, so the
    // lower line is 1 and the upper one 2. sLine counts from 101 downwards over the page, so the
    // upper line gets 101. The symbols themselves are sorted the same way.
    const int lines[] = {2, 2, 1, 1};
    const int sorted[] = {101, 101, 102, 102};
    for (int i = 0; i < symbols.GetCount(); ++i) {
        EXPECT_EQ(symbols[i].Line, lines[i]) << i;
        EXPECT_EQ(symbols[i].sLine, sorted[i]) << i;
    }
    ASSERT_EQ(builder.GetLines().size(), 2u);
    EXPECT_EQ(builder.GetLines()[0].nLine, 2);
}

TEST(OcrLineBuilder, NewLineBelowAThirdOfOverlap)
{
    // 35 % of 20 rows is 7: an overlap of 7 rows joins, 6 starts a line.
    for (const int nOverlap : {7, 6}) {
        CLineBuilderFixture page;
        // The first glyph ends at row 120, so a top of 113 shares 7 rows with it and a top of 114
        // shares 6.
        page.Add({LineGlyph("n", 0, 100, 20, 20), LineGlyph("n", 24, 120 - nOverlap, 20, 20)});
        COcrLineBuilder builder(page.pRecognizer.get());
        builder.BuildLines();
        EXPECT_EQ(builder.GetLines().size(), nOverlap == 7 ? 1u : 2u) << nOverlap;
        EXPECT_EQ(page.Symbols().GetCount(), 2);
    }
}

TEST(OcrLineBuilder, ShortNarrowGlyphsOffTheCentreBecomeMarks)
{
    // The three marks 4 wide and 10 high have their middles at 105, 125 and 115. Above the line's
    // centre gives an apostrophe, below it a comma, and on it the glyph keeps its text. Being off
    // the centre is not enough: 8 by 10 is too wide for its height, and 26 rows are too many
    // against the 30 of the line.
    struct Case {
        const char* text;
        int top;
        int width;
        int height;
        const char* expected;
    };
    // The line: a capital from 100 to 130, centre 115.
    const Case cases[] = {
        {"1", 100, 4, 10, "'"},
        {"1", 120, 4, 10, ","},
        {"1", 110, 4, 10, "1"},
        // Not narrow enough, or too high for the line.
        {"o", 100, 8, 10, "o"},
        {"1", 100, 6, 26, "1"},
    };
    for (const Case& c : cases) {
        CLineBuilderFixture page;
        COcrSymbolResult mark = LineGlyph(c.text, 24, c.top, c.width, c.height);
        page.Add({LineGlyph("H", 0, 100, 20, 30), mark});
        COcrLineBuilder builder(page.pRecognizer.get());
        builder.BuildLines();
        ASSERT_EQ(page.Symbols().GetCount(), 2);
        EXPECT_EQ(page.Symbols()[1].Recognized, c.expected) << c.top << " " << c.width << "x" << c.height;
        EXPECT_EQ(page.Symbols()[1].Line, 1);
    }
}

TEST(OcrLineBuilder, RaisedMarkJoinsTheLineItFollows)
{
    CLineBuilderFixture page;
    // Ends 3 rows below the line's top: too little overlap, but raised.
    page.Add({LineGlyph("H", 0, 100, 20, 30), LineGlyph("o", 24, 90, 6, 13)});
    COcrLineBuilder builder(page.pRecognizer.get());
    builder.BuildLines();
    ASSERT_EQ(builder.GetLines().size(), 1u);
    EXPECT_EQ(page.Symbols()[1].Line, 1);
    EXPECT_EQ(page.Symbols()[1].Recognized, "'");
}

TEST(OcrLineBuilder, DigitsAndCapitalsInWords)
{
    struct Case {
        const char* glyphs;
        const char* word;
    };
    const Case cases[] = {
        {"1O5", "105"}, {"l2", "12"}, {"I2", "12"}, {"Il", "II"}, {"ll", "ll"}, {"Ol", "OI"}, {"O", "O"},
        // A bold "ll" read as 1 and I in a word of small letters.
        {"A1Iegr", "Allegr"}, {"Ba11ad", "Ballad"}, {"AIlegr", "Allegr"},
        // The first character, a word with digits and one without small
        // letters keep theirs.
        {"Ia1", "Ial"}, {"1ad", "1ad"}, {"a12", "a12"}, {"I1", "I1"},
    };
    for (const Case& c : cases) {
        CLineBuilderFixture page;
        const std::string text = c.glyphs;
        // Each character gets the same box of 20 by 30, so its size says nothing about what it is.
        // The step of 22 leaves gaps of 2, too narrow for a word cut, so each text must come out
        // as a single word.
        for (size_t i = 0; i < text.size(); ++i)
            page.Add({LineGlyph(text.substr(i, 1).c_str(), int(i) * 22, 100, 20, 30)});
        page.Run();
        EXPECT_EQ(page.Texts(page.Words()), Texts{c.word}) << c.glyphs;
    }
}

TEST(OcrLineBuilder, UnknownGlyphsBecomeShapeMarks)
{
    CLineBuilderFixture page;
    // Letters 20 wide on the baseline 130: x-height 20, capitals 30.
    page.Add({LineGlyph("H", 0, 100, 20, 30), XGlyph("n", 24), XGlyph("n", 48), LineGlyph("*", 80, 110, 10, 20, -1),
              XGlyph("n", 100), LineGlyph("*", 130, 110, 30, 20, -1), XGlyph("n", 170),
              LineGlyph("*", 200, 110, 20, 20, -1), XGlyph("n", 230), LineGlyph("*", 260, 100, 20, 30, -1),
              XGlyph("n", 290), LineGlyph("*", 320, 114, 20, 24, -1), LineGlyph("H", 350, 100, 20, 30)});
    page.Run();
    EXPECT_EQ(page.Texts(page.Symbols()), (Texts{"H", "n", "n", "~", "n", "*", "n", "@", "n", "^", "n", "$", "H"}));
}

TEST(OcrLineBuilder, WordsAreCutAtWideGaps)
{
    struct Case {
        // gaps[i] is the space after glyph i, so there is one entry fewer than there are glyphs.
        std::vector<int> gaps;
        const char* glyphs;
        Texts words;
    };
    // Glyphs 20 wide: no cut below 6, always above 16; between, the gap
    // must exceed 1.9 (1.4 beside a dash) times the larger of the median
    // and the mean gap.
    const Case cases[] = {
        {{2, 2, 6, 2}, "abcde", {"abc", "de"}},
        {{2, 2, 5, 2}, "abcde", {"abcde"}},
        {{2, 2, 17, 2}, "abcde", {"abc", "de"}},
        {{4, 4, 7, 4}, "abcde", {"abcde"}},
        {{4, 4, 7, 4}, "abc-e", {"abc", "-e"}},
        {{4, 4, 11, 4}, "abc:e", {"abc:e"}},
        {{4, 4, 11, 4}, "abcde", {"abc", "de"}},
        // A line of lyrics: the wide word gaps do not count as letter
        // spacing, so the narrow one between "abc" and "def" still cuts.
        {{2, 2, 8, 2, 2, 60, 2, 60, 2}, "abcdefghij", {"abc", "def", "gh", "ij"}},
    };
    // With gaps 2, 2, 6, 2 the mean is 3 and the limit 5.7, so 6 cuts; 5 would stay under the
    // fixed minimum anyway. With 4, 4, 7, 4 the mean is 4.75: the limit is about 9 between letters
    // but 6.65 beside a dash, so 7 cuts only there. With 4, 4, 11, 4 the limit is 10.9 and 11
    // cuts, except before a colon. In the lyrics the mean without the two 60s is about 2.9, which
    // gives 5.4, and 8 cuts; with them the limit would be near 30.
    for (const Case& c : cases) {
        CLineBuilderFixture page;
        const std::string text = c.glyphs;
        int x = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const std::string ch = text.substr(i, 1);
            // The dash is as wide as the letters, so the gaps stay as listed, and lies at mid
            // x-height, away from the baseline, where it would be taken for an underscore.
            page.Add({ch == "-" ? LineGlyph("-", x, 118, 20, 4) : XGlyph(ch.c_str(), x)});
            x += 20 + (i < c.gaps.size() ? c.gaps[i] : 0);
        }
        page.Run();
        EXPECT_EQ(page.Texts(page.Words()), c.words) << c.glyphs << " gap " << c.gaps[2];
    }
}

TEST(OcrLineBuilder, DotsAndDashesByTheBaseline)
{
    CLineBuilderFixture page;
    // The x-height row is 110 to 130. A dot ending at 130 stays a full stop, while one at the top
    // of the row becomes "*"; a dash ending at 130 becomes "_", while one at 118 stays a dash.
    page.Add({XGlyph("n", 0), XGlyph("n", 24), LineGlyph(".", 48, 126, 4, 4), LineGlyph(".", 56, 110, 4, 4),
              LineGlyph("-", 64, 127, 10, 3), LineGlyph("-", 78, 118, 10, 3), XGlyph("n", 92)});
    page.Run();
    EXPECT_EQ(page.Texts(page.Symbols()), (Texts{"n", "n", ".", "*", "_", "-", "n"}));
}

TEST(OcrLineBuilder, ReadGlyphsCheckedAgainstTheirLine)
{
    // A "p" that ends on the baseline has no descender and becomes a capital; one reaching row 138
    // keeps its reading. An "o" as high as the capitals becomes "O".
    struct Case {
        COcrSymbolResult glyph;
        const char* expected;
    };
    // Capitals 30 high and x-height 20 on the baseline 130.
    const Case cases[] = {
        {XGlyph("p", 48), "P"},
        {LineGlyph("p", 48, 116, 20, 22), "p"},
        {LineGlyph("o", 48, 100, 20, 30), "O"},
        {XGlyph("o", 48), "o"},
        // Small and hanging below the baseline; too small for a letter.
        {LineGlyph("l", 48, 124, 8, 10), ","},
        {LineGlyph("o", 48, 120, 4, 4), "*"},
    };
    for (const Case& c : cases) {
        CLineBuilderFixture page;
        // The capitals and x-height letters on both sides give the line its two heights. The glyph
        // under test sits at x 48 and therefore stays at index 2 after sorting.
        page.Add({LineGlyph("H", 0, 100, 20, 30), XGlyph("n", 24), c.glyph, XGlyph("n", 72),
                  LineGlyph("H", 96, 100, 20, 30)});
        page.Run();
        ASSERT_EQ(page.Symbols().GetCount(), 5);
        EXPECT_EQ(page.Symbols()[2].Recognized, c.expected) << c.glyph.Recognized.GetString() << " at "
                                                            << c.glyph.Rect.top;
    }

    // A glyph committed twice is kept once.
    CLineBuilderFixture twice;
    // The second "n" is the first one moved by a single pixel each way, so the boxes share 19 by
    // 19 of their 20 by 20 pixels.
    twice.Add({LineGlyph("H", 0, 100, 20, 30), XGlyph("n", 24), LineGlyph("n", 25, 111, 20, 20)});
    twice.Run();
    EXPECT_EQ(twice.Texts(twice.Symbols()), (Texts{"H", "n"}));
}

TEST(OcrLineBuilder, FlatSigns)
{
    // A chord whose flat was rejected: A*maj.
    CLineBuilderFixture chord;
    chord.Add({LineGlyph("A", 0, 100, 20, 30), LineGlyph("*", 22, 100, 12, 26, -1), XGlyph("m", 40), XGlyph("a", 64),
               LineGlyph("j", 88, 104, 8, 32)});
    chord.Run();
    EXPECT_EQ(chord.Symbols()[1].Recognized, "%");
    // The group moves from -1 to 3, the value a glyph read on retry carries in the merging test
    // below.
    EXPECT_EQ(chord.Symbols()[1].Group, 3);
    EXPECT_EQ(chord.Texts(chord.Words()), Texts{"A%maj"});

    // A flat read as a stem inside an unknown bowl.
    CLineBuilderFixture stem;
    COcrSymbolResult tick = LineGlyph("'", 22, 104, 4, 14);
    tick.countBlack = 30;
    COcrSymbolResult bowl = LineGlyph("*", 22, 104, 12, 26, -1);
    bowl.countBlack = 70;
    stem.Add({LineGlyph("E", 0, 100, 20, 30), tick, bowl});
    stem.Run();
    ASSERT_EQ(stem.Symbols().GetCount(), 2);
    EXPECT_EQ(stem.Symbols()[1].Recognized, "%");
    // The tick lies wholly inside the bowl's box, so the joined box equals the bowl's, while the
    // ink counts add up: 30 + 70 = 100.
    EXPECT_EQ(stem.Symbols()[1].Rect, CRect(22, 104, 34, 130));
    EXPECT_EQ(stem.Symbols()[1].countBlack, 100);
    EXPECT_EQ(stem.Texts(stem.Words()), Texts{"E%"});
}

TEST(OcrLineBuilder, LineWithoutTextBecomesUnknownUnlessLast)
{
    CLineBuilderFixture page;
    // Three lines: two dashes at row 50, "na" on the baseline 130 and one dash at row 200. Only
    // the upper dashes turn unknown, and they give no word.
    page.Add({LineGlyph("-", 0, 50, 20, 4), LineGlyph("-", 30, 50, 20, 4), XGlyph("n", 0), XGlyph("a", 24),
              LineGlyph("-", 0, 200, 20, 4)});
    page.Run();
    const COcrSymbolList& symbols = page.Symbols();
    ASSERT_EQ(symbols.GetCount(), 5);
    EXPECT_TRUE(symbols[0].IsUnknown());
    EXPECT_TRUE(symbols[1].IsUnknown());
    EXPECT_TRUE(symbols[4].IsRecognized());
    // A lone dash lies on its own baseline.
    EXPECT_EQ(page.Texts(page.Words()), (Texts{"na", "_"}));
}

TEST(OcrLineBuilder, BrokenGlyphsAreMerged)
{
    struct Case {
        const char* name;
        std::vector<COcrSymbolResult> glyphs;
        Texts texts;
        CRect merged;
    };
    // Group 3 marks the "k" as read on retry. When it comes first it keeps its own box, ending at
    // 80, although the "l" runs on to 85; when it comes second its box grows to take in the "l",
    // from 60 to 85.
    COcrSymbolResult retriedK = LineGlyph("k", 60, 60, 20, 30, 3);
    const Case cases[] = {
        // A glyph read on retry swallows the piece it overlaps, either way.
        {"retried first", {retriedK, LineGlyph("l", 75, 60, 10, 30)}, {"k"}, CRect(60, 60, 80, 90)},
        {"retried second", {LineGlyph("l", 60, 60, 10, 30), LineGlyph("k", 65, 60, 20, 30, 3)}, {"k"},
         CRect(60, 60, 85, 90)},
        // Two unknown halves are read again as one on the region image.
        {"unknown halves",
         {LineGlyph("H", 20, 60, 20, 30), LineGlyph("*", 60, 60, 14, 30, -1), LineGlyph("*", 76, 60, 14, 30, -1)},
         {"H", "m"},
         CRect(60, 60, 90, 90)},
        // A broken l: its short upper piece is read with it.
        {"broken l", {LineGlyph("l", 60, 60, 6, 30), LineGlyph("l", 68, 60, 6, 18)}, {"m"}, CRect(60, 60, 74, 90)},
    };
    for (const Case& c : cases) {
        CLineBuilderFixture page("m");
        // The region image starts at (50, 50) on the page; its ink covers
        // the glyphs.
        auto pRegion = BlankOcrImage(100, 60);
        // Drawn in region coordinates: with the origin at (50, 50) this ink covers columns 60 to
        // 100 and rows 60 to 90 of the page. The "H" at x 20 lies left of the region.
        DrawOcrInk(*pRegion, 10, 10, 40, 30);
        page.pRecognizer->SetSecondaryImage(pRegion.get(), 50, 50);
        page.Add(c.glyphs);
        page.Run();
        EXPECT_EQ(page.Texts(page.Symbols()), c.texts) << c.name;
        // The merged glyph is the rightmost one in each case, hence the last symbol.
        EXPECT_EQ(page.Symbols()[page.Symbols().GetCount() - 1].Rect, c.merged) << c.name;
        EXPECT_TRUE(page.Symbols()[page.Symbols().GetCount() - 1].IsRecognized()) << c.name;
    }
}

TEST(OcrLineBuilder, ShortTallLetterIsReadAgainWhereTheRegionHoldsMoreInk)
{
    // The region holds 20 by 20 = 400 ink pixels in the glyph's box. A "t" committed with 100 has
    // lost ink and is read again, which gives the fixture's label "n"; one with 600 has more than
    // the region and stays.
    for (const int nCountBlack : {100, 600}) {
        CLineBuilderFixture page("n");
        auto pRegion = BlankOcrImage(200, 60);
        DrawOcrInk(*pRegion, 60, 20, 20, 20);
        page.pRecognizer->SetSecondaryImage(pRegion.get(), 0, 90);
        COcrSymbolResult t = XGlyph("t", 60);
        t.countBlack = nCountBlack;
        // The capitals set a height of 30, against which a "t" of 20 rows is short.
        page.Add({LineGlyph("H", 0, 100, 20, 30), LineGlyph("H", 24, 100, 20, 30), t});
        page.Run();
        EXPECT_EQ(page.Symbols()[2].Recognized, nCountBlack == 100 ? "n" : "t") << nCountBlack;
    }
}

TEST(OcrLineBuilder, AnEWithoutAnEyeIsAC)
{
    // The fixture's classifier would answer "m" to a second reading, so a result of "e" or "c"
    // shows that the ink decided and not the classifier.
    for (const bool bClosed : {true, false}) {
        CLineBuilderFixture page;
        // A ring 20 wide at x 60 of the x-height row, open on the right for
        // the "c".
        auto pRegion = BlankOcrImage(200, 60);
        // With the origin at (0, 90) the ring falls on page columns 60 to 80 and rows 110 to 130,
        // exactly the box of the "e". Strokes 4 thick leave a hollow of 12 by 12.
        DrawOcrInk(*pRegion, 60, 20, 20, 4);
        DrawOcrInk(*pRegion, 60, 36, 20, 4);
        DrawOcrInk(*pRegion, 60, 20, 4, 20);
        // Without this right-hand stroke the hollow is joined to the background and no enclosed
        // eye remains.
        if (bClosed)
            DrawOcrInk(*pRegion, 76, 20, 4, 20);
        page.pRecognizer->SetSecondaryImage(pRegion.get(), 0, 90);
        page.Add({LineGlyph("H", 0, 100, 20, 30), XGlyph("a", 24), XGlyph("e", 60)});
        page.Run();
        EXPECT_EQ(page.Texts(page.Words()), Texts{bClosed ? "Hae" : "Hac"}) << bClosed;
    }
}

TEST(OcrLineBuilder, RunTwiceGivesEachWordOnce)
{
    CLineBuilderFixture page;
    page.Add({LineGlyph("T", 0, 100, 20, 30), XGlyph("a", 22), XGlyph("n", 44), LineGlyph("H", 0, 200, 20, 30),
              LineGlyph("i", 22, 200, 8, 30)});
    page.Run();
    // The second run starts from symbols that are already sorted and corrected. It must replace
    // the words, line results and line infos, not append to them.
    page.Run();
    EXPECT_EQ(page.Texts(page.Words()), (Texts{"Tan", "Hi"}));
    const COcrResultStore& store = page.pRecognizer->GetResultStore();
    ASSERT_EQ(store.GetLineResults().size(), 2u);
    EXPECT_EQ(store.GetLineResults()[1].GetCount(), 1);
    ASSERT_EQ(store.GetLineInfos().size(), 2u);
    const COcrLineInfo& first = store.GetLineInfos()[0];
    EXPECT_EQ(first.nLine, 1);
    EXPECT_EQ(first.AnchorPoint, CPoint(0, 100));
    EXPECT_EQ(first.lineHeight, 30);
    EXPECT_EQ(first.group, 1);
}

// The text drawn in a sans serif of that pixel size, as 1-bit ink.
std::unique_ptr<CImage> RenderedText(const QString& text, int nPixelSize)
{
    // Qt substitutes another family when this one is not installed, which can change the glyph
    // shapes and heights that the trained recogniser test relies on.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(nPixelSize);
    QImage image(nPixelSize * text.size(), 2 * nPixelSize, QImage::Format_Grayscale8);
    image.fill(255);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // The y given to drawText is the baseline. At 40 pixels it lies at row 60 of 80, which
        // leaves 20 rows for descenders, and the text starts 20 columns in.
        painter.drawText(nPixelSize / 2, 3 * nPixelSize / 2, text);
    }
    auto pInk = BlankOcrImage(image.width(), image.height());
    // Smoothed edges are grey, so the threshold at 128 decides which of them count as ink.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 128)
                pInk->SetPixel(x, y, 1);
    return pInk;
}

TEST(OcrLineBuilder, RenderedLineThroughTheTrainedRecognizer)
{
    // An origin away from zero makes a missing or doubled offset show up in the position checks at
    // the end.
    const CPoint origin(300, 500);
    const QString text = QStringLiteral("Allegro moderato 12");
    // Two separate renderings: one serves as the region image for reading glyphs again, the other
    // goes to the blob extraction, so neither use can disturb the other.
    auto pRegion = RenderedText(text, 40);
    auto pCollected = RenderedText(text, 40);
    COcrRecognizer recognizer;
    recognizer.SetSecondaryImage(pRegion.get(), origin.x, origin.y);
    for (const CBlob& blob : ExtractBlobs(*pCollected)) {
        // The blob's bitmap keeps its ink as cleared bits.
        auto pGlyph = BlankOcrImage(blob.width, blob.height);
        for (int y = 0; y < blob.height; ++y)
            for (int x = 0; x < blob.width; ++x)
                pGlyph->SetPixel(x, y, blob.GetBitmap()->GetPixel(x, y) == 0);
        COcrSymbolResult result;
        // The line builder weighs this count against the ink in the region image, so it has to be
        // filled in from the blob.
        result.countBlack = blob.GetInkCount();
        // The box is passed relative to the rendered image, without the origin. The stored
        // rectangles are expected in page coordinates, at or beyond (300, 500). Nothing is
        // appended here: the call itself puts the result in the store.
        recognizer.RecognizeBlob(pGlyph.get(), CRect(blob.x, blob.y, blob.x + blob.width, blob.y + blob.height), result,
                                 true);
    }
    COcrLineBuilder builder(&recognizer);
    builder.Run();

    const COcrResultStore& store = recognizer.GetResultStore();
    std::vector<std::string> words;
    for (const COcrSymbolResult& word : store.GetWords())
        words.emplace_back(word.Recognized.GetString(), size_t(word.Recognized.GetLength()));
    EXPECT_EQ(words, (Texts{"Allegro", "moderato", "12"}));
    ASSERT_EQ(store.GetLineResults().size(), 1u);
    EXPECT_EQ(store.GetLineResults()[0].GetCount(), 3);
    ASSERT_EQ(store.GetLineInfos().size(), 1u);
    const COcrLineInfo& info = store.GetLineInfos()[0];
    const CRect all = store.GetSymbols().UnionRect();
    EXPECT_EQ(info.nLine, 1);
    // The capital A starts the line.
    EXPECT_EQ(info.AnchorPoint, store.GetSymbols()[0].Rect.TopLeft());
    EXPECT_EQ(info.rcLine.left, all.left);
    // A range, since the exact rows a drawn capital covers depend on how the font is rasterised.
    EXPECT_GE(info.lineHeight, 27);
    EXPECT_LE(info.lineHeight, 31);
    EXPECT_GE(all.left, origin.x);
    EXPECT_GE(all.top, origin.y);
}

} // namespace
} // namespace tv
