/*
 * Checks the OCR classifier tables from three sides: the shape of the classifier tree, the readers
 * that turn table bytes into structures, and the numbers that follow from the committed tables.
 * The table files are loaded as raw bytes and handed to the reader for their kind, which either
 * fills its output or reports a failure and leaves the output empty. Damaged input is made by
 * cutting real files short or by writing a synthetic tree table with one wrong node or header
 * field. The last tests recompute scores and features and compare them with figures stored in text
 * fixtures, which are read strictly in order.
 */
#include "Recognition/ocr/OcrTables.h"

#include "../../TestData.h"
#include "Recognition/ImageToolkit/Image.h"
#include "Recognition/ocr/PictureInterface.h"
#include "Recognition/ocr/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace tv {
namespace {

// The header case in DamagedTreeTablesAreRefused writes this count as the literal 183, so the two
// have to change together.
constexpr int OCR_TEST_FEATURES = COcrFeatureExtractor::FEATURE_COUNT;

// Returns the bytes of one table file from the resource folder. A failed load is recorded with
// EXPECT, because ASSERT cannot be used in a function that returns a value; the caller then goes
// on with whatever bytes it gets, and its own reader check stops it.
std::vector<unsigned char> CommittedOcrTable(const char* pszName)
{
    std::vector<unsigned char> bytes;
    TOcrTableFailure failure;
    EXPECT_TRUE(LoadOcrTableFile(TestDataPath(QStringLiteral("../../Resources/ocr/")) + pszName, bytes, failure))
        << failure.Describe();
    return bytes;
}

// Little-endian table bytes written field by field.
struct COcrTableBytes {
    std::vector<unsigned char> bytes;

    // Copies the characters without the terminating zero, so a tag such as "OSVM" takes exactly
    // four bytes.
    COcrTableBytes& Raw(const char* psz)
    {
        bytes.insert(bytes.end(), psz, psz + std::strlen(psz));
        return *this;
    }
    // Writes the low 32 bits, lowest byte first. The wide parameter is turned unsigned before
    // shifting, so -1 comes out as FF FF FF FF and 1 << 30 as 00 00 00 40.
    COcrTableBytes& Int(int64_t n)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(uint64_t(n) >> (8 * i)));
        return *this;
    }
    COcrTableBytes& Double(double d)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
        return *this;
    }
    // One length byte followed by the characters: "CSVM66" becomes 6 and then its six letters. The
    // length has to fit in a byte, so names stay below 256 characters.
    COcrTableBytes& Name(const std::string& str)
    {
        bytes.push_back(static_cast<unsigned char>(str.size()));
        return Raw(str.c_str());
    }
    // A node of one support vector.
    COcrTableBytes& Node(const std::string& strName, double dValue = 0.5)
    {
        // The field order after the name is the number of support vectors, the two labels, the two
        // class counts and the bias. The counts 1 and 0 add up to the one support vector, as the
        // reader demands. The vector's features follow, then its coefficient.
        Name(strName).Int(1).Int(1).Int(-1).Int(1).Int(0).Double(0.25);
        for (int i = 0; i < OCR_TEST_FEATURES; ++i)
            Double(dValue);
        return Double(1.0);
    }
};

// A well-formed tree table; change(i, bytes) may write node i otherwise.
std::vector<unsigned char> OcrTestSvmTable(
    const std::function<bool(size_t, const std::string&, COcrTableBytes&)>& change = nullptr)
{
    COcrTableBytes table;
    table.Raw("OSVM").Int(OCR_TABLE_VERSION).Int(OCR_TEST_FEATURES).Int(OCR_NODE_COUNT);
    const std::vector<std::string> names = OcrTreeNodeNames();
    // A change function that returns true has written node i itself, and the default node is left
    // out. One that returns false must have written nothing, or the node would be preceded by
    // stray bytes.
    for (size_t i = 0; i < names.size(); ++i)
        if (!change || !change(i, names[i], table))
            table.Node(names[i]);
    return table.bytes;
}

// Counts the steps from a node up to the root, which is the name without an entry in parents. The
// root itself, or an unknown name, gives 0. The map must hold no cycle, since the walk ends only
// at a name without a parent.
int OcrTestDepth(const std::string& strNode, const std::map<std::string, std::string>& parents)
{
    int nDepth = 0;
    for (auto it = parents.find(strNode); it != parents.end(); it = parents.find(it->second))
        ++nDepth;
    return nDepth;
}

TEST(OcrTables, TreeShapeIsOneTreeOverEveryLeaf)
{
    std::set<std::string> inner;
    for (const TOcrTreeNode& node : OcrTreeShape)
        EXPECT_TRUE(inner.insert(node.pszName).second) << node.pszName;
    std::map<std::string, std::string> parents;
    // emplace refuses a key that is already there, so a child listed under two parents shows up as
    // a false second member.
    for (const TOcrTreeNode& node : OcrTreeShape)
        for (const char* pszChild : {node.pszPositive, node.pszNegative})
            EXPECT_TRUE(parents.emplace(pszChild, node.pszName).second) << pszChild << " has two parents";
    std::set<std::string> leaves;
    for (const char* pszLabel : OCR_LEAF_LABELS)
        leaves.insert(std::string("CSVM") + pszLabel);
    // The set drops repeated labels, so reaching the full count shows that the labels differ from
    // each other.
    EXPECT_EQ(leaves.size(), size_t(OCR_LEAF_COUNT));
    // Every node but the root hangs below one parent; every child is a node.
    EXPECT_EQ(parents.size(), size_t(OCR_NODE_COUNT - 1));
    EXPECT_EQ(parents.count("CSVM66"), 0U);
    for (const auto& [strChild, strParent] : parents)
        EXPECT_TRUE(inner.count(strChild) || leaves.count(strChild)) << strChild;
    for (const std::string& strLeaf : leaves)
        EXPECT_TRUE(parents.count(strLeaf)) << strLeaf;
    // The expected depths pin the layout as well as the connections: swapping two subtrees could
    // keep every count above and still change the path to a leaf.
    EXPECT_EQ(OcrTestDepth("CSVM66", parents), 0);
    for (const char* pszLeaf : {"CSVMsm", "CSVMst", "CSVMsd"})
        EXPECT_EQ(OcrTestDepth(pszLeaf, parents), 2) << pszLeaf;
    for (const char* pszLeaf : {"CSVM1", "CSVM_I", "CSVM_H", "CSVMn"})
        EXPECT_EQ(OcrTestDepth(pszLeaf, parents), 34) << pszLeaf;
}

TEST(OcrTables, CommittedTablesAreComplete)
{
    TOcrTableFailure failure;
    TOcrSvmNodeTables svm;
    ASSERT_TRUE(ReadOcrSvmTables(CommittedOcrTable("svm_tree.bin"), svm, failure)) << failure.Describe();
    for (const std::string& strName : OcrTreeNodeNames()) {
        const TOcrSvmNode* pNode = svm.Find(strName);
        ASSERT_NE(pNode, nullptr) << strName;
        // Support vectors are stored one after another in a flat array, so vector i starts at i *
        // OCR_TEST_FEATURES, and each vector has one coefficient.
        EXPECT_EQ(pNode->supportVectors.size(), size_t(pNode->l) * OCR_TEST_FEATURES) << strName;
        EXPECT_EQ(pNode->coefficients.size(), size_t(pNode->l)) << strName;
    }

    TOcrPlausibilityTable plausibility;
    ASSERT_TRUE(ReadOcrPlausibilityTable(CommittedOcrTable("plausibility.bin"), plausibility, failure))
        << failure.Describe();
    // Each character k owns two rows, the lower bounds in row 2k and the upper bounds in row 2k +
    // 1. The last row holds the range of each feature.
    const int nRange = TOcrPlausibilityTable::ROW_COUNT - 1;
    for (int k = 0; k < OCR_PLAUSIBLE_CHARACTER_COUNT; ++k) {
        for (int i = 0; i < OCR_TEST_FEATURES; ++i) {
            const int lo = plausibility.At(2 * k, i);
            const int hi = plausibility.At(2 * k + 1, i);
            EXPECT_LE(lo, hi) << OCR_LEAF_LABELS[k] << " feature " << i;
            // This is the divisor of the plausibility sum, so it must stay above zero. With range
            // 10 and bounds 2 to 6 it is 10 - 6 + 2 = 6.
            EXPECT_GT(plausibility.At(nRange, i) - hi + lo, 0) << OCR_LEAF_LABELS[k] << " feature " << i;
        }
    }

    TOcrDigitTables digits;
    ASSERT_TRUE(ReadOcrDigitTables(CommittedOcrTable("digits.bin"), digits, failure)) << failure.Describe();
    for (int j = 0; j < OCR_DIGIT_FEATURE_COUNT; ++j) {
        EXPECT_TRUE(std::isfinite(digits.scale[j]) && std::isfinite(digits.offset[j])) << j;
        EXPECT_GE(digits.scale[j], 0) << j;
    }
    // Digit bounds pair up in the same way, low row 2d and high row 2d + 1, in a flat array; the
    // comparison is made on the first feature of each pair.
    for (int d = 0; d < OCR_DIGIT_COUNT; ++d)
        EXPECT_LE(digits.bounds[size_t(2 * d) * OCR_TEST_FEATURES], digits.bounds[size_t(2 * d + 1) * OCR_TEST_FEATURES]) << d;

    TOcrItalicTables italic;
    ASSERT_TRUE(ReadOcrItalicTables(CommittedOcrTable("italic.bin"), italic, failure)) << failure.Describe();
    EXPECT_EQ(italic.weights.size(), size_t(OCR_ITALIC_FEATURE_COUNT));
}

TEST(OcrTables, TruncatedCommittedTablesAreRefused)
{
    for (const char* pszName : {"svm_tree.bin", "plausibility.bin", "digits.bin", "italic.bin"}) {
        const std::vector<unsigned char> whole = CommittedOcrTable(pszName);
        // Must come before the cut lengths are worked out: for an empty file whole.size() - 1
        // would wrap to a huge number and the copy would run past the end.
        ASSERT_GT(whole.size(), 16U) << pszName;
        // The cuts fall before the first byte, inside the four-byte tag, eight bytes in, halfway
        // through, and one byte before the end, where only the final value is incomplete.
        for (size_t nKeep : {size_t(0), size_t(3), size_t(8), whole.size() / 2, whole.size() - 1}) {
            const std::vector<unsigned char> cut(whole.begin(), whole.begin() + long(nKeep));
            TOcrTableFailure failure;
            TOcrSvmNodeTables svm;
            TOcrPlausibilityTable plausibility;
            TOcrDigitTables digits;
            TOcrItalicTables italic;
            BOOL bRead = FALSE;
            if (std::strcmp(pszName, "svm_tree.bin") == 0)
                bRead = ReadOcrSvmTables(cut, svm, failure);
            else if (std::strcmp(pszName, "plausibility.bin") == 0)
                bRead = ReadOcrPlausibilityTable(cut, plausibility, failure);
            else if (std::strcmp(pszName, "digits.bin") == 0)
                bRead = ReadOcrDigitTables(cut, digits, failure);
            else
                bRead = ReadOcrItalicTables(cut, italic, failure);
            EXPECT_FALSE(bRead) << pszName << " cut to " << nKeep;
            EXPECT_TRUE(failure.IsSet()) << pszName << " cut to " << nKeep;
            // The reported offset may be at most the length of the cut data, so it cannot point
            // beyond the bytes the reader was given.
            EXPECT_LE(size_t(failure.nOffset), nKeep) << pszName;
            // A refused table must leave nothing behind, even when the reader got through half of
            // it. The three tables not read in this round are empty anyway.
            EXPECT_TRUE(svm.nodes.empty() && plausibility.values.empty() && digits.scale.empty() && italic.scale.empty());
        }
    }
}

TEST(OcrTables, DamagedTreeTablesAreRefused)
{
    TOcrTableFailure failure;
    TOcrSvmNodeTables svm;
    ASSERT_TRUE(ReadOcrSvmTables(OcrTestSvmTable(), svm, failure)) << failure.Describe();
    ASSERT_EQ(svm.nodes.size(), size_t(OCR_NODE_COUNT));
    // Index 182 is the last feature of the vector. Finding 0.5 there and not the coefficient 1.0
    // shows that the reader takes the features first and the coefficient after them.
    EXPECT_EQ(svm.Find("CSVMgs")->supportVectors[182], 0.5);
    EXPECT_EQ(svm.Find("CSVM66")->dBias, 0.25);

    const double dNan = std::nan("");
    struct Case {
        const char* pszWhat;
        std::vector<unsigned char> bytes;
        const char* pszReason;
    };
    // Each case has one defect and expects a part of the matching reason, so a refusal on other
    // grounds fails the test. The cases with a bare header stop right after the field in question,
    // which must therefore be judged before more is read. In the case with an extra byte, bytes is
    // copied out before the temporary table is destroyed.
    const std::vector<Case> cases = {
        {"an unknown node", OcrTestSvmTable([](size_t i, const std::string&, COcrTableBytes& t) {
             // The node is written only when the index matches, because && stops early; the
             // emptiness test is then true and merely turns the call into the required result.
             return i == 5 && !t.Node("CSVM40").bytes.empty();
         }), "CSVM40 is not in the tree"},
        {"a node twice", OcrTestSvmTable([](size_t i, const std::string&, COcrTableBytes& t) {
             return i == 7 && !t.Node("CSVM66").bytes.empty();
         }), "CSVM66 is not in the tree or comes twice"},
        {"class counts that do not add up",
         OcrTestSvmTable([](size_t i, const std::string& name, COcrTableBytes& t) {
             if (i != 3)
                 return false;
             // The counts 1 and 1 add up to 2, but one support vector is declared. No vector data
             // follows, as the refusal has to come from the counts.
             t.Name(name).Int(1).Int(1).Int(-1).Int(1).Int(1).Double(0);
             return true;
         }), "class counts"},
        {"more support vectors than bytes",
         OcrTestSvmTable([](size_t i, const std::string& name, COcrTableBytes& t) {
             if (i != 130)
                 return false;
             // The class counts do add up here, so the size is what must be refused. The vectors
             // alone would need 2^30 * 183 * 8 bytes, about 1.6 terabytes, and the product does
             // not fit in 32 bits.
             t.Name(name).Int(1 << 30).Int(1).Int(-1).Int(1 << 30).Int(0).Double(0);
             return true;
         }), "claims 1073741824 support vectors"},
        {"one label for both classes",
         OcrTestSvmTable([](size_t i, const std::string& name, COcrTableBytes& t) {
             if (i != 0)
                 return false;
             t.Name(name).Int(1).Int(2).Int(2).Int(1).Int(0).Double(0);
             return true;
         }), "one label"},
        {"a value that is not a number",
         OcrTestSvmTable([dNan](size_t i, const std::string& name, COcrTableBytes& t) {
             return i == 9 && !t.Node(name, dNan).bytes.empty();
         }),
         "non-finite"},
        {"a byte after the last node", COcrTableBytes{OcrTestSvmTable()}.Raw("x").bytes, "1 bytes after"},
        {"another kind of table", COcrTableBytes().Raw("ODIG").Int(1).bytes, "not a table of kind OSVM"},
        {"a later version", COcrTableBytes().Raw("OSVM").Int(2).bytes, "unknown table version 2"},
        {"a node count short of the tree", COcrTableBytes().Raw("OSVM").Int(1).Int(183).Int(132).bytes, "node count is 132"},
    };
    // svm still holds the well-formed table when the first case runs, so the reader has to clear
    // old contents and not just refrain from adding new ones. failure is reused too and must carry
    // the reason of the current case.
    for (const Case& c : cases) {
        EXPECT_FALSE(ReadOcrSvmTables(c.bytes, svm, failure)) << c.pszWhat;
        EXPECT_NE(failure.strReason.find(c.pszReason), std::string::npos) << c.pszWhat << ": " << failure.Describe();
        EXPECT_TRUE(svm.nodes.empty()) << c.pszWhat;
    }
}

TEST(OcrTables, MissingFileIsReported)
{
    // Starts with contents so that the final check proves that a failed load clears the vector.
    std::vector<unsigned char> bytes = {1, 2};
    TOcrTableFailure failure;
    EXPECT_FALSE(LoadOcrTableFile(TestDataPath(QStringLiteral("ocr/no-such-table.bin")), bytes, failure));
    EXPECT_TRUE(failure.IsSet());
    EXPECT_TRUE(bytes.empty());
}

// The trainer's figures for held-out vectors agree with its committed
// tables: f at every node of the path (f > 0 takes the first child), the
// plausibility sum of the answer, the digit scores and the italic score.
TEST(OcrTables, FixtureFiguresFollowFromTheCommittedTables)
{
    TOcrTableFailure failure;
    TOcrSvmNodeTables svm;
    TOcrPlausibilityTable plausibility;
    TOcrDigitTables digits;
    TOcrItalicTables italic;
    ASSERT_TRUE(ReadOcrSvmTables(CommittedOcrTable("svm_tree.bin"), svm, failure));
    ASSERT_TRUE(ReadOcrPlausibilityTable(CommittedOcrTable("plausibility.bin"), plausibility, failure));
    ASSERT_TRUE(ReadOcrDigitTables(CommittedOcrTable("digits.bin"), digits, failure));
    ASSERT_TRUE(ReadOcrItalicTables(CommittedOcrTable("italic.bin"), italic, failure));
    // Holds inner nodes only; a name that is missing here is a leaf, which ends a path.
    std::map<std::string, const TOcrTreeNode*> inner;
    for (const TOcrTreeNode& node : OcrTreeShape)
        inner[node.pszName] = &node;

    std::ifstream file(TestDataPath(QStringLiteral("ocr/tree_vectors.txt")).toStdString());
    ASSERT_TRUE(file.good());
    std::string strLine;
    int nVectors = 0;
    std::vector<double> x;
    // Each line is a key followed by its values. The other kinds of line work on the x of the
    // latest features line, so that line has to come first for each vector. Lines with an unknown
    // key are passed over.
    while (std::getline(file, strLine)) {
        std::istringstream fields(strLine);
        std::string strKey;
        fields >> strKey;
        if (strKey == "features") {
            x.assign(OCR_TEST_FEATURES, 0);
            for (double& value : x)
                fields >> value;
            ++nVectors;
        } else if (strKey == "path") {
            std::string strNode = "CSVM66";
            std::string strName;
            double dExpected = 0;
            while (fields >> strName >> dExpected) {
                // Each name in the fixture must be the child that the recomputed f chose at the
                // node before, beginning at the root, so this checks the decisions as well as the
                // values.
                ASSERT_EQ(strName, strNode);
                const TOcrSvmNode& node = *svm.Find(strName);
                // f is the sum of coefficient times dot product over the support vectors, minus
                // the bias. With one vector, coefficient 1, dot product 0.75 and bias 0.25, f is
                // 0.5 and the positive child is next.
                double f = -node.dBias;
                for (int i = 0; i < node.l; ++i) {
                    double k = 0;
                    for (int j = 0; j < OCR_TEST_FEATURES; ++j)
                        k += node.supportVectors[size_t(i) * OCR_TEST_FEATURES + size_t(j)] * x[size_t(j)];
                    f += node.coefficients[size_t(i)] * k;
                }
                // The tolerance is 1e-9 for values up to 1 in size and grows with larger ones, to
                // 2e-6 for an f of 2000, since rounding errors grow with the sum.
                EXPECT_NEAR(f, dExpected, 1e-9 * std::max(1.0, std::abs(f))) << strName << " of vector " << nVectors;
                // At a leaf the expected name stays as it is. An f of exactly 0 goes to the
                // negative child.
                if (inner.count(strName))
                    strNode = f > 0 ? inner[strName]->pszPositive : inner[strName]->pszNegative;
            }
        } else if (strKey == "plausibility") {
            int k = -1;
            double dExpected = 0;
            fields >> k >> dExpected;
            // A negative index names no character and so has no rows in the table; going on would
            // read at a negative row.
            if (k < 0)
                continue;
            double dSum = 0;
            const int nRange = TOcrPlausibilityTable::ROW_COUNT - 1;
            for (int i = 0; i < OCR_TEST_FEATURES; ++i) {
                // The distance by which the feature lies outside its bounds, and 0 inside them. As
                // the lower bound does not exceed the upper, at most one of the two terms is above
                // zero.
                const double excess = std::max(0.0, x[size_t(i)] - plausibility.At(2 * k + 1, i)) +
                                      std::max(0.0, plausibility.At(2 * k, i) - x[size_t(i)]);
                // With bounds 2 to 6, range 10 and a feature of 9, the excess is 3 and the divisor
                // 10 - 6 + 2 = 6, so 0.5 is added. The excess is a double, so the division keeps
                // its fraction.
                if (excess > 0)
                    dSum += excess / (plausibility.At(nRange, i) - plausibility.At(2 * k + 1, i) + plausibility.At(2 * k, i));
            }
            EXPECT_NEAR(dSum, dExpected, 1e-9) << "vector " << nVectors;
        } else if (strKey == "digits") {
            for (int d = 0; d < OCR_DIGIT_COUNT; ++d) {
                double dExpected = 0;
                fields >> dExpected;
                double dScore = -digits.bias[size_t(d)];
                // Each feature is scaled and shifted before it is weighted. The weights are stored
                // feature by feature, so those of one digit lie OCR_DIGIT_COUNT apart: feature 2
                // of digit 3 is at 2 * OCR_DIGIT_COUNT + 3.
                for (int j = 0; j < OCR_DIGIT_FEATURE_COUNT; ++j)
                    dScore += (x[size_t(j)] * digits.scale[size_t(j)] + digits.offset[size_t(j)]) *
                              digits.weights[size_t(j) * OCR_DIGIT_COUNT + size_t(d)];
                EXPECT_NEAR(dScore, dExpected, 1e-9 * std::max(1.0, std::abs(dScore))) << "vector " << nVectors;
            }
        } else if (strKey == "italic") {
            double dExpected = 0;
            fields >> dExpected;
            double dScore = -italic.dBias;
            // Index into the italic tables, which have no entry for the skipped feature. Up to
            // that feature n equals i, and after it n is one behind, so using i there would pair
            // features with the wrong weights.
            int n = 0;
            for (int i = 0; i < OCR_TEST_FEATURES; ++i) {
                if (i == OCR_ITALIC_SKIPPED_FEATURE)
                    continue;
                dScore += (x[size_t(i)] * italic.scale[size_t(n)] + italic.offset[size_t(n)]) * italic.weights[size_t(n)];
                ++n;
            }
            EXPECT_NEAR(dScore, dExpected, 1e-9 * std::max(1.0, std::abs(dScore))) << "vector " << nVectors;
        }
    }
    // Without a minimum, a fixture with no recognised lines would pass without a single
    // comparison.
    EXPECT_GE(nVectors, 40);
}

// The glyph fixtures' features are what the program's own picture and
// extractor give for their bitmaps.
TEST(OcrTables, GlyphFixturesHoldTheProgramsFeatures)
{
    std::ifstream file(TestDataPath(QStringLiteral("ocr/glyphs.txt")).toStdString());
    ASSERT_TRUE(file.good());
    std::string strKey;
    int nGlyphs = 0;
    // The fixture is read as words, so line breaks do not matter, but the order does: code, width,
    // height, the rows, then the features. One value too many or too few shifts what follows, and
    // the key checks stop the test.
    while (file >> strKey) {
        ASSERT_EQ(strKey, "glyph");
        int nCode = 0;
        int nWidth = 0;
        int nHeight = 0;
        file >> nCode >> nWidth >> nHeight;
        CImage image(nWidth, nHeight);
        image.Fill(0);
        for (int y = 0; y < nHeight; ++y) {
            std::string strRow;
            file >> strRow;
            // A row of another length would make the loop below read past the string or leave
            // pixels unset.
            ASSERT_EQ(int(strRow.size()), nWidth);
            for (int x = 0; x < nWidth; ++x)
                image.SetPixel(x, y, strRow[size_t(x)] == '#' ? 1 : 0);
        }
        file >> strKey;
        ASSERT_EQ(strKey, "features");
        CNormalizedPictureInterface picture;
        // The order matters from here: the picture needs its image before the extractor works on
        // it, and the features are computed before they are fetched. The rectangle covers the
        // whole bitmap.
        picture.SetImage(&image, CRect(0, 0, nWidth, nHeight), 0, 0);
        COcrFeatureExtractor extractor;
        extractor.SetPicture(&picture);
        extractor.Compute(0);
        CVector features(OCR_TEST_FEATURES);
        int nPlainWidth = 0;
        int nPlainHeight = 0;
        extractor.GetFeatures(OCR_TEST_FEATURES, features, &nPlainWidth, &nPlainHeight);
        for (int i = 0; i < OCR_TEST_FEATURES; ++i) {
            double dExpected = 0;
            file >> dExpected;
            // Compared exactly, with no tolerance, so the fixture has to store each feature with
            // enough digits to read back as the same double.
            EXPECT_EQ(features.GetAt(i), dExpected) << "glyph " << nCode << " feature " << i;
        }
        ++nGlyphs;
    }
    EXPECT_GE(nGlyphs, 15);
}

} // namespace
} // namespace tv
