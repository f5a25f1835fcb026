#pragma once
// The MIDI side of the link between a score object (CScoreSyncObject) and
// its MIDI partner; every object of the MIDI model derives from it. It sits
// beside the score side because each side's destructor reaches into the
// other's link.

namespace tv {

class CMidi;
class CMidiTrackEvent;
class CScoreSyncObject;

class CMidiSyncObject {
public:
    CMidiSyncObject() = default;
    // A copy starts unlinked and an assignment keeps the target's link.
    CMidiSyncObject(const CMidiSyncObject&) noexcept {}
    CMidiSyncObject& operator=(const CMidiSyncObject&) noexcept { return *this; }
    virtual ~CMidiSyncObject();

    // Breaks the link from this side and answers the former partner (null
    // when there was none); the partner's back link is cleared only when it
    // names this object.
    virtual CScoreSyncObject* UnlinkSync();

    CScoreSyncObject* GetSyncPartner() const { return m_pScorePartner; }
    // The object as an event of a MIDI track; null for the other kinds.
    virtual CMidiTrackEvent* AsTrackEvent() { return nullptr; }
    // The object as the MIDI document; null for the other kinds.
    virtual CMidi* AsMidi() { return nullptr; }

private:
    friend class CScoreSyncObject;

    CScoreSyncObject* m_pScorePartner = nullptr;
};

} // namespace tv
