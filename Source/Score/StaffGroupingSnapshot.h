#pragma once
// A copy of the grouping flags of a part's staves, one entry per staff in
// staff order, kept consistent while staves are inserted and written back
// in one undoable step. Three families live in the flags, each as a member
// bit, a begins-group bit and an ends-group bit (CStaff::Flags).

#include "Mac/MacMFC/String.h"

#include <vector>

namespace tv {

class COperationManager;
class CPart;
class CStaff;

class CStaffGroupingSnapshot {
public:
    // One entry per staff of the part's system manager; none without one.
    explicit CStaffGroupingSnapshot(CPart* pPart);

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Null (0) out of range.
    CStaff* GetStaff(int nIndex) const;
    int GetFlags(int nIndex) const;
    // Nothing out of range.
    void SetFlags(int nIndex, int nFlags);
    // The name of the entry's staff; empty out of range.
    CString GetStaffName(int nIndex) const;

    // Every family in turn, entries top to bottom: a member entry opens a
    // group when the entry above is no member or closes its group, and
    // closes one when the entry below is no member or opens a group. Bits
    // are only added.
    void Normalize();
    // Walks the entries top to bottom through the bracket and brace
    // families (and the brace ends that must align with bracket ends of the
    // same staff). Checking only: the index of the first entry where the
    // groups do not fit together, -1 when they all do. Correcting: every
    // misfit is mended (a missing start or end bit added) and -1 answered.
    int CheckGroups(BOOL bCorrect);
    // An entry for the staff with its present flags at the index (clamped);
    // with a reference staff its flags are fitted, family by family, to the
    // neighbour above when the reference stands above the new staff, else
    // to the neighbour below.
    void InsertStaff(int nIndex, CStaff* pStaff, const CStaff* pReference);
    // Step "Change bracketing": every staff whose flags differ takes its
    // entry's, then the part's pedals follow the new groups.
    void Apply(COperationManager* pManager);

private:
    struct Entry {
        CStaff* pStaff;
        int nFlags;
    };

    CPart* m_pPart;
    std::vector<Entry> m_entries;
};

} // namespace tv
