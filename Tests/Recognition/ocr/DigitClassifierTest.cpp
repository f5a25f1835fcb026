/*
 * Tests ClassifyDigit with hand-made tables whose outcome is known beforehand. A case builds a
 * bench, overrides scores or bounds, then calls Classify, which passes the tables and the already
 * computed extractor on. The return value is the accepted digit or -1. The optional best pointer
 * and symbol list also tell which digit led when its bounds turned it down.
 */
#include "Recognition/ocr/DigitClassifier.h"

#include "OcrTestImages.h"
#include "Recognition/ocr/OcrFeatureExtractor.h"
#include "Recognition/ocr/OcrResultStore.h"
#include "Recognition/ocr/PictureInterface.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

constexpr int DIGIT_TEST_FEATURES = COcrFeatureExtractor::FEATURE_COUNT;

// A ring glyph computed once; the tables make digit d score scores[d]
// (only the constant first scaled feature counts) and give every digit the
// bounds f0 - 10 .. f0 + 10 unless a case sets others.
struct CDigitTestBench {
    // The members are declared in the order they are handed on by raw pointer, so destruction runs
    // backwards and the image outlives the picture and the extractor.
    std::unique_ptr<CImage> pImage = test::BlankOcrImage(12, 18);
    CNormalizedPictureInterface picture;
    COcrFeatureExtractor extractor;
    TOcrDigitTables tables;
    int f0 = 0;

    CDigitTestBench()
    {
        test::DrawOcrInk(*pImage, 0, 0, 12, 3);
        test::DrawOcrInk(*pImage, 0, 15, 12, 3);
        test::DrawOcrInk(*pImage, 0, 0, 3, 18);
        test::DrawOcrInk(*pImage, 9, 0, 3, 18);
        picture.SetImage(pImage.get(), CRect(0, 0, 12, 18), 0, 0);
        extractor.SetPicture(&picture);
        extractor.Compute(0);
        TDigitFeatures features;
        int w = 0;
        int h = 0;
        extractor.GetFeatures(DIGIT_TEST_FEATURES, features.raw, &w, &h);
        f0 = int(features.raw.GetAt(0));
        // Scales of 0 take the glyph's raw values out of the score. The offset of 1 leaves scaled
        // feature 0 at 1, so its weight for a digit is that digit's score.
        tables.scale.assign(OCR_DIGIT_FEATURE_COUNT, 0.0);
        tables.offset.assign(OCR_DIGIT_FEATURE_COUNT, 0.0);
        tables.offset[0] = 1.0;
        tables.weights.assign(size_t(OCR_DIGIT_FEATURE_COUNT) * OCR_DIGIT_COUNT, 0.0);
        tables.bias.assign(OCR_DIGIT_COUNT, 0.0);
        tables.bounds.assign(size_t(TDigitFeatures().raw.GetSize()) * TOcrDigitTables::BOUND_ROW_COUNT, 0);
        for (int d = 0; d < OCR_DIGIT_COUNT; ++d)
            SetBounds(d, f0 - 10, f0 + 10);
    }
    void SetScores(const std::vector<double>& scores)
    {
        // The first OCR_DIGIT_COUNT weights belong to scaled feature 0, one for each digit, so
        // scores needs at least that many values.
        for (int d = 0; d < OCR_DIGIT_COUNT; ++d)
            tables.weights[size_t(d)] = scores[size_t(d)];
    }
    // Bounds lie in pairs of rows, low in row 2d and high in row 2d + 1: digit 4 uses rows 8 and
    // 9. Only the first column is written.
    void SetBounds(int d, int lo, int hi)
    {
        tables.bounds[size_t(2 * d) * DIGIT_TEST_FEATURES] = lo;
        tables.bounds[size_t(2 * d + 1) * DIGIT_TEST_FEATURES] = hi;
    }
    int Classify(COcrSymbolList* pSink, int* pBest = nullptr)
    {
        TDigitFeatures features;
        return ClassifyDigit(tables, features, extractor, CRect(3, 4, 15, 22), pSink, pBest);
    }
};

TEST(DigitClassifier, DigitChars)
{
    EXPECT_EQ(DigitChar(0), '0');
    EXPECT_EQ(DigitChar(9), '9');
    EXPECT_EQ(DigitChar(-1), '_');
    EXPECT_EQ(DigitChar(10), '_');
}

TEST(DigitClassifier, BestAndRunnerUp)
{
    struct Case {
        std::vector<double> scores;
        int nDigit;
        const char* pszRecognized;
        const char* pszAlternative;
    };
    const Case cases[] = {
        {{0, -1, -2, 0, -5, -1, 0, -3, 0, -0.5}, -1, "*", "_"}, // nothing above 0
        {{0, 0, 0, 5, 0, 5, 0, 2, 0, 0}, 3, "3", "5"},           // a tie keeps the smaller digit
        {{0, 0, 3, 5, 0, 3, 0, 0, 0, 0}, 3, "3", "2"},           // an equal runner-up does not replace it
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0.1}, 9, "9", "_"},
    };
    for (const Case& c : cases) {
        CDigitTestBench bench;
        bench.SetScores(c.scores);
        COcrSymbolList sink;
        // No outcome yields -2, so a -1 afterwards proves that the best digit was written.
        int nBest = -2;
        EXPECT_EQ(bench.Classify(&sink, &nBest), c.nDigit) << c.pszRecognized << c.pszAlternative;
        EXPECT_EQ(nBest, c.nDigit);
        ASSERT_EQ(sink.GetCount(), 1);
        EXPECT_EQ(sink[0].Recognized, c.pszRecognized);
        EXPECT_EQ(sink[0].Alternative, c.pszAlternative);
        EXPECT_EQ(sink[0].Group, 1);
        EXPECT_EQ(sink[0].Rect, CRect(3, 4, 15, 22));
    }
}

// lo - 1 < f0 < hi + 1 on the first feature only.
TEST(DigitClassifier, BoundsOfTheBestDigit)
{
    // The probe only supplies f0 for the case table; each case's own bench draws the same ring and
    // gets the same value.
    CDigitTestBench probe;
    const int f0 = probe.f0;
    struct Case {
        int lo;
        int hi;
        bool bStands;
    };
    const Case cases[] = {
        {f0 + 1, f0 + 5, false}, // f0 = lo - 1
        {f0, f0 + 5, true},      // f0 = lo
        {f0 - 5, f0, true},      // f0 = hi
        {f0 - 5, f0 - 1, false}, // f0 = hi + 1
    };
    for (const Case& c : cases) {
        CDigitTestBench bench;
        bench.SetScores({0, 0, 0, 0, 4, 0, 0, 1, 0, 0});
        bench.SetBounds(4, c.lo, c.hi);
        COcrSymbolList sink;
        int nBest = -2;
        EXPECT_EQ(bench.Classify(&sink, &nBest), c.bStands ? 4 : -1) << c.lo << ".." << c.hi;
        // A rejected digit is still reported.
        EXPECT_EQ(nBest, 4);
        ASSERT_EQ(sink.GetCount(), 1);
        // Rejection moves the best digit into the alternative, where it displaces the runner-up 7.
        EXPECT_EQ(sink[0].Recognized, c.bStands ? "4" : "*");
        EXPECT_EQ(sink[0].Alternative, c.bStands ? "7" : "4");
    }
}

TEST(DigitClassifier, WithoutSinkNothingIsWritten)
{
    CDigitTestBench bench;
    bench.SetScores({0, 0, 2, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(bench.Classify(nullptr), 2);
    // f0 lies 3 below the low bound, beyond the tolerance of one.
    bench.SetBounds(2, bench.f0 + 3, bench.f0 + 4);
    EXPECT_EQ(bench.Classify(nullptr), -1);
    // Now no score exceeds 0, so the -1 no longer depends on the bounds.
    bench.SetScores({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(bench.Classify(nullptr), -1);
}

} // namespace
} // namespace tv
