/*
 * Turns a feature vector into a character by walking a binary tree of linear two-class machines.
 * Constructing a node first constructs its children, so making the root makes the whole tree, with
 * each node pointing into its embedded tables. Classify gets a side from Predict, which takes the
 * sign of Decision, and hands the vector down until there is no child on that side. Decision
 * writes to a buffer of the node, so two threads must not classify with the same tree at once.
 */
#include "Recognition/ocr/SVM.h"

#include "Recognition/ocr/OcrEmbeddedTables.h"
#include "Recognition/ocr/Vector.h"

#include <array>

namespace tv {

namespace {

constexpr int SVM_FEATURES = COcrFeatureExtractor::FEATURE_COUNT;

// The node class of a child by its class name.
template <int nIndex>
std::unique_ptr<CSVM> MakeSvmChild(bool bLeft)
{
    // Decided at compile time: OcrTreeShape may be indexed only below OCR_INNER_NODE_COUNT, and
    // the leaf branch ends the template recursion.
    if constexpr (nIndex < OCR_INNER_NODE_COUNT) {
        if (bLeft)
            return std::make_unique<CSVMNode<OcrNodeIndex(OcrTreeShape[nIndex].pszPositive)>>();
        return std::make_unique<CSVMNode<OcrNodeIndex(OcrTreeShape[nIndex].pszNegative)>>();
    } else {
        (void)bLeft;
        return nullptr;
    }
}

// An inner node's texts are its children's names without "CSVM"; a leaf's
// are its label and the reject text.
template <int nIndex>
CString SvmNodeText(bool bLeft)
{
    if constexpr (nIndex < OCR_INNER_NODE_COUNT)
        return CString((bLeft ? OcrTreeShape[nIndex].pszPositive : OcrTreeShape[nIndex].pszNegative) + 4);
    else
        return bLeft ? CString(OCR_LEAF_LABELS[nIndex - OCR_INNER_NODE_COUNT]) : CString(OCR_REJECT_TEXT);
}

} // namespace

CSVM::CSVM(const TOcrSvmNode& tables, std::unique_ptr<CSVM> pLeft, std::unique_ptr<CSVM> pRight, const CString& strLeft,
           const CString& strRight)
    : m_pLeft(std::move(pLeft))
    , m_pRight(std::move(pRight))
    , m_strLeft(strLeft)
    , m_strRight(strRight)
    , m_nLeftLabel(tables.modelLabels[0])
    , m_nRightLabel(tables.modelLabels[1])
    , m_pCoefficients(tables.coefficients.data())
    , m_pSupportVectors(tables.supportVectors.data())
    , m_pBias(&tables.dBias)
    , m_pKernelValues(std::make_unique<double[]>(size_t(tables.l)))
    , m_pClassCounts(tables.classCounts)
    , m_pModelLabels(tables.modelLabels)
    , m_l(tables.l)
{
}

CSVM::~CSVM() = default;

double CSVM::Decision(const CVector& features)
{
    std::array<double, SVM_FEATURES> x;
    for (int j = 0; j < SVM_FEATURES; ++j)
        x[size_t(j)] = features.GetAt(j);
    for (int i = 0; i < m_l; ++i) {
        // The support vectors lie row after row, SVM_FEATURES values each, so vector 2 starts at
        // value 2 * SVM_FEATURES.
        const double* pRow = m_pSupportVectors + size_t(i) * SVM_FEATURES;
        double dKernel = 0;
        for (int j = 0; j < SVM_FEATURES; ++j)
            dKernel += pRow[j] * x[size_t(j)];
        m_pKernelValues[size_t(i)] = dKernel;
    }
    // The first class's vectors, then the second's (m_pClassCounts): table
    // order.
    double f = 0;
    for (int i = 0; i < m_l; ++i)
        f += m_pCoefficients[i] * m_pKernelValues[size_t(i)];
    return f - *m_pBias;
}

int CSVM::Predict(const CVector& features)
{
    // An f of exactly 0 counts as the second class.
    return Decision(features) > 0 ? m_pModelLabels[0] : m_pModelLabels[1];
}

CString CSVM::Classify(const CVector& features, bool bMarkRejects)
{
    const bool bLeft = Predict(features) == m_nLeftLabel;
    CSVM* pChild = bLeft ? m_pLeft.get() : m_pRight.get();
    if (pChild)
        return pChild->Classify(features, bMarkRejects);
    // For a leaf with the texts "a" and "*", f = 0.4 gives "a". With f = -0.4 the taken text is
    // "*", so the character comes from the other side: "*a" with bMarkRejects, "a" without.
    const CString& strTaken = bLeft ? m_strLeft : m_strRight;
    const CString& strOther = bLeft ? m_strRight : m_strLeft;
    if (strTaken != OCR_REJECT_TEXT)
        return strTaken;
    return bMarkRejects ? OCR_REJECT_TEXT + strOther : strOther;
}

template <int nIndex>
CSVMNode<nIndex>::CSVMNode()
    : CSVM(GetOcrEmbeddedSvmNode(nIndex), MakeSvmChild<nIndex>(true), MakeSvmChild<nIndex>(false), SvmNodeText<nIndex>(true),
           SvmNodeText<nIndex>(false))
{
}

// The root builds every other node class.
template class CSVMNode<OcrNodeIndex("CSVM66")>;

} // namespace tv
