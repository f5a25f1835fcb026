#include "Recognition/LocMgrBarline.h"

namespace tv {

void CLocMgrBarline::AddSorted(int nStaff, const CRect& rect, bool bLinked, int nValue)
{
    auto pEntry = std::make_unique<TBarlineData>();
    pEntry->m_staff = nStaff;
    pEntry->m_rc = rect;
    pEntry->m_value = nValue;
    pEntry->m_bLinked = bLinked ? 1 : 0;
    // Back past every entry that sorts after the new one or ties with it.
    auto at = m_entries.end();
    while (at != m_entries.begin()) {
        const TLocMgrData& before = **(at - 1);
        if (before.m_staff < nStaff || (before.m_staff == nStaff && before.m_rc.left > rect.left))
            break;
        --at;
    }
    m_entries.insert(at, std::move(pEntry));
}

CLocMgrBarline::TBarlineData& CLocMgrBarline::GetBarlineAt(int i) const
{
    return static_cast<TBarlineData&>(GetAt(i));
}

} // namespace tv
