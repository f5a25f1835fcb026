/*
 * Checks a binary tree of classifiers that turns a feature vector into a character label, and the
 * recogniser built on it. At an inner node a positive decision value leads to the left child and
 * any other to the right; at a leaf it accepts the label or marks it with a star. Small trees and
 * tables made in the tests pin down routing, ownership and bounds. The trained tree and its
 * embedded tables are compared with the shape table, the resource files and a file of expected
 * figures.
 */
#include "Recognition/ocr/SVM.h"

#include "../../TestData.h"
#include "OcrTestClassifiers.h"
#include "Recognition/ocr/DigitClassifier.h"
#include "Recognition/ocr/OcrRecognizer.h"
#include "Recognition/ocr/Vector.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <fstream>
#include <map>
#include <new>
#include <sstream>

namespace tv {
namespace {

using test::COcrTestMachines;

// Vectors and table rows in these tests have this length, so an index into a table is row *
// SVM_TEST_FEATURES + feature.
constexpr int SVM_TEST_FEATURES = COcrFeatureExtractor::FEATURE_COUNT;

// Builds a full-length vector from index and value pairs. Features not named are expected to be 0,
// which the routing test relies on when it passes an empty list to get f = 0.
CVector SvmTestVector(std::initializer_list<std::pair<int, double>> values)
{
    CVector x(SVM_TEST_FEATURES);
    for (const auto& [i, value] : values)
        x.SetAt(i, value);
    return x;
}

// Root (feature 0, labels 7 and 3) over the leaf "gs" (feature 1) and an
// inner node (feature 2) over the leaves "_A" (feature 3) and "g" (feature 4).
struct CSvmTestTree {
    // Members are destroyed in reverse order, so the tree goes before the machines it was built
    // from. Keep machines declared ahead of pRoot.
    COcrTestMachines machines;
    std::unique_ptr<CSVM> pRoot;
    TOcrClassifierTables tables = test::PermissiveOcrTables();

    CSvmTestTree()
    {
        pRoot = machines.Inner(machines.Machine(0, 0.0, 7, 3), machines.Leaf(machines.Machine(1, 0.0), "gs"),
                               machines.Inner(machines.Machine(2, 0.0), machines.Leaf(machines.Machine(3, 0.0), "_A"),
                                              machines.Leaf(machines.Machine(4, 0.0), "g")));
    }
};

TEST(SVM, SmallTreeRoutesAndVerifies)
{
    CSvmTestTree tree;
    EXPECT_EQ(tree.pRoot->Predict(SvmTestVector({{0, 0.5}})), 7);
    // f exactly 0 takes the second side.
    EXPECT_EQ(tree.pRoot->Predict(SvmTestVector({})), 3);
    // Feature 1 is set to 9 but does not count, since the root machine looks at feature 0 alone.
    EXPECT_DOUBLE_EQ(tree.pRoot->Decision(SvmTestVector({{0, 2.5}, {1, 9}})), 2.5);

    // One vector with the text expected when rejects are marked and when they are not. The path
    // can be read off the features: {0, 0}, {2, 1}, {3, 2} goes right at the root, left at the
    // inner node, and is accepted at "_A".
    struct Case {
        CVector x;
        const char* pszMarked;
        const char* pszPlain;
    };
    const Case cases[] = {
        {SvmTestVector({{0, 1}, {1, 1}}), "gs", "gs"},
        {SvmTestVector({{0, 1}, {1, 0}}), "*gs", "gs"}, // f = 0 at a leaf rejects
        {SvmTestVector({{0, 0}, {2, 1}, {3, 2}}), "_A", "_A"},
        {SvmTestVector({{0, -1}, {2, 1}, {3, -2}}), "*_A", "_A"},
        {SvmTestVector({{0, -1}, {2, 0}, {4, 1}}), "g", "g"},
        {SvmTestVector({{0, -1}, {2, -3}, {4, 0}}), "*g", "g"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tree.pRoot->Classify(c.x, true), c.pszMarked) << c.pszMarked;
        EXPECT_EQ(tree.pRoot->Classify(c.x, false), c.pszPlain) << c.pszMarked;
    }

    // The recogniser's entry marks rejects and turns "gs" into 0xA7 only.
    COcrRecognizer recognizer(std::move(tree.pRoot), tree.tables);
    EXPECT_EQ(recognizer.ClassifyCharacter(cases[0].x), CString(char(0xA7), 1));
    EXPECT_EQ(recognizer.ClassifyCharacter(cases[1].x), "*gs");
    EXPECT_EQ(recognizer.ClassifyCharacter(cases[4].x), "g");
    EXPECT_EQ(recognizer.ClassifyCharacter(cases[5].x), "*g");
}

// A node that counts the nodes alive.
class CCountedSvm : public CSVM {
public:
    // One counter for all instances, so it must be back at 0 before another group of nodes is
    // counted.
    static inline int live = 0;
    CCountedSvm(const TOcrSvmNode& machine, std::unique_ptr<CSVM> pLeft, std::unique_ptr<CSVM> pRight)
        : CSVM(machine, std::move(pLeft), std::move(pRight), "a", "b")
    {
        // Runs only after the base class has taken over the children, so a node whose construction
        // fails earlier is never counted.
        ++live;
    }
    ~CCountedSvm() override { --live; }
};

// Throws while the arguments of a constructor are being evaluated. The compiler may evaluate this
// argument before or after its sibling; the count must return to 0 in both orders.
std::unique_ptr<CSVM> FailingSvmChild()
{
    throw std::bad_alloc();
}

TEST(SVM, NodesOwnTheirChildren)
{
    COcrTestMachines machines;
    const TOcrSvmNode& machine = machines.Machine(0, 0.0);
    {
        CCountedSvm root(machine, std::make_unique<CCountedSvm>(machine, nullptr, nullptr),
                         std::make_unique<CCountedSvm>(machine, std::make_unique<CCountedSvm>(machine, nullptr, nullptr),
                                                       std::make_unique<CCountedSvm>(machine, nullptr, nullptr)));
        // The root, its left child, its right child and the two children of that one.
        EXPECT_EQ(CCountedSvm::live, 5);
    }
    EXPECT_EQ(CCountedSvm::live, 0);
    // A child that fails half-way: the parts already made are freed.
    EXPECT_THROW(CCountedSvm(machine, std::make_unique<CCountedSvm>(machine, nullptr, nullptr), FailingSvmChild()),
                 std::bad_alloc);
    EXPECT_EQ(CCountedSvm::live, 0);
}

// Every inner node of the trained tree has the children OcrTreeShape gives,
// every leaf its label and the reject text.
TEST(SVM, TrainedTreeHasTheShapeOfTheTables)
{
    // Looks up a node's expected children by its name. The walk finds names by putting "CSVM"
    // before the text a parent holds for each side.
    std::map<std::string, const TOcrTreeNode*> inner;
    for (const TOcrTreeNode& node : OcrTreeShape)
        inner[node.pszName] = &node;
    CSVM66 root;
    int nInner = 0;
    int nLeaves = 0;
    // Nodes still to visit, used as a stack, each with the name its parent gave it. The pointers
    // stay valid because root owns the nodes and outlives the walk.
    std::vector<std::pair<const CSVM*, std::string>> open = {{&root, "CSVM66"}};
    while (!open.empty()) {
        // Taken by value on purpose: a reference into the vector would dangle after pop_back.
        const auto [pNode, strName] = open.back();
        open.pop_back();
        if (!pNode->GetLeftChild()) {
            ++nLeaves;
            EXPECT_EQ(pNode->GetRightChild(), nullptr);
            EXPECT_EQ("CSVM" + std::string(pNode->GetLeftText()), strName);
            EXPECT_EQ(pNode->GetRightText(), OCR_REJECT_TEXT);
            continue;
        }
        ++nInner;
        // Has to stop the test, since inner[strName] would insert a null pointer for an unknown
        // name and the next lines would read through it.
        ASSERT_TRUE(inner.count(strName)) << strName;
        EXPECT_EQ("CSVM" + std::string(pNode->GetLeftText()), inner[strName]->pszPositive);
        EXPECT_EQ("CSVM" + std::string(pNode->GetRightText()), inner[strName]->pszNegative);
        open.push_back({pNode->GetLeftChild(), "CSVM" + std::string(pNode->GetLeftText())});
        open.push_back({pNode->GetRightChild(), "CSVM" + std::string(pNode->GetRightText())});
    }
    // The totals catch a tree that is consistent node by node but has too few or too many nodes.
    EXPECT_EQ(nInner, OCR_INNER_NODE_COUNT);
    EXPECT_EQ(nLeaves, OCR_LEAF_COUNT);
}

TEST(SVM, CompiledTablesAreTheCommittedFiles)
{
    const std::pair<OcrTableId, const char*> files[] = {{OcrTableId::svmTree, "svm_tree.bin"},
                                                       {OcrTableId::plausibility, "plausibility.bin"},
                                                       {OcrTableId::digits, "digits.bin"},
                                                       {OcrTableId::italic, "italic.bin"}};
    for (const auto& [id, pszName] : files) {
        QFile file(TestDataPath(QStringLiteral("../../Resources/ocr/")) + pszName);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << pszName;
        const QByteArray committed = file.readAll();
        const TOcrEmbeddedBytes embedded = GetOcrEmbeddedBytes(id);
        // The sizes are compared first, so a wrong length ends the test with the table's name
        // instead of a dump of two byte arrays.
        ASSERT_EQ(embedded.nSize, size_t(committed.size())) << pszName;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(embedded.pData), qsizetype(embedded.nSize)), committed) << pszName;
    }
    const TOcrClassifierTables& tables = GetOcrEmbeddedTables();
    EXPECT_EQ(tables.svm.nodes.size(), size_t(OCR_NODE_COUNT));
    EXPECT_EQ(tables.plausibility.values.size(), size_t(TOcrPlausibilityTable::ROW_COUNT * SVM_TEST_FEATURES));
    EXPECT_EQ(tables.digits.bias.size(), size_t(OCR_DIGIT_COUNT));
    EXPECT_EQ(tables.italic.weights.size(), size_t(OCR_ITALIC_FEATURE_COUNT));
}

// The compiled tree reproduces the trainer's figures for held-out vectors:
// f at every node of the path, the answer, the plausibility verdict, the
// digit reader's best digit and the italic verdict.
TEST(SVM, CompiledTablesReproduceTheTrainersFigures)
{
    COcrRecognizer recognizer;
    CSVM66 root;
    std::ifstream file(TestDataPath(QStringLiteral("ocr/tree_vectors.txt")).toStdString());
    ASSERT_TRUE(file.good());
    std::string strLine;
    int nVectors = 0;
    // The vector and the answer live outside the loop because later lines refer to them:
    // "features" fills x for the lines that follow, and "label" has to precede "plausibility",
    // which uses the answer.
    CVector x(SVM_TEST_FEATURES);
    CString answer;
    while (std::getline(file, strLine)) {
        std::istringstream fields(strLine);
        std::string strKey;
        fields >> strKey;
        if (strKey == "features") {
            for (int i = 0; i < SVM_TEST_FEATURES; ++i) {
                double dValue = 0;
                fields >> dValue;
                x.SetAt(i, dValue);
            }
            ++nVectors;
        } else if (strKey == "path") {
            CSVM* pNode = &root;
            std::string strName;
            double dExpected = 0;
            int nSteps = 0;
            while (fields >> strName >> dExpected) {
                // A listed path longer than the tree would otherwise call through a null child.
                ASSERT_NE(pNode, nullptr) << "vector " << nVectors;
                const double f = pNode->Decision(x);
                // The tolerance is absolute up to a magnitude of 1 and relative above it: an
                // expected 250 may differ by 2.5e-7.
                EXPECT_NEAR(f, dExpected, 1e-9 * std::max(1.0, std::abs(dExpected))) << strName << " of vector " << nVectors;
                pNode = f > 0 ? pNode->GetLeftChild() : pNode->GetRightChild();
                ++nSteps;
            }
            // The step after a leaf yields null, as a leaf has no children, so a path that stops
            // early is noticed here.
            EXPECT_EQ(pNode, nullptr) << "the path of vector " << nVectors << " ends at a leaf";
            EXPECT_GE(nSteps, 3);
        } else if (strKey == "label") {
            std::string strLabel;
            fields >> strLabel;
            answer = recognizer.ClassifyCharacter(x);
            EXPECT_EQ(std::string(root.Classify(x, true)), strLabel) << "vector " << nVectors;
            EXPECT_EQ(std::string(answer), strLabel == "gs" ? std::string(1, char(0xA7)) : strLabel) << "vector " << nVectors;
        } else if (strKey == "plausibility") {
            int k = -1;
            double dSum = 0;
            fields >> k >> dSum;
            // Rejected answers and negative k are skipped. k starts at -1, so a line without a
            // number is skipped too.
            if (k < 0 || answer[0] == '*')
                continue;
            // The file holds the sum over the features, while the verdict depends on their mean.
            const bool bExpected = dSum / SVM_TEST_FEATURES >= 0.001;
            const CString label = answer;
            // A label of two or more characters is split into its first and last, so "_A" is
            // passed as '_' and 'A'; a single character goes with kind 0.
            EXPECT_EQ(label.GetLength() >= 2 ? recognizer.IsImplausibleCharacter(x, label[0], label[label.GetLength() - 1])
                                             : recognizer.IsImplausibleCharacter(x, 0, label[0]),
                      bExpected)
                << "vector " << nVectors;
        } else if (strKey == "digits") {
            int nBest = -1;
            double dBest = 0;
            for (int d = 0; d < OCR_DIGIT_COUNT; ++d) {
                double dScore = 0;
                fields >> dScore;
                // Starting from 0 with a strict comparison means that a digit needs a positive
                // score to win, that the lower digit wins a tie, and that -1 is expected if none
                // qualifies.
                if (dScore > dBest) {
                    dBest = dScore;
                    nBest = d;
                }
            }
            TDigitFeatures features;
            features.raw = x;
            int nSecond = -1;
            EXPECT_EQ(RankDigits(GetOcrEmbeddedTables().digits, features, nSecond), nBest) << "vector " << nVectors;
        } else if (strKey == "italic") {
            double dScore = 0;
            fields >> dScore;
            // A score of exactly 0 counts as italic, unlike the tree, where f = 0 takes the second
            // side.
            EXPECT_EQ(recognizer.IsItalic(x), dScore >= 0 ? 1 : 0) << "vector " << nVectors;
        }
    }
    // Keeps a cut-off or empty data file from passing unnoticed.
    EXPECT_GE(nVectors, 40);
}

TEST(SVM, PlausibilityAgainstCharacterBounds)
{
    // Character 0 ("1") has bounds 0..10 everywhere, every other 50..60; the
    // range row leaves 100 free.
    TOcrPlausibilityTable table;
    // Rows come in pairs, an even row with lower bounds and the next with upper bounds; the last
    // row holds the range. For character 0 the free part is 110 - (10 - 0) = 100.
    table.values.resize(size_t(TOcrPlausibilityTable::ROW_COUNT) * SVM_TEST_FEATURES);
    for (int nRow = 0; nRow < TOcrPlausibilityTable::ROW_COUNT; ++nRow)
        for (int i = 0; i < SVM_TEST_FEATURES; ++i)
            table.values[size_t(nRow) * SVM_TEST_FEATURES + size_t(i)] =
                nRow == TOcrPlausibilityTable::ROW_COUNT - 1 ? 110 : nRow < 2 ? (nRow == 0 ? 0 : 10) : (nRow % 2 == 0 ? 50 : 60);
    CVector x(SVM_TEST_FEATURES);
    for (int i = 0; i < SVM_TEST_FEATURES; ++i)
        x.SetAt(i, 5);
    EXPECT_FALSE(COcrRecognizer::IsImplausibleCharacter(table, x, 0, '1'));
    // The value 5 lies 45 below the lower bound 50 in each feature, far beyond the limit on the
    // mean.
    EXPECT_TRUE(COcrRecognizer::IsImplausibleCharacter(table, x, 0, 'a'));
    EXPECT_TRUE(COcrRecognizer::IsImplausibleCharacter(table, x, '_', 'A'));
    EXPECT_TRUE(COcrRecognizer::IsImplausibleCharacter(table, x, 's', 't'));
    // Unknown letters and kinds are checked against "1".
    for (const auto& [kind, letter] : {std::pair<char, char>{0, '0'}, {0, 'Z'}, {'_', 'C'}, {'s', 'b'}, {'x', 'a'}})
        EXPECT_FALSE(COcrRecognizer::IsImplausibleCharacter(table, x, kind, letter)) << kind << letter;
    EXPECT_FALSE(COcrRecognizer::IsImplausibleCharacter(table, x, 'g', 's'));

    // A tenth of the free range outside: mean 0.00055; a fifth: 0.0011.
    x.SetAt(17, 20);
    EXPECT_FALSE(COcrRecognizer::IsImplausibleCharacter(table, x, 0, '1'));
    // 20 below the lower bound 0 gives 20 / 100 = 0.2 for this one feature, enough to push the
    // mean over 0.001.
    x.SetAt(17, -20);
    EXPECT_TRUE(COcrRecognizer::IsImplausibleCharacter(table, x, 0, '1'));
    // The same vector has just failed against "1", so the pair 'g', 's' is exempt and does not
    // merely fall back to those bounds.
    EXPECT_FALSE(COcrRecognizer::IsImplausibleCharacter(table, x, 'g', 's'));
    // Bounds over the whole range: any value outside is implausible.
    x.SetAt(17, 5);
    // Leaves 10 - (10 - 0) = 0 free for feature 40, so there is nothing to divide an excess by. A
    // value inside the bounds must still pass, and 10.5 must fail although it is only 0.5 outside.
    table.values[size_t(TOcrPlausibilityTable::ROW_COUNT - 1) * SVM_TEST_FEATURES + 40] = 10;
    EXPECT_FALSE(COcrRecognizer::IsImplausibleCharacter(table, x, 0, '1'));
    x.SetAt(40, 10.5);
    EXPECT_TRUE(COcrRecognizer::IsImplausibleCharacter(table, x, 0, '1'));
}

} // namespace
} // namespace tv
