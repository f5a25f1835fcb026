#pragma once
// One output port of the engine as the port table sees it: its slot, its
// percussion channels, its volumes and the state of its 16 channels.
// Slot 0 is the MIDI mapper (device -1), slot n output device n-1.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <array>
#include <vector>

namespace tv {

struct tagMidiChannelState {
    // The program of a channel nobody sits on.
    static constexpr int PROGRAM_FREE = 255;

    WORD mode = 0;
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

    CMidiOutPort(int nDevice, const CString& strName);

    int GetDevice() const { return m_nDevice; }
    int GetSlot() const { return m_nDevice + 1; }
    DWORD GetSlotBit() const { return GetSlot() < 32 ? DWORD(1) << GetSlot() : 0; }
    const CString& GetName() const { return m_strName; }
    BOOL IsInMask(DWORD dwMask) const { return (dwMask & GetSlotBit()) != 0; }
    // Whether the channel's mode counts it among the percussion channels.
    BOOL IsPercussionChannel(int nChannel) const;
    // The percussion masks of the modes, which a new configuration keeps.
    const std::vector<WORD>& GetPercussionModes() const { return m_percussionModes; }
    void SetPercussionModes(const std::vector<WORD>& modes) { m_percussionModes = modes; }

    int GetVolumeLeft() const { return m_nVolumeLeft; }
    int GetVolumeRight() const { return m_nVolumeRight; }
    void SetVolumes(int nLeft, int nRight);
    // Sends the left and right volume to the engine's slot, then the
    // louder side as the slot's velocity scale in percent.
    void SendVolumes() const;

    tagMidiChannelState& GetChannelState(int nChannel) { return m_channels[static_cast<size_t>(nChannel)]; }
    const tagMidiChannelState& GetChannelState(int nChannel) const { return m_channels[static_cast<size_t>(nChannel)]; }

private:
    int m_nDevice;
    CString m_strName;
    std::vector<WORD> m_percussionModes{DEFAULT_PERCUSSION_MASK};
    int m_nVolumeLeft = 0xFFFF;
    int m_nVolumeRight = 0xFFFF;
    std::array<tagMidiChannelState, CHANNEL_COUNT> m_channels{};
};

// The mapper, then one record for each output device, in device order.
std::vector<CMidiOutPort> EnumerateMidiOutPorts();

// The enabled-port mask of the stored choice of output ports: the names
// stored, each followed by "\n", matched to the ports; an empty choice
// takes the default SoundFont ports, and a choice that matches nothing the
// last port of the list (0 for an empty list).
DWORD ReadEnabledPortMask(const std::vector<CMidiOutPort>& ports, const CString& strStoredNames);
// The same over the engine's ports and the profile's "Midi Devs" choice.
DWORD ReadEnabledPortMask();

} // namespace tv
