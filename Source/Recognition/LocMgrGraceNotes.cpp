/*
 * Records grace notes as rectangles with a staff, refusing a rectangle that overlaps an existing
 * entry too far, and emits an entry through the pitch of its first note.
 */
#include "Recognition/LocMgrGraceNotes.h"

#include "Recognition/PageScoreBuilder.h"

#include <algorithm>

namespace tv {

CLocMgrGraceNotes::TGraceNotesData* CLocMgrGraceNotes::AddUnique(int nStaff, const CRect& rect)
{
    // The staff is not compared, so an entry on another staff can also block the new one.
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

void CLocMgrGraceNotes::Emit(int i, CPageScoreBuilder* pBuilder, int nCursor)
{
    const auto& entry = static_cast<const TGraceNotesData&>(GetAt(i));
    if (entry.m_notes.empty() || entry.m_notes.front().noteCount == 0)
        return;
    pBuilder->AddGraceNote(nCursor, entry.m_rc, entry.m_notes.front().notes[0].pitch);
}

} // namespace tv
