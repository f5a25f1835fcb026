/*
 * Lays out, draws and edits the measures that one staff shows in one line of a page. AddMeasure
 * collects the measures, the first of them setting the row's spacing, and FinishRange then settles
 * the vertical range. Display items, handles and overlay points live in pools; the row holds only
 * their indices, looks each one up before use and gives the records back in its Clear methods.
 * Items are built on demand and handles and velocity points derive from them, while tempo points
 * come straight from the measures' chunks. Draw has to run before hit tests and selection, because
 * it records the row's left and top, which they subtract from the coordinates they are given.
 * Edits pass the recorder on to the measures, events and handles.
 */
#include "Score/Layout/LayoutStaffRow.h"

#include "Mac/MacMFC/String.h"
#include "Resources/ResourceIds.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DurationChunk.h"
#include "Score/DynamicCommonChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/Layout/LayoutContext.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutSelection.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectTags.h"
#include "Score/OssiaChunk.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/ToolPaletteState.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// Whether the walk from pFrom (included) towards pStop (excluded) meets a
// staff with the flag, or runs out of staves first.
BOOL GroupEdgeHidden(const CStaff* pFrom, const CStaff* pStop, int nFlag, Direction direction)
{
    // If the row's staff is 3, pStop is staff 0 and the group starts on staff 1, the walk over 3,
    // 2 and 1 meets the flag and answers TRUE. If the group starts on staff 0 itself, the walk
    // stops before it and answers FALSE, as that staff has its own row.
    for (const CStaff* pStaff = pFrom; pStaff != pStop; pStaff = direction == Direction::Next
                                                                      ? pStaff->GetStaffBelow()
                                                                      : pStaff->GetStaffAbove()) {
        // The null test comes first, since running out of staves must not read flags.
        if (pStaff == nullptr || (pStaff->GetFlags() & nFlag) != 0)
            return TRUE;
    }
    return FALSE;
}

// The highest and lowest staff steps the chords and rests of the measure
// reach on their own staff: heads with their ledger lines, stems, rests.
void WidenByEvents(const CMeasure& measure, int& nLowest, int& nHighest)
{
    // Both bounds are only ever widened, so the caller puts in the range it already has.
    std::vector<CVerticalEventChunk*> events;
    measure.CollectVerticalEvents(events);
    for (const CVerticalEventChunk* pEvent : events) {
        for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
            const CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot);
            if (pVoice == nullptr)
                continue;
            // A head reaches half a space beyond its step.
            const int nTop = pVoice->GetTopEnd();
            const int nBottom = pVoice->GetBottomEnd();
            // Steps count from the staff they refer to, so an end that lies on a neighbouring
            // staff says nothing about this row's range.
            if (GetStaffReference(nTop) == STAFF_REFERENCE_OWN)
                nHighest = std::max(nHighest, GetStaffPositionStep(nTop) + 1);
            if (GetStaffReference(nBottom) == STAFF_REFERENCE_OWN)
                nLowest = std::min(nLowest, GetStaffPositionStep(nBottom) - 1);
        }
    }
}

// The highest step the accidentals of the chord's own-staff heads reach
// between two x, the chord's stem standing at xStem; 0 when none does.
int HighestAccidentalBetween(const CStemChunk& stem, int xStem, int nSpacing, int xFrom, int xTo)
{
    const int nHead = stem.GetHeadColumnWidth(nSpacing);
    int nHighest = 0;
    for (int h = 0; h < stem.GetHeadCount(); ++h) {
        const CNoteChunk* pHead = stem.GetHead(h);
        const int nPitch = pHead->GetPitchPosition();
        // Accidentals of heads that belong to another staff are left out, as their steps are
        // measured from that staff.
        if (pHead->GetAccidental() == CNoteChunk::accNone || GetPitchSelector(nPitch) != PITCH_SELECTOR_OWN)
            continue;
        const CNoteChunk::AccidentalExtents extents = CNoteChunk::GetAccidentalExtents(pHead->GetAccidental());
        const int nRight = pHead->GetAccidentalRight(xStem, nSpacing);
        // The accidental's width is given in quarters of a head column. With a head of 8 and
        // nWidth 5 it is 10 wide, so one ending at 100 covers 90 to 100. An accidental that merely
        // touches xFrom or xTo does not count.
        if (nRight > xFrom && nRight - nHead * extents.nWidth / 4 < xTo)
            nHighest = std::max(nHighest, GetPitchStep(nPitch) + extents.nAbove);
    }
    return nHighest;
}

} // namespace

// The flags are a copy of the staff's, so FixGroupFlags can change them for this row without
// touching the staff. The pools are held by reference and have to outlive the row.
CLayoutStaffRow::CLayoutStaffRow(CStaff* pStaff, CLayoutLine* pLine, CLayoutPools& pools)
    : m_pools(pools), m_pStaff(pStaff), m_pLine(pLine),
      m_nFlags((pStaff != nullptr ? pStaff->GetFlags() : 0) | FLAG_ROW)
{
}

// The records live in the pools and not in the row, so without these calls they would stay taken
// after the row is gone.
CLayoutStaffRow::~CLayoutStaffRow()
{
    ClearItems(FALSE);
    ClearHandles();
    ClearVelocityPoints();
    ClearTempoPoints();
}

// The first measure sets line spacing and both spaces for the whole row; later measures can only
// widen the step range. FinishRange is to be called after the last one.
void CLayoutStaffRow::AddMeasure(CMeasure* pMeasure)
{
    if (m_measures.empty()) {
        // At least 1, because ToItemUnits divides by the line spacing.
        m_nLineSpacing = std::max(1, pMeasure->GetParam(CMeasure::paramLayoutLength2));
        m_nSpaceAbove = pMeasure->GetParam(CMeasure::paramLayoutLength0);
        m_nSpaceBelow = pMeasure->GetParam(CMeasure::paramLayoutLength1);
        m_nTopStep = pMeasure->GetTopStep();
        m_nBottomStep = pMeasure->GetBottomStep();
    }
    m_measures.push_back(pMeasure);
    // Each measure gets the row's spacing, even where its own stored length differs, so that the
    // staff lines run on evenly.
    pMeasure->SetSpacingUnit(m_nLineSpacing);
    m_nTopStep = std::max(m_nTopStep, pMeasure->GetTopStep());
    m_nBottomStep = std::min(m_nBottomStep, pMeasure->GetBottomStep());
}

void CLayoutStaffRow::FinishRange()
{
    // A range of four steps or less, such as the 0 of a single-line staff, gives way to the
    // standard top and bottom lines, so the row keeps the height of a full staff.
    if (m_nTopStep - m_nBottomStep <= 4) {
        m_nTopStep = STEP_TOP_LINE;
        m_nBottomStep = STEP_BOTTOM_LINE;
    }
    // Chords far off the staff keep half a space clear of what stands
    // beyond the row's spaces, the staff or the line above or below.
    int nLowest = m_nBottomStep;
    // The reach of the chords is kept in locals: it enlarges the spaces around the staff, while
    // the row's own top and bottom steps stay as they are.
    int nHighest = m_nTopStep;
    for (const CMeasure* pMeasure : m_measures)
        WidenByEvents(*pMeasure, nLowest, nHighest);
    const int nClear = m_nLineSpacing / 2;
    // A step is half a line spacing. With a spacing of 200, a top step of 4 and a chord reaching
    // step 9, the space above has to be at least 5 * 200 / 2 + 100 = 600. A larger space is kept.
    if (nHighest > m_nTopStep)
        m_nSpaceAbove = std::max(m_nSpaceAbove, (nHighest - m_nTopStep) * m_nLineSpacing / 2 + nClear);
    if (nLowest < m_nBottomStep)
        m_nSpaceBelow = std::max(m_nSpaceBelow, (m_nBottomStep - nLowest) * m_nLineSpacing / 2 + nClear);
}

// When the staff that opens or closes a group has no row in this line, the nearest row of the
// group takes over that edge. A null neighbour means nothing stands on that side, so the row is an
// edge there. Only the row's flags change.
void CLayoutStaffRow::FixGroupFlags(const CStaff* pAbove, const CStaff* pBelow)
{
    for (const CStaff::GroupFamily& group : CStaff::GROUP_FAMILIES) {
        if ((m_nFlags & group.nMember) == 0)
            continue;
        if ((m_nFlags & group.nStart) == 0
            && (pAbove == nullptr || GroupEdgeHidden(m_pStaff, pAbove, group.nStart, Direction::Previous)))
            m_nFlags |= group.nStart;
        if ((m_nFlags & group.nEnd) == 0
            && (pBelow == nullptr || GroupEdgeHidden(m_pStaff, pBelow, group.nEnd, Direction::Next)))
            m_nFlags |= group.nEnd;
    }
}

// The line does the building because it holds the columns that BuildItems needs. Building refills
// the index lists, so call this before walking them. A row without a line stays unbuilt here, and
// Draw builds it instead.
void CLayoutStaffRow::EnsureItemsBuilt() const
{
    if (!m_bItemsBuilt && m_pLine != nullptr)
        m_pLine->BuildRowItems();
}

int CLayoutStaffRow::GetHighestStepBetween(int xFrom, int xTo) const
{
    EnsureItemsBuilt();
    // Starting from the top step means the answer never lies below the row's own range.
    int nHighest = m_nTopStep;
    for (int nIndex : m_items) {
        const CDisplayItem* pItem = m_pools.items.Get(nIndex);
        // A chord's item covers its heads.
        if (pItem == nullptr || (pItem->GetFlags() & CDisplayItem::flagZones) != 0
            || IsA<CNoteChunk>(pItem->GetChunk()))
            continue;
        // A chord's accidentals stand left of its item.
        if (const auto* pStem = TagCast<CStemChunk>(pItem->GetChunk()))
            nHighest = std::max(nHighest, HighestAccidentalBetween(*pStem, pItem->GetValue(), m_nLineSpacing,
                                                                   xFrom, xTo));
        // Items keep their higher staff position as their bottom.
        const int nHigh = pItem->GetBottom();
        // An item that only touches an end of the range does not count, and neither does one whose
        // upper position refers to another staff.
        if (pItem->GetRight() <= xFrom || pItem->GetLeft() >= xTo || GetStaffReference(nHigh) != STAFF_REFERENCE_OWN)
            continue;
        // A position between two steps counts as the higher one: step 5 with a fraction gives 6.
        int nStep = GetStaffPositionStep(nHigh) + (GetStaffPositionFraction(nHigh) != 0 ? 1 : 0);
        // A clef registered narrower than at full size draws small.
        if (const auto* pClef = TagCast<CClefChunk>(pItem->GetChunk())) {
            const BOOL bSmall = pItem->GetRight() - pItem->GetLeft() < CClefChunk::GetWidth(m_nLineSpacing, FALSE);
            nStep = std::max(nStep, CClefChunk::GetSymbolTopStep(pClef->GetKind(), bSmall));
        }
        nHighest = std::max(nHighest, nStep);
    }
    return nHighest;
}

// With steps 4 to -4 and a spacing of 200 the height is 8 * 200 / 2 = 800. The spaces above and
// below are not part of it.
int CLayoutStaffRow::GetStaffHeight() const
{
    return (m_nTopStep - m_nBottomStep) * m_nLineSpacing / 2;
}

int CLayoutStaffRow::GetWidth() const
{
    int nWidth = 0;
    for (const CMeasure* pMeasure : m_measures)
        nWidth += GetMeasureWidth(pMeasure);
    return nWidth;
}

// Only the white space around the staff is scaled; line spacing and staff height stay. Fractions
// are cut off, so 101 scaled by 0.5 gives 50.
void CLayoutStaffRow::ScaleSpaces(double dFactor)
{
    m_nSpaceAbove = static_cast<int>(m_nSpaceAbove * dFactor);
    m_nSpaceBelow = static_cast<int>(m_nSpaceBelow * dFactor);
}

int CLayoutStaffRow::GetIndexOfStaff() const
{
    return m_pStaff != nullptr ? m_pStaff->GetIndex() : -1;
}

BOOL CLayoutStaffRow::IsOssia() const
{
    return m_pStaff != nullptr && m_pStaff->IsOssia();
}

BOOL CLayoutStaffRow::IsTablature() const
{
    return m_pStaff != nullptr && m_pStaff->IsTablature();
}

namespace {

// Frees every record of the list through the record's own release, which
// also takes the index out of the row's lists.
template <class Release>
void ReleaseAll(std::vector<int>& indices, Release release)
{
    // The walk goes over a copy, because a release can erase its index from the very list being
    // emptied.
    const std::vector<int> held = indices;
    for (int nIndex : held)
        release(nIndex);
    // Takes out what the releases left behind: indices that were skipped as no longer the row's,
    // and points, whose pool does not know the row's list.
    indices.clear();
}

} // namespace

// With bKeepOrdinary only the lyrics go, and the row still counts as built. Otherwise all three
// lists are emptied and the next use builds them again.
void CLayoutStaffRow::ClearItems(BOOL bKeepOrdinary)
{
    // A record that is no longer this row's (freed with its chunk and
    // taken again) is not released a second time.
    auto release = [this](int nIndex) {
        CDisplayItem* pItem = m_pools.items.Get(nIndex);
        if (pItem != nullptr && pItem->GetRow() == this)
            pItem->ReleaseItem();
    };
    ReleaseAll(m_lyricItems, release);
    if (!bKeepOrdinary) {
        ReleaseAll(m_items, release);
        ReleaseAll(m_lineItems, release);
        m_bItemsBuilt = FALSE;
    }
}

void CLayoutStaffRow::ClearHandles()
{
    ReleaseAll(m_handles, [this](int nIndex) {
        CChunkHandle* pHandle = m_pools.handles.Get(nIndex);
        if (pHandle != nullptr && pHandle->GetRow() == this)
            pHandle->Release();
    });
    m_bHandlesBuilt = FALSE;
}

void CLayoutStaffRow::ClearVelocityPoints()
{
    ReleaseAll(m_velocityPoints, [this](int nIndex) { m_pools.velocityPoints.Release(nIndex); });
    m_bVelocityBuilt = FALSE;
}

void CLayoutStaffRow::ClearTempoPoints()
{
    ReleaseAll(m_tempoPoints, [this](int nIndex) { m_pools.tempoPoints.Release(nIndex); });
    m_bTempoBuilt = FALSE;
    m_nCachedTempo = -1;
}

// An item sits in one of the three lists, but the caller need not know which. Since the lists
// shrink here, loops that can release items walk a copy.
void CLayoutStaffRow::RemoveItemIndex(int nIndex)
{
    std::erase(m_items, nIndex);
    std::erase(m_lineItems, nIndex);
    std::erase(m_lyricItems, nIndex);
}

void CLayoutStaffRow::RemoveHandleIndex(int nIndex)
{
    std::erase(m_handles, nIndex);
}

namespace {

// Application setting "Print colors": printing and other non-screen
// targets keep their colours instead of black.
constexpr UINT PROPERTY_PRINT_COLORS = 1539;

constexpr int MAX_VELOCITY = 127;

// Colour flags of the row's drawing.
constexpr int COLOR_ACTIVE = 8;
constexpr int COLOR_PRINT_BLACK = 128;

// The chunk draws the item in its plain pass (a barline only in the
// line's last row).
constexpr int DRAW_MODE_PLAIN = 0;

// The measure's offsets from the column's arrangement; only the line's
// first column extends its left repeat barline to the notes.
tagMeasureOffsets MakeOffsets(const tagLayoutColumn& column, BOOL bFirstColumn, const CMeasure& measure)
{
    // Each sign starts where the one before it ends. With a start pad of 10, a clef end of 40, a
    // key end of 60 and a time end of 80, the clef starts at 10, the key at 40, the time signature
    // at 60 and the repeat at 80.
    tagMeasureOffsets offsets;
    offsets.nClef = column.nStartPad;
    offsets.nKeySignature = column.nClefEnd;
    offsets.nTimeSignature = column.nKeyEnd;
    offsets.nRepeat = column.nTimeEnd;
    const CBarlineChunk* pLeft = measure.GetSystemBarline(TRUE);
    // With the time end at 80 and the notes starting at 95, the opening repeat of the first column
    // is extended by 15; without such a repeat it stays 0.
    offsets.nBarlineExtension =
        bFirstColumn && pLeft != nullptr && pLeft->IsStartRepeat() ? column.nNotesStart - column.nTimeEnd : 0;
    offsets.nCourtesyTime = column.nCourtesyTime;
    offsets.nCourtesyKey = column.nCourtesyKeyEnd;
    return offsets;
}

// An event made of rests alone has no heads, so it gets neither a velocity point nor a velocity
// bar.
BOOL HasNotes(const CChunk* pChunk)
{
    const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk);
    return pEvent != nullptr && pEvent->CountHeads() > 0;
}

// What the paint context keeps of an ossia row's ranges.
std::vector<CStaffSpan> StaffSpansOf(const std::vector<tagOssiaRange>& ranges)
{
    std::vector<CStaffSpan> spans;
    for (const tagOssiaRange& range : ranges)
        spans.push_back({range.nFrom, range.nTo});
    return spans;
}

} // namespace

// The width comes from the system, which the staves share, so bars line up across the rows of a
// line. A measure without a system takes no room.
int CLayoutStaffRow::GetMeasureWidth(const CMeasure* pMeasure)
{
    return pMeasure->GetSystem() != nullptr ? pMeasure->GetSystem()->GetDisplayWidth() : 0;
}

// A row that stands without a line, or whose line has no rows yet, counts as the first.
BOOL CLayoutStaffRow::IsFirstRowOfLine() const
{
    return m_pLine == nullptr || m_pLine->GetRows().empty() || m_pLine->GetRows().front().get() == this;
}

// Without a line the row is at 0; -1 means that its line does not list it.
int CLayoutStaffRow::GetIndexInLine() const
{
    if (m_pLine == nullptr)
        return 0;
    const auto& rows = m_pLine->GetRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

void CLayoutStaffRow::AdoptItems(const std::vector<int>& registered)
{
    for (int nIndex : registered) {
        CDisplayItem* pItem = m_pools.items.Get(nIndex);
        if (pItem == nullptr)
            continue;
        // ClearItems releases only items whose row is this one, so an item left without its row
        // would never be given back by it.
        pItem->SetRow(this);
        // The lyric flag is tested first, so an item that carries both flags is filed with the
        // lyrics.
        if ((pItem->GetFlags() & CDisplayItem::flagLyric) != 0)
            m_lyricItems.push_back(nIndex);
        else if ((pItem->GetFlags() & CDisplayItem::flagLine) != 0)
            m_lineItems.push_back(nIndex);
        else
            m_items.push_back(nIndex);
    }
}

// Both passes walk the measures with x counted from the row's start. The full pass registers
// barlines and contents, the lyrics pass only what RegisterEventHits adds, and leaves the other
// lists alone.
void CLayoutStaffRow::BuildItems(const std::vector<tagLayoutColumn>& columns, BOOL bLyricsOnly)
{
    ClearItems(bLyricsOnly);
    if (bLyricsOnly) {
        const IPropertiesOwner* pSettings = GetFirstMeasure() != nullptr ? GetFirstMeasure()->GetDocumentSettings() : nullptr;
        // The old lyrics are already cleared at this point, so a setting other than 0 leaves the
        // row with no lyric items.
        if (pSettings != nullptr && pSettings->GetVisibleIntOr(PROPERTY_LYRICS, 0) != 0)
            return;
        int x = 0;
        for (CMeasure* pMeasure : m_measures) {
            std::vector<int> registered;
            pMeasure->RegisterEventHits(m_pools.items, x, m_nLineSpacing, registered);
            AdoptItems(registered);
            x += GetMeasureWidth(pMeasure);
        }
    } else {
        const BOOL bFirstRow = IsFirstRowOfLine();
        const int nLast = static_cast<int>(m_measures.size()) - 1;
        int x = 0;
        for (int i = 0; i <= nLast; ++i) {
            CMeasure* pMeasure = m_measures[static_cast<size_t>(i)];
            // A measure without a matching column gets a default one, which also serves a row that
            // is drawn without a line.
            const tagLayoutColumn column =
                static_cast<size_t>(i) < columns.size() ? columns[static_cast<size_t>(i)] : tagLayoutColumn();
            const tagMeasureOffsets offsets = MakeOffsets(column, i == 0, *pMeasure);
            const int nWidth = GetMeasureWidth(pMeasure);
            std::vector<int> registered;
            // The left barline belongs to the row's first measure only; after that, each measure
            // adds just its right one.
            if (i == 0)
                pMeasure->DrawSystemBarline(m_pools.items, TRUE, x, m_nLineSpacing, registered, FALSE, bFirstRow,
                                            FALSE, offsets);
            pMeasure->Draw(m_pools.items, x, m_nLineSpacing, registered, i == 0, i == nLast, offsets);
            // The right barline stands before the end pad: for a measure at 500 with a width of
            // 300 and a pad of 20, it is placed at 780.
            pMeasure->DrawSystemBarline(m_pools.items, FALSE, x + nWidth - column.nEndPad, m_nLineSpacing,
                                        registered, FALSE, bFirstRow, FALSE, offsets);
            AdoptItems(registered);
            x += nWidth;
        }
        // Hit tests find small items before the large ones around them.
        std::stable_sort(m_items.begin(), m_items.end(), [this](int a, int b) {
            return m_pools.items.Get(a)->GetArea() < m_pools.items.Get(b)->GetArea();
        });
    }
    if (IsOssia()) {
        // A lyrics-only pass keeps the ranges of the last full one.
        if (!bLyricsOnly)
            RebuildOssiaRanges();
        ReleaseItemsOutsideOssia();
    }
    if (!bLyricsOnly)
        m_bItemsBuilt = TRUE;
}

// The ranges come from the ossia marks among the row's items, so this has to run before items
// outside the ranges are released. A mark without data gets the value 0.
void CLayoutStaffRow::RebuildOssiaRanges()
{
    m_ossiaRanges.clear();
    for (int nIndex : m_items) {
        const CDisplayItem* pItem = m_pools.items.Get(nIndex);
        const COssiaChunk* pMark = pItem != nullptr ? TagCast<COssiaChunk>(pItem->GetChunk()) : nullptr;
        if (pMark == nullptr)
            continue;
        const COssiaChunkData* pOssia = pMark->GetData();
        m_ossiaRanges.push_back({pItem->GetLeft(), pItem->GetRight(), pOssia != nullptr ? pOssia->GetObjectId() : 0});
    }
}

void CLayoutStaffRow::ReleaseItemsOutsideOssia()
{
    auto outside = [this](const CDisplayItem& item) {
        // An item stays if either edge lies in a range or if it covers one. For the range 100 to
        // 200, items at 50 to 100 and at 50 to 250 stay, and one at 201 to 220 goes. With no
        // ranges at all, every item but the ossia views goes.
        return std::none_of(m_ossiaRanges.begin(), m_ossiaRanges.end(), [&item](const tagOssiaRange& range) {
            const BOOL bLeftIn = item.GetLeft() >= range.nFrom && item.GetLeft() <= range.nTo;
            const BOOL bRightIn = item.GetRight() >= range.nFrom && item.GetRight() <= range.nTo;
            const BOOL bCovers = item.GetLeft() <= range.nFrom && item.GetRight() >= range.nTo;
            return bLeftIn || bRightIn || bCovers;
        });
    };
    // The indices are gathered first, as ReleaseItem takes an item out of the lists that are being
    // walked here.
    std::vector<int> doomed;
    for (const std::vector<int>* pList : {&m_items, &m_lineItems, &m_lyricItems}) {
        for (int nIndex : *pList) {
            const CDisplayItem* pItem = m_pools.items.Get(nIndex);
            if (pItem != nullptr && (pItem->GetChunk() == nullptr || pItem->GetChunk()->GetTag() != TAG_OSSIA_VIEW)
                && outside(*pItem))
                doomed.push_back(nIndex);
        }
    }
    for (int nIndex : doomed)
        m_pools.items.Get(nIndex)->ReleaseItem();
}

// Handles are made from the items, so those are built first, and the old handles go before new
// ones are added. Chunks append straight to m_handles.
void CLayoutStaffRow::BuildHandles()
{
    EnsureItemsBuilt();
    ClearHandles();
    const BOOL bOssia = IsOssia();
    for (const std::vector<int>* pList : {&m_items, &m_lineItems}) {
        // Chunks take handles from another pool; the item list stays put.
        for (int nIndex : std::vector<int>(*pList)) {
            const CDisplayItem* pItem = m_pools.items.Get(nIndex);
            if (pItem == nullptr || pItem->GetChunk() == nullptr)
                continue;
            // Barlines shown in an ossia row offer no handles.
            if (bOssia && IsA<CBarlineChunk>(pItem->GetChunk()))
                continue;
            const CLayoutCell cell(pItem->GetLeft(), pItem->GetRight(), pItem);
            pItem->GetChunk()->AddHotSpots(m_pools.handles, m_handles, &cell);
        }
    }
    // One handle drags the lyric position; it goes to the first item's
    // chunk that is a measure chunk, as only those take its drag.
    if (!m_lyricItems.empty()) {
        const auto it = std::find_if(m_items.begin(), m_items.end(), [this](int nIndex) {
            const CDisplayItem* pItem = m_pools.items.Get(nIndex);
            return pItem != nullptr && pItem->GetChunk() != nullptr && pItem->GetChunk()->IsMeasureChunk();
        });
        if (it != m_items.end()) {
            const CDisplayItem* pItem = m_pools.items.Get(*it);
            CVerticalEventChunk::AddLyricPositionHotSpot(pItem->GetChunk(), m_pools.handles, m_handles, *pItem);
        }
    }
    // The chunks do not know the row, so it is set afterwards. ClearHandles and MoveHandle pass
    // over a handle whose row is not this one.
    for (int nIndex : m_handles)
        if (CChunkHandle* pHandle = m_pools.handles.Get(nIndex))
            pHandle->SetRow(this);
    m_bHandlesBuilt = TRUE;
}

// Gives one point for each event with notes. SetVelocityRamp works on these points, so they have
// to be built before a ramp is drawn.
void CLayoutStaffRow::BuildVelocityPoints()
{
    EnsureItemsBuilt();
    ClearVelocityPoints();
    for (int nIndex : m_items) {
        const CDisplayItem* pItem = m_pools.items.Get(nIndex);
        if (pItem == nullptr || !HasNotes(pItem->GetChunk()))
            continue;
        const int nPoint = m_pools.velocityPoints.Take();
        // The pointer is used only until the next Take, which may grow the pool and move its
        // records.
        CLayoutPoint* pPoint = m_pools.velocityPoints.Get(nPoint);
        // The point is a strip of four units left of the event: an item starting at 100 gets 96 to
        // 100. Its middle, 98, is where the velocity bar is drawn.
        pPoint->nLeft = pItem->GetLeft() - 4;
        pPoint->nTop = 0x8800f00;
        pPoint->nRight = pItem->GetLeft();
        pPoint->nBottom = 0x87ff900;
        pPoint->nValue = pItem->GetLeft() - 4;
        pPoint->pChunk = pItem->GetChunk();
        pPoint->pRow = this;
        m_velocityPoints.push_back(nPoint);
    }
    m_bVelocityBuilt = TRUE;
}

// Maps -150 to 150 onto the level band. 0 falls in the middle and 75 at three quarters; a value of
// 400 is cut to 150 and lands on LEVEL_HIGH.
int CLayoutStaffRow::TempoToY(int nValue)
{
    const int v = std::clamp(nValue, -150, 150);
    return LEVEL_LOW + (v + 150) * (LEVEL_HIGH - LEVEL_LOW) / 300;
}

int CLayoutStaffRow::GetColorFlags(const CPaintContext& context, const ILayoutContext* pEditing) const
{
    // Output that is not being edited knows no active row and no tool modes; only the print colour
    // setting decides. Without settings it is drawn black.
    if (pEditing == nullptr || context.IsPrintOutput() || pEditing->IsPrintPreview() || pEditing->IsRenderingImage()) {
        const IPropertiesOwner* pSettings = GetSettings();
        const bool bPrintColors = pSettings != nullptr && pSettings->GetVisibleBoolOr(PROPERTY_PRINT_COLORS, false);
        return bPrintColors ? COLOR_ACTIVE : COLOR_PRINT_BLACK;
    }
    const BOOL bActive = pEditing->IsRowActive(this);
    const CToolPaletteState& tools = GetToolPaletteState();
    int nFlags = bActive ? COLOR_ACTIVE : 0;
    if (tools.HasMode(CToolPaletteState::MODE_NUDGE))
        nFlags |= CPaintContext::COLOR_NUDGE;
    if (tools.HasMode(CToolPaletteState::MODE_SHOW_HIDDEN))
        nFlags |= CPaintContext::COLOR_SHOW_HIDDEN;
    return nFlags;
}

// An ossia row may have no ranges at this time, since they come with its items; Draw hands them
// over again.
void CLayoutStaffRow::RegisterGeometry(CPaintContext& context)
{
    const std::vector<CStaffSpan> spans = StaffSpansOf(m_ossiaRanges);
    // A row without a line is registered as one of one, which makes index 0 both the first and the
    // last.
    const int nRows = m_pLine != nullptr ? m_pLine->GetRowCount() : 1;
    const int nIndex = GetIndexInLine();
    context.AddStaffRow(GetStaffNumber(), this, m_pLine != nullptr ? m_pLine->GetLeftIndent() : 0, m_nSpaceAbove,
                        m_nLineSpacing, m_nSpaceBelow, nRows, (m_nFlags & CStaff::flagBarlineFirst) == 0,
                        (m_nFlags & CStaff::flagBarlineLast) == 0, nIndex == 0, nIndex == nRows - 1, IsOssia(),
                        spans, m_nTopStep, m_nBottomStep);
}

// Stores where the context placed the row, in document units independent of zoom. Hit tests and
// selection use these values, so they are only as fresh as the last call.
void CLayoutStaffRow::SetGeometry(CPaintContext& context)
{
    // The row's own registered place, whichever row was current.
    SelectRow(context);
    const double dZoom = context.GetZoom() > 0 ? context.GetZoom() : 100.0;
    const int nTopPixel = context.GetStaffTopY();
    // A top at pixel 300 under a zoom of 150 gives 200. A zoom of 0 or less counts as 100, which
    // avoids dividing by it.
    m_nTop = static_cast<int>(nTopPixel * 100 / dZoom);
    m_nLeft = context.GetXOrigin();
    // The right edge starts at the left one; Draw adds each measure's width to it.
    m_nRight = m_nLeft;
    // Half the staff's height below its top line.
    const int nHalfHeight = (m_nTopStep - m_nBottomStep) * context.GetStaffLineSpacing() / 4;
    m_nMiddle = static_cast<int>((nHalfHeight + nTopPixel) * 100 / dZoom);
}

// The origin taken over is that of the current staff, so the order matters. The context is shared
// between rows, which is why each drawing pass begins with this call.
void CLayoutStaffRow::SelectRow(CPaintContext& context) const
{
    context.SetCurrentStaff(this);
    context.UseStaffXOrigin();
}

// Draws the staff lines and barlines' ground of the row and refreshes its geometry; the items
// follow in DrawItems.
void CLayoutStaffRow::Draw(CPaintContext& context, ILayoutContext* pEditing)
{
    SelectRow(context);
    if (!m_bItemsBuilt)
        BuildItems(m_pLine != nullptr ? m_pLine->GetColumns() : std::vector<tagLayoutColumn>(), FALSE);
    // The row may have registered its geometry before its items gave it
    // its ossia ranges; a row the context does not have leaves another
    // current.
    if (IsOssia() && context.GetCurrentStaffKey() == this)
        context.SetStaffSpans(StaffSpansOf(m_ossiaRanges));
    SetGeometry(context);
    const int nFlags = GetColorFlags(context, pEditing);
    // Handles are rebuilt at each paint, but only for the current row in nudge mode; DrawHandles
    // later uses the ones left here.
    if (pEditing != nullptr && (nFlags & CPaintContext::COLOR_NUDGE) != 0 && pEditing->GetCurrentRow() == this) {
        BuildHandles();
        // The context draws the link of a handle that has a partner.
        for (int nIndex : m_handles)
            if (CChunkHandle* pHandle = m_pools.handles.Get(nIndex))
                context.DrawShapeHandleLink(*pHandle);
    }
    context.PushColor(nFlags, -1, 0);
    const int nOrigin = context.GetXOrigin();
    const int nRowIndex = GetIndexInLine();
    int x = 0;
    for (CMeasure* pMeasure : m_measures) {
        // Each measure draws from its own x of 0, so the origin moves along with it and is put
        // back after the loop.
        context.SetXOrigin(nOrigin + x);
        pMeasure->DrawStaff(context, nFlags, this, nRowIndex);
        const int nWidth = GetMeasureWidth(pMeasure);
        x += nWidth;
        // With the left at 50 and widths of 300 and 200, the right edge ends at 550.
        m_nRight += nWidth;
    }
    context.SetXOrigin(nOrigin);
    context.PopColors(1);
}

// Needs the items of all rows in the line, so it comes after Draw has run for each of them.
void CLayoutStaffRow::DrawItems(CPaintContext& context, ILayoutContext* pEditing, const RECT* pClip)
{
    SelectRow(context);
    const int nFlags = GetColorFlags(context, pEditing);
    // Every row of the line has its items by now, so the stems of heads
    // visiting from a neighbouring staff know their x. The lines extend
    // the staff and take its colour.
    context.PushColor(nFlags, -1, 0);
    for (CMeasure* pMeasure : m_measures)
        pMeasure->DrawEventExtras(context);
    context.PopColors(1);
    // The walk goes over a copy and looks each index up, so an item released on the way is passed
    // over.
    for (int nIndex : std::vector<int>(m_items))
        if (CDisplayItem* pItem = m_pools.items.Get(nIndex))
            pItem->DrawItem(context, nFlags, pClip, DRAW_MODE_PLAIN);
}

void CLayoutStaffRow::DrawLineItems(CPaintContext& context, const RECT* pClip)
{
    SelectRow(context);
    // Line items span every row of the line, so no row's active state
    // colours them; only print output may turn them black.
    const int nFlags = context.IsPrintOutput() ? GetColorFlags(context, nullptr) : COLOR_ACTIVE;
    for (int nIndex : std::vector<int>(m_lineItems))
        if (CDisplayItem* pItem = m_pools.items.Get(nIndex))
            pItem->DrawItem(context, nFlags, pClip, DRAW_MODE_PLAIN);
}

void CLayoutStaffRow::DrawLyrics(CPaintContext& context)
{
    SelectRow(context);
    // Each event draws its syllables with its neighbouring lyric items,
    // which its hyphens and extender lines reach towards.
    const auto item = [this](size_t k) {
        return k < m_lyricItems.size() ? m_pools.items.Get(m_lyricItems[k]) : nullptr;
    };
    for (size_t k = 0; k < m_lyricItems.size(); ++k) {
        const CDisplayItem* pItem = item(k);
        auto* pEvent = pItem != nullptr ? TagCast<CVerticalEventChunk>(pItem->GetChunk()) : nullptr;
        if (pEvent != nullptr)
            pEvent->DrawLyrics(context, *pItem, k > 0 ? item(k - 1) : nullptr, item(k + 1));
    }
}

// Builds nothing itself: it shows the handles that BuildHandles last made, and none if there are
// none.
void CLayoutStaffRow::DrawHandles(CPaintContext& context)
{
    SelectRow(context);
    for (int nIndex : std::vector<int>(m_handles))
        if (CChunkHandle* pHandle = m_pools.handles.Get(nIndex))
            context.DrawShapeHandle(*pHandle);
}

// First takes the average velocity of each event with notes, then lets the dynamic lines replace
// those at the default, and draws a bar for each event.
void CLayoutStaffRow::DrawVelocityOverlay(CPaintContext& context)
{
    if (IsOssia())
        return;
    SelectRow(context);
    struct EventVelocity {
        int x;
        int nVelocity;
        BOOL bDefault;
    };
    std::vector<EventVelocity> events;
    for (int nIndex : m_items) {
        const CDisplayItem* pItem = m_pools.items.Get(nIndex);
        if (pItem == nullptr || !HasNotes(pItem->GetChunk()))
            continue;
        const int nVelocity = TagCast<CVerticalEventChunk>(pItem->GetChunk())->GetAverageVelocity();
        // An event whose average equals the default counts as not set by hand. Only such events
        // follow a dynamic line.
        events.push_back({pItem->GetLeft(), nVelocity, nVelocity == CNoteChunk::DEFAULT_VELOCITY});
    }
    // A line's views share its span: each knows the widths of the views
    // before and after it, so the ramp runs on across measures and rows.
    for (int nIndex : m_items) {
        const CDisplayItem* pItem = m_pools.items.Get(nIndex);
        const CDynamicCommonChunk* pView = pItem != nullptr ? TagCast<CDynamicCommonChunk>(pItem->GetChunk()) : nullptr;
        const CDynamicCommonChunkData* pLine = pView != nullptr ? pView->GetData() : nullptr;
        if (pLine == nullptr)
            continue;
        const int nStart = pItem->GetLeft();
        const int nWidth = pView->GetEndX() - pView->GetBeginX();
        // The span covers the whole dynamic line, including views in other measures and rows. It
        // is summed as long long and has to be positive, since the ramp divides by it.
        const long long nSpan = static_cast<long long>(pView->GetWidthBefore()) + nWidth + pView->GetWidthAfter();
        if (nSpan <= 0)
            continue;
        const int nBegin = pLine->GetBeginVelocity();
        const int nEnd = pLine->GetEndVelocity();
        for (EventVelocity& event : events) {
            // Both ends of the view count. The default mark stays set, so where two lines overlap
            // the one later in the item list decides.
            if (!event.bDefault || event.x < nStart || event.x > nStart + nWidth)
                continue;
            const long long nAlong = pView->GetWidthBefore() + static_cast<long long>(event.x - nStart);
            // With 100 before, a width of 200 and 100 after, the span is 400. An event 50 into the
            // view lies 150 along the line, so a ramp from 40 to 80 gives 40 + 40 * 150 / 400 =
            // 55.
            event.nVelocity = static_cast<int>(nBegin + (nEnd - nBegin) * nAlong / nSpan);
        }
    }
    for (const EventVelocity& event : events)
        context.DrawVelocityBar(event.x - 2, event.nVelocity * VELOCITY_SCALE + LEVEL_LOW);
}

// Collects the tempo changes of every row in the line, not just this staff's, so each row can show
// the same curve. The points belong to this row even when their chunk stands in another.
void CLayoutStaffRow::BuildTempoPoints()
{
    ClearTempoPoints();
    const auto addPointsOf = [this](const CLayoutStaffRow& row) {
        // x starts again for each source row; rows share their column widths, so equal places get
        // equal x.
        int nMeasureX = 0;
        for (const CMeasure* pMeasure : row.m_measures) {
            for (const auto& pChunk : pMeasure->GetChunks()) {
                const LONG tag = pChunk->GetTag();
                if (tag != CTempoMarkChunk::TAG && tag != CTempoSymbolChunk::TAG && tag != CTempoRubatoChunk::TAG)
                    continue;
                const auto* pRubato = TagCast<CTempoRubatoChunk>(pChunk.get());
                const int x = nMeasureX + pChunk->GetX();
                // A tempo mark or tempo word stands at the middle level, as it sets a new tempo;
                // only a rubato moves the curve away from it.
                const int y = TempoToY(pRubato != nullptr ? pRubato->GetPermill() : 0);
                const int nPoint = m_pools.tempoPoints.Take();
                // Looked up after Take, as the records may have moved when the pool grew.
                CLayoutPoint* pPoint = m_pools.tempoPoints.Get(nPoint);
                pPoint->nLeft = x;
                pPoint->nTop = y;
                pPoint->nRight = x + 5;
                pPoint->nBottom = y;
                pPoint->nValue = x;
                pPoint->pChunk = pChunk.get();
                pPoint->pRow = this;
                // In x order; of equal x the later point comes first.
                const auto it = std::find_if(m_tempoPoints.begin(), m_tempoPoints.end(),
                                             [this, x](int n) { return m_pools.tempoPoints.Get(n)->nLeft >= x; });
                m_tempoPoints.insert(it, nPoint);
            }
            nMeasureX += GetMeasureWidth(pMeasure);
        }
    };
    if (m_pLine == nullptr) {
        addPointsOf(*this);
    } else {
        for (const auto& pRow : m_pLine->GetRows())
            addPointsOf(*pRow);
    }
    m_bTempoBuilt = TRUE;
}

// The next row's curve starts at this level. The points are sorted by x, so the last one holds it;
// a row without points answers the middle level.
int CLayoutStaffRow::GetLastTempoLevel()
{
    if (!m_bTempoBuilt)
        BuildTempoPoints();
    const CLayoutPoint* pLast = m_tempoPoints.empty() ? nullptr : m_pools.tempoPoints.Get(m_tempoPoints.back());
    return pLast != nullptr ? pLast->nTop : TempoToY(0);
}

namespace {

constexpr COLORREF TEMPO_CURVE_COLOR = 0x0080FF;
constexpr COLORREF TEMPO_MARK_COLOR = 0x008092;
constexpr int TEMPO_MARK_RULE_VALUE = 100;

// The beats per minute a tempo mark or tempo word sets; FALSE for a
// rubato mark, which only bends the tempo.
BOOL SetsTempo(const CChunk* pChunk, int& nBeatsPerMinute)
{
    // nBeatsPerMinute is written only when the answer is TRUE.
    if (const auto* pMark = TagCast<CTempoMarkChunk>(pChunk)) {
        nBeatsPerMinute = pMark->GetBeatsPerMinute();
        return TRUE;
    }
    if (const auto* pWord = TagCast<CTempoSymbolChunk>(pChunk)) {
        nBeatsPerMinute = pWord->GetTempo();
        return TRUE;
    }
    return FALSE;
}

} // namespace

// Draws a stepped curve: level up to each point, then straight up or down to the point's own
// level. pPrevious supplies the starting level, and without it the curve starts in the middle.
void CLayoutStaffRow::DrawTempoOverlay(CPaintContext& context, const std::vector<tagLayoutColumn>& columns,
                                       CLayoutStaffRow* pPrevious)
{
    if (IsOssia())
        return;
    if (!m_bTempoBuilt)
        BuildTempoPoints();
    int nLevel = pPrevious != nullptr ? pPrevious->GetLastTempoLevel() : TempoToY(0);
    SelectRow(context);
    int nEndX = 0;
    // Sums the measure widths less their end pads to find where the curve stops. Widths of 300 and
    // 200 with pads of 20 and 10 give 470; a measure without a column has no pad.
    for (size_t i = 0; i < m_measures.size(); ++i)
        nEndX += GetMeasureWidth(m_measures[i]) - (i < columns.size() ? columns[i].nEndPad : 0);
    int x = 0;
    for (int nIndex : m_tempoPoints) {
        const CLayoutPoint* pPoint = m_pools.tempoPoints.Get(nIndex);
        if (pPoint == nullptr)
            continue;
        // The stretch before the point is drawn at the old level, so x and nLevel change only
        // after the point has been handled.
        context.DrawTempoCurveStep(x, pPoint->nLeft, nLevel);
        context.DrawOverlayRule(pPoint->nLeft, nLevel, pPoint->nTop, TEMPO_CURVE_COLOR);
        int nBeatsPerMinute = 0;
        if (SetsTempo(pPoint->pChunk, nBeatsPerMinute)) {
            context.DrawOverlayRule(pPoint->nLeft, LEVEL_LOW, TempoToY(TEMPO_MARK_RULE_VALUE), TEMPO_MARK_COLOR);
            CString strLabel;
            strLabel.Format("BPM=%i", nBeatsPerMinute);
            context.DrawOverlayLabel(pPoint->nLeft, LEVEL_HIGH, strLabel);
        }
        x = pPoint->nLeft;
        nLevel = pPoint->nTop;
    }
    // Carries the last level on to the end; without any points this is the whole curve.
    context.DrawTempoCurveStep(x, nEndX, nLevel);
}

// Numbers the staves through the whole score. If the parts before have 2 and 3 staves, the staff
// with index 1 has the number 6. Without a score the index within the part has to do.
int CLayoutStaffRow::GetStaffNumber() const
{
    if (m_pStaff == nullptr)
        return -1;
    int nNumber = m_pStaff->GetIndex();
    const CPart* pPart = m_pStaff->GetPart();
    const CScore* pScore = pPart != nullptr ? pPart->GetScore() : nullptr;
    if (pScore == nullptr)
        return nNumber;
    const int nPart = pScore->IndexOfPart(pPart);
    for (int i = 0; i < nPart; ++i) {
        const CPart* pEarlier = pScore->GetPart(i);
        // An earlier part without a system manager adds no staves.
        if (pEarlier != nullptr && pEarlier->GetSystemManager() != nullptr)
            nNumber += pEarlier->GetSystemManager()->GetStaffCount();
    }
    return nNumber;
}

// A column for which the row has no measure asks for no clef room.
int CLayoutStaffRow::GetClefWidth(int nColumn) const
{
    if (nColumn < 0 || static_cast<size_t>(nColumn) >= m_measures.size())
        return 0;
    return m_measures[static_cast<size_t>(nColumn)]->GetStartClefWidth(m_nLineSpacing);
}

int CLayoutStaffRow::GetKeyWidth(int nColumn) const
{
    if (nColumn < 0 || static_cast<size_t>(nColumn) >= m_measures.size())
        return 0;
    const CMeasure* pMeasure = m_measures[static_cast<size_t>(nColumn)];
    const CKeySignatureChunk* pKey = pMeasure->GetKeySignature();
    if (pKey == nullptr)
        return 0;
    // The line's first column restates the key in full; later columns show
    // a key only where it starts, with the naturals cancelling the last.
    if (nColumn == 0)
        return pKey->GetWidth(m_nLineSpacing, FALSE);
    // A key belongs to all the measures it holds for. Past the first column it asks for width only
    // in the first of them, and 0 elsewhere.
    const BOOL bStartsHere = !pKey->GetMeasures().empty() && pKey->GetMeasures().front() == pMeasure;
    return bStartsHere ? pKey->GetWidth(m_nLineSpacing, TRUE) : 0;
}

// x is in document units and the row's left is taken off first. pOffset is written only when a
// measure is returned, and may be null.
CMeasure* CLayoutStaffRow::MeasureAtX(int x, BOOL bClamp, int* pOffset) const
{
    if (m_measures.empty())
        return nullptr;
    const int nX = x - m_nLeft;
    int nMeasureX = 0;
    for (CMeasure* pMeasure : m_measures) {
        const int nWidth = GetMeasureWidth(pMeasure);
        // The right edge belongs to the next measure. With widths of 300 and 200, x = 300 gives
        // the second measure at offset 0; a measure of width 0 is never hit.
        if (nX >= nMeasureX && nX < nMeasureX + nWidth) {
            if (pOffset != nullptr)
                *pOffset = nX - nMeasureX;
            return pMeasure;
        }
        nMeasureX += nWidth;
    }
    if (!bClamp)
        return nullptr;
    // The offset is not clamped along with the measure. For the same widths, -20 gives the first
    // measure with -20, and 520 gives the last with 220.
    CMeasure* pMeasure = nX < 0 ? m_measures.front() : m_measures.back();
    if (pOffset != nullptr)
        *pOffset = nX - GetMeasureX(pMeasure);
    return pMeasure;
}

// Answers -1 for a measure that is not in the row, which cannot be mistaken for the 0 of the first
// one.
int CLayoutStaffRow::GetMeasureX(const CMeasure* pMeasure) const
{
    int nMeasureX = 0;
    for (const CMeasure* pOwn : m_measures) {
        if (pOwn == pMeasure)
            return nMeasureX;
        nMeasureX += GetMeasureWidth(pOwn);
    }
    return -1;
}

int CLayoutStaffRow::OffsetInMeasure(const CMeasure* pMeasure, int x) const
{
    // A measure outside the row counts from the row's start.
    return x - m_nLeft - std::max(0, GetMeasureX(pMeasure));
}

// Ordinary items come before line items, and the small ones among them first, so a sign is found
// ahead of what surrounds it. Lyric items are not searched.
CDisplayItem* CLayoutStaffRow::HitTestItem(int x, int nStep, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) const
{
    EnsureItemsBuilt();
    const int nX = x - m_nLeft;
    // An item's y runs in 256 units to a step.
    const int nY = nStep * 256;
    for (const std::vector<int>* pList : {&m_items, &m_lineItems}) {
        for (int nIndex : *pList) {
            CDisplayItem* pItem = m_pools.items.Get(nIndex);
            if (pItem != nullptr && pItem->ContainsPoint(nX, nY)
                && pItem->ItemMatches(dwToolFlags, nToolId, dwModifiers))
                return pItem;
        }
    }
    return nullptr;
}

// Matches within 3 units either way on both axes, and the first handle in the list wins. Handles
// are taken as last built, and the point is compared with their offsets as it stands.
CChunkHandle* CLayoutStaffRow::FindHandleAt(POINT point) const
{
    for (int nIndex : m_handles) {
        CChunkHandle* pHandle = m_pools.handles.Get(nIndex);
        if (pHandle != nullptr && std::abs(point.x - pHandle->GetXOffset()) <= 3
            && std::abs(point.y - pHandle->GetYValue()) <= 3)
            return pHandle;
    }
    return nullptr;
}

CChunkHandle* CLayoutStaffRow::FindHandle(const CChunk* pChunk, UINT nKind, UINT nId) const
{
    for (int nIndex : m_handles) {
        CChunkHandle* pHandle = m_pools.handles.Get(nIndex);
        if (pHandle != nullptr && pHandle->GetChunk() == pChunk && pHandle->GetKind() == nKind
            && pHandle->GetId() == nId)
            return pHandle;
    }
    return nullptr;
}

// Ignores the chunk, so where several chunks offer a handle with the same keys, the first in the
// list is the answer.
CChunkHandle* CLayoutStaffRow::FindHandleByKeys(UINT nKind, UINT nId) const
{
    for (int nIndex : m_handles) {
        CChunkHandle* pHandle = m_pools.handles.Get(nIndex);
        if (pHandle != nullptr && pHandle->GetKind() == nKind && pHandle->GetId() == nId)
            return pHandle;
    }
    return nullptr;
}

// Answers an index and not a pointer, so the result still holds after the pool has grown; -1 means
// none.
int CLayoutStaffRow::FindLyricItem(const CChunk* pChunk) const
{
    EnsureItemsBuilt();
    for (int nIndex : m_lyricItems) {
        const CDisplayItem* pItem = m_pools.items.Get(nIndex);
        if (pItem != nullptr && pItem->GetChunk() == pChunk)
            return nIndex;
    }
    return -1;
}

// Goes on across barlines within the row. Null starts at the first chunk and tag 0 accepts any
// kind. A chunk that is not in the row is never passed, so the answer is null.
CMeasureChunk* CLayoutStaffRow::NextChunk(const CMeasureChunk* pChunk, LONG tag) const
{
    BOOL bPassed = pChunk == nullptr;
    for (const CMeasure* pMeasure : m_measures) {
        for (const auto& pOwn : pMeasure->GetChunks()) {
            // The given chunk itself is skipped, so feeding each answer back in walks the row
            // without standing still.
            if (!bPassed) {
                bPassed = pOwn.get() == pChunk;
                continue;
            }
            if (tag == 0 || pOwn->GetTag() == tag)
                return pOwn.get();
        }
    }
    return nullptr;
}

CVerticalEventChunk* CLayoutStaffRow::FirstVerticalEvent() const
{
    return TagCast<CVerticalEventChunk>(NextChunk(nullptr, CVerticalEventChunk::TAG));
}

// x counts from the row's start and both ends of a range belong to it. Where ranges overlap, the
// first one decides. 0 stands for no ossia, but also for one whose mark has no data.
int CLayoutStaffRow::OssiaValueAt(int x) const
{
    EnsureItemsBuilt();
    for (const tagOssiaRange& range : m_ossiaRanges)
        if (x >= range.nFrom && x <= range.nTo)
            return range.nValue;
    return 0;
}

// A row without measures counts as empty for every line.
BOOL CLayoutStaffRow::IsLyricLineEmpty(int nLine) const
{
    return std::all_of(m_measures.begin(), m_measures.end(),
                       [nLine](const CMeasure* pMeasure) { return pMeasure->IsLyricLineEmpty(nLine); });
}

int CLayoutStaffRow::GetMaxLyricLines() const
{
    int nLines = 0;
    for (const CMeasure* pMeasure : m_measures)
        nLines = std::max(nLines, pMeasure->GetLyricLineCount());
    return nLines;
}

BOOL CLayoutStaffRow::HasLyricLines() const
{
    return GetMaxLyricLines() > 0;
}

// The first measure speaks for the whole row, as it does for the spacing in AddMeasure.
int CLayoutStaffRow::GetLyricsLevel() const
{
    return m_measures.empty() ? 0 : m_measures.front()->GetParam(CMeasure::paramLayoutWord);
}

// Writes the stored length of each measure and keeps its other two. The row's own m_nSpaceAbove
// does not change here; a row takes the new value when AddMeasure reads its first measure.
void CLayoutStaffRow::SetSpaceAbove(COperationManager* pRecorder, int nValue)
{
    for (CMeasure* pMeasure : m_measures)
        pMeasure->SetLayoutLengths(pRecorder, nValue, pMeasure->GetParam(CMeasure::paramLayoutLength1),
                                   pMeasure->GetParam(CMeasure::paramLayoutLength2));
}

void CLayoutStaffRow::SetSpaceBelow(COperationManager* pRecorder, int nValue)
{
    for (CMeasure* pMeasure : m_measures)
        pMeasure->SetLayoutLengths(pRecorder, pMeasure->GetParam(CMeasure::paramLayoutLength0), nValue,
                                   pMeasure->GetParam(CMeasure::paramLayoutLength2));
}

// AddMeasure raises a stored spacing below 1 when it reads it.
void CLayoutStaffRow::SetLineSpacing(COperationManager* pRecorder, int nValue)
{
    for (CMeasure* pMeasure : m_measures)
        pMeasure->SetLayoutLengths(pRecorder, pMeasure->GetParam(CMeasure::paramLayoutLength0),
                                   pMeasure->GetParam(CMeasure::paramLayoutLength1), nValue);
}

void CLayoutStaffRow::MoveHandle(COperationManager* pRecorder, int dx, int dy, UINT nKind, UINT nId)
{
    // A move may rebuild the row's handles: walk a copy and look each up.
    for (int nIndex : std::vector<int>(m_handles)) {
        CChunkHandle* pHandle = m_pools.handles.Get(nIndex);
        // The row is tested too, since after a rebuild an index from the copy may have been taken
        // again for another row's handle.
        if (pHandle != nullptr && pHandle->GetRow() == this && pHandle->GetKind() == nKind && pHandle->GetId() == nId)
            pHandle->MoveBy(dx, dy, pRecorder);
    }
}

// Answers TRUE only if some velocity really changed. It builds no points, so with none present it
// does nothing.
BOOL CLayoutStaffRow::SetVelocityRamp(COperationManager* pRecorder, int x1, int y1, int x2, int y2)
{
    // A vertical stroke has no slope, and the interpolation would divide by zero.
    if (x1 == x2)
        return FALSE;
    // The stroke may be drawn in either direction. The ends are sorted by x and each level goes
    // with its own end.
    const int xa = std::min(x1, x2);
    const int xb = std::max(x1, x2);
    // The level conversion's flag bits are not part of the level.
    constexpr int LEVEL_FLAGS = 0x2F000000;
    const int ya = (x1 < x2 ? y1 : y2) & ~LEVEL_FLAGS;
    const int yb = (x1 < x2 ? y2 : y1) & ~LEVEL_FLAGS;
    BOOL bChanged = FALSE;
    // The walk goes over a copy, in case a velocity change clears the row's points.
    for (int nIndex : std::vector<int>(m_velocityPoints)) {
        const CLayoutPoint* pPoint = m_pools.velocityPoints.Get(nIndex);
        auto* pEvent = pPoint != nullptr ? TagCast<CVerticalEventChunk>(pPoint->pChunk) : nullptr;
        if (pEvent == nullptr)
            continue;
        // The middle of the four-unit strip, where DrawVelocityOverlay puts the bar.
        const int x = pPoint->nLeft + 2;
        if (x < xa || x > xb)
            continue;
        // Halfway along a stroke that rises from LEVEL_LOW by 100 * VELOCITY_SCALE, the level lies
        // 50 * VELOCITY_SCALE above the bottom, which gives velocity 50.
        const int nLevel = static_cast<int>(ya + static_cast<double>(yb - ya) * (x - xa) / (xb - xa));
        // The band's top would give 128, one above the highest MIDI velocity.
        const int nVelocity =
            std::min(MAX_VELOCITY, (std::clamp(nLevel, LEVEL_LOW, LEVEL_HIGH) - LEVEL_LOW) / VELOCITY_SCALE);
        // An event that already has this average is left alone, so it is neither edited nor
        // reported as changed.
        if (nVelocity != pEvent->GetAverageVelocity()) {
            pEvent->SetVelocity(pRecorder, nVelocity);
            bChanged = TRUE;
        }
    }
    return bChanged;
}

namespace {

// Every vertical event of the measures takes the lyric edit; each measure
// then counts its lyric lines again.
template <class Edit>
void EditLyricLines(const std::vector<CMeasure*>& measures, Edit edit)
{
    for (CMeasure* pMeasure : measures) {
        std::vector<CVerticalEventChunk*> events;
        pMeasure->CollectVerticalEvents(events);
        for (CVerticalEventChunk* pEvent : events)
            edit(*pEvent);
        pMeasure->UpdateLyricLineCount();
    }
}

} // namespace

void CLayoutStaffRow::InsertLyricLine(COperationManager* pRecorder, int nLine)
{
    EditLyricLines(m_measures, [&](CVerticalEventChunk& event) { event.InsertLyricLine(pRecorder, nLine); });
}

void CLayoutStaffRow::DeleteLyricLine(COperationManager* pRecorder, int nLine)
{
    EditLyricLines(m_measures, [&](CVerticalEventChunk& event) { event.DeleteLyricLine(pRecorder, nLine); });
}

// Without bToEnd the deletion stops at the row's last measure; the null passed otherwise sets no
// last measure.
void CLayoutStaffRow::DeleteVoice(COperationManager* pRecorder, int nVoice, BOOL bToEnd)
{
    if (m_pStaff == nullptr || m_measures.empty())
        return;
    m_pStaff->DeleteVoiceInRange(pRecorder, m_measures.front(), bToEnd ? nullptr : m_measures.back(), nVoice);
}

// Empties the measures of this row, not the whole staff. Text items and start items are moved away
// first, the ossias that belong to the row are cleared with it, and the voices are put in order
// again at the end.
void CLayoutStaffRow::DeleteStaff(COperationManager* pRecorder)
{
    // Everything is gathered from the layout before the model changes.
    const std::vector<CMeasure*> measures = m_measures;
    std::vector<CMeasure*> targets;
    std::vector<CMeasure*> ossiaMeasures;
    if (m_pLine != nullptr) {
        const auto& rows = m_pLine->GetRows();
        const int nOwn = GetIndexInLine();
        const int nRows = static_cast<int>(rows.size());
        const auto rowAt = [&rows](int r) { return rows[static_cast<size_t>(r)].get(); };
        // The text items go to the nearest row below that is no ossia, or failing that to the
        // nearest one above. A row without measures does not end the search.
        for (int r = nOwn + 1; r < nRows && targets.empty(); ++r)
            if (!rowAt(r)->IsOssia())
                targets = rowAt(r)->GetMeasures();
        for (int r = nOwn - 1; r >= 0 && targets.empty(); --r)
            if (!rowAt(r)->IsOssia())
                targets = rowAt(r)->GetMeasures();
        const auto isKind = [&rowAt](int r, int nKind) {
            return rowAt(r)->GetStaff() != nullptr && rowAt(r)->GetStaff()->GetKind() == nKind;
        };
        // Ossias above the staff stand directly over its row and ossias below directly under it,
        // and the first row of another kind ends each run. In the order ossia above, staff, ossia
        // below, staff, deleting the second row clears the first and third as well.
        for (int r = nOwn - 1; r >= 0 && isKind(r, CStaff::kindOssiaAbove); --r)
            ossiaMeasures.insert(ossiaMeasures.end(), rowAt(r)->GetMeasures().begin(), rowAt(r)->GetMeasures().end());
        for (int r = nOwn + 1; r < nRows && isKind(r, CStaff::kindOssiaBelow); ++r)
            ossiaMeasures.insert(ossiaMeasures.end(), rowAt(r)->GetMeasures().begin(), rowAt(r)->GetMeasures().end());
    }
    const CSystemManager* pManager = m_pStaff != nullptr ? m_pStaff->GetOwner() : nullptr;

    // From here on only locals and the parameter are used, because a change that paginates the
    // part again can take this row away.
    const BOOL bRecording = IsRecording(pRecorder);
    // The bracket makes all the changes below a single undo step.
    if (bRecording)
        pRecorder->BeginOperation(IDS_DELETE_STAFF);
    // Measures are paired column by column, as far as both rows reach. This has to come before the
    // contents are cleared.
    for (size_t i = 0; i < measures.size() && i < targets.size(); ++i)
        measures[i]->MoveTextItemsTo(pRecorder, targets[i]);
    for (CMeasure* pMeasure : ossiaMeasures)
        pMeasure->ClearContents(pRecorder, TRUE);
    // In order, so that start items pass on through the row's measures to
    // the first one after it.
    for (CMeasure* pMeasure : measures)
        if (CMeasure* pNext = pMeasure->GetNextInStaff())
            pMeasure->MoveOwnedStartItemsTo(pRecorder, pNext);
    // Clearing comes last, once everything worth keeping has moved on.
    for (CMeasure* pMeasure : measures)
        pMeasure->ClearContents(pRecorder, TRUE);
    // Each staff's first measure reorders the voices along its staff.
    for (int s = 0; pManager != nullptr && s < pManager->GetStaffCount(); ++s)
        if (CMeasure* pFirst = pManager->GetStaff(s)->GetMeasure(0))
            pFirst->ReorderVoices(pRecorder, FALSE, FALSE);
    if (bRecording)
        pRecorder->EndOperation();
}

// Measures are paired by position, and whatever one side has beyond the other is left alone. Null
// entries and a measure paired with itself are skipped.
void CLayoutStaffRow::CopyMeasuresFrom(COperationManager* pRecorder, const std::vector<CMeasure*>& measures)
{
    for (size_t i = 0; i < m_measures.size() && i < measures.size(); ++i)
        if (measures[i] != nullptr && measures[i] != m_measures[i])
            measures[i]->CopyParamsTo(m_measures[i], pRecorder, FALSE, FALSE);
}

void CLayoutStaffRow::ApplyToSelectedDurations(COperationManager* pRecorder, int nParam, int nValue)
{
    for (CMeasure* pMeasure : m_measures)
        pMeasure->SetSelectedVoiceParams(pRecorder, nParam, nValue);
}

void CLayoutStaffRow::MoveSelectionBy(COperationManager* pRecorder, int nSteps, int nStaffShift)
{
    for (CMeasure* pMeasure : m_measures) {
        std::vector<CVerticalEventChunk*> events;
        pMeasure->CollectVerticalEvents(events);
        for (CVerticalEventChunk* pEvent : events)
            pEvent->MoveSelectedBy(pRecorder, nSteps, nStaffShift);
    }
}

// Brings a rectangle in document units into the row's item units. Document y grows downwards while
// staff positions grow upwards, so the two ends change places and are sorted again.
RECT CLayoutStaffRow::ToItemUnits(const RECT& rect) const
{
    // A step is half a line spacing, 256 units of an item's y; the top
    // line lies at the row's top and its top step.
    const auto toPosition = [this](int y) {
        const long long nTop = MakeStaffPosition(m_nTopStep, 0);
        // With a line spacing of 200, a y 100 below the row's top lies 100 * 2 * 256 / 200 = 256
        // lower, which is one step. The product is formed as long long, so a far-off rectangle
        // does not overflow it.
        return static_cast<int>(nTop - (static_cast<long long>(y) - m_nTop) * 2 * STAFF_POSITION_STEP_UNIT
                                           / m_nLineSpacing);
    };
    const int a = toPosition(rect.top);
    const int b = toPosition(rect.bottom);
    return RECT{rect.left - m_nLeft, std::min(a, b), rect.right - m_nLeft, std::max(a, b)};
}

// A measure is taken when the band meets the box between its bottom and top lines, so a band drawn
// only through the space between two staves takes none.
void CLayoutStaffRow::SelectMeasuresInRect(ILayoutSelection& selection, const RECT& rect) const
{
    const RECT band = ToItemUnits(rect);
    const int nBottom = MakeStaffPosition(STEP_BOTTOM_LINE, 0);
    const int nTop = MakeStaffPosition(STEP_TOP_LINE, 0);
    int x = 0;
    for (CMeasure* pMeasure : m_measures) {
        const int nWidth = GetMeasureWidth(pMeasure);
        // The lower position goes in as the top of the box, in the same order as ToItemUnits gives
        // the band.
        if (RectMeetsBox(RECT{x, nBottom, x + nWidth, nTop}, band))
            selection.AddMeasure(pMeasure);
        x += nWidth;
    }
}

void CLayoutStaffRow::SelectItemsInRect(ILayoutSelection& selection, const RECT& rect, DWORD dwToolFlags,
                                        int nToolId, DWORD dwModifiers) const
{
    EnsureItemsBuilt();
    const RECT band = ToItemUnits(rect);
    // Only ordinary items are tried: a line item spans all rows of the line, and lyrics are kept
    // in their own list.
    for (int nIndex : m_items) {
        CDisplayItem* pItem = m_pools.items.Get(nIndex);
        if (pItem != nullptr && pItem->ItemMatches(dwToolFlags, nToolId, dwModifiers) && pItem->ItemHitsRect(band))
            selection.AddLayoutItem(pItem);
    }
}

} // namespace tv
