#pragma once
// The score side of the link between a score object and its partner in the
// MIDI model (CMidiSyncObject). Neither side owns the other; whichever side
// goes first takes the link down.

namespace tv {

class CMidiSyncObject;

class CScoreSyncObject {
public:
    CScoreSyncObject() = default;
    // A copy starts unlinked and an assignment keeps the target's link: a
    // partner has room for one score object only.
    CScoreSyncObject(const CScoreSyncObject&) noexcept {}
    CScoreSyncObject& operator=(const CScoreSyncObject&) noexcept { return *this; }
    virtual ~CScoreSyncObject();

    // Breaks the link from this side and answers the former partner (null
    // when there was none). The partner's back link is cleared only when it
    // names this object, so a link the partner has made since stays whole.
    virtual CMidiSyncObject* UnlinkSync();

    // Links this object and pMidi both ways, first breaking the links either
    // had. With null only this side is cleared: the former partner keeps
    // pointing here, for an owner that deletes the MIDI object next.
    void SyncWith(CMidiSyncObject* pMidi);

    // Users cast it to the partner class they expect.
    CMidiSyncObject* GetSyncPartner() const { return m_pMidiPartner; }

private:
    friend class CMidiSyncObject;

    CMidiSyncObject* m_pMidiPartner = nullptr;
};

} // namespace tv
