#pragma once
// The program's way into the sequencer engine: its start-up, the engine lock
// that every engine function holds, one forwarding function per engine
// function, and the builders of engine command words.
//
// The immediate sends (MidiMessageLocked, EnableSound, StartEcho, StopEcho)
// pass through a sink, which is the engine itself unless a test puts a
// recorder in its place.

#include "MIDI/Timer/Timer16.h"

namespace tv {

// Makes the system MIDI port manager and its ports, then the engine lock,
// registers the native device procedures and resets the engine with the
// window. False, and no port manager, when the ports cannot be made.
bool InitMidiEngine(HWND hNotificationWindow);

// Before InitMidiEngine there is no lock: Lock and Unlock do nothing (Lock
// answers FALSE) and TryLock answers FALSE.
BOOL LockMidiEngine();
void UnlockMidiEngine();
// Takes the lock only when no other thread holds it.
BOOL TryLockMidiEngine();

class IMidiEngineSink {
public:
    virtual ~IMidiEngineSink() = default;
    virtual void MidiMessage(DWORD dwWord, DWORD dwData) = 0;
    virtual void EnableSound(DWORD dwSlotMask) = 0;
    virtual BOOL StartEcho(DWORD dwInputMask, DWORD dwOutputMask) = 0;
    virtual BOOL StopEcho() = 0;
};

// Puts the sink in place (null: the engine) and answers the one before
// (null for the engine).
IMidiEngineSink* SetMidiEngineSink(IMidiEngineSink* pSink);

void AllNotesOff();
HCIRCBUF16 AllocCircularBuffer(DWORD dwCapacity);
void CBufSetDir(HCIRCBUF16 hBuffer, int32_t nDirection);
void ClearCircularBuffer(HCIRCBUF16 hBuffer);
void EnableSound(DWORD dwSlotMask);
void FreeCircularBuffer(HCIRCBUF16 hBuffer);
int GetEvent(HCIRCBUF16 hBuffer, EngineEventRecord* pRecord);
int GetLastPutTime(HCIRCBUF16 hBuffer);
void GoToTime(int32_t nTick, HWND hWindow, HCIRCBUF16 hBuffer, int nReset);
int IsBufFull(HCIRCBUF16 hBuffer);
void MidiMessageLocked(DWORD dwWord, DWORD dwData);
// Whether the engine's output slot has its device open.
bool IsOutputSlotOpen(int nSlot);
MMRESULT MidiOutGetDevCapsA(UINT uDeviceID, MIDIOUTCAPSA* pCaps, UINT cbCaps);
UINT MidiOutGetNumDevs();
void PutEvent(HCIRCBUF16 hBuffer, const EngineEventRecord* pRecord);
void SetPendingBufferEmpty(HCIRCBUF16 hBuffer, int nPending);
void SetPendingInputEvent(HCIRCBUF16 hBuffer, int nPending);
void SetPendingPeriod(HCIRCBUF16 hBuffer, int nPending);
void SetPendingTakenEvent(HCIRCBUF16 hBuffer, int nPending);
int SetTimerData(DWORD dwPeriod, DWORD dwBarLength, DWORD dwBeatLength, DWORD dwMsPerClock, int32_t nStartTick,
                 HWND hWindow, HCIRCBUF16 hBuffer, WORD wFlags, DWORD dwSlotMask);
// MIDI thru from the inputs of the one mask to the slots of the other;
// false when an output slot cannot be opened.
bool StartEcho(DWORD dwInputMask, DWORD dwOutputMask);
int StartTimer(DWORD dwPeriod, DWORD dwBarLength, DWORD dwBeatLength, DWORD dwMsPerClock, int32_t nStartTick,
               HWND hWindow, HCIRCBUF16 hBuffer, WORD wFlags, DWORD dwSlotMask);
bool StopEcho();
void StopTimer();

// Engine commands.
constexpr BYTE ENGINE_CHANNEL_FLAGS = 0x81;
// Address 0xFFF (MakeAddressCommand with -1): the global transposition.
constexpr BYTE ENGINE_CHANNEL_TRANSPOSE = 0x82;
constexpr BYTE ENGINE_SLOT_VOLUME_LEFT = 0x83;
constexpr BYTE ENGINE_SLOT_VOLUME_RIGHT = 0x84;
// The slot's velocity scale in percent, set without asking the device.
constexpr BYTE ENGINE_SLOT_VELOCITY_SCALE = 0x85;
constexpr BYTE ENGINE_RESET_CHANNELS = 0x86;
// Clock, tempo and metronome: value form. 0x87/0x88 carry the ticks in bits
// 8-23 and the tempo mode in 0-7, the byte-form commands 0x8A-0x90 their
// byte in 8-15, 0x91/0x92 16 flag bits in 8-23, 0x93 the numerator in 16-23
// and the denominator's power of two in 8-15, 0x9D the divisor in 12-23
// and the multiplier in 0-11. 0x89, 0x93 and 0x9D take the tick of the
// change as data: -1 now, bit 31 set a tick given as an override.
constexpr BYTE ENGINE_TICKS_PER_SECOND = 0x87;
constexpr BYTE ENGINE_TICKS_PER_WHOLE = 0x88;
// Microseconds per quarter note; 0-3 set the speed factor instead.
constexpr BYTE ENGINE_TEMPO = 0x89;
constexpr BYTE ENGINE_METRONOME_SLOT = 0x8A;
constexpr BYTE ENGINE_METRONOME_CHANNEL = 0x8B;
constexpr BYTE ENGINE_ACCENT_VELOCITY = 0x8C;
constexpr BYTE ENGINE_BEAT_VELOCITY = 0x8D;
constexpr BYTE ENGINE_ACCENT_KEY = 0x8E;
constexpr BYTE ENGINE_BEAT_KEY = 0x8F;
constexpr BYTE ENGINE_COUNT_IN_BARS = 0x90;
constexpr BYTE ENGINE_FLAG_MASK = 0x91;
constexpr BYTE ENGINE_FLAG_VALUES = 0x92;
constexpr BYTE ENGINE_TIME_SIGNATURE = 0x93;
// The engine clock jumps to the tick in bits 0-23; everything is silenced.
constexpr BYTE ENGINE_LOCATE = 0x96;
constexpr BYTE ENGINE_THRU_TARGET = 0x97;
constexpr BYTE ENGINE_CLEAR_FILTERS = 0x98;
// The data argument is the slot mask.
constexpr BYTE ENGINE_REOPEN_SLOTS = 0x99;
constexpr BYTE ENGINE_ENABLE_SOUND = 0x9A;
constexpr BYTE ENGINE_DISABLE_SOUND = 0x9B;
constexpr BYTE ENGINE_REROUTE = 0x9C;
constexpr BYTE ENGINE_TEMPO_SCALE = 0x9D;
// The message in bits 0-23 comes in as from input device 0, now.
constexpr BYTE ENGINE_FEED_INPUT = 0x9E;
// The data argument of a change made now.
constexpr DWORD ENGINE_CHANGE_NOW = 0xFFFFFFFF;

// Filter bits of ENGINE_CHANNEL_FLAGS.
constexpr int CHANNEL_FLAG_PROGRAM_SET = 1;
constexpr int CHANNEL_FLAG_VOLUME_SET = 2;
constexpr int CHANNEL_FLAG_PAN_SET = 4;
constexpr int CHANNEL_FLAG_MUTED = 128;

// A channel address: slot × 16 + channel, 11 bits.
constexpr DWORD MakeChannelAddress(DWORD dwSlot, DWORD dwChannel)
{
    return ((dwSlot << 4) & 0x7FF) | (dwChannel & 0xF);
}
// Address in bits 12-23, value in 0-11.
constexpr DWORD MakeAddressCommand(DWORD dwCommand, DWORD dwAddress, DWORD dwValue)
{
    return dwCommand << 24 | ((dwAddress << 12) & 0xFFFFFF) | (dwValue & 0xFFF);
}
// Slot in bits 16-22 (7 bits kept), value in 0-15.
constexpr DWORD MakeSlotCommand(DWORD dwCommand, DWORD dwSlot, DWORD dwValue)
{
    return dwCommand << 24 | ((dwSlot << 16) & 0x7FFFFF) | (dwValue & 0xFFFF);
}
// A 24-bit value.
constexpr DWORD MakeValueCommand(DWORD dwCommand, DWORD dwValue)
{
    return dwCommand << 24 | (dwValue & 0xFFFFFF);
}
// Slot in bits 16-22, channel in 12-15, value in 0-11.
constexpr DWORD MakeSlotChannelCommand(DWORD dwCommand, DWORD dwSlot, DWORD dwChannel, DWORD dwValue)
{
    return dwCommand << 24 | ((dwSlot << 16) & 0x7FFFFF) | (((dwChannel << 12) | (dwValue & 0xFFF)) & 0xFFFF);
}
// A short message for a slot: status, then the two data bytes.
constexpr DWORD MakeShortMessage(int nSlot, int nStatus, int nData1, int nData2)
{
    return (static_cast<DWORD>(nSlot & 0xFF) << 24) | (static_cast<DWORD>(nData2 & 0xFF) << 16)
         | (static_cast<DWORD>(nData1 & 0xFF) << 8) | static_cast<DWORD>(nStatus & 0xFF);
}

} // namespace tv
