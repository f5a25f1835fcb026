#pragma once
// Hash map template with pooled associations; the pointer map is built on it.

#include "Mac/MacMFC/Object.h"
#include "Mac/MacMFC/Plex.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

namespace tv {

// Hash value of a key: its low 32 bits shifted right by 4. Integral, enum
// and pointer keys are covered; other key types specialise this template.
template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key)
{
    using Key = std::remove_cvref_t<ARG_KEY>;
    if constexpr (std::is_pointer_v<Key>) {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key)) >> 4;
    } else if constexpr (std::is_enum_v<Key>) {
        return static_cast<uint32_t>(static_cast<std::underlying_type_t<Key>>(key)) >> 4;
    } else {
        static_assert(std::is_integral_v<Key>, "specialise HashKey for this key type");
        return static_cast<uint32_t>(key) >> 4;
    }
}

// The map owns its keys and values: they are constructed in the pooled
// associations and destroyed when removed or when the map goes. The bucket
// table is allocated (zeroed) on the first insertion; a key's bucket is its
// hash value modulo the table size, and a new association goes to the
// front of its bucket. Each association keeps its key's hash value, which
// lookups compare before the key.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
protected:
    struct CAssoc {
        CAssoc* pNext;
        UINT nHashValue;
        KEY key;
        VALUE value;
    };
    static_assert(alignof(CAssoc) <= alignof(std::max_align_t), "over-aligned map elements");

public:
    static constexpr UINT DEFAULT_HASH_TABLE_SIZE = 17;

    // A block size of 0 or less means 10.
    explicit CMap(int nBlockSize = 10) : m_pool(sizeof(CAssoc), nBlockSize) {}
    ~CMap() override { RemoveAll(); }
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }
    UINT GetHashTableSize() const { return m_nHashTableSize; }

    // Sets the table size (17 for 0) and, with bAllocNow, allocates the
    // table. Meant for an empty map: any associations are removed first.
    void InitHashTable(UINT nHashSize, BOOL bAllocNow = TRUE)
    {
        Q_ASSERT(m_nCount == 0);
        RemoveAll();
        m_nHashTableSize = nHashSize != 0 ? nHashSize : DEFAULT_HASH_TABLE_SIZE;
        if (bAllocNow)
            AllocHashTable();
    }

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        const CAssoc* pAssoc = FindAssoc(key, HashKey<ARG_KEY>(key));
        if (pAssoc == nullptr)
            return FALSE;
        rValue = pAssoc->value;
        return TRUE;
    }

    // The value of the key's association, made with a value-initialised
    // value when the key is new.
    VALUE& operator[](ARG_KEY key)
    {
        const UINT nHashValue = HashKey<ARG_KEY>(key);
        if (CAssoc* pAssoc = FindAssoc(key, nHashValue))
            return pAssoc->value;
        if (m_pHashTable == nullptr)
            AllocHashTable();
        CAssoc*& rBucket = m_pHashTable[nHashValue % m_nHashTableSize];
        void* pStorage = m_pool.Alloc();
        CAssoc* pAssoc;
        try {
            pAssoc = ::new (pStorage) CAssoc{rBucket, nHashValue, key, VALUE()};
        } catch (...) {
            m_pool.Free(pStorage);
            throw;
        }
        rBucket = pAssoc;
        ++m_nCount;
        return pAssoc->value;
    }

    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

    BOOL RemoveKey(ARG_KEY key)
    {
        if (m_pHashTable == nullptr)
            return FALSE;
        const UINT nHashValue = HashKey<ARG_KEY>(key);
        for (CAssoc** ppAssoc = &m_pHashTable[nHashValue % m_nHashTableSize]; *ppAssoc != nullptr;
             ppAssoc = &(*ppAssoc)->pNext) {
            CAssoc* pAssoc = *ppAssoc;
            if (pAssoc->nHashValue == nHashValue && pAssoc->key == key) {
                *ppAssoc = pAssoc->pNext;
                pAssoc->~CAssoc();
                m_pool.Free(pAssoc);
                if (--m_nCount == 0)
                    RemoveAll();
                return TRUE;
            }
        }
        return FALSE;
    }

    // Empties the map and frees the table and every block; the table size
    // stays.
    void RemoveAll()
    {
        if (m_pHashTable != nullptr) {
            for (UINT nBucket = 0; nBucket < m_nHashTableSize; ++nBucket) {
                for (CAssoc* pAssoc = m_pHashTable[nBucket]; pAssoc != nullptr;) {
                    CAssoc* pNext = pAssoc->pNext;
                    pAssoc->~CAssoc();
                    pAssoc = pNext;
                }
            }
            m_pHashTable.reset();
        }
        m_nCount = 0;
        m_pool.FreeAll();
    }

    // Iteration in bucket order, each bucket from its front; null when the
    // map is empty.
    POSITION GetStartPosition() const { return ToPosition(FirstAssocFrom(0)); }

    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
    {
        Q_ASSERT(rNextPosition != nullptr);
        const CAssoc* pAssoc = reinterpret_cast<const CAssoc*>(rNextPosition);
        rKey = pAssoc->key;
        rValue = pAssoc->value;
        const CAssoc* pNext = pAssoc->pNext != nullptr
            ? pAssoc->pNext
            : FirstAssocFrom(pAssoc->nHashValue % m_nHashTableSize + 1);
        rNextPosition = ToPosition(pNext);
    }

    const CPlex* GetBlockChain() const { return m_pool.GetBlockChain(); }

private:
    static POSITION ToPosition(const CAssoc* pAssoc)
    {
        return reinterpret_cast<POSITION>(const_cast<CAssoc*>(pAssoc));
    }

    void AllocHashTable() { m_pHashTable = std::make_unique<CAssoc*[]>(m_nHashTableSize); }

    CAssoc* FindAssoc(ARG_KEY key, UINT nHashValue) const
    {
        if (m_pHashTable == nullptr)
            return nullptr;
        for (CAssoc* pAssoc = m_pHashTable[nHashValue % m_nHashTableSize]; pAssoc != nullptr;
             pAssoc = pAssoc->pNext) {
            if (pAssoc->nHashValue == nHashValue && pAssoc->key == key)
                return pAssoc;
        }
        return nullptr;
    }

    const CAssoc* FirstAssocFrom(UINT nBucket) const
    {
        if (m_pHashTable == nullptr)
            return nullptr;
        for (; nBucket < m_nHashTableSize; ++nBucket) {
            if (m_pHashTable[nBucket] != nullptr)
                return m_pHashTable[nBucket];
        }
        return nullptr;
    }

    std::unique_ptr<CAssoc*[]> m_pHashTable;
    UINT m_nHashTableSize = DEFAULT_HASH_TABLE_SIZE;
    int m_nCount = 0;
    CNodePool m_pool;
};

} // namespace tv
