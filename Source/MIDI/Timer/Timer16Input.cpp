// MIDI input: echo (thru) to output slots, recording into a record buffer
// and the external clock, with the input callbacks they run on.

#include "MIDI/Timer/Timer16State.h"

#include "Mac/MacMFC/WinApi/MidiPorts.h"

#include <algorithm>

namespace tv {

namespace {

constexpr DWORD MIDI_CLOCK = 0xF8;
constexpr DWORD MIDI_START = 0xFA;
constexpr DWORD MIDI_CONTINUE = 0xFB;
constexpr DWORD MIDI_STOP = 0xFC;
constexpr int32_t RECORD_NO_END = 0x7FFFFFFF;
// The input handle of a message fed in by ENGINE_FEED_INPUT; never used as
// a device.
const HMIDIIN FED_INPUT_HANDLE = reinterpret_cast<HMIDIIN>(static_cast<uintptr_t>(0xFFFF));

// The last slot that can hold a device: the mapper slot, then one per
// system output and native device.
int LastDeviceSlot()
{
    // Slot 0 is the mapper and slot n is device n - 1, so the device count is itself the index of
    // the last slot: three devices fill slots 0 to 3.
    return std::min(static_cast<int>(MidiOutGetNumDevs16()), ENGINE_SLOT_COUNT - 1);
}

bool InMask(DWORD dwMask, int nBit)
{
    // The range check comes first because shifting a 32-bit value by a negative count, or by 32 or
    // more, is undefined.
    return nBit >= 0 && nBit < 32 && ((dwMask >> nBit) & 1) != 0;
}

// Opens the empty slots of the mask; false at the first that fails.
bool OpenEchoSlots(DWORD dwSlotMask)
{
    tagEngineState16& state = EngineState();
    for (int nSlot = 0; nSlot <= LastDeviceSlot(); ++nSlot) {
        if (InMask(dwSlotMask, nSlot) && state.slots[nSlot] == nullptr && OpenSlot16(nSlot) != MMSYSERR_NOERROR)
            return false;
    }
    return true;
}

// Opens and starts the input devices of the echo mask (bit d + 1) that are
// not open, with the echo-only callback.
void OpenEchoInputs(DWORD dwInputMask)
{
    tagEngineInput16& input = EngineState().input;
    const UINT uCount = std::min(EngineState().uInputDeviceCount, ENGINE_INPUT_COUNT);
    for (UINT uDevice = 0; uDevice < uCount; ++uDevice) {
        // Here device 0 is bit 1, while StartRecord16 reads its own mask with device 0 at bit 0. A
        // non-null handle marks a device as open, which is why a failed open below puts null back.
        if (!InMask(dwInputMask, static_cast<int>(uDevice) + 1) || input.inputs[uDevice] != nullptr)
            continue;
        if (midiInOpen(&input.inputs[uDevice], uDevice, MidiEchoToOutputs, uDevice, CALLBACK_FUNCTION)
            == MMSYSERR_NOERROR)
            midiInStart(input.inputs[uDevice]);
        else
            input.inputs[uDevice] = nullptr;
    }
}

void CloseInputs()
{
    for (HMIDIIN& hInput : EngineState().input.inputs) {
        if (hInput == nullptr)
            continue;
        midiInStop(hInput);
        midiInReset(hInput);
        midiInClose(hInput);
        hInput = nullptr;
    }
}

// The recording thru: the message to the thru slot, or to every slot below
// the open count, with the thru channel put on channel messages.
void SendRecordThru(DWORD dwMessage)
{
    tagEngineState16& state = EngineState();
    const DWORD dwStatus = dwMessage & 0xFF;
    // Only channel messages carry a channel in their low four bits: with thru channel 5, status
    // 0x93 becomes 0x95, and system messages from 0xF0 up pass unchanged.
    if (state.byThruChannel != ENGINE_NO_SLOT && dwStatus >= MIDI_STATUS_NOTE_OFF && dwStatus < 0xF0)
        dwMessage = (dwMessage & ~DWORD{0xF}) | (state.byThruChannel & 0xF);
    if (state.byThruSlot != ENGINE_NO_SLOT) {
        if (IsSlotOpen(state.byThruSlot))
            SendToSlot16(state.byThruSlot, dwMessage);
        // A chosen thru slot that is closed swallows the message; it does not fall back to the
        // other slots.
        return;
    }
    for (int nSlot = 0; nSlot < std::min<int>(state.wOpenCount, ENGINE_SLOT_COUNT); ++nSlot)
        SendToSlot16(nSlot, dwMessage);
}

// A system message under external sync moves the clock; true when the
// message is done with (everything but the stop).
bool RunExternalClock(DWORD dwStatus)
{
    tagEngineState16& state = EngineState();
    tagEngineInput16& input = state.input;
    switch (dwStatus) {
    case MIDI_CLOCK:
        if (input.bExternalRunning) {
            // The tick runs before the clock advances, so the first clock after a start is handled
            // at 0 ms and the second at dwMsPerClock.
            Timer16Tick(0, 0, TICK_READS_CLOCK, 0, 0);
            state.clock.nExternalClockMs += static_cast<int32_t>(state.clock.dwMsPerClock);
        }
        return true;
    case MIDI_START:
        input.bExternalRunning = TRUE;
        state.clock.nExternalClockMs = 0;
        input.nRecordOrigin = 0;
        return true;
    case MIDI_CONTINUE:
        // Unlike a start, a continue keeps nExternalClockMs, so the time goes on from where the
        // stop left it.
        input.bExternalRunning = TRUE;
        return true;
    case MIDI_STOP:
        input.bExternalRunning = FALSE;
        // The stop is handed back so that MidiInProc16 can record it.
        return false;
    default:
        return true;
    }
}

// The first input starts playback timing, as StartTimer16 with what the
// recording stored.
void StartTimingAtFirstInput(int32_t nTimeStamp)
{
    tagEngineState16& state = EngineState();
    tagEngineClock16& clock = state.clock;
    tagEngineInput16& input = state.input;
    EnableSound16(state.dwSlotMask);
    if (clock.dwPeriod != 0)
        StartTimer16(clock.dwPeriod, clock.dwBarLength, clock.dwBeatLength, clock.dwMsPerClock, clock.nStartTick,
                     state.hNotificationWindow, state.hPlayBuffer, clock.wFlags, state.dwSlotMask);
    // Subtracting this offset from a time stamp puts the first input at nRecordStart. A first
    // stamp of 5000 with a start at 2000 gives 3000, and a message stamped 5250 is then recorded
    // at 2250.
    input.nRecordOffset =
        clock.bExternalSync ? clock.nExternalClockMs : EngineMsDifference(nTimeStamp, input.nRecordStart);
    input.bFirstInputPending = FALSE;
}

} // namespace

void MidiEchoToOutputs(HMIDIIN, UINT, UINT_PTR, UINT_PTR dwMessage, UINT_PTR)
{
    CMidiEngineLockTurn lock;
    tagEngineState16& state = EngineState();
    for (int nSlot = 0; nSlot <= LastDeviceSlot(); ++nSlot) {
        if (InMask(state.input.dwEchoSlotMask, nSlot))
            SendToSlot16(nSlot, static_cast<DWORD>(dwMessage));
    }
}

// Serves the recording devices, FeedInput16 and the engine itself, which calls it with a null
// handle to set the origin or to start the timing without recording anything. The echo goes out
// first, before any message is filtered; then system messages are sorted out, the first input
// starts playback, and what remains goes to the thru and the record buffer.
void MidiInProc16(HMIDIIN hInput, UINT uKind, UINT_PTR dwInstance, UINT_PTR dwMessage, UINT_PTR dwTime)
{
    CMidiEngineLockTurn lock;
    tagEngineState16& state = EngineState();
    tagEngineInput16& input = state.input;
    const int32_t nClock = EngineTimeMs();
    if (input.dwEchoSlotMask != 0)
        MidiEchoToOutputs(hInput, uKind, dwInstance, dwMessage, dwTime);
    if (uKind == MIM_OPEN) {
        input.nRecordOrigin = nClock;
        return;
    }
    if (uKind != MIM_DATA)
        return;
    const DWORD dwStatus = static_cast<DWORD>(dwMessage) & 0xFF;
    if (dwStatus >= 0xF0) {
        // Under external sync only the stop comes through; without it the clock messages have no
        // effect, and again only the stop goes on.
        if (state.clock.bExternalSync ? RunExternalClock(dwStatus) : dwStatus != MIDI_STOP)
            return;
    }
    const int32_t nTimeStamp = static_cast<int32_t>(static_cast<uint32_t>(dwTime));
    if (input.bFirstInputPending)
        StartTimingAtFirstInput(nTimeStamp);
    // The engine time at which recorded time is 0: inputs opened at 100000 with an offset of 3000
    // give 103000.
    state.clock.nOrigin = input.nRecordOrigin + input.nRecordOffset;
    if (hInput == nullptr)
        return;

    // The top byte carries the device number and the low three the message: device 2 with 0x643C90
    // gives 0x02643C90.
    DWORD dwWord = static_cast<DWORD>(dwInstance) << 24 | (static_cast<DWORD>(dwMessage) & 0xFFFFFF);
    int32_t nTime = EngineMsDifference(state.clock.bExternalSync ? state.clock.nExternalClockMs : nTimeStamp,
                                       input.nRecordOffset);
    // A message past the end is stored as a stop at the end time itself, while the thru below
    // still sends the message as it came.
    if (nTime > input.nRecordEnd) {
        nTime = input.nRecordEnd;
        dwWord = MIDI_STOP;
    }
    if (state.bSoundEnabled && state.clock.bRecordThru)
        SendRecordThru(static_cast<DWORD>(dwMessage) & 0xFFFFFF);
    if (tagCircularBuffer16* pRecordBuffer = CircularBufferOf(input.hRecordBuffer)) {
        const EngineEventRecord record{EngineMsToTick(nTime), dwWord, dwWord, nullptr, nullptr};
        PutEvent16(input.hRecordBuffer, &record);
        PostInputEventNotification(*pRecordBuffer);
    }
}

void FeedInput16(DWORD dwWord)
{
    CMidiEngineLockTurn lock;
    // A device's stamps count from the start of its input, so the engine's clock is brought to the
    // same base. The handle passed on is not null, which gets the message past the check that ends
    // the engine's own calls.
    const int32_t nTimeStamp = EngineMsDifference(EngineTimeMs(), EngineState().input.nRecordOrigin);
    MidiInProc16(FED_INPUT_HANDLE, MIM_DATA, 0, dwWord & 0xFFFFFF, static_cast<uint32_t>(nTimeStamp));
}

void CheckRecordEnd16(int32_t nNow)
{
    const tagEngineInput16& input = EngineState().input;
    // Adding the offset turns the end back into a time stamp, from which MidiInProc16 subtracts it
    // again. With RECORD_NO_END the condition cannot hold, as no int32_t is larger.
    if (input.bRecording && nNow > input.nRecordEnd)
        MidiInProc16(nullptr, MIM_DATA, 0, MIDI_STOP,
                     static_cast<uint32_t>(input.nRecordEnd + input.nRecordOffset));
}

// During a recording MidiInProc16 does the echo, so the inputs are left alone and the input mask
// is only saved for StopRecord16 to open them later. If a slot fails to open, the masks keep their
// earlier values, but whatever was opened before it stays open.
BOOL StartEcho16(DWORD dwInputMask, DWORD dwSlotMask)
{
    CMidiEngineLockTurn lock;
    tagEngineInput16& input = EngineState().input;
    if (!input.bRecording)
        OpenEchoInputs(dwInputMask);
    if (!OpenEchoSlots(dwSlotMask))
        return FALSE;
    input.dwEchoSlotMask = input.dwSavedEchoSlotMask = dwSlotMask;
    input.dwSavedEchoInputMask = dwInputMask;
    return TRUE;
}

BOOL StopEcho16()
{
    CMidiEngineLockTurn lock;
    tagEngineState16& state = EngineState();
    tagEngineInput16& input = state.input;
    // The recording holds the inputs now. With the saved masks at 0, StopRecord16 opens nothing
    // and ends the echo by copying that 0 into dwEchoSlotMask.
    if (input.bRecording) {
        input.dwSavedEchoInputMask = input.dwSavedEchoSlotMask = 0;
        return TRUE;
    }
    CloseInputs();
    for (int nSlot = 0; nSlot < ENGINE_SLOT_COUNT; ++nSlot) {
        if (state.slots[nSlot] != nullptr)
            CloseSlot16(nSlot);
    }
    // Playback under a running tick must not go silent.
    if (state.bSoundEnabled)
        EnableSound16(state.dwSlotMask);
    input.dwEchoSlotMask = 0;
    return TRUE;
}

int StartRecord16(DWORD dwPeriod, HWND hWindow, HCIRCBUF16 hPlayBuffer, HCIRCBUF16 hRecordBuffer,
                  int32_t nStartTick, int32_t nEndTick, int nWaitForInput, DWORD dwInputMask)
{
    CMidiEngineLockTurn lock;
    StopRecord16();
    tagEngineState16& state = EngineState();
    tagEngineInput16& input = state.input;
    // The echo holds its inputs with the echo-only callback, so they are closed here and opened
    // below with MidiInProc16. StopEcho16 clears the live mask but not the saved ones, as
    // bRecording is FALSE by now; putting the mask back lets MidiInProc16 go on echoing.
    if (input.dwEchoSlotMask != 0) {
        StopEcho16();
        input.dwEchoSlotMask = input.dwSavedEchoSlotMask;
    } else {
        input.dwSavedEchoInputMask = input.dwSavedEchoSlotMask = 0;
    }

    input.nRecordStart = nStartTick == -1 ? 0 : EngineTickToMs(nStartTick);
    if (nEndTick == -1)
        input.nRecordEnd = RECORD_NO_END;
    else
        input.nRecordEnd = nEndTick >= RECORD_NO_END ? nEndTick : EngineTickToMs(nEndTick);
    state.hPlayBuffer = hPlayBuffer;
    input.hRecordBuffer = hRecordBuffer;
    state.clock.dwPeriod = dwPeriod;
    state.hNotificationWindow = hWindow;
    input.bFirstInputPending = nWaitForInput != 0;
    input.dwRecordInputMask = dwInputMask;
    state.clock.nLastTime = 0;
    state.tempo.nAnchorMs = state.tempo.nAnchorTick = 0;
    if (hRecordBuffer != 0) {
        CircularBufferOf(hRecordBuffer)->nPendingPeriod = 0;
        SetPending_WM_TAKENEVENT16(hRecordBuffer, 0);
    }
    // Until a first input replaces the offset, a time stamp of 50 with a start at 2000 is recorded
    // at 50 + 2000 = 2050.
    state.clock.nOrigin = input.nRecordOffset = -input.nRecordStart;
    input.nRecordOrigin = 0;

    if (dwInputMask == 0) {
        // No device will report its opening here, so the MIM_OPEN that sets nRecordOrigin is sent
        // by hand.
        MidiInProc16(nullptr, MIM_OPEN, 0, 0, static_cast<uint32_t>(EngineTimeMs()));
        input.bRecording = TRUE;
    } else {
        const UINT uCount = std::min(state.uInputDeviceCount, ENGINE_INPUT_COUNT);
        for (UINT uDevice = 0; uDevice < uCount; ++uDevice) {
            if (!InMask(dwInputMask, static_cast<int>(uDevice)))
                continue;
            if (midiInOpen(&input.inputs[uDevice], uDevice, MidiInProc16, uDevice, CALLBACK_FUNCTION)
                != MMSYSERR_NOERROR) {
                // A device that cannot be opened is passed over; one that opens is enough for the
                // recording to start.
                input.inputs[uDevice] = nullptr;
                continue;
            }
            midiInStart(input.inputs[uDevice]);
            input.bRecording = TRUE;
        }
        if (!input.bRecording)
            return 0;
    }
    if (nWaitForInput == 0 && !state.clock.bExternalSync) {
        // Acts as the first input itself: the empty message with time stamp 0 starts playback and
        // sets the offset to -nRecordStart, and the null handle keeps it from being recorded.
        input.bFirstInputPending = TRUE;
        MidiInProc16(nullptr, MIM_DATA, 0, 0, 0);
    }
    return input.bRecording;
}

void StopRecord16()
{
    CMidiEngineLockTurn lock;
    tagEngineInput16& input = EngineState().input;
    if (input.bRecording) {
        CloseInputs();
        input.bRecording = FALSE;
    }
    input.bExternalRunning = FALSE;
    if (input.dwEchoSlotMask == 0)
        return;
    OpenEchoInputs(input.dwSavedEchoInputMask);
    if (!OpenEchoSlots(input.dwSavedEchoSlotMask))
        return;
    input.dwEchoSlotMask = input.dwSavedEchoSlotMask;
}

} // namespace tv
