/*
 * Allocates zero-filled storage and makes deep copies, so no two vectors share an array, and a
 * count of zero or less gives none.
 */
#include "Recognition/ocr/Vector.h"

#include <algorithm>

namespace tv {

CVector::CVector(int nCount)
    : m_nCount(std::max(0, nCount))
{
    if (m_nCount > 0)
        m_pData = std::make_unique<double[]>(size_t(m_nCount));
}

CVector::CVector(const CVector& other)
    : CObject()
{
    *this = other;
}

CVector& CVector::operator=(const CVector& other)
{
    // Without this test a self-assignment would lose its own values.
    if (this == &other)
        return *this;
    m_nCount = other.m_nCount;
    m_pData.reset();
    if (m_nCount > 0) {
        m_pData = std::make_unique<double[]>(size_t(m_nCount));
        if (other.m_pData)
            std::copy_n(other.m_pData.get(), m_nCount, m_pData.get());
    }
    return *this;
}

} // namespace tv
