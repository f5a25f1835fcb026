#pragma once
// Result codes and flags of the emulated Windows multimedia services.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

using MMRESULT = UINT;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
// A device refused to close.
constexpr MMRESULT MIDIERR_STILLPLAYING = 65;
// A message was not delivered.
constexpr MMRESULT MIDIERR_NOTREADY = 67;
// A device failed to open.
constexpr MMRESULT MIDIERR_NODEVICE = 68;
// Answered for a short MIDI message without a valid status byte.
constexpr MMRESULT MIDIERR_BADOPENMODE = 70;

// How an open device reports back (the open flags' callback mode).
constexpr DWORD CALLBACK_TYPEMASK = 0x70000;
constexpr DWORD CALLBACK_NULL = 0x00000;
constexpr DWORD CALLBACK_WINDOW = 0x10000;
constexpr DWORD CALLBACK_THREAD = 0x20000;
constexpr DWORD CALLBACK_FUNCTION = 0x30000;
constexpr DWORD CALLBACK_EVENT = 0x50000;

constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;

} // namespace tv
