// The engine's process-wide state and the entry point of message words.

#include "MIDI/Timer/Timer16State.h"

#include <cstdint>

namespace tv {

namespace {

// Sends a short message now, to its slot or, for a slot byte of 32 or more,
// to every open slot; no transposition, scaling, filter or tracking applies.
void SendShortMessageNow(DWORD dwWord, DWORD dwData)
{
    tagEngineState16& state = EngineState();
    const DWORD dwSlot = dwWord >> 24;
    const DWORD dwMessage = dwWord & 0xFFFFFF;
    DWORD dwWanted = dwData | state.dwSlotMask;
    if (dwSlot < ENGINE_SLOT_COUNT)
        dwWanted |= 1u << dwSlot;
    if (!state.bSoundEnabled || dwWanted != state.dwSlotMask)
        EnableSound16(dwWanted);
    if (dwSlot >= ENGINE_SLOT_COUNT) {
        for (HMIDIOUT16 hmo : state.slots) {
            if (hmo != nullptr)
                MidiOutShortMsg16(hmo, dwMessage);
        }
    } else if (HMIDIOUT16 hmo = state.slots[dwSlot]) {
        MidiOutShortMsg16(hmo, dwMessage);
    }
}

} // namespace

tagEngineState16& EngineState()
{
    static tagEngineState16 state;
    return state;
}

void tagMetronome16::RebuildClicks()
{
    dwAccentOn = MIDI_STATUS_NOTE_ON | byChannel | static_cast<DWORD>(byAccentKey) << 8
               | static_cast<DWORD>(byAccentVelocity) << 16;
    dwBeatOn = MIDI_STATUS_NOTE_ON | byChannel | static_cast<DWORD>(byBeatKey) << 8
             | static_cast<DWORD>(byBeatVelocity) << 16;
    dwAccentOff = MIDI_STATUS_NOTE_OFF | byChannel | static_cast<DWORD>(byAccentKey) << 8;
    dwBeatOff = MIDI_STATUS_NOTE_OFF | byChannel | static_cast<DWORD>(byBeatKey) << 8;
}

void MidiMessage16(DWORD dwWord, DWORD dwData)
{
    CMidiEngineLockTurn lock;
    if ((dwWord & 0x80000000) == 0) {
        SendShortMessageNow(dwWord, dwData);
        return;
    }
    const BYTE byCommand = static_cast<BYTE>(dwWord >> 24);
    if (byCommand < ENGINE_FIRST_COMMAND || byCommand > ENGINE_LAST_COMMAND)
        return;
    if (byCommand == ENGINE_FEED_INPUT)
        FeedInput16(dwWord);
    else if ((byCommand >= ENGINE_TICKS_PER_SECOND && byCommand <= ENGINE_LOCATE) || byCommand == ENGINE_TEMPO_SCALE)
        RunClockCommand16(dwWord, dwData);
    else
        RunSlotCommand16(dwWord, dwData);
}

} // namespace tv
