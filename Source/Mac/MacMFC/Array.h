#pragma once
// Growable arrays: the growth rule they share and the array template.

#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/IO/Archive.h"
#include "Mac/MacMFC/Object.h"

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace tv {

// The allocated size an array of nSize elements in nMaxSize slots moves to
// when it must hold nNewSize > nMaxSize elements: the grow-by, or when it is
// 0 an eighth of the size within 4..1024, added to the allocation, and at
// least the new size.
int AfxArrayGrowAllocSize(int nSize, int nMaxSize, int nNewSize, int nGrowBy);

namespace detail {

// The arrays' common implementation. bExactFirstAlloc: the first allocation
// holds exactly the requested size (pointer and string arrays) rather than
// at least the grow-by (CArray).
//
// Elements live in one buffer of allocated-size slots of which the first
// size are constructed. New elements are zero-filled, then default-
// constructed; elements dropped by shrinking are destroyed.
template <class TYPE, class ARG_TYPE, bool bExactFirstAlloc>
class CArrayImpl : public CObject {
    static_assert(alignof(TYPE) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned array elements");

public:
    CArrayImpl() = default;
    ~CArrayImpl() override { SetSize(0); }
    CArrayImpl(const CArrayImpl&) = delete;
    CArrayImpl& operator=(const CArrayImpl&) = delete;

    int GetSize() const { return m_nSize; }
    int GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0; }
    int GetUpperBound() const { return m_nSize - 1; }
    // Number of slots in the buffer.
    int GetAllocSize() const { return m_nMaxSize; }

    // nGrowBy -1 keeps the current grow-by. A negative size throws the
    // framework's invalid-argument code.
    void SetSize(int nNewSize, int nGrowBy = -1)
    {
        if (nNewSize < 0)
            AfxThrowInvalidArgument();
        if (nGrowBy >= 0)
            m_nGrowBy = nGrowBy;

        if (nNewSize == 0) {
            std::destroy_n(m_pData, m_nSize);
            ::operator delete(m_pData);
            m_pData = nullptr;
            m_nSize = m_nMaxSize = 0;
        } else if (m_pData == nullptr) {
            const int nAlloc = bExactFirstAlloc ? nNewSize : std::max(nNewSize, m_nGrowBy);
            Buffer pNewData(Allocate(nAlloc));
            ConstructElements(pNewData.get(), nNewSize);
            m_pData = pNewData.release();
            m_nSize = nNewSize;
            m_nMaxSize = nAlloc;
        } else if (nNewSize <= m_nMaxSize) {
            if (nNewSize > m_nSize)
                ConstructElements(m_pData + m_nSize, nNewSize - m_nSize);
            else
                std::destroy_n(m_pData + nNewSize, m_nSize - nNewSize);
            m_nSize = nNewSize;
        } else {
            const int nNewMax = AfxArrayGrowAllocSize(m_nSize, m_nMaxSize, nNewSize, m_nGrowBy);
            Buffer pNewData(Allocate(nNewMax));
            ConstructElements(pNewData.get() + m_nSize, nNewSize - m_nSize);
            Relocate(m_pData, m_nSize, pNewData.get(), nNewSize);
            ::operator delete(m_pData);
            m_pData = pNewData.release();
            m_nSize = nNewSize;
            m_nMaxSize = nNewMax;
        }
    }

    void RemoveAll() { SetSize(0); }

    const TYPE& GetAt(int nIndex) const { return m_pData[Checked(nIndex)]; }
    TYPE& GetAt(int nIndex) { return m_pData[Checked(nIndex)]; }
    TYPE& ElementAt(int nIndex) { return m_pData[Checked(nIndex)]; }
    const TYPE& operator[](int nIndex) const { return m_pData[Checked(nIndex)]; }
    TYPE& operator[](int nIndex) { return m_pData[Checked(nIndex)]; }
    void SetAt(int nIndex, ARG_TYPE newElement) { m_pData[Checked(nIndex)] = newElement; }

    const TYPE* GetData() const { return m_pData; }
    TYPE* GetData() { return m_pData; }

    // Stores at nIndex, growing the array to nIndex + 1 first when needed.
    void SetAtGrow(int nIndex, ARG_TYPE newElement)
    {
        if (nIndex < 0 || nIndex == INT_MAX)
            AfxThrowInvalidArgument();
        if (nIndex < m_nSize) {
            m_pData[nIndex] = newElement;
            return;
        }
        TYPE value(newElement);   // newElement may live in the buffer that growing replaces
        SetSize(nIndex + 1);
        m_pData[nIndex] = std::move(value);
    }

    int Add(ARG_TYPE newElement)
    {
        const int nIndex = m_nSize;
        SetAtGrow(nIndex, newElement);
        return nIndex;
    }

    // Stores nCount copies from nIndex: inside the array the elements from
    // nIndex move up by nCount; beyond it the array grows to nIndex + nCount.
    void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1)
    {
        if (nIndex < 0 || nCount < 0 || static_cast<long long>(std::max(nIndex, m_nSize)) + nCount > INT_MAX)
            AfxThrowInvalidArgument();
        if (nCount == 0)
            return;
        TYPE value(newElement);
        if (nIndex >= m_nSize) {
            SetSize(nIndex + nCount);
        } else {
            const int nOldSize = m_nSize;
            SetSize(nOldSize + nCount);
            std::move_backward(m_pData + nIndex, m_pData + nOldSize, m_pData + nOldSize + nCount);
        }
        std::fill_n(m_pData + nIndex, nCount, value);
    }

private:
    struct CFreeBuffer {
        void operator()(TYPE* p) const { ::operator delete(p); }
    };
    using Buffer = std::unique_ptr<TYPE, CFreeBuffer>;

    static TYPE* Allocate(int nCount)
    {
        return static_cast<TYPE*>(::operator new(static_cast<size_t>(nCount) * sizeof(TYPE)));
    }

    static void ConstructElements(TYPE* pElements, int nCount)
    {
        std::memset(static_cast<void*>(pElements), 0, static_cast<size_t>(nCount) * sizeof(TYPE));
        if constexpr (!std::is_trivially_default_constructible_v<TYPE>) {
            int i = 0;
            try {
                for (; i < nCount; ++i)
                    ::new (static_cast<void*>(pElements + i)) TYPE;
            } catch (...) {
                std::destroy_n(pElements, i);
                throw;
            }
        }
    }

    // Moves the constructed elements into the new buffer, whose slots from
    // nCount to nNewSize are constructed already.
    static void Relocate(TYPE* pOld, int nCount, TYPE* pNew, int nNewSize)
    {
        if constexpr (std::is_trivially_copyable_v<TYPE>) {
            if (nCount > 0)
                std::memcpy(static_cast<void*>(pNew), pOld, static_cast<size_t>(nCount) * sizeof(TYPE));
        } else {
            try {
                std::uninitialized_move_n(pOld, nCount, pNew);
            } catch (...) {
                std::destroy_n(pNew + nCount, nNewSize - nCount);
                throw;
            }
            std::destroy_n(pOld, nCount);
        }
    }

    int Checked(int nIndex) const
    {
        Q_ASSERT(nIndex >= 0 && nIndex < m_nSize);
        return nIndex;
    }

    TYPE* m_pData = nullptr;
    int m_nSize = 0;
    int m_nMaxSize = 0;
    int m_nGrowBy = 0;
};

} // namespace detail

// Array of elements stored by value. Without storage, SetSize allocates at
// least the grow-by.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public detail::CArrayImpl<TYPE, ARG_TYPE, false> {
public:
    // The element count only; classes built on the array write their
    // elements themselves.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<DWORD>(this->GetSize()));
            return;
        }
        const DWORD nCount = ar.ReadCount();
        if (nCount > static_cast<DWORD>(INT_MAX))
            AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        this->SetSize(static_cast<int>(nCount));
    }
};

} // namespace tv
