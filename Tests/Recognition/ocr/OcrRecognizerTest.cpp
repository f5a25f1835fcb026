#include "Recognition/ocr/OcrRecognizer.h"

#include "../../TestData.h"
#include "OcrTestClassifiers.h"
#include "OcrTestImages.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tv {
namespace {

using test::BlankOcrImage;
using test::COcrTestMachines;
using test::DrawOcrInk;

// A recogniser whose tree is the leaf of one label: it accepts when
// feature 0 (ten times the plain height over the plain width) exceeds
// dAbove, so tall glyphs are read and wide ones rejected.
struct CScriptedRecognizer {
    COcrTestMachines machines;
    TOcrClassifierTables tables = test::PermissiveOcrTables();
    std::unique_ptr<COcrRecognizer> pRecognizer;

    explicit CScriptedRecognizer(const char* pszLabel, double dAbove = -1000)
    {
        pRecognizer = std::make_unique<COcrRecognizer>(machines.Leaf(machines.Machine(0, dAbove), pszLabel), tables);
    }
    COcrRecognizer& operator*() { return *pRecognizer; }
    COcrRecognizer* operator->() { return pRecognizer.get(); }
};

// An ink outline of that size, walls 3 pixels wide.
std::unique_ptr<CImage> RingImage(int nWidth, int nHeight)
{
    auto pImage = BlankOcrImage(nWidth, nHeight);
    DrawOcrInk(*pImage, 0, 0, nWidth, 3);
    DrawOcrInk(*pImage, 0, nHeight - 3, nWidth, 3);
    DrawOcrInk(*pImage, 0, 0, 3, nHeight);
    DrawOcrInk(*pImage, nWidth - 3, 0, 3, nHeight);
    return pImage;
}

double RecognizeWholeBlob(COcrRecognizer& recognizer, CImage& image, COcrSymbolResult& result, bool bAllowSplit = true)
{
    return recognizer.RecognizeBlob(&image, CRect(0, 0, image.GetWidth(), image.GetHeight()), result, bAllowSplit);
}

TEST(OcrRecognizer, LabelsBecomeText)
{
    const std::pair<const char*, const char*> cases[] = {
        {"_A", "A"}, {"sa", "'"}, {"sm", "-"}, {"se", "!"}, {"sh", "#"}, {"sn", "&"}, {"sl", "("}, {"sr", ")"},
        {"sc", ","}, {"sd", "."}, {"sj", ";"}, {"st", "="}, {"sq", "?"}, {"sf", "%"}, {"si", ":"}, {"ss", "/"},
        {"s", "s"},  {"sx", "sx"}, {"a", "a"}, {"7", "7"}, {"gs", "gs"},
    };
    for (const auto& [pszLabel, pszText] : cases)
        EXPECT_EQ(COcrRecognizer::LabelToText(pszLabel), pszText) << pszLabel;
}

// Blobs the size rules decide before any classification: the scripted tree
// would read each as "q".
TEST(OcrRecognizer, SizeRulesComeFirst)
{
    struct Case {
        const char* pszWhat;
        int nWidth;
        int nHeight;
        const char* pszRecognized;
        double dScore;
    };
    const Case cases[] = {
        {"one row", 20, 1, "*", 0},   {"351 columns", 351, 20, "*", 0}, {"solid 6 x 6", 6, 6, ".", 0.25},
        {"solid 10 x 3", 10, 3, "-", 0.25}, {"3 x 5 speck", 3, 5, "*", 0},
    };
    for (const Case& c : cases) {
        CScriptedRecognizer recognizer("q");
        auto pImage = BlankOcrImage(c.nWidth, c.nHeight);
        DrawOcrInk(*pImage, 0, 0, c.nWidth, c.nHeight);
        COcrSymbolResult result;
        result.countBlack = c.nWidth * c.nHeight;
        EXPECT_EQ(RecognizeWholeBlob(*recognizer, *pImage, result), c.dScore) << c.pszWhat;
        EXPECT_EQ(result.Recognized, c.pszRecognized) << c.pszWhat;
        EXPECT_EQ(result.Rect, CRect(0, 0, c.nWidth, c.nHeight)) << c.pszWhat;
        EXPECT_EQ(recognizer->GetLastWidth(), 0) << c.pszWhat << " was classified";
        const COcrSymbolList& symbols = recognizer->GetResultStore().GetSymbols();
        ASSERT_EQ(symbols.GetCount(), 1) << c.pszWhat;
        EXPECT_EQ(symbols[0].Recognized, c.pszRecognized) << c.pszWhat;
        // A dot or dash is committed as read, anything else as unknown.
        EXPECT_EQ(symbols[0].Group, c.dScore > 0 ? 1 : -1) << c.pszWhat;
    }
}

TEST(OcrRecognizer, ReadGlyphsScoreByTheirText)
{
    const std::pair<const char*, double> cases[] = {{"l", 1.0}, {"_A", 1.0}, {"sm", 0.25}, {"ss", 0.25}, {"st", 0.25}};
    for (const auto& [pszLabel, dScore] : cases) {
        CScriptedRecognizer recognizer(pszLabel);
        auto pImage = RingImage(10, 20);
        COcrSymbolResult result;
        result.countBlack = 100;
        EXPECT_EQ(RecognizeWholeBlob(*recognizer, *pImage, result), dScore) << pszLabel;
        EXPECT_EQ(result.Recognized, COcrRecognizer::LabelToText(pszLabel)) << pszLabel;
        EXPECT_EQ(result.Group, 1) << pszLabel;
        EXPECT_EQ(result.countBlack, 100) << "the blob's ink count stays";
        // Only a score of 0.5 or more (or a single glyph) commits.
        ASSERT_EQ(recognizer->GetResultStore().GetSymbols().GetCount(), 1);
        EXPECT_EQ(recognizer->GetResultStore().GetSymbols()[0].Group, 1) << pszLabel;
    }
}

TEST(OcrRecognizer, RejectedAndImplausibleGlyphs)
{
    // The tree rejects the glyph: "*q".
    CScriptedRecognizer rejecting("q", 1000);
    auto pImage = RingImage(14, 14);
    COcrSymbolResult result;
    EXPECT_EQ(RecognizeWholeBlob(*rejecting, *pImage, result, false), 0);
    EXPECT_EQ(result.Recognized, "*");
    EXPECT_EQ(result.Alternative, "q");
    EXPECT_EQ(result.Group, -1);

    // The tree reads "k", which the bounds of "k" refuse.
    CScriptedRecognizer implausible("k");
    const int nFeatures = COcrFeatureExtractor::FEATURE_COUNT;
    const int k = 'k' - 'a' + 9;
    for (int i = 0; i < nFeatures; ++i) {
        implausible.tables.plausibility.values[size_t(2 * k * nFeatures + i)] = -1000;
        implausible.tables.plausibility.values[size_t((2 * k + 1) * nFeatures + i)] = -1000;
    }
    COcrSymbolResult implausibleResult;
    RecognizeWholeBlob(*implausible, *pImage, implausibleResult, false);
    EXPECT_EQ(implausibleResult.Recognized, "*");
    EXPECT_EQ(implausibleResult.Alternative, "k");
    EXPECT_EQ(implausibleResult.Group, -2);
}

// A rejected glyph does not carry the italic flag of the glyph read before.
TEST(OcrRecognizer, RejectedGlyphIsNotItalic)
{
    CScriptedRecognizer recognizer("l", 15);
    recognizer.tables.italic.weights.assign(OCR_ITALIC_FEATURE_COUNT, 0.0);
    recognizer.tables.italic.dBias = -1;
    auto pTall = RingImage(8, 30);
    COcrSymbolResult tall;
    RecognizeWholeBlob(*recognizer, *pTall, tall, false);
    EXPECT_EQ(tall.Recognized, "l");
    EXPECT_EQ(tall.iItalic, 1);
    auto pWide = RingImage(30, 14);
    COcrSymbolResult wide;
    RecognizeWholeBlob(*recognizer, *pWide, wide, false);
    EXPECT_EQ(wide.Recognized, "*");
    EXPECT_EQ(wide.Alternative, "l");
    EXPECT_EQ(wide.iItalic, 0);
}

// Three bars too wide to read together: cut at the gaps into three read
// pieces, each counted from the blob's 0; the blob itself reads "*".
TEST(OcrRecognizer, WideUnknownBlobIsCutIntoPieces)
{
    CScriptedRecognizer recognizer("l", 15);
    recognizer->SetSecondaryImage(nullptr, 100, 50);
    auto pImage = BlankOcrImage(30, 20);
    for (int x : {0, 12, 24})
        DrawOcrInk(*pImage, x, 0, 6, 20);
    COcrSymbolResult result;
    result.countBlack = 360;
    EXPECT_EQ(RecognizeWholeBlob(*recognizer, *pImage, result), 1.0);
    EXPECT_EQ(result.Recognized, "*");
    const COcrSymbolList& symbols = recognizer->GetResultStore().GetSymbols();
    ASSERT_EQ(symbols.GetCount(), 3);
    int nLeft = -1;
    for (const COcrSymbolResult& piece : symbols) {
        EXPECT_EQ(piece.Recognized, "l");
        EXPECT_EQ(piece.Group, 1);
        // In page coordinates, ordered by their left edges.
        EXPECT_GT(piece.Rect.left, nLeft);
        EXPECT_GE(piece.Rect.left, 100);
        EXPECT_EQ(piece.Rect.top, 50);
        nLeft = piece.Rect.left;
    }
    EXPECT_EQ(symbols[2].Rect.right, 130);
}

// An unknown glyph whose region shows more ink than its blob is read again
// from the region image, where the glyph lies at the blob's rectangle.
TEST(OcrRecognizer, UnknownGlyphIsRetriedOnTheRegionImage)
{
    // The blob: a ring with 1-pixel walls; in the region the same ring with
    // 3-pixel walls at (10, 5).
    auto pBlob = BlankOcrImage(10, 20);
    DrawOcrInk(*pBlob, 0, 0, 10, 1);
    DrawOcrInk(*pBlob, 0, 19, 10, 1);
    DrawOcrInk(*pBlob, 0, 0, 1, 20);
    DrawOcrInk(*pBlob, 9, 0, 1, 20);
    auto pRegion = BlankOcrImage(40, 30);
    pRegion->Paste(10, 5, *RingImage(10, 20));
    const CRect rect(10, 5, 20, 25);

    // A feature that grows with the walls tells the two apart.
    const auto featuresOf = [](CImage& image, int x, int y) {
        CScriptedRecognizer probe("q");
        COcrSymbolResult result;
        CRect glyph(0, 0, 10, 20);
        int count = 0;
        probe->RecognizeGlyph(&image, glyph, result, false, false, count, x, y);
        return probe->GetGlyphFeatures();
    };
    const CVector thin = featuresOf(*pBlob, 0, 0);
    const CVector thick = featuresOf(*pRegion, 10, 5);
    int nFeature = 0;
    while (nFeature < thin.GetSize() && thick.GetAt(nFeature) <= thin.GetAt(nFeature))
        ++nFeature;
    ASSERT_LT(nFeature, thin.GetSize());

    CScriptedRecognizer recognizer("l");
    recognizer.pRecognizer = std::make_unique<COcrRecognizer>(
        recognizer.machines.Leaf(recognizer.machines.Machine(nFeature, (thin.GetAt(nFeature) + thick.GetAt(nFeature)) / 2), "l"),
        recognizer.tables);
    recognizer->SetSecondaryImage(pRegion.get(), 200, 300);
    COcrSymbolResult result;
    result.countBlack = 56;
    EXPECT_EQ(recognizer->RecognizeBlob(pBlob.get(), rect, result, true), 1.0);
    EXPECT_EQ(result.Recognized, "l");
    EXPECT_EQ(result.Group, 3);
    EXPECT_EQ(result.countBlack, 144);
    const COcrSymbolList& symbols = recognizer->GetResultStore().GetSymbols();
    ASSERT_EQ(symbols.GetCount(), 1);
    EXPECT_EQ(symbols[0].Group, 3);
    EXPECT_EQ(symbols[0].Rect, CRect(210, 305, 220, 325));

    // Not retried when the region holds no more ink than the blob.
    CScriptedRecognizer same("l", 1000);
    same->SetSecondaryImage(pBlob.get(), 0, 0);
    COcrSymbolResult plain;
    plain.countBlack = 56;
    same->RecognizeBlob(pBlob.get(), CRect(0, 0, 10, 20), plain, false);
    EXPECT_EQ(plain.Group, -1);
    EXPECT_EQ(plain.countBlack, 56);
}

// The dot test reads the image it is given where the glyph lies: a hollow
// blob whose region shows a solid square is read again as a dot, once.
TEST(OcrRecognizer, RetryFindsADotWhereTheGlyphLies)
{
    auto pBlob = BlankOcrImage(9, 9);
    DrawOcrInk(*pBlob, 0, 0, 9, 1);
    DrawOcrInk(*pBlob, 0, 8, 9, 1);
    DrawOcrInk(*pBlob, 0, 0, 1, 9);
    DrawOcrInk(*pBlob, 8, 0, 1, 9);
    auto pRegion = BlankOcrImage(40, 30);
    DrawOcrInk(*pRegion, 20, 10, 9, 9);
    CScriptedRecognizer recognizer("q", 1000);
    recognizer->SetSecondaryImage(pRegion.get(), 0, 0);
    COcrSymbolResult result;
    result.countBlack = 32;
    EXPECT_EQ(recognizer->RecognizeBlob(pBlob.get(), CRect(20, 10, 29, 19), result, true), 0.25);
    EXPECT_EQ(result.Recognized, ".");
    EXPECT_EQ(result.Group, 3);
    const COcrSymbolList& symbols = recognizer->GetResultStore().GetSymbols();
    ASSERT_EQ(symbols.GetCount(), 1);
    EXPECT_EQ(symbols[0].Recognized, ".");
}

TEST(OcrRecognizer, UmlautMarks)
{
    CScriptedRecognizer recognizer("o");
    auto pImage = RingImage(14, 14);
    COcrSymbolResult result;
    result.Umlaut = 1;
    EXPECT_EQ(RecognizeWholeBlob(*recognizer, *pImage, result), 1.0);
    EXPECT_EQ(result.Recognized, CString(char(0x9A), 1));
    const COcrSymbolList& symbols = recognizer->GetResultStore().GetSymbols();
    ASSERT_EQ(symbols.GetCount(), 1);
    EXPECT_EQ(symbols[0].Recognized, CString(char(0x9A), 1));

    // Umlaut 0: the blob is skipped.
    COcrSymbolResult skipped;
    skipped.Umlaut = 0;
    EXPECT_EQ(RecognizeWholeBlob(*recognizer, *pImage, skipped), -1);
    EXPECT_EQ(skipped.Recognized, "*");
    EXPECT_EQ(symbols.GetCount(), 1);
}

TEST(OcrRecognizer, ReadDigitsRefusesSolidBlocks)
{
    COcrRecognizer recognizer;
    auto pImage = BlankOcrImage(10, 16);
    DrawOcrInk(*pImage, 0, 0, 10, 16);
    COcrSymbolResult result;
    EXPECT_EQ(recognizer.ReadDigits(pImage.get(), CRect(0, 0, 10, 16), result), 0);
    EXPECT_EQ(result.Recognized, "*");
}

// The trained recogniser reads the held-out fixture glyphs with the
// features the trainer took, and through the whole blob path.
TEST(OcrRecognizer, FixtureGlyphsThroughTheTrainedRecognizer)
{
    std::ifstream file(TestDataPath(QStringLiteral("ocr/glyphs.txt")).toStdString());
    ASSERT_TRUE(file.good());
    std::string strKey;
    int nGlyphs = 0;
    int nRead = 0;
    int nDigits = 0;
    while (file >> strKey) {
        int nCode = 0;
        int nWidth = 0;
        int nHeight = 0;
        file >> nCode >> nWidth >> nHeight;
        CImage image(nWidth, nHeight);
        image.Fill(0);
        for (int y = 0; y < nHeight; ++y) {
            std::string strRow;
            file >> strRow;
            for (int x = 0; x < nWidth; ++x)
                image.SetPixel(x, y, strRow[size_t(x)] == '#' ? 1 : 0);
        }
        file >> strKey;
        CVector expected(COcrFeatureExtractor::FEATURE_COUNT);
        for (int i = 0; i < expected.GetSize(); ++i) {
            double dValue = 0;
            file >> dValue;
            expected.SetAt(i, dValue);
        }
        COcrRecognizer recognizer;
        COcrSymbolResult result;
        RecognizeWholeBlob(recognizer, image, result, false);
        for (int i = 0; i < expected.GetSize(); ++i)
            ASSERT_EQ(recognizer.GetGlyphFeatures().GetAt(i), expected.GetAt(i)) << "glyph " << nCode << " feature " << i;
        const CString label = recognizer.ClassifyCharacter(expected);
        // Read as the tree reads the features, or refused by the bounds.
        if (label[0] != '*') {
            EXPECT_EQ(result.Group == -2 ? result.Alternative : result.Recognized,
                      result.Group == -2 ? label : COcrRecognizer::LabelToText(label))
                << "glyph " << nCode;
        }
        nRead += result.Group > 0;
        ++nGlyphs;
        if (nCode + 31 >= '0' && nCode + 31 <= '9') {
            COcrSymbolResult digit;
            EXPECT_EQ(recognizer.ReadDigits(&image, CRect(0, 0, nWidth, nHeight), digit), 1.0);
            EXPECT_EQ(digit.Recognized, CString(char(nCode + 31), 1));
            ++nDigits;
        }
    }
    EXPECT_GE(nGlyphs, 15);
    EXPECT_GE(nRead, nGlyphs / 2);
    EXPECT_GE(nDigits, 3);
}

} // namespace
} // namespace tv
