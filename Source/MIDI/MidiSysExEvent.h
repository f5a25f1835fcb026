#pragma once
// System-exclusive events (status 0xF0) with their data bytes, and the
// other system messages a file holds behind an 0xF7 escape (time code, song
// position, song select, tune request, real-time messages), with their
// type. Pure data: nothing is sent for them; they are edited as bytes and
// written back to the file. A score chunk can be their partner.

#include "MIDI/MidiTrackEvent.h"

#include <vector>

namespace tv {

class CSysExEvChunk;

class CMidiSysExEvent : public CMidiTrackEvent {
public:
    explicit CMidiSysExEvent(int nId) : CMidiSysExEvent(nId, statusSysEx, statusSysEx) {}
    // Both classes.
    static BOOL Matches(const CMidiTrackEvent& event);

    std::unique_ptr<CMidiTrackEvent> Clone() const override;
    // The system status the event stands for.
    int GetNumber() const override { return m_nSystemType; }
    DWORD GetStatusWord(int /*nIndex*/) const override { return static_cast<DWORD>(m_nSystemType); }
    // Not sent as a short message.
    int GetMessageCount() const override { return 0; }
    DWORD GetMessage(int /*nIndex*/) const override { return 0; }
    // 0xF0, the length of the data and the data.
    BOOL WriteSmf(CMidiByteBuffer& buffer, int nKind) const override;
    // Column 0 names the system type; column 5 holds the data bytes.
    CString GetColumnName(int nColumn) const override;
    CString GetColumnText(int nColumn, int nKind) const override;
    std::unique_ptr<CMidiParam> CreateParam(int nColumn) override;
    BOOL ApplyParam(COperationManager* pManager, CMidiParam* pParam) override;
    // With undo: through the score chunk when there is one; else the bytes
    // go first as a change to themselves, so that undoing the deletion
    // brings them back.
    void Delete(COperationManager* pManager) override;
    // Through the score measure when the measure has one; the copy.
    CMidiTrackEvent* CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset) override;

    // The file's data of the stated length from the cursor; false, nothing
    // taken, for a negative length or one beyond the bytes left.
    virtual BOOL ReadData(int nLength, CMidiByteBuffer& buffer);
    // The data bytes, without the type of a system-common event.
    const std::vector<BYTE>& GetData() const { return m_data; }
    // A system-common event takes a first byte as its type.
    virtual void SetData(const std::vector<BYTE>& data) { m_data = data; }
    // What SetData takes back to this state: the data, after the type of a
    // system-common event.
    virtual std::vector<BYTE> GetStoredBytes() const { return m_data; }
    // New data bytes (a system-common event keeps its type) with undo;
    // nothing for the same bytes. With a score chunk the chunk takes them.
    void ChangeData(COperationManager* pManager, const std::vector<BYTE>& data);
    // The score partner, null without one.
    CSysExEvChunk* GetSysExChunk() const;

protected:
    CMidiSysExEvent(int nId, int nStatus, int nSystemType)
        : CMidiTrackEvent(nId, nStatus), m_nSystemType(nSystemType)
    {
    }
    // The form SetData takes of these data bytes.
    virtual std::vector<BYTE> StoredFormOf(const std::vector<BYTE>& data) const { return data; }

    int m_nSystemType;
    std::vector<BYTE> m_data;
};

class CMidiSysCommon : public CMidiSysExEvent {
public:
    CMidiSysCommon(int nId, int nType) : CMidiSysExEvent(nId, statusSysCommon, nType) {}
    static BOOL Matches(const CMidiTrackEvent& event) { return event.GetStatus() == statusSysCommon; }

    std::unique_ptr<CMidiTrackEvent> Clone() const override;
    // 0xF7, the length of the type and the data, the type and the data.
    BOOL WriteSmf(CMidiByteBuffer& buffer, int nKind) const override;
    // The first byte read is the type.
    BOOL ReadData(int nLength, CMidiByteBuffer& buffer) override;
    void SetData(const std::vector<BYTE>& data) override;
    std::vector<BYTE> GetStoredBytes() const override { return StoredFormOf(m_data); }

protected:
    std::vector<BYTE> StoredFormOf(const std::vector<BYTE>& data) const override;
};

} // namespace tv
