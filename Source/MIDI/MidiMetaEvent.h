#pragma once
// Meta events (status 0xFF): a type and its data; text types keep their
// text as the data bytes, taken as they are.

#include "MIDI/MidiTrackEvent.h"

#include <vector>

namespace tv {

class CMidiMetaEvent : public CMidiTrackEvent {
public:
    CMidiMetaEvent(int nId, int nType) : CMidiTrackEvent(nId, statusMeta), m_nType(nType) {}
    static BOOL Matches(const CMidiTrackEvent& event) { return event.GetStatus() == statusMeta; }

    int GetNumber() const override { return m_nType; }
    // Meta events send nothing to the ports.
    int GetMessageCount() const override { return 0; }
    DWORD GetMessage(int /*nIndex*/) const override { return 0; }
    // FF, the type, the length of the data and the data.
    BOOL WriteSmf(CMidiByteBuffer& buffer, int nKind) const override;

    const std::vector<BYTE>& GetData() const { return m_data; }
    void SetData(const std::vector<BYTE>& data) { m_data = data; }
    // The text coding of text meta events: the bytes unconverted.
    static std::vector<BYTE> EncodeText(const CString& strText);
    static CString DecodeText(const std::vector<BYTE>& data);

private:
    int m_nType;
    std::vector<BYTE> m_data;
};

// The lyric of a vertical event: the syllable of its first lyric line, at
// the event's time.
class CMidiLyricText : public CMidiMetaEvent {
public:
    static constexpr int META_LYRIC = 0x05;

    explicit CMidiLyricText(int nId) : CMidiMetaEvent(nId, META_LYRIC) {}
    static BOOL Matches(const CMidiTrackEvent& event)
    {
        return CMidiMetaEvent::Matches(event) && event.GetNumber() == META_LYRIC;
    }

    CString GetText() const { return DecodeText(GetData()); }
    void SetText(const CString& strText) { SetData(EncodeText(strText)); }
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
