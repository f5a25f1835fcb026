#pragma once
// Meta events (status 0xFF): the end of a track for now.

#include "MIDI/MidiTrackEvent.h"

namespace tv {

class CMidiMetaEvent : public CMidiTrackEvent {
public:
    CMidiMetaEvent(int nId, int nType) : CMidiTrackEvent(nId, statusMeta), m_nType(nType) {}

    int GetNumber() const override { return m_nType; }
    // Meta events send nothing to the ports.
    int GetMessageCount() const override { return 0; }
    DWORD GetMessage(int /*nIndex*/) const override { return 0; }

private:
    int m_nType;
};

// The end of a track; its track forgets it when it goes.
class CMidiMetaEOT : public CMidiMetaEvent {
public:
    explicit CMidiMetaEOT(int nId) : CMidiMetaEvent(nId, META_END_OF_TRACK) {}
    ~CMidiMetaEOT() override;

    // The track whose end this is, kept while the event lives.
    void SetOwnerTrack(CMidiTrack* pTrack) { m_pOwnerTrack = pTrack; }

private:
    CMidiTrack* m_pOwnerTrack = nullptr;
};

} // namespace tv
