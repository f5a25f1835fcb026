#include "Recognition/LocMgrBarline.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/StaffTable.h"
#include "Score/BarlineChunk.h"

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

void CLocMgrBarline::RemoveAll()
{
    CLocMgr::RemoveAll();
    m_candidates.clear();
}

CLocMgrBarline::TBarlineData& CLocMgrBarline::GetBarlineAt(int i) const
{
    return static_cast<TBarlineData&>(GetAt(i));
}

void CLocMgrBarline::Emit(int i, CPageScoreBuilder* pBuilder, int nCursor)
{
    const TBarlineData& entry = GetBarlineAt(i);
    if (entry.m_bLinked != 0)
        return;
    // Near the line's right end the staff's line spacing decides between
    // the closing barline and a new column.
    int nSpacing = -1;
    if (GetSet() != nullptr) {
        const CLocStaveData& data = *GetSet()->GetOrCreateStaveData(entry.m_staff);
        if (data.params.pStaff != nullptr)
            nSpacing = data.params.pStaff->lineSpacing();
    }
    // The builder measures a barline's x from the line's left edge.
    const int x = entry.m_rc.left - pBuilder->GetCursorLine(nCursor)->box.left;
    if (CBarlineChunk* pBarline = pBuilder->AddBarline(nCursor, x, nSpacing))
        pBarline->SetParam(nullptr, CBarlineChunk::paramKind, entry.m_value);
}

} // namespace tv
