#pragma once
// The engine's process-wide state, which its files share and tests read:
// the slots with their devices, the channel state, the metronome's clicks,
// the tempo map and the clock. All of it is guarded by the engine lock.

#include "Mac/MacMFC/WinApi/TimeFunctions.h"
#include "MIDI/Timer/MidiEngine.h"
#include "MIDI/Timer/Timer16.h"

#include <array>

namespace tv {

enum MidiOutKind : int32_t {
    kindNullDevice = 0,   // the mapper slot: every call answers 5
    kindSystemOutput = 1,
    kindNativeDevice = 2,
};

// What MidiOutOpen16 makes and the other device functions take.
struct tagMidiOutHandle16 {
    MidiOutKind nKind;
    void* pDevice;   // the system output object or the CNativeSoundsDevice
};

// Status bytes of the messages the engine makes itself.
constexpr DWORD MIDI_STATUS_NOTE_OFF = 0x80;
constexpr DWORD MIDI_STATUS_NOTE_ON = 0x90;
constexpr DWORD MIDI_STATUS_CONTROL_CHANGE = 0xB0;

// Velocity percentages that are no percentage.
constexpr int32_t VELOCITY_UNSCALED = -1;
constexpr int32_t VELOCITY_BY_DEVICE = -2;

// Made with the values of a reset.
struct tagSlotVolume16 {
    DWORD dwSavedVolume = 0xFFFFFFFF;  // the device's own, put back when the slot closes
    WORD wLeft = 0xFFFF;
    WORD wRight = 0xFFFF;
    int32_t nVelocityPercent = VELOCITY_UNSCALED;  // >= 0 scales note velocities
};

struct tagChannelState16 {
    BYTE byFilter = 0;               // CHANNEL_FLAG_... bits
    int8_t nTranspose = 0;
    uint64_t soundingKeys[2] = {};   // keys 0-63, 64-127
    BYTE bySoundingCount = 0;
};

// Clicks closer than this many ms to the last one are held back.
constexpr int32_t CLICK_SPACING_MS = 5;

// No slot: the thru goes to every slot, the metronome to the first open one.
constexpr BYTE ENGINE_NO_SLOT = 255;

struct tagMetronome16 {
    BYTE bySlot = ENGINE_NO_SLOT;
    BYTE byChannel = 9;
    BYTE byAccentKey = 42;
    BYTE byAccentVelocity = 120;
    BYTE byBeatKey = 42;
    BYTE byBeatVelocity = 90;
    // A click's note-on went out and its note-off is still due.
    BOOL bAccentPending = FALSE;
    BOOL bBeatPending = FALSE;
    DWORD dwAccentOn = 0;
    DWORD dwAccentOff = 0;
    DWORD dwBeatOn = 0;
    DWORD dwBeatOff = 0;

    void RebuildClicks();
};

// Converts between engine ticks and engine milliseconds, piecewise linear
// from the anchor of the last tempo change. A change that would leave a
// divisor 0 is refused, so ticks per second are never 0, nor the bar's and
// beat's lengths that a tempo or meter change derives.
struct tagTempoMap16 {
    WORD wTicksPerSecond = 96;
    WORD wTicksPerWhole = 96;
    DWORD dwTempo = 1000;           // microseconds per whole note
    DWORD dwSpeedFactor = 1;
    DWORD dwMultiplier = 1;
    DWORD dwDivisor = 1;
    BOOL bTicksFollowTempo = FALSE; // tempo mode 1: a tempo alters ticks per whole note
    BOOL bOverride = FALSE;         // a tempo given directly: buffered tempos are ignored
    WORD wNumerator = 4;
    WORD wDenominator = 4;
    WORD wBarTicks = 96;
    // One anchor serves both directions: a tempo change moves them together.
    int32_t nAnchorMs = 0;
    int32_t nAnchorTick = 0;
};

// The engine clock, the playback parameters and the metronome's grid.
struct tagEngineClock16 {
    int32_t nOrigin = 0;        // engine time = clock source - origin
    int32_t nLastTime = 0;      // engine time of the last tick
    int32_t nLastPostedTick = 0;
    int32_t nExternalClockMs = 0;
    UINT_PTR uTimerId = 0;
    // What StartTimer16 gives the timer to call: Timer16Tick, unless a
    // timing measurement wraps it.
    LPTIMECALLBACK lpTickProc = Timer16Tick;
    BOOL bRunning = FALSE;
    BOOL bTickInProgress = FALSE;
    DWORD dwPeriod = 0;
    DWORD dwBarLength = 0;
    DWORD dwBeatLength = 0;
    DWORD dwMsPerClock = 0;
    int32_t nStartTick = 0;
    WORD wFlags = 0;
    WORD wFlagMask = 0;
    BOOL bExternalSync = FALSE;
    BOOL bMetronomeOn = FALSE;
    BOOL bRecordThru = FALSE;
    BYTE byCountInBars = 2;
    // The grid in engine milliseconds (unsigned, as the grid wraps).
    DWORD dwNextBar = 0;
    DWORD dwNextBeat = 0;
    int32_t nLastClick = -1000;
};

// MIDI input: thru (echo), the recording and the external clock's run
// state. The external clock itself is the clock's nExternalClockMs.
constexpr UINT ENGINE_INPUT_COUNT = 32;

struct tagEngineInput16 {
    std::array<HMIDIIN, ENGINE_INPUT_COUNT> inputs{};
    BOOL bRecording = FALSE;
    DWORD dwRecordInputMask = 1;   // bit d: input device d
    DWORD dwEchoSlotMask = 0;      // echo is active while not 0
    DWORD dwSavedEchoInputMask = 0; // bit d + 1: input device d
    DWORD dwSavedEchoSlotMask = 0;
    HCIRCBUF16 hRecordBuffer = 0;
    int32_t nRecordStart = 0;      // engine ms
    int32_t nRecordEnd = 0x7FFFFFFF;
    BOOL bFirstInputPending = TRUE;
    int32_t nRecordOrigin = 0;     // clock source when the input opened
    int32_t nRecordOffset = 0;     // clock source of the record start
    BOOL bExternalRunning = FALSE;
};

struct tagEngineState16 {
    std::array<HMIDIOUT16, ENGINE_SLOT_COUNT> slots{};
    std::array<tagSlotVolume16, ENGINE_SLOT_COUNT> volumes{};
    std::array<tagChannelState16, ENGINE_SLOT_COUNT * ENGINE_CHANNEL_COUNT> channels{};
    int8_t nGlobalTranspose = 0;
    BOOL bSoundEnabled = FALSE;
    DWORD dwSlotMask = 1;
    WORD wOpenCount = 0;       // slots up to the highest bit of the last mask
    BYTE byThruSlot = ENGINE_NO_SLOT;
    BYTE byThruChannel = ENGINE_NO_SLOT;
    tagMetronome16 metronome;
    tagTempoMap16 tempo;
    tagEngineClock16 clock;
    HCIRCBUF16 hPlayBuffer = 0;
    HWND hNotificationWindow = nullptr;
    UINT uInputDeviceCount = 0;
    tagEngineInput16 input;
};

tagEngineState16& EngineState();

// Holds the engine lock for a scope, when the lock exists.
class CMidiEngineLockTurn {
public:
    CMidiEngineLockTurn() : m_bLocked(LockMidiEngine()) {}
    ~CMidiEngineLockTurn()
    {
        if (m_bLocked)
            UnlockMidiEngine();
    }
    CMidiEngineLockTurn(const CMidiEngineLockTurn&) = delete;
    CMidiEngineLockTurn& operator=(const CMidiEngineLockTurn&) = delete;

private:
    BOOL m_bLocked;
};

// a - b on the wrapping 32-bit millisecond clock.
inline int32_t EngineMsDifference(int32_t nA, int32_t nB)
{
    return static_cast<int32_t>(static_cast<uint32_t>(nA) - static_cast<uint32_t>(nB));
}

// Engine milliseconds of an engine tick under the current tempo, and back
// (rounded to the nearest tick).
int32_t EngineTickToMs(int32_t nTick);
int32_t EngineMsToTick(int32_t nMs);

// Notifications to the playback window. The buffer forms keep the pending
// flags: WM_PERIOD, WM_BUFFEREMPTY and WM_INPUTEVENT are posted only while
// their flag is clear (TRUE when posted), WM_TAKENEVENT every time, with the
// record's time and the pointer of the direction it was taken in.
void PostEngineNotification(UINT nMessage, WPARAM wParam, LPARAM lParam);
BOOL PostPeriodNotification(tagCircularBuffer16& buffer, int32_t nTick);
BOOL PostBufferEmptyNotification(tagCircularBuffer16& buffer);
BOOL PostInputEventNotification(tagCircularBuffer16& buffer);
void PostTakenEventNotification(tagCircularBuffer16& buffer, const EngineEventRecord& record);

// The channel state's commands and reset.
void ResetChannelState16();
void RunSlotCommand16(DWORD dwWord, DWORD dwData);
// The clock's, tempo's and metronome's commands.
void RunClockCommand16(DWORD dwWord, DWORD dwData);
// Runs ENGINE_FEED_INPUT: the word's message comes in from input device 0.
void FeedInput16(DWORD dwWord);
// The tick's end of the recording range: once the engine time is past the
// record end, the stop goes through the input callback.
void CheckRecordEnd16(int32_t nNow);
// Stores the engine flags and the switches derived from them.
void SetEngineFlags16(WORD wFlags);
// The record the next take would take in the buffer's direction, or null
// when none waits.
const EngineEventRecord* PeekNextRecord(const tagCircularBuffer16& buffer);
// Whether the slot is below 32 and open.
bool IsSlotOpen(int nSlot);
// Opens the slot's device (the mapper's null device for slot 0, device
// slot - 1 otherwise) into the empty slot.
MMRESULT OpenSlot16(int nSlot);
// Silences the open slot, puts the device's volume back and closes it.
void CloseSlot16(int nSlot);
// Sends a short message to the slot's device, when the slot is open.
void SendToSlot16(int nSlot, DWORD dwMessage);
// The pending click's note-off goes to the open metronome slot: the beat's
// when bBeat and it is pending, else the accent's when bAccent and it is.
// The flags asked are cleared.
void SendPendingClickOff(bool bAccent, bool bBeat);

} // namespace tv
