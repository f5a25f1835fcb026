/*
 * Gathers pieces of vertical wavy line into boxes and hands them to the page score. AddPiece
 * either lengthens a stored box or opens a new one, then has AssignStaves work out the staves it
 * touches; Transfer later walks lines, staves and chords and attaches the boxes. The parallel
 * arrays share one index, and entries below m_count are live. Staff numbers count through the
 * whole page, so Transfer keeps its own running count to match them.
 */
#include "Recognition/ArpeggioLocator.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/StaffTable.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tv {

namespace {

// The staff's line j (-1 the last) at column x; false without a record.
bool StaffLineAt(const CLocMgrSet& set, int nStaff, int x, int j, int& y)
{
    const TStaffRecord* pStaff = set.GetStaveData(nStaff)->params.pStaff;
    if (pStaff == nullptr)
        return false;
    TStaffKnot lines{};
    // The column goes in through the knot itself, and GetStaffLinesAt reads it from there to fill
    // in the lines.
    lines.x() = x;
    GetStaffLinesAt(&lines, pStaff);
    const int n = lines.lineCount();
    if (n <= 0)
        return false;
    y = lines.lineY(j < 0 ? n - 1 : j);
    return true;
}

} // namespace

TArpeggioLocator::TArpeggioLocator(CLocMgrSet* pSet) : m_pSet(pSet)
{
}

void TArpeggioLocator::Clear()
{
    // The slots and the tolerance keep their old values. With no entries AddPiece gives the old
    // tolerance a weight of 0, and it resets each slot it opens.
    m_count = 0;
}

CRect TArpeggioLocator::GetBox(int i) const
{
    const TShortRect& r = m_boxes[i];
    return CRect(r.left, r.top, r.right, r.bottom);
}

std::vector<CRect> TArpeggioLocator::GetBoxes() const
{
    std::vector<CRect> boxes;
    for (int i = 0; i < m_count; ++i)
        boxes.push_back(GetBox(i));
    return boxes;
}

int TArpeggioLocator::AddPiece(const CRect& box, int nStaff)
{
    const int n = m_count;
    // Updated before the search, so the piece's own width already counts. With one entry, a
    // tolerance of 12 and a piece 8 wide, it becomes 12 / 2 + 16 / 2 = 14.
    m_tolerance = double(n) / (n + 1) * m_tolerance + 2.0 * box.Width() / (n + 1);
    const double t = m_tolerance;
    for (int i = 0; i < m_count; ++i) {
        TShortRect& entry = m_boxes[i];
        if (std::abs(entry.left - box.left) >= t)
            continue;
        // The piece sits on top of the entry, so only the top moves; the columns stay those of the
        // first piece.
        if (std::abs(entry.top - box.bottom) < t)
            entry.top = static_cast<int16_t>(box.top);
        else if (std::abs(entry.bottom - box.top) < t)
            entry.bottom = static_cast<int16_t>(box.bottom);
        else
            continue;
        // The box has grown and may now reach another staff, so its staves are worked out again
        // from this piece's staff.
        AssignStaves(nStaff, i);
        return 1;
    }
    // The limit is checked after the search, so a full table still takes pieces that continue an
    // entry.
    if (m_count >= ARPEGGIO_MAX)
        return 0;
    const int i = m_count++;
    m_boxes[i] = TShortRect{static_cast<int16_t>(box.left), static_cast<int16_t>(box.top),
                            static_cast<int16_t>(box.right), static_cast<int16_t>(box.bottom)};
    m_taken[i] = 0;
    m_chunks[i] = nullptr;
    AssignStaves(nStaff, i);
    return 1;
}

void TArpeggioLocator::AssignStaves(int nStaff, int i)
{
    const TShortRect& entry = m_boxes[i];
    int y = 0;
    m_firstStaff[i] = static_cast<int16_t>(nStaff);
    // The staff above counts once the box's top is higher than that staff's last line: with that
    // line at y 300, a top at 290 reaches it and one at 310 does not.
    if (nStaff > 0 && StaffLineAt(*m_pSet, nStaff - 1, entry.left, -1, y) && entry.top < y)
        m_firstStaff[i] = static_cast<int16_t>(nStaff - 1);
    m_lastStaff[i] = static_cast<int16_t>(nStaff);
    if (nStaff + 1 < m_pSet->GetStaveCount() && StaffLineAt(*m_pSet, nStaff + 1, entry.left, 0, y) &&
        y < entry.bottom)
        m_lastStaff[i] = static_cast<int16_t>(nStaff + 1);
}

int TArpeggioLocator::Transfer(CPageScoreBuilder* pBuilder, int nCursor)
{
    const int nLines = pBuilder->GetLineCount();
    if (nLines <= 0)
        return 0;
    // Not reset per line, because the stored staff indices run through the whole page.
    int nPageStaff = 0;
    for (int c = 0; c < nLines; ++c) {
        if (!pBuilder->MoveSystemCursor(nCursor, c))
            return 0;
        const int nStaves = pBuilder->GetCursorLineStaffCount(nCursor);
        for (int k = 0; k < nStaves; ++k, ++nPageStaff) {
            if (!pBuilder->MoveStaffCursor(nCursor, k))
                return 0;
            for (CVerticalEventChunk* pEvent : pBuilder->CollectVerticalEvents(nCursor)) {
                const int left = pEvent->GetImageLeft();
                const int right = pEvent->GetImageRight();
                const int top = pEvent->GetImageTop();
                const int bottom = pEvent->GetImageBottom();
                for (int i = 0; i < m_count; ++i) {
                    const TShortRect& entry = m_boxes[i];
                    // The chord must begin near the box's right edge, extend beyond it and share
                    // rows with it. With a tolerance of 14 its left edge may be less than 21
                    // pixels away on either side.
                    if (m_taken[i] || (m_firstStaff[i] != nPageStaff && m_lastStaff[i] != nPageStaff) ||
                        std::abs(left - entry.right) >= 1.5 * m_tolerance || right <= entry.right ||
                        entry.bottom < top || entry.top > bottom)
                        continue;
                    // The chunk made on an earlier staff goes in and the new one is kept, which
                    // links the parts; on the first staff it is null.
                    m_chunks[i] = pBuilder->AddArpeggio(nCursor, pEvent, GetBox(i), m_chunks[i]);
                    // Keeps a second chord on this staff from taking the same entry, while the
                    // break limits a chord to one entry.
                    m_taken[i] = 1;
                    break;
                }
            }
            // An arpeggio over two staves is attached once on each.
            std::fill(std::begin(m_taken), std::end(m_taken), 0);
        }
    }
    // The entries are used up only after a complete walk; the early returns above leave them in
    // place.
    m_count = 0;
    return 1;
}

} // namespace tv
