#include "Score/ScoreSyncObject.h"

#include "Score/MidiSyncObject.h"

namespace tv {

CScoreSyncObject::~CScoreSyncObject()
{
    // Not the virtual: a subclass's override is gone by now.
    CScoreSyncObject::UnlinkSync();
}

CMidiSyncObject* CScoreSyncObject::UnlinkSync()
{
    CMidiSyncObject* pPartner = m_pMidiPartner;
    if (pPartner == nullptr)
        return nullptr;
    if (pPartner->m_pScorePartner == this)
        pPartner->m_pScorePartner = nullptr;
    m_pMidiPartner = nullptr;
    return pPartner;
}

void CScoreSyncObject::SyncWith(CMidiSyncObject* pMidi)
{
    if (pMidi == nullptr) {
        m_pMidiPartner = nullptr;
        return;
    }
    if (m_pMidiPartner == pMidi && pMidi->m_pScorePartner == this)
        return;
    if (m_pMidiPartner != nullptr && m_pMidiPartner != pMidi)
        m_pMidiPartner->UnlinkSync();
    // A MIDI object still linked with another score object would leave that
    // object pointing at it after the move.
    if (pMidi->m_pScorePartner != nullptr && pMidi->m_pScorePartner != this)
        pMidi->UnlinkSync();
    m_pMidiPartner = pMidi;
    pMidi->m_pScorePartner = this;
}

} // namespace tv
