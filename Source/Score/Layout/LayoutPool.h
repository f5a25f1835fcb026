#pragma once
// A pool of layout records: an array of records and a stack of free
// indices. Taking a record pops the last free index; when none is free the
// array first grows by a block of records, so existing indices stay valid
// (their addresses do not: hold indices, never pointers, across a take).
// A record knows its pool and its own index; a free record has no pool.

#include <cstddef>
#include <vector>

namespace tv {

template <class Record>
class CLayoutPool {
public:
    static constexpr int BLOCK = 1000;

    CLayoutPool() { Grow(); }
    CLayoutPool(const CLayoutPool&) = delete;
    CLayoutPool& operator=(const CLayoutPool&) = delete;

    // A fresh record with this pool and its index; answers the index.
    int Take()
    {
        if (m_free.empty())
            Grow();
        const int nIndex = m_free.back();
        m_free.pop_back();
        Record& record = m_records[static_cast<size_t>(nIndex)];
        record = Record();
        record.m_pPool = this;
        record.m_nIndex = nIndex;
        return nIndex;
    }

    // Frees the record; an index that is out of range or already free is
    // ignored, so a stale index cannot free a record twice.
    void Release(int nIndex)
    {
        if (Get(nIndex) == nullptr)
            return;
        m_records[static_cast<size_t>(nIndex)] = Record();
        m_free.push_back(nIndex);
    }

    // The record in use at the index; null for a free or unknown index.
    Record* Get(int nIndex)
    {
        if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_records.size())
            return nullptr;
        Record& record = m_records[static_cast<size_t>(nIndex)];
        return record.m_pPool != nullptr ? &record : nullptr;
    }
    const Record* Get(int nIndex) const { return const_cast<CLayoutPool*>(this)->Get(nIndex); }

    int GetCapacity() const { return static_cast<int>(m_records.size()); }
    int GetFreeCount() const { return static_cast<int>(m_free.size()); }

private:
    void Grow()
    {
        const int nOld = GetCapacity();
        m_records.resize(static_cast<size_t>(nOld + BLOCK));
        // Pushed from the top down, so the lowest new index is taken first.
        for (int i = nOld + BLOCK - 1; i >= nOld; --i)
            m_free.push_back(i);
    }

    std::vector<Record> m_records;
    std::vector<int> m_free;
};

// The pool link every record type carries; the pool sets it.
template <class Record>
struct CLayoutPoolEntry {
    CLayoutPool<Record>* m_pPool = nullptr;
    int m_nIndex = -1;

    CLayoutPool<Record>* GetPool() const { return m_pPool; }
    int GetIndex() const { return m_nIndex; }
};

// A record held as its pool and index, as a holder across takes must: it
// reads as null once the record is freed. Null for no record.
template <class Record>
class CLayoutRef {
public:
    CLayoutRef() = default;
    explicit CLayoutRef(const Record* pRecord)
        : m_pPool(pRecord != nullptr ? pRecord->GetPool() : nullptr),
          m_nIndex(pRecord != nullptr ? pRecord->GetIndex() : -1)
    {
    }

    Record* Get() const { return m_pPool != nullptr ? m_pPool->Get(m_nIndex) : nullptr; }
    bool IsNull() const { return m_pPool == nullptr; }

    friend bool operator==(const CLayoutRef&, const CLayoutRef&) = default;

private:
    CLayoutPool<Record>* m_pPool = nullptr;
    int m_nIndex = -1;
};

} // namespace tv
