// Playback timing: starting and stopping the periodic tick, the tick that
// takes due records and sends them through the channel processing, and the
// metronome's clicks.

#include "MIDI/Timer/Timer16State.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// The shortest period the tick runs at, below the 10 ms the emulated timer
// capabilities answer other callers: a 10 ms tick sends records up to 10 ms
// late (about 5 ms on average), heard as uneven rhythm, where a 1 ms tick
// keeps them within about a millisecond for some 3 % of one core
// (engine_timing).
constexpr DWORD MIN_TICK_PERIOD = 1;

int32_t SignOf(int32_t nDirection)
{
    return (nDirection > 0) - (nDirection < 0);
}

void KillTickTimer()
{
    tagEngineClock16& clock = EngineState().clock;
    if (clock.bRunning) {
        if (clock.uTimerId != 0)
            timeKillEvent(clock.uTimerId);
        clock.uTimerId = 0;
        clock.bRunning = FALSE;
    }
}

// What StartTimer16 and SetTimerData16 both store.
void StoreParameters(DWORD dwPeriod, DWORD dwBarLength, DWORD dwBeatLength, DWORD dwMsPerClock, int32_t nStartTick,
                     HWND hWindow, HCIRCBUF16 hBuffer, WORD wFlags, DWORD dwSlotMask)
{
    tagEngineState16& state = EngineState();
    tagEngineClock16& clock = state.clock;
    state.hNotificationWindow = hWindow;
    state.hPlayBuffer = hBuffer;
    state.dwSlotMask = dwSlotMask;
    SetEngineFlags16(wFlags);
    clock.dwPeriod = dwPeriod;
    clock.dwBarLength = dwBarLength;
    clock.dwBeatLength = dwBeatLength;
    clock.dwMsPerClock = dwMsPerClock;
    clock.nStartTick = nStartTick;
    state.metronome.RebuildClicks();
    state.metronome.bAccentPending = state.metronome.bBeatPending = FALSE;
}

// Puts a grid point of the given spacing at or just past the first record
// time (unsigned: the grid wraps with the clock).
DWORD AlignGridPoint(DWORD dwPoint, DWORD dwLength, DWORD dwFirst)
{
    if (dwLength == 0)
        return dwPoint;
    if (dwFirst > dwPoint)
        dwPoint += dwLength * ((dwFirst - dwPoint) / dwLength + 1);
    if (dwFirst < dwPoint - dwLength)
        dwPoint -= dwLength * ((dwPoint - dwFirst) / dwLength);
    return dwPoint;
}

void SendClick(DWORD dwMessage)
{
    tagEngineState16& state = EngineState();
    if (HMIDIOUT16 hmo = state.slots[state.metronome.bySlot])
        MidiOutShortMsg16(hmo, dwMessage);
}

// One bar or beat of the grid per tick at most, none within the click
// spacing of the last click. A grid without lengths never moves.
void RunMetronome(int32_t nDirection, int32_t nSignedNow)
{
    tagEngineState16& state = EngineState();
    tagEngineClock16& clock = state.clock;
    tagMetronome16& metronome = state.metronome;
    if (clock.dwBarLength == 0 || clock.dwBeatLength == 0)
        return;
    if (nDirection * static_cast<int32_t>(clock.dwNextBeat) >= nSignedNow
        || std::abs(EngineMsDifference(clock.nLastTime, clock.nLastClick)) < CLICK_SPACING_MS)
        return;
    const bool bSlotOpen = state.bSoundEnabled && IsSlotOpen(metronome.bySlot);
    if (nDirection * static_cast<int32_t>(clock.dwNextBar) < nSignedNow) {
        clock.dwNextBeat = clock.dwNextBar + clock.dwBeatLength;
        clock.dwNextBar += clock.dwBarLength;
        if (bSlotOpen && clock.bMetronomeOn) {
            SendPendingClickOff(true, true);
            const bool bAccent = (clock.wFlags & ENGINE_FLAG_BAR_CLICK) != 0;
            SendClick(bAccent ? metronome.dwAccentOn : metronome.dwBeatOn);
            metronome.bAccentPending = bAccent;
            metronome.bBeatPending = !bAccent;
        }
    } else {
        clock.dwNextBeat += clock.dwBeatLength;
        if (bSlotOpen && (clock.wFlags & ENGINE_FLAG_BEAT_CLICK) != 0) {
            SendPendingClickOff(true, true);
            SendClick(metronome.dwBeatOn);
            metronome.bBeatPending = TRUE;
        }
    }
    clock.nLastClick = clock.nLastTime;
}

// A buffered short message to one slot: transposition, velocity scale and
// note tracking for notes, then the channel's filters.
void DispatchToSlot(int nSlot, DWORD dwMessage)
{
    tagEngineState16& state = EngineState();
    const DWORD dwStatus = dwMessage & 0xFF;
    tagChannelState16& channel = state.channels[nSlot * ENGINE_CHANNEL_COUNT + (dwStatus & 0xF)];
    if (dwStatus >= MIDI_STATUS_NOTE_OFF && dwStatus < MIDI_STATUS_NOTE_ON + 0x10) {
        const int nKey = static_cast<int>((dwMessage >> 8) & 0xFF);
        if (nKey == 0)
            return;
        // A key outside 0-127 would go out as a status byte and leave the
        // tracking row: such a note is dropped.
        const int nSounding = nKey + channel.nTranspose + state.nGlobalTranspose;
        if (nSounding < 0 || nSounding > 127)
            return;
        int nVelocity = static_cast<int>((dwMessage >> 16) & 0xFF);
        const int32_t nPercent = state.volumes[nSlot].nVelocityPercent;
        if (nPercent >= 0)
            nVelocity = std::clamp(static_cast<int8_t>(nVelocity) * nPercent / 100, 0, 127);
        dwMessage = dwStatus | static_cast<DWORD>(nSounding) << 8 | static_cast<DWORD>(nVelocity) << 16;

        uint64_t& row = channel.soundingKeys[nSounding / 64];
        const uint64_t bit = uint64_t{1} << (nSounding % 64);
        if ((dwStatus & 0x10) != 0) {
            if ((row & bit) == 0)
                ++channel.bySoundingCount;
            row |= bit;
        } else {
            if ((row & bit) != 0)
                --channel.bySoundingCount;
            row &= ~bit;
        }
    }
    const BYTE byFilter = channel.byFilter;
    const DWORD dwKind = dwStatus & 0xF0;
    const DWORD dwController = (dwMessage >> 8) & 0xFF;
    if ((byFilter & CHANNEL_FLAG_MUTED) != 0 || ((byFilter & CHANNEL_FLAG_PROGRAM_SET) != 0 && dwKind == 0xC0)
        || ((byFilter & CHANNEL_FLAG_VOLUME_SET) != 0 && dwKind == MIDI_STATUS_CONTROL_CHANGE && dwController == 7)
        || ((byFilter & CHANNEL_FLAG_PAN_SET) != 0 && dwKind == MIDI_STATUS_CONTROL_CHANGE && dwController == 10))
        return;
    if (HMIDIOUT16 hmo = state.slots[nSlot])
        MidiOutShortMsg16(hmo, dwMessage);
}

// A record's short message: to its slot, or for a slot byte of 32 or more
// to every open slot, each with its own channel processing.
void DispatchRecordMessage(DWORD dwWord)
{
    const DWORD dwSlot = dwWord >> 24;
    const DWORD dwMessage = dwWord & 0xFFFFFF;
    if (dwSlot < ENGINE_SLOT_COUNT) {
        DispatchToSlot(static_cast<int>(dwSlot), dwMessage);
        return;
    }
    for (int nSlot = 0; nSlot < ENGINE_SLOT_COUNT; ++nSlot) {
        if (IsSlotOpen(nSlot))
            DispatchToSlot(nSlot, dwMessage);
    }
}

// The tick's work, under the engine lock. A tick from the timer takes the
// records that are due and runs the metronome; any other takes every
// record that waits.
void RunTick(bool bByTimer, int32_t nTime)
{
    tagEngineState16& state = EngineState();
    tagEngineClock16& clock = state.clock;
    int32_t nNow;
    if (nTime == static_cast<int32_t>(TICK_READS_CLOCK)) {
        nNow = EngineMsDifference(EngineTimeMs(), clock.nOrigin);
    } else {
        nNow = nTime;
        clock.nOrigin = EngineMsDifference(EngineTimeMs(), nTime);
    }
    tagCircularBuffer16* pBuffer = CircularBufferOf(state.hPlayBuffer);
    const int32_t nTick = EngineMsToTick(nNow);
    const bool bMoved = std::abs(EngineMsDifference(clock.nLastPostedTick, nTick)) > 1
                     || std::abs(EngineMsDifference(clock.nLastTime, nNow)) > 1;
    if (pBuffer != nullptr && pBuffer->nPendingPeriod == 0 && bMoved) {
        clock.nLastPostedTick = nTick;
        PostPeriodNotification(*pBuffer, nTick);
    }
    clock.nLastTime = nNow;
    CheckRecordEnd16(nNow);
    const int32_t nDirection = pBuffer != nullptr ? SignOf(pBuffer->nDirection) : 1;
    int32_t nSignedNow = nDirection * nNow;
    if (bByTimer)
        RunMetronome(nDirection, nSignedNow);
    if (pBuffer == nullptr)
        return;

    while (pBuffer->nDirection != 0) {
        const EngineEventRecord* pNext = PeekNextRecord(*pBuffer);
        if (pNext == nullptr) {
            PostBufferEmptyNotification(*pBuffer);
            break;
        }
        const EngineEventRecord record = *pNext;
        const int32_t nRecordDirection = SignOf(pBuffer->nDirection);
        const int32_t nNext = EngineTickToMs(record.time);
        const DWORD dwWord = nRecordDirection > 0 ? record.message : record.backMessage;
        const bool bDue = nSignedNow >= nRecordDirection * nNext;
        EngineEventRecord taken;
        if (dwWord == ENGINE_REBASE_MARKER) {
            GetEvent16(state.hPlayBuffer, &taken);
            clock.nOrigin = EngineMsDifference(clock.nOrigin, EngineMsDifference(nNext, nNow));
            nNow = nNext;
            clock.nLastTime = 0;
            pBuffer->nDirection = 1;
            state.tempo.nAnchorMs = state.tempo.nAnchorTick = 0;
            if (bByTimer && !bDue)
                break;
            continue;
        }
        if (bByTimer && !bDue)
            break;
        GetEvent16(state.hPlayBuffer, &taken);
        PostTakenEventNotification(*pBuffer, record);
        if ((dwWord & 0x80000000) != 0) {
            const int32_t nOrigin = clock.nOrigin;
            MidiMessage16(dwWord, static_cast<DWORD>(record.time));
            if (clock.nOrigin != nOrigin) {
                nNow = EngineMsDifference(EngineTimeMs(), clock.nOrigin);
                clock.nLastTime = nNow;
                nSignedNow = SignOf(pBuffer->nDirection) * nNow;
            }
        } else if (state.bSoundEnabled) {
            DispatchRecordMessage(dwWord);
        }
    }
}

} // namespace

int32_t EngineTimeMs()
{
    const tagEngineClock16& clock = EngineState().clock;
    return clock.bExternalSync ? clock.nExternalClockMs : static_cast<int32_t>(GetTickCount());
}

int StartTimer16(DWORD dwPeriod, DWORD dwBarLength, DWORD dwBeatLength, DWORD dwMsPerClock, int32_t nStartTick,
                 HWND hWindow, HCIRCBUF16 hBuffer, WORD wFlags, DWORD dwSlotMask)
{
    CMidiEngineLockTurn lock;
    tagEngineState16& state = EngineState();
    tagEngineClock16& clock = state.clock;
    KillTickTimer();
    if (dwPeriod == 0)
        return clock.bRunning;
    dwPeriod = std::max(dwPeriod, MIN_TICK_PERIOD);
    state.tempo.nAnchorMs = state.tempo.nAnchorTick = 0;
    EnableSound16(dwSlotMask);
    StoreParameters(dwPeriod, dwBarLength, dwBeatLength, dwMsPerClock, nStartTick, hWindow, hBuffer, wFlags,
                    dwSlotMask);
    if (tagCircularBuffer16* pBuffer = CircularBufferOf(hBuffer)) {
        if (pBuffer->nDirection != 0)
            pBuffer->nDirection = 1;
        pBuffer->nPendingPeriod = 0;
        SetPending_WM_TAKENEVENT16(hBuffer, 0);
    }
    clock.dwNextBar = clock.dwNextBeat = static_cast<DWORD>(EngineTickToMs(nStartTick));
    // The engine time starts at the first record (past the clock when none
    // waits).
    const DWORD dwFirst = hBuffer != 0 ? GetNextTime16(hBuffer, nullptr) : 0xFFFFFFFF;
    clock.nOrigin = EngineMsDifference(EngineTimeMs(), static_cast<int32_t>(dwFirst));
    clock.nLastTime = 0;
    if (clock.byCountInBars == 0) {
        clock.dwNextBar = AlignGridPoint(clock.dwNextBar, clock.dwBarLength, dwFirst);
        clock.dwNextBeat = AlignGridPoint(clock.dwNextBeat, clock.dwBeatLength, dwFirst);
    }
    if (!clock.bExternalSync) {
        // A first tick that comes at once must find the lock free.
        const LPTIMECALLBACK lpTickProc = clock.lpTickProc;
        UnlockMidiEngine();
        const UINT_PTR uTimerId = timeSetEvent(dwPeriod, 0, lpTickProc, TICK_READS_CLOCK, TIME_PERIODIC);
        LockMidiEngine();
        clock.uTimerId = uTimerId;
    }
    clock.bRunning = clock.uTimerId != 0 || clock.bExternalSync;
    return clock.bRunning;
}

int SetTimerData16(DWORD dwPeriod, DWORD dwBarLength, DWORD dwBeatLength, DWORD dwMsPerClock, int32_t nStartTick,
                   HWND hWindow, HCIRCBUF16 hBuffer, WORD wFlags, DWORD dwSlotMask)
{
    CMidiEngineLockTurn lock;
    EnableSound16(dwSlotMask);
    StoreParameters(dwPeriod, dwBarLength, dwBeatLength, dwMsPerClock, nStartTick, hWindow, hBuffer, wFlags,
                    dwSlotMask);
    EngineState().clock.nLastTime = nStartTick;
    return 1;
}

void StopTimer16()
{
    CMidiEngineLockTurn lock;
    KillTickTimer();
}

void GoToTime16(int32_t nTick, HWND hWindow, HCIRCBUF16 hBuffer, int nReset)
{
    CMidiEngineLockTurn lock;
    tagEngineState16& state = EngineState();
    state.hPlayBuffer = hBuffer;
    state.hNotificationWindow = hWindow;
    if (nReset != 0) {
        state.clock.nLastTime = 0;
        state.tempo.nAnchorMs = state.tempo.nAnchorTick = 0;
    }
    Timer16Tick(0, 0, static_cast<uint32_t>(EngineTickToMs(nTick)), 0, 0);
}

void Timer16Tick(UINT_PTR uTimerID, UINT, UINT_PTR dwTime, UINT_PTR, UINT_PTR)
{
    // Never waits: a turn that finds the engine busy is skipped, and the
    // next one takes whatever became due meanwhile.
    if (!TryLockMidiEngine())
        return;
    tagEngineClock16& clock = EngineState().clock;
    if (!clock.bTickInProgress) {
        clock.bTickInProgress = TRUE;
        RunTick(uTimerID != 0, static_cast<int32_t>(static_cast<uint32_t>(dwTime)));
        clock.bTickInProgress = FALSE;
    }
    UnlockMidiEngine();
}

} // namespace tv
