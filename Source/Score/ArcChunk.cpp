/*
 * Keeps the shape of a slur or tie as four points and gives its views the box they occupy. Edits
 * of the ends, the curve's side and the control heights go through ChangePoint, which hands one
 * point at a time to an operation, while Read and SetPoint write the array directly. A layout can
 * change the points by itself, so LayOutRecorded compares them before and after and replays the
 * differences as recorded changes. The views ask the arc for its voice and vertical extent.
 */
#include "Score/ArcChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tv {

namespace {

constexpr int DEFAULT_CONTROL_X = 1200;
constexpr int DEFAULT_CONTROL_Y = -256;
// The height of the control point at the upper end when the ends differ.
constexpr int UPPER_CONTROL_HEIGHT = 375;

} // namespace

CArcChunkData::CArcChunkData(LONG tag, int nId) : CLongChunkData(tag, nId)
{
    m_points[1] = {DEFAULT_CONTROL_X, DEFAULT_CONTROL_Y};
    m_points[2] = {DEFAULT_CONTROL_X, DEFAULT_CONTROL_Y};
}

void CArcChunkData::Read(CZuzReader& reader)
{
    CLongChunkData::Read(reader);
    for (tagArcPoint& point : m_points) {
        point.x = reader.ReadInt();
        point.y = reader.ReadInt();
    }
}

BOOL CArcChunkData::Delete(COperationManager* pRecorder, int nFlag)
{
    // This must come before the base deletion: undo runs the steps backwards, so the arc exists
    // again by the time its points are set.
    RecordPoints(pRecorder);
    return CLongChunkData::Delete(pRecorder, nFlag);
}

void CArcChunkData::WriteBody(CZuzWriter& writer)
{
    CLongChunkData::WriteBody(writer);
    for (const tagArcPoint& point : m_points) {
        writer.WriteInt(point.x, 4);
        writer.WriteInt(point.y, 4);
    }
}

tagArcPoint CArcChunkData::GetPoint(int nIndex) const
{
    return nIndex >= 0 && nIndex < POINT_COUNT ? m_points[static_cast<size_t>(nIndex)] : tagArcPoint{};
}

void CArcChunkData::SetPoint(int nIndex, const tagArcPoint& point)
{
    if (nIndex >= 0 && nIndex < POINT_COUNT)
        m_points[static_cast<size_t>(nIndex)] = point;
}

void CArcChunkData::ChangePoint(COperationManager* pRecorder, int nIndex, const tagArcPoint& point)
{
    COpArcChangePoint::Change(pRecorder, this, nIndex, point);
}

void CArcChunkData::LayOutRecorded(COperationManager* pRecorder)
{
    const std::array<tagArcPoint, POINT_COUNT> before = m_points;
    RebuildViews();
    LayoutViews();
    StoreLaidOutLength();
    if (!IsRecording(pRecorder))
        return;
    // The old points go back first, so that a recorded change leads from the old value to the
    // laid-out one. Recording straight after the layout would find the new value already in place.
    const std::array<tagArcPoint, POINT_COUNT> laidOut = std::exchange(m_points, before);
    for (int i = 0; i < POINT_COUNT; ++i) {
        if (laidOut[static_cast<size_t>(i)] != before[static_cast<size_t>(i)])
            ChangePoint(pRecorder, i, laidOut[static_cast<size_t>(i)]);
    }
}

void CArcChunkData::StoreLaidOutLength() {}

void CArcChunkData::RecordPoints(COperationManager* pRecorder)
{
    if (!IsRecording(pRecorder))
        return;
    for (int i = 0; i < POINT_COUNT; ++i)
        ChangePoint(pRecorder, i, GetPoint(i));
}

void CArcChunkData::SetCurveSide(COperationManager* pRecorder, BOOL bAbove)
{
    for (int i : {1, 2}) {
        const tagArcPoint point = GetPoint(i);
        // The size is taken without its sign, so -256 becomes 256 above and stays -256 below; a
        // height of 0 stays 0.
        const int nHeight = std::abs(point.y);
        ChangePoint(pRecorder, i, {point.x, bAbove ? nHeight : -nHeight});
    }
}

void CArcChunkData::AdjustControlPoints(COperationManager* pRecorder)
{
    const int a = m_points[0].y;
    const int b = m_points[3].y;
    const BOOL bFirstBelow = m_points[1].y < 0;
    int nFirst;
    int nSecond;
    // Ends at 0 and 1024 take the last branch: curving above, P1 gets 1024 * 3 / 4 = 768 and P2
    // gets 375; curving below, P1 gets -375 and P2 gets -768. Ends exactly 512 apart already count
    // as sloped. P2 keeps its own side for near-level ends, but follows the side of P1 for sloped
    // ones.
    if (std::abs(a - b) < TWO_STEPS) {
        nFirst = bFirstBelow ? -TWO_STEPS : TWO_STEPS;
        nSecond = m_points[2].y < 0 ? -TWO_STEPS : TWO_STEPS;
    } else if (b < a) {
        nFirst = bFirstBelow ? (b - a) * 3 / 4 : UPPER_CONTROL_HEIGHT;
        nSecond = bFirstBelow ? -UPPER_CONTROL_HEIGHT : (a - b) * 3 / 4;
    } else {
        nFirst = bFirstBelow ? -UPPER_CONTROL_HEIGHT : (b - a) * 3 / 4;
        nSecond = bFirstBelow ? (a - b) * 3 / 4 : UPPER_CONTROL_HEIGHT;
    }
    ChangePoint(pRecorder, 1, {m_points[1].x, nFirst});
    ChangePoint(pRecorder, 2, {m_points[2].x, nSecond});
}

void CArcChunkData::SetEndHeight(COperationManager* pRecorder, BOOL bStart, int nHeight)
{
    const int nIndex = bStart ? 0 : 3;
    ChangePoint(pRecorder, nIndex, {GetPoint(nIndex).x, nHeight});
}

int CArcChunkData::GetEndHeight(BOOL bStart) const
{
    return m_points[bStart ? 0 : 3].y;
}

BOOL CArcChunkData::IsCurveBelow() const
{
    return m_points[1].y < 0;
}

void CArcChunkData::GetVerticalExtent(int& nBottom, int& nTop) const
{
    // Control heights count from their own end, so they are added to it. Ends at 0 and 512 with
    // both heights -256 give 0, -256, 512 and 256, hence a bottom of -256 and a top of 512.
    const int ys[] = {m_points[0].y, m_points[0].y + m_points[1].y, m_points[3].y, m_points[3].y + m_points[2].y};
    nBottom = *std::min_element(std::begin(ys), std::end(ys));
    nTop = *std::max_element(std::begin(ys), std::end(ys));
}

CArcChunkData* CArcChunk::GetArc() const
{
    return static_cast<CArcChunkData*>(GetSpanner());
}

int CArcChunk::GetVoice() const
{
    return GetArc() != nullptr ? GetArc()->GetVoice() : -1;
}

void CArcChunk::AddArcItem(IDisplayItemPool& pool, int nLeft, int nRight, int nAnchor, std::vector<int>& rowItems)
{
    int nBottom = 0;
    int nTop = 0;
    if (GetArc() != nullptr)
        GetArc()->GetVerticalExtent(nBottom, nTop);
    // Without an arc both heights are still 0, and the item is a flat box.
    rowItems.push_back(pool.NewItem(this, nLeft, nRight, nBottom, nTop, nAnchor));
}

} // namespace tv
