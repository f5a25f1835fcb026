#pragma once
// Native sounds devices that keep, in one log, every call the engine makes
// of them, registered through the engine's eight procedure hooks. Making one
// resets the engine's process-wide state; letting it go closes every slot
// and removes the procedures.

#include "MIDI/Timer/Timer16State.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tv::playback_test {

class CaptureMidiDevices {
public:
    struct Device {
        UINT uIndex = 0;
        bool bOpen = false;
        // Whether the device applies a volume itself.
        bool bTakesVolume = true;
        DWORD dwVolume = 0x12345678;
        // Whether opening fails (a device without its sound card).
        bool bRefusesOpen = false;
    };

    explicit CaptureMidiDevices(UINT uCount)
    {
        s_pCurrent = this;
        m_devices.resize(uCount);
        for (UINT i = 0; i < uCount; ++i)
            m_devices[i].uIndex = i;
        RegisterCustomMidiOutGetNumDevsProc16(CountDevices);
        RegisterCustomMidiOutGetDevCapsAProc16(GetCaps);
        RegisterCustomMidiOutOpenProc16(Open);
        RegisterCustomMidiOutCloseProc16(Close);
        RegisterCustomMidiOutResetProc16(Reset);
        RegisterCustomMidiOutShortMsgProc16(ShortMsg);
        RegisterCustomMidiOutGetVolumeProc16(GetVolume);
        RegisterCustomMidiOutSetVolumeProc16(SetVolume);
        ResetEngine();
    }
    ~CaptureMidiDevices()
    {
        ResetEngine();
        RegisterCustomMidiOutGetNumDevsProc16(nullptr);
        RegisterCustomMidiOutGetDevCapsAProc16(nullptr);
        RegisterCustomMidiOutOpenProc16(nullptr);
        RegisterCustomMidiOutCloseProc16(nullptr);
        RegisterCustomMidiOutResetProc16(nullptr);
        RegisterCustomMidiOutShortMsgProc16(nullptr);
        RegisterCustomMidiOutGetVolumeProc16(nullptr);
        RegisterCustomMidiOutSetVolumeProc16(nullptr);
        s_pCurrent = nullptr;
    }
    CaptureMidiDevices(const CaptureMidiDevices&) = delete;
    CaptureMidiDevices& operator=(const CaptureMidiDevices&) = delete;

    Device& operator[](UINT uIndex) { return m_devices[uIndex]; }

    // "open 1", "msg 1 007F3C90", "set-volume 1 40008000", ... in call order.
    std::vector<std::string> log;
    // Counts the short messages without logging them (for timing runs).
    bool bCountOnly = false;
    long nMessages = 0;
    // Every short message with the steady-clock time it came, while
    // bStampSends is set.
    struct Stamp {
        std::chrono::steady_clock::time_point when;
        DWORD dwMessage;
    };
    bool bStampSends = false;
    std::vector<Stamp> stamps;

    // The log so far; the log is empty after.
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    static std::string Entry(const char* lpszCall, UINT uDevice, DWORD dwValue)
    {
        char text[48];
        std::snprintf(text, sizeof(text), "%s %u %08X", lpszCall, uDevice, static_cast<unsigned>(dwValue));
        return text;
    }
    static std::string Entry(const char* lpszCall, UINT uDevice)
    {
        return std::string(lpszCall) + " " + std::to_string(uDevice);
    }

    // Stops the tick, closes every slot and gives the engine its start-up
    // state.
    static void ResetEngine()
    {
        StopTimer16();
        DisableSound16();
        EngineState() = tagEngineState16{};
    }

private:
    static inline CaptureMidiDevices* s_pCurrent = nullptr;
    std::vector<Device> m_devices;

    static Device& DeviceOf(CNativeSoundsDevice* pDevice) { return *reinterpret_cast<Device*>(pDevice); }

    static UINT CountDevices() { return static_cast<UINT>(s_pCurrent->m_devices.size()); }
    static MMRESULT GetCaps(UINT uDevice, MIDIOUTCAPSA* pCaps, UINT cbCaps)
    {
        if (pCaps == nullptr || cbCaps > sizeof(MIDIOUTCAPSA))
            return MMSYSERR_INVALPARAM;
        MIDIOUTCAPSA caps{};
        std::snprintf(caps.szPname, sizeof(caps.szPname), "Capture %u", uDevice);
        caps.wTechnology = 7;
        std::memcpy(pCaps, &caps, cbCaps);
        return MMSYSERR_NOERROR;
    }
    static MMRESULT Open(CNativeSoundsDevice** ppDevice, UINT uDevice, UINT_PTR, UINT_PTR, DWORD)
    {
        Device& device = s_pCurrent->m_devices[uDevice];
        if (device.bRefusesOpen)
            return MMSYSERR_NOTSUPPORTED;
        s_pCurrent->log.push_back(Entry("open", uDevice));
        device.bOpen = true;
        *ppDevice = reinterpret_cast<CNativeSoundsDevice*>(&device);
        return MMSYSERR_NOERROR;
    }
    static MMRESULT Close(CNativeSoundsDevice* pDevice)
    {
        s_pCurrent->log.push_back(Entry("close", DeviceOf(pDevice).uIndex));
        DeviceOf(pDevice).bOpen = false;
        return MMSYSERR_NOERROR;
    }
    static MMRESULT Reset(CNativeSoundsDevice* pDevice)
    {
        s_pCurrent->log.push_back(Entry("reset", DeviceOf(pDevice).uIndex));
        return MMSYSERR_NOERROR;
    }
    static MMRESULT ShortMsg(CNativeSoundsDevice* pDevice, DWORD dwMsg)
    {
        if (s_pCurrent->bStampSends)
            s_pCurrent->stamps.push_back({std::chrono::steady_clock::now(), dwMsg});
        ++s_pCurrent->nMessages;
        if (!s_pCurrent->bCountOnly)
            s_pCurrent->log.push_back(Entry("msg", DeviceOf(pDevice).uIndex, dwMsg));
        return MMSYSERR_NOERROR;
    }
    static MMRESULT GetVolume(CNativeSoundsDevice* pDevice, DWORD* pdwVolume)
    {
        Device& device = DeviceOf(pDevice);
        s_pCurrent->log.push_back(Entry("get-volume", device.uIndex));
        if (!device.bTakesVolume)
            return MMSYSERR_NOTSUPPORTED;
        *pdwVolume = device.dwVolume;
        return MMSYSERR_NOERROR;
    }
    static MMRESULT SetVolume(CNativeSoundsDevice* pDevice, DWORD dwVolume)
    {
        Device& device = DeviceOf(pDevice);
        s_pCurrent->log.push_back(Entry("set-volume", device.uIndex, dwVolume));
        if (!device.bTakesVolume)
            return MMSYSERR_NOTSUPPORTED;
        device.dwVolume = dwVolume;
        return MMSYSERR_NOERROR;
    }
};

} // namespace tv::playback_test
