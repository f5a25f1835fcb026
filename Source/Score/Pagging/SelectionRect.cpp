/*
 * Tracks a mouse drag as two points: Begin puts start and corner on one spot, MoveCorner shifts
 * only the corner, and size, direction and rectangle are worked out from their pixel coordinates.
 */
#include "Score/Pagging/SelectionRect.h"

#include <cstdlib>

namespace tv {

void CSelectionRect::Begin(const tagClickRecord& point)
{
    m_start = PairOf(point);
    m_corner = m_start;
}

void CSelectionRect::MoveCorner(const tagClickRecord& point)
{
    m_corner = PairOf(point);
}

tagClickRecord CSelectionRect::GetStart() const
{
    return RecordOf(m_start);
}

tagClickRecord CSelectionRect::GetCorner() const
{
    return RecordOf(m_corner);
}

bool CSelectionRect::IsLargerThanClick() const
{
    return std::abs(m_corner.ptPixel.x - m_start.ptPixel.x) > CLICK_SLOP
           || std::abs(m_corner.ptPixel.y - m_start.ptPixel.y) > CLICK_SLOP;
}

void CSelectionRect::UpdateDirection()
{
    // Stored, not live: IsUpward keeps this answer until the next call.
    m_bUpward = m_corner.ptPixel.y < m_start.ptPixel.y;
}

CRect CSelectionRect::GetDragRect() const
{
    return CRect(m_start.ptPixel.x, m_start.ptPixel.y, m_corner.ptPixel.x, m_corner.ptPixel.y);
}

} // namespace tv
