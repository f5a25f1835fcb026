#include "Recognition/OttavaLocator.h"

#include <algorithm>

namespace tv {

bool COttavaLocator::IsInOttava(const CRect& rect) const
{
    return std::any_of(m_ottavas.begin(), m_ottavas.end(), [&](const TOttava& ottava) {
        CRect common;
        return common.IntersectRect(ottava.rect, rect) != FALSE;
    });
}

} // namespace tv
