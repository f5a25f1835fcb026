#pragma once
// The sequencer engine's exported functions: the event ring buffers that
// the GUI thread fills and the tick empties, the message words, the output
// slots and their devices. All are plain functions over process-wide state;
// the engine functions hold the engine lock (MidiEngine.h) for their whole
// run, the device functions and the procedure registration take none.

#include "Mac/MacMFC/WinApi/GlobalMemory.h"
#include "Mac/MacMFC/WinApi/SystemMidiPorts.h"

#include <cstdint>

namespace tv {

class CNativeSoundsDevice;

// One record of a ring buffer; the buffer keeps copies. The engine never
// follows the two pointers, it only hands them back with WM_TAKENEVENT.
struct EngineEventRecord {
    int32_t time;          // engine ticks
    uint32_t message;      // word sent when taken forward
    uint32_t backMessage;  // word sent when taken backward
    void* userData;
    void* backUserData;
};

// A ring buffer's header. Forward records are written at pHead, which moves
// up; backward records at pTail, which moves down (both wrapping). A forward
// take reads the slot after pCursor (after pTail while it is null), a
// backward take the slot before it (before pHead). The records taken stay
// behind the cursor, up to dwKeepBehind of them, for a later backward take.
// The first record put into an empty buffer is one slot counted in both
// directions, so that the first take finds it whichever the direction is.
struct tagCircularBuffer16 {
    WORD wFullFlag;             // set when the last put was refused
    DWORD dwCapacity;           // record slots
    DWORD dwCount;              // records held, those behind the cursor too
    EngineEventRecord* pStart;
    EngineEventRecord* pEnd;
    EngineEventRecord* pHead;
    EngineEventRecord* pTail;
    EngineEventRecord* pCursor; // the record taken last; null after a clear
    DWORD dwAheadLimit;         // capacity / 4: most records waiting one way
    DWORD dwKeepBehind;         // capacity / 3: most records kept behind
    DWORD dwBackwardCount;      // records waiting backward
    DWORD dwForwardCount;       // records waiting forward
    int32_t nDirection;         // > 0 forward, < 0 backward, 0 stopped
    int32_t nPendingBufferEmpty;
    int32_t nPendingPeriod;
    int32_t nPendingTakenEvent;
    int32_t nPendingInputEvent;
    int32_t nTakenInFlight;     // WM_TAKENEVENT posted and not yet handled
    HGLOBAL hHeaderBlock;
    HGLOBAL hSlotBlock;
};

// The address of a buffer's header; 0 names none.
using HCIRCBUF16 = uint64_t;

inline tagCircularBuffer16* CircularBufferOf(HCIRCBUF16 hBuffer)
{
    return reinterpret_cast<tagCircularBuffer16*>(static_cast<uintptr_t>(hBuffer));
}

// Notifications posted to the playback window as task events.
constexpr UINT WM_PERIOD = 1286;
constexpr UINT WM_TAKENEVENT = 1287;
constexpr UINT WM_BUFFEREMPTY = 1288;
constexpr UINT WM_INPUTEVENT = 1289;

// The engine's slots and the channels of a slot.
constexpr int ENGINE_SLOT_COUNT = 32;
constexpr int ENGINE_CHANNEL_COUNT = 16;

// Words of the message word's top byte that are no short message.
constexpr DWORD ENGINE_REBASE_MARKER = 0x80000000;
constexpr BYTE ENGINE_FIRST_COMMAND = 0x81;
constexpr BYTE ENGINE_LAST_COMMAND = 0x9E;

// Ring buffers. The handle must be a live one except where said.
HCIRCBUF16 AllocCircularBuffer16(DWORD dwCapacity);
void FreeCircularBuffer16(HCIRCBUF16 hBuffer);
void ClearCircularBuffer16(HCIRCBUF16 hBuffer);
// The header's wFullFlag tells whether the record was refused.
void PutEvent16(HCIRCBUF16 hBuffer, const EngineEventRecord* pRecord);
// 1 when a record was taken and copied; 0 when none waits or for handle 0.
WORD GetEvent16(HCIRCBUF16 hBuffer, EngineEventRecord* pRecord);
// The record put last in the current direction, copied into pRecord;
// null when none waits.
EngineEventRecord* GetLastPutEvent16(HCIRCBUF16 hBuffer, EngineEventRecord* pRecord);
// When none waits: 0 forward, 0x7FFFFFFF backward and stopped.
int32_t GetLastPutTime16(HCIRCBUF16 hBuffer);
// Engine milliseconds of the record the next take would take, copied into
// pRecord when given; 0xFFFFFFFF when none waits. Takes nothing.
DWORD GetNextTime16(HCIRCBUF16 hBuffer, EngineEventRecord* pRecord);
BOOL IsBufEmpty16(HCIRCBUF16 hBuffer);
BOOL IsBufFull16(HCIRCBUF16 hBuffer);
int32_t CBufGetDir16(HCIRCBUF16 hBuffer);
void CBufSetDir16(HCIRCBUF16 hBuffer, int32_t nDirection);
// Takes and drops one record in the current direction, then turns round.
void ChangeDir16(HCIRCBUF16 hBuffer);

BOOL IsPending_WM_PERIOD16(HCIRCBUF16 hBuffer);
BOOL IsPending_WM_TAKENEVENT16(HCIRCBUF16 hBuffer);
BOOL IsPending_WM_BUFFEREMPTY16(HCIRCBUF16 hBuffer);
BOOL IsPending_WM_INPUTEVENT16(HCIRCBUF16 hBuffer);
void SetPending_WM_PERIOD16(HCIRCBUF16 hBuffer, int nPending);
void SetPending_WM_BUFFEREMPTY16(HCIRCBUF16 hBuffer, int nPending);
void SetPending_WM_INPUTEVENT16(HCIRCBUF16 hBuffer, int nPending);
// Non-zero: one more WM_TAKENEVENT in flight, the flag set from 30 on;
// zero: one handled, the flag cleared at 20 and below.
void SetPending_WM_TAKENEVENT16(HCIRCBUF16 hBuffer, int nPending);

// A short message (bit 31 clear) goes at once to its slot, or to every open
// slot for a top byte of 32 or more, after the slots of dwData and the
// message's own are enabled; an engine command (top byte 0x81-0x9E) runs;
// any other word does nothing.
void MidiMessage16(DWORD dwWord, DWORD dwData);

// Playback timing. StartTimer16 starts the periodic tick at the period
// (raised to the engine's 1 ms minimum) with the engine time starting at the
// first buffered record; a period of 0 only stops it. 1 when the tick runs
// or external sync waits for clock. The lengths are engine milliseconds.
int StartTimer16(DWORD dwPeriod, DWORD dwBarLength, DWORD dwBeatLength, DWORD dwMsPerClock, int32_t nStartTick,
                 HWND hWindow, HCIRCBUF16 hBuffer, WORD wFlags, DWORD dwSlotMask);
// Stores the same without starting the tick or touching the clock: 1.
int SetTimerData16(DWORD dwPeriod, DWORD dwBarLength, DWORD dwBeatLength, DWORD dwMsPerClock, int32_t nStartTick,
                   HWND hWindow, HCIRCBUF16 hBuffer, WORD wFlags, DWORD dwSlotMask);
void StopTimer16();
// Moves the engine clock to the tick and takes every record that waits,
// at once; a non-zero nReset first sets the clock's anchors to 0.
void GoToTime16(int32_t nTick, HWND hWindow, HCIRCBUF16 hBuffer, int nReset);
// The periodic tick, and the multimedia timer's callback. With a timer id
// only due records are taken and the metronome runs; without one (0) every
// waiting record is taken. dwTime is the engine time in ms (its low 32
// bits, signed), or TICK_READS_CLOCK to read it from the clock.
constexpr UINT_PTR TICK_READS_CLOCK = 0x7FFFFFFF;
void Timer16Tick(UINT_PTR uTimerID, UINT uMsg, UINT_PTR dwTime, UINT_PTR dw1, UINT_PTR dw2);
// The clock source in ms: the external clock under external sync, else the
// steady clock.
int32_t EngineTimeMs();

// Engine flags of StartTimer16 and the commands 0x91/0x92.
constexpr WORD ENGINE_FLAG_EXTERNAL_SYNC = 0x01;
constexpr WORD ENGINE_FLAG_BAR_CLICK = 0x02;
constexpr WORD ENGINE_FLAG_BEAT_CLICK = 0x04;
constexpr WORD ENGINE_FLAG_RECORD_THRU = 0x40;

// The receiver of the notifications: the process-wide playback window.
class IEngineNotificationWindow {
public:
    virtual LRESULT OnPeriodMsg(WPARAM wParam, LPARAM lParam) = 0;
    virtual LRESULT OnTakenEventMsg(WPARAM wParam, LPARAM lParam) = 0;
    virtual LRESULT OnBufferEmptyMsg(WPARAM wParam, LPARAM lParam) = 0;
    virtual LRESULT OnInputEventMsg(WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~IEngineNotificationWindow() = default;
};

// The window's constructor registers it and its destructor removes it; a
// notification that runs while none is registered goes nowhere. GUI thread.
void RegisterPlaybackWindow(IEngineNotificationWindow* pWindow);
void UnregisterPlaybackWindow(IEngineNotificationWindow* pWindow);
IEngineNotificationWindow* GetPlaybackWindow();

// Output devices: the native sounds devices first, then the system MIDI
// outputs; device 0xFFFFFFFF is the null device of the mapper slot.
struct tagMidiOutHandle16;
using HMIDIOUT16 = tagMidiOutHandle16*;

using MidiOutGetNumDevsProc = UINT (*)();
using MidiOutGetDevCapsAProc = MMRESULT (*)(UINT uDeviceID, MIDIOUTCAPSA* pCaps, UINT cbCaps);
using MidiOutOpenProc = MMRESULT (*)(CNativeSoundsDevice** ppDevice, UINT uDeviceID, UINT_PTR dwCallback,
                                     UINT_PTR dwInstance, DWORD fdwOpen);
using MidiOutCloseProc = MMRESULT (*)(CNativeSoundsDevice* pDevice);
using MidiOutResetProc = MMRESULT (*)(CNativeSoundsDevice* pDevice);
using MidiOutShortMsgProc = MMRESULT (*)(CNativeSoundsDevice* pDevice, DWORD dwMsg);
using MidiOutGetVolumeProc = MMRESULT (*)(CNativeSoundsDevice* pDevice, DWORD* pdwVolume);
// The volume: left in bits 0-15, right in bits 16-31.
using MidiOutSetVolumeProc = MMRESULT (*)(CNativeSoundsDevice* pDevice, DWORD dwVolume);

void RegisterCustomMidiOutGetNumDevsProc16(MidiOutGetNumDevsProc pProc);
void RegisterCustomMidiOutGetDevCapsAProc16(MidiOutGetDevCapsAProc pProc);
void RegisterCustomMidiOutOpenProc16(MidiOutOpenProc pProc);
void RegisterCustomMidiOutCloseProc16(MidiOutCloseProc pProc);
void RegisterCustomMidiOutResetProc16(MidiOutResetProc pProc);
void RegisterCustomMidiOutShortMsgProc16(MidiOutShortMsgProc pProc);
void RegisterCustomMidiOutGetVolumeProc16(MidiOutGetVolumeProc pProc);
void RegisterCustomMidiOutSetVolumeProc16(MidiOutSetVolumeProc pProc);

// System outputs + native devices.
UINT MidiOutGetNumDevs16();
MMRESULT MidiOutGetDevCapsA16(UINT uDeviceID, MIDIOUTCAPSA* pCaps, UINT cbCaps);
// On any failure the handle is released and *phmo set to null.
MMRESULT MidiOutOpen16(HMIDIOUT16* phmo, UINT uDeviceID, UINT_PTR dwCallback, UINT_PTR dwInstance, DWORD fdwOpen);
// Releases the handle whatever the device answers.
MMRESULT MidiOutClose16(HMIDIOUT16 hmo);
MMRESULT MidiOutReset16(HMIDIOUT16 hmo);
MMRESULT MidiOutGetVolume16(HMIDIOUT16 hmo, DWORD* pdwVolume);
MMRESULT MidiOutSetVolume16(HMIDIOUT16 hmo, DWORD dwVolume);
MMRESULT MidiOutShortMsg16(HMIDIOUT16 hmo, DWORD dwMsg);

// Opens the slots of the mask that are not open and closes the open slots
// below its highest bit that it leaves out.
void EnableSound16(DWORD dwSlotMask);
// Closes every slot.
void DisableSound16();
// Silences every channel of the open slots below the open count.
void AllNotesOff16();
// MIDI input. No input device is offered on this platform, so echo only
// opens output slots and a recording takes what ENGINE_FEED_INPUT feeds in.
//
// Echo (MIDI thru) from the inputs of dwInputMask (bit d + 1: device d) to
// the slots of dwSlotMask, which it opens: 0 when a slot cannot be opened,
// leaving the echo masks as they were.
BOOL StartEcho16(DWORD dwInputMask, DWORD dwSlotMask);
// Ends echo and closes every open slot, each silenced first; while sound is
// enabled the slot mask opens again at once, so playback goes on. While
// recording only the echo to restore afterwards is forgotten. 1.
BOOL StopEcho16();
// Records the input of dwInputMask (bit d: device d) into the record
// buffer between the start and end ticks (-1: from the beginning, no
// end). nWaitForInput holds playback timing until the first message;
// otherwise it starts at once. The recording flag: 1 while recording.
int StartRecord16(DWORD dwPeriod, HWND hWindow, HCIRCBUF16 hPlayBuffer, HCIRCBUF16 hRecordBuffer,
                  int32_t nStartTick, int32_t nEndTick, int nWaitForInput, DWORD dwInputMask);
// Ends the recording and gives back the echo it replaced.
void StopRecord16();
// The input callbacks (kind MIM_OPEN or MIM_DATA, the device number as
// instance, the message and its time stamp in ms): the recording one, which
// holds the engine lock, and the echo-only one.
void MidiInProc16(HMIDIIN hInput, UINT uKind, UINT_PTR dwInstance, UINT_PTR dwMessage, UINT_PTR dwTime);
void MidiEchoToOutputs(HMIDIIN hInput, UINT uKind, UINT_PTR dwInstance, UINT_PTR dwMessage, UINT_PTR dwTime);

// Disables sound, resets the channel state and keeps the window: 1.
int InitializeDll16(HWND hNotificationWindow);
// The same without a window: 1.
int DllEntryPoint(int, int, int, int, int, int);

} // namespace tv
