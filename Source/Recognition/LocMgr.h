#pragma once
// A location manager: the symbols of one kind found on a page, each a
// page staff index, a box in page pixels and a value whose meaning is the
// kind's. The managers of a page live in its location-manager set.

#include "Mac/MacMFC/Rect.h"

#include <memory>
#include <vector>

namespace tv {

class CLocMgrSet;

class CLocMgr {
public:
    struct TLocMgrData {
        virtual ~TLocMgrData() = default;

        int m_staff = 0;   // page staff index
        CRect m_rc;
        int m_value = 0;
    };

    explicit CLocMgr(CLocMgrSet* pSet) : m_pSet(pSet) {}
    virtual ~CLocMgr() = default;
    CLocMgr(const CLocMgr&) = delete;
    CLocMgr& operator=(const CLocMgr&) = delete;

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Deletes every entry.
    virtual void RemoveAll();

    // Appends an entry; the kind's other fields keep their defaults.
    void AddEntry(int nStaff, const CRect& rect, int nValue);
    // Entry i; an index outside the entries throws CLocExc_BadNum.
    TLocMgrData& GetAt(int i) const;

    CLocMgrSet* GetSet() const { return m_pSet; }

protected:
    // A new record of the manager's kind, so that every entry is one.
    virtual std::unique_ptr<TLocMgrData> NewEntry() const { return std::make_unique<TLocMgrData>(); }

    // Entries in insertion order, or in sorted order after a sort.
    std::vector<std::unique_ptr<TLocMgrData>> m_entries;

private:
    CLocMgrSet* m_pSet;
};

} // namespace tv
