#include "Score/ArcChunk.h"

namespace tv {

tagArcPoint CArcChunkData::GetPoint(int nIndex) const
{
    return nIndex >= 0 && nIndex < POINT_COUNT ? m_points[static_cast<size_t>(nIndex)] : tagArcPoint{};
}

void CArcChunkData::SetPoint(int nIndex, const tagArcPoint& point)
{
    if (nIndex >= 0 && nIndex < POINT_COUNT)
        m_points[static_cast<size_t>(nIndex)] = point;
}

} // namespace tv
