#pragma once
// The grace-note groups of a page: a box per group with its note groups.

#include "Recognition/LocMgr.h"
#include "Recognition/LocStaveData.h"

#include <vector>

namespace tv {

class CLocMgrGraceNotes : public CLocMgr {
public:
    struct TGraceNotesData : TLocMgrData {
        std::vector<CLocStem> m_notes;
    };

    using CLocMgr::CLocMgr;

    // A new record for the caller to fill; null, adding nothing, when the
    // box covers at least half of an entry's box or an entry half of it.
    TGraceNotesData* AddUnique(int nStaff, const CRect& rect);
    // One grace note at the box, at the pitch of the first group's first
    // head; an entry without a head emits nothing.
    void Emit(int i, CPageScoreBuilder* pBuilder, int nCursor) override;

protected:
    std::unique_ptr<TLocMgrData> NewEntry() const override { return std::make_unique<TGraceNotesData>(); }
};

} // namespace tv
