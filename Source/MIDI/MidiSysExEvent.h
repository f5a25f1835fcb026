#pragma once
// System-exclusive events (status 0xF0) with their data bytes, and the
// other system messages a file holds behind status 0xF7, with their type.

#include "MIDI/MidiTrackEvent.h"

#include <vector>

namespace tv {

class CMidiSysExEvent : public CMidiTrackEvent {
public:
    explicit CMidiSysExEvent(int nId) : CMidiSysExEvent(nId, statusSysEx, statusSysEx) {}
    // Both classes.
    static BOOL Matches(const CMidiTrackEvent& event);

    // The system status the event stands for.
    int GetNumber() const override { return m_nSystemType; }
    // Not sent as a short message.
    int GetMessageCount() const override { return 0; }
    DWORD GetMessage(int /*nIndex*/) const override { return 0; }
    // The status, the length of the data and the data.
    BOOL WriteSmf(CMidiByteBuffer& buffer, int nKind) const override;
    // With undo; the bytes go first as a change to themselves, so that
    // undoing the deletion brings them back.
    void Delete(COperationManager* pManager) override;

    const std::vector<BYTE>& GetData() const { return m_data; }
    // A system-common event takes a first byte as its type.
    virtual void SetData(const std::vector<BYTE>& data) { m_data = data; }
    // What SetData takes back to this state: the data, after the type of a
    // system-common event.
    virtual std::vector<BYTE> GetStoredBytes() const { return m_data; }

protected:
    CMidiSysExEvent(int nId, int nStatus, int nSystemType)
        : CMidiTrackEvent(nId, nStatus), m_nSystemType(nSystemType)
    {
    }

    int m_nSystemType;
    std::vector<BYTE> m_data;
};

class CMidiSysCommon : public CMidiSysExEvent {
public:
    CMidiSysCommon(int nId, int nType) : CMidiSysExEvent(nId, statusSysCommon, nType) {}
    static BOOL Matches(const CMidiTrackEvent& event) { return event.GetStatus() == statusSysCommon; }

    // The status, the length of the type and the data, the type and the data.
    BOOL WriteSmf(CMidiByteBuffer& buffer, int nKind) const override;
    void SetData(const std::vector<BYTE>& data) override;
    std::vector<BYTE> GetStoredBytes() const override;
};

} // namespace tv
