#include "Score/MidiSyncObject.h"

#include "Score/ScoreSyncObject.h"

namespace tv {

CMidiSyncObject::~CMidiSyncObject()
{
    // Not the virtual: a subclass's override is gone by now.
    CMidiSyncObject::UnlinkSync();
}

CScoreSyncObject* CMidiSyncObject::UnlinkSync()
{
    CScoreSyncObject* pPartner = m_pScorePartner;
    if (pPartner == nullptr)
        return nullptr;
    if (pPartner->m_pMidiPartner == this)
        pPartner->m_pMidiPartner = nullptr;
    m_pScorePartner = nullptr;
    return pPartner;
}

} // namespace tv
