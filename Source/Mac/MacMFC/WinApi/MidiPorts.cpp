/*
 * Forwards the multimedia MIDI calls to the CSystemMidiPorts object. Functions that need the
 * object ask for it anew on each call and keep no pointer, so its absence turns into
 * MMSYSERR_ERROR rather than a null access. Input and output handles are both closed through
 * ClosePort.
 */
#include "Mac/MacMFC/WinApi/MidiPorts.h"

namespace tv {

UINT midiInGetNumDevs()
{
    return 0;
}

MMRESULT midiInOpen(HMIDIIN* phmi, UINT uDeviceID, MIDIINPROC dwCallback, UINT_PTR dwInstance, DWORD fdwOpen)
{
    CSystemMidiPorts* pPorts = CSystemMidiPorts::GetInstance();
    return pPorts ? pPorts->OpenInput(phmi, uDeviceID, dwCallback, dwInstance, fdwOpen) : MMSYSERR_ERROR;
}

MMRESULT midiInStart(HMIDIIN hmi)
{
    CSystemMidiPorts* pPorts = CSystemMidiPorts::GetInstance();
    return pPorts ? pPorts->StartInput(hmi) : MMSYSERR_ERROR;
}

MMRESULT midiInStop(HMIDIIN hmi)
{
    CSystemMidiPorts* pPorts = CSystemMidiPorts::GetInstance();
    return pPorts ? pPorts->StopInput(hmi) : MMSYSERR_ERROR;
}

MMRESULT midiInClose(HMIDIIN hmi)
{
    CSystemMidiPorts* pPorts = CSystemMidiPorts::GetInstance();
    return pPorts ? pPorts->ClosePort(hmi) : MMSYSERR_ERROR;
}

MMRESULT midiInReset(HMIDIIN)
{
    // The handle is not looked at; the answer depends only on whether the port object exists.
    return CSystemMidiPorts::GetInstance() ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

UINT midiOutGetNumDevs()
{
    return CSystemMidiPorts::GetOutputCount();
}

MMRESULT midiOutGetDevCapsA(UINT uDeviceID, MIDIOUTCAPSA* pmoc, UINT cbmoc)
{
    // Static call that needs no instance, so the capabilities can be asked for without the port
    // object.
    return CSystemMidiPorts::GetOutputCaps(uDeviceID, pmoc, cbmoc);
}

// The unnamed callback and instance are dropped here; the flags still reach OpenOutput, which
// takes the device id before the handle pointer, unlike this function.
MMRESULT midiOutOpen(HMIDIOUT* phmo, UINT uDeviceID, UINT_PTR, UINT_PTR, DWORD fdwOpen)
{
    CSystemMidiPorts* pPorts = CSystemMidiPorts::GetInstance();
    return pPorts ? pPorts->OpenOutput(uDeviceID, phmo, fdwOpen) : MMSYSERR_ERROR;
}

MMRESULT midiOutShortMsg(HMIDIOUT hmo, DWORD dwMsg)
{
    CSystemMidiPorts* pPorts = CSystemMidiPorts::GetInstance();
    return pPorts ? pPorts->SendShortMessage(hmo, dwMsg) : MMSYSERR_ERROR;
}

MMRESULT midiOutClose(HMIDIOUT hmo)
{
    CSystemMidiPorts* pPorts = CSystemMidiPorts::GetInstance();
    return pPorts ? pPorts->ClosePort(hmo) : MMSYSERR_ERROR;
}

MMRESULT midiOutReset(HMIDIOUT)
{
    return CSystemMidiPorts::GetInstance() ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

MMRESULT midiOutGetVolume(HMIDIOUT, DWORD*)
{
    // The volume target is left unwritten, so callers must check the result before reading it.
    return CSystemMidiPorts::GetInstance() ? MMSYSERR_NOTSUPPORTED : MMSYSERR_ERROR;
}

MMRESULT midiOutSetVolume(HMIDIOUT, DWORD)
{
    return CSystemMidiPorts::GetInstance() ? MMSYSERR_NOTSUPPORTED : MMSYSERR_ERROR;
}

} // namespace tv
