#pragma once
// The heads a chord owns (note heads of a stem, fret numbers of a
// tablature chord), in the owner's order: adopting and releasing them with
// their back pointer, finding them, and what the owner's record and
// collections take from them.

#include "Score/ScoreObject.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace tv {

class CDurationChunk;
class CZuzWriter;

template <class THead>
class CHeadList {
public:
    using Items = std::vector<std::unique_ptr<THead>>;

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    auto rbegin() const { return m_items.rbegin(); }
    auto rend() const { return m_items.rend(); }
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const std::unique_ptr<THead>& front() const { return m_items.front(); }
    const std::unique_ptr<THead>& back() const { return m_items.back(); }
    const std::unique_ptr<THead>& operator[](size_t nIndex) const { return m_items[nIndex]; }

    // Appends the head, which then names pStem.
    THead* Adopt(CDurationChunk* pStem, std::unique_ptr<THead> pHead)
    {
        THead* pAdopted = pHead.get();
        pAdopted->SetStem(pStem);
        m_items.push_back(std::move(pHead));
        return pAdopted;
    }

    // The head, naming no stem; null when it is not one of these.
    std::unique_ptr<THead> Release(const CScoreObject* pHead)
    {
        const auto it = std::find_if(m_items.begin(), m_items.end(), Holds(pHead));
        if (it == m_items.end())
            return nullptr;
        std::unique_ptr<THead> pReleased = std::move(*it);
        m_items.erase(it);
        pReleased->SetStem(nullptr);
        return pReleased;
    }

    // Null outside 0 .. size - 1.
    THead* Get(int nIndex) const
    {
        return nIndex >= 0 && static_cast<size_t>(nIndex) < m_items.size() ? m_items[static_cast<size_t>(nIndex)].get()
                                                                           : nullptr;
    }

    // -1 when it is not one of these.
    int IndexOf(const CScoreObject* pHead) const
    {
        const auto it = std::find_if(m_items.begin(), m_items.end(), Holds(pHead));
        return it != m_items.end() ? static_cast<int>(it - m_items.begin()) : -1;
    }

    THead* FindById(int nId) const
    {
        const auto it = std::find_if(m_items.begin(), m_items.end(),
                                     [nId](const auto& pHead) { return pHead->GetObjectId() == nId; });
        return it != m_items.end() ? it->get() : nullptr;
    }

    // Deletes the last head until none is left; a head that refuses to go
    // stops it, which would otherwise loop for ever.
    void DeleteAll(const std::function<void(THead&)>& deleteHead)
    {
        while (!m_items.empty()) {
            const size_t nCount = m_items.size();
            deleteHead(*m_items.back());
            if (m_items.size() == nCount)
                break;
        }
    }

    void CollectInto(CScoreObjectList& objects) const
    {
        for (const auto& pHead : m_items)
            pHead->CollectInto(objects);
    }

    // Every head's record (only copy-marked ones with bCopy).
    void WriteRecords(CZuzWriter& writer, BOOL bCopy) const
    {
        for (const auto& pHead : m_items) {
            if (!bCopy || pHead->IsCopyMarked())
                pHead->WriteRecord(writer, bCopy);
        }
    }

    // The ids the owner's record lists, as WriteRecords writes the heads.
    std::vector<int> GetRecordIds(BOOL bCopy) const
    {
        std::vector<int> ids;
        for (const auto& pHead : m_items) {
            if (!bCopy || pHead->IsCopyMarked())
                ids.push_back(pHead->GetObjectId());
        }
        return ids;
    }

    void CollectKeys(std::vector<int>& keys) const
    {
        for (const auto& pHead : m_items)
            keys.push_back(pHead->GetMidiKeyCache());
    }

    void UpdateKeys() const
    {
        for (const auto& pHead : m_items)
            pHead->UpdateMidiKeyCache();
    }

    // A loaded head the owner may take: it names nOwnerId first in its
    // pending list 0 and has no stem yet. In a damaged file two stems may
    // list one head, which must not get two owners.
    static BOOL IsUnclaimedHeadOf(const THead& head, int nOwnerId)
    {
        const auto& lists = head.GetReferenceLists();
        return head.GetStem() == nullptr && !lists.empty() && !lists[0].empty() && lists[0][0] == nOwnerId;
    }

private:
    Items m_items;
};

} // namespace tv
