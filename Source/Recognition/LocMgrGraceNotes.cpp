#include "Recognition/LocMgrGraceNotes.h"

#include <algorithm>

namespace tv {

CLocMgrGraceNotes::TGraceNotesData* CLocMgrGraceNotes::AddUnique(int nStaff, const CRect& rect)
{
    const bool bTaken = std::any_of(m_entries.begin(), m_entries.end(), [&](const std::unique_ptr<TLocMgrData>& p) {
        return OverlapsHalfOfSmaller(rect, p->m_rc);
    });
    if (bTaken)
        return nullptr;
    auto pEntry = std::make_unique<TGraceNotesData>();
    pEntry->m_staff = nStaff;
    pEntry->m_rc = rect;
    return static_cast<TGraceNotesData*>(&AddRecord(std::move(pEntry)));
}

} // namespace tv
