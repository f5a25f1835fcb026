/*
 * Adapts the hosted plug-in to the sequencer's device interface: events go to the host's engine,
 * and an export swaps a writer into and out of that engine's wave device.
 */
#include "MIDI/NativeSounds/VstDevice.h"

#include "MIDI/NativeSounds/WaveFileWriter.h"

namespace tv {

CVstDevice::CVstDevice() : CNativeSoundsDevice(NATIVE_SOUNDS_VST_SLOT) {}

CVstDevice::~CVstDevice() = default;

bool CVstDevice::Open()
{
    // The timer starts only after the plug-in and engine are up.
    return m_host.Init() && m_host.StartTimer();
}

bool CVstDevice::Close()
{
    // Comes first, while the plug-ins are still loaded; the host's Close unloads them.
    CloseEditors();
    return m_host.StopTimer() && m_host.Close();
}

bool CVstDevice::Reset()
{
    m_host.StopTimer();
    return m_host.StartTimer();
}

CNativeSoundsDevice::Volume CVstDevice::GetVolume()
{
    return Volume{false, 0xFFFFFFFF};
}

bool CVstDevice::SetVolume(uint32_t)
{
    return false;
}

void CVstDevice::StartFileExport(const CString& strPath)
{
    m_host.GetEngine().GetWaveDevice().InstallWriter(std::make_unique<CWaveFileWriter>(strPath));
}

void CVstDevice::StopFileExport()
{
    m_host.GetEngine().GetWaveDevice().InstallWriter(nullptr);
}

CAudioFileWriter* CVstDevice::GetFileWriter()
{
    return m_host.GetEngine().GetWaveDevice().GetWriter();
}

bool CVstDevice::SendToEngine(uint32_t dwWord)
{
    return m_host.GetEngine().QueueEvent(dwWord);
}

} // namespace tv
