#pragma once
// Collects the stemless notes (whole notes and their chords) that the
// symbol routing finds, per staff, into note groups, and at its final step
// settles them: heads found twice drop out, groups under a measure-repeat
// sign go, augmentation dots are counted, and each group joins its staff's
// note groups so that it is transferred with the others.

#include "Mac/MacMFC/Rect.h"
#include "Recognition/LocStaveData.h"

#include <memory>
#include <vector>

namespace tv {

class CLocMgrSet;
struct TStaffTable;

// What the whole-note recogniser hands over for one chord: its heads'
// staff positions (128 the bottom line, 136 the top line of five) and
// boxes, in the same order.
struct TWholeNoteCandidate {
    int count = 0;
    int positions[LOC_STEM_NOTES] = {};
    CRect boxes[LOC_STEM_NOTES];
};

// One per page, made by the symbol routing step and finished by it.
class TWholeNoteSet {
public:
    // The owner's pointer is kept for it; the staves are the set's at
    // creation.
    TWholeNoteSet(TStaffTable* const* ppOwner, CLocMgrSet* pSet);
    TWholeNoteSet(const TWholeNoteSet&) = delete;
    TWholeNoteSet& operator=(const TWholeNoteSet&) = delete;

    // Adds the candidate's heads to the staff's group whose heads lie within
    // twice the first head's width, or to a new group; false for a
    // candidate without heads or a set without staves. A staff outside the
    // set throws CLocExc_BadNumStave.
    bool AddNote(int nStaff, const TWholeNoteCandidate& candidate);
    // The ledger lines that a head at the position needs and the page shows
    // beside the staff: 0 inside the staff, else at most half the steps
    // outside it plus 2 (and never more than 20).
    int CountLedgerLines(int nPosition, const CRect& box, int nStaff) const;
    // A copy of the group into the staff's note groups, which run right to
    // left; the beams learn of the insertion. A CLocExc leaves it out.
    void InsertGroup(int nStaff, const CLocStem& group);
    // Settles every group on the untouched page and inserts it; false when
    // the set has no staves or the page's run lists cannot be rebuilt (the
    // erased page is then put back and nothing is measured). Without groups
    // the pages are not swapped.
    bool Finish();

    int GetStaveCount() const { return m_nStaves; }
    const std::vector<std::unique_ptr<CLocStem>>& GetGroups(int nStaff) const { return m_groups[nStaff]; }

private:
    // Drops the second of two heads one step apart that start at the same
    // column, the one on the line going.
    static void RemoveDuplicateHeads(CLocStem& group);
    // The dots right of the group's heads, confirmed by the net; at most 3.
    int CountDots(const CLocStem& group, const TStaveParams& params) const;
    void FinishGroup(int nStaff, CLocStem& group);

    [[maybe_unused]] TStaffTable* const* m_ppOwner;
    int m_nStaves;
    std::vector<std::vector<std::unique_ptr<CLocStem>>> m_groups;
    CLocMgrSet* m_pSet;
};

} // namespace tv
