#include "MIDI/MidiEvent.h"

#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiTrack.h"

namespace tv {

CMidiEvent::~CMidiEvent()
{
    if (m_pInstrument == nullptr)
        return;
    m_pInstrument->RemoveEventUse();
    if (CMidiTrack* pTrack = GetTrack())
        pTrack->RemoveEventUse(m_pInstrument);
}

void CMidiEvent::SetInstrument(CMidiInstrument* pInstrument)
{
    if (pInstrument == m_pInstrument)
        return;
    CMidiTrack* pTrack = GetTrack();
    if (m_pInstrument != nullptr) {
        m_pInstrument->RemoveEventUse();
        if (pTrack != nullptr)
            pTrack->RemoveEventUse(m_pInstrument);
    }
    m_pInstrument = pInstrument;
    if (pInstrument != nullptr) {
        pInstrument->AddEventUse();
        if (pTrack != nullptr)
            pTrack->AddEventUse(pInstrument);
    }
}

int CMidiEvent::GetChannelOrVoice() const
{
    return m_pInstrument != nullptr ? m_pInstrument->GetChannel() : -1;
}

DWORD CMidiEvent::GetStatusWord(int /*nIndex*/) const
{
    if (m_pInstrument == nullptr)
        return static_cast<DWORD>(GetStatus());
    return static_cast<DWORD>(GetStatus() | (m_pInstrument->GetChannel() & 0x0F))
           | static_cast<DWORD>(m_pInstrument->GetPort() & 0xFF) << 24;
}

CMidiControlEvent::CMidiControlEvent(int nId, int nController, int nValue)
    : CMidiEvent(nId, statusControl), m_nController(nController), m_nValue(nValue)
{
}

DWORD CMidiControlEvent::GetMessage(int nIndex) const
{
    if (nIndex < 0)
        return 0;
    return GetStatusWord(nIndex) | static_cast<DWORD>(m_nController & 0x7F) << 8 | static_cast<DWORD>(m_nValue & 0x7F) << 16;
}

int CMidiProgramChange::GetProgram() const
{
    if (!m_bFollowsInstrument)
        return m_byProgram;
    return GetInstrument() != nullptr ? GetInstrument()->GetProgram() : 0;
}

void CMidiProgramChange::SetProgram(int nProgram)
{
    m_byProgram = static_cast<BYTE>(nProgram);
    if (m_bFollowsInstrument && GetInstrument() != nullptr)
        GetInstrument()->SetProgram(nProgram);
}

DWORD CMidiProgramChange::GetMessage(int nIndex) const
{
    return GetStatusWord(nIndex) | static_cast<DWORD>(GetProgram() & 0x7F) << 8;
}

} // namespace tv
