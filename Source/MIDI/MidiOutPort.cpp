#include "MIDI/MidiOutPort.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/WinApi/MidiPorts.h"
#include "Mac/MacMFC/WinApp.h"
#include "MIDI/Timer/MidiEngine.h"

#include <algorithm>

namespace tv {

namespace {

const char* const DEFAULT_OUTPUT_PORT_NAMES[] = {"Soundfont A", "Soundfont B"};

} // namespace

CMidiOutPort::CMidiOutPort(int nDevice, const CString& strName) : m_nDevice(nDevice), m_strName(strName) {}

BOOL CMidiOutPort::IsPercussionChannel(int nChannel) const
{
    if (nChannel < 0 || nChannel >= CHANNEL_COUNT)
        return FALSE;
    const size_t nMode = GetChannelState(nChannel).mode;
    return nMode < m_percussionModes.size() && (m_percussionModes[nMode] & (1u << nChannel)) != 0;
}

void CMidiOutPort::SetVolumes(int nLeft, int nRight)
{
    m_nVolumeLeft = std::clamp(nLeft, 0, 0xFFFF);
    m_nVolumeRight = std::clamp(nRight, 0, 0xFFFF);
}

void CMidiOutPort::SendVolumes() const
{
    MidiMessageLocked(MakeSlotCommand(ENGINE_SLOT_VOLUME_LEFT, GetSlot(), m_nVolumeLeft), 0);
    MidiMessageLocked(MakeSlotCommand(ENGINE_SLOT_VOLUME_RIGHT, GetSlot(), m_nVolumeRight), 0);
    // A slot whose device ignores its volume still follows the louder side.
    MidiMessageLocked(MakeSlotCommand(ENGINE_SLOT_VELOCITY_SCALE, GetSlot(),
                                  std::max(m_nVolumeLeft, m_nVolumeRight) * 100 / 0xFFFF),
                  0);
}

std::vector<CMidiOutPort> EnumerateMidiOutPorts()
{
    std::vector<CMidiOutPort> ports;
    ports.emplace_back(CMidiOutPort::MAPPER_DEVICE, CString("MIDI Mapper"));
    const UINT nDevices = midiOutGetNumDevs();
    for (UINT i = 0; i < nDevices; ++i) {
        MIDIOUTCAPSA caps{};
        if (midiOutGetDevCapsA(i, &caps, sizeof(caps)) != MMSYSERR_NOERROR)
            caps.szPname[0] = '\0';
        caps.szPname[sizeof(caps.szPname) - 1] = '\0';
        ports.emplace_back(static_cast<int>(i), CString(caps.szPname));
    }
    return ports;
}

DWORD ReadEnabledPortMask(const std::vector<CMidiOutPort>& ports, const CString& strStoredNames)
{
    std::string names(static_cast<const char*>(strStoredNames));
    if (names.empty()) {
        for (const CMidiOutPort& port : ports) {
            for (const char* lpszDefault : DEFAULT_OUTPUT_PORT_NAMES) {
                if (port.GetName() == lpszDefault)
                    names += std::string(lpszDefault) + "\n";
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
        const auto found = std::find_if(ports.begin(), ports.end(),
                                        [&](const CMidiOutPort& port) { return port.GetName() == name.c_str(); });
        if (found != ports.end())
            dwMask |= found->GetSlotBit();
    }
    if (dwMask != 0)
        return dwMask;
    return ports.empty() ? 0 : ports.back().GetSlotBit();
}

DWORD ReadEnabledPortMask()
{
    CWinApp* pApp = AfxGetApp();
    const CString strNames = pApp != nullptr ? pApp->GetProfileString("Midi Devs", "OutDevNames", "") : CString();
    return ReadEnabledPortMask(EnumerateMidiOutPorts(), strNames);
}

} // namespace tv
