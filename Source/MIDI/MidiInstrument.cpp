#include "MIDI/MidiInstrument.h"

namespace tv {

void CMidiInstrument::AddEventUse()
{
    if (m_nEventUseCount == 0)
        m_bReallocate = TRUE;
    ++m_nEventUseCount;
}

void CMidiInstrument::RemoveEventUse()
{
    if (m_nEventUseCount == 1)
        m_bReallocate = TRUE;
    --m_nEventUseCount;
}

void CMidiInstrument::AddNoteUse()
{
    if (m_nNoteUseCount == 0)
        m_bReallocate = TRUE;
    ++m_nNoteUseCount;
}

void CMidiInstrument::RemoveNoteUse()
{
    if (m_nNoteUseCount == 1)
        m_bReallocate = TRUE;
    --m_nNoteUseCount;
}

BOOL CMidiInstrument::TakeReallocation()
{
    const BOOL bReallocate = m_bReallocate;
    m_bReallocate = FALSE;
    return bReallocate;
}

CMidiInstrument* CMidiInstrumentSet::AddExisting(std::unique_ptr<CMidiInstrument> pInstrument, int nIndex)
{
    CMidiInstrument* pAdded = pInstrument.get();
    if (nIndex < 0 || nIndex >= GetCount())
        m_instruments.push_back(std::move(pInstrument));
    else
        m_instruments.insert(m_instruments.begin() + nIndex, std::move(pInstrument));
    return pAdded;
}

int CMidiInstrumentSet::IndexOf(const CMidiInstrument* pInstrument) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_instruments[static_cast<size_t>(i)].get() == pInstrument)
            return i;
    }
    return -1;
}

BOOL CMidiInstrumentSet::Remove(CMidiInstrument* pInstrument)
{
    const int nIndex = IndexOf(pInstrument);
    if (nIndex < 0)
        return FALSE;
    m_instruments.erase(m_instruments.begin() + nIndex);
    return TRUE;
}

CMidiInstrument* CMidiInstrumentSet::FindById(int nId) const
{
    for (const auto& pInstrument : m_instruments) {
        if (pInstrument->GetId() == nId)
            return pInstrument.get();
    }
    return nullptr;
}

CMidiInstrument* CMidiInstrumentSet::FindDrumInstrument() const
{
    for (const auto& pInstrument : m_instruments) {
        if (pInstrument->IsPercussion())
            return pInstrument.get();
    }
    return nullptr;
}

CMidiInstrument* CMidiInstrumentSet::FindByChannel(int nChannel) const
{
    for (const auto& pInstrument : m_instruments) {
        if (pInstrument->GetChannel() == nChannel)
            return pInstrument.get();
    }
    return nullptr;
}

} // namespace tv
