#include "Recognition/LocMgr.h"

#include "Recognition/LocExc.h"

namespace tv {

void CLocMgr::RemoveAll()
{
    m_entries.clear();
}

void CLocMgr::AddEntry(int nStaff, const CRect& rect, int nValue)
{
    std::unique_ptr<TLocMgrData> pEntry = NewEntry();
    pEntry->m_staff = nStaff;
    pEntry->m_rc = rect;
    pEntry->m_value = nValue;
    m_entries.push_back(std::move(pEntry));
}

CLocMgr::TLocMgrData& CLocMgr::GetAt(int i) const
{
    if (i < 0 || i >= GetCount())
        throw CLocExc_BadNum(i);
    return *m_entries[i];
}

} // namespace tv
