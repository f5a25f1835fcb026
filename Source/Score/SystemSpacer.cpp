/*
 * Lays out one system in two stages: measuring gathers events of equal time into columns with the
 * room they need, and applying moves the chunks of the staves to those columns. Run drives both
 * and may measure twice, because widening the system changes what a spacing unit is worth in
 * positions. The column list is the state both stages share: it keeps new positions beside old
 * ones, so that chunks without a column can be placed in relation to their neighbours.
 * m_nNeededWidth carries over from a failed computation and relaxes the next one.
 */
#include "Score/SystemSpacer.h"

#include "Score/ClefChunk.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/ObjectTags.h"
#include "Score/System.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tv {

namespace {

// The largest left (right) extent of the event's voice chunks, in quarters
// of the spacing unit.
int EventExtent(const CVerticalEventChunk& event, BOOL bRight)
{
    int nExtent = 0;
    for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
        if (const CDurationChunk* pVoice = event.GetVoiceChunk(nSlot))
            nExtent = std::max(nExtent, bRight ? pVoice->GetRightExtent() : pVoice->GetLeftExtent());
    }
    return nExtent;
}

BOOL IsOrdinaryEvent(const CMeasureChunk* pChunk)
{
    const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk);
    return pEvent != nullptr && pEvent->GetGraceKind() == 0;
}

int KeyOf(const CVerticalEventChunk& event)
{
    return static_cast<int>(event.GetTime() - event.GetTimeOffset());
}

// Markers that keep their places: they stand with the notes they belong to.
BOOL IsKeptMarker(LONG tag)
{
    static constexpr std::array<LONG, 14> kept = {
        TAG_ACCELERANDO_BEGIN, TAG_ACCELERANDO_END, TAG_OTTAVA_BEGIN, TAG_OTTAVA_END, TAG_CRESCENDO_BEGIN,
        TAG_CRESCENDO_END,     TAG_HAIRPIN_BEGIN,   TAG_HAIRPIN_END, TAG_SLUR_BEGIN,  TAG_SLUR_END,
        TAG_TRILL_BEGIN,       TAG_TRILL_END,       TAG_TUPLET_BEGIN, TAG_TUPLET_END};
    return std::find(kept.begin(), kept.end(), tag) != kept.end();
}

} // namespace

// A null system leaves the last staff at -1, so the range is empty. The range limits only which
// staves move; columns are collected from the staves outside it too, so that the moved ones still
// line up with them.
CSystemSpacer::CSystemSpacer(CSystem* pSystem, COperationManager* pRecorder, BOOL bMayResize, int nFirstStaff,
                             int nStaffLimit)
    : m_nFirstStaff(nFirstStaff),
      m_nLastStaff(std::min(pSystem != nullptr ? pSystem->GetMeasureCount() - 1 : -1, nStaffLimit)),
      m_bMayResize(bMayResize),
      m_pSystem(pSystem),
      m_pRecorder(pRecorder)
{
}

void CSystemSpacer::Run()
{
    if (m_pSystem == nullptr)
        return;
    CollectColumns();
    if (!ComputePositions()) {
        // A needed width of 0 means that the system has no duration, which widening cannot cure.
        // Otherwise the fixed room is taken as a share of the scale with a quarter added: 40960
        // needed gives 40960 / 32768 * 1.25 = 1.5625 times the present width.
        if (m_nNeededWidth != 0 && m_bMayResize) {
            m_nNeededWidth = std::max(m_nNeededWidth, MEASURE_POSITION_END);
            const double dWidth = m_nNeededWidth / 32768.0 * 1.25 * m_pSystem->GetWidth();
            m_pSystem->SetWidthRecorded(m_pRecorder, static_cast<int>(std::ceil(dWidth)));
        }
        // The unit shrinks with a wider system.
        CollectColumns();
        if (!ComputePositions())
            return;
    }
    ApplyPositions();
}

CMeasure* CSystemSpacer::GetProcessedMeasure(int nSlot) const
{
    CMeasure* pMeasure = m_pSystem->GetMeasure(nSlot);
    return pMeasure != nullptr && !pMeasure->IsOssia() ? pMeasure : nullptr;
}

void CSystemSpacer::CollectColumns()
{
    m_columns.clear();
    for (int s = 0; s < m_pSystem->GetMeasureCount(); ++s) {
        if (const CMeasure* pMeasure = GetProcessedMeasure(s))
            AddMeasure(*pMeasure);
    }
}

void CSystemSpacer::AddMeasure(const CMeasure& measure)
{
    // One spacing unit in positions; extents come in quarters of it. With u = 100 a left extent of
    // 6 gives 150, and a clef change before the event raises that to 450.
    const int u = measure.LengthToPosition();
    const int nSlot = m_pSystem->IndexOfMeasure(&measure);
    const CMeasureChunk* pLastChunk = measure.GetChunks().empty() ? nullptr : measure.GetChunks().back().get();
    for (const auto& pChunk : measure.GetChunks()) {
        if (!IsOrdinaryEvent(pChunk.get()))
            continue;
        const auto& event = static_cast<const CVerticalEventChunk&>(*pChunk);
        int nLeft = u * EventExtent(event, FALSE) / 4;
        // Grace notes and clef changes before the event need room of their own.
        for (const CMeasureChunk* pBefore = measure.FindPreviousChunkByTag(&event, 0); pBefore != nullptr;
             pBefore = measure.FindPreviousChunkByTag(pBefore, 0)) {
            // The walk back ends at the previous ordinary event, so a grace note or clef is
            // charged to no more than one event.
            if (const auto* pGrace = TagCast<CVerticalEventChunk>(pBefore)) {
                if (pGrace->GetGraceKind() == 0)
                    break;
                nLeft += u * EventExtent(*pGrace, FALSE) / 4 + u * EventExtent(*pGrace, TRUE) / 4;
            } else if (IsA<CClefChunk>(pBefore) && pBefore->GetPosition() != 0) {
                nLeft += 3 * u;
            }
        }
        const int nKey = KeyOf(event);
        // At key 0 no time gap precedes the event, so two units keep it off the left edge.
        if (nKey == 0)
            nLeft += 2 * u;
        const int nRight = u * EventExtent(event, TRUE) / 4 + (&event == pLastChunk ? u : 0);
        AddColumn(nKey, nLeft, nRight, nSlot, event.GetPosition());
    }
}

void CSystemSpacer::AddColumn(int nKey, int nLeft, int nRight, int nStaff, int x)
{
    const size_t nSlots = static_cast<size_t>(std::max(m_pSystem->GetMeasureCount(), nStaff + 1));
    const auto it = std::find_if(m_columns.begin(), m_columns.end(),
                                 [nKey](const tagSpacingColumn& column) { return column.nKey == nKey; });
    if (it != m_columns.end()) {
        it->nLeft = std::max(it->nLeft, nLeft);
        it->nRight = std::max(it->nRight, nRight);
        if (it->oldX.size() < nSlots)
            it->oldX.resize(nSlots, NO_POSITION);
        if (nStaff >= 0 && it->oldX[static_cast<size_t>(nStaff)] == NO_POSITION)
            it->oldX[static_cast<size_t>(nStaff)] = x;
        return;
    }
    tagSpacingColumn column;
    column.nKey = nKey;
    column.nLeft = nLeft;
    column.nRight = nRight;
    column.oldX.assign(nSlots, NO_POSITION);
    if (nStaff >= 0)
        column.oldX[static_cast<size_t>(nStaff)] = x;
    m_columns.push_back(std::move(column));
    // Key order matters: ComputePositions adds up the time from one column to the next, and the
    // placing methods stop at the first old position that is not before their chunk.
    m_columns.sort([](const tagSpacingColumn& a, const tagSpacingColumn& b) { return a.nKey < b.nKey; });
}

BOOL CSystemSpacer::ComputePositions()
{
    long long nFixed = 0;
    for (const tagSpacingColumn& column : m_columns)
        nFixed += column.nLeft + column.nRight;
    long long nTime = m_pSystem->GetDuration();
    const CTimeSignatureChunk* pTimeSignature = m_pSystem->GetTimeSignature();
    // The bar length counts only when it is no shorter than the content, so an incomplete measure
    // keeps empty room at its end and an overfull one is still spaced by its real duration.
    if (m_pSystem->IsLockedToTimeSignature() && pTimeSignature != nullptr && pTimeSignature->GetBarLength() >= nTime)
        nTime = pTimeSignature->GetBarLength();
    if (nTime == 0)
        return FALSE;
    const long long nFree = MEASURE_POSITION_END - nFixed;
    // The reserve is asked for only until an attempt has failed; after that the fixed room just
    // has to fit. With an end of 32768, a fixed sum of 28000 leaves 4768, below 0x2000: it fails
    // at first but passes the retry even at an unchanged width.
    if (nFree < 0 || (m_nNeededWidth == 0 && nFree < MIN_FREE_ROOM)) {
        m_nNeededWidth = static_cast<int>(std::min<long long>(nFixed, INT_MAX));
        return FALSE;
    }
    // The free room is shared out by time. With an end of 32768, a duration of 1000 and columns at
    // key 0 (left 400, right 200) and key 500 (left 300, right 100), 31768 is free, or 31.768 per
    // tick. The columns land at 400 and at 600 + 15884 + 300 = 16784.
    const double dScale = static_cast<double>(nFree) / static_cast<double>(nTime);
    double dTotal = 0;
    int nPreviousKey = 0;
    for (tagSpacingColumn& column : m_columns) {
        dTotal += (column.nKey - nPreviousKey) * dScale + column.nLeft;
        // Only the stored position is truncated; the running total keeps its fraction, so rounding
        // does not add up across columns.
        column.x = static_cast<int>(dTotal);
        dTotal += column.nRight;
        nPreviousKey = column.nKey;
    }
    return TRUE;
}

const tagSpacingColumn* CSystemSpacer::FindColumn(int nKey) const
{
    const auto it = std::find_if(m_columns.begin(), m_columns.end(),
                                 [nKey](const tagSpacingColumn& column) { return column.nKey == nKey; });
    return it != m_columns.end() ? &*it : nullptr;
}

BOOL CSystemSpacer::MoveIfAllowed(CMeasureChunk& chunk, int nPosition, int nContext)
{
    const int nOld = chunk.GetPosition();
    if (nPosition == nOld)
        return FALSE;
    // CanMoveTo can report another place through nAllowed. Starting from the old position makes an
    // untouched value count as no move.
    int nAllowed = nOld;
    if (chunk.CanMoveTo(nPosition, &nAllowed, nContext)) {
        chunk.MoveTo(m_pRecorder, nPosition);
        return TRUE;
    }
    if (nAllowed == nOld)
        return FALSE;
    chunk.MoveTo(m_pRecorder, nAllowed);
    return TRUE;
}

BOOL CSystemSpacer::PlaceEvents(CMeasure& measure)
{
    BOOL bMoved = FALSE;
    for (CMeasureChunk* pChunk : measure.GetChunkSnapshot()) {
        if (!IsOrdinaryEvent(pChunk))
            continue;
        // The call stands left of the || so that it still runs after an earlier chunk has moved.
        if (const tagSpacingColumn* pColumn = FindColumn(KeyOf(*static_cast<CVerticalEventChunk*>(pChunk))))
            bMoved = MoveIfAllowed(*pChunk, pColumn->x, 0) || bMoved;
    }
    return bMoved;
}

BOOL CSystemSpacer::PlaceGraceEventsAndClefs(CMeasure& measure, int nSlot)
{
    BOOL bMoved = FALSE;
    const int u = measure.LengthToPosition();
    const std::vector<CMeasureChunk*> chunks = measure.GetChunkSnapshot();
    // Back to front, so that what a grace note precedes has had its turn before the note is set
    // one position ahead of it.
    for (auto it = chunks.rbegin(); it != chunks.rend(); ++it) {
        CMeasureChunk* pChunk = *it;
        if (const auto* pGrace = TagCast<CVerticalEventChunk>(pChunk); pGrace != nullptr && pGrace->GetGraceKind() != 0) {
            // One unit before what it precedes, else after what precedes it.
            if (const CVerticalEventChunk* pNext = measure.FindVerticalEventFrom(pChunk, Direction::Next, FALSE))
                bMoved = MoveIfAllowed(*pChunk, pNext->GetPosition() - 1, 0) || bMoved;
            else if (const CVerticalEventChunk* pPrevious = measure.FindVerticalEventFrom(pChunk, Direction::Previous, FALSE))
                bMoved = MoveIfAllowed(*pChunk, pPrevious->GetPosition() + 1, 0) || bMoved;
        } else if (IsA<CClefChunk>(pChunk) && pChunk->GetPosition() != 0) {
            int nAfter = MEASURE_POSITION_END;
            int nBefore = 0;
            for (const tagSpacingColumn& column : m_columns) {
                const int nOld = static_cast<size_t>(nSlot) < column.oldX.size() ? column.oldX[static_cast<size_t>(nSlot)]
                                                                                 : NO_POSITION;
                if (nOld == NO_POSITION)
                    continue;
                if (nOld >= pChunk->GetPosition()) {
                    nAfter = column.x;
                    break;
                }
                nBefore = column.x;
            }
            // Two units before the following column, but past the preceding one: with u = 100 and
            // columns now at 400 and 1000 the clef goes to 800, with columns at 400 and 500 to
            // 401.
            bMoved = MoveIfAllowed(*pChunk, std::max(nBefore + 1, nAfter - 2 * u), 0) || bMoved;
        }
    }
    return bMoved;
}

void CSystemSpacer::PlaceOtherChunks(CMeasure& measure, int nSlot)
{
    for (CMeasureChunk* pChunk : measure.GetChunkSnapshot()) {
        const LONG tag = pChunk->GetTag();
        if (IsKeptMarker(tag) || IsA<CClefChunk>(pChunk) || tag == TAG_TEXT || IsA<CVerticalEventChunk>(pChunk))
            continue;
        const int nPosition = pChunk->GetPosition();
        // The nearest old columns on both sides bracket the chunk, the measure's ends where there
        // is none, and the chunk keeps its share of the gap. Between old 1000 and 2000, now 1500
        // and 3500, a chunk at 1250 goes to 1500 + 2000 * 250 / 1000 = 2000.
        int nOldBefore = 0;
        int nNewBefore = 0;
        int nOldAfter = MEASURE_POSITION_END;
        int nNewAfter = MEASURE_POSITION_END;
        for (const tagSpacingColumn& column : m_columns) {
            const int nOld = static_cast<size_t>(nSlot) < column.oldX.size() ? column.oldX[static_cast<size_t>(nSlot)]
                                                                             : NO_POSITION;
            if (nOld == NO_POSITION)
                continue;
            if (nOld >= nPosition) {
                nOldAfter = nOld;
                nNewAfter = column.x;
                break;
            }
            nOldBefore = nOld;
            nNewBefore = column.x;
        }
        // Columns that stood together keep the new position (no 0/0).
        const int nNew = nOldAfter == nOldBefore
                             ? nNewAfter
                             : static_cast<int>(static_cast<double>(nNewAfter - nNewBefore) * (nPosition - nOldBefore)
                                                    / (nOldAfter - nOldBefore)
                                                + nNewBefore);
        MoveIfAllowed(*pChunk, nNew, nOldBefore);
    }
}

void CSystemSpacer::ApplyPositions()
{
    // Refused moves that keep proposing each other's places must not loop.
    constexpr int MAX_PASSES = 16;
    for (int s = std::max(m_nFirstStaff, 0); s <= m_nLastStaff; ++s) {
        CMeasure* pMeasure = GetProcessedMeasure(s);
        if (pMeasure == nullptr)
            continue;
        // A chunk can be held up by a neighbour that has yet to move, so passes repeat until one
        // moves nothing.
        for (int nPass = 0; nPass < MAX_PASSES; ++nPass) {
            const BOOL bEvents = PlaceEvents(*pMeasure);
            const BOOL bOthers = PlaceGraceEventsAndClefs(*pMeasure, s);
            if (!bEvents && !bOthers)
                break;
        }
        // Run once, after the loop: it reads a chunk's present position against the old columns,
        // so a second run would shift the chunk again.
        PlaceOtherChunks(*pMeasure, s);
        // Centring comes last, since PlaceEvents would otherwise pull the rest's event back to its
        // column.
        if (const CDurationChunk* pRest = pMeasure->GetWholeMeasureRest()) {
            if (CVerticalEventChunk* pEvent = pRest->GetVerticalEvent())
                MoveIfAllowed(*pEvent, MEASURE_POSITION_END / 2, 0);
        }
    }
}

} // namespace tv
