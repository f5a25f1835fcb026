/*
 * Links a MIDI object to its score partner by handing the work to the score side, and turns its
 * mark into a selection state.
 */
#include "MIDI/MidiObject.h"

#include "Score/ScoreObject.h"

namespace tv {

void CMidiObject::SyncWith(CScoreObject* pScoreObject)
{
    if (pScoreObject == nullptr) {
        UnlinkSync();
        return;
    }
    pScoreObject->SyncWith(this);
}

CScoreObject* CMidiObject::GetScorePartner() const
{
    return static_cast<CScoreObject*>(GetSyncPartner());
}

BYTE CMidiObject::CommitMark()
{
    SetSelState(IsMarked() ? 1 : 0);
    return GetSelState();
}

} // namespace tv
