#pragma once
// What a channel event plays on: port, channel, program and the counts of
// the events and notes that use it, from which ports and channels are
// allocated. The set of a document owns its instruments.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <memory>
#include <vector>

namespace tv {

class CMidiInstrument {
public:
    // The program and transposition values that defer to the staff's.
    static constexpr int PROGRAM_FROM_STAFF = 255;
    static constexpr int TRANSPOSE_FROM_STAFF = 100;
    static constexpr int PERCUSSION_CHANNEL = 9;

    explicit CMidiInstrument(int nId) : m_nId(nId) {}

    int GetId() const { return m_nId; }
    int GetPort() const { return m_nPort; }
    void SetPort(int nPort) { m_nPort = nPort; }
    int GetChannel() const { return m_nChannel; }
    void SetChannel(int nChannel) { m_nChannel = nChannel; }
    // The own program, 0 while it defers to a staff (which instruments do
    // not know yet).
    int GetProgram() const { return m_nProgram == PROGRAM_FROM_STAFF ? 0 : m_nProgram; }
    void SetProgram(int nProgram) { m_nProgram = nProgram; }
    BOOL HasOwnProgram() const { return m_nProgram != PROGRAM_FROM_STAFF; }
    // The program as stored: PROGRAM_FROM_STAFF while it defers.
    int GetStoredProgram() const { return m_nProgram; }
    // Semitones added to every key; 0 while it defers to a staff.
    int GetTranspose() const { return m_nTranspose == TRANSPOSE_FROM_STAFF ? 0 : m_nTranspose; }
    void SetTranspose(int nTranspose) { m_nTranspose = nTranspose; }
    BOOL HasOwnTranspose() const { return m_nTranspose != TRANSPOSE_FROM_STAFF; }
    int GetPan() const { return m_nPan; }
    void SetPan(int nPan) { m_nPan = nPan; }
    int GetVolume() const { return m_nVolume; }
    void SetVolume(int nVolume) { m_nVolume = nVolume; }
    BOOL IsMuted() const { return m_bMuted; }
    void SetMute(BOOL bMuted) { m_bMuted = bMuted; }
    BOOL IsPercussion() const { return m_bPercussion; }
    void SetPercussion(BOOL bPercussion) { m_bPercussion = bPercussion; }
    // A fixed instrument keeps its port and channel when channels are allocated.
    BOOL IsChannelFixed() const { return m_bChannelFixed; }
    void SetChannelFixed(BOOL bFixed) { m_bChannelFixed = bFixed; }
    // The name an instrument-name event gives it.
    const CString& GetName() const { return m_strName; }
    void SetName(const CString& strName) { m_strName = strName; }

    // Use counts; a count crossing between 0 and 1 asks for a new allocation.
    int GetEventUseCount() const { return m_nEventUseCount; }
    int GetNoteUseCount() const { return m_nNoteUseCount; }
    void AddEventUse();
    void RemoveEventUse();
    void AddNoteUse();
    void RemoveNoteUse();
    BOOL NeedsReallocation() const { return m_bReallocate; }
    // Reads and clears the reallocation flag.
    BOOL TakeReallocation();

private:
    int m_nId;
    int m_nPort = 0;
    int m_nChannel = 0;
    int m_nProgram = PROGRAM_FROM_STAFF;
    int m_nTranspose = TRANSPOSE_FROM_STAFF;
    int m_nPan = 64;
    int m_nVolume = 100;
    BOOL m_bMuted = FALSE;
    BOOL m_bPercussion = FALSE;
    BOOL m_bChannelFixed = FALSE;
    int m_nEventUseCount = 0;
    int m_nNoteUseCount = 0;
    BOOL m_bReallocate = FALSE;
    CString m_strName;
};

// The instruments of one MIDI document.
class CMidiInstrumentSet {
public:
    // Adds an instrument made elsewhere at the index (appends it for -1 or
    // an index past the end) and answers it.
    CMidiInstrument* AddExisting(std::unique_ptr<CMidiInstrument> pInstrument, int nIndex = -1);
    // The instrument's index, -1 when the set does not hold it.
    int IndexOf(const CMidiInstrument* pInstrument) const;
    // Deletes the instrument; false when the set does not hold it.
    BOOL Remove(CMidiInstrument* pInstrument);
    CMidiInstrument* FindById(int nId) const;
    int GetCount() const { return static_cast<int>(m_instruments.size()); }
    CMidiInstrument* GetInstrument(int nIndex) const { return m_instruments[static_cast<size_t>(nIndex)].get(); }
    // The first percussion instrument, or null.
    CMidiInstrument* FindDrumInstrument() const;
    // The first instrument on the channel, or null.
    CMidiInstrument* FindByChannel(int nChannel) const;

private:
    std::vector<std::unique_ptr<CMidiInstrument>> m_instruments;
};

} // namespace tv
