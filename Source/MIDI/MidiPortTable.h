#pragma once
// The process-wide table of the engine's output ports: which are enabled,
// which instruments sound on which port and channel, the state of every
// channel, and the allocation of ports and channels to a document's
// instruments (16 channels a port, channel 10 for percussion; when there
// are more instruments than channels, they share by fixed grouping rules).
// GUI thread only.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "MIDI/MidiOutPort.h"

#include <map>
#include <utility>
#include <vector>

namespace tv {

class CMidi;
class CMidiInstrument;

class CMidiPortTable {
public:
    // The engine's ports and the stored choice of enabled ports.
    CMidiPortTable();
    // The given ports (index = slot) with the mask; 0 enables the mapper.
    CMidiPortTable(std::vector<CMidiOutPort> ports, DWORD dwEnabledMask);
    ~CMidiPortTable();
    CMidiPortTable(const CMidiPortTable&) = delete;
    CMidiPortTable& operator=(const CMidiPortTable&) = delete;

    // The table, made on first use.
    static CMidiPortTable& GetInstance();
    // The table when one was made, without making it.
    static CMidiPortTable* FindInstance();

    // Chooses ports and channels for the used instruments of the document;
    // false when channels ran out where sharing cannot help.
    BOOL Allocate(CMidi& midi);
    BOOL Acquire(CMidiInstrument* pInstrument);
    void Release(CMidiInstrument* pInstrument);
    BOOL AcquireAll(CMidi& midi);
    void ReleaseAll(CMidi& midi);
    // Drops every record of an instrument that goes away, however often it
    // was acquired.
    void Forget(const CMidiInstrument* pInstrument);
    BOOL IsActive(const CMidiInstrument* pInstrument) const;
    // How often the instrument was acquired and not yet released.
    int GetActiveCount(const CMidiInstrument* pInstrument) const;
    // Seats the instrument on the channel (null frees the channel's state).
    void Place(int nSlot, int nChannel, CMidiInstrument* pInstrument);
    BOOL MoveInstrument(CMidiInstrument* pInstrument, int nSlot, int nChannel);
    // The instruments seated on the channel, in the order they came.
    std::vector<CMidiInstrument*> GetChannelUsers(int nSlot, int nChannel) const;

    void SetChannelVolume(int nVolume, CMidiInstrument* pInstrument);
    void SetChannelPan(int nPan, CMidiInstrument* pInstrument);
    void SetChannelTranspose(int nTranspose, CMidiInstrument* pInstrument);
    void SetChannelProgram(int nProgram, CMidiInstrument* pInstrument);
    // An active instrument's channel takes the instrument's program,
    // transposition, pan and volume, and the channel is set up anew.
    void TakeSettings(CMidiInstrument* pInstrument);
    void RefreshChannel(int nSlot, int nChannel);

    // A new port configuration from the device dialog.
    BOOL ApplyPorts(const std::vector<CMidiOutPort>& ports, DWORD dwEnabledMask);
    void SendPortVolumes() const;
    // The colour the settings give the channel (0 to 15, taken modulo 16).
    static DWORD GetChannelColor(int nChannel);

    int GetPortCount() const { return static_cast<int>(m_ports.size()); }
    // Null for a slot outside the table.
    const CMidiOutPort* GetPort(int nSlot) const;
    CMidiOutPort* GetPort(int nSlot);
    const tagMidiChannelState* GetChannelState(int nSlot, int nChannel) const;
    DWORD GetEnabledMask() const { return m_dwEnabledMask; }
    BOOL IsSlotEnabled(int nSlot) const;
    // -1 when no port is enabled.
    int GetLowestEnabledSlot() const;

private:
    using ChannelKey = std::pair<int, int>;
    using ChannelMap = std::multimap<ChannelKey, CMidiInstrument*>;

    void Start();
    // Echo over the enabled ports; a slot that does not open is logged.
    void StartEchoOverPorts() const;
    tagMidiChannelState* FindChannelState(int nSlot, int nChannel);
    BOOL IsChannelOfKind(int nSlot, int nChannel, BOOL bPercussion) const;
    int CountChannels(BOOL bPercussion) const;
    ChannelMap CollectFixed(const std::vector<CMidiInstrument*>& instruments, BOOL bPercussion) const;
    BOOL NextFreeChannel(ChannelKey& position, BOOL bPercussion, const ChannelMap& fixed) const;
    ChannelKey FirstFreeChannel(BOOL bPercussion, const ChannelMap& fixed) const;
    BOOL AllocateDirect(const std::vector<CMidiInstrument*>& instruments, BOOL bPercussion);
    BOOL AllocateByNotes(const std::vector<CMidiInstrument*>& instruments, BOOL bPercussion);
    BOOL AllocateSharedPercussion(const std::vector<CMidiInstrument*>& instruments);
    BOOL AllocateGrouped(const std::vector<CMidiInstrument*>& instruments);
    // The state of the instrument's channel while it is active, else null.
    tagMidiChannelState* FindActiveState(const CMidiInstrument* pInstrument);
    void FinishChannelWrite(const CMidiInstrument* pInstrument, int nHint);
    static void FillChannelState(tagMidiChannelState& state, const CMidiInstrument& instrument);

    std::vector<CMidiOutPort> m_ports;
    DWORD m_dwEnabledMask = 1;
    std::map<CMidiInstrument*, int> m_active;
    ChannelMap m_channelUsers;
    CMidiPortTable* m_pPrevious = nullptr;
};

} // namespace tv
