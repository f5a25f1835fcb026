/*
 * Gathers stemless heads into groups per staff while symbols are being routed, then settles them
 * all in one closing pass. AddNote fills m_groups, merging a candidate into a nearby group or
 * opening a new one. Finish swaps the page, sends each group that has heads through FinishGroup
 * and swaps back. FinishGroup cleans and measures a group, and InsertGroup copies it into the
 * staff data held by the shared CLocMgrSet. Finish does not empty m_groups, so it belongs once,
 * after the last AddNote.
 */
#include "Recognition/WholeNoteSet.h"

#include "Recognition/LedgerLines.h"
#include "Recognition/LocExc.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

int CentreX(const CRect& rect)
{
    return (rect.left + rect.right) / 2;
}

} // namespace

TWholeNoteSet::TWholeNoteSet(TStaffTable* const* ppOwner, CLocMgrSet* pSet)
    : m_ppOwner(ppOwner), m_nStaves(pSet->GetStaveCount()), m_groups(static_cast<size_t>(m_nStaves)), m_pSet(pSet)
{
}

bool TWholeNoteSet::AddNote(int nStaff, const TWholeNoteCandidate& candidate)
{
    // An empty candidate leaves before the staff check, so it returns false even with a staff
    // number that would otherwise throw.
    if (candidate.count <= 0 || m_nStaves == 0)
        return false;
    if (nStaff < 0 || nStaff >= m_nStaves)
        throw CLocExc_BadNumStave(nStaff);
    const int count = std::min(candidate.count, LOC_STEM_NOTES);
    const int a = candidate.boxes[0].Width();
    const int x = CentreX(candidate.boxes[0]);
    auto& groups = m_groups[static_cast<size_t>(nStaff)];
    const auto found = std::find_if(groups.begin(), groups.end(), [&](const std::unique_ptr<CLocStem>& group) {
        // With a first head 20 wide and centred at 100, groups centred from 61 to 139 match; at
        // 140 the distance equals 2 * 20 and a new group starts.
        return std::abs(CentreX(group->headsBox) - x) < 2 * a;
    });
    if (found != groups.end()) {
        CLocStem& group = **found;
        for (int i = 0; i < count; ++i) {
            const int p = candidate.positions[i];
            // A pitch the group already has is skipped, so a head reported twice neither adds a
            // note nor changes the ledger lines.
            if (group.HasPitch(p) || !group.AddStemlessNote(p, candidate.boxes[i]))
                continue;
            group.ledgerLines = std::max(group.ledgerLines, CountLedgerLines(p, candidate.boxes[i], nStaff));
            if (group.firstNoteBox.IsRectEmpty())
                group.firstNoteBox = candidate.boxes[i];
        }
        return true;
    }
    auto pGroup = std::make_unique<CLocStem>(m_pSet, true);
    for (int i = 0; i < count; ++i) {
        if (!pGroup->AddStemlessNote(candidate.positions[i], candidate.boxes[i]))
            continue;
        // Each head's own lines, the most kept: a chord's highest head may
        // lie in the staff while its lowest needs lines below it, and the
        // lines above a head lie outside the box of the one under it.
        pGroup->ledgerLines =
            std::max(pGroup->ledgerLines, CountLedgerLines(candidate.positions[i], candidate.boxes[i], nStaff));
        pGroup->firstNoteBox = candidate.boxes[i];
    }
    groups.push_back(std::move(pGroup));
    return true;
}

int TWholeNoteSet::CountLedgerLines(int nPosition, const CRect& box, int nStaff) const
{
    const TStaveParams& params = m_pSet->GetStaveData(nStaff)->params;
    if (params.pStaff == nullptr)
        return 0;
    return CountHeadLedgerLines(*m_pSet->GetRunImage(), *params.pStaff, nPosition, box);
}

void TWholeNoteSet::InsertGroup(int nStaff, const CLocStem& group)
{
    try {
        CLocStaveData& data = *m_pSet->GetStaveData(nStaff);
        int i = 0;
        // The new group goes behind stems with the same left edge: among lefts 300, 200 and 100, a
        // group at 200 gets index 2.
        while (i < data.stemCount && data.GetStem(i)->box.left >= group.box.left)
            ++i;
        data.InsertStem(i, group);
        // The beams are told only after InsertStem has returned, so a throw there leaves them
        // unshifted.
        m_pSet->m_beam.ShiftStems(nStaff, i, true);
    } catch (const CLocExc&) {
        // The group stays out of the staff.
    }
}

void TWholeNoteSet::RemoveDuplicateHeads(CLocStem& group)
{
    // The loops run to the starting count while RemoveNote shrinks the group, hence the checks
    // against the live noteCount.
    const int n = group.noteCount;
    for (int a = 0; a < n - 1; ++a) {
        if (a >= group.noteCount)
            break;
        // This is a copy because the inner loop goes on comparing with this head after RemoveNote
        // has changed the array.
        const CLocNote head = group.notes[a];
        for (int b = a + 1; b < n;) {
            if (b >= group.noteCount) {
                ++b;
                continue;
            }
            const CLocNote& other = group.notes[b];
            if (std::abs(head.pitch - other.pitch) == 1 &&
                std::abs(head.headBox.left - other.headBox.left) < 0.25 * head.headBox.Width()) {
                // Pitches one apart differ in parity, and even ones are lines (128 is the bottom
                // line). So of 130 and 131 the 130 goes, whichever comes first.
                if (head.pitch % 2 == 0) {
                    group.RemoveNote(a, true);
                    ++b;
                } else {
                    group.RemoveNote(b, true);
                    ++a;
                    ++b;
                }
            } else {
                ++b;
            }
        }
    }
}

int TWholeNoteSet::CountDots(const CLocStem& group, const TStaveParams& params) const
{
    return m_pSet->CountDotsRightOf(group.headsBox, params, params.staffHeight);
}

// Needs at least one head, because notes[0] is read. Finish checks that, and RemoveDuplicateHeads
// removes a head only while two are present.
void TWholeNoteSet::FinishGroup(int nStaff, CLocStem& group)
{
    const TStaveParams& params = m_pSet->GetStaveData(nStaff)->params;
    group.SortNotes();
    RemoveDuplicateHeads(group);
    CRect heads = group.headsBox;
    if (m_pSet->FindMeasureRepeatAt(heads))
        return;
    group.SortNotes();
    // The heads alone make a stemless group's box.
    group.stemRect = group.notes[0].headBox;
    group.UpdateBox(true);
    group.stemRect = group.headsBox;
    group.dots = CountDots(group, params);
    group.located = 1;
    InsertGroup(nStaff, group);
}

bool TWholeNoteSet::Finish()
{
    if (m_nStaves == 0)
        return false;
    // Without groups there is nothing to measure: the page's run lists are
    // not rebuilt twice for nothing.
    if (std::all_of(m_groups.begin(), m_groups.end(), [](const auto& groups) { return groups.empty(); }))
        return true;
    if (!m_pSet->SwapPageAndRebuildRuns()) {
        // Back to the erased page rather than measure a broken image.
        m_pSet->SwapPageAndRebuildRuns();
        return false;
    }
    for (int s = 0; s < m_nStaves; ++s)
        for (const std::unique_ptr<CLocStem>& pGroup : m_groups[static_cast<size_t>(s)]) {
            // The catch sits inside the loop, so one failing group neither stops the others nor
            // skips the swap back.
            try {
                if (pGroup->noteCount > 0)
                    FinishGroup(s, *pGroup);
            } catch (const CLocExc&) {
                // The group stays out of its staff.
            }
        }
    // If this second swap fails the result is false, although the groups are already in their
    // staves.
    return m_pSet->SwapPageAndRebuildRuns();
}

} // namespace tv
