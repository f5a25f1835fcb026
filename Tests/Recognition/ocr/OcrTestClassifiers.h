#pragma once
// Classifier tables made in code for the text-recognition tests: machines
// that read one feature, and leaves whose answer is fixed.

#include "Recognition/ocr/OcrEmbeddedTables.h"
#include "Recognition/ocr/SVM.h"

#include <deque>
#include <memory>

namespace tv::test {

// Keeps the machines' tables alive for the nodes that point into them.
class COcrTestMachines {
public:
    // f(x) = x[nFeature] - dRho; f > 0 gives model label nFirst.
    const TOcrSvmNode& Machine(int nFeature, double dRho, int nFirst = 1, int nSecond = -1)
    {
        TOcrSvmNode& node = m_nodes.emplace_back();
        node.l = 1;
        node.modelLabels[0] = nFirst;
        node.modelLabels[1] = nSecond;
        node.classCounts[0] = 1;
        node.dBias = dRho;
        node.supportVectors.assign(COcrFeatureExtractor::FEATURE_COUNT, 0.0);
        node.supportVectors[size_t(nFeature)] = 1.0;
        node.coefficients = {1.0};
        return node;
    }
    // f = -dRho whatever the features: a leaf that always accepts (dRho < 0)
    // or always rejects.
    const TOcrSvmNode& Constant(double dRho)
    {
        const TOcrSvmNode& node = Machine(0, dRho);
        m_nodes.back().supportVectors[0] = 0.0;
        return node;
    }

    std::unique_ptr<CSVM> Leaf(const TOcrSvmNode& machine, const char* pszLabel)
    {
        return std::make_unique<CSVM>(machine, nullptr, nullptr, pszLabel, OCR_REJECT_TEXT);
    }
    std::unique_ptr<CSVM> Inner(const TOcrSvmNode& machine, std::unique_ptr<CSVM> pLeft, std::unique_ptr<CSVM> pRight)
    {
        return std::make_unique<CSVM>(machine, std::move(pLeft), std::move(pRight), "left", "right");
    }

private:
    std::deque<TOcrSvmNode> m_nodes;
};

// The trained tables with a plausibility table that passes everything; its
// range row is 1, so that a bound a test narrows counts in full.
inline TOcrClassifierTables PermissiveOcrTables()
{
    TOcrClassifierTables tables = GetOcrEmbeddedTables();
    const int nFeatures = COcrFeatureExtractor::FEATURE_COUNT;
    for (int nRow = 0; nRow < TOcrPlausibilityTable::ROW_COUNT; ++nRow)
        for (int i = 0; i < nFeatures; ++i)
            tables.plausibility.values[size_t(nRow * nFeatures + i)] =
                nRow == TOcrPlausibilityTable::ROW_COUNT - 1 ? 1 : nRow % 2 == 0 ? -100000 : 100000;
    return tables;
}

} // namespace tv::test
