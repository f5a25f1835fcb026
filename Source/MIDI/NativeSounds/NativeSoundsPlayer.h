#pragma once
// The eight port procedures through which the sequencer engine reaches the
// native sounds devices; the device handle is the device itself. Results
// are the engine's multimedia codes.

#include "MIDI/Timer/Timer16.h"

namespace tv {

UINT NativeSoundsGetNumDevs();
// 11 for a null record or a size other than 44; 2 for an index past the
// table.
MMRESULT NativeSoundsGetDevCaps(UINT uIndex, MIDIOUTCAPSA* pCaps, UINT cbCaps);
// Makes the slot's device and opens it: 0, and the device in its slot in
// place of the one there; 68 when it fails to open, 7 when it cannot be
// made (the VST instrument, for now).
MMRESULT NativeSoundsOpen(CNativeSoundsDevice** ppDevice, UINT uIndex, UINT_PTR dwCallback, UINT_PTR dwInstance,
                          DWORD fdwOpen);
// 0, and the device out of its slot and deleted; 65 when it refuses.
MMRESULT NativeSoundsClose(CNativeSoundsDevice* pDevice);
MMRESULT NativeSoundsReset(CNativeSoundsDevice* pDevice);
MMRESULT NativeSoundsGetVolume(CNativeSoundsDevice* pDevice, DWORD* pdwVolume);
MMRESULT NativeSoundsSetVolume(CNativeSoundsDevice* pDevice, DWORD dwVolume);
MMRESULT NativeSoundsShortMsg(CNativeSoundsDevice* pDevice, DWORD dwWord);

// Installs the eight with the engine.
void RegisterNativeSoundsProcedures();

} // namespace tv
