#pragma once
// A vector of doubles: the feature vectors the classifiers read.

#include "Mac/MacMFC/Object.h"

#include <memory>

namespace tv {

class CVector : public CObject {
public:
    CVector() = default;
    // n elements, all 0.0.
    explicit CVector(int nCount);
    CVector(const CVector& other);
    CVector& operator=(const CVector& other);
    ~CVector() override = default;

    int GetSize() const { return m_nCount; }
    // No bounds checks.
    double GetAt(int nIndex) const { return m_pData[nIndex]; }
    void SetAt(int nIndex, double dValue) { m_pData[nIndex] = dValue; }

private:
    int m_nCount = 0;
    std::unique_ptr<double[]> m_pData;
};

} // namespace tv
