#pragma once
// The texts of a result list in one string, for the text-engine tests.

#include "Recognition/ocr/OcrResultStore.h"

#include <string>

namespace tv::test {

// The Recognized texts in list order, joined by '|'.
inline std::string OcrTexts(const COcrSymbolList& list)
{
    std::string texts;
    for (const COcrSymbolResult& result : list) {
        if (!texts.empty())
            texts += '|';
        texts += result.Recognized.GetString();
    }
    return texts;
}

} // namespace tv::test
