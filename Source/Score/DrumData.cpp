#include "Score/DrumData.h"

#include <algorithm>

namespace tv {

void CDrumData::Clear()
{
    m_strName = CString();
    m_hits.clear();
}

void CDrumData::AddHit(const DrumHit& hit)
{
    m_hits.push_back(hit);
    m_wMeasures = std::max<WORD>(m_wMeasures, static_cast<WORD>(hit.measure + 1));
    m_wBeats = std::max<WORD>(m_wBeats, static_cast<WORD>(hit.beat + 1));
}

} // namespace tv
