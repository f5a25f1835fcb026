#pragma once
// The trained tables of the own text engine's classifiers: the shape of the
// SVM character tree and its node tables, the per-character feature bounds,
// the digit classifier and the italic test. Each table is a little-endian
// binary file under Resources/ocr/, written by Tools/ocrtrain; a reader
// checks every size and count before it reads and refuses a damaged table
// whole (FALSE, empty tables and the failure's reason and byte offset).
//
// Common header: 4 magic bytes, then the format version as an unsigned
// 32-bit value. Integers are 32-bit, reals IEEE doubles.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Recognition/ocr/OcrFeatureExtractor.h"

#include <QString>

#include <string>
#include <vector>

namespace tv {

constexpr int OCR_TABLE_VERSION = 1;
constexpr int OCR_INNER_NODE_COUNT = 66;
constexpr int OCR_LEAF_COUNT = 67;
constexpr int OCR_NODE_COUNT = OCR_INNER_NODE_COUNT + OCR_LEAF_COUNT;
// Characters with feature bounds: every leaf but "gs".
constexpr int OCR_PLAUSIBLE_CHARACTER_COUNT = 66;
constexpr int OCR_DIGIT_FEATURE_COUNT = 69;
constexpr int OCR_DIGIT_COUNT = 10;
// The italic test reads every feature but ITALIC_SKIPPED_FEATURE.
constexpr int OCR_ITALIC_FEATURE_COUNT = COcrFeatureExtractor::FEATURE_COUNT - 1;
constexpr int OCR_ITALIC_SKIPPED_FEATURE = 146;

// One inner node of the tree: its class name and its children's, the one
// that f(x) > 0 selects first.
struct TOcrTreeNode {
    const char* pszName;
    const char* pszPositive;
    const char* pszNegative;
};

// The tree's inner nodes; the root is "CSVM66". A leaf's class name is
// "CSVM" followed by its label.
inline constexpr TOcrTreeNode OcrTreeShape[OCR_INNER_NODE_COUNT] = {
    {"CSVM01", "CSVM1", "CSVM_I"},   {"CSVM02", "CSVMn", "CSVM_H"},   {"CSVM03", "CSVM01", "CSVMl"},
    {"CSVM04", "CSVM17", "CSVMh"},   {"CSVM05", "CSVM03", "CSVMi"},   {"CSVM06", "CSVM02", "CSVMu"},
    {"CSVM07", "CSVM05", "CSVMj"},   {"CSVM08", "CSVM07", "CSVMt"},   {"CSVM09", "CSVM_B", "CSVM_R"},
    {"CSVM10", "CSVM08", "CSVMse"},  {"CSVM11", "CSVMsh", "CSVMsn"},  {"CSVM12", "CSVM10", "CSVM_J"},
    {"CSVM13", "CSVMw", "CSVM_M"},   {"CSVM14", "CSVM12", "CSVMss"},  {"CSVM15", "CSVMp", "CSVM_F"},
    {"CSVM16", "CSVM14", "CSVMsr"},  {"CSVM17", "CSVMb", "CSVMsf"},   {"CSVM18", "CSVM06", "CSVM09"},
    {"CSVM19", "CSVM15", "CSVMr"},   {"CSVM20", "CSVM18", "CSVM13"},  {"CSVM21", "CSVM19", "CSVM_E"},
    {"CSVM22", "CSVM16", "CSVMsj"},  {"CSVM23", "CSVM20", "CSVM_D"},  {"CSVM24", "CSVM22", "CSVMsl"},
    {"CSVM25", "CSVM2", "CSVMz"},    {"CSVM26", "CSVMv", "CSVM_Y"},   {"CSVM27", "CSVM6", "CSVM23"},
    {"CSVM28", "CSVM7", "CSVM_T"},   {"CSVM29", "CSVM27", "CSVM21"},  {"CSVM30", "CSVM29", "CSVM28"},
    {"CSVM31", "CSVM24", "CSVM11"},  {"CSVM32", "CSVMf", "CSVMy"},    {"CSVM33", "CSVM30", "CSVM04"},
    {"CSVM34", "CSVM67", "CSVM32"},  {"CSVM35", "CSVM8", "CSVMs"},    {"CSVM36", "CSVM_G", "CSVM_Q"},
    {"CSVM37", "CSVM34", "CSVMk"},   {"CSVM38", "CSVM5", "CSVM35"},   {"CSVM39", "CSVMd", "CSVMq"},
    {"CSVM41", "CSVM31", "CSVM37"},  {"CSVM42", "CSVM41", "CSVM38"},  {"CSVM43", "CSVM42", "CSVMg"},
    {"CSVM44", "CSVMo", "CSVM36"},   {"CSVM45", "CSVM43", "CSVMc"},   {"CSVM46", "CSVM45", "CSVM44"},
    {"CSVM47", "CSVM46", "CSVMm"},   {"CSVM48", "CSVM47", "CSVM9"},   {"CSVM49", "CSVMx", "CSVM_K"},
    {"CSVM50", "CSVM48", "CSVMa"},   {"CSVM51", "CSVM50", "CSVMe"},   {"CSVM52", "CSVM51", "CSVMsa"},
    {"CSVM53", "CSVM52", "CSVM26"},  {"CSVM54", "CSVM53", "CSVM_N"},  {"CSVM55", "CSVM54", "CSVM3"},
    {"CSVM56", "CSVM55", "CSVM49"},  {"CSVM57", "CSVM56", "CSVMsi"},  {"CSVM58", "CSVM39", "CSVM_A"},
    {"CSVM59", "CSVM57", "CSVM58"},  {"CSVM60", "CSVM59", "CSVMsq"},  {"CSVM61", "CSVM60", "CSVM25"},
    {"CSVM62", "CSVM61", "CSVM_L"},  {"CSVM63", "CSVM62", "CSVM4"},   {"CSVM64", "CSVMsm", "CSVMst"},
    {"CSVM65", "CSVM63", "CSVMsd"},  {"CSVM66", "CSVM65", "CSVM64"},  {"CSVM67", "CSVM33", "CSVMgs"},
};

// The leaves' labels; the first 66 in the order of the plausibility rows
// (digits, lower case, capitals, punctuation by the letter after "s").
inline constexpr const char* OCR_LEAF_LABELS[OCR_LEAF_COUNT] = {
    "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "a",  "b",  "c",  "d",  "e",  "f",  "g",  "h",
    "i",  "j",  "k",  "l",  "m",  "n",  "o",  "p",  "q",  "r",  "s",  "t",  "u",  "v",  "w",  "x",  "y",
    "z",  "_A", "_B", "_D", "_E", "_F", "_G", "_H", "_I", "_J", "_K", "_L", "_M", "_N", "_Q", "_R", "_T",
    "_Y", "sa", "sd", "se", "sf", "sh", "si", "sj", "sl", "sm", "sn", "sq", "sr", "ss", "st", "gs",
};

// Every node's class name: the inner nodes in OcrTreeShape's order, then
// the leaves in OCR_LEAF_LABELS order.
std::vector<std::string> OcrTreeNodeNames();

// The first thing wrong with a refused table.
struct TOcrTableFailure {
    long nOffset = -1; // -1 while nothing has gone wrong
    std::string strReason;

    BOOL IsSet() const { return nOffset >= 0; }
    // "<reason> at byte <offset>".
    std::string Describe() const;
};

// One node's machine: f(x) = sum of coefficient i times (support vector i .
// x) minus the bias; f > 0 gives model label 0.
struct TOcrSvmNode {
    std::string strName;
    int l = 0;
    int modelLabels[2] = {};
    // Support vectors of the first and of the second model class; they add
    // up to l.
    int classCounts[2] = {};
    double dBias = 0;
    std::vector<double> supportVectors; // l rows of 183, row after row
    std::vector<double> coefficients;   // l
};

// Every node of OcrTreeShape and every leaf, in file order.
struct TOcrSvmNodeTables {
    std::vector<TOcrSvmNode> nodes;

    // Null for a name not in the tables.
    const TOcrSvmNode* Find(const std::string& strName) const;
};

// Rows 2k and 2k+1 are the lower and upper bounds of every feature for
// character k (OCR_LEAF_LABELS order), the last row each feature's range.
struct TOcrPlausibilityTable {
    static constexpr int ROW_COUNT = 2 * OCR_PLAUSIBLE_CHARACTER_COUNT + 1;
    std::vector<int> values; // ROW_COUNT rows of 183

    int At(int nRow, int nFeature) const { return values[size_t(nRow) * COcrFeatureExtractor::FEATURE_COUNT + size_t(nFeature)]; }
};

struct TOcrDigitTables {
    static constexpr int BOUND_ROW_COUNT = 2 * OCR_DIGIT_COUNT;
    std::vector<double> scale;   // per digit feature
    std::vector<double> offset;  // per digit feature
    std::vector<double> weights; // row j: feature j's weights for the digits 0 to 9
    std::vector<double> bias;    // per digit, subtracted from its score
    std::vector<int> bounds;     // rows 2d, 2d+1: digit d's lower and upper bounds, 183 each
};

struct TOcrItalicTables {
    std::vector<double> scale;   // per feature read
    std::vector<double> offset;
    std::vector<double> weights;
    double dBias = 0;
};

// The bytes of a file or of a Qt resource (a path starting with ':');
// FALSE with the reason when it cannot be read.
BOOL LoadOcrTableFile(const QString& strPath, std::vector<unsigned char>& bytes, TOcrTableFailure& failure);

BOOL ReadOcrSvmTables(const std::vector<unsigned char>& bytes, TOcrSvmNodeTables& tables, TOcrTableFailure& failure);
BOOL ReadOcrPlausibilityTable(const std::vector<unsigned char>& bytes, TOcrPlausibilityTable& table,
                              TOcrTableFailure& failure);
BOOL ReadOcrDigitTables(const std::vector<unsigned char>& bytes, TOcrDigitTables& tables, TOcrTableFailure& failure);
BOOL ReadOcrItalicTables(const std::vector<unsigned char>& bytes, TOcrItalicTables& tables, TOcrTableFailure& failure);

} // namespace tv
