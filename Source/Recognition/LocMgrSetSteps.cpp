// The small steps of the symbol pipeline that belong to the set: the ink of
// a staff's lines, stem widths, splitting two-voice note groups, a mark two
// groups claim, and the run of the two stroke finders.

#include "Recognition/LocMgrSet.h"

#include "Recognition/LocExc.h"
#include "Recognition/MeasureAreas.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tv {

// Gathers set-level steps that walk staves and their stem lists. StaffLineInk samples one staff's
// lines in the run image, while MeasureStemWidths and SplitNoteGroups visit the staves in index
// order. SplitNoteGroups and InsertNoteGroupAfter work as a pair: the insertion swallows its own
// failure, so the splitter compares stemCount before and after. ResolveSharedMark decides between
// two groups by vertical distance and may clear a mark bit in the stored group. RunStrokeFinders
// runs the finders in order, each later one with a width limit taken from the staff.
int CLocMgrSet::StaffLineInk(const TStaffRecord& staff, int16_t* pBuffer) const
{
    NotePass("StaffLineInk");
    const int a = staff.lineSpacing();
    if (a <= 0 || m_pRunImage == nullptr || m_pRunImage->m_pColumnData == nullptr || m_pRunImage->m_pRowData == nullptr)
        return 0;
    // A third of the line spacing, rounded: a spacing of 20 gives 43 / 6 = 7 rows, so each box
    // starts 3 rows above the line's centre.
    const int h = (2 * a + 3) / 6;
    const int width = m_pRunImage->GetWidth();
    const int height = m_pRunImage->GetHeight();
    std::vector<int16_t> scratch;
    if (pBuffer == nullptr) {
        // Boxes are a wide and h high, so the larger of the two is enough for a count along either
        // direction.
        scratch.resize(size_t(std::max(a, h)));
        pBuffer = scratch.data();
    }
    std::vector<int> counts;
    for (int c = staff.leftX(); c < staff.rightX() - a; c += a) {
        TStaffKnot lines{};
        lines.x() = c + a / 2;
        GetStaffLinesAt(&lines, &staff);
        const int n = std::clamp(lines.lineCount(), 0, STAFF_KNOT_MAX_LINES);
        for (int i = 0; i < n; ++i) {
            const int top = lines.lineY(i) - (h - 1) / 2;
            // A box that leaves the page is left out rather than counted as 0, which would pull
            // the median down.
            if (c < 0 || c + a > width || top < 0 || top + h > height)
                continue;
            counts.push_back(m_pRunImage->CountBlackInBox(TBox{c, top, a, h}, pBuffer));
        }
    }
    if (counts.empty())
        return 0;
    std::sort(counts.begin(), counts.end());
    // The median keeps a few boxes with notes or gaps from setting the result; with an even count
    // it is the upper of the two middle values.
    return counts[counts.size() / 2];
}

void CLocMgrSet::MeasureStemWidths()
{
    NotePass("MeasureStemWidths");
    for (int s = 0; s < GetStaveCount(); ++s)
        m_staves[s]->MeasureStemWidth();
}

void CLocMgrSet::SplitNoteGroups()
{
    NotePass("SplitNoteGroups");
    for (int s = 0; s < LOC_MAX_STAVES && m_staves[s]; ++s) {
        CLocStaveData& data = *m_staves[s];
        for (int k = 0; k < data.stemCount; ++k) {
            // The try block stands inside the loop, so a group that throws is passed over and the
            // rest of the staff is still split.
            try {
                if (!data.stems[k].NeedsSplit(data.params))
                    continue;
                CLocStem fresh(this, true);
                data.stems[k].Split(fresh);
                const int nBefore = data.stemCount;
                InsertNoteGroupAfter(s, k, fresh);
                // The fresh group is not examined again; one that could not
                // be inserted leaves the next group in place.
                if (data.stemCount > nBefore)
                    ++k;
            } catch (const CLocExc&) {
            }
        }
    }
}

void CLocMgrSet::InsertNoteGroupAfter(int nStaff, int i, const CLocStem& group)
{
    CLocStaveData* pData = GetStaveData(nStaff);
    try {
        pData->InsertStem(i + 1, group);
        // Reached only when InsertStem did not throw; after a failed insertion the stem indices
        // are unchanged and must not be shifted.
        m_beam.ShiftStems(nStaff, i, true);
    } catch (const CLocExc&) {
    }
}

// Returns 1 when a group already in the staff keeps the mark, 0 when the owner may have it; in
// that case the bit has been cleared in each overlapping group that lay farther from it.
int CLocMgrSet::ResolveSharedMark(const CRect& mark, int bit, int slot, int nStaff, const CLocStem& owner)
{
    if (nStaff < 0 || nStaff >= LOC_MAX_STAVES || !m_staves[nStaff])
        return 0;
    CLocStaveData& data = *m_staves[nStaff];
    const int B = data.params.flaggedWidth.mean;
    const int markX = (mark.left + mark.right) / 2;
    const int markY = (mark.top + mark.bottom) / 2;
    for (int i = 0; i < data.stemCount; ++i) {
        CLocStem& group = data.stems[i];
        if ((group.marks & bit) == 0)
            continue;
        const CRect& own = group.markBoxes[slot];
        if (std::abs((group.box.left + group.box.right) / 2 - markX) < B) {
            if (own.left <= mark.right && mark.left <= own.right && own.top <= mark.bottom && mark.top <= own.bottom) {
                const int ownerDistance = std::abs((owner.box.top + owner.box.bottom) / 2 - markY);
                const int groupDistance =
                    std::abs((group.box.top + group.box.bottom) / 2 - (own.top + own.bottom) / 2);
                // A tie favours the stored group: distances 20 and 20 return 1, while 15 for the
                // owner against 20 takes the bit from the group.
                if (ownerDistance >= groupDistance)
                    return 1;
                group.marks &= ~bit;
            }
        }
        // The groups go right to left: past twice B the mark is behind.
        if (markX - (own.left + own.right) / 2 > 2 * B)
            break;
    }
    return 0;
}

int CLocMgrSet::RunStrokeFinders(const TStaffTable& table, const TStaffNeighbours& neighbours, BYTE* const* ppBuffers,
                                 const TMeasureAreas& areas, int nStaff)
{
    NotePass("RunStrokeFinders");
    // A negative index stands for a missing neighbour and becomes null. The current staff must
    // exist, since its columnInk is read below.
    auto record = [&table](int i) { return i >= 0 ? &table.records[i] : nullptr; };
    const TStaffRecord* pAbove = record(neighbours.previous);
    const TStaffRecord* pStaff = record(neighbours.current);
    const TStaffRecord* pBelow = record(neighbours.next);
    auto* pProfileA = reinterpret_cast<int16_t*>(ppBuffers[4]);
    auto* pProfileB = reinterpret_cast<int16_t*>(ppBuffers[5]);
    int nWidth = -1;
    int nResult = 0;
    for (CVerticalStrokeFinder& finder : m_strokeFinders) {
        finder.SelectStaff(static_cast<short>(nStaff));
        finder.gridManager = &m_guitar;
        finder.clefManager = &m_clef;
        nResult = finder.Run(pAbove, pStaff, pBelow, pProfileA, pProfileB, areas, nWidth);
        // The first finder runs with -1; each later one gets the staff's default width plus 2.
        // Only the last finder's result is returned.
        nWidth = CVerticalStrokeFinder::DefaultMaxWidth(pStaff->columnInk()) + 2;
    }
    return nResult;
}

} // namespace tv
