#pragma once
// One output port of the engine as the port table sees it: its device and
// capabilities, its volumes, its instrument-map entries and the state of
// its 16 channels. Slot 0 is the MIDI mapper (device -1), slot n output
// device n-1.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/SystemMidiPorts.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tv {

// An instrument-map entry of a port.
struct tagInstrumentMapEntry {
    int32_t nDeviceValue = 0;     // the first 16-bit value after the support flags of the capabilities
    DWORD dwValue = 7;
    WORD wPercussionMask = 0x200; // bit c: channel c plays percussion
};

struct tagMidiChannelState {
    // The program of a channel nobody sits on.
    static constexpr int PROGRAM_FREE = 255;

    WORD mapIndex = 0;            // into the port's instrument-map entries
    BYTE program = PROGRAM_FREE;
    int volume = 100;
    int pan = 64;
    signed char transpose = 0;
};

class CMidiOutPort {
public:
    static constexpr int CHANNEL_COUNT = 16;
    static constexpr int MAPPER_DEVICE = -1;
    // Channel 10 (index 9) plays percussion.
    static constexpr WORD DEFAULT_PERCUSSION_MASK = 0x200;
    static constexpr DWORD DEFAULT_MAP_VALUE = 7;

    // The record of an output device of the engine, with the capabilities
    // the engine answers for it (all zero when it answers an error); the
    // mapper (MAPPER_DEVICE) is named "MIDI Mapper".
    explicit CMidiOutPort(int nDevice);
    // A record named by the caller, for port lists that do not come from
    // the engine's devices.
    CMidiOutPort(int nDevice, const CString& strName);

    int GetDevice() const { return m_nDevice; }
    int GetSlot() const { return m_nDevice + 1; }
    // No bit for a slot the engine does not have (32 or more).
    DWORD GetSlotBit() const;
    const CString& GetName() const { return m_strName; }
    const MIDIOUTCAPSA& GetCaps() const { return m_caps; }
    BOOL IsInMask(DWORD dwMask) const { return (dwMask & GetSlotBit()) != 0; }
    // Whether the map entry the channel selects counts it among the
    // percussion channels.
    BOOL IsPercussionChannel(int nChannel) const;
    // The instrument-map entries, which a new configuration keeps.
    const std::vector<tagInstrumentMapEntry>& GetChannelMaps() const { return m_channelMaps; }
    void SetChannelMaps(const std::vector<tagInstrumentMapEntry>& maps) { m_channelMaps = maps; }

    int GetVolumeLeft() const { return m_nVolumeLeft; }
    int GetVolumeRight() const { return m_nVolumeRight; }
    void SetVolumes(int nLeft, int nRight);
    // Sends the left and right volume to the engine's slot, then the
    // louder side as the slot's velocity scale in percent.
    void SendLevels() const;

    tagMidiChannelState& GetChannelState(int nChannel) { return m_channels[static_cast<size_t>(nChannel)]; }
    const tagMidiChannelState& GetChannelState(int nChannel) const { return m_channels[static_cast<size_t>(nChannel)]; }

private:
    int m_nDevice;
    MIDIOUTCAPSA m_caps{};
    CString m_strName;
    int m_nVolumeLeft = 0xFFFF;
    int m_nVolumeRight = 0xFFFF;
    std::vector<tagInstrumentMapEntry> m_channelMaps;
    std::array<tagMidiChannelState, CHANNEL_COUNT> m_channels{};
};

// The slot bit of a device number, as CMidiOutPort::GetSlotBit answers it.
DWORD SlotBitOfDevice(int nDevice);
BOOL IsDeviceInMask(int nDevice, DWORD dwMask);

// Fills the list with the mapper's record, then one record for each of the
// engine's output devices in device order, and answers it.
std::vector<CMidiOutPort>& BuildMidiOutPorts(std::vector<CMidiOutPort>& ports);

// The enabled-port mask of the stored choice of output ports: the names
// stored, each followed by "\n", matched to the ports; an empty choice
// takes the default SoundFont ports, and a choice that matches nothing the
// last port of the list (0 for an empty list).
DWORD ReadEnabledPortMask(const std::vector<CMidiOutPort>& ports, const CString& strStoredNames);
// The same over the engine's ports and the profile's "Midi Devs" choice.
DWORD ReadEnabledPortMask();

} // namespace tv
