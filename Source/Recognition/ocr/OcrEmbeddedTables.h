#pragma once
// The own text engine's trained tables as the program holds them: the
// files of Resources/ocr compiled into the read-only data, read once and
// then shared read-only by every recogniser.

#include "Recognition/ocr/OcrTables.h"

#include <cstddef>

namespace tv {

enum class OcrTableId { svmTree, plausibility, digits, italic };

// The compiled-in bytes of one table file.
struct TOcrEmbeddedBytes {
    const unsigned char* pData;
    size_t nSize;
};

TOcrEmbeddedBytes GetOcrEmbeddedBytes(OcrTableId id) noexcept;

struct TOcrClassifierTables {
    TOcrSvmNodeTables svm;
    TOcrPlausibilityTable plausibility;
    TOcrDigitTables digits;
    TOcrItalicTables italic;
};

// The compiled-in tables, read on first use. A table the readers refuse is
// a broken build: std::runtime_error with the reader's reason.
const TOcrClassifierTables& GetOcrEmbeddedTables();

// The compiled-in machine of a node of the character tree, by its index in
// OcrTreeNodeNames order.
const TOcrSvmNode& GetOcrEmbeddedSvmNode(int nIndex);

} // namespace tv
