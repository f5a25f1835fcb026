/*
 * Lays out and draws one line of a page, a run of systems taken as columns and crossed by staff
 * rows. AddSystem gathers the columns, SetWidth stretches them, BuildRows makes the rows for the
 * shown staves, and ComputeOffsets settles the room for signs at both ends of the columns before
 * the rows build their items. Layout then registers the rows and places the staff slots, and Draw
 * paints. The editing methods write to the systems and measures through the recorder, not to the
 * indents and gaps copied into the line.
 */
#include "Score/Layout/LayoutLine.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Score/BarlineChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Layout/LayoutContext.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Part.h"
#include "Score/RestChunk.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/ToolPaletteState.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

constexpr size_t RESERVED_ENTRIES = 10;
// Brackets and braces are drawn in the frame colour.
constexpr int COLOR_FRAME = 8;
// The gap a line split at a barline leaves between its two halves.
constexpr int SPLIT_GAP = 1800;

// A start-repeat barline on the left needs room for its dots.
BOOL StartsRepeat(const CSystem* pSystem)
{
    const CBarlineChunk* pBarline = pSystem->GetLeftBarline();
    return pBarline != nullptr && pBarline->IsStartRepeat();
}

// The row's measure in the system; null when the system has none there.
CMeasure* MeasureOfRow(const CLayoutStaffRow& row, const CSystem* pSystem)
{
    return pSystem != nullptr ? pSystem->GetMeasure(row.GetIndexOfStaff()) : nullptr;
}

// Whether a whole rest stands centred on the event.
BOOL HasCentredRest(const CVerticalEventChunk& event)
{
    for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
        const auto* pRest = TagCast<CRestChunk>(event.GetVoiceChunk(nSlot));
        if (pRest != nullptr && pRest->IsCentredOnEvent())
            return TRUE;
    }
    return FALSE;
}

// The least notes start, from nStart on, that puts the event at nNeeded or
// right of it. An event stands at the notes start plus its share of the
// room left to the notes (nRoom less the notes start), as
// CMeasureChunk::GetX places it.
int StartPlacingEvent(const CVerticalEventChunk& event, int nRoom, int nNeeded, int nStart)
{
    // Solves n + (nRoom - n) * share >= nNeeded for n. With a share of 0.25, a room of 1000 and
    // 400 needed, (400 - 250) / 0.75 gives 200, and the event then stands at 200 + 800 * 0.25 =
    // 400. The share must be below 1: at 1 the divisor is zero and the event's x no longer depends
    // on n.
    const double dShare = static_cast<double>(event.GetPosition()) / MEASURE_POSITION_END;
    const auto xAt = [&](int n) { return n + static_cast<int>((nRoom - n) * dShare); };
    if (xAt(nStart) >= nNeeded)
        return nStart;
    nStart = std::max(nStart, static_cast<int>(std::ceil((nNeeded - nRoom * dShare) / (1 - dShare))));
    // The cast in xAt cuts off fractions, so the computed start can leave the event a unit short;
    // the loop makes up the difference.
    while (xAt(nStart) < nNeeded)
        ++nStart;
    return nStart;
}

// The least notes start, from nStart on, at which nothing of the measure's
// events is drawn left of nClear: their accidentals stand left of them, and
// a whole rest centred on its event a head column left of it, though never
// left of the notes start.
int StartClearingEvents(const CMeasure& measure, int nSpacing, int nRoom, int nClear, int nStart)
{
    // A head column is nine eighths of the line spacing: 90 for a spacing of 80. The accidental
    // space counts quarters of such a column, so a value of 4 asks for 90 * 4 / 4 = 90 units left
    // of the event.
    const int nHead = nSpacing * 9 / 8;
    for (const auto& pChunk : measure.GetChunks()) {
        const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
        // Events outside the measure's range are passed over. This also keeps the share below 1,
        // as StartPlacingEvent requires.
        if (pEvent == nullptr || pEvent->GetPosition() < 0 || pEvent->GetPosition() >= MEASURE_POSITION_END)
            continue;
        // The start only grows from event to event, so what an earlier event needed still holds
        // after a later one. For a centred rest it is capped at nClear: the rest is not drawn left
        // of the notes start, so a start at nClear already keeps it clear, wherever its event
        // stands.
        if (!HasCentredRest(*pEvent))
            nStart = StartPlacingEvent(*pEvent, nRoom, nClear + nHead * pEvent->GetAccidentalSpace() / 4, nStart);
        else if (nStart < nClear)
            nStart = std::min(nClear, StartPlacingEvent(*pEvent, nRoom, nClear + nHead, nStart));
    }
    return nStart;
}

} // namespace

// The pools are held by reference and must outlive the line, whose destructor gives its staff
// slots back to them.
CLayoutLine::CLayoutLine(CLayoutPools& pools) : m_pools(pools)
{
    m_rows.reserve(RESERVED_ENTRIES);
    m_columns.reserve(RESERVED_ENTRIES);
}

CLayoutLine::~CLayoutLine()
{
    // Slots point at rows, but nothing reads them between the two steps; afterwards their records
    // belong to the pool again.
    m_rows.clear();
    for (int nIndex : m_slots)
        m_pools.staffSlots.Release(nIndex);
}

void CLayoutLine::AddSystem(CSystem* pSystem)
{
    // Only the first system added decides the padding, indents, name offset and space above of the
    // line. Later systems add their width and their shown staves, so the order of the calls
    // matters.
    if (m_columns.empty()) {
        m_nVerticalPadding = pSystem->GetLayoutParam(CSystem::paramVerticalGap);
        m_nLeftIndent = pSystem->GetLayoutParam(CSystem::paramLeftIndent);
        m_nRightIndent = pSystem->GetLayoutParam(CSystem::paramRightIndent);
        m_nNameOffset = pSystem->GetLayoutParam(CSystem::paramNamePosition);
        m_nSpaceAbove = pSystem->GetLayoutParam(CSystem::paramSpaceAbove);
    }
    tagLayoutColumn column;
    column.pSystem = pSystem;
    m_columns.push_back(column);
    const auto nStaves = static_cast<size_t>(pSystem->GetMeasureCount());
    if (m_shownStaves.size() < nStaves)
        m_shownStaves.resize(nStaves, false);
    // A staff counts as shown once a single column shows its measure, and then gets a row across
    // the whole line. The flags only turn on here; a system with more staves than those before it
    // lengthens the list with hidden ones.
    for (size_t s = 0; s < nStaves; ++s) {
        const CMeasure* pMeasure = pSystem->GetMeasure(static_cast<int>(s));
        if (pMeasure != nullptr && pMeasure->IsShown())
            m_shownStaves[s] = true;
    }
    m_nHeight = 0;
    m_nTotalWidth += pSystem->GetWidth();
}

void CLayoutLine::SetWidth(int nWidth)
{
    const int nUsable = nWidth - m_nRightIndent - m_nLeftIndent;
    if (m_nTotalWidth > 0) {
        // Stored widths of 300 and 500 sum to 800; a width of 1100 less indents of 60 and 40
        // leaves 1000, so each system is scaled by 1.25. The sum must be complete, so the systems
        // are added before the width is set. A sum of 0 skips the division but still stores the
        // usable width.
        const double dFactor = static_cast<double>(nUsable) / m_nTotalWidth;
        for (const tagLayoutColumn& column : m_columns)
            column.pSystem->ScaleDisplayWidth(dFactor);
    }
    m_nUsableWidth = nUsable;
}

void CLayoutLine::BuildRows()
{
    // The old rows are destroyed here, so row pointers taken earlier are dead afterwards. The
    // staff slots get new ones when BuildStaffSlots runs.
    m_rows.clear();
    if (m_columns.empty())
        return;
    // A line always has a row, even when every staff is hidden in it.
    if (std::none_of(m_shownStaves.begin(), m_shownStaves.end(), [](bool b) { return b; })) {
        if (m_shownStaves.empty())
            m_shownStaves.resize(1);
        // The flag itself is set, not just a row made, so that IsStaffShown agrees with the rows.
        m_shownStaves[0] = true;
    }
    for (size_t s = 0; s < m_shownStaves.size(); ++s) {
        const int nStaff = static_cast<int>(s);
        const CMeasure* pFirst = m_columns.front().pSystem->GetMeasure(nStaff);
        // A row takes its staff from the first column's measure. When that measure is missing the
        // staff is treated like a hidden one, and its measures in the other columns are marked as
        // not displayed.
        if (!m_shownStaves[s] || pFirst == nullptr) {
            for (const tagLayoutColumn& column : m_columns)
                if (CMeasure* pMeasure = column.pSystem->GetMeasure(nStaff))
                    pMeasure->SetDisplayed(FALSE);
            continue;
        }
        auto pRow = std::make_unique<CLayoutStaffRow>(pFirst->GetStaff(), this, m_pools);
        for (const tagLayoutColumn& column : m_columns) {
            if (CMeasure* pMeasure = column.pSystem->GetMeasure(nStaff)) {
                pRow->AddMeasure(pMeasure);
                pMeasure->SetDisplayed(TRUE);
            }
        }
        pRow->FinishRange();
        m_rows.push_back(std::move(pRow));
    }
    // The group flags need a second pass, because a row's neighbours are known only once all rows
    // exist. The neighbours are the nearest shown staves, which need not be adjacent in the score.
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const CStaff* pAbove = r > 0 ? m_rows[r - 1]->GetStaff() : nullptr;
        const CStaff* pBelow = r + 1 < m_rows.size() ? m_rows[r + 1]->GetStaff() : nullptr;
        m_rows[r]->FixGroupFlags(pAbove, pBelow);
    }
    m_nHeight = 0;
}

void CLayoutLine::Compress(int nExcess)
{
    int nSpaces = 0;
    for (const auto& pRow : m_rows)
        nSpaces += pRow->GetSpaceAbove() + pRow->GetSpaceBelow();
    // Without spaces there is nothing to take from (and no ratio to form).
    if (nSpaces <= 0 || nSpaces < nExcess)
        return;
    const double dFactor = 1.0 - static_cast<double>(nExcess) / nSpaces;
    for (const auto& pRow : m_rows)
        pRow->ScaleSpaces(dFactor);
    m_nHeight = 0;
}

void CLayoutLine::ComputeStartOffsets()
{
    // A tablature row's line spacing is wide; a third of it matches the
    // signs drawn beside it.
    int a = 0;
    for (const auto& pRow : m_rows)
        a = std::max(a, pRow->IsTablature() ? pRow->GetLineSpacing() / 3 : pRow->GetLineSpacing());
    // Each column is measured from left to right: pad, clef, key, time, notes. Every edge starts
    // from the one before it, and the clef and key edges take the widest need of all rows, so that
    // the signs of the staves line up.
    for (size_t i = 0; i < m_columns.size(); ++i) {
        tagLayoutColumn& column = m_columns[i];
        const CSystem* pSystem = column.pSystem;
        const BOOL bRepeat = StartsRepeat(pSystem);
        column.nStartPad = a / 2;
        if (i == 0) {
            // Only the first column makes room for the clefs a line opens with. Later columns have
            // just the pad there, plus room for repeat dots: with a line spacing of 80 the edge
            // lies at 40, or at 40 + 40 + 80 = 160 after a start repeat.
            column.nClefEnd = column.nStartPad;
            for (const auto& pRow : m_rows) {
                if (const CMeasure* pMeasure = MeasureOfRow(*pRow, pSystem))
                    column.nClefEnd = std::max(column.nClefEnd, pMeasure->GetStartClefWidth(pRow->GetLineSpacing())
                                                                    + column.nStartPad);
            }
        } else {
            column.nClefEnd = column.nStartPad + (bRepeat ? a / 2 + a : 0);
        }
        column.nKeyEnd = column.nClefEnd;
        for (const auto& pRow : m_rows) {
            const CMeasure* pMeasure = MeasureOfRow(*pRow, pSystem);
            const CKeySignatureChunk* pKey = pMeasure != nullptr ? pMeasure->GetKeySignature() : nullptr;
            if (pKey == nullptr)
                continue;
            int nKeyWidth = 0;
            // The line's first column shows the key in force even when its chunk stands in an
            // earlier measure. In later columns a key takes room only when its chunk belongs to
            // this very measure; one merely carried on is not drawn again.
            if (i == 0)
                nKeyWidth = pKey->GetWidth(pRow->GetLineSpacing(), FALSE);
            else if (pKey->GetMeasure() == pMeasure)
                nKeyWidth = pKey->GetWidth(pRow->GetLineSpacing(), TRUE);
            column.nKeyEnd = std::max(column.nKeyEnd, column.nClefEnd + nKeyWidth);
        }
        column.nTimeEnd = column.nKeyEnd + pSystem->TimeSignatureSpace(a);
        column.nNotesStart = column.nTimeEnd;
        // A space more after a time signature, whose box holds its figures
        // with little to spare.
        int nClear = column.nNotesStart + (column.nTimeEnd > column.nKeyEnd ? a : 0);
        // At the line's start the repeat comes after the signs, not before them as in later
        // columns. With a spacing of 80 and a time edge of 500, the edge moves to 580 and the
        // notes start to 740. The extra space after a time signature is then already contained, so
        // nClear is simply the notes start.
        if (i == 0 && bRepeat) {
            column.nTimeEnd += a;
            column.nNotesStart = column.nTimeEnd + 2 * a;
            nClear = column.nNotesStart;
        }
        // Events stored close to the measure's start (unspaced, recognised
        // or moved by hand) keep their accidentals and whole rests clear of
        // the barline and the signs: the notes start later.
        const int nRoom = pSystem->GetDisplayWidth() - pSystem->GetRightReserve();
        // Each row starts from the result of the row before, and the start never shrinks, so the
        // column ends with a start that suits all its staves.
        for (const auto& pRow : m_rows) {
            if (const CMeasure* pMeasure = MeasureOfRow(*pRow, pSystem))
                column.nNotesStart = StartClearingEvents(*pMeasure, pRow->GetLineSpacing(), nRoom, nClear,
                                                         column.nNotesStart);
        }
        column.pSystem->SetLayoutLeft(column.nNotesStart);
    }
}

void CLayoutLine::ComputeEndOffsets()
{
    int a = 0;
    for (const auto& pRow : m_rows)
        a = std::max(a, pRow->GetLineSpacing());
    // Columns outlive a single layout pass, so the old values are cleared first. Only the last
    // column can be given new ones below, as courtesy signs stand at the line's end.
    for (tagLayoutColumn& column : m_columns) {
        column.nCourtesyTime = 0;
        column.nCourtesyKeyEnd = 0;
        column.nEndPad = 0;
        column.nRightReserve = 0;
    }
    const CSystem* pLast = GetLastSystem();
    const CSystem* pNext = pLast != nullptr ? pLast->GetNext() : nullptr;
    if (pNext != nullptr) {
        tagLayoutColumn& column = m_columns.back();
        const CTimeSignatureChunk* pTime = pNext->GetTimeSignature();
        // The comparison is between chunks, not between their figures: the same chunk in both
        // systems means that the signature runs on and needs no warning.
        if (pTime != nullptr && pTime != pLast->GetTimeSignature() && pTime->IsCourtesy())
            column.nCourtesyTime = pTime->GetWidth(a);
        column.nCourtesyKeyEnd = column.nCourtesyTime;
        for (const auto& pRow : m_rows) {
            const CMeasure* pNextMeasure = MeasureOfRow(*pRow, pNext);
            const CMeasure* pLastMeasure = MeasureOfRow(*pRow, pLast);
            const CKeySignatureChunk* pKey = pNextMeasure != nullptr ? pNextMeasure->GetKeySignature() : nullptr;
            // The same test as for the time signature, made for each row, since staves may change
            // key independently. A key that is not a courtesy one or that is already in force in
            // the last measure takes no room.
            if (pKey == nullptr || !pKey->IsCourtesy()
                || (pLastMeasure != nullptr && pLastMeasure->GetKeySignature() == pKey))
                continue;
            column.nCourtesyKeyEnd = std::max(column.nCourtesyKeyEnd,
                                              column.nCourtesyTime + pKey->GetWidth(pRow->GetLineSpacing(), TRUE));
        }
        // The time signature comes first and the keys after it. A time of 120, a widest key of 90
        // and a spacing of 80 give a key end of 210 and a pad of 250; with no key to show the pad
        // stays at 120, without the extra half space.
        column.nEndPad = column.nCourtesyKeyEnd == column.nCourtesyTime ? column.nCourtesyKeyEnd
                                                                         : column.nCourtesyKeyEnd + a / 2;
        column.nRightReserve = column.nEndPad;
    }
    // Stored in every column, so a reserve left from an earlier layout
    // does not survive when the line no longer ends before a change.
    for (const tagLayoutColumn& column : m_columns)
        column.pSystem->SetRightReserve(column.nRightReserve);
}

void CLayoutLine::ComputeOffsets()
{
    ComputeStartOffsets();
    ComputeEndOffsets();
}

void CLayoutLine::BuildStaffSlots()
{
    // The slots are handed back and taken afresh on each call, so slot pointers or indices
    // obtained before it must not be used after it.
    for (int nIndex : m_slots)
        m_pools.staffSlots.Release(nIndex);
    m_slots.clear();
    const CSystem* pFirst = GetFirstSystem();
    const CSystemManager* pManager = pFirst != nullptr ? pFirst->GetManager() : nullptr;
    if (pManager == nullptr)
        return;
    // Every staff of the manager gets a slot, hidden ones included. Until the ossia staves are
    // dropped at the end, the position in m_slots equals the staff index, and slotAt depends on
    // that.
    const int nStaves = pManager->GetStaffCount();
    // Every take may move the records: hold indices until all are taken.
    for (int s = 0; s < nStaves; ++s)
        m_slots.push_back(m_pools.staffSlots.Take());
    for (int s = 0; s < nStaves; ++s) {
        CStaffSlot* pSlot = m_pools.staffSlots.Get(m_slots[static_cast<size_t>(s)]);
        pSlot->pStaff = pManager->GetStaff(s);
        pSlot->pLine = this;
    }
    auto slotAt = [this, nStaves](int nStaff) {
        return nStaff >= 0 && nStaff < nStaves ? m_pools.staffSlots.Get(m_slots[static_cast<size_t>(nStaff)])
                                               : nullptr;
    };

    // The rows' centres, top down.
    std::vector<int> rowIndex(static_cast<size_t>(nStaves), -1);
    // y counts from the top of the first row's staff, so the space above that row is left out. Two
    // rows of height 400 with 100 above and below have their centres at 200 and 800. The height is
    // added in two parts, so an odd height is not shortened by the halving.
    int y = 0;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        CLayoutStaffRow& row = *m_rows[r];
        const int nHeight = row.GetStaffHeight();
        if (r > 0)
            y += row.GetSpaceAbove();
        y += nHeight / 2;
        const int nStaff = row.GetIndexOfStaff();
        if (CStaffSlot* pSlot = slotAt(nStaff)) {
            pSlot->y = y;
            pSlot->pRow = &row;
            rowIndex[static_cast<size_t>(nStaff)] = static_cast<int>(r);
        }
        y += nHeight - nHeight / 2 + row.GetSpaceBelow();
    }

    // Staves without a row lie between their shown neighbours.
    if (!m_rows.empty()) {
        const CLayoutStaffRow& first = *m_rows.front();
        const int nTopY = -(first.GetStaffHeight() / 2) - first.GetSpaceAbove();
        for (int s = 0; s < nStaves; ++s) {
            if (rowIndex[static_cast<size_t>(s)] >= 0)
                continue;
            int nPrev = 0;
            int nPrevY = nTopY;
            for (int p = s - 1; p >= 0; --p) {
                if (rowIndex[static_cast<size_t>(p)] >= 0) {
                    nPrev = p;
                    nPrevY = slotAt(p)->y;
                    break;
                }
            }
            int nNext = nStaves;
            int nNextY = y;
            for (int n = s + 1; n < nStaves; ++n) {
                if (rowIndex[static_cast<size_t>(n)] >= 0) {
                    nNext = n;
                    nNextY = slotAt(n)->y;
                    break;
                }
            }
            // Hidden staves are spread evenly by index. With staff 1 at 200 and staff 4 at 800 the
            // step is 600 / 3 = 200, which puts staves 2 and 3 at 400 and 600. The divisor is at
            // least 1, because nPrev is at most s and nNext is greater than s.
            slotAt(s)->y = (nNextY - nPrevY) / (nNext - nPrev) * (s - nPrev) + nPrevY;
        }
    }

    // Ossia staves keep no slot.
    std::erase_if(m_slots, [this](int nIndex) {
        const CStaffSlot* pSlot = m_pools.staffSlots.Get(nIndex);
        if (pSlot == nullptr || pSlot->pStaff == nullptr || !pSlot->pStaff->IsOssia())
            return false;
        m_pools.staffSlots.Release(nIndex);
        return true;
    });
}

int CLayoutLine::GetHeight()
{
    // A height of 0 means not yet computed; whatever changes the columns, the rows or their spaces
    // resets it. The padding counts twice, above and below the rows, just as Layout adds it to the
    // running y, so the two must be changed together.
    if (m_nHeight == 0) {
        int nHeight = m_nSpaceAbove + 2 * m_nVerticalPadding;
        for (const auto& pRow : m_rows)
            nHeight += pRow->GetSpaceAbove() + pRow->GetStaffHeight() + pRow->GetSpaceBelow();
        m_nHeight = nHeight;
    }
    return m_nHeight;
}

BOOL CLayoutLine::IsStaffShown(int nStaff) const
{
    return nStaff >= 0 && static_cast<size_t>(nStaff) < m_shownStaves.size() && m_shownStaves[static_cast<size_t>(nStaff)];
}

CSystem* CLayoutLine::GetFirstSystem() const
{
    return m_columns.empty() ? nullptr : m_columns.front().pSystem;
}

CSystem* CLayoutLine::GetLastSystem() const
{
    return m_columns.empty() ? nullptr : m_columns.back().pSystem;
}

CSystem* CLayoutLine::GetSystemAt(int i) const
{
    return i >= 0 && i < GetColumnCount() ? m_columns[static_cast<size_t>(i)].pSystem : nullptr;
}

CLayoutStaffRow* CLayoutLine::GetFirstRow() const
{
    return m_rows.empty() ? nullptr : m_rows.front().get();
}

CLayoutStaffRow* CLayoutLine::GetLastRow() const
{
    return m_rows.empty() ? nullptr : m_rows.back().get();
}

CLayoutStaffRow* CLayoutLine::GetFirstRegularRow() const
{
    return GetRegularRow(0);
}

CLayoutStaffRow* CLayoutLine::GetRegularRow(int n) const
{
    // The ossia test comes first, so n counts down over regular rows only. With an ossia row
    // followed by two regular ones, n = 1 answers the third row. A number past the last regular
    // row gives null.
    for (const auto& pRow : m_rows) {
        if (!pRow->IsOssia() && n-- == 0)
            return pRow.get();
    }
    return nullptr;
}

int CLayoutLine::CountRegularRows() const
{
    return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const auto& pRow) { return !pRow->IsOssia(); }));
}

int CLayoutLine::IndexOfRow(const CLayoutStaffRow* pRow) const
{
    for (size_t r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].get() == pRow)
            return static_cast<int>(r);
    return -1;
}

CLayoutStaffRow* CLayoutLine::FindRowOfStaff(const CStaff* pStaff) const
{
    for (const auto& pRow : m_rows)
        if (pRow->GetStaff() == pStaff)
            return pRow.get();
    return nullptr;
}

CStaffSlot* CLayoutLine::FindSlotOfStaff(const CStaff* pStaff) const
{
    for (int nIndex : m_slots) {
        CStaffSlot* pSlot = m_pools.staffSlots.Get(nIndex);
        // A record counts only while it names this line as its owner, as BuildStaffSlots set it.
        if (pSlot != nullptr && pSlot->pLine == this && pSlot->pStaff == pStaff)
            return pSlot;
    }
    return nullptr;
}

CStaffSlot* CLayoutLine::FindSlotAt(POINT point) const
{
    for (int nIndex : m_slots) {
        CStaffSlot* pSlot = m_pools.staffSlots.Get(nIndex);
        if (pSlot == nullptr || pSlot->pLine != this)
            continue;
        // Draw fills these rectangles, and only in the properties mode for the line being edited,
        // so they are as old as that paint. The right and bottom edges are outside, so that
        // rectangles sharing an edge do not both claim a point.
        const RECT& rect = pSlot->screenRect;
        if (point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom)
            return pSlot;
    }
    return nullptr;
}

void CLayoutLine::PrepareRows(BOOL bLyricsOnly)
{
    // The offsets come first, because the rows build their items from the columns that hold them.
    ComputeOffsets();
    for (const auto& pRow : m_rows) {
        pRow->BuildItems(m_columns, bLyricsOnly);
        pRow->BuildHandles();
    }
}

void CLayoutLine::ClearRowItems()
{
    // The columns are brought up to date although the items go: BuildRowItems, which fills the
    // rows again at the next paint, does not compute the offsets itself.
    ComputeOffsets();
    for (const auto& pRow : m_rows) {
        pRow->ClearItems(FALSE);
        pRow->ClearHandles();
        pRow->ClearVelocityPoints();
        pRow->ClearTempoPoints();
    }
}

void CLayoutLine::Layout(CPaintContext& context)
{
    // The space above and one padding lead to the first row, and the second padding follows the
    // last. These are the same amounts that GetHeight and GetRowTop count.
    context.SetRunningY(context.GetRunningY() + m_nSpaceAbove + m_nVerticalPadding);
    for (const auto& pRow : m_rows)
        pRow->RegisterGeometry(context);
    context.SetRunningY(context.GetRunningY() + m_nVerticalPadding);
    BuildStaffSlots();
}

void CLayoutLine::BuildRowItems()
{
    for (const auto& pRow : m_rows) {
        // Rows that already have their items keep them, so this can run at every paint at little
        // cost.
        if (!pRow->AreItemsBuilt())
            pRow->BuildItems(m_columns, FALSE);
    }
}

void CLayoutLine::Draw(CPaintContext& context, ILayoutContext* pEditing, const RECT* pClip)
{
    if (m_rows.empty())
        return;
    // A line outside the clip draws nothing and builds no items.
    const BOOL bShown = context.IsRowBandInClip(m_rows.front().get(), m_rows.back().get(), pClip);
    context.PushColor(COLOR_FRAME, -1, 0);
    if (bShown) {
        DrawBracketsAndBraces(context);
        DrawStaffNames(context);
    }
    // Brackets and names were drawn from the origin before the indent; the rows are drawn from the
    // one after it. Origin and colour must be popped at the end on every path, so a return added
    // in between would upset what is drawn next.
    context.PushXOrigin();
    context.SetXOrigin(context.GetXOrigin() + m_nLeftIndent);
    if (bShown)
        DrawRows(context, pEditing, pClip);
    if (pEditing != nullptr && pEditing->GetCurrentLine() == this) {
        const CToolPaletteState& tools = GetToolPaletteState();
        CLayoutStaffRow* pCurrent = pEditing->GetCurrentRow();
        // Handles come after the rows, so they lie on top of them. The index test leaves out a
        // current row that is not among this line's rows.
        if (bShown && tools.HasMode(CToolPaletteState::MODE_NUDGE) && pCurrent != nullptr && IndexOfRow(pCurrent) >= 0)
            pCurrent->DrawHandles(context);
        // This does not depend on bShown: the rectangles are refreshed even for a line outside the
        // clip, since FindSlotAt reads them later.
        if (tools.HasMode(CToolPaletteState::MODE_PROPERTIES)) {
            // Slot y is relative to the first row, which is made current.
            context.SetCurrentStaff(m_rows.front().get());
            for (int nIndex : m_slots)
                if (CStaffSlot* pSlot = m_pools.staffSlots.Get(nIndex))
                    pSlot->screenRect = context.GetStaffSlotRect(pSlot->x, pSlot->y);
        }
    }
    context.PopXOrigin();
    context.PopColors(1);
}

void CLayoutLine::DrawRows(CPaintContext& context, ILayoutContext* pEditing, const RECT* pClip)
{
    // Every row gets its items, so the stems of heads visiting from a
    // neighbouring staff know their x; a row draws when it or a
    // neighbour, where its visiting heads and stems go, meets the clip.
    BuildRowItems();
    const size_t nRows = m_rows.size();
    std::vector<BOOL> shown(nRows);
    // The band runs from the row above to the row below, held within the line. With three rows,
    // the first tests rows 0 to 1 and the middle one rows 0 to 2.
    for (size_t r = 0; r < nRows; ++r)
        shown[r] = context.IsRowBandInClip(m_rows[r > 0 ? r - 1 : 0].get(), m_rows[std::min(r + 1, nRows - 1)].get(),
                                           pClip);
    // All rows draw themselves before any row draws its items. In a single pass the next row would
    // be painted over heads and stems reaching into it from the row above.
    for (size_t r = 0; r < nRows; ++r) {
        if (shown[r])
            m_rows[r]->Draw(context, pEditing);
    }
    const IPropertiesOwner* pSettings = GetFirstSystem()->GetDocumentSettings();
    // Lyrics appear when the property is 0 or there are no settings; any other value turns them
    // off.
    const BOOL bLyrics = pSettings == nullptr || pSettings->GetVisibleIntOr(PROPERTY_LYRICS, 0) == 0;
    for (size_t r = 0; r < nRows; ++r) {
        if (!shown[r])
            continue;
        CLayoutStaffRow* pRow = m_rows[r].get();
        pRow->DrawItems(context, pEditing, pClip);
        if (bLyrics)
            pRow->DrawLyrics(context);
        if (pEditing != nullptr && pEditing->ShowsVelocityOverlay())
            pRow->DrawVelocityOverlay(context);
        // The curve runs on from where the previous line's ended.
        if (pEditing != nullptr && pEditing->ShowsTempoOverlay() && pRow == GetFirstRegularRow()) {
            const CLayoutLine* pPrevLine = GetPrevLine();
            pRow->DrawTempoOverlay(context, m_columns,
                                   pPrevLine != nullptr ? pPrevLine->GetFirstRegularRow() : nullptr);
        }
    }
    m_rows.back()->DrawLineItems(context, pClip);
}

void CLayoutLine::DrawBracketsAndBraces(CPaintContext& context)
{
    constexpr int BRACKET_ANY = CStaff::flagBracketGroup | CStaff::flagBracketFirst | CStaff::flagBracketLast;
    const CLayoutStaffRow* pBracketFirst = nullptr;
    const CLayoutStaffRow* pBraceFirst = nullptr;
    BOOL bBraceBracketed = FALSE;
    // At most one bracket and one brace are open at a time. The first flag is looked at before the
    // last one, so a row carrying both gets a group of its own. A last flag with no group open is
    // ignored, and a group that never meets its last flag is not drawn.
    for (const auto& pRow : m_rows) {
        const int nFlags = pRow->GetFlags();
        if ((nFlags & CStaff::flagBracketFirst) != 0)
            pBracketFirst = pRow.get();
        if ((nFlags & CStaff::flagBracketLast) != 0 && pBracketFirst != nullptr) {
            context.DrawSystemBracket(pBracketFirst, pRow.get());
            pBracketFirst = nullptr;
        }
        if ((nFlags & CStaff::flagBraceFirst) != 0) {
            pBraceFirst = pRow.get();
            bBraceBracketed = FALSE;
        }
        // Updated between the two brace tests, so the rows that open and close the brace count as
        // well. The result tells DrawSystemBrace whether any row within the brace carries a
        // bracket flag.
        bBraceBracketed = bBraceBracketed || (nFlags & BRACKET_ANY) != 0;
        if ((nFlags & CStaff::flagBraceLast) != 0 && pBraceFirst != nullptr) {
            context.DrawSystemBrace(pBraceFirst, pRow.get(), bBraceBracketed);
            pBraceFirst = nullptr;
        }
    }
}

void CLayoutLine::DrawStaffNames(CPaintContext& context)
{
    const IPropertiesOwner* pSettings = GetFirstSystem()->GetDocumentSettings();
    const int nMode = pSettings != nullptr ? pSettings->GetVisibleIntOr(PROPERTY_STAFF_NAMES, namesNone) : namesNone;
    const BOOL bFirst = IsFirstLineOfScore();
    for (const auto& pRow : m_rows) {
        const CStaff* pStaff = pRow->GetStaff();
        if (pStaff == nullptr || pStaff->IsOssia())
            continue;
        CString strText;
        BOOL bAbbreviated = TRUE;
        // The text stays empty for a mode that names only the first line once that line is past,
        // and for an unknown mode; nothing is then drawn. The flag follows the kind of text, and
        // numbers are passed as abbreviated.
        switch (nMode) {
        case namesFullThenAbbreviated:
            bAbbreviated = !bFirst;
            strText = bFirst ? pStaff->GetName() : pStaff->GetAbbreviation();
            break;
        case namesFullOnFirstLine:
            bAbbreviated = FALSE;
            if (bFirst)
                strText = pStaff->GetName();
            break;
        case namesAbbreviated:
            strText = pStaff->GetAbbreviation();
            break;
        case namesAbbreviatedOnFirstLine:
            if (bFirst)
                strText = pStaff->GetAbbreviation();
            break;
        case namesNumbers:
            // The regular index starts at 0, so index 2 is shown as number 3.
            strText.Format("%i.", pStaff->GetRegularIndex() + 1);
            break;
        default:
            break;
        }
        if (!strText.IsEmpty())
            context.DrawStaffName(pRow.get(), strText, m_nNameOffset, bAbbreviated);
    }
}

void CLayoutLine::DrawHighlight(CPaintContext& context)
{
    if (!m_rows.empty())
        context.DrawLineHighlight(m_rows.front().get(), m_rows.back().get());
}

void CLayoutLine::DrawStaffBands(CPaintContext& context)
{
    if (!m_rows.empty())
        context.DrawLineStaffBands(m_rows.front().get(), m_rows.back().get());
}

void CLayoutLine::DrawMarker(CPaintContext& context)
{
    if (m_rows.empty())
        return;
    // From the first row's top line to the last row's bottom line.
    context.SetCurrentStaff(m_rows.front().get());
    context.DrawLineMarker(0, 0);
    context.SetCurrentStaff(m_rows.back().get());
    context.DrawLineMarker(0, m_rows.back()->GetStaffHeight());
}

CLayoutStaffRow* CLayoutLine::FindNearestRow(POINT point, CPaintContext& context, long long* pDistance) const
{
    CLayoutStaffRow* pNearest = nullptr;
    long long nBest = 0;
    // Only vertical distances are brought back to 100 percent: at a zoom of 200, a gap of 50
    // counts as 25. A zoom of 0 or less is taken as 100, which keeps the division valid.
    const double dZoom = context.GetZoom() > 0 ? context.GetZoom() : 100.0;
    for (const auto& pRow : m_rows) {
        // StepToY works on the context's current staff, so the row must be set before its edges
        // are asked for. The context stays on the last row tried, not on the one found.
        context.SetCurrentStaff(pRow.get());
        long long dx = 0;
        if (point.x < pRow->GetLeft())
            dx = pRow->GetLeft() - point.x;
        else if (point.x > pRow->GetExtentRight())
            dx = point.x - pRow->GetExtentRight();
        const int nTop = context.StepToY(pRow->GetTopStep());
        const int nBottom = context.StepToY(pRow->GetBottomStep());
        long long dy = 0;
        if (point.y < nTop)
            dy = static_cast<long long>((nTop - point.y) * 100 / dZoom);
        else if (point.y > nBottom)
            dy = static_cast<long long>((point.y - nBottom) * 100 / dZoom);
        const long long nScore = dx * dx + dy * dy;
        // A tie goes to the upper row, since only a strictly smaller distance replaces the best
        // one.
        if (pNearest == nullptr || nScore < nBest) {
            pNearest = pRow.get();
            nBest = nScore;
        }
    }
    // The distance is squared, so it compares only with others of its kind. A line without rows
    // answers null with a distance of 0; look at the pointer before the distance.
    if (pDistance != nullptr)
        *pDistance = nBest;
    return pNearest;
}

CLayoutStaffRow* CLayoutLine::HitTestRow(POINT point, CPaintContext& context) const
{
    for (const auto& pRow : m_rows) {
        if (point.x < pRow->GetLeft() || point.x > pRow->GetExtentRight())
            continue;
        context.SetCurrentStaff(pRow.get());
        // The low word holds the step. Counted from the bottom line, it must lie between 0 and the
        // top line, so a point between two staves hits no row, whereas FindNearestRow would still
        // answer one.
        const int nStep = (context.PositionToStaffStep(point.y, FALSE, 0) & 0xFFFF) - CLayoutStaffRow::STEP_BOTTOM_LINE;
        if (nStep >= 0 && nStep <= CLayoutStaffRow::STEP_TOP_LINE - CLayoutStaffRow::STEP_BOTTOM_LINE)
            return pRow.get();
    }
    return nullptr;
}

int CLayoutLine::GetTop() const
{
    return m_pPage != nullptr ? m_pPage->GetLineTop(this) : 0;
}

int CLayoutLine::GetRowsTop() const
{
    return GetTop() + m_nSpaceAbove;
}

int CLayoutLine::GetRowTop(const CLayoutStaffRow* pRow) const
{
    // Follows the same sum as Layout and GetHeight. With the rows' top at 1000, a padding of 50
    // and rows of 100 above, 400 high and 100 below, the first staff begins at 1150 and the second
    // at 1750.
    int y = GetRowsTop() + m_nVerticalPadding;
    for (const auto& pEach : m_rows) {
        if (pEach.get() == pRow)
            return y + pEach->GetSpaceAbove();
        y += pEach->GetSpaceAbove() + pEach->GetStaffHeight() + pEach->GetSpaceBelow();
    }
    // Not a row of this line: below the last row.
    return y;
}

BOOL CLayoutLine::IsFirstOnPage() const
{
    return m_pPage != nullptr && m_pPage->IsFirstLine(this);
}

BOOL CLayoutLine::IsLastOnPage() const
{
    return m_pPage != nullptr && m_pPage->IsLastLine(this);
}

BOOL CLayoutLine::IsFirstLineOfScore() const
{
    return m_pPage != nullptr && m_pPage->IsFirstPage() && m_pPage->IsFirstLine(this);
}

CLayoutLine* CLayoutLine::GetPrevLine() const
{
    return m_pPage != nullptr ? m_pPage->PrevLine(this, TRUE) : nullptr;
}

CLayoutLine* CLayoutLine::GetNextLine() const
{
    return m_pPage != nullptr ? m_pPage->NextLine(this, TRUE) : nullptr;
}

BOOL CLayoutLine::CanMergeWith(const CLayoutLine* pOther) const
{
    // The part's first or last line has nothing to merge with.
    if (pOther == nullptr)
        return FALSE;
    // Unequal column counts bring up a message box, so the question suits a user's command and not
    // a silent check. MergeStaves makes the same test without the message.
    if (pOther->GetColumnCount() == GetColumnCount())
        return TRUE;
    AfxMessageBox(IDS_MERGE_BARLINES_DIFFER, MB_OK | MB_ICONERROR);
    return FALSE;
}

BOOL CLayoutLine::CanMergeWithNext() const
{
    return CanMergeWith(GetNextLine());
}

BOOL CLayoutLine::CanMergeWithPrev() const
{
    return CanMergeWith(GetPrevLine());
}

std::vector<CSystem*> CLayoutLine::SystemsFrom(BOOL bAllFollowing) const
{
    std::vector<CSystem*> systems;
    // With the flag set, the walk starts at this line's first system and runs on past its end to
    // the last system; otherwise it stays within the columns. The callers loop over a copy, not
    // over m_columns itself.
    if (bAllFollowing) {
        for (CSystem* pSystem = GetFirstSystem(); pSystem != nullptr; pSystem = pSystem->GetNext())
            systems.push_back(pSystem);
    } else {
        for (const tagLayoutColumn& column : m_columns)
            systems.push_back(column.pSystem);
    }
    return systems;
}

void CLayoutLine::SetVerticalPadding(COperationManager* pRecorder, int nValue, BOOL bAllFollowing)
{
    for (CSystem* pSystem : SystemsFrom(bAllFollowing))
        pSystem->SetLayoutParamRecorded(pRecorder, CSystem::paramVerticalGap, nValue);
}

namespace {

// A parameter only the line's first system gives the line; the other
// columns first take the parameters of a line start.
void SetLineStartParam(CLayoutLine& line, COperationManager* pRecorder, int nKind, int nValue)
{
    CSystem* pFirst = line.GetFirstSystem();
    if (pFirst == nullptr)
        return;
    // The order matters. At the end of the score RestoreColumns copies from the first system
    // itself; if the new value were already in place, it would spread to all the other columns.
    line.RestoreColumns(pRecorder);
    pFirst->SetLayoutParamRecorded(pRecorder, nKind, nValue);
}

} // namespace

void CLayoutLine::SetLeftIndent(COperationManager* pRecorder, int nValue)
{
    SetLineStartParam(*this, pRecorder, CSystem::paramLeftIndent, nValue);
}

void CLayoutLine::SetRightIndent(COperationManager* pRecorder, int nValue)
{
    SetLineStartParam(*this, pRecorder, CSystem::paramRightIndent, nValue);
}

void CLayoutLine::SetNameOffset(COperationManager* pRecorder, int nValue)
{
    // AddSystem reads the offset from a line's first system only, but every column gets it, so any
    // of them that comes to start a line brings the same value.
    for (const tagLayoutColumn& column : m_columns)
        column.pSystem->SetLayoutParamRecorded(pRecorder, CSystem::paramNamePosition, nValue);
}

void CLayoutLine::SetSpaceAbove(COperationManager* pRecorder, int nValue, BOOL bAllColumns)
{
    for (const tagLayoutColumn& column : m_columns) {
        column.pSystem->SetLayoutParamRecorded(pRecorder, CSystem::paramSpaceAbove, nValue);
        if (!bAllColumns)
            break;
    }
}

void CLayoutLine::SetRowMeasureSpacing(COperationManager* pRecorder, int nRow, int nAbove, int nBelow,
                                       int nLineSpacing, BOOL bAllFollowing)
{
    if (nRow < 0 || nRow >= GetRowCount())
        return;
    // The row number is turned into a staff index, because the following lines may show other
    // staves and count their rows differently.
    const int nStaff = m_rows[static_cast<size_t>(nRow)]->GetIndexOfStaff();
    for (const CSystem* pSystem : SystemsFrom(bAllFollowing))
        if (CMeasure* pMeasure = pSystem->GetMeasure(nStaff))
            pMeasure->SetLayoutLengths(pRecorder, nAbove, nBelow, nLineSpacing);
}

void CLayoutLine::ScaleWidths(COperationManager* pRecorder, int nDelta)
{
    // A line not yet given its width has nothing to scale against.
    if (m_nUsableWidth <= 0)
        return;
    // A usable width of 1000 and a change of 250 give a factor of 1.25, so a system displayed at
    // 400 is stored at 500. The cast drops fractions, so the stored widths can add up to a few
    // units less than the new width.
    const double dFactor = static_cast<double>(nDelta + m_nUsableWidth) / m_nUsableWidth;
    for (const tagLayoutColumn& column : m_columns)
        column.pSystem->SetWidthRecorded(pRecorder, static_cast<int>(dFactor * column.pSystem->GetDisplayWidth()));
}

void CLayoutLine::FreezeWidths(COperationManager* pRecorder)
{
    // Makes the widths that SetWidth scaled the systems' stored ones.
    for (const tagLayoutColumn& column : m_columns)
        column.pSystem->SetWidthRecorded(pRecorder, column.pSystem->GetDisplayWidth());
}

void CLayoutLine::CollectVoiceUsage(int table[100][4]) const
{
    // The whole table is cleared first, so it describes this line alone and a staff without a row
    // here reads as unused. DeleteUnusedVoices takes the same layout, staff by voice, and both
    // leave out staves from index 100 on.
    for (int s = 0; s < 100; ++s)
        std::fill(table[s], table[s] + 4, 0);
    for (const auto& pRow : m_rows) {
        const int nStaff = pRow->GetIndexOfStaff();
        if (nStaff < 0 || nStaff >= 100)
            continue;
        for (int v = 0; v < 4; ++v) {
            const auto& measures = pRow->GetMeasures();
            table[nStaff][v] =
                std::any_of(measures.begin(), measures.end(), [v](const CMeasure* p) { return p->HasVoice(v); }) ? 1
                                                                                                                  : 0;
        }
    }
}

void CLayoutLine::CopyColumnParameters(COperationManager* pRecorder, const CSystem* pSystem)
{
    if (pSystem == nullptr)
        return;
    // The first column is left out because it holds the line's own parameters, and the source is
    // not copied onto itself.
    for (size_t i = 1; i < m_columns.size(); ++i)
        if (m_columns[i].pSystem != pSystem)
            pSystem->CopyLayoutTo(m_columns[i].pSystem, pRecorder, FALSE, FALSE);
}

void CLayoutLine::RestoreColumns(COperationManager* pRecorder)
{
    const CSystem* pLast = GetLastSystem();
    if (pLast == nullptr)
        return;
    const CSystem* pNext = pLast->GetNext();
    // The system after the line begins the next one, so its parameters serve as those of a line
    // start. The last line has no such system and uses its own first one.
    CopyColumnParameters(pRecorder, pNext != nullptr ? pNext : GetFirstSystem());
}

void CLayoutLine::ShowStaff(COperationManager* pRecorder, int nStaff, BOOL bAllFollowing)
{
    for (const CSystem* pSystem : SystemsFrom(bAllFollowing))
        if (CMeasure* pMeasure = pSystem->GetMeasure(nStaff))
            pMeasure->SetShown(pRecorder, TRUE);
}

void CLayoutLine::ClearOssiaGroup(COperationManager* pRecorder, int nStaff, BOOL bAllFollowing)
{
    const CSystem* pFirst = GetFirstSystem();
    const CSystemManager* pManager = pFirst != nullptr ? pFirst->GetManager() : nullptr;
    if (pManager == nullptr || pManager->GetStaff(nStaff) == nullptr)
        return;
    const auto isKind = [pManager](int nIndex, int nKind) {
        const CStaff* pStaff = pManager->GetStaff(nIndex);
        return pStaff != nullptr && pStaff->GetKind() == nKind;
    };
    // Takes in the ossia staves that touch the staff on their proper side. For a regular staff 5
    // with ossia staves above it at 3 and 4 and one below it at 6, the range is 3 to 6. The staff
    // itself lies in the range, so its measures are cleared too. A null staff ends the walk.
    int nTop = nStaff;
    while (isKind(nTop - 1, CStaff::kindOssiaAbove))
        --nTop;
    int nBottom = nStaff;
    while (isKind(nBottom + 1, CStaff::kindOssiaBelow))
        ++nBottom;
    for (const CSystem* pSystem : SystemsFrom(bAllFollowing))
        for (int s = nTop; s <= nBottom; ++s)
            if (CMeasure* pMeasure = pSystem->GetMeasure(s))
                pMeasure->ClearContents(pRecorder, TRUE);
}

void CLayoutLine::DeleteUnusedVoices(COperationManager* pRecorder, const int table[100][4], BOOL bToEnd)
{
    for (const auto& pRow : m_rows) {
        const int nStaff = pRow->GetIndexOfStaff();
        if (nStaff < 0 || nStaff >= 100)
            continue;
        // A zero in the table means unused, so the table must have been filled beforehand; a table
        // of zeros would delete all four voices of each row.
        for (int v = 0; v < 4; ++v)
            if (table[nStaff][v] == 0)
                pRow->DeleteVoice(pRecorder, v, bToEnd);
    }
}

void CLayoutLine::ApplyStaffOrder(COperationManager* pRecorder, const std::vector<int>& order, int nCount, int nMode)
{
    for (const tagLayoutColumn& column : m_columns) {
        column.pSystem->ReorderRows(order, nCount, pRecorder, nMode);
        // The first column carried the order on; a second pass over the
        // same systems would exchange their rows back.
        if (nMode == CSystem::ROWS_TO_PART_END)
            break;
    }
}

BOOL CLayoutLine::MergeStaves(COperationManager* pRecorder, Direction direction)
{
    const CLayoutLine* pOther = direction == Direction::Next ? GetNextLine() : GetPrevLine();
    // Lines of different columns would merge only partly before failing.
    if (pOther == nullptr || pOther->GetColumnCount() != GetColumnCount())
        return FALSE;
    // In both directions the later line moves up into the earlier one. After a merge with the
    // previous line it is therefore this line whose systems are gone, and its columns must not be
    // used again.
    const CLayoutLine& from = direction == Direction::Next ? *pOther : *this;
    const CLayoutLine& into = direction == Direction::Next ? *this : *pOther;
    // Taken first: each move deletes a system of the line it comes from.
    std::vector<std::pair<CSystem*, CSystem*>> moves;
    for (int i = 0; i < GetColumnCount(); ++i)
        moves.emplace_back(from.GetSystemAt(i), into.GetSystemAt(i));
    // The first pair that fails ends the merge with FALSE; pairs moved before it stay moved.
    for (const auto& [pFrom, pInto] : moves)
        if (!pFrom->MoveShownRowsInto(pInto, pRecorder))
            return FALSE;
    return TRUE;
}

BOOL CLayoutLine::MergeStavesWithNext(COperationManager* pRecorder)
{
    return MergeStaves(pRecorder, Direction::Next);
}

BOOL CLayoutLine::MergeStavesWithPrev(COperationManager* pRecorder)
{
    return MergeStaves(pRecorder, Direction::Previous);
}

int CLayoutLine::FindStaffPlace(const CLayoutStaffRow& row, BOOL bBelow, int nKind, int x, CStaff*& pReused) const
{
    // There are two kinds of answer: an index at which to insert a new staff, or -1 with pReused
    // set to a staff that is to be used again. AddStaffNear goes by pReused, so it is cleared
    // first.
    pReused = nullptr;
    const CStaff* pOwn = row.GetStaff();
    const CSystemManager* pManager = pOwn->GetOwner();
    const int d = pOwn->GetIndex();
    const int nStaves = pManager->GetStaffCount();
    // An ossia staff is taken again unless its row here shows an ossia at x.
    const auto ossiaFree = [this, x](const CStaff* pStaff) {
        const CLayoutStaffRow* pRow = FindRowOfStaff(pStaff);
        return pRow == nullptr || pRow->OssiaValueAt(x) == 0;
    };
    switch (nKind) {
    case CStaff::kindNormal: {
        // Between the ossia staves of the row's staff and those of the
        // regular staff beyond them: the first ossia staff met that
        // belongs to that staff marks the place.
        const int nStep = bBelow ? 1 : -1;
        const int nTheirs = bBelow ? CStaff::kindOssiaAbove : CStaff::kindOssiaBelow;
        int nPlace = -1;
        // Say staff 2 is the row's own, 3 is an ossia below it, 4 an ossia above staff 5, and 5 a
        // regular staff shown here. Going down from 2, staff 3 is passed, staff 4 marks the place
        // and staff 5 ends the search with 4. Going up from 5 marks i + 1 = 4 at staff 3, the same
        // gap.
        for (int i = d + nStep;; i += nStep) {
            if (i < 0 || i >= nStaves)
                return nPlace >= 0 ? nPlace : (bBelow ? nStaves : 0);
            CStaff* pStaff = pManager->GetStaff(i);
            if (pStaff->IsOssia()) {
                if (pStaff->GetKind() == nTheirs && nPlace < 0)
                    nPlace = bBelow ? i : i + 1;
                continue;
            }
            // A regular staff with no row in this line is free here, so it is shown again instead
            // of a new one being inserted, even if a place was already marked.
            if (FindRowOfStaff(pStaff) == nullptr) {
                pReused = pStaff;
                return -1;
            }
            return nPlace >= 0 ? nPlace : (bBelow ? i : i + 1);
        }
    }
    case CStaff::kindOssiaAbove:
        if (bBelow)
            return d + 1;
        // A neighbour is taken again only when the side asked for fits the kind. Otherwise the new
        // staff goes directly next to the row's own: index d is just above it, d + 1 just below.
        if (d > 0) {
            CStaff* pAbove = pManager->GetStaff(d - 1);
            if (pAbove->GetKind() == CStaff::kindOssiaAbove && ossiaFree(pAbove)) {
                pReused = pAbove;
                return -1;
            }
        }
        return d;
    case CStaff::kindOssiaBelow:
        if (!bBelow)
            return d;
        if (d + 1 < nStaves) {
            CStaff* pBelow = pManager->GetStaff(d + 1);
            if (pBelow->GetKind() == CStaff::kindOssiaBelow && ossiaFree(pBelow)) {
                pReused = pBelow;
                return -1;
            }
        }
        return d + 1;
    default:
        return bBelow ? nStaves : 0;
    }
}

CStaff* CLayoutLine::AddStaffNear(COperationManager* pRecorder, const CLayoutStaffRow* pRow, BOOL bBelow, int nKind,
                                  int x)
{
    CStaff* pModel = pRow != nullptr ? pRow->GetStaff() : nullptr;
    CPart* pPart = pModel != nullptr && pModel->GetOwner() != nullptr ? pModel->GetPart() : nullptr;
    if (pPart == nullptr)
        return nullptr;
    const std::vector<CSystem*> systems = SystemsFrom(FALSE);
    CStaff* pStaff = nullptr;
    const int nIndex = FindStaffPlace(*pRow, bBelow, nKind, x, pStaff);
    // Inserts only when FindStaffPlace found nothing to reuse; in the other case nIndex is -1 and
    // must not reach InsertStaff.
    if (pStaff == nullptr)
        pStaff = pPart->InsertStaff(pRecorder, nIndex, nKind, pModel);
    if (pStaff == nullptr)
        return nullptr;
    // A regular staff, new or reused, is shown just in the systems of this line. An ossia staff
    // gets no such call.
    if (!pStaff->IsOssia()) {
        for (const CSystem* pSystem : systems)
            if (CMeasure* pMeasure = pStaff->GetMeasure(pSystem->GetIndex()))
                pMeasure->SetShown(pRecorder, TRUE);
    }
    pStaff->CopyParamsToHiddenStart(pRecorder);
    return pStaff;
}

void CLayoutLine::SplitAtBarline(COperationManager* pRecorder, CSystem* pBefore, CSystem* pAfter, int x)
{
    CSystem* pFirst = GetFirstSystem();
    if (pBefore == nullptr || pAfter == nullptr || pFirst == nullptr)
        return;
    CSystem* pB = pBefore;
    CSystem* pA = pAfter;
    // Both indents are read before either is written, since the right one is overwritten below
    // with a value derived from it.
    const int nFirstLeft = pFirst->GetLayoutParam(CSystem::paramLeftIndent);
    const int nFirstRight = pFirst->GetLayoutParam(CSystem::paramRightIndent);
    // Each half stops one gap short of x. With a usable width of 10000, indents of 500 and 0 and x
    // at 4000, the second half starts at 6300 and the first gets a right indent of 7800. The first
    // is then left with 2200 units, which is x less the gap of 1800.
    pA->SetLayoutParamRecorded(pRecorder, CSystem::paramLeftIndent, x + nFirstLeft + SPLIT_GAP);
    pFirst->SetLayoutParamRecorded(pRecorder, CSystem::paramRightIndent,
                                   m_nUsableWidth + nFirstRight - x + SPLIT_GAP);
    // The two systems that meet at the barline give up the gap their halves lost, so the other
    // systems need not be squeezed to fit.
    pB->SetWidthRecorded(pRecorder, pB->GetWidth() - SPLIT_GAP);
    pA->SetWidthRecorded(pRecorder, pA->GetWidth() - SPLIT_GAP);
    // The continuation rises to this line's height.
    pA->SetLayoutParamRecorded(pRecorder, CSystem::paramSpaceAbove, m_nSpaceAbove - GetHeight());
    // The halves stand side by side, so each staff's measure after the barline takes the layout
    // lengths of the line's first measure, which keeps the spacing of the rows equal. Staves
    // missing on either side are passed over.
    for (int s = 0; s < pA->GetMeasureCount(); ++s) {
        CMeasure* pTarget = pA->GetMeasure(s);
        const CMeasure* pSource = pFirst->GetMeasure(s);
        if (pTarget == nullptr || pSource == nullptr)
            continue;
        for (const int nKind : {CMeasure::paramLayoutLength0, CMeasure::paramLayoutLength1,
                                CMeasure::paramLayoutLength2, CMeasure::paramLayoutWord})
            pTarget->SetParamRecorded(pRecorder, nKind, pSource->GetParam(nKind));
    }
}

} // namespace tv
