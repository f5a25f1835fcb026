/*
 * Answers the sequencer engine's MIDI output calls by passing them to CNativeSoundsDevice and
 * turning its results into multimedia codes. RegisterNativeSoundsProcedures must run first, as it
 * hands these functions to the engine. Opening a port makes a device, opens it and gives it to the
 * slot table, which owns it, while the caller gets the plain pointer as its handle. That handle
 * ends with a successful close, or when another open fills the same slot.
 */
#include "MIDI/NativeSounds/NativeSoundsPlayer.h"

#include "MIDI/NativeSounds/FluidSynthDevice.h"
#include "MIDI/NativeSounds/SoundFontSlots.h"
#include "MIDI/NativeSounds/VstDevice.h"

#include "Mac/MacMFC/Logging/Logging.h"

#include <cstring>

namespace tv {

namespace {

constexpr WORD MOD_SWSYNTH = 7;
// Volume and left-right volume.
constexpr DWORD SOUNDFONT_SUPPORT_FLAGS = 5;

std::unique_ptr<CNativeSoundsDevice> MakeNativeSoundsDevice(UINT uIndex)
{
    if (uIndex == NATIVE_SOUNDS_VST_SLOT)
        return std::make_unique<CVstDevice>();
    // Keeps the index inside SOUNDFONT_SLOTS. The null becomes MMSYSERR_NOMEM in NativeSoundsOpen.
    if (uIndex >= SOUNDFONT_SLOTS.size())
        return nullptr;
    const tagSoundFontSlot& slot = SOUNDFONT_SLOTS[uIndex];
    return std::make_unique<CFluidSynthDevice>(static_cast<int>(uIndex), slot.nSettingsProperty,
                                               slot.nSoundfontsProperty);
}

} // namespace

UINT NativeSoundsGetNumDevs()
{
    return NATIVE_SOUNDS_DEVICE_COUNT;
}

MMRESULT NativeSoundsGetDevCaps(UINT uIndex, MIDIOUTCAPSA* pCaps, UINT cbCaps)
{
    // The size must match exactly. This test comes before the one of the index, and the caller's
    // record is written only when both pass.
    if (pCaps == nullptr || cbCaps != sizeof(MIDIOUTCAPSA))
        return MMSYSERR_INVALPARAM;
    if (uIndex >= NATIVE_SOUNDS_DEVICE_COUNT)
        return MMSYSERR_BADDEVICEID;
    MIDIOUTCAPSA caps{};
    // The record starts zeroed and its last character is never copied to, so the name is
    // terminated even if it is cut.
    std::strncpy(caps.szPname, GetNativeSoundsCapabilityName(static_cast<int>(uIndex)), sizeof(caps.szPname) - 1);
    caps.wTechnology = MOD_SWSYNTH;
    caps.dwSupport = uIndex == NATIVE_SOUNDS_VST_SLOT ? 0 : SOUNDFONT_SUPPORT_FLAGS;
    *pCaps = caps;
    return MMSYSERR_NOERROR;
}

MMRESULT NativeSoundsOpen(CNativeSoundsDevice** ppDevice, UINT uIndex, UINT_PTR, UINT_PTR, DWORD)
{
    if (uIndex >= NATIVE_SOUNDS_DEVICE_COUNT)
        return MMSYSERR_BADDEVICEID;
    if (ppDevice == nullptr)
        return MMSYSERR_INVALPARAM;
    std::unique_ptr<CNativeSoundsDevice> pDevice = MakeNativeSoundsDevice(uIndex);
    if (!pDevice)
        return MMSYSERR_NOMEM;
    const char* lpszLogName = GetNativeSoundsLogName(static_cast<int>(uIndex));
    // The device reaches the table only once it is open. On failure pDevice deletes it on return,
    // and the slot and the caller's handle stay as they were.
    if (!pDevice->Open()) {
        LOG(ERROR) << lpszLogName << " initialization failed";
        return MIDIERR_NODEVICE;
    }
    LOG(INFO) << lpszLogName << " was successfully initialized";
    *ppDevice = pDevice.get();
    // The move leaves pDevice null, so the caller's handle has to be taken from it beforehand.
    SetNativeSoundsDevice(std::move(pDevice));
    return MMSYSERR_NOERROR;
}

MMRESULT NativeSoundsClose(CNativeSoundsDevice* pDevice)
{
    if (pDevice == nullptr) {
        LOG(ERROR) << "Closing attempt of invalid output device handle";
        return MMSYSERR_INVALHANDLE;
    }
    // Fetched while the device still exists, for the log line after it is gone. The name is a
    // string literal and outlives the device.
    const char* lpszLogName = GetNativeSoundsLogName(pDevice->deviceIndex);
    // A device that refuses to close stays in its slot, and its handle remains valid.
    if (!pDevice->Close()) {
        LOG(ERROR) << lpszLogName << " cannot be finalized";
        return MIDIERR_STILLPLAYING;
    }
    // The returned pointer is dropped at once, which deletes the device; pDevice must not be used
    // after this.
    TakeNativeSoundsDevice(pDevice);
    LOG(INFO) << lpszLogName << " was successfully closed";
    return MMSYSERR_NOERROR;
}

MMRESULT NativeSoundsReset(CNativeSoundsDevice* pDevice)
{
    if (pDevice == nullptr) {
        LOG(ERROR) << "Reset attempt of invalid output device handle";
        return MMSYSERR_INVALHANDLE;
    }
    // A reset that fails only lacks the log line; the engine gets MMSYSERR_NOERROR either way.
    if (pDevice->Reset())
        LOG(INFO) << GetNativeSoundsLogName(pDevice->deviceIndex) << " was successfully reset";
    return MMSYSERR_NOERROR;
}

MMRESULT NativeSoundsGetVolume(CNativeSoundsDevice* pDevice, DWORD* pdwVolume)
{
    if (pDevice == nullptr)
        return MMSYSERR_INVALHANDLE;
    const CNativeSoundsDevice::Volume volume = pDevice->GetVolume();
    // Without volume support the caller's variable is left untouched.
    if (!volume.bSupported)
        return MMSYSERR_NOTSUPPORTED;
    *pdwVolume = volume.dwVolume;
    return MMSYSERR_NOERROR;
}

MMRESULT NativeSoundsSetVolume(CNativeSoundsDevice* pDevice, DWORD dwVolume)
{
    if (pDevice == nullptr)
        return MMSYSERR_INVALHANDLE;
    return pDevice->SetVolume(dwVolume) ? MMSYSERR_NOERROR : MMSYSERR_NOTSUPPORTED;
}

MMRESULT NativeSoundsShortMsg(CNativeSoundsDevice* pDevice, DWORD dwWord)
{
    if (pDevice == nullptr)
        return MMSYSERR_INVALHANDLE;
    // In the base ShortMsg, false also stands for a note-on dropped because its expression word
    // could not be sent.
    return pDevice->ShortMsg(dwWord) ? MMSYSERR_NOERROR : MIDIERR_NOTREADY;
}

void RegisterNativeSoundsProcedures()
{
    RegisterCustomMidiOutGetNumDevsProc16(NativeSoundsGetNumDevs);
    RegisterCustomMidiOutGetDevCapsAProc16(NativeSoundsGetDevCaps);
    RegisterCustomMidiOutOpenProc16(NativeSoundsOpen);
    RegisterCustomMidiOutCloseProc16(NativeSoundsClose);
    RegisterCustomMidiOutResetProc16(NativeSoundsReset);
    RegisterCustomMidiOutShortMsgProc16(NativeSoundsShortMsg);
    RegisterCustomMidiOutGetVolumeProc16(NativeSoundsGetVolume);
    RegisterCustomMidiOutSetVolumeProc16(NativeSoundsSetVolume);
}

} // namespace tv
