// The time-signature pass of the key- and time-signature step: the net
// search of every staff, the merge of its readings with the staff-wise
// ones, and the stems that stood under a time signature.

#include "Recognition/LocMgrTimeSign.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"

namespace tv {

void CLocMgrTimeSign::LocateTimeSignatures()
{
    CLocMgrSet& set = *GetSet();
    std::vector<TTimeSignData> candidates;
    for (int i = 0; i < set.GetStaveCount(); ++i)
        SearchStaff(*set.GetStaveData(i), candidates);
    for (TTimeSignData& candidate : candidates)
        AddRecord(std::make_unique<TTimeSignData>(std::move(candidate)));
    MergeEntries();
}

void CLocMgrTimeSign::RemoveStemsUnderTimeSignatures()
{
    CLocMgrSet& set = *GetSet();
    for (int nStaff = 0; nStaff < set.GetStaveCount(); ++nStaff) {
        CLocStaveData& stave = *set.GetStaveData(nStaff);
        for (int e = 0; e < GetCount(); ++e)
            for (const TTimeSignPart& part : GetEntry(e).m_parts)
                for (int i = 0; i < stave.stemCount;) {
                    CRect common;
                    if (common.IntersectRect(stave.stems[i].stemRect, part.m_rc))
                        set.RemoveStem(nStaff, i);
                    else
                        ++i;
                }
    }
}

} // namespace tv
