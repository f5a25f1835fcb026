/*
 * Recognises one digit from its features. ClassifyDigit has the extractor fill the raw values,
 * RankDigits scales them and scores each digit with a linear function, and the winner must then
 * pass a bounds check. The result goes to the sink as text and to the caller as a number, -1 for a
 * rejection. TDigitFeatures is a work buffer that each call overwrites.
 */
#include "Recognition/ocr/DigitClassifier.h"

#include "Recognition/ocr/OcrEmbeddedTables.h"
#include "Recognition/ocr/OcrResultStore.h"
#include "Recognition/ocr/SVM.h"

namespace tv {

TDigitFeatures::TDigitFeatures()
    : scaled(OCR_DIGIT_FEATURE_COUNT)
    , raw(COcrFeatureExtractor::FEATURE_COUNT)
{
}

char DigitChar(int nDigit)
{
    return nDigit >= 0 && nDigit <= 9 ? char('0' + nDigit) : '_';
}

int ClassifyDigit(TDigitFeatures& features, COcrFeatureExtractor& extractor, const CRect& rect, COcrSymbolList* pSink,
                  int* pBest)
{
    return ClassifyDigit(GetOcrEmbeddedTables().digits, features, extractor, rect, pSink, pBest);
}

int RankDigits(const TOcrDigitTables& tables, TDigitFeatures& features, int& nSecond)
{
    for (int j = 0; j < OCR_DIGIT_FEATURE_COUNT; ++j)
        features.scaled.SetAt(j, features.raw.GetAt(j) * tables.scale[size_t(j)] + tables.offset[size_t(j)]);
    // Strict comparisons: a tie keeps the smaller digit, and a digit needs a
    // positive score.
    int nBest = -1;
    nSecond = -1;
    double dBest = 0;
    double dSecond = 0;
    for (int d = 0; d < OCR_DIGIT_COUNT; ++d) {
        double dScore = -tables.bias[size_t(d)];
        for (int j = 0; j < OCR_DIGIT_FEATURE_COUNT; ++j)
            dScore += features.scaled.GetAt(j) * tables.weights[size_t(j) * OCR_DIGIT_COUNT + size_t(d)];
        // Scores of 0.4, 0.9 and 0.6 for 0, 1 and 2 make 1 the best and 2 the second. With a
        // single positive score nSecond stays -1, which DigitChar writes as '_'.
        if (dScore > dBest) {
            nSecond = nBest;
            dSecond = dBest;
            nBest = d;
            dBest = dScore;
        } else if (dScore > dSecond) {
            nSecond = d;
            dSecond = dScore;
        }
    }
    return nBest;
}

int ClassifyDigit(const TOcrDigitTables& tables, TDigitFeatures& features, COcrFeatureExtractor& extractor, const CRect& rect,
                  COcrSymbolList* pSink, int* pBest)
{
    int nWidth = 0;
    int nHeight = 0;
    // The extractor is not given rect, which is only copied into the result.
    extractor.GetFeatures(COcrFeatureExtractor::FEATURE_COUNT, features.raw, &nWidth, &nHeight);
    int nSecond = -1;
    const int nBest = RankDigits(tables, features, nSecond);
    // The caller gets the winner of the ranking here even if the bounds check then rejects it.
    if (pBest)
        *pBest = nBest;

    bool bStands = false;
    if (nBest >= 0) {
        const int nFeatures = COcrFeatureExtractor::FEATURE_COUNT;
        const double f0 = features.raw.GetAt(0);
        // Each digit has two rows of bounds, low then high, so 4 uses rows 8 and 9. Only the first
        // feature is tested, with a margin of 1: bounds 10 and 20 accept values between 9 and 21,
        // both excluded.
        const int lo = tables.bounds[size_t(2 * nBest) * nFeatures];
        const int hi = tables.bounds[size_t(2 * nBest + 1) * nFeatures];
        bStands = lo - 1 < f0 && f0 < hi + 1;
    }
    COcrSymbolResult result;
    result.Rect = rect;
    result.Group = 1;
    if (bStands) {
        result.Recognized = CString(DigitChar(nBest), 1);
        result.Alternative = CString(DigitChar(nSecond), 1);
    } else {
        result.Recognized = OCR_REJECT_TEXT;
        // A rejected digit is still passed on as the alternative, or '_' if no score was positive.
        result.Alternative = CString(DigitChar(nBest), 1);
    }
    // Without a sink the result has nowhere to go, on either path.
    if (pSink)
        pSink->Append(result);
    return bStands ? nBest : -1;
}

} // namespace tv
