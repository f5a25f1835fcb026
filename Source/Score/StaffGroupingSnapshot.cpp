/*
 * Works out the bracketing of a part's staves on a copy of their flags and writes the outcome back
 * as one undo step. The constructor copies the flags, inserting, checking and normalizing change
 * the copies, and Apply passes on those that differ from the staff. In each family a group is a
 * run of entries with the member bit, opened by a start bit and closed by an end bit. The staff
 * pointers are borrowed, so the staves must exist until Apply has run.
 */
#include "Score/StaffGroupingSnapshot.h"

#include "Resources/ResourceIds.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Undo/OperationManager.h"

#include <algorithm>

namespace tv {

namespace {

// Fits the new staff's flags to one neighbour's in one family. Fitting
// upwards mirrors fitting downwards: the neighbour's end bit plays the part
// of the begin bit.
void FitGroupingFamily(const CStaff::GroupFamily& family, bool bFirstFamily, bool bOssia, bool bToAbove, int& nFlags,
                       int& nNeighbour)
{
    // The bit that marks the group's edge on the side where the new staff stands: the end bit if
    // the neighbour is above, the start bit if it is below.
    const int nOuter = bToAbove ? family.nEnd : family.nStart;
    if ((nNeighbour & family.nMember) == 0) {
        nFlags &= ~(family.nMember | family.nStart | family.nEnd);
        return;
    }
    nFlags &= ~(family.nStart | family.nEnd);
    if (bOssia) {
        // An ossia beside a staff that opens (closes) the group stays out
        // of it, except in the first family, where it is a group of its own.
        if ((nNeighbour & nOuter) == 0)
            nFlags |= family.nMember;
        else if (bFirstFamily)
            nFlags |= family.nMember | family.nStart | family.nEnd;
        return;
    }
    nFlags |= family.nMember;
    // The edge moves from the neighbour to the new staff, so the group grows by one. If B closes a
    // group and C is put below it, B loses its end bit and C gets it; a start bit on B stays.
    if ((nNeighbour & nOuter) != 0) {
        nNeighbour &= ~nOuter;
        nFlags |= nOuter;
    }
}

// One family's field of an entry against the walk's inside flag: whether
// it misfits; when correcting, the entry (or the one above) is mended.
bool CheckGroupingField(const CStaff::GroupFamily& family, bool bCorrect, bool& bInside, int& nFlags,
                        int* pAbove)
{
    const int nField = nFlags & (family.nMember | family.nStart | family.nEnd);
    const auto closeAbove = [&] {
        if (bCorrect && pAbove != nullptr)
            *pAbove |= family.nEnd;
    };
    // A bare member fits only inside an open group. Outside one it is made the start, so with two
    // bare members and then a non-member, the first gets a start bit, the second fits, and the
    // third entry causes the second to be closed.
    if (nField == family.nMember) {
        if (bInside)
            return false;
        if (bCorrect)
            nFlags |= family.nStart;
        bInside = true;
        return true;
    }
    // A start within an open group means the group before it was not closed, so the entry above
    // receives the end bit. The walk stays inside, now in the new group.
    if (nField == (family.nMember | family.nStart)) {
        if (!bInside) {
            bInside = true;
            return false;
        }
        closeAbove();
        return true;
    }
    if (nField == (family.nMember | family.nEnd)) {
        if (bInside) {
            bInside = false;
            return false;
        }
        // Given its start the entry is a group of its own, closed here.
        if (bCorrect)
            nFlags |= family.nStart;
        return true;
    }
    // What is left are mainly entries outside the family and groups of a single staff with both
    // bits. Neither can continue an open group, so one still open is closed on the entry above.
    if (!bInside)
        return false;
    closeAbove();
    bInside = false;
    return true;
}

} // namespace

CStaffGroupingSnapshot::CStaffGroupingSnapshot(CPart* pPart) : m_pPart(pPart)
{
    const CSystemManager* pManager = pPart != nullptr ? pPart->GetSystemManager() : nullptr;
    if (pManager == nullptr)
        return;
    for (CStaff* pStaff : pManager->GetStaves())
        m_entries.push_back({pStaff, pStaff->GetFlags()});
}

CStaff* CStaffGroupingSnapshot::GetStaff(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_entries[static_cast<size_t>(nIndex)].pStaff : nullptr;
}

// The 0 for an index out of range reads as a non-member, which lets Normalize ask for the
// neighbours of the first and last entry without a test.
int CStaffGroupingSnapshot::GetFlags(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_entries[static_cast<size_t>(nIndex)].nFlags : 0;
}

void CStaffGroupingSnapshot::SetFlags(int nIndex, int nFlags)
{
    if (nIndex >= 0 && nIndex < GetCount())
        m_entries[static_cast<size_t>(nIndex)].nFlags = nFlags;
}

// Without bCorrect it stops at the first misfit and returns its index. With bCorrect it mends as
// it goes, walks to the end and returns -1, the same answer as for groups that fit.
int CStaffGroupingSnapshot::CheckGroups(BOOL bCorrect)
{
    const CStaff::GroupFamily& bracket = CStaff::GROUP_FAMILIES[1];
    const CStaff::GroupFamily& brace = CStaff::GROUP_FAMILIES[2];
    const bool bMend = bCorrect != FALSE;
    bool bInBracket = false;
    bool bInBrace = false;
    for (int i = 0; i < GetCount(); ++i) {
        int& nFlags = m_entries[static_cast<size_t>(i)].nFlags;
        int* pAbove = i > 0 ? &m_entries[static_cast<size_t>(i - 1)].nFlags : nullptr;
        // The bracket goes first because the brace tests below read its bits, including a start
        // bit just added here.
        bool bMisfit = CheckGroupingField(bracket, bMend, bInBracket, nFlags, pAbove);
        // A brace member that a bracket starts (ends) here starts (ends)
        // its brace here too.
        if ((nFlags & (brace.nMember | brace.nStart | bracket.nStart)) == (brace.nMember | bracket.nStart)) {
            bMisfit = true;
            if (bMend)
                nFlags |= brace.nStart;
        }
        // The mask includes the brace's end bit but the expected value does not, so this holds
        // just for members that lack it.
        if ((nFlags & (brace.nMember | brace.nEnd | bracket.nEnd)) == (brace.nMember | bracket.nEnd)) {
            bMisfit = true;
            if (bMend)
                nFlags |= brace.nEnd;
        }
        // The call stands left of the || so that it runs even after a misfit; otherwise bInBrace
        // would fall behind.
        bMisfit = CheckGroupingField(brace, bMend, bInBrace, nFlags, pAbove) || bMisfit;
        if (bMisfit && !bMend)
            return i;
    }
    return -1;
}

CString CStaffGroupingSnapshot::GetStaffName(int nIndex) const
{
    const CStaff* pStaff = GetStaff(nIndex);
    return pStaff != nullptr ? pStaff->GetName() : CString();
}

// Adds missing start and end bits but clears none. A member followed by one with a start bit gets
// an end bit, which leaves two groups.
void CStaffGroupingSnapshot::Normalize()
{
    for (const CStaff::GroupFamily& family : CStaff::GROUP_FAMILIES) {
        for (int i = 0; i < GetCount(); ++i) {
            int& nFlags = m_entries[static_cast<size_t>(i)].nFlags;
            if ((nFlags & family.nMember) == 0)
                continue;
            const int nAbove = GetFlags(i - 1);
            const int nBelow = GetFlags(i + 1);
            if ((nAbove & family.nMember) == 0 || (nAbove & family.nEnd) != 0)
                nFlags |= family.nStart;
            if ((nBelow & family.nMember) == 0 || (nBelow & family.nStart) != 0)
                nFlags |= family.nEnd;
        }
    }
}

void CStaffGroupingSnapshot::InsertStaff(int nIndex, CStaff* pStaff, const CStaff* pReference)
{
    if (pStaff == nullptr)
        return;
    nIndex = std::clamp(nIndex, 0, GetCount());
    m_entries.insert(m_entries.begin() + nIndex, Entry{pStaff, pStaff->GetFlags()});
    if (pReference == nullptr)
        return;
    // The reference only tells the side; the flags are fitted to the entry next to the new one.
    // Inserting at 2 with a reference of index 2 gives neighbour 3, where the old entry 2 now
    // stands.
    const bool bToAbove = pReference->GetIndex() < nIndex;
    const int nNeighbour = bToAbove ? nIndex - 1 : nIndex + 1;
    // Without that neighbour there is nothing to fit to.
    if (nNeighbour < 0 || nNeighbour >= GetCount())
        return;
    // These references are taken after the insertion, which may move the vector's elements.
    int& nFlags = m_entries[static_cast<size_t>(nIndex)].nFlags;
    int& nNeighbourFlags = m_entries[static_cast<size_t>(nNeighbour)].nFlags;
    for (const CStaff::GroupFamily& family : CStaff::GROUP_FAMILIES) {
        FitGroupingFamily(family, &family == &CStaff::GROUP_FAMILIES[0], pStaff->IsOssia() != FALSE, bToAbove, nFlags,
                          nNeighbourFlags);
    }
}

void CStaffGroupingSnapshot::Apply(COperationManager* pManager)
{
    if (IsRecording(pManager))
        pManager->BeginOperation(IDS_CHANGE_BRACKETING);
    for (const Entry& entry : m_entries) {
        // Staves whose flags are unchanged are skipped, so they add nothing to the step.
        if (entry.pStaff->GetFlags() != entry.nFlags)
            entry.pStaff->SetBracketing(pManager, entry.nFlags);
    }
    if (CSystemManager* pSystemManager = m_pPart != nullptr ? m_pPart->GetSystemManager() : nullptr)
        pSystemManager->RelinkPedals();
    if (IsRecording(pManager))
        pManager->EndOperation();
}

} // namespace tv
