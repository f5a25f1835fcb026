#pragma once
// The Windows multimedia MIDI functions. Without the process-wide system MIDI
// port object they answer MMSYSERR_ERROR (the device counts answer 0);
// otherwise they forward to it.

#include "Mac/MacMFC/WinApi/SystemMidiPorts.h"

namespace tv {

// No MIDI input is offered: always 0.
UINT midiInGetNumDevs();
MMRESULT midiInOpen(HMIDIIN* phmi, UINT uDeviceID, MIDIINPROC dwCallback, UINT_PTR dwInstance, DWORD fdwOpen);
MMRESULT midiInStart(HMIDIIN hmi);
MMRESULT midiInStop(HMIDIIN hmi);
MMRESULT midiInClose(HMIDIIN hmi);
// Does nothing.
MMRESULT midiInReset(HMIDIIN hmi);

UINT midiOutGetNumDevs();
// The argument checks come before the check for the port object.
MMRESULT midiOutGetDevCapsA(UINT uDeviceID, MIDIOUTCAPSA* pmoc, UINT cbmoc);
// The callback and instance are not used: only flags 0 (no callback) open.
MMRESULT midiOutOpen(HMIDIOUT* phmo, UINT uDeviceID, UINT_PTR dwCallback, UINT_PTR dwInstance, DWORD fdwOpen);
MMRESULT midiOutShortMsg(HMIDIOUT hmo, DWORD dwMsg);
MMRESULT midiOutClose(HMIDIOUT hmo);
// Does nothing.
MMRESULT midiOutReset(HMIDIOUT hmo);
// System ports have no volume: MMSYSERR_NOTSUPPORTED.
MMRESULT midiOutGetVolume(HMIDIOUT hmo, DWORD* pdwVolume);
MMRESULT midiOutSetVolume(HMIDIOUT hmo, DWORD dwVolume);

} // namespace tv
