#pragma once
// The digit classifier: a linear classifier over the ten digits for glyphs
// that can only be digits, with a bounds test of the best digit's first
// feature.

#include "Recognition/ocr/OcrTables.h"
#include "Recognition/ocr/Vector.h"

namespace tv {

class COcrFeatureExtractor;
class COcrSymbolList;
class CRect;

struct TDigitFeatures {
    TDigitFeatures();

    CVector scaled; // the first OCR_DIGIT_FEATURE_COUNT features, scaled
    CVector raw;    // every feature as the extractor computes it
};

// '0' + nDigit for 0 to 9, else '_' (no digit).
char DigitChar(int nDigit);

// Scales features.raw into features.scaled and scores the digits: the best
// digit (-1 when none scores above 0) and in nSecond the runner-up.
int RankDigits(const TOcrDigitTables& tables, TDigitFeatures& features, int& nSecond);

// The digit (0-9) the extractor's features show, or -1. The result (the
// digit, or "*" with the best digit as the alternative) is appended to
// pSink when one is given. pBest receives the best digit before the bounds
// test (-1 for none). The trained tables unless others are given.
int ClassifyDigit(TDigitFeatures& features, COcrFeatureExtractor& extractor, const CRect& rect, COcrSymbolList* pSink,
                  int* pBest = nullptr);
int ClassifyDigit(const TOcrDigitTables& tables, TDigitFeatures& features, COcrFeatureExtractor& extractor, const CRect& rect,
                  COcrSymbolList* pSink, int* pBest = nullptr);

} // namespace tv
