// The compiled-in classifier tables.
#include "Recognition/ocr/OcrEmbeddedTables.h"

#include <stdexcept>
#include <vector>

// Laid out by OcrEmbeddedTableData.S.
#define OCR_EMBEDDED_TABLE(name)                                                                                          \
    extern "C" const unsigned char ocr_##name##_table[];                                                                \
    extern "C" const unsigned char ocr_##name##_end[];
// Each table has a start and an end symbol; C linkage keeps the names unmangled so that they match
// the assembler's labels.
OCR_EMBEDDED_TABLE(svm_tree)
OCR_EMBEDDED_TABLE(plausibility)
OCR_EMBEDDED_TABLE(digits)
OCR_EMBEDDED_TABLE(italic)
#undef OCR_EMBEDDED_TABLE

namespace tv {

namespace {

// Copies the bytes, since the readers are handed a vector.
std::vector<unsigned char> OcrEmbeddedTableVector(OcrTableId id)
{
    const TOcrEmbeddedBytes bytes = GetOcrEmbeddedBytes(id);
    return std::vector<unsigned char>(bytes.pData, bytes.pData + bytes.nSize);
}

// Turns a reader's refusal into an exception that names the table and carries the reason from
// failure.
void RequireOcrTable(BOOL bRead, const char* pszTable, const TOcrTableFailure& failure)
{
    if (!bRead)
        throw std::runtime_error(std::string("compiled-in ") + pszTable + " table refused: " + failure.Describe());
}

// The node pointers come from tables.svm, so the tables must stay unchanged and in place for as
// long as nodes is used.
struct TOcrLoadedTables {
    TOcrClassifierTables tables;
    // Per node in OcrTreeNodeNames order.
    std::vector<const TOcrSvmNode*> nodes;

    // Reads the four tables in turn; the first refusal throws, so no partly filled object is ever
    // handed out.
    TOcrLoadedTables()
    {
        TOcrTableFailure failure;
        RequireOcrTable(ReadOcrSvmTables(OcrEmbeddedTableVector(OcrTableId::svmTree), tables.svm, failure), "tree", failure);
        RequireOcrTable(ReadOcrPlausibilityTable(OcrEmbeddedTableVector(OcrTableId::plausibility), tables.plausibility, failure),
                        "plausibility", failure);
        RequireOcrTable(ReadOcrDigitTables(OcrEmbeddedTableVector(OcrTableId::digits), tables.digits, failure), "digit", failure);
        RequireOcrTable(ReadOcrItalicTables(OcrEmbeddedTableVector(OcrTableId::italic), tables.italic, failure), "italic", failure);
        // The reader has checked that every node is there once.
        for (const std::string& strName : OcrTreeNodeNames())
            nodes.push_back(tables.svm.Find(strName));
    }
};

const TOcrLoadedTables& OcrLoadedTables()
{
    // Built on the first call, with concurrent first calls waiting for it. If the constructor
    // throws, the next call tries again.
    static const TOcrLoadedTables loaded;
    return loaded;
}

} // namespace

TOcrEmbeddedBytes GetOcrEmbeddedBytes(OcrTableId id) noexcept
{
    const auto span = [](const unsigned char* pBegin, const unsigned char* pEnd) {
        // The end symbol lies one past the last byte, so the difference is the size.
        return TOcrEmbeddedBytes{pBegin, size_t(pEnd - pBegin)};
    };
    switch (id) {
    case OcrTableId::svmTree:
        return span(ocr_svm_tree_table, ocr_svm_tree_end);
    case OcrTableId::plausibility:
        return span(ocr_plausibility_table, ocr_plausibility_end);
    case OcrTableId::digits:
        return span(ocr_digits_table, ocr_digits_end);
    case OcrTableId::italic:
        return span(ocr_italic_table, ocr_italic_end);
    }
    // Reached only by a value outside the enumeration.
    return {nullptr, 0};
}

const TOcrClassifierTables& GetOcrEmbeddedTables()
{
    return OcrLoadedTables().tables;
}

const TOcrSvmNode& GetOcrEmbeddedSvmNode(int nIndex)
{
    // The index is not checked: it must be at least 0 and below the number of node names.
    return *OcrLoadedTables().nodes[size_t(nIndex)];
}

} // namespace tv
