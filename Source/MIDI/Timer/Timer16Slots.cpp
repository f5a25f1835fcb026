// The engine's output slots: the device functions over native and system
// devices, opening and closing the slot set, and the channel state.

#include "MIDI/Timer/Timer16State.h"

#include "Mac/MacMFC/WinApi/MidiPorts.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

namespace tv {

namespace {

// Not an index: MidiOutOpen16 turns it into a null device, whose messages go nowhere.
constexpr UINT MAPPER_DEVICE = 0xFFFFFFFF;
constexpr DWORD CONTROLLER_SUSTAIN_PEDAL = 64;
constexpr DWORD CONTROLLER_ALL_SOUND_OFF = 120;
constexpr DWORD CONTROLLER_ALL_NOTES_OFF = 123;
// The address 0xFFF of ENGINE_CHANNEL_TRANSPOSE: all channels, at once.
constexpr DWORD GLOBAL_TRANSPOSE_ADDRESS = 0xFFF;

// Set by the Register functions below and empty until then. Each call loads its procedure anew, so
// one thread may replace a procedure while another is sending.
std::atomic<MidiOutGetNumDevsProc> g_pNativeCountProc{nullptr};
std::atomic<MidiOutGetDevCapsAProc> g_pNativeCapsProc{nullptr};
std::atomic<MidiOutOpenProc> g_pNativeOpenProc{nullptr};
std::atomic<MidiOutCloseProc> g_pNativeCloseProc{nullptr};
std::atomic<MidiOutResetProc> g_pNativeResetProc{nullptr};
std::atomic<MidiOutShortMsgProc> g_pNativeShortMsgProc{nullptr};
std::atomic<MidiOutGetVolumeProc> g_pNativeGetVolumeProc{nullptr};
std::atomic<MidiOutSetVolumeProc> g_pNativeSetVolumeProc{nullptr};

UINT NativeDeviceCount()
{
    MidiOutGetNumDevsProc pProc = g_pNativeCountProc.load();
    // Without a counting procedure there are no native devices, and the system outputs then start
    // at device 0.
    return pProc != nullptr ? pProc() : 0;
}

// A native device's call, 5 when its procedure is missing.
template <class Proc, class... Args>
MMRESULT CallNative(const std::atomic<Proc>& proc, Args... args)
{
    Proc pProc = proc.load();
    // The pointer was loaded once, so the test and the call see the same procedure even if it is
    // replaced in between.
    return pProc != nullptr ? pProc(args...) : MMSYSERR_INVALHANDLE;
}

// A handle's call: the system output's, the native device's procedure, or
// 5 for the mapper's null device and for no handle.
template <class SystemCall, class Proc, class... Args>
MMRESULT CallDevice(HMIDIOUT16 hmo, SystemCall systemCall, const std::atomic<Proc>& proc, Args... args)
{
    if (hmo == nullptr)
        return MMSYSERR_INVALHANDLE;
    switch (hmo->nKind) {
    case kindSystemOutput:
        return systemCall(static_cast<HMIDIOUT>(hmo->pDevice));
    case kindNativeDevice:
        return CallNative(proc, static_cast<CNativeSoundsDevice*>(hmo->pDevice), args...);
    default:
        return MMSYSERR_INVALHANDLE;
    }
}

// System outputs have no volume.
MMRESULT RefuseSystemVolume(HMIDIOUT)
{
    // Any answer but MMSYSERR_NOERROR makes the callers scale the velocities instead.
    return MMSYSERR_NOTSUPPORTED;
}

// The velocity percentage of a slot whose device refused the volume.
int32_t VelocityPercentFor(const tagSlotVolume16& volume)
{
    const DWORD dwLoudest = std::max(volume.wLeft, volume.wRight);
    // The louder side decides: left 0x8000 and right 0x4000 give 32768 * 100 / 65535 = 50. The
    // product stays within a DWORD even at 0xFFFF.
    return dwLoudest == 0xFFFF ? VELOCITY_UNSCALED : static_cast<int32_t>(dwLoudest * 100 / 0xFFFF);
}

DWORD VolumeWord(const tagSlotVolume16& volume)
{
    // Left is the low word: left 0x8000 and right 0x4000 make 0x40008000.
    return volume.wLeft | static_cast<DWORD>(volume.wRight) << 16;
}

DWORD ControllerMessage(int nChannel, DWORD dwController)
{
    // The value byte, bits 16 to 23, stays 0, which for the sustain pedal means released. The
    // sustain message of channel 2 is 0x40B2.
    return MIDI_STATUS_CONTROL_CHANGE | static_cast<DWORD>(nChannel) | dwController << 8;
}

// Sustain off, a note-off for every key still sounding, all sound off and
// all notes off, channel by channel. Filters and transpositions do not apply.
void SilenceSlot(int nSlot)
{
    tagEngineState16& state = EngineState();
    for (int nChannel = 0; nChannel < ENGINE_CHANNEL_COUNT; ++nChannel) {
        // The pedal goes first, since a device that holds notes by sustain would let them ring on
        // past their note-offs.
        SendToSlot16(nSlot, ControllerMessage(nChannel, CONTROLLER_SUSTAIN_PEDAL));
        tagChannelState16& channel = state.channels[nSlot * ENGINE_CHANNEL_COUNT + nChannel];
        if (channel.bySoundingCount != 0) {
            for (DWORD dwKey = 0; dwKey < 128; ++dwKey) {
                // The keys are spread over two 64-bit words; key 70 is bit 6 of the second.
                if ((channel.soundingKeys[dwKey / 64] >> (dwKey % 64)) & 1)
                    SendToSlot16(nSlot, MIDI_STATUS_NOTE_OFF | static_cast<DWORD>(nChannel) | dwKey << 8);
            }
            // The marks are cleared along with the note-offs, or the next silencing would send
            // them again.
            channel.soundingKeys[0] = channel.soundingKeys[1] = 0;
            channel.bySoundingCount = 0;
        }
        SendToSlot16(nSlot, ControllerMessage(nChannel, CONTROLLER_ALL_SOUND_OFF));
        SendToSlot16(nSlot, ControllerMessage(nChannel, CONTROLLER_ALL_NOTES_OFF));
    }
}

// Asks the device to apply the slot's volume; a device that cannot makes
// the engine scale the velocities instead.
void ApplySlotVolume(int nSlot)
{
    tagEngineState16& state = EngineState();
    tagSlotVolume16& volume = state.volumes[nSlot];
    if (MidiOutSetVolume16(state.slots[nSlot], VolumeWord(volume)) == MMSYSERR_NOERROR)
        volume.nVelocityPercent = VELOCITY_BY_DEVICE;
    else
        volume.nVelocityPercent = VelocityPercentFor(volume);
}

// The slot of a command's slot field (bits 16-22); null for slots the
// tables do not have.
tagSlotVolume16* CommandSlotVolume(DWORD dwWord, int* pnSlot)
{
    *pnSlot = static_cast<int>((dwWord >> 16) & 0x7F);
    return *pnSlot < ENGINE_SLOT_COUNT ? &EngineState().volumes[*pnSlot] : nullptr;
}

// The channel of an address-form command (slot in bits 16-22, channel in
// 12-15); null for slots the tables do not have.
tagChannelState16* CommandChannel(DWORD dwWord)
{
    const DWORD dwSlot = (dwWord >> 16) & 0x7F;
    if (dwSlot >= ENGINE_SLOT_COUNT)
        return nullptr;
    // A word ending in 0x035000 addresses slot 3, channel 5.
    return &EngineState().channels[dwSlot * ENGINE_CHANNEL_COUNT + ((dwWord >> 12) & 0xF)];
}

// One half changes, but a device takes both in one word, so the other half is sent again from the
// table. For a closed slot the value is only stored.
void SetSlotVolumeHalf(DWORD dwWord, bool bLeft)
{
    int nSlot;
    tagSlotVolume16* pVolume = CommandSlotVolume(dwWord, &nSlot);
    if (pVolume == nullptr)
        return;
    (bLeft ? pVolume->wLeft : pVolume->wRight) = static_cast<WORD>(dwWord & 0xFFFF);
    pVolume->nVelocityPercent = VELOCITY_UNSCALED;
    // A device that takes the volume leaves the velocities unscaled.
    if (IsSlotOpen(nSlot) && MidiOutSetVolume16(EngineState().slots[nSlot], VolumeWord(*pVolume)) != MMSYSERR_NOERROR)
        pVolume->nVelocityPercent = VelocityPercentFor(*pVolume);
}

// Moves the play buffer's short messages of one slot and channel to
// another. Only slots that hold records are visited, and only short
// messages are rewritten: a command word's top byte is no slot.
void RerouteRecords(DWORD dwWord)
{
    const DWORD dwOld = (dwWord >> 12) & 0xFFF;
    const DWORD dwNew = dwWord & 0xFFF;
    if (((dwOld >> 4) & 0x7F) >= ENGINE_SLOT_COUNT || ((dwNew >> 4) & 0x7F) >= ENGINE_SLOT_COUNT)
        return;
    // A command address is 12 bits with the slot above the channel, while a record keeps the slot
    // in its top byte and the channel in its lowest four bits. A command ending in 0x012035 moves
    // slot 1, channel 2 to slot 3, channel 5: the pattern is 0x01000002, the replacement
    // 0x03000005, and 0x01643C92 becomes 0x03643C95.
    constexpr DWORD ROUTE_BITS = 0x7F00000F;
    const DWORD dwPattern = ((dwOld >> 4) & 0x7F) << 24 | (dwOld & 0xF);
    const DWORD dwReplacement = ((dwNew >> 4) & 0x7F) << 24 | (dwNew & 0xF);
    tagCircularBuffer16* pBuffer = CircularBufferOf(EngineState().hPlayBuffer);
    if (pBuffer == nullptr || pBuffer->dwCount == 0)
        return;
    EngineEventRecord* pSlot = pBuffer->pTail;
    // Starts at 1 because dwCount is one more than the records held; pTail itself points at a free
    // slot and is stepped over first.
    for (DWORD i = 1; i < pBuffer->dwCount; ++i) {
        pSlot = pSlot + 1 == pBuffer->pEnd ? pBuffer->pStart : pSlot + 1;
        if ((pSlot->message & 0x80000000) != 0 || (pSlot->message & ROUTE_BITS) != dwPattern)
            continue;
        pSlot->message = (pSlot->message & ~ROUTE_BITS) | dwReplacement;
        if ((pSlot->backMessage & 0x80000000) == 0)
            pSlot->backMessage = (pSlot->backMessage & ~ROUTE_BITS) | dwReplacement;
    }
}

} // namespace

bool IsSlotOpen(int nSlot)
{
    return nSlot >= 0 && nSlot < ENGINE_SLOT_COUNT && EngineState().slots[nSlot] != nullptr;
}

// A closed slot drops the message silently. The index is not checked, so callers must keep it from
// 0 to ENGINE_SLOT_COUNT - 1.
void SendToSlot16(int nSlot, DWORD dwMessage)
{
    if (HMIDIOUT16 hmo = EngineState().slots[nSlot])
        MidiOutShortMsg16(hmo, dwMessage);
}

// The table entry is overwritten, so a slot has to be closed before it is opened again. On failure
// the entry is left null, which is what marks the slot as closed.
MMRESULT OpenSlot16(int nSlot)
{
    return MidiOutOpen16(&EngineState().slots[nSlot], nSlot == 0 ? MAPPER_DEVICE : static_cast<UINT>(nSlot - 1), 0,
                         0, 0);
}

// Expects an open slot. Whatever still has to reach the device comes before the close: the click's
// note-off, the silencing and the saved volume. The entry becomes null last, because SendToSlot16
// and IsSlotOpen go by it.
void CloseSlot16(int nSlot)
{
    CMidiEngineLockTurn lock;
    tagEngineState16& state = EngineState();
    HMIDIOUT16 hmo = state.slots[nSlot];
    if (nSlot == state.metronome.bySlot)
        SendPendingClickOff(true, true);
    SilenceSlot(nSlot);
    // A saved volume of 0 counts as none saved, and the device then keeps the volume it has.
    if (state.volumes[nSlot].dwSavedVolume != 0)
        MidiOutSetVolume16(hmo, state.volumes[nSlot].dwSavedVolume);
    MidiOutReset16(hmo);
    MidiOutClose16(hmo);
    state.slots[nSlot] = nullptr;
}


// The beat has precedence, and one call sends at most one note-off. The flags asked for are
// lowered even when the slot is closed, so that no late note-off follows once it opens again.
void SendPendingClickOff(bool bAccent, bool bBeat)
{
    tagMetronome16& metronome = EngineState().metronome;
    if (IsSlotOpen(metronome.bySlot)) {
        if (bBeat && metronome.bBeatPending)
            SendToSlot16(metronome.bySlot, metronome.dwBeatOff);
        else if (bAccent && metronome.bAccentPending)
            SendToSlot16(metronome.bySlot, metronome.dwAccentOff);
    }
    if (bAccent)
        metronome.bAccentPending = FALSE;
    if (bBeat)
        metronome.bBeatPending = FALSE;
}

void RegisterCustomMidiOutGetNumDevsProc16(MidiOutGetNumDevsProc pProc)
{
    g_pNativeCountProc = pProc;
}

void RegisterCustomMidiOutGetDevCapsAProc16(MidiOutGetDevCapsAProc pProc)
{
    g_pNativeCapsProc = pProc;
}

void RegisterCustomMidiOutOpenProc16(MidiOutOpenProc pProc)
{
    g_pNativeOpenProc = pProc;
}

void RegisterCustomMidiOutCloseProc16(MidiOutCloseProc pProc)
{
    g_pNativeCloseProc = pProc;
}

void RegisterCustomMidiOutResetProc16(MidiOutResetProc pProc)
{
    g_pNativeResetProc = pProc;
}

void RegisterCustomMidiOutShortMsgProc16(MidiOutShortMsgProc pProc)
{
    g_pNativeShortMsgProc = pProc;
}

void RegisterCustomMidiOutGetVolumeProc16(MidiOutGetVolumeProc pProc)
{
    g_pNativeGetVolumeProc = pProc;
}

void RegisterCustomMidiOutSetVolumeProc16(MidiOutSetVolumeProc pProc)
{
    g_pNativeSetVolumeProc = pProc;
}

UINT MidiOutGetNumDevs16()
{
    return midiOutGetNumDevs() + NativeDeviceCount();
}

MMRESULT MidiOutGetDevCapsA16(UINT uDeviceID, MIDIOUTCAPSA* pCaps, UINT cbCaps)
{
    // Native devices take the lowest numbers and the system outputs follow: with two native
    // devices, device 3 is system output 1. Testing against the native count first keeps the
    // subtraction below from wrapping.
    const UINT uNativeCount = NativeDeviceCount();
    if (uDeviceID < uNativeCount)
        return CallNative(g_pNativeCapsProc, uDeviceID, pCaps, cbCaps);
    if (uDeviceID - uNativeCount < midiOutGetNumDevs())
        return midiOutGetDevCapsA(uDeviceID - uNativeCount, pCaps, cbCaps);
    return MMSYSERR_BADDEVICEID;
}

MMRESULT MidiOutOpen16(HMIDIOUT16* phmo, UINT uDeviceID, UINT_PTR dwCallback, UINT_PTR dwInstance, DWORD fdwOpen)
{
    if (phmo == nullptr)
        return MMSYSERR_INVALPARAM;
    *phmo = nullptr;
    // Owns the new handle until the open succeeds. On failure it is freed on return, and the
    // caller's handle stays null.
    std::unique_ptr<tagMidiOutHandle16> pHandle(new (std::nothrow) tagMidiOutHandle16{kindNullDevice, nullptr});
    if (!pHandle)
        return MMSYSERR_NOMEM;
    MMRESULT result = MMSYSERR_NOERROR;
    const UINT uNativeCount = NativeDeviceCount();
    if (uDeviceID == MAPPER_DEVICE) {
        // No device is called for the mapper, so opening it succeeds once the handle is allocated.
        pHandle->nKind = kindNullDevice;
    } else if (uDeviceID < uNativeCount) {
        pHandle->nKind = kindNativeDevice;
        CNativeSoundsDevice* pDevice = nullptr;
        result = CallNative(g_pNativeOpenProc, &pDevice, uDeviceID, dwCallback, dwInstance, fdwOpen);
        pHandle->pDevice = pDevice;
    } else {
        pHandle->nKind = kindSystemOutput;
        HMIDIOUT hOutput = nullptr;
        result = midiOutOpen(&hOutput, uDeviceID - uNativeCount, dwCallback, dwInstance, fdwOpen);
        pHandle->pDevice = hOutput;
    }
    if (result == MMSYSERR_NOERROR)
        *phmo = pHandle.release();
    return result;
}

MMRESULT MidiOutClose16(HMIDIOUT16 hmo)
{
    // The handle is freed after the device call whatever that call returns, so hmo must not be
    // used again even after an error. The mapper's handle always answers 5 here and is freed all
    // the same.
    const std::unique_ptr<tagMidiOutHandle16> pHandle(hmo);
    return CallDevice(hmo, midiOutClose, g_pNativeCloseProc);
}

MMRESULT MidiOutReset16(HMIDIOUT16 hmo)
{
    return CallDevice(hmo, midiOutReset, g_pNativeResetProc);
}

MMRESULT MidiOutGetVolume16(HMIDIOUT16 hmo, DWORD* pdwVolume)
{
    return CallDevice(hmo, RefuseSystemVolume, g_pNativeGetVolumeProc, pdwVolume);
}

MMRESULT MidiOutSetVolume16(HMIDIOUT16 hmo, DWORD dwVolume)
{
    return CallDevice(hmo, RefuseSystemVolume, g_pNativeSetVolumeProc, dwVolume);
}

MMRESULT MidiOutShortMsg16(HMIDIOUT16 hmo, DWORD dwMsg)
{
    return CallDevice(hmo, [dwMsg](HMIDIOUT hOutput) { return midiOutShortMsg(hOutput, dwMsg); },
                      g_pNativeShortMsgProc, dwMsg);
}

// Brings the slots in line with the mask: slots whose bit is clear are closed, missing ones
// opened, and those already open keep running. A slot that fails to open is passed over, and sound
// counts as enabled even then.
void EnableSound16(DWORD dwSlotMask)
{
    CMidiEngineLockTurn lock;
    tagEngineState16& state = EngineState();
    state.dwSlotMask = dwSlotMask;
    int nLowestOpen = -1;
    int nSlot = 0;
    // The loop ends above the highest set bit, so wOpenCount is a bound and not a count: the mask
    // 0b1010 gives 4 although slots 0 and 2 are closed. Loops that run up to it have to allow for
    // empty slots.
    for (; nSlot < ENGINE_SLOT_COUNT && (dwSlotMask >> nSlot) != 0; ++nSlot) {
        if (((dwSlotMask >> nSlot) & 1) == 0) {
            if (state.slots[nSlot] != nullptr)
                CloseSlot16(nSlot);
            continue;
        }
        const bool bOpening = state.slots[nSlot] == nullptr;
        if (bOpening && OpenSlot16(nSlot) != MMSYSERR_NOERROR)
            continue;
        if (nLowestOpen < 0)
            nLowestOpen = nSlot;
        tagSlotVolume16& volume = state.volumes[nSlot];
        // A percentage of 0 or more is a scaling already in force; it is kept, and the device's
        // volume is not touched.
        if (volume.nVelocityPercent < 0) {
            // The device's own volume, to put back at closing: read only when
            // the slot opens, since an open device has the slot's volume.
            DWORD dwDeviceVolume = 0;
            if (bOpening && MidiOutGetVolume16(state.slots[nSlot], &dwDeviceVolume) == MMSYSERR_NOERROR)
                volume.dwSavedVolume = dwDeviceVolume;
            ApplySlotVolume(nSlot);
        }
    }
    state.wOpenCount = static_cast<WORD>(nSlot);
    if (nLowestOpen >= 0) {
        // The metronome or the thru may have used a slot that is closed now, and moves to the
        // lowest open one. ENGINE_NO_SLOT is kept for the thru, as it stands for sending to all
        // slots.
        if (!IsSlotOpen(state.metronome.bySlot))
            state.metronome.bySlot = static_cast<BYTE>(nLowestOpen);
        if (state.byThruSlot != ENGINE_NO_SLOT && !IsSlotOpen(state.byThruSlot))
            state.byThruSlot = static_cast<BYTE>(nLowestOpen);
    }
    state.bSoundEnabled = TRUE;
    state.metronome.RebuildClicks();
    state.metronome.bAccentPending = state.metronome.bBeatPending = FALSE;
}

void DisableSound16()
{
    CMidiEngineLockTurn lock;
    tagEngineState16& state = EngineState();
    if (state.bSoundEnabled) {
        // Goes over the whole table and not just up to wOpenCount, so that slots opened for the
        // echo are closed too.
        for (int nSlot = 0; nSlot < ENGINE_SLOT_COUNT; ++nSlot) {
            if (state.slots[nSlot] != nullptr)
                CloseSlot16(nSlot);
        }
    }
    state.bSoundEnabled = FALSE;
    state.dwSlotMask = 0;
}

void AllNotesOff16()
{
    CMidiEngineLockTurn lock;
    tagEngineState16& state = EngineState();
    if (!state.bSoundEnabled)
        return;
    for (int nSlot = 0; nSlot < state.wOpenCount; ++nSlot) {
        if (state.slots[nSlot] != nullptr)
            SilenceSlot(nSlot);
    }
}

void ResetChannelState16()
{
    CMidiEngineLockTurn lock;
    // The notes go off first, since SilenceSlot finds the sounding keys in the very table that is
    // wiped next.
    AllNotesOff16();
    tagEngineState16& state = EngineState();
    state.channels.fill(tagChannelState16{});
    state.volumes.fill(tagSlotVolume16{});
    state.nGlobalTranspose = 0;
    state.tempo.bOverride = FALSE;
}

int InitializeDll16(HWND hNotificationWindow)
{
    CMidiEngineLockTurn lock;
    DllEntryPoint(0, 0, 0, 0, 0, 0);
    EngineState().hNotificationWindow = hNotificationWindow;
    return 1;
}

// Puts the engine in its starting state. DisableSound16 comes first, while the channel table still
// tells which keys need a note-off. The number of inputs is read here and capped to the table, so
// a device connected later is not counted until the next call.
int DllEntryPoint(int, int, int, int, int, int)
{
    CMidiEngineLockTurn lock;
    DisableSound16();
    ResetChannelState16();
    EngineState().uInputDeviceCount = std::min(midiInGetNumDevs(), ENGINE_INPUT_COUNT);
    return 1;
}

// The top byte picks the command. Commands that name a slot carry it in bits 16 to 22 and do
// nothing when the tables do not have it; dwData is used only by those that take a slot mask.
void RunSlotCommand16(DWORD dwWord, DWORD dwData)
{
    CMidiEngineLockTurn lock;
    tagEngineState16& state = EngineState();
    int nSlot;
    switch (static_cast<BYTE>(dwWord >> 24)) {
    case ENGINE_CHANNEL_FLAGS:
        if (tagChannelState16* pChannel = CommandChannel(dwWord))
            pChannel->byFilter = static_cast<BYTE>(dwWord & 0xFF);
        break;
    case ENGINE_CHANNEL_TRANSPOSE:
        if (((dwWord >> 12) & 0xFFF) == GLOBAL_TRANSPOSE_ADDRESS) {
            // Sounding notes are ended before the shift under them changes. The low byte is
            // signed: 0xF4 means -12.
            AllNotesOff16();
            state.nGlobalTranspose = static_cast<int8_t>(dwWord & 0xFF);
        } else if (tagChannelState16* pChannel = CommandChannel(dwWord)) {
            pChannel->nTranspose = static_cast<int8_t>(dwWord & 0xFF);
        }
        break;
    case ENGINE_SLOT_VOLUME_LEFT:
        SetSlotVolumeHalf(dwWord, true);
        break;
    case ENGINE_SLOT_VOLUME_RIGHT:
        SetSlotVolumeHalf(dwWord, false);
        break;
    case ENGINE_SLOT_VELOCITY_SCALE:
        // The percentage comes from 16 bits and is never negative, so EnableSound16 leaves it in
        // place when it runs again.
        if (tagSlotVolume16* pVolume = CommandSlotVolume(dwWord, &nSlot))
            pVolume->nVelocityPercent = static_cast<int32_t>(dwWord & 0xFFFF);
        break;
    case ENGINE_RESET_CHANNELS:
        ResetChannelState16();
        break;
    case ENGINE_THRU_TARGET:
        nSlot = static_cast<int>((dwWord >> 16) & 0x7F);
        if (nSlot < ENGINE_SLOT_COUNT) {
            state.byThruSlot = static_cast<BYTE>(nSlot);
            state.byThruChannel = static_cast<BYTE>((dwWord >> 12) & 0xF);
        }
        break;
    case ENGINE_CLEAR_FILTERS:
        for (tagChannelState16& channel : state.channels)
            channel.byFilter = 0;
        state.tempo.bOverride = FALSE;
        break;
    case ENGINE_REOPEN_SLOTS:
        // EnableSound16 keeps open slots as they are, so a real reopening needs DisableSound16
        // first. With sound off, the slots are opened and closed again, and sound is off
        // afterwards as it was before.
        if (state.bSoundEnabled) {
            DisableSound16();
            EnableSound16(dwData);
        } else {
            EnableSound16(dwData);
            DisableSound16();
        }
        break;
    case ENGINE_ENABLE_SOUND:
        EnableSound16(dwData);
        break;
    case ENGINE_DISABLE_SOUND:
        DisableSound16();
        break;
    case ENGINE_REROUTE:
        RerouteRecords(dwWord);
        break;
    default:
        break;
    }
}

} // namespace tv
