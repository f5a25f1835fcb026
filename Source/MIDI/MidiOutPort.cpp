/*
 * Builds the list of output ports and turns a stored choice of port names into a bit mask, one bit
 * per engine slot. The mapper goes in first as slot 0 and device n follows as slot n + 1, so list
 * position, slot and mask bit agree in a list built here. Volumes are only kept in the record
 * until SendLevels passes them to the engine.
 */
#include "MIDI/MidiOutPort.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/WinApi/MidiPorts.h"
#include "Mac/MacMFC/WinApp.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "MIDI/Timer/MidiEngine.h"

#include <algorithm>
#include <cstring>

namespace tv {

CMidiOutPort::CMidiOutPort(int nDevice) : m_nDevice(nDevice)
{
    if (nDevice == MAPPER_DEVICE) {
        std::strcpy(m_caps.szPname, "MIDI Mapper");
    } else if (MidiOutGetDevCapsA(static_cast<UINT>(nDevice), &m_caps, sizeof(m_caps)) != MMSYSERR_NOERROR) {
        // A failed query may leave the record partly filled, so it is zeroed; the port then stays
        // in the list with an empty name and its slot number holds.
        m_caps = MIDIOUTCAPSA{};
    }
    m_caps.szPname[sizeof(m_caps.szPname) - 1] = '\0';
    m_strName = m_caps.szPname;
    // The capabilities record ends with the support flags, so the device
    // value that would follow them is 0.
    m_channelMaps.push_back({0, DEFAULT_MAP_VALUE, DEFAULT_PERCUSSION_MASK});
}

CMidiOutPort::CMidiOutPort(int nDevice, const CString& strName) : m_nDevice(nDevice), m_strName(strName)
{
    // Copies at most one character less than the field holds; the zero-initialised record supplies
    // the terminator. A longer name is cut here but stays whole in m_strName.
    std::strncpy(m_caps.szPname, static_cast<const char*>(strName), sizeof(m_caps.szPname) - 1);
    m_channelMaps.push_back({0, DEFAULT_MAP_VALUE, DEFAULT_PERCUSSION_MASK});
}

DWORD CMidiOutPort::GetSlotBit() const
{
    return SlotBitOfDevice(m_nDevice);
}

BOOL CMidiOutPort::IsPercussionChannel(int nChannel) const
{
    if (nChannel < 0 || nChannel >= CHANNEL_COUNT)
        return FALSE;
    // The range check has to come first because GetChannelState indexes its array unchecked. The
    // map index is tested too, since SetChannelMaps can install a shorter list.
    const size_t nMap = GetChannelState(nChannel).mapIndex;
    return nMap < m_channelMaps.size() && (m_channelMaps[nMap].wPercussionMask & (1u << nChannel)) != 0;
}

void CMidiOutPort::SetVolumes(int nLeft, int nRight)
{
    m_nVolumeLeft = std::clamp(nLeft, 0, 0xFFFF);
    m_nVolumeRight = std::clamp(nRight, 0, 0xFFFF);
}

// The scale uses integer division: a louder side of 0xFFFF gives 100, 0x8000 gives 50.
void CMidiOutPort::SendLevels() const
{
    const DWORD dwSlot = static_cast<BYTE>(GetSlot());
    MidiMessageLocked(MakeSlotCommand(ENGINE_SLOT_VOLUME_LEFT, dwSlot, m_nVolumeLeft), 0);
    MidiMessageLocked(MakeSlotCommand(ENGINE_SLOT_VOLUME_RIGHT, dwSlot, m_nVolumeRight), 0);
    // A slot whose device ignores its volume still follows the louder side.
    MidiMessageLocked(MakeSlotCommand(ENGINE_SLOT_VELOCITY_SCALE, dwSlot,
                                      std::max(m_nVolumeLeft, m_nVolumeRight) * 100 / 0xFFFF),
                      0);
}

DWORD SlotBitOfDevice(int nDevice)
{
    // The mapper (-1) gets bit 0, device 0 bit 1 and device 30 bit 31. Outside that range the
    // answer is 0, which avoids an undefined shift and matches no mask.
    const int nSlot = nDevice + 1;
    return nSlot >= 0 && nSlot < 32 ? DWORD(1) << nSlot : 0;
}

BOOL IsDeviceInMask(int nDevice, DWORD dwMask)
{
    return (dwMask & SlotBitOfDevice(nDevice)) != 0;
}

std::vector<CMidiOutPort>& BuildMidiOutPorts(std::vector<CMidiOutPort>& ports)
{
    ports.clear();
    ports.emplace_back(CMidiOutPort::MAPPER_DEVICE);
    const UINT nDevices = MidiOutGetNumDevs();
    for (UINT i = 0; i < nDevices; ++i)
        ports.emplace_back(static_cast<int>(i));
    return ports;
}

DWORD ReadEnabledPortMask(const std::vector<CMidiOutPort>& ports, const CString& strStoredNames)
{
    std::string names(static_cast<const char*>(strStoredNames));
    // The defaults are written in the stored format, so the same loop below parses both sources.
    if (names.empty()) {
        for (const CMidiOutPort& port : ports) {
            for (const CString& strDefault : GetSoundFontDeviceNames()) {
                if (port.GetName() == strDefault)
                    names += strDefault.ToStdString() + "\n";
            }
        }
    }
    DWORD dwMask = 0;
    size_t nStart = 0;
    while (nStart < names.size()) {
        size_t nEnd = names.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = names.size();
        const std::string name = names.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (name.empty())
            continue;
        // Names must match exactly, and of several ports with the same name only the first is
        // enabled.
        const auto found = std::find_if(ports.begin(), ports.end(),
                                        [&](const CMidiOutPort& port) { return port.GetName() == name.c_str(); });
        if (found != ports.end())
            dwMask |= found->GetSlotBit();
    }
    if (dwMask != 0)
        return dwMask;
    // In a list from BuildMidiOutPorts without any device, the last port is the mapper.
    return ports.empty() ? 0 : ports.back().GetSlotBit();
}

DWORD ReadEnabledPortMask()
{
    CWinApp* pApp = AfxGetApp();
    const CString strNames = pApp != nullptr ? pApp->GetProfileString("Midi Devs", "OutDevNames", "") : CString();
    std::vector<CMidiOutPort> ports;
    return ReadEnabledPortMask(BuildMidiOutPorts(ports), strNames);
}

} // namespace tv
