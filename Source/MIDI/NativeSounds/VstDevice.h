#pragma once
// The native sounds device of the VST slot: the sequencer plays through the
// hosted VST instrument. Opening loads and starts the plug-in and its
// player engine, closing stops and unloads it; audio export records what
// the engine plays into a WAVE writer installed in its wave device.

#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "MIDI/NativeSounds/VstHost.h"

namespace tv {

class CVstDevice : public CNativeSoundsDevice {
public:
    CVstDevice();
    ~CVstDevice() override;

    bool Open() override;
    bool Close() override;
    bool Reset() override;
    Volume GetVolume() override;
    // The device has no volume of its own: false, so that the engine
    // scales the velocities instead.
    bool SetVolume(uint32_t dwVolume) override;
    void StartFileExport(const CString& strPath) override;
    void StopFileExport() override;
    CAudioFileWriter* GetFileWriter() override;
    bool SendToEngine(uint32_t dwWord) override;

    CVstHost& GetHost() { return m_host; }

private:
    CVstHost m_host;
};

} // namespace tv
