// The engine's tempo map and the commands that change tempo, meter,
// metronome, engine flags and position.

#include "MIDI/Timer/Timer16State.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// Tempo counts microseconds per whole note, so this constant turns it into ticks per whole note or
// ticks per second.
constexpr uint64_t MICROSECONDS_PER_SECOND = 1000000;

struct tagMeterLengths {
    WORD wBarTicks = 0;
    DWORD dwBar = 0;   // ms
    DWORD dwBeat = 0;  // ms
};

// The bar's and beat's lengths under the map; false when either would be 0,
// which would stall the metronome's grid and divide by zero in its
// alignment.
bool ComputeLengths(const tagTempoMap16& map, tagMeterLengths* pLengths)
{
    if (map.wNumerator == 0 || map.wDenominator == 0 || map.wTicksPerSecond == 0)
        return false;
    // Multiplying first keeps the fraction. For 3/4 with 96 ticks per whole note and 96 per
    // second: 3 * 96 / 4 = 72 ticks, 72 * 1000 / 96 = 750 ms a bar, 250 ms a beat.
    pLengths->wBarTicks = static_cast<WORD>(static_cast<DWORD>(map.wNumerator) * map.wTicksPerWhole / map.wDenominator);
    pLengths->dwBar = static_cast<DWORD>(uint64_t{pLengths->wBarTicks} * 1000 / map.wTicksPerSecond);
    pLengths->dwBeat = pLengths->dwBar / map.wNumerator;
    return pLengths->dwBar != 0 && pLengths->dwBeat != 0;
}

// Moves a grid point so that it keeps its distance from the anchor in
// bars (or beats) when their length changes.
DWORD RescaleAround(DWORD dwPoint, int32_t nAnchor, DWORD dwNewLength, DWORD dwOldLength)
{
    // Without an old length there is no scale to convert from, so the point stays and the division
    // below is avoided.
    if (dwOldLength == 0)
        return dwPoint;
    // The signed difference lets points before the anchor scale too. With the anchor at 1000, a
    // point at 1600 and a bar going from 2000 to 1000 ms, the point moves to 600 * 1000 / 2000 +
    // 1000 = 1300.
    const int64_t nDistance = EngineMsDifference(static_cast<int32_t>(dwPoint), nAnchor);
    return static_cast<DWORD>(nDistance * dwNewLength / dwOldLength + nAnchor);
}

void SetLengths(const tagMeterLengths& lengths)
{
    tagEngineState16& state = EngineState();
    state.tempo.wBarTicks = lengths.wBarTicks;
    state.clock.dwBarLength = lengths.dwBar;
    state.clock.dwBeatLength = lengths.dwBeat;
}

// 0x89 and 0x9D. Everything is worked out on a copy of the map and applied
// only when no divisor would become 0 and ticks per second fit 16 bits.
void ChangeTempo(DWORD dwWord, DWORD dwData)
{
    tagEngineState16& state = EngineState();
    tagEngineClock16& clock = state.clock;
    tagTempoMap16 map = state.tempo;
    DWORD dwValue = dwWord & 0xFFFFFF;
    bool bReapply = true;
    if ((dwWord >> 24) == ENGINE_TEMPO_SCALE) {
        // Bits 12-23 hold the divisor and bits 0-11 the multiplier; 0 counts as 1. The tempo
        // itself stays: the division by 4 below cancels the multiplication by 4 further down.
        map.dwDivisor = std::max<DWORD>((dwWord >> 12) & 0xFFF, 1);
        map.dwMultiplier = std::max<DWORD>(dwWord & 0xFFF, 1);
        dwValue = map.dwTempo / 4;
    } else if (dwValue <= 3) {
        // Values 0 to 3 are a speed factor, not a tempo, with 0 taken as 1.
        map.dwSpeedFactor = std::max<DWORD>(dwValue, 1);
        dwValue = map.dwTempo / 4;
    } else {
        // From 4 up the value is a tempo in microseconds per quarter note: 500000 is stored as
        // 2000000 per whole note.
        bReapply = false;
    }

    int32_t nTick;
    int32_t nAnchorTime;
    if (dwData == ENGINE_CHANGE_NOW) {
        nTick = EngineMsToTick(clock.nLastTime);
        nAnchorTime = clock.nLastTime;
        // Only a real tempo sets the override. A factor or scale change leaves it alone and is
        // never held back by it.
        map.bOverride = map.bOverride || !bReapply;
    } else if ((dwData & 0x80000000) != 0) {
        nTick = static_cast<int32_t>(dwData & 0x7FFFFFFF);
        nAnchorTime = EngineTickToMs(nTick);
        map.bOverride = map.bOverride || !bReapply;
    } else {
        // A tempo from the buffer gives way to one given directly.
        if (map.bOverride && !bReapply)
            return;
        nTick = static_cast<int32_t>(dwData);
        nAnchorTime = EngineTickToMs(nTick);
    }
    // The conversion still reads the old map in the engine state, so old and new tempo meet at
    // this point. It can differ from nAnchorTime by rounding: at 96 ticks per second from a zero
    // anchor, 1005 ms gives tick 96, which is 1000 ms.
    map.nAnchorMs = EngineTickToMs(nTick);
    map.nAnchorTick = nTick;
    map.dwTempo = 4 * dwValue;

    const uint64_t nEffective = uint64_t{map.dwTempo} * map.dwSpeedFactor * map.dwMultiplier / map.dwDivisor;
    if (map.bTicksFollowTempo) {
        // Ticks per second stay fixed here: 2000000 * 96 / 1000000 = 192 ticks per whole note. A
        // result of 0 passes this test but gives a bar of 0, which ComputeLengths refuses.
        const uint64_t nPerWhole = nEffective * map.wTicksPerSecond / MICROSECONDS_PER_SECOND;
        if (nPerWhole > 0xFFFF)
            return;
        map.wTicksPerWhole = static_cast<WORD>(nPerWhole);
    } else if (map.dwTempo != 0) {
        // A tempo that is not 0 can still scale down to 0, as 16 * 1 / 4095 does, and it divides
        // next.
        if (nEffective == 0)
            return;
        const uint64_t nPerSecond = uint64_t{map.wTicksPerWhole} * MICROSECONDS_PER_SECOND / nEffective;
        if (nPerSecond == 0 || nPerSecond > 0xFFFF)
            return;
        map.wTicksPerSecond = static_cast<WORD>(nPerSecond);
    }
    tagMeterLengths lengths;
    if (!ComputeLengths(map, &lengths))
        return;

    state.tempo = map;
    // Both points need the old lengths, so they move before SetLengths overwrites those.
    clock.dwNextBar = RescaleAround(clock.dwNextBar, nAnchorTime, lengths.dwBar, clock.dwBarLength);
    clock.dwNextBeat = RescaleAround(clock.dwNextBeat, nAnchorTime, lengths.dwBeat, clock.dwBeatLength);
    SetLengths(lengths);
}

// 0x93: the grid restarts at the last tick, a bar and a beat on when a
// click has just sounded.
void ChangeTimeSignature(DWORD dwWord)
{
    tagEngineState16& state = EngineState();
    tagEngineClock16& clock = state.clock;
    const DWORD dwNumerator = (dwWord >> 16) & 0xFF;
    // The denominator comes as a power of two: 3 means 8. A power of 16 would no longer fit the
    // 16-bit field.
    const DWORD dwPower = (dwWord >> 8) & 0xFF;
    if (dwNumerator == 0 || dwPower >= 16)
        return;
    tagTempoMap16 map = state.tempo;
    map.wNumerator = static_cast<WORD>(dwNumerator);
    map.wDenominator = static_cast<WORD>(1u << dwPower);
    tagMeterLengths lengths;
    if (!ComputeLengths(map, &lengths))
        return;
    state.tempo = map;
    SetLengths(lengths);
    if (std::abs(EngineMsDifference(clock.nLastTime, clock.nLastClick)) < CLICK_SPACING_MS) {
        clock.dwNextBeat = static_cast<DWORD>(clock.nLastTime) + lengths.dwBeat;
        clock.dwNextBar = static_cast<DWORD>(clock.nLastTime) + lengths.dwBar;
    } else {
        // RunMetronome tests the bar before the beat, so the first forward tick past this time
        // counts as a bar and puts the next beat one beat later.
        clock.dwNextBeat = clock.dwNextBar = static_cast<DWORD>(clock.nLastTime);
    }
}

} // namespace

int32_t EngineTickToMs(int32_t nTick)
{
    const tagTempoMap16& map = EngineState().tempo;
    // Wide, so that a long piece at a fine division does not overflow.
    const int64_t nMs = (int64_t{nTick} - map.nAnchorTick) * 1000 / map.wTicksPerSecond + map.nAnchorMs;
    return static_cast<int32_t>(nMs);
}

int32_t EngineMsToTick(int32_t nMs)
{
    const tagTempoMap16& map = EngineState().tempo;
    // Adding 500 rounds to the nearest tick, which makes up for the truncation in EngineTickToMs:
    // at 96 ticks per second tick 1 becomes 10 ms, and (960 + 500) / 1000 gives tick 1 again.
    const int64_t nTick = ((int64_t{nMs} - map.nAnchorMs) * map.wTicksPerSecond + 500) / 1000 + map.nAnchorTick;
    return static_cast<int32_t>(nTick);
}

void SetEngineFlags16(WORD wFlags)
{
    tagEngineClock16& clock = EngineState().clock;
    clock.wFlags = wFlags;
    clock.bExternalSync = (wFlags & ENGINE_FLAG_EXTERNAL_SYNC) != 0;
    // Either flag turns this on. With only the beat flag set, RunMetronome still clicks on the
    // bar, using the beat's sound.
    clock.bMetronomeOn = (wFlags & (ENGINE_FLAG_BAR_CLICK | ENGINE_FLAG_BEAT_CLICK)) != 0;
    clock.bRecordThru = (wFlags & ENGINE_FLAG_RECORD_THRU) != 0;
}

void RunClockCommand16(DWORD dwWord, DWORD dwData)
{
    // The helpers above take no lock themselves and rely on this one.
    CMidiEngineLockTurn lock;
    tagEngineState16& state = EngineState();
    tagMetronome16& metronome = state.metronome;
    tagEngineClock16& clock = state.clock;
    const BYTE byValue = static_cast<BYTE>(dwWord >> 8);
    const WORD wValue = static_cast<WORD>(dwWord >> 8);
    switch (static_cast<BYTE>(dwWord >> 24)) {
    case ENGINE_TICKS_PER_SECOND:
        // Ticks per second divide every conversion: 0 is refused.
        if (wValue != 0) {
            // The anchor and the bar and beat lengths stay as they are until a tempo or meter
            // change works them out again.
            state.tempo.wTicksPerSecond = wValue;
            state.tempo.bTicksFollowTempo = (dwWord & 0xFF) != 0;
        }
        break;
    case ENGINE_TICKS_PER_WHOLE:
        state.tempo.wTicksPerWhole = wValue;
        state.tempo.bTicksFollowTempo = (dwWord & 0xFF) != 0;
        break;
    case ENGINE_TEMPO:
    case ENGINE_TEMPO_SCALE:
        ChangeTempo(dwWord, dwData);
        break;
    case ENGINE_METRONOME_SLOT:
        // The note-off goes to the slot set at that moment, so it must leave before the slot
        // changes, or the click would keep sounding on the old one.
        SendPendingClickOff(true, true);
        metronome.bySlot = byValue;
        break;
    case ENGINE_METRONOME_CHANNEL:
        SendPendingClickOff(true, true);
        metronome.byChannel = byValue;
        metronome.RebuildClicks();
        break;
    case ENGINE_ACCENT_VELOCITY:
        // Only the accent's messages change, so a pending beat click may sound on.
        SendPendingClickOff(true, false);
        metronome.byAccentVelocity = byValue;
        metronome.RebuildClicks();
        break;
    case ENGINE_BEAT_VELOCITY:
        SendPendingClickOff(false, true);
        metronome.byBeatVelocity = byValue;
        metronome.RebuildClicks();
        break;
    case ENGINE_ACCENT_KEY:
        SendPendingClickOff(true, false);
        metronome.byAccentKey = byValue;
        metronome.RebuildClicks();
        break;
    case ENGINE_BEAT_KEY:
        SendPendingClickOff(false, true);
        metronome.byBeatKey = byValue;
        metronome.RebuildClicks();
        break;
    case ENGINE_COUNT_IN_BARS:
        clock.byCountInBars = byValue;
        break;
    case ENGINE_FLAG_MASK:
        clock.wFlagMask = wValue;
        break;
    case ENGINE_FLAG_VALUES:
        // Bits in the mask come from the value, the rest from the current flags: flags 5, mask 3
        // and value 2 give 6.
        SetEngineFlags16(static_cast<WORD>((wValue & clock.wFlagMask) | (clock.wFlags & ~clock.wFlagMask)));
        // The mask serves once; values sent without a new mask change nothing.
        clock.wFlagMask = 0;
        break;
    case ENGINE_TIME_SIGNATURE:
        ChangeTimeSignature(dwWord);
        break;
    case ENGINE_LOCATE:
        // Chosen so that the engine time now equals the target's: with the clock source at 50000
        // and a target of 2000 ms, the origin is 48000. RunTick notices the changed origin and
        // reads its time again.
        clock.nOrigin = EngineMsDifference(EngineTimeMs(), EngineTickToMs(static_cast<int32_t>(dwWord & 0xFFFFFF)));
        clock.nLastTime = 0;
        AllNotesOff16();
        break;
    default:
        break;
    }
}

} // namespace tv
