#pragma once
// System-exclusive events (status 0xF0, or 0xF7 for a continued or escaped
// message) with their data bytes.

#include "MIDI/MidiTrackEvent.h"

#include <vector>

namespace tv {

class CMidiSysExEvent : public CMidiTrackEvent {
public:
    CMidiSysExEvent(int nId, int nStatus) : CMidiTrackEvent(nId, nStatus) {}
    static BOOL Matches(const CMidiTrackEvent& event);

    // Not sent as a short message.
    int GetMessageCount() const override { return 0; }
    DWORD GetMessage(int /*nIndex*/) const override { return 0; }
    // The status, the length of the data and the data.
    BOOL WriteSmf(CMidiByteBuffer& buffer, int nKind) const override;

    const std::vector<BYTE>& GetData() const { return m_data; }
    void SetData(const std::vector<BYTE>& data) { m_data = data; }

private:
    std::vector<BYTE> m_data;
};

} // namespace tv
