#include "MIDI/MidiTrack.h"

#include "MIDI/MidiPart.h"

#include <algorithm>

namespace tv {

void CMidiTrack::AddPendingUpdate(int nMeasureId)
{
    if (std::find(m_pendingMeasureIds.begin(), m_pendingMeasureIds.end(), nMeasureId) == m_pendingMeasureIds.end())
        m_pendingMeasureIds.push_back(nMeasureId);
}

void CMidiTrack::FlushPendingUpdates()
{
    m_pendingMeasureIds.clear();
}

int CMidiTrack::GetRangeEndTick() const
{
    return m_pPart != nullptr ? m_pPart->GetEndTick() : 0;
}

} // namespace tv
