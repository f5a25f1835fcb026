#pragma once
// The Windows multimedia wave output functions over an ALSA PCM. One
// device is offered (the PCM the layer is set to, "default" unless the
// profile's "Sound" section names another in "Wave Output PCM"); it counts
// only when that PCM opens. Each open handle has a playback thread that
// plays the written headers in order and sends WOM_OPEN, WOM_DONE and
// WOM_CLOSE to the callback function, the only callback mode offered.

#include "Mac/MacMFC/WinApi/MMSystem.h"

#include <cstdint>
#include <string>

namespace tv {

struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;

#pragma pack(push, 2)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

// The pointer fields are 32-bit on the platform that fixed this record's
// 48 bytes; here the record keeps its fields and its size on 64 bits.
struct WAVEHDR {
    char* lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};
static_assert(sizeof(WAVEHDR) == 48);

constexpr int MAXPNAMELEN = 32;
struct WAVEOUTCAPSA {
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    char szPname[MAXPNAMELEN];
    DWORD dwFormats;
    WORD wChannels;
    WORD wReserved1;
    DWORD dwSupport;
};
static_assert(sizeof(WAVEOUTCAPSA) == 52);

struct MMTIME {
    UINT wType;
    union {
        DWORD ms;
        DWORD sample;
        DWORD cb;
    } u;
};

using LPWAVEOUTPROC = void (*)(HWAVEOUT hwo, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1, DWORD_PTR dwParam2);

constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr UINT WAVE_MAPPER = static_cast<UINT>(-1);

constexpr UINT WOM_OPEN = 0x3BB;
constexpr UINT WOM_CLOSE = 0x3BC;
constexpr UINT WOM_DONE = 0x3BD;

constexpr DWORD WHDR_DONE = 0x01;
constexpr DWORD WHDR_PREPARED = 0x02;
constexpr DWORD WHDR_INQUEUE = 0x10;

constexpr UINT TIME_MS = 0x01;
constexpr UINT TIME_SAMPLES = 0x02;
constexpr UINT TIME_BYTES = 0x04;

constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_BADERRNUM = 9;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

// The ALSA PCM the device plays on; an empty name goes back to the
// profile's or "default".
void waveOutSetPcmName(const std::string& strName);
std::string waveOutGetPcmName();

// 1 when the PCM opens, else 0.
UINT waveOutGetNumDevs();
// uDeviceID 0 or WAVE_MAPPER, or an open handle cast to UINT_PTR.
MMRESULT waveOutGetDevCapsA(UINT_PTR uDeviceID, WAVEOUTCAPSA* pwoc, UINT cbwoc);
// PCM formats of 8 or 16 bits, 1 or 2 channels, in CALLBACK_FUNCTION mode
// (or CALLBACK_NULL, which sends nothing).
MMRESULT waveOutOpen(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen);
// WAVERR_STILLPLAYING while written headers have not come back.
MMRESULT waveOutClose(HWAVEOUT hwo);
// Stops playing and returns every written header as done.
MMRESULT waveOutReset(HWAVEOUT hwo);
MMRESULT waveOutGetID(HWAVEOUT hwo, UINT* puDeviceID);
// No driver messages: MMSYSERR_NOTSUPPORTED for an open handle.
MMRESULT waveOutMessage(HWAVEOUT hwo, UINT uMsg, DWORD_PTR dw1, DWORD_PTR dw2);
// The samples or bytes played since the open (TIME_SAMPLES, TIME_BYTES;
// any other type is answered in bytes).
MMRESULT waveOutGetPosition(HWAVEOUT hwo, MMTIME* pmmt, UINT cbmmt);
MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh);
MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh);
MMRESULT waveOutWrite(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh);
MMRESULT waveOutGetErrorTextA(MMRESULT mmrError, char* pszText, UINT cchText);

} // namespace tv
