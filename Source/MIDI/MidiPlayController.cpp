#include "MIDI/MidiPlayController.h"

#include "MIDI/Midi.h"

#include <algorithm>

namespace tv {
namespace {

CMidiPlayController::PositionListener g_pfnPositionListener = nullptr;

} // namespace

void CMidiPlayController::SetPositionListener(PositionListener pfnListener)
{
    g_pfnPositionListener = pfnListener;
}

CMidiPlayController::CMidiPlayController(CMidi* pMidi) : m_pMidi(pMidi)
{
    ReadRange();
}

void CMidiPlayController::ReadRange()
{
    const int nStart = m_pMidi != nullptr ? m_pMidi->GetPlayRangeStartTick() : -1;
    m_nRangeStart = nStart < 1 ? -1 : nStart;
    m_nPosition = m_nRangeStart;
    m_bAtStart = TRUE;
}

void CMidiPlayController::SetPosition(int nScoreTick)
{
    if (m_pMidi == nullptr)
        return;
    m_nPosition = nScoreTick;
    if (g_pfnPositionListener != nullptr)
        g_pfnPositionListener(m_pMidi);
}

void CMidiPlayController::MoveTo(int nScoreTick)
{
    if (m_pMidi != nullptr)
        SetPosition(std::max({nScoreTick, m_nRangeStart, 0}));
}

} // namespace tv
