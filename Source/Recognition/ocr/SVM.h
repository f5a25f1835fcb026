#pragma once
// The character tree: a binary tree of two-class linear support-vector
// machines. An inner node hands the feature vector to one of its children;
// a leaf verifies one character and accepts or rejects it.

#include "Mac/MacMFC/String.h"
#include "Recognition/ocr/OcrTables.h"

#include <memory>
#include <string_view>

namespace tv {

class CVector;

// The text of a leaf's reject side.
inline constexpr const char* OCR_REJECT_TEXT = "*";

class CSVM {
public:
    // A node over its machine's tables (read, not copied: they must outlive
    // the node). An inner node has both children, pLeft the one that f > 0
    // selects; a leaf has none, and strLeft is its character on the f > 0
    // side, strRight the reject text.
    CSVM(const TOcrSvmNode& tables, std::unique_ptr<CSVM> pLeft, std::unique_ptr<CSVM> pRight, const CString& strLeft,
         const CString& strRight);
    virtual ~CSVM();
    CSVM(const CSVM&) = delete;
    CSVM& operator=(const CSVM&) = delete;

    // f = sum of coefficient i times (support vector i . x) - rho, in table
    // order, over the first 183 features. Writes the node's kernel scratch.
    double Decision(const CVector& features);
    // Model label 0 when f > 0, else model label 1.
    int Predict(const CVector& features);
    // Walks down to a leaf: its character when accepted; when rejected "*"
    // and the character with markRejects, else the character alone.
    CString Classify(const CVector& features, bool bMarkRejects);

    CSVM* GetLeftChild() const { return m_pLeft.get(); }
    CSVM* GetRightChild() const { return m_pRight.get(); }
    const CString& GetLeftText() const { return m_strLeft; }
    const CString& GetRightText() const { return m_strRight; }

private:
    std::unique_ptr<CSVM> m_pLeft;
    std::unique_ptr<CSVM> m_pRight;
    CString m_strLeft;
    CString m_strRight;
    int m_nLeftLabel = 0;
    int m_nRightLabel = 0;
    const double* m_pCoefficients = nullptr;
    const double* m_pSupportVectors = nullptr;
    const double* m_pBias = nullptr;
    std::unique_ptr<double[]> m_pKernelValues;
    const int* m_pClassCounts = nullptr;
    const int* m_pModelLabels = nullptr;
    int m_l = 0;
};

// A node's index in OcrTreeNodeNames order; not compiled for a name the
// tree does not have.
constexpr int OcrNodeIndex(std::string_view name)
{
    for (int i = 0; i < OCR_INNER_NODE_COUNT; ++i)
        if (name == OcrTreeShape[i].pszName)
            return i;
    if (name.substr(0, 4) == "CSVM")
        for (int i = 0; i < OCR_LEAF_COUNT; ++i)
            if (name.substr(4) == OCR_LEAF_LABELS[i])
                return OCR_INNER_NODE_COUNT + i;
    throw "no such node in the character tree";
}

// The class of one node of the trained tree, over its compiled-in tables;
// constructing an inner node builds its subtree, as OcrTreeShape gives it.
template <int nIndex>
class CSVMNode final : public CSVM {
public:
    CSVMNode();
};

// The tree's node classes by name; the root CSVM66 builds the whole tree.
#define OCR_SVM_NODE_CLASSES(X)                                                                                        \
    X(01) X(02) X(03) X(04) X(05) X(06) X(07) X(08) X(09) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) X(18)       \
    X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29) X(30) X(31) X(32) X(33) X(34) X(35) X(36)       \
    X(37) X(38) X(39) X(41) X(42) X(43) X(44) X(45) X(46) X(47) X(48) X(49) X(50) X(51) X(52) X(53) X(54) X(55)       \
    X(56) X(57) X(58) X(59) X(60) X(61) X(62) X(63) X(64) X(65) X(66) X(67)                                           \
    X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9)                                                                      \
    X(a) X(b) X(c) X(d) X(e) X(f) X(g) X(h) X(i) X(j) X(k) X(l) X(m) X(n) X(o) X(p) X(q) X(r) X(s) X(t) X(u) X(v)     \
    X(w) X(x) X(y) X(z)                                                                                               \
    X(_A) X(_B) X(_D) X(_E) X(_F) X(_G) X(_H) X(_I) X(_J) X(_K) X(_L) X(_M) X(_N) X(_Q) X(_R) X(_T) X(_Y)             \
    X(sa) X(sd) X(se) X(sf) X(sh) X(si) X(sj) X(sl) X(sm) X(sn) X(sq) X(sr) X(ss) X(st) X(gs)
#define OCR_SVM_NODE_CLASS(name) using CSVM##name = CSVMNode<OcrNodeIndex("CSVM" #name)>;
OCR_SVM_NODE_CLASSES(OCR_SVM_NODE_CLASS)
#undef OCR_SVM_NODE_CLASS
// Made in SVM.cpp, with every class below it.
extern template class CSVMNode<OcrNodeIndex("CSVM66")>;

// Every node has its class.
#define OCR_SVM_NODE_COUNT_ONE(name) +1
static_assert(0 OCR_SVM_NODE_CLASSES(OCR_SVM_NODE_COUNT_ONE) == OCR_NODE_COUNT);
#undef OCR_SVM_NODE_COUNT_ONE

} // namespace tv
