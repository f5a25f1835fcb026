/*
 * Keeps an ossia's views and its two end markers in step. Rebuilding makes the views that lie
 * between the markers and then lays them out from the markers' positions; a marker move is first
 * corrected by snapping and ordering. Creating, pasting and deleting go to the shared spanner
 * code, which handles ossia and markers together. The views paint nothing and only add a hit band
 * to the display row.
 */
#include "Score/OssiaChunk.h"

#include "Score/Layout/DisplayItemPool.h"
#include "Score/Measure.h"

namespace tv {

namespace {

constexpr int OSSIA_HIT_MARGIN = 256;

} // namespace

COssiaChunkData::COssiaChunkData(int nId) : CViewedSpannerData(TAG, nId) {}

COssiaChunkData::~COssiaChunkData()
{
    // The views were made with a pointer to this ossia, so they are dropped while it still exists.
    m_views.RemoveAll();
}

void COssiaChunkData::RebuildViews()
{
    if (m_views.RebuildBetweenMarkers(*this, [this](int nId) { return std::make_unique<COssiaChunk>(nId, this); }))
        LayoutViews();
}

void COssiaChunkData::LayoutViews()
{
    const CLongChunkEnd* pBegin = GetBeginMarker();
    const CLongChunkEnd* pEnd = GetEndMarker();
    if (m_views.Get().empty() || pBegin == nullptr || pEnd == nullptr)
        return;
    const CMeasure* pLast = m_views.GetLast()->GetMeasure();
    // Position 0 means the measure's left edge, so the row starts at x 0 and not at the marker's
    // own x. The end works the same way: at EDGE_END the row runs to the right edge of the last
    // view's measure.
    const int nBeginX = pBegin->GetPosition() != 0 ? pBegin->GetX() : 0;
    int nEndX = pEnd->GetX();
    if (pEnd->GetPosition() == EDGE_END)
        nEndX = pLast != nullptr ? pLast->GetLayoutRight() : 0;
    LayOutViewRow(m_views.Get(), nBeginX, nEndX);
}

BOOL COssiaChunkData::Delete(COperationManager* pRecorder, int)
{
    return DeleteWithMarkers(pRecorder, 0);
}

void COssiaChunkData::OnMarkerMoved(COperationManager* pRecorder)
{
    // The plain move in the measure: a marker's own move would call back.
    const auto moveTo = [pRecorder](CLongChunkEnd* pMarker, int nPosition) {
        pMarker->CMeasureChunk::MoveTo(pRecorder, nPosition);
    };
    CLongChunkEnd* pBegin = GetBeginMarker();
    CLongChunkEnd* pEnd = GetEndMarker();
    for (CLongChunkEnd* pMarker : {pBegin, pEnd}) {
        if (pMarker == nullptr)
            continue;
        // With the limits 1638 and 31130, a marker at 1000 goes to 0 and one at 32000 to 32767,
        // the two positions LayoutViews treats as whole-measure edges.
        if (pMarker->GetPosition() < SNAP_BEGIN)
            moveTo(pMarker, 0);
        else if (pMarker->GetPosition() > SNAP_END)
            moveTo(pMarker, EDGE_END);
    }
    // Positions count within one measure, so they can be compared only when both markers are in
    // the same one.
    if (pBegin == nullptr || pEnd == nullptr || pBegin->GetMeasure() != pEnd->GetMeasure())
        return;
    const int nBegin = pBegin->GetPosition();
    const int nEnd = pEnd->GetPosition();
    // Both positions were read before either move, so crossed markers trade places, one unit
    // further apart: begin 9000 and end 5000 become 4999 and 9001. Equal markers at 5000 become
    // 4999 and 5001.
    if (nBegin >= nEnd) {
        moveTo(pBegin, nEnd - 1);
        moveTo(pEnd, nBegin + 1);
    }
}

BOOL COssiaChunkData::HasBasePitch() const
{
    return TRUE;
}

CLongChunkData* COssiaChunkData::PasteInto(CStaff* pStaff, COperationManager* pRecorder,
                                           CPasteAssociationsMap* pPasteMap, int, int nOffset)
{
    return PasteWithMarkers(pStaff, pRecorder, pPasteMap, nOffset);
}

COssiaChunkData* COssiaChunkData::Create(COperationManager* pRecorder, CMeasure* pBegin, int nBegin, CMeasure* pEnd,
                                         int nEnd)
{
    return TagCast<COssiaChunkData>(CreateSpannerWithMarkers(pRecorder, TAG, pBegin, nBegin, pEnd, nEnd));
}

// Views.

COssiaChunk::COssiaChunk(int nId, COssiaChunkData* pOssia) : CWholeSpannerView(nId, TAG, pOssia) {}

void COssiaChunk::Draw(CPaintContext&, CDisplayItem*, int, int) {}

BOOL COssiaChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int, DWORD dwModifiers)
{
    constexpr DWORD RECTANGLE_SELECTION = 0x100;
    return (dwModifiers & 1) == 0 && (dwToolFlags & RECTANGLE_SELECTION) != 0;
}

int COssiaChunk::GetToolId() const
{
    return 0;
}

void COssiaChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int, std::vector<int>& rowItems)
{
    constexpr int nHeight = COssiaChunkData::HANDLE_HEIGHT;
    // The band reaches 256 units to either side of the handle height, 512 in all. The pool's item
    // number goes into the row list.
    rowItems.push_back(pool.NewItem(this, nXOffset + GetBeginX(), nXOffset + GetEndX(), nHeight - OSSIA_HIT_MARGIN,
                                    nHeight + OSSIA_HIT_MARGIN, nXOffset + GetBeginX()));
}

} // namespace tv
